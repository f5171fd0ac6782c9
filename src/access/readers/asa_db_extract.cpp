/*
 * Reads the catalogue of an ASA database into the model. ReadCatalogue copies the connection's
 * settings and database options, then runs a table of steps in which readers turn catalogue rows
 * into model objects. User types come before tables, because a column is matched to its domain by
 * a lookup in the domains already read. The outer result stays open while child rows such as
 * columns, articles and schedules are fetched, so those go through query objects of their own.
 * SourceColumn and ConstraintCatalogue select the SQL by server version. Stored texts come last,
 * when ParseStoredTexts hands them to the ASA parser.
 */
#include "access/readers/asa_db_extract.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "access/connection/connection.h"
#include "access/readers/catalogue_values.h"
#include "core/model/bound_default.h"
#include "core/model/constraint.h"
#include "core/model/db_object.h"
#include "core/model/domain.h"
#include "core/model/event.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/publication.h"
#include "core/model/rule.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/options/asa_options.h"
#include "parsers/asa/asa_parser.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TCmpObjType;
using enum TDBFieldType;
using TLines = std::vector<std::string>;

// The objects of the system users are no objects of the database's schema.
const std::string kUserFilter = "where u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')";
// The same condition for statements that already have a WHERE clause. These filters expect the
// user table under the alias u, so a query that uses one has to join it under that name.
const std::string kAndUserFilter = "and u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')";
// Opens the WHERE clause itself, like kUserFilter; the foreign key query without the constraint
// catalogue ends with it.
const std::string kUpperUserFilter = "WHERE u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')";

using catalogue_values::CrLfTrim;
using catalogue_values::Int;
using catalogue_values::Str;

// "hh:mm:ss" of a time or timestamp value as the access layer gives it
// ("YYYY-MM-DD HH:MM:SS[.ffff]" or "HH:MM:SS[.ffff]").
std::string TimeText(const std::string& aValue) {
  // In "YYYY-MM-DD 08:30:15.25" the space is at index 10, so the time starts at 11 and its first
  // eight characters are "08:30:15". A value without a space is taken as a time from its first
  // character. Text shorter than eight characters is returned whole.
  const std::size_t space = aValue.find(' ');
  std::string time = space == std::string::npos ? aValue : aValue.substr(space + 1);
  return time.substr(0, 8);
}

// "yyyy/mm/dd" of a date value.
std::string DateText(const std::string& aValue) {
  // Ten characters cover the date part, so "YYYY-MM-DD 00:00:00" becomes "YYYY/MM/DD" and a time
  // behind the date is dropped.
  std::string date = aValue.substr(0, 10);
  for (char& c : date)
    if (c == '-') c = '/';
  return date;
}

// Maps the one-letter action code of a referential trigger. The comparison is case-sensitive, and
// a code outside the four letters, an empty one included, gives udaNoAction.
TUDAction ActionOf(const std::string& aCode) {
  using enum TUDAction;
  if (aCode == "C") return udaCascade;
  if (aCode == "D") return udaDefault;
  if (aCode == "N") return udaNull;
  if (aCode == "R") return udaRestrict;
  return udaNoAction;
}

}  // namespace

TASADBExtract::TASADBExtract() : TCustomDBExtract(TDatabaseType::dbSybaseASA) {}

TASADBExtract::~TASADBExtract() = default;

// Decides whether ReadProcedures and ReadTriggers select the source column and take the text from
// it instead of from the definition column. The version comes from the model's options, so these
// must be filled before either reader runs.
bool TASADBExtract::SourceColumn() const {
  return Model().ASAServerOptions().SQLServerVersion >= TASAServerVersionType::st_ASA8;
}

// Decides whether constraints are read from SYS.SYSCONSTRAINT. Below ASA 9 the key and check
// readers work from the table, column and foreign key catalogues instead, and the constraints they
// build get no name from the server.
bool TASADBExtract::ConstraintCatalogue() const {
  return Connection().ASAServerOptions().SQLServerVersion >= TASAServerVersionType::st_ASA9;
}

// Converts unsigned decimal text and accepts digits only: a sign, a blank or a decimal point
// throws std::invalid_argument. Empty text gives 0. The result is unsigned, so values above the
// signed 32-bit range, up to 4294967295, still fit; larger ones wrap around modulo 2^32.
std::uint32_t TASADBExtract::DecimalTextToInt(std::string_view aText) {
  std::uint32_t value = 0, power = 1;
  // Works from the last digit to the first: "127" adds 7 * 1, then 2 * 10, then 1 * 100. The test
  // decrements the index after comparing it, so the unsigned counter ends the loop at zero instead
  // of running below it.
  for (std::size_t i = aText.size(); i-- > 0;) {
    const char c = aText[i];
    if (c < '0' || c > '9') throw std::invalid_argument("'" + std::string(aText) + "' is not a valid integer value");
    value += static_cast<std::uint32_t>(c - '0') * power;
    power *= 10;
  }
  return value;
}

// Runs the whole read. The database options are fetched before the steps, and a stop requested
// during that fetch ends the read with no step run.
void TASADBExtract::ReadCatalogue() {
  ReadDatabaseInfo();
  if (StopRequested()) return;
  // The order matters: ReadTypes has to fill the domains before ReadTables looks them up, and the
  // texts can be parsed only after the readers have stored them. The steps hold lambdas that
  // capture this and live in a local array, so RunSteps must be done with them when it returns.
  const TCatalogueStep steps[] = {
      {"", coDomain, 1,
       [this] {
         ReadRules();
         ReadDefaults();
         ReadTypes();
       }},
      {"", std::nullopt, 2, [] {}},
      {"", coTable, 3,
       [this] {
         // ReadPublications shares the table step, so the stop check between the two keeps a stop
         // during the tables from starting another set of queries.
         ReadTables();
         if (!StopRequested()) ReadPublications();
       }},
      {"", coView, 4, [this] { ReadViews(); }},
      {"", coProcedure, 5, [this] { ReadProcedures(); }},
      {"", coTrigger, 6, [this] { ReadTriggers(); }},
      {"", coIndex, 7, [this] { ReadIndices(); }},
      {"", coPrimaryKey, 8, [this] { ReadPrimaryKeys(); }},
      {"", coUnique, 9, [this] { ReadUniques(); }},
      {"", coForeignKey, 10, [this] { ReadForeignKeys(); }},
      {"", coCheck, 11, [this] { ReadChecks(); }},
      {"", std::nullopt, 12, [this] { ReadEvents(); }},
      {"", std::nullopt, 13, [] {}},
      // The stored texts' spelling of the log line is the one users know.
      {"", std::nullopt, 16, [this] { ParseBodies("Parsing bodys..."); }},
  };
  RunSteps(steps);
}

// ---- Database options

void TASADBExtract::ReadDatabaseInfo() {
  // The model gets its own copy of the settings that identify the database, so it can tell where
  // it came from without asking the connection.
  const TConnectionOptions& from = Connection().ConnectionOptions();
  TConnectionOptions& to = Model().ConnectionOptions();
  to.DatabaseName = from.DatabaseName;
  to.HostName = from.HostName;
  to.Port = from.Port;
  to.UserName = from.UserName;
  to.Password = from.Password;
  // The two options and the collation are scalar subqueries on the PUBLIC user's row. An option
  // without an entry therefore yields a null in that row instead of removing the row.
  OpenQuery({"SELECT", "(select o1.setting from sysoption o1",
             "where o1.user_id = U.user_id and o1.\"option\" = 'Quoted_identifier') QI,",
             "(select o2.setting from sysoption o2",
             "where o2.user_id=U.user_id and o2.\"option\" = 'Ansinull') AN,", "(select default_collation from SYSINFO) DC",
             "from SYSUSERPERM U where U.user_name = 'PUBLIC'"});
  TASADatabaseOptions& options = Model().ASAServerOptions().ASADatabaseOptions();
  // No PUBLIC user: empty values, both options off.
  const bool row = !Query().Eof();
  // The row flag is tested first, so no field is read from an empty result. Blanks and letter case
  // don't matter: " on " counts as ON, and text other than ON leaves the option off.
  options.QuotedIdentifier = row && AsciiUpper(Trim(Str(Query(), "QI"))) == "ON";
  options.AnsiNull = row && AsciiUpper(Trim(Str(Query(), "AN"))) == "ON";
  options.DefaultCollation = row ? Trim(Str(Query(), "DC")) : std::string();
  CloseQuery();
}

// ---- Type map

void TASADBExtract::SetFieldType(TFldData& aFld, const std::string& aTypeName, int aLength, int aPrecision,
                                 int aScale, bool aNullable) {
  // A built-in type name wins over a domain of the same name. Only a name the type map does not
  // know is looked up among the domains, and one found in neither place is reported while the
  // field keeps the type it had.
  const TDBFieldType type = ASATypeByName(aTypeName);
  if (type != iftUnknown) {
    aFld.FieldType = type;
  } else if (Model().Dmn.Find(aTypeName) != nullptr) {
    aFld.FieldType = iftDomain;
    aFld.DomainName = aTypeName;
  } else {
    DoErrorMessage("Unknown datatype: " + aTypeName);
  }
  // The callers pass the catalogue's width as both length and precision, and the field's type
  // decides which of them counts. A varchar of width 30 gets CharLength 30, while a numeric of
  // width 10 and scale 2 gets Precision 10 and Scale 2.
  if (IsOneOf(aFld.FieldType, {iftVarchar, iftChar, iftBinary, iftVarBinary})) aFld.CharLength = aLength;
  // The width of the national character types is halved to get characters, so a width of 40 gives
  // CharLength 20.
  if (IsOneOf(aFld.FieldType, {iftNChar, iftNVarChar})) aFld.CharLength = aLength / 2;
  if (IsOneOf(aFld.FieldType, {iftNumeric, iftDecimal})) {
    aFld.Precision = aPrecision;
    aFld.Scale = aScale;
  }
  aFld.Nullable = aNullable;
}

// ---- Rules, defaults, user types

void TASADBExtract::ReadRules() {
  // A rule gets its id and name here. ParseStoredTexts later passes the rule objects to the parser
  // together with the other stored texts.
  LogExtracting("rules");
  OpenQuery({"select o.id, o.name", "from sysobjects o", "where o.type = 'R'", "order by o.name"});
  for (; !Query().Eof(); Query().Next()) {
    auto rule = std::make_unique<TRulData>(&Model());
    rule->ObjID = Int(Query(), "ID");
    rule->SetObjName(Str(Query(), "NAME"));
    // The name is copied before the rule is moved. C++ does not fix the order in which arguments
    // are evaluated, so reading it inside the Add call could go through a pointer that is already
    // empty.
    const std::string name = rule->ObjName();
    Model().Rul.Add(name, std::move(rule));
  }
  CloseQuery();
}

// Works like ReadRules, for the catalogue objects of type 'D', and fills the model's Def list.
void TASADBExtract::ReadDefaults() {
  LogExtracting("defaults");
  OpenQuery({"select o.id, o.name", "from sysobjects o", "where (o.type = 'D')", "order by o.name"});
  for (; !Query().Eof(); Query().Next()) {
    auto def = std::make_unique<TDefData>(&Model());
    def->ObjID = Int(Query(), "ID");
    def->SetObjName(Str(Query(), "NAME"));
    const std::string name = def->ObjName();
    Model().Def.Add(name, std::move(def));
  }
  CloseQuery();
}

// Each user type becomes a domain whose fData holds the base type, nullability, default and check
// text. ReadTables depends on the result: a column whose user type is missing from Dmn keeps its
// base type.
void TASADBExtract::ReadTypes() {
  LogExtracting("user datatypes");
  OpenQuery({"select t.type_name, t.nulls nullable, u.user_name,", "d.domain_name, t.width length, t.width prec, t.scale,",
             "t.\"default\", t.\"check\"", "from SYS.SYSUSERTYPE t",
             "join SYS.SYSDOMAIN d on d.domain_id = t.domain_id", "join SYS.SYSUSERPERM u on u.user_id = t.creator",
             kUserFilter});
  for (; !Query().Eof(); Query().Next()) {
    auto domain = std::make_unique<TDmnData>(&Model());
    domain->SetObjName(Str(Query(), "TYPE_NAME"));
    domain->SetOwnUser(Str(Query(), "USER_NAME"));
    // The domain may come without a field record. Everything below writes through the reference to
    // it, so it has to exist first.
    if (domain->fData == nullptr) domain->fData = std::make_unique<TFldData>(&Model());
    TFldData& data = *domain->fData;
    const std::string base = Str(Query(), "DOMAIN_NAME");
    SetFieldType(data, base, Int(Query(), "LENGTH"), Int(Query(), "PREC"), Int(Query(), "SCALE"),
                 Str(Query(), "NULLABLE") == "Y");
    data.SetDefValue(Trim(Str(Query(), "DEFAULT")));
    data.Body = Trim(Str(Query(), "CHECK"));
    // SysDataType is the readable form of the base type: varchar with a length of 30 becomes
    // "VARCHAR(30)". A zero length adds no parentheses.
    domain->SysDataType = AsciiUpper(base);
    if (data.CharLength != 0) domain->SysDataType += "(" + std::to_string(data.CharLength) + ")";
    const std::string name = domain->ObjName();
    Model().Dmn.Add(name, std::move(domain));
  }
  CloseQuery();
}

// ---- Tables and publications

void TASADBExtract::ReadTables() {
  LogExtracting("tables");
  OpenQuery({"select t.table_id, t.table_name, t.remarks, u.user_name,", "t.table_type, t.last_page",
             "from SYS.SYSTABLE T", "join SYS.SYSUSERPERM u on u.user_id = t.creator",
             "where t.table_type in('BASE', 'GBL TEMP')", kAndUserFilter});
  // One column query serves all the tables: its SQL is set once with the parameter :ID, and it is
  // bound, opened and closed again for each table while the table query stays on its row.
  std::unique_ptr<TQLNQuery> columns = Connection().CreateQuery();
  columns->SQL() = {"select c.column_id, c.column_name, d.domain_name TYPE_NAME,",
                    "c.nulls NULLABLE, c.width length, c.width prec, c.scale,",
                    "c.remarks, t.type_name UTYPE_NAME, c.\"default\" as DEFVALUE",
                    "from SYS.SYSCOLUMN c",
                    "left outer join SYS.SYSDOMAIN d on d.domain_id = c.domain_id",
                    "left outer join SYS.SYSUSERTYPE t on t.type_id = c.user_type",
                    "where c.table_id = :ID",
                    "order by c.column_id"};
  while (!Query().Eof()) {
    auto table = std::make_unique<TTblData>(&Model());
    table->SetObjName(Str(Query(), "TABLE_NAME"));
    table->SetOwnUser(Str(Query(), "USER_NAME"));
    table->Description = Str(Query(), "REMARKS");
    if (Str(Query(), "TABLE_TYPE") == "GBL TEMP") {
      table->GlobalTemporary = true;
      // For a global temporary table the LAST_PAGE value is read as the ON COMMIT setting: 0 gives
      // tocPreserve, another value tocDelete. It is not looked at for base tables.
      table->TblOnCommit = Int(Query(), "LAST_PAGE") != 0 ? TTblOnCommit::tocDelete : TTblOnCommit::tocPreserve;
    }
    columns->ParamByName("ID").SetAsString(Str(Query(), "TABLE_ID"));
    columns->Open();
    for (; !columns->Eof(); columns->Next()) {
      auto fld = std::make_unique<TFldData>(&Model());
      fld->SetObjName(Str(*columns, "COLUMN_NAME"));
      // A plain pointer back to the owner. It stays valid when the table is handed on below,
      // because moving the unique_ptr passes on ownership without moving the table itself.
      fld->OwnObj = table.get();
      fld->OwnName = table->ObjName();
      SetFieldType(*fld, Str(*columns, "TYPE_NAME"), Int(*columns, "LENGTH"), Int(*columns, "PREC"),
                   Int(*columns, "SCALE"), Str(*columns, "NULLABLE") == "Y");
      fld->SetDefValue(Trim(Str(*columns, "DEFVALUE")));
      fld->Description = Str(*columns, "REMARKS");
      // SetFieldType has just recorded the base type. If the column was declared with a user type
      // the model knows, the field becomes a domain field, and its length, precision and scale
      // remain those of the base type. The name is taken from the domain object, so column and
      // domain are spelled alike.
      const std::string user_type = Str(*columns, "UTYPE_NAME");
      if (!user_type.empty())
        if (TDbObj* domain = Model().Dmn.Find(user_type)) {
          fld->FieldType = iftDomain;
          fld->DomainName = domain->ObjName();
        }
      // Positions count from zero in column_id order and have no gaps: column ids 1, 2 and 5
      // become positions 0, 1 and 2. The size must be read before AddFld adds the field.
      fld->Position = static_cast<int>(table->Flds.size());
      table->AddFld(std::move(fld));
    }
    columns->Close();
    AddReadObj(std::move(table));
    DoProcessMessages();
    // The stop is checked after the table was handed over with all its columns, so a stop never
    // leaves a half-read table behind. Leaving by break still reaches CloseQuery.
    if (StopRequested()) break;
    Query().Next();
  }
  CloseQuery();
}

// Reads three nested levels: publications, their articles and the articles' columns. The two outer
// results stay open while the inner one is read, so each level has a query object of its own.
void TASADBExtract::ReadPublications() {
  LogExtracting("publications");
  OpenQuery({"select p.publication_id, p.publication_name, u.user_name, p.remarks", "from SYS.SYSPUBLICATION p",
             "join SYS.SYSUSERPERM u on u.user_id = p.creator", kUserFilter, "order by p.publication_name"});
  std::unique_ptr<TQLNQuery> articles = Connection().CreateQuery();
  std::unique_ptr<TQLNQuery> columns = Connection().CreateQuery();
  for (; !Query().Eof(); Query().Next()) {
    auto pbl = std::make_unique<TPblData>(&Model());
    pbl->SetOwnUser(Str(Query(), "USER_NAME"));
    pbl->SetObjName(Str(Query(), "PUBLICATION_NAME"));
    pbl->Description = Str(Query(), "REMARKS");
    // The id is kept as text because it goes into the SQL of both inner queries.
    const std::string id = Str(Query(), "PUBLICATION_ID");
    articles->SQL() = {"select a.publication_id, a.table_id,", "a.where_expr, a.subscribe_by_expr, a.query,",
                       "t.table_name, u.user_name", "from SYS.SYSARTICLE a",
                       "join SYS.SYSTABLE t on t.table_id = a.table_id",
                       "join SYS.SYSUSERPERM u on u.user_id = t.creator", "where a.publication_id = " + id};
    articles->Open();
    for (; !articles->Eof(); articles->Next()) {
      auto article = std::make_unique<TPblArtData>(pbl.get());
      article->OwnUser = Str(*articles, "USER_NAME");
      article->TblName = Str(*articles, "TABLE_NAME");
      article->WhereClause = Str(*articles, "WHERE_EXPR");
      article->SubscribeBy = Str(*articles, "SUBSCRIBE_BY_EXPR");
      columns->SQL() = {"select c.column_id, cl.column_name", "from SYS.SYSARTICLECOL c",
                        "join SYS.SYSCOLUMN cl on cl.column_id = c.column_id and c.table_id = cl.table_id",
                        "where c.publication_id = " + id, "and c.table_id = " + Str(*articles, "TABLE_ID"),
                        "order by c.column_id"};
      columns->Open();
      // Only the column's name is stored, in column_id order; the pointer beside it stays null
      // here. An article without rows in SYSARTICLECOL ends up with an empty list.
      for (; !columns->Eof(); columns->Next()) article->Flds.push_back({Str(*columns, "COLUMN_NAME"), nullptr});
      columns->Close();
      // The key joins owner and table, as in "dba.orders", so tables of the same name under two
      // owners stay separate articles. It is built before the article is moved away.
      const std::string key = article->OwnUser + "." + article->TblName;
      pbl->AddArticle(key, std::move(article));
    }
    articles->Close();
    AddReadObj(std::move(pbl));
  }
  CloseQuery();
}

// ---- Views, procedures, triggers

void TASADBExtract::ReadViews() {
  // Views are rows of SYS.SYSTABLE with the type 'VIEW', and their definition is stored unparsed
  // for ParseStoredTexts. As in ReadTables, a stop takes effect after a complete view.
  LogExtracting("views");
  OpenQuery({"Select v.table_id, v.table_name, v.view_def, u.user_name, v.remarks", "from SYS.SYSTABLE v",
             "join SYS.SYSUSERPERM u on u.user_id = v.creator", "where v.table_type = 'VIEW' ", kAndUserFilter,
             "order by v.table_name"});
  while (!Query().Eof()) {
    auto view = std::make_unique<TViwData>(&Model());
    view->SetObjName(Str(Query(), "TABLE_NAME"));
    view->SetOwnUser(Str(Query(), "USER_NAME"));
    view->Text = Str(Query(), "VIEW_DEF");
    view->Description = Str(Query(), "REMARKS");
    AddReadObj(std::move(view));
    DoProcessMessages();
    if (StopRequested()) break;
    Query().Next();
  }
  CloseQuery();
}

void TASADBExtract::ReadProcedures() {
  const bool source = SourceColumn();
  TLines lines = {"select p.proc_name, u.user_name, p.proc_defn, p.remarks"};
  // The optional column brings its own leading comma and must be added before the FROM lines. The
  // lambda below captures the same flag, so it asks for SOURCE only when that column was selected.
  if (source) lines.push_back(", p.source");
  lines.insert(lines.end(), {"from sys.sysprocedure p", "join sys.sysuserperm u on u.user_id = p.creator",
                             kUserFilter, "order by 1, 2"});
  ReadKind("procedures", lines, [this, source](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto proc = std::make_unique<TPrcData>(&Model());
    proc->SetObjName(Str(q, "PROC_NAME"));
    proc->SetOwnUser(Str(q, "USER_NAME"));
    proc->Description = Str(q, "REMARKS");
    proc->Text = CrLfTrim(Str(q, source ? "SOURCE" : "PROC_DEFN"));
    return proc;
  });
}

void TASADBExtract::ReadTriggers() {
  const bool source = SourceColumn();
  TLines lines = {"select tr.trigger_id, tr.trigger_name TRG_NAME, t.table_name TBL_NAME,",
                  "tr.event, tr.trigger_time, tr.trigger_order, tr.trigger_defn,", "tr.Remarks, u.user_name"};
  if (source) lines.push_back(", tr.source");
  // Triggers with a foreign_key_id carry out referential actions. They are left out here, and
  // ReadForeignKeys turns them into the key's OnUpdate and OnDelete. The user filter supplies the
  // WHERE, so the extra condition has to follow it.
  lines.insert(lines.end(), {"from SYS.SYSTRIGGER tr", "join SYS.SYSTABLE t on t.table_id = tr.table_id",
                             "join SYS.SYSUSERPERM u on u.user_id = t.creator", kUserFilter,
                             "and tr.foreign_key_id is Null", "order by tr.trigger_name"});
  ReadKind("triggers", lines, [this, source](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto trigger = std::make_unique<TTrgData>(&Model());
    trigger->SetOwnUser(Str(q, "USER_NAME"));
    trigger->SetObjName(Str(q, "TRG_NAME"));
    // The owner name links the trigger to its table, and the owning user set above is likewise the
    // creator of that table.
    trigger->SetOwnName(Str(q, "TBL_NAME"));
    trigger->Description = Str(q, "REMARKS");
    trigger->Text = CrLfTrim(Str(q, source ? "SOURCE" : "TRIGGER_DEFN"));
    return trigger;
  });
}

// ---- Indexes and keys

void TASADBExtract::ReadIndexColumns(TKeyColumns& aList, const std::string& aTableId, const std::string& aIndexId) {
  // A query object of its own is needed because the callers are still on a row of their index or
  // constraint result. Index ids are matched together with the table id, and the sequence column
  // gives the order of the columns in the key.
  std::unique_ptr<TQLNQuery> q = Connection().CreateQuery();
  q->SQL() = {"select ic.sequence, ic.column_id, ic.index_id,",
              "c.column_name, ic.\"order\"",
              "from SYS.SYSIXCOL ic",
              "join SYS.SYSCOLUMN c on c.column_id = ic.column_id",
              "where ic.table_id = " + aTableId,
              "and ic.index_id = " + aIndexId,
              "and c.table_id = ic.table_id",
              "order by ic.sequence"};
  q->Open();
  for (; !q->Eof(); q->Next()) {
    const std::string name = Str(*q, "COLUMN_NAME");
    auto fld = std::make_unique<TFldData>(&Model());
    fld->SetObjName(name);
    const std::string order = Str(*q, "ORDER");
    // "A" is stored as 1 and "D" as 2; with another value the field keeps its initial sort type.
    if (order == "A") fld->IndexSortType = 1;
    if (order == "D") fld->IndexSortType = 2;
    aList.Add(name, std::move(fld));
  }
  q->Close();
}

// Keeps names given by the server apart from names given by a user. The test is a case-sensitive
// prefix: "ASA87" goes to SysName and leaves the object name unset, while "pk_orders" becomes the
// object name. ReadChecks uses the same prefix to decide on the owner, so the two tests must
// change together.
void TASADBExtract::SetConstraintName(TCtrData& aCtr, const std::string& aName) {
  if (aName.starts_with("ASA"))
    aCtr.SysName = aName;
  else
    aCtr.SetObjName(aName);
}

void TASADBExtract::ReadIndices() {
  TLines lines = {"select i.index_id, i.table_id, i.index_name, ",
                  "i.\"unique\", t.table_name, u.user_name, i.remarks",
                  "from SYS.SYSINDEX i",
                  "join SYS.SYSTABLE t on t.table_id = i.table_id",
                  "join SYS.SYSUSERPERM u on u.user_id = i.creator",
                  kUserFilter};
  // With the constraint catalogue, an index behind a unique constraint is excluded, because
  // ReadUniques reads it as a constraint and it would otherwise appear twice. Without it, the
  // index's own flag decides, and only the values 'Y' and 'N' are taken.
  if (ConstraintCatalogue())
    lines.insert(lines.end(), {"and not exists", "(select c.index_id from SYS.SYSCONSTRAINT c",
                               "where c.table_id = i.table_id and c.constraint_type = 'U' and c.index_id = i.index_id)"});
  else
    lines.push_back("and i.\"unique\" in ('Y', 'N')");
  ReadKind("indexes", lines, [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto index = std::make_unique<TIdxData>(&Model());
    index->SetObjName(Str(q, "INDEX_NAME"));
    index->SetOwnUser(Str(q, "USER_NAME"));
    index->TblName = Str(q, "TABLE_NAME");
    index->Unique = Str(q, "UNIQUE") == "Y";
    index->Description = Str(q, "REMARKS");
    ReadIndexColumns(index->Flds, Str(q, "TABLE_ID"), Str(q, "INDEX_ID"));
    return index;
  });
}

// Builds one key object per primary key. With the constraint catalogue the rows are constraints
// and bring a name and the clustered mark; without it they are tables with at least one primary
// key column, and the key stays unnamed. The EXISTS condition keeps tables without a key from
// yielding a constraint with no columns.
void TASADBExtract::ReadPrimaryKeys() {
  const bool v9 = ConstraintCatalogue();
  TLines lines;
  if (v9)
    lines = {"select c.constraint_id, c.constraint_name, t.table_name,",
             "c.table_id, u.user_name, a.object_id as clustered_obj_id",
             "from SYS.SYSCONSTRAINT c",
             "join SYS.SYSTABLE t on t.table_id = c.table_id",
             "join SYS.SYSUSERPERM u on u.user_id = t.creator",
             "left join SYS.SYSATTRIBUTE a on a.attribute_id = 2 and a.object_type = 'T' ",
             "and a.object_id = c.table_id and sub_object_id1 is null and a.sub_object_id2 is null",
             "where c.constraint_type = 'P' ",
             kAndUserFilter};
  else
    lines = {"select t.table_id, t.table_name, t.remarks, u.user_name,", "t.table_type, t.last_page",
             "from SYS.SYSTABLE T", "join SYS.SYSUSERPERM u on u.user_id = t.creator",
             "where t.table_type in('BASE', 'GBL TEMP')", kAndUserFilter, "and exists",
             "(select c.column_id from SYS.SYSCOLUMN c where c.table_id = t.table_id and c.pkey = 'Y')"};
  std::unique_ptr<TQLNQuery> columns = Connection().CreateQuery();
  ReadKind("primary keys", lines, [&](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto key = std::make_unique<TCtrData>(&Model());
    key->SetctType(TConstraintType::ctPKey);
    if (v9) {
      SetConstraintName(*key, Str(q, "CONSTRAINT_NAME"));
      // The attribute row is joined with a left join, so a key without one is still read. Where
      // the row exists, object_id equals the table's id, and a nonzero id marks the key as
      // clustered.
      key->Clustered = Int(q, "CLUSTERED_OBJ_ID") != 0;
    }
    key->SetOwnUser(Str(q, "USER_NAME"));
    key->SetTblName(Str(q, "TABLE_NAME"));
    // Both forms of the query supply TABLE_ID, so the columns are found in the same way for either
    // server version, by the pkey flag.
    columns->SQL() = {"select c.column_id,", "c.column_name", "from SYS.SYSCOLUMN c",
                      "where c.table_id = " + Str(q, "TABLE_ID"), "and c.pkey = 'Y' ", "order by c.column_id"};
    columns->Open();
    for (; !columns->Eof(); columns->Next()) {
      const std::string name = Str(*columns, "COLUMN_NAME");
      auto fld = std::make_unique<TFldData>(&Model());
      fld->SetObjName(name);
      key->Flds.Add(name, std::move(fld));
    }
    columns->Close();
    return key;
  });
}

void TASADBExtract::ReadUniques() {
  // Without the constraint catalogue there is nothing to query here. The step is still logged, so
  // the log has the same sequence of entries for either version.
  if (!ConstraintCatalogue()) {
    LogExtracting("unique constraints");
    return;
  }
  ReadKind("unique constraints",
           {"select c.constraint_id, c.constraint_name, t.table_name,",
            " c.table_id, c.index_id, i.index_name, u.user_name", "from SYS.SYSCONSTRAINT c",
            "join SYS.SYSTABLE t on t.table_id = c.table_id",
            "join SYS.SYSINDEX i on i.index_id = c.index_id and i.table_id = c.table_id",
            "join SYS.SYSUSERPERM u on u.user_id = t.creator", "where c.constraint_type = 'U' ", kAndUserFilter},
           [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
             auto key = std::make_unique<TCtrData>(&Model());
             key->SetctType(TConstraintType::ctUnique);
             SetConstraintName(*key, Str(q, "CONSTRAINT_NAME"));
             key->SetOwnUser(Str(q, "USER_NAME"));
             key->SetTblName(Str(q, "TABLE_NAME"));
             // A unique constraint has no column list of its own in this query; its columns are
             // those of the index that the constraint row points to.
             ReadIndexColumns(key->Flds, Str(q, "TABLE_ID"), Str(q, "INDEX_ID"));
             return key;
           });
}

void TASADBExtract::ReadForeignKeys() {
  const bool v9 = ConstraintCatalogue();
  // Select list and joins for the referential actions, shared by both forms of the query. Both
  // forms must therefore use the aliases fk, tu and td, and the lines before this list must end
  // with a comma.
  const TLines actions = {"fk.check_on_commit, fk.nulls, fk.remarks, fk.foreign_key_id, fk.role,",
                          "tu.referential_action u_action, td.referential_action d_action"};
  // The trigger for event 'C' supplies the update action and the one for 'D' the delete action.
  // They are left joins, so a foreign key without such a trigger is still read, and ActionOf then
  // returns udaNoAction.
  const TLines action_joins = {
      "left outer join SYS.SYSTRIGGER tu on tu.foreign_table_id = fk.foreign_table_id",
      "                           and tu.foreign_key_id = fk.foreign_key_id and tu.event = 'C' ",
      "left outer join SYS.SYSTRIGGER td on td.foreign_table_id = fk.foreign_table_id",
      "                           and td.foreign_key_id = fk.foreign_key_id and td.event = 'D' "};
  TLines lines;
  if (v9) {
    lines = {"select c.constraint_id, c.constraint_name, t.table_name, pu.user_name ref_user_name,",
             "c.table_id, u.user_name, pt.table_name ref_table_name, pt.table_id ref_table_id,"};
    lines.insert(lines.end(), actions.begin(), actions.end());
    lines.insert(lines.end(),
                 {"from SYS.SYSCONSTRAINT c", "join SYS.SYSTABLE t on t.table_id = c.table_id",
                  "join SYS.SYSFOREIGNKEY fk on fk.foreign_key_id = c.fkey_id and fk.foreign_table_id = c.table_id",
                  "join SYS.SYSTABLE pt on pt.table_id = fk.primary_table_id",
                  "join SYS.SYSUSERPERM u on u.user_id = t.creator",
                  "join SYS.SYSUSERPERM pu on pu.user_id = pt.creator"});
    lines.insert(lines.end(), action_joins.begin(), action_joins.end());
    lines.insert(lines.end(), {"where c.constraint_type = 'F' ", kAndUserFilter});
  } else {
    lines = {"select t.table_name, pu.user_name ref_user_name,",
             "t.table_id, u.user_name, pt.table_name ref_table_name, pt.table_id ref_table_id,"};
    lines.insert(lines.end(), actions.begin(), actions.end());
    lines.insert(lines.end(), {"from SYS.SYSTABLE t", "join SYS.SYSUSERPERM u on u.user_id = t.creator",
                               "join SYS.SYSFOREIGNKEY fk on fk.foreign_table_id = t.table_id",
                               "join SYS.SYSTABLE pt on pt.table_id = fk.primary_table_id",
                               "join SYS.SYSUSERPERM pu on pu.user_id = pt.creator"});
    lines.insert(lines.end(), action_joins.begin(), action_joins.end());
    lines.push_back(kUpperUserFilter);
  }
  std::unique_ptr<TQLNQuery> columns = Connection().CreateQuery();
  ReadKind("foreign keys", lines, [&](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto key = std::make_unique<TCtrData>(&Model());
    key->SetctType(TConstraintType::ctFKey);
    if (v9) SetConstraintName(*key, Str(q, "CONSTRAINT_NAME"));
    key->SetOwnUser(Str(q, "USER_NAME"));
    key->SetTblName(Str(q, "TABLE_NAME"));
    key->SetRefTblName(Str(q, "REF_TABLE_NAME"));
    key->RefUser = Str(q, "REF_USER_NAME");
    key->FkRoleName = Str(q, "ROLE");
    // A constraint name that only repeats the role is dropped. This must come before the role
    // itself is cleared below: if name, role and referenced table are all "orders", both name and
    // role end up empty, but in the reverse order the comparison would fail and the name would
    // stay.
    if (key->FkRoleName == key->ObjName()) key->SetObjName("");
    // The server's default role is the referenced table's name.
    if (key->FkRoleName == key->RefTblName()) key->FkRoleName.clear();
    key->Description = Str(q, "REMARKS");
    key->CheckOnCommit = Str(q, "CHECK_ON_COMMIT") == "Y";
    key->OnUpdate = ActionOf(Str(q, "U_ACTION"));
    key->OnDelete = ActionOf(Str(q, "D_ACTION"));
    columns->SQL() = {"select pc.column_id pk_column_id,",
                      "pc.column_name pk_column_name, ",
                      "fc.column_id fk_column_id, fc.column_name fk_column_name",
                      "from SYS.SYSFKCOL f",
                      "join SYS.SYSFOREIGNKEY fk on fk.foreign_key_id = f.foreign_key_id and fk.foreign_table_id = "
                      "f.foreign_table_id",
                      "join SYS.SYSCOLUMN fc on fc.column_id = f.foreign_column_id and fc.table_id = "
                      "fk.foreign_table_id",
                      "join SYS.SYSCOLUMN pc on pc.column_id = f.primary_column_id and pc.table_id = "
                      "fk.primary_table_id",
                      "where f.foreign_table_id = " + Str(q, "TABLE_ID"),
                      "and f.foreign_key_id = " + Str(q, "FOREIGN_KEY_ID"),
                      "order by pc.column_id"};
    columns->Open();
    for (; !columns->Eof(); columns->Next()) {
      // Each row holds one pair of columns, and both lists are filled in the same pass, so a
      // column in Flds stands at the same place as the column it refers to in RefFlds.
      const std::string fk_name = Str(*columns, "FK_COLUMN_NAME");
      const std::string pk_name = Str(*columns, "PK_COLUMN_NAME");
      auto fk_fld = std::make_unique<TFldData>(&Model());
      fk_fld->SetObjName(fk_name);
      key->Flds.Add(fk_name, std::move(fk_fld));
      auto pk_fld = std::make_unique<TFldData>(&Model());
      pk_fld->SetObjName(pk_name);
      key->RefFlds.Add(pk_name, std::move(pk_fld));
    }
    columns->Close();
    return key;
  });
}

// With the constraint catalogue, each check of type 'C' or 'T' is a row of its own, with its text
// joined from SYS.SYSCHECK. Without it, the check text of a table is taken from the view_def of
// its base or temporary table row, so a table yields at most one check, and that one has no name.
void TASADBExtract::ReadChecks() {
  const bool v9 = ConstraintCatalogue();
  TLines lines;
  if (v9)
    lines = {"select c.constraint_id, c.constraint_name, t.table_name,",
             " c.table_id, c.index_id, i.index_name, u.user_name, c.constraint_type,",
             "k.check_defn",
             "from SYS.SYSCONSTRAINT c",
             "join SYS.SYSTABLE t on t.table_id = c.table_id",
             "left join SYS.SYSINDEX i on i.index_id = c.index_id and i.table_id = c.table_id",
             "join SYS.SYSUSERPERM u on u.user_id = t.creator",
             "left join SYS.SYSCHECK k on k.check_id = c.constraint_id",
             "where c.constraint_type in ('C', 'T') ",
             kAndUserFilter};
  else
    lines = {"select t.table_id, t.table_name, t.remarks, u.user_name,", "t.table_type, t.last_page, t.view_def",
             "from SYS.SYSTABLE T", "join SYS.SYSUSERPERM u on u.user_id = t.creator",
             "where t.table_type in('BASE', 'GBL TEMP')", kAndUserFilter, "and t.view_def is not null"};
  ReadKind("check constraints", lines, [this, v9](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    auto check = std::make_unique<TCtrData>(&Model());
    check->SetctType(TConstraintType::ctCheck);
    check->SetTblName(Str(q, "TABLE_NAME"));
    std::string text;
    if (v9) {
      const std::string name = Str(q, "CONSTRAINT_NAME");
      SetConstraintName(*check, name);
      // A check the server named gets no owner.
      if (!name.starts_with("ASA")) check->SetOwnUser(Str(q, "USER_NAME"));
      text = Str(q, "CHECK_DEFN");
    } else {
      check->SetOwnUser(Str(q, "USER_NAME"));
      text = Str(q, "VIEW_DEF");
    }
    text = Trim(text);
    // Body holds the condition without the keyword: "CHECK (qty > 0)" becomes "(qty > 0)". The
    // text is trimmed before the test because a leading blank would hide the keyword, and again
    // afterwards to drop the blank behind it.
    if (StartsWithText(text, "CHECK")) text = Trim(text.substr(5));
    check->Body = text;
    return check;
  });
}

// ---- Events

void TASADBExtract::ReadEvents() {
  LogExtracting("events");
  OpenQuery({"select e.event_id, e.event_name, u.user_name, e.remarks, et.name type_name,",
             "e.event_type_id, e.location, e.action", "from SYS.SYSEVENT e",
             "join SYS.SYSUSERPERM u on u.user_id = e.creator",
             "left outer join SYS.SYSEVENTTYPE et on et.event_type_id = e.event_type_id", kUserFilter,
             "order by e.event_name"});
  // The schedules are read through a second query while the event query stays on its row. The
  // event type is an outer join, so an event without a type row is read as well.
  std::unique_ptr<TQLNQuery> schedules = Connection().CreateQuery();
  for (; !Query().Eof(); Query().Next()) {
    auto event = std::make_unique<TEvtData>(&Model());
    event->SetOwnUser(Str(Query(), "USER_NAME"));
    event->SetObjName(Str(Query(), "EVENT_NAME"));
    event->Description = Str(Query(), "REMARKS");
    event->EventType = Str(Query(), "TYPE_NAME");
    const std::string location = Str(Query(), "LOCATION");
    // Another location code leaves EnableAt as it was created.
    if (location == "C") event->EnableAt = "CONSOLIDATED";
    if (location == "R") event->EnableAt = "REMOTE";
    if (location == "A") event->EnableAt = "ALL";
    event->Body = CrLfTrim(Str(Query(), "ACTION"));
    // The two day values are cast to text so that DecimalTextToInt can read them as unsigned
    // 32-bit numbers.
    schedules->SQL() = {"select s.sched_name, s.event_id, s.start_time, s.stop_time, s.start_date,",
                        "cast(s.days_of_week as varchar(20)) as days_of_week, cast(s.days_of_month as varchar(20)) "
                        "days_of_month, s.interval_units, s.interval_amt,",
                        "s.recurring", "from SYS.SYSSCHEDULE s", "where s.event_id = " + Str(Query(), "EVENT_ID")};
    schedules->Open();
    for (; !schedules->Eof(); schedules->Next()) {
      TEvtSdlData& s = event->AddSchedule(Str(*schedules, "SCHED_NAME"));
      const int amount = Int(*schedules, "INTERVAL_AMT");
      const std::string units = Str(*schedules, "INTERVAL_UNITS");
      // An interval is set only when both amount and unit are present. The unit selects one of the
      // three fields: 15 with "NN" sets EveryMinutes to 15 and leaves the hours and seconds alone.
      if (amount != 0 && !units.empty()) {
        if (units == "HH") s.EveryHours = amount;
        if (units == "NN") s.EveryMinutes = amount;
        if (units == "SS") s.EverySeconds = amount;
      }
      // The null tests here and below leave a field at its initial value when the schedule does
      // not set it. Text that is not a plain number throws from DecimalTextToInt, and nothing in
      // this method catches it.
      if (!schedules->FieldByName("DAYS_OF_WEEK").IsNull())
        s.DaysOfWeek = DecimalTextToInt(Str(*schedules, "DAYS_OF_WEEK"));
      if (!schedules->FieldByName("DAYS_OF_MONTH").IsNull())
        s.DaysOfMonth = DecimalTextToInt(Str(*schedules, "DAYS_OF_MONTH"));
      // Times are written with ":" whatever the process's locale.
      if (!schedules->FieldByName("START_TIME").IsNull()) s.StartTime = TimeText(Str(*schedules, "START_TIME"));
      if (!schedules->FieldByName("STOP_TIME").IsNull()) s.EndTime = TimeText(Str(*schedules, "STOP_TIME"));
      if (!schedules->FieldByName("START_DATE").IsNull()) s.StartDate = DateText(Str(*schedules, "START_DATE"));
    }
    schedules->Close();
    AddReadObj(std::move(event));
  }
  CloseQuery();
}

// ---- Parse and link

void TASADBExtract::ParseStoredTexts(TCustomParser& aParser) {
  // The cast is unchecked, so the caller has to pass a TASAParser; another parser type would be
  // undefined behaviour.
  auto& parser = static_cast<TASAParser&>(aParser);
  // Quoted identifiers are switched on for the parser whatever value ReadDatabaseInfo found for
  // the database's own option.
  parser.SetQuotedIdent(true);
  for (TObjList* list : {&Model().Rul, &Model().Def, &Model().Viw, &Model().Prc, &Model().Trg}) {
    // The loop runs over a copy of the pointers, so a list that changes while an object is parsed
    // cannot invalidate the iteration. The objects themselves must stay alive until the loop is
    // done.
    std::vector<TDbObj*> objects(list->begin(), list->end());
    for (TDbObj* obj : objects) {
      parser.ParseObjText(obj);
      DoProcessMessages();
    }
  }
}

}  // namespace qln
