// The main window of a window test, and the one way the tests reach into it: its controls by
// their object names, its state through the accessors below. Only main_fixture.cpp knows how the
// window is built inside, so that a change of its classes is met there and nowhere else.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QMainWindow>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include "core/presets/cut_sizes.h"
#include "core/run/host.h"
#include "gui/common/dialogs.h"

class TfrmAbout;
class TfrmCutSize;
class TfrmDiskSet;
class TfrmDlgCut;
class TfrmMain;

namespace partivo::gui {
class ApplicationWindows;
class RunOwner;
}  // namespace partivo::gui

namespace partivo::testing {

class MainFixture {
  public:
    // The program's windows as it starts them (main window, progress, disk change, version,
    // preset editor), the main window given the command line arguments.
    explicit MainFixture(const QStringList& arguments = QStringList());
    ~MainFixture();
    MainFixture(const MainFixture&) = delete;
    MainFixture& operator=(const MainFixture&) = delete;

    QMainWindow& Window() const;

    // The control, action, menu or drop target of the main window called name. A name that
    // is missing, taken twice or of another class stops the test program with the name.
    template <class T>
    T& Find(const QString& name) const {
        QObject& object = FindObject(name);
        T* typed = qobject_cast<T*>(&object);
        if (typed == nullptr) WrongClass(name, object, T::staticMetaObject.className());
        return *typed;
    }

    // Page indexes of the page control, in the order of its tabs.
    static const int kPageCutNorm;
    static const int kPageCutN;
    static const int kPageCutHurf;
    static const int kPageCutLine;
    static const int kPageJoinNorm;
    static const int kPageJoinPlus;
    static const int kPageSetting;

    // State of the session.
    int64_t PieceSize() const;
    int32_t PieceNumber() const;
    int64_t BufferSize() const;
    QString SourceFileName() const;
    QString SaveDirectory() const;
    int LastTaskPage() const;
    bool MemUnitChanged() const;
    std::vector<typCutSize>& UserCutSizes() const;
    // The file dialogs' states: open a source, save the batch file, save a join's target.
    gui::FileDialogState& OpenDialog() const;
    gui::FileDialogState& SaveDialog() const;
    gui::FileDialogState& CombineSaveDialog() const;
    // The window as the owner of the runs it starts.
    gui::RunOwner& RunOwner() const;

    // What the window does.
    void ShowInputError(InputError kind) const;
    void AddJoinFiles(const QStringList& paths) const;
    // The preset menu's delete entry, called as its handler without the menu.
    void DeleteCutSizeClick() const;
    // The list line of a user preset.
    static QString CutSizeLine(const typCutSize& record);

  protected:
    // A main window made by the caller, on its own: none of the program's other windows exist.
    struct Alone {};
    MainFixture(std::unique_ptr<TfrmMain> window, Alone);

  private:
    friend TfrmDlgCut* ProgressWindow();
    friend TfrmDiskSet* DiskChangeWindow();
    friend TfrmAbout* AboutWindow();
    friend TfrmCutSize* CutSizeWindow();
    // The windows of the newest fixture that made the program's windows; nullptr otherwise.
    static gui::ApplicationWindows* CurrentWindows();

    QObject& FindObject(const QString& name) const;
    [[noreturn]] void WrongClass(const QString& name, const QObject& object,
                                 const char* wanted) const;

    std::unique_ptr<gui::ApplicationWindows> windows_;
    std::unique_ptr<TfrmMain> own_;
    TfrmMain* main_ = nullptr;
    MainFixture* previous_ = nullptr;
};

// The program's other windows while a MainFixture that made them lives (the newest one);
// nullptr otherwise, as for a main window alone. MainWindow() is the newest fixture's main window.
TfrmMain* MainWindow();
TfrmDlgCut* ProgressWindow();
TfrmDiskSet* DiskChangeWindow();
TfrmAbout* AboutWindow();
TfrmCutSize* CutSizeWindow();

// Stops the running job as a user does in the progress window: Escape where the keyboard focus
// is, or a click on its stop button.
void PressStop(bool byEscape);

// The main window alone, of class W: TfrmMain itself or a subclass that overrides the entries
// Execute dispatches to. W is built with the command line arguments.
template <class W>
class LoneMainFixture : public MainFixture {
  public:
    explicit LoneMainFixture(const QStringList& arguments = QStringList())
        : MainFixture(std::make_unique<W>(arguments), Alone{}) {}

    W& Window() const { return static_cast<W&>(MainFixture::Window()); }
};

}  // namespace partivo::testing
