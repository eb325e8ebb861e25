// A one-line label that shows a text too long for it with "…" in the middle, so that its end
// stays readable: the information line's "…を3個に分割" after a long file name. text() keeps
// the whole text.
#pragma once

#include <QLabel>

class TElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TElidedLabel(const QString& text, QWidget* parent = nullptr);

    // What the label shows: the text, or its shortened form when it does not fit.
    QString ShownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
