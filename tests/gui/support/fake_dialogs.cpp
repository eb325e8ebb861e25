/*
 * Answers the program's dialogs from a first-in, first-out queue and keeps a record of them. The
 * Expect methods append answers; each override first records the dialog in shown_, then calls
 * Take, which hands out the front entry only when its kind matches. A mismatch marks the test as
 * failed but the code goes on, so the overrides that return something fall back to No, Cancel or a
 * cancelled dialog.
 */
#include "fake_dialogs.h"

#include <QtTest>

namespace partivo::testing {

QString KindName(DialogKind kind) {
    switch (kind) {
        case DialogKind::Error:
            return QStringLiteral("error box");
        case DialogKind::Warning:
            return QStringLiteral("warning box");
        case DialogKind::Information:
            return QStringLiteral("information box");
        case DialogKind::YesNo:
            return QStringLiteral("yes/no question");
        case DialogKind::YesNoCancel:
            return QStringLiteral("yes/no/cancel question");
        case DialogKind::Open:
            return QStringLiteral("open dialog");
        case DialogKind::Save:
            return QStringLiteral("save dialog");
        case DialogKind::Folder:
            return QStringLiteral("folder picker");
    }
    return QString();
}

FakeDialogs::FakeDialogs() : previous_(gui::Dialogs::Install(this)) {}

// Fakes that overlap must end in the reverse order of their creation. With A made before B, ending
// A first would leave B to reinstall A after its end.
FakeDialogs::~FakeDialogs() {
    gui::Dialogs::Install(previous_);
    Verify();
}

bool FakeDialogs::Verify() {
    if (queue_.isEmpty()) return true;
    const QString message =
        QStringLiteral("%1 queued dialog answer(s) left unused, the next for a %2")
            .arg(queue_.size())
            .arg(KindName(queue_.first().kind));
    // Emptied once the message is built, so that the destructor's own Verify() does not report the
    // same leftovers again.
    queue_.clear();
    QTest::qFail(message.toUtf8().constData(), __FILE__, __LINE__);
    return false;
}

void FakeDialogs::ExpectMessage(DialogKind kind) {
    queue_.append({kind, gui::DialogAnswer::Ok, std::nullopt});
}
void FakeDialogs::ExpectQuestion(DialogKind kind, gui::DialogAnswer answer) {
    queue_.append({kind, answer, std::nullopt});
}
// Queued under the same kind as a plain yes/no/cancel question, so only a ticked forAll tells the
// two apart, and AskYesNoCancel checks for that.
void FakeDialogs::ExpectQuestionForAll(gui::DialogAnswer answer, bool forAll) {
    queue_.append({DialogKind::YesNoCancel, answer, std::nullopt, forAll});
}
void FakeDialogs::ExpectOpen(const std::optional<QString>& path) {
    // A missing path stays nullopt in the entry, which ExecuteFile reads as a cancelled dialog; a
    // given one becomes a list of one.
    queue_.append({DialogKind::Open, gui::DialogAnswer::Ok,
                   path ? std::optional<QStringList>(QStringList{*path}) : std::nullopt});
}
// An empty list has the same effect as a cancelled dialog.
void FakeDialogs::ExpectOpenFiles(const QStringList& paths) {
    queue_.append({DialogKind::Open, gui::DialogAnswer::Ok, paths});
}
void FakeDialogs::ExpectSave(const std::optional<QString>& path) {
    queue_.append({DialogKind::Save, gui::DialogAnswer::Ok,
                   path ? std::optional<QStringList>(QStringList{*path}) : std::nullopt});
}
void FakeDialogs::ExpectFolder(const std::optional<QString>& path) {
    queue_.append({DialogKind::Folder, gui::DialogAnswer::Ok,
                   path ? std::optional<QStringList>(QStringList{*path}) : std::nullopt});
}

std::optional<FakeDialogs::Expected> FakeDialogs::Take(DialogKind kind) {
    if (queue_.isEmpty()) {
        QTest::qFail(QStringLiteral("unexpected %1: no answer queued")
                         .arg(KindName(kind))
                         .toUtf8()
                         .constData(),
                     __FILE__, __LINE__);
        return std::nullopt;
    }
    // The entry that does not match stays at the front. With a warning queued and an error box
    // shown, the test fails and the warning still waits for the next dialog or for Verify().
    if (queue_.first().kind != kind) {
        QTest::qFail(QStringLiteral("unexpected %1: a %2 was queued")
                         .arg(KindName(kind), KindName(queue_.first().kind))
                         .toUtf8()
                         .constData(),
                     __FILE__, __LINE__);
        return std::nullopt;
    }
    return queue_.takeFirst();
}

void FakeDialogs::ShowError(QWidget*, const QString& text) {
    shown_.append({DialogKind::Error, text, {}, {}, {}});
    // The answer is dropped, since a message box returns nothing; the call matters for its check
    // of the kind and for using up the entry.
    Take(DialogKind::Error);
}
void FakeDialogs::ShowWarning(QWidget*, const QString& text) {
    shown_.append({DialogKind::Warning, text, {}, {}, {}});
    Take(DialogKind::Warning);
}
void FakeDialogs::ShowInformation(QWidget*, const QString& text) {
    shown_.append({DialogKind::Information, text, {}, {}, {}});
    Take(DialogKind::Information);
}
gui::DialogAnswer FakeDialogs::AskYesNo(QWidget*, const QString& text) {
    shown_.append({DialogKind::YesNo, text, {}, {}, {}});
    const auto expected = Take(DialogKind::YesNo);
    return expected ? expected->answer : gui::DialogAnswer::No;
}
gui::DialogAnswer FakeDialogs::AskYesNoCancel(QWidget*, const QString& text) {
    shown_.append({DialogKind::YesNoCancel, text, {}, {}, {}});
    const auto expected = Take(DialogKind::YesNoCancel);
    // The entry is already used up here, and its answer is still returned after the failure.
    if (expected && expected->forAll)
        QTest::qFail("a question without its check box was to be answered for all", __FILE__,
                     __LINE__);
    return expected ? expected->answer : gui::DialogAnswer::Cancel;
}
gui::DialogAnswer FakeDialogs::AskYesNoCancelForAll(QWidget*, const QString& text, bool& forAll) {
    shown_.append({DialogKind::YesNoCancel, text, {}, {}, {}, false, true});
    const auto expected = Take(DialogKind::YesNoCancel);
    // Written in every case, so the caller's earlier value never survives; without a fitting entry
    // it becomes false.
    forAll = expected && expected->forAll;
    return expected ? expected->answer : gui::DialogAnswer::Cancel;
}

bool FakeDialogs::ExecuteFile(DialogKind kind, gui::FileDialogState& state) {
    // Recorded before the answer overwrites state, so shown_ keeps the file name the program
    // proposed, not the one chosen.
    shown_.append(
        {kind, {}, state.fileName, state.filter, state.defaultExtension, state.allowMultiSelect});
    const auto expected = Take(kind);
    // On every false return state is left as the caller passed it.
    if (!expected || !expected->paths || expected->paths->isEmpty()) return false;
    // A dialog that takes one file cannot hand over several.
    if (expected->paths->size() > 1 && !state.allowMultiSelect) {
        QTest::qFail("several files queued for a dialog that takes one", __FILE__, __LINE__);
        return false;
    }
    // With "a" and "b" queued, files holds both and fileName becomes "a".
    state.files = *expected->paths;
    state.fileName = state.files.first();
    return true;
}

bool FakeDialogs::ExecuteOpen(QWidget*, gui::FileDialogState& state) {
    return ExecuteFile(DialogKind::Open, state);
}
bool FakeDialogs::ExecuteSave(QWidget*, gui::FileDialogState& state) {
    return ExecuteFile(DialogKind::Save, state);
}

std::optional<QString> FakeDialogs::BrowseForFolder(QWidget*, const QString&,
                                                    const QString& initialDir) {
    // The starting folder is kept in the record's fileName field; the title is not recorded.
    shown_.append({DialogKind::Folder, {}, initialDir, {}, {}});
    const auto expected = Take(DialogKind::Folder);
    if (!expected || !expected->paths || expected->paths->isEmpty()) return std::nullopt;
    return expected->paths->first();
}

}  // namespace partivo::testing
