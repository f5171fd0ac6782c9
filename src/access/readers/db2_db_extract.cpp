/*
 * Reads a DB2 database's syscat catalogue into the model, one kind of object per step.
 * ReadCatalogue sets the order, and each kind reader turns the rows of its query into model
 * objects through ReadKind. Tables, views and keys also run a second, parameterised query for
 * every row to fetch their columns, while the reader's own query stays open on the outer rows.
 * Keys are filed by FileKey instead of being handed back to ReadKind. The last step has the parser
 * read the stored texts of views and triggers, so it must follow the steps that load them.
 */
#include "access/readers/db2_db_extract.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "access/connection/connection.h"
#include "access/readers/reader_texts.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/framework/custom_parser.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TCmpObjType;
using enum TDBFieldType;
using enum TConstraintType;

constexpr std::string_view kUnknownDatatype = "Unknown datatype: ";
constexpr std::string_view kOfColumn = " of column ";

// Name has to be in lower case and complete: DB2SetFieldType lower-cases the catalogue's name and
// compares it whole, so an entry with a capital letter would never match.
struct TTypeName {
  std::string_view Name;
  TDBFieldType Type;
};

// The catalogue's type names (TYPENAME, lower-cased); the first match wins.
constexpr TTypeName kTypeNames[] = {
    {"integer", iftInteger},
    {"int", iftInteger},
    {"bigint", iftBigInt},
    {"smallint", iftSmallInt},
    {"tinyint", iftTinyInt},
    {"binary", iftBinary},
    {"varbinary", iftVarBinary},
    {"bit", iftBit},
    {"char", iftChar},
    {"character", iftChar},
    {"varchar", iftVarchar},
    {"long varchar", iftLongVarchar},
    {"nchar", iftNChar},
    {"nvarchar", iftNVarChar},
    {"text", iftText},
    {"ntext", iftNText},
    {"datetime", iftDateTime},
    {"smalldatetime", iftSmallDateTime},
    {"date", iftDate},
    {"time", iftTime},
    {"timestamp", iftTimeStamp},
    {"decimal", iftDecimal},
    {"numeric", iftNumeric},
    {"float", iftFloat},
    {"real", iftReal},
    {"double", iftDouble},
    {"smallmoney", iftSmallMoney},
    {"image", iftImage},
    {"sysname", iftSysName},
    {"blob", iftBlob},
    {"clob", iftClob},
    {"graphic", iftGraphic},
    {"vargraphic", iftVarGraphic},
    {"dbclob", iftDbClob},
};

// Only an upper-case "Y" counts as yes; an empty value or any other text is no.
bool Yes(TQLNQuery& q, std::string_view aColumn) {
  return q.FieldByName(aColumn).AsString() == "Y";
}

// LOGGED and COMPACT: Y 1, N 0, anything else leaves the field's -1.
std::int32_t LobOption(const std::string& aValue, std::int32_t aOption) {
  if (aValue == "Y") return 1;
  if (aValue == "N") return 0;
  return aOption;
}

// An unknown letter gives back aOther. Callers pass the rule the constraint already has, so a
// value outside the four letters leaves it unchanged.
TUDAction RuleOf(const std::string& aRule, TUDAction aOther) {
  if (aRule == "A") return TUDAction::udaNoAction;
  if (aRule == "R") return TUDAction::udaRestrict;
  if (aRule == "C") return TUDAction::udaCascade;
  if (aRule == "N") return TUDAction::udaNull;
  return aOther;
}

// Index columns as COLNAMES lists them: each name after its "+" (ascending)
// or "-" (descending).
void AddIndexColumns(TIdxData& aIndex, std::string_view aColNames) {
  // Text before the first sign is passed over, and a list without a sign adds no column. For
  // "+ID-NAME" the first sign is at 0 and the next at 3, which gives ID ascending; the sign at 3
  // has none after it, which gives NAME descending.
  std::size_t at = aColNames.find_first_of("+-");
  while (at != std::string_view::npos) {
    const std::size_t next = aColNames.find_first_of("+-", at + 1);
    // The length leaves out both signs: with signs at 0 and 3 it is 3 - 0 - 1 = 2. For the last
    // name npos is passed on as the length, so substr takes the rest of the text.
    const std::string name(aColNames.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
    auto fld = std::make_unique<TFldData>(aIndex.Objs());
    fld->SetObjName(name);
    fld->IndexSortType = aColNames[at] == '-' ? 2 : 1;
    aIndex.Flds.Add(name, std::move(fld));
    at = next;
  }
}

}  // namespace

// Gives a condition in its own parentheses with a blank before it, so callers can put "where" or
// "and" in front and add further conditions after it. The column goes in as written, alias
// included: "o.tabschema" becomes " (o.tabschema not like 'SYSCAT%' and ...". The LIKE also drops
// schemas whose names merely begin with SYSCAT.
std::string DB2SystemSchemaFilter(std::string_view aColumn) {
  const std::string c(aColumn);
  return " (" + c + " not like 'SYSCAT%' and " + " " + c + " not in ('QSYS2', 'SYSFUN', 'SYSIBM'," +
         " 'SYSPROC', 'SYSSTAT', 'SYSTOOLS', 'SYSTEM', 'SQLJ'))";
}

// Looks for the type among the built-in names first, then among the model's domains, so a domain
// named like a built-in type is not found here. The size arguments are stored only where the
// resolved type uses them; nullability is stored in every case. The caller should set the field's
// name and OwnName beforehand, as the error text is built from them.
void DB2SetFieldType(TCustomExtract& aReader, TFldData& aField, std::string_view aTypeName, bool aNullable,
                     int aScale, int aPrecision, int aCharLength) {
  const std::string name = AsciiLower(aTypeName);
  const auto found = std::ranges::find(kTypeNames, std::string_view(name), &TTypeName::Name);
  if (found != std::end(kTypeNames)) {
    aField.FieldType = found->Type;
  } else if (const TObjs* model = dynamic_cast<const TObjs*>(aField.Objs());
             model != nullptr && model->GetDomain(name) != nullptr) {
    aField.FieldType = iftDomain;
    aField.DomainName = name;
  } else {
    // Reached when the field's Objs() is no TObjs as well as when the model has no such domain.
    // The field keeps the type it came with, and the reported error makes the whole read answer
    // False.
    aReader.DoErrorMessage(std::string(kUnknownDatatype) + name + std::string(kOfColumn) + aField.OwnName + "." +
                           aField.ObjName());
  }
  switch (aField.FieldType) {
    case iftVarchar:
    case iftChar:
    case iftBlob:
    case iftClob:
    case iftBinary:
    case iftVarBinary:
    // The catalogue gives graphic lengths in characters already.
    case iftGraphic:
    case iftVarGraphic:
    case iftDbClob: aField.CharLength = aCharLength; break;
    case iftNChar:
    // Lengths of the national types are taken as bytes at two per character, so a length of 40
    // becomes 20 characters.
    case iftNVarChar: aField.CharLength = aCharLength / 2; break;
    case iftFloat:
    case iftNumeric:
    case iftDecimal:
      // For a DECIMAL(10,2) column the catalogue's length 10 arrives as the precision and 2 as the
      // scale.
      aField.Precision = aPrecision;
      aField.Scale = aScale;
      break;
    // Integers, dates and the other types keep the field's own defaults, so a catalogue length
    // such as 4 for an INTEGER does not end up in the model.
    default: break;
  }
  aField.Nullable = aNullable;
}

// StepCaptions is left False, so the captions in ReadCatalogue are not reported.
TDB2DBExtract::TDB2DBExtract() : TCustomDBExtract(TDatabaseType::dbDB2) {}

TDB2DBExtract::~TDB2DBExtract() = default;

void TDB2DBExtract::ReadCatalogue() {
  // Steps with an empty body keep the progress count in line with the frame's 16 steps. Those
  // without a gate run whatever ExtractObjects holds, so the stored texts are parsed for any
  // selection of kinds. The jump from 13 to 16 lets the final step end on the maximum.
  const TCatalogueStep steps[] = {
      {"", std::nullopt, 1, [] {}},
      {"", std::nullopt, 2, [] {}},
      {"Tables", coTable, 3, [this] { ReadTables(); }},
      {"Views", coView, 4, [this] { ReadViews(); }},
      {"Procedures", coProcedure, 5, [this] { ReadProcedures(); }},
      {"Triggers", coTrigger, 6, [this] { ReadTriggers(); }},
      {"Indices", coIndex, 7, [this] { ReadIndices(); }},
      {"Primary keys", coPrimaryKey, 8, [this] { ReadPrimaryKeys(); }},
      {"Unique constraints", coUnique, 9, [this] { ReadUniques(); }},
      {"Foreign keys", coForeignKey, 10, [this] { ReadForeignKeys(); }},
      // The catalogue's checks and roles are not read.
      {"Checks", coCheck, 11, [] {}},
      {"Roles", coRole, 12, [] {}},
      {"", std::nullopt, 13, [] {}},
      {"Parsing bodies", std::nullopt, 16, [this] { ParseBodies(); }},
  };
  // The answer needs no handling: nothing follows the steps, and a stop has already been reported
  // by the poll.
  RunSteps(steps);
}

void TDB2DBExtract::ReadTables() {
  // A query of its own is needed because the reader's query is still open on the table rows while
  // the columns are read. Its statement is set once, and only the parameters change from table to
  // table.
  std::unique_ptr<TQLNQuery> columns = Connection().CreateQuery();
  const std::string join_indent(41, ' ');
  // The left join keeps columns that are no identity; their sequence values come back null. An
  // inner join would drop those columns from the table.
  columns->SQL() = {"select c.colno, c.colname, c.typename, c.nulls, c.length,",
                    "c.scale, c.default, c.logged, c.compact, c.identity, c.generated, c.text,",
                    "a.seqid, a.start, a.increment, a.minvalue, a.maxvalue, a.cycle, a.cache",
                    "from syscat.columns c",
                    "left join syscat.colidentattributes a on a.tabschema = c.tabschema and",
                    join_indent + "a.tabname = c.tabname and",
                    join_indent + "a.colname = c.colname",
                    "where c.tabschema = :SCH and c.tabname = :TBL",
                    "order by c.colno"};
  ReadKind("tables",
           {"select o.tabschema, o.tabname", " from syscat.tables o",
            " where " + DB2SystemSchemaFilter("o.tabschema"), "and o.type = 'T' "},
           [&](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
             auto table = std::make_unique<TTblData>(&Model());
             // Name and schema must be set before the column query runs, since its parameters are
             // taken from the table object.
             table->SetObjName(q.FieldByName("TABNAME").AsString());
             table->SetSchema(q.FieldByName("TABSCHEMA").AsString());
             columns->ParamByName("SCH").SetAsString(table->Schema());
             columns->ParamByName("TBL").SetAsString(table->ObjName());
             columns->Open();
             for (TQLNQuery& c = *columns; !c.Eof(); c.Next()) table->AddFld(MakeColumn(c, *table));
             // Closed for each table, so that the next one can set new parameters and open it
             // again.
             columns->Close();
             return table;
           });
}

// Builds one column from the current row of the column query without moving the query on. The
// caller adds the result to the table.
std::unique_ptr<TFldData> TDB2DBExtract::MakeColumn(TQLNQuery& c, TTblData& aTable) {
  auto fld = std::make_unique<TFldData>(&Model());
  fld->SetObjName(c.FieldByName("COLNAME").AsString());
  // Set before the type is resolved, because the message for an unknown datatype names the column
  // as owner, dot, column.
  fld->OwnName = aTable.ObjName();
  fld->OwnObj = &aTable;
  const int length = static_cast<int>(c.FieldByName("LENGTH").AsInteger());
  // LENGTH is passed both as precision and as character length, as the catalogue has one column
  // for the two. DB2SetFieldType uses the one that fits: 10 is the precision of a DECIMAL(10,2)
  // and the length of a VARCHAR(10).
  DB2SetFieldType(*this, *fld, c.FieldByName("TYPENAME").AsString(), Yes(c, "NULLS"),
                  static_cast<int>(c.FieldByName("SCALE").AsInteger()), length, length);
  // The field's present value goes in as the fallback, so a column without the option keeps its
  // default.
  fld->SetLogged(LobOption(c.FieldByName("LOGGED").AsString(), fld->Logged()));
  fld->SetCompact(LobOption(c.FieldByName("COMPACT").AsString(), fld->Compact()));
  fld->SetDefValue(c.FieldByName("DEFAULT").AsString());
  fld->Identity = Yes(c, "IDENTITY");
  // front() must not be called on an empty string, so an empty value leaves Generated as the field
  // was made.
  if (const std::string generated = c.FieldByName("GENERATED").AsString(); !generated.empty())
    fld->Generated = generated.front();
  // A column that is not generated is finished here. Past this point it has either a sequence
  // (identity) or an expression, not both.
  if (fld->Generated == '\0' || fld->Generated == ' ') return fld;
  if (fld->Identity) {
    // The limits and the cache are taken over as text, so large sequence bounds are not forced
    // through an integer type.
    auto seq = std::make_unique<TGnrData>(&Model());
    seq->StartWith = c.FieldByName("START").AsString();
    seq->IncrementBy = c.FieldByName("INCREMENT").AsString();
    seq->MinValue = c.FieldByName("MINVALUE").AsString();
    seq->SetMaxValue(c.FieldByName("MAXVALUE").AsString());
    seq->SetCache(c.FieldByName("CACHE").AsString());
    seq->Cycle = Yes(c, "CYCLE");
    fld->SeqData = std::move(seq);
  } else {
    // The catalogue keeps the expression as "AS (...)".
    std::string text = c.FieldByName("TEXT").AsString();
    // "AS (A + B)" loses its first two characters and the blank after them, leaving "(A + B)".
    // Text that does not start with a capital AS is kept whole.
    if (text.starts_with("AS")) text = Trim(text.substr(2));
    fld->SetGeneratedAs(text);
  }
  return fld;
}

// Works like ReadTables, with a second query for the columns. The inner join to syscat.views means
// that a view is read only together with its text.
void TDB2DBExtract::ReadViews() {
  std::unique_ptr<TQLNQuery> columns = Connection().CreateQuery();
  columns->SQL() = {"select c.colno, c.colname, c.typename, c.nulls, c.length,", "c.scale, c.default",
                    "from syscat.columns c", "where c.tabschema = :SCH and c.tabname = :TBL", "order by c.colno"};
  ReadKind("views",
           {"select o.tabschema, o.tabname, v.text, v.func_path", " from syscat.tables o",
            " join syscat.views v on v.viewschema = o.tabschema and v.viewname = o.tabname",
            " where " + DB2SystemSchemaFilter("o.tabschema"), "and o.type = 'V'  "},
           [&](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
             auto view = std::make_unique<TViwData>(&Model());
             view->SetObjName(q.FieldByName("TABNAME").AsString());
             view->SetSchema(q.FieldByName("TABSCHEMA").AsString());
             // The text is only stored here; ParseStoredTexts hands the view to the parser once
             // the other steps are done.
             view->Text = Trim(q.FieldByName("TEXT").AsString());
             view->SetSchemaPath(Trim(q.FieldByName("FUNC_PATH").AsString()));
             columns->ParamByName("SCH").SetAsString(view->Schema());
             columns->ParamByName("TBL").SetAsString(view->ObjName());
             columns->Open();
             // Their names alone: the view's query gives the rest.
             for (TQLNQuery& c = *columns; !c.Eof(); c.Next()) {
               auto fld = std::make_unique<TFldData>(&Model());
               fld->SetObjName(c.FieldByName("COLNAME").AsString());
               // The field gets the view's name as its owner, as MakeColumn does for tables, but
               // no type.
               fld->OwnName = view->ObjName();
               view->AddFld(std::move(fld));
             }
             columns->Close();
             return view;
           });
}

// A procedure gets its name and schema and no text, which is why ParseStoredTexts does not go
// through the procedures.
void TDB2DBExtract::ReadProcedures() {
  ReadKind("procedures",
           {"Select o.procschema, o.procname", "from syscat.procedures o",
            "where " + DB2SystemSchemaFilter("o.procschema")},
           [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
             auto prc = std::make_unique<TPrcData>(&Model());
             prc->SetObjName(q.FieldByName("PROCNAME").AsString());
             prc->SetSchema(q.FieldByName("PROCSCHEMA").AsString());
             return prc;
           });
}

void TDB2DBExtract::ReadTriggers() {
  ReadKind("triggers",
           {"select o.trigschema, o.trigname, o.tabschema, o.tabname, o.text,", "o.trigtime, o.trigevent, o.remarks",
            "from syscat.triggers o", "where " + DB2SystemSchemaFilter("o.trigschema")},
           [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
             // Timing and events come from the text, which the parser reads.
             auto trg = std::make_unique<TTrgData>(&Model());
             trg->SetObjName(q.FieldByName("TRIGNAME").AsString());
             // Ties the trigger to its table by name alone, so the table need not be in the model
             // when triggers are read.
             trg->SetOwnName(q.FieldByName("TABNAME").AsString());
             trg->SetSchema(q.FieldByName("TRIGSCHEMA").AsString());
             trg->Text = q.FieldByName("TEXT").AsString();
             trg->Description = q.FieldByName("REMARKS").AsString();
             return trg;
           });
}

// The left join looks for a constraint with the index's name on the same table, and the null test
// keeps the indexes that have none. An index PK_ORD behind a primary key PK_ORD is left out and
// does not appear in the model a second time.
void TDB2DBExtract::ReadIndices() {
  const std::string join_indent(31, ' ');
  // An index that carries a constraint of its name is left to the key steps.
  ReadKind("indexes",
           {"select i.indschema, i.indname, i.tabschema, i.tabname, i.colnames,",
            "i.colcount, i.unique_colcount, i.remarks, i.reverse_scans", "from syscat.indexes i",
            "left join syscat.tabconst c on c.constname = i.indname and", join_indent + "c.tabschema = i.tabschema and",
            join_indent + "c.tabname = i.tabname", "where " + DB2SystemSchemaFilter("i.indschema"),
            " and c.constname is null"},
           [this](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
             auto idx = std::make_unique<TIdxData>(&Model());
             idx->SetObjName(q.FieldByName("INDNAME").AsString());
             idx->TblName = q.FieldByName("TABNAME").AsString();
             idx->SetSchema(q.FieldByName("INDSCHEMA").AsString());
             // A three-column index is unique with a UNIQUE_COLCOUNT of 3; one that permits
             // duplicates has -1 there and is not.
             idx->Unique = q.FieldByName("COLCOUNT").AsInteger() == q.FieldByName("UNIQUE_COLCOUNT").AsInteger();
             idx->AllowReverseScans = Yes(q, "REVERSE_SCANS");
             // The row itself lists the columns, so no second query is needed here, unlike for
             // tables and keys.
             AddIndexColumns(*idx, q.FieldByName("COLNAMES").AsString());
             return idx;
           });
}

void TDB2DBExtract::ReadPrimaryKeys() {
  ReadKeys("primary keys", 'P');
}

void TDB2DBExtract::ReadUniques() {
  ReadKeys("unique constraints", 'U');
}

// Serves both key kinds. aType goes into the statement as the constraint type and also picks the
// model's type, where anything but 'P' becomes a unique constraint; a further letter would need a
// branch of its own.
void TDB2DBExtract::ReadKeys(std::string_view aKindPlural, char aType) {
  std::unique_ptr<TQLNQuery> columns = Connection().CreateQuery();
  columns->SQL() = {"select c.colname, c.colseq", "from syscat.keycoluse c",
                    "where c.constname = :CON and c.tabschema = :SCH and c.tabname = :TBL", "order by c.colseq"};
  ReadKind(aKindPlural,
           {"select o.constname, o.tabschema, o.tabname,", "o.remarks", "from syscat.tabconst o",
            std::string("where o.type = '") + aType + "' ", "and " + DB2SystemSchemaFilter("o.tabschema")},
           [&](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
             auto ctr = std::make_unique<TCtrData>(&Model());
             ctr->SetctType(aType == 'P' ? ctPKey : ctUnique);
             ctr->SetObjName(q.FieldByName("CONSTNAME").AsString());
             ctr->SetTblName(q.FieldByName("TABNAME").AsString());
             ctr->SetSchema(q.FieldByName("TABSCHEMA").AsString());
             ctr->Description = q.FieldByName("REMARKS").AsString();
             // Name, schema and table are all needed to find the key's columns, since a constraint
             // name can recur on another table.
             columns->ParamByName("CON").SetAsString(ctr->ObjName());
             columns->ParamByName("SCH").SetAsString(ctr->Schema());
             columns->ParamByName("TBL").SetAsString(ctr->TblName());
             columns->Open();
             // Rows come in COLSEQ order, so Flds holds the columns in the order of the key.
             for (; !columns->Eof(); columns->Next()) ctr->Flds.Add(columns->FieldByName("COLNAME").AsString());
             columns->Close();
             FileKey(std::move(ctr));
             // FileKey has already logged and filed the key. Null tells ReadKind to go on to the
             // next row without filing anything itself.
             return nullptr;
           });
}

// Reads each foreign key with both of its column lists. The second query pairs the columns by
// equal COLSEQ: a key (A, B) on (X, Y) gives the rows A-X and B-Y, where without that condition
// all four combinations would come back.
void TDB2DBExtract::ReadForeignKeys() {
  std::unique_ptr<TQLNQuery> pairs = Connection().CreateQuery();
  const std::string key_indent(26, ' '), column_indent(28, ' ');
  pairs->SQL() = {"select c1.colname col1, c2.colname col2, c1.colseq",
                  "from syscat.references r",
                  "join syscat.tabconst p on p.constname = r.refkeyname and",
                  key_indent + "p.tabschema = r.reftabschema and",
                  key_indent + "p.tabname = r.reftabname",
                  "join syscat.keycoluse c1 on c1.constname = r.constname and",
                  column_indent + "c1.tabschema = r.tabschema and",
                  column_indent + "c1.tabname = r.tabname",
                  "join syscat.keycoluse c2 on c2.constname = r.refkeyname and",
                  column_indent + "c2.tabschema = r.reftabschema and",
                  column_indent + "c2.tabname = r.reftabname and",
                  column_indent + "c2.colseq = c1.colseq",
                  "where r.constname = :CON and r.tabname = :TBL and r.tabschema = :SCH",
                  "order by c1.colseq"};
  ReadKind("foreign keys",
           {"select r.constname, r.tabschema, r.tabname,", "r.refkeyname, r.reftabschema, r.reftabname,",
            "r.deleterule, r.updaterule", "from syscat.references r",
            "where " + DB2SystemSchemaFilter("r.tabschema")},
           [&](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
             auto ctr = std::make_unique<TCtrData>(&Model());
             ctr->SetctType(ctFKey);
             ctr->SetObjName(q.FieldByName("CONSTNAME").AsString());
             ctr->SetTblName(q.FieldByName("TABNAME").AsString());
             ctr->SetSchema(q.FieldByName("TABSCHEMA").AsString());
             ctr->SetRefTblName(q.FieldByName("REFTABNAME").AsString());
             // The update rule has no CASCADE or SET NULL.
             const std::string update_rule = q.FieldByName("UPDATERULE").AsString();
             // Any other letter is passed over before RuleOf sees it, so OnUpdate can only become
             // no action or restrict, or stay as it was.
             if (update_rule == "A" || update_rule == "R") ctr->OnUpdate = RuleOf(update_rule, ctr->OnUpdate);
             // All four letters count for deletes, so "C" gives cascade and "N" gives set null.
             ctr->OnDelete = RuleOf(q.FieldByName("DELETERULE").AsString(), ctr->OnDelete);
             pairs->ParamByName("CON").SetAsString(ctr->ObjName());
             pairs->ParamByName("TBL").SetAsString(ctr->TblName());
             pairs->ParamByName("SCH").SetAsString(ctr->Schema());
             pairs->Open();
             for (; !pairs->Eof(); pairs->Next()) {
               // Both lists grow by one per row, so the same position in Flds and RefFlds is a
               // column and the column it refers to.
               ctr->Flds.Add(pairs->FieldByName("COL1").AsString());
               ctr->RefFlds.Add(pairs->FieldByName("COL2").AsString());
             }
             pairs->Close();
             FileKey(std::move(ctr));
             return nullptr;
           });
}

// Takes the key over and passes it on to the model. The log line has to be written before AddObj,
// as aKey is empty once it has been moved.
void TDB2DBExtract::FileKey(std::unique_ptr<TCtrData> aKey) {
  // A key the server named keeps the name apart; the full log shows the key's definition.
  aKey->CheckSysName();
  if (ShowFullLog) DoLogNextLine(std::string(reader_text::kFullLogPrefix) + aKey->Def());
  AddObj(std::move(aKey));
}

void TDB2DBExtract::ParseStoredTexts(TCustomParser& aParser) {
  // Of the catalogue's objects only views and triggers keep their CREATE text.
  for (TModelList list : {TModelList::mlViw, TModelList::mlTrg}) {
    // A kind whose step was gated out has an empty list here, because the frame empties the model
    // before the read, so nothing is parsed for it.
    for (TDbObj* obj : *Model().List(list)) {
      aParser.ParseObjTxt(obj);
      DoProcessMessages();
    }
  }
}

}  // namespace qln
