// What a desktop user meets around the windows: Qt's own texts in Japanese, one overwrite
// question per save, the stop button safe from the click that started the run, input-method
// text in a number box, Alt with a letter that is no shortcut, and command-line names that
// are not there.
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include "config_folder.h"
#include "fake_dialogs.h"
#include "gui/app/application.h"
#include "gui/common/dialogs.h"
#include "gui/controls/page_control.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"
#include "gui/run/progress_window.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "screenshot.h"
#include "window_helpers.h"

using partivo::testing::DialogKind;
using partivo::testing::FakeDialogs;
using partivo::testing::FindIn;
using partivo::testing::MainFixture;
using partivo::testing::MakeFileOfSize;
using partivo::testing::ProgressWindow;
using partivo::testing::ScopedConfigFolder;

namespace {

QStringList ActionTexts(QMenu* menu) {
    QStringList texts;
    // "元に戻す(&U)\tCtrl+Z": the entry without its key.
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text().section(QLatin1Char('\t'), 0, 0);
    return texts;
}

// A mouse event of the left button with the time stamp a window system would give it.
void SendMouse(QWidget* widget, QEvent::Type type, ulong timestamp) {
    const QPointF at = QPointF(widget->rect().center());
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(widget, &event);
}

void Commit(QWidget* widget, const QString& text) {
    QInputMethodEvent preedit(text, {});
    QApplication::sendEvent(widget, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(widget, &commit);
}

}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        partivo::gui::SetUpApplication();
        QVERIFY(dir_.isValid());
    }

    // A text field's menu and the file dialog speak Japanese.
    void qtTextsAreJapanese() {
        QLineEdit edit;
        edit.setText(QStringLiteral("abc"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        const QStringList texts = ActionTexts(menu.get());
        QVERIFY2(texts.contains(QStringLiteral("元に戻す(&U)")), qPrintable(texts.join('|')));
        QVERIFY2(texts.contains(QStringLiteral("貼り付け(&P)")), qPrintable(texts.join('|')));
        QVERIFY2(texts.contains(QStringLiteral("すべてを選択")), qPrintable(texts.join('|')));

        QFileDialog dialog(nullptr, QStringLiteral("開く"));
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(buttons != nullptr);
        QStringList buttonTexts;
        for (QAbstractButton* button : buttons->buttons()) buttonTexts << button->text();
        QVERIFY2(buttonTexts.contains(QStringLiteral("キャンセル")),
                 qPrintable(buttonTexts.join('|')));
    }

    // Picking an existing file in a save dialog asks nothing there: the program asks its own
    // question when it writes.
    void saveDialogAsksNoQuestionOfItsOwn() {
        const QString existing = dir_.filePath(QStringLiteral("taken.bat"));
        QVERIFY(MakeFileOfSize(existing, 3));
        QStringList seenBoxes;
        QString seenTitle;
        // Every call below is dropped with the guard when the test ends.
        QObject guard;
        std::function<void()> answer = [&] {
            // Again until the dialog has gone (its folder may still be loading). Asked for
            // first: a question of Qt's opens inside the dialog's accept() below, and the next
            // call answers it from that question's own loop.
            QTimer::singleShot(50, &guard, answer);
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr) {
                // A question of Qt's over the dialog: noted and answered Yes by its button.
                seenBoxes << box->text();
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->reject();
            } else if (auto* dialog =
                           qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                seenTitle = dialog->windowTitle();
                // The name typed, as a user types it, in the folder the dialog shows.
                dialog->setDirectory(dir_.path());
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(QStringLiteral("taken.bat"));
                static_cast<QDialog*>(dialog)->accept();
            }
        };
        QTimer::singleShot(20, &guard, answer);
        partivo::gui::FileDialogState state;
        state.title = QStringLiteral("名前を付けて保存");
        state.filter = QStringLiteral("バッチファイル(*.bat)|*.bat");
        state.defaultExtension = QStringLiteral("bat");
        state.initialDir = dir_.path();
        partivo::gui::QtDialogs real;
        QElapsedTimer waited;
        waited.start();
        const bool chosen = real.ExecuteSave(nullptr, state);
        // Let a box that came late be seen.
        QTest::qWait(qMax<qint64>(0, 400 - waited.elapsed()));
        QCOMPARE(seenTitle, state.title);
        QCOMPARE(seenBoxes, QStringList());
        QVERIFY(chosen);
        QCOMPARE(state.fileName, existing);
    }

    // A double click on 処理実行: the progress window opens under the pointer, and the second
    // click lands on its stop button. It stops nothing; the run ends with every piece whole.
    // A click made later than the double-click time stops a run as before.
    void doubleClickOnExecuteDoesNotStopTheRun() {
        ScopedConfigFolder config;
        const QString source = dir_.filePath(QStringLiteral("double.bin"));
        QVERIFY(MakeFileOfSize(source, 3 * 1024 * 1024));
        FakeDialogs dialogs;
        MainFixture w({source});
        w.Window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.Window()));
        w.Find<QLineEdit>("EditSaveTo1").setText(dir_.filePath(QStringLiteral("double.bat")));
        w.Find<TWinSpinEdit>("speMemSize").SetValue(64);
        w.Find<QComboBox>("cboMemSize").setCurrentIndex(1);  // 64 KB: many chunks, many pumps

        const ulong start = 100000;
        bool secondClickSent = false;
        QTimer during;
        during.setInterval(0);
        connect(&during, &QTimer::timeout, this, [&] {
            if (secondClickSent || !ProgressWindow()->isVisible()) return;
            secondClickSent = true;
            QPushButton* stop = &FindIn<QPushButton>(ProgressWindow(), "btnStopCut");
            SendMouse(stop, QEvent::MouseButtonPress, start + 150);
            SendMouse(stop, QEvent::MouseButtonRelease, start + 200);
            SendMouse(stop, QEvent::MouseButtonDblClick, start + 150);
            SendMouse(stop, QEvent::MouseButtonRelease, start + 210);
        });
        during.start();
        SendMouse(&w.Find<QPushButton>("btnCut"), QEvent::MouseButtonPress, start);
        SendMouse(&w.Find<QPushButton>("btnCut"), QEvent::MouseButtonRelease,
                  start + 60);  // the run is on here
        during.stop();

        QVERIFY(secondClickSent);
        QVERIFY(!ProgressWindow()->AbortRequested);
        QCOMPARE(FindIn<QPlainTextEdit>(ProgressWindow(), "txtLog")
                     .toPlainText()
                     .split(QLatin1Char('\n'))
                     .last(),
                 QStringLiteral("処理が終了しました。"));
        QCOMPARE(QFileInfo(dir_.filePath(QStringLiteral("double.002"))).size(),
                 qint64(3 * 1024 * 1024 - 2 * 1457664));

        // One click, well after the press that started the run, is a stop.
        ProgressWindow()->show();
        SendMouse(&FindIn<QPushButton>(ProgressWindow(), "btnStopCut"), QEvent::MouseButtonPress,
                  start + 210 + TfrmDlgCut::ArmingMilliseconds());
        SendMouse(&FindIn<QPushButton>(ProgressWindow(), "btnStopCut"), QEvent::MouseButtonRelease,
                  start + 260 + TfrmDlgCut::ArmingMilliseconds());
        QVERIFY(ProgressWindow()->AbortRequested);
        ProgressWindow()->hide();
    }

    // Text from an input method passes the number box's filter: full-width digits count as
    // digits, everything else is dropped.
    void spinEditFiltersInputMethodText() {
        TWinSpinEdit spin;
        spin.MinValue = 0;
        spin.MaxValue = 0;
        spin.setText(QString());
        spin.show();
        spin.setFocus();
        Commit(&spin, QStringLiteral("１２あ"));
        QCOMPARE(spin.text(), QStringLiteral("12"));
        Commit(&spin, QStringLiteral("かな"));
        QCOMPARE(spin.text(), QStringLiteral("12"));
        Commit(&spin, QStringLiteral("3"));
        QCOMPARE(spin.text(), QStringLiteral("123"));

        // A box whose text is not to be typed takes nothing from an input method either.
        spin.EditorEnabled = false;
        Commit(&spin, QStringLiteral("４"));
        QCOMPARE(spin.text(), QStringLiteral("123"));
    }

    // Alt with a letter that is no shortcut on the page types nothing; a page's shortcut still
    // works and a plain letter still types.
    void altLetterTypesNothingIntoAField() {
        ScopedConfigFolder config;
        FakeDialogs dialogs;
        MainFixture w;
        w.Window().show();
        w.Window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.Window()));
        w.Find<TPageControl>("pgcMain").setCurrentIndex(MainFixture::kPageCutHurf);
        w.Find<QLineEdit>("EditReadFrom3").setFocus();
        w.Find<QLineEdit>("EditReadFrom3").setText(QStringLiteral("/tmp/a"));
        w.Find<QLineEdit>("EditReadFrom3").end(false);
        // Through the window, as the window system delivers keys: shortcuts first.
        QTest::keyClick(w.Window().windowHandle(), Qt::Key_L, Qt::AltModifier);
        QCOMPARE(w.Find<QLineEdit>("EditReadFrom3").text(), QStringLiteral("/tmp/a"));
        QTest::keyClick(w.Window().windowHandle(), Qt::Key_L);
        QCOMPARE(w.Find<QLineEdit>("EditReadFrom3").text(), QStringLiteral("/tmp/al"));

        // Alt+B is 後ろから on this page.
        QCOMPARE(w.Find<TXPRadioGroup>("rgSet3").ItemIndex(), 0);
        QTest::keyClick(w.Window().windowHandle(), Qt::Key_B, Qt::AltModifier);
        QTRY_COMPARE(w.Find<TXPRadioGroup>("rgSet3").ItemIndex(),
                     1);  // a shortcut clicks after a short animation
        QCOMPARE(w.Find<QLineEdit>("EditReadFrom3").text(), QStringLiteral("/tmp/al"));
    }

    // Names on the command line that are not there are named in a warning once the window
    // shows; the names that are there are used as before.
    void missingCommandLineNamesAreTold_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("missing");
        const QString here = dir_.filePath(QStringLiteral("here.bin"));
        const QString gone = dir_.filePath(QStringLiteral("gone.bin"));
        const QString alsoGone = dir_.filePath(QStringLiteral("no/such.bin"));
        QTest::newRow("the only name") << QStringList{gone} << QStringList{gone};
        QTest::newRow("one of a join")
            << QStringList{here, gone, alsoGone} << QStringList{gone, alsoGone};
        QTest::newRow("all there") << QStringList{here, here} << QStringList();
    }

    void missingCommandLineNamesAreTold() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, missing);
        QVERIFY(MakeFileOfSize(dir_.filePath(QStringLiteral("here.bin")), 5));
        ScopedConfigFolder config;
        FakeDialogs dialogs;
        if (!missing.isEmpty()) dialogs.ExpectMessage(DialogKind::Warning);
        MainFixture w(arguments);
        QVERIFY(dialogs.Shown().isEmpty());  // not before the window is there
        w.Window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.Window()));
        QTest::qWait(50);
        if (missing.isEmpty()) {
            QVERIFY(dialogs.Shown().isEmpty());
        } else {
            QCOMPARE(dialogs.Shown().size(), 1);
            QCOMPARE(dialogs.Shown()[0].text, QStringLiteral("次のファイルが見つかりません:\r\n") +
                                                  missing.join(QStringLiteral("\r\n")));
        }
        QVERIFY(dialogs.Verify());
    }

    // The file dialogs open at a size where a file's name, size, kind and date show whole; the
    // size the user gives one is the size of the next, also after a new start (partivo.ini).
    void fileDialogsShowTheirColumnsWhole() {
        const QString folder = dir_.filePath(QStringLiteral("dialog"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(QStringLiteral("movie.avi"));
        QVERIFY(MakeFileOfSize(file, 464000));
        ScopedConfigFolder config;
        QStringList clipped;
        QSize opened;
        // Every call below is dropped with the guard when the test ends.
        QObject guard;
        std::function<void(QSize)> answer = [&](QSize resizeTo) {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* model = dialog ? dialog->findChild<QFileSystemModel*>() : nullptr;
            auto* view =
                dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
            const QModelIndex row = model ? model->index(file) : QModelIndex();
            // Again until the dialog shows its folder with the file in it.
            if (view == nullptr || !row.isValid() ||
                model->data(row.siblingAtColumn(3)).toString().isEmpty()) {
                QTimer::singleShot(20, &guard, [&, resizeTo] { answer(resizeTo); });
                return;
            }
            QTest::qWait(50);
            opened = dialog->size();
            const QFontMetrics metrics(view->font());
            for (int column = 0; column < 4; ++column) {
                const QString text = model->data(row.siblingAtColumn(column)).toString();
                if (view->header()->sectionSize(column) < metrics.horizontalAdvance(text) + 8)
                    clipped << text;
            }
            if (!resizeTo.isEmpty())
                partivo::testing::SaveScreenshot(dialog, QStringLiteral("file_dialog_open"));
            if (!resizeTo.isEmpty()) dialog->resize(resizeTo);
            dialog->reject();
        };
        {
            MainFixture w;
            QVERIFY(partivo::testing::ShowAndWait(w.Window()));
            w.Find<QLineEdit>("EditReadFrom1").setText(file);
            QTimer::singleShot(0, &guard, [&] { answer(QSize(900, 640)); });
            w.Find<QPushButton>("btnReadFromOpen1").click();
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(" | "))));
            QVERIFY(opened.width() >= 700);
            QCOMPARE(partivo::gui::FileDialogSize(), QSize(900, 640));
            w.Window().close();
        }
        const QByteArray ini = config.Read(QStringLiteral("partivo.ini"));
        QVERIFY2(ini.contains("FileDialogWidth=900\r\nFileDialogHeight=640\r\n"), ini.constData());
        MainFixture again;
        QCOMPARE(partivo::gui::FileDialogSize(), QSize(900, 640));
        QVERIFY(partivo::testing::ShowAndWait(again.Window()));
        again.Find<QLineEdit>("EditReadFrom1").setText(file);
        QTimer::singleShot(0, &guard, [&] { answer(QSize()); });
        again.Find<QPushButton>("btnReadFromOpen1").click();
        QCOMPARE(opened, QSize(900, 640));
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(" | "))));
    }

  private:
    QTemporaryDir dir_;
};

PARTIVO_GUI_TEST_MAIN(DesktopTest)
#include "tst_desktop.moc"
