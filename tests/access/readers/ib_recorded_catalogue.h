// The system catalogue of an InterBase/Firebird server that cannot run here
// (InterBase 4 to 7.5, Firebird 1 to 2.5), answered on the recording bridge:
// each query of the catalogue reader gets the rows a test gives for its kind,
// with the columns the server would return (values not given are null), and
// its Count(*) twin the number of those rows.
//
//   TRecordedCatalogue cat;
//   cat.ProbeCodes = {2};                                  // RDB$FIELD_PRECISION exists
//   cat.Rows["tables"] = {{{"RDB$RELATION_NAME", S("T1")}}};
//   cat.Rows["columns:T1"] = {{{"RDB$FIELD_NAME", S("A")}, {"RDB$FIELD_TYPE", I(8)}}};
//   cat.Install();
// Nested queries take the first parameter's value after the kind ("columns:T1").
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "access/connection/data_set.h"
#include "access/recording_bridge.h"
#include "rtl/text.h"

namespace qln::test {

class TRecordedCatalogue {
 public:
  // The probe's rows: the database character set, and the codes of the
  // optional columns (and of RDB$ROLES, 10) the catalogue has.
  std::string CharSet = "NONE";
  std::vector<int> ProbeCodes;
  std::map<std::string, std::vector<TCatalogueRow>> Rows;

  void Install() {
    Recorder().answer = [this](const std::string& sql, TResultSet& rs) { Answer(sql, rs); };
  }

  // The kind of a query the reader sends (its text compared without regard
  // to case); empty when it is none of them.
  static std::string KindOf(const std::string& sql) {
    static const std::pair<std::string_view, std::string_view> kKinds[] = {
        {"from rdb$database d", "probe"},
        {"from rdb$Functions", "functions"},
        {"from Rdb$Function_Arguments", "arguments"},
        {"from RDB$fields F where", "domains"},
        {"from rdb$Relation_Fields R, RDB$FIELDS F", "columns"},
        {"from rdb$field_dimensions", "dimensions"},
        {"not R.Rdb$View_BLR is null", "views"},
        {"Rdb$View_BLR is null", "tables"},
        {"R.Rdb$Field_Source, R.Rdb$Description", "view columns"},
        {"where Rdb$Field_Source =", "sources"},
        {"from rdb$generators", "generators"},
        {"from rdb$procedure_parameters", "parameters"},
        {"from rdb$procedures", "procedures"},
        {"from rdb$triggers T", "triggers"},
        {"from RDB$Indices I", "indices"},
        {"Rdb$index_segments S", "referenced"},
        {"from rdb$exceptions", "exceptions"},
        {"Constraint_Type = 'UNIQUE'", "uniques"},
        {"Constraint_Type='PRIMARY KEY'", "primary keys"},
        {"Constraint_Type='FOREIGN KEY'", "foreign keys"},
        {"from Rdb$Check_Constraints", "checks"},
        {"from RDB$Roles", "roles"},
        {"RDB$USER_PRIVILEGES", "grants"},
        // Last: the key queries above read their columns from this table too.
        {"index_segments", "segments"},
    };
    const std::string text = AsciiLower(sql);
    for (const auto& [fragment, kind] : kKinds)
      if (text.find(AsciiLower(fragment)) != std::string::npos) return std::string(kind);
    return {};
  }

 private:
  // The columns of each kind's result, as the server names them.
  static const std::vector<std::string>& ColumnsOf(const std::string& kind) {
    static const std::map<std::string, std::vector<std::string>> kColumns = {
        {"functions",
         {"RDB$FUNCTION_NAME", "RDB$DESCRIPTION", "RDB$MODULE_NAME", "RDB$ENTRYPOINT", "RDB$RETURN_ARGUMENT",
          "RDB$SYSTEM_FLAG", "RDB$LEGACY_FLAG"}},
        {"arguments",
         {"RDB$FIELD_TYPE", "RDB$FIELD_LENGTH", "RDB$FIELD_SCALE", "RDB$FIELD_SUB_TYPE", "RDB$CHARACTER_SET_ID",
          "RDB$MECHANISM", "RDB$ARGUMENT_POSITION", "RDB$FIELD_PRECISION", "RDB$CHARACTER_SET_NAME",
          "RDB$BYTES_PER_CHARACTER"}},
        {"domains",
         {"RDB$FIELD_NAME", "RDB$VALIDATION_SOURCE", "RDB$COMPUTED_SOURCE", "RDB$DEFAULT_SOURCE", "RDB$FIELD_LENGTH",
          "RDB$FIELD_SCALE", "RDB$FIELD_TYPE", "RDB$FIELD_SUB_TYPE", "RDB$DESCRIPTION", "RDB$SYSTEM_FLAG",
          "RDB$SEGMENT_LENGTH", "RDB$NULL_FLAG", "RDB$CHARACTER_LENGTH", "RDB$COLLATION_ID", "RDB$CHARACTER_SET_ID",
          "RDB$FIELD_PRECISION", "RDB$CHARACTER_SET_NAME", "RDB$COLLATION_NAME"}},
        {"tables",
         {"RDB$RELATION_NAME", "RDB$DESCRIPTION", "RDB$EXTERNAL_FILE", "RDB$RELATION_TYPE", "RDB$SYSTEM_FLAG",
          "RDB$VIEW_BLR"}},
        {"columns",
         {"RDB$FIELD_NAME", "RDB$FIELD_POSITION", "RDB$DEFAULT_VALUE", "RDB$DEFAULT_SOURCE", "RDB$NULL_FLAG",
          "RDB$COLLATION_ID", "F_CHARACTER_SET_ID", "RDB$DESCRIPTION", "F_FLD_NAME", "RDB$FIELD_TYPE", "F_FLD_LENGTH",
          "F_CHR_LENGTH", "F_FLD_SUB_TYPE", "F_SEGMENT_LENGTH", "F_VALIDATION_SOURCE", "F_DEFAULT_VALUE",
          "F_DEFAULT_SOURCE", "RDB$COMPUTED_SOURCE", "RDB$FIELD_PRECISION", "F_FIELD_SCALE", "RDB$DIMENSIONS",
          "RDB$GENERATOR_NAME", "RDB$IDENTITY_TYPE", "RDB$COLLATION_NAME", "RDB$CHARACTER_SET_NAME"}},
        {"dimensions", {"RDB$FIELD_NAME", "RDB$DIMENSION", "RDB$LOWER_BOUND", "RDB$UPPER_BOUND"}},
        {"views", {"RDB$RELATION_NAME", "RDB$VIEW_SOURCE", "RDB$DESCRIPTION"}},
        {"view columns", {"RDB$FIELD_NAME", "RDB$FIELD_POSITION", "RDB$FIELD_SOURCE", "RDB$DESCRIPTION"}},
        {"sources", {"RDB$RELATION_NAME", "RDB$FIELD_NAME"}},
        {"generators", {"RDB$GENERATOR_NAME", "RDB$GENERATOR_ID", "RDB$SYSTEM_FLAG", "RDB$DESCRIPTION"}},
        {"procedures",
         {"RDB$PROCEDURE_NAME", "RDB$SYSTEM_FLAG", "RDB$DESCRIPTION", "RDB$PACKAGE_NAME", "RDB$ENGINE_NAME",
          "RDB$PROCEDURE_SOURCE", "RDB$PROCEDURE_BLR"}},
        {"parameters",
         {"RDB$PARAMETER_NAME", "RDB$PARAMETER_TYPE", "RDB$PARAMETER_NUMBER", "RDB$DESCRIPTION", "RDB$FIELD_SOURCE",
          "F_FLD_TYPE", "F_FLD_LENGTH", "F_CHR_LENGTH", "F_FLD_SUB_TYPE", "F_SEGMENT_LENGTH", "FLD_DEFAULT_SOURCE",
          "F_FLD_PRECISION", "RDB$PARAMETER_MECHANISM", "PROC_DEFAULT_SOURCE", "PROC_COLLATION_ID", "PROC_NULL_FLAG",
          "F_FLD_SCALE",
          "RDB$CHARACTER_SET_ID", "RDB$COLLATION_ID", "RDB$DEFAULT_SOURCE", "RDB$COLLATION_NAME",
          "PROC_COLLATION_NAME", "RDB$RELATION_NAME", "RDB$FIELD_NAME", "RDB$CHARACTER_SET_NAME"}},
        {"triggers",
         {"RDB$TRIGGER_NAME", "RDB$RELATION_NAME", "RDB$TRIGGER_SOURCE", "RDB$DESCRIPTION", "RDB$TRIGGER_TYPE",
          "RDB$TRIGGER_BLR", "RDB$TRIGGER_SEQUENCE", "RDB$TRIGGER_INACTIVE", "RDB$ENGINE_NAME", "RDB$SYSTEM_FLAG"}},
        {"indices",
         {"RDB$INDEX_NAME", "RDB$RELATION_NAME", "RDB$INDEX_ID", "RDB$UNIQUE_FLAG", "RDB$DESCRIPTION",
          "RDB$SEGMENT_COUNT", "RDB$INDEX_INACTIVE", "RDB$INDEX_TYPE", "RDB$FOREIGN_KEY", "RDB$SYSTEM_FLAG",
          "RDB$EXPRESSION_SOURCE", "RDB$STATISTICS"}},
        {"segments", {"RDB$INDEX_NAME", "RDB$FIELD_NAME", "RDB$FIELD_POSITION", "RDB$STATISTICS"}},
        {"referenced", {"RDB$FIELD_NAME"}},
        {"exceptions", {"RDB$EXCEPTION_NAME", "RDB$EXCEPTION_NUMBER", "RDB$MESSAGE", "RDB$DESCRIPTION",
                        "RDB$SYSTEM_FLAG"}},
        {"uniques", {"RDB$CONSTRAINT_NAME", "RDB$RELATION_NAME", "RDB$INDEX_NAME", "RDB$INDEX_TYPE"}},
        {"primary keys",
         {"RDB$CONSTRAINT_NAME", "RDB$CONSTRAINT_TYPE", "RDB$RELATION_NAME", "RDB$DEFERRABLE",
          "RDB$INITIALLY_DEFERRED", "RDB$INDEX_NAME", "RDB$INDEX_TYPE"}},
        {"foreign keys",
         {"RDB$CONSTRAINT_NAME", "RDB$CONSTRAINT_TYPE", "FK_RELATION_NAME", "FK_INDEX_NAME", "RDB$UPDATE_RULE",
          "RDB$DELETE_RULE", "PK_RELATION_NAME", "PK_INDEX_NAME", "FK_INDEX_TYPE", "PK_INDEX_TYPE"}},
        {"checks", {"RDB$CONSTRAINT_NAME", "RDB$TRIGGER_NAME", "RDB$TRIGGER_SOURCE", "RDB$RELATION_NAME"}},
        {"roles", {"RDB$ROLE_NAME", "RDB$OWNER_NAME", "RDB$DESCRIPTION", "RDB$SYSTEM_FLAG"}},
        {"grants",
         {"RDB$USER", "RDB$GRANTOR", "RDB$PRIVILEGE", "RDB$GRANT_OPTION", "RDB$RELATION_NAME", "RDB$FIELD_NAME",
          "RDB$USER_TYPE", "RDB$OBJECT_TYPE", "SRT"}},
    };
    static const std::vector<std::string> kNone;
    const auto it = kColumns.find(kind);
    return it == kColumns.end() ? kNone : it->second;
  }

  void Answer(const std::string& sql, TResultSet& rs) {
    rs.HasRows = true;
    const std::string kind = KindOf(sql);
    if (kind == "probe") {
      rs.Columns = {{"TYP", TFieldKind::fkInteger}, {"VAL1", TFieldKind::fkString}, {"VAL2", TFieldKind::fkString}};
      rs.Rows.push_back({I(1), CharSet.empty() ? TQLNValue::Null() : S(CharSet + "   "), TQLNValue::Null()});
      for (int code : ProbeCodes) rs.Rows.push_back({I(code), S("RDB$X"), S("RDB$Y")});
      return;
    }
    // A nested query is asked for its parent's rows: the kind and the first value.
    std::string key = kind;
    const std::vector<std::string>& params = Recorder().params.back();
    if (!params.empty()) key += ":" + params.front();
    const auto found = Rows.find(key);
    const std::vector<TCatalogueRow> none;
    const std::vector<TCatalogueRow>& rows = found == Rows.end() ? none : found->second;
    if (sql.find("Count(*)") != std::string::npos) {
      rs.Columns = {{"COUNT", TFieldKind::fkInteger}};
      rs.Rows.push_back({I(static_cast<std::int64_t>(rows.size()))});
      return;
    }
    FillResult(rs, ColumnsOf(kind), rows);
  }
};

}  // namespace qln::test
