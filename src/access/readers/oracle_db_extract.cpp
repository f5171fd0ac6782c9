/*
 * Fills the model from the Oracle data dictionary of the connected schema. Types, sequences,
 * tables, views, packages and triggers go through ReadKind, each with a query and a function that
 * turns a row into an object, or returns null to leave the row out. Routines, indexes and keys
 * need a second query per object and walk their lists themselves. ParseStoredTexts works on the
 * texts the earlier steps have put into the objects, which is why parsing is the last step.
 */
#include "access/readers/oracle_db_extract.h"

#include <memory>
#include <string>
#include <vector>

#include "access/connection/connection.h"
#include "access/readers/catalogue_values.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/package.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/oracle/oracle_parser.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TCmpObjType;
using TLines = std::vector<std::string>;

// What the recycle bin names a dropped table and what hung on it.
constexpr std::string_view kRecycleBin = "BIN$";
// The sequences the server keeps for identity columns: the columns' own.
constexpr std::string_view kIdentitySequence = "ISEQ$$";
constexpr std::string_view kSchemaTriggerLeftOut =
    "Trigger on the schema or the database left out (the model has no place for it): ";
constexpr std::string_view kExpressionIndexLeftOut =
    "Index on expressions left out (the model holds no index on expressions): ";

using catalogue_values::CrLf;
using catalogue_values::Str;

std::string Quoted(std::string_view aName) {
  return DBQuotedStr(aName, TDatabaseType::dbOracle);
}

// The column a descending index column stands for: the server keeps it as
// the expression "NAME" (double-quoted); empty for a real expression.
std::string DescendingColumn(std::string_view aExpression) {
  // "SALARY" with its quotes is 8 characters long, so the 6 between them come back. Three
  // characters are the least that leave a name inside the quotes. UPPER("SALARY") does not begin
  // with a quote and gives an empty result.
  const std::string e = Trim(aExpression);
  if (e.size() < 3 || e.front() != '"' || e.back() != '"') return {};
  const std::string name = e.substr(1, e.size() - 2);
  // A text such as "A"||"B" also begins and ends with a quote; the quotes inside show that it is
  // an expression and not one column.
  return name.find('"') == std::string::npos ? name : std::string();
}

}  // namespace

TOracleDBExtract::TOracleDBExtract() : TCustomDBExtract(TDatabaseType::dbOracle) {}

TOracleDBExtract::~TOracleDBExtract() = default;

void TOracleDBExtract::ReadCatalogue() {
  const TCatalogueStep steps[] = {
      {"User datatypes", coDomain, 1, [this] { ReadTypes(); }},
      {"Sequences", coGenerator, 2, [this] { ReadSequences(); }},
      {"Tables", coTable, 3, [this] { ReadTables(); }},
      {"Views", coView, 4, [this] { ReadViews(); }},
      {"Procedures", coProcedure, 5,
       [this] {
         ReadProcedures();
         // Packages have no step of their own and are read under the procedures' kind. A stop
         // during the procedures must keep the packages' query from starting.
         if (!StopRequested()) ReadPackages();
       }},
      {"Triggers", coTrigger, 6, [this] { ReadTriggers(); }},
      {"Indexes", coIndex, 7, [this] { ReadIndexes(); }},
      {"Primary keys", coPrimaryKey, 8, [this] { ReadKeys('P'); }},
      {"Unique constraints", coUnique, 9, [this] { ReadKeys('U'); }},
      {"Foreign keys", coForeignKey, 10, [this] { ReadKeys('R'); }},
      {"", std::nullopt, 11, [] {}},
      {"", std::nullopt, 12, [] {}},
      {"", std::nullopt, 13, [] {}},
      {"Parsing bodies", std::nullopt, 16, [this] { ParseBodies(); }},
  };
  RunSteps(steps);
}

// ---- The kinds

void TOracleDBExtract::ReadTypes() {
  // Through the accept filter like every other kind: a type the user left out
  // must not reach the comparison.
  ReadKind("user datatypes",
           {"select type_name, dbms_metadata.get_ddl('TYPE', type_name) as ddl", "from sys.user_types"},
           [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
             auto type = std::make_unique<TDmnData>(&Model());
             type->SetObjName(Str(q, "TYPE_NAME"));
             type->Text = Trim(Str(q, "DDL"));
             return type;
           });
}

// The server casts the limits to text because they can run to 28 digits, more than a 64-bit
// integer or a double holds exactly.
void TOracleDBExtract::ReadSequences() {
  ReadKind(
      "sequences",
      {"select s.sequence_name,", "cast(s.min_value as varchar2(100)) min_value,",
       "Cast(s.max_value as varchar2(100)) max_value,", "cast(s.increment_by as varchar2(100)) increment_by,",
       "cast(s.last_number as varchar2(100)) last_number,", "s.cycle_flag, s.order_flag,", "s.cache_size",
       "from sys.user_sequences s", "order by s.sequence_name"},
      [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
        const std::string name = Str(q, "SEQUENCE_NAME");
        if (name.starts_with(kIdentitySequence)) return nullptr;
        auto seq = std::make_unique<TGnrData>(&Model());
        seq->SetObjName(name);
        seq->MinValue = Str(q, "MIN_VALUE");
        // Servers from 12c on write "no maximum" with 28 nines, older ones with 27.
        const std::string max = Str(q, "MAX_VALUE");
        // Both spellings are stored as the same run of nines, so a sequence without a maximum
        // compares equal between old and new servers.
        seq->SetMaxValue(OracleNoLimitValue(max) ? "999999999999999999999999999" : max);
        seq->IncrementBy = Str(q, "INCREMENT_BY");
        // LAST_NUMBER is not the original start but lies past the cached numbers: a sequence begun
        // at 1 with a cache of 20 shows 21 after its first use. One created from the model
        // therefore goes on beyond the numbers already given out.
        seq->StartWith = Str(q, "LAST_NUMBER");
        seq->SetCache(Str(q, "CACHE_SIZE"));
        seq->Order = Str(q, "ORDER_FLAG") == "Y";
        seq->Cycle = Str(q, "CYCLE_FLAG") == "Y";
        return seq;
      });
}

void TOracleDBExtract::ReadTables() {
  // The recycle bin's tables are no tables of the schema; GET_DDL is asked
  // for none of them.
  ReadKind("tables",
           {"Select t.table_name, t.tablespace_name,", "dbms_metadata.get_ddl('TABLE', t.table_name) as DDL",
            "from sys.user_tables t", "where t.table_name not like 'BIN$%'"},
           [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
             const std::string name = Str(q, "TABLE_NAME");
             if (name.starts_with(kRecycleBin)) return nullptr;
             auto table = std::make_unique<TTblData>(&Model());
             table->SetObjName(name);
             table->TableSpace = Str(q, "TABLESPACE_NAME");
             // No columns are filled in here: the table is filed with its name, tablespace and
             // DDL, and the rest has to come from parsing that text.
             table->Text = Trim(CrLf(Str(q, "DDL")));
             return table;
           });
}

void TOracleDBExtract::ReadViews() {
  ReadKind("views",
           {"Select v.view_name, v.text,", "DBMS_METADATA.GET_DDL('VIEW', v.view_name) as DDL",
            "from sys.user_views v"},
           [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
             auto view = std::make_unique<TViwData>(&Model());
             view->SetObjName(Str(q, "VIEW_NAME"));
             view->Body = Str(q, "TEXT");
             view->Text = Trim(CrLf(Str(q, "DDL")));
             return view;
           });
}

// USER_SOURCE keeps a routine one line per row, and the lines bring their own line breaks, so the
// rows are joined with nothing between them and depend on the order by Line. The query is a
// separate one because ReadProcedures is still walking Query(). No rows give an empty text.
std::string TOracleDBExtract::RoutineSource(std::string_view aName, std::string_view aType) {
  std::unique_ptr<TQLNQuery> q = Connection().CreateQuery();
  q->SQL() = {"select name, type, line, text", "from user_source where type = " + Quoted(aType) + " ",
              "and Name = " + Quoted(aName), "order by Line"};
  q->Open();
  std::string text;
  for (; !q->Eof(); q->Next()) text += q->FieldByName("TEXT").AsString();
  q->Close();
  return text;
}

void TOracleDBExtract::ReadProcedures() {
  // A standalone routine has no PROCEDURE_NAME in USER_PROCEDURES (only the
  // routines of a package have): it is known by its OBJECT_TYPE.
  LogExtracting("procedures");
  OpenQuery({"Select p.object_name, p.object_type", "from sys.user_procedures p",
             "where p.object_type in ('PROCEDURE', 'FUNCTION')", "order by p.object_name"});
  while (!Query().Eof()) {
    const std::string name = Str(Query(), "OBJECT_NAME");
    const std::string type = Str(Query(), "OBJECT_TYPE");
    auto proc = std::make_unique<TPrcData>(&Model());
    proc->SetObjName(name);
    proc->Func = type == "FUNCTION";
    proc->Text = RoutineSource(name, proc->Func ? "FUNCTION" : "PROCEDURE");
    AddReadObj(std::move(proc));
    DoProcessMessages();
    // Leaves the loop by break, not return, so that CloseQuery still runs.
    if (StopRequested()) break;
    Query().Next();
  }
  CloseQuery();
}

void TOracleDBExtract::ReadPackages() {
  ReadKind("packages",
           {"Select t.object_name,", "dbms_metadata.get_ddl('PACKAGE', t.object_name) as DDL",
            "from sys.user_objects t", "where object_type = 'PACKAGE' "},
           [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
             // GET_DDL for PACKAGE gives the specification and the body together, so a package is
             // one object with one text.
             auto package = std::make_unique<TPkgData>(&Model());
             package->SetObjName(Str(q, "OBJECT_NAME"));
             package->Text = CrLf(Str(q, "DDL"));
             return package;
           });
}

void TOracleDBExtract::ReadTriggers() {
  ReadKind("triggers",
           {"select t.trigger_name, t.table_name, t.trigger_type,",
            "t.triggering_event, t.base_object_type, t.column_name,",
            "t.referencing_names, t.when_clause, t.status,", "t.description, t.trigger_body,",
            "DBMS_METADATA.GET_DDL('TRIGGER', t.trigger_name) as DDL", "from sys.user_triggers t",
            "where t.trigger_name not like 'BIN$%'", "order by t.trigger_name"},
           [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
             const std::string name = Str(q, "TRIGGER_NAME");
             if (name.starts_with(kRecycleBin)) return nullptr;
             const std::string base = Trim(Str(q, "BASE_OBJECT_TYPE"));
             // Triggers on views pass this test, since their base is VIEW; only those without a
             // table or view to belong to are dropped, with a warning that names them.
             if (base.starts_with("SCHEMA") || base.starts_with("DATABASE")) {
               Warn(std::string(kSchemaTriggerLeftOut) + name);
               return nullptr;
             }
             auto trigger = std::make_unique<TTrgData>(&Model());
             trigger->SetObjName(name);
             trigger->SetOwnName(Str(q, "TABLE_NAME"));
             trigger->Body = CrLf(Str(q, "TRIGGER_BODY"));
             // DESCRIPTION is the trigger's header as written, no comment on
             // it: Oracle keeps none for triggers.
             trigger->Active = Str(q, "STATUS") != "DISABLED";
             trigger->Text = Trim(CrLf(Str(q, "DDL")));
             return trigger;
           });
}

void TOracleDBExtract::ReadIndexes() {
  LogExtracting("indexes");
  // Indexes behind a primary key or unique constraint are filtered out because ReadKeys brings the
  // constraint, and creating that makes the index. Reading both would put the same index into the
  // model twice.
  OpenQuery({"select i.index_name, i.index_type, i.table_owner, i.table_name,",
             "i.table_type, i.uniqueness, i.compression, i.tablespace_name,", "i.logging",
             "from sys.user_indexes i", "where i.table_type = 'TABLE' and i.index_name not like 'SYS%' ",
             "and not exists (select c.constraint_name from sys.user_constraints c",
             "where c.index_name = i.index_name and c.constraint_type in ('P', 'U') )",
             "order by i.index_name"});
  // One query serves all the indexes: its SQL is replaced, opened and closed in each round while
  // Query() stays on the index list.
  std::unique_ptr<TQLNQuery> columns = Connection().CreateQuery();
  while (!Query().Eof()) {
    const std::string name = Str(Query(), "INDEX_NAME");
    if (name.starts_with(kRecycleBin)) {
      Query().Next();
      continue;
    }
    auto index = std::make_unique<TIdxData>(&Model());
    index->SetObjName(name);
    index->TblName = Str(Query(), "TABLE_NAME");
    index->Unique = Str(Query(), "UNIQUENESS") == "UNIQUE";
    // A descending column is kept as an expression on a hidden column
    // (SYS_NC...$): its name stands in the expression.
    columns->SQL() = {"select c.index_name, c.table_name, c.column_name,",
                      "c.column_position, c.descend, e.column_expression",
                      "from sys.user_ind_columns c",
                      "left join sys.user_ind_expressions e on e.index_name = c.index_name",
                      "  and e.column_position = c.column_position",
                      "where c.index_name = " + Quoted(name),
                      "order by c.column_position"};
    columns->Open();
    // A constant among the columns (the (c, 0) that indexes rows whose c is
    // null) is kept as the index's column text, as the parser keeps it.
    bool expression = false, constant = false;
    std::vector<std::string> items;
    // For an index on (A, B DESC), A has no expression and is taken as it is. B comes under a
    // SYS_NC name with the expression "B", which turns into column B, marked as descending, and
    // the item B DESC.
    for (; !columns->Eof(); columns->Next()) {
      std::string column = columns->FieldByName("COLUMN_NAME").AsString();
      const std::string text = Trim(columns->FieldByName("COLUMN_EXPRESSION").AsString());
      const bool descending = columns->FieldByName("DESCEND").AsString() == "DESC";
      // Digits alone are a constant. It goes into the items but not into Flds, since it names no
      // column: (C, 0) gives one field, C, and the items C and 0.
      if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        items.push_back(text);
        constant = true;
        continue;
      }
      if (!text.empty()) {
        column = DescendingColumn(text);
        // UPPER("NAME") stands for no single column. The loop runs on, but the flag has the
        // finished index dropped with a warning, so the empty column name never reaches the model.
        if (column.empty()) expression = true;
      }
      auto fld = std::make_unique<TFldData>(&Model());
      fld->SetObjName(column);
      if (descending) fld->IndexSortType = 2;
      index->Flds.Add(column, std::move(fld));
      items.push_back(descending ? column + " DESC" : column);
    }
    // Set only when there is a constant, because Flds alone would then lose part of the list; the
    // items C and 0 become the text (C, 0).
    if (constant) index->Body = "(" + JoinLines(items, ", ") + ")";
    columns->Close();
    if (expression)
      Warn(std::string(kExpressionIndexLeftOut) + name);
    else
      AddReadObj(std::move(index));
    DoProcessMessages();
    if (StopRequested()) break;
    Query().Next();
  }
  CloseQuery();
}

// The letter is the one Oracle keeps in CONSTRAINT_TYPE. It picks the statement, the model's
// constraint type and, for R, the referenced side. A letter other than P or R is filed as a unique
// constraint, so callers must pass one of P, U and R.
void TOracleDBExtract::ReadKeys(char aType) {
  const bool foreign = aType == 'R';
  LogExtracting(aType == 'P' ? "primary keys" : foreign ? "foreign keys" : "unique constraints");
  // The join to the same view finds the table behind R_CONSTRAINT_NAME. It is an inner join over
  // the user's own constraints, so a row comes back only when the referenced key is in this schema
  // too.
  if (foreign)
    OpenQuery({"select c.constraint_name, c.table_name, c.constraint_type,",
               "c.delete_rule, c.r_constraint_name, c1.table_name r_table_name",
               "from sys.user_constraints c",
               "join sys.user_constraints c1 on c1.constraint_name = c.r_constraint_name",
               "where c.constraint_type = 'R' ", "order by c.table_name, c.constraint_name"});
  else
    OpenQuery({"select c.constraint_name, c.table_name, c.constraint_type", "from sys.user_constraints c",
               std::string("where c.constraint_type = '") + aType + "' ",
               "order by c.table_name, c.constraint_name"});
  std::unique_ptr<TQLNQuery> columns = Connection().CreateQuery();
  // Next() stands in the loop header, so the continue for recycle-bin keys still moves on to the
  // next row.
  for (; !Query().Eof(); Query().Next()) {
    const std::string name = Str(Query(), "CONSTRAINT_NAME");
    const std::string table = Str(Query(), "TABLE_NAME");
    if (name.starts_with(kRecycleBin) || table.starts_with(kRecycleBin)) continue;
    auto key = std::make_unique<TCtrData>(&Model());
    key->SetctType(aType == 'P' ? TConstraintType::ctPKey
                   : foreign    ? TConstraintType::ctFKey
                                : TConstraintType::ctUnique);
    // A key the server named: a name of its own on no other database.
    if (name.starts_with("SYS_"))
      key->SysName = name;
    else
      key->SetObjName(name);
    key->SetTblName(table);
    if (foreign) {
      key->SetRefTblName(Str(Query(), "R_TABLE_NAME"));
      const std::string rule = Str(Query(), "DELETE_RULE");
      if (rule == "NO ACTION")
        key->OnDelete = TUDAction::udaNoAction;
      else if (rule == "CASCADE")
        key->OnDelete = TUDAction::udaCascade;
      else if (rule == "SET NULL")
        key->OnDelete = TUDAction::udaNull;
      // The columns are paired by position: for (A, B) referring to (X, Y) the rows are A with X
      // and B with Y. Without that condition each column would meet both referenced ones, four
      // rows in place of two.
      columns->SQL() = {"select c.column_name, c.position, c2.column_name r_column_name",
                        "from sys.user_cons_columns c",
                        "join sys.user_constraints c1 on c1.constraint_name = c.constraint_name",
                        "join sys.user_cons_columns c2 on c2.constraint_name = c1.r_constraint_name",
                        "                             and c2.position = c.position"};
    } else {
      columns->SQL() = {"select c.column_name, c.position", "from sys.user_cons_columns c"};
    }
    // Both statements share this tail, so each must give user_cons_columns the alias c. The order
    // by position keeps the key's column order, which is part of its meaning.
    for (std::string line : {"where c.constraint_name = " + Quoted(name),
                             "and c.table_name = " + Quoted(table), std::string("order by c.position")})
      columns->SQL().push_back(std::move(line));
    columns->Open();
    for (; !columns->Eof(); columns->Next()) {
      key->Flds.Add(columns->FieldByName("COLUMN_NAME").AsString());
      // Filled in the same pass as Flds, so an entry in RefFlds is the column that the entry at
      // the same place in Flds refers to.
      if (foreign) key->RefFlds.Add(columns->FieldByName("R_COLUMN_NAME").AsString());
    }
    columns->Close();
    if (ShowFullLog) DoLogNextLine("---" + key->Def());
    AddObj(std::move(key));
    DoProcessMessages();
    if (StopRequested()) break;
  }
  CloseQuery();
}

// ---- Parse and link

void TOracleDBExtract::ParseStoredTexts(TCustomParser& aParser) {
  // The cast is not checked at run time: the parser handed in must be the Oracle one.
  auto& parser = static_cast<TOracleParser&>(aParser);
  // Sequences, indexes and keys are not walked, since their readers set them from catalogue
  // columns and store no Text.
  for (TObjList* list :
       {&Model().Dmn, &Model().Tbl, &Model().Viw, &Model().Prc, &Model().Trg, &Model().Pkg}) {
    // The parser files what the texts hold (constraints): walk a copy.
    std::vector<TDbObj*> objects(list->begin(), list->end());
    // The copy holds plain pointers and the model goes on owning the objects. Parsing may add to
    // the lists, but must not delete an object still to be visited.
    for (TDbObj* obj : objects) {
      parser.ParseObjText(obj);
      DoProcessMessages();
    }
  }
}

}  // namespace qln
