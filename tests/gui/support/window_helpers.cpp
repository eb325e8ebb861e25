/*
 * Makes files of a given size, clicks page tabs and finds controls by object name in any window.
 * The lookup stops the program with a message that names window and control, so FindIn can hand
 * out a reference without a null case.
 */
#include "window_helpers.h"

#include <QFile>
#include <QTabBar>
#include <QWidget>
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
    // tabRect is in the tab bar's own coordinates, so the click is sent to the bar and not to the
    // page control.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

QObject& FindObjectIn(const QWidget* window, const QString& name) {
    if (window == nullptr)
        qFatal("No window to look for \"%s\" in: the program's windows are not made",
               qPrintable(name));
    // Covers the descendants at any depth, but not the window itself.
    const QList<QObject*> found = window->findChildren<QObject*>(name);
    const char* windowClass = window->metaObject()->className();
    if (found.isEmpty())
        qFatal("The window %s has no control named \"%s\"", windowClass, qPrintable(name));
    if (found.size() > 1)
        qFatal("The window %s has %d controls named \"%s\"", windowClass,
               static_cast<int>(found.size()), qPrintable(name));
    return *found.first();
}

void WrongClassIn(const QWidget* window, const QString& name, const QObject& object,
                  const char* wanted) {
    qFatal("The control \"%s\" of the window %s is a %s, not a %s", qPrintable(name),
           window->metaObject()->className(), object.metaObject()->className(), wanted);
}

}  // namespace partivo::testing
