/*
 * Titles the disk-change dialog and defines its shared pointer, null at start.
 */
#include "split/disk_change_window.h"

TfrmDiskSet* frmDiskSet = nullptr;

TfrmDiskSet::TfrmDiskSet(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Partivo ディスクの変更"));
}
