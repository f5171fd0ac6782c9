/*
 * Fills the model from the catalogue of a SQL Server database, through sysobjects and its kin on
 * 2000 and through the sys views on later servers. ReadCatalogue first reads the database facts,
 * whose compatibility level helps choose the queries, then hands over a list of steps in which
 * later readers look up what earlier ones added. The readers share one query, Query(), so each
 * closes it before the next opens it; a lookup made while its rows are being walked uses a query
 * of its own. An object is filled from its row, given its source text and description where it has
 * them, and then moved into the model by AddObj.
 */
#include "access/readers/mssql_db_extract.h"

#include <algorithm>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "access/connection/connection.h"
#include "access/readers/mssql_catalogue_rows.h"
#include "access/readers/reader_texts.h"
#include "core/model/bound_default.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/rule.h"
#include "core/model/schema.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/options/mssql_options.h"
#include "parsers/mssql/mssql_parser_texts.h"
#include "parsers/sql/custom_sql_parser.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TCmpObjType;
using enum TDBFieldType;
using TLines = std::vector<std::string>;
using namespace mssql_rows;

// The type of a server type name: the family's, or one of 2005 and 2008 the
// model has a type for, as the parser reads it.
std::optional<TDBFieldType> ServerType(std::string_view aName) {
  // The comparison is exact, so a caller must pass the name as the catalogue spells it, in lower
  // case: "xml" is found here, "XML" is not. A name neither these two lines nor the shared table
  // know gives no type, and SetFieldType goes on to its other ways.
  if (aName == "xml") return iftXml;
  if (aName == "date") return iftDate;
  return SharedServerType(aName);
}

// The property lines of the objects of sysobjects (2000) or sys.* (2005+).
std::string NotShippedLine(std::string_view aPrefix, std::string_view aId) {
  // objectproperty gives null for an object it can't answer for, and isnull turns that null into
  // 1, so such an object is left out together with the shipped ones. The prefix lets a caller put
  // "and " in front when the line continues a where clause.
  return std::string(aPrefix) + "isnull(objectproperty(" + std::string(aId) + ", " + Lit("ISMSShipped") +
         "), 1) <> 1";
}

// A computed column declares no type of its own, and a script's has none in
// the model: the catalogue's result type is left out.
void ClearType(TFldData& aFld) {
  // Has to run after the type of the column was set, since the type read from the row would
  // otherwise be written over the cleared one. Nullable and the column's name and position are
  // left as they are.
  aFld.FieldType = iftUnknown;
  aFld.DomainName.clear();
  aFld.SetDomainSchema({});
  aFld.CharLength = aFld.Precision = aFld.Scale = 0;
}

}  // namespace

TMSSQLDBExtract::TMSSQLDBExtract() : TCustomDBExtract(TDatabaseType::dbMSSQL) {
  StepCaptions = true;
}

TMSSQLDBExtract::~TMSSQLDBExtract() = default;

// ---- Which queries

bool TMSSQLDBExtract::Is2000() const {
  // The main switch between the two families of queries: true means sysobjects, syscolumns and
  // syscomments, false means the sys views. Both families give the columns the readers have in
  // common the same aliases, so one loop can walk either result.
  return Model().MSSQLServerOptions().SQLServerVersion == TMSSQLServerVersionType::st_MSSQL2000;
}

bool TMSSQLDBExtract::InlineDescriptions() const {
  // True when the main queries carry the description as a column of their own. It agrees with
  // AddCl90 on any server but 2000, so a reader may ask for DESCRIPTION or MS_TOOLS just where
  // this is true; elsewhere the select list has no such column and GetDescription asks for one
  // object at a time.
  return !Is2000() && Model().MSSQLServerOptions().MSSQLDatabaseOptions().CompatibilityLevel >= 90;
}

bool TMSSQLDBExtract::CaseSensitive() const {
  return Model().MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers;
}

std::string TMSSQLDBExtract::Fold(std::string_view aName) const {
  // Brings a type or schema name to the spelling used for comparing: with case-insensitive
  // identifiers "MyType" becomes "MYTYPE", otherwise it stays as it is. Only ASCII letters change.
  return CaseSensitive() ? std::string(aName) : AsciiUpper(aName);
}

// Adds select-list lines that need compatibility level 90 and leaves the list alone below it. The
// lines land in the middle of a select list, so they must end with a comma. The server version
// isn't tested here; the callers add such lines in their branches for servers after 2000.
void TMSSQLDBExtract::AddCl90(TLines& aLines, std::initializer_list<std::string> aCl90) const {
  if (Model().MSSQLServerOptions().MSSQLDatabaseOptions().CompatibilityLevel < 90) return;
  aLines.insert(aLines.end(), aCl90.begin(), aCl90.end());
}

// ---- Driver

void TMSSQLDBExtract::ReadCatalogue() {
  // Comes before the steps because they depend on what it stores: the compatibility level decides
  // in InlineDescriptions and AddCl90 what the queries select, and ReadTypes compares collations
  // with the one read here.
  ReadDatabaseInfo();
  if (StopRequested()) return;
  // The order of the list matters. Types stand before tables because SetFieldType looks for a user
  // type among the model's domains, and views stand before triggers because ReadTriggers looks
  // among the model's views for the owner of a trigger. A new step that looks something up belongs
  // after the one that reads it.
  const TCatalogueStep steps[] = {
      {"Schemas", std::nullopt, 1, [this] { ReadSchemas(); }},
      {"Types", coDomain, 2,
       [this] {
         ReadRules();
         ReadDefaults();
         ReadTypes();
       }},
      {"Tables", coTable, 3, [this] { ReadTables(); }},
      {"Views", coView, 4, [this] { ReadViews(); }},
      {"Procedures", coProcedure, 5, [this] { ReadProcedures(); }},
      {"Triggers", coTrigger, 6, [this] { ReadTriggers(); }},
      {"Indexes", coIndex, 7, [this] { ReadIndices(); }},
      {"Primary keys", coPrimaryKey, 8, [this] { ReadPrimaryKeys(); }},
      {"Unique's", coUnique, 9, [this] { ReadUniques(); }},
      {"Foreign keys", coForeignKey, 10, [this] { ReadForeignKeys(); }},
      {"Checks", coCheck, 11,
       [this] {
         ReadChecks();
         ReadDefaultConstraints();
       }},
      {"Roles", coRole, 12, [this] { ReadRoles(); }},
      {"Grants", coGrant, 13, [this] { ReadGrants(); }},
      {"Dependencies", std::nullopt, 16,
       [this] {
         ReadDependencies();
         ParseBodies();
       }},
  };
  // The closing progress message is sent just when RunSteps reports true; otherwise the progress
  // display isn't moved to its end.
  if (RunSteps(steps))
    DoProgressUpdateEx(false, std::string(reader_text::kFinished), ProgressValue, kProgressSteps);
}

// ---- Database facts

void TMSSQLDBExtract::ReadDatabaseInfo() {
  TMSSQLServerOptions& server = Model().MSSQLServerOptions();
  TMSSQLDatabaseOptions& database = server.MSSQLDatabaseOptions();
  const std::string name = Connection().ConnectionOptions().DatabaseName;

  // The view has a row for each schema, but the character set belongs to the database, so the
  // first row is enough. No row leaves the name empty.
  OpenQuery({"select DEFAULT_CHARACTER_SET_NAME", "from INFORMATION_SCHEMA.SCHEMATA",
             "where CATALOG_NAME = " + Lit(name)});
  server.DBCharSet = Query().Eof() ? std::string() : AsciiUpper(Str(Query(), "DEFAULT_CHARACTER_SET_NAME"));
  CloseQuery();

  // DATABASEPROPERTYEX returns a sql_variant, so each property is cast to a plain type before it
  // is read. The alias brings its own comma, which the last property of the list must not have.
  const auto property = [&name](std::string_view aProperty, std::string_view aCast, std::string_view aAlias) {
    return "Cast(DATABASEPROPERTYEX(" + Lit(name) + ", " + Lit(aProperty) + ") as " + std::string(aCast) +
           ") " + std::string(aAlias);
  };
  // One line holding seven: the server gets them as one statement.
  OpenQuery({JoinLines({"SELECT", property("Collation", "nvarchar(128)", "Collation,"),
                        property("IsAnsiNullDefault", "Integer", "AnsiNullDefault,"),
                        property("IsAnsiNullsEnabled", "Integer", "AnsiNullsEnabled,"),
                        property("IsQuotedIdentifiersEnabled", "Integer", "QuotedIdentifiersEnabled,"),
                        property("IsRecursiveTriggersEnabled", "Integer", "RecursiveTriggersEnabled,"),
                        property("Version", "Integer", "Version")})});
  // Without a row nothing may be read from the query: the collation becomes empty, the flags false
  // and the version 0, so that values of an earlier read don't stay in the options.
  const bool row = !Query().Eof();
  // Kept in upper case, and the database's options get the same value. ReadTypes compares the
  // collation of a user type with exactly this string.
  server.Collation = row ? AsciiUpper(Str(Query(), "COLLATION")) : std::string();
  database.Collation = server.Collation;
  database.AnsiNullDefault = row && Flag(Query(), "ANSINULLDEFAULT");
  database.AnsiNullsEnabled = row && Flag(Query(), "ANSINULLSENABLED");
  database.QuotedIdentifiersEnabled = row && Flag(Query(), "QUOTEDIDENTIFIERSENABLED");
  database.RecursiveTriggersEnabled = row && Flag(Query(), "RECURSIVETRIGGERSENABLED");
  database.Version = row ? Int(Query(), "VERSION") : 0;
  CloseQuery();

  // This statement is built by hand because it takes the database name as a parameter, which has
  // to be set between giving the text and opening the query. OpenQuery takes finished lines, with
  // names already written in as literals.
  Query().SQL().clear();
  Query().SQL().push_back("select cmptlevel from master.dbo.sysdatabases where name = :NAME");
  Query().ParamByName("NAME").SetAsString(Model().ConnectionOptions().DatabaseName);
  Query().Open();
  // No row gives level 0, which counts as below 90. The extract then still works, but AddCl90 adds
  // nothing, descriptions are asked for one by one and ReadSchemas reads no schemas.
  database.CompatibilityLevel = Query().Eof() ? 0 : Int(Query(), "CMPTLEVEL");
  CloseQuery();

  OpenQuery({"master.dbo.xp_msver " + Lit("ProductName")});
  const std::string product = Query().Eof() ? std::string() : Str(Query(), "CHARACTER_VALUE");
  CloseQuery();
  OpenQuery(
      {"Select ServerProperty('Edition') Edition, ServerProperty('ProductLevel') ProductLevel, "
       "ServerProperty('ProductVersion') ProductVersion"});
  // Builds the line for the log from the parts that were found. Product "P", edition "E", version
  // "1.2", product level "L" and level 90 give "P [E] v.1.2 (L), CompatibilityLevel = 90"; an
  // empty product level drops its parentheses, and no row at all leaves just the product in front
  // of the comma.
  std::string line = product;
  if (!Query().Eof()) {
    line += " [" + Str(Query(), "EDITION") + "] v." + Str(Query(), "PRODUCTVERSION");
    if (const std::string level = Str(Query(), "PRODUCTLEVEL"); !level.empty()) line += " (" + level + ")";
  }
  CloseQuery();
  DoLogNextLine(line + ", CompatibilityLevel = " + std::to_string(database.CompatibilityLevel));
}

// ---- Helpers

void TMSSQLDBExtract::SetFieldType(TFldData& aFld, const std::string& aTypeName, int aLength, int aPrecision,
                                   int aScale, bool aNullable, const std::string& aWhere) {
  // Tries the name in a fixed order: a type the model has, a type the parser treats by name, and
  // last a user type already in the model. The order decides for a user type that shares its name
  // with a server type. A name none of them knows leaves FieldType and DomainName as they came in,
  // while Nullable is set in any case.
  const std::optional<TDBFieldType> known = ServerType(aTypeName);
  const std::string upper = AsciiUpper(aTypeName);
  const bool by_name = std::find(std::begin(tsql_text::kTypesByName), std::end(tsql_text::kTypesByName),
                                 upper) != std::end(tsql_text::kTypesByName);
  if (known) {
    aFld.FieldType = *known;
  } else if (by_name) {
    // As a script's column of the type is read: typed by the name, with the
    // parser's warning, so both sides of a comparison agree.
    aFld.FieldType = iftDomain;
    // Always in upper case here, also when identifiers are case-sensitive, whereas the name of a
    // user type below goes through Fold. The domain's schema is emptied because such a type is
    // identified by its name alone.
    aFld.DomainName = upper;
    aFld.SetDomainSchema({});
    Warn(std::string(tsql_text::kTypeByName) + upper + std::string(tsql_text::kOfColumn) + aWhere +
         std::string(tsql_text::kTypeByNameEnd));
  } else if (std::any_of(Model().Dmn.begin(), Model().Dmn.end(),
                         [&aTypeName](TDbObj* d) { return SameTextAscii(d->ObjName(), aTypeName); })) {
    // The search ignores case and sees just the domains added so far. While ReadTypes is still
    // running, that means the types that came earlier in its rows.
    aFld.FieldType = iftDomain;
    aFld.DomainName = Fold(aTypeName);
  }
  // The length is taken over as the catalogue gives it, so varchar(max), which the catalogue
  // writes as -1, stays -1. Types outside these lists keep the CharLength they had; for a fresh
  // field the length of an int, 4 bytes, isn't recorded.
  if (IsOneOf(aFld.FieldType, {iftVarchar, iftChar, iftBinary, iftVarBinary})) aFld.CharLength = aLength;
  // The catalogue counts bytes; a national character takes two.
  if (IsOneOf(aFld.FieldType, {iftNChar, iftNVarChar})) aFld.CharLength = aLength == -1 ? -1 : aLength / 2;
  // Precision and scale are recorded just for the types whose declaration can carry them. The
  // catalogue also gives a precision for types such as int, and taking that over would make the
  // column look as if it had been declared with one.
  if (IsOneOf(aFld.FieldType, {iftFloat, iftNumeric, iftDecimal})) {
    aFld.Precision = aPrecision;
    aFld.Scale = aScale;
  }
  aFld.Nullable = aNullable;
}

// Reads the source text of an object from syscomments, using a query of its own since the callers
// are in the middle of walking Query(). The object's ObjID must be set before the call. The text
// of a column goes to its Body, that of another object to its Text; a null object is ignored, and
// no rows leave an empty text.
void TMSSQLDBExtract::ReadComments(TDbObj* aObj) {
  if (aObj == nullptr) return;
  std::unique_ptr<TQLNQuery> q = Connection().CreateQuery();
  q->SQL() = {"Select c.id, c.colid, c.text", "from syscomments c"};
  auto* column = dynamic_cast<TFldData*>(aObj);
  // The formula of a computed column is stored under the id of its table, with the column's own id
  // as the number. The field therefore needs both ObjID and OwnObj before the call; without an
  // owner the query asks for id 0.
  if (column != nullptr) {
    const int table = column->OwnObj != nullptr ? column->OwnObj->ObjID : 0;
    q->SQL().push_back("where c.id = " + std::to_string(table));
    q->SQL().push_back("and c.number = " + std::to_string(column->ObjID));
  } else {
    q->SQL().push_back("where c.id = " + std::to_string(aObj->ObjID));
  }
  // A long text is spread over several rows, and colid numbers them. Without this order the pieces
  // could be joined in the wrong sequence.
  q->SQL().push_back("order by c.colid");
  q->Open();
  // The pieces are joined with nothing between them, because a row may end in the middle of a
  // word. Trimming waits until the whole is together, since a blank or line break at the end of a
  // piece may belong to the text.
  std::string text;
  for (; !q->Eof(); q->Next()) text += Str(*q, "TEXT");
  q->Close();
  (column != nullptr ? column->Body : aObj->Text) = CrLfTrim(text);
}

// Asks for one extended property of one object. Level types and names come in pairs, and an empty
// one is written as null, so "SCHEMA", "dbo", "TABLE", "t" and two empty strings end the call with
// 'SCHEMA', 'dbo', 'TABLE', 't', null, null. The result is empty when no row comes back or when
// its value is null, which a caller can tell from an empty string.
std::optional<std::string> TMSSQLDBExtract::ExtendedProperty(std::string_view aProperty,
                                                             const std::vector<std::string>& aArgs) {
  std::string line = "select value from ::fn_listextendedproperty(" + Lit(aProperty);
  for (const std::string& arg : aArgs) line += ", " + (arg.empty() ? std::string("null") : Lit(arg));
  line += ")";
  // A query of its own, because the readers call this for the current row of Query(), which has to
  // stay open.
  std::unique_ptr<TQLNQuery> q = Connection().CreateQuery();
  // "::" would otherwise be read as a parameter.
  q->SetParamCheck(false);
  q->SQL() = {line};
  q->Open();
  std::optional<std::string> value;
  if (!q->Eof() && q->Fields().Count() > 0 && !q->Fields()[0].IsNull()) value = q->Fields()[0].AsString();
  q->Close();
  return value;
}

// The MS_Description property of an object named by up to three levels; an absent property gives
// an empty string. It costs a round trip for each object, so the readers use it just where the
// description can't come with the main query.
std::string TMSSQLDBExtract::GetDescription(const std::string& aLevel0Type, const std::string& aLevel0Name,
                                            const std::string& aLevel1Type, const std::string& aLevel1Name,
                                            const std::string& aLevel2Type, const std::string& aLevel2Name) {
  return ExtendedProperty("MS_Description",
                          {aLevel0Type, aLevel0Name, aLevel1Type, aLevel1Name, aLevel2Type, aLevel2Name})
      .value_or(std::string());
}

// Tells whether an object carries the property that the database tools set on their own helper
// objects, such as those for diagrams. An absent property means no; a present one is read as a
// boolean, so a stored false also means no. The table and procedure readers leave such objects
// out.
bool TMSSQLDBExtract::IsToolsObject(const std::string& aLevel0Type, const std::string& aLevel0Name,
                                    const std::string& aLevel1Type, const std::string& aLevel1Name,
                                    const std::string& aLevel2Type, const std::string& aLevel2Name) {
  const std::optional<std::string> value =
      ExtendedProperty("microsoft_database_tools_support",
                       {aLevel0Type, aLevel0Name, aLevel1Type, aLevel1Name, aLevel2Type, aLevel2Name});
  return value.has_value() && TQLNValue::String(*value).AsBoolean();
}

// ---- Schemas, rules, defaults, types

void TMSSQLDBExtract::ReadSchemas() {
  // On 2000, or below level 90, no schema objects are made. The other objects still get the names
  // of their schemas, which their own queries bring along.
  if (!InlineDescriptions()) return;
  OpenQuery({"select s.name, s.schema_id, s.principal_id,",
             "(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,",
             " null, null, null, null)) as description,", "p.name pname", "from sys.schemas s",
             "left join sys.database_principals p on p.principal_id = s.principal_id"});
  for (; !Query().Eof(); Query().Next()) {
    auto schema = std::make_unique<TSchData>(&Model());
    const std::string name = Str(Query(), "NAME");
    schema->SetObjName(name);
    schema->ObjID = Int(Query(), "SCHEMA_ID");
    schema->OwnName = Str(Query(), "PNAME");
    schema->Description = Str(Query(), "DESCRIPTION");
    // The name is compared in lower case, so the four names are recognised however the server
    // spells them. A schema counts as a system one by its name or by an owner id of 16384 or more,
    // and is marked by having SysName filled with its own name; for other schemas SysName isn't
    // set here.
    const std::string lower = AsciiLower(name);
    if (Int(Query(), "PRINCIPAL_ID") >= 16384 || lower == "dbo" || lower == "guest" ||
        lower == "information_schema" || lower == "sys")
      schema->SysName = name;
    AddObj(std::move(schema));
    DoProcessMessages();
  }
  CloseQuery();
}

// Reads the rules from sysobjects on any server version, as the old views are still there on later
// servers. The user is left-joined, so a rule whose owner can't be found is still read.
void TMSSQLDBExtract::ReadRules() {
  LogExtracting("rules");
  OpenQuery({"select o.id, o.name, u.name as sch_name,", QuotedIdentLine("o.id"), AnsiNullsLine("o.id", true),
             "from dbo.sysobjects o", "left join dbo.sysusers u on u.uid = o.uid",
             "where o.xtype = " + Lit("R"), "order by o.name"});
  for (; !Query().Eof(); Query().Next()) {
    auto rule = std::make_unique<TRulData>(&Model());
    rule->ObjID = Int(Query(), "ID");
    rule->SetObjName(Str(Query(), "NAME"));
    rule->SetSchema(Str(Query(), "SCH_NAME"));
    rule->MsQuotedIdent = Flag(Query(), "QI");
    rule->MsAnsiNulls = Flag(Query(), "AN");
    // Needs the ObjID set above. It runs its own query, so the row of Query() stays current.
    ReadComments(rule.get());
    // Gives the object away: the pointer is null from here on, so whatever has to be read or set
    // on it must come before this line.
    AddObj(std::move(rule));
    DoProcessMessages();
  }
  CloseQuery();
}

// Reads the stand-alone defaults, those made by CREATE DEFAULT. A default constraint has the same
// xtype D in sysobjects, so the statement leaves out the ids that sysconstraints knows; otherwise
// a column's default would be read a second time as an object.
void TMSSQLDBExtract::ReadDefaults() {
  LogExtracting("defaults");
  // Defaults bound as column constraints are read with the constraints.
  OpenQuery({"select o.id, o.name, u.name as sch_name,", QuotedIdentLine("o.id"), AnsiNullsLine("o.id", true),
             "from dbo.sysobjects o", "left join dbo.sysusers u on u.uid = o.uid",
             "where (o.xtype = " + Lit("D") + ")", "and o.id not in (select c.constid from sysconstraints c)",
             "order by o.name"});
  for (; !Query().Eof(); Query().Next()) {
    auto def = std::make_unique<TDefData>(&Model());
    def->ObjID = Int(Query(), "ID");
    def->SetObjName(Str(Query(), "NAME"));
    def->SetSchema(Str(Query(), "SCH_NAME"));
    def->MsQuotedIdent = Flag(Query(), "QI");
    def->MsAnsiNulls = Flag(Query(), "AN");
    ReadComments(def.get());
    // ReadComments puts the source into Text, since a default isn't a column; Body gets the same
    // source. The copy must come after that call.
    def->Body = def->Text;
    AddObj(std::move(def));
    DoProcessMessages();
  }
  CloseQuery();
}

// Reads the user types as domains. The 2000 branch returns by itself; the other one ends by
// reading the XML schema collections, which 2000 doesn't have. Both pass the base type through
// SetFieldType, so lengths and precisions follow the same rules as those of a column.
void TMSSQLDBExtract::ReadTypes() {
  if (Is2000()) {
    LogExtracting("user datatypes");
    // In systypes a built-in type has xtype equal to xusertype, while a user type has the xtype of
    // its base and an xusertype of its own. The where clause uses this to keep user types, and the
    // join to find the base's name. The type sysname is built the same way as a user type, so it
    // is left out by name.
    OpenQuery({"select u.name, u.xtype, u.xusertype, t.xtype type_xtype, t.name type_name,",
               "u.length, u.prec, u.scale, u.allownulls nullable, s.name as sch_name", "from dbo.systypes u",
               "left join dbo.systypes t on t.xtype = u.xtype and t.xtype=t.xusertype",
               "left join dbo.sysusers s on s.uid = u.uid",
               "where u.xtype <> u.xusertype and u.name <> " + Lit("sysname"), "order by u.name"});
    for (; !Query().Eof(); Query().Next()) {
      auto domain = std::make_unique<TDmnData>(&Model());
      domain->SetObjName(Str(Query(), "NAME"));
      domain->SetSchema(Str(Query(), "SCH_NAME"));
      // The type details of a domain are held in a field object, which is made here if the domain
      // has none yet.
      if (domain->fData == nullptr) domain->fData = std::make_unique<TFldData>(&Model());
      TFldData& data = *domain->fData;
      const std::string base = Str(Query(), "TYPE_NAME");
      SetFieldType(data, base, Int(Query(), "LENGTH"), Int(Query(), "PREC"), Int(Query(), "SCALE"),
                   Flag(Query(), "NULLABLE"), domain->ObjName());
      // Writes the base type as a declaration, from the values SetFieldType has already adjusted.
      // A base nvarchar of 100 bytes has CharLength 50 and gives "NVARCHAR(50)"; a decimal with
      // precision 10 and scale 2 gives "DECIMAL(10,2)"; an int has neither and stays "INT".
      domain->SysDataType = AsciiUpper(base);
      if (data.CharLength != 0) domain->SysDataType += "(" + std::to_string(data.CharLength) + ")";
      if (IsOneOf(data.FieldType, {iftNumeric, iftDecimal}) && data.Precision != 0)
        domain->SysDataType += "(" + std::to_string(data.Precision) + "," + std::to_string(data.Scale) + ")";
      AddObj(std::move(domain));
      DoProcessMessages();
    }
    CloseQuery();
    return;
  }
  LogExtracting("types");
  TLines lines = {"select t.user_type_id, t.name, s.name as sch_name,",
                  "cast(t.is_nullable as integer) is_nullable,",
                  "st.name as sys_name, t.max_length, t.precision, t.scale,"};
  AddCl90(lines, {"(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,",
                  " 'TYPE', t.name, null, null)) as description,"});
  // The row of the base type is the one whose user_type_id equals its system_type_id. Joining on
  // system_type_id alone would also match the user types built on the same base and return a type
  // several times.
  lines.insert(lines.end(),
               {"t.collation_name", "from sys.types t",
                "left join sys.types st on st.system_type_id = t.system_type_id",
                "and st.user_type_id = t.system_type_id",
                "left join sys.schemas s on s.schema_id = t.schema_id", "where t.is_user_defined = 1"});
  OpenQuery(lines);
  for (; !Query().Eof(); Query().Next()) {
    auto domain = std::make_unique<TDmnData>(&Model());
    domain->ObjID = Int(Query(), "USER_TYPE_ID");
    const std::string name = Str(Query(), "NAME"), schema = Str(Query(), "SCH_NAME");
    domain->SetObjName(name);
    domain->SetSchema(schema);
    domain->MSSQLType = true;
    if (domain->fData == nullptr) domain->fData = std::make_unique<TFldData>(&Model());
    TFldData& data = *domain->fData;
    SetFieldType(data, Str(Query(), "SYS_NAME"), Int(Query(), "MAX_LENGTH"), Int(Query(), "PRECISION"),
                 Int(Query(), "SCALE"), Flag(Query(), "IS_NULLABLE"), domain->ObjName());
    // The database's collation is stored upper-cased: only a collation of
    // that exact spelling is the default.
    data.Collation = Str(Query(), "COLLATION_NAME");
    if (data.Collation == Model().MSSQLServerOptions().Collation) data.Collation.clear();
    // DESCRIPTION is in the result just when AddCl90 added its lines, so the same condition has to
    // choose here. GetDescription runs a query of its own and doesn't disturb the current row.
    domain->Description = InlineDescriptions() ? Str(Query(), "DESCRIPTION")
                                               : GetDescription("SCHEMA", schema, "TYPE", name, {}, {});
    AddObj(std::move(domain));
    DoProcessMessages();
  }
  CloseQuery();
  // Called after CloseQuery because it opens the same shared query for its own rows.
  ReadXmlCollections();
}

// Reads the XML schema collections and stores them as domains too, told apart by a SysDataType of
// "XML SCHEMA COLLECTION". The built-in collection sys.sys is left out by the statement.
void TMSSQLDBExtract::ReadXmlCollections() {
  LogExtracting("xml schema collections");
  TLines lines = {"select c.xml_collection_id as id, c.name, s.name as sch_name,"};
  AddCl90(lines, {"(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,",
                  " 'XML SCHEMA COLLECTION', c.name, null, null)) as description,"});
  lines.insert(lines.end(),
               {"(select xml_schema_namespace(s.name,c.name)) as xml_expr",
                "from sys.xml_schema_collections c", "left join sys.schemas s on s.schema_id = c.schema_id",
                "where (not (c.name = 'sys' and s.name = 'sys'))"});
  OpenQuery(lines);
  while (!Query().Eof()) {
    auto domain = std::make_unique<TDmnData>(&Model());
    domain->ObjID = Int(Query(), "ID");
    const std::string name = Str(Query(), "NAME"), schema = Str(Query(), "SCH_NAME");
    domain->SetObjName(name);
    domain->SetSchema(schema);
    domain->SysDataType = "XML SCHEMA COLLECTION";
    domain->Description = InlineDescriptions()
                              ? Str(Query(), "DESCRIPTION")
                              : GetDescription("SCHEMA", schema, "XML SCHEMA COLLECTION", name, {}, {});
    // The server writes the end of an empty element without a blank before the slash; one is put
    // in here, in the whole text of the collection.
    domain->Body = ReplaceAll(Str(Query(), "XML_EXPR"), "/>", " />");
    AddObj(std::move(domain));
    DoProcessMessages();
    // Asked after the object was added, so a stop leaves whole objects in the model. Leaving by
    // break still reaches CloseQuery, which the next user of the shared query relies on.
    if (StopRequested()) break;
    Query().Next();
  }
  CloseQuery();
}

// ---- Tables

void TMSSQLDBExtract::ReadTables() {
  // Reads tables with their columns in two nested loops: Query() walks the tables, and a second
  // query, whose text is built once, is opened again for each table with new parameters. A table
  // reaches the model after its last column has been added.
  LogExtracting("tables");
  const bool y2000 = Is2000(), inline_desc = InlineDescriptions();
  TLines lines;
  if (y2000) {
    lines = {"Select o.id, o.name, u.name as schemaname, u.uid schema_id,",
             QuotedIdentLine("o.id"),
             AnsiNullsLine("o.id", false),
             "objectproperty(o.id, " + Lit("TableHasRowGuidCol") + ") RG",
             "from dbo.sysobjects o",
             "left join dbo.sysusers u on u.uid = o.uid",
             "where o.xtype = " + Lit("U "),
             NotShippedLine("and ", "o.id"),
             "order by o.name"};
  } else {
    lines = {"Select o.object_id as id, o.name, s.name schemaname, o.schema_id,"};
    AddCl90(lines, {"(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,",
                    " 'TABLE', o.name, null, null)) as description,",
                    "(select value from [fn_listextendedproperty] ('microsoft_database_tools_support', "
                    "'SCHEMA', s.name,",
                    " 'TABLE', o.name, null, null)) as ms_tools,"});
    lines.insert(lines.end(),
                 {QuotedIdentLine("o.object_id"), AnsiNullsLine("o.object_id", false),
                  "objectproperty(o.object_id, " + Lit("TableHasRowGuidCol") + ") RG", "from sys.objects o",
                  "left join sys.schemas s on s.schema_id = o.schema_id", "where o.type = " + Lit("U "),
                  "and o.is_ms_shipped = 0", "order by s.name, o.name"});
  }

  // The column query can't be the shared one, because that one holds the current table while the
  // columns are read.
  std::unique_ptr<TQLNQuery> columns = Connection().CreateQuery();
  if (y2000) {
    // On 2000 a column counts as computed when syscomments has a text under the table's id and the
    // column's number; without one the subselect gives null. IDENT_SEED and IDENT_INCR work on the
    // table's name, so each column's row carries the same values, and they mean something just for
    // the identity column.
    columns->SQL() = {
        "select c.colid, c.name COLUMN_NAME, t.name TYPE_NAME, c.isnullable NULLABLE, c.length,",
        "collation_name = BCPCollationName(c.tdscollation, c.xtype),",
        "c.status, c.xprec, c.xscale, t.prec, t.scale,",
        "IDENT_SEED(:NAME1) SEED,",
        "IDENT_INCR(:NAME2) INCR, u.name as type_schema,",
        "c.prec cprec, c.scale cscale, t.xusertype as user_type_id, t.xtype as system_type_id,",
        "(select cast(1 as bit) where exists(select sc.colid from dbo.syscomments sc",
        "where sc.id = c.id and sc.colid = 1 and sc.number = c.colid)) as is_computed",
        "from syscolumns c",
        "left join systypes t on t.xusertype=c.xusertype",
        "left join dbo.sysusers u on u.uid = t.uid",
        "where c.id = :ID",
        "order by c.colorder"};
  } else {
    // The parameters :SNAME and :TNAME stand in the lines AddCl90 may add, so they exist in the
    // statement just at level 90 and above. The code that sets them below has to follow the same
    // condition.
    TLines c = {"select c.column_id as colid, c.name COLUMN_NAME, t.name TYPE_NAME, ",
                "cast(c.is_nullable as integer) NULLABLE, c.max_length as length,",
                "c.collation_name, c.is_rowguidcol, t.system_type_id, t.user_type_id, ts.name type_schema,"};
    AddCl90(c, {"(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', :SNAME,",
                " 'TABLE', :TNAME, 'COLUMN', c.name)) as description,"});
    c.insert(
        c.end(),
        {"cast(c.is_identity as integer) is_identity, c.is_computed,",
         "t.precision as t_prec, t.scale as t_scale, ic.is_not_for_replication,",
         "ic.seed_value as SEED, ic.increment_value as INCR,",
         "c.precision cprec, c.scale cscale, c.is_xml_document,",
         "c.xml_collection_id, x.name as xml_col_name, xs.name xml_schema,",
         "c.is_computed, cc.definition as computed_expr, cc.is_persisted,", "cc.uses_database_collation",
         "from sys.columns c", "left join sys.types t on t.user_type_id = c.user_type_id",
         "left join sys.schemas ts on ts.schema_id = t.schema_id",
         "left join sys.identity_columns ic on ic.object_id = c.object_id and ic.column_id = c.column_id",
         "left join sys.xml_schema_collections x on x.xml_collection_id = c.xml_collection_id",
         "left join sys.schemas xs on xs.schema_id = x.schema_id",
         "left join sys.computed_columns cc on cc.object_id = c.object_id and cc.column_id = c.column_id",
         "where c.object_id = :ID", "order by c.column_id"});
    columns->SQL() = c;
  }
  // The filegroup costs another query for each table, so it is skipped when the comparison ignores
  // filegroups. From here on a null pointer means "don't ask", and the table's FileGroup isn't
  // set.
  const bool filegroups = !Model().MSSQLServerOptions().MSSQLCompareOptions().IgnoreFileGroup;
  std::unique_ptr<TQLNQuery> filegroup = filegroups ? Connection().CreateQuery() : nullptr;

  OpenQuery(lines);
  while (!Query().Eof()) {
    auto table = std::make_unique<TTblData>(&Model());
    table->ObjID = Int(Query(), "ID");
    const std::string name = Str(Query(), "NAME"), schema = Str(Query(), "SCHEMANAME");
    table->SetObjName(name);
    table->SetSchema(schema);
    table->MsQuotedIdent = Flag(Query(), "QI");
    table->MsAnsiNulls = Flag(Query(), "AN");
    const bool row_guid = Flag(Query(), "RG");
    bool tools = false;
    // Three cases: at level 90 both values come with the row, below it each needs a query, and on
    // 2000 neither is read, so the description isn't set and no table counts as a tools object.
    if (inline_desc) {
      table->Description = Str(Query(), "DESCRIPTION");
      // The subselect gives null for a table without the property, which is the usual case, so
      // null is tested before the value is read as a boolean.
      const auto& mark = Query().FieldByName("MS_TOOLS");
      tools = !mark.IsNull() && mark.AsBoolean();
    } else if (!y2000) {
      table->Description = GetDescription("SCHEMA", schema, "TABLE", name, {}, {});
      tools = IsToolsObject("SCHEMA", schema, "TABLE", name, {}, {});
    }

    if (filegroup != nullptr) {
      // The table is created on the filegroup of its data: the heap (indid
      // 0) or the clustered index (1), not the first of all its indexes.
      filegroup->SQL() = {"SELECT FILEGROUP_NAME( i.groupid ) AS FileGroupName,",
                          "       OBJECT_NAME( i.\"id\" ) AS TableName,",
                          "       i.\"name\" AS IndexName, i.indid AS IndId",
                          "FROM sysindexes AS i",
                          "WHERE ( i.indid IN ( 0 , 1 ) Or i.indid < 255 ) And",
                          "i.id = " + std::to_string(table->ObjID),
                          "ORDER BY FileGroupName , TableName , IndexName"};
      filegroup->Open();
      // A table has either a heap or a clustered index, so the first row with an id of 0 or 1
      // settles it. The rows are sorted by filegroup name, so that row needn't be the first: with
      // index 2 on "A" and the clustered index 1 on "B", the table gets "B".
      for (; !filegroup->Eof(); filegroup->Next())
        if (Int(*filegroup, "INDID") <= 1) {
          table->FileGroup = AsciiUpper(Str(*filegroup, "FILEGROUPNAME"));
          break;
        }
      filegroup->Close();
      filegroup->SQL().clear();
    }

    // Must set exactly the parameters the chosen statement has: ID in each case, SNAME and TNAME
    // when the descriptions are inline, NAME1 and NAME2 on 2000, and ID alone on a later server
    // below level 90.
    columns->ParamByName("ID").SetAsInteger(table->ObjID);
    if (inline_desc) {
      columns->ParamByName("SNAME").SetAsString(schema);
      columns->ParamByName("TNAME").SetAsString(name);
    } else if (y2000) {
      columns->ParamByName("NAME1").SetAsString(name);
      columns->ParamByName("NAME2").SetAsString(name);
    }
    columns->Open();
    for (; !columns->Eof(); columns->Next()) {
      TQLNQuery& c = *columns;
      auto fld = std::make_unique<TFldData>(&Model());
      // Owner name, id and owner pointer are set first because what follows uses them: the warning
      // text is built from the names, and ReadComments finds a formula by the ids of table and
      // column. The pointer to the table stays valid when the table is moved into the model, since
      // just its ownership changes hands.
      fld->OwnName = table->ObjName();
      fld->ObjID = Int(c, "COLID");
      fld->OwnObj = table.get();
      fld->SetObjName(Str(c, "COLUMN_NAME"));
      const std::string where = fld->OwnName + "." + fld->ObjName();
      const std::string type_name = Str(c, "TYPE_NAME");
      const bool nullable = Int(c, "NULLABLE") != 0;
      // A built-in type has the same number as system type and user type, while a user type has
      // the number of its base and one of its own: an int column gives 56 and 56, a column of a
      // user type over int might give 56 and 257. The name sysname needs its own test because its
      // two numbers differ as well.
      if (Int(c, "SYSTEM_TYPE_ID") == Int(c, "USER_TYPE_ID") || AsciiUpper(type_name) == "SYSNAME") {
        // sysname is the parser's iftSysName, not a user type.
        SetFieldType(*fld, AsciiUpper(type_name) == "SYSNAME" ? std::string("sysname") : type_name,
                     Int(c, "LENGTH"), Int(c, "CPREC"), Int(c, "CSCALE"), nullable, where);
      } else {
        fld->FieldType = iftDomain;
        fld->DomainName = Fold(type_name);
        const std::string type_schema = Str(c, "TYPE_SCHEMA");
        // A type in the schema sys belongs to the server, so its schema isn't recorded. Other
        // schema names go through Fold like the type name, so "dbo" becomes "DBO" when identifiers
        // are case-insensitive.
        if (AsciiLower(type_schema) != "sys") fld->SetDomainSchema(Fold(type_schema));
        fld->Nullable = nullable;
      }
      if (y2000) {
        if (row_guid && fld->FieldType == iftUniqueIdent) fld->RowGuidCol = true;
        // The identity mark is a single bit of the status, so the other bits must be masked out: a
        // status of 136 has it, as 136 & 128 is 128, while a status of 8 hasn't. Seed and
        // increment are taken over just for such a column.
        if ((Int(c, "STATUS") & 128) != 0) {
          fld->Identity = true;
          fld->SetIdentitySeed(Int(c, "SEED"));
          fld->SetIdentityIncrement(Int(c, "INCR"));
        }
        if (Flag(c, "IS_COMPUTED")) {
          // The type has already been set from the row, so it is cleared now; ReadComments then
          // puts the formula into Body. OwnObj and ObjID were set above for that call.
          ClearType(*fld);
          ReadComments(fld.get());
        }
      } else {
        if (Flag(c, "IS_ROWGUIDCOL")) fld->RowGuidCol = true;
        // Seed and increment come from a left join on sys.identity_columns and are null for other
        // columns, so they are read just behind this test.
        if (Int(c, "IS_IDENTITY") != 0) {
          fld->Identity = true;
          fld->SetIdentitySeed(Int(c, "SEED"));
          fld->SetIdentityIncrement(Int(c, "INCR"));
        }
        // An id of 0 means a column without a schema collection. Otherwise the body has the form
        // of the type's argument, such as (CONTENT s.c) for collection c in schema s, each name
        // quoted as the table quotes identifiers.
        if (Int(c, "XML_COLLECTION_ID") != 0) {
          std::string body = std::string("(") + (Flag(c, "IS_XML_DOCUMENT") ? "DOCUMENT " : "CONTENT ");
          // The names as a script's column gets them, so that both sides agree.
          if (const std::string xs = Str(c, "XML_SCHEMA"); !xs.empty())
            body += table->QuoteIdent(Fold(xs)) + ".";
          fld->SetXmlBody(body + table->QuoteIdent(Fold(Str(c, "XML_COL_NAME"))) + ")");
        }
        if (Flag(c, "IS_COMPUTED")) {
          // Clears the result type set from the row above, as on 2000. The formula comes with the
          // row here, so no extra query is needed.
          ClearType(*fld);
          fld->Body = StripDoubleParens(CrLfTrim(Str(c, "COMPUTED_EXPR")));
          fld->Persisted = Flag(c, "IS_PERSISTED");
        }
        fld->Description =
            inline_desc ? Str(c, "DESCRIPTION")
                        : GetDescription("SCHEMA", schema, "TABLE", name, "COLUMN", Str(c, "COLUMN_NAME"));
      }
      // Taken before AddFld, so the position is the number of columns already there: the first
      // column of a table gets 0 and the third gets 2, provided none is skipped. The order itself
      // comes from the sorting of the column query.
      fld->Position = table->FldCount();
      table->AddFld(std::move(fld));
    }
    columns->Close();
    // A tools object is dropped just here, after its columns were read; the table then goes out of
    // scope and takes its fields with it. For a kept table the name is logged before the move, as
    // the pointer is null afterwards.
    if (!tools) {
      FullLog(table->ObjFullName());
      AddObj(std::move(table));
    }
    DoProcessMessages();
    if (StopRequested()) break;
    Query().Next();
  }
  CloseQuery();
}

// ---- Views, routines, triggers

void TMSSQLDBExtract::ReadViews() {
  // Reads the views with their source. On 2000 the text is gathered from syscomments by a query
  // for each view, on later servers it comes whole in the definition column of sys.sql_modules.
  // Triggers look up their owners among the views added here.
  LogExtracting("views");
  const bool y2000 = Is2000(), inline_desc = InlineDescriptions();
  TLines lines;
  if (y2000) {
    lines = {"Select o.id, o.name, u.name as sch_name,",
             QuotedIdentLine("o.id"),
             AnsiNullsLine("o.id", true),
             "from dbo.sysobjects o",
             "left join dbo.sysusers u on u.uid = o.uid",
             "where o.xtype = " + Lit("V "),
             "and isnull(objectproperty([id], " + Lit("ISMSShipped") + "), 1) <> 1",
             "order by o.name"};
  } else {
    lines = {"Select o.object_id id, o.name, s.name as sch_name, m.definition,"};
    AddCl90(lines, {"(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,",
                    " 'VIEW', o.name, null, null)) as description,"});
    // The modules are left-joined, so a view without a module row is still read, with an empty
    // definition.
    lines.insert(lines.end(), {QuotedIdentLine("o.object_id"), AnsiNullsLine("o.object_id", true),
                               "from sys.views o", "left join sys.schemas s on s.schema_id = o.schema_id",
                               "left join sys.sql_modules m on m.object_id = o.object_id",
                               "where o.is_ms_shipped = 0", "order by o.name"});
  }
  OpenQuery(lines);
  while (!Query().Eof()) {
    auto view = std::make_unique<TViwData>(&Model());
    view->ObjID = Int(Query(), "ID");
    const std::string name = Str(Query(), "NAME"), schema = Str(Query(), "SCH_NAME");
    view->SetObjName(name);
    view->SetSchema(schema);
    view->MsQuotedIdent = Flag(Query(), "QI");
    view->MsAnsiNulls = Flag(Query(), "AN");
    // A description is read just in the second branch; on 2000 the view's Description isn't set.
    if (y2000) {
      ReadComments(view.get());
    } else {
      view->Description =
          inline_desc ? Str(Query(), "DESCRIPTION") : GetDescription("SCHEMA", schema, "VIEW", name, {}, {});
      view->Text = TrimTextLines(Str(Query(), "DEFINITION"));
    }
    FullLog(view->ObjFullName());
    AddObj(std::move(view));
    DoProcessMessages();
    if (StopRequested()) break;
    Query().Next();
  }
  CloseQuery();
}

// Reads procedures and functions into one kind of object, told apart by Func. On 2000 one select
// over sysobjects finds both; on later servers two selects are joined by union all, and no order
// is asked for, so the objects come in the order the server returns them.
void TMSSQLDBExtract::ReadProcedures() {
  LogExtracting("procedures");
  const bool y2000 = Is2000(), inline_desc = InlineDescriptions();
  TLines lines;
  if (y2000) {
    lines = {"Select o.id, o.name, o.xtype as type, u.name as sch_name,",
             QuotedIdentLine("o.id"),
             AnsiNullsLine("o.id", true),
             "from dbo.sysobjects o",
             "left join dbo.sysusers u on u.uid = o.uid",
             "where o.xtype in ('P ','FN', 'TF', 'IF')",
             NotShippedLine("and ", "o.id"),
             "order by o.name"};
  } else {
    // Adds the description and tools columns to each half of the union. Both halves must have the
    // same columns in the same order, so they share these lines and differ just in the kind of
    // object named in the property call.
    const auto properties = [this](TLines& aLines, const std::string& aKind) {
      AddCl90(aLines, {"(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,",
                       " '" + aKind + "', o.name, null, null)) as description,",
                       "(select value from [fn_listextendedproperty] ('microsoft_database_tools_support', "
                       "'SCHEMA', s.name,",
                       " '" + aKind + "', o.name, null, null)) as MS_Tools,"});
    };
    lines = {"Select o.object_id as id, o.name, o.type, m.definition, s.name as sch_name,"};
    properties(lines, "PROCEDURE");
    lines.insert(
        lines.end(),
        {"cast(m.uses_quoted_identifier as integer) QI,", "cast(m.uses_ansi_nulls as integer) AN",
         "from sys.procedures o", "left join sys.schemas s on s.schema_id = o.schema_id",
         "left join sys.sql_modules m on m.object_id = o.object_id", "where o.is_ms_shipped = 0", "union all",
         "select o.object_id as id, o.name, o.type, m.definition, s.name as sch_name,"});
    properties(lines, "FUNCTION");
    lines.insert(lines.end(),
                 {"cast(m.uses_quoted_identifier as integer) QI,", "cast(m.uses_ansi_nulls as integer) AN",
                  "from sys.objects o", "left join sys.schemas s on s.schema_id = o.schema_id",
                  "join sys.sql_modules m on m.object_id = o.object_id", "where o.type in('FN', 'TF', 'IF')",
                  "and o.is_ms_shipped = 0"});
  }
  OpenQuery(lines);
  for (; !Query().Eof(); Query().Next()) {
    auto proc = std::make_unique<TPrcData>(&Model());
    proc->ObjID = Int(Query(), "ID");
    const std::string name = Str(Query(), "NAME"), schema = Str(Query(), "SCH_NAME");
    proc->SetObjName(name);
    proc->SetSchema(schema);
    // The catalogue's type is a two-character column, so a procedure comes as "P" with a blank
    // behind it. Without trimming, a comparison with a one-letter type would fail.
    const std::string type = Trim(Str(Query(), "TYPE"));
    // FN is a scalar function, TF a table function with a body of statements and IF an inline one.
    // Func is set before the description is read, because the name of the kind for GetDescription
    // and IsToolsObject depends on it.
    proc->Func = type == "FN" || type == "TF" || type == "IF";
    // Only the inline form returns a table the model writes as RETURNS TABLE.
    proc->ReturnsTable = type == "IF";
    bool tools = false;
    if (y2000) {
      ReadComments(proc.get());
    } else {
      proc->Text = CrLfTrim(Str(Query(), "DEFINITION"));
      if (inline_desc) {
        proc->Description = Str(Query(), "DESCRIPTION");
        const auto& mark = Query().FieldByName("MS_TOOLS");
        // Null means the property isn't there, so the routine is kept. Such a routine is dropped
        // further down, after its fields were filled.
        tools = !mark.IsNull() && mark.AsBoolean();
      } else {
        const std::string kind = proc->Func ? "FUNCTION" : "PROCEDURE";
        proc->Description = GetDescription("SCHEMA", schema, kind, name, {}, {});
        tools = IsToolsObject("SCHEMA", schema, kind, name, {}, {});
      }
    }
    // Done once for both branches, so a text from syscomments and one from sys.sql_modules get the
    // same treatment.
    proc->Text = TrimTextLines(proc->Text);
    proc->MsQuotedIdent = Flag(Query(), "QI");
    proc->MsAnsiNulls = Flag(Query(), "AN");
    if (!tools) {
      FullLog(proc->ObjFullName());
      AddObj(std::move(proc));
    }
    DoProcessMessages();
  }
  CloseQuery();
}

// Reads the triggers of tables and views and, on later servers, those of the database itself.
// Views have to be in the model already, because the description of a trigger is filed under the
// kind of its owner.
void TMSSQLDBExtract::ReadTriggers() {
  LogExtracting("triggers");
  const bool y2000 = Is2000(), inline_desc = InlineDescriptions();
  TLines lines;
  if (y2000) {
    lines = {"select o.id, o.name TRG_NAME, t.name TBL_NAME,",
             QuotedIdentLine("o.id"),
             AnsiNullsLine("o.id", false),
             "objectproperty(o.id, " + Lit("ExecIsTriggerNotForRepl") + ") NR",
             "from sysobjects o",
             "left join sysobjects t on t.id = o.parent_obj",
             "where o.xtype = " + Lit("TR"),
             NotShippedLine("and ", "o.id"),
             "order by o.name"};
  } else {
    lines = {"select o.object_id id, o.name TRG_NAME, t.name TBL_NAME, o.parent_class, s.name as sch_name,"};
    // The two selects of the union exclude each other by parent_class, 1 for an object and 0 for
    // the database. A subselect in a select list may give one value at most, so the conditions are
    // needed as well as the union.
    AddCl90(lines, {"(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,",
                    " 'TABLE', t.name, 'TRIGGER', o.name) where o.parent_class = 1", "union",
                    "select value from [fn_listextendedproperty] ('MS_Description', 'TRIGGER', o.name,",
                    " Null, Null, Null, Null) where o.parent_class = 0) as description,"});
    lines.insert(lines.end(),
                 {"cast(o.is_disabled as integer) is_disabled, m.definition,",
                  "cast(o.is_not_for_replication as integer) NR,",
                  "cast(o.is_instead_of_trigger as integer) is_instead_of_trigger,",
                  "cast(m.uses_quoted_identifier as integer) QI,", "cast(m.uses_ansi_nulls as integer) AN",
                  "from sys.triggers o", "left join sys.objects t on t.object_id = o.parent_id",
                  "left join sys.schemas s on s.schema_id = t.schema_id",
                  "left join sys.sql_modules m on m.object_id = o.object_id", "where o.type = " + Lit("TR"),
                  "and o.is_ms_shipped = 0", "order by o.name"});
  }
  OpenQuery(lines);
  for (; !Query().Eof(); Query().Next()) {
    auto trigger = std::make_unique<TTrgData>(&Model());
    trigger->ObjID = Int(Query(), "ID");
    const std::string name = Str(Query(), "TRG_NAME");
    trigger->SetObjName(name);
    trigger->MsQuotedIdent = Flag(Query(), "QI");
    trigger->MsAnsiNulls = Flag(Query(), "AN");
    trigger->NotForReplication = Flag(Query(), "NR");
    if (y2000) {
      trigger->SetOwnName(Str(Query(), "TBL_NAME"));
      ReadComments(trigger.get());
    } else {
      // A database trigger has no row in sys.objects for its parent, so the left joins leave table
      // and schema null. The owner name is then the word DATABASE, and the schema is the empty one
      // from the row.
      const bool database = Int(Query(), "PARENT_CLASS") == 0;
      const std::string owner = database ? std::string("DATABASE") : Str(Query(), "TBL_NAME");
      const std::string schema = Str(Query(), "SCH_NAME");
      trigger->SetOwnName(owner);
      trigger->SetSchema(schema);
      trigger->Text = CrLfTrim(Str(Query(), "DEFINITION"));
      if (inline_desc) {
        trigger->Description = Str(Query(), "DESCRIPTION");
      } else if (database) {
        // A database trigger is itself the first level of the property call, with no schema or
        // table above it; the remaining levels are passed empty and become null.
        trigger->Description = GetDescription("TRIGGER", name, {}, {}, {}, {});
      } else {
        // The property call must name the right kind of owner, and the row doesn't say whether it
        // is a table or a view. The owner is therefore looked for by name among the views read
        // before; if none matches, it is taken to be a table.
        bool on_view = false;
        for (TDbObj* view : Model().Viw) on_view = on_view || SameTextAscii(view->ObjName(), owner);
        trigger->Description =
            GetDescription("SCHEMA", schema, on_view ? "VIEW" : "TABLE", owner, "TRIGGER", name);
      }
    }
    // Common to both branches, like the same step for procedures: the text has been set by
    // ReadComments or from the definition by now.
    trigger->Text = TrimTextLines(trigger->Text);
    FullLog(trigger->ObjFullName());
    AddObj(std::move(trigger));
    DoProcessMessages();
  }
  CloseQuery();
}

}  // namespace qln
