// The catalogue of a PostgreSQL server older than 10 (7.x to 9.x), which
// cannot run here, answered on the recording bridge: each query of the
// catalogue reader gets the rows a test gives for its kind, with the columns
// the server would return (values not given are null).
//
//   TPGRecordedCatalogue cat;
//   cat.Probe = {{1, 1259}, {6, 1260}, {8, 1255}};   // TYP, OID rows of the probe
//   cat.Rows["tables"] = {{{"tablename", S("t")}, {"oid", I(16400)}}};
//   cat.Rows["columns:16400"] = {{{"column_name", S("id")}, {"data_type", S("integer")}}};
//   cat.Install();
// Queries for one object take its OID, name or parameter after the kind
// ("columns:16400", "sequence:public.s", "type:23").
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "access/recording_bridge.h"
#include "rtl/text.h"

namespace qln::test {

// Stands in for the server by assigning itself as the recorder's answer function, so a reader's
// SQL is answered from the public fields. A statement is first checked against the refusal text,
// then classified by a fragment of its text. The version and probe kinds are built from their own
// fields; the others get a fixed column list and the rows stored under a key made of the kind and,
// where one is found, the object. The fields are read as a query arrives, so a test may still
// change them after installing.
class TPGRecordedCatalogue {
 public:
  // server_version_num; none: a server before 8.2, which has no such setting.
  std::optional<int> VersionNum = 90624;
  // The probe's rows: TYP and OID.
  std::vector<std::pair<int, std::int64_t>> Probe;
  // Version and probe queries do not look here. A key with no entry gives a result with columns
  // and no rows, not a failure, so a mistyped key looks like an empty catalogue.
  std::map<std::string, std::vector<TCatalogueRow>> Rows;
  // A statement holding this text is refused with RefusalText.
  std::string Refuse, RefusalText;

  // Replaces whatever answer function the recorder held before.
  void Install() {
    // The lambda keeps a pointer to this object, which must therefore stay alive and in place for
    // as long as queries are sent through the recorder.
    Recorder().answer = [this](const std::string& sql, TResultSet& rs) { Answer(sql, rs); };
  }

  // The kind of a query the reader sends; empty when it is none of them.
  static std::string KindOf(const std::string& sql) {
    // Order matters, since the first fragment found decides. A text holding both "c.contypid=" and
    // "c.contype = 'c'" is a domain check, not a check constraint, because the former stands
    // earlier. Put a narrower fragment ahead of a broader one such as "where t.oid = ".
    static const std::pair<std::string_view, std::string_view> kKinds[] = {
        {"pg_settings", "version"},
        {"as integer) as typ", "probe"},
        {"ns.nspname, ns, ns.nspowner", "schemas"},
        {"from pg_catalog.pg_conversion t", "conversions"},
        {"where t.typtype = 'd'", "domains"},
        {"c.contypid=", "domain checks"},
        {"t.typinput, t.typoutput", "types"},
        {"from pg_catalog.pg_operator o", "operators"},
        {"from pg_catalog.pg_opclass o", "operator classes"},
        {"from pg_catalog.pg_amop o", "class operators"},
        {"from pg_catalog.pg_amproc o", "class functions"},
        {"where t.oid = ", "type"},
        {"WHERE c.relkind = 'S'", "sequences"},
        {"SELECT * FROM ", "sequence"},
        {"WHERE c.relkind = 'r'", "tables"},
        {"a.attname AS column_name", "columns"},
        {"WHERE c.relkind = 'v'", "views"},
        {"from pg_catalog.pg_proc p", "functions"},
        {"from pg_catalog.pg_trigger t", "triggers"},
        {"from pg_catalog.pg_rewrite r", "rules"},
        {"from pg_index i", "indexes"},
        {"c.contype = 'p'", "primary keys"},
        {"c.contype = 'u'", "unique constraints"},
        {"c.contype = 'f'", "foreign keys"},
        {"c.contype = 'c'", "check constraints"},
    };
    // The search is case-sensitive and looks anywhere in the text, so a change of letter case or
    // spacing in the reader's SQL needs the same change in the table.
    for (const auto& [fragment, kind] : kKinds)
      if (sql.find(fragment) != std::string::npos) return std::string(kind);
    return {};
  }

 private:
  // Numbers from 1, so "fld" gives fld1 to fld16; the readers of these columns get all sixteen,
  // used or not.
  static std::vector<std::string> Keys(std::string_view alias) {
    std::vector<std::string> out;
    for (int i = 1; i <= 16; ++i) out.push_back(std::string(alias) + std::to_string(i));
    return out;
  }

  // The columns of each kind's result; rolname and argmodes only when selected.
  static std::vector<std::string> ColumnsOf(const std::string& kind) {
    static const std::map<std::string, std::vector<std::string>> kColumns = {
        {"schemas", {"nspname", "ns", "nspowner", "description"}},
        {"conversions",
         {"conname", "nspname", "condefault", "conproc", "description", "conproname", "forencoding",
          "toencoding"}},
        {"domains",
         {"oid", "typname", "typbasetype", "typnotnull", "typdefault", "data_type", "char_length", "prec",
          "scale", "description", "schname"}},
        {"domain checks", {"oid", "contypid", "conname", "connamespace", "contype", "consrc"}},
        {"types",
         {"typname",  "schemaname", "typrelid",   "typtype",     "typinput",    "typoutput", "typreceive",
          "typsend",  "typanalyze", "typalign",   "typstorage",  "typdefault",  "typlen",    "typbyval",
          "typdelim", "typ_input",  "typ_output", "typ_analyze", "typ_receive", "typ_send"}},
        {"operators",
         {"oprname", "nspname", "description", "oprkind", "oprcanhash", "oprleft", "oprright", "oprresult",
          "oprcode", "oprrest", "oprjoin", "opr_code", "opr_rest", "opr_join", "opr_left", "opr_right",
          "opr_result", "opr_com", "opr_negate"}},
        {"operator classes",
         {"oid", "opcname", "nspname", "description", "opcmethod", "amname", "opcintype", "opckeytype",
          "opc_intype", "opc_keytype", "opcdefault"}},
        {"class operators", {"amopstrategy", "amopopr", "oprname", "amopreqcheck", "opr_left", "opr_right"}},
        {"class functions",
         {"amprocnum", "amproc", "proname", "amprocsubtype", "proc_subtype", "argnames", "argtypes"}},
        {"type",
         {"oid", "typtypmod", "typname", "data_type", "char_length", "prec", "scale", "is_notnull",
          "typdefault"}},
        {"sequences", {"schemaname", "seqname", "seqowner"}},
        {"sequence",
         {"sequence_name", "last_value", "start_value", "increment_by", "max_value", "min_value",
          "cache_value", "log_cnt", "is_cycled", "is_called"}},
        {"tables",
         {"schemaname", "tablename", "tableowner", "tablespace", "hasindexes", "hasrules", "hastriggers",
          "oid", "description", "relhasoids"}},
        {"columns",
         {"column_name", "atttypid", "atttypmod", "data_type", "char_length", "prec", "scale", "adsrc",
          "is_notnull", "description"}},
        {"views", {"schemaname", "tablename", "tableowner", "tablespace", "description", "oid", "view_def"}},
        {"functions",
         {"proname", "prosrc", "nspname", "lanname", "provolatile", "proisstrict", "pronargs", "proretset",
          "probin", "prorettype", "argnames", "argtypes", "func_defn"}},
        {"triggers", {"tgname", "tgtype", "relname", "trg_defn"}},
        {"rules",
         {"oid", "rulename", "ev_class", "ev_type", "ev_enabled", "is_instead", "ev_qual", "ev_action",
          "relname", "rule_defn", "schname"}},
        {"indexes",
         {"index_name", "table_name", "indnatts", "indisunique", "indisprimary", "indisclustered", "indkey",
          "indexrelid", "indrelid", "relam", "amname", "nspname"}},
        {"primary keys", {"oid", "conname", "relname", "conrelid", "nspname"}},
        {"unique constraints", {"oid", "conname", "relname", "conrelid", "nspname"}},
        {"foreign keys",
         {"oid", "conname", "relname", "conrelid", "relfname", "confrelid", "nspname", "confupdtype",
          "confdeltype", "confmatchtype"}},
        {"check constraints", {"oid", "conname", "relname", "conrelid", "consrc", "nspname"}},
    };
    const auto it = kColumns.find(kind);
    // A copy, because columns are appended below and the static map must keep its lists unchanged.
    // An unknown kind starts from an empty list.
    std::vector<std::string> out = it == kColumns.end() ? std::vector<std::string>{} : it->second;
    // The suffixes take in primary and foreign keys and unique and check constraints, but not
    // "domain checks". An index result thus has 12 + 16 = 28 columns.
    if (kind == "indexes" || kind.ends_with("constraints") || kind.ends_with("keys"))
      for (std::string& k : Keys("fld")) out.push_back(std::move(k));
    // A foreign key has a second set for the referenced side: 10 + 16 + 16 = 42 columns, with
    // ffld1 following fld16.
    if (kind == "foreign keys")
      for (std::string& k : Keys("ffld")) out.push_back(std::move(k));
    return out;
  }

  // What names the one object a query is sent for.
  static std::string ObjectOf(const std::string& kind, const std::string& sql) {
    // Reads the digits straight after the marker: "a.attrelid = 16400 and" gives "16400". A
    // missing marker, or one followed by something other than a digit, gives an empty string, and
    // the key is then the bare kind.
    auto number_after = [&sql](std::string_view marker) {
      const std::size_t at = sql.find(marker);
      if (at == std::string::npos) return std::string();
      std::size_t end = at + marker.size();
      while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9') ++end;
      return sql.substr(at + marker.size(), end - at - marker.size());
    };
    if (kind == "columns") return number_after("a.attrelid = ");
    // Both kinds filter on the same column name, so one marker serves them.
    if (kind == "class operators" || kind == "class functions") return number_after("o.amopclaid = ");
    // Takes all the text after the first "FROM ", so "SELECT * FROM public.s" gives "public.s";
    // anything following the name would become part of the key.
    if (kind == "sequence") return sql.substr(sql.find("FROM ") + 5);
    // These queries carry their object as a bound parameter, not in the text. The last recorded
    // parameter list is taken as this query's own, so the recorder must have stored it before
    // asking for the answer.
    if ((kind == "domain checks" || kind == "type") && !Recorder().params.back().empty())
      return Recorder().params.back().front();
    return {};
  }

  void Answer(const std::string& sql, TResultSet& rs) {
    // The empty check is needed because an empty string is found in every text, which would refuse
    // all statements.
    if (!Refuse.empty() && sql.find(Refuse) != std::string::npos) throw EDatabaseError(RefusalText);
    rs.HasRows = true;
    const std::string kind = KindOf(sql);
    if (kind == "version") {
      rs.Columns = {{"version", TFieldKind::fkInteger}};
      // Without a version number the result has its column but no row, which is how pg_settings
      // answers for a setting it does not know.
      if (VersionNum) rs.Rows.push_back({I(*VersionNum)});
      return;
    }
    if (kind == "probe") {
      rs.Columns = {{"typ", TFieldKind::fkInteger}, {"oid", TFieldKind::fkInteger}};
      for (const auto& [typ, oid] : Probe) rs.Rows.push_back({I(typ), I(oid)});
      return;
    }
    // An unrecognised statement keeps HasRows set but gets no columns or rows here, and no error
    // is raised.
    if (kind.empty()) return;
    std::string key = kind;
    // For example, kind "columns" with object "16400" looks up "columns:16400". There is no
    // fallback to plain "columns" when that key is missing.
    if (const std::string object = ObjectOf(kind, sql); !object.empty()) key += ":" + object;
    std::vector<std::string> columns = ColumnsOf(kind);
    // These are added last and in this order when their name occurs anywhere in the text, so a
    // schemas query naming rolname has it as the fifth column.
    for (std::string_view optional : {"rolname", "argmodes"})
      if (sql.find(optional) != std::string::npos) columns.emplace_back(optional);
    // Looked up with find, since indexing the map would insert an empty entry into the test's
    // data.
    const auto found = Rows.find(key);
    FillResult(rs, columns, found == Rows.end() ? std::vector<TCatalogueRow>{} : found->second);
  }
};

}  // namespace qln::test
