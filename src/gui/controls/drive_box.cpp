/*
 * Turns the mounted file systems into combo box items, each with an icon and a styled caption.
 * Loaded builds the entries, makes the items from them and then selects one; later the selection
 * moves through SetDrive, SelectByText or a pick by the user. Item i stands for drives_[i], so the
 * items must keep the order of that list.
 */
#include "gui/controls/drive_box.h"

#include <QApplication>
#include <QDir>
#include <QStyle>

#include "gui/common/ui_text.h"

using partivo::gui::QTr;

namespace {

// The label a file system shows when it has none of its own.
QString DefaultLabel(partivo::MountKind kind) {
    switch (kind) {
        case partivo::MountKind::Removable:
            return QTr("ﾘﾑｰﾊﾞﾌﾞﾙ");
        case partivo::MountKind::CdRom:
            return QStringLiteral("CD-ROM");
        case partivo::MountKind::Fixed:
        case partivo::MountKind::Network:
            break;
    }
    // Fixed disks and network shares both end up with this label.
    return QTr("ﾛｰｶﾙﾃﾞｨｽｸ");
}

// Network shares have no picture of their own in the list and take the CD's.
QIcon KindIcon(partivo::MountKind kind) {
    QStyle* style = QApplication::style();
    switch (kind) {
        case partivo::MountKind::Removable:
            return style->standardIcon(QStyle::SP_DriveFDIcon);
        case partivo::MountKind::Fixed:
            return style->standardIcon(QStyle::SP_DriveHDIcon);
        case partivo::MountKind::CdRom:
        case partivo::MountKind::Network:
            break;
    }
    return style->standardIcon(QStyle::SP_DriveCDIcon);
}

}  // namespace

TmDriveBox::TmDriveBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setIconSize(QSize(16, 16));
    // Qt emits activated for the user's choice but not for setCurrentIndex, so SetDrive and
    // SelectByText move the selection without emitting Change.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &TmDriveBox::UserPicked);
}

// The order matters: BuildDriveList sets drive_, which FillItems needs to find driveText_, and
// both selecting calls need the items. SelectByText only has work left when SetDrive matched
// nothing; it then selects the first entry, whose caption FillItems chose.
void TmDriveBox::Loaded() {
    BuildDriveList();
    FillItems();
    SetDrive(drive_);
    SelectByText(driveText_);
}

void TmDriveBox::BuildDriveList() {
    drives_.clear();
    const std::vector<partivo::MountEntry> mounts = partivo::ListMounts(Sources);
    const int current = partivo::MountIndexOfPath(mounts, QDir::currentPath().toStdString());
    for (size_t i = 0; i < mounts.size(); ++i) {
        const partivo::MountEntry& mount = mounts[i];
        TDriveInfo info;
        info.MountPoint = QString::fromStdString(mount.mountPoint);
        info.Kind = mount.kind;
        info.VolumeLabel = QString::fromStdString(mount.label);
        if (info.VolumeLabel.isEmpty()) info.VolumeLabel = DefaultLabel(info.Kind);
        // The older style names only the current directory's fixed disk.
        if (ShowCase == dvWin31 && info.Kind == partivo::MountKind::Fixed &&
            static_cast<int>(i) != current)
            info.VolumeLabel = QStringLiteral(" ");
        // Case changes the label only: mount paths are case-sensitive.
        QString label = info.VolumeLabel;
        label = TextCase == tcUpperCase ? label.toUpper() : label.toLower();
        const QString point = QLatin1Char('(') + info.MountPoint + QLatin1Char(')');
        // With mount point /, label Root and upper case, the styles give "(/)", "(/)[ROOT]" and
        // "ROOT(/)". Under dvWin31 a fixed disk at /data that is not the current one gives
        // "(/data)[ ]".
        switch (ShowCase) {
            case dvSimple:
                info.Caption = point;
                break;
            case dvWin31:
                info.Caption = point + QLatin1Char('[') + label + QLatin1Char(']');
                break;
            case dvWin98:
                info.Caption = label + point;
                break;
        }
        drives_.append(info);
    }
    // Each mount added one entry in order, so an index into mounts also fits drives_. A negative
    // index leaves no drive chosen.
    drive_ = current >= 0 ? drives_[current].MountPoint : QString();
}

void TmDriveBox::FillItems() {
    clear();
    for (const TDriveInfo& info : drives_) addItem(KindIcon(info.Kind), info.Caption);
    // Adding to an empty box selects the first item; the selection is made below, by SetDrive.
    setCurrentIndex(-1);
    // Stays 0 when no entry matches drive_, so the text falls back to the first caption.
    int k = 0;
    for (int i = 0; i < drives_.size(); ++i) {
        if (drives_[i].MountPoint == drive_) {
            k = i;
            break;
        }
    }
    driveText_ = drives_.isEmpty() ? QString() : drives_[k].Caption;
}

void TmDriveBox::SetDrive(const QString& mountPoint) {
    // The index test is needed after FillItems: drive_ already equals mountPoint then, but no item
    // is selected yet. An unknown mount point changes nothing.
    if (currentIndex() >= 0 && mountPoint == drive_) return;
    for (int i = 0; i < drives_.size(); ++i) {
        if (drives_[i].MountPoint == mountPoint) {
            setCurrentIndex(i);
            drive_ = mountPoint;
            driveText_ = drives_[i].Caption;
            return;
        }
    }
}

void TmDriveBox::SelectByText(const QString& text) {
    if (currentIndex() >= 0 && driveText_ == text) return;
    const int i = findText(text, Qt::MatchExactly);
    if (i < 0) return;
    setCurrentIndex(i);
    driveText_ = text;
}

void TmDriveBox::UserPicked(int index) {
    if (index < 0 || index >= drives_.size()) return;
    driveText_ = itemText(index);
    drive_ = drives_[index].MountPoint;
    emit Change();
}
