/*
 * Checks the main window's caption and size once it has been shown and waited for.
 */
#include <QtTest>

#include "gui/app/main_window.h"
#include "gui_test_main.h"
#include "main_fixture.h"

using partivo::testing::LoneMainFixture;
using partivo::testing::ShowAndWait;

class StartupTest : public QObject {
    Q_OBJECT
  private slots:
    // size() leaves out the window frame, so 440 by 285 is the inner area.
    void mainWindowHasTitleAndSize() {
        LoneMainFixture<TfrmMain> window;
        QVERIFY(ShowAndWait(window.Window()));
        QCOMPARE(window.Window().windowTitle(), QStringLiteral("Partivo"));
        QCOMPARE(window.Window().size(), QSize(440, 285));
    }
};

PARTIVO_GUI_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
