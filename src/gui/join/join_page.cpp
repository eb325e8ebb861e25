/*
 * Builds the page's widgets and keeps the ordered list of files to join. The tree widget itself is
 * the store of the rows: commands that edit or reorder them read it into plain records with
 * Rows(), let the core functions change that vector, and write it back with ShowRows(). Select all
 * and delete all act on the widget directly. Whatever can change the sum ends in RefreshTotal(),
 * which reads the widget again and therefore has to run after the rows are shown. Sizes of pieces
 * still to be rebuilt are held beside the list, by path, and go into that total.
 */
#include "gui/join/join_page.h"

#include <algorithm>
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

#include "core/join/join_list.h"
#include "core/join/piece_set.h"
#include "gui/common/dialogs.h"
#include "gui/common/session.h"
#include "gui/common/ui_text.h"
#include "gui/controls/drop_target.h"
#include "gui/controls/report_list.h"
#include "gui/controls/themed_containers.h"

namespace partivo::gui {

namespace {

// The switch in DrawPicture has no default, so a value added here without its own case gives a
// fully transparent icon.
enum class Picture { Add, SelectAll, Delete, DeleteAll };

// Small pictures of the tool buttons, drawn so that they look alike under every style.
QIcon DrawPicture(Picture picture) {
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content; without this fill, stray pixels could show around the
    // drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Sets its own pen and brush and leaves them set, so a case that needs another colour sets it
    // after the call. The width and height exclude the outline: a page at (1, 1) has its far
    // corner at (10, 12).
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
            // The cross runs from (8, 8) to (14, 14), so it overlaps the page's lower right
            // corner, which ends at (10, 12).
            drawCross(8, 8, 6);
            break;
        case Picture::DeleteAll:
            drawPage(0, 0);
            // Drawn second: its white fill hides most of the first page, which leaves the look of
            // a stack.
            drawPage(3, 3);
            drawCross(8, 8, 6);
            break;
    }
    return QIcon(pixmap);
}

QToolButton* AddToolButton(QWidget* parent, const char* name, int y, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    // x = 400 puts the buttons right of the list, which ends at 8 + 386 = 394. Callers step y by
    // 31, which leaves 6 pixels between buttons 25 high.
    button->setGeometry(400, y, 25, 25);
    button->setToolTip(hint);
    // The buttons show pictures only: a screen reader says the hint.
    button->setAccessibleName(hint);
    return button;
}

// A popup item whose shortcut acts while the list has the keyboard focus.
QAction* AddListAction(QMenu* menu, QWidget* list, const char* name, const QString& caption,
                       const QKeySequence& key) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    // The default context is the whole window, where Delete or Insert would also act while another
    // control has the focus.
    action->setShortcutContext(Qt::WidgetShortcut);
    // A widget shortcut works for widgets that own the action. In the menu alone it would not
    // react to keys pressed in the list.
    list->addAction(action);
    return action;
}

}  // namespace

// The session is kept by reference and must outlive the page. The constructor leaves the
// information line alone; Show() writes it.
JoinPage::JoinPage(Session& session) : session_(session) {
    auto* heading = new QLabel(QTr("バイナリファイルを結合します"), this);
    heading->setGeometry(8, 4, 380, 16);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lvCombine"));
    list_->setAccessibleName(QTr("結合するファイル"));
    list_->setGeometry(8, 22, 386, 187);
    // The column order is relied on elsewhere: Rows() reads the size from column 2 and the path
    // from column 3, and SortByColumn() passes the clicked index on to the core.
    list_->setColumnCount(4);
    list_->setHeaderLabels({QTr("ファイル名"), QTr("拡張子"), QTr("サイズ"), QTr("パス")});
    list_->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    ShowAsReportList(list_);
    // The rows stay in the join order; only a click on a column header sorts them.
    list_->setSortingEnabled(false);
    // The header emits sectionClicked only for clickable sections, and SortByColumn() depends on
    // that signal.
    list_->header()->setSectionsClickable(true);
    list_->header()->setSortIndicatorShown(false);
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(0, 80);
    list_->setColumnWidth(1, 54);
    list_->setColumnWidth(2, 65);
    list_->setToolTip(QTr("ここにファイルをドラッグアンドドロップで追加します"));

    auto* ppmCombine = new QMenu(list_);
    ppmCombine->setObjectName(QStringLiteral("ppmCombine"));
    QAction* ppAdd = AddListAction(ppmCombine, list_, "ppAdd", QTr("ファイルを追加(&A)..."),
                                   QKeySequence(Qt::Key_Insert));
    ppmCombine->setDefaultAction(ppAdd);
    QAction* ppDelete =
        AddListAction(ppmCombine, list_, "ppDelete", QTr("選択中のアイテムを削除(&D)"),
                      QKeySequence(Qt::Key_Delete));
    ppmCombine->addSeparator();
    QAction* ppItemMoveUp = AddListAction(ppmCombine, list_, "ppItemMoveUp", QTr("上へ移動(&U)"),
                                          QKeySequence(Qt::CTRL | Qt::Key_Up));
    QAction* ppItemMoveDown =
        AddListAction(ppmCombine, list_, "ppItemMoveDown", QTr("下へ移動(&W)"),
                      QKeySequence(Qt::CTRL | Qt::Key_Down));
    ppmCombine->addSeparator();
    QAction* ppDeleteAll =
        AddListAction(ppmCombine, list_, "ppDeleteAll", QTr("すべてのアイテムを削除(&L)"),
                      QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this, ppmCombine](const QPoint& point) {
                // A scroll area reports the point in viewport coordinates; mapping it from the
                // list itself would shift the menu by the header's height.
                ppmCombine->popup(list_->viewport()->mapToGlobal(point));
            });

    QFont bold = font();
    bold.setBold(true);
    QToolButton* sbItemUp = AddToolButton(this, "sbItemUp", 22, QTr("アイテムの移動(上)"));
    sbItemUp->setText(QStringLiteral("↑"));
    sbItemUp->setFont(bold);
    QToolButton* sbItemDown = AddToolButton(this, "sbItemDown", 53, QTr("アイテムの移動(下)"));
    sbItemDown->setText(QStringLiteral("↓"));
    sbItemDown->setFont(bold);
    QToolButton* sbAddItem = AddToolButton(this, "sbAddItem", 84, QTr("ファイルを追加..."));
    sbAddItem->setIcon(DrawPicture(Picture::Add));
    QToolButton* sbSelectAll = AddToolButton(this, "sbSelectAll", 115, QTr("全てのアイテムを選択"));
    sbSelectAll->setIcon(DrawPicture(Picture::SelectAll));
    QToolButton* sbDelete = AddToolButton(this, "sbDelete", 146, QTr("選択中のアイテムを削除"));
    sbDelete->setIcon(DrawPicture(Picture::Delete));
    QToolButton* sbDeleteAll = AddToolButton(this, "sbDeleteAll", 177, QTr("アイテムを全削除"));
    sbDeleteAll->setIcon(DrawPicture(Picture::DeleteAll));

    connect(sbItemUp, &QToolButton::clicked, this, &JoinPage::MoveUp);
    connect(sbItemDown, &QToolButton::clicked, this, &JoinPage::MoveDown);
    connect(sbAddItem, &QToolButton::clicked, this, &JoinPage::AddWithDialog);
    connect(sbSelectAll, &QToolButton::clicked, this, &JoinPage::SelectAll);
    connect(sbDelete, &QToolButton::clicked, this, &JoinPage::DeleteSelected);
    connect(sbDeleteAll, &QToolButton::clicked, this, &JoinPage::DeleteAll);
    // The menu items go to the same methods as the buttons, so a shortcut, a menu choice and a
    // click behave alike.
    connect(ppAdd, &QAction::triggered, this, &JoinPage::AddWithDialog);
    connect(ppDelete, &QAction::triggered, this, &JoinPage::DeleteSelected);
    connect(ppItemMoveUp, &QAction::triggered, this, &JoinPage::MoveUp);
    connect(ppItemMoveDown, &QAction::triggered, this, &JoinPage::MoveDown);
    connect(ppDeleteAll, &QAction::triggered, this, &JoinPage::DeleteAll);
    connect(list_->header(), &QHeaderView::sectionClicked, this, &JoinPage::SortByColumn);

    // Files dropped on the list join it.
    drop_ = new TDropDst(this);
    drop_->setObjectName(QStringLiteral("ddCombine"));
    drop_->SetControl(list_);
    // The drop position is ignored: dropped files are placed by the selection, not by the row
    // under the pointer.
    drop_->OnFileDrop = [this](TDropDst*, const QStringList& files, int, int) { AddFiles(files); };
}

void JoinPage::Show() { RefreshTotal(); }

// Rebuilds the records from the cell texts, so column 3 must hold the full, unshortened path. The
// size is the text last shown, not a new look at the disk.
std::vector<JoinRow> JoinPage::Rows() const {
    std::vector<JoinRow> rows;
    const int count = list_->topLevelItemCount();
    rows.reserve(static_cast<size_t>(count));
    // Null when no row is current; then no record is marked as focused.
    const QTreeWidgetItem* current = list_->currentItem();
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        JoinRow row;
        row.path = item->text(3).toStdString();
        row.sizeText = item->text(2).toStdString();
        row.selected = item->isSelected();
        row.focused = item == current;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Replaces the whole content and restores selection and focus from the records' flags, which is
// how both follow a row that moved.
void JoinPage::ShowRows(const std::vector<JoinRow>& rows) {
    // Silences the signals of the list widget only. Its model still notifies the view, so the new
    // rows are drawn.
    const QSignalBlocker blocker(list_);
    // Deletes the old items; item pointers taken before this call are no longer valid.
    list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<int>(rows.size()));
    for (const JoinRow& row : rows) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::fromStdString(row.Name()));
        item->setText(1, QString::fromStdString(row.Extension()));
        item->setText(2, QString::fromStdString(row.sizeText));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(3, QString::fromStdString(row.path));
        items << item;
    }
    // The list takes ownership of the items. This has to precede the loop below, because an item
    // outside a tree has no index and cannot be selected.
    list_->addTopLevelItems(items);
    QItemSelectionModel* selection = list_->selectionModel();
    for (int i = 0; i < items.size(); ++i) {
        const JoinRow& row = rows[static_cast<size_t>(i)];
        // NoUpdate moves the focus without touching the selection. Otherwise a focused but
        // unselected row would come back selected.
        if (row.focused)
            selection->setCurrentIndex(list_->indexFromItem(items[i]),
                                       QItemSelectionModel::NoUpdate);
        items[i]->setSelected(row.selected);
    }
}

namespace {

std::vector<std::string> Utf8Paths(const QStringList& paths) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(paths.size()));
    for (const QString& path : paths) texts.push_back(path.toStdString());
    return texts;
}

}  // namespace

// Inserts the files above the first selected row, or appends them; folders never join. A set's
// member brings the whole set.
void JoinPage::AddFiles(const QStringList& paths) {
    const ExpandedPaths expanded = ExpandPieceSets(Utf8Paths(paths));
    // Merged by path, a later size replacing an earlier one. It must happen before RefreshTotal(),
    // which reads the map.
    for (const auto& [path, size] : expanded.rebuiltSizes) rebuiltSizes_[path] = size;
    std::vector<JoinRow> rows = Rows();
    // The rows still carry their selected flags here, and these decide where the new files go.
    AddJoinFiles(rows, expanded.paths);
    ShowRows(rows);
    RefreshTotal();
    // Pieces that recovery data can rebuild are not told here: the join offers the repair.
    QStringList names;
    // With a.002 and a.003 missing and a.003 repairable, only a.002 is reported.
    for (const std::string& name : expanded.missing) {
        if (std::find(expanded.repairable.begin(), expanded.repairable.end(), name) ==
            expanded.repairable.end())
            names << QString::fromStdString(name);
    }
    // Emitted last, so a receiver that asks for Rows() already gets the new list.
    if (!names.isEmpty()) emit PiecesMissing(names);
}

void JoinPage::RefreshSizes() {
    std::vector<JoinRow> rows = Rows();
    // Takes just the size from a freshly made row; path, selection and focus stay as they were.
    for (JoinRow& row : rows) row.sizeText = MakeJoinRow(row.path).sizeText;
    ShowRows(rows);
    RefreshTotal();
}

void JoinPage::RefreshTotal() {
    // A lost piece that the join will rebuild first counts at its size: the line tells the size of
    // the file the join gives.
    session_.ShowForecast(1, ForecastMode::Join, JoinListTotal(Rows(), rebuiltSizes_));
}

void JoinPage::MoveUp() {
    std::vector<JoinRow> rows = Rows();
    // A false result means that nothing moved, and the list is not rebuilt. The total is left
    // alone because the same files are still listed.
    if (MoveJoinRowsUp(rows)) ShowRows(rows);
}

void JoinPage::MoveDown() {
    std::vector<JoinRow> rows = Rows();
    if (MoveJoinRowsDown(rows)) ShowRows(rows);
}

// Several files at once, added in the order of their names (the dialog hands them over in the
// order they were clicked).
void JoinPage::AddWithDialog() {
    // This changes the session's shared dialog state, not a copy, so the flag is put back before
    // the early return for a cancelled dialog.
    session_.OpenDialog().allowMultiSelect = true;
    const bool chosen = Dialogs::Current().ExecuteOpen(window(), session_.OpenDialog());
    // The source buttons share the dialog and take one file.
    session_.OpenDialog().allowMultiSelect = false;
    if (!chosen) return;
    std::vector<std::string> paths = Utf8Paths(session_.OpenDialog().files);
    // Sorts just the newly chosen files; rows already in the list keep their places.
    SortPathsByName(paths);
    QStringList sorted;
    for (const std::string& path : paths) sorted << QString::fromStdString(path);
    AddFiles(sorted);
}

void JoinPage::SelectAll() { list_->selectAll(); }

void JoinPage::DeleteSelected() {
    std::vector<JoinRow> rows = Rows();
    RemoveSelectedJoinRows(rows);
    // Done even if no row was selected; the list is then rebuilt with the same content.
    ShowRows(rows);
    RefreshTotal();
}

void JoinPage::DeleteAll() {
    // No records are needed here: RefreshTotal() then reads an empty list.
    list_->clear();
    RefreshTotal();
}

void JoinPage::SortByColumn(int column) {
    // The four columns match the four entries of sortDirection_; another index would fall outside
    // that array.
    if (column < 0 || column > 3) return;
    std::vector<JoinRow> rows = Rows();
    // A single reordering, not a lasting mode: files added later are placed by the selection, not
    // by this sort.
    SortJoinRows(rows, column, sortDirection_);
    ShowRows(rows);
}

}  // namespace partivo::gui
