// The window shown when the destination is full: change the medium or the folder, or stop.
#pragma once

#include <QDialog>

class TfrmDiskSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDiskSet(QWidget* parent = nullptr);
};

extern TfrmDiskSet* frmDiskSet;
