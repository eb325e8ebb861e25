// A number box with up/down arrows whose value, bounds and step are 64-bit. The text is the
// value: there is no stored number, the value is parsed from the text whenever it is read.
#pragma once

#include <cstdint>

#include <QLineEdit>

class QToolButton;

class TWinSpinEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit TWinSpinEdit(QWidget* parent = nullptr);

    // Bounds and step are plain fields: writing them does not correct the current text.
    int64_t MinValue = 0;
    int64_t MaxValue = 0;
    int64_t Increment = 1;
    bool EditorEnabled = true;

    // The text as a number; a text that is no number is replaced by MinValue, which is returned.
    int64_t Value();
    // The decimal form of ClampValue(v) becomes the text.
    void SetValue(int64_t v);
    // v within the bounds; with equal bounds there are none.
    int64_t ClampValue(int64_t v) const;

    virtual bool AcceptsChar(QChar key) const;
    // button 0 steps up by Increment, 1 steps down.
    virtual void UpDownClick(int button);

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    // Whenever the text changes: typing, a step, or a correction.
    void Change();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Text committed by an input method passes the same filter as typed keys.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void Correct();
    bool MayEditText() const { return EditorEnabled && !isReadOnly(); }
    void PlaceButtons();

    QToolButton* up_;
    QToolButton* down_;
};
