/*
 * One text field drives everything on this page. A change of its text goes to the session as the
 * new source file and then through Preview, which asks the core what a restore from that name
 * would write and refills the list. In the other direction, a source name changed elsewhere
 * arrives by the session's signal and is put into the field. The page only previews and hands out
 * the name; no restore runs here.
 */
#include "gui/join/restore_page.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/join/unjoin.h"
#include "gui/common/dialogs.h"
#include "gui/common/session.h"
#include "gui/common/ui_text.h"
#include "gui/controls/edit_text.h"
#include "gui/controls/report_list.h"

namespace partivo::gui {

RestorePage::RestorePage(Session& session) : session_(session) {
    auto* heading = new QLabel(QTr("特殊結合用の設定ファイルから復元します"), this);
    heading->setGeometry(8, 4, 400, 16);
    auto* label = new QLabel(QTr("結合用設定ファイル(&F)"), this);
    label->setGeometry(8, 22, 300, 16);
    dataFile_ = new QLineEdit(this);
    dataFile_->setObjectName(QStringLiteral("EditReadFrom4"));
    dataFile_->setGeometry(8, 38, 392, 22);
    // With the buddy set, the label's Alt+F puts the focus into the field.
    label->setBuddy(dataFile_);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("btnRead"));
    browse->setGeometry(403, 38, 22, 22);
    browse->setToolTip(QTr("参照..."));
    browse->setAccessibleName(QTr("結合用設定ファイルを選択"));

    files_ = new QTreeWidget(this);
    files_->setObjectName(QStringLiteral("lvJoinNorm"));
    files_->setGeometry(8, 66, 417, 143);
    files_->setAccessibleName(QTr("復元するファイル"));
    files_->setColumnCount(3);
    files_->setHeaderLabels({QTr("ファイル名"), QTr("拡張子"), QTr("パス")});
    files_->setRootIsDecorated(false);
    files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    files_->setSelectionBehavior(QAbstractItemView::SelectRows);
    files_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows of equal height let the view measure one row instead of each, which counts in a long
    // piece list.
    files_->setUniformRowHeights(true);
    files_->header()->setStretchLastSection(true);
    files_->setColumnWidth(0, 80);
    files_->setColumnWidth(1, 54);
    files_->setAllColumnsShowFocus(true);
    ShowAsReportList(files_);

    connect(browse, &QPushButton::clicked, this, &RestorePage::Browse);
    // The field is the source field of this page: a name typed here is the split pages' source
    // too, and the other way round.
    connect(dataFile_, &QLineEdit::textChanged, this, [this](const QString& text) {
        session_.SetSourceFile(text);
        Preview();
    });
    connect(&session_, &Session::SourceFileChanged, this,
            [this](const QString& path) { SetEditText(dataFile_, path); });
}

// The files on disk may have changed while the page was away, and an unchanged name sends no
// textChanged.
void RestorePage::Show() { Preview(); }

std::string RestorePage::DataFile() const { return dataFile_->text().toStdString(); }

// The information line is written here directly; the piece size stays what the last page made it.
void RestorePage::Preview() {
    const RestorePreview preview = PreviewRestore(DataFile());
    session_.ShowInformation(QString::fromStdString(preview.informationLine));
    files_->clear();
    // The items have no parent until addTopLevelItems hands them to the tree in one insertion;
    // from then on the tree owns them, and the next clear() deletes them.
    QList<QTreeWidgetItem*> items;
    for (const RestoreRow& row : preview.rows) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::fromStdString(row.name));
        item->setText(1, QString::fromStdString(row.extension));
        item->setText(2, QString::fromStdString(row.path));
        items << item;
    }
    files_->addTopLevelItems(items);
}

void RestorePage::Browse() {
    FileDialogState& dialog = session_.OpenDialog();
    dialog.fileName = dataFile_->text();
    // A cancelled dialog leaves the field alone. A chosen name needs no Preview call here: setText
    // sends textChanged, which does it.
    if (Dialogs::Current().ExecuteOpen(window(), dialog)) dataFile_->setText(dialog.fileName);
}

}  // namespace partivo::gui
