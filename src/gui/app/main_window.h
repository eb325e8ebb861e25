// The main window: the page control with its seven pages, the information line and the Execute
// and Exit buttons. The pages are classes of their own (split/, join/, settings/); the
// window composes them, carries the session they share, loads and saves the settings, and
// starts the run of the active page.
#pragma once

#include <memory>

#include <QMainWindow>
#include <QStringList>

#include "core/run/host.h"
#include "gui/common/session.h"
#include "gui/run/run_owner.h"

class QLabel;
class QPushButton;
class TDropDst;
class TPageControl;
class TfrmAbout;
class TfrmCutSize;

namespace partivo::gui {
class WindowSlot;
class EqualSplitPage;
class JoinPage;
class LinesPage;
class NormalSplitPage;
class RestorePage;
class SettingsPage;
class TwoPartPage;
}  // namespace partivo::gui

class TfrmMain : public QMainWindow, public partivo::gui::RunOwner {
    Q_OBJECT
  public:
    // The first word of a command line that names the page for the files after it: the file
    // managers' "分割" and "結合" actions.
    static constexpr const char* kSplitOption = "--split";
    static constexpr const char* kJoinOption = "--join";

    // arguments: the command line without the program's name: files, one to split and several
    // to join, or one of the options above and the files.
    explicit TfrmMain(const QStringList& arguments = QStringList(), QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Page indexes: what the dispatch and the last task page use.
    enum Page {
        kPageCutNorm = 0,
        kPageCutN,
        kPageCutHurf,
        kPageCutLine,
        kPageJoinNorm,
        kPageJoinPlus,
        kPageSetting
    };

    // The other windows of the program; where none is given, the window makes its own at first
    // use (a main window made on its own, as in a test).
    struct Windows {
        TfrmDlgCut* progress = nullptr;
        TfrmDiskSet* diskChange = nullptr;
        TfrmAbout* about = nullptr;
        TfrmCutSize* cutSize = nullptr;
    };
    void UseWindows(const Windows& windows);

    // What the pages share.
    partivo::gui::Session& session() { return session_; }
    const partivo::gui::NormalSplitPage& normalSplitPage() const { return *normalPage_; }
    partivo::gui::NormalSplitPage& normalSplitPage() { return *normalPage_; }
    partivo::gui::SettingsPage& settingsPage() { return *settingsPage_; }
    partivo::gui::JoinPage& joinPage() { return *joinPage_; }
    // The task page that Execute on the settings page comes back to.
    int LastTaskPage() const { return lastTaskPage_; }

    // The names of the command line that named nothing on disk, as they were given; told to the
    // user once the window shows.
    QStringList MissingArguments;
    // "次のファイルが見つかりません:" and the names, one a line (CR LF).
    static QString MissingFilesMessage(const QStringList& names);

    // The message box of an input problem, worded for the source and piece count shown now.
    void ShowInputError(partivo::InputError kind);

    // The owner of the runs it starts: this window steps aside, the join and restore targets come
    // from the session's run dialog, a disk change moves the destination.
    QWidget& RunWindow() override { return *this; }
    partivo::gui::FileDialogState& RunSaveDialog() override { return session_.RunSaveDialog(); }
    void RunSaveTargetMoved(const QString& text) override { session_.SetSaveTarget(text); }
    TfrmDlgCut* RunProgressWindow() override { return windows_.progress; }
    TfrmDiskSet* RunDiskChangeWindow() override { return windows_.diskChange; }

    // Execute: the run of the active page, or of the last task page from the settings page.
    void Execute();

    // The entries that Execute dispatches to are virtual, so that a test can see which one ran.
    virtual void NormalSplit();
    virtual void EqualSplit();
    virtual void TwoPartSplit();
    virtual void LineSplit();
    virtual void RunSpecialRestore();
    virtual void RunJoin();

  protected:
    // The keyboard in the active page's first field, once the window first shows.
    void FocusFirstField();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    enum class StartPage { ByCount, Split, Join };
    void FormCreate(const QStringList& arguments);
    void PageShow(int index);
    void FilesDropped(const QStringList& files);
    void LoadSettings();
    void SaveSettings();
    void ApplyStayOnTop();

    partivo::gui::Session session_;
    Windows windows_;
    TPageControl* pages_ = nullptr;
    partivo::gui::NormalSplitPage* normalPage_ = nullptr;
    partivo::gui::EqualSplitPage* equalPage_ = nullptr;
    partivo::gui::TwoPartPage* twoPartPage_ = nullptr;
    partivo::gui::LinesPage* linesPage_ = nullptr;
    partivo::gui::RestorePage* restorePage_ = nullptr;
    partivo::gui::JoinPage* joinPage_ = nullptr;
    partivo::gui::SettingsPage* settingsPage_ = nullptr;
    QLabel* information_ = nullptr;
    QPushButton* execute_ = nullptr;
    TDropDst* drop_ = nullptr;
    int lastTaskPage_ = 0;
    bool firstShowDone_ = false;
    std::unique_ptr<partivo::gui::WindowSlot> slot_;  // where among the running windows
};
