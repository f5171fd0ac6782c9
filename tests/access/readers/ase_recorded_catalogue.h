// The catalogue of a Sybase ASE database, which cannot run here, answered on
// the recording bridge: each query of the ASE catalogue reader gets the rows a
// test gives for its kind, with the columns the server returns (values not
// given are null).
//
//   TASERecordedCatalogue cat;
//   cat.Rows["tables"] = {{{"ID", I(10)}, {"NAME", S("t")}, {"UNAME", S("dbo")}}};
//   cat.Rows["columns:10"] = {{{"COLID", I(1)}, {"COLUMN_NAME", S("a")}, {"TYPE_NAME", S("int")}, ...}};
//   cat.Install();
// The queries for one object take it after the kind: "columns:TABLE_ID" (the
// :ID parameter) and "comments:ID".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "access/readers/kinded_catalogue.h"

namespace qln::test {

class TASERecordedCatalogue : public TKindedCatalogue {
 public:
  // The kind of a query the reader sends; empty when it is none of them.
  static std::string KindOf(const std::string& sql) {
    // A fragment that could stand in another kind's query comes after that kind.
    static const TKindFragment kKinds[] = {
        {"select @@version", "version"},
        {"exec sp_helpdb ", "helpdb"},
        {"from master.dbo.sysdatabases d", "database"},
        {"c.constrid is null", "rules"},
        {"where (o.type = 'D')", "defaults"},
        {"from dbo.systypes u", "types"},
        {"from syscomments c", "comments"},
        {"from syscolumns c", "columns"},
        {"where o.type = 'U ' and u.uid = o.uid", "tables"},
        {"where o.type = 'V '", "views"},
        {"where o.type in ('P ','FN')", "procedures"},
        {"where o.type = 'TR'", "triggers"},
        {"((i.status2 & 0x03) = 0)", "indexes"},
        {"i.status & 2048 = 2048", "primary keys"},
        {"i.status & 2048 = 0", "uniques"},
        {"from sysreferences r", "foreign keys"},
        {"((c.status & 0x80) <> 0)", "checks"},
        {"where sr.srid >= 32 and u.uid = u.gid", "roles"},
        {"FROM sysusers su, sysusers sg", "logins"},
        {"select lr.srid, lr.suid, r.name rname", "role grants"},
        {"from sysprotects p", "group grants"},
        {"from dbo.sysprotects p", "user grants"},
        {"from sysdepends d", "dependencies"},
    };
    return KindByFragment(sql, kKinds);
  }

  // The columns of each kind's result, as the server names them.
  static std::vector<std::string> ColumnsOf(const std::string& kind) {
    static const std::map<std::string, std::vector<std::string>> kColumns = {
        {"version", {"COLUMN1"}},
        {"helpdb", {"NAME", "DB_SIZE", "OWNER", "DBID", "CREATED", "STATUS"}},
        {"database", {"CRDATE", "STATUS", "STATUS2", "STATUS3"}},
        {"rules", {"ID", "NAME"}},
        {"defaults", {"ID", "NAME"}},
        {"types", {"NAME", "TYPE_NAME", "LENGTH", "PREC", "SCALE", "NULLABLE"}},
        {"comments", {"ID", "COLID", "TEXT"}},
        {"columns",
         {"COLID", "COLUMN_NAME", "TYPE_NAME", "NULLS", "LENGTH", "CDEFAULT", "DEF_TEXT", "STATUS", "PREC",
          "SCALE", "CPREC", "CSCALE"}},
        {"tables", {"ID", "NAME", "UNAME"}},
        {"views", {"ID", "NAME"}},
        {"procedures", {"ID", "NAME", "TYPE"}},
        {"triggers", {"ID", "TRG_NAME", "USR_NAME"}},
        {"indexes", IndexColumns()},
        {"primary keys", IndexColumns()},
        {"uniques", IndexColumns()},
        {"foreign keys", ForeignKeyColumns()},
        {"checks", {"ID", "CNAME", "TNAME", "TEXT"}},
        {"roles", {"NAME", "SRID", "SUID", "PASSWORD"}},
        {"logins", {"LNAME", "UNAME", "GNAME"}},
        {"role grants", {"SRID", "SUID", "RNAME", "LNAME", "UNAME"}},
        {"group grants",
         {"ID", "UID", "GID", "SRID", "ACTION", "PROTECTTYPE", "COLUMNS", "GRANTOR", "UNAME", "ONAME",
          "OTYPE", "UGNAME"}},
        {"user grants",
         {"ID", "UID", "SUID", "UNAME", "ACTION", "PROTECTTYPE", "COLUMNS", "GRANTOR", "UGNAME", "ONAME",
          "OTYPE"}},
        {"dependencies", {"ID", "DEPID", "TYPE", "O1NAME", "O2NAME"}},
    };
    const auto it = kColumns.find(kind);
    return it == kColumns.end() ? std::vector<std::string>{} : it->second;
  }

 protected:
  std::string Kind(const std::string& sql) const override { return KindOf(sql); }
  std::vector<std::string> Columns(const std::string& kind) const override { return ColumnsOf(kind); }

  std::string Object(const std::string& kind, const std::string& sql) const override {
    if (kind == "columns") {
      const std::vector<std::string>& params = Recorder().params.back();
      return params.empty() ? std::string() : params.back();
    }
    if (kind == "comments") return NumberAfter(sql, "where c.id = ");
    return {};
  }

 private:
  // Sixteen key columns and their order; a seventeenth the server would not
  // name is there too, to show it is not read.
  static std::vector<std::string> IndexColumns() {
    std::vector<std::string> columns = {"IDX_NAME", "TBL_NAME", "STATUS2", "KEYS1", "INDID", "STATUS"};
    for (int n = 1; n <= 17; ++n) {
      columns.push_back("C" + std::to_string(n));
      columns.push_back("O" + std::to_string(n));
    }
    return columns;
  }
  static std::vector<std::string> ForeignKeyColumns() {
    std::vector<std::string> columns = {"ID", "INDEXID", "FKNAME", "TBLNAME", "REFTBLNAME"};
    for (int n = 1; n <= 16; ++n) {
      columns.push_back("F" + std::to_string(n));
      columns.push_back("R" + std::to_string(n));
    }
    return columns;
  }
};

}  // namespace qln::test
