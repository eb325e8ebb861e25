#include "gui/app/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QShortcutEvent>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "core/text/paths.h"
#include "core/text/sizes.h"
#include "gui/controls/drive_box.h"
#include "gui/controls/drop_target.h"
#include "gui/controls/elided_label.h"
#include "gui/controls/page_control.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"

namespace {

constexpr int kClientWidth = 440;
constexpr int kClientHeight = 285;

// Setting a text raises the field's change reaction only when the text differs; setting the
// same text leaves the field (and its caret) alone.
void SetEditText(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

std::string Utf8(const QString& text) { return text.toStdString(); }

// A button's Alt key clicks it at once. Qt shows the button held down for a tenth of a second
// first and clicks after, which put 100 ms in front of every run started with Alt+E.
class ClickOnMnemonic : public QObject {
  public:
    explicit ClickOnMnemonic(QAbstractButton* button) : QObject(button), button_(button) {
        button->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An ambiguous key (two buttons with one letter) moves the focus, as Qt does.
        if (watched == button_ && event->type() == QEvent::Shortcut &&
            !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
            button_->click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QAbstractButton* button_;
};

}  // namespace

TfrmMain::TfrmMain(const QStringList& arguments, QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Partivo"));
    // Single border, system menu and minimise only: the window has one size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);

    auto* client = new QWidget(this);
    setCentralWidget(client);

    pgcMain = new TPageControl(client);
    pgcMain->setGeometry(4, 4, kClientWidth - 8, 248);
    tbsCutNorm = new TXPTabSheet;
    tbsCutN = new TXPTabSheet;
    tbsCutHurf = new TXPTabSheet;
    tbsJoinNorm = new TXPTabSheet;
    tbsJoinPlus = new TXPTabSheet;
    tbsSetting = new TXPTabSheet;
    pgcMain->addTab(tbsCutNorm, QStringLiteral("単純分割"));
    pgcMain->addTab(tbsCutN, QStringLiteral("等分割"));
    pgcMain->addTab(tbsCutHurf, QStringLiteral("2分割"));
    pgcMain->addTab(tbsJoinNorm, QStringLiteral("特殊復元"));
    pgcMain->addTab(tbsJoinPlus, QStringLiteral("＋結合"));
    pgcMain->addTab(tbsSetting, QStringLiteral("設定"));

    const QString outputHint = QStringLiteral("処理の予測や情報");
    lblOutPut = new QLabel(QStringLiteral("[情報]"), client);
    lblOutPut->setGeometry(8, 259, 44, 18);
    lblOutPut->setToolTip(outputHint);
    // A long file name gives way in the middle, so that the count and the verb stay whole.
    lblVirtual = new TElidedLabel(QStringLiteral("0"), client);
    lblVirtual->setGeometry(54, 259, 206, 18);
    lblVirtual->setToolTip(outputHint);
    btnCut = new QPushButton(QStringLiteral("処理実行(&E)"), client);
    btnCut->setGeometry(264, 255, 94, 26);
    btnCut->setToolTip(QStringLiteral("分割・結合処理を実行します"));
    btnCut->setDefault(true);
    btnExit = new QPushButton(QStringLiteral("終了(&X)"), client);
    btnExit->setGeometry(362, 255, 74, 26);
    btnExit->setToolTip(QStringLiteral("プログラムを終了します"));

    odlMain.filter = QStringLiteral("全てのファイル(*.*)|*.*");
    sdlMain.filter = QStringLiteral("バッチファイル(*.bat)|*.bat");
    sdlMain.defaultExtension = QStringLiteral("bat");
    sdlCombinePlus.filter = QStringLiteral("すべてのファイル(*.*)|*.*");

    BuildSplitPages();
    BuildSizePanel();
    BuildRestorePage();
    BuildJoinPage();
    BuildSettingsPage();

    connect(btnCut, &QPushButton::clicked, this, &TfrmMain::btnCutClick);
    new ClickOnMnemonic(btnCut);
    connect(btnExit, &QPushButton::clicked, this, &TfrmMain::btnExitClick);
    connect(pgcMain, &TPageControl::PageShow, this, &TfrmMain::PageShow);
    for (QPushButton* browse : {btnReadFromOpen1, btnReadFromOpen2, btnReadFromOpen3, btnRead})
        connect(browse, &QPushButton::clicked, this, &TfrmMain::btnReadFromOpen1Click);
    for (QPushButton* save : {btnSave1, btnSave2, btnSave3})
        connect(save, &QPushButton::clicked, this, &TfrmMain::btnSave1Click);
    connect(EditReadFrom1, &QLineEdit::textChanged, this, &TfrmMain::EditReadFrom1Change);
    connect(EditReadFrom2, &QLineEdit::textChanged, this, &TfrmMain::EditReadFrom2Change);
    connect(EditReadFrom3, &QLineEdit::textChanged, this, &TfrmMain::EditReadFrom3Change);
    connect(EditReadFrom4, &QLineEdit::textChanged, this, &TfrmMain::EditReadFrom4Change);
    connect(EditSaveTo1, &QLineEdit::textChanged, this, &TfrmMain::EditSaveTo1Change);
    connect(EditSaveTo2, &QLineEdit::textChanged, this, &TfrmMain::EditSaveTo2Change);
    connect(EditSaveTo3, &QLineEdit::textChanged, this, &TfrmMain::EditSaveTo3Change);

    // Enter anywhere in the window presses the default button, or the push button that has
    // the focus.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(key, this);
        enter->setContext(Qt::WindowShortcut);
        connect(enter, &QShortcut::activated, this, [this] {
            auto* focused = qobject_cast<QPushButton*>(focusWidget());
            (focused != nullptr && focused->isEnabled() ? focused : btnCut)->click();
        });
    }

    // Every control answers to its name, so that a test or an accessibility tool finds it.
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    tbsCutNorm->setObjectName(QStringLiteral("tbsCutNorm"));
    tbsCutN->setObjectName(QStringLiteral("tbsCutN"));
    tbsCutHurf->setObjectName(QStringLiteral("tbsCutHurf"));
    tbsJoinNorm->setObjectName(QStringLiteral("tbsJoinNorm"));
    tbsJoinPlus->setObjectName(QStringLiteral("tbsJoinPlus"));
    tbsSetting->setObjectName(QStringLiteral("tbsSetting"));
    lblOutPut->setObjectName(QStringLiteral("lblOutPut"));
    lblVirtual->setObjectName(QStringLiteral("lblVirtual"));
    btnCut->setObjectName(QStringLiteral("btnCut"));
    btnExit->setObjectName(QStringLiteral("btnExit"));
    EditReadFrom1->setObjectName(QStringLiteral("EditReadFrom1"));
    EditReadFrom2->setObjectName(QStringLiteral("EditReadFrom2"));
    EditReadFrom3->setObjectName(QStringLiteral("EditReadFrom3"));
    EditSaveTo1->setObjectName(QStringLiteral("EditSaveTo1"));
    EditSaveTo2->setObjectName(QStringLiteral("EditSaveTo2"));
    EditSaveTo3->setObjectName(QStringLiteral("EditSaveTo3"));
    btnReadFromOpen1->setObjectName(QStringLiteral("btnReadFromOpen1"));
    btnReadFromOpen2->setObjectName(QStringLiteral("btnReadFromOpen2"));
    btnReadFromOpen3->setObjectName(QStringLiteral("btnReadFromOpen3"));
    btnSave1->setObjectName(QStringLiteral("btnSave1"));
    btnSave2->setObjectName(QStringLiteral("btnSave2"));
    btnSave3->setObjectName(QStringLiteral("btnSave3"));
    gbCutCount2->setObjectName(QStringLiteral("gbCutCount2"));
    speCutCount2->setObjectName(QStringLiteral("speCutCount2"));
    rgSet3->setObjectName(QStringLiteral("rgSet3"));
    gbCutSize3->setObjectName(QStringLiteral("gbCutSize3"));
    speCutSize3->setObjectName(QStringLiteral("speCutSize3"));
    cboCutHurf->setObjectName(QStringLiteral("cboCutHurf"));
    rgSet1->setObjectName(QStringLiteral("rgSet1"));
    gbCutSize1Drive->setObjectName(QStringLiteral("gbCutSize1Drive"));
    cboSetDrive1->setObjectName(QStringLiteral("cboSetDrive1"));
    chkDriveSpace->setObjectName(QStringLiteral("chkDriveSpace"));
    lblDriveFree1->setObjectName(QStringLiteral("lblDriveFree1"));
    lblDriveCount->setObjectName(QStringLiteral("lblDriveCount"));
    gbCutSize1Byte->setObjectName(QStringLiteral("gbCutSize1Byte"));
    speCutSize1Byte->setObjectName(QStringLiteral("speCutSize1Byte"));
    cboByte1->setObjectName(QStringLiteral("cboByte1"));
    ppmSizeList->setObjectName(QStringLiteral("ppmSizeList"));
    mnuEditCutSize->setObjectName(QStringLiteral("mnuEditCutSize"));
    mnuAddCutSize->setObjectName(QStringLiteral("mnuAddCutSize"));
    mnuDeleteCutSize->setObjectName(QStringLiteral("mnuDeleteCutSize"));
    EditReadFrom4->setObjectName(QStringLiteral("EditReadFrom4"));
    btnRead->setObjectName(QStringLiteral("btnRead"));
    lvJoinNorm->setObjectName(QStringLiteral("lvJoinNorm"));
    lvCombine->setObjectName(QStringLiteral("lvCombine"));
    sbItemUp->setObjectName(QStringLiteral("sbItemUp"));
    sbItemDown->setObjectName(QStringLiteral("sbItemDown"));
    sbAddItem->setObjectName(QStringLiteral("sbAddItem"));
    sbSelectAll->setObjectName(QStringLiteral("sbSelectAll"));
    sbDelete->setObjectName(QStringLiteral("sbDelete"));
    sbDeleteAll->setObjectName(QStringLiteral("sbDeleteAll"));
    ppmCombine->setObjectName(QStringLiteral("ppmCombine"));
    ppAdd->setObjectName(QStringLiteral("ppAdd"));
    ppDelete->setObjectName(QStringLiteral("ppDelete"));
    ppItemMoveUp->setObjectName(QStringLiteral("ppItemMoveUp"));
    ppItemMoveDown->setObjectName(QStringLiteral("ppItemMoveDown"));
    ppDeleteAll->setObjectName(QStringLiteral("ppDeleteAll"));
    ddMain->setObjectName(QStringLiteral("ddMain"));
    ddCombine->setObjectName(QStringLiteral("ddCombine"));
    chkMakeBat->setObjectName(QStringLiteral("chkMakeBat"));
    chkStayOnTop->setObjectName(QStringLiteral("chkStayOnTop"));
    chkAfterDelete->setObjectName(QStringLiteral("chkAfterDelete"));
    chkShowWarning->setObjectName(QStringLiteral("chkShowWarning"));
    chkAfterDeletePlus->setObjectName(QStringLiteral("chkAfterDeletePlus"));
    chkMakeCombineData->setObjectName(QStringLiteral("chkMakeCombineData"));
    chkUseDefaultDir->setObjectName(QStringLiteral("chkUseDefaultDir"));
    chkMakeChecksum->setObjectName(QStringLiteral("chkMakeChecksum"));
    chkMakeScript->setObjectName(QStringLiteral("chkMakeScript"));
    gbDefaultDir->setObjectName(QStringLiteral("gbDefaultDir"));
    txtDefaultDir->setObjectName(QStringLiteral("txtDefaultDir"));
    btnDefaultDir->setObjectName(QStringLiteral("btnDefaultDir"));
    gbExtSet->setObjectName(QStringLiteral("gbExtSet"));
    cboExtFormat->setObjectName(QStringLiteral("cboExtFormat"));
    speExtInit->setObjectName(QStringLiteral("speExtInit"));
    gbMemSizeSet->setObjectName(QStringLiteral("gbMemSizeSet"));
    speMemSize->setObjectName(QStringLiteral("speMemSize"));
    cboMemSize->setObjectName(QStringLiteral("cboMemSize"));
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnAbout->setObjectName(QStringLiteral("btnAbout"));
    pgcMain->SetActivePageIndex(kPageCutNorm);
    FormCreate(arguments);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::FormCreate(const QStringList& arguments) {
    LoadSettings();
    ApplyStayOnTop();
    SortDirection = {{1, 1, 1, 1}};
    // A name that is not there would turn into its folder or drop out of the join list
    // unnoticed; the user is told which ones once the window shows.
    MissingArguments.clear();
    for (const QString& argument : arguments) {
        const std::string path = Utf8(argument);
        if (!partivo::FileExists(path) && !partivo::DirectoryExists(path))
            MissingArguments << argument;
    }
    if (!arguments.isEmpty())
        EditReadFrom1->setText(
            QString::fromStdString(partivo::LongPathName(Utf8(arguments.first()))));
    if (arguments.size() < 2) {
        tbsCutNormShow();
    } else {
        QStringList paths;
        for (const QString& argument : arguments)
            paths << QString::fromStdString(partivo::LongPathName(Utf8(argument)));
        AddJoinFiles(paths);
        pgcMain->SetActivePageIndex(kPageJoinPlus);
    }
}

QString TfrmMain::MissingFilesMessage(const QStringList& names) {
    return QStringLiteral("次のファイルが見つかりません:\r\n") + names.join(QStringLiteral("\r\n"));
}

void TfrmMain::FormClose() {
    SaveSettings();
    UserCutSizes.clear();
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The active page shows itself with the window, once.
    if (!firstShowDone_ && !event->spontaneous()) {
        firstShowDone_ = true;
        pgcMain->ShowCurrentPage();
        if (!MissingArguments.isEmpty()) {
            // After the show, so that the box comes over the window the user sees.
            QTimer::singleShot(0, this, [this] {
                const QStringList missing = MissingArguments;
                MissingArguments.clear();
                if (!missing.isEmpty())
                    partivo::gui::Dialogs::Current().ShowWarning(this,
                                                                 MissingFilesMessage(missing));
            });
        }
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TfrmMain::btnExitClick() { close(); }

// ---- Source and destination --------------------------------------------------------------

void TfrmMain::SetSourceFile(const QString& path) {
    SourceFileName = path;
    SetEditText(EditReadFrom1, path);
    SetEditText(EditReadFrom2, path);
    SetEditText(EditReadFrom3, path);
    SetEditText(EditReadFrom4, path);
    const std::string source = Utf8(path);
    const std::string batchName = partivo::ChangeExtension(partivo::FileNamePart(source), ".bat");
    std::string folder;
    const std::string defaultDir = Utf8(txtDefaultDir->text());
    if (chkUseDefaultDir->isChecked() && !defaultDir.empty() &&
        partivo::DirectoryExists(defaultDir))
        folder = partivo::IncludeBackslash(defaultDir);
    else
        folder = partivo::DirectoryPart(source);
    SetEditText(EditSaveTo1, QString::fromStdString(folder + batchName));
}

void TfrmMain::SetSaveTarget(const QString& text) {
    SaveDirectory = text;
    SetEditText(EditSaveTo1, text);
    SetEditText(EditSaveTo2, text);
    SetEditText(EditSaveTo3, text);
}

void TfrmMain::EditReadFrom1Change() {
    SetSourceFile(EditReadFrom1->text());
    rgSet1Click();
}

void TfrmMain::EditReadFrom2Change() {
    SetSourceFile(EditReadFrom2->text());
    speCutCount2Change();
}

void TfrmMain::EditReadFrom3Change() {
    SetSourceFile(EditReadFrom3->text());
    speCutSize3Change();
}

void TfrmMain::EditReadFrom4Change() {
    SetSourceFile(EditReadFrom4->text());
    PreviewRestore();
}

void TfrmMain::EditSaveTo1Change() { SetSaveTarget(EditSaveTo1->text()); }
void TfrmMain::EditSaveTo2Change() { SetSaveTarget(EditSaveTo2->text()); }
void TfrmMain::EditSaveTo3Change() { SetSaveTarget(EditSaveTo3->text()); }

void TfrmMain::btnReadFromOpen1Click() {
    odlMain.fileName = EditReadFrom1->text();
    if (partivo::gui::Dialogs::Current().ExecuteOpen(this, odlMain))
        EditReadFrom1->setText(odlMain.fileName);
}

void TfrmMain::btnSave1Click() {
    sdlMain.fileName = EditSaveTo1->text();
    if (partivo::gui::Dialogs::Current().ExecuteSave(this, sdlMain))
        EditSaveTo1->setText(sdlMain.fileName);
}

// ---- Pages and Execute -----------------------------------------------------------------

void TfrmMain::PageShow(int index) {
    switch (index) {
        case kPageCutNorm:
            tbsCutNormShow();
            break;
        case kPageCutN:
            tbsCutNShow();
            break;
        case kPageCutHurf:
            tbsCutHurfShow();
            break;
        case kPageJoinNorm:
            tbsJoinNormShow();
            break;
        case kPageJoinPlus:
            tbsJoinPlusShow();
            break;
        case kPageSetting:
            tbsSettingShow();
            break;
        default:
            break;
    }
}

void TfrmMain::tbsSettingShow() {
    // The page control still names the page being left. The settings page itself is never a
    // task page: Execute there would only come back to it.
    const int leaving = pgcMain->ActivePageIndex();
    if (leaving >= kPageCutNorm && leaving < kPageSetting) LastTaskPage = leaving;
}

void TfrmMain::btnCutClick() {
    BufferSize = partivo::ApplyBufferSize(speMemSize->Value(), cboMemSize->currentIndex());
    switch (pgcMain->ActivePageIndex()) {
        case kPageCutNorm:
            NormalSplit();
            break;
        case kPageCutN:
            EqualSplit();
            break;
        case kPageCutHurf:
            TwoPartSplit();
            break;
        case kPageJoinNorm:
            RunSpecialRestore();
            break;
        case kPageJoinPlus:
            RunJoin();
            break;
        case kPageSetting:
            if (LastTaskPage >= kPageCutNorm && LastTaskPage < kPageSetting) {
                pgcMain->SetActivePageIndex(LastTaskPage);
                btnCutClick();
            }
            break;
        default:
            break;
    }
}
