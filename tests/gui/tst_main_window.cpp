// The main window driven as a user drives it: start-up with paths, typing into the source and
// destination fields, page switches, browse buttons and Execute.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "fake_dialogs.h"
#include "gui/app/main_window.h"
#include "gui/controls/page_control.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "window_helpers.h"

using partivo::testing::ClickTab;
using partivo::testing::DialogKind;
using partivo::testing::FakeDialogs;
using partivo::testing::LoneMainFixture;
using partivo::testing::MainFixture;
using partivo::testing::MakeFileOfSize;

using partivo::testing::ShowAndWait;

namespace {

// Checks the main window through its widgets: tests type, click and switch pages, then read back
// the fields, the forecast in lblVirtual and the values that the fixture exposes, such as
// PieceSize() and SaveDirectory(). A change of the source runs through the whole window: it is
// copied to the source field of each split page, gives a new batch path to the destination fields
// and renews the forecast of the active page. The input files are made once and shared by the
// tests, while each test builds its own window. Where only the dispatch of Execute matters, a
// subclass records the engine called instead of running it. This constant is the forecast expected
// when the inputs allow no run.
const QString kCannot = QStringLiteral("処理できません");

// A main window whose engines only note that they ran.
class RecordingMain : public TfrmMain {
  public:
    explicit RecordingMain(const QStringList& arguments = QStringList()) : TfrmMain(arguments) {}
    // Names in the order of the calls. They are appended, so an engine started twice by one click
    // shows as two entries; tests clear the list before each action that they check.
    QStringList ran;
    // None of these overrides calls its base method, so Execute can be pressed without a valid
    // source and without writing files.
    void NormalSplit() override { ran << QStringLiteral("NormalSplit"); }
    void EqualSplit() override { ran << QStringLiteral("EqualSplit"); }
    void TwoPartSplit() override { ran << QStringLiteral("TwoPartSplit"); }
    void LineSplit() override { ran << QStringLiteral("LineSplit"); }
    void RunSpecialRestore() override { ran << QStringLiteral("RunSpecialRestore"); }
    void RunJoin() override { ran << QStringLiteral("RunJoin"); }
};

// The texts of the fields called names, in their order.
QStringList Texts(const MainFixture& w, const QStringList& names) {
    // The order of names is kept, so that a result can be compared with a list such as
    // QStringList(5, path), which is the same path five times.
    QStringList texts;
    for (const QString& name : names) texts << w.Find<QLineEdit>(name).text();
    return texts;
}
QStringList SourceFields(const MainFixture& w) {
    return Texts(
        w, {"EditReadFrom1", "EditReadFrom2", "EditReadFrom3", "EditReadFrom4", "EditReadFrom5"});
}
QStringList TargetFields(const MainFixture& w) {
    // Four fields against five sources: there is no number 4 in this list, and comparisons with
    // TargetFields() therefore use QStringList(4, path).
    return Texts(w, {"EditSaveTo1", "EditSaveTo2", "EditSaveTo3", "EditSaveTo5"});
}

// Selects all of an edit's text and types text over it.
void TypeInto(QLineEdit* edit, const QString& text) {
    // Sends real key events, so the window reacts to each character as it would for a user and
    // passes through all the unfinished paths on the way. Spin edits are passed here too, as line
    // edits.
    edit->setFocus();
    edit->selectAll();
    // keyClicks() with an empty text sends no key and would leave the old text selected but in
    // place, so one Backspace deletes the selection.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

}  // namespace

// The tests share dir_ and the files made in initTestCase(), so none of them may change or delete
// those files. Windows and dialogs are local to each test.
class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // The sizes are chosen for the edges of the forecasts: 3072 bytes are exactly 3 KB, 2048 and
    // 2049 lie on and just past two pieces of 1 KB, and two.bin is too small to be cut in three.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(MakeFileOfSize(Path("movie.avi"), 3145728));
        QVERIFY(MakeFileOfSize(Path("archive.tar.gz"), 3072));
        QVERIFY(MakeFileOfSize(Path("ten.bin"), 10));
        QVERIFY(MakeFileOfSize(Path("two.bin"), 2));
        QVERIFY(MakeFileOfSize(Path("one.bin"), 1));
        QVERIFY(MakeFileOfSize(Path("twice.bin"), 2048));
        QVERIFY(MakeFileOfSize(Path("twice_plus.bin"), 2049));
        // A folder that really exists, for the default directory and the save dialog;
        // "no-such-folder" is its counterpart and is never made.
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("outbox")));
    }

    // startWithOneFile() moves the process into dir_. Going back after each test keeps relative
    // paths of later tests independent of the order in which they run.
    void cleanup() { QDir::setCurrent(startDir_); }

    // The road of a normal split, up to Execute.
    void startWithOneFile() {
        FakeDialogs dialogs;
        // The argument below has no folder, so it can be resolved only against the current
        // directory, which must be set before the window is built.
        QDir::setCurrent(dir_.path());
        // A relative argument becomes the absolute path.
        MainFixture w({QStringLiteral("movie.avi")});
        QVERIFY(ShowAndWait(w.Window()));
        const QString movie = Path("movie.avi");
        // One argument fills the source field of all five split pages, not only that of the page
        // shown.
        QCOMPARE(SourceFields(w), QStringList(5, movie));
        QCOMPARE(w.SourceFileName(), movie);
        QCOMPARE(TargetFields(w), QStringList(4, Path("movie.bat")));
        // Despite its name, SaveDirectory() gives the full path of the batch file, not a folder.
        QCOMPARE(w.SaveDirectory(), Path("movie.bat"));
        QCOMPARE(w.Find<TPageControl>("pgcMain").currentIndex(), 0);
        QCOMPARE(w.Find<TXPRadioGroup>("rgSet1").ItemIndex(), 0);
        QVERIFY(w.Find<QListWidget>("lstCutSize1List").isVisible());
        // Row 1 is the size selected at start, and the piece size checked at the end of this test
        // comes from it.
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").currentRow(), 1);
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").currentItem()->text(),
                 QStringLiteral("1.44MB フロッピーディスク [1,457,664Byte]"));
        // 1,457,664 / 1,048,576 is 1.39, hence not the 1.44 of the list entry. Two full pieces
        // take 2,915,328 of the 3,145,728 bytes, and the remaining 230,400 make the third.
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), QStringLiteral("1.39MBで3個に分割"));
        QCOMPARE(w.PieceSize(), int64_t{1457664});
    }

    void startWithoutArguments() {
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        QCOMPARE(w.Find<TPageControl>("pgcMain").currentIndex(), 0);
        QCOMPARE(SourceFields(w), QStringList(5, QString()));
        QCOMPARE(TargetFields(w), QStringList(4, QString()));
        // Without a source there is no size to divide, so the line shows the refusal at once,
        // without waiting for Execute.
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), kCannot);
    }

    void startWithThreeFiles() {
        FakeDialogs dialogs;
        // two.bin is given twice on purpose: the join list must keep both entries and their order,
        // as a joined file may repeat a part.
        MainFixture w({Path("two.bin"), Path("one.bin"), Path("two.bin")});
        QVERIFY(ShowAndWait(w.Window()));
        QCOMPARE(w.Find<TPageControl>("pgcMain").currentIndex(), int(MainFixture::kPageJoinPlus));
        QCOMPARE(w.Find<QTreeWidget>("lvCombine").topLevelItemCount(), 3);
        QCOMPARE(w.Find<QTreeWidget>("lvCombine").topLevelItem(0)->text(0),
                 QStringLiteral("two.bin"));
        QCOMPARE(w.Find<QTreeWidget>("lvCombine").topLevelItem(0)->text(1), QStringLiteral(".bin"));
        QCOMPARE(w.Find<QTreeWidget>("lvCombine").topLevelItem(0)->text(2), QStringLiteral("2"));
        // Column 3 holds the full path, while column 0 shows the name alone.
        QCOMPARE(w.Find<QTreeWidget>("lvCombine").topLevelItem(1)->text(3), Path("one.bin"));
        // The first path is also the source of the split pages.
        QCOMPARE(w.Find<QLineEdit>("EditReadFrom1").text(), Path("two.bin"));
        // 2 + 1 + 2 bytes: the repeated file counts each time.
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), QStringLiteral("5Bで1個に結合"));
        QCOMPARE(w.PieceSize(), int64_t{5});
    }

    // Typing a path into page 2's field carries it everywhere and forecasts page 2.
    void typingIntoTwoPartSource() {
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        ClickTab(w, 2);
        QCOMPARE(w.Find<TPageControl>("pgcMain").currentIndex(), 2);
        TypeInto(&w.Find<QLineEdit>("EditReadFrom3"), Path("archive.tar.gz"));
        QCOMPARE(SourceFields(w), QStringList(5, Path("archive.tar.gz")));
        // Only the last extension gives way to ".bat", so "archive.tar.gz" keeps its ".tar".
        QCOMPARE(TargetFields(w), QStringList(4, Path("archive.tar.bat")));
        // The page starts with a cut of 1 KB from the front, and the line names the size of the
        // front piece.
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), QStringLiteral("1KBで2個に分割"));
        // Cutting 1 KB from the back of the 3 KB file leaves 2 KB in front.
        QTest::mouseClick(w.Find<TXPRadioGroup>("rgSet3").Button(1), Qt::LeftButton);
        QCOMPARE(w.Find<TXPRadioGroup>("rgSet3").ItemIndex(), 1);
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), QStringLiteral("2KBで2個に分割"));
        // A path that names nothing: size 0 and no message.
        TypeInto(&w.Find<QLineEdit>("EditReadFrom3"), Path("nothing-here.bin"));
        QCOMPARE(w.Find<QLineEdit>("EditReadFrom1").text(), Path("nothing-here.bin"));
        // The earlier forecast must go as well; a path without a file may not leave the 2 KB of
        // the previous source standing.
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), kCannot);
        // Typing went through many paths that name no file, and a box for any of them would have
        // interrupted the user in mid-word.
        QVERIFY(dialogs.Shown().isEmpty());
    }

    // Each row gives a file, a page and its inputs, with the line expected. Only pages 0 to 2
    // occur, and forecasts() relies on that when it picks the source field.
    void forecasts_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("input");  // count of page 1, cut of page 2, byte size of page 0
        QTest::addColumn<int>("unit");       // unit of page 2's cut or page 0's byte size
        QTest::addColumn<int>("fromBack");
        QTest::addColumn<QString>("line");
        // The empty input also tells forecasts() to leave the size list of page 0 as it starts.
        QTest::newRow("no source, page 0") << QString() << 0 << QString() << 0 << 0 << kCannot;
        QTest::newRow("no source, page 1")
            << QString() << 1 << QStringLiteral("2") << 0 << 0 << kCannot;
        QTest::newRow("no source, page 2")
            << QString() << 2 << QStringLiteral("1") << 1 << 0 << kCannot;
        // 10 / 3 is 3 with 1 byte over; the line shows the quotient rounded down.
        QTest::newRow("equal, 10 bytes in 3") << "ten.bin" << 1 << "3" << 0 << 0 << "3Bで3個に分割";
        // 2 bytes cannot fill three pieces with at least one byte each.
        QTest::newRow("equal, file smaller than N") << "two.bin" << 1 << "3" << 0 << 0 << kCannot;
        // 3 KB is the whole file, so the second part would be empty; that is refused from the
        // front and, in the next row, from the back.
        QTest::newRow("two-part, cut = size, front")
            << "archive.tar.gz" << 2 << "3" << 1 << 0 << kCannot;
        QTest::newRow("two-part, cut = size, back")
            << "archive.tar.gz" << 2 << "3" << 1 << 1 << kCannot;
        // 3072 - 1024 = 2048: when the cut is measured from the back, the line still names the
        // front piece.
        QTest::newRow("two-part, 1 KB from back")
            << "archive.tar.gz" << 2 << "1" << 1 << 1 << "2KBで2個に分割";
        QTest::newRow("two-part, 1 byte from front")
            << "archive.tar.gz" << 2 << "1" << 0 << 0 << "1Bで2個に分割";
        // 2048 / 1024 leaves no remainder, so no empty third piece may be counted. The next row
        // has 2049 bytes, and its single extra byte does need a third piece.
        QTest::newRow("normal, exactly twice the piece")
            << "twice.bin" << 0 << "1" << 1 << 0 << "1KBで2個に分割";
        QTest::newRow("normal, one byte more")
            << "twice_plus.bin" << 0 << "1" << 1 << 0 << "1KBで3個に分割";
        // The piece size may exceed the file. The line then shows the 500 that was asked for and
        // not the 10 bytes that the one piece will have.
        QTest::newRow("normal, 500 bytes")
            << "ten.bin" << 0 << "500" << 0 << 0 << "500Bで1個に分割";
    }

    // Sets the inputs of one row by mouse and keyboard, checks the line, then leaves the page and
    // returns to check that the line is computed anew.
    void forecasts() {
        QFETCH(QString, file);
        QFETCH(int, page);
        QFETCH(QString, input);
        QFETCH(int, unit);
        QFETCH(int, fromBack);
        QFETCH(QString, line);
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        ClickTab(w, page);
        // Any page other than 0 and 1 falls through to the field of page 2.
        QLineEdit* source = page == 0   ? &w.Find<QLineEdit>("EditReadFrom1")
                            : page == 1 ? &w.Find<QLineEdit>("EditReadFrom2")
                                        : &w.Find<QLineEdit>("EditReadFrom3");
        // With an empty name Path() would give the directory itself, so the field is left
        // untouched for the rows without a source.
        if (!file.isEmpty()) TypeInto(source, Path(file));
        if (page == 0 && !input.isEmpty()) {
            // Button 2 selects the size typed in bytes or larger units, and has to come before the
            // typing so that the value and unit below are the ones in force.
            QTest::mouseClick(w.Find<TXPRadioGroup>("rgSet1").Button(2), Qt::LeftButton);
            TypeInto(&w.Find<TWinSpinEdit>("speCutSize1Byte"), input);
            QComboBox& byteUnit = w.Find<QComboBox>("cboByte1");
            byteUnit.setFocus();
            // One key is sent even if the unit is right already, so a change of unit is tried
            // where the list allows it; the loop then walks to the unit wanted.
            QTest::keyClick(&byteUnit, unit > byteUnit.currentIndex() ? Qt::Key_Down : Qt::Key_Up);
            while (byteUnit.currentIndex() != unit)
                QTest::keyClick(&byteUnit,
                                unit > byteUnit.currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        } else if (page == 1) {
            TypeInto(&w.Find<TWinSpinEdit>("speCutCount2"), input);
        } else if (page == 2) {
            if (fromBack)
                QTest::mouseClick(w.Find<TXPRadioGroup>("rgSet3").Button(1), Qt::LeftButton);
            TypeInto(&w.Find<TWinSpinEdit>("speCutSize3"), input);
            QComboBox& cutUnit = w.Find<QComboBox>("cboCutHurf");
            cutUnit.setFocus();
            // Each key moves one step towards unit, so the loop ends only if unit is an index of
            // the list; the rows use 0 and 1.
            while (cutUnit.currentIndex() != unit)
                QTest::keyClick(&cutUnit,
                                unit > cutUnit.currentIndex() ? Qt::Key_Down : Qt::Key_Up);
            // A unit picked again recomputes too.
            QTest::keyClick(&cutUnit, Qt::Key_Up);
            QTest::keyClick(&cutUnit, Qt::Key_Down);
            // Up and Down cancel out except at the top of the list. From index 1 they go to 0 and
            // back to 1, but from index 0 Up does nothing and Down ends at 1, so one more Up is
            // needed.
            if (cutUnit.currentIndex() != unit) QTest::keyClick(&cutUnit, Qt::Key_Up);
        }
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), line);
        // Leaving for another page and coming back writes the same line again.
        ClickTab(w, MainFixture::kPageSetting);
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(),
                 line);  // the settings page keeps the last text
        // A text that no forecast produces: without it, a page switch that computed nothing would
        // pass, as the correct line would still be there.
        w.Find<QLabel>("lblVirtual").setText(QStringLiteral("stale"));
        ClickTab(w, page);
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), line);
        QVERIFY(dialogs.Shown().isEmpty());
    }

    void joinPageWithEmptyList() {
        FakeDialogs dialogs;
        MainFixture w({Path("movie.avi")});
        QVERIFY(ShowAndWait(w.Window()));
        // The same source gives a valid forecast on page 0, so the refusal that follows is due to
        // the empty join list. A single start path does not enter that list.
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), QStringLiteral("1.39MBで3個に分割"));
        ClickTab(w, MainFixture::kPageJoinPlus);
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), kCannot);
        // The piece size is cleared too, and does not keep the 1,457,664 of page 0.
        QCOMPARE(w.PieceSize(), int64_t{0});
    }

    void executeDispatchesOnTheActivePage() {
        FakeDialogs dialogs;
        // The window here is a RecordingMain, which makes ran available through w.Window().
        LoneMainFixture<RecordingMain> w;
        QVERIFY(ShowAndWait(w.Window()));
        // The position in this list is the page index, so a new or moved page needs the same
        // change here. The settings page is left out, since Execute behaves differently there.
        const QStringList engines = {"NormalSplit", "EqualSplit",        "TwoPartSplit",
                                     "LineSplit",   "RunSpecialRestore", "RunJoin"};
        for (int page = 0; page < engines.size(); ++page) {
            ClickTab(w, page);
            w.Window().ran.clear();
            QTest::mouseClick(&w.Find<QPushButton>("btnCut"), Qt::LeftButton);
            // The whole list is compared, so a second engine run by the same click would fail as
            // well.
            QCOMPARE(w.Window().ran, QStringList{engines[page]});
        }
        // Enter in a field presses Execute.
        ClickTab(w, 1);
        w.Window().ran.clear();
        w.Find<QLineEdit>("EditReadFrom2").setFocus();
        QTest::keyClick(&w.Find<QLineEdit>("EditReadFrom2"), Qt::Key_Return);
        QCOMPARE(w.Window().ran, QStringList{"EqualSplit"});
        // Enter in an open drop-down list picks the item and runs nothing.
        ClickTab(w, 0);
        w.Window().ran.clear();
        auto& unit = w.Find<QComboBox>("cboByte1");
        // A known start: one Down from index 0 must end at index 1, which is checked after the
        // list has closed.
        unit.setCurrentIndex(0);
        unit.setFocus();
        unit.showPopup();
        // The list opens and closes through the event loop, so both states are waited for and not
        // read straight away.
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QWidget* popup = QApplication::activePopupWidget();
        // Keys must reach the widget inside the popup that takes them; the popup itself serves
        // only if none of its children has the focus.
        QWidget* list = popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QCOMPARE(unit.currentIndex(), 1);
        // The Return that picked the item must not travel on to Execute, as the Return in the line
        // edit did above.
        QVERIFY(w.Window().ran.isEmpty());
        // The buffer of the run comes from the settings page: without a partivo.ini the
        // settings give 1 MB.
        QCOMPARE(w.BufferSize(), int64_t{1048576});
    }

    void executeOnSettingsReturnsToLastTaskPage() {
        FakeDialogs dialogs;
        LoneMainFixture<RecordingMain> w({Path("archive.tar.gz")});
        QVERIFY(ShowAndWait(w.Window()));
        ClickTab(w, 2);
        ClickTab(w, MainFixture::kPageJoinNorm);
        ClickTab(w, MainFixture::kPageSetting);
        // The settings page does not count as a task page: the join page visited just before it is
        // remembered. The second round, by way of pages 0 and 2, shows that the latest visit
        // replaces the earlier one.
        QCOMPARE(w.LastTaskPage(), int(MainFixture::kPageJoinNorm));
        ClickTab(w, 0);
        ClickTab(w, 2);
        ClickTab(w, MainFixture::kPageSetting);
        QCOMPARE(w.LastTaskPage(), 2);
        // Execute has to renew the forecast when it returns to the task page, and this text would
        // remain if it did not.
        w.Find<QLabel>("lblVirtual").setText(QStringLiteral("stale"));
        w.Window().ran.clear();
        QTest::mouseClick(&w.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QCOMPARE(w.Find<TPageControl>("pgcMain").currentIndex(), 2);
        // One click both goes back to page 2 and runs its engine; no second press is needed.
        QCOMPARE(w.Window().ran, QStringList{"TwoPartSplit"});
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), QStringLiteral("1KBで2個に分割"));
        QCOMPARE(w.PieceSize(), int64_t{1024});
    }

    void defaultDirectory() {
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        // A destination typed before the source is replaced as soon as the source changes.
        TypeInto(&w.Find<QLineEdit>("EditSaveTo2"), QStringLiteral("/somewhere/else.bat"));
        // Destination fields mirror each other just as the source fields do: typing into number 2
        // reaches all four.
        QCOMPARE(TargetFields(w), QStringList(4, QStringLiteral("/somewhere/else.bat")));
        QCOMPARE(w.SaveDirectory(), QStringLiteral("/somewhere/else.bat"));
        TypeInto(&w.Find<QLineEdit>("EditReadFrom1"), Path("movie.avi"));
        QCOMPARE(TargetFields(w), QStringList(4, Path("movie.bat")));

        // On, with an existing folder: the batch goes there (with a separator added).
        QTest::mouseClick(&w.Find<QCheckBox>("chkUseDefaultDir"), Qt::LeftButton);
        QVERIFY(w.Find<QCheckBox>("chkUseDefaultDir").isChecked());
        // The folder is set directly, and the check follows only after a new source is typed,
        // since it is the change of source that works out the batch path.
        w.Find<QLineEdit>("txtDefaultDir").setText(Path("outbox"));
        TypeInto(&w.Find<QLineEdit>("EditReadFrom1"), Path("ten.bin"));
        QCOMPARE(w.Find<QLineEdit>("EditSaveTo1").text(), Path("outbox/ten.bat"));
        QCOMPARE(w.SaveDirectory(), Path("outbox/ten.bat"));
        // On, with a folder that does not exist: beside the source.
        w.Find<QLineEdit>("txtDefaultDir").setText(Path("no-such-folder"));
        // A missing folder is passed over: the path falls back to the source's own folder, giving
        // two.bat beside two.bin.
        TypeInto(&w.Find<QLineEdit>("EditReadFrom1"), Path("two.bin"));
        QCOMPARE(w.Find<QLineEdit>("EditSaveTo1").text(), Path("two.bat"));
        // Off: beside the source; a name without a folder gives the batch name alone; a name
        // without an extension gets ".bat" appended.
        QTest::mouseClick(&w.Find<QCheckBox>("chkUseDefaultDir"), Qt::LeftButton);
        // The folder is a real one again while the box is off, so it is the box, and not a missing
        // folder, that keeps it out of the path.
        w.Find<QLineEdit>("txtDefaultDir").setText(Path("outbox"));
        TypeInto(&w.Find<QLineEdit>("EditReadFrom1"), QStringLiteral("movie.avi"));
        QCOMPARE(w.Find<QLineEdit>("EditSaveTo1").text(), QStringLiteral("movie.bat"));
        TypeInto(&w.Find<QLineEdit>("EditReadFrom1"), Path("README"));
        // There is no extension to replace, so the name stays whole and ".bat" is added.
        QCOMPARE(w.Find<QLineEdit>("EditSaveTo1").text(), Path("README.bat"));
    }

    void browseButtons() {
        FakeDialogs dialogs;
        MainFixture w({Path("movie.avi")});
        QVERIFY(ShowAndWait(w.Window()));
        ClickTab(w, 1);
        // Page 1's button opens the dialog with page 0's text and writes the answer back there.
        dialogs.ExpectOpen(Path("ten.bin"));
        QTest::mouseClick(&w.Find<QPushButton>("btnReadFromOpen2"), Qt::LeftButton);
        // Shown() keeps what each dialog was opened with, so this is the old source and not the
        // answer given above.
        QCOMPARE(dialogs.Shown().last().fileName, Path("movie.avi"));
        QCOMPARE(dialogs.Shown().last().filter, QStringLiteral("全てのファイル(*.*)|*.*"));
        QCOMPARE(SourceFields(w), QStringList(5, Path("ten.bin")));
        // The answer also renews the forecast of page 1: 10 bytes in the 2 pieces that the page
        // starts with are 5 each.
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), QStringLiteral("5Bで2個に分割"));
        // Cancelled: nothing changes.
        dialogs.ExpectOpen(std::nullopt);
        QTest::mouseClick(&w.Find<QPushButton>("btnRead"), Qt::LeftButton);
        QCOMPARE(SourceFields(w), QStringList(5, Path("ten.bin")));
        // The save dialog: batch files, default extension "bat", page 0's destination.
        dialogs.ExpectSave(Path("outbox/pieces.bat"));
        QTest::mouseClick(&w.Find<QPushButton>("btnSave3"), Qt::LeftButton);
        // The path offered follows from the source picked above, ten.bin, and not from the
        // movie.avi of the start.
        QCOMPARE(dialogs.Shown().last().fileName, Path("ten.bat"));
        QCOMPARE(dialogs.Shown().last().filter, QStringLiteral("バッチファイル(*.bat)|*.bat"));
        QCOMPARE(dialogs.Shown().last().defaultExtension, QStringLiteral("bat"));
        QCOMPARE(TargetFields(w), QStringList(4, Path("outbox/pieces.bat")));
        QCOMPARE(w.SaveDirectory(), Path("outbox/pieces.bat"));
        dialogs.ExpectSave(std::nullopt);
        QTest::mouseClick(&w.Find<QPushButton>("btnSave1"), Qt::LeftButton);
        // A cancelled save leaves the last chosen path in force, both here and in the dialog's own
        // file name.
        QCOMPARE(w.SaveDirectory(), Path("outbox/pieces.bat"));
        QCOMPARE(w.SaveDialog().fileName, Path("outbox/pieces.bat"));
    }

    // The kinds are the numeric values of partivo::InputError, so renumbering that enum would pair
    // the rows with the wrong texts.
    void inputErrorMessages_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "分割するファイルが設定されていません。";
        QTest::newRow("2") << 2 << "バッチファイルの保存先が設定されていません。";
        // The path in the text is the one that inputErrorMessages() puts into EditReadFrom1.
        QTest::newRow("3") << 3 << "ファイル\r\n/no/such file.avi\r\nは有効ではありません。";
        // Both fives come from speCutCount2: a file with fewer bytes than pieces cannot be
        // divided.
        QTest::newRow("4") << 4 << "ファイルサイズが5Byteより小さいので、\r\n5分割できません。";
        QTest::newRow("5") << 5 << "ファイルの保存先が設定されていません。";
        QTest::newRow("6") << 6 << "結合するファイルが設定されていません。";
        QTest::newRow("7") << 7 << "対応していないファイル形式です。";
    }

    void inputErrorMessages() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        FakeDialogs dialogs;
        MainFixture w;
        // Both fields are filled for every row, although only kinds 3 and 4 show their values.
        w.Find<QLineEdit>("EditReadFrom1").setText(QStringLiteral("/no/such file.avi"));
        w.Find<TWinSpinEdit>("speCutCount2").SetValue(5);
        dialogs.ExpectMessage(DialogKind::Error);
        // Called directly, without Execute and without showing the window, so each text can be
        // checked without building the state that leads to it.
        w.ShowInputError(static_cast<partivo::InputError>(kind));
        QCOMPARE(dialogs.Shown().size(), 1);
        QCOMPARE(dialogs.Shown().first().text, text);
    }

  private:
    // Gives an absolute path inside dir_ whether or not the file exists, so tests also use it for
    // names that must be missing.
    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    // Taken when the test object is built, before any test function can change the current
    // directory.
    QString startDir_ = QDir::currentPath();
};

PARTIVO_GUI_TEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
