#pragma once
// What the generator and the log viewer show alike: the request list (code and name of every
// definition in code order, each row carrying its definition, found as the code is typed) and
// trees opened down to their records.

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
struct ZelRequest;

namespace zel::reqview {

// The columns "CODE" and "NAME".
void SetListHeader(QTreeWidget& list);
// The row where the request went, in code order (any case), or -1 when its code is listed.
int InsertRequest(QTreeWidget& list, ZelRequest* request);
ZelRequest* RowRequest(QTreeWidgetItem* row);
// The selected row, or -1.
int SelectedRow(QTreeWidget& list);
// Makes the row current and scrolls it into view.
void SelectRow(QTreeWidget& list, int row);
// From two characters on, selects the first row whose code begins with the text (any case);
// with no such row the selection stays.
void FindRequest(QTreeWidget& list, const QString& text);
// The first top node and each of its children open.
void ExpandAll(QTreeWidget& tree);

} // namespace zel::reqview
