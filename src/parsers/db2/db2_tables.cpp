// CREATE TABLE and ALTER TABLE of the DB2 parser: columns, their types and
// attributes, keys and checks of a table or of one column.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/key_columns.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/db2/db2_parser.h"
#include "parsers/db2/db2_parser_texts.h"
#include "parsers/db2/db2_symbols.h"
#include "parsers/framework/script_text.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace db2_sy;
using enum TDbObject;
using enum TDbOperation;
using enum TDBFieldType;
using enum TConstraintType;

// Reads table definitions and changes symbol by symbol and turns them into tables, fields and
// constraints of the model. ParseCreateTable builds a table off to the side, while ParseColumn and
// ParseTableConstraint fill it and a separate constraint list; the table is added first and
// FileConstraints adds the keys after it. ParseAlterTable works on the table found in the model
// and loops over the changes of one statement, going through the same column, type and constraint
// readers. Where the table or column is unknown, scratch objects take the result, so the text is
// still consumed. The readers share the scanner's current symbol: each starts on its clause and
// leaves the first symbol it does not own.
struct TTypeWord {
  std::string_view Word;
  TDBFieldType Type;
};

// The type names as a script writes them. NUMERIC, NUM and DEC name DB2's
// one decimal type, which the catalogue calls DECIMAL; FLOAT is DOUBLE unless
// its precision makes it REAL.
constexpr TTypeWord kTypeWords[] = {
    {"DATE", iftDate},         {"TIME", iftTime},           {"TIMESTAMP", iftTimeStamp},
    {"BLOB", iftBlob},         {"REAL", iftReal},           {"DOUBLE", iftDouble},
    {"FLOAT", iftDouble},      {"CHAR", iftChar},           {"CHARACTER", iftChar},
    {"VARCHAR", iftVarchar},   {"CLOB", iftClob},           {"GRAPHIC", iftGraphic},
    {"VARGRAPHIC", iftVarGraphic}, {"DBCLOB", iftDbClob},   {"SMALLINT", iftSmallInt},
    {"INTEGER", iftInteger},   {"INT", iftInteger},         {"BIGINT", iftBigInt},
    {"DECIMAL", iftDecimal},   {"DEC", iftDecimal},         {"NUMERIC", iftDecimal},
    {"NUM", iftDecimal},       {"LONG", iftLong},
};

// What the server takes for a length not written.
constexpr int kDefaultLobLength = 1048576;  // 1M
constexpr int kDefaultDecimalPrecision = 5;

// Types whose size goes into CharLength. DECIMAL is absent because it has precision and scale, and
// FLOAT because its number only chooses between two types.
bool HasLength(TDBFieldType type) {
  switch (type) {
    case iftChar:
    case iftVarchar:
    case iftLongVarchar:
    case iftBlob:
    case iftClob:
    case iftGraphic:
    case iftVarGraphic:
    case iftDbClob: return true;
    default: return false;
  }
}

// CHAR without a length is CHAR(1) and CLOB is CLOB(1048576). The 0 for the others, VARCHAR among
// them, stands for no length given.
int DefaultLength(TDBFieldType type) {
  switch (type) {
    case iftChar:
    case iftGraphic: return 1;
    case iftBlob:
    case iftClob:
    case iftDbClob: return kDefaultLobLength;
    default: return 0;
  }
}

// Differs from TableConstraintStart in one symbol: a column writes REFERENCES directly, where a
// table needs FOREIGN KEY and its column list first.
bool ColumnConstraintStart(TSymbol sy) {
  return sy == kConstraint || sy == kPrimary || sy == kUnique || sy == kReferences || sy == kCheck;
}

bool TableConstraintStart(TSymbol sy) {
  return sy == kConstraint || sy == kPrimary || sy == kForeign || sy == kUnique || sy == kCheck;
}

}  // namespace

// ---- CREATE TABLE

void TDB2Parser::ParseCreateTable() {
  NextSymbol();  // TABLE
  ReadObjectName();
  // Schema and name are copied at once, because reading a constraint's name or a referenced table
  // calls ReadObjectName again and overwrites IdentObjName.
  const std::string schema = SchemaOfName();
  const std::string name = IdentObjName;
  report_.Name = name;
  report_.Kind = dboTable;
  auto table = std::make_unique<TTblData>(Objs);
  table->SetObjName(name);
  table->SetSchema(schema);
  std::vector<std::unique_ptr<TCtrData>> constraints;
  CheckNext(kSyLParen);
  for (;;) {
    // Tested ahead of AtName, so an element that starts with CHECK or PRIMARY is read as a
    // constraint and not tried as a column name.
    if (TableConstraintStart(Sy)) {
      constraints.push_back(ParseTableConstraint(schema, name, nullptr));
    } else if (AtName()) {
      // Constraints written after a column land in the same list as those of the table, in script
      // order.
      ParseColumn(*table, constraints);
    } else {
      break;
    }
    if (!SkipSy(kSyComma)) break;
  }
  CheckNext(kSyRParen);
  // The options have to be read before AddObj, which takes the table over; FileGroup could not be
  // set through this pointer afterwards.
  ParseTableOptions(*table);
  // A table the model refuses (a second one of the name) takes its keys along.
  if (AddObj(std::move(table)) != nullptr) FileConstraints(constraints);
}

// Takes the options in whatever order they come and returns at the first symbol that starts none
// of them, leaving it for the caller. Only the table space after a plain IN is kept, in FileGroup;
// the other options are read to get past them.
void TDB2Parser::ParseTableOptions(TTblData& aTable) {
  for (;;) {
    if (Sy == kIn) {
      NextSymbol();
      aTable.FileGroup = NameHere();
      ReadNamePart();
    } else if (Sy == kIndex || Sy == kLong) {  // INDEX IN ts, LONG IN ts
      NextCheck(kIn);
      NextSymbol();
      ReadNamePart();
    } else if (Sy == kNot) {
      NextSymbol();
      MustBe("LOGGED");
      NextSymbol();
      MustBe("INITIALLY");
      NextSymbol();
    } else if (Sy == kData) {
      NextCheck(kCapture);
      NextSymbol();
      if (!SkipWord("CHANGES")) {
        MustBe("NONE");
        NextSymbol();
      }
    } else if (SkipWord("ORGANIZE")) {
      CheckNext(kBy);
      // ROW is a keyword and COLUMN an identifier, so one is tested as a symbol and the other by
      // its text.
      if (!SkipSy(kRow)) {
        MustBe("COLUMN");
        NextSymbol();
      }
    } else if (SkipWord("COMPRESS")) {
      NextSymbol();  // YES or NO
      if (!SkipWord("ADAPTIVE")) SkipWord("STATIC");
    } else if (SkipWord("VALUE")) {
      MustBe("COMPRESSION");
      NextSymbol();
    } else {
      return;
    }
  }
}

// ---- Columns

void TDB2Parser::ParseColumn(TTblData& aTable, std::vector<std::unique_ptr<TCtrData>>& aConstraints) {
  // The name is set before the attributes are read, because a constraint written after the column
  // copies it into its column list. AddFld comes last, since it takes the field over while
  // ParseColumnAttributes still needs it.
  auto fld = std::make_unique<TFldData>(Objs);
  fld->SetObjName(NameHere());
  fld->OwnName = aTable.ObjName();
  fld->OwnObj = &aTable;
  NextSymbol();
  ParseColumnType(*fld);
  ParseColumnAttributes(*fld, aTable, aConstraints);
  aTable.AddFld(std::move(fld));
}

void TDB2Parser::ParseColumnType(TFldData& aFld) {
  // A quoted name yields an empty word and so never counts as a type: "DATE" in quotes is an
  // unknown type here.
  const std::string word = AtName() && !quoted_ ? UpperText(Ident) : std::string();
  const auto type = std::ranges::find(kTypeWords, std::string_view(word), &TTypeWord::Word);
  if (word.empty() || type == std::end(kTypeWords)) {
    // The message shows the script's own spelling, not the upper-case copy. One symbol is skipped
    // and the field keeps the type it had, so reading goes on with the attributes.
    ErrMsg(std::string(db2_text::kUnknownDataType) + (AtName() ? Ident : GetSymbolName(Sy)));
    NextSymbol();
    return;
  }
  aFld.FieldType = type->Type;
  NextSymbol();
  switch (aFld.FieldType) {
    case iftDouble:
      // DOUBLE and FLOAT share iftDouble, so only the word tells them apart. FLOAT(24) becomes
      // iftReal, while FLOAT(25) and plain FLOAT stay iftDouble.
      if (word == "DOUBLE") {
        SkipWord("PRECISION");
      } else if (Sy == kSyLParen) {  // FLOAT(n): single precision up to 24 bits
        NextCheck(kSyInteger);
        if (IntVal > 0 && IntVal <= 24) aFld.FieldType = iftReal;
        NextSymbol();
        CheckNext(kSyRParen);
      }
      break;
    case iftChar:
      // The type has to be settled before the length is read below: CHAR VARYING(20) becomes
      // VARCHAR with CharLength 20, and LONG VARCHAR gets its default through HasLength as
      // iftLongVarchar.
      if (SkipWord("VARYING")) aFld.FieldType = iftVarchar;
      break;
    case iftLong:
      if (SkipWord("VARCHAR")) aFld.FieldType = iftLongVarchar;
      break;
    default: break;
  }
  if (aFld.FieldType == iftDecimal) {
    // Both defaults are set first and replaced only by what is written: DECIMAL gives 5,0,
    // DECIMAL(10) gives 10,0 and DECIMAL(10,2) gives 10,2.
    aFld.Precision = kDefaultDecimalPrecision;
    aFld.Scale = 0;
    if (SkipSy(kSyLParen)) {
      if (Check(kSyInteger)) aFld.Precision = IntVal;
      NextSymbol();
      if (SkipSy(kSyComma)) {
        if (Check(kSyInteger)) aFld.Scale = IntVal;
        NextSymbol();
      }
      CheckNext(kSyRParen);
    }
  } else if (HasLength(aFld.FieldType)) {
    aFld.CharLength = Sy == kSyLParen ? ReadLength() : DefaultLength(aFld.FieldType);
  }
  if (Sy == kFor) {
    NextSymbol();
    MustBe("BIT");
    NextCheck(kData);
    NextSymbol();
    aFld.ForBitData = true;
  }
}

// Starts on the opening parenthesis and ends behind the closing one. The result lies between 0 and
// 2147483647 for an unsigned number; 0 comes back when no integer stands there.
int TDB2Parser::ReadLength() {
  NextSymbol();  // (
  std::int64_t length = 0;
  if (Check(kSyInteger)) {
    // Reads the digits from StrVal in 64 bits, so that a number past the int range is held and cut
    // at the end instead of wrapping. One too long even for 64 bits becomes the int maximum.
    const auto [end, ec] = std::from_chars(StrVal.data(), StrVal.data() + StrVal.size(), length);
    if (ec != std::errc()) length = std::numeric_limits<std::int32_t>::max();
  }
  NextSymbol();
  // Large objects are sized in kilo-, mega- or gigabytes, each 1024 of the one before.
  int shift = 0;
  // The unit becomes a shift: 10K is 10 << 10 = 10240 and 1M is 1 << 20 = 1048576. 2G is 2 << 30 =
  // 2147483648, one too many for an int, and the final min brings it to 2147483647.
  if (IsIdent("K")) shift = 10;
  if (IsIdent("M")) shift = 20;
  if (IsIdent("G")) shift = 30;
  if (shift != 0) {
    // Below 2^33 even the largest shift of 30 stays under 2^63. Anything from there on is set to
    // the 64-bit maximum, since shifting it could overflow, and is cut by the min below.
    length = length < (std::int64_t{1} << 33) ? length << shift : std::numeric_limits<std::int64_t>::max();
    NextSymbol();
  }
  // The string units of a character length (OCTETS, CODEUNITS16, CODEUNITS32).
  if (IsIdent("OCTETS") || IsIdent("CODEUNITS16") || IsIdent("CODEUNITS32")) NextSymbol();
  CheckNext(kSyRParen);
  // 2G is the largest object, one byte short of 2^31.
  return static_cast<int>(std::min<std::int64_t>(length, std::numeric_limits<std::int32_t>::max()));
}

// Reads attributes in whatever order they come until a symbol begins none. The type has to be
// known by now, because ReadDefault asks for it.
void TDB2Parser::ParseColumnAttributes(TFldData& aFld, TTblData& aTable,
                                       std::vector<std::unique_ptr<TCtrData>>& aConstraints) {
  for (;;) {
    if (Sy == kNull) {
      aFld.Nullable = true;
      NextSymbol();
    } else if (Sy == kNot) {
      NextSymbol();
      // NOT ENFORCED and NOT TRUSTED after a constraint do not arrive here, as ParseConstraint has
      // already consumed them. Any other word after NOT is reported and skipped.
      if (Sy == kNull) {
        aFld.Nullable = false;
      } else if (IsIdent("LOGGED")) {
        aFld.SetLogged(0);
      } else if (IsIdent("COMPACT")) {
        aFld.SetCompact(0);
      } else {
        ErrMsg(std::string(db2_text::kUnknownSymbol) + (Sy == kSyIdent ? Ident : GetSymbolName(Sy)));
      }
      NextSymbol();
    } else if (IsIdent("LOGGED")) {
      aFld.SetLogged(1);
      NextSymbol();
    } else if (IsIdent("COMPACT")) {
      aFld.SetCompact(1);
      NextSymbol();
    } else if (Sy == kGenerated) {
      ReadGenerated(aFld);
    } else if (Sy == kWith || Sy == kDefault) {
      // Both spellings, WITH DEFAULT and DEFAULT, end up behind the word DEFAULT, where
      // ReadDefault expects to start.
      if (Sy == kWith) NextCheck(kDefault);
      NextSymbol();
      ReadDefault(aFld);
    } else if (ColumnConstraintStart(Sy)) {
      // A column is passed, so a key gets this column's name instead of reading a list in
      // parentheses.
      aConstraints.push_back(ParseTableConstraint(aTable.Schema(), aTable.ObjName(), &aFld));
    } else {
      return;
    }
  }
}

// Steps over the value only to find its end, then takes the script's text between the two
// positions. The default is therefore held as written, sign and quotes included.
void TDB2Parser::ReadDefault(TFldData& aFld) {
  // Noted before the sign is skipped, otherwise DEFAULT -1 would be held as 1.
  const int start = SyBegPos;
  if (Sy == kSyMinus || Sy == kSyPlus) NextSymbol();
  if (Sy == kCurrent) {
    // CURRENT DATE, CURRENT TIMESTAMP, CURRENT SCHEMA, ...
    NextSymbol();
    NextSymbol();
  } else if (Sy == kSyIdent || Sy == kUser) {
    // A register (USER, CURRENT_DATE) or a cast function with its argument.
    ReadObjectName();
    if (Sy == kSyLParen) SkipParenthesised();
  } else if (Sy == kSyFloat || Sy == kSyString || Sy == kSyInteger || Sy == kNull) {
    NextSymbol();
  }
  aFld.SetDefValue(GetTextFrom(start));
  // DEFAULT without a value is legal. For a timestamp the empty text is replaced by CURRENT
  // TIMESTAMP; for other types it stays empty.
  if (aFld.FDefValue.empty() && aFld.FieldType == iftTimeStamp) aFld.SetDefValue("CURRENT TIMESTAMP");
}

// Handles two forms that part after AS: an expression in parentheses, held as text, and IDENTITY,
// held as a sequence in SeqData. Generated is 'A' for ALWAYS and 'D' for BY DEFAULT.
void TDB2Parser::ReadGenerated(TFldData& aFld) {
  NextSymbol();  // GENERATED
  if (Sy == kBy) {
    NextCheck(kDefault);
    NextSymbol();
    aFld.Generated = 'D';
  } else if (SkipWord("ALWAYS")) {
    aFld.Generated = 'A';
  }
  if (!Check(kAs)) return;
  // AS is still the current symbol, so the next raw character decides the form. It is looked at
  // without scanning a further symbol, because ReadExpression is to start at the parenthesis
  // itself.
  while (SkipBlanksAndComments()) {
  }
  if (ch == u'(') {
    std::string expression;
    ReadExpression(expression);
    aFld.SetGeneratedAs(expression);
    NextSymbol();
    return;
  }
  NextCheck(kIdentity);
  NextSymbol();
  aFld.Identity = true;
  // An identity column is generated always unless the script says by default.
  if (aFld.Generated != 'D') aFld.Generated = 'A';
  if (aFld.SeqData == nullptr) aFld.SeqData = std::make_unique<TGnrData>(Objs);
  if (Sy == kSyLParen) ReadIdentityOptions(aFld);
  // The server's values for what is not written, as its catalogue gives them.
  TGnrData& seq = *aFld.SeqData;
  // Runs after the options, so written values win. With no options both values are "1"; with
  // MINVALUE 100 and no START WITH the sequence starts at "100".
  if (seq.IncrementBy.empty()) seq.IncrementBy = "1";
  if (seq.StartWith.empty()) seq.StartWith = seq.MinValue.empty() ? "1" : seq.MinValue;
}

// SeqData must exist already, which ReadGenerated sees to, and the current symbol must be the
// opening parenthesis.
void TDB2Parser::ReadIdentityOptions(TFldData& aFld) {
  TGnrData& seq = *aFld.SeqData;
  NextSymbol();  // (
  // Options come separated by commas or (as db2look writes them) by blanks.
  for (;;) {
    if (Sy == kStart) {
      NextCheck(kWith);
      NextSymbol();
      // Comes back empty if no integer follows; ReadGenerated then fills in the start value as if
      // the option were not written.
      seq.StartWith = ReadSignedNumber();
    } else if (Sy == kIncrement) {
      NextCheck(kBy);
      NextSymbol();
      seq.IncrementBy = ReadSignedNumber();
    } else if (Sy == kCache) {
      NextSymbol();
      seq.SetCache(ReadSignedNumber());
    } else if (SkipWord("MINVALUE")) {
      seq.MinValue = ReadSignedNumber();
      seq.NoMinValue = false;
    } else if (SkipWord("MAXVALUE")) {
      seq.SetMaxValue(ReadSignedNumber());
      seq.NoMaxValue = false;
    } else if (SkipWord("CYCLE")) {
      seq.Cycle = true;
    } else if (SkipWord("ORDER")) {
    } else if (Sy == kNo) {
      // NO CACHE and NO CYCLE change the sequence. NO ORDER, NO MINVALUE and NO MAXVALUE are
      // accepted and leave it as it is.
      NextSymbol();
      if (Sy == kCache) {
        seq.SetNoCache(true);
      } else if (IsIdent("CYCLE")) {
        seq.Cycle = false;
      } else if (!IsIdent("ORDER") && !IsIdent("MINVALUE") && !IsIdent("MAXVALUE")) {
        ErrMsg(std::string(db2_text::kUnknownSymbol) + (Sy == kSyIdent ? Ident : GetSymbolName(Sy)));
      }
      NextSymbol();
    } else {
      break;
    }
    SkipSy(kSyComma);
  }
  CheckNext(kSyRParen);
}

// Returns the number as text, so its size is not bound to an integer type. A minus is kept and a
// plus dropped: +5 gives "5". Without an integer the result is empty, though a sign has been
// consumed.
std::string TDB2Parser::ReadSignedNumber() {
  std::string sign;
  if (Sy == kSyMinus) sign = "-";
  if (Sy == kSyMinus || Sy == kSyPlus) NextSymbol();
  if (!Check(kSyInteger)) return {};
  std::string value = sign + StrVal;
  NextSymbol();
  return value;
}

// ---- Column lists

void TDB2Parser::ParseColumnList(TKeyColumns& aList, bool aWithFields) {
  // The parentheses are optional, and the closing one is demanded only if the opening one was
  // there.
  const bool parenthesised = SkipSy(kSyLParen);
  for (;;) {
    if (!AtName()) {
      Check(kSyIdent);
      return;
    }
    const std::string name = NameHere();
    NextSymbol();
    // 0 means no order written, 1 ASC and 2 DESC. The value survives only with aWithFields, on the
    // field stored beside the name; otherwise the word is just stepped over.
    int sort = 0;
    if (SkipWord("ASC")) sort = 1;
    if (SkipWord("DESC")) sort = 2;
    std::unique_ptr<TFldData> fld;
    if (aWithFields) {
      fld = std::make_unique<TFldData>(Objs);
      fld->SetObjName(name);
      fld->IndexSortType = sort;
    }
    aList.Add(name, std::move(fld));
    if (!SkipSy(kSyComma)) break;
  }
  if (parenthesised) CheckNext(kSyRParen);
}

std::vector<std::string> TDB2Parser::ParseNameList() {
  TKeyColumns list;
  ParseColumnList(list, false);
  return list.Names();
}

// ---- Constraints

std::unique_ptr<TCtrData> TDB2Parser::ParseTableConstraint(const std::string& aSchema, const std::string& aTable,
                                                           const TFldData* aColumn) {
  auto ctr = std::make_unique<TCtrData>(Objs);
  ctr->SetTblName(aTable);
  ctr->SetSchema(aSchema);
  // The name is optional. Without one the object name is left unset, and ParseConstraint ends with
  // CheckSysName in either case.
  if (SkipSy(kConstraint)) {
    ReadObjectName();
    ctr->SetObjName(IdentObjName);
  }
  ParseConstraint(*ctr, aColumn);
  return ctr;
}

// Reads the constraint from its kind to the end of its attributes. aColumn is the column it was
// written after, or null for a constraint of the table.
void TDB2Parser::ParseConstraint(TCtrData& aCtr, const TFldData* aColumn) {
  // A key written after a column is on that column alone.
  const auto columns = [&](TKeyColumns& list) {
    if (aColumn != nullptr)
      list.Add(aColumn->ObjName());
    else
      ParseColumnList(list, false);
  };
  switch (Sy) {
    case kPrimary:
      aCtr.SetctType(ctPKey);
      NextCheck(kKey);
      NextSymbol();
      columns(aCtr.Flds);
      break;
    case kUnique:
      aCtr.SetctType(ctUnique);
      NextSymbol();
      columns(aCtr.Flds);
      break;
    case kForeign:
      aCtr.SetctType(ctFKey);
      NextCheck(kKey);
      NextSymbol();
      ParseColumnList(aCtr.Flds, false);
      ParseReferences(aCtr);
      break;
    case kReferences:
      aCtr.SetctType(ctFKey);
      // The column itself is the referencing side, so there is no list to read before REFERENCES.
      if (aColumn != nullptr) aCtr.Flds.Add(aColumn->ObjName());
      ParseReferences(aCtr);
      break;
    case kCheck:
      aCtr.SetctType(ctCheck);
      aCtr.Body = ReadParenthesised();
      break;
    default:
      ErrMsg(std::string(db2_text::kUnknownConstraint) + GetSymbolName(Sy));
      NextSymbol();
      return;
  }
  // Constraint attributes the model does not keep. NOT stays unread unless
  // ENFORCED or TRUSTED follows: after a column it may begin NOT NULL.
  for (;;) {
    if (SkipWord("ENFORCED") || SkipWord("TRUSTED")) continue;
    if (Sy == kNot && (NextIsWord("ENFORCED") || NextIsWord("TRUSTED"))) {
      NextSymbol();
      NextSymbol();
      continue;
    }
    if (IsIdent("ENABLE") || IsIdent("DISABLE")) {
      NextSymbol();
      MustBe("QUERY");
      NextCheck(kOptimization);
      NextSymbol();
      continue;
    }
    break;
  }
  aCtr.CheckSysName();
}

void TDB2Parser::ParseReferences(TCtrData& aCtr) {
  CheckNext(kReferences);
  ReadObjectName();
  aCtr.SetRefTblName(IdentObjName);
  // RefFlds stays empty when no columns are named, which in SQL means the primary key of the
  // referenced table.
  if (Sy == kSyLParen) ParseColumnList(aCtr.RefFlds, false);
  // ON UPDATE and ON DELETE may come in either order, and a repeated one replaces the earlier.
  while (SkipSy(kOn)) {
    if (SkipSy(kUpdate)) {
      aCtr.OnUpdate = ParseReferentialAction();
    } else if (SkipSy(kDelete)) {
      aCtr.OnDelete = ParseReferentialAction();
    } else {
      ErrMsg(db2_text::kMustBeUpdateDelete);
      NextSymbol();
    }
  }
}

TUDAction TDB2Parser::ParseReferentialAction() {
  if (SkipWord("CASCADE")) return TUDAction::udaCascade;
  if (SkipSy(kRestrict)) return TUDAction::udaRestrict;
  if (SkipSy(kNo)) {
    MustBe("ACTION");
    NextSymbol();
    return TUDAction::udaNoAction;
  }
  if (SkipSy(kSet)) {
    if (SkipSy(kNull)) return TUDAction::udaNull;
    if (SkipSy(kDefault)) return TUDAction::udaDefault;
    return TUDAction::udaNoAction;
  }
  // The unknown word is reported but not consumed, and the caller gets NO ACTION, which is also
  // SQL's default.
  ErrMsg(db2_text::kUnknownAction);
  return TUDAction::udaNoAction;
}

// Moves each constraint into the model in list order. The list is cleared because only empty
// pointers remain in it.
void TDB2Parser::FileConstraints(std::vector<std::unique_ptr<TCtrData>>& aConstraints) {
  for (std::unique_ptr<TCtrData>& ctr : aConstraints) AddObj(std::move(ctr));
  aConstraints.clear();
}

// ---- ALTER TABLE

void TDB2Parser::ParseAlterTable() {
  NextSymbol();  // TABLE
  ReadObjectName();
  const std::string schema = SchemaOfName();
  const std::string name = IdentObjName;
  report_.Name = name;
  report_.Kind = dboTable;
  // May be null for a table the script did not create. The clauses are still read in full, and
  // each change to the table is guarded by a null test.
  TTblData* table = FindTable(schema, name);
  std::vector<std::unique_ptr<TCtrData>> constraints;
  // One statement may make several changes, one after the other.
  for (bool first = true;; first = false) {
    if (IsIdent("APPEND")) {
      NextSymbol();
      NextSymbol();  // ON or OFF
    } else if (IsIdent("VOLATILE")) {
      NextSymbol();
      SkipSy(kCardinality);
      if (table != nullptr) table->VolatileCardinality = true;
    } else if (Sy == kAdd) {
      NextSymbol();
      if (TableConstraintStart(Sy)) {
        constraints.push_back(ParseTableConstraint(schema, name, nullptr));
      } else if (AtName()) {
        SkipWord("COLUMN");
        if (table != nullptr) {
          ParseColumn(*table, constraints);
        } else {
          // The column is read, but a model without its table cannot hold it.
          TTblData scratch(Objs);
          // The scratch table needs its name and schema because constraints written after the
          // column copy them. They hold names and not the scratch object, so they can outlive this
          // block.
          scratch.SetObjName(name);
          scratch.SetSchema(schema);
          WrnMsg(std::string(db2_text::kColumnOfUnknownTable) + JoinSchemaName(schema, name) + "." + NameHere());
          ParseColumn(scratch, constraints);
        }
      } else {
        ErrMsg(db2_text::kUnknownAlterTable);
        NextSymbol();
      }
    } else if (IsIdent("DROP")) {
      NextSymbol();
      ParseAlterTableDrop(table, schema, name);
    } else if (Sy == kAlter) {
      NextSymbol();
      if (Sy == kForeign || Sy == kCheck || Sy == kConstraint || Sy == kUnique || Sy == kPrimary) {
        // A constraint's state (ENFORCED, QUERY OPTIMIZATION): not held.
        NotModelled("ALTER TABLE " + JoinSchemaName(schema, name) + " ALTER " + GetSymbolName(Sy));
        // Leaves the loop instead of returning, so that constraints read by earlier changes of the
        // statement still reach FileConstraints.
        break;
      }
      ParseAlterColumn(table);
    } else if (IsIdent("RENAME")) {
      NextSymbol();
      SkipWord("COLUMN");
      const std::string from = ReadNamePart();
      if (Check(kTo)) NextSymbol();
      const std::string to = ReadNamePart();
      if (table != nullptr && !from.empty() && !to.empty()) RenameColumn(*table, from, to);
    } else if (AtUnheldTableAttribute()) {
      // Logging, compression, locking and partition clauses: not held.
      NotModelled("ALTER TABLE " + JoinSchemaName(schema, name) + " " +
                  (Sy == kSyIdent ? UpperText(Ident) : GetSymbolName(Sy)));
      break;
    } else if (first || (Sy != kSyTerm && Sy != kSyEOF)) {
      // Reached when the statement holds no change at all, or when something other than a
      // terminator or the end follows a change.
      ErrMsg(db2_text::kUnknownAlterTable);
      NextSymbol();
      break;
    } else {
      break;
    }
  }
  FileConstraints(constraints);
}

// Only looks and consumes nothing. NOT needs the word after it, and a quoted name never counts as
// one of the clause words.
bool TDB2Parser::AtUnheldTableAttribute() {
  static constexpr std::string_view kWords[] = {"PCTFREE",  "LOCKSIZE", "ACTIVATE", "DEACTIVATE", "VALUE",
                                                "COMPRESS", "LOG",      "ATTACH",   "DETACH",     "ORGANIZE"};
  if (Sy == kData || (Sy == kNot && NextIsWord("VOLATILE"))) return true;
  return Sy == kSyIdent && !quoted_ && std::ranges::find(kWords, UpperText(Ident)) != std::end(kWords);
}

void TDB2Parser::ParseAlterColumn(TTblData* aTable) {
  SkipWord("COLUMN");
  const std::string column = ReadNamePart();
  TFldData scratch(Objs);
  TFldData* found = aTable != nullptr ? aTable->FindFld(column) : nullptr;
  // With the table or column unknown, the changes go to a scratch field that is dropped on return,
  // so one path reads both cases.
  TFldData& fld = found != nullptr ? *found : scratch;
  const std::string what = "ALTER COLUMN " + column;
  // One change after another: SET NOT NULL SET DEFAULT 0.
  for (bool first = true;; first = false) {
    if (Sy == kSet) {
      NextSymbol();
      if (SkipSy(kData)) {
        // SET DATA TYPE: the new type, the column's other attributes kept.
        MustBe("TYPE");
        NextSymbol();
        // A fresh field is used because ParseColumnType sets only what the new type needs. Going
        // from VARCHAR(20) to INTEGER directly on the column would leave its length of 20 behind.
        TFldData typed(Objs);
        ParseColumnType(typed);
        fld.FieldType = typed.FieldType;
        fld.CharLength = typed.CharLength;
        fld.Precision = typed.Precision;
        fld.Scale = typed.Scale;
        fld.ForBitData = typed.ForBitData;
      } else if (SkipSy(kNot)) {
        if (Check(kNull)) NextSymbol();
        fld.Nullable = false;
      } else if (Sy == kWith || Sy == kDefault) {
        if (Sy == kWith) NextCheck(kDefault);
        NextSymbol();
        ReadDefault(fld);
      } else if (SkipSy(kGenerated)) {
        if (SkipSy(kBy)) {
          if (Check(kDefault)) NextSymbol();
          fld.Generated = 'D';
        } else if (SkipWord("ALWAYS")) {
          fld.Generated = 'A';
        }
      } else {
        // EXPRESSION, INLINE LENGTH, identity options: not held.
        NotModelled(what + " SET " + (Sy == kSyIdent ? UpperText(Ident) : GetSymbolName(Sy)));
        return;
      }
    } else if (IsIdent("DROP") && DropOfColumnFollows()) {
      NextSymbol();
      if (SkipSy(kNot)) {
        if (Check(kNull)) NextSymbol();
        fld.Nullable = true;
      } else if (SkipSy(kDefault)) {
        fld.SetDefValue({});
      } else {
        // DROP IDENTITY or DROP GENERATED: a plain column again.
        NextSymbol();
        fld.Identity = false;
        fld.Generated = '\0';
        fld.SetGeneratedAs({});
        fld.SeqData.reset();
      }
    } else {
      // Not finding a change is an error only the first time round. Later the symbol belongs to
      // the caller and stays unread.
      if (first) {
        ErrMsg(db2_text::kUnknownAlterTable);
        NextSymbol();
      }
      return;
    }
  }
}

bool TDB2Parser::DropOfColumnFollows() {
  // DROP NOT NULL, DEFAULT, IDENTITY or GENERATED; DROP COLUMN, CONSTRAINT,
  // ... begin a clause of the table.
  const TScannerState saved = SaveScanner();
  const bool was_quoted = quoted_;
  NextSymbol();
  const bool of_column = Sy == kNot || Sy == kDefault || Sy == kGenerated || Sy == kIdentity;
  RestoreScanner(saved);
  // quoted_ is put back by hand beside the scanner's state, so the caller finds the word DROP as
  // it was before the look ahead.
  quoted_ = was_quoted;
  return of_column;
}

// Carries the new name through the table's keys, the foreign keys pointing at it, its indexes and
// its triggers, then to the column. Nothing changes if the old column is missing or the new name
// is taken.
void TDB2Parser::RenameColumn(TTblData& aTable, const std::string& aOld, const std::string& aNew) {
  TFldData* column = aTable.FindFld(aOld);
  if (Objs == nullptr || column == nullptr || aTable.FindFld(aNew) != nullptr) return;  // the server refuses
  const std::string keys = TableKeysKey(aTable.Schema(), aTable.ObjName());
  // Copies: a key refiled under its new definition changes the lookup's lists.
  const std::vector<TDbObj*> own = table_parts_.Constraints.Find(Objs->Ctr, keys);
  std::vector<TDbObj*> referencing = parts_referencing_.Find(Objs->Ctr, keys);
  // A key that refers to its own table is in both lists and is taken out here, so that it is
  // refiled once.
  std::erase_if(referencing, [&](const TDbObj* k) { return std::ranges::find(own, k) != own.end(); });
  for (TDbObj* key : own)
    Refile(*key, [&](TDbObj& aKey) {
      auto& k = static_cast<TCtrData&>(aKey);
      k.Flds.Rename(aOld, aNew);
      // Covers the self-reference: with MGR referring to ID of the same table, renaming ID to NR
      // leaves Flds alone and changes RefFlds here.
      if (k.ctType() == ctFKey && k.RefTblName() == aTable.ObjName()) k.RefFlds.Rename(aOld, aNew);
    });
  for (TDbObj* key : referencing)
    Refile(*key, [&](TDbObj& aKey) { static_cast<TCtrData&>(aKey).RefFlds.Rename(aOld, aNew); });
  // Indexes are looked up by table name, which a column's new name does not touch, so they are
  // changed in place without Refile.
  for (TDbObj* index : table_parts_.Indexes.Find(Objs->Idx, TableNameKey(aTable.ObjName())))
    static_cast<TIdxData*>(index)->Flds.Rename(aOld, aNew);
  for (TDbObj* trigger : table_parts_.Triggers.Find(Objs->Trg, TableNameKey(aTable.ObjName())))
    std::ranges::replace(static_cast<TTrgData*>(trigger)->Flds, aOld, aNew);
  column->SetObjName(aNew);
}

void TDB2Parser::ParseAlterTableDrop(TTblData* aTable, const std::string& aSchema, const std::string& aName) {
  // The constraint of the table of this name (by its kind alone for PRIMARY KEY).
  const auto drop_constraint = [&](const std::string& aConstraint, bool aPrimaryKey) {
    if (Objs == nullptr) return;
    TDbObj* gone = nullptr;
    for (TDbObj* obj : table_parts_.Constraints.Find(Objs->Ctr, TableKeysKey(aSchema, aName))) {
      const auto* ctr = static_cast<const TCtrData*>(obj);
      // A primary key is matched by kind and the name passed for it is ignored. Other constraints
      // match by their script name or by SysName.
      const bool match =
          aPrimaryKey ? ctr->ctType() == ctPKey : ctr->ObjName() == aConstraint || ctr->SysName == aConstraint;
      if (match) {
        gone = obj;
        break;
      }
    }
    // Done after the loop, so that nothing is removed from the lookup's list while it is being
    // walked.
    Forget(gone);
  };
  if (Sy == kPrimary) {
    NextCheck(kKey);
    NextSymbol();
    drop_constraint({}, true);
  } else if (Sy == kConstraint || Sy == kUnique || Sy == kCheck || Sy == kForeign) {
    // For FOREIGN KEY this moves onto KEY; the other kinds are still on their own word. The one
    // NextSymbol below then reaches the name in both cases.
    if (SkipSy(kForeign)) Check(kKey);
    NextSymbol();
    const std::string constraint = ReadNamePart();
    drop_constraint(constraint, false);
  } else if (AtName()) {
    SkipWord("COLUMN");
    const std::string column = ReadNamePart();
    // CASCADE or RESTRICT may follow the column name; either is read and does not alter what
    // DropColumn is given.
    if (!SkipWord("CASCADE")) SkipSy(kRestrict);
    if (aTable != nullptr) DropColumn(*aTable, column);
  } else {
    ErrMsg(db2_text::kUnknownAlterTable);
    NextSymbol();
  }
}

}  // namespace qln
