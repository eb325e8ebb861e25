// The windows on a real X server (the xcb platform under Xvfb): what the window manager is told
// as each window's caption, and Qt's own texts in Japanese. The offscreen platform of the other
// window tests keeps captions as they are set, so only this test sees what Qt adds on X11.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include "config_folder.h"
#include "gui/app/application.h"
#include "gui/common/dialogs.h"
#include "gui/run/disk_change_window.h"
#include "gui/run/gui_host.h"
#include "gui/run/progress_window.h"
#include "gui/settings/about_window.h"
#include "gui/split/cut_size_window.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "run_fixtures.h"

using partivo::testing::AboutWindow;
using partivo::testing::CutSizeWindow;
using partivo::testing::DiskChangeWindow;
using partivo::testing::HostedWindows;
using partivo::testing::MainFixture;
using partivo::testing::ProgressWindow;
using partivo::testing::ScopedConfigFolder;

namespace {

// The caption the window manager reads: the window's _NET_WM_NAME as xprop prints it.
QString WindowManagerCaption(const QWidget* window) {
    QProcess xprop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    xprop.setProcessEnvironment(environment);
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("-notype"),
                 QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(10000)) return QStringLiteral("<xprop did not answer>");
    // _NET_WM_NAME = "caption"
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const int open = line.indexOf(QLatin1Char('"'));
    const int close = line.lastIndexOf(QLatin1Char('"'));
    if (open < 0 || close <= open) return QStringLiteral("<no caption: ") + line + QLatin1Char('>');
    return line.mid(open + 1, close - open - 1);
}

// What xdotool printed for args, trimmed (a window id, one a line).
QString Xdotool(const QStringList& args) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    if (!xdotool.waitForFinished(10000)) return QString();
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

// Shows window and returns its caption as the window manager has it.
QString ShownCaption(QWidget* window) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) return QStringLiteral("<not exposed>");
    return WindowManagerCaption(window);
}

// Runs check on the next modal window (a message box or a file dialog) and closes it.
void OnNextModal(const std::function<void(QWidget*)>& check) {
    QTimer::singleShot(20, [check] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !QTest::qWaitForWindowExposed(modal)) {
            OnNextModal(check);
            return;
        }
        check(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
}

}  // namespace

class X11DesktopTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server: run under xvfb-run with QT_QPA_PLATFORM=xcb");
        if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
            QSKIP("xprop is not installed");
        partivo::gui::SetUpApplication();
    }

    // Every caption is exactly the window's own text: Qt adds no application name to it.
    void captionsAreTheProgramsOwn() {
        ScopedConfigFolder config;
        MainFixture w;
        QCOMPARE(ShownCaption(&w.Window()), QStringLiteral("Partivo"));
        QCOMPARE(ShownCaption(AboutWindow()), QStringLiteral("Partivoのバージョン"));
        AboutWindow()->hide();
        QCOMPARE(ShownCaption(CutSizeWindow()), QStringLiteral("分割サイズの追加と編集"));
        CutSizeWindow()->hide();
        QCOMPARE(ShownCaption(DiskChangeWindow()), QStringLiteral("Partivo ディスクの変更"));
        DiskChangeWindow()->hide();
        QCOMPARE(ShownCaption(ProgressWindow()), QStringLiteral("Partivo 処理中..."));
        ProgressWindow()->hide();

        QString boxCaption;
        OnNextModal([&](QWidget* box) { boxCaption = WindowManagerCaption(box); });
        partivo::gui::QtDialogs().ShowError(&w.Window(), QStringLiteral("テスト"));
        QCOMPARE(boxCaption, QStringLiteral("エラー"));

        QString dialogCaption;
        QStringList dialogButtons;
        OnNextModal([&](QWidget* dialog) {
            dialogCaption = WindowManagerCaption(dialog);
            if (auto* box = dialog->findChild<QDialogButtonBox*>())
                for (QAbstractButton* button : box->buttons()) dialogButtons << button->text();
        });
        w.OpenDialog().title = QStringLiteral("ファイルを開く");
        QVERIFY(!partivo::gui::QtDialogs().ExecuteOpen(&w.Window(), w.OpenDialog()));
        QCOMPARE(dialogCaption, QStringLiteral("ファイルを開く"));
        // Qt's own buttons of the file dialog, in Japanese.
        QVERIFY2(dialogButtons.contains(QStringLiteral("キャンセル")),
                 qPrintable(dialogButtons.join('|')));
    }

    // The user starts a run, then works in another program while it goes on: at the run's end
    // none of our windows takes the input focus back, neither the progress window nor the main
    // window that comes back.
    void runEndLeavesTheFocusInAnotherProgram() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty())
            QSKIP("xdotool or xmessage is not installed");
        ScopedConfigFolder config;
        HostedWindows main;
        main.Window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&main.Window()));
        main.Window().activateWindow();
        QTRY_VERIFY(main.Window().isActiveWindow());
        partivo::gui::GuiHost& host = main.Host();
        host.BeginProgress();
        QVERIFY(QTest::qWaitForWindowExposed(ProgressWindow()));
        QTRY_VERIFY(ProgressWindow()->isActiveWindow());

        QProcess other;
        other.start(QStringLiteral("xmessage"),
                    {QStringLiteral("-name"), QStringLiteral("partivo-focus-test"),
                     QStringLiteral("another program")});
        QVERIFY(other.waitForStarted());
        const QString otherId =
            Xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                     QStringLiteral("--classname"), QStringLiteral("partivo-focus-test")})
                .section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(!otherId.isEmpty(), "the other program's window was not found");
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), otherId});
        QTRY_VERIFY(QGuiApplication::applicationState() != Qt::ApplicationActive);

        host.AddLog("分割中... movie.000");
        host.EndProgress();
        QTest::qWait(300);
        QCOMPARE(Xdotool({QStringLiteral("getwindowfocus")}), otherId);
        QVERIFY(QGuiApplication::applicationState() != Qt::ApplicationActive);
        QVERIFY(main.Window().isVisible() && main.Window().isEnabled());
        other.kill();
        other.waitForFinished();
    }

    // A text field's menu on the real platform: Qt's entries in Japanese.
    void fieldMenuIsJapanese() {
        QLineEdit edit;
        edit.setText(QStringLiteral("abc"));
        ShownCaption(&edit);
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) texts << action->text().section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(texts.contains(QStringLiteral("元に戻す(&U)")), qPrintable(texts.join('|')));
        QVERIFY2(texts.contains(QStringLiteral("すべてを選択")), qPrintable(texts.join('|')));
    }
};

PARTIVO_GUI_TEST_MAIN(X11DesktopTest)
#include "tst_x11_desktop.moc"
