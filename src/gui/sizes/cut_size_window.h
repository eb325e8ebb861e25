// The editor of a user split-size preset.
#pragma once

#include <QDialog>

class TfrmCutSize : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCutSize(QWidget* parent = nullptr);
};

extern TfrmCutSize* frmCutSize;
