// Page 4: the ordered list of files that a join appends into one.
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QTreeWidget>

#include "app/main_window.h"
#include "controls/themed_containers.h"
#include "split/paths.h"

namespace {

enum class Picture { Add, SelectAll, Delete, DeleteAll };

// Small pictures of the tool buttons, drawn so that they look alike under every style.
QIcon DrawPicture(Picture picture) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto drawPage = [&painter](int x, int y) {
        painter.setPen(QPen(QColor(80, 80, 80), 1));
        painter.setBrush(Qt::white);
        painter.drawRect(x, y, 9, 11);
    };
    const auto drawCross = [&painter](int x, int y, int size) {
        painter.setPen(QPen(QColor(200, 30, 30), 2));
        painter.drawLine(x, y, x + size, y + size);
        painter.drawLine(x + size, y, x, y + size);
    };
    switch (picture) {
        case Picture::Add:
            drawPage(1, 1);
            painter.setPen(QPen(QColor(20, 140, 40), 2.5));
            painter.drawLine(11, 7, 11, 15);
            painter.drawLine(7, 11, 15, 11);
            break;
        case Picture::SelectAll:
            painter.setPen(QPen(QColor(40, 90, 200), 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(1, 1, 13, 13);
            painter.setPen(QPen(QColor(40, 90, 200), 2));
            painter.drawLine(4, 5, 11, 5);
            painter.drawLine(4, 8, 11, 8);
            painter.drawLine(4, 11, 11, 11);
            break;
        case Picture::Delete:
            drawPage(1, 1);
            drawCross(8, 8, 6);
            break;
        case Picture::DeleteAll:
            drawPage(0, 0);
            drawPage(3, 3);
            drawCross(8, 8, 6);
            break;
    }
    return QIcon(pixmap);
}

QToolButton* AddToolButton(QWidget* parent, int y, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setGeometry(400, y, 25, 25);
    button->setToolTip(hint);
    return button;
}

}  // namespace

void TfrmMain::BuildJoinPage() {
    auto* heading = new QLabel(QStringLiteral("バイナリファイルを結合します"), tbsJoinPlus);
    heading->setGeometry(8, 4, 380, 16);

    lvCombine = new QTreeWidget(tbsJoinPlus);
    lvCombine->setGeometry(8, 22, 386, 187);
    lvCombine->setColumnCount(4);
    lvCombine->setHeaderLabels({QStringLiteral("ファイル名"), QStringLiteral("拡張子"), QStringLiteral("サイズ"),
                                QStringLiteral("パス")});
    lvCombine->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    lvCombine->setRootIsDecorated(false);
    lvCombine->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvCombine->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvCombine->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvCombine->setUniformRowHeights(true);
    lvCombine->header()->setStretchLastSection(true);
    lvCombine->setColumnWidth(0, 80);
    lvCombine->setColumnWidth(1, 54);
    lvCombine->setColumnWidth(2, 65);
    lvCombine->setToolTip(QStringLiteral("ここにファイルをドラッグアンドドロップで追加します"));
    ppmCombine = new QMenu(lvCombine);

    QFont bold = font();
    bold.setBold(true);
    sbItemUp = AddToolButton(tbsJoinPlus, 22, QStringLiteral("アイテムの移動(上)"));
    sbItemUp->setText(QStringLiteral("↑"));
    sbItemUp->setFont(bold);
    sbItemDown = AddToolButton(tbsJoinPlus, 53, QStringLiteral("アイテムの移動(下)"));
    sbItemDown->setText(QStringLiteral("↓"));
    sbItemDown->setFont(bold);
    sbAddItem = AddToolButton(tbsJoinPlus, 84, QStringLiteral("ファイルを追加..."));
    sbAddItem->setIcon(DrawPicture(Picture::Add));
    sbSelectAll = AddToolButton(tbsJoinPlus, 115, QStringLiteral("全てのアイテムを選択"));
    sbSelectAll->setIcon(DrawPicture(Picture::SelectAll));
    sbDelete = AddToolButton(tbsJoinPlus, 146, QStringLiteral("選択中のアイテムを削除"));
    sbDelete->setIcon(DrawPicture(Picture::Delete));
    sbDeleteAll = AddToolButton(tbsJoinPlus, 177, QStringLiteral("アイテムを全削除"));
    sbDeleteAll->setIcon(DrawPicture(Picture::DeleteAll));
}

void TfrmMain::tbsJoinPlusShow() { RefreshJoinTotal(); }

// Appends one row per path: name, extension, size and the path as given. Folders never join.
void TfrmMain::AddJoinFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        const std::string text = path.toStdString();
        if (partivo::DirectoryExists(text)) continue;
        auto* row = new QTreeWidgetItem(lvCombine);
        row->setText(0, QString::fromStdString(partivo::FileNamePart(text)));
        row->setText(1, QString::fromStdString(partivo::ExtensionPart(text)));
        row->setText(2, QString::number(partivo::GetFileSize64(text)));
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(3, path);
    }
    RefreshJoinTotal();
}

void TfrmMain::RefreshJoinTotal() {
    int64_t total = 0;
    for (int i = 0; i < lvCombine->topLevelItemCount(); ++i)
        total += lvCombine->topLevelItem(i)->text(2).toLongLong();
    ShowForecast(1, partivo::ForecastMode::Join, total);
}

void TfrmMain::RunJoin() {}
