// The look of a report-style list: grid lines between the cells, and the selection drawn as
// strongly when the list has no focus as when it has.
#pragma once

class QTreeView;

void ShowAsReportList(QTreeView* view);
