// The 行分割 page driven through the real main window: the information line that the search for
// line ends fills, the run of the page's inputs, and a refusal shown before anything is written.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "fake_dialogs.h"
#include "gui/controls/elided_label.h"
#include "gui/controls/page_control.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"
#include "gui/run/gui_host.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "screenshot.h"
#include "split_run_helpers.h"
#include "window_helpers.h"

using partivo::testing::ClickTab;
using partivo::testing::DialogKind;
using partivo::testing::FakeDialogs;
using partivo::testing::LogLines;
using partivo::testing::MainFixture;
using partivo::testing::ReadBytes;
using partivo::testing::ShowAndWait;
using partivo::testing::WriteBytes;

// Drives the line-split page of a real main window from a source file to the pieces on disk. Each
// test writes its input into a temporary directory of its own, starts the window with that path,
// switches to the page, sets the inputs and compares lblVirtual with the expected forecast. Two of
// the tests go on to press btnCut and compare what is then in the directory. A FakeDialogs object
// lives through each test, and its Shown() list tells which boxes came up.
class LineSplitTest : public QObject {
    Q_OBJECT
  private slots:
    // The override is set on the class and not on one object, so it would outlast the test if
    // cleanup() did not take it back.
    void init() {
        partivo::gui::GuiHost::OverrideFrameInterval(0);
        // reset() deletes the previous directory with its files. headerWithoutRoomIsRefused()
        // lists the whole directory, so a file left by another test would make it fail.
        dir_.reset(new QTemporaryDir);
        QVERIFY(dir_->isValid());
    }

    // QtTest calls this after a failed test function too, so the interval of 0 does not reach code
    // that runs later in the process.
    void cleanup() { partivo::gui::GuiHost::OverrideFrameInterval(std::nullopt); }

    // A CSV of five records, one with a quoted line break, cut two records a piece with the
    // header: the line counts the pieces, and the run makes them.
    void csvWithHeaderFromThePage() {
        const QString source = dir_->filePath(QStringLiteral("sales.csv"));
        // Seven line ends but six records, because the quoted field of record 1 holds a line
        // break. The two counts have to differ for the CSV switch to show in the forecast.
        const QByteArray data = "id,note\r\n1,\"a\r\nb\"\r\n2,c\r\n3,d\r\n4,e\r\n5,f\r\n";
        QVERIFY(WriteBytes(source, data));
        MainFixture main({source});
        QVERIFY(ShowAndWait(main.Window()));
        FakeDialogs dialogs;
        ClickTab(main, MainFixture::kPageCutLine);
        QCOMPARE(main.Find<QLineEdit>("EditReadFrom5").text(), source);
        main.Find<TXPRadioGroup>("rgSet5").SetItemIndex(1);
        main.Find<TWinSpinEdit>("speLineCount5").SetValue(2);
        // CSV is still off, so the quoted break counts as a line end: 7 lines at 2 a piece make 4
        // pieces.
        QCOMPARE(main.Find<QLabel>("lblVirtual").text(), QStringLiteral("2行ごとに4個に分割"));
        main.Find<QCheckBox>("chkLineCsv5").setChecked(true);
        // Now 6 records, the first line among them, make 3 pieces of 2.
        QCOMPARE(main.Find<QLabel>("lblVirtual").text(),
                 QStringLiteral("2行ごとに3個に分割 (CSV)"));
        main.Find<QCheckBox>("chkLineHeader5").setChecked(true);
        // The header no longer counts as a record: the other 5 fall into pieces of 2, 2 and 1,
        // which is 3 again.
        QCOMPARE(main.Find<QLabel>("lblVirtual").text(),
                 QStringLiteral("2行ごとに3個に分割 (見出し付き)"));
        QVERIFY(partivo::testing::SaveScreenshot(&main.Window(),
                                                 QStringLiteral("main_3_tbsCutLine_csv")));

        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QVERIFY(dialogs.Shown().isEmpty());
        // The header and two records, four line ends in all, since the break inside the quotes
        // does not end record 1.
        QCOMPARE(ReadBytes(dir_->filePath(QStringLiteral("sales.000"))),
                 QByteArray("id,note\r\n1,\"a\r\nb\"\r\n2,c\r\n"));
        QCOMPARE(ReadBytes(dir_->filePath(QStringLiteral("sales.001"))),
                 QByteArray("id,note\r\n3,d\r\n4,e\r\n"));
        QCOMPARE(ReadBytes(dir_->filePath(QStringLiteral("sales.002"))),
                 QByteArray("id,note\r\n5,f\r\n"));
        // Four pieces is what the count without CSV gave, so a fourth file would mean that the run
        // cut at plain line ends.
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("sales.003"))));
        QVERIFY(LogLines().contains(QStringLiteral("2行ごとに行分割 (CSV) (見出し付き)")));
        // 9 is the length of the header line: the seven characters of "id,note" and its CR LF.
        QVERIFY(ReadBytes(dir_->filePath(QStringLiteral("sales.bat"))).contains("$h=9;"));
    }

    // A header without room in a piece: the line says so, and Execute shows the error box with
    // nothing written.
    void headerWithoutRoomIsRefused() {
        const QString source = dir_->filePath(QStringLiteral("wide.csv"));
        // The header is 40 letters and a line feed, the 41 bytes that both messages below name.
        QVERIFY(WriteBytes(source, QByteArray(40, 'h') + "\n1\n2\n"));
        MainFixture main({source});
        QVERIFY(ShowAndWait(main.Window()));
        FakeDialogs dialogs;
        ClickTab(main, MainFixture::kPageCutLine);
        main.Find<TXPRadioGroup>("rgSet5").SetItemIndex(0);
        // 16 bytes a piece is less than the 41 of the header, so no piece could hold even the
        // header.
        main.Find<TWinSpinEdit>("speLineSize5").SetValue(16);
        main.Find<QComboBox>("cboLineSize5").setCurrentIndex(0);  // B
        main.Find<QCheckBox>("chkLineHeader5").setChecked(true);
        QVERIFY(
            main.Find<QLabel>("lblVirtual").text().startsWith(QStringLiteral("先頭行 (41バイト)")));
        // The expected box is announced before the click that brings it up.
        dialogs.ExpectMessage(DialogKind::Error);
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QCOMPARE(dialogs.Shown().size(), 1);
        QVERIFY(dialogs.Shown().first().text.contains(QStringLiteral("先頭行 (41バイト)")));
        // The source alone is left: neither a piece nor a batch file was begun before the refusal.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"wide.csv"});
    }

    // The line of a large CSV, as the page's own example has it, shows whole beside Execute.
    void informationLineShowsWhole() {
        const QString source = dir_->filePath(QStringLiteral("big.csv"));
        QByteArray data = "id\n";
        // With the "id" line the file has 110,001 lines. At 10,000 a piece the records make
        // exactly 11 pieces; a header counted as a record would make it 12.
        for (int i = 0; i < 110000; ++i) data += "1\n";
        QVERIFY(WriteBytes(source, data));
        MainFixture main({source});
        QVERIFY(ShowAndWait(main.Window()));
        FakeDialogs dialogs;
        ClickTab(main, MainFixture::kPageCutLine);
        main.Find<TXPRadioGroup>("rgSet5").SetItemIndex(1);
        main.Find<TWinSpinEdit>("speLineCount5").SetValue(10000);
        main.Find<QCheckBox>("chkLineCsv5").setChecked(true);
        main.Find<QCheckBox>("chkLineHeader5").setChecked(true);
        const QString line = QStringLiteral("10,000行ごとに11個に分割 (見出し付き)");
        QCOMPARE(main.Find<QLabel>("lblVirtual").text(), line);
        // text() is the full line even when the label shortens it on screen, so only ShownText()
        // proves that it fits.
        QCOMPARE(main.Find<TElidedLabel>("lblVirtual").ShownText(), line);
        QVERIFY(partivo::testing::SaveScreenshot(&main.Window(),
                                                 QStringLiteral("main_3_tbsCutLine_large")));
    }

  private:
    std::unique_ptr<QTemporaryDir> dir_;
};

PARTIVO_GUI_TEST_MAIN(LineSplitTest)
#include "tst_line_split.moc"
