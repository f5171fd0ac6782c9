/*
 * Fills the model from a Sybase ASE server's system tables. ReadCatalogue takes the database facts
 * first and then runs an ordered list of steps, whose readers walk the shared Query(), build an
 * object from a row and hand it to AddObj. Reads nested inside such a walk, the text of an object
 * in ReadComments and the columns of a table in ReadTables, use a query of their own so that the
 * outer row stays in place. User types go into the model before the tables, because SetFieldType
 * resolves column types against them. Bodies are parsed last, from the texts collected on the way.
 */
#include "access/readers/ase_db_extract.h"

#include <algorithm>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "access/connection/connection.h"
#include "access/readers/mssql_catalogue_rows.h"
#include "core/model/bound_default.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/rule.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/options/ase_options.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TCmpObjType;
using enum TDBFieldType;
using enum TASEDBOption;
// The row readers of the T-SQL family's catalogues.
using mssql_rows::CrLfTrim;
using mssql_rows::Flag;
using mssql_rows::Int;
using mssql_rows::SharedServerType;
using mssql_rows::Str;

// The bits of sysdatabases' status columns and the database options they stand for.
struct TStatusBit {
  // Name of the result column in ReadDatabaseInfo's last query that holds the bit.
  std::string_view Column;
  // A mask with a single bit set, tested with a bitwise and.
  int Bit;
  TASEDBOption Option;
};
// A bit has a meaning only together with its column: 1024 is asedboReadOnly in STATUS but
// asedboAsyncLogService in STATUS3. Bits not listed here are ignored.
constexpr TStatusBit kStatusBits[] = {
    {"STATUS", 4, asedboSelectIntoBulkCopyPllSort},
    {"STATUS", 8, asedboTruncLogOnChkpt},
    {"STATUS", 16, asedboNoChkptOnRecovery},
    {"STATUS", 512, asedboDdlInTran},
    {"STATUS", 1024, asedboReadOnly},
    {"STATUS", 2048, asedboDboUseOnly},
    {"STATUS", 4096, asedboSingleUser},
    {"STATUS", 8192, asedboAllowNullsByDefault},
    {"STATUS2", 1, asedboAbortTranOnLogFull},
    {"STATUS2", 2, asedboNoFreeSpaceAcctg},
    {"STATUS2", 4, asedboAutoIdentity},
    {"STATUS2", 8, asedboIdentityInNonUniqueIndex},
    {"STATUS2", 64, asedboUniqueAutoIdentityIndex},
    {"STATUS2", 2048, asedboDisableAliasAccess},
    {"STATUS3", 1024, asedboAsyncLogService},
};

// The stored default of a column: "DEFAULT 0" (the text of CREATE DEFAULT or
// of a column's DEFAULT clause) gives 0; any other text is kept as stored.
std::string ColumnDefault(const std::string& aText) {
  // The test ignores case, but the result is cut from the trimmed original, so the value keeps its
  // own case: " default  'Abc' " gives 'Abc' with its quotes. The 7 is the length of the word
  // DEFAULT.
  const std::string trimmed = Trim(aText);
  if (!AsciiUpper(trimmed).starts_with("DEFAULT")) return aText;
  return Trim(std::string_view(trimmed).substr(7));
}

}  // namespace

TASEDBExtract::TASEDBExtract() : TCustomDBExtract(TDatabaseType::dbSybaseASE) {}

TASEDBExtract::~TASEDBExtract() = default;

// With case-insensitive identifiers "Orders" and "ORDERS" both fold to "ORDERS"; with
// case-sensitive ones they stay two names.
std::string TASEDBExtract::Fold(std::string_view aName) const {
  return Model().ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers ? std::string(aName)
                                                                                 : AsciiUpper(aName);
}

// ---- Driver

void TASEDBExtract::ReadCatalogue() {
  // Runs outside the step list, so a stop requested during it ends the read before any step
  // begins.
  ReadDatabaseInfo();
  if (StopRequested()) return;
  // Progress 2 comes straight after 1: the steps before the tables are the
  // database facts and the types.
  const TCatalogueStep steps[] = {
      {"Types", coDomain, 1,
       [this] {
         ReadRules();
         ReadDefaults();
         // Has to come before the Tables step: SetFieldType looks in Model().Dmn for a type name
         // that is not the server's own, and a column read earlier would not find its domain.
         ReadTypes();
       }},
      {"", std::nullopt, 2, [] {}},
      {"Tables", coTable, 3, [this] { ReadTables(); }},
      {"Views", coView, 4, [this] { ReadViews(); }},
      {"Procedures", coProcedure, 5, [this] { ReadProcedures(); }},
      {"Triggers", coTrigger, 6, [this] { ReadTriggers(); }},
      {"Indexes", coIndex, 7, [this] { ReadIndices(); }},
      {"Primary keys", coPrimaryKey, 8, [this] { ReadPrimaryKeys(); }},
      {"Unique's", coUnique, 9, [this] { ReadUniques(); }},
      {"Foreign keys", coForeignKey, 10, [this] { ReadForeignKeys(); }},
      {"Checks", coCheck, 11, [this] { ReadChecks(); }},
      {"Roles", coRole, 12, [this] { ReadRoles(); }},
      {"Grants", coGrant, 13, [this] { ReadGrants(); }},
      {"Dependencies", std::nullopt, 16,
       [this] {
         ReadDependencies();
         // Comes after the readers because it needs the texts they stored; a trigger, for one, has
         // no table until then.
         ParseBodies();
       }},
  };
  RunSteps(steps);
}

// ---- Database facts

void TASEDBExtract::ReadDatabaseInfo() {
  TASEDatabaseOptions& database = Model().ASEServerOptions().ASEDatabaseOptions();

  OpenQuery({"select @@version"});
  // The row and column tests come before Fields()[0], so an empty result gives an empty version
  // instead of an access to a field that is not there.
  database.ServerVersion =
      Query().Eof() || Query().Fields().Count() == 0 ? std::string() : Query().Fields()[0].AsString();
  CloseQuery();

  // The name as a string literal: a quote in it must not end the statement.
  OpenQuery({"exec sp_helpdb " +
             DBQuotedStr(Connection().ConnectionOptions().DatabaseName, TDatabaseType::dbSybaseASE)});
  // Only the first row is used. Without a row these four facts keep the values they had, unlike
  // the options below, which are cleared first.
  if (!Query().Eof()) {
    database.Db_Size = Trim(Str(Query(), "DB_SIZE"));
    database.DbOptions = Str(Query(), "STATUS");
    database.DbOwner = Str(Query(), "OWNER");
    database.DbCreated = Str(Query(), "CREATED");
  }
  CloseQuery();

  // db_id() without an argument is the connection's current database, whereas sp_helpdb above is
  // asked by the name in the connection options.
  OpenQuery({"select d.crdate, d.status, d.status2, d.status3", "from master.dbo.sysdatabases d",
             "where d.dbid = db_id()"});
  // Include only adds, so the set must start empty or options of an earlier read would survive. A
  // status of 1036 is 1024 + 8 + 4 and gives asedboReadOnly, asedboTruncLogOnChkpt and
  // asedboSelectIntoBulkCopyPllSort.
  database.ASEDBOptions = {};
  if (!Query().Eof())
    for (const TStatusBit& bit : kStatusBits)
      if ((Int(Query(), bit.Column) & bit.Bit) != 0) database.ASEDBOptions.Include(bit.Option);
  CloseQuery();
}

// ---- Helpers

void TASEDBExtract::SetFieldType(TFldData& aFld, const std::string& aTypeName, int aLength, int aPrecision,
                                 int aScale, bool aNullable) {
  // A server type wins over a domain of the same name. A name that is neither leaves FieldType as
  // the caller passed it in.
  if (const std::optional<TDBFieldType> known = SharedServerType(aTypeName)) {
    aFld.FieldType = *known;
  } else if (const TDbObj* domain = Model().Dmn.Find(aTypeName); domain != nullptr) {
    aFld.FieldType = iftDomain;
    aFld.DomainName = domain->ObjName();
  }
  // Length, precision and scale are stored only for the types listed; for a domain column the
  // arguments are dropped, since the domain's own fData carries them.
  if (IsOneOf(aFld.FieldType, {iftVarchar, iftChar, iftBinary, iftVarBinary})) aFld.CharLength = aLength;
  // The catalogue counts bytes; a national character takes two.
  if (IsOneOf(aFld.FieldType, {iftNChar, iftNVarChar})) aFld.CharLength = aLength / 2;
  if (IsOneOf(aFld.FieldType, {iftFloat, iftNumeric, iftDecimal})) {
    aFld.Precision = aPrecision;
    aFld.Scale = aScale;
  }
  aFld.Nullable = aNullable;
}

// Joins the stored text of an object and puts it in Text. ObjID must be set before the call, as it
// selects the rows; an object without rows gets an empty text.
void TASEDBExtract::ReadComments(TDbObj* aObj) {
  if (aObj == nullptr) return;
  // A separate query, because callers are in the middle of a walk through the shared Query().
  std::unique_ptr<TQLNQuery> q = Connection().CreateQuery();
  q->SQL() = {"Select c.id, c.colid, c.text", "from syscomments c",
              "where c.id = " + std::to_string(aObj->ObjID), "order by c.colid"};
  q->Open();
  std::string text;
  // The server splits a long text into pieces at any point, even within a word, so they are joined
  // in colid order with nothing between them, and trimming waits for the whole text.
  for (; !q->Eof(); q->Next()) text += Str(*q, "TEXT");
  q->Close();
  aObj->Text = CrLfTrim(text);
}

// ---- Rules, defaults, types

void TASEDBExtract::ReadRules() {
  // The left join with the null test keeps just the rules that have no constraint row. The type
  // column is two characters wide, hence the blank in 'R '.
  LogExtracting("rules");
  // Rules that are check constraints are read with the checks.
  OpenQuery({"select o.id, o.name", "from dbo.sysobjects o",
             "left join sysconstraints c on c.constrid = o.id",
             "where o.type = 'R ' and c.constrid is null"});
  for (; !Query().Eof(); Query().Next()) {
    auto rule = std::make_unique<TRulData>(&Model());
    rule->ObjID = Int(Query(), "ID");
    rule->SetObjName(Str(Query(), "NAME"));
    ReadComments(rule.get());
    // The pointer is empty after the move, so everything the rule needs is set before this.
    AddObj(std::move(rule));
    DoProcessMessages();
  }
  CloseQuery();
}

// The name test drops a default whose name ends in its id: with id 123456, "T_price_123456" is
// skipped and "zero_default" is kept.
void TASEDBExtract::ReadDefaults() {
  LogExtracting("defaults");
  // A default made by a column's DEFAULT clause is named after its own id:
  // it is the column's, not a bound default.
  OpenQuery({"select o.id, o.name", "from sysobjects o", "where (o.type = 'D')",
             "and o.id not in (select c.constrid from sysconstraints c)",
             "and o.name not like ('%' || Convert(varchar(20), o.id))"});
  for (; !Query().Eof(); Query().Next()) {
    auto def = std::make_unique<TDefData>(&Model());
    def->ObjID = Int(Query(), "ID");
    def->SetObjName(Str(Query(), "NAME"));
    ReadComments(def.get());
    // Must follow ReadComments, which fills Text.
    def->Body = def->Text;
    AddObj(std::move(def));
    DoProcessMessages();
  }
  CloseQuery();
}

// Joins systypes to itself: u is the user type (usertype above 100), t the server type with the
// same storage type. Several server types can share one, as sysname and nvarchar do with varchar,
// so those names are excluded to keep a user type from matching more than once.
void TASEDBExtract::ReadTypes() {
  LogExtracting("user datatypes");
  OpenQuery({"select u.name, t.name type_name,", "u.length, u.prec, u.scale, u.allownulls nullable",
             "from dbo.systypes u, dbo.systypes t",
             "where t.type = u.type and u.usertype > 100 and t.usertype < 100 and",
             "t.variable = u.variable and", "t.name not in ('sysname', 'intn', 'nvarchar', 'nchar')",
             "order by u.name"});
  for (; !Query().Eof(); Query().Next()) {
    auto domain = std::make_unique<TDmnData>(&Model());
    domain->SetObjName(Str(Query(), "NAME"));
    if (domain->fData == nullptr) domain->fData = std::make_unique<TFldData>(&Model());
    TFldData& data = *domain->fData;
    const std::string base = Str(Query(), "TYPE_NAME");
    SetFieldType(data, base, Int(Query(), "LENGTH"), Int(Query(), "PREC"), Int(Query(), "SCALE"),
                 Flag(Query(), "NULLABLE"));
    // Builds the type as written in SQL: varchar of length 40 gives "VARCHAR(40)", numeric with 10
    // and 2 gives "NUMERIC(10,2)", int stays "INT". SetFieldType sets a length or a precision, not
    // both, so one suffix at most is added.
    domain->SysDataType = AsciiUpper(base);
    if (data.CharLength != 0) domain->SysDataType += "(" + std::to_string(data.CharLength) + ")";
    if (IsOneOf(data.FieldType, {iftNumeric, iftDecimal}) && data.Precision != 0)
      domain->SysDataType += "(" + std::to_string(data.Precision) + "," + std::to_string(data.Scale) + ")";
    // Straight into the list: the columns typed by a user type need it,
    // whatever the masks say of domains.
    const std::string key = domain->ObjName();
    // The key is copied beforehand because the order in which arguments are evaluated is not
    // fixed; reading the name within this call could meet a pointer already moved from.
    Model().Dmn.Add(key, std::move(domain));
    DoProcessMessages();
  }
  CloseQuery();
}

// ---- Tables

void TASEDBExtract::ReadTables() {
  LogExtracting("tables");
  std::unique_ptr<TQLNQuery> columns = Connection().CreateQuery();
  // Run once for each table with its id as :ID. The left joins keep columns that have no default.
  // cprec and cscale are the column's own precision and scale, and it is these that reach
  // SetFieldType, not the type's prec and scale.
  columns->SQL() = {
      "select c.colid, c.name COLUMN_NAME, t.name TYPE_NAME, Nulls = convert(int, (c.status & 8)),",
      "c.length, c.cdefault, def_text = cc.text,",
      "c.status, t.prec, t.scale,",
      "c.prec cprec, c.scale cscale",
      "from syscolumns c",
      "left join systypes t on t.usertype=c.usertype",
      "left join sysobjects d on d.id = c.cdefault",
      "left join syscomments cc on cc.id = d.id",
      "where c.id = :ID",
      "order by c.colid"};
  OpenQuery({"Select o.id, o.name, u.name uname", "from dbo.sysobjects o, dbo.sysusers u",
             "where o.type = 'U ' and u.uid = o.uid", "order by o.name, u.name"});
  while (!Query().Eof()) {
    auto table = std::make_unique<TTblData>(&Model());
    table->SetObjName(Str(Query(), "NAME"));
    table->SetOwnUser(Str(Query(), "UNAME"));
    table->ObjID = Int(Query(), "ID");
    columns->ParamByName("ID").SetAsInteger(table->ObjID);
    columns->Open();
    for (; !columns->Eof(); columns->Next()) {
      TQLNQuery& c = *columns;
      auto fld = std::make_unique<TFldData>(&Model());
      fld->OwnName = table->ObjName();
      // A plain pointer to the table; it stays valid when the table is handed over below, since
      // moving the unique_ptr does not move the object.
      fld->OwnObj = table.get();
      fld->SetObjName(Str(c, "COLUMN_NAME"));
      SetFieldType(*fld, Str(c, "TYPE_NAME"), Int(c, "LENGTH"), Int(c, "CPREC"), Int(c, "CSCALE"),
                   Int(c, "NULLS") != 0);
      // A column without a default has a null text from the left join and gets no default value;
      // "DEFAULT 0" is stored as 0.
      if (const std::string text = Str(c, "DEF_TEXT"); !text.empty()) fld->SetDefValue(ColumnDefault(text));
      // Bit 128 marks an identity column and bit 8, read as NULLS, a nullable one: a status of 128
      // is an identity that is not nullable.
      if ((Int(c, "STATUS") & 128) != 0) fld->Identity = true;
      table->AddFld(std::move(fld));
    }
    // Closed so that the next table can bind its own id and open the query again.
    columns->Close();
    FullLog(table->ObjName());
    AddObj(std::move(table));
    DoProcessMessages();
    // Checked after AddObj, so a stop leaves the last table in the model with all its columns,
    // never half read.
    if (StopRequested()) break;
    Query().Next();
  }
  CloseQuery();
}

// ---- Views, routines, triggers

void TASEDBExtract::ReadViews() {
  LogExtracting("views");
  OpenQuery({"Select o.id, o.name", "from sysobjects o", "where o.type = 'V '", "order by o.name"});
  while (!Query().Eof()) {
    auto view = std::make_unique<TViwData>(&Model());
    view->ObjID = Int(Query(), "ID");
    view->SetObjName(Str(Query(), "NAME"));
    ReadComments(view.get());
    FullLog(view->ObjName());
    AddObj(std::move(view));
    DoProcessMessages();
    // As with the tables, the stop takes effect once the current view is complete and added.
    if (StopRequested()) break;
    Query().Next();
  }
  CloseQuery();
}

void TASEDBExtract::ReadProcedures() {
  LogExtracting("procedures");
  OpenQuery(
      {"Select o.id, o.name, o.type", "from sysobjects o", "where o.type in ('P ','FN')", "order by o.name"});
  for (; !Query().Eof(); Query().Next()) {
    auto proc = std::make_unique<TPrcData>(&Model());
    proc->ObjID = Int(Query(), "ID");
    proc->SetObjName(Str(Query(), "NAME"));
    // The query returns only 'P ' and 'FN', so whatever is not a function here is a procedure.
    proc->Func = Str(Query(), "TYPE") == "FN";
    ReadComments(proc.get());
    FullLog(proc->ObjName());
    AddObj(std::move(proc));
    DoProcessMessages();
  }
  CloseQuery();
}

void TASEDBExtract::ReadTriggers() {
  LogExtracting("triggers");
  // Both tables have a name column, so the aliases keep the trigger's name apart from its owner's.
  OpenQuery({"select o.id, o.name TRG_NAME, u.name USR_NAME", "from dbo.sysobjects o, dbo.sysusers u",
             "where o.type = 'TR' and u.uid = o.uid", "order by o.name"});
  for (; !Query().Eof(); Query().Next()) {
    auto trigger = std::make_unique<TTrgData>(&Model());
    trigger->ObjID = Int(Query(), "ID");
    trigger->SetObjName(Str(Query(), "TRG_NAME"));
    // The trigger's table comes from its text in the parse step.
    trigger->SetOwnUser(Str(Query(), "USR_NAME"));
    // The parse step can find the trigger's table only if this text has been stored.
    ReadComments(trigger.get());
    FullLog(trigger->ObjName());
    AddObj(std::move(trigger));
    DoProcessMessages();
  }
  CloseQuery();
}

}  // namespace qln
