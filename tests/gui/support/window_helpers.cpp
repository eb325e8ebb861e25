#include "window_helpers.h"

#include <QFile>
#include <QTabBar>
#include <QtTest>

#include "gui/app/main_window.h"
#include "gui/controls/page_control.h"

namespace partivo::testing {

bool MakeFileOfSize(const QString& path, int64_t size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.resize(size);
}

void ClickTab(TfrmMain& window, int index) {
    QTabBar* bar = window.pgcMain->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

}  // namespace partivo::testing
