// The window shown when the destination is full: change the medium or the folder and go on, or
// stop the run. Created once, shown modally by the run's host as often as the free-space test
// fails.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>

#include "core/run/host.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TXPGroupBox;

class TfrmDiskSet : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDiskSet(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    TXPGroupBox* gbSetSaveDir = nullptr;
    QLineEdit* txtSetSaveDir = nullptr;
    QPushButton* btnSetSaveDir = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblDiskSize = nullptr;
    QCheckBox* chkSameDiskSize = nullptr;  // keeps its state between showings
    TXPGroupBox* gbDetail = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblMakeFileName = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblMakeFileSize = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnStopExec = nullptr;

    // How the last showing ended.
    enum class Choice { None, Ok, Stop };
    Choice DiskSetResult = Choice::None;

    // Where the free space of a folder comes from: the run's host, so that the window shows
    // what the engine's free-space test sees.
    using FreeSpaceSource = std::function<int64_t(const std::string& path)>;

    // Fills the window from request, shows it modally and returns the user's choice.
    partivo::DiskChangeResult Execute(const partivo::DiskChangeRequest& request,
                                      FreeSpaceSource freeSpace);

    void FormShow();
    void txtSetSaveDirChange();
    void btnSetSaveDirClick();
    void btnOKClick();
    void btnStopExecClick();
    // Every attempt to close: true when the window may close.
    bool FormCloseQuery();

  public slots:
    // Esc presses the stop button.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    FreeSpaceSource freeSpace_;
};
