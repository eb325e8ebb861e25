/*
 * Gives a tree view a delegate that adds cell borders after the normal painting, and copies the
 * active selection colours over the inactive ones in the view's palette.
 */
#include "gui/controls/report_list.h"

#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace {

// Paints each cell as usual, then its right and bottom edge: together they make the grid.
class GridLineDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        const QRect cell = option.rect;
        // Two edges per cell are enough: the cell above and the cell to the left supply the
        // others, so no line is doubled.
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        painter->restore();
    }
};

}  // namespace

void ShowAsReportList(QTreeView* view) {
    // A view does not own its delegate; the parent given here destroys it.
    view->setItemDelegate(new GridLineDelegate(view));
    QPalette palette = view->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    view->setPalette(palette);
}
