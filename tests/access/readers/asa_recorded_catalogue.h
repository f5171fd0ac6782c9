// The catalogue of a SQL Anywhere server, which cannot run here, answered on
// the recording bridge: each query of the catalogue reader gets the rows a
// test gives for its kind, with the columns the server returns (values not
// given are null).
//
//   TASARecordedCatalogue cat;
//   cat.Rows["tables"] = {{{"TABLE_ID", S("1")}, {"TABLE_NAME", S("t")}, {"USER_NAME", S("DBA")}}};
//   cat.Rows["columns:1"] = {{{"COLUMN_NAME", S("a")}, {"TYPE_NAME", S("integer")}}};
//   cat.Install();
// The queries for one object take its ids after the kind: "columns:TABLE_ID",
// "index columns:TABLE_ID/INDEX_ID", "pk columns:TABLE_ID",
// "fk columns:TABLE_ID/FOREIGN_KEY_ID", "schedules:EVENT_ID",
// "articles:PUBLICATION_ID", "article columns:PUBLICATION_ID/TABLE_ID".
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "access/recording_bridge.h"

namespace qln::test {

class TASARecordedCatalogue {
 public:
  std::map<std::string, std::vector<TCatalogueRow>> Rows;
  // A statement holding this text is refused with RefusalText.
  std::string Refuse, RefusalText;

  void Install() {
    Recorder().answer = [this](const std::string& sql, TResultSet& rs) { Answer(sql, rs); };
  }

  // The kind of a query the reader sends; empty when it is none of them.
  static std::string KindOf(const std::string& sql) {
    // The per-object queries first: they join the main tables too.
    static const std::pair<std::string_view, std::string_view> kKinds[] = {
        {"from SYSUSERPERM U where U.user_name = 'PUBLIC'", "options"},
        {"o.type = 'R'", "rules"},
        {"(o.type = 'D')", "defaults"},
        {"from SYS.SYSUSERTYPE t", "types"},
        {"where c.table_id = ?", "columns"},
        {"from SYS.SYSARTICLECOL c", "article columns"},
        {"from SYS.SYSARTICLE a", "articles"},
        {"from SYS.SYSPUBLICATION p", "publications"},
        {"where v.table_type = 'VIEW'", "views"},
        {"from sys.sysprocedure p", "procedures"},
        {"from SYS.SYSTRIGGER tr", "triggers"},
        {"from SYS.SYSIXCOL ic", "index columns"},
        {"from SYS.SYSFKCOL f", "fk columns"},
        {"and c.pkey = 'Y' ", "pk columns"},
        {"from SYS.SYSSCHEDULE s", "schedules"},
        {"from SYS.SYSEVENT e", "events"},
        {"from SYS.SYSINDEX i", "indexes"},
        {"c.constraint_type = 'P'", "primary keys"},
        {"c.pkey = 'Y')", "primary keys"},
        {"c.constraint_type = 'U'", "unique constraints"},
        {"c.constraint_type = 'F'", "foreign keys"},
        {"join SYS.SYSFOREIGNKEY fk on fk.foreign_table_id = t.table_id", "foreign keys"},
        {"c.constraint_type in ('C', 'T')", "checks"},
        {"and t.view_def is not null", "checks"},
        {"where t.table_type in('BASE', 'GBL TEMP')", "tables"},
    };
    for (const auto& [fragment, kind] : kKinds)
      if (sql.find(fragment) != std::string::npos) return std::string(kind);
    return {};
  }

  // The columns of each kind's result.
  static std::vector<std::string> ColumnsOf(const std::string& kind) {
    static const std::map<std::string, std::vector<std::string>> kColumns = {
        {"options", {"QI", "AN", "DC"}},
        {"rules", {"ID", "NAME"}},
        {"defaults", {"ID", "NAME"}},
        {"types", {"TYPE_NAME", "NULLABLE", "USER_NAME", "DOMAIN_NAME", "LENGTH", "PREC", "SCALE", "DEFAULT", "CHECK"}},
        {"tables", {"TABLE_ID", "TABLE_NAME", "REMARKS", "USER_NAME", "TABLE_TYPE", "LAST_PAGE", "VIEW_DEF"}},
        {"columns",
         {"COLUMN_ID", "COLUMN_NAME", "TYPE_NAME", "NULLABLE", "LENGTH", "PREC", "SCALE", "REMARKS", "UTYPE_NAME",
          "DEFVALUE"}},
        {"publications", {"PUBLICATION_ID", "PUBLICATION_NAME", "USER_NAME", "REMARKS"}},
        {"articles",
         {"PUBLICATION_ID", "TABLE_ID", "WHERE_EXPR", "SUBSCRIBE_BY_EXPR", "QUERY", "TABLE_NAME", "USER_NAME"}},
        {"article columns", {"COLUMN_ID", "COLUMN_NAME"}},
        {"views", {"TABLE_ID", "TABLE_NAME", "VIEW_DEF", "USER_NAME", "REMARKS"}},
        {"procedures", {"PROC_NAME", "USER_NAME", "PROC_DEFN", "REMARKS", "SOURCE"}},
        {"triggers",
         {"TRIGGER_ID", "TRG_NAME", "TBL_NAME", "EVENT", "TRIGGER_TIME", "TRIGGER_ORDER", "TRIGGER_DEFN", "REMARKS",
          "USER_NAME", "SOURCE"}},
        {"indexes", {"INDEX_ID", "TABLE_ID", "INDEX_NAME", "UNIQUE", "TABLE_NAME", "USER_NAME", "REMARKS"}},
        {"index columns", {"SEQUENCE", "COLUMN_ID", "INDEX_ID", "COLUMN_NAME", "ORDER"}},
        {"primary keys",
         {"CONSTRAINT_ID", "CONSTRAINT_NAME", "TABLE_NAME", "TABLE_ID", "USER_NAME", "CLUSTERED_OBJ_ID"}},
        {"pk columns", {"COLUMN_ID", "COLUMN_NAME"}},
        {"unique constraints",
         {"CONSTRAINT_ID", "CONSTRAINT_NAME", "TABLE_NAME", "TABLE_ID", "INDEX_ID", "INDEX_NAME", "USER_NAME"}},
        {"foreign keys",
         {"CONSTRAINT_ID", "CONSTRAINT_NAME", "TABLE_NAME", "REF_USER_NAME", "TABLE_ID", "USER_NAME",
          "REF_TABLE_NAME", "REF_TABLE_ID", "CHECK_ON_COMMIT", "NULLS", "REMARKS", "FOREIGN_KEY_ID", "ROLE",
          "U_ACTION", "D_ACTION"}},
        {"fk columns", {"PK_COLUMN_ID", "PK_COLUMN_NAME", "FK_COLUMN_ID", "FK_COLUMN_NAME"}},
        {"checks",
         {"CONSTRAINT_ID", "CONSTRAINT_NAME", "TABLE_NAME", "TABLE_ID", "INDEX_ID", "INDEX_NAME", "USER_NAME",
          "CONSTRAINT_TYPE", "CHECK_DEFN", "VIEW_DEF"}},
        {"events",
         {"EVENT_ID", "EVENT_NAME", "USER_NAME", "REMARKS", "TYPE_NAME", "EVENT_TYPE_ID", "LOCATION", "ACTION"}},
        {"schedules",
         {"SCHED_NAME", "EVENT_ID", "START_TIME", "STOP_TIME", "START_DATE", "DAYS_OF_WEEK", "DAYS_OF_MONTH",
          "INTERVAL_UNITS", "INTERVAL_AMT", "RECURRING"}},
    };
    const auto it = kColumns.find(kind);
    return it == kColumns.end() ? std::vector<std::string>{} : it->second;
  }

 private:
  // The number after a marker (its first occurrence from aFrom on).
  static std::string NumberAfter(const std::string& sql, std::string_view marker, std::size_t aFrom = 0) {
    std::size_t at = sql.find(marker, aFrom);
    if (at == std::string::npos) return {};
    at += marker.size();
    std::string value;
    while (at < sql.size() && sql[at] >= '0' && sql[at] <= '9') value += sql[at++];
    return value;
  }

  // What names the one object a query is sent for.
  static std::string ObjectOf(const std::string& kind, const std::string& sql) {
    if (kind == "columns") return Recorder().params.back().empty() ? "" : Recorder().params.back().front();
    if (kind == "index columns")
      return NumberAfter(sql, "where ic.table_id = ") + "/" + NumberAfter(sql, "and ic.index_id = ");
    if (kind == "pk columns") return NumberAfter(sql, "where c.table_id = ");
    if (kind == "fk columns")
      return NumberAfter(sql, "where f.foreign_table_id = ") + "/" + NumberAfter(sql, "and f.foreign_key_id = ");
    if (kind == "schedules") return NumberAfter(sql, "where s.event_id = ");
    if (kind == "articles") return NumberAfter(sql, "where a.publication_id = ");
    if (kind == "article columns")
      // The join names c.table_id too: the table's number follows the publication's.
      return NumberAfter(sql, "where c.publication_id = ") + "/" +
             NumberAfter(sql, "and c.table_id = ", sql.find("where c.publication_id = "));
    return {};
  }

  void Answer(const std::string& sql, TResultSet& rs) {
    if (!Refuse.empty() && sql.find(Refuse) != std::string::npos) throw EDatabaseError(RefusalText);
    rs.HasRows = true;
    const std::string kind = KindOf(sql);
    if (kind.empty()) return;
    std::string key = kind;
    if (const std::string object = ObjectOf(kind, sql); !object.empty()) key += ":" + object;
    const auto found = Rows.find(key);
    FillResult(rs, ColumnsOf(kind), found == Rows.end() ? std::vector<TCatalogueRow>{} : found->second);
  }
};

}  // namespace qln::test
