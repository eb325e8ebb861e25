// Every Tab stop of the normal split page shows where the keyboard is: the stop, painted with
// the focus, differs clearly from the same stop painted without it (in all three size modes).
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTabBar>
#include <QtTest>

#include "gui/controls/themed_containers.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "screenshot.h"

using partivo::testing::MainFixture;

namespace {

// Pixels whose colour moved by at least 100 in some channel: a change the eye catches at once,
// where a shade of the same colour does not.
int ClearlyChangedPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            const int moved = qMax(qAbs(p.red() - q.red()),
                                   qMax(qAbs(p.green() - q.green()), qAbs(p.blue() - q.blue())));
            if (moved >= 100) ++changed;
        }
    }
    return changed;
}

QString NameOf(const QWidget* widget) {
    QString name = widget->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        name = QString::fromLatin1(widget->metaObject()->className());
    return name;
}

}  // namespace

class KeyboardFocusTest : public QObject {
    Q_OBJECT
  private slots:
    void startsInThePagesFirstField_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("field");
        QTest::newRow("split page") << 0 << QStringLiteral("EditReadFrom1");
        QTest::newRow("join page") << 2 << QStringLiteral("lvCombine");
    }
    // The window starts with the keyboard in the page's first field, shown as a Tab stop is: not
    // on the tab bar, where typed text is lost and an arrow key changes the page.
    void startsInThePagesFirstField() {
        QFETCH(int, files);
        QFETCH(QString, field);
        QStringList arguments;
        for (int i = 0; i < files; ++i) arguments << QApplication::applicationFilePath();
        MainFixture w(arguments);
        w.Window().show();
        QVERIFY(QTest::qWaitForWindowActive(&w.Window()));
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        QCOMPARE(NameOf(focused), field);
        if (files == 0) {
            QTest::keyClicks(focused, QStringLiteral("/tmp/x"));
            QCOMPARE(w.Find<QLineEdit>("EditReadFrom1").text(), QStringLiteral("/tmp/x"));
        }
    }

    void everyTabStopShowsTheFocus_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("preset list") << 0;
        QTest::newRow("drive") << 1;
        QTest::newRow("bytes") << 2;
    }
    void everyTabStopShowsTheFocus() {
        QFETCH(int, mode);
        MainFixture w;
        w.Window().show();
        QVERIFY(QTest::qWaitForWindowActive(&w.Window()));
        w.Find<TXPRadioGroup>("rgSet1").SetItemIndex(mode);
        QWidget& exit = w.Find<QWidget>("btnExit");
        exit.setFocus();
        // From 終了 the keyboard goes round the page and back.
        QTest::keyClick(&exit, Qt::Key_Tab);
        QStringList stops;
        QStringList unseen;
        for (int step = 0; step < 30; ++step) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus != nullptr);
            if (!stops.isEmpty() &&
                focus == qobject_cast<QWidget*>(w.Window().findChild<QTabBar*>()))
                break;
            stops << NameOf(focus);
            const QImage shown = focus->grab().toImage();
            focus->clearFocus();
            const QImage without = focus->grab().toImage();
            focus->setFocus(Qt::TabFocusReason);
            if (ClearlyChangedPixels(shown, without) < 16) unseen << NameOf(focus);
            if (mode == 0 && NameOf(focus) == QLatin1String("lstCutSize1List"))
                partivo::testing::SaveScreenshot(&w.Window(),
                                                 QStringLiteral("focus_on_preset_list"));
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QVERIFY2(stops.contains(QStringLiteral("QTabBar")), qPrintable(stops.join(' ')));
        QVERIFY2(stops.contains(QStringLiteral("btnCut")), qPrintable(stops.join(' ')));
        if (mode == 0)
            QVERIFY2(stops.contains(QStringLiteral("lstCutSize1List")),
                     qPrintable(stops.join(' ')));
        QVERIFY2(stops.size() >= 9, qPrintable(stops.join(' ')));
        QVERIFY2(unseen.isEmpty(),
                 qPrintable(QStringLiteral("no focus seen on: ") + unseen.join(' ')));
    }
};

PARTIVO_GUI_TEST_MAIN(KeyboardFocusTest)
#include "tst_keyboard_focus.moc"
