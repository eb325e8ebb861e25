// The disk-change window during a split through the main window: a medium that fills up after
// the first piece, a misspelt folder, the close box's question, a new folder for the later pieces
// and the batch file, and the size option.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include "fake_dialogs.h"
#include "gui/controls/page_control.h"
#include "gui/controls/win_spin_edit.h"
#include "gui/run/disk_change_window.h"
#include "gui/run/gui_host.h"
#include "gui/run/progress_window.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "run_fixtures.h"
#include "screenshot.h"
#include "split_run_helpers.h"
#include "window_helpers.h"

using partivo::gui::DialogAnswer;
using partivo::gui::GuiHost;
using partivo::testing::DialogKind;
using partivo::testing::DiskChangeMedia;
using partivo::testing::DiskChangeWindow;
using partivo::testing::FakeDialogs;
using partivo::testing::kFloppy;
using partivo::testing::kMovieSize;
using partivo::testing::LogLines;
using partivo::testing::MainFixture;
using partivo::testing::PatternData;
using partivo::testing::ProgressWindow;
using partivo::testing::ReadBytes;
using partivo::testing::SetBuffer;
using partivo::testing::WhileRunning;

using partivo::testing::FindIn;
using partivo::testing::ShowAndWait;

// Each test has the same shape: Start() brings up the main window on fresh media, a FakeDialogs is
// loaded with the answers to come, a WhileRunning callback plays the user in the disk-change
// window, and only then is btnCut clicked. The expectations and the callback must exist before the
// click, because the split runs inside it. Afterwards the tests check the values noted by the
// callback, the files on both media and the log.
class SplitDiskChangeTest : public QObject {
    Q_OBJECT
  private slots:
    // Fresh media for each test, so pieces written by one cannot satisfy or disturb the file
    // checks of the next.
    void init() {
        media_ = std::make_unique<DiskChangeMedia>();
        QVERIFY(media_->isValid());
    }

    // The windows go first, since their fields and their run point into the media's folders.
    void cleanup() {
        windows_.reset();
        media_.reset();
    }

    // A misspelt folder is refused, the close box asks first (No keeps the window), and a new
    // folder takes the later pieces and the batch file.
    void newFolderTakesLaterPieces() {
        const MainFixture& main = Start();
        FakeDialogs dialogs;
        // The order matches the callback's steps: refusal at index 0 of Shown(), question at index
        // 1, as the text checks below rely on.
        dialogs.ExpectMessage(DialogKind::Error);                     // the misspelt folder
        dialogs.ExpectQuestion(DialogKind::YesNo, DialogAnswer::No);  // the close box
        dialogs.ExpectFolder(media_->Large());                        // "..."

        QString folderShown, nameShown, sizeShown, freeShown, freeMisspelt, freeLarge;
        // The flags start as false, the failing value, so a callback that never gets this far
        // cannot pass the checks.
        bool optionEnabled = false, stillOpenAfterRefusal = false, stillOpenAfterNo = false,
             progressUnder = false;
        bool shot = false;
        // The callback only notes what it sees and the checks come after the run: QVERIFY and
        // QCOMPARE leave with a bare return, which does not fit a lambda returning bool.
        WhileRunning user([&] {
            // Returning false means "not yet": the callback is tried again until the window is up,
            // and returning true ends it.
            if (!DiskChangeWindow()->isVisible()) return false;
            folderShown = FindIn<QLineEdit>(DiskChangeWindow(), "txtSetSaveDir").text();
            nameShown = FindIn<QLabel>(DiskChangeWindow(), "lblMakeFileName").text();
            sizeShown = FindIn<QLabel>(DiskChangeWindow(), "lblMakeFileSize").text();
            freeShown = FindIn<QLabel>(DiskChangeWindow(), "lblDiskSize").text();
            optionEnabled = FindIn<QCheckBox>(DiskChangeWindow(), "chkSameDiskSize").isEnabled();
            progressUnder = ProgressWindow()->isVisible();
            shot = partivo::testing::SaveScreenshot(DiskChangeWindow(),
                                                    QStringLiteral("TfrmDiskSet_filled"));

            // The field already ends in a slash, so the typed letter names a subfolder that does
            // not exist. The free space is read straight afterwards, with no click between, so it
            // has to follow the typing.
            QTest::keyClicks(&FindIn<QLineEdit>(DiskChangeWindow(), "txtSetSaveDir"),
                             QStringLiteral("x"));  // ".../small/x"
            freeMisspelt = FindIn<QLabel>(DiskChangeWindow(), "lblDiskSize").text();
            QTest::mouseClick(&FindIn<QPushButton>(DiskChangeWindow(), "btnOK"), Qt::LeftButton);
            stillOpenAfterRefusal = DiskChangeWindow()->isVisible();

            // Closing through the QWindow sends the close event a title bar would cause, which
            // hiding the widget would not. The handle is there because the window is already
            // showing.
            DiskChangeWindow()->windowHandle()->close();  // the title bar's close box
            stillOpenAfterNo = DiskChangeWindow()->isVisible();

            // The folder dialog is answered with the large medium, which replaces the misspelt
            // text, so the second OK is accepted.
            QTest::mouseClick(&FindIn<QPushButton>(DiskChangeWindow(), "btnSetSaveDir"),
                              Qt::LeftButton);
            freeLarge = FindIn<QLabel>(DiskChangeWindow(), "lblDiskSize").text();
            QTest::mouseClick(&FindIn<QPushButton>(DiskChangeWindow(), "btnOK"), Qt::LeftButton);
            return true;
        });
        // Returns only when the split is over, with the callback having run meanwhile; everything
        // below reads finished files.
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);

        QVERIFY(user.Done());
        QVERIFY(dialogs.Verify());
        QCOMPARE(folderShown, media_->Small() + QLatin1Char('/'));
        QCOMPARE(nameShown, QStringLiteral("movie.001"));
        // A full piece: 1,457,664 / 1,048,576 = 1.390, shown with two decimals.
        QCOMPARE(sizeShown, QStringLiteral("1.39 MB"));
        // 542,336 / 1024 = 529.625, rounded up in the second decimal. That is less than the
        // 1,457,664 bytes of the next piece, hence the window.
        QCOMPARE(freeShown,
                 QStringLiteral("529.63 KB"));  // 2,000,000 − 1,457,664 bytes, as the engine saw it
        QVERIFY(optionEnabled);
        QVERIFY(progressUnder);
        QCOMPARE(freeMisspelt, QStringLiteral("0 B"));
        QCOMPARE(dialogs.Shown().at(0).text, QStringLiteral("有効なディレクトリではありません。"));
        QVERIFY(stillOpenAfterRefusal);
        QCOMPARE(dialogs.Shown().at(1).text, QStringLiteral("処理を中止してもよろしいですか？"));
        QVERIFY(stillOpenAfterNo);
        QCOMPARE(freeLarge, QStringLiteral("100 GB"));
        QVERIFY(shot);

        const QByteArray data = PatternData(kMovieSize);
        QCOMPARE(ReadBytes(media_->Small() + QStringLiteral("/movie.000")), data.left(kFloppy));
        // The piece that did not fit must not leave even a partial file behind on the full medium.
        QVERIFY(!QFile::exists(media_->Small() + QStringLiteral("/movie.001")));
        QVERIFY(!QFile::exists(media_->Small() + QStringLiteral("/movie.bat")));
        QCOMPARE(ReadBytes(media_->Large() + QStringLiteral("/movie.001")),
                 data.mid(kFloppy, kFloppy));
        QCOMPARE(ReadBytes(media_->Large() + QStringLiteral("/movie.002")), data.mid(2 * kFloppy));
        // The batch file names the pieces without folders, so movie.000 has to be brought over
        // from the small medium before it can join them.
        QCOMPARE(ReadBytes(media_->Large() + QStringLiteral("/movie.bat")),
                 QByteArray("COPY /B \"movie.000\"+\"movie.001\"+\"movie.002\" \"movie.avi\"\r\n"));
        const QStringList log = LogLines();
        const int moved =
            log.indexOf(QStringLiteral("保存先:") + media_->Large() + QLatin1Char('/'));
        // indexOf gives -1 when the line is missing; 0 is refused too, as the first piece has to
        // be logged before the move.
        QVERIFY(moved > 0);
        // Comparing the whole tail also catches extra lines, such as a second move or a repeated
        // piece.
        QCOMPARE(log.mid(moved + 1),
                 (QStringList{QStringLiteral("分割中... movie.001"),
                              QStringLiteral("分割中... movie.002"),
                              QStringLiteral("バッチファイルを作成しています... "),
                              QStringLiteral("処理が終了しました。")}));
        // The destination fields follow the new folder.
        const QString target = media_->Large() + QStringLiteral("/movie.bat");
        // Despite its name, SaveDirectory() yields the full path of the batch file.
        QCOMPARE(main.SaveDirectory(), target);
        QCOMPARE(main.Find<QLineEdit>("EditSaveTo1").text(), target);
        QCOMPARE(main.Find<QLineEdit>("EditSaveTo2").text(), target);
        QCOMPARE(main.Find<QLineEdit>("EditSaveTo3").text(), target);
    }

    // Esc asks the same question as the close box; Yes stops the run with the pieces so far.
    void stopByEscapeAfterQuestion() {
        const MainFixture& main = Start();
        FakeDialogs dialogs;
        dialogs.ExpectQuestion(DialogKind::YesNo, DialogAnswer::Yes);
        WhileRunning user([&] {
            if (!DiskChangeWindow()->isVisible()) return false;
            // The window may have no focus widget yet; the key then goes to the window itself, as
            // keyClick needs a target.
            QWidget* focused = DiskChangeWindow()->focusWidget() != nullptr
                                   ? DiskChangeWindow()->focusWidget()
                                   : DiskChangeWindow();
            QTest::keyClick(focused, Qt::Key_Escape);
            return true;
        });
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QVERIFY(user.Done());
        QVERIFY(dialogs.Verify());
        QVERIFY(!DiskChangeWindow()->isVisible());
        // The choice is still readable after the window has closed, because closing hides it and
        // does not destroy it.
        QVERIFY(DiskChangeWindow()->DiskSetResult == TfrmDiskSet::Choice::Stop);
        QCOMPARE(LogLines().last(), QStringLiteral("ユーザーによって中断されました。"));
        // Stopping keeps the piece already completed at its full size, but starts no further piece
        // and writes no batch file.
        QCOMPARE(QFileInfo(media_->Small() + QStringLiteral("/movie.000")).size(), kFloppy);
        QVERIFY(!QFile::exists(media_->Small() + QStringLiteral("/movie.001")));
        QVERIFY(!QFile::exists(media_->Small() + QStringLiteral("/movie.bat")));
        // Without an accepted new folder, the destination stays as it was.
        QCOMPARE(main.SaveDirectory(), media_->Small() + QStringLiteral("/movie.bat"));
        QVERIFY(main.Window().isVisible() && main.Window().isEnabled());
    }

    // The size option: the piece takes what the new medium holds; the option keeps its state for
    // the next showing, where the equal split disables it.
    void sizeOptionFollowsFreeSpace() {
        const MainFixture& main = Start();
        // Less than the 1,457,664 bytes of a normal piece, so the option has something to shorten.
        media_->SetLargeFree(1000000);
        {
            // No expectations here, as this run should raise no dialog. The block ends this pair
            // of helpers before the second pair is created below.
            FakeDialogs dialogs;
            WhileRunning user([&] {
                if (!DiskChangeWindow()->isVisible()) return false;
                FindIn<QLineEdit>(DiskChangeWindow(), "txtSetSaveDir").setText(media_->Large());
                QTest::mouseClick(&FindIn<QCheckBox>(DiskChangeWindow(), "chkSameDiskSize"),
                                  Qt::LeftButton);
                QTest::mouseClick(&FindIn<QPushButton>(DiskChangeWindow(), "btnOK"),
                                  Qt::LeftButton);
                return true;
            });
            QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
            QVERIFY(user.Done());
        }
        const QByteArray data = PatternData(kMovieSize);
        // The shortened piece covers bytes 1,457,664 up to 2,457,664; the next must start exactly
        // there, with no gap or overlap.
        QCOMPARE(ReadBytes(media_->Large() + QStringLiteral("/movie.001")),
                 data.mid(kFloppy, 1000000));
        QCOMPARE(ReadBytes(media_->Large() + QStringLiteral("/movie.002")),
                 data.mid(kFloppy + 1000000));
        QCOMPARE(LogLines().last(), QStringLiteral("処理が終了しました。"));

        // The equal split into the small medium again: the option shows checked but disabled.
        for (const QFileInfo& info : QDir(media_->Small()).entryInfoList(QDir::Files))
            QFile::remove(info.filePath());
        // The second run reuses the same windows without calling Start() again, since the kept
        // state of the option is what is being tested. This page has its own destination field.
        main.Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageCutN);
        main.Find<QLineEdit>("EditSaveTo2").setText(media_->Small() + QStringLiteral("/movie.bat"));
        // The movie exceeds two floppy pieces (2,915,328 bytes), so its two halves cannot both fit
        // in the 2,000,000 bytes of the small medium and the window has to appear again.
        main.Find<TWinSpinEdit>("speCutCount2").SetValue(2);
        // Both start opposite to the expected result, so neither check can pass unless the
        // callback has read the box.
        bool checked = false, enabled = true;
        FakeDialogs dialogs;
        dialogs.ExpectQuestion(DialogKind::YesNo, DialogAnswer::Yes);
        WhileRunning user([&] {
            if (!DiskChangeWindow()->isVisible()) return false;
            checked = FindIn<QCheckBox>(DiskChangeWindow(), "chkSameDiskSize").isChecked();
            enabled = FindIn<QCheckBox>(DiskChangeWindow(), "chkSameDiskSize").isEnabled();
            // The stop button asks the same question as Esc and the close box, hence the Yes
            // expected above.
            QTest::mouseClick(&FindIn<QPushButton>(DiskChangeWindow(), "btnStopExec"),
                              Qt::LeftButton);
            return true;
        });
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QVERIFY(user.Done());
        QVERIFY(dialogs.Verify());
        QVERIFY(checked);
        QVERIFY(!enabled);
        QCOMPARE(LogLines().last(), QStringLiteral("ユーザーによって中断されました。"));
    }

  private:
    // The real windows started with the movie, its destination on the small medium.
    const MainFixture& Start() {
        // Resetting first destroys the old windows before new ones are built; assigning alone
        // would let both exist for a moment.
        windows_.reset();
        windows_ = std::make_unique<MainFixture>(QStringList{media_->Source()});
        const MainFixture& main = *windows_;
        // QVERIFY returns without a value, which Start() cannot do, so it sits in a void lambda. A
        // failure is recorded, but leaves only the lambda.
        [&] { QVERIFY(ShowAndWait(main.Window())); }();
        main.Find<QLineEdit>("EditSaveTo1").setText(media_->Small() + QStringLiteral("/movie.bat"));
        SetBuffer(main, 256, 1);
        return main;
    }

    // Declared before windows_, so that it is destroyed after it, the same order as in cleanup().
    std::unique_ptr<DiskChangeMedia> media_;
    std::unique_ptr<MainFixture> windows_;
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
PARTIVO_GUI_TEST_MAIN(SplitDiskChangeTest)
#include "tst_split_disk_change.moc"
