// A split driven through the real main window: Execute on the three split pages, the progress
// window during and after the run, the stop button and Esc, the questions, and runs that end
// with an error box.
#include <unistd.h>

#include <cerrno>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>
#include <QtTest>

#include "config_folder.h"
#include "core/run/host.h"
#include "fake_dialogs.h"
#include "gui/app/application.h"
#include "gui/app/main_window.h"
#include "gui/controls/page_control.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"
#include "gui/run/gui_host.h"
#include "gui/run/progress_window.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "run_fixtures.h"
#include "screenshot.h"
#include "split_run_helpers.h"
#include "window_helpers.h"

using partivo::gui::DialogAnswer;
using partivo::testing::BigSourceOnEqualPage;
using partivo::testing::DialogKind;
using partivo::testing::FakeDialogs;
using partivo::testing::HostedWindows;
using partivo::testing::kFloppy;
using partivo::testing::kMovieSize;
using partivo::testing::LogLines;
using partivo::testing::MainFixture;
using partivo::testing::MainWindow;
using partivo::testing::OrdinaryUserRights;
using partivo::testing::PatternData;
using partivo::testing::PressStop;
using partivo::testing::ProgressWindow;
using partivo::testing::ReadBytes;
using partivo::testing::SetBuffer;
using partivo::testing::WhileRunning;

using partivo::testing::FindIn;
using partivo::testing::ShowAndWait;

namespace {

// How the windows stood when an error box came.
class ErrorWitness : public FakeDialogs {
  public:
    void ShowError(QWidget* parent, const QString& text) override {
        owner = parent;
        progressVisible = ProgressWindow()->isVisible();
        mainVisible = MainWindow()->isVisible();
        mainEnabled = MainWindow()->isEnabled();
        FakeDialogs::ShowError(parent, text);
    }
    QWidget* owner = nullptr;
    bool progressVisible = false;
    bool mainVisible = false;
    bool mainEnabled = false;
};

}  // namespace

class SplitRunTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        // These runs are watched and stopped between two chunks, at a place the test chooses:
        // every chunk is a frame, the engine waiting for it. tst_progress_pace runs at the
        // window's own pace.
        partivo::gui::GuiHost::OverrideFrameInterval(0);
        dir_.reset(new QTemporaryDir);
        QVERIFY(dir_->isValid());
        source_ = dir_->filePath(QStringLiteral("movie.avi"));
        QVERIFY(partivo::testing::WriteBytes(source_, PatternData(kMovieSize)));
    }

    void cleanup() { partivo::gui::GuiHost::OverrideFrameInterval(std::nullopt); }

    // The road of a normal split: started with the path, Execute on page 0 with the floppy preset.
    void normalSplitRoad() {
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        QCOMPARE(main.Find<QLineEdit>("EditReadFrom1").text(), source_);
        QCOMPARE(main.Find<QLineEdit>("EditSaveTo1").text(),
                 dir_->filePath(QStringLiteral("movie.bat")));
        QCOMPARE(main.PieceSize(), kFloppy);
        QCOMPARE(main.Find<QLabel>("lblVirtual").text(), QStringLiteral("1.39MBで3個に分割"));
        SetBuffer(main, 1, 2);

        // How the windows stand while the run is on, seen from its event pump.
        int pumps = 0;
        bool mainHidden = true, mainDisabled = true, progressShown = true;
        WhileRunning probe([&] {
            if (!ProgressWindow()->isVisible()) return false;
            ++pumps;
            mainHidden = mainHidden && !main.Window().isVisible();
            mainDisabled = mainDisabled && !main.Window().isEnabled();
            progressShown = progressShown && ProgressWindow()->isVisible();
            return false;
        });
        FakeDialogs dialogs;  // no question may come
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);

        QVERIFY2(pumps >= 3, "the run let events through once per chunk");
        QVERIFY(mainHidden);
        QVERIFY(mainDisabled);
        QVERIFY(progressShown);
        QVERIFY(main.Window().isVisible());
        QVERIFY(main.Window().isEnabled());
        QVERIFY(!ProgressWindow()->isVisible());
        QVERIFY(dialogs.Shown().isEmpty());

        const QByteArray data = PatternData(kMovieSize);
        QCOMPARE(ReadBytes(dir_->filePath(QStringLiteral("movie.000"))), data.mid(0, kFloppy));
        QCOMPARE(ReadBytes(dir_->filePath(QStringLiteral("movie.001"))),
                 data.mid(kFloppy, kFloppy));
        QCOMPARE(ReadBytes(dir_->filePath(QStringLiteral("movie.002"))), data.mid(2 * kFloppy));
        QCOMPARE(ReadBytes(dir_->filePath(QStringLiteral("movie.002"))).size(), 230400);
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("movie.003"))));
        QCOMPARE(ReadBytes(dir_->filePath(QStringLiteral("movie.bat"))),
                 QByteArray("COPY /B \"movie.000\"+\"movie.001\"+\"movie.002\" \"movie.avi\"\r\n"));
        QCOMPARE(ReadBytes(source_), data);

        const QStringList expected{
            QStringLiteral("1457664Byteノーマル分割"),
            QStringLiteral("読み取り元:") + source_,
            QStringLiteral("保存先:") + dir_->path() + QLatin1Char('/'),
            QStringLiteral("分割中... movie.000"),
            QStringLiteral("分割中... movie.001"),
            QStringLiteral("分割中... movie.002"),
            QStringLiteral("バッチファイルを作成しています... "),
            QStringLiteral("処理が終了しました。"),
        };
        QCOMPARE(LogLines(), expected);
        QCOMPARE(FindIn<QProgressBar>(ProgressWindow(), "pgbDlg").value(), 100);
        QCOMPARE(FindIn<QLabel>(ProgressWindow(), "lblDlgSize").text(), QStringLiteral("3.00"));
        QCOMPARE(FindIn<QLabel>(ProgressWindow(), "lblDlgCount").text(), QStringLiteral("MB"));
        QCOMPARE(FindIn<QLabel>(ProgressWindow(), "lblMax").text(), QStringLiteral("3.00"));
        QCOMPARE(FindIn<QLabel>(ProgressWindow(), "lblMaxCount").text(), QStringLiteral("MB"));
        QCOMPARE(main.PieceNumber(), 3);
    }

    // A second run adds its lines below the first's; Cancel at its first overwrite question
    // stops it with nothing written.
    void secondRunFollowsFirst() {
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        const QStringList first = LogLines();
        QCOMPARE(first.size(), 8);
        const QString piece0 = dir_->filePath(QStringLiteral("movie.000"));
        QVERIFY(partivo::testing::WriteBytes(piece0, "kept"));

        FakeDialogs dialogs;
        dialogs.ExpectQuestion(DialogKind::YesNoCancel, DialogAnswer::Cancel);
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QVERIFY(dialogs.Verify());
        QCOMPARE(dialogs.Shown().first().text,
                 piece0 + QStringLiteral("\r\nは既に存在します。\r\n上書きしてよろしいですか?"));
        QCOMPARE(ReadBytes(piece0), QByteArray("kept"));

        QStringList expected = first;
        expected << QStringLiteral("1457664Byteノーマル分割")
                 << QStringLiteral("読み取り元:") + source_
                 << QStringLiteral("保存先:") + dir_->path() + QLatin1Char('/')
                 << QStringLiteral("ユーザーによって中断されました。");
        QCOMPARE(LogLines(), expected);
        QVERIFY(main.Window().isVisible() && main.Window().isEnabled());
    }

    // No at the overwrite question keeps a piece that another run left: one that is not the
    // source's ends the run with a warning box naming it, not with the line of a good ending.
    void keptPieceThatDiffersEndsWithAWarning() {
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        const QString piece1 = dir_->filePath(QStringLiteral("movie.001"));
        QVERIFY(partivo::testing::WriteBytes(piece1, "another run's piece"));

        FakeDialogs dialogs;
        dialogs.ExpectQuestion(DialogKind::YesNoCancel, DialogAnswer::No);
        dialogs.ExpectMessage(DialogKind::Warning);
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QVERIFY(dialogs.Verify());
        QCOMPARE(dialogs.Shown().size(), 2);
        QCOMPARE(dialogs.Shown().last().text,
                 QStringLiteral("そのまま残した分割ファイル ") + piece1 +
                     QStringLiteral(" が元ファイルと一致しないので、バッチファイルでは元ファイル"
                                    "を復元できません。"));
        QVERIFY(!LogLines().contains(QStringLiteral("処理が終了しました。")));
        QCOMPARE(ReadBytes(piece1), QByteArray("another run's piece"));
        QVERIFY(main.Window().isVisible() && main.Window().isEnabled());
        // The log with the warning stays up until the user closes it; a clean run then closes
        // the window by itself, as before.
        TfrmDlgCut* progress = ProgressWindow();
        QVERIFY(progress->isVisible());
        QPushButton& button = FindIn<QPushButton>(progress, "btnStopCut");
        QCOMPARE(button.text(), QStringLiteral("閉じる"));
        QCOMPARE(progress->windowTitle(), QStringLiteral("Partivo 処理終了"));
        QVERIFY(partivo::testing::SaveScreenshot(progress, QStringLiteral("TfrmDlgCut_ended")));
        QTest::keyClick(progress, Qt::Key_Escape);
        QVERIFY(!progress->isVisible());
        QVERIFY(QFile::remove(piece1));
        dialogs.ExpectQuestionForAll(DialogAnswer::Yes, false);  // the batch file of the first run
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QVERIFY(dialogs.Verify());
        QCOMPARE(LogLines().last(), QStringLiteral("処理が終了しました。"));
        QVERIFY(!progress->isVisible());
        QCOMPARE(button.text(), QStringLiteral("中止"));
        QCOMPARE(progress->windowTitle(), QStringLiteral("Partivo 処理中..."));
    }

    // Each run starts its lines with a separator that names the job and the time; a long line
    // wraps inside the log's width, a path without spaces too.
    void eachRunIsMarkedAndLongLinesWrap() {
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        FakeDialogs dialogs;
        dialogs.ExpectQuestionForAll(DialogAnswer::Yes, false);  // the batch file of the first run
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QVERIFY(dialogs.Verify());
        QPlainTextEdit& log = FindIn<QPlainTextEdit>(ProgressWindow(), "txtLog");
        const QStringList lines = log.toPlainText().split(QLatin1Char('\n'));
        QStringList separators;
        for (int i = 0; i < lines.size(); ++i)
            if (partivo::gui::IsRunSeparator(lines[i])) {
                separators << lines[i];
                QCOMPARE(lines.value(i + 1), QStringLiteral("1457664Byteノーマル分割"));
            }
        QCOMPARE(separators.size(), 2);
        const QRegularExpression shape(
            QStringLiteral("^―――― \\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d 分割 ――――$"));
        QVERIFY2(shape.match(separators.first()).hasMatch(), qPrintable(separators.first()));
        QVERIFY(partivo::gui::IsRunSeparator(lines.first()));

        const QString longLine = QStringLiteral("ファイル /") + QString(120, QLatin1Char('x')) +
                                 QStringLiteral(" の既存のデータは先頭から 3000000 バイトまで");
        ProgressWindow()->AppendLog(longLine);
        const QTextBlock block = log.document()->lastBlock();
        QCOMPARE(block.text(), longLine);
        QVERIFY2(block.layout()->lineCount() > 1,
                 qPrintable(QString::number(block.layout()->lineCount())));
    }

    // The overwrite question's check box answers it for every piece after it in this run; the
    // next run asks again.
    void overwriteAnswerForTheRestOfTheRun() {
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        const QStringList names = {QStringLiteral("movie.000"), QStringLiteral("movie.001"),
                                   QStringLiteral("movie.002")};
        // Larger than any piece: written anew, never continued.
        for (const QString& name : names)
            QVERIFY(partivo::testing::WriteBytes(dir_->filePath(name), QByteArray(2000000, 'x')));
        {
            FakeDialogs dialogs;
            dialogs.ExpectQuestionForAll(DialogAnswer::Yes, true);
            QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
            QVERIFY(dialogs.Verify());
            QCOMPARE(dialogs.Shown().size(), 1);
            QVERIFY(dialogs.Shown().first().offeredForAll);
        }
        QByteArray joined;
        for (const QString& name : names) joined += ReadBytes(dir_->filePath(name));
        QCOMPARE(joined, ReadBytes(source_));
        QCOMPARE(LogLines().last(), QStringLiteral("処理が終了しました。"));

        // Pieces that are whole now are used as they are; one that is not is asked about again.
        QVERIFY(partivo::testing::WriteBytes(dir_->filePath(names[1]), QByteArray(2000000, 'y')));
        // The batch file of the first run is asked about after it.
        FakeDialogs again;
        again.ExpectQuestionForAll(DialogAnswer::Yes, false);
        again.ExpectQuestionForAll(DialogAnswer::Yes, false);
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QVERIFY(again.Verify());
        QCOMPARE(again.Shown().size(), 2);
        const QString question =
            QStringLiteral("\r\nは既に存在します。\r\n上書きしてよろしいですか?");
        QCOMPARE(again.Shown().first().text, dir_->filePath(names[1]) + question);
        QCOMPARE(again.Shown().last().text, dir_->filePath(QStringLiteral("movie.bat")) + question);
    }

    // The command after each piece, set on the settings page, runs from the window's split: the
    // log names it with its piece, the piece reaches it through PARTIVO_PIECE, and 中止 while it
    // runs ends it and the run.
    void pieceCommandRunsFromTheWindow() {
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        const QString sent = dir_->filePath(QStringLiteral("sent"));
        QVERIFY(QDir().mkpath(sent));
        main.Find<QCheckBox>("chkEachCommand").setChecked(true);
        main.Find<QLineEdit>("txtEachCommand")
            .setText(QStringLiteral("cp \"$PARTIVO_PIECE\" '") + sent +
                     QStringLiteral("/'; echo sent $PARTIVO_INDEX of $PARTIVO_COUNT"));
        bool shot = false;
        WhileRunning camera([&] {
            if (!ProgressWindow()->isVisible() || !LogLines().join('\n').contains("コマンド実行中"))
                return false;
            shot = partivo::testing::SaveScreenshot(ProgressWindow(),
                                                    QStringLiteral("TfrmDlgCut_command"));
            return true;
        });
        {
            FakeDialogs dialogs;
            QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
            QVERIFY(dialogs.Verify());
        }
        const QStringList log = LogLines();
        QVERIFY2(log.contains(QStringLiteral("コマンド実行中 (1/3)... movie.000")),
                 qPrintable(log.join('\n')));
        QVERIFY2(log.contains(QStringLiteral("sent 3 of 3")), qPrintable(log.join('\n')));
        QCOMPARE(log.last(), QStringLiteral("処理が終了しました。"));
        QByteArray joined;
        for (const char* name : {"movie.000", "movie.001", "movie.002"})
            joined += ReadBytes(sent + QLatin1Char('/') + QLatin1String(name));
        QCOMPARE(joined, ReadBytes(source_));
        QVERIFY(QFile::exists(sent + QStringLiteral("/movie.bat")));
        if (!shot) qInfo("the commands ended before a frame could take their picture");

        // A command that does not end by itself: 中止 ends it, and the run with it.
        main.Find<QLineEdit>("txtEachCommand").setText(QStringLiteral("exec sleep 60"));
        QVERIFY(QFile::remove(dir_->filePath(QStringLiteral("movie.bat"))));
        for (const char* name : {"movie.000", "movie.001", "movie.002"})
            QVERIFY(QFile::remove(dir_->filePath(QLatin1String(name))));
        QElapsedTimer clock;
        // The lines after the last run's separator: this run's own.
        const auto thisRun = [] {
            const QStringList lines =
                FindIn<QPlainTextEdit>(ProgressWindow(), "txtLog").toPlainText().split('\n');
            int start = 0;
            for (int i = 0; i < lines.size(); ++i)
                if (partivo::gui::IsRunSeparator(lines[i])) start = i + 1;
            return lines.mid(start);
        };
        WhileRunning stopper([&] {
            if (!ProgressWindow()->isVisible() ||
                !thisRun().contains(QStringLiteral("コマンド実行中 (1/3)... movie.000")))
                return false;
            FindIn<QPushButton>(ProgressWindow(), "btnStopCut").click();
            clock.start();
            return true;
        });
        FakeDialogs dialogs;
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QVERIFY(clock.isValid());
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(thisRun().contains(QStringLiteral("ユーザーによって中断されました。")));
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("movie.bat"))));
    }

    void stopAfterCurrentChunk_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("stop button") << false;
        QTest::newRow("Esc") << true;
    }

    // The stop lands between two chunks: the piece keeps exactly the chunks written before it.
    void stopAfterCurrentChunk() {
        QFETCH(bool, byEscape);
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        SetBuffer(main, 4, 1);  // 4 KB: hundreds of chunks in the first piece
        const QString piece0 = dir_->filePath(QStringLiteral("movie.000"));

        int64_t sizeAtStop = -1;
        WhileRunning stopper([&] {
            if (!ProgressWindow()->isVisible() ||
                FindIn<QProgressBar>(ProgressWindow(), "pgbDlg").value() < 5)
                return false;
            sizeAtStop = QFileInfo(piece0).size();
            PressStop(byEscape);
            return true;
        });
        FakeDialogs dialogs;
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);

        QVERIFY(stopper.Done());
        QCOMPARE(LogLines().last(), QStringLiteral("ユーザーによって中断されました。"));
        const QByteArray partial = ReadBytes(piece0);
        QCOMPARE(int64_t(partial.size()), sizeAtStop);
        QVERIFY(partial.size() > 0 && partial.size() < kFloppy);
        QCOMPARE(partial.size() % 4096, 0);
        QCOMPARE(partial, PatternData(kMovieSize).left(partial.size()));
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("movie.001"))));
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("movie.bat"))));
        QCOMPARE(QFileInfo(source_).size(), kMovieSize);
        QVERIFY(main.Window().isVisible() && main.Window().isEnabled());
        QVERIFY(!ProgressWindow()->isVisible());
    }

    void closeBoxWhileRunning_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes stops") << true;
        QTest::newRow("No goes on") << false;
    }

    // A window manager may draw a close box on the progress window all the same: closing it
    // asks the stop question; Yes stops as the stop button does, No lets the run go on. The
    // window stays either way while the run is on.
    void closeBoxWhileRunning() {
        QFETCH(bool, yes);
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        SetBuffer(main, 4, 1);  // 4 KB: hundreds of chunks in the first piece
        const QString piece0 = dir_->filePath(QStringLiteral("movie.000"));

        int64_t sizeAtClose = -1;
        bool stayedOpen = false;
        WhileRunning user([&] {
            if (!ProgressWindow()->isVisible() ||
                FindIn<QProgressBar>(ProgressWindow(), "pgbDlg").value() < 5)
                return false;
            sizeAtClose = QFileInfo(piece0).size();
            ProgressWindow()->windowHandle()->close();  // the title bar's close box
            stayedOpen = ProgressWindow()->isVisible();
            return true;
        });
        FakeDialogs dialogs;
        dialogs.ExpectQuestion(DialogKind::YesNo, yes ? DialogAnswer::Yes : DialogAnswer::No);
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);

        QVERIFY(user.Done());
        QVERIFY(dialogs.Verify());
        QCOMPARE(dialogs.Shown().size(), 1);
        QCOMPARE(dialogs.Shown().first().text, QStringLiteral("処理を中止してもよろしいですか？"));
        QVERIFY(stayedOpen);
        const QByteArray data = PatternData(kMovieSize);
        if (yes) {
            QCOMPARE(LogLines().last(), QStringLiteral("ユーザーによって中断されました。"));
            const QByteArray partial = ReadBytes(piece0);
            QCOMPARE(int64_t(partial.size()), sizeAtClose);
            QVERIFY(partial.size() > 0 && partial.size() < kFloppy);
            QCOMPARE(partial, data.left(partial.size()));
            QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("movie.001"))));
            QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("movie.bat"))));
        } else {
            QVERIFY(LogLines().last() != QStringLiteral("ユーザーによって中断されました。"));
            QByteArray joined;
            for (const char* name : {"movie.000", "movie.001", "movie.002"})
                joined += ReadBytes(dir_->filePath(QString::fromLatin1(name)));
            QCOMPARE(joined, data);
            QVERIFY(QFile::exists(dir_->filePath(QStringLiteral("movie.bat"))));
        }
        QVERIFY(main.Window().isVisible() && main.Window().isEnabled());
        QVERIFY(!ProgressWindow()->isVisible());
    }

    // A 2 GiB source (sparse): the stop button answers within one chunk, and closing the
    // progress window by other means keeps it open while the run is on (answered No).
    void largeSourceStopsWithinOneChunk() {
        const std::unique_ptr<MainFixture> windows =
            BigSourceOnEqualPage(source_, int64_t(2) << 30, 2, 1, 2);
        QVERIFY(windows != nullptr);
        const MainFixture& main = *windows;
        const QString piece0 = dir_->filePath(QStringLiteral("movie.000"));

        int pumps = 0;
        int64_t sizeAtStop = -1;
        bool stayedOpen = false;
        QString total;
        QElapsedTimer clock;
        qint64 stopToEnd = 0;
        WhileRunning user([&] {
            if (!ProgressWindow()->isVisible()) return false;
            if (++pumps == 2) {
                ProgressWindow()->windowHandle()->close();
                stayedOpen = ProgressWindow()->isVisible();
            }
            if (pumps < 5) return false;
            total = FindIn<QLabel>(ProgressWindow(), "lblMax").text() +
                    FindIn<QLabel>(ProgressWindow(), "lblMaxCount").text();
            sizeAtStop = QFileInfo(piece0).size();
            clock.start();
            QTest::mouseClick(&FindIn<QPushButton>(ProgressWindow(), "btnStopCut"), Qt::LeftButton);
            return true;
        });
        FakeDialogs dialogs;
        dialogs.ExpectQuestion(DialogKind::YesNo, DialogAnswer::No);
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        stopToEnd = clock.elapsed();

        QVERIFY(user.Done());
        QVERIFY(dialogs.Verify());
        QVERIFY(stayedOpen);
        QCOMPARE(total, QStringLiteral("2.00GB"));
        QCOMPARE(LogLines().first(), QStringLiteral("1073741824Byte等分割"));
        QCOMPARE(LogLines().last(), QStringLiteral("ユーザーによって中断されました。"));
        QCOMPARE(QFileInfo(piece0).size(), sizeAtStop);
        QVERIFY(sizeAtStop > 0 && sizeAtStop % 1048576 == 0 && sizeAtStop < (int64_t(1) << 30));
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("movie.001"))));
        QVERIFY2(stopToEnd < 5000, qPrintable(QString::number(stopToEnd)));
        QVERIFY(!ProgressWindow()->isVisible());
    }

    // The progress window's own settings: no close box, the busy arrow except over the log and
    // the total, the bar from 0 to 100.
    void progressWindowParts() {
        MainFixture main;
        QCOMPARE(ProgressWindow()->windowTitle(), QStringLiteral("Partivo 処理中..."));
        QVERIFY(!(ProgressWindow()->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(ProgressWindow()->windowFlags() & Qt::WindowSystemMenuHint));
        QCOMPARE(ProgressWindow()->cursor().shape(), Qt::BusyCursor);
        QCOMPARE(FindIn<QPushButton>(ProgressWindow(), "btnStopCut").cursor().shape(),
                 Qt::BusyCursor);
        QCOMPARE(FindIn<QProgressBar>(ProgressWindow(), "pgbDlg").cursor().shape(), Qt::BusyCursor);
        QCOMPARE(FindIn<QLabel>(ProgressWindow(), "lblMax").cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(FindIn<QLabel>(ProgressWindow(), "lblMaxCount").cursor().shape(), Qt::ArrowCursor);
        QVERIFY(FindIn<QPlainTextEdit>(ProgressWindow(), "txtLog").viewport()->cursor().shape() !=
                Qt::BusyCursor);
        QVERIFY(FindIn<QPlainTextEdit>(ProgressWindow(), "txtLog").isReadOnly());
        QCOMPARE(FindIn<QProgressBar>(ProgressWindow(), "pgbDlg").minimum(), 0);
        QCOMPARE(FindIn<QProgressBar>(ProgressWindow(), "pgbDlg").maximum(), 100);
        QCOMPARE(FindIn<QPushButton>(ProgressWindow(), "btnStopCut").text(),
                 QStringLiteral("中止"));
        QCOMPARE(FindIn<TXPGroupBox>(ProgressWindow(), "gbLog").title(),
                 QStringLiteral("処理の状況"));
    }

    // The progress window in the middle of a run, after a first run filled the log.
    void progressScreenshot() {
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        const QString other = dir_->filePath(QStringLiteral("second"));
        QVERIFY(QDir().mkpath(other));
        main.Find<QLineEdit>("EditSaveTo1").setText(other + QStringLiteral("/movie.bat"));
        SetBuffer(main, 16, 1);
        bool shot = false;
        WhileRunning camera([&] {
            if (!ProgressWindow()->isVisible() ||
                FindIn<QProgressBar>(ProgressWindow(), "pgbDlg").value() < 55)
                return false;
            shot = partivo::testing::SaveScreenshot(ProgressWindow(),
                                                    QStringLiteral("TfrmDlgCut_running"));
            FindIn<QPushButton>(ProgressWindow(), "btnStopCut").click();
            return true;
        });
        FakeDialogs dialogs;
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QVERIFY(camera.Done());
        QVERIFY(shot);
        // The window's own parts fit it: log frame, labels, bar and button side by side.
        const QRect inside = ProgressWindow()->rect();
        const QList<QWidget*> parts{&FindIn<TXPGroupBox>(ProgressWindow(), "gbLog"),
                                    &FindIn<QLabel>(ProgressWindow(), "lblDlgSize"),
                                    &FindIn<QLabel>(ProgressWindow(), "lblDlgCount"),
                                    &FindIn<QLabel>(ProgressWindow(), "Label2"),
                                    &FindIn<QLabel>(ProgressWindow(), "lblMax"),
                                    &FindIn<QLabel>(ProgressWindow(), "lblMaxCount"),
                                    &FindIn<QProgressBar>(ProgressWindow(), "pgbDlg"),
                                    &FindIn<QPushButton>(ProgressWindow(), "btnStopCut")};
        for (QWidget* part : parts)
            QVERIFY2(inside.contains(part->geometry()), qPrintable(part->objectName()));
        for (QLabel* label : {&FindIn<QLabel>(ProgressWindow(), "lblDlgSize"),
                              &FindIn<QLabel>(ProgressWindow(), "lblMax")}) {
            label->setText(QStringLiteral("1023.99"));
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->objectName()));
        }
    }

    // Kind 4 of the equal split comes while the progress window shows, which closes after it.
    void equalSplitTooSmallOverProgress() {
        QVERIFY(partivo::testing::WriteBytes(source_, "ab"));
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        main.Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageCutN);
        main.Find<TWinSpinEdit>("speCutCount2").SetValue(3);
        const int64_t pieceSizeBefore = main.PieceSize();

        ErrorWitness dialogs;
        dialogs.ExpectMessage(DialogKind::Error);
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QVERIFY(dialogs.Verify());
        QCOMPARE(dialogs.Shown().first().text,
                 QStringLiteral("ファイルサイズが3Byteより小さいので、\r\n3分割できません。"));
        QVERIFY(dialogs.progressVisible);
        QCOMPARE(dialogs.owner, static_cast<QWidget*>(ProgressWindow()));
        QVERIFY(!dialogs.mainVisible);
        QVERIFY(!ProgressWindow()->isVisible());
        QVERIFY(main.Window().isVisible() && main.Window().isEnabled());
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("movie.000"))));
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("movie.bat"))));
        QCOMPARE(main.PieceSize(), pieceSizeBefore);
    }

    // An equal split and a two-part split run from their pages with the pages' inputs.
    void equalAndTwoPartFromTheirPages() {
        QVERIFY(partivo::testing::WriteBytes(source_, PatternData(10000)));
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        FakeDialogs dialogs;

        main.Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageCutN);
        main.Find<TWinSpinEdit>("speCutCount2").SetValue(3);
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QCOMPARE(QFileInfo(dir_->filePath(QStringLiteral("movie.000"))).size(), 3334);
        QCOMPARE(QFileInfo(dir_->filePath(QStringLiteral("movie.001"))).size(), 3333);
        QCOMPARE(QFileInfo(dir_->filePath(QStringLiteral("movie.002"))).size(), 3333);
        QVERIFY(LogLines().contains(QStringLiteral("3334Byte等分割")));
        QCOMPARE(main.PieceSize(), 3333);  // lowered once the larger pieces were done

        const QString two = dir_->filePath(QStringLiteral("two"));
        QVERIFY(QDir().mkpath(two));
        main.Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageCutHurf);
        main.Find<QLineEdit>("EditSaveTo3").setText(two + QStringLiteral("/movie.bat"));
        main.Find<TWinSpinEdit>("speCutSize3").SetValue(3);
        main.Find<QComboBox>("cboCutHurf").setCurrentIndex(1);  // KB
        main.Find<TXPRadioGroup>("rgSet3").SetItemIndex(1);     // from the back
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        const QByteArray data = PatternData(10000);
        QCOMPARE(ReadBytes(two + QStringLiteral("/movie.000")), data.left(6928));
        QCOMPARE(ReadBytes(two + QStringLiteral("/movie.001")), data.mid(6928));
        QCOMPARE(LogLines().last(), QStringLiteral("処理が終了しました。"));
        QVERIFY(dialogs.Shown().isEmpty());
    }

    void errorEndsTheRun_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");  // the box's second line; none for a short read
        QTest::newRow("source shrinks") << QStringLiteral("source") << QString();
        QTest::newRow("destination folder removed")
            << QStringLiteral("removed")
            << QStringLiteral("フォルダまたはファイルが存在しません。");
        QTest::newRow("destination read-only")
            << QStringLiteral("readonly") << QStringLiteral("アクセスする権限がありません。");
    }

    // A fault during the run: the error box comes over the main window, which is back and usable.
    void errorEndsTheRun() {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        const bool readOnly = fault == QLatin1String("readonly");
        const QString out = dir_->filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        if (readOnly) {
            // Root writes into a read-only folder: this run goes with an ordinary user's rights,
            // so the source must be readable by others and the destination the user's own.
            const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                              QFileDevice::ExeOther | QFileDevice::ReadGroup |
                              QFileDevice::ExeGroup;
            QVERIFY(QFile::setPermissions(dir_->path(), open));
            QVERIFY(OrdinaryUserRights::HandOver(out));
            QVERIFY(QFile::setPermissions(source_, QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner |
                                                       QFileDevice::ReadOther));
        }
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        main.Find<QLineEdit>("EditSaveTo1").setText(out + QStringLiteral("/movie.bat"));
        SetBuffer(main, 64, 1);

        WhileRunning saboteur([&] {
            if (!ProgressWindow()->isVisible()) return false;
            if (fault == QLatin1String("source")) {
                QFile file(source_);
                return file.resize(1000);
            }
            if (fault == QLatin1String("removed")) return QDir(out).removeRecursively();
            return QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        });
        ErrorWitness dialogs;
        dialogs.ExpectMessage(DialogKind::Error);
        {
            std::optional<OrdinaryUserRights> ordinary;
            if (readOnly) ordinary.emplace();
            QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        }
        QFile::setPermissions(
            out, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QVERIFY(saboteur.Done());
        QVERIFY(dialogs.Verify());
        const QString message = dialogs.Shown().first().text;
        if (fault == QLatin1String("source"))
            QCOMPARE(message,
                     QString::fromStdString(partivo::text::CannotRead(source_.toStdString())));
        else
            QCOMPARE(message, QString::fromStdString(partivo::text::CannotCreate(
                                  (out + QStringLiteral("/movie.001")).toStdString(),
                                  fault == QLatin1String("removed") ? ENOENT : EACCES)));
        // The box says why in a line of its own.
        const QStringList lines = message.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), reason.isEmpty() ? 1 : 2);
        if (!reason.isEmpty()) QCOMPARE(lines.last(), reason);
        QVERIFY(!dialogs.progressVisible);
        QVERIFY(dialogs.mainVisible);
        QVERIFY(dialogs.mainEnabled);
        QCOMPARE(dialogs.owner, static_cast<QWidget*>(&main.Window()));
        QVERIFY(!ProgressWindow()->isVisible());
        QVERIFY(main.Window().isVisible() && main.Window().isEnabled());
        QVERIFY(LogLines().last() != QStringLiteral("処理が終了しました。"));
        QVERIFY(!QFile::exists(out + QStringLiteral("/movie.bat")));
        // Usable: Execute runs again.
        QVERIFY(partivo::testing::WriteBytes(source_, PatternData(5000)));
        QVERIFY(QDir().mkpath(out));
        FakeDialogs again;
        if (QFile::exists(out + QStringLiteral("/movie.000")))
            again.ExpectQuestion(DialogKind::YesNoCancel, DialogAnswer::Yes);
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QCOMPARE(LogLines().last(), QStringLiteral("処理が終了しました。"));
    }

    // The end of a run keeps the last line up for one second without handling events once the
    // window is on the screen.
    void endPauseIsOneSecond() {
        HostedWindows main;
        partivo::gui::GuiHost& host = main.Host();
        main.Window().show();
        host.BeginProgress();
        host.AddLog("最後の行");
        // Only a window not yet on the screen lets events through before its pause.
        QVERIFY(QTest::qWaitForWindowExposed(ProgressWindow()));
        bool handled = false;
        // The guard drops the call when the test ends, so that it never writes into a frame
        // that is gone.
        QObject guard;
        QTimer::singleShot(0, &guard, [&] { handled = true; });
        const QByteArray fast = qgetenv("PARTIVO_TEST_FAST_END");
        qunsetenv("PARTIVO_TEST_FAST_END");
        QElapsedTimer clock;
        clock.start();
        host.EndProgress();
        const qint64 elapsed = clock.elapsed();
        if (!fast.isNull()) qputenv("PARTIVO_TEST_FAST_END", fast);
        QVERIFY2(elapsed >= 1000, qPrintable(QString::number(elapsed)));
        QVERIFY(!handled);
        QVERIFY(!ProgressWindow()->isVisible());
        QVERIFY(main.Window().isVisible() && main.Window().isEnabled());
        QCOMPARE(LogLines().last(), QStringLiteral("最後の行"));
    }

    void updateProgressBarAndLabels() {
        HostedWindows main;
        partivo::gui::GuiHost& host = main.Host();
        host.UpdateProgress(3, 1);
        QCOMPARE(FindIn<QProgressBar>(ProgressWindow(), "pgbDlg").value(), 33);
        host.UpdateProgress(3145728, 1048576);
        QCOMPARE(FindIn<QProgressBar>(ProgressWindow(), "pgbDlg").value(), 33);
        QCOMPARE(FindIn<QLabel>(ProgressWindow(), "lblDlgSize").text(), QStringLiteral("1.00"));
        QCOMPARE(FindIn<QLabel>(ProgressWindow(), "lblMaxCount").text(), QStringLiteral("MB"));
        // Sizes far above 4 GiB, where Done × 100 passes 32 bits.
        host.UpdateProgress(int64_t(5) << 40, int64_t(1) << 40);
        QCOMPARE(FindIn<QProgressBar>(ProgressWindow(), "pgbDlg").value(), 20);
        QCOMPARE(FindIn<QLabel>(ProgressWindow(), "lblDlgSize").text(), QStringLiteral("1024.00"));
        QCOMPARE(FindIn<QLabel>(ProgressWindow(), "lblDlgCount").text(), QStringLiteral("GB"));
        host.UpdateProgress(0, 0);  // a join of empty files
        QVERIFY(FindIn<QProgressBar>(ProgressWindow(), "pgbDlg").value() >= 0 &&
                FindIn<QProgressBar>(ProgressWindow(), "pgbDlg").value() <= 100);
    }

    // The overwrite question as a user meets it; closing the box is Cancel.
    void realOverwriteQuestionClosedIsCancel() {
        HostedWindows main;
        partivo::gui::GuiHost& host = main.Host();
        QString caption, text;
        QStringList buttons;
        WhileRunning closer([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return false;
            caption = box->windowTitle();
            text = box->text();
            for (QAbstractButton* button : box->buttons()) buttons << button->text();
            box->close();
            return true;
        });
        QCOMPARE(host.AskOverwrite(source_.toStdString()), partivo::Answer::Cancel);
        QCOMPARE(caption, QStringLiteral("確認"));
        QCOMPARE(text, source_ + QStringLiteral("\nは既に存在します。\n上書きしてよろしいですか?"));
        buttons.sort();
        QStringList expected{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)"),
                             QStringLiteral("キャンセル")};
        expected.sort();
        QCOMPARE(buttons, expected);
    }

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString source_;
};

PARTIVO_GUI_TEST_MAIN(SplitRunTest)
#include "tst_split_run.moc"
