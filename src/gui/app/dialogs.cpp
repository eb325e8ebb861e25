/*
 * Shows the program's messages, questions and file dialogs through Qt, behind an object that can
 * be swapped. Dialogs::Current gives the installed object, or a built-in QtDialogs when there is
 * none. Messages go through ShowOk and questions through Ask, both of which convert line breaks
 * and show plain text. The open and save dialogs share RunFileDialog, which takes its starting
 * place from the FileDialogState and writes the choice back, so a state used again starts at the
 * last file chosen.
 */
#include "gui/app/dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace partivo::gui {
namespace {

// Not owned: Install only swaps the pointer, so the object must outlive its installation. Null
// selects the Qt dialogs.
Dialogs* installed = nullptr;

QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return QMessageBox::Critical;
        case MessageKind::Warning:
            return QMessageBox::Warning;
        case MessageKind::Information:
            return QMessageBox::Information;
        case MessageKind::Confirmation:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

void ShowOk(QWidget* parent, MessageKind kind, const QString& text) {
    QMessageBox box(IconOf(kind), MessageCaption(kind), QtLineBreaks(text), QMessageBox::NoButton,
                    parent);
    // Otherwise Qt guesses the format, and a text that looks like HTML would lose its tags.
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    // Esc and the title bar's close button count as OK.
    box.setEscapeButton(ok);
    box.exec();
}

DialogAnswer Ask(QWidget* parent, const QString& text, bool withCancel) {
    QMessageBox box(QMessageBox::Question, MessageCaption(MessageKind::Confirmation),
                    QtLineBreaks(text), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
    QPushButton* cancel =
        withCancel ? box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole) : nullptr;
    box.setDefaultButton(yes);
    // Closing the box (title bar or Esc) is the last choice: Cancel, or No without one.
    box.setEscapeButton(cancel != nullptr ? cancel : no);
    box.exec();
    // The answer is read from the button clicked, since exec's return value is not a plain yes or
    // no for custom buttons.
    if (box.clickedButton() == yes) return DialogAnswer::Yes;
    if (box.clickedButton() == no) return DialogAnswer::No;
    return withCancel ? DialogAnswer::Cancel : DialogAnswer::No;
}

// With the folder /data, the name "a.bat" gives /data/a.bat, while /tmp/a.bat stays as it is and
// the folder is ignored.
QString StartPath(const FileDialogState& state) {
    if (state.fileName.isEmpty()) return state.initialDir;
    const QFileInfo info(state.fileName);
    // A bare name starts in the remembered folder.
    if (info.isRelative() && !state.initialDir.isEmpty())
        return QDir(state.initialDir).filePath(state.fileName);
    return state.fileName;
}

}  // namespace

Dialogs& Dialogs::Current() {
    // Made on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static QtDialogs real;
    return installed != nullptr ? *installed : real;
}

// The caller can hand the returned pointer back later to restore what was installed before; null
// brings back the Qt dialogs.
Dialogs* Dialogs::Install(Dialogs* dialogs) {
    Dialogs* previous = installed;
    installed = dialogs;
    return previous;
}

QString MessageCaption(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return QStringLiteral("エラー");
        case MessageKind::Warning:
            return QStringLiteral("警告");
        case MessageKind::Information:
            return QStringLiteral("情報");
        case MessageKind::Confirmation:
            return QStringLiteral("確認");
    }
    return QString();
}

QString QtLineBreaks(const QString& text) {
    QString out = text;
    // The pairs go first: replacing single "\r" first would turn each "\r\n" into two line breaks.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

// Turns "Batch(*.bat)|*.bat;*.cmd|All|*.*" into "Batch (*.bat *.cmd);;All (*)".
QString QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read as description and patterns in pairs; a last part without a partner is
    // dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses of the description; "*.*" there would hide
        // files without a dot, so the patterns are given as Qt expects them.
        const int open = description.lastIndexOf(QLatin1Char('('));
        // A description that starts with its only parenthesis is kept whole, as cutting there
        // would leave it empty.
        if (open > 0) description = description.left(open);
        QString qtPatterns = patterns;
        if (qtPatterns.trimmed() == QLatin1String("*.*")) qtPatterns = QStringLiteral("*");
        filters << description + QLatin1String(" (") + qtPatterns + QLatin1Char(')');
    }
    return filters.join(QLatin1String(";;"));
}

void QtDialogs::ShowError(QWidget* parent, const QString& text) {
    ShowOk(parent, MessageKind::Error, text);
}
void QtDialogs::ShowWarning(QWidget* parent, const QString& text) {
    ShowOk(parent, MessageKind::Warning, text);
}
void QtDialogs::ShowInformation(QWidget* parent, const QString& text) {
    ShowOk(parent, MessageKind::Information, text);
}
DialogAnswer QtDialogs::AskYesNo(QWidget* parent, const QString& text) {
    return Ask(parent, text, false);
}
DialogAnswer QtDialogs::AskYesNoCancel(QWidget* parent, const QString& text) {
    return Ask(parent, text, true);
}

namespace {

// Starts the dialog where the state's last name points, and takes the choice back into the state.
bool RunFileDialog(QFileDialog& dialog, FileDialogState& state) {
    const QString start = StartPath(state);
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        // A start that is an existing folder is opened with no name selected; anything else is
        // taken as a file, whose folder is opened and whose name is filled in.
        dialog.setDirectory(info.isDir() ? start : info.absolutePath());
        if (!info.isDir()) dialog.selectFile(info.fileName());
    }
    // Cancelling leaves the state as it was, with its earlier files and name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    state.files = dialog.selectedFiles();
    // With several files chosen, the first one stands for the choice and sets the next starting
    // place.
    state.fileName = state.files.first();
    return true;
}

}  // namespace

bool QtDialogs::ExecuteOpen(QWidget* parent, FileDialogState& state) {
    // The directory stays empty here because RunFileDialog sets it from the state.
    QFileDialog dialog(parent, state.title, QString(), QtNameFilters(state.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(state.allowMultiSelect ? QFileDialog::ExistingFiles
                                              : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    return RunFileDialog(dialog, state);
}

bool QtDialogs::ExecuteSave(QWidget* parent, FileDialogState& state) {
    QFileDialog dialog(parent, state.title, QString(), QtNameFilters(state.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt adds this suffix only to a name typed without one.
    dialog.setDefaultSuffix(state.defaultExtension);
    // The program asks its own overwrite question when it writes; Qt's would be a second one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    return RunFileDialog(dialog, state);
}

std::optional<QString> QtDialogs::BrowseForFolder(QWidget* parent, const QString& title,
                                                  const QString& initialDir) {
    const QString folder = QFileDialog::getExistingDirectory(parent, title, initialDir);
    // Qt returns an empty text when the user cancels.
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

}  // namespace partivo::gui
