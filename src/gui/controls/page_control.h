// The page control of the main window. Qt makes a page current before it tells anyone; the page
// control keeps the index of the page being left and reports it while the new page's show
// reaction runs, so that a reaction can tell where the user came from.
#pragma once

#include <QTabWidget>

class TPageControl : public QTabWidget {
    Q_OBJECT
  public:
    explicit TPageControl(QWidget* parent = nullptr);

    // The active page; inside a show reaction, the page being left.
    int ActivePageIndex() const { return shownIndex_; }
    void SetActivePageIndex(int index) { setCurrentIndex(index); }

    // Runs the show reaction of the current page without a page change (the window's first show).
    void ShowCurrentPage();

  signals:
    // A page became the visible page; ActivePageIndex() still names the page being left.
    void PageShow(int index);

  private:
    void OnCurrentChanged(int index);

    int shownIndex_ = 0;
};
