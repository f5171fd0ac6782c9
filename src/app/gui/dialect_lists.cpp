/*
 * Supplies the fixed texts behind the dialect and server-version pickers, and the version item to
 * preselect for each dialect. Items are addressed by position, so a new one in the middle shifts
 * the meaning of each index after it.
 */
#include "app/gui/dialect_lists.h"

#include "app/core/main_state.h"

namespace qln {

QStringList DialectItems() {
  static const QStringList items = {"InterBase / FB", "Sybase ASA", "My SQL",        "Oracle",    "MS SQL",
                                    "PostgreSQL",     "IBM DB2",    "Sybase ASE",    "Pervasive SQL",
                                    "MS Access",      "Custom OLE DB..."};
  // This checks the constant only, not the length of the list above; both have to be changed
  // together.
  static_assert(kDBTypeItemCount == 11);
  return items;
}

QStringList ServerVersionItems(TDatabaseType dialect) {
  using enum TDatabaseType;
  switch (dialect) {
    case dbInterBase:
      return {"InterBase 4.x", "InterBase 5.x", "InterBase 6.x", "FireBird 1.x", "Yaffil 1.x",   "FireBird 1.5",
              "InterBase 7.x", "FireBird 2.0",  "FireBird 2.1",  "FireBird 2.5", "FireBird 3.0", "InterBase 7.5"};
    case dbSybaseASA: return {"ASA 5", "ASA 6", "ASA 7", "ASA 8", "ASA 9"};
    case dbMySQL: return {"My SQL 3.x", "My SQL 4.x", "My SQL 5.x"};
    case dbOracle: return {"Oracle 7.x", "Oracle 8.x", "Oracle 9.x", "Oracle 10.x", "Oracle 11.x"};
    case dbMSSQL: return {"MS SQL 2000", "MS SQL 2005", "MS SQL 2008"};
    case dbPostgreSQL: return {"PostgreSQL 7.x", "PostgreSQL 8.x", "PostgreSQL 9.x"};
    case dbDB2: return {"DB2 8.x"};
    case dbSybaseASE: return {"ASE 12"};
    default: return {};
  }
}

int DefaultServerVersionItem(TDatabaseType dialect) {
  using enum TDatabaseType;
  switch (dialect) {
    // Positions count from 0 in the list above: 5 is "FireBird 1.5", and Oracle's 3 is "Oracle
    // 10.x".
    case dbInterBase: return 5;
    case dbSybaseASA: return 4;
    case dbMySQL: return 2;
    case dbOracle: return 3;
    case dbPostgreSQL: return 1;
    case dbMSSQL:
    case dbDB2:
    case dbSybaseASE: return 0;
    // Goes with the empty list that ServerVersionItems returns for the same dialects.
    default: return -1;
  }
}

}  // namespace qln
