// Page 0's piece size: preset list, drive size, bytes and unit.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QtTest>

#include "core/text/paths.h"
#include "core/text/sizes.h"
#include "fake_dialogs.h"
#include "gui/app/application.h"
#include "gui/app/main_window.h"
#include "gui/controls/drive_box.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"
#include "gui_test_main.h"
#include "window_helpers.h"

using partivo::testing::FakeDialogs;
using partivo::testing::MakeFileOfSize;

using partivo::testing::ShowAndWait;

namespace {

void ClickMode(TfrmMain& w, int mode) {
    QRadioButton* button = w.rgSet1->Button(mode);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
    QCOMPARE(w.rgSet1->ItemIndex(), mode);
}

void ClickLine(TfrmMain& w, int line) {
    QListWidget* list = w.lstCutSize1List;
    list->scrollToItem(list->item(line));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(line)).center());
    QCOMPARE(list->currentRow(), line);
}

void PickUnit(QComboBox* box, int unit) {
    box->setFocus();
    while (box->currentIndex() != unit)
        QTest::keyClick(box, unit > box->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
}

}  // namespace

class PieceSizeTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(MakeFileOfSize(dir_.filePath(QStringLiteral("movie.avi")), 3145728));
    }

    void init() {
        windows_ = std::make_unique<partivo::gui::ApplicationWindows>(
            QStringList{dir_.filePath(QStringLiteral("movie.avi"))});
        QVERIFY(ShowAndWait(windows_->Main()));
    }
    void cleanup() { windows_.reset(); }

    void presetLines() {
        FakeDialogs dialogs;
        TfrmMain& w = windows_->Main();
        ClickLine(w, 2);  // its text has no thousands separators; its size is fixed all the same
        QCOMPARE(w.PieceSize, int64_t{226250752});
        QCOMPARE(w.lblVirtual->text(), QStringLiteral("215.77MBで1個に分割"));
        ClickLine(w, 6);
        QCOMPARE(w.PieceSize, int64_t{734003200});
        ClickLine(w, 0);
        QCOMPARE(w.PieceSize, int64_t{1250304});
        QCOMPARE(w.lblVirtual->text(), QStringLiteral("1.19MBで3個に分割"));
        // A user line counts Size × 1024^Power.
        w.UserCutSizes.push_back({"DVD", 4480, 2});
        w.lstCutSize1List->addItem(QStringLiteral("DVD [4,697,620,480Byte]"));
        ClickLine(w, 7);
        QCOMPARE(w.PieceSize, int64_t{4697620480});
    }

    void listWithoutSelectionChoosesLineOne() {
        FakeDialogs dialogs;
        TfrmMain& w = windows_->Main();
        ClickMode(w, 2);
        {
            const QSignalBlocker blocker(w.lstCutSize1List);
            w.lstCutSize1List->setCurrentRow(-1);
        }
        ClickMode(w, 0);
        QCOMPARE(w.lstCutSize1List->currentRow(), 1);
        QCOMPARE(w.PieceSize, int64_t{1457664});
        QCOMPARE(w.lblVirtual->text(), QStringLiteral("1.39MBで3個に分割"));
    }

    void bytesAndUnit() {
        FakeDialogs dialogs;
        TfrmMain& w = windows_->Main();
        ClickMode(w, 2);
        QVERIFY(w.gbCutSize1Byte->isVisible());
        QVERIFY(!w.lstCutSize1List->isVisible());
        QVERIFY(!w.gbCutSize1Drive->isVisible());
        QCOMPARE(w.PieceSize, int64_t{104857600});  // 100 "MB" at creation
        QCOMPARE(w.lblVirtual->text(), QStringLiteral("100MBで1個に分割"));
        // Changing only the unit recomputes at once.
        PickUnit(w.cboByte1, 1);
        QCOMPARE(w.PieceSize, int64_t{102400});
        QCOMPARE(w.lblVirtual->text(), QStringLiteral("100KBで31個に分割"));
        // The size follows the typing.
        w.speCutSize1Byte->setFocus();
        w.speCutSize1Byte->selectAll();
        QTest::keyClicks(w.speCutSize1Byte, QStringLiteral("2147483647"));
        QCOMPARE(w.PieceSize, int64_t{2147483647} * 1024);
        PickUnit(w.cboByte1, 3);
        QCOMPARE(w.PieceSize, int64_t{2305843008139952128});
        QCOMPARE(w.lblVirtual->text(), QStringLiteral("2147483647GBで1個に分割"));
    }

    void listBytesListRestoresTheLine() {
        FakeDialogs dialogs;
        TfrmMain& w = windows_->Main();
        ClickLine(w, 3);
        QCOMPARE(w.PieceSize, int64_t{635420672});
        ClickMode(w, 2);
        QCOMPARE(w.PieceSize, int64_t{104857600});
        ClickMode(w, 0);
        QCOMPARE(w.lstCutSize1List->currentRow(), 3);
        QCOMPARE(w.PieceSize, int64_t{635420672});
    }

    void driveSize() {
        FakeDialogs dialogs;
        TfrmMain& w = windows_->Main();
        ClickMode(w, 1);
        QVERIFY(w.gbCutSize1Drive->isVisible());
        const std::string drive = w.cboSetDrive1->Drive().toStdString();
        QVERIFY(!drive.empty());
        // Free space moves while other programs write; it must be the chosen drive's all the same.
        const int64_t free = partivo::DriveFreeSpace(drive);
        QVERIFY(free > 0);
        QVERIFY(qAbs(w.PieceSize - free) < (int64_t{256} << 20));
        const partivo::ByteSizeText shown =
            partivo::FormatByteSize(w.PieceSize, partivo::SizePattern::TwoDecimals);
        QCOMPARE(w.lblDriveFree1->text(), QString::fromStdString(shown.number));
        QCOMPARE(w.lblDriveCount->text(), QString::fromStdString(shown.unit));
        // Unticking the free-space box switches to the total size at once.
        QTest::mouseClick(w.chkDriveSpace, Qt::LeftButton);
        QVERIFY(!w.chkDriveSpace->isChecked());
        QCOMPARE(w.PieceSize, partivo::DriveTotalSize(drive));
    }

    void driveThatCannotBeRead() {
        FakeDialogs dialogs;
        TfrmMain& w = windows_->Main();
        const QString mountinfo = dir_.filePath(QStringLiteral("mountinfo"));
        QFile file(mountinfo);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("1 0 8:1 / /no/such/mount rw - ext4 /dev/sdz1 rw\n");
        file.close();
        w.cboSetDrive1->Sources.mountinfoPath = mountinfo.toStdString();
        w.cboSetDrive1->Loaded();
        QCOMPARE(w.cboSetDrive1->count(), 1);
        w.cboSetDrive1->SetDrive(QStringLiteral("/no/such/mount"));
        ClickMode(w, 1);
        QCOMPARE(w.lblDriveFree1->text(), QStringLiteral("0.00"));
        QCOMPARE(w.lblDriveCount->text(), QStringLiteral("B"));
        QCOMPARE(w.PieceSize, int64_t{0});
        QCOMPARE(w.lblVirtual->text(), QStringLiteral("処理できません"));
        QVERIFY(dialogs.Shown().isEmpty());
    }

  private:
    QTemporaryDir dir_;
    std::unique_ptr<partivo::gui::ApplicationWindows> windows_;
};

PARTIVO_GUI_TEST_MAIN(PieceSizeTest)
#include "tst_piece_size.moc"
