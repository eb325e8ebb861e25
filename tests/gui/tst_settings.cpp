// partivo.ini and cutsize.ini through the real main window: the first start, a round trip of
// every option, encodings, damaged files, a read-only settings folder, and the settings page's
// warnings, default folder, help and version window.
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVariant>
#include <QtTest>

#include "config_folder.h"
#include "core/app/config.h"
#include "core/text/byte_sizes.h"
#include "core/text/encoding.h"
#include "fake_dialogs.h"
#include "gui/controls/page_control.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"
#include "gui/settings/about_window.h"
#include "gui/split/cut_size_window.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "screenshot.h"
#include "split_run_helpers.h"
#include "window_helpers.h"

using partivo::gui::DialogAnswer;
using partivo::testing::AboutWindow;
using partivo::testing::DialogKind;
using partivo::testing::FakeDialogs;
using partivo::testing::LogLines;
using partivo::testing::MainFixture;
using partivo::testing::OrdinaryUserRights;
using partivo::testing::PatternData;
using partivo::testing::ReadBytes;
using partivo::testing::ScopedConfigFolder;
using partivo::testing::WriteBytes;

using partivo::testing::FindIn;
using partivo::testing::ShowAndWait;

namespace {

// The three warning texts are compared whole with what the program shows, CR LF breaks and
// full-width characters included, so a reworded message in the program has to be changed here as
// well.
const QString kSplitDeleteWarning = QStringLiteral(
    "分割後に元ファイルを削除が設定されました。\r\n分割処理に失敗した場合などに、\r\n"
    "分割元ファイルが失われる可能性があるので注意してください。");
const QString kJoinDeleteWarning = QStringLiteral(
    "＋結合後に元ファイルを削除が設定されました。\r\n結合処理に失敗した場合などに、\r\n"
    "結合元ファイルが失われる可能性があるので注意してください。");
// Adjacent literals join into one string: "分割/" and "結合に使用する…" are a single run of text with no
// break between them. The only breaks are the written \r\n pairs.
const QString kMemoryWarning = QStringLiteral(
    "分割/"
    "結合に使用するメモリのサイズが変更されました。\r\n使用するメモリのサイズが大きすぎると、\r\n"
    "システムの動作が不安定になるので注意してください。");

// INI text with CR LF line ends, in UTF-8.
QByteArray IniText(const QStringList& lines) {
    // join() puts CR LF between the lines and none after the last, so one more is added: {"a",
    // "b"} gives "a\r\nb\r\n". Without it the last key would end at the end of the file with no
    // line break.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// Gives an empty array when a character has no place in CP932. A caller that needs real bytes
// checks for that, or passes text known to fit, since an empty result would otherwise look like an
// empty file.
QByteArray Cp932(const QString& text) {
    std::string out;
    if (!partivo::EncodeCp932(text.toStdString(), out)) return QByteArray();
    return QByteArray::fromStdString(out);
}

// The value of key in section of an INI text read back as the program reads it.
QString IniValue(const QByteArray& bytes, const QString& section, const QString& key) {
    // The whole file is decoded at once, so a cutsize.ini stored in CP932 is searched as the same
    // text as one in UTF-8. The round trip needs this, as its Japanese preset names fit CP932.
    const QString text = QString::fromStdString(partivo::DecodeText(bytes.toStdString()));
    bool inSection = false;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1Char('['))) {
            // Each line that starts with a bracket settles the state anew, so leaving the section
            // clears it and a second section of the same name sets it again. The match is exact,
            // case and closing bracket included.
            inSection = line == QLatin1Char('[') + section + QLatin1Char(']');
        } else if (inSection && line.startsWith(key + QLatin1Char('='))) {
            // The first match wins, and the text after the first '=' is returned untouched, later
            // '=' signs included. As the '=' belongs to the match, "UseMem" skips "UseMemCount=1";
            // for "UseMem=64", mid(7) gives "64".
            return line.mid(key.size() + 1);
        }
    }
    // An absent key has to differ from a key with an empty value, which returns an empty string.
    // The marker also makes a failed comparison readable.
    return QStringLiteral("<missing>");
}

// Lists the keys of all sections in one run, with the section names dropped, so a caller sees a
// section's place only through the order of its keys. The bytes are taken as UTF-8 without trying
// CP932.
QStringList KeysInOrder(const QByteArray& bytes) {
    QStringList keys;
    for (const QString& line : QString::fromUtf8(bytes).split(QStringLiteral("\r\n"))) {
        const int equals = line.indexOf(QLatin1Char('='));
        // A position of -1 means no '=' at all and 0 means an empty key; both are skipped. A
        // section header is left out even when it holds an '='.
        if (equals > 0 && !line.startsWith(QLatin1Char('['))) keys << line.left(equals);
    }
    return keys;
}

// One option of the round trip: the control that shows it (by objectName), the value the test
// gives it, and the INI key that stores it. The value's type follows the control: a bool for a
// check box, a number for a spin edit, an index for a combo box, a radio group or a list, text
// for a line edit.
struct OptionRow {
    // Looked up by objectName while the test runs, so a control renamed in the program fails in
    // Find or in the comparison and not when compiling.
    const char* control;
    // A bool is compared as "checked" or "unchecked" on screen and as 1 or 0 in the file. Any
    // other value is compared as its toString() text, so it must be written as the control and the
    // file give it.
    QVariant value;
    const char* section;
    const char* key;
};

// Every option of the settings file, each away from its default, in the order a user would set
// them on the pages; the normal split's type last, as it hides the list.
const OptionRow kEveryOption[] = {
    {"chkStayOnTop", true, "Window", "StayOnTop"},
    {"chkShowWarning", false, "Execute", "ShowWarning"},
    {"chkMakeBat", false, "Execute", "MakeBat"},
    {"speMemSize", 512, "Execute", "UseMem"},
    {"cboMemSize", 1, "Execute", "UseMemCount"},
    {"speCutCount2", 77, "Execute", "CutNCount"},
    {"speCutSize3", qlonglong{1099511627776}, "Execute", "CutHurfSize"},
    {"cboCutHurf", 3, "Execute", "CutHurfCount"},
    {"rgSet3", 1, "Execute", "CutHurfType"},
    {"speLineSize5", 650, "Execute", "LineSplitSize"},
    {"cboLineSize5", 1, "Execute", "LineSplitSizeUnit"},
    {"speLineCount5", qlonglong{1048575}, "Execute", "LineSplitLines"},
    {"speLinePieces5", 12, "Execute", "LineSplitCount"},
    {"chkLineCsv5", true, "Execute", "LineSplitCsv"},
    {"chkLineHeader5", true, "Execute", "LineSplitHeader"},
    {"rgSet5", 2, "Execute", "LineSplitType"},
    {"cboExtFormat", 4, "Execute", "ExtFormat"},
    {"speExtInit", 12, "Execute", "ExtInit"},
    {"chkUseDefaultDir", true, "Execute", "UseDefaultDir"},
    {"txtDefaultDir", QStringLiteral("/srv/ピース"), "Execute", "DefaultDir"},
    {"chkMakeCombineData", false, "Execute", "MakeCombineData"},
    {"chkMakeChecksum", true, "Execute", "MakeChecksum"},
    {"chkMakeScript", true, "Execute", "MakeScript"},
    {"chkMakeRecovery", true, "Execute", "MakeRecovery"},
    {"speRecoveryPieces", 3, "Execute", "RecoveryPieces"},
    {"chkKeepExtension", true, "Execute", "KeepExtension"},
    {"chkEachCommand", true, "Execute", "EachCommandOn"},
    {"txtEachCommand", QStringLiteral("cp \"$PARTIVO_PIECE\" /media/送り先/"), "Execute",
     "EachCommand"},
    {"chkEachThenDelete", true, "Execute", "EachThenDelete"},
    {"chkAfterDelete", true, "Execute", "CutAfterDelete"},
    {"chkAfterDeletePlus", true, "Execute", "CombineAfterDelete"},
    {"chkDriveSpace", false, "Execute", "CutNormalDriveSpace"},
    {"lstCutSize1List", 8, "Execute", "CutNormalListIndex"},
    {"rgSet1", 2, "Execute", "CutNormalType"},
    {"cboLanguage", 2, "Window", "Language"},
};

// Gives the row's control its value as the test's own code would; false for a control that
// holds no option.
bool SetOption(const MainFixture& w, const OptionRow& row) {
    // One lookup as QObject serves every kind of control, and the casts then find the setter. A
    // new kind of control needs a branch both here and in Shown, or its row fails.
    QObject& control = w.Find<QObject>(QLatin1String(row.control));
    if (auto* box = qobject_cast<QCheckBox*>(&control)) {
        // setChecked emits toggled when the state changes but never clicked, so what the program
        // does in this loop comes from the change of state and not from a user's click.
        box->setChecked(row.value.toBool());
    } else if (auto* spin = qobject_cast<TWinSpinEdit*>(&control)) {
        spin->SetValue(row.value.toLongLong());
    } else if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        // QComboBox emits activated for a user's pick and not for setCurrentIndex. Setting
        // cboLanguage here therefore brings no message about the next start, which the round trip
        // relies on when it expects no box.
        combo->setCurrentIndex(row.value.toInt());
    } else if (auto* group = qobject_cast<TXPRadioGroup*>(&control)) {
        group->SetItemIndex(row.value.toInt());
    } else if (auto* list = qobject_cast<QListWidget*>(&control)) {
        list->setCurrentRow(row.value.toInt());
    } else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
        edit->setText(row.value.toString());
    } else {
        // The caller turns this into a failure that carries the control's name, so a row of an
        // unhandled kind cannot pass unnoticed.
        return false;
    }
    return true;
}

// Integer types come out as the same digits, so an int 512 from the table equals a qlonglong 512
// read from a spin edit. Only bool gets words of its own.
QString ValueText(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    return value.toString();
}

// "control: value", so that a failed comparison names the option.
QString Given(const OptionRow& row) {
    // The two-argument form of arg() fills both places in one pass, so a percent sign inside a
    // value, such as one in a command line, is not taken for a placeholder.
    return QStringLiteral("%1: %2").arg(QLatin1String(row.control), ValueText(row.value));
}

// What the row's control shows now, in the form of Given.
QString Shown(const MainFixture& w, const OptionRow& row) {
    QObject& control = w.Find<QObject>(QLatin1String(row.control));
    // Stays invalid for a kind of control without a branch below. Its text is then empty, which
    // differs from the value that Given puts after the name.
    QVariant shown;
    if (auto* box = qobject_cast<QCheckBox*>(&control)) {
        shown = box->isChecked();
    } else if (auto* spin = qobject_cast<TWinSpinEdit*>(&control)) {
        // The braces bring the value to long long, a type QVariant has a constructor for, and
        // would refuse to compile if the conversion could lose digits.
        shown = qlonglong{spin->Value()};
    } else if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        shown = combo->currentIndex();
    } else if (auto* group = qobject_cast<TXPRadioGroup*>(&control)) {
        shown = group->ItemIndex();
    } else if (auto* list = qobject_cast<QListWidget*>(&control)) {
        shown = list->currentRow();
    } else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
        shown = edit->text();
    }
    return QStringLiteral("%1: %2").arg(QLatin1String(row.control), ValueText(shown));
}

// "section/key=text" as the settings file should hold the row's value: 1 and 0 for a check box,
// the number or the text otherwise.
QString Written(const OptionRow& row) {
    // The file stores a check box as a digit, while ValueText uses words for the same bool.
    // {"chkMakeBat", false, "Execute", "MakeBat"} gives "Execute/MakeBat=0", and the speCutSize3
    // row gives "Execute/CutHurfSize=1099511627776".
    const QString text = row.value.typeId() == QMetaType::Bool
                             ? QString::number(row.value.toBool() ? 1 : 0)
                             : row.value.toString();
    return QStringLiteral("%1/%2=%3").arg(QLatin1String(row.section), QLatin1String(row.key), text);
}

// "section/key=text" as the settings file ini holds the row's key.
QString StoredOption(const QByteArray& ini, const OptionRow& row) {
    // Built to the same pattern as Written, so the two compare directly. A key the program failed
    // to store reads "Execute/MakeBat=<missing>", which names the option in the failure.
    return QStringLiteral("%1/%2=%3")
        .arg(QLatin1String(row.section), QLatin1String(row.key),
             IniValue(ini, QLatin1String(row.section), QLatin1String(row.key)));
}

// Every control that holds a setting is inside its range, and every list has a choice.
QString RangeProblems(const MainFixture& w) {
    // Problems are gathered instead of stopping at the first, so a damaged file that upsets
    // several controls is reported in one go. An empty result means that all is in range.
    QStringList problems;
    // Checks the text on screen and not Value(), so an empty box or one showing letters counts as
    // a problem too. The limits come from the control itself, so a changed range needs no change
    // here.
    const auto spin = [&](TWinSpinEdit* edit, const char* name) {
        bool ok = false;
        const qlonglong v = edit->text().toLongLong(&ok);
        if (!ok || v < edit->MinValue || v > edit->MaxValue)
            problems << QStringLiteral("%1 shows '%2'").arg(QLatin1String(name), edit->text());
    };
    // QComboBox uses -1 for "no choice", which is where a stored unit outside the list could leave
    // it. The upper test guards against an index beyond the entries.
    const auto combo = [&](QComboBox* box, const char* name) {
        if (box->currentIndex() < 0 || box->currentIndex() >= box->count())
            problems
                << QStringLiteral("%1 index %2").arg(QLatin1String(name)).arg(box->currentIndex());
    };
    spin(&w.Find<TWinSpinEdit>("speMemSize"), "speMemSize");
    spin(&w.Find<TWinSpinEdit>("speCutCount2"), "speCutCount2");
    spin(&w.Find<TWinSpinEdit>("speCutSize3"), "speCutSize3");
    spin(&w.Find<TWinSpinEdit>("speExtInit"), "speExtInit");
    combo(&w.Find<QComboBox>("cboMemSize"), "cboMemSize");
    combo(&w.Find<QComboBox>("cboCutHurf"), "cboCutHurf");
    combo(&w.Find<QComboBox>("cboExtFormat"), "cboExtFormat");
    // The normal split has three types, 0 to 2, with 0 meaning the preset list. rgSet3 below has
    // two, 0 and 1.
    if (w.Find<TXPRadioGroup>("rgSet1").ItemIndex() < 0 ||
        w.Find<TXPRadioGroup>("rgSet1").ItemIndex() > 2)
        problems << QStringLiteral("rgSet1");
    if (w.Find<TXPRadioGroup>("rgSet3").ItemIndex() < 0 ||
        w.Find<TXPRadioGroup>("rgSet3").ItemIndex() > 1)
        problems << QStringLiteral("rgSet3");
    // The selection matters only while the list is the type in use. With another type chosen the
    // piece size does not come from the list, so an empty selection is let through.
    if (w.Find<TXPRadioGroup>("rgSet1").ItemIndex() == 0 &&
        w.Find<QListWidget>("lstCutSize1List").selectedItems().isEmpty())
        problems << QStringLiteral("preset list without a selection");
    // Number and unit are judged together, as each can be in range by itself. A result of zero or
    // less would leave the split and the join without a buffer to copy through.
    if (partivo::ApplyBufferSize(w.Find<TWinSpinEdit>("speMemSize").Value(),
                                 w.Find<QComboBox>("cboMemSize").currentIndex()) < 1)
        problems << QStringLiteral("buffer below one byte");
    return problems.join(QStringLiteral("; "));
}

// Gives widget the keyboard focus as the Tab key does.
void FocusOn(QWidget* widget) {
    // A widget gets the focus only in an active window. The tests that rely on focus changes
    // therefore wait for activation first; without it no exit from the memory group would be seen.
    widget->setFocus(Qt::TabFocusReason);
    // Lets work that the focus change has queued run before the caller looks at the controls or at
    // the dialogs shown.
    QCoreApplication::processEvents();
}

// Uses key events instead of SetValue, because the program tells a typed size from one set by
// code: typing marks the edit as modified, and the memory warning depends on that mark.
void TypeIntoSpin(TWinSpinEdit* edit, const QString& text) {
    FocusOn(edit);
    // The typed digits replace the old number. Without the selection, "256" typed into a box
    // showing "1" would be added to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Records the addresses the program asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    // Kept in the order of the calls with repeats included, so its size also proves that one click
    // opened one address.
    QList<QUrl> opened;
  public slots:
    // QDesktopServices calls this slot by the name passed to setUrlHandler as text. It must stay a
    // slot taking a QUrl, and a rename has to be made in both tests that register it.
    void open(const QUrl& url) { opened << url; }
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot with the ending _data supplies its rows.
// The main window reads its settings and may warn while it is being constructed, so a test makes
// its settings folder, its files and the fake dialogs before MainFixture. The files are written
// when the window closes; a block around the first fixture ends that run before the next one
// starts against the same folder.
class SettingsTest : public QObject {
    Q_OBJECT
  private slots:
    // No settings files at all: every default, and nothing written at start.
    void firstStartWithoutFiles() {
        ScopedConfigFolder config;
        QVERIFY(config.isValid());
        FakeDialogs dialogs;
        MainFixture w;
        // The place is set during construction. The same check after showing makes sure that the
        // first show does not move the window.
        QCOMPARE(w.Window().pos(), QPoint(198, 146));
        QVERIFY(ShowAndWait(w.Window()));
        QCOMPARE(w.Window().pos(), QPoint(198, 146));
        // The default of 1 with the unit MB has to come out as 1 × 1024 × 1024 = 1,048,576 bytes,
        // which ties the number, the unit's index and the calculation together.
        QCOMPARE(partivo::ApplyBufferSize(w.Find<TWinSpinEdit>("speMemSize").Value(),
                                          w.Find<QComboBox>("cboMemSize").currentIndex()),
                 int64_t{1048576});
        QCOMPARE(w.Find<TWinSpinEdit>("speMemSize").text(), QStringLiteral("1"));
        QCOMPARE(w.Find<QComboBox>("cboMemSize").currentText(), QStringLiteral("MB"));
        QCOMPARE(w.Find<TWinSpinEdit>("speCutCount2").Value(), int64_t{2});
        QCOMPARE(w.Find<TWinSpinEdit>("speCutSize3").Value(), int64_t{1});
        QCOMPARE(w.Find<QComboBox>("cboCutHurf").currentText(), QStringLiteral("KB"));
        QCOMPARE(w.Find<TXPRadioGroup>("rgSet3").ItemIndex(), 0);
        QCOMPARE(w.Find<TXPRadioGroup>("rgSet1").ItemIndex(), 0);
        QVERIFY(w.Find<QListWidget>("lstCutSize1List").isVisible());
        // Seven built-in lines, rows 0 to 6. Other tests count on this: the first user preset
        // stands in row 7, and a list with two presets has nine lines.
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").count(), 7);
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").currentRow(), 1);
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").currentItem()->text(),
                 QStringLiteral("1.44MB フロッピーディスク [1,457,664Byte]"));
        QCOMPARE(w.PieceSize(), int64_t{1457664});
        QVERIFY(w.Find<QCheckBox>("chkDriveSpace").isChecked());
        QCOMPARE(w.Find<QComboBox>("cboExtFormat").currentText(), QStringLiteral("000"));
        QCOMPARE(w.Find<TWinSpinEdit>("speExtInit").Value(), int64_t{0});
        QVERIFY(w.Find<QCheckBox>("chkMakeBat").isChecked());
        QVERIFY(w.Find<QCheckBox>("chkMakeCombineData").isChecked());
        QVERIFY(!w.Find<QCheckBox>("chkMakeChecksum").isChecked());
        QVERIFY(!w.Find<QCheckBox>("chkMakeScript").isChecked());
        QVERIFY(!w.Find<QCheckBox>("chkMakeRecovery").isChecked());
        QCOMPARE(w.Find<TWinSpinEdit>("speRecoveryPieces").Value(), int64_t{1});
        // The number of recovery pieces can be changed only while chkMakeRecovery is ticked, yet
        // it shows its default of 1 while disabled.
        QVERIFY(!w.Find<TWinSpinEdit>("speRecoveryPieces").isEnabled());
        QVERIFY(!w.Find<QCheckBox>("chkKeepExtension").isChecked());
        QVERIFY(w.Find<QCheckBox>("chkShowWarning").isChecked());
        QVERIFY(!w.Find<QCheckBox>("chkAfterDelete").isChecked());
        QVERIFY(!w.Find<QCheckBox>("chkAfterDeletePlus").isChecked());
        QVERIFY(!w.Find<QCheckBox>("chkUseDefaultDir").isChecked());
        QVERIFY(!w.Find<TXPGroupBox>("gbDefaultDir").isEnabled());
        QVERIFY(w.Find<QLineEdit>("txtDefaultDir").text().isEmpty());
        QVERIFY(!w.Find<QCheckBox>("chkStayOnTop").isChecked());
        QVERIFY(!w.Window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.UserCutSizes().empty());
        QVERIFY(w.OpenDialog().initialDir.isEmpty());
        QVERIFY(dialogs.Shown().isEmpty());
        // Reading defaults must leave no file behind. Only a close writes, and this window has not
        // been closed by the time of this check.
        QVERIFY(QDir(config.path()).entryList(QDir::Files).isEmpty());
    }

    // Every option changed, two presets added, closed; a new main window against the same
    // folder shows it all again. Keys the program does not write stay.
    void roundTripOfEveryOption() {
        ScopedConfigFolder config;
        // The file holds a foreign section, an unknown key and one folder that the run below never
        // changes. All three must outlive the rewrite, which shows that the file is updated in
        // place and not made anew.
        QVERIFY(config.Write(QStringLiteral("partivo.ini"),
                             IniText({"[Other]", "Colour=green", "[Execute]",
                                      "CombinePlusInitDir=/kept/", "Unknown=stays"})));
        {
            FakeDialogs dialogs;
            MainFixture w;
            QVERIFY(ShowAndWait(w.Window()));
            w.Window().move(300, 222);
            // Giving the dialog a file name is enough for its folder to be stored at close; no
            // dialog has to be run. "/data/in/movie.avi" becomes "/data/in/" in ReadInitDir, with
            // the trailing slash.
            w.OpenDialog().fileName = QStringLiteral("/data/in/movie.avi");
            w.SaveDialog().fileName = QStringLiteral("/data/out/movie.bat");
            // A preset is a name, a number and a power of 1024: {"メディア甲", 3, 2} is 3 × 1024 × 1024
            // = 3,145,728 bytes, and the second one below is 700 × 1024 = 716,800.
            w.UserCutSizes().push_back({"メディア甲", 3, 2});
            // The presets and their lines are separate, so the test adds to both in the same
            // order. Row 7 then belongs to preset 0 and row 8 to preset 1; a skipped line would
            // make a row give another preset's size.
            w.Find<QListWidget>("lstCutSize1List")
                .addItem(MainFixture::CutSizeLine(w.UserCutSizes().back()));
            w.UserCutSizes().push_back({"メディア乙", 700, 1});
            w.Find<QListWidget>("lstCutSize1List")
                .addItem(MainFixture::CutSizeLine(w.UserCutSizes().back()));
            w.Find<QListWidget>("lstCutSize1List").setCurrentRow(8);
            QCOMPARE(w.PieceSize(), int64_t{716800});
            // The table's row for the list selects the same line again.
            for (const OptionRow& row : kEveryOption) QVERIFY2(SetOption(w, row), row.control);
            // Qt hides a window when its flags are changed while it is shown. The checks on
            // visibility and place make sure that the program shows it again where it stood.
            QVERIFY(w.Window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QVERIFY(w.Window().isVisible());
            QCOMPARE(w.Window().pos(), QPoint(300, 222));
            QVERIFY(w.Find<TWinSpinEdit>("speRecoveryPieces").isEnabled());
            // The table clears chkShowWarning before it ticks the two deletion options. In the
            // opposite order their warnings would come, and this check would fail.
            QVERIFY(dialogs.Shown().isEmpty());
            // Closing writes both files. The end of the block then destroys the window and the
            // fake dialogs, so the second start below takes its values from disk.
            w.Window().close();
        }
        const QByteArray ini = config.Read(QStringLiteral("partivo.ini"));
        for (const OptionRow& row : kEveryOption) QCOMPARE(StoredOption(ini, row), Written(row));
        QCOMPARE(IniValue(ini, "Other", "Colour"), QStringLiteral("green"));
        QCOMPARE(IniValue(ini, "Execute", "Unknown"), QStringLiteral("stays"));
        // sdlCombinePlus held no file name: its folder keeps the stored value.
        QCOMPARE(IniValue(ini, "Execute", "CombinePlusInitDir"), QStringLiteral("/kept/"));
        QCOMPARE(IniValue(ini, "Execute", "ReadInitDir"), QStringLiteral("/data/in/"));
        // New keys are appended in the order the program writes them.
        const QStringList written = KeysInOrder(ini);
        // The three keys already in the file keep their places. New [Execute] keys follow them,
        // and the new [Window] section comes last, from WindowPosX on. A key added to the program,
        // or a changed order of writing, has to be entered here at its place.
        const QStringList expected = {"Colour",
                                      "CombinePlusInitDir",
                                      "Unknown",
                                      "ReadInitDir",
                                      "WriteInitDir",
                                      "MakeBat",
                                      "UseMem",
                                      "UseMemCount",
                                      "CutNCount",
                                      "CutHurfSize",
                                      "CutHurfCount",
                                      "CutNormalType",
                                      "CutNormalListIndex",
                                      "CutNormalDriveSpace",
                                      "CutHurfType",
                                      "ShowWarning",
                                      "CutAfterDelete",
                                      "CombineAfterDelete",
                                      "ExtFormat",
                                      "ExtInit",
                                      "UseDefaultDir",
                                      "DefaultDir",
                                      "MakeCombineData",
                                      "MakeChecksum",
                                      "MakeScript",
                                      "MakeRecovery",
                                      "RecoveryPieces",
                                      "KeepExtension",
                                      "EachCommandOn",
                                      "EachCommand",
                                      "EachThenDelete",
                                      "LineSplitType",
                                      "LineSplitSize",
                                      "LineSplitSizeUnit",
                                      "LineSplitLines",
                                      "LineSplitCount",
                                      "LineSplitCsv",
                                      "LineSplitHeader",
                                      "WindowPosX",
                                      "WindowPosY",
                                      "StayOnTop",
                                      "FileDialogWidth",
                                      "FileDialogHeight",
                                      "Language"};
        QCOMPARE(written, expected);
        const QByteArray sizes = config.Read(QStringLiteral("cutsize.ini"));
        // Sections are numbered from 1 while the presets in memory start at 0, so the second
        // preset is stored in [Size2].
        QCOMPARE(IniValue(sizes, "CutSize", "Count"), QStringLiteral("2"));
        QCOMPARE(IniValue(sizes, "Size2", "Name"), QStringLiteral("メディア乙"));
        QCOMPARE(IniValue(sizes, "Size2", "Size"), QStringLiteral("700"));
        QCOMPARE(IniValue(sizes, "Size2", "Power"), QStringLiteral("1"));

        FakeDialogs dialogs;
        MainFixture w;
        // Warnings were off: the stored deletion options show nothing at start.
        QVERIFY(dialogs.Shown().isEmpty());
        // Checked before and after showing, as on the first start: the stored place is used in the
        // constructor, and the show leaves it alone.
        QCOMPARE(w.Window().pos(), QPoint(300, 222));
        QVERIFY(ShowAndWait(w.Window()));
        QCOMPARE(w.Window().pos(), QPoint(300, 222));
        for (const OptionRow& row : kEveryOption) QCOMPARE(Shown(w, row), Given(row));
        QVERIFY(w.Window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.Find<TXPGroupBox>("gbDefaultDir").isEnabled());
        QVERIFY(w.Find<TWinSpinEdit>("speRecoveryPieces").isEnabled());
        // The folders taken from the two file names come back as start folders, and the join's
        // save dialog gets the "/kept/" that this program run never touched.
        QCOMPARE(w.OpenDialog().initialDir, QStringLiteral("/data/in/"));
        QCOMPARE(w.SaveDialog().initialDir, QStringLiteral("/data/out/"));
        QCOMPARE(w.CombineSaveDialog().initialDir, QStringLiteral("/kept/"));
        QCOMPARE(w.UserCutSizes().size(), size_t{2});
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").count(), 9);
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").item(7)->text(),
                 QStringLiteral("メディア甲 [3,145,728Byte]"));
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").item(8)->text(),
                 QStringLiteral("メディア乙 [716,800Byte]"));
        // Back on the list, the stored preset line gives the piece size.
        w.Find<TXPRadioGroup>("rgSet1").SetItemIndex(0);
        // The stored type was 2, so the list was not in use, yet its row 8 was kept. Choosing type
        // 0 makes it count again: 700 × 1024 = 716,800.
        QCOMPARE(w.PieceSize(), int64_t{716800});
    }

    // A stored index past the list's end selects line 0; a window far off the screen stays there.
    void storedListIndexAndPositionEdges() {
        ScopedConfigFolder config;
        // Without user presets the rows run from 0 to 6, so 7 is the first index past the end. The
        // result is row 0, not the last row and not row 1, which is the default when nothing is
        // stored.
        QVERIFY(config.Write(QStringLiteral("partivo.ini"),
                             IniText({"[Window]", "WindowPosX=-5000", "WindowPosY=90000",
                                      "[Execute]", "CutNormalListIndex=7"})));
        FakeDialogs dialogs;
        MainFixture w;
        // The place is taken as stored, with no pull back onto the screen, so a window kept on a
        // monitor that is not connected now does not lose its position.
        QCOMPARE(w.Window().pos(), QPoint(-5000, 90000));
        QVERIFY(ShowAndWait(w.Window()));
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").currentRow(), 0);
        QCOMPARE(w.PieceSize(), int64_t{1250304});
    }

    // A second window opens a step below and to the right of the first instead of exactly on
    // top of it; the stored place stays the first window's, and is free again once the first
    // window has gone.
    void aSecondWindowOpensBesideTheFirst() {
        ScopedConfigFolder config;
        QVERIFY(config.Write(QStringLiteral("partivo.ini"),
                             IniText({"[Window]", "WindowPosX=40", "WindowPosY=50"})));
        FakeDialogs dialogs;
        // Held by a pointer so that it can be destroyed before the last window is made. A plain
        // local would live to the end of the test and keep its place taken.
        auto first = std::make_unique<MainFixture>();
        QCOMPARE(first->Window().pos(), QPoint(40, 50));
        {
            MainFixture second;
            // Each window already open adds a step of 28 both ways: 40 + 28 = 68 and 50 + 28 = 78
            // for the second, and 40 + 56 = 96 and 50 + 56 = 106 for the third.
            QCOMPARE(second.Window().pos(), QPoint(68, 78));
            {
                MainFixture third;
                QCOMPARE(third.Window().pos(), QPoint(96, 106));
            }
            second.Window().move(100, 120);
            second.Window().close();
        }
        const QByteArray ini = config.Read(QStringLiteral("partivo.ini"));
        // The second window closed at 100, 120, and its own step is taken off before storing: 100
        // - 28 = 72 and 120 - 28 = 92. Storing the raw place would make the windows creep down the
        // screen from run to run.
        QCOMPARE(IniValue(ini, "Window", "WindowPosX"), QStringLiteral("72"));
        QCOMPARE(IniValue(ini, "Window", "WindowPosY"), QStringLiteral("92"));
        // The first window goes without a close(), so the place stored by the second stands, and
        // the next window opens on it with no step added.
        first.reset();
        MainFixture again;
        QCOMPARE(again.Window().pos(), QPoint(72, 92));
    }

    // Deleting presets lowers Count; the old sections stay in the file and are not read again.
    void sectionsAboveLoweredCountStay() {
        ScopedConfigFolder config;
        // Each preset has its own section. Count says how many are read, so lowering it is enough
        // to drop the last one.
        QVERIFY(config.Write(QStringLiteral("cutsize.ini"),
                             IniText({"[CutSize]", "Count=3", "[Size1]", "Name=one", "Size=1",
                                      "Power=2", "[Size2]", "Name=two", "Size=2", "Power=2",
                                      "[Size3]", "Name=three", "Size=3", "Power=2"})));
        {
            FakeDialogs dialogs;
            MainFixture w;
            QCOMPARE(w.Find<QListWidget>("lstCutSize1List").count(), 10);
            w.Find<QListWidget>("lstCutSize1List").setCurrentRow(9);
            // The answer is laid ready before the call, because the question is asked and answered
            // inside DeleteCutSizeClick.
            dialogs.ExpectQuestion(DialogKind::YesNo, DialogAnswer::Yes);
            w.DeleteCutSizeClick();
            QCOMPARE(w.Find<QListWidget>("lstCutSize1List").count(), 9);
            w.Window().close();
        }
        const QByteArray sizes = config.Read(QStringLiteral("cutsize.ini"));
        QCOMPARE(IniValue(sizes, "CutSize", "Count"), QStringLiteral("2"));
        // The third section is left with its old name. The start below must go by Count and not by
        // the sections present, or the deleted preset would come back.
        QCOMPARE(IniValue(sizes, "Size3", "Name"), QStringLiteral("three"));

        FakeDialogs dialogs;
        MainFixture w;
        QCOMPARE(w.UserCutSizes().size(), size_t{2});
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").count(), 9);
        // Seven built-in lines put the second preset in row 8, and 2 × 1024 × 1024 gives 2,097,152
        // bytes.
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").item(8)->text(),
                 QStringLiteral("two [2,097,152Byte]"));
    }

    // A Count above the sections present gives presets with the keys' defaults.
    void missingSectionGivesDefaults() {
        ScopedConfigFolder config;
        QVERIFY(config.Write(QStringLiteral("cutsize.ini"),
                             IniText({"[CutSize]", "Count=3", "[Size1]", "Name=first", "Size=10",
                                      "Power=0", "[Size3]", "Name=third", "Size=30", "Power=0"})));
        FakeDialogs dialogs;
        MainFixture w;
        QCOMPARE(w.UserCutSizes().size(), size_t{3});
        // The default name carries the preset's own number, here 2 for the absent [Size2]. The gap
        // is filled and not skipped, so "third" keeps its index 2 and its row 9.
        QCOMPARE(QString::fromStdString(w.UserCutSizes()[1].Name), QStringLiteral("ユーザー定義2"));
        QCOMPARE(w.UserCutSizes()[1].Size, int64_t{1});
        QCOMPARE(int(w.UserCutSizes()[1].Power), 1);
        // The defaults are size 1 and power 1, so 1 × 1024 = 1,024 bytes. The third preset has
        // power 0, which leaves its 30 as plain bytes.
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").item(8)->text(),
                 QStringLiteral("ユーザー定義2 [1,024Byte]"));
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").item(9)->text(),
                 QStringLiteral("third [30Byte]"));
    }

    // Japanese names are read from UTF-8 and from CP932 files alike.
    void readsNamesInEitherEncoding_data() {
        QTest::addColumn<bool>("cp932");
        QTest::newRow("utf8") << false;
        QTest::newRow("cp932") << true;
    }
    void readsNamesInEitherEncoding() {
        QFETCH(bool, cp932);
        ScopedConfigFolder config;
        // One name is in full-width letters and the other in half-width katakana. Both forms exist
        // in CP932, and neither may be turned into the other on the way in.
        const QString text = QStringLiteral(
            "[CutSize]\r\nCount=2\r\n[Size1]\r\nName=ＤＶＤ－Ｒ片面\r\nSize=4482\r\n"
            "Power=2\r\n[Size2]\r\nName=ﾌﾛｯﾋﾟｰ表\r\nSize=1\r\nPower=0\r\n");
        const QByteArray bytes = cp932 ? Cp932(text) : text.toUtf8();
        // Cp932 gives nothing when a character does not fit. Without this check a bad test text
        // would be written as an empty file, and the failure would point at the reading.
        QVERIFY(!bytes.isEmpty());
        // Makes sure that the two rows really use different bytes: they differ from the UTF-8 form
        // in the cp932 row and equal it in the utf8 row.
        QCOMPARE(bytes != text.toUtf8(), cp932);
        QVERIFY(config.Write(QStringLiteral("cutsize.ini"), bytes));
        QVERIFY(config.Write(
            QStringLiteral("partivo.ini"),
            cp932 ? Cp932(QStringLiteral("[Execute]\r\nDefaultDir=/home/利用者/保存\r\n"))
                  : QStringLiteral("[Execute]\r\nDefaultDir=/home/利用者/保存\r\n").toUtf8()));
        FakeDialogs dialogs;
        MainFixture w;
        // The size is checked with the name, as the keys after a Japanese name must still be
        // found: 4482 × 1024 × 1024 = 4,699,717,632.
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").item(7)->text(),
                 QStringLiteral("ＤＶＤ－Ｒ片面 [4,699,717,632Byte]"));
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").item(8)->text(),
                 QStringLiteral("ﾌﾛｯﾋﾟｰ表 [1Byte]"));
        QCOMPARE(w.Find<QLineEdit>("txtDefaultDir").text(), QStringLiteral("/home/利用者/保存"));
    }

    // The program writes cutsize.ini in CP932 when every name fits, else in UTF-8.
    void writesCp932WhenNamesFit_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cp932");
        // Katakana and kanji fit CP932, whereas Hangul has no place in it. A single name that does
        // not fit sends the whole file to UTF-8.
        QTest::newRow("japanese") << QStringLiteral("ブルーレイ片面") << true;
        QTest::newRow("hangul") << QStringLiteral("블루레이") << false;
    }
    void writesCp932WhenNamesFit() {
        QFETCH(QString, name);
        QFETCH(bool, cp932);
        ScopedConfigFolder config;
        {
            FakeDialogs dialogs;
            MainFixture w;
            // Only the preset is added, without its line in the list: the file is written from the
            // presets, and the list is rebuilt from the file at the next start.
            w.UserCutSizes().push_back({name.toStdString(), 25, 3});
            w.Window().close();
        }
        const QByteArray bytes = config.Read(QStringLiteral("cutsize.ini"));
        const QByteArray expectedLine = "Name=" + (cp932 ? Cp932(name) : name.toUtf8());
        QVERIFY2(bytes.contains(expectedLine + "\r\n"), bytes.constData());
        // The CP932 bytes of the katakana name are not valid UTF-8, so this check tells the two
        // encodings apart for the file as a whole, while the one above looks at the name's line.
        QCOMPARE(partivo::IsValidUtf8(bytes.toStdString()), !cp932);

        FakeDialogs dialogs;
        MainFixture w;
        // Whichever encoding was written, the next start has to read the name back unchanged. 25 ×
        // 1024 × 1024 × 1024 = 26,843,545,600 bytes.
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").item(7)->text(),
                 name + QStringLiteral(" [26,843,545,600Byte]"));
    }

    // A boolean stored as 2 reads as true and is written back as 1.
    void booleanTwoReadsTrue() {
        ScopedConfigFolder config;
        QVERIFY(config.Write(
            QStringLiteral("partivo.ini"),
            IniText({"[Window]", "StayOnTop=2", "[Execute]", "MakeBat=2", "UseDefaultDir=2"})));
        {
            FakeDialogs dialogs;
            MainFixture w;
            QVERIFY(w.Find<QCheckBox>("chkStayOnTop").isChecked());
            QVERIFY(w.Window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QVERIFY(w.Find<QCheckBox>("chkMakeBat").isChecked());
            QVERIFY(w.Find<QCheckBox>("chkUseDefaultDir").isChecked());
            QVERIFY(w.Find<TXPGroupBox>("gbDefaultDir").isEnabled());
            w.Window().close();
        }
        const QByteArray ini = config.Read(QStringLiteral("partivo.ini"));
        // Nothing was changed in this run. The close still stores the state of each box, so the
        // odd 2 becomes the plain 1.
        QCOMPARE(IniValue(ini, "Window", "StayOnTop"), QStringLiteral("1"));
        QCOMPARE(IniValue(ini, "Execute", "MakeBat"), QStringLiteral("1"));
        QCOMPARE(IniValue(ini, "Execute", "UseDefaultDir"), QStringLiteral("1"));
    }

    // Stored deletion options with warnings on: each warning once at start-up, before the
    // window is shown; with warnings off none.
    void storedDeletionWarnsAtStart_data() {
        // The text goes under [Execute] as it stands, so a row with several keys brings its own CR
        // LF between them. The last line end is added by the test.
        QTest::addColumn<QString>("execute");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("split") << QStringLiteral("CutAfterDelete=1")
                               << QStringList{kSplitDeleteWarning};
        QTest::newRow("both") << QStringLiteral("CutAfterDelete=1\r\nCombineAfterDelete=1")
                              << QStringList{kSplitDeleteWarning, kJoinDeleteWarning};
        QTest::newRow("warnings off")
            << QStringLiteral("ShowWarning=0\r\nCutAfterDelete=1\r\nCombineAfterDelete=1")
            << QStringList{};
    }
    void storedDeletionWarnsAtStart() {
        QFETCH(QString, execute);
        QFETCH(QStringList, warnings);
        ScopedConfigFolder config;
        QVERIFY(config.Write(QStringLiteral("partivo.ini"),
                             (QStringLiteral("[Execute]\r\n") + execute + "\r\n").toUtf8()));
        FakeDialogs dialogs;
        // The expected boxes are announced before the window is made, because the warnings come
        // from inside its constructor.
        for (int i = 0; i < warnings.size(); ++i) dialogs.ExpectMessage(DialogKind::Warning);
        MainFixture w;
        QVERIFY(!w.Window().isVisible());
        QCOMPARE(dialogs.Shown().size(), warnings.size());
        // The order counts: with both options stored, the split's warning comes before the join's.
        for (int i = 0; i < warnings.size(); ++i) QCOMPARE(dialogs.Shown()[i].text, warnings[i]);
        QVERIFY(ShowAndWait(w.Window()));
        // Showing the window must not bring the warnings a second time.
        QCOMPARE(dialogs.Shown().size(), warnings.size());
    }

    // Damaged or hand-edited partivo.ini: no control is ever left out of its range.
    void damagedSettingsStayInRange_data() {
        QTest::addColumn<QByteArray>("ini");
        // The part before '=' names the control and the rest is its expected text. An empty check
        // leaves the judgement to RangeProblems.
        QTest::addColumn<QString>("check");  // control=expected text, or empty
        // A number above the range ends at the limit of 1024, and zero in the next row at the
        // lower limit of 1. Neither falls back to some other number.
        QTest::newRow("memory too large") << IniText({"[Execute]", "UseMem=99999", "UseMemCount=0"})
                                          << QStringLiteral("speMemSize=1024");
        QTest::newRow("memory zero")
            << IniText({"[Execute]", "UseMem=0"}) << QStringLiteral("speMemSize=1");
        // Five choices outside their lists at once. The unit falls back to its default MB;
        // RangeProblems looks after the other four.
        QTest::newRow("units beyond the lists")
            << IniText({"[Execute]", "UseMemCount=7", "CutHurfCount=-1", "ExtFormat=6",
                        "CutNormalType=5", "CutHurfType=9"})
            << QStringLiteral("cboMemSize=MB");
        QTest::newRow("counts beyond their ranges")
            << IniText({"[Execute]", "CutNCount=1", "ExtInit=99999999999", "CutHurfSize=-7"})
            << QStringLiteral("speCutCount2=2");
        // A number with letters after it counts as no number, so the default 1 appears and not the
        // 12 in front. The value too long for 64 bits in the next row ends the same way.
        QTest::newRow("offset not a number")
            << IniText({"[Execute]", "CutHurfSize=12abc"}) << QStringLiteral("speCutSize3=1");
        QTest::newRow("offset beyond 64 bits")
            << IniText({"[Execute]", "CutHurfSize=99999999999999999999999"})
            << QStringLiteral("speCutSize3=1");
        // The prefix 0x is read as hexadecimal: 0x10 is 16, where a reader that knows decimal
        // numbers alone would give the default.
        QTest::newRow("hexadecimal")
            << IniText({"[Execute]", "ExtInit=0x10"}) << QStringLiteral("speExtInit=16");
        QTest::newRow("negative list index")
            << IniText({"[Execute]", "CutNormalListIndex=-5"}) << QString();
        // The first of the repeated keys counts, even across a repeated section: 5000 is used and
        // limited to 1024. The 3 and the 9 are in range, so either would show itself if it were
        // taken.
        QTest::newRow("repeated keys")
            << IniText({"[Execute]", "UseMem=5000", "UseMem=3", "[Execute]", "UseMem=9"})
            << QStringLiteral("speMemSize=1024");
        // A header without its closing bracket opens no section. The 7 belongs to nothing, and the
        // value 8 under the proper header is the one used.
        QTest::newRow("missing bracket")
            << IniText({"[Execute", "UseMem=7", "[Execute]", "UseMem=8"})
            << QStringLiteral("speMemSize=8");
        QByteArray binary;
        // As 37 is odd, 256 steps pass through every byte value once, and 4096 steps do so 16
        // times. The run starts 11, 48, 85 and includes zero bytes, CR and LF at odd places.
        for (int i = 0; i < 4096; ++i) binary.append(char((i * 37 + 11) & 0xFF));
        QTest::newRow("binary bytes")
            << QByteArray("[Execute]\r\nUseMem=4\r\n" + binary + "\r\nUseMemCount=\x01\x02\r\n")
            << QString();
        // The key after the 300,000 characters matters most: 2000 limited to 1024 proves that
        // reading went on past the long line, since a lost key would show the default 1.
        QTest::newRow("very long line")
            << QByteArray("[Execute]\r\nDefaultDir=" + QByteArray(300000, 'x') +
                          "\r\nUseMem=2000\r\n")
            << QStringLiteral("speMemSize=1024");
    }
    void damagedSettingsStayInRange() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, check);
        ScopedConfigFolder config;
        QVERIFY(config.Write(QStringLiteral("partivo.ini"), ini));
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        const QString problems = RangeProblems(w);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        // A further check across the controls: whatever type and size the damaged file left, the
        // piece size worked out from them must not be negative.
        QVERIFY(w.PieceSize() >= 0);
        if (!check.isEmpty()) {
            const QString name = check.section(QLatin1Char('='), 0, 0);
            const QString expected = check.section(QLatin1Char('='), 1);
            // Stays empty for a control without a branch below, and the comparison then fails. A
            // new name in the check column therefore needs its own branch here.
            QString shown;
            if (name == QLatin1String("speMemSize"))
                shown = w.Find<TWinSpinEdit>("speMemSize").text();
            if (name == QLatin1String("speCutCount2"))
                shown = w.Find<TWinSpinEdit>("speCutCount2").text();
            if (name == QLatin1String("speCutSize3"))
                shown = w.Find<TWinSpinEdit>("speCutSize3").text();
            if (name == QLatin1String("speExtInit"))
                shown = w.Find<TWinSpinEdit>("speExtInit").text();
            if (name == QLatin1String("cboMemSize"))
                shown = w.Find<QComboBox>("cboMemSize").currentText();
            QCOMPARE(shown, expected);
        }
        // The damaged text is not made worse by the next close.
        w.Window().close();
        // Only the presence of some text is asked for, because the rows differ in what the close
        // rewrites. An emptied or vanished file is what must not happen.
        QVERIFY(!config.Read(QStringLiteral("partivo.ini")).isEmpty());
    }

    // A read-only settings folder: closing writes nothing, loses nothing, shows nothing, and the
    // next start uses what was there. A read-only partivo.ini in a writable folder keeps its
    // text while cutsize.ini is still written.
    void readOnlySettings_data() {
        QTest::addColumn<bool>("folderReadOnly");
        QTest::newRow("folder") << true;
        QTest::newRow("partivo.ini only") << false;
    }
    void readOnlySettings() {
        QFETCH(bool, folderReadOnly);
        ScopedConfigFolder config;
        // "Mine" is a key the program does not know. The file is compared byte for byte later, so
        // even a harmless rewrite of it would be noticed.
        const QByteArray ini = IniText({"[Window]", "WindowPosX=40", "WindowPosY=50", "[Execute]",
                                        "UseMem=64", "UseMemCount=1", "Mine=1"});
        const QByteArray sizes =
            IniText({"[CutSize]", "Count=1", "[Size1]", "Name=old", "Size=9", "Power=0"});
        QVERIFY(config.Write(QStringLiteral("partivo.ini"), ini));
        QVERIFY(config.Write(QStringLiteral("cutsize.ini"), sizes));
        const QByteArray folder = config.path().toLocal8Bit();
        // chmod sets exactly these bits, as the process's umask does not apply to it. Each result
        // is checked, since a mode that did not take would let the test pass for the wrong reason.
        QCOMPARE(::chmod((folder + "/partivo.ini").constData(), 0444), 0);
        QCOMPARE(::chmod((folder + "/cutsize.ini").constData(), folderReadOnly ? 0444 : 0666), 0);
        // At 0555 no file can be created or renamed in the folder. In the other row the folder is
        // writable, so a new file could be put in place of the read-only partivo.ini, and the test
        // asks that this does not happen.
        QCOMPARE(::chmod(folder.constData(), folderReadOnly ? 0555 : 0777), 0);
        {
            FakeDialogs dialogs;
            MainFixture w;
            QCOMPARE(w.Window().pos(), QPoint(40, 50));
            QCOMPARE(w.Find<TWinSpinEdit>("speMemSize").Value(), int64_t{64});
            // Place, memory size and presets are all changed, so the close has something to store
            // in both files. Without a change, untouched files would prove nothing.
            w.Window().move(400, 300);
            w.Find<TWinSpinEdit>("speMemSize").SetValue(2);
            w.UserCutSizes().push_back({"new", 5, 1});
            {
                // Permission bits do not hold back root, so the modes above have an effect only
                // with an ordinary user's rights. The scope covers the close alone.
                OrdinaryUserRights ordinary;
                w.Window().close();
            }
            // A settings file that cannot be written is no reason to hold up a user who is closing
            // the window, so no box may appear.
            QVERIFY(dialogs.Shown().isEmpty());
        }
        // Write permission comes back as soon as the window has gone; without it no file in the
        // folder could be removed or replaced.
        QCOMPARE(::chmod(folder.constData(), 0700), 0);
        QCOMPARE(config.Read(QStringLiteral("partivo.ini")), ini);
        const QByteArray sizesAfter = config.Read(QStringLiteral("cutsize.ini"));
        if (folderReadOnly) {
            QCOMPARE(sizesAfter, sizes);
        } else {
            QCOMPARE(IniValue(sizesAfter, "CutSize", "Count"), QStringLiteral("2"));
            QCOMPARE(IniValue(sizesAfter, "Size2", "Name"), QStringLiteral("new"));
        }
        // Hidden files are listed too, so a temporary file left by a failed write is caught even
        // if its name starts with a dot.
        QStringList leftovers = QDir(config.path()).entryList(QDir::Files | QDir::Hidden);
        leftovers.sort();
        QCOMPARE(leftovers, (QStringList{"cutsize.ini", "partivo.ini"}));

        FakeDialogs dialogs;
        MainFixture w;
        QCOMPARE(w.Window().pos(), QPoint(40, 50));
        QCOMPARE(w.Find<TWinSpinEdit>("speMemSize").Value(), int64_t{64});
        // Seven built-in lines plus the one old preset make 8. Where cutsize.ini could be written,
        // the new preset makes 9.
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").count(), folderReadOnly ? 8 : 9);
    }

    // The settings folder and its parents are made at close when missing.
    void folderMadeAtClose() {
        ScopedConfigFolder outer;
        const QString nested = outer.filePath(QStringLiteral("a/b/partivo"));
        // Points the program at a folder three levels below the one that exists, so the close has
        // to make "a", "b" and "partivo" and not just the last.
        qputenv("PARTIVO_CONFIG_DIR", nested.toLocal8Bit());
        {
            FakeDialogs dialogs;
            MainFixture w;
            // The window is up and the folder still absent: starting makes nothing on disk, and a
            // user who only looks at a missing folder's defaults leaves no trace until the close.
            QVERIFY(!QFileInfo::exists(nested));
            w.Window().close();
        }
        QVERIFY(QFileInfo::exists(nested + QStringLiteral("/partivo.ini")));
        // The presets' file is made even though no preset exists, so both files are there after
        // the first close.
        QVERIFY(QFileInfo::exists(nested + QStringLiteral("/cutsize.ini")));
        // The variable belongs to the whole process and would outlast this test, so it is taken
        // off the nested path before outer goes.
        qputenv("PARTIVO_CONFIG_DIR", outer.path().toLocal8Bit());
    }

    // The checksum and restore-script options: read from partivo.ini, shown on the settings
    // page, taken by a split run (NAME.sha256 and NAME.sh beside the batch file, NAME.sh
    // restoring the source by itself), and written back as the page leaves them.
    void checksumAndScriptOptions_data() {
        // All four combinations are run, since the two options share one split: neither file may
        // appear because of the other's tick, and the script has to work with and without
        // checksums.
        QTest::addColumn<bool>("checksum");
        QTest::addColumn<bool>("script");
        QTest::newRow("neither") << false << false;
        QTest::newRow("checksum") << true << false;
        QTest::newRow("script") << false << true;
        QTest::newRow("both") << true << true;
    }
    void checksumAndScriptOptions() {
        QFETCH(bool, checksum);
        QFETCH(bool, script);
        ScopedConfigFolder config;
        QVERIFY(config.Write(QStringLiteral("partivo.ini"),
                             IniText({QStringLiteral("[Execute]"),
                                      QStringLiteral("MakeChecksum=%1").arg(int(checksum)),
                                      QStringLiteral("MakeScript=%1").arg(int(script))})));
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString source = work.filePath(QStringLiteral("movie.avi"));
        const int64_t floppy = partivo::testing::kFloppy;
        // Two full pieces and a last one of 1000 bytes, so that both a full and a short piece go
        // through the checksum and the script.
        const QByteArray data = PatternData(2 * floppy + 1000);
        QVERIFY(WriteBytes(source, data));
        {
            FakeDialogs dialogs;  // no box may come
            // The source is handed over at construction, which is what puts the target movie.bat
            // into EditSaveTo1 below without a file dialog.
            MainFixture w({source});
            QVERIFY(ShowAndWait(w.Window()));
            // The references point into the fixture's window, so they may be used only inside this
            // block.
            QCheckBox& checksumBox = w.Find<QCheckBox>("chkMakeChecksum");
            QCheckBox& scriptBox = w.Find<QCheckBox>("chkMakeScript");
            QWidget& settingsPage = w.Find<QWidget>("tbsSetting");
            partivo::testing::ClickTab(w, MainFixture::kPageSetting);
            QCOMPARE(w.Find<TPageControl>("pgcMain").currentIndex(),
                     int(MainFixture::kPageSetting));
            // Being found by name does not say where a box sits. This asks that it is on the
            // settings page, and the visibility checks that opening the page really shows it.
            QVERIFY(settingsPage.isAncestorOf(&checksumBox));
            QVERIFY(settingsPage.isAncestorOf(&scriptBox));
            QVERIFY(checksumBox.isVisible());
            QVERIFY(scriptBox.isVisible());
            QCOMPARE(checksumBox.text(), QStringLiteral("チェックサムファイルの作成(&K)"));
            QCOMPARE(scriptBox.text(), QStringLiteral("復元用シェルスクリプトの作成(&U)"));
            QCOMPARE(checksumBox.isChecked(), checksum);
            QCOMPARE(scriptBox.isChecked(), script);

            // A normal split into floppy-sized pieces, as the options stand.
            partivo::testing::ClickTab(w, MainFixture::kPageCutNorm);
            QCOMPARE(w.Find<QLineEdit>("EditSaveTo1").text(),
                     work.filePath(QStringLiteral("movie.bat")));
            QTest::mouseClick(&w.Find<QPushButton>("btnCut"), Qt::LeftButton);
            // The log is read as soon as the click returns, with no wait: the split runs to its
            // end inside the click.
            QCOMPARE(LogLines().last(), QStringLiteral("処理が終了しました。"));
            QVERIFY(dialogs.Shown().isEmpty());

            // Changed on the page and closed: the opposite is stored.
            partivo::testing::ClickTab(w, MainFixture::kPageSetting);
            // Both boxes are turned round, so the stored values differ from those read. A close
            // that just kept the old text of the file would fail the checks at the end.
            QTest::mouseClick(&checksumBox, Qt::LeftButton);
            QTest::mouseClick(&scriptBox, Qt::LeftButton);
            QCOMPARE(checksumBox.isChecked(), !checksum);
            QCOMPARE(scriptBox.isChecked(), !script);
            w.Window().close();
            QVERIFY(dialogs.Shown().isEmpty());
        }
        // Extension numbers start at 000 by default, so the three pieces are 000 to 002. Joined in
        // that order they must equal the source byte for byte.
        const QStringList pieces{QStringLiteral("movie.000"), QStringLiteral("movie.001"),
                                 QStringLiteral("movie.002")};
        QByteArray joined;
        for (const QString& piece : pieces) joined += ReadBytes(work.filePath(piece));
        QCOMPARE(joined, data);

        // NAME.sha256 in the form of sha256sum: every piece, then the whole source.
        const QString sums = work.filePath(QStringLiteral("movie.sha256"));
        // Checked both ways: the file has to exist when the option was on and must be absent when
        // it was off.
        QCOMPARE(QFile::exists(sums), checksum);
        if (checksum) {
            QByteArray expected;
            // Builds one line as sha256sum prints it: the hash in lower-case hex, two spaces, the
            // bare file name and LF. The names carry no folder, so the check works wherever the
            // pieces are kept together.
            const auto line = [&expected](const QByteArray& bytes, const QString& name) {
                expected += QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() +
                            "  " + name.toUtf8() + "\n";
            };
            // mid() stops at the end of the data, so the last call asks for a full piece and gets
            // the remaining 1000 bytes.
            for (int i = 0; i < pieces.size(); ++i) line(data.mid(i * floppy, floppy), pieces[i]);
            line(data, QStringLiteral("movie.avi"));
            QCOMPARE(ReadBytes(sums), expected);
        }

        // NAME.sh puts the source back together from the pieces, the checksum file checking
        // them where there is one.
        const QString restore = work.filePath(QStringLiteral("movie.sh"));
        QCOMPARE(QFile::exists(restore), script);
        if (script) {
            QVERIFY(ReadBytes(restore).startsWith("#!/bin/sh\n"));
            // With the source out of the way, the movie.avi compared below can come only from the
            // script.
            QVERIFY(QFile::rename(source, work.filePath(QStringLiteral("original.avi"))));
            QProcess shell;
            // The script is started by its bare name from the folder that holds the pieces, as a
            // user would do. Passing it to sh means that it needs no execute permission.
            shell.setWorkingDirectory(work.path());
            shell.start(QStringLiteral("sh"), {QStringLiteral("movie.sh")});
            // Gives up after 60 seconds, and also fails if sh could not be started. The script's
            // error output is shown when it ends with anything but 0.
            QVERIFY(shell.waitForFinished(60000));
            QVERIFY2(shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0,
                     shell.readAllStandardError().constData());
            QCOMPARE(ReadBytes(source), data);
        }

        const QByteArray ini = config.Read(QStringLiteral("partivo.ini"));
        // The stored values are the opposite of the row's, as the boxes were clicked after the
        // split. The new window must then show the same state.
        QCOMPARE(IniValue(ini, "Execute", "MakeChecksum"), QString::number(int(!checksum)));
        QCOMPARE(IniValue(ini, "Execute", "MakeScript"), QString::number(int(!script)));
        FakeDialogs dialogs;
        MainFixture again;
        QCOMPARE(again.Find<QCheckBox>("chkMakeChecksum").isChecked(), !checksum);
        QCOMPARE(again.Find<QCheckBox>("chkMakeScript").isChecked(), !script);
    }

    // ---- Settings page reactions ---------------------------------------------------------------

    // Ticking a deletion option warns while warnings are on; clearing it says nothing.
    void deletionWarnings_data() {
        QTest::addColumn<bool>("join");
        QTest::newRow("split") << false;
        QTest::newRow("join") << true;
    }
    void deletionWarnings() {
        QFETCH(bool, join);
        ScopedConfigFolder config;
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        w.Find<TPageControl>("pgcMain").setCurrentIndex(MainFixture::kPageSetting);
        // One body serves both options: the pointer picks the box, and the text below picks the
        // warning that belongs to it.
        QCheckBox* box =
            join ? &w.Find<QCheckBox>("chkAfterDeletePlus") : &w.Find<QCheckBox>("chkAfterDelete");
        const QString warning = join ? kJoinDeleteWarning : kSplitDeleteWarning;

        // Each box is announced before the action that causes it, because the click does not
        // return until the box has been answered.
        dialogs.ExpectMessage(DialogKind::Warning);
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->isChecked());
        QCOMPARE(dialogs.Shown().size(), 1);
        QCOMPARE(dialogs.Shown()[0].text, warning);
        // Clearing the box must add nothing, so the count stays at 1. No box is announced for this
        // click.
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!box->isChecked());
        QCOMPARE(dialogs.Shown().size(), 1);
        dialogs.ExpectMessage(DialogKind::Warning);
        // Ticking with the space bar has to warn just as the mouse does, so that keyboard users
        // are told as well.
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(box->isChecked());
        QCOMPARE(dialogs.Shown().size(), 2);

        // Warnings off: nothing at all.
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(&w.Find<QCheckBox>("chkShowWarning"), Qt::LeftButton);
        QVERIFY(!w.Find<QCheckBox>("chkShowWarning").isChecked());
        // The box was cleared two clicks earlier, so this click ticks it again. That is the step
        // that would warn if warnings were on.
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->isChecked());
        QCOMPARE(dialogs.Shown().size(), 2);
    }

    // The memory group's exit: a typed size or a picked unit warns once; the arrows alone and
    // the box's own correction of 5000 to 1024 do not.
    void memoryGroupExit_data() {
        // The action is a small language: "type N" types a size, "unit" picks a unit by key, "code
        // unit" sets one from code, and "+" joins a typed size and a pick. "arrows" and "keys"
        // step the number twice.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("warns");
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("typed") << QStringLiteral("type 256") << true << QStringLiteral("256");
        QTest::newRow("unit picked") << QStringLiteral("unit") << true << QStringLiteral("1");
        QTest::newRow("arrow buttons") << QStringLiteral("arrows") << false << QStringLiteral("3");
        QTest::newRow("arrow keys") << QStringLiteral("keys") << false << QStringLiteral("3");
        // Typing 5000 alone does not warn, since the box corrects the number to its limit by
        // itself. With a unit picked as well, the pick is reason enough.
        QTest::newRow("5000 corrected")
            << QStringLiteral("type 5000") << false << QStringLiteral("1024");
        QTest::newRow("5000 and unit")
            << QStringLiteral("type 5000+unit") << true << QStringLiteral("1024");
        QTest::newRow("unit set by code")
            << QStringLiteral("code unit") << false << QStringLiteral("1");
    }
    void memoryGroupExit() {
        QFETCH(QString, action);
        QFETCH(bool, warns);
        QFETCH(QString, shownAfter);
        ScopedConfigFolder config;
        FakeDialogs dialogs;
        MainFixture w;
        w.Window().show();
        // Focus changes reach the widgets only while the window is active, and the whole test
        // rests on entering and leaving the group.
        QVERIFY(QTest::qWaitForWindowActive(&w.Window()));
        w.Find<TPageControl>("pgcMain").setCurrentIndex(MainFixture::kPageSetting);
        FocusOn(&w.Find<TWinSpinEdit>("speMemSize"));
        QCOMPARE(QApplication::focusWidget(), &w.Find<TWinSpinEdit>("speMemSize"));

        // The first section() drops "type " and the second cuts at the plus sign: "type 5000+unit"
        // becomes "5000+unit" and then "5000".
        if (action.startsWith(QLatin1String("type")))
            TypeIntoSpin(&w.Find<TWinSpinEdit>("speMemSize"),
                         action.section(QLatin1Char(' '), 1).section(QLatin1Char('+'), 0, 0));
        if (action == QLatin1String("arrows")) {
            // Two steps from the default 1 give the 3 the row expects. They change the value
            // without marking the edit as typed in, which is why no warning follows.
            QTest::mouseClick(w.Find<TWinSpinEdit>("speMemSize").UpButton(), Qt::LeftButton);
            QTest::mouseClick(w.Find<TWinSpinEdit>("speMemSize").UpButton(), Qt::LeftButton);
        }
        if (action == QLatin1String("keys")) {
            QTest::keyClick(&w.Find<TWinSpinEdit>("speMemSize"), Qt::Key_Up);
            QTest::keyClick(&w.Find<TWinSpinEdit>("speMemSize"), Qt::Key_Up);
        }
        if (action.endsWith(QLatin1String("unit"))) {
            if (action.startsWith(QLatin1String("code"))) {
                // Setting the index from code emits no activated signal, so it does not count as a
                // user's pick, and the row expects no warning.
                w.Find<QComboBox>("cboMemSize").setCurrentIndex(0);
            } else {
                FocusOn(&w.Find<QComboBox>("cboMemSize"));
                // The default MB is entry 2, so one step up picks entry 1. The key counts as the
                // user's own pick and sets the flag read by MemUnitChanged().
                QTest::keyClick(&w.Find<QComboBox>("cboMemSize"), Qt::Key_Up);
                QCOMPARE(w.Find<QComboBox>("cboMemSize").currentIndex(), 1);
                QVERIFY(w.MemUnitChanged());
            }
        }
        // Moving from the number to its unit stays inside the group, so nothing may have been
        // shown so far. The warning belongs to the exit from the whole group.
        QCOMPARE(dialogs.Shown().size(), 0);
        if (warns) dialogs.ExpectMessage(DialogKind::Warning);
        // chkMakeBat lies outside the group, so this is the exit itself. It corrects the number,
        // warns if needed and clears both marks, in the rows without a warning too.
        FocusOn(&w.Find<QCheckBox>("chkMakeBat"));
        QCOMPARE(w.Find<TWinSpinEdit>("speMemSize").text(), shownAfter);
        QCOMPARE(dialogs.Shown().size(), warns ? 1 : 0);
        if (warns) QCOMPARE(dialogs.Shown()[0].text, kMemoryWarning);
        QVERIFY(!w.MemUnitChanged());
        QVERIFY(!w.Find<TWinSpinEdit>("speMemSize").isModified());

        // In and out again without a change: nothing more.
        FocusOn(&w.Find<TWinSpinEdit>("speMemSize"));
        FocusOn(&w.Find<QComboBox>("cboMemSize"));
        FocusOn(&w.Find<QPushButton>("btnHelp"));
        // With both marks cleared, a second visit has nothing to warn about. A mark left standing
        // would repeat the warning at every exit.
        QCOMPARE(dialogs.Shown().size(), warns ? 1 : 0);
    }

    // A change made while warnings are off is warned about at the first exit after they are on.
    void memoryChangeWhileWarningsOff() {
        ScopedConfigFolder config;
        FakeDialogs dialogs;
        MainFixture w;
        w.Window().show();
        QVERIFY(QTest::qWaitForWindowActive(&w.Window()));
        w.Find<TPageControl>("pgcMain").setCurrentIndex(MainFixture::kPageSetting);
        w.Find<QCheckBox>("chkShowWarning").setChecked(false);
        TypeIntoSpin(&w.Find<TWinSpinEdit>("speMemSize"), QStringLiteral("64"));
        FocusOn(&w.Find<QCheckBox>("chkMakeBat"));
        QVERIFY(dialogs.Shown().isEmpty());
        // With warnings off the exit leaves the mark in place, so the change is remembered instead
        // of being taken as already announced.
        QVERIFY(w.Find<TWinSpinEdit>("speMemSize").isModified());
        w.Find<QCheckBox>("chkShowWarning").setChecked(true);
        // The focus has to enter the group again before it can leave it; ticking the box alone is
        // no exit. No new number is typed, so the warning can come only from the remembered
        // change.
        FocusOn(&w.Find<TWinSpinEdit>("speMemSize"));
        dialogs.ExpectMessage(DialogKind::Warning);
        FocusOn(&w.Find<QCheckBox>("chkShowWarning"));
        QCOMPARE(dialogs.Shown().size(), 1);
        QCOMPARE(dialogs.Shown()[0].text, kMemoryWarning);
    }

    // The default folder's group follows its check box and keeps its text; the folder picker
    // fills it, and Cancel changes nothing.
    void defaultDirectory() {
        ScopedConfigFolder config;
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        w.Find<TPageControl>("pgcMain").setCurrentIndex(MainFixture::kPageSetting);
        QVERIFY(!w.Find<TXPGroupBox>("gbDefaultDir").isEnabled());
        QTest::mouseClick(&w.Find<QCheckBox>("chkUseDefaultDir"), Qt::LeftButton);
        QVERIFY(w.Find<TXPGroupBox>("gbDefaultDir").isEnabled());
        // A disabled group disables all its children in Qt, so checking the field and its button
        // shows that they really sit inside the group.
        QVERIFY(w.Find<QLineEdit>("txtDefaultDir").isEnabled());
        QVERIFY(w.Find<QPushButton>("btnDefaultDir").isEnabled());
        // The picked folder is laid ready before the click, as the picker opens and closes inside
        // it.
        dialogs.ExpectFolder(QStringLiteral("/srv/pieces"));
        QTest::mouseClick(&w.Find<QPushButton>("btnDefaultDir"), Qt::LeftButton);
        QCOMPARE(w.Find<QLineEdit>("txtDefaultDir").text(), QStringLiteral("/srv/pieces"));
        QVERIFY(partivo::testing::SaveScreenshot(&w.Window(),
                                                 QStringLiteral("main_6_tbsSetting_defaultdir")));
        // An empty optional stands for Cancel, and the folder picked before must then stay in the
        // field.
        dialogs.ExpectFolder(std::nullopt);
        QTest::mouseClick(&w.Find<QPushButton>("btnDefaultDir"), Qt::LeftButton);
        QCOMPARE(w.Find<QLineEdit>("txtDefaultDir").text(), QStringLiteral("/srv/pieces"));
        QTest::mouseClick(&w.Find<QCheckBox>("chkUseDefaultDir"), Qt::LeftButton);
        QVERIFY(!w.Find<TXPGroupBox>("gbDefaultDir").isEnabled());
        QVERIFY(!w.Find<QPushButton>("btnDefaultDir").isEnabled());
        // Switching the option off disables the field without clearing it, so ticking the box
        // again brings the same folder back.
        QCOMPARE(w.Find<QLineEdit>("txtDefaultDir").text(), QStringLiteral("/srv/pieces"));
        // Folder pickers are counted among the dialogs shown. Two clicks gave two, and ticking the
        // box opened none.
        QCOMPARE(dialogs.Shown().size(), 2);
    }

    // The command after each piece has a window of its own, opened from the page's last button:
    // its field and the deletion follow the check box, and キャンセル leaves what was there.
    // The window speaks the language it started in: a pick that would show another language says
    // that it shows from the next start; a pick of the language shown says nothing. The run is
    // in Japanese with LC_ALL=C.UTF-8, so 自動 is Japanese too.
    void languagePickSaysWhenItShows() {
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        auto& language = w.Find<QComboBox>("cboLanguage");
        QCOMPARE(language.currentIndex(), 0);
        QCOMPARE(language.count(), 3);
        QCOMPARE(language.itemText(0), QStringLiteral("自動"));
        QCOMPARE(language.itemText(2), QStringLiteral("English"));
        struct Pick {
            int index;
            // True where the picked language differs from the one on screen: English does, while
            // 自動 and the second entry both give Japanese in this run.
            bool tells;
        };
        // English stands twice, the second time after a return to the language shown, so the
        // message must come at each such pick and not just once per run.
        for (const Pick pick : {Pick{2, true}, Pick{1, false}, Pick{0, false}, Pick{2, true}}) {
            if (pick.tells) dialogs.ExpectMessage(DialogKind::Information);
            const int before = dialogs.Shown().size();
            language.setCurrentIndex(pick.index);
            // setCurrentIndex does not emit activated, the signal of a user's pick, so the test
            // sends it itself. Both are needed: the first changes the entry, the second reports it
            // as picked.
            emit language.activated(pick.index);
            QCOMPARE(dialogs.Shown().size(), before + (pick.tells ? 1 : 0));
            if (pick.tells)
                QCOMPARE(dialogs.Shown().last().text,
                         QStringLiteral("表示言語は次回の起動から変わります。"));
        }
    }

    // The window is opened twice through its button, first to cancel and then to accept. Its
    // controls exist from the start and keep their state between openings, so they are read
    // directly once it has closed.
    void eachCommandFollowsItsCheckBox() {
        ScopedConfigFolder config;
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        w.Find<TPageControl>("pgcMain").setCurrentIndex(MainFixture::kPageSetting);
        QWidget& page = w.Find<QWidget>("tbsSetting");
        QPushButton& open = w.Find<QPushButton>("btnEachCommand");
        // A button narrower than its size hint would cut off its caption. The width is passed as
        // the message, so that a failure says how much is needed.
        QVERIFY2(open.sizeHint().width() <= open.width(),
                 qPrintable(QString::number(open.sizeHint().width())));
        QVERIFY(page.rect().contains(open.geometry()));

        QDialog& window = w.Find<QDialog>("dlgEachCommand");
        QCheckBox& on = w.Find<QCheckBox>("chkEachCommand");
        QLineEdit& command = w.Find<QLineEdit>("txtEachCommand");
        QCheckBox& thenDelete = w.Find<QCheckBox>("chkEachThenDelete");
        QCOMPARE(on.text(), QStringLiteral("分割ファイルごとに実行するコマンド"));
        QVERIFY(!command.isEnabled());
        QVERIFY(!thenDelete.isEnabled());

        // キャンセル: what was typed goes.
        QTimer::singleShot(0, &window, [&] {
            QTest::mouseClick(&on, Qt::LeftButton);
            QTest::keyClicks(&command, QStringLiteral("true"));
            w.Find<QPushButton>("btnEachCancel").click();
        });
        open.click();
        // Cancelling has to put back the tick, the text and the disabled state together, as all
        // three were changed while the window was open.
        QVERIFY(!on.isChecked());
        QVERIFY(command.text().isEmpty());
        QVERIFY(!command.isEnabled());

        // OK: the command and the deletion are what the next run takes.
        QTimer::singleShot(0, &window, [&] {
            QTest::mouseClick(&on, Qt::LeftButton);
            // One tick enables both the command field and the deletion box; they were disabled
            // before, as checked at the top.
            QVERIFY(command.isEnabled());
            QVERIFY(thenDelete.isEnabled());
            QTest::keyClicks(&command, QStringLiteral("cp \"$PARTIVO_PIECE\" /media/usb/"));
            QTest::mouseClick(&thenDelete, Qt::LeftButton);
            QVERIFY(partivo::testing::SaveScreenshot(&window, QStringLiteral("dlgEachCommand")));
            w.Find<QPushButton>("btnEachOk").click();
        });
        open.click();
        QVERIFY(on.isChecked());
        QVERIFY(thenDelete.isChecked());
        QCOMPARE(command.text(), QStringLiteral("cp \"$PARTIVO_PIECE\" /media/usb/"));
        QVERIFY(partivo::testing::SaveScreenshot(&w.Window(),
                                                 QStringLiteral("main_6_tbsSetting_each")));
        QVERIFY(dialogs.Shown().isEmpty());
    }

    // Help opens index.htm beside the program, else an installed copy; with neither, a box
    // names the page that was looked for.
    void helpOpensTheDocument() {
        ScopedConfigFolder config;
        QTemporaryDir data;
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("partivo")));
        // An empty file is enough: the program only has to find the page, and the handler below
        // receives the address in place of a browser.
        QFile page(data.filePath(QStringLiteral("partivo/index.htm")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        UrlRecorder recorder;
        // Takes over every file address the program opens, so no browser starts during the test.
        // The last argument is the name of the recorder's slot.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        w.Find<TPageControl>("pgcMain").setCurrentIndex(MainFixture::kPageSetting);

        // No document anywhere: the box names the one beside the program.
        const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
        // The variable is changed after the window has been made, so the search for the document
        // has to happen at each click and not once at the start.
        qputenv("XDG_DATA_DIRS", QByteArray("/nonexistent-partivo-data"));
        dialogs.ExpectMessage(DialogKind::Error);
        QTest::mouseClick(&w.Find<QPushButton>("btnHelp"), Qt::LeftButton);
        qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
        QTest::mouseClick(&w.Find<QPushButton>("btnHelp"), Qt::LeftButton);
        // Put back before the comparisons, since a failed one leaves the test at once and later
        // tests would then run with the changed value.
        qputenv("XDG_DATA_DIRS", dataDirs);
        // The recorder is a local object, so the handler is removed while it still exists. A later
        // address would otherwise go to a destroyed object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

        // Two clicks but one address: the first click found no document and gave the box instead.
        QCOMPARE(recorder.opened.size(), 1);
        QCOMPARE(recorder.opened[0],
                 QUrl::fromLocalFile(data.filePath(QStringLiteral("partivo/index.htm"))));
        QCOMPARE(dialogs.Shown().size(), 1);
        // The folder and the file name are joined with nothing between them, so the text matches
        // only if ExecutableDirectory() ends in a slash.
        QCOMPARE(dialogs.Shown()[0].text,
                 QStringLiteral("ヘルプを表示できません。\r\n") +
                     QString::fromStdString(partivo::ExecutableDirectory()) +
                     QStringLiteral("index.htm"));
        QVERIFY(dialogs.Verify());
    }

    // The version window: its texts, emblem and size; the link's hover, and its click, which
    // opens the help document (the program has no web page of its own); Esc leaves it open,
    // Enter closes it.
    void versionWindow() {
        ScopedConfigFolder config;
        QTemporaryDir data;
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("partivo")));
        QFile page(data.filePath(QStringLiteral("partivo/index.htm")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        FakeDialogs dialogs;
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        w.Find<TPageControl>("pgcMain").setCurrentIndex(MainFixture::kPageSetting);

        // The checks made while the window is open go into this list and are compared at the end.
        // A failed QCOMPARE inside the timer's function would leave it early, with the window
        // still open and the click below still waiting.
        QStringList seen;
        // Queued before the click that opens the window, and run by the window's own event loop
        // while it is open.
        QTimer::singleShot(0, [&] {
            TfrmAbout* about = AboutWindow();
            // If the window is not the active modal one, it is closed at once so that the click
            // can return. The entry "not modal" then makes the final comparison fail.
            if (!about->isVisible() || QApplication::activeModalWidget() != about) {
                seen << QStringLiteral("not modal");
                about->accept();
                return;
            }
            seen << about->windowTitle() << FindIn<QLabel>(about, "Label1").text()
                 << FindIn<QLabel>(about, "Label2").text()
                 << FindIn<QLabel>(about, "lblVersion").text()
                 << FindIn<QLabel>(about, "lblGoHomePage").text()
                 << FindIn<QLabel>(about, "lblGoHomePage").toolTip();
            // The two centres are compared with the frames included. manhattanLength() adds the
            // distances across and down, and up to 4 pixels in all are let through.
            const QPoint centre =
                w.Window().frameGeometry().center() - about->frameGeometry().center();
            // Odd sizes round the centre by a pixel each way.
            if (centre.manhattanLength() > 4) seen << QStringLiteral("not centred");
            if (about->size() != QSize(321, 106)) seen << QStringLiteral("size");
            // A label without a picture gives a pixmap of size 0 × 0, so a missing emblem is
            // caught by the same test as one of the wrong size.
            if (FindIn<QLabel>(about, "Image1").pixmap().size() != QSize(49, 49))
                seen << QStringLiteral("no emblem");
            // Sums up the link's look as "colour underline cursor", so one string shows all that
            // the hover changes. It is taken before, during and after.
            const auto state = [about] {
                const QLabel* label = &FindIn<QLabel>(about, "lblGoHomePage");
                return QStringLiteral("%1 %2 %3")
                    .arg(label->palette().color(QPalette::WindowText).name(),
                         label->font().underline() ? QStringLiteral("underlined")
                                                   : QStringLiteral("plain"),
                         label->cursor().shape() == Qt::PointingHandCursor
                             ? QStringLiteral("hand")
                             : QStringLiteral("arrow"));
            };
            seen << state();
            // The enter and leave events are sent straight to the label, so the result does not
            // depend on where the real mouse pointer is.
            QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
            QCoreApplication::sendEvent(&FindIn<QLabel>(about, "lblGoHomePage"), &enter);
            seen << state();
            partivo::testing::SaveScreenshot(about, QStringLiteral("TfrmAbout_hover"));
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&FindIn<QLabel>(about, "lblGoHomePage"), &leave);
            seen << state();
            QTest::mouseClick(&FindIn<QLabel>(about, "lblGoHomePage"), Qt::LeftButton);
            // A QDialog closes on Esc by default, so the window has to hold the key back itself
            // for "open after Esc" to be recorded.
            QTest::keyClick(about, Qt::Key_Escape);
            seen << (about->isVisible() ? QStringLiteral("open after Esc")
                                        : QStringLiteral("closed by Esc"));
            // Return on the button closes the window, which ends its event loop and lets the click
            // below return.
            QTest::keyClick(&FindIn<QPushButton>(about, "Button1"), Qt::Key_Return);
        });
        QTest::mouseClick(&w.Find<QPushButton>("btnAbout"), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        qputenv("XDG_DATA_DIRS", dataDirs);

        // The order follows the entries made above: title, labels and tooltip, the link's three
        // states, then the Esc result. An extra entry such as "size" or "not centred" appears only
        // on a fault, and its place in the list tells which check failed.
        QCOMPARE(seen, (QStringList{"Partivoのバージョン", "Partivo", "Ver.", "1.03",
                                    "Partivo のヘルプを開く", "ブラウザでヘルプを表示",
                                    "#0000ff plain arrow", "#ff0000 underlined hand",
                                    "#0000ff plain arrow", "open after Esc"}));
        // The window is still there after closing, merely hidden, so it can be asked for its
        // state.
        QVERIFY(!AboutWindow()->isVisible());
        // A list with exactly one address: the click on the link opened the page once, and neither
        // the hover nor the keys opened anything.
        QCOMPARE(
            recorder.opened,
            QList<QUrl>{QUrl::fromLocalFile(data.filePath(QStringLiteral("partivo/index.htm")))});
        QVERIFY(dialogs.Shown().isEmpty());
    }
};

// Supplies main() for this test class. The moc output has to be included after the classes, since
// those with Q_OBJECT stand in this .cpp and not in a header; without it the program would not
// link.
PARTIVO_GUI_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
