// A file drop target: files dragged from the desktop and dropped on a widget arrive as one call
// of OnFileDrop with their paths. It hooks the widget with an event filter, so the widget's own
// class stays as it is; a list view or other scroll area is hooked on its viewport too, where
// Qt delivers the drops. Files dropped on a widget inside the hooked one that would take them
// itself (a text field would insert the file's address as text) come to the drop target too,
// unless another drop target hooks a widget nearer to the drop.
#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QStringList>

class QDropEvent;
class QWidget;

// What is hooked: the control itself, or the window that contains it.
enum class THookTarget { htControl, htForm };

class TDropDst : public QObject {
    Q_OBJECT
  public:
    // The sender, the dropped paths in the order the drag delivered them (folders included), and
    // the drop point in the hooked widget's coordinates. The list belongs to the drop target.
    using TFileDropEvent =
        std::function<void(TDropDst* sender, const QStringList& files, int x, int y)>;

    explicit TDropDst(QObject* owner = nullptr);
    ~TDropDst() override;

    // The control named by the form; setting it unhooks the old one and hooks the new one.
    QWidget* Control() const { return control_; }
    void SetControl(QWidget* control);
    THookTarget Target() const { return target_; }
    // htForm with nothing to find a window from raises "フック先を特定できません。".
    void SetTarget(THookTarget target);
    // The widget hooked now; nullptr when none.
    QWidget* HookedControl() const { return hooked_; }

    // Whether the hooked widget takes file drops; takes effect at once.
    bool AcceptDrop() const { return acceptDrop_; }
    void SetAcceptDrop(bool accept);

    TFileDropEvent OnFileDrop;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* FindHookWindow() const;
    void SetHook(bool install);
    void UpdateDragAccept();
    // The widgets the filter sits on: the hooked one and, for a scroll area, its viewport.
    QList<QWidget*> HookedWidgets() const;
    void DoFileDrop(QObject* watched, QDropEvent* event);
    // A drag event of local files on a widget inside the hooked one: handled here or not.
    bool CoverInnerWidget(QObject* watched, QEvent* event);
    bool HandleDragEvent(QObject* watched, QEvent* event);

    QPointer<QWidget> control_;
    QPointer<QWidget> hooked_;
    QPointer<QWidget> viewport_;
    bool savedAcceptDrops_ = false;
    bool savedViewportAcceptDrops_ = false;
    THookTarget target_ = THookTarget::htControl;
    bool acceptDrop_ = true;
};
