/*
 * Builds the controls shared by the split pages and ties them to the session in both directions.
 * Text that changes in a field goes to the session, and the session's change signals write the
 * text back into the fields, so pages built on one session follow each other. A file picked in a
 * dialog is put into the field and takes the same path as typed text. Derived pages add their size
 * controls and answer through SourceChanged.
 */
#include "gui/split/split_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "gui/common/dialogs.h"
#include "gui/common/session.h"
#include "gui/common/ui_text.h"
#include "gui/controls/edit_text.h"

namespace partivo::gui {

namespace {

// The button's caption is dots: a screen reader says what it chooses instead.
QPushButton* AddBrowseButton(QWidget* parent, const QString& name, int x, int y,
                             const QString& spoken) {
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(name);
    button->setAccessibleName(spoken);
    button->setGeometry(x, y, 22, 22);
    button->setToolTip(QTr("参照..."));
    return button;
}

}  // namespace

QLabel* SplitPage::AddLabel(QWidget* parent, const QString& text, int x, int y, int width,
                            int height) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, width, height);
    return label;
}

SplitPage::SplitPage(Session& session, int n, int index, const QString& heading)
    : session_(session), index_(index) {
    AddLabel(this, heading, 8, 4, 400);
    QLabel* sourceLabel = AddLabel(this, QTr("分割するファイル"), 8, 22, 300);
    source_ = new QLineEdit(this);
    sourceLabel->setBuddy(source_);
    source_->setObjectName(QStringLiteral("EditReadFrom%1").arg(n));
    source_->setGeometry(8, 38, 392, 22);
    // The field ends at 8 + 392 = 400, so a button at 403 leaves a gap of 3 pixels.
    QPushButton* browse = AddBrowseButton(this, QStringLiteral("btnReadFromOpen%1").arg(n), 403, 38,
                                          QTr("分割するファイルを選択"));
    QLabel* targetLabel =
        AddLabel(this, QTr("バッチファイルと分割したファイルの保存先"), 8, 62, 400);
    target_ = new QLineEdit(this);
    targetLabel->setBuddy(target_);
    target_->setObjectName(QStringLiteral("EditSaveTo%1").arg(n));
    target_->setGeometry(8, 78, 392, 22);
    QPushButton* save =
        AddBrowseButton(this, QStringLiteral("btnSave%1").arg(n), 403, 78, QTr("保存先を選択"));

    connect(browse, &QPushButton::clicked, this, &SplitPage::Browse);
    connect(save, &QPushButton::clicked, this, &SplitPage::ChooseSaveTarget);
    // The session takes the path first, because the pages compute their forecast from its
    // SourceFileSize. SourceChanged is pure virtual here and uses the derived page's controls, so
    // source_ must not change before the derived constructor is done.
    connect(source_, &QLineEdit::textChanged, this, [this](const QString& text) {
        session_.SetSourceFile(text);
        SourceChanged();
    });
    connect(target_, &QLineEdit::textChanged, this,
            [this](const QString& text) { session_.SetSaveTarget(text); });
    connect(&session_, &Session::SourceFileChanged, this,
            [this](const QString& path) { SetEditText(source_, path); });
    connect(&session_, &Session::SaveTargetChanged, this,
            [this](const QString& text) { SetEditText(target_, text); });
}

bool SplitPage::IsActive() const { return session_.ActivePageIndex() == index_; }

// The dialog starts from the field's text. Cancelling leaves the field alone; picking the same
// path again emits no textChanged, so nothing is recalculated.
void SplitPage::Browse() {
    FileDialogState& dialog = session_.OpenDialog();
    dialog.fileName = source_->text();
    if (Dialogs::Current().ExecuteOpen(window(), dialog)) source_->setText(dialog.fileName);
}

void SplitPage::ChooseSaveTarget() {
    FileDialogState& dialog = session_.SaveDialog();
    dialog.fileName = target_->text();
    if (Dialogs::Current().ExecuteSave(window(), dialog)) target_->setText(dialog.fileName);
}

}  // namespace partivo::gui
