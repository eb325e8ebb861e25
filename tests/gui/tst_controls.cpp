// The program's own controls: the 64-bit spin edit, the radio group and the drive box.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "gui/controls/drive_box.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "window_helpers.h"

using partivo::testing::MainFixture;
using partivo::testing::ShowAndWait;

namespace {

void Retype(TWinSpinEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

void WriteText(const QString& path, const QString& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

}  // namespace

class ControlsTest : public QObject {
    Q_OBJECT
  private slots:
    // The instances of the main window, typed into as a user types.
    void spinEditCorrectionsInTheWindow() {
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        QTest::mouseClick(w.Find<TXPRadioGroup>("rgSet1").Button(2), Qt::LeftButton);

        // Past the upper bound: the bound as soon as the last key is released.
        Retype(&w.Find<TWinSpinEdit>("speCutSize1Byte"), QStringLiteral("3000000000"));
        QCOMPARE(w.Find<TWinSpinEdit>("speCutSize1Byte").text(), QStringLiteral("2147483647"));
        QCOMPARE(w.Find<TWinSpinEdit>("speCutSize1Byte").Value(), int64_t{2147483647});

        // Emptied: MinValue 1.
        w.Find<TWinSpinEdit>("speCutSize1Byte").selectAll();
        QTest::keyClick(&w.Find<TWinSpinEdit>("speCutSize1Byte"), Qt::Key_Backspace);
        QCOMPARE(w.Find<TWinSpinEdit>("speCutSize1Byte").text(), QStringLiteral("1"));

        // A decimal separator makes the text no number: MinValue again.
        Retype(&w.Find<TWinSpinEdit>("speCutSize1Byte"), QStringLiteral("7"));
        QTest::keyClicks(&w.Find<TWinSpinEdit>("speCutSize1Byte"), QLocale().decimalPoint());
        QCOMPARE(w.Find<TWinSpinEdit>("speCutSize1Byte").text(), QStringLiteral("1"));

        // The two-part offset takes 1024 GB, far beyond 32 bits.
        Retype(&w.Find<TWinSpinEdit>("speCutSize3"), QStringLiteral("1099511627776"));
        QCOMPARE(w.Find<TWinSpinEdit>("speCutSize3").text(), QStringLiteral("1099511627776"));
        QCOMPARE(w.Find<TWinSpinEdit>("speCutSize3").Value(), int64_t{1099511627776});
        Retype(&w.Find<TWinSpinEdit>("speCutSize3"), QStringLiteral("1099511627777"));
        QCOMPARE(w.Find<TWinSpinEdit>("speCutSize3").Value(), int64_t{1099511627776});

        // The count of the equal split: below its minimum 2 on release.
        Retype(&w.Find<TWinSpinEdit>("speCutCount2"), QStringLiteral("1"));
        QCOMPARE(w.Find<TWinSpinEdit>("speCutCount2").text(), QStringLiteral("2"));
    }

    void typingFilterAndEditorEnabled() {
        TWinSpinEdit box;
        box.MinValue = 0;
        box.MaxValue = 1000;
        QVERIFY(ShowAndWait(box));
        Retype(&box, QStringLiteral("12a3"));
        QCOMPARE(box.text(), QStringLiteral("123"));  // the letter was dropped
        QVERIFY(box.isModified());
        QVERIFY(box.AcceptsChar(QLatin1Char('-')));
        QVERIFY(box.AcceptsChar(QLatin1Char('+')));
        QVERIFY(box.AcceptsChar(QChar(8)));
        QVERIFY(!box.AcceptsChar(QChar(13)));
        QVERIFY(!box.AcceptsChar(QLatin1Char(' ')));

        // Without the editor only control characters other than Backspace pass; paste and cut
        // do nothing.
        box.EditorEnabled = false;
        QVERIFY(!box.AcceptsChar(QLatin1Char('5')));
        QVERIFY(!box.AcceptsChar(QChar(8)));
        QVERIFY(box.AcceptsChar(QChar(3)));
        box.setCursorPosition(3);
        QTest::keyClick(&box, Qt::Key_5);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.text(), QStringLiteral("123"));
        QApplication::clipboard()->setText(QStringLiteral("9"));
        box.selectAll();
        QTest::keySequence(&box, QKeySequence::Paste);
        QTest::keySequence(&box, QKeySequence::Cut);
        QCOMPARE(box.text(), QStringLiteral("123"));
        // The arrows still step.
        QTest::keyClick(&box, Qt::Key_Up);
        QCOMPARE(box.text(), QStringLiteral("124"));

        // With the editor, a paste (no key release of a character) stays uncorrected until the
        // focus leaves; reading the value meanwhile gives the number.
        box.EditorEnabled = true;
        QApplication::clipboard()->setText(QStringLiteral("5000"));
        box.selectAll();
        box.paste();
        QCOMPARE(box.text(), QStringLiteral("5000"));
        QCOMPARE(box.Value(), int64_t{5000});
        QLineEdit other;
        other.show();
        other.setFocus();
        box.clearFocus();
        QCOMPARE(box.text(), QStringLiteral("1000"));
    }

    void stepsAndModifiedFlag() {
        TWinSpinEdit box;
        box.MinValue = 1;
        box.MaxValue = 1024;
        box.SetValue(1024);
        QVERIFY(ShowAndWait(box));
        QSignalSpy changes(&box, &TWinSpinEdit::Change);
        QTest::mouseClick(box.UpButton(), Qt::LeftButton);
        QCOMPARE(box.Value(), int64_t{1024});  // stays at MaxValue
        box.SetValue(1);
        QTest::mouseClick(box.DownButton(), Qt::LeftButton);
        QCOMPARE(box.Value(), int64_t{1});  // stays at MinValue
        QTest::mouseClick(box.UpButton(), Qt::LeftButton);
        QCOMPARE(box.Value(), int64_t{2});
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(box.Value(), int64_t{1});
        QVERIFY(changes.count() >= 3);
        QVERIFY(!box.isModified());  // steps are text set by code
        box.setCursorPosition(1);
        QTest::keyClicks(&box, QStringLiteral("5"));
        QVERIFY(box.isModified());
        QTest::mouseClick(box.UpButton(), Qt::LeftButton);
        QCOMPARE(box.text(), QStringLiteral("16"));
        QVERIFY(!box.isModified());

        // A read-only box beeps and keeps its value.
        box.setReadOnly(true);
        QTest::mouseClick(box.UpButton(), Qt::LeftButton);
        QCOMPARE(box.text(), QStringLiteral("16"));
    }

    void equalBoundsMeanNoBounds() {
        TWinSpinEdit box;  // both bounds 0 after construction
        QCOMPARE(box.text(), QStringLiteral("0"));
        box.SetValue(-9223372036854775807LL - 1);
        QCOMPARE(box.Value(), INT64_MIN);
        box.UpDownClick(1);  // no wrap-around below the 64-bit range
        QCOMPARE(box.Value(), INT64_MIN);
        box.SetValue(INT64_MAX);
        box.UpDownClick(0);
        QCOMPARE(box.Value(), INT64_MAX);
        box.setText(QStringLiteral("9223372036854775808"));  // past 64 bits: no number
        QCOMPARE(box.Value(), int64_t{0});
        QCOMPARE(box.text(), QStringLiteral("0"));
    }

    void radioGroupItemIndex() {
        TXPRadioGroup group(QStringLiteral("分割サイズ"),
                            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        group.resize(150, 70);
        QVERIFY(ShowAndWait(group));
        QSignalSpy clicks(&group, &TXPRadioGroup::Click);
        QCOMPARE(group.ItemIndex(), -1);
        group.SetItemIndex(7);  // brought into range
        QCOMPARE(group.ItemIndex(), 2);
        QVERIFY(group.Button(2)->isChecked());
        QCOMPARE(clicks.count(), 1);
        group.SetItemIndex(2);  // unchanged: no click
        QCOMPARE(clicks.count(), 1);
        // A radio button reacts to clicks on its circle and caption only.
        QTest::mouseClick(group.Button(0), Qt::LeftButton, Qt::NoModifier,
                          QPoint(8, group.Button(0)->height() / 2));
        QCOMPARE(group.ItemIndex(), 0);
        QCOMPARE(clicks.count(), 2);
        group.SetItemIndex(-5);
        QCOMPARE(group.ItemIndex(), -1);
        for (int i = 0; i < 3; ++i) QVERIFY(!group.Button(i)->isChecked());
        QCOMPARE(clicks.count(), 3);
    }

    void driveBoxListsRootFirst() {
        TmDriveBox box;
        box.ShowCase = dvSimple;
        box.Loaded();
        QVERIFY(box.count() >= 1);
        QCOMPARE(box.itemText(0), QStringLiteral("(/)"));
        QCOMPARE(box.Drives().first().MountPoint, QStringLiteral("/"));
        QVERIFY(!box.itemIcon(0).isNull());
        QVERIFY(box.currentIndex() >= 0);
        QVERIFY(!box.Drive().isEmpty());
        QVERIFY(QDir::currentPath().startsWith(box.Drive()));
    }

    void driveBoxKindsStylesAndUserPicks() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("cd")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("net")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("labels")));
        const QString mountinfo = dir.filePath(QStringLiteral("mountinfo"));
        WriteText(mountinfo, QStringLiteral("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                            "2 1 0:4 / /proc rw - proc proc rw\n"
                                            "3 1 11:0 / %1 ro - iso9660 /dev/sr0 ro\n"
                                            "4 1 0:40 / %2 rw - cifs //Server/Share rw\n"
                                            "5 1 8:33 / /media/usb rw - vfat /dev/sdc1 rw\n")
                                 .arg(dir.filePath(QStringLiteral("cd")),
                                      dir.filePath(QStringLiteral("net"))));
        const auto load = [&](TmDriveBox& box, TShowCase show, TTextCase textCase) {
            box.Sources.mountinfoPath = mountinfo.toStdString();
            box.Sources.labelDirectory = dir.filePath(QStringLiteral("labels")).toStdString();
            box.Sources.blockDeviceDirectory =
                dir.filePath(QStringLiteral("no-sysfs")).toStdString();
            box.ShowCase = show;
            box.TextCase = textCase;
            box.Loaded();
        };
        const QString cd = dir.filePath(QStringLiteral("cd"));
        const QString net = dir.filePath(QStringLiteral("net"));
        // "/" first, then by path; proc left out. dir lies under /tmp, so /media sorts first.
        TmDriveBox win98;
        load(win98, dvWin98, tcLowerCase);
        QStringList points;
        QList<int> kinds;
        for (const TDriveInfo& info : win98.Drives()) {
            points << info.MountPoint;
            kinds << static_cast<int>(info.Kind);
        }
        QCOMPARE(points, (QStringList{"/", "/media/usb", cd, net}));
        QCOMPARE(kinds, (QList<int>{1, 0, 2, 3}));
        // Labels change case, mount paths never do.
        QCOMPARE(win98.itemText(3), QStringLiteral("//server/share(") + net + QLatin1Char(')'));
        QCOMPARE(win98.itemText(2), QStringLiteral("cd-rom(") + cd + QLatin1Char(')'));
        QCOMPARE(win98.itemText(1), QStringLiteral("ﾘﾑｰﾊﾞﾌﾞﾙ(/media/usb)"));

        TmDriveBox win31;
        load(win31, dvWin31, tcUpperCase);
        QCOMPARE(win31.itemText(3),
                 QStringLiteral("(") + net + QStringLiteral(")[//SERVER/SHARE]"));
        // The current directory's fixed disk shows its label; the others none.
        QCOMPARE(win31.itemText(0), QStringLiteral("(/)[ﾛｰｶﾙﾃﾞｨｽｸ]"));

        TmDriveBox simple;
        load(simple, dvSimple, tcUpperCase);
        QCOMPARE(simple.itemText(2), QStringLiteral("(") + cd + QLatin1Char(')'));
        QCOMPARE(simple.Drive(), QStringLiteral("/"));  // the tests run under "/"
        QCOMPARE(simple.currentIndex(), 0);

        // Selecting by code raises nothing; a pick of the user raises Change once, with Drive
        // already set.
        QVERIFY(ShowAndWait(simple));
        QSignalSpy changes(&simple, &TmDriveBox::Change);
        simple.SetDrive(cd);
        QCOMPARE(simple.currentIndex(), 2);
        simple.SelectByText(QStringLiteral("(/media/usb)"));
        QCOMPARE(simple.currentIndex(), 1);
        QCOMPARE(changes.count(), 0);
        QString driveInHandler;
        connect(&simple, &TmDriveBox::Change, this, [&] { driveInHandler = simple.Drive(); });
        simple.setFocus();
        QTest::keyClick(&simple, Qt::Key_Down);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(driveInHandler, cd);
        QCOMPARE(simple.DriveText(), QStringLiteral("(") + cd + QLatin1Char(')'));
    }
};

PARTIVO_GUI_TEST_MAIN(ControlsTest)
#include "tst_controls.moc"
