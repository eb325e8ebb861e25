// The window of a running split or join: log, bar and stop button.
#pragma once

#include <QDialog>

class TfrmDlgCut : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgCut(QWidget* parent = nullptr);
};

extern TfrmDlgCut* frmDlgCut;
