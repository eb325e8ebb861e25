#include "gui/controls/drop_target.h"

#include <exception>
#include <stdexcept>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include "core/text/translate.h"
#include "gui/common/dialogs.h"

namespace {

// The local files of a drag, in its order; other kinds of address are not files to drop.
QStringList LocalFiles(const QMimeData* mime) {
    QStringList files;
    if (mime == nullptr || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) files << url.toLocalFile();
    }
    return files;
}

// The property that names the drop target of a hooked widget, so that a drop target further out
// leaves that widget's drops to it.
constexpr char kHookedBy[] = "partivoDropTarget";

}  // namespace

TDropDst::TDropDst(QObject* owner) : QObject(owner) {}

TDropDst::~TDropDst() { SetHook(false); }

void TDropDst::SetControl(QWidget* control) {
    SetHook(false);
    control_ = control;
    SetHook(true);
}

void TDropDst::SetTarget(THookTarget target) {
    SetHook(false);
    target_ = target;
    SetHook(true);
}

void TDropDst::SetAcceptDrop(bool accept) {
    if (accept == acceptDrop_) return;
    acceptDrop_ = accept;
    UpdateDragAccept();
}

QWidget* TDropDst::FindHookWindow() const {
    if (target_ == THookTarget::htControl) return control_;
    // The window that contains the control, or the one that owns this drop target.
    if (control_ != nullptr) return control_->window();
    for (QObject* owner = parent(); owner != nullptr; owner = owner->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(owner)) return widget->window();
    }
    return nullptr;
}

void TDropDst::SetHook(bool install) {
    if (!install) {
        for (QWidget* widget : HookedWidgets()) {
            widget->removeEventFilter(this);
            widget->setProperty(kHookedBy, QVariant());
        }
        if (qApp != nullptr) qApp->removeEventFilter(this);
        // The widgets take drops as they did before they were hooked.
        if (hooked_ != nullptr) hooked_->setAcceptDrops(savedAcceptDrops_);
        if (viewport_ != nullptr) viewport_->setAcceptDrops(savedViewportAcceptDrops_);
        hooked_ = nullptr;
        viewport_ = nullptr;
        return;
    }
    QWidget* window = FindHookWindow();
    if (window == nullptr) {
        if (target_ == THookTarget::htForm)
            throw std::runtime_error(partivo::Tr("フック先を特定できません。"));
        return;
    }
    hooked_ = window;
    savedAcceptDrops_ = window->acceptDrops();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(window)) {
        viewport_ = area->viewport();
        savedViewportAcceptDrops_ = viewport_->acceptDrops();
    }
    for (QWidget* widget : HookedWidgets()) {
        widget->installEventFilter(this);
        widget->setProperty(kHookedBy, QVariant::fromValue(static_cast<QObject*>(this)));
    }
    // The widgets inside are watched through the application: they come and go with the pages.
    qApp->installEventFilter(this);
    UpdateDragAccept();
}

QList<QWidget*> TDropDst::HookedWidgets() const {
    QList<QWidget*> widgets;
    if (hooked_ != nullptr) widgets << hooked_.data();
    if (viewport_ != nullptr) widgets << viewport_.data();
    return widgets;
}

void TDropDst::UpdateDragAccept() {
    for (QWidget* widget : HookedWidgets()) widget->setAcceptDrops(acceptDrop_);
}

bool TDropDst::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            break;
        default:
            return QObject::eventFilter(watched, event);
    }
    if (hooked_ == nullptr) return false;
    if (watched == hooked_.data() || watched == viewport_.data())
        return HandleDragEvent(watched, event);
    return CoverInnerWidget(watched, event);
}

bool TDropDst::CoverInnerWidget(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !widget->acceptDrops() || !hooked_->isAncestorOf(widget)) return false;
    for (QWidget* w = widget; w != nullptr && w != hooked_.data(); w = w->parentWidget()) {
        if (w->property(kHookedBy).value<QObject*>() != nullptr) return false;
    }
    return HandleDragEvent(watched, event);
}

bool TDropDst::HandleDragEvent(QObject* watched, QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    // Drags of anything but local files are the widget's own business.
    if (!acceptDrop_ || LocalFiles(drop->mimeData()).isEmpty()) return false;
    if (event->type() == QEvent::Drop) {
        DoFileDrop(watched, drop);
    } else {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
    }
    return true;
}

void TDropDst::DoFileDrop(QObject* watched, QDropEvent* event) {
    // The drop is finished whatever the handler does: the source of the drag is not left waiting.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (!OnFileDrop) return;
    const QStringList files = LocalFiles(event->mimeData());
    QPoint point = event->position().toPoint();
    if (watched != hooked_.data())
        point = static_cast<QWidget*>(watched)->mapTo(hooked_.data(), point);
    QWidget* owner = hooked_ != nullptr ? hooked_->window() : nullptr;
    try {
        OnFileDrop(this, files, point.x(), point.y());
    } catch (const std::exception& error) {
        partivo::gui::Dialogs::Current().ShowError(owner, QString::fromUtf8(error.what()));
    }
}
