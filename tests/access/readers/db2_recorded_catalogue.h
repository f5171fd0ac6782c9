// The SYSCAT catalogue of a DB2 database, which cannot run here, answered on
// the recording bridge: each query of the DB2 catalogue reader gets the rows a
// test gives for its kind, with the columns the server would return (values
// not given are null).
//
//   TDB2RecordedCatalogue cat;
//   cat.Rows["tables"] = {{{"TABSCHEMA", S("APP")}, {"TABNAME", S("T")}}};
//   cat.Rows["table columns:APP.T"] = {{{"COLNAME", S("ID")}, {"TYPENAME", S("INTEGER")}, ...}};
//   cat.Install();
// The queries for one object's parts take its parameters after the kind:
// "table columns:SCHEMA.TABLE", "view columns:SCHEMA.VIEW", "key columns:CONSTRAINT",
// "foreign key columns:CONSTRAINT".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "access/readers/kinded_catalogue.h"

namespace qln::test {

class TDB2RecordedCatalogue : public TKindedCatalogue {
 public:
  // The kind of a query the reader sends; empty when it is none of them.
  static std::string KindOf(const std::string& sql) {
    static const TKindFragment kKinds[] = {
        {"and o.type = 'T'", "tables"},
        {"and o.type = 'V'", "views"},
        {"c.logged, c.compact", "table columns"},
        {"from syscat.columns c", "view columns"},
        {"from syscat.procedures o", "procedures"},
        {"from syscat.triggers o", "triggers"},
        {"from syscat.indexes i", "indexes"},
        {"where o.type = 'P'", "primary keys"},
        {"where o.type = 'U'", "unique constraints"},
        {"c1.colname col1", "foreign key columns"},
        {"from syscat.keycoluse c", "key columns"},
        {"r.deleterule, r.updaterule", "foreign keys"},
    };
    return KindByFragment(sql, kKinds);
  }

  // The columns of each kind's result, as the server names them.
  static std::vector<std::string> ColumnsOf(const std::string& kind) {
    static const std::map<std::string, std::vector<std::string>> kColumns = {
        {"tables", {"TABSCHEMA", "TABNAME"}},
        {"table columns",
         {"COLNO", "COLNAME", "TYPENAME", "NULLS", "LENGTH", "SCALE", "DEFAULT", "LOGGED", "COMPACT", "IDENTITY",
          "GENERATED", "TEXT", "SEQID", "START", "INCREMENT", "MINVALUE", "MAXVALUE", "CYCLE", "CACHE"}},
        {"views", {"TABSCHEMA", "TABNAME", "TEXT", "FUNC_PATH"}},
        {"view columns", {"COLNO", "COLNAME", "TYPENAME", "NULLS", "LENGTH", "SCALE", "DEFAULT"}},
        {"procedures", {"PROCSCHEMA", "PROCNAME"}},
        {"triggers", {"TRIGSCHEMA", "TRIGNAME", "TABSCHEMA", "TABNAME", "TEXT", "TRIGTIME", "TRIGEVENT", "REMARKS"}},
        {"indexes",
         {"INDSCHEMA", "INDNAME", "TABSCHEMA", "TABNAME", "COLNAMES", "COLCOUNT", "UNIQUE_COLCOUNT", "REMARKS",
          "REVERSE_SCANS"}},
        {"primary keys", {"CONSTNAME", "TABSCHEMA", "TABNAME", "REMARKS"}},
        {"unique constraints", {"CONSTNAME", "TABSCHEMA", "TABNAME", "REMARKS"}},
        {"key columns", {"COLNAME", "COLSEQ"}},
        {"foreign keys",
         {"CONSTNAME", "TABSCHEMA", "TABNAME", "REFKEYNAME", "REFTABSCHEMA", "REFTABNAME", "DELETERULE",
          "UPDATERULE"}},
        {"foreign key columns", {"COL1", "COL2", "COLSEQ"}},
    };
    const auto it = kColumns.find(kind);
    return it == kColumns.end() ? std::vector<std::string>{} : it->second;
  }

 protected:
  std::string Kind(const std::string& sql) const override { return KindOf(sql); }
  std::vector<std::string> Columns(const std::string& kind) const override { return ColumnsOf(kind); }
  // The object from the query's parameters as they were bound.
  std::string Object(const std::string& kind, const std::string&) const override {
    const std::vector<std::string>& params = Recorder().params.back();
    if ((kind == "table columns" || kind == "view columns") && params.size() == 2)
      return params[0] + "." + params[1];
    if ((kind == "key columns" || kind == "foreign key columns") && !params.empty()) return params[0];
    return {};
  }
};

}  // namespace qln::test
