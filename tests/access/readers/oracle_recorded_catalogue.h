// The catalogue of an Oracle server, which cannot run here, answered on the
// recording bridge: each query of the catalogue reader gets the rows a test
// gives for its kind, with the columns the server returns (values not given
// are null).
//
//   TOracleRecordedCatalogue cat;
//   cat.Rows["tables"] = {{{"TABLE_NAME", S("T")}, {"DDL", S("CREATE TABLE \"HR\".\"T\" (...)")}}};
//   cat.Rows["index columns:T_IX"] = {{{"COLUMN_NAME", S("A")}, {"DESCEND", S("ASC")}}};
//   cat.Install();
// The queries for one object take its name after the kind: "source:P",
// "index columns:T_IX", "key columns:T_PK" (keys and foreign keys alike).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "access/readers/kinded_catalogue.h"

namespace qln::test {

class TOracleRecordedCatalogue : public TKindedCatalogue {
 public:
  // The kind of a query the reader sends; empty when it is none of them.
  static std::string KindOf(const std::string& sql) {
    // The column queries first: they join the key views too.
    static const TKindFragment kKinds[] = {
        {"from sys.user_cons_columns", "key columns"},
        {"from sys.user_ind_columns", "index columns"},
        {"from user_source", "source"},
        {"from sys.user_types", "types"},
        {"from sys.user_sequences", "sequences"},
        {"from sys.user_tables", "tables"},
        {"from sys.user_views", "views"},
        {"from sys.user_procedures", "procedures"},
        {"from sys.user_objects", "packages"},
        {"from sys.user_triggers", "triggers"},
        {"from sys.user_indexes", "indexes"},
        {"c.constraint_type = 'P'", "primary keys"},
        {"c.constraint_type = 'U'", "unique constraints"},
        {"c.constraint_type = 'R'", "foreign keys"},
    };
    return KindByFragment(sql, kKinds);
  }

  // The columns of each kind's result.
  static std::vector<std::string> ColumnsOf(const std::string& kind) {
    static const std::map<std::string, std::vector<std::string>> kColumns = {
        {"types", {"TYPE_NAME", "DDL"}},
        {"sequences",
         {"SEQUENCE_NAME", "MIN_VALUE", "MAX_VALUE", "INCREMENT_BY", "LAST_NUMBER", "CYCLE_FLAG",
          "ORDER_FLAG", "CACHE_SIZE"}},
        {"tables", {"TABLE_NAME", "TABLESPACE_NAME", "DDL"}},
        {"views", {"VIEW_NAME", "TEXT", "DDL"}},
        {"procedures", {"OBJECT_NAME", "OBJECT_TYPE"}},
        {"source", {"NAME", "TYPE", "LINE", "TEXT"}},
        {"packages", {"OBJECT_NAME", "DDL"}},
        {"triggers",
         {"TRIGGER_NAME", "TABLE_NAME", "TRIGGER_TYPE", "TRIGGERING_EVENT", "BASE_OBJECT_TYPE", "COLUMN_NAME",
          "REFERENCING_NAMES", "WHEN_CLAUSE", "STATUS", "DESCRIPTION", "TRIGGER_BODY", "DDL"}},
        {"indexes",
         {"INDEX_NAME", "INDEX_TYPE", "TABLE_OWNER", "TABLE_NAME", "TABLE_TYPE", "UNIQUENESS", "COMPRESSION",
          "TABLESPACE_NAME", "LOGGING"}},
        {"index columns",
         {"INDEX_NAME", "TABLE_NAME", "COLUMN_NAME", "COLUMN_POSITION", "DESCEND", "COLUMN_EXPRESSION"}},
        {"primary keys", {"CONSTRAINT_NAME", "TABLE_NAME", "CONSTRAINT_TYPE"}},
        {"unique constraints", {"CONSTRAINT_NAME", "TABLE_NAME", "CONSTRAINT_TYPE"}},
        {"foreign keys",
         {"CONSTRAINT_NAME", "TABLE_NAME", "CONSTRAINT_TYPE", "DELETE_RULE", "R_CONSTRAINT_NAME",
          "R_TABLE_NAME"}},
        {"key columns", {"COLUMN_NAME", "POSITION", "R_COLUMN_NAME"}},
    };
    const auto it = kColumns.find(kind);
    return it == kColumns.end() ? std::vector<std::string>{} : it->second;
  }

 protected:
  std::string Kind(const std::string& sql) const override { return KindOf(sql); }
  std::vector<std::string> Columns(const std::string& kind) const override { return ColumnsOf(kind); }
  // What names the one object a query is sent for.
  std::string Object(const std::string& kind, const std::string& sql) const override {
    if (kind == "source") return LiteralAfter(sql, "and Name = '");
    if (kind == "index columns") return LiteralAfter(sql, "where c.index_name = '");
    if (kind == "key columns") return LiteralAfter(sql, "where c.constraint_name = '");
    return {};
  }

 private:
  // The literal after a marker: 'NAME' with inner quotes doubled.
  static std::string LiteralAfter(const std::string& sql, std::string_view marker) {
    std::size_t at = sql.find(marker);
    if (at == std::string::npos) return {};
    at += marker.size();
    std::string value;
    for (std::size_t i = at; i < sql.size(); ++i) {
      if (sql[i] != '\'') {
        value += sql[i];
      } else if (i + 1 < sql.size() && sql[i + 1] == '\'') {
        value += '\'';
        ++i;
      } else {
        break;
      }
    }
    return value;
  }
};

}  // namespace qln::test
