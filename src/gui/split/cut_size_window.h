// The editor of a user split-size preset: a name, a number and a unit. The main window fills
// the fields, shows the window modally and reads the fields back after OK; the window keeps its
// last contents between uses.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TWinSpinEdit;
class TXPGroupBox;

class TfrmCutSize : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmCutSize(QWidget* parent = nullptr);

    QLabel* lblModeLabel = nullptr;
    TXPGroupBox* GroupBox2 = nullptr;
    QLineEdit* txtSizeName = nullptr;
    TXPGroupBox* GroupBox1 = nullptr;
    TWinSpinEdit* speCutSizeValue = nullptr;
    QComboBox* cboPower = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Shows the window modally, centred on owner (when there is one): true for OK, false for
    // Cancel, Esc or the close box.
    bool ShowModalOver(QWidget* owner);
};
