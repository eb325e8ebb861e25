// The user's split-size presets: the preset list's menu, the editor window, add, edit and
// delete with their selection rules, and what reaches cutsize.ini.
#include <functional>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "config_folder.h"
#include "fake_dialogs.h"
#include "gui/app/application.h"
#include "gui/controls/win_spin_edit.h"
#include "gui/split/cut_size_window.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "screenshot.h"
#include "window_helpers.h"

using partivo::gui::DialogAnswer;
using partivo::testing::CutSizeWindow;
using partivo::testing::DialogKind;
using partivo::testing::FakeDialogs;
using partivo::testing::MainFixture;
using partivo::testing::ScopedConfigFolder;

using partivo::testing::FindIn;
using partivo::testing::ShowAndWait;

namespace {

// Holds CR LF because the fake dialogs record the text as the program passes it, before a real box
// would turn it into plain line feeds.
const QString kDeleteQuestion =
    QStringLiteral("選択中の分割サイズを削除します。\r\nよろしいですか?");

// Puts CR LF between the lines and after the last one: {"[CutSize]", "Count=1"} becomes
// "[CutSize]\r\nCount=1\r\n".
QByteArray IniText(const QStringList& lines) {
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// What the editor showed when it opened.
struct EditorView {
    // True only if the editor was the active modal window and the key closed it, so one check of
    // this flag covers both opening and closing.
    bool shown = false;
    QString name;
    // The text on screen rather than a number, so that a stored value brought into range shows up
    // as the user would see it.
    QString value;
    QString unit;
};

// Answers the next editor window: records what it shows, lets change() alter the fields as a
// user would, then presses OK (Enter) or Cancel (Esc).
EditorView AnswerEditor(const std::function<void()>& open,
                        const std::function<void(TfrmCutSize&)>& change, bool ok) {
    EditorView view;
    // Armed before open() because open() blocks in the editor's modal event loop, and the timer
    // fires inside that loop. The lambda refers to locals and parameters of this function, so
    // open() must not return before it has run.
    QTimer::singleShot(0, [&] {
        TfrmCutSize* editor = CutSizeWindow();
        if (QApplication::activeModalWidget() != editor) return;
        view.shown = true;
        view.name = FindIn<QLineEdit>(editor, "txtSizeName").text();
        view.value = FindIn<TWinSpinEdit>(editor, "speCutSizeValue").text();
        view.unit = FindIn<QComboBox>(editor, "cboPower").currentText();
        // Tests that accept the editor as it stands pass nullptr, which makes an empty function
        // that must not be called.
        if (change) change(*editor);
        if (ok)
            QTest::keyClick(&FindIn<QLineEdit>(editor, "txtSizeName"), Qt::Key_Return);
        else
            QTest::keyClick(&FindIn<QLineEdit>(editor, "txtSizeName"), Qt::Key_Escape);
        // A window still open here would hang the test: close it as a failure.
        if (editor->isVisible()) {
            // Clearing the flag turns the forced close into a failure at the caller's check of
            // shown.
            view.shown = false;
            editor->reject();
        }
    });
    open();
    return view;
}

// User presets only: the seven built-in lines take rows 0 to 6, so row 7 + n shows
// UserCutSizes()[n]. Without user presets the result is empty.
QStringList Lines(QListWidget* list) {
    QStringList lines;
    for (int i = 7; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

// The menu as it opens on the list (right button or the menu key); hidden again after.
QStringList MenuState(const MainFixture& w) {
    // The event goes to the viewport, and sendEvent returns only after it has been handled, so the
    // menu must already be visible on the next check. The result has one entry per action that is
    // not a separator, its caption followed by " on" or " off".
    QWidget* viewport = w.Find<QListWidget>("lstCutSize1List").viewport();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                            viewport->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(viewport, &event);
    QStringList state;
    QMenu& menu = w.Find<QMenu>("ppmSizeList");
    // An entry that no expected list contains, so the caller's comparison fails and names the
    // reason.
    if (!menu.isVisible()) return {QStringLiteral("menu not shown")};
    partivo::testing::SaveScreenshot(&menu, QStringLiteral("ppmSizeList"));
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        state << action->text() +
                     (action->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
    }
    // An open popup would take the mouse events that the test sends next.
    menu.hide();
    return state;
}

}  // namespace

class PresetsTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        config_ = std::make_unique<ScopedConfigFolder>();
        QVERIFY(config_->isValid());
    }
    // By now the test's own window, a local of the test method, is gone, so no window is left
    // using the folder.
    void cleanup() { config_.reset(); }

    // Only Add on a built-in line or without a selection; all three on a user line. The right
    // button does not move the selection.
    void menuEnabling() {
        QVERIFY(config_->Write(
            QStringLiteral("cutsize.ini"),
            IniText({"[CutSize]", "Count=1", "[Size1]", "Name=mine", "Size=2", "Power=2"})));
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        const QStringList builtIn = {"この分割サイズを編集(&E)... off",
                                     "分割サイズを追加(&A)... on", "この分割サイズを削除(&D) off",
                                     "よく使うサイズを追加(&M) on"};
        const QStringList user = {"この分割サイズを編集(&E)... on", "分割サイズを追加(&A)... on",
                                  "この分割サイズを削除(&D) on", "よく使うサイズを追加(&M) on"};
        QListWidget& list = w.Find<QListWidget>("lstCutSize1List");
        QCOMPARE(list.currentRow(), 1);
        QCOMPARE(MenuState(w), builtIn);
        list.setCurrentRow(6);
        QCOMPARE(MenuState(w), builtIn);
        list.setCurrentRow(7);
        QCOMPARE(MenuState(w), user);
        QCOMPARE(w.PieceSize(), int64_t{2097152});
        // A right click on a built-in line leaves the user line selected and acts on it.
        const QRect line3 = list.visualItemRect(list.item(3));
        QTest::mousePress(list.viewport(), Qt::RightButton, Qt::NoModifier, line3.center());
        QTest::mouseRelease(list.viewport(), Qt::RightButton, Qt::NoModifier, line3.center());
        // Closes the menu if the click opened it, so that MenuState() starts from a hidden menu.
        w.Find<QMenu>("ppmSizeList").hide();
        QCOMPARE(list.currentRow(), 7);
        QCOMPARE(MenuState(w), user);
        // clearSelection() leaves the current row at 7, so this shows that Edit and Delete go by
        // the selection and not by the current row.
        list.clearSelection();
        QCOMPARE(MenuState(w), builtIn);
    }

    // Two Adds in a row: the next number each time, and the second starts with the number and
    // unit the first one closed with. The new line is selected, in view, and gives the piece
    // size, so that the user sees what the add did.
    void twoAddsInARow() {
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        const EditorView first = AnswerEditor(
            [&] { w.Find<QAction>("mnuAddCutSize").trigger(); },
            [](TfrmCutSize& e) {
                FindIn<TWinSpinEdit>(&e, "speCutSizeValue").setFocus();
                // Selected so that the typed 5 replaces the proposed 100.
                FindIn<TWinSpinEdit>(&e, "speCutSizeValue").selectAll();
                QTest::keyClicks(&FindIn<TWinSpinEdit>(&e, "speCutSizeValue"), QStringLiteral("5"));
                FindIn<QComboBox>(&e, "cboPower").setFocus();
                // One step up from the proposed "MB" is "KB", index 1.
                QTest::keyClick(&FindIn<QComboBox>(&e, "cboPower"), Qt::Key_Up);
                FindIn<QLineEdit>(&e, "txtSizeName").setFocus();
            },
            true);
        QVERIFY(first.shown);
        QCOMPARE(first.name, QStringLiteral("ユーザー定義1"));
        QCOMPARE(first.value, QStringLiteral("100"));
        QCOMPARE(first.unit, QStringLiteral("MB"));
        // Accepted unchanged, so the preset it adds shows what the editor proposed: 5 and "KB",
        // left over from the first add.
        const EditorView second =
            AnswerEditor([&] { w.Find<QAction>("mnuAddCutSize").trigger(); }, nullptr, true);
        QVERIFY(second.shown);
        QCOMPARE(second.name, QStringLiteral("ユーザー定義2"));
        QCOMPARE(second.value, QStringLiteral("5"));
        QCOMPARE(second.unit, QStringLiteral("KB"));
        QCOMPARE(Lines(&w.Find<QListWidget>("lstCutSize1List")),
                 (QStringList{"ユーザー定義1 [5,120Byte]", "ユーザー定義2 [5,120Byte]"}));
        QCOMPARE(w.UserCutSizes().size(), size_t{2});
        // Number and unit are stored separately, as 5 with power 1; the 5120 bytes in the line are
        // 5 × 1024.
        QCOMPARE(w.UserCutSizes()[1].Size, int64_t{5});
        QCOMPARE(int(w.UserCutSizes()[1].Power), 1);
        QListWidget& list = w.Find<QListWidget>("lstCutSize1List");
        QCOMPARE(list.currentRow(), 8);
        // The current row and the selection can differ, as in menuEnabling(), so both are checked.
        QCOMPARE(list.selectedItems(), QList<QListWidgetItem*>{list.item(8)});
        // The new line must lie wholly inside the visible area, not merely touch it.
        QVERIFY(list.viewport()->rect().contains(list.visualItemRect(list.item(8))));
        QCOMPARE(w.PieceSize(), int64_t{5120});
        QVERIFY(dialogs.Shown().isEmpty());
    }

    // Today's media in the menu: one click adds the size as a user preset, selected, which then
    // edits like any other (FAT32's odd byte count included); the built-in lines stay.
    void commonSizesAddWithOneClick() {
        {
            FakeDialogs dialogs;
            MainFixture w;
            QVERIFY(ShowAndWait(w.Window()));
            QListWidget& list = w.Find<QListWidget>("lstCutSize1List");
            // The texts of the built-in lines before any change, compared again once presets have
            // been added and edited.
            QStringList builtIn;
            for (int i = 0; i < 7; ++i) builtIn << list.item(i)->text();
            QMenu& common = w.Find<QMenu>("mnuCommonCutSizes");
            QStringList offered;
            for (QAction* action : common.actions()) offered << action->text();
            QCOMPARE(
                offered,
                (QStringList{
                    "4GB FAT32の上限 [4,294,967,295Byte]", "4.7GB DVD±R [4,700,372,992Byte]",
                    "8.5GB DVD±R DL [8,543,666,176Byte]", "25GB BD-R [25,025,314,816Byte]",
                    "50GB BD-R DL [50,050,629,632Byte]", "2GB [2,147,483,648Byte]",
                    "2000MB Telegram [2,097,152,000Byte]",
                    "4000MB Telegram Premium [4,194,304,000Byte]", "10MB Discord [10,485,760Byte]",
                    "25MB メール [26,214,400Byte]", "18MB メール (25MB上限) [18,874,368Byte]",
                    "10MB メール [10,485,760Byte]"}));
            common.actions().at(3)->trigger();
            QCOMPARE(list.currentRow(), 7);
            QCOMPARE(w.PieceSize(), int64_t{25025314816});
            common.actions().at(0)->trigger();
            QCOMPARE(list.currentRow(), 8);
            QCOMPARE(w.PieceSize(), int64_t{4294967295});
            // OK without a change must leave the size as it was. 4294967295 is odd, so no larger
            // unit can hold it exactly; it stays in bytes, and it is also the largest number the
            // editor accepts.
            const EditorView fat =
                AnswerEditor([&] { w.Find<QAction>("mnuEditCutSize").trigger(); }, nullptr, true);
            QVERIFY(fat.shown);
            QCOMPARE(fat.value, QStringLiteral("4294967295"));
            QCOMPARE(fat.unit, QStringLiteral("B"));
            QCOMPARE(w.PieceSize(), int64_t{4294967295});
            list.setCurrentRow(7);
            // The editor shows 23866 MB because 23866 × 1024² is exactly 25025314816, while 23866
            // is not a multiple of 1024 and so gives no whole number of GB. With the number set to
            // 1 and the unit left alone, the line reads 1,048,576 bytes.
            const EditorView bd = AnswerEditor(
                [&] { w.Find<QAction>("mnuEditCutSize").trigger(); },
                [](TfrmCutSize& e) { FindIn<TWinSpinEdit>(&e, "speCutSizeValue").SetValue(1); },
                true);
            QCOMPARE(bd.value, QStringLiteral("23866"));
            QCOMPARE(bd.unit, QStringLiteral("MB"));
            QCOMPARE(Lines(&list), (QStringList{"25GB BD-R [1,048,576Byte]",
                                                "4GB FAT32の上限 [4,294,967,295Byte]"}));
            QStringList stillBuiltIn;
            for (int i = 0; i < 7; ++i) stillBuiltIn << list.item(i)->text();
            QCOMPARE(stillBuiltIn, builtIn);
            w.Window().close();
        }
        const QByteArray bytes = config_->Read(QStringLiteral("cutsize.ini"));
        // The number is saved with its unit power and not as a formatted text, so the odd byte
        // count survives exactly.
        QVERIFY2(bytes.contains("Size=4294967295\r\nPower=0\r\n"), bytes.constData());
    }

    // Cancel (Esc, the button or the close box) changes nothing, not even the name counter.
    void cancelChangesNothing() {
        QVERIFY(config_->Write(
            QStringLiteral("cutsize.ini"),
            IniText({"[CutSize]", "Count=1", "[Size1]", "Name=mine", "Size=2", "Power=2"})));
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        // Alters all three fields, so that a cancel which let any one of them through would be
        // noticed.
        const auto scribble = [](TfrmCutSize& e) {
            FindIn<QLineEdit>(&e, "txtSizeName").setText(QStringLiteral("changed"));
            FindIn<TWinSpinEdit>(&e, "speCutSizeValue").SetValue(9);
            FindIn<QComboBox>(&e, "cboPower").setCurrentIndex(0);
        };
        QVERIFY(AnswerEditor([&] { w.Find<QAction>("mnuAddCutSize").trigger(); }, scribble, false)
                    .shown);
        QCOMPARE(w.UserCutSizes().size(), size_t{1});
        QCOMPARE(Lines(&w.Find<QListWidget>("lstCutSize1List")),
                 QStringList{"mine [2,097,152Byte]"});
        // The proposed number is one more than the presets there are: "mine" counts as the first
        // whatever its name, so this is 2 again. Had the cancelled add counted, it would be 3.
        const EditorView again =
            AnswerEditor([&] { w.Find<QAction>("mnuAddCutSize").trigger(); }, nullptr, false);
        QCOMPARE(again.name, QStringLiteral("ユーザー定義2"));

        w.Find<QListWidget>("lstCutSize1List").setCurrentRow(7);
        const EditorView edit =
            AnswerEditor([&] { w.Find<QAction>("mnuEditCutSize").trigger(); }, scribble, false);
        QCOMPARE(edit.name, QStringLiteral("mine"));
        QCOMPARE(edit.value, QStringLiteral("2"));
        QCOMPARE(edit.unit, QStringLiteral("MB"));
        QCOMPARE(Lines(&w.Find<QListWidget>("lstCutSize1List")),
                 QStringList{"mine [2,097,152Byte]"});
        // The stored preset is checked as well as its line, since the one could change without the
        // other.
        QCOMPARE(QString::fromStdString(w.UserCutSizes()[0].Name), QStringLiteral("mine"));
        QCOMPARE(w.UserCutSizes()[0].Size, int64_t{2});

        // The editor's own Cancel button and its close box answer the same.
        QTimer::singleShot(0, [] { FindIn<QPushButton>(CutSizeWindow(), "btnCancel").click(); });
        w.Find<QAction>("mnuAddCutSize").trigger();
        QTimer::singleShot(0, [] { CutSizeWindow()->close(); });
        w.Find<QAction>("mnuAddCutSize").trigger();
        QCOMPARE(w.UserCutSizes().size(), size_t{1});
        // The editor is hidden when it closes, not destroyed, so it can still be asked here.
        QVERIFY(!CutSizeWindow()->isVisible());
    }

    // Editing rewrites the line, keeps it selected and gives the piece size at once.
    void editTakesEffectAtOnce() {
        // Two presets, so that a change written to the wrong entry would show in the line of "b".
        QVERIFY(config_->Write(QStringLiteral("cutsize.ini"),
                               IniText({"[CutSize]", "Count=2", "[Size1]", "Name=a", "Size=1",
                                        "Power=2", "[Size2]", "Name=b", "Size=2", "Power=2"})));
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        w.Find<QListWidget>("lstCutSize1List").setCurrentRow(7);
        QCOMPARE(w.PieceSize(), int64_t{1048576});
        const EditorView view =
            AnswerEditor([&] { w.Find<QAction>("mnuEditCutSize").trigger(); },
                         [](TfrmCutSize& e) {
                             FindIn<QLineEdit>(&e, "txtSizeName").setText(QStringLiteral("DVD"));
                             FindIn<TWinSpinEdit>(&e, "speCutSizeValue").SetValue(4);
                             // Index 3 is "GB": 4 × 1024³ is 4294967296, one more than 32 bits can
                             // hold.
                             FindIn<QComboBox>(&e, "cboPower").setCurrentIndex(3);
                         },
                         true);
        QVERIFY(view.shown);
        QCOMPARE(Lines(&w.Find<QListWidget>("lstCutSize1List")),
                 (QStringList{"DVD [4,294,967,296Byte]", "b [2,097,152Byte]"}));
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").currentRow(), 7);
        QCOMPARE(w.PieceSize(), int64_t{4294967296});
    }

    // Stored sizes outside 1 to 4294967295 show as the nearest bound, and OK stores the bound;
    // a unit beyond "GB" shows as "GB".
    void storedSizeOutsideTheBounds_data() {
        // The stored size is a string so that a row can write any text to the file. Column names
        // and types must match the QFETCH lines of the test.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("power");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("unit");
        QTest::newRow("zero") << QStringLiteral("0") << 1 << QStringLiteral("1")
                              << QStringLiteral("KB");
        QTest::newRow("negative") << QStringLiteral("-12") << 0 << QStringLiteral("1")
                                  << QStringLiteral("B");
        // 99999999999 is above 4294967295, so the editor shows that bound; the unit is valid and
        // stays "MB".
        QTest::newRow("above") << QStringLiteral("99999999999") << 2 << QStringLiteral("4294967295")
                               << QStringLiteral("MB");
        // The opposite case: the number is in range, and only power 9 is brought down to 3, "GB".
        QTest::newRow("unit beyond")
            << QStringLiteral("3") << 9 << QStringLiteral("3") << QStringLiteral("GB");
    }
    void storedSizeOutsideTheBounds() {
        QFETCH(QString, stored);
        QFETCH(int, power);
        QFETCH(QString, shown);
        QFETCH(QString, unit);
        QVERIFY(config_->Write(QStringLiteral("cutsize.ini"),
                               IniText({"[CutSize]", "Count=1", "[Size1]", "Name=odd",
                                        "Size=" + stored, "Power=" + QString::number(power)})));
        {
            FakeDialogs dialogs;
            MainFixture w;
            QVERIFY(ShowAndWait(w.Window()));
            w.Find<QListWidget>("lstCutSize1List").setCurrentRow(7);
            // Opening the editor and pressing OK without a change is enough to replace the stored
            // number with the bound shown.
            const EditorView view =
                AnswerEditor([&] { w.Find<QAction>("mnuEditCutSize").trigger(); }, nullptr, true);
            QVERIFY(view.shown);
            QCOMPARE(view.value, shown);
            QCOMPARE(view.unit, unit);
            // The same bound is expected in three places: on screen, in the preset in memory and,
            // after closing, in the file.
            QCOMPARE(QString::number(w.UserCutSizes()[0].Size), shown);
            QVERIFY(w.PieceSize() >= 1);
            w.Window().close();
        }
        const QByteArray bytes = config_->Read(QStringLiteral("cutsize.ini"));
        QVERIFY2(bytes.contains("Size=" + shown.toUtf8() + "\r\n"), bytes.constData());
    }

    // The largest preset shows its byte count with separators, in the locale's own.
    void largestPresetLine_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("line");
        // The locales differ in their separator, a comma for Japanese and a point for German; the
        // byte count is the same.
        QTest::newRow("japanese") << QLocale(QLocale::Japanese, QLocale::Japan)
                                  << QStringLiteral("最大 [4,611,686,017,353,646,080Byte]");
        QTest::newRow("german") << QLocale(QLocale::German, QLocale::Germany)
                                << QStringLiteral("最大 [4.611.686.017.353.646.080Byte]");
    }
    void largestPresetLine() {
        QFETCH(QLocale, locale);
        QFETCH(QString, line);
        // The default locale applies to the whole process, so it is set for this test and put back
        // further down.
        QLocale::setDefault(locale);
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        AnswerEditor([&] { w.Find<QAction>("mnuAddCutSize").trigger(); },
                     [](TfrmCutSize& e) {
                         FindIn<QLineEdit>(&e, "txtSizeName").setText(QStringLiteral("最大"));
                         FindIn<TWinSpinEdit>(&e, "speCutSizeValue").setFocus();
                         FindIn<TWinSpinEdit>(&e, "speCutSizeValue").selectAll();
                         // Types eleven digits, more than the editor accepts, and the number ends
                         // at 4294967295. In GB that makes 4294967295 × 1024³ =
                         // 4611686017353646080, which is still below the signed 64-bit limit.
                         QTest::keyClicks(&FindIn<TWinSpinEdit>(&e, "speCutSizeValue"),
                                          QStringLiteral("99999999999"));
                         FindIn<QComboBox>(&e, "cboPower").setCurrentIndex(3);
                     },
                     true);
        // Put back before the comparisons, because a failing one leaves the method at once and
        // later tests would run with the wrong locale.
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        QCOMPARE(Lines(&w.Find<QListWidget>("lstCutSize1List")), QStringList{line});
        w.Find<QListWidget>("lstCutSize1List").setCurrentRow(7);
        QCOMPARE(w.PieceSize(), int64_t{4611686017353646080});
    }

    // Deleting: the middle line gives its place to the next, the last line to the one before,
    // the only preset to line 6; No keeps everything.
    void deleteSelectsTheNeighbour() {
        // Sizes of 1, 2 and 3 bytes, so that the piece size alone tells which preset is selected.
        QVERIFY(config_->Write(
            QStringLiteral("cutsize.ini"),
            IniText({"[CutSize]", "Count=3", "[Size1]", "Name=a", "Size=1", "Power=0", "[Size2]",
                     "Name=b", "Size=2", "Power=0", "[Size3]", "Name=c", "Size=3", "Power=0"})));
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));

        w.Find<QListWidget>("lstCutSize1List").setCurrentRow(8);
        // The answer has to be in place before the action is triggered, since the question is
        // asked during trigger().
        dialogs.ExpectQuestion(DialogKind::YesNo, DialogAnswer::No);
        w.Find<QAction>("mnuDeleteCutSize").trigger();
        QCOMPARE(Lines(&w.Find<QListWidget>("lstCutSize1List")),
                 (QStringList{"a [1Byte]", "b [2Byte]", "c [3Byte]"}));
        QCOMPARE(dialogs.Shown().last().text, kDeleteQuestion);

        dialogs.ExpectQuestion(DialogKind::YesNo, DialogAnswer::Yes);
        w.Find<QAction>("mnuDeleteCutSize").trigger();
        QCOMPARE(Lines(&w.Find<QListWidget>("lstCutSize1List")),
                 (QStringList{"a [1Byte]", "c [3Byte]"}));
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").currentRow(), 8);
        QCOMPARE(w.PieceSize(), int64_t{3});
        QCOMPARE(w.UserCutSizes().size(), size_t{2});
        QCOMPARE(QString::fromStdString(w.UserCutSizes()[1].Name), QStringLiteral("c"));

        dialogs.ExpectQuestion(DialogKind::YesNo, DialogAnswer::Yes);
        w.Find<QAction>("mnuDeleteCutSize").trigger();
        QCOMPARE(Lines(&w.Find<QListWidget>("lstCutSize1List")), QStringList{"a [1Byte]"});
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").currentRow(), 7);
        QCOMPARE(w.PieceSize(), int64_t{1});

        dialogs.ExpectQuestion(DialogKind::YesNo, DialogAnswer::Yes);
        w.Find<QAction>("mnuDeleteCutSize").trigger();
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").count(), 7);
        // With no user preset left, the selection falls back to the last built-in line, whose size
        // is 734003200.
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").currentRow(), 6);
        QVERIFY(w.Find<QListWidget>("lstCutSize1List").currentItem()->isSelected());
        QCOMPARE(w.PieceSize(), int64_t{734003200});
        QVERIFY(w.UserCutSizes().empty());
        // One question answered No and three answered Yes; no other message was shown.
        QCOMPARE(dialogs.Shown().size(), 4);
    }

    // A name holding line breaks cannot add lines or sections to cutsize.ini.
    void nameCannotInjectLines() {
        // Holds a CR LF, a lone LF and a lone CR, each followed by text that would read as a
        // section or a key if it began a line of its own.
        const QString evil = QStringLiteral("evil\r\n[CutSize]\r\nCount=99\n[Size2]\rName=x");
        {
            FakeDialogs dialogs;
            MainFixture w;
            QVERIFY(ShowAndWait(w.Window()));
            QVERIFY(AnswerEditor(
                        [&] { w.Find<QAction>("mnuAddCutSize").trigger(); },
                        [&](TfrmCutSize& e) { FindIn<QLineEdit>(&e, "txtSizeName").setText(evil); },
                        true)
                        .shown);
            w.Window().close();
        }
        const QByteArray bytes = config_->Read(QStringLiteral("cutsize.ini"));
        // Every line break of the file is a CR LF of the program's own; the name stays on its line.
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
        // With the CR count above, this shows that there is no lone CR or LF anywhere in the file.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QStringList headers;
        QStringList keys;
        // Reads the file as a line-based parser would: section headers without their line end, and
        // keys up to the first "=". The name's own "Count=99" does not appear as a key as long as
        // it stays on the Name line.
        for (const QByteArray& line : bytes.split('\n')) {
            if (line.startsWith('['))
                headers << QString::fromUtf8(line.trimmed());
            else if (line.contains('='))
                keys << QString::fromUtf8(line.left(line.indexOf('=')));
        }
        QCOMPARE(headers, (QStringList{"[CutSize]", "[Size1]"}));
        QCOMPARE(keys, (QStringList{"Count", "Name", "Size", "Power"}));
        QVERIFY(bytes.contains("Count=1\r\n"));
        // Loads the saved file into a second window: one preset, so 7 + 1 lines in the list.
        FakeDialogs dialogs;
        MainFixture w;
        QCOMPARE(w.UserCutSizes().size(), size_t{1});
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").count(), 8);
    }

    // The editor window: its size, captions and controls, for the eye as well.
    void editorWindow() {
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        QStringList seen;
        // The window is examined in the change step, while it is open, and the texts are collected
        // for one comparison afterwards. The editor is then cancelled, so no preset is added.
        AnswerEditor(
            [&] { w.Find<QAction>("mnuAddCutSize").trigger(); },
            [&](TfrmCutSize& e) {
                seen << e.windowTitle() << FindIn<QLabel>(&e, "lblModeLabel").text()
                     << FindIn<QPushButton>(&e, "btnOK").text()
                     << FindIn<QPushButton>(&e, "btnCancel").text();
                seen << QStringLiteral("%1x%2").arg(e.width()).arg(e.height());
                seen << (FindIn<QPushButton>(&e, "btnOK").isDefault()
                             ? QStringLiteral("OK default")
                             : QStringLiteral("no default"));
                // A failure here leaves only the lambda; the editor is still closed by the key
                // that follows.
                QVERIFY(partivo::testing::SaveScreenshot(&e, QStringLiteral("TfrmCutSize_add")));
            },
            false);
        QCOMPARE(seen, (QStringList{"分割サイズの追加と編集",
                                    "分割サイズの名称とサイズを入力を入力してください。", "OK",
                                    "キャンセル", "329x105", "OK default"}));
    }

  private:
    // Held by pointer so that init() can make a new folder for each test and cleanup() can drop
    // it.
    std::unique_ptr<ScopedConfigFolder> config_;
};

PARTIVO_GUI_TEST_MAIN(PresetsTest)
#include "tst_presets.moc"
