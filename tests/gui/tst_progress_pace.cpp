// The progress window at the window's own pace, the engine on its own thread: runs of many small
// chunks, driven through the real main window. Every line shows, in order; the final state is
// what is painted before the end pause; a question sees the run as it stands; a stop in a fast
// run is honoured between two chunks, and the close box's question holds the run; paints and
// event turns stay far fewer than chunks; Alt+E starts at once.
#include <cstdint>
#include <utility>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>
#include <QtTest>

#include "core/run/host.h"
#include "fake_dialogs.h"
#include "gui/app/application.h"
#include "gui/controls/page_control.h"
#include "gui/controls/win_spin_edit.h"
#include "gui/run/progress_window.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "run_fixtures.h"
#include "split_run_helpers.h"
#include "window_helpers.h"

using partivo::gui::DialogAnswer;
using partivo::testing::BigSourceOnEqualPage;
using partivo::testing::DialogKind;
using partivo::testing::FakeDialogs;
using partivo::testing::FindIn;
using partivo::testing::kFloppy;
using partivo::testing::kMovieSize;
using partivo::testing::LogLines;
using partivo::testing::MainFixture;
using partivo::testing::PatternData;
using partivo::testing::PressStop;
using partivo::testing::ProgressWindow;
using partivo::testing::ReadBytes;
using partivo::testing::SetBuffer;
using partivo::testing::ShowAndWait;
using partivo::testing::WhileRunning;

namespace {

constexpr int64_t kKilobyte = 1024;

// What the progress window painted while it lived: how often its count of bytes done was
// painted, and what the counts, the bar and the log's last line showed at their last paint.
class PaintWatch : public QObject {
  public:
    PaintWatch()
        : doneNumber_(FindIn<QLabel>(ProgressWindow(), "lblDlgSize")),
          doneUnit_(FindIn<QLabel>(ProgressWindow(), "lblDlgCount")),
          totalNumber_(FindIn<QLabel>(ProgressWindow(), "lblMax")),
          totalUnit_(FindIn<QLabel>(ProgressWindow(), "lblMaxCount")),
          bar_(FindIn<QProgressBar>(ProgressWindow(), "pgbDlg")),
          log_(FindIn<QPlainTextEdit>(ProgressWindow(), "txtLog")) {
        doneNumber_.installEventFilter(this);
        bar_.installEventFilter(this);
        log_.viewport()->installEventFilter(this);
    }

    int sizePaints = 0;
    QString size, total;
    int bar = -1;
    QString lastLine;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        if (watched == &doneNumber_) {
            ++sizePaints;
            size = doneNumber_.text() + doneUnit_.text();
            total = totalNumber_.text() + totalUnit_.text();
        } else if (watched == &bar_) {
            bar = bar_.value();
        } else {
            lastLine = log_.document()->lastBlock().text();
        }
        return false;
    }

  private:
    // The progress window's controls, found once: the window outlives the watch.
    QLabel& doneNumber_;
    QLabel& doneUnit_;
    QLabel& totalNumber_;
    QLabel& totalUnit_;
    QProgressBar& bar_;
    QPlainTextEdit& log_;
};

// Counts the turns of the event loop while the progress window shows: the pump's, the end
// pause's.
class EventTurns : public QObject {
  public:
    EventTurns() {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (ProgressWindow()->isVisible()) ++turns;
        });
        timer_.start();
    }
    int turns = 0;

  private:
    QTimer timer_;
};

// A question that notes what the window behind it showed.
class QuestionWitness : public FakeDialogs {
  public:
    DialogAnswer AskYesNoCancelForAll(QWidget* parent, const QString& text, bool& forAll) override {
        log = LogLines();
        size = FindIn<QLabel>(ProgressWindow(), "lblDlgSize").text() +
               FindIn<QLabel>(ProgressWindow(), "lblDlgCount").text();
        return FakeDialogs::AskYesNoCancelForAll(parent, text, forAll);
    }
    QStringList log;
    QString size;
};

// The close box's stop question, answered after a moment in which a running engine would copy
// megabytes; the piece's size when it came and when it was answered.
class HeldStopQuestion : public FakeDialogs {
  public:
    explicit HeldStopQuestion(QString piece) : piece_(std::move(piece)) {}
    DialogAnswer AskYesNo(QWidget* parent, const QString& text) override {
        atOpen = QFileInfo(piece_).size();
        QThread::msleep(50);
        atAnswer = QFileInfo(piece_).size();
        return FakeDialogs::AskYesNo(parent, text);
    }
    int64_t atOpen = -1;
    int64_t atAnswer = -1;

  private:
    QString piece_;
};

}  // namespace

class ProgressPaceTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        dir_.reset(new QTemporaryDir);
        QVERIFY(dir_->isValid());
        source_ = dir_->filePath(QStringLiteral("movie.avi"));
    }

    // An equal split into 300 pieces, 1 KB at a time: every piece's line is in the log, in
    // order, and the last paint before the end pause shows the run complete.
    void everyLineAndTheFinalState() {
        QVERIFY(partivo::testing::WriteBytes(source_, PatternData(kMovieSize)));
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        main.Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageCutN);
        main.Find<TWinSpinEdit>("speCutCount2").SetValue(300);
        SetBuffer(main, 1, 1);
        PaintWatch painted;
        FakeDialogs dialogs;
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);

        QStringList pieces;
        for (int i = 0; i < 300; ++i)
            pieces << QStringLiteral("分割中... movie.%1").arg(i, 3, 10, QLatin1Char('0'));
        const QStringList log = LogLines();
        QCOMPARE(log.size(), 3 + 300 + 2);
        QVERIFY(log.at(0).endsWith(QStringLiteral("Byte等分割")));
        QCOMPARE(log.at(1), QStringLiteral("読み取り元:") + source_);
        QCOMPARE(log.at(2), QStringLiteral("保存先:") + dir_->path() + QLatin1Char('/'));
        QCOMPARE(log.mid(3, 300), pieces);
        QCOMPARE(log.mid(303), (QStringList{QStringLiteral("バッチファイルを作成しています... "),
                                            QStringLiteral("処理が終了しました。")}));
        QVERIFY(QFile::exists(dir_->filePath(QStringLiteral("movie.299"))));

        QCOMPARE(painted.size, QStringLiteral("3.00MB"));
        QCOMPARE(painted.total, QStringLiteral("3.00MB"));
        QCOMPARE(painted.bar, 100);
        QCOMPARE(painted.lastLine, QStringLiteral("処理が終了しました。"));
    }

    // 16 MiB at 1 KB: 16384 chunks. The count of bytes done is painted and events are let
    // through once a frame, not once a chunk: a run would have to last over twelve seconds to
    // reach a sixty-fourth of the chunks.
    void paintsAndTurnsStayFewerThanChunks() {
        constexpr int64_t size = 16 * 1024 * 1024;
        QVERIFY(partivo::testing::WriteBytes(source_, PatternData(size)));
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        SetBuffer(main, 1, 1);
        PaintWatch painted;
        EventTurns events;
        FakeDialogs dialogs;
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);

        QCOMPARE(LogLines().last(), QStringLiteral("処理が終了しました。"));
        const int chunks = static_cast<int>(size / kKilobyte);
        QVERIFY2(painted.sizePaints >= 1 && painted.sizePaints <= chunks / 64,
                 qPrintable(QString::number(painted.sizePaints)));
        QVERIFY2(events.turns >= 1 && events.turns <= chunks / 64,
                 qPrintable(QString::number(events.turns)));
        QCOMPARE(painted.size, QStringLiteral("16.00MB"));
    }

    void stopInAFastRun_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("stop button") << QStringLiteral("button");
        QTest::newRow("Esc") << QStringLiteral("escape");
        QTest::newRow("close box, Yes") << QStringLiteral("close");
    }

    // A two-part equal split of 256 MiB (sparse) at 1 KB: the window handles its events and
    // paints the counts again and again while the engine runs its fast loop of small chunks. A
    // stop from the third turn on lands between two chunks of the first piece, soon after the
    // chunks written by then; the close box's question holds the run until it is answered.
    void stopInAFastRun() {
        QFETCH(QString, how);
        const std::unique_ptr<MainFixture> windows =
            BigSourceOnEqualPage(source_, int64_t(256) << 20, 2, 1, 1);
        QVERIFY(windows != nullptr);
        const MainFixture& main = *windows;
        const QString piece0 = dir_->filePath(QStringLiteral("movie.000"));

        // The stop comes once the count painted has moved: a window that paints no count until
        // the end is never stopped.
        PaintWatch painted;
        int turns = 0;
        int64_t sizeAtStop = -1;
        WhileRunning user([&] {
            if (!ProgressWindow()->isVisible() || ++turns < 3) return false;
            if (painted.size.isEmpty() || painted.size == QStringLiteral("0B")) return false;
            sizeAtStop = QFileInfo(piece0).size();
            if (how == QLatin1String("close"))
                ProgressWindow()->windowHandle()->close();
            else
                PressStop(how == QLatin1String("escape"));
            return true;
        });
        HeldStopQuestion dialogs(piece0);
        if (how == QLatin1String("close"))
            dialogs.ExpectQuestion(DialogKind::YesNo, DialogAnswer::Yes);
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);

        QVERIFY(user.Done());
        QVERIFY(dialogs.Verify());
        QCOMPARE(LogLines().last(), QStringLiteral("ユーザーによって中断されました。"));
        const int64_t stoppedAt = QFileInfo(piece0).size();
        QCOMPARE(stoppedAt % kKilobyte, 0);
        QVERIFY2(sizeAtStop > 0 && stoppedAt >= sizeAtStop && stoppedAt < (int64_t(128) << 20),
                 qPrintable(QStringLiteral("%1 %2").arg(sizeAtStop).arg(stoppedAt)));
        if (how == QLatin1String("close")) {
            // At most the chunk under way when the question came; nothing after it.
            QVERIFY2(dialogs.atAnswer - dialogs.atOpen <= kKilobyte,
                     qPrintable(QStringLiteral("%1 %2").arg(dialogs.atOpen).arg(dialogs.atAnswer)));
            QCOMPARE(stoppedAt, dialogs.atAnswer);
        }
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("movie.001"))));
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("movie.bat"))));
        QVERIFY(main.Window().isVisible() && main.Window().isEnabled());
    }

    // A question in the middle of a run comes over the window as the run stands: the line of
    // the piece before it and the count of its bytes, not those of the last frame.
    void questionSeesTheRunAsItStands() {
        QVERIFY(partivo::testing::WriteBytes(source_, PatternData(kMovieSize)));
        const QString piece1 = dir_->filePath(QStringLiteral("movie.001"));
        // Larger than the piece: no resume is offered, only the overwrite question.
        QVERIFY(partivo::testing::WriteBytes(piece1, QByteArray(kFloppy + 1, 'x')));
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        SetBuffer(main, 1, 2);
        QuestionWitness dialogs;
        dialogs.ExpectQuestion(DialogKind::YesNoCancel, DialogAnswer::Yes);
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);

        QVERIFY(dialogs.Verify());
        QCOMPARE(dialogs.log.last(), QStringLiteral("分割中... movie.000"));
        QCOMPARE(dialogs.size, QStringLiteral("1.39MB"));  // kFloppy bytes, two chunks
        QCOMPARE(ReadBytes(piece1), PatternData(kMovieSize).mid(kFloppy, kFloppy));
        QCOMPARE(LogLines().last(), QStringLiteral("処理が終了しました。"));
    }

    // Alt+E runs the split within the key press itself, not after Qt's pressed-button
    // animation; the run is over when the key has been handled.
    void altEStartsTheRunAtOnce() {
        QVERIFY(partivo::testing::WriteBytes(source_, PatternData(kMovieSize)));
        MainFixture main({source_});
        main.Window().show();
        main.Window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main.Window()));
        FakeDialogs dialogs;
        QTest::keyClick(main.Window().windowHandle(), Qt::Key_E, Qt::AltModifier);
        QVERIFY(!LogLines().isEmpty());
        QCOMPARE(LogLines().last(), QStringLiteral("処理が終了しました。"));
        QVERIFY(QFile::exists(dir_->filePath(QStringLiteral("movie.bat"))));
    }

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString source_;
};

PARTIVO_GUI_TEST_MAIN(ProgressPaceTest)
#include "tst_progress_pace.moc"
