// The main window: six pages of tasks and settings, the source and destination fields that all
// split pages share, the information line and the Execute button.
//
// The class is one, its methods live by subsystem:
//   app/main_window.cpp           shell: window, bottom strip, start-up, cascade, browse, dispatch
//   app/main_window_pages.cpp     the fields and options of the three split pages
//   app/main_window_forecast.cpp  information line, input errors, pages 1 and 2 forecasts
//   app/main_window_settings.cpp  settings page, LoadSettings/SaveSettings, ApplyStayOnTop
//   sizes/main_window_sizes.cpp   piece-size selection of page 0
//   split/main_window_split.cpp   the split engines' entries
//   join/main_window_join.cpp     join page and its list
//   join/main_window_restore.cpp  special restore page
// Members of a subsystem go into its section below.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QMainWindow>
#include <QStringList>

#include "core/app/forecast.h"
#include "core/join/join_list.h"
#include "core/run/host.h"
#include "core/sizes/cut_sizes.h"
#include "gui/app/dialogs.h"
#include "gui/split/run_owner.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TDropDst;
class TPageControl;
class TWinSpinEdit;
class TfrmAbout;
class TfrmCutSize;
class TXPGroupBox;
class TXPRadioGroup;
class TXPTabSheet;
class TmDriveBox;

class TfrmMain : public QMainWindow, public partivo::gui::RunOwner {
    Q_OBJECT
  public:
    // arguments: the command line without the program's name.
    explicit TfrmMain(const QStringList& arguments = QStringList(), QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Page indexes: what the dispatch and LastTaskPage use.
    enum Page {
        kPageCutNorm = 0,
        kPageCutN,
        kPageCutHurf,
        kPageJoinNorm,
        kPageJoinPlus,
        kPageSetting
    };

    // ---- Shell ----------------------------------------------------------------------------
    TPageControl* pgcMain = nullptr;
    TXPTabSheet* tbsCutNorm = nullptr;
    TXPTabSheet* tbsCutN = nullptr;
    TXPTabSheet* tbsCutHurf = nullptr;
    TXPTabSheet* tbsJoinNorm = nullptr;
    TXPTabSheet* tbsJoinPlus = nullptr;
    TXPTabSheet* tbsSetting = nullptr;
    QLabel* lblOutPut = nullptr;
    QLabel* lblVirtual = nullptr;  // the information line
    QPushButton* btnCut = nullptr;
    QPushButton* btnExit = nullptr;
    partivo::gui::FileDialogState odlMain;
    partivo::gui::FileDialogState sdlMain;
    partivo::gui::FileDialogState sdlCombinePlus;

    // Shared state of a session; written only by the operations named beside each.
    QString SourceFileName;                          // SetSourceFile
    QString SaveDirectory;                           // SetSaveTarget
    int64_t PieceSize = 0;                           // SetPieceSize, ShowForecast, EqualSplit
    int32_t PieceNumber = 0;                         // piece naming
    int64_t BufferSize = 0;                          // btnCutClick (ApplyBufferSize)
    int LastTaskPage = 0;                            // tbsSettingShow
    std::array<int, 4> SortDirection{{1, 1, 1, 1}};  // join list columns
    std::vector<partivo::typCutSize> UserCutSizes;   // LoadSettings, preset editor

    void SetSourceFile(const QString& path);
    void SetSaveTarget(const QString& text);

    // The owner of the runs it starts: this window steps aside, the join and restore targets come
    // from sdlCombinePlus, a disk change moves SaveDirectory.
    QWidget& RunWindow() override { return *this; }
    partivo::gui::FileDialogState& RunSaveDialog() override { return sdlCombinePlus; }
    void RunSaveTargetMoved(const QString& text) override { SetSaveTarget(text); }
    void FormCreate(const QStringList& arguments);
    void FormClose();
    // The names of the command line that named nothing on disk, as they were given; told to the
    // user once the window shows.
    QStringList MissingArguments;
    // "次のファイルが見つかりません:" and the names, one a line (CR LF).
    static QString MissingFilesMessage(const QStringList& names);

    void btnCutClick();
    void btnExitClick();
    void btnReadFromOpen1Click();
    void btnSave1Click();
    void EditReadFrom1Change();
    void EditReadFrom2Change();
    void EditReadFrom3Change();
    void EditReadFrom4Change();
    void EditSaveTo1Change();
    void EditSaveTo2Change();
    void EditSaveTo3Change();
    void tbsSettingShow();
    // The show reaction of a page; the page control still names the page being left.
    void PageShow(int index);

    // ---- Split pages: fields (app/main_window_pages.cpp) -----------------------------------
    QLineEdit* EditReadFrom1 = nullptr;
    QLineEdit* EditReadFrom2 = nullptr;
    QLineEdit* EditReadFrom3 = nullptr;
    QLineEdit* EditSaveTo1 = nullptr;
    QLineEdit* EditSaveTo2 = nullptr;
    QLineEdit* EditSaveTo3 = nullptr;
    QPushButton* btnReadFromOpen1 = nullptr;
    QPushButton* btnReadFromOpen2 = nullptr;
    QPushButton* btnReadFromOpen3 = nullptr;
    QPushButton* btnSave1 = nullptr;
    QPushButton* btnSave2 = nullptr;
    QPushButton* btnSave3 = nullptr;
    TXPGroupBox* gbCutCount2 = nullptr;
    TWinSpinEdit* speCutCount2 = nullptr;
    TXPRadioGroup* rgSet3 = nullptr;
    TXPGroupBox* gbCutSize3 = nullptr;
    TWinSpinEdit* speCutSize3 = nullptr;
    QComboBox* cboCutHurf = nullptr;

    // ---- Information line and input errors (app/main_window_forecast.cpp) ------------------
    void ShowForecast(int64_t count, partivo::ForecastMode mode, int64_t size);
    void SetPieceSize(int64_t size);
    int64_t CutHurfFirstSize();
    // GetFileSize64 of SourceFileName: 0 when it is empty or names no file.
    int64_t SourceFileSize() const;
    void ShowInputError(partivo::InputError kind);
    void tbsCutNShow();
    void speCutCount2Change();
    void tbsCutHurfShow();
    void speCutSize3Change();

    // ---- Piece-size selection, page 0 (sizes/main_window_sizes.cpp) -------------------------
    TXPRadioGroup* rgSet1 = nullptr;
    QListWidget* lstCutSize1List =
        nullptr;  // select by code with QSignalBlocker: that raises nothing
    TXPGroupBox* gbCutSize1Drive = nullptr;
    TmDriveBox* cboSetDrive1 = nullptr;
    QCheckBox* chkDriveSpace = nullptr;
    QLabel* lblDriveFree1 = nullptr;
    QLabel* lblDriveCount = nullptr;
    TXPGroupBox* gbCutSize1Byte = nullptr;
    TWinSpinEdit* speCutSize1Byte = nullptr;
    QComboBox* cboByte1 = nullptr;
    QMenu* ppmSizeList = nullptr;
    QAction* mnuEditCutSize = nullptr;
    QAction* mnuAddCutSize = nullptr;
    QAction* mnuDeleteCutSize = nullptr;

    void tbsCutNormShow();
    void rgSet1Click();
    void lstCutSize1ListClick();
    void cboSetDrive1Change();
    void speCutSize1ByteChange();
    void cboByte1Change();
    // The user's presets (sizes/main_window_sizes.cpp, the preset part).
    void ppmSizeListPopup();
    void mnuAddCutSizeClick();
    void mnuEditCutSizeClick();
    void mnuDeleteCutSizeClick();
    // The list line of a preset, grouped with the locale's thousands separator.
    static QString CutSizeLine(const partivo::typCutSize& record);

    // ---- Split engines (split/main_window_split.cpp) ----------------------------------------
    // The entries that Execute dispatches to are virtual, so that a test can see which one ran.
    virtual void NormalSplit();
    virtual void EqualSplit();
    virtual void TwoPartSplit();

    // ---- Special restore, page 3 (join/main_window_restore.cpp) -----------------------------
    QLineEdit* EditReadFrom4 = nullptr;
    QPushButton* btnRead = nullptr;
    QTreeWidget* lvJoinNorm = nullptr;

    void tbsJoinNormShow();
    void PreviewRestore();
    virtual void RunSpecialRestore();

    // ---- Join, page 4 (join/main_window_join.cpp) -------------------------------------------
    QTreeWidget* lvCombine = nullptr;
    QToolButton* sbItemUp = nullptr;
    QToolButton* sbItemDown = nullptr;
    QToolButton* sbAddItem = nullptr;
    QToolButton* sbSelectAll = nullptr;
    QToolButton* sbDelete = nullptr;
    QToolButton* sbDeleteAll = nullptr;
    QMenu* ppmCombine = nullptr;
    QAction* ppAdd = nullptr;
    QAction* ppDelete = nullptr;
    QAction* ppItemMoveUp = nullptr;
    QAction* ppItemMoveDown = nullptr;
    QAction* ppDeleteAll = nullptr;
    TDropDst* ddMain = nullptr;     // on pgcMain
    TDropDst* ddCombine = nullptr;  // on lvCombine

    void tbsJoinPlusShow();
    void AddJoinFiles(const QStringList& paths);
    void RefreshJoinTotal();
    virtual void RunJoin();
    void sbItemUpClick();
    void sbItemDownClick();
    void sbAddItemClick();
    void sbSelectAllClick();
    void sbDeleteClick();
    void sbDeleteAllClick();
    void lvCombineColumnClick(int column);
    void ddMainFileDrop(TDropDst* Sender, const QStringList& Files, int X, int Y);
    void ddCombineFileDrop(TDropDst* Sender, const QStringList& Files, int X, int Y);
    // The list's rows as the core sees them (selection and focus included), and back.
    std::vector<partivo::JoinRow> JoinRows() const;
    void ShowJoinRows(const std::vector<partivo::JoinRow>& rows);

    // ---- Settings page (app/main_window_settings.cpp) ---------------------------------------
    QCheckBox* chkMakeBat = nullptr;
    QCheckBox* chkStayOnTop = nullptr;
    QCheckBox* chkAfterDelete = nullptr;
    QCheckBox* chkShowWarning = nullptr;
    QCheckBox* chkAfterDeletePlus = nullptr;
    QCheckBox* chkMakeCombineData = nullptr;
    QCheckBox* chkUseDefaultDir = nullptr;
    QCheckBox* chkMakeChecksum = nullptr;  // NAME.sha256 beside the batch path
    QCheckBox* chkMakeScript = nullptr;    // NAME.sh, the restore script for Linux and macOS
    TXPGroupBox* gbDefaultDir = nullptr;
    QLineEdit* txtDefaultDir = nullptr;
    QPushButton* btnDefaultDir = nullptr;
    TXPGroupBox* gbExtSet = nullptr;
    QComboBox* cboExtFormat = nullptr;
    TWinSpinEdit* speExtInit = nullptr;
    TXPGroupBox* gbMemSizeSet = nullptr;
    TWinSpinEdit* speMemSize = nullptr;
    QComboBox* cboMemSize = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnAbout = nullptr;
    bool MemUnitChanged = false;

    void LoadSettings();
    void SaveSettings();
    void ApplyStayOnTop();
    void chkStayOnTopClick();
    void chkAfterDeleteClick();
    void chkAfterDeletePlusClick();
    void cboMemSizeChange();
    void gbMemSizeSetExit();
    void chkUseDefaultDirClick();
    void btnDefaultDirClick();
    void btnHelpClick();
    void btnAboutClick();
    // The help document: index.htm beside the program, else the installed copy.
    static QString HelpDocumentPath();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Page builders, each in its subsystem's file.
    void BuildSplitPages();
    void BuildSizePanel();
    void BuildPresetMenu();
    void BuildRestorePage();
    void BuildJoinPage();
    void BuildSettingsPage();
    // The heading, source and destination rows of split page n (1 to 3).
    void BuildFileRows(QWidget* page, const QString& heading, int n, QLineEdit*& source,
                       QPushButton*& browse, QLineEdit*& target, QPushButton*& save);

    bool firstShowDone_ = false;

    // Settings page: the focus was last inside the memory group, so leaving it runs
    // gbMemSizeSetExit.
    void MemGroupFocusChanged(QWidget* old, QWidget* now);
    bool memGroupFocused_ = false;
    // The version window and the preset editor of the program (frmAbout, frmCutSize), or the
    // window's own when it lives without them.
    TfrmAbout& AboutWindow();
    TfrmCutSize& CutSizeEditor();
    TfrmAbout* ownAbout_ = nullptr;
    TfrmCutSize* ownCutSize_ = nullptr;
};
