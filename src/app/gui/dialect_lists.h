// The item lists every dialect and server-version choice of the window shows:
// the main window's pickers and option pages and the connection frame use the
// same lists, so an item index means the same thing everywhere (the dialect
// list's index, and a server version's ordinal).
#pragma once

#include <QStringList>

#include "core/vocabulary/types.h"

namespace qln {

// The 11 dialect names, in the order of the dialect lists ("InterBase / FB" first).
QStringList DialectItems();
// The server versions of a dialect, in the order of its version enumeration;
// empty for a dialect without versions.
QStringList ServerVersionItems(TDatabaseType dialect);
// The item chosen when the dialect is picked; -1 when the list is empty.
int DefaultServerVersionItem(TDatabaseType dialect);

}  // namespace qln
