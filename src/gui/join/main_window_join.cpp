// Page 4: the ordered list of files that a join appends into one.
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

#include "core/join/join_engine.h"
#include "core/join/join_list.h"
#include "gui/app/main_window.h"
#include "gui/controls/drop_target.h"
#include "gui/controls/page_control.h"
#include "gui/controls/report_list.h"
#include "gui/controls/themed_containers.h"
#include "gui/split/gui_host.h"

namespace {

// Names the pictures for the buttons that carry an icon; the two arrow buttons show a text
// character instead.
enum class Picture { Add, SelectAll, Delete, DeleteAll };

// Small pictures of the tool buttons, drawn so that they look alike under every style.
QIcon DrawPicture(Picture picture) {
    QPixmap pixmap(16, 16);
    // The pixmap starts with undefined pixels, and the drawings below cover only part of its 16 by
    // 16 area.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto drawPage = [&painter](int x, int y) {
        painter.setPen(QPen(QColor(80, 80, 80), 1));
        painter.setBrush(Qt::white);
        painter.drawRect(x, y, 9, 11);
    };
    // Draws the two diagonals of a square: at (8, 8) with size 6 they are (8, 8) to (14, 14) and
    // (14, 8) to (8, 14).
    const auto drawCross = [&painter](int x, int y, int size) {
        painter.setPen(QPen(QColor(200, 30, 30), 2));
        painter.drawLine(x, y, x + size, y + size);
        painter.drawLine(x + size, y, x, y + size);
    };
    switch (picture) {
        case Picture::Add:
            drawPage(1, 1);
            // Has to follow drawPage, which leaves its own grey pen set; the plus would otherwise
            // be thin and grey.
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
            // Shifted by 3 pixels and filled white, so that only the top and left edges of the
            // first page stay visible.
            drawPage(3, 3);
            drawCross(8, 8, 6);
            break;
    }
    return QIcon(pixmap);
}

// Places a button in the column to the right of the list. The caller gives just y and sets the
// text or icon and the click handler itself.
QToolButton* AddToolButton(QWidget* parent, int y, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setGeometry(400, y, 25, 25);
    button->setToolTip(hint);
    return button;
}

// A popup item whose shortcut acts while the list has the keyboard focus.
QAction* AddListAction(QMenu* menu, QWidget* list, const QString& caption,
                       const QKeySequence& key) {
    QAction* action = menu->addAction(caption);
    action->setShortcut(key);
    // Limits the key to widgets that hold the action, so Delete pressed in an edit field elsewhere
    // in the window does not remove rows.
    action->setShortcutContext(Qt::WidgetShortcut);
    // Gives the list the action as well as the menu; this is what makes the key work while the
    // menu is closed.
    list->addAction(action);
    return action;
}

}  // namespace

// Creates the page's controls and stores most of them in members of the window. tbsJoinPlus and
// pgcMain must exist before the call, and the other methods for this page need lvCombine, so they
// can run only afterwards. Positions are fixed pixels, with no layout to adjust them.
void TfrmMain::BuildJoinPage() {
    auto* heading = new QLabel(QStringLiteral("バイナリファイルを結合します"), tbsJoinPlus);
    heading->setGeometry(8, 4, 380, 16);

    lvCombine = new QTreeWidget(tbsJoinPlus);
    lvCombine->setGeometry(8, 22, 386, 187);
    // JoinRows() and ShowJoinRows() address these columns by number: 0 name, 1 extension, 2 size,
    // 3 path. A change of order has to be made there too, and in the sort by column.
    lvCombine->setColumnCount(4);
    lvCombine->setHeaderLabels({QStringLiteral("ファイル名"), QStringLiteral("拡張子"),
                                QStringLiteral("サイズ"), QStringLiteral("パス")});
    lvCombine->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    lvCombine->setRootIsDecorated(false);
    lvCombine->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvCombine->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvCombine->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvCombine->setUniformRowHeights(true);
    lvCombine->setAllColumnsShowFocus(true);
    ShowAsReportList(lvCombine);
    // The rows stay in the join order; only a click on a column header sorts them.
    lvCombine->setSortingEnabled(false);
    // Needed because built-in sorting is off: lvCombineColumnClick() is driven by the header's
    // click signal, which requires clickable sections.
    lvCombine->header()->setSectionsClickable(true);
    lvCombine->header()->setSortIndicatorShown(false);
    lvCombine->header()->setStretchLastSection(true);
    lvCombine->setColumnWidth(0, 80);
    lvCombine->setColumnWidth(1, 54);
    lvCombine->setColumnWidth(2, 65);
    lvCombine->setToolTip(QStringLiteral("ここにファイルをドラッグアンドドロップで追加します"));

    ppmCombine = new QMenu(lvCombine);
    ppAdd = AddListAction(ppmCombine, lvCombine, QStringLiteral("ファイルを追加(&A)..."),
                          QKeySequence(Qt::Key_Insert));
    ppmCombine->setDefaultAction(ppAdd);
    ppDelete = AddListAction(ppmCombine, lvCombine, QStringLiteral("選択中のアイテムを削除(&D)"),
                             QKeySequence(Qt::Key_Delete));
    ppmCombine->addSeparator();
    ppItemMoveUp = AddListAction(ppmCombine, lvCombine, QStringLiteral("上へ移動(&U)"),
                                 QKeySequence(Qt::CTRL | Qt::Key_Up));
    ppItemMoveDown = AddListAction(ppmCombine, lvCombine, QStringLiteral("下へ移動(&W)"),
                                   QKeySequence(Qt::CTRL | Qt::Key_Down));
    ppmCombine->addSeparator();
    ppDeleteAll = AddListAction(ppmCombine, lvCombine, QStringLiteral("すべてのアイテムを削除(&L)"),
                                QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    // With this policy a right click emits customContextMenuRequested, which the connection below
    // turns into the popup.
    lvCombine->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvCombine, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // The point is relative to the viewport, below the header, so the viewport has to do the
        // mapping. popup() returns at once, without waiting for a choice.
        ppmCombine->popup(lvCombine->viewport()->mapToGlobal(point));
    });

    QFont bold = font();
    bold.setBold(true);
    // The buttons start level with the top of the list at y = 22 and follow every 31 pixels; the
    // last one, at 177, ends at 202, above the list's lower edge at 209.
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

    connect(sbItemUp, &QToolButton::clicked, this, &TfrmMain::sbItemUpClick);
    connect(sbItemDown, &QToolButton::clicked, this, &TfrmMain::sbItemDownClick);
    connect(sbAddItem, &QToolButton::clicked, this, &TfrmMain::sbAddItemClick);
    connect(sbSelectAll, &QToolButton::clicked, this, &TfrmMain::sbSelectAllClick);
    connect(sbDelete, &QToolButton::clicked, this, &TfrmMain::sbDeleteClick);
    connect(sbDeleteAll, &QToolButton::clicked, this, &TfrmMain::sbDeleteAllClick);
    // Menu items share the buttons' handlers, so a change to a handler affects the click, the menu
    // and the shortcut together.
    connect(ppAdd, &QAction::triggered, this, &TfrmMain::sbAddItemClick);
    connect(ppDelete, &QAction::triggered, this, &TfrmMain::sbDeleteClick);
    connect(ppItemMoveUp, &QAction::triggered, this, &TfrmMain::sbItemUpClick);
    connect(ppItemMoveDown, &QAction::triggered, this, &TfrmMain::sbItemDownClick);
    connect(ppDeleteAll, &QAction::triggered, this, &TfrmMain::sbDeleteAllClick);
    connect(lvCombine->header(), &QHeaderView::sectionClicked, this,
            &TfrmMain::lvCombineColumnClick);

    // Files dropped on the list join it; files dropped anywhere else on the pages become the
    // source.
    ddMain = new TDropDst(this);
    ddMain->SetControl(pgcMain);
    ddMain->OnFileDrop = [this](TDropDst* sender, const QStringList& files, int x, int y) {
        ddMainFileDrop(sender, files, x, y);
    };
    ddCombine = new TDropDst(this);
    ddCombine->SetControl(lvCombine);
    ddCombine->OnFileDrop = [this](TDropDst* sender, const QStringList& files, int x, int y) {
        ddCombineFileDrop(sender, files, x, y);
    };
}

// Recomputes the total from the rows each time instead of keeping a stored one.
void TfrmMain::tbsJoinPlusShow() { RefreshJoinTotal(); }

// The list widget is the store of the join rows, and this turns it back into records for the core.
// Path and size come from the cell texts; name and extension are not read, since the record
// derives them from the path.
std::vector<partivo::JoinRow> TfrmMain::JoinRows() const {
    std::vector<partivo::JoinRow> rows;
    const int count = lvCombine->topLevelItemCount();
    rows.reserve(static_cast<size_t>(count));
    // Can be null, for example with an empty list. Comparing pointers then marks no row as
    // focused.
    const QTreeWidgetItem* current = lvCombine->currentItem();
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem* item = lvCombine->topLevelItem(i);
        partivo::JoinRow row;
        row.path = item->text(3).toStdString();
        row.sizeText = item->text(2).toStdString();
        row.selected = item->isSelected();
        row.focused = item == current;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Counterpart of JoinRows(): discards the shown items and makes new ones in the order of the
// vector. Selection and focus survive only because each record carries them as flags.
void TfrmMain::ShowJoinRows(const std::vector<partivo::JoinRow>& rows) {
    // Handlers connected to the list's own signals do not see the half-filled states during the
    // rebuild; the block ends when the method returns.
    const QSignalBlocker blocker(lvCombine);
    lvCombine->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<int>(rows.size()));
    for (const partivo::JoinRow& row : rows) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::fromStdString(row.Name()));
        item->setText(1, QString::fromStdString(row.Extension()));
        item->setText(2, QString::fromStdString(row.sizeText));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(3, QString::fromStdString(row.path));
        items << item;
    }
    // Must come before the loop that follows: selection and index exist only for items that are in
    // the tree. Ownership passes to the list here.
    lvCombine->addTopLevelItems(items);
    QItemSelectionModel* selection = lvCombine->selectionModel();
    for (int i = 0; i < items.size(); ++i) {
        const partivo::JoinRow& row = rows[static_cast<size_t>(i)];
        // The focus is set without changing the selection, which comes from the flags alone. With
        // row 2 focused and only row 0 selected, both are restored exactly so.
        if (row.focused)
            selection->setCurrentIndex(lvCombine->indexFromItem(items[i]),
                                       QItemSelectionModel::NoUpdate);
        items[i]->setSelected(row.selected);
    }
}

namespace {

// Converts to UTF-8 and keeps the order, as the core works with std::string paths.
std::vector<std::string> Utf8Paths(const QStringList& paths) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(paths.size()));
    for (const QString& path : paths) texts.push_back(path.toStdString());
    return texts;
}

}  // namespace

// Inserts the files above the first selected row, or appends them; folders never join.
void TfrmMain::AddJoinFiles(const QStringList& paths) {
    std::vector<partivo::JoinRow> rows = JoinRows();
    // The namespace is required: inside this method the plain name would find the member function
    // of the same name.
    partivo::AddJoinFiles(rows, Utf8Paths(paths));
    ShowJoinRows(rows);
    RefreshJoinTotal();
}

void TfrmMain::RefreshJoinTotal() {
    // Uses the sizes held in the rows, so the rows must already be shown when this is called.
    ShowForecast(1, partivo::ForecastMode::Join, partivo::JoinListTotal(JoinRows()));
}

void TfrmMain::sbItemUpClick() {
    std::vector<partivo::JoinRow> rows = JoinRows();
    // The list is rebuilt only if a row really moved. The set of files is unchanged, so the total
    // is not recomputed.
    if (partivo::MoveJoinRowsUp(rows)) ShowJoinRows(rows);
}

void TfrmMain::sbItemDownClick() {
    std::vector<partivo::JoinRow> rows = JoinRows();
    if (partivo::MoveJoinRowsDown(rows)) ShowJoinRows(rows);
}

void TfrmMain::sbAddItemClick() {
    // One file per call: the line below takes the single fileName from the dialog data.
    odlMain.allowMultiSelect = false;
    // A cancelled dialog leaves the rows and the total untouched.
    if (partivo::gui::Dialogs::Current().ExecuteOpen(this, odlMain))
        AddJoinFiles({odlMain.fileName});
}

// Changes neither files nor order, so nothing has to be recomputed.
void TfrmMain::sbSelectAllClick() { lvCombine->selectAll(); }

void TfrmMain::sbDeleteClick() {
    std::vector<partivo::JoinRow> rows = JoinRows();
    // Works on the flags in the copied records; the widget changes only when ShowJoinRows() runs,
    // which must therefore come before the total.
    partivo::RemoveSelectedJoinRows(rows);
    ShowJoinRows(rows);
    RefreshJoinTotal();
}

void TfrmMain::sbDeleteAllClick() {
    lvCombine->clear();
    RefreshJoinTotal();
}

void TfrmMain::lvCombineColumnClick(int column) {
    // Only 0 to 3 are columns of this list; other values return before the rows are read.
    if (column < 0 || column > 3) return;
    std::vector<partivo::JoinRow> rows = JoinRows();
    partivo::SortJoinRows(rows, column, SortDirection);
    ShowJoinRows(rows);
}

// Sender and position are unused: a drop adds files in the same way as the dialog does, whatever
// row lies under the pointer.
void TfrmMain::ddCombineFileDrop(TDropDst* /*Sender*/, const QStringList& Files, int /*X*/,
                                 int /*Y*/) {
    AddJoinFiles(Files);
}

void TfrmMain::ddMainFileDrop(TDropDst* Sender, const QStringList& Files, int X, int Y) {
    // The last line takes the first file, which an empty list does not have.
    if (Files.isEmpty()) return;
    if (pgcMain->ActivePageIndex() == kPageSetting) {
        // Only the settings page tells one file from several. Three files dropped there open the
        // join page and all enter its list; one file leads back to the last task page, or to
        // kPageCutNorm if that was the join page.
        if (Files.size() >= 2) {
            pgcMain->SetActivePageIndex(kPageJoinPlus);
            ddCombineFileDrop(Sender, Files, X, Y);
        } else {
            // The join page is never where a single file goes back to: it would not use it.
            pgcMain->SetActivePageIndex(LastTaskPage == kPageJoinPlus ? kPageCutNorm
                                                                      : LastTaskPage);
        }
    }
    // Reached by every drop that holds a file, also after the files went into the join list. On
    // pages other than the settings page, files after the first are ignored.
    SetSourceFile(Files.first());
}

// Execute on the join page: the rows and settings as they are now, the windows as host. A
// platform error shows in the error box once the progress window has gone.
void TfrmMain::RunJoin() {
    partivo::JoinInputs inputs;
    // A copy of the rows, so later edits of the list do not reach the inputs of this run.
    inputs.rows = JoinRows();
    inputs.SaveDirectory = SaveDirectory.toStdString();
    inputs.BufferSize = BufferSize;
    inputs.deleteInputsAfterJoin = chkAfterDeletePlus->isChecked();
    inputs.writeCombineData = chkMakeCombineData->isChecked();
    partivo::gui::GuiHost host(*this);
    // The job holds inputs by reference, and host is a local too, so the job must not outlive this
    // call. The partivo:: prefix selects the core function; the plain name would be this method
    // again.
    host.Run([&inputs](partivo::gui::GuiHost& runHost) { partivo::RunJoin(inputs, runHost); });
}
