// The version window: the emblem, the product name and version, the maker's credit line and a
// link to the help document, which opens in the web browser.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // The link's text (the program has no home page of its own yet: the help document stands
    // for it) and the maker's credit line, as the window shows them.
    static QString LinkText();
    static QString CreditLine();

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblGoHomePage = nullptr;
    QPushButton* Button1 = nullptr;

    void lblGoHomePageMouseEnter();
    void lblGoHomePageMouseLeave();
    void lblGoHomePageClick();
    void Button1Click();

    // Shows the window modally, centred on owner (when there is one); returns when it closes.
    void ShowModalOver(QWidget* owner);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void PaintAddress(const QColor& color, bool underline);
};
