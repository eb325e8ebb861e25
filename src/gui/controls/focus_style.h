// Where the keyboard is, seen at every Tab stop. Qt's own style shows the keyboard focus on a
// default button, on the page control's tabs and on a list only as a faint change of shade (the
// preset list, the tab bar and 処理実行 looked the same with and without it): this style, over
// whatever style the desktop gives, draws a ring in the highlight colour there while the focus
// came by the keyboard. Mouse clicks change nothing.
#pragma once

#include <QProxyStyle>

class TKeyboardFocusStyle : public QProxyStyle {
    Q_OBJECT
  public:
    // Over the style the application uses now.
    TKeyboardFocusStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

  protected:
    // A list paints its frame apart from its rows: the frame is painted again when the focus
    // comes or goes.
    bool eventFilter(QObject* watched, QEvent* event) override;
};
