// Setting a field's text from code without a change reaction when nothing changes.
#pragma once

#include <QLineEdit>
#include <QString>

// Setting a text raises the field's change reaction only when the text differs; setting the
// same text leaves the field (and its caret) alone.
inline void SetEditText(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}
