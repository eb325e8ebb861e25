#include "window_helpers.h"

#include <QFile>
#include <QTabBar>
#include <QtTest>

#include "gui/controls/page_control.h"
#include "main_fixture.h"

namespace partivo::testing {

bool MakeFileOfSize(const QString& path, int64_t size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.resize(size);
}

void ClickTab(const MainFixture& main, int index) {
    QTabBar* bar = main.Find<TPageControl>("pgcMain").tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

}  // namespace partivo::testing
