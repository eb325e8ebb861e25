// The settings page: the options that the engines read when they run, the default folder, the
// pieces' extension, the memory of a run, help and version.
#pragma once

#include <cstdint>
#include <string>

#include <QString>

#include "gui/controls/themed_containers.h"

class QCheckBox;
class QDialog;
class QLineEdit;
class QComboBox;
class TWinSpinEdit;
class TfrmAbout;

namespace partivo::gui {

// What a run takes from the settings page, read at the moment it starts.
struct RunOptions {
    std::string ExtFormat;
    int32_t ExtInit = 0;
    bool KeepExtension = false;
    int64_t BufferSize = 0;
    bool deleteSourceAfterSplit = false;
    bool writeRestoreBatch = true;
    bool writeChecksumFile = false;
    bool writeRestoreScript = false;
    int recoveryPieces = 0;  // 0: no recovery data
    bool deleteInputsAfterJoin = false;
    bool writeCombineData = true;
    bool useDefaultFolder = false;
    std::string defaultFolder;
    // The command after each piece: empty when it is off.
    std::string eachCommand;
    bool eachThenDelete = false;
};

class SettingsPage : public TXPTabSheet {
    Q_OBJECT
  public:
    SettingsPage();
    ~SettingsPage() override;

    RunOptions Options() const;
    // Where a new source's batch goes: the default folder when the user chose one that is there,
    // else nothing (beside the source).
    std::string DefaultFolderForNewSource() const;
    bool StayOnTop() const;
    // A unit picked by the user since the last memory warning.
    bool MemoryUnitChanged() const { return memUnitChanged_; }

    // The version window of the program; without one the page makes its own at first use.
    void UseAboutWindow(TfrmAbout* about) { about_ = about; }

  signals:
    void StayOnTopChanged();

  private:
    void SplitDeleteClicked();
    void JoinDeleteClicked();
    void MemoryGroupLeft();
    void FocusChanged(QWidget* old, QWidget* now);
    void ChooseDefaultFolder();
    void ShowHelp();
    void ShowAbout();
    void MakeEachCommandWindow();
    void ShowEachCommand();
    void LanguagePicked(int index);

    QCheckBox* makeBat_;
    QCheckBox* stayOnTop_;
    QCheckBox* splitDelete_;
    QCheckBox* showWarning_;
    QCheckBox* joinDelete_;
    QCheckBox* makeCombineData_;
    QCheckBox* makeChecksum_;  // NAME.sha256 beside the batch path
    QCheckBox* makeScript_;    // NAME.sh, the restore script for Linux and macOS
    QCheckBox* makeRecovery_;  // NAME.par2, the recovery data
    TWinSpinEdit* recoveryPieces_;
    QCheckBox* useDefaultDir_;
    QWidget* defaultDirGroup_;
    QLineEdit* defaultDir_;
    QComboBox* extFormat_;
    TWinSpinEdit* extInit_;
    QCheckBox* keepExtension_;  // movie.avi.001
    QComboBox* language_;       // 自動, 日本語, English (UiLanguage)
    QDialog* eachWindow_;       // the command after each piece, with its two options
    QCheckBox* eachCommandOn_;  // a command after each finished piece
    QLineEdit* eachCommand_;
    QCheckBox* eachThenDelete_;  // the piece goes once its command exited 0
    QWidget* memoryGroup_;
    TWinSpinEdit* memSize_;
    QComboBox* memUnit_;

    bool memUnitChanged_ = false;
    // The focus was last inside the memory group, so leaving it runs MemoryGroupLeft.
    bool memGroupFocused_ = false;
    TfrmAbout* about_ = nullptr;
};

}  // namespace partivo::gui
