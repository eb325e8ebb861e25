// A Dialogs facade for tests: each dialog the program opens takes the next queued answer. A
// dialog that comes with no answer queued, or of another kind than the queued one, fails the
// test; so does an answer left unused when the fake is destroyed or Verify() runs.
#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "gui/common/dialogs.h"

namespace partivo::testing {

enum class DialogKind { Error, Warning, Information, YesNo, YesNoCancel, Open, Save, Folder };

// One dialog as the program showed it.
struct ShownDialog {
    DialogKind kind;
    QString text;      // message text as given (CR LF line breaks); empty for file dialogs
    QString fileName;  // the name a file dialog was given
    QString filter;    // the filter of a file dialog
    QString defaultExtension;
    bool multiSelect = false;    // whether a file dialog took several files
    bool offeredForAll = false;  // a question with the check box "以降すべてに適用"
};

class FakeDialogs : public gui::Dialogs {
  public:
    // Installs itself as the facade in use; the destructor puts the previous one back.
    FakeDialogs();
    ~FakeDialogs() override;

    // Queue the next answers, in the order the dialogs will come.
    void ExpectMessage(DialogKind kind);                             // Error, Warning, Information
    void ExpectQuestion(DialogKind kind, gui::DialogAnswer answer);  // YesNo, YesNoCancel
    // A YesNoCancel question answered with its check box "以降すべてに適用" ticked or not (a
    // question without the box fails the test when forAll is asked for).
    void ExpectQuestionForAll(gui::DialogAnswer answer, bool forAll);
    void ExpectOpen(const std::optional<QString>& path);  // nullopt: cancelled
    void ExpectOpenFiles(const QStringList& paths);
    void ExpectSave(const std::optional<QString>& path);
    void ExpectFolder(const std::optional<QString>& path);

    // Every dialog shown so far, in order.
    const QList<ShownDialog>& Shown() const { return shown_; }
    int Pending() const { return static_cast<int>(queue_.size()); }
    // Fails the running test when answers are left; true when none are.
    bool Verify();

    void ShowError(QWidget* parent, const QString& text) override;
    void ShowWarning(QWidget* parent, const QString& text) override;
    void ShowInformation(QWidget* parent, const QString& text) override;
    gui::DialogAnswer AskYesNo(QWidget* parent, const QString& text) override;
    gui::DialogAnswer AskYesNoCancel(QWidget* parent, const QString& text) override;
    gui::DialogAnswer AskYesNoCancelForAll(QWidget* parent, const QString& text,
                                           bool& forAll) override;
    bool ExecuteOpen(QWidget* parent, gui::FileDialogState& state) override;
    bool ExecuteSave(QWidget* parent, gui::FileDialogState& state) override;
    std::optional<QString> BrowseForFolder(QWidget* parent, const QString& title,
                                           const QString& initialDir = QString()) override;

  private:
    struct Expected {
        DialogKind kind;
        gui::DialogAnswer answer = gui::DialogAnswer::Ok;
        std::optional<QStringList> paths;
        bool forAll = false;
    };
    // The queued answer for a dialog of kind; nullopt (and a failed test) when none fits.
    std::optional<Expected> Take(DialogKind kind);
    bool ExecuteFile(DialogKind kind, gui::FileDialogState& state);

    QList<Expected> queue_;
    QList<ShownDialog> shown_;
    gui::Dialogs* previous_;
};

QString KindName(DialogKind kind);

}  // namespace partivo::testing
