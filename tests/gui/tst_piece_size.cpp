// Page 0's piece size: preset list, drive size, bytes and unit.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QtTest>

#include "core/io/mounts.h"
#include "core/text/byte_sizes.h"
#include "core/text/paths.h"
#include "fake_dialogs.h"
#include "gui/controls/drive_box.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "window_helpers.h"

using partivo::testing::FakeDialogs;
using partivo::testing::MainFixture;
using partivo::testing::MakeFileOfSize;

using partivo::testing::ShowAndWait;

namespace {

// The click lands 8 pixels from the left edge, on the indicator, because a radio button reacts
// only over its indicator and label, and the middle of a wide button can miss both. A failed
// QCOMPARE returns from this helper alone; the calling test runs on, already marked as failed.
void ClickMode(const MainFixture& w, int mode) {
    QRadioButton* button = w.Find<TXPRadioGroup>("rgSet1").Button(mode);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
    QCOMPARE(w.Find<TXPRadioGroup>("rgSet1").ItemIndex(), mode);
}

// visualItemRect answers in viewport coordinates, so the line must be scrolled into view first;
// otherwise the click point could lie outside the viewport.
void ClickLine(const MainFixture& w, int line) {
    QListWidget* list = &w.Find<QListWidget>("lstCutSize1List");
    list->scrollToItem(list->item(line));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(line)).center());
    QCOMPARE(list->currentRow(), line);
}

// Steps one entry per key press, which makes the combo box signal a user's choice as
// setCurrentIndex would not. unit must be an index the box has, or the loop never ends.
void PickUnit(QComboBox* box, int unit) {
    box->setFocus();
    while (box->currentIndex() != unit)
        QTest::keyClick(box, unit > box->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
}

}  // namespace

// The tests share one 3145728-byte movie, and the piece counts follow from its size: 3145728 /
// 1250304 is 2.52, so three pieces. Each test gets its own window, opened with the movie as its
// argument, and drives it by clicks and keys before reading PieceSize() and the labels.
class PieceSizeTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(MakeFileOfSize(dir_.filePath(QStringLiteral("movie.avi")), 3145728));
    }

    // The window has to be on screen before a test starts, since isVisible() is false for the
    // children of a hidden window.
    void init() {
        windows_ =
            std::make_unique<MainFixture>(QStringList{dir_.filePath(QStringLiteral("movie.avi"))});
        QVERIFY(ShowAndWait(windows_->Window()));
    }
    // Destroys the window here so that two never exist at once: the assignment in init() would
    // build the new fixture before releasing the old one.
    void cleanup() { windows_.reset(); }

    void presetLines() {
        FakeDialogs dialogs;
        const MainFixture& w = *windows_;
        ClickLine(w, 2);  // its text has no thousands separators; its size is fixed all the same
        QCOMPARE(w.PieceSize(), int64_t{226250752});
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), QStringLiteral("215.77MBで1個に分割"));
        ClickLine(w, 6);
        QCOMPARE(w.PieceSize(), int64_t{734003200});
        ClickLine(w, 0);
        QCOMPARE(w.PieceSize(), int64_t{1250304});
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), QStringLiteral("1.19MBで3個に分割"));
        // A user line counts Size × 1024^Power.
        w.UserCutSizes().push_back({"DVD", 4480, 2});
        w.Find<QListWidget>("lstCutSize1List").addItem(QStringLiteral("DVD [4,697,620,480Byte]"));
        ClickLine(w, 7);
        QCOMPARE(w.PieceSize(), int64_t{4697620480});
    }

    void listWithoutSelectionChoosesLineOne() {
        FakeDialogs dialogs;
        const MainFixture& w = *windows_;
        // Leaves list mode first, so that the later click on mode 0 is a real change of mode.
        ClickMode(w, 2);
        {
            // With the list's signals blocked, nothing connected to them hears that the selection
            // has gone. The block ends with the scope, before mode 0 is clicked.
            const QSignalBlocker blocker(&w.Find<QListWidget>("lstCutSize1List"));
            w.Find<QListWidget>("lstCutSize1List").setCurrentRow(-1);
        }
        ClickMode(w, 0);
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").currentRow(), 1);
        QCOMPARE(w.PieceSize(), int64_t{1457664});
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), QStringLiteral("1.39MBで3個に分割"));
    }

    void bytesAndUnit() {
        FakeDialogs dialogs;
        const MainFixture& w = *windows_;
        ClickMode(w, 2);
        QVERIFY(w.Find<TXPGroupBox>("gbCutSize1Byte").isVisible());
        QVERIFY(!w.Find<QListWidget>("lstCutSize1List").isVisible());
        QVERIFY(!w.Find<TXPGroupBox>("gbCutSize1Drive").isVisible());
        QCOMPARE(w.PieceSize(), int64_t{104857600});  // 100 "MB" at creation
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), QStringLiteral("100MBで1個に分割"));
        // Changing only the unit recomputes at once.
        PickUnit(&w.Find<QComboBox>("cboByte1"), 1);
        // 100 × 1024 is 102400, and 3145728 / 102400 is 30.72, hence 31 pieces.
        QCOMPARE(w.PieceSize(), int64_t{102400});
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), QStringLiteral("100KBで31個に分割"));
        // The size follows the typing.
        w.Find<TWinSpinEdit>("speCutSize1Byte").setFocus();
        // Without the selection the digits would be added to the "100" already there instead of
        // replacing it.
        w.Find<TWinSpinEdit>("speCutSize1Byte").selectAll();
        QTest::keyClicks(&w.Find<TWinSpinEdit>("speCutSize1Byte"), QStringLiteral("2147483647"));
        QCOMPARE(w.PieceSize(), int64_t{2147483647} * 1024);
        PickUnit(&w.Find<QComboBox>("cboByte1"), 3);
        // 2147483647 × 1024³, which still fits in a signed 64-bit integer.
        QCOMPARE(w.PieceSize(), int64_t{2305843008139952128});
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), QStringLiteral("2147483647GBで1個に分割"));
    }

    void listBytesListRestoresTheLine() {
        FakeDialogs dialogs;
        const MainFixture& w = *windows_;
        ClickLine(w, 3);
        QCOMPARE(w.PieceSize(), int64_t{635420672});
        ClickMode(w, 2);
        QCOMPARE(w.PieceSize(), int64_t{104857600});
        ClickMode(w, 0);
        QCOMPARE(w.Find<QListWidget>("lstCutSize1List").currentRow(), 3);
        QCOMPARE(w.PieceSize(), int64_t{635420672});
    }

    void driveSize() {
        FakeDialogs dialogs;
        const MainFixture& w = *windows_;
        ClickMode(w, 1);
        QVERIFY(w.Find<TXPGroupBox>("gbCutSize1Drive").isVisible());
        const std::string drive = w.Find<TmDriveBox>("cboSetDrive1").Drive().toStdString();
        QVERIFY(!drive.empty());
        // Free space moves while other programs write; it must be the chosen drive's all the same.
        const int64_t free = partivo::DriveFreeSpace(drive);
        // A drive that could not be read must not pass: zero against zero would satisfy the
        // tolerance below.
        QVERIFY(free > 0);
        QVERIFY(qAbs(w.PieceSize() - free) < (int64_t{256} << 20));
        // Formats the window's own figure, not free, because the two may differ by up to 256 MiB
        // and the label text must match exactly.
        const partivo::ByteSizeText shown =
            partivo::FormatByteSize(w.PieceSize(), partivo::SizePattern::TwoDecimals);
        QCOMPARE(w.Find<QLabel>("lblDriveFree1").text(), QString::fromStdString(shown.number));
        QCOMPARE(w.Find<QLabel>("lblDriveCount").text(), QString::fromStdString(shown.unit));
        // Unticking the free-space box switches to the total size at once.
        QTest::mouseClick(&w.Find<QCheckBox>("chkDriveSpace"), Qt::LeftButton);
        QVERIFY(!w.Find<QCheckBox>("chkDriveSpace").isChecked());
        QCOMPARE(w.PieceSize(), partivo::DriveTotalSize(drive));
    }

    void driveThatCannotBeRead() {
        FakeDialogs dialogs;
        const MainFixture& w = *windows_;
        // A made-up mount table whose only entry points to a missing folder. The file must be
        // closed, so that its text is on disk, and the path set before Loaded() reads it.
        const QString mountinfo = dir_.filePath(QStringLiteral("mountinfo"));
        QFile file(mountinfo);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("1 0 8:1 / /no/such/mount rw - ext4 /dev/sdz1 rw\n");
        file.close();
        w.Find<TmDriveBox>("cboSetDrive1").Sources.mountinfoPath = mountinfo.toStdString();
        w.Find<TmDriveBox>("cboSetDrive1").Loaded();
        // A count of one shows that the box lists the made-up table and none of the machine's real
        // mounts.
        QCOMPARE(w.Find<TmDriveBox>("cboSetDrive1").count(), 1);
        w.Find<TmDriveBox>("cboSetDrive1").SetDrive(QStringLiteral("/no/such/mount"));
        ClickMode(w, 1);
        QCOMPARE(w.Find<QLabel>("lblDriveFree1").text(), QStringLiteral("0.00"));
        QCOMPARE(w.Find<QLabel>("lblDriveCount").text(), QStringLiteral("B"));
        QCOMPARE(w.PieceSize(), int64_t{0});
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), QStringLiteral("処理できません"));
        QVERIFY(dialogs.Shown().isEmpty());
    }

    // A FAT file system larger than its largest file (a 32 GB stick): the labels show the drive,
    // the piece size and the information line 4 GiB less one byte, in both size modes.
    void driveOfAFatFileSystem() {
        FakeDialogs dialogs;
        const MainFixture& w = *windows_;
        const std::string folder = dir_.path().toStdString();
        // With less free space the limit would not come into play, and the piece size would simply
        // be the free space.
        if (partivo::DriveFreeSpace(folder) <= partivo::kFatLargestFile)
            QSKIP("the test folder's volume has less than 4 GiB free");
        const QString mountinfo = dir_.filePath(QStringLiteral("mountinfo"));
        QFile file(mountinfo);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Only the type "vfat" is invented; the sizes are those of the real volume holding the
        // test folder.
        file.write(("1 0 8:17 / " + folder + " rw - vfat /dev/sdb1 rw\n").c_str());
        file.close();
        TmDriveBox& drive = w.Find<TmDriveBox>("cboSetDrive1");
        drive.Sources.mountinfoPath = mountinfo.toStdString();
        drive.Loaded();
        drive.SetDrive(dir_.path());
        ClickMode(w, 1);
        QVERIFY(w.Find<QCheckBox>("chkDriveSpace").isChecked());
        QCOMPARE(w.PieceSize(), partivo::kFatLargestFile);
        QCOMPARE(w.Find<QLabel>("lblVirtual").text(), QStringLiteral("4GBで1個に分割"));
        QTest::mouseClick(&w.Find<QCheckBox>("chkDriveSpace"), Qt::LeftButton);
        // The total is at least the free space, so it exceeds the limit too and is cut to the same
        // value, while the label below keeps the full total.
        QCOMPARE(w.PieceSize(), partivo::kFatLargestFile);
        const partivo::ByteSizeText total = partivo::FormatByteSize(
            partivo::DriveTotalSize(folder), partivo::SizePattern::TwoDecimals);
        QCOMPARE(w.Find<QLabel>("lblDriveFree1").text(), QString::fromStdString(total.number));
        QVERIFY(dialogs.Shown().isEmpty());
    }

  private:
    // Declared before windows_ and so destroyed after it: the movie outlasts any window using it.
    QTemporaryDir dir_;
    std::unique_ptr<MainFixture> windows_;
};

PARTIVO_GUI_TEST_MAIN(PieceSizeTest)
#include "tst_piece_size.moc"
