#include <QtTest>

#include "gui/app/main_window.h"

class StartupTest : public QObject {
    Q_OBJECT
  private slots:
    void mainWindowHasTitleAndSize() {
        TfrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Partivo"));
        QCOMPARE(window.size(), QSize(440, 285));
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
