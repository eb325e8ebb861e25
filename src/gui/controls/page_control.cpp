#include "gui/controls/page_control.h"

#include <QTabBar>

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {
    // Tabs light up under the mouse.
    tabBar()->setAttribute(Qt::WA_Hover, true);
    connect(this, &QTabWidget::currentChanged, this, &TPageControl::OnCurrentChanged);
}

void TPageControl::OnCurrentChanged(int index) {
    // Reactions run only while the window is on the screen; a page made active before that
    // shows itself with the window.
    if (window()->isVisible() && index >= 0) emit PageShow(index);
    shownIndex_ = index;
}

void TPageControl::ShowCurrentPage() {
    shownIndex_ = currentIndex();
    emit PageShow(currentIndex());
}
