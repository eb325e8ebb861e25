// Page 3: special restore from a combine-data file or a piece list file.
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/join/restore_engine.h"
#include "gui/app/main_window.h"
#include "gui/controls/report_list.h"
#include "gui/controls/themed_containers.h"
#include "gui/split/gui_host.h"

void TfrmMain::BuildRestorePage() {
    auto* heading =
        new QLabel(QStringLiteral("特殊結合用の設定ファイルから復元します"), tbsJoinNorm);
    heading->setGeometry(8, 4, 400, 16);
    auto* label = new QLabel(QStringLiteral("結合用設定ファイル(&F)"), tbsJoinNorm);
    label->setGeometry(8, 22, 300, 16);
    EditReadFrom4 = new QLineEdit(tbsJoinNorm);
    EditReadFrom4->setGeometry(8, 38, 392, 22);
    label->setBuddy(EditReadFrom4);
    btnRead = new QPushButton(QStringLiteral("..."), tbsJoinNorm);
    btnRead->setGeometry(403, 38, 22, 22);
    btnRead->setToolTip(QStringLiteral("参照..."));

    lvJoinNorm = new QTreeWidget(tbsJoinNorm);
    lvJoinNorm->setGeometry(8, 66, 417, 143);
    lvJoinNorm->setColumnCount(3);
    lvJoinNorm->setHeaderLabels(
        {QStringLiteral("ファイル名"), QStringLiteral("拡張子"), QStringLiteral("パス")});
    lvJoinNorm->setRootIsDecorated(false);
    lvJoinNorm->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvJoinNorm->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvJoinNorm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvJoinNorm->setUniformRowHeights(true);
    lvJoinNorm->header()->setStretchLastSection(true);
    lvJoinNorm->setColumnWidth(0, 80);
    lvJoinNorm->setColumnWidth(1, 54);
    lvJoinNorm->setAllColumnsShowFocus(true);
    ShowAsReportList(lvJoinNorm);
}

void TfrmMain::tbsJoinNormShow() { PreviewRestore(); }

// What a special restore would do with the file of EditReadFrom4: the files it lists and the
// information line. The line is written here directly; PieceSize stays what the last page made it.
void TfrmMain::PreviewRestore() {
    const partivo::RestorePreview preview =
        partivo::PreviewRestore(EditReadFrom4->text().toStdString());
    lblVirtual->setText(QString::fromStdString(preview.informationLine));
    lvJoinNorm->clear();
    QList<QTreeWidgetItem*> items;
    for (const partivo::RestoreRow& row : preview.rows) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::fromStdString(row.name));
        item->setText(1, QString::fromStdString(row.extension));
        item->setText(2, QString::fromStdString(row.path));
        items << item;
    }
    lvJoinNorm->addTopLevelItems(items);
}

// Execute on the special restore page: the data file named now, the settings as they are now,
// the windows as host.
void TfrmMain::RunSpecialRestore() {
    partivo::RestoreInputs inputs;
    inputs.dataFile = EditReadFrom4->text().toStdString();
    inputs.BufferSize = BufferSize;
    inputs.useDefaultFolder = chkUseDefaultDir->isChecked();
    inputs.defaultFolder = txtDefaultDir->text().toStdString();
    partivo::gui::GuiHost host(*this);
    host.Run(
        [&inputs](partivo::gui::GuiHost& runHost) { partivo::RunSpecialRestore(inputs, runHost); });
}
