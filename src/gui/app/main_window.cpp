#include "gui/app/main_window.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcutEvent>
#include <QShowEvent>
#include <QTimer>

#include "core/app/config.h"
#include "core/app/settings.h"
#include "core/io/file_status.h"
#include "core/io/inifile.h"
#include "core/text/paths.h"
#include "gui/app/settings_binding.h"
#include "gui/app/window_slot.h"
#include "gui/common/dialogs.h"
#include "gui/common/ui_text.h"
#include "gui/controls/drop_target.h"
#include "gui/controls/elided_label.h"
#include "gui/controls/enter_key.h"
#include "gui/controls/page_control.h"
#include "gui/join/join_page.h"
#include "gui/join/restore_page.h"
#include "gui/settings/settings_page.h"
#include "gui/split/equal_split_page.h"
#include "gui/split/lines_page.h"
#include "gui/split/normal_split_page.h"
#include "gui/split/two_part_page.h"

using partivo::gui::Dialogs;
using partivo::gui::EqualSplitPage;
using partivo::gui::JoinPage;
using partivo::gui::LinesPage;
using partivo::gui::LoadControls;
using partivo::gui::NormalSplitPage;
using partivo::gui::QTr;
using partivo::gui::RestorePage;
using partivo::gui::SaveControls;
using partivo::gui::Session;
using partivo::gui::SettingsPage;
using partivo::gui::TwoPartPage;

namespace {

constexpr int kClientWidth = 440;
constexpr int kClientHeight = 285;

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

    pages_ = new TPageControl(client);
    pages_->setObjectName(QStringLiteral("pgcMain"));
    pages_->setGeometry(4, 4, kClientWidth - 8, 248);
    session_.SetActivePageSource([this] { return pages_->ActivePageIndex(); });
    normalPage_ = new NormalSplitPage(session_, kPageCutNorm);
    equalPage_ = new EqualSplitPage(session_, kPageCutN);
    twoPartPage_ = new TwoPartPage(session_, kPageCutHurf);
    linesPage_ = new LinesPage(session_, kPageCutLine);
    restorePage_ = new RestorePage(session_);
    joinPage_ = new JoinPage(session_);
    settingsPage_ = new SettingsPage;
    const struct {
        QWidget* page;
        const char* name;
        QString caption;
    } tabs[] = {
        {normalPage_, "tbsCutNorm", QTr("単純分割")},   {equalPage_, "tbsCutN", QTr("等分割")},
        {twoPartPage_, "tbsCutHurf", QTr("2分割")},     {linesPage_, "tbsCutLine", QTr("行分割")},
        {restorePage_, "tbsJoinNorm", QTr("特殊復元")}, {joinPage_, "tbsJoinPlus", QTr("＋結合")},
        {settingsPage_, "tbsSetting", QTr("設定")},
    };
    for (const auto& tab : tabs) {
        tab.page->setObjectName(QLatin1String(tab.name));
        pages_->addTab(tab.page, tab.caption);
    }
    session_.SetDefaultFolderSource([this] { return settingsPage_->DefaultFolderForNewSource(); });

    const QString outputHint = QTr("処理の予測や情報");
    auto* label = new QLabel(QTr("[情報]"), client);
    label->setObjectName(QStringLiteral("lblOutPut"));
    label->setGeometry(8, 259, 34, 18);
    label->setToolTip(outputHint);
    // A long file name gives way in the middle, so that the count and the verb stay whole. The
    // line is as wide as the caption and Execute leave room for: the line page's
    // "10,000行ごとに11個に分割 (見出し付き)" takes 217 pixels in the UI font.
    information_ = new TElidedLabel(QStringLiteral("0"), client);
    information_->setObjectName(QStringLiteral("lblVirtual"));
    information_->setGeometry(44, 259, 226, 18);
    information_->setToolTip(outputHint);
    execute_ = new QPushButton(QTr("処理実行(&E)"), client);
    execute_->setObjectName(QStringLiteral("btnCut"));
    execute_->setGeometry(274, 255, 84, 26);
    execute_->setToolTip(QTr("分割・結合処理を実行します"));
    execute_->setDefault(true);
    auto* exit = new QPushButton(QTr("終了(&X)"), client);
    exit->setObjectName(QStringLiteral("btnExit"));
    exit->setGeometry(362, 255, 74, 26);
    exit->setToolTip(QTr("プログラムを終了します"));

    // Files dropped on the join list join it (the join page's own target); files dropped anywhere
    // else on the pages become the source.
    drop_ = new TDropDst(this);
    drop_->setObjectName(QStringLiteral("ddMain"));
    drop_->SetControl(pages_);
    drop_->OnFileDrop = [this](TDropDst*, const QStringList& files, int, int) {
        FilesDropped(files);
    };

    connect(&session_, &Session::InformationChanged, information_, &QLabel::setText);
    connect(execute_, &QPushButton::clicked, this, &TfrmMain::Execute);
    new ClickOnMnemonic(execute_);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(pages_, &TPageControl::PageShow, this, &TfrmMain::PageShow);
    connect(settingsPage_, &SettingsPage::StayOnTopChanged, this, &TfrmMain::ApplyStayOnTop);

    // Enter anywhere in the window presses the default button, or the push button that has
    // the focus.
    PressOnEnter(*this, *execute_);

    // Pieces of a set that are not there are told like missing names of the command line: at
    // once, or once the window shows.
    connect(joinPage_, &JoinPage::PiecesMissing, this, [this](const QStringList& names) {
        if (firstShowDone_)
            Dialogs::Current().ShowWarning(this, MissingFilesMessage(names));
        else
            MissingArguments << names;
    });

    pages_->SetActivePageIndex(kPageCutNorm);
    FormCreate(arguments);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::UseWindows(const Windows& windows) {
    windows_ = windows;
    normalPage_->UseCutSizeEditor(windows.cutSize);
    settingsPage_->UseAboutWindow(windows.about);
}

void TfrmMain::FormCreate(const QStringList& arguments) {
    LoadSettings();
    ApplyStayOnTop();
    // The file managers' actions say which page the files go to; without a word, one file is
    // split and several are joined.
    QStringList files = arguments;
    StartPage start = StartPage::ByCount;
    if (!files.isEmpty() && files.first() == QLatin1String(kSplitOption)) {
        start = StartPage::Split;
        files.removeFirst();
    } else if (!files.isEmpty() && files.first() == QLatin1String(kJoinOption)) {
        start = StartPage::Join;
        files.removeFirst();
    }
    // A name that is not there would turn into its folder or drop out of the join list
    // unnoticed; the user is told which ones once the window shows.
    MissingArguments.clear();
    for (const QString& file : files) {
        const std::string path = Utf8(file);
        if (!partivo::FileExists(path) && !partivo::DirectoryExists(path)) MissingArguments << file;
    }
    if (!files.isEmpty())
        session_.SetSourceFile(QString::fromStdString(partivo::LongPathName(Utf8(files.first()))));
    if (start == StartPage::Split || (start == StartPage::ByCount && files.size() < 2)) {
        normalPage_->Show();
    } else {
        QStringList paths;
        for (const QString& file : files)
            paths << QString::fromStdString(partivo::LongPathName(Utf8(file)));
        joinPage_->AddFiles(paths);
        pages_->SetActivePageIndex(kPageJoinPlus);
    }
}

QString TfrmMain::MissingFilesMessage(const QStringList& names) {
    return QTr("次のファイルが見つかりません:\r\n") + names.join(QStringLiteral("\r\n"));
}

void TfrmMain::FocusFirstField() {
    // The first Tab stop of the page: the file to split, or the join list. Given as by Tab, so
    // that it shows where typing goes; the tab bar would take arrow keys as page changes.
    QWidget* page = pages_->currentWidget();
    if (page == nullptr) return;
    for (QWidget* widget = page->nextInFocusChain(); widget != page;
         widget = widget->nextInFocusChain()) {
        if (!page->isAncestorOf(widget)) continue;
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(page) &&
            widget->isEnabled()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The active page shows itself with the window, once.
    if (!firstShowDone_ && !event->spontaneous()) {
        firstShowDone_ = true;
        pages_->ShowCurrentPage();
        FocusFirstField();
        if (!MissingArguments.isEmpty()) {
            // After the show, so that the box comes over the window the user sees.
            QTimer::singleShot(0, this, [this] {
                const QStringList missing = MissingArguments;
                MissingArguments.clear();
                if (!missing.isEmpty())
                    Dialogs::Current().ShowWarning(this, MissingFilesMessage(missing));
            });
        }
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    SaveSettings();
    event->accept();
}

void TfrmMain::ShowInputError(partivo::InputError kind) {
    const std::string message =
        partivo::InputErrorMessage(kind, Utf8(session_.SourceFileName()), equalPage_->PieceCount());
    Dialogs::Current().ShowError(this, QString::fromStdString(message));
}

// ---- Pages and Execute -----------------------------------------------------------------

// The page control still names the page being left.
void TfrmMain::PageShow(int index) {
    switch (index) {
        case kPageCutNorm:
            normalPage_->Show();
            break;
        case kPageCutN:
            equalPage_->Show();
            break;
        case kPageCutHurf:
            twoPartPage_->Show();
            break;
        case kPageCutLine:
            linesPage_->Show();
            break;
        case kPageJoinNorm:
            restorePage_->Show();
            break;
        case kPageJoinPlus:
            joinPage_->Show();
            break;
        case kPageSetting: {
            // The settings page itself is never a task page: Execute there would only come back
            // to it.
            const int leaving = pages_->ActivePageIndex();
            if (leaving >= kPageCutNorm && leaving < kPageSetting) lastTaskPage_ = leaving;
            break;
        }
        default:
            break;
    }
}

void TfrmMain::FilesDropped(const QStringList& files) {
    if (files.isEmpty()) return;
    if (pages_->ActivePageIndex() == kPageSetting) {
        if (files.size() >= 2) {
            pages_->SetActivePageIndex(kPageJoinPlus);
            joinPage_->AddFiles(files);
        } else {
            // The join page is never where a single file goes back to: it would not use it.
            pages_->SetActivePageIndex(lastTaskPage_ == kPageJoinPlus ? kPageCutNorm
                                                                      : lastTaskPage_);
        }
    }
    session_.SetSourceFile(files.first());
}

void TfrmMain::Execute() {
    session_.SetBufferSize(settingsPage_->Options().BufferSize);
    switch (pages_->ActivePageIndex()) {
        case kPageCutNorm:
            NormalSplit();
            break;
        case kPageCutN:
            EqualSplit();
            break;
        case kPageCutHurf:
            TwoPartSplit();
            break;
        case kPageCutLine:
            LineSplit();
            break;
        case kPageJoinNorm:
            RunSpecialRestore();
            break;
        case kPageJoinPlus:
            RunJoin();
            break;
        case kPageSetting:
            if (lastTaskPage_ >= kPageCutNorm && lastTaskPage_ < kPageSetting) {
                pages_->SetActivePageIndex(lastTaskPage_);
                Execute();
            }
            break;
        default:
            break;
    }
}

// ---- partivo.ini and cutsize.ini -------------------------------------------------------------

namespace {

std::string ConfigFolder() { return partivo::ConfigDirectory(partivo::ExecutableDirectory()); }

// A window position the window system can take; the stored value is otherwise used as it is,
// on the screen or not.
int WindowCoordinate(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// A stored file dialog size that a screen can show; anything else (none, a hand-edited file)
// gives the program's own size.
QSize FileDialogSizeOf(const partivo::Settings& s) {
    constexpr int64_t kLargest = 16384;
    if (s.FileDialogWidth < 200 || s.FileDialogHeight < 150 || s.FileDialogWidth > kLargest ||
        s.FileDialogHeight > kLargest)
        return QSize();
    return QSize(static_cast<int>(s.FileDialogWidth), static_cast<int>(s.FileDialogHeight));
}

// Reads an INI file for rewriting. A file that is there but cannot be read is left alone, so
// that writing never drops the keys it holds.
bool LoadForWriting(partivo::IniFile& ini) {
    const bool present = partivo::FileExists(ini.path());
    return ini.Load() || !present;
}

}  // namespace

// The presets first, so that a stored line index finds its line; then the window's place, the
// dialogs' folders, and each page's options (settings, equal, two-part, line ends, normal).
void TfrmMain::LoadSettings() {
    const std::string folder = ConfigFolder();

    partivo::IniFile sizes(folder + "cutsize.ini");
    sizes.Load();
    normalPage_->LoadPresets(sizes);

    partivo::IniFile ini(folder + "partivo.ini");
    ini.Load();
    // List indexes outside their lists and a CutHurfSize that is no whole number come back as
    // the key's default, so no list is left without a choice.
    const partivo::Settings s = partivo::ReadSettings(ini);

    // A window of the program that runs already holds the stored place: this one opens below
    // and to the right of it.
    slot_ = std::make_unique<partivo::gui::WindowSlot>(QString::fromStdString(folder));
    move(QPoint(WindowCoordinate(s.WindowPosX), WindowCoordinate(s.WindowPosY)) + slot_->Offset());
    partivo::gui::SetFileDialogSize(FileDialogSizeOf(s));
    session_.OpenDialog().initialDir = QString::fromStdString(s.ReadInitDir);
    session_.SaveDialog().initialDir = QString::fromStdString(s.WriteInitDir);
    session_.RunSaveDialog().initialDir = QString::fromStdString(s.CombinePlusInitDir);
    for (QWidget* page : std::initializer_list<QWidget*>{settingsPage_, equalPage_, twoPartPage_,
                                                         linesPage_, normalPage_})
        LoadControls(*page, s);
}

// partivo.ini, then cutsize.ini. A file that cannot be written stays as it was and nothing is
// shown; the other file is still written.
void TfrmMain::SaveSettings() {
    const std::string folder = ConfigFolder();
    partivo::MakeDirectories(folder);

    partivo::Settings s;
    // The stored place stays the first window's.
    const QPoint place = pos() - (slot_ ? slot_->Offset() : QPoint());
    s.WindowPosX = place.x();
    s.WindowPosY = place.y();
    const QSize dialogSize = partivo::gui::FileDialogSize();
    if (dialogSize.isValid()) {
        s.FileDialogWidth = dialogSize.width();
        s.FileDialogHeight = dialogSize.height();
    }
    for (const QWidget* page : std::initializer_list<const QWidget*>{
             settingsPage_, equalPage_, twoPartPage_, linesPage_, normalPage_})
        SaveControls(*page, s);

    partivo::DialogFolders folders;
    folders.ReadInitDir = partivo::DialogFolderOf(Utf8(session_.OpenDialog().fileName));
    folders.WriteInitDir = partivo::DialogFolderOf(Utf8(session_.SaveDialog().fileName));
    folders.CombinePlusInitDir = partivo::DialogFolderOf(Utf8(session_.RunSaveDialog().fileName));

    partivo::IniFile ini(folder + "partivo.ini");
    if (LoadForWriting(ini)) {
        partivo::WriteSettings(ini, s, folders);
        ini.Save();
    }

    partivo::IniFile sizes(folder + "cutsize.ini");
    if (LoadForWriting(sizes)) {
        normalPage_->SavePresets(sizes);
        sizes.Save();
    }
}

void TfrmMain::ApplyStayOnTop() {
    const bool onTop = settingsPage_->StayOnTop();
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    // A visible window is hidden while its flags change; it comes back where it was.
    const bool visible = isVisible();
    const QPoint where = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) {
        move(where);
        show();
    }
}
