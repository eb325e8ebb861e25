// The version window.
#pragma once

#include <QDialog>

// Without a parent, Qt deletes no instance; its creator has to.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
};

extern TfrmAbout* frmAbout;
