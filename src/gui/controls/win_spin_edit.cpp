#include "gui/controls/win_spin_edit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

#include "core/text/byte_sizes.h"

namespace {
constexpr int kButtonWidth = 15;
}

TWinSpinEdit::TWinSpinEdit(QWidget* parent) : QLineEdit(parent) {
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    for (QToolButton* button : {up_, down_}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setCursor(Qt::ArrowCursor);
        button->setIconSize(QSize(7, 5));
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, [this] { UpDownClick(0); });
    connect(down_, &QToolButton::clicked, this, [this] { UpDownClick(1); });
    setTextMargins(0, 0, kButtonWidth + 1, 0);
    setText(QStringLiteral("0"));
    connect(this, &QLineEdit::textChanged, this, &TWinSpinEdit::Change);
}

int64_t TWinSpinEdit::Value() {
    int64_t v = 0;
    if (!partivo::ParseInt64(text().toStdString(), v)) {
        SetValue(MinValue);
        return MinValue;
    }
    return v;
}

void TWinSpinEdit::SetValue(int64_t v) {
    const QString newText = QString::number(ClampValue(v));
    if (newText != text()) {
        setText(newText);
    } else {
        // Text set by code clears the modified flag even when it stays the same.
        setModified(false);
    }
}

int64_t TWinSpinEdit::ClampValue(int64_t v) const {
    if (MaxValue == MinValue) return v;
    if (v < MinValue) return MinValue;
    if (v > MaxValue) return MaxValue;
    return v;
}

bool TWinSpinEdit::AcceptsChar(QChar key) const {
    const ushort code = key.unicode();
    const QString decimal = QLocale().decimalPoint();
    bool taken = (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('+') ||
                 key == QLatin1Char('-') || (decimal.size() == 1 && key == decimal.at(0)) ||
                 (code < 32 && code != 13);
    if (taken && !EditorEnabled && (code >= 32 || code == 8)) taken = false;
    return taken;
}

void TWinSpinEdit::UpDownClick(int button) {
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    const int64_t step = button == 0 ? Increment : -Increment;
    int64_t next = 0;
    // Stepping past the 64-bit range stops at its end; the bounds then apply.
    if (__builtin_add_overflow(Value(), step, &next)) next = step > 0 ? INT64_MAX : INT64_MIN;
    SetValue(next);
}

void TWinSpinEdit::Correct() {
    const int64_t v = Value();
    if (ClampValue(v) != v) SetValue(v);
}

void TWinSpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) UpDownClick(0);
    if (event->key() == Qt::Key_Down) UpDownClick(1);
    if ((event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) &&
        !MayEditText()) {
        event->accept();
        return;
    }
    // Only keys that type a character pass the filter; Delete and the movement keys are no
    // characters.
    const QString typed = event->text();
    if (typed.size() == 1 && event->key() != Qt::Key_Delete && !AcceptsChar(typed.at(0))) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TWinSpinEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString committed = event->commitString();
    if (committed.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // A Japanese input method commits full-width digits and signs ("１２"); they are the same
    // keys as their ASCII forms. Everything else is filtered one character at a time, as typing
    // it would be.
    const QString normal = committed.normalized(QString::NormalizationForm_KC);
    QString kept;
    for (const QChar c : normal) {
        if (c.unicode() >= 32 && AcceptsChar(c)) kept += c;
    }
    if (kept.size() != normal.size()) QApplication::beep();
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    // Nothing kept replaces nothing either: a refused commit leaves the text as it was.
    if (kept.isEmpty())
        filtered.setCommitString(QString());
    else
        filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->accept();
    Correct();
}

void TWinSpinEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    Correct();
}

void TWinSpinEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // From the keyboard the whole text is selected, ready to be typed over.
    if (event->reason() != Qt::MouseFocusReason && !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

void TWinSpinEdit::focusOutEvent(QFocusEvent* event) {
    Correct();
    QLineEdit::focusOutEvent(event);
}

void TWinSpinEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection; it is typing like any other paste.
    if (event->button() == Qt::MiddleButton && !MayEditText()) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TWinSpinEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    if (!MayEditText()) {
        for (QAction* action : menu->actions()) {
            const QString name = action->objectName();
            if (name == QLatin1String("edit-paste") || name == QLatin1String("edit-cut") ||
                name == QLatin1String("edit-delete"))
                action->setEnabled(false);
        }
    }
    menu->exec(event->globalPos());
    delete menu;
}

void TWinSpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceButtons();
}

void TWinSpinEdit::PlaceButtons() {
    const int h = height() - 2;
    const int half = h / 2;
    up_->setGeometry(width() - kButtonWidth - 1, 1, kButtonWidth, half);
    down_->setGeometry(width() - kButtonWidth - 1, 1 + half, kButtonWidth, h - half);
}

QSize TWinSpinEdit::sizeHint() const {
    QSize size = QLineEdit::sizeHint();
    return size.expandedTo(QSize(60, 20));
}

QSize TWinSpinEdit::minimumSizeHint() const {
    return QLineEdit::minimumSizeHint().expandedTo(QSize(kButtonWidth + 20, 20));
}
