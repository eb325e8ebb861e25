#include <QtTest>

#include "gui/app/main_window.h"
#include "gui_test_main.h"

using partivo::testing::ShowAndWait;

class StartupTest : public QObject {
    Q_OBJECT
  private slots:
    void mainWindowHasTitleAndSize() {
        TfrmMain window;
        QVERIFY(ShowAndWait(window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Partivo"));
        QCOMPARE(window.size(), QSize(440, 285));
    }
};

PARTIVO_GUI_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
