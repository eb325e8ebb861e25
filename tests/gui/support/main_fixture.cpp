// Every way a test reaches the main window's insides passes here: when the window's classes
// change, these forwards change with them and the tests stay as they are.
#include "main_fixture.h"

#include <QPushButton>
#include <QTest>
#include <QtGlobal>

#include "gui/app/application.h"
#include "gui/app/main_window.h"
#include "gui/join/join_page.h"
#include "gui/run/progress_window.h"
#include "gui/settings/settings_page.h"
#include "gui/split/normal_split_page.h"
#include "window_helpers.h"

namespace partivo::testing {

// Defined here and not in the header, which only forward-declares TfrmMain and so cannot read its
// constants.
const int MainFixture::kPageCutNorm = TfrmMain::kPageCutNorm;
const int MainFixture::kPageCutN = TfrmMain::kPageCutN;
const int MainFixture::kPageCutHurf = TfrmMain::kPageCutHurf;
const int MainFixture::kPageCutLine = TfrmMain::kPageCutLine;
const int MainFixture::kPageJoinNorm = TfrmMain::kPageJoinNorm;
const int MainFixture::kPageJoinPlus = TfrmMain::kPageJoinPlus;
const int MainFixture::kPageSetting = TfrmMain::kPageSetting;

namespace {

// The newest living fixture, top of a chain linked through previous_: each constructor puts itself
// here and the destructor puts its predecessor back. With A made and then B, current is B, and A
// again once B ends. Fixtures must therefore end in the reverse order of their making, or current
// would point to one that is gone.
MainFixture* current = nullptr;

}  // namespace

// The main window belongs to windows_ here and own_ stays empty. main_ is read from windows_,
// which works because windows_ is declared, and so initialised, first.
MainFixture::MainFixture(const QStringList& arguments)
    : windows_(std::make_unique<gui::ApplicationWindows>(arguments)),
      main_(&windows_->Main()),
      previous_(current) {
    current = this;
}

// windows_ stays null, which is how CurrentWindows() tells a lone main window from the whole set.
// own_ must be declared before main_, which takes its pointer after the move.
MainFixture::MainFixture(std::unique_ptr<TfrmMain> window, Alone)
    : own_(std::move(window)), main_(own_.get()), previous_(current) {
    current = this;
}

MainFixture::~MainFixture() { current = previous_; }

// Looks at the newest fixture only: a lone main window made on top of a full set gives nullptr,
// not the windows of the fixture below it.
gui::ApplicationWindows* MainFixture::CurrentWindows() {
    return current != nullptr ? current->windows_.get() : nullptr;
}

// The downcast holds because Window() returns *main_, which is a TfrmMain in both constructors.
TfrmMain* MainWindow() {
    return current != nullptr ? &static_cast<TfrmMain&>(current->Window()) : nullptr;
}
TfrmDlgCut* ProgressWindow() {
    gui::ApplicationWindows* windows = MainFixture::CurrentWindows();
    return windows != nullptr ? &windows->Progress() : nullptr;
}
// Call it only while ProgressWindow() gives a window: the Escape branch uses the pointer directly.
void PressStop(bool byEscape) {
    TfrmDlgCut* progress = ProgressWindow();
    if (byEscape) {
        // The key goes to the child that has the focus, as from a keyboard, or to the window
        // itself when no child has it.
        QWidget* focused = progress->focusWidget();
        QTest::keyClick(focused != nullptr ? focused : static_cast<QWidget*>(progress),
                        Qt::Key_Escape);
    } else {
        QTest::mouseClick(&FindIn<QPushButton>(progress, "btnStopCut"), Qt::LeftButton);
    }
}

TfrmDiskSet* DiskChangeWindow() {
    gui::ApplicationWindows* windows = MainFixture::CurrentWindows();
    return windows != nullptr ? &windows->DiskChange() : nullptr;
}
TfrmAbout* AboutWindow() {
    gui::ApplicationWindows* windows = MainFixture::CurrentWindows();
    return windows != nullptr ? &windows->About() : nullptr;
}
TfrmCutSize* CutSizeWindow() {
    gui::ApplicationWindows* windows = MainFixture::CurrentWindows();
    return windows != nullptr ? &windows->CutSize() : nullptr;
}

QMainWindow& MainFixture::Window() const { return *main_; }

// Searches all descendants, not only direct children, and as plain QObjects, so that actions and
// menus are found too. qFatal ends the program, so first() is reached with exactly one match.
QObject& MainFixture::FindObject(const QString& name) const {
    const QList<QObject*> found = main_->findChildren<QObject*>(name);
    if (found.isEmpty()) qFatal("The main window has no control named \"%s\"", qPrintable(name));
    if (found.size() > 1)
        qFatal("The main window has %d controls named \"%s\"", static_cast<int>(found.size()),
               qPrintable(name));
    return *found.first();
}

// Must not return: Find dereferences its null pointer right after this call.
void MainFixture::WrongClass(const QString& name, const QObject& object, const char* wanted) const {
    qFatal("The control \"%s\" of the main window is a %s, not a %s", qPrintable(name),
           object.metaObject()->className(), wanted);
}

// These accessors ask the session at each call and keep no copy, so a test sees the state of the
// moment.
int64_t MainFixture::PieceSize() const { return main_->session().PieceSize(); }
int32_t MainFixture::PieceNumber() const { return main_->session().PieceNumber(); }
int64_t MainFixture::BufferSize() const { return main_->session().BufferSize(); }
QString MainFixture::SourceFileName() const { return main_->session().SourceFileName(); }
QString MainFixture::SaveDirectory() const { return main_->session().SaveDirectory(); }
int MainFixture::LastTaskPage() const { return main_->LastTaskPage(); }
bool MainFixture::MemUnitChanged() const { return main_->settingsPage().MemoryUnitChanged(); }
std::vector<typCutSize>& MainFixture::UserCutSizes() const {
    return main_->normalSplitPage().UserCutSizes();
}
gui::FileDialogState& MainFixture::OpenDialog() const { return main_->session().OpenDialog(); }
gui::FileDialogState& MainFixture::SaveDialog() const { return main_->session().SaveDialog(); }
gui::FileDialogState& MainFixture::CombineSaveDialog() const {
    return main_->session().RunSaveDialog();
}
// The main window itself is the owner, so the reference is good only as long as the fixture lives.
gui::RunOwner& MainFixture::RunOwner() const { return *main_; }

void MainFixture::ShowInputError(InputError kind) const { main_->ShowInputError(kind); }
void MainFixture::AddJoinFiles(const QStringList& paths) const {
    main_->joinPage().AddFiles(paths);
}
void MainFixture::DeleteCutSizeClick() const { main_->normalSplitPage().DeletePreset(); }
QString MainFixture::CutSizeLine(const typCutSize& record) {
    return gui::NormalSplitPage::CutSizeLine(record);
}

}  // namespace partivo::testing
