// A drop-down list of the mounted file systems, each with a picture of its kind and a text made
// of its mount point and, in two of the three styles, its label.
#pragma once

#include <QComboBox>
#include <QList>
#include <QString>

#include "core/io/mounts.h"

enum TShowCase { dvSimple, dvWin31, dvWin98 };
enum TTextCase { tcLowerCase, tcUpperCase };

struct TDriveInfo {
    QString MountPoint;
    partivo::MountKind Kind = partivo::MountKind::Fixed;
    QString VolumeLabel;
    QString Caption;
};

class TmDriveBox : public QComboBox {
    Q_OBJECT
  public:
    explicit TmDriveBox(QWidget* parent = nullptr);

    // Style and case take effect when the list is built (Loaded).
    TShowCase ShowCase = dvWin31;
    TTextCase TextCase = tcUpperCase;
    // Where the mount list comes from; tests point it at a fixture before Loaded().
    partivo::MountSources Sources;

    // Builds the list, fills the items and selects the file system of the current directory.
    void Loaded();

    // The mount point of the selected file system.
    QString Drive() const { return drive_; }
    QString DriveText() const { return driveText_; }
    void SetDrive(const QString& mountPoint);
    void SelectByText(const QString& text);

    const QList<TDriveInfo>& Drives() const { return drives_; }

  signals:
    // The user picked an item; Drive() already names it.
    void Change();

  private:
    void BuildDriveList();
    void FillItems();
    void UserPicked(int index);

    QList<TDriveInfo> drives_;
    QString drive_;
    QString driveText_;
};
