// CREATE TABLE with its columns, data types and constraints, and ALTER TABLE.
#include <algorithm>
#include <string>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/list_lookup.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/mssql/mssql_parser.h"
#include "parsers/mssql/mssql_parser_texts.h"
#include "parsers/mssql/mssql_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace tsql_sy;
using enum TDBFieldType;
using enum TConstraintType;
using enum TDbObject;

// Pairs a type keyword with the field type it stands for. ReadTypeWord scans the table below from
// the top, so synonyms are simply rows that share a type, as INT and INTEGER do. DOUBLE, CURSOR
// and TABLE have no row because they arrive as symbols of their own.
struct TTypeWord {
  std::string_view Word;
  TDBFieldType Type;
};

// The type words of SQL Server; any letter case.
constexpr TTypeWord kTypeWords[] = {
    {"INT", iftInteger},
    {"INTEGER", iftInteger},
    {"BIGINT", iftBigInt},
    {"SMALLINT", iftSmallInt},
    {"TINYINT", iftTinyInt},
    {"BIT", iftBit},
    {"DECIMAL", iftDecimal},
    {"DEC", iftDecimal},
    {"NUMERIC", iftNumeric},
    {"MONEY", iftMoney},
    {"SMALLMONEY", iftSmallMoney},
    {"FLOAT", iftFloat},
    {"REAL", iftReal},
    {"DATE", iftDate},
    {"DATETIME", iftDateTime},
    {"SMALLDATETIME", iftSmallDateTime},
    {"XML", iftXml},
    {"CHAR", iftChar},
    {"CHARACTER", iftChar},
    {"VARCHAR", iftVarchar},
    {"TEXT", iftText},
    {"NCHAR", iftNChar},
    {"NCHARACTER", iftNChar},
    {"NVARCHAR", iftNVarChar},
    {"NTEXT", iftNText},
    {"BINARY", iftBinary},
    {"VARBINARY", iftVarBinary},
    {"IMAGE", iftImage},
    {"TIMESTAMP", iftTimeStamp},
    {"UNIQUEIDENTIFIER", iftUniqueIdent},
    {"SYSNAME", iftSysName},
    {"SQL_VARIANT", iftSqlVariant},
};

// NUMERIC and DECIMAL without a precision are what the server stores them as.
constexpr int kDefaultNumericPrecision = 18;
// The precision of a FLOAT written without one, and the one given to each FLOAT above the REAL
// limit, so FLOAT, FLOAT(30) and DOUBLE PRECISION all end up alike.
constexpr int kFloatPrecision = 53;
// The last precision that still means REAL: FLOAT(24) becomes iftReal with precision 0, FLOAT(25)
// stays iftFloat and gets 53.
constexpr int kRealPrecisionLimit = 24;

// A default value in the parentheses the server keeps it in.
std::string Parenthesized(const std::string& value) {
  // Only the first character decides: 0 becomes (0), while (0) is returned as it is.
  return value.starts_with("(") ? value : "(" + value + ")";
}

}  // namespace

// ---- Helpers

TMSSQLParser::TTableRef TMSSQLParser::TableRefOf(TTblData& aTable) const {
  // Carrying the pointer beside the names lets FindTableColumn reach a table that is still being
  // built and cannot be looked up in the model yet.
  return {&aTable, aTable.Schema(), aTable.ObjName()};
}

// The constraint is tied to its table by name and schema, not by pointer, so it can be made for a
// table the model lacks. Type, columns and body are left to the caller.
std::unique_ptr<TCtrData> TMSSQLParser::NewConstraint(const TTableRef& aTable) {
  auto constraint = std::make_unique<TCtrData>(Objs);
  constraint->SetTblName(aTable.Name);
  constraint->SetSchema(aTable.Schema);
  return constraint;
}

// While a CREATE TABLE that registers is being read, objects wait in its list, because they may
// only be added once the table itself has been accepted. At other times, as in ALTER TABLE ADD,
// they go to the model at once. Ownership passes on in both cases.
void TMSSQLParser::FileObject(std::unique_ptr<TDbObj> aObj) {
  if (held_objects_ != nullptr)
    held_objects_->push_back(std::move(aObj));
  else
    AddObj(std::move(aObj));
}

// The pointer in the reference wins; the model is searched by schema and name only when there is
// none. Null means that the table or the column was not found, and callers must test for it.
TFldData* TMSSQLParser::FindTableColumn(const TTableRef& aTable, std::string_view aColumn) const {
  const TDbObj* table = aTable.Table;
  if (table == nullptr && Objs != nullptr) table = Objs->GetTable(JoinSchemaName(aTable.Schema, aTable.Name));
  return table != nullptr ? dynamic_cast<TFldData*>(table->FindField(aColumn)) : nullptr;
}

void TMSSQLParser::MakeKeyColumnsNotNull(const TCtrData& aKey, const TTableRef& aTable) {
  // A primary key's columns are NOT NULL on the server; a unique key's keep
  // their nullability.
  if (aKey.ctType() != ctPKey) return;
  // Columns that are not found are passed over. That happens when a table writes PRIMARY KEY (a)
  // before the column a, which is why ParseCreateTable calls this again for the held keys once the
  // whole list has been read.
  for (const TKeyColumn& c : aKey.Flds)
    if (TFldData* column = FindTableColumn(aTable, c.Name)) column->Nullable = false;
}

// ---- CREATE TABLE

void TMSSQLParser::ParseCreateTable(TTblData* aTable) {
  // The caller may come with TABLE still current or with the symbol after it.
  if (Sy == kTable) NextSymbol();
  // Owns the table only when this method makes it. It stays null when the caller passes a table to
  // fill, and later tests of made tell the two cases apart.
  std::unique_ptr<TTblData> made;
  TTblData* table = aTable;
  if (table == nullptr) {
    made = std::make_unique<TTblData>(Objs);
    table = made.get();
  }
  // A table given to fill may start straight at its column list and then keeps the name it has; a
  // new table must be named.
  if (aTable == nullptr || Sy != kSyLParen) {
    ReadObjectName(dboTable);
    table->SetOwnUser(IdentUsrName);
    table->SetSchema(OwnerSchema());
    table->SetObjName(IdentObjName);
    // #name is the connection's own table and never part of the schema;
    // ##name is global and is.
    table->LocalTemporary = IdentObjName.size() >= 2 && IdentObjName[0] == '#' && IdentObjName[1] != '#';
  }
  // A table given to fill (a routine's table result) registers nothing.
  const bool registering = made != nullptr && !table->LocalTemporary;
  // Both parser fields are saved here and put back after the list, so a table read in the middle
  // of another statement leaves the outer holding list and column table as they were.
  std::vector<std::unique_ptr<TDbObj>> held;
  std::vector<std::unique_ptr<TDbObj>>* outer_held = held_objects_;
  const TTableRef outer_table = column_table_;
  held_objects_ = registering ? &held : nullptr;
  // Has to come after the name and schema are set, since constraints and defaults of the columns
  // take their table from this reference.
  column_table_ = TableRefOf(*table);
  if (Check(kSyLParen)) {
    NextSymbol();
    ParseTableElements(*table, registering);
    CheckNext(kSyRParen);
  }
  held_objects_ = outer_held;
  column_table_ = outer_table;
  // A key read before its columns makes them NOT NULL now.
  for (const auto& obj : held)
    if (const auto* key = dynamic_cast<const TCtrData*>(obj.get()))
      MakeKeyColumnsNotNull(*key, TableRefOf(*table));

  // The lock scheme is checked for a known word and then dropped; the table keeps no record of it.
  // An ON and a quoted name after it are stepped over too.
  if (IsIdent("LOCK")) {
    NextSymbol();
    if (IsIdent("DATAROWS") || IsIdent("DATAPAGES") || IsIdent("ALLPAGES"))
      NextSymbol();
    else
      ErrMsg(tsql_text::kMustBeLockScheme);
    if (Sy == kOn) NextSymbol();
    if (Sy == kSyString) NextSymbol();
  }
  ReadFileGroup(table->FileGroup);
  if (Sy == kWith) {
    // DATA_COMPRESSION, MEMORY_OPTIMIZED, SYSTEM_VERSIONING, ...
    WarnHere(std::string(tsql_text::kNotHeld) + std::string(tsql_text::kTableOptions) + table->ObjName());
    NextSymbol();
    if (Sy == kSyLParen) SkipParenthesized();
  }

  // The statement's result is set before the return below, so it is reported for a #name table and
  // for a table given to fill as well.
  stObjName = table->ObjName();
  stDbObj = dboTable;
  stDbOper = TDbOperation::odbCreate;
  DoLogNextLine(std::string(tsql_text::kLogTable) + table->ObjName());
  // A local temporary table is destroyed on this return, as made still owns it; a table given to
  // fill stays with the caller. The held list is empty in both cases because held_objects_ was
  // null while the elements were read.
  if (made == nullptr || !registering) return;
  // The keys and indexes of a table the reader refuses are refused with it.
  if (AddObj(std::move(made)) == nullptr) return;
  // The table goes in first, then its constraints and indexes in the order they were written.
  for (auto& obj : held) AddObj(std::move(obj));
}

// Reads elements separated by commas and stops at the first symbol that cannot start one, leaving
// it current. The caller's check for the closing parenthesis then judges it, so a comma right
// before that parenthesis passes.
void TMSSQLParser::ParseTableElements(TTblData& aTable, bool aRegister) {
  const TTableRef table = TableRefOf(aTable);
  for (;;) {
    switch (Sy) {
      case kSyIdent: ParseColumnDef(&aTable, aRegister); break;
      // No column is passed, since a constraint at table level names its columns in a list of its
      // own.
      case kConstraint: ParseNamedConstraint(aRegister, nullptr, false, false, nullptr, table); break;
      case kPrimary:
      case kUnique:
      case kForeign:
      case kCheck: ParseConstraint(aRegister, NewConstraint(table), table); break;
      case kIndex: ParseInlineIndex(aTable, aRegister); break;
      default: return;
    }
    if (Sy != kSyComma) return;
    NextSymbol();
  }
}

// ---- Columns

void TMSSQLParser::ParseColumnDef(TTblData* aTable, bool aRegister) {
  // The column is read in full even when aTable is null, because the symbols have to be consumed
  // for the parser to go on behind it. It is then destroyed with made at the end of the method.
  auto made = std::make_unique<TFldData>(Objs);
  if (aTable != nullptr) {
    made->OwnName = aTable->ObjName();
    made->OwnObj = aTable;
  } else {
    made->OwnName = column_table_.Name;
  }
  made->SetObjName(FoldName(Ident));
  NextSymbol();
  TFldData* column = made.get();
  if (aTable != nullptr) {
    // The table owns the column from here on, and the returned pointer replaces the old one.
    // Adding it before its options are read matters: an inline PRIMARY KEY looks its column up in
    // the table to make it NOT NULL.
    column = aTable->AddFld(std::move(made));
    // Positions count from zero: the first column is added, the count is 1, and its position
    // becomes 0.
    column->Position = aTable->FldCount() - 1;
  }
  // A column written "timestamp" alone takes its name from its type;
  // "timestamp datetime" is named TIMESTAMP and typed by the word after it.
  if (SameTextAscii(column->ObjName(), "TIMESTAMP") && Sy != kSyIdent && Sy != kAs) {
    column->FieldType = iftTimeStamp;
    ParseColumnOptions(*column, aRegister);
    return;
  }
  if (Sy == kAs) {
    NextSymbol();
    // For "total AS a * b PERSISTED" the expression becomes the column's body and no type is set.
    // PERSISTED has no symbol of its own and is recognized as an identifier.
    column->Body = ReadSimpleExprText();
    if (IsIdent("PERSISTED")) {
      column->Persisted = true;
      NextSymbol();
    }
    ParseColumnOptions(*column, aRegister);
    return;
  }
  ParseDataType(*column, aRegister, true);
}

// Looks at the current symbol without moving past it. iftUnknown is not yet an error:
// ParseDataType goes on to try the types held by name and then user types.
TDBFieldType TMSSQLParser::ReadTypeWord() {
  switch (Sy) {
    case kDouble: return iftDouble;
    case kCursor: return iftCursor;
    case kTable: return iftTable;
    case kSyIdent:
      for (const TTypeWord& w : kTypeWords)
        if (SameTextAscii(Ident, w.Word)) return w.Type;
      return iftUnknown;
    default: return iftUnknown;
  }
}

// False leaves the column and the current symbol untouched, so ParseDataType can still read the
// word as a user type. True means that the type and its optional number have been consumed and a
// warning given.
bool TMSSQLParser::ReadTypeByName(TFldData& aColumn) {
  const std::string word = AsciiUpper(Ident);
  bool known = false;
  for (std::string_view name : tsql_text::kTypesByName) known = known || word == name;
  if (!known) return false;
  aColumn.FieldType = iftDomain;
  aColumn.DomainName = word;
  // The empty schema marks the difference from a user type, for which ParseDataType fills in the
  // default owner when the script writes none.
  aColumn.SetDomainSchema({});
  NextSymbol();
  if (Sy == kSyLParen) {
    NextSymbol();
    // The number in parentheses is checked for its form but not stored.
    CheckNext(kSyInteger);
    CheckNext(kSyRParen);
  }
  // The warning names the column as table.column, or by its bare name where the field has no
  // owner, as with the data field of a user type.
  std::string owner = aColumn.OwnName.empty() ? std::string() : aColumn.OwnName + ".";
  WarnHere(std::string(tsql_text::kTypeByName) + word + std::string(tsql_text::kOfColumn) + owner +
           aColumn.ObjName() + std::string(tsql_text::kTypeByNameEnd));
  return true;
}

// VARCHAR gives 1 and VARBINARY 0 when no length is written, VARCHAR(20) gives 20 and VARCHAR(MAX)
// gives -1. Code that reads CharLength must therefore expect a negative value. A word that is
// neither a number nor MAX is reported and passed, so the closing parenthesis can still be
// checked.
void TMSSQLParser::ReadCharLength(TFldData& aColumn, bool aDefaultOne) {
  if (Sy != kSyLParen) {
    aColumn.CharLength = aDefaultOne ? 1 : 0;
    return;
  }
  NextSymbol();
  if (Sy == kSyInteger) {
    aColumn.CharLength = IntVal;
    NextSymbol();
  } else if (IsIdent("MAX")) {
    aColumn.CharLength = -1;
    NextSymbol();
  } else {
    ErrMsg(tsql_text::kUnknownDataLength);
    NextSymbol();
  }
  CheckNext(kSyRParen);
}

void TMSSQLParser::ReadXmlSchemaClause(TFldData& aColumn) {
  if (Sy != kSyLParen) return;
  NextSymbol();
  // The clause is put together anew rather than copied from the script, so the letter case of
  // CONTENT or DOCUMENT and the blanks between the words make no difference to the stored body.
  std::string body = "(";
  if (IsIdent("CONTENT") || IsIdent("DOCUMENT")) {
    body += AsciiUpper(Ident) + " ";
    NextSymbol();
  }
  ReadObjectName(dboDomain);
  // ReadObjectName leaves its result in IdentUsrName and IdentObjName; they must be used before
  // another name is read.
  body += QuoteIdent(IdentUsrName) + "." + QuoteIdent(IdentObjName) + ")";
  CheckNext(kSyRParen);
  aColumn.SetXmlBody(body);
}

// Tries a type keyword first, then the types held by name, then takes the word as a user type. The
// size follows, and ParseColumnOptions reads the rest, so callers get nullability, collation and
// constraints from the same call. ParseColumnDef alone allows a computed column here; ALTER COLUMN
// and the readers of user types pass false.
void TMSSQLParser::ParseDataType(TFldData& aColumn, bool aRegister, bool aAllowComputed) {
  const TDBFieldType type = ReadTypeWord();
  if (type == iftUnknown) {
    if (Sy != kSyIdent) {
      // The offending symbol is consumed so that the parser moves on; the column keeps no type and
      // its options are not read.
      ErrMsg(std::string(tsql_text::kUnknownDataType) + SyResWord);
      NextSymbol();
      return;
    }
    if (ReadTypeByName(aColumn)) return ParseColumnOptions(aColumn, aRegister);
    // A user type: [schema.]name, the schema "dbo" when none is written.
    aColumn.FieldType = iftDomain;
    // The first word is taken for the type's name until a dot shows that it was the schema.
    aColumn.DomainName = FoldName(Ident);
    aColumn.SetDomainSchema(FoldName(Traits().DefaultOwner));
    NextSymbol();
    if (Sy == kSyDot) {
      NextSymbol();
      // For "app.code" the name held so far, app, moves to the schema before code takes its place;
      // the order of these two assignments matters.
      aColumn.SetDomainSchema(aColumn.DomainName);
      aColumn.DomainName = Sy == kSyIdent ? FoldName(Ident) : std::string();
      CheckNext(kSyIdent);
    }
  } else {
    NextSymbol();
    aColumn.FieldType = type;
  }
  if (aAllowComputed && Sy == kAs) {
    NextSymbol();
    // With "c int AS a + b" the type already read is taken back, so the column ends up computed in
    // the same form as one written without a type.
    aColumn.FieldType = iftUnknown;
    aColumn.DomainName.clear();
    aColumn.SetDomainSchema({});
    aColumn.Body = ReadSimpleExprText();
    if (IsIdent("PERSISTED")) {
      aColumn.Persisted = true;
      NextSymbol();
    }
    return ParseColumnOptions(aColumn, aRegister);
  }
  switch (aColumn.FieldType) {
    case iftChar:
    case iftNChar:
      // VARYING stands before the length, so it has to be consumed first: CHAR VARYING(20) becomes
      // VARCHAR with length 20.
      if (Sy == kVarying) {
        aColumn.FieldType = aColumn.FieldType == iftChar ? iftVarchar : iftNVarChar;
        NextSymbol();
      }
      ReadCharLength(aColumn, true);
      break;
    case iftVarchar:
    case iftNVarChar: ReadCharLength(aColumn, true); break;
    case iftBinary:
    case iftVarBinary: ReadCharLength(aColumn, false); break;
    case iftDouble:
      if (Sy == kPrecision) NextSymbol();
      aColumn.FieldType = iftFloat;
      aColumn.Precision = kFloatPrecision;
      aColumn.Scale = 0;
      break;
    case iftCursor:
      if (Sy == kVarying) {
        aColumn.FieldType = iftCursorVarying;
        NextSymbol();
      }
      break;
    case iftFloat:
    case iftNumeric:
    case iftDecimal: {
      // DECIMAL alone gives precision 18 and scale 0, DECIMAL(10) gives 10 and 0, DECIMAL(10,2)
      // gives 10 and 2. Something other than a number is stepped over and leaves the starting
      // value in place.
      int precision = aColumn.FieldType == iftFloat ? kFloatPrecision : kDefaultNumericPrecision;
      int scale = 0;
      if (Sy == kSyLParen) {
        NextSymbol();
        if (Check(kSyInteger)) precision = IntVal;
        NextSymbol();
        if (Sy == kSyComma) {
          NextSymbol();
          if (Check(kSyInteger)) scale = IntVal;
          NextSymbol();
        }
        CheckNext(kSyRParen);
      }
      aColumn.Precision = precision;
      aColumn.Scale = scale;
      // FLOAT(1) to FLOAT(24) is the server's REAL, FLOAT(25) to FLOAT(53) its FLOAT.
      if (aColumn.FieldType == iftFloat) {
        if (precision <= kRealPrecisionLimit) {
          aColumn.FieldType = iftReal;
          aColumn.Precision = 0;
        } else {
          aColumn.Precision = kFloatPrecision;
        }
      }
      break;
    }
    case iftXml: ReadXmlSchemaClause(aColumn); break;
    default: break;
  }
  ParseColumnOptions(aColumn, aRegister);
}

void TMSSQLParser::ReadIdentity(TFldData& aColumn) {
  // Seed and increment start at 1, so a bare IDENTITY is complete without parentheses, and a
  // number that cannot be read keeps its 1. The column becomes NOT NULL at the same time.
  aColumn.Identity = true;
  aColumn.Nullable = false;
  aColumn.SetIdentitySeed(1);
  aColumn.SetIdentityIncrement(1);
  NextSymbol();
  if (Sy != kSyLParen) return;
  NextSymbol();
  // The return value tells only whether a number was read; the number itself is in IntVal and must
  // be taken before the next symbol.
  if (!ReadSignedInteger(*this).empty()) aColumn.SetIdentitySeed(IntVal);
  NextSymbol();
  CheckNext(kSyComma);
  if (!ReadSignedInteger(*this).empty()) aColumn.SetIdentityIncrement(IntVal);
  NextSymbol();
  CheckNext(kSyRParen);
  // IDENTITY(0,0) is no sequence at all: the server's default takes its place.
  if (aColumn.IdentitySeed() == 0 && aColumn.IdentityIncrement() == 0) {
    aColumn.SetIdentitySeed(1);
    aColumn.SetIdentityIncrement(1);
  }
}

// Used for a default on a column and for one written as a constraint alike, so both reach
// Parenthesized in the same form.
std::string TMSSQLParser::ReadDefaultExpr() {
  return StripDoubleParens(ReadSimpleExprText());
}

void TMSSQLParser::ParseColumnDefault(TFldData& aColumn, bool aRegister) {
  const std::string value = ReadDefaultExpr();
  // An expression that yields no text creates no constraint and leaves the column's default as it
  // was.
  if (value.empty()) return;
  if (!aRegister) {
    // A table that is no part of the schema keeps its default with the
    // column: a constraint would alter a table the script lacks.
    aColumn.SetDefValue(value);
    return;
  }
  // The column carries no reference to its table here, so the table comes from column_table_,
  // which ParseCreateTable and ParseAlterTable set before any column is read.
  auto constraint = NewConstraint(column_table_);
  constraint->SetctType(ctDefault);
  // The column is the constraint's only entry, and DropColumn depends on that to find the default
  // belonging to a column.
  constraint->Flds.Add(aColumn.ObjName());
  constraint->Body = Parenthesized(value);
  // The default now lives in the constraint; clearing it on the column keeps it from being held
  // twice.
  aColumn.SetDefValue({});
  FileObject(std::move(constraint));
}

// Takes options in any order and any number until a symbol it does not know, which stays current
// for the caller, such as the comma or parenthesis after a column. Where options contradict each
// other, the later one wins.
void TMSSQLParser::ParseColumnOptions(TFldData& aColumn, bool aRegister) {
  for (;;) {
    switch (Sy) {
      case kDefault:
        NextSymbol();
        ParseColumnDefault(aColumn, aRegister);
        break;
      case kConstraint:
        ParseNamedConstraint(aRegister, nullptr, false, false, &aColumn, column_table_);
        break;
      case kPrimary:
      case kForeign:
      case kUnique:
      case kReferences:
      case kCheck: {
        auto constraint = NewConstraint(column_table_);
        // An inline constraint such as "a int PRIMARY KEY" writes no column list, so its column is
        // entered beforehand.
        constraint->Flds.Add(aColumn.ObjName());
        ParseConstraint(aRegister, std::move(constraint), column_table_);
        break;
      }
      case kNot:
        // NOT opens either NOT FOR REPLICATION or NOT NULL; the symbol after it decides.
        NextSymbol();
        if (Sy == kFor) {
          NextSymbol();
          CheckNext(kReplication);
          aColumn.NotForReplication = true;
        } else {
          CheckNext(kNull);
          aColumn.Nullable = false;
        }
        break;
      case kNull:
        aColumn.Nullable = true;
        NextSymbol();
        break;
      case kIdentity: ReadIdentity(aColumn); break;
      case kRowGuidCol:
        aColumn.RowGuidCol = true;
        NextSymbol();
        break;
      case kCollate: {
        NextSymbol();
        // The name is taken before CheckNext, which moves to the next symbol and replaces Ident.
        const std::string collation = Sy == kSyIdent ? AsciiUpper(Ident) : std::string();
        CheckNext(kSyIdent);
        // The database's own collation is what the column has without one.
        aColumn.Collation = SameTextAscii(collation, ServerCollation()) ? std::string() : collation;
        break;
      }
      default: return;
    }
  }
}

// ---- Constraints

void TMSSQLParser::ParseNamedConstraint(bool aRegister, std::unique_ptr<TCtrData> aConstraint,
                                        bool aWithNoCheck, bool aWithCheck, TFldData* aColumn,
                                        const TTableRef& aTable) {
  // Steps over CONSTRAINT, reads the name and leaves the rest to ParseConstraint. A constraint
  // handed in is used in place of a new one, which is why the table and schema are set again
  // below.
  NextSymbol();
  std::unique_ptr<TCtrData> constraint =
      aConstraint != nullptr ? std::move(aConstraint) : NewConstraint(aTable);
  constraint->WithCheck = aWithCheck;
  constraint->WithNoCheck = aWithNoCheck;
  constraint->SetTblName(aTable.Name);
  constraint->SetSchema(aTable.Schema);
  // For a constraint on a column, the column is entered before ParseConstraint runs, as no list
  // need follow.
  if (aColumn != nullptr) constraint->Flds.Add(aColumn->ObjName());
  ReadObjectName(dboConstraint);
  constraint->SetObjName(IdentObjName);
  ParseConstraint(aRegister, std::move(constraint), aTable);
}

// Entered on the symbol after ON UPDATE or ON DELETE and left on the symbol after the action.
TUDAction TMSSQLParser::ReadFkAction() {
  if (Sy == kCascade) {
    NextSymbol();
    return TUDAction::udaCascade;
  }
  if (IsIdent("NO")) {
    NextSymbol();
    MustBe("ACTION");
    NextSymbol();
    return TUDAction::udaNoAction;
  }
  if (Sy == kSet) {
    NextSymbol();
    if (Sy == kNull) {
      NextSymbol();
      return TUDAction::udaNull;
    }
    if (Sy == kDefault) {
      NextSymbol();
      return TUDAction::udaDefault;
    }
  }
  // Reached also by SET with neither NULL nor DEFAULT after it. One symbol is consumed and NO
  // ACTION stands in, so the rest of the constraint can still be read.
  ErrMsg(tsql_text::kUnknownFkAction);
  NextSymbol();
  return TUDAction::udaNoAction;
}

// Looks ahead in the raw text and leaves the current symbol alone, so ParseConstraint can tell
// "CHECK (" from "CHECK NOT FOR REPLICATION (" while CHECK is still current. Blanks, tabs and line
// breaks are skipped; the end of the text counts as no parenthesis.
bool TMSSQLParser::ParenthesisFollows() const {
  const TScriptTextView text = Text();
  for (std::size_t i = static_cast<std::size_t>(ix - 2); i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') continue;
    return c == u'(';
  }
  return false;
}

void TMSSQLParser::ParseConstraint(bool aRegister, std::unique_ptr<TCtrData> aConstraint,
                                   const TTableRef& aTable) {
  // This reference is valid only until aConstraint is moved away on the last line, so nothing may
  // use it after that.
  TCtrData& c = *aConstraint;
  switch (Sy) {
    case kDefault:
      c.SetctType(ctDefault);
      NextSymbol();
      c.Body = Parenthesized(ReadDefaultExpr());
      if (Sy == kFor) {
        NextSymbol();
        std::string column;
        bool bracketed = false;
        ReadColumnName(column, bracketed);
        // The form at table level names its column after FOR. A default on a column has the column
        // already and needs no FOR.
        c.Flds.Add(column);
      }
      if (Sy == kWith) {
        // WITH VALUES is accepted and leaves no trace in the constraint.
        NextSymbol();
        MustBe("VALUES");
        NextSymbol();
      }
      break;
    case kPrimary:
      NextSymbol();
      CheckNext(kKey);
      c.SetctType(ctPKey);
      // A primary key is clustered and a unique key is not unless the script says otherwise;
      // CLUSTERED or NONCLUSTERED further down overrides this starting value.
      c.Clustered = true;
      break;
    case kForeign:
      NextSymbol();
      CheckNext(kKey);
      c.SetctType(ctFKey);
      break;
    case kUnique:
      NextSymbol();
      c.SetctType(ctUnique);
      c.Clustered = false;
      break;
    // An inline foreign key begins at REFERENCES. The symbol is not consumed, because the part
    // shared with FOREIGN KEY expects it below.
    case kReferences: c.SetctType(ctFKey); break;
    case kCheck: {
      c.SetctType(ctCheck);
      if (!ParenthesisFollows()) {
        NextSymbol();
        if (Sy == kNot) {
          NextSymbol();
          CheckNext(kFor);
          // Check, unlike CheckNext, leaves REPLICATION current. In the plain form CHECK is
          // current at this point, so ReadExpression starts right before the opening parenthesis
          // in both.
          Check(kReplication);
          c.NotForReplication = true;
        }
      }
      // The body as written, parentheses and all; the symbol after it follows.
      std::string body;
      ReadExpression(body);
      c.Body = StripDoubleParens(body);
      NextSymbol();
      break;
    }
    // The constraint is destroyed on this return and nothing is filed; the symbol stays for the
    // caller.
    default: ErrMsg(tsql_text::kUnknownConstraintDecl); return;
  }
  if (Sy == kClustered) {
    c.Clustered = true;
    NextSymbol();
  } else if (Sy == kNonclustered) {
    c.Clustered = false;
    NextSymbol();
  }
  // Without a list the columns entered by the caller stand, as for an inline key.
  if (Sy == kSyLParen) ReadColumnList(&c.Flds);
  if (c.ctType() == ctPKey) MakeKeyColumnsNotNull(c, aTable);
  if (c.ctType() == ctFKey) {
    if (Check(kReferences)) {
      NextSymbol();
      ReadObjectName(dboTable);
      c.SetRefTblName(IdentObjName);
      // A referenced table without a schema is taken to be in the constraint's own: a key on
      // sales.orders that references customers points to sales.customers.
      c.SetRefSchema(OwnerSchema().empty() ? c.Schema() : OwnerSchema());
      if (Sy == kSyLParen) ReadColumnList(&c.RefFlds);
      CompleteReferences(c);
    }
    // The actions may come in either order, or not at all. ON with a quoted name is no action and
    // is stepped over; anything else is reported and ends the loop.
    while (Sy == kOn) {
      NextSymbol();
      if (Sy == kUpdate) {
        NextSymbol();
        c.OnUpdate = ReadFkAction();
      } else if (Sy == kDelete) {
        NextSymbol();
        c.OnDelete = ReadFkAction();
      } else if (Sy == kSyString) {
        NextSymbol();
      } else {
        ErrMsg(tsql_text::kMustBeUpdateDelete);
        NextSymbol();
        break;
      }
    }
    if (Sy == kNot) {
      NextSymbol();
      CheckNext(kFor);
      CheckNext(kReplication);
      c.NotForReplication = true;
    }
  }
  if (Sy == kWith) {
    NextSymbol();
    ParseIndexOptions(c.IndexOptions);
    // The fill factor is kept both in the options and on the constraint, and the two have to
    // agree.
    c.FillFactor = c.IndexOptions.FillFactor;
  }
  ReadFileGroup(c.FileGroup);
  // The name is checked before logging and filing, so both use the name as the check leaves it.
  CheckConstraintSysName(c);
  DoLogNextLine(std::string(tsql_text::kLogConstraint) + c.ObjName());
  if (aRegister) FileObject(std::move(aConstraint));
}

void TMSSQLParser::CheckConstraintSysName(TCtrData& aConstraint) {
  aConstraint.MSSQLCheckSysName();
}

// ---- ALTER TABLE

void TMSSQLParser::ParseAlterTable() {
  NextSymbol();
  ReadObjectName(dboTable);
  // The pointer stays null for a table the model lacks. The statement is read to its end all the
  // same, with the names standing in for the table.
  TTableRef table{nullptr, OwnerSchema(), IdentObjName};
  if (Objs != nullptr)
    table.Table = dynamic_cast<TTblData*>(Objs->GetTable(JoinSchemaName(table.Schema, table.Name)));
  const TTableRef outer_table = column_table_;
  // The column and constraint readers take their table from this field. Each branch below ends in
  // break, not return, so that the old value is put back at the end.
  column_table_ = table;
  switch (Sy) {
    case kAdd:
      NextSymbol();
      ParseAlterTableAdd(table, false, false);
      break;
    case kAlter:
      NextSymbol();
      CheckNext(kColumn);
      ParseAlterColumn(table);
      break;
    case kDrop:
      NextSymbol();
      ParseAlterTableDrop(table);
      break;
    case kWith: {
      NextSymbol();
      const bool check = Sy == kCheck, nocheck = Sy == kNoCheck;
      if (!check && !nocheck) ErrMsg(tsql_text::kMustBeCheckNoCheck);
      NextSymbol();
      // ADD is optional to the reader here, and both flags stay false when neither CHECK nor
      // NOCHECK was found.
      if (Sy == kAdd) NextSymbol();
      ParseAlterTableAdd(table, check, nocheck);
      break;
    }
    case kCheck:
    case kNoCheck:
      // Switching constraints on or off, for ALL or for a list of names, is read through but
      // changes nothing in the model.
      NextSymbol();
      CheckNext(kConstraint);
      if (Sy == kAll) {
        NextSymbol();
        break;
      }
      if (Sy != kSyIdent) {
        ErrMsg(tsql_text::kMustBeAllIdent);
        break;
      }
      NextSymbol();
      while (Sy == kSyComma) {
        NextSymbol();
        CheckNext(kSyIdent);
      }
      break;
    case kSet:
      // SET (LOCK_ESCALATION = ...): a storage setting.
      WarnHere(std::string(tsql_text::kNotHeld) + std::string(tsql_text::kTableOptions) + table.Name);
      NextSymbol();
      if (Sy == kSyLParen) SkipParenthesized();
      break;
    default: ParseAlterTableOther(table); break;
  }
  column_table_ = outer_table;
}

void TMSSQLParser::ParseAlterTableOther(const TTableRef& /*aTable*/) {
  // Triggers named here are checked for their form only; their state in the model is left alone.
  if (IsIdent("ENABLE") || IsIdent("DISABLE")) {
    NextSymbol();
    CheckNext(kTrigger);
    if (Sy == kAll) {
      NextSymbol();
      return;
    }
    CheckNext(kSyIdent);
    while (Sy == kSyComma) {
      NextSymbol();
      CheckNext(kSyIdent);
    }
    return;
  }
  ErrMsg(tsql_text::kUnknownAlterTable);
  NextSymbol();
}

// One loop takes columns and constraints in any mix, as in "ADD a int, CONSTRAINT c CHECK (a >
// 0)". After WITH CHECK or WITH NOCHECK only constraints are accepted, and a column ends the
// statement with an error.
void TMSSQLParser::ParseAlterTableAdd(const TTableRef& aTable, bool aWithCheck, bool aWithNoCheck) {
  const bool constraints_only = aWithCheck || aWithNoCheck;
  for (;;) {
    switch (Sy) {
      case kSyLess:
        // A template's placeholder: the statement is a skeleton, not a change.
        SkipStatement();
        return;
      case kSyIdent:
        if (constraints_only) {
          ErrMsg(tsql_text::kUnknownConstraint);
          SkipStatement();
          return;
        }
        // A column of a table the model lacks belongs to nothing.
        ParseColumnDef(aTable.Table, true);
        break;
      // ParseNamedConstraint takes NoCheck before Check, the reverse of this method's own
      // parameters. Both are bool, so the compiler would not notice a swap.
      case kConstraint: ParseNamedConstraint(true, nullptr, aWithNoCheck, aWithCheck, nullptr, aTable); break;
      case kDefault:
      case kPrimary:
      case kForeign:
      case kUnique:
      case kCheck: {
        auto constraint = NewConstraint(aTable);
        constraint->WithCheck = aWithCheck;
        constraint->WithNoCheck = aWithNoCheck;
        ParseConstraint(true, std::move(constraint), aTable);
        break;
      }
      default:
        ErrMsg(constraints_only ? tsql_text::kUnknownConstraint : tsql_text::kUnknownAlterTable);
        SkipStatement();
        return;
    }
    if (Sy != kSyComma) return;
    NextSymbol();
  }
}

void TMSSQLParser::ParseAlterColumn(const TTableRef& aTable) {
  std::string name;
  bool bracketed = false;
  ReadColumnName(name, bracketed);
  TFldData* column = FindTableColumn(aTable, name);
  if (Sy == kAdd || Sy == kDrop) {
    // ALTER COLUMN c ADD | DROP ROWGUIDCOL, PERSISTED, NOT FOR REPLICATION, ...
    const bool add = Sy == kAdd;
    NextSymbol();
    if (Sy == kRowGuidCol) {
      if (column != nullptr) column->RowGuidCol = add;
    } else if (IsIdent("PERSISTED")) {
      if (column != nullptr) column->Persisted = add;
    } else if (Sy == kNot) {
      NextSymbol();
      CheckNext(kFor);
      Check(kReplication);
      if (column != nullptr) column->NotForReplication = add;
    }
    // Consumes the property's last word, which the branches above leave current; a property not
    // handled there is passed over the same way.
    NextSymbol();
    return;
  }
  // The new type is read into a field of its own, which works even when the column is missing and
  // keeps identity, position and default of the real column out of reach. With aRegister false,
  // constraints read along the way are not filed.
  TFldData scratch(Objs);
  scratch.OwnName = aTable.Name;
  scratch.SetObjName(name);
  ParseDataType(scratch, false, false);
  if (column == nullptr) return;
  // The new type, with its nullability and collation: what ALTER COLUMN
  // leaves unwritten is the server's default, not the old value.
  column->FieldType = scratch.FieldType;
  column->CharLength = scratch.CharLength;
  column->FieldLength = scratch.FieldLength;
  column->Precision = scratch.Precision;
  column->Scale = scratch.Scale;
  column->DomainName = scratch.DomainName;
  column->SetDomainSchema(scratch.DomainSchema());
  column->SetXmlBody(scratch.XmlBody());
  column->Collation = scratch.Collation;
  column->Nullable = scratch.Nullable;
}

void TMSSQLParser::ParseAlterTableDrop(const TTableRef& aTable) {
  // Decides what a name means until COLUMN or CONSTRAINT is written. The choice carries over
  // commas: "DROP COLUMN a, b, CONSTRAINT c" drops the columns a and b and the constraint c.
  bool columns = traits_.BareDropIsColumn;
  for (;;) {
    if (Sy == kColumn) {
      columns = true;
      NextSymbol();
    } else if (Sy == kConstraint) {
      columns = false;
      NextSymbol();
    } else if (Sy != kSyIdent) {
      ErrMsg(tsql_text::kUnknownAlterDrop);
      NextSymbol();
      return;
    }
    // IF EXISTS needs no handling of its own, since dropping a name the model lacks does nothing.
    if (Sy == kIf) {
      NextSymbol();
      CheckNext(kExists);
    }
    std::string name;
    bool bracketed = false;
    ReadColumnName(name, bracketed);
    if (!name.empty()) {
      if (columns)
        DropColumn(aTable, name);
      else
        DropConstraint(aTable, name);
    }
    if (Sy != kSyComma) return;
    NextSymbol();
  }
}

void TMSSQLParser::DropColumn(const TTableRef& aTable, std::string_view aColumn) {
  TTblData* table = aTable.Table;
  if (table == nullptr || Objs == nullptr) return;
  const TFldData* column = table->FindFld(aColumn);
  if (column == nullptr) return;
  // The column's default goes with it.
  std::vector<TDbObj*> defaults;
  for (TDbObj* obj : table_parts_.Constraints.Find(Objs->Ctr, LookupKey(table->Schema(), table->ObjName()))) {
    const auto* c = static_cast<const TCtrData*>(obj);
    // Defaults are collected first and removed after the loop, because removal frees the very
    // objects the loop is walking over.
    if (c->ctType() == ctDefault && c->Flds.Count() == 1 && c->Flds[0].Name == column->ObjName())
      defaults.push_back(obj);
  }
  RemoveObjects(defaults);  // freed: their links leave the other ends
  // The column's links must go while it still exists; the next statement frees it.
  Objs->RemoveDepend(column);
  std::erase_if(table->Flds, [column](const std::unique_ptr<TFldData>& f) { return f.get() == column; });
  // A new column's position comes from the count. With a, b, c at 0, 1, 2 and b dropped, the next
  // column would get 2, the same as c, if the rest kept their old numbers.
  table->RenumberFlds();
}

void TMSSQLParser::RenameTable(TTblData& aTable, const std::string& aNew) {
  // Copies, because the rename changes the table while the old name is still needed to recognize
  // the keys that point to it.
  const std::string schema = aTable.Schema(), old_name = aTable.ObjName();
  // The server refuses a name another object of the schema holds.
  if (Objs->GetTable(JoinSchemaName(schema, aNew)) != nullptr ||
      Objs->GetView(JoinSchemaName(schema, aNew)) != nullptr)
    return;
  const std::string key = LookupKey(schema, old_name);
  // Parts and foreign keys are looked up under the old name, so both lists have to be gathered
  // before anything is renamed.
  const std::vector<TDbObj*> parts = table_parts_.Of(*Objs, key);
  std::vector<TDbObj*> referencing = foreign_keys_to_.Find(Objs->Ctr, AsciiUpper(key));
  // A key by which the table references itself is among its parts already and must not be handled
  // a second time.
  std::erase_if(referencing, [&](const TDbObj* k) { return std::ranges::find(parts, k) != parts.end(); });
  RenameTableWithParts(aTable, aNew, parts, referencing,
                       [&](const TCtrData& aKey) { return SameTextAscii(aKey.RefTblName(), old_name); });
}

// True means that the old name belongs to a constraint, not that it was renamed: it is also
// returned when the new name is taken and nothing changes. False lets ParseRename go on to its
// warning.
bool TMSSQLParser::RenameConstraint(const std::string& aSchema, const std::string& aOld,
                                    const std::string& aNew) {
  const auto named = [&](const std::string& aName) {
    const std::vector<TDbObj*>& found =
        constraints_by_name_.Find(Objs->Ctr, AsciiUpper(LookupKey(aSchema, aName)));
    return found.empty() ? nullptr : found.front();
  };
  TDbObj* key = named(aOld);
  if (key == nullptr) return false;
  const std::string new_key = JoinSchemaName(aSchema, aNew);
  if (named(aNew) != nullptr || Objs->GetTable(new_key) != nullptr || Objs->GetView(new_key) != nullptr ||
      Objs->GetProcedure(new_key) != nullptr)
    return true;
  // A name of the server's form (PK__t__1A2B3C4D) is held as the server's, as the catalogue reader holds it.
  RenameFiled(*key, aNew, [](TDbObj& aKey) { static_cast<TCtrData&>(aKey).MSSQLCheckSysName(); });
  return true;
}

void TMSSQLParser::RenameColumn(TTblData& aTable, const std::string& aOld, const std::string& aNew) {
  TFldData* column = aTable.FindFld(aOld);
  if (column == nullptr || aTable.FindFld(aNew) != nullptr) return;  // the server refuses either
  // Kept as a copy because the column lists below are matched against the old name after this
  // point.
  const std::string old_name = column->ObjName();
  const std::string key = LookupKey(aTable.Schema(), aTable.ObjName());
  for (TDbObj* part : table_parts_.Of(*Objs, key)) {
    if (auto* ctr = dynamic_cast<TCtrData*>(part)) {
      ctr->Flds.RenameIgnoringCase(old_name, aNew);
      // A table may reference itself, and then the column can stand on either side of the key, so
      // both lists are renamed.
      if (ctr->ctType() == ctFKey && SameTextAscii(ctr->RefTblName(), aTable.ObjName()))
        ctr->RefFlds.RenameIgnoringCase(old_name, aNew);
    } else if (auto* index = dynamic_cast<TIdxData*>(part)) {
      index->Flds.RenameIgnoringCase(old_name, aNew);
    }
  }
  // Keys of other tables that point here hold the column in their referenced list.
  for (TDbObj* k : foreign_keys_to_.Find(Objs->Ctr, AsciiUpper(key)))
    static_cast<TCtrData*>(k)->RefFlds.RenameIgnoringCase(old_name, aNew);
  column->SetObjName(aNew);
}

void TMSSQLParser::DropConstraint(const TTableRef& aTable, std::string_view aName) {
  if (Objs == nullptr) return;
  // The names are folded once, and the comparison folds the constraint's side too, so letter case
  // is treated alike on both. The given name may match either the constraint's own name or its
  // SysName.
  const std::string table = FoldName(aTable.Name), schema = FoldName(aTable.Schema), name = FoldName(aName);
  const auto named = [&](const TDbObj* obj) {
    const auto* c = dynamic_cast<const TCtrData*>(obj);
    return c != nullptr && FoldName(c->TblName()) == table && FoldName(c->Schema()) == schema &&
           (FoldName(c->ObjName()) == name || FoldName(c->SysName) == name);
  };
  // The table's own keys first: a script that dropped a key a table walked
  // every key of the model for each. A key filed under the table's name
  // written otherwise is found by the walk, as before.
  TDbObj* found = nullptr;
  if (aTable.Table != nullptr)
    for (TDbObj* obj :
         table_parts_.Constraints.Find(Objs->Ctr, LookupKey(aTable.Table->Schema(), aTable.Table->ObjName())))
      if (named(obj)) {
        found = obj;
        break;
      }
  if (found == nullptr)
    for (TDbObj* obj : Objs->Ctr)
      if (named(obj)) {
        found = obj;
        break;
      }
  if (found != nullptr) RemoveObjects({found});  // freed: its links leave the other ends
}

}  // namespace qln
