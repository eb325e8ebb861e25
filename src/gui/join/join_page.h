// The join page: the ordered list of files that a join appends into one, with its tool buttons,
// its menu and the drop target on the list.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <QStringList>

#include "core/join/join_list.h"
#include "gui/controls/themed_containers.h"

class QTreeWidget;
class TDropDst;

namespace partivo::gui {

class Session;

class JoinPage : public TXPTabSheet {
    Q_OBJECT
  public:
    explicit JoinPage(Session& session);

    void Show();
    // Inserts the files above the first selected row, or appends them; folders never join. A
    // member of a split's set (a piece, its batch, script or checksum file) brings the whole set,
    // its pieces in order.
    void AddFiles(const QStringList& paths);
    // The list's rows as the core sees them (selection and focus included).
    std::vector<JoinRow> Rows() const;
    // Every row's size read again: after a run a piece may have been repaired or deleted.
    void RefreshSizes();

  signals:
    // Pieces of an added set that are not on disk, by name: the rows hold them, and the join
    // would stop at them.
    void PiecesMissing(const QStringList& names);

  private:
    void ShowRows(const std::vector<JoinRow>& rows);
    void RefreshTotal();
    void MoveUp();
    void MoveDown();
    void AddWithDialog();
    void SelectAll();
    void DeleteSelected();
    void DeleteAll();
    void SortByColumn(int column);

    Session& session_;

    // Lost pieces of the sets in the list that recovery data rebuilds before the join: their

    // sizes, by path, for the information line.

    std::map<std::string, int64_t> rebuiltSizes_;
    QTreeWidget* list_ = nullptr;
    TDropDst* drop_ = nullptr;
    std::array<int, 4> sortDirection_{{1, 1, 1, 1}};
};

}  // namespace partivo::gui
