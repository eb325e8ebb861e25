// Program start: the application's title and font, and the five windows in their fixed order.
#pragma once

#include <memory>

#include <QStringList>

class TfrmMain;
class TfrmDlgCut;
class TfrmDiskSet;
class TfrmAbout;
class TfrmCutSize;

namespace partivo::gui {

// Application name "Partivo", Qt's texts in the language in use, the Japanese user-interface font
// (12 pixels) and the application-wide rule that Alt plus a letter never types.
void SetUpApplication();

// The language of the window (and of the core's messages it shows) from partivo.ini's Language
// (自動, 日本語, English), 自動 following the environment (partivo::LanguageFromEnvironment).
// Called once after the QApplication is made (Qt sets the process's locale there) and before any
// window is.
void ChooseLanguage();

// Installs Qt's own catalogues for the language in use: Japanese from the catalogues installed
// with Qt, none for English (Qt's own texts are English). A second call replaces the first's.
void LoadQtTranslations();

// The windows of one run of the program, created in order (main window, progress, disk change,
// version, split-size editor); the main window is handed the others.
class ApplicationWindows {
  public:
    explicit ApplicationWindows(const QStringList& arguments);
    ~ApplicationWindows();
    ApplicationWindows(const ApplicationWindows&) = delete;
    ApplicationWindows& operator=(const ApplicationWindows&) = delete;

    TfrmMain& Main() const { return *main_; }
    TfrmDlgCut& Progress() const { return *progress_; }
    TfrmDiskSet& DiskChange() const { return *diskChange_; }
    TfrmAbout& About() const { return *about_; }
    TfrmCutSize& CutSize() const { return *cutSize_; }

  private:
    std::unique_ptr<TfrmMain> main_;
    std::unique_ptr<TfrmDlgCut> progress_;
    std::unique_ptr<TfrmDiskSet> diskChange_;
    std::unique_ptr<TfrmAbout> about_;
    std::unique_ptr<TfrmCutSize> cutSize_;
};

}  // namespace partivo::gui
