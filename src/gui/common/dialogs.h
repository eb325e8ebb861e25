// Every message box and file or folder dialog of the window program goes through Dialogs, so
// that tests can answer them. The real one shows Qt's dialogs with the program's Japanese
// captions, icons and buttons; a test installs its own for the time of the test.
#pragma once

#include <optional>

#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace partivo::gui {

enum class MessageKind { Error, Warning, Information, Confirmation };
enum class DialogAnswer { Yes, No, Cancel, Ok };

// What a file dialog of a window remembers between uses: its filter and default extension, the
// folder where it starts and the last file name it held.
struct FileDialogState {
    QString title;
    QString filter;  // "全てのファイル(*.*)|*.*": description and patterns, "|"-separated
    QString defaultExtension;  // "bat", without the dot; appended to a name that has none
    QString initialDir;
    QString fileName;   // given to the dialog; the chosen path after OK
    QStringList files;  // the chosen paths after OK (one unless several may be picked)
    bool allowMultiSelect = false;
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // The facade in use: the real one unless a test installed another.
    static Dialogs& Current();
    // Makes dialogs (nullptr: the real one) the facade in use; returns the one it replaces.
    static Dialogs* Install(Dialogs* dialogs);

    // Texts use CR LF as line break, as the program's messages do.
    // Caption "エラー", error icon, button "OK".
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // Caption "警告", warning icon, button "OK".
    virtual void ShowWarning(QWidget* parent, const QString& text) = 0;
    // Caption "情報", information icon, button "OK".
    virtual void ShowInformation(QWidget* parent, const QString& text) = 0;
    // Caption "確認": "はい(&Y)" / "いいえ(&N)". Closing the box answers No.
    virtual DialogAnswer AskYesNo(QWidget* parent, const QString& text) = 0;
    // Caption "確認": "はい(&Y)" / "いいえ(&N)" / "キャンセル". Closing the box answers Cancel.
    virtual DialogAnswer AskYesNoCancel(QWidget* parent, const QString& text) = 0;
    // The same with the check box "以降すべてに適用(&A)" under the text: forAll tells whether it
    // was ticked when the box closed.
    virtual DialogAnswer AskYesNoCancelForAll(QWidget* parent, const QString& text,
                                              bool& forAll) = 0;

    // File dialogs: true when the user confirmed; state.fileName and state.files then hold the
    // choice. On cancel the state keeps the name it was given.
    virtual bool ExecuteOpen(QWidget* parent, FileDialogState& state) = 0;
    virtual bool ExecuteSave(QWidget* parent, FileDialogState& state) = 0;
    // The folder picker; nothing when cancelled.
    virtual std::optional<QString> BrowseForFolder(QWidget* parent, const QString& title,
                                                   const QString& initialDir = QString()) = 0;
};

// The size the real file and folder dialogs open at: the size the user last gave one (kept in the
// settings); empty for a size at which names, sizes and dates show whole.
QSize FileDialogSize();
void SetFileDialogSize(const QSize& size);

// The check box of a question whose answer may stand for the rest of the run.
QString ForAllCaption();
// The caption of a kind of message box.
QString MessageCaption(MessageKind kind);
// CR LF and lone CR as Qt's line break.
QString QtLineBreaks(const QString& text);
// "全てのファイル(*.*)|*.*|..." as Qt's ";;"-separated name filters.
QString QtNameFilters(const QString& filter);

// The real dialogs.
class QtDialogs : public Dialogs {
  public:
    void ShowError(QWidget* parent, const QString& text) override;
    void ShowWarning(QWidget* parent, const QString& text) override;
    void ShowInformation(QWidget* parent, const QString& text) override;
    DialogAnswer AskYesNo(QWidget* parent, const QString& text) override;
    DialogAnswer AskYesNoCancel(QWidget* parent, const QString& text) override;
    DialogAnswer AskYesNoCancelForAll(QWidget* parent, const QString& text, bool& forAll) override;
    bool ExecuteOpen(QWidget* parent, FileDialogState& state) override;
    bool ExecuteSave(QWidget* parent, FileDialogState& state) override;
    std::optional<QString> BrowseForFolder(QWidget* parent, const QString& title,
                                           const QString& initialDir = QString()) override;
};

}  // namespace partivo::gui
