// Page 3: special restore from a combine-data file or a piece list file.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "app/main_window.h"
#include "controls/themed_containers.h"

void TfrmMain::BuildRestorePage() {
    auto* heading = new QLabel(QStringLiteral("特殊結合用の設定ファイルから復元します"), tbsJoinNorm);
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
    lvJoinNorm->setHeaderLabels({QStringLiteral("ファイル名"), QStringLiteral("拡張子"), QStringLiteral("パス")});
    lvJoinNorm->setRootIsDecorated(false);
    lvJoinNorm->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvJoinNorm->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvJoinNorm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvJoinNorm->setUniformRowHeights(true);
    lvJoinNorm->header()->setStretchLastSection(true);
    lvJoinNorm->setColumnWidth(0, 80);
    lvJoinNorm->setColumnWidth(1, 54);
}

void TfrmMain::tbsJoinNormShow() { PreviewRestore(); }

// What a special restore would do with the file of EditReadFrom4; comes with the restore engine.
void TfrmMain::PreviewRestore() {}

void TfrmMain::RunSpecialRestore() {}
