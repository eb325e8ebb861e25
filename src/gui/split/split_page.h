// What the split pages have in common: a heading, the file to split with its browse
// button, and the destination of the batch and the pieces with its save button. The fields show
// the session's source and destination; typing into either changes them for every page.
#pragma once

#include <QString>

#include "gui/controls/themed_containers.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace partivo::gui {

class Session;

class SplitPage : public TXPTabSheet {
    Q_OBJECT
  public:
    // n: the page's number in its controls' names (EditReadFrom1 ...); index: its place in the
    // page control.
    SplitPage(Session& session, int n, int index, const QString& heading);

    // The page's reaction when it becomes the visible page.
    virtual void Show() = 0;

  protected:
    // After the source changed through this page's field: the page's forecast.
    virtual void SourceChanged() = 0;
    // True while the page control names this page as the active one.
    bool IsActive() const;
    Session& session() const { return session_; }
    // A caption placed on this page or one of its groups.
    static QLabel* AddLabel(QWidget* parent, const QString& text, int x, int y, int width,
                            int height = 16);

  private:
    void Browse();
    void ChooseSaveTarget();

    Session& session_;
    int index_;
    QLineEdit* source_;
    QLineEdit* target_;
};

}  // namespace partivo::gui
