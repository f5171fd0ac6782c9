// CREATE TABLE and ALTER TABLE of the MySQL parser: columns and their types,
// keys, indexes, checks and table options.
#include <algorithm>
#include <iterator>
#include <string>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/key_columns.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "parsers/framework/script_text.h"
#include "parsers/mysql/mysql_normal_form.h"
#include "parsers/mysql/mysql_parser.h"
#include "parsers/mysql/mysql_parser_texts.h"
#include "parsers/mysql/mysql_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace mysql_sy;
using enum TDbObject;
using enum TDbOperation;
using enum TStatType;
using enum TDBFieldType;
using enum TConstraintType;

// MySQL writes the names it generates for checks as CONSTRAINT_<n>.
bool IsGeneratedCheckName(std::string_view name) {
  constexpr std::string_view prefix = "CONSTRAINT_";
  if (name.size() <= prefix.size() || !StartsWithText(name, prefix)) return false;
  return name.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos;
}

// A literal of an ENUM or SET member list that reads back as the value.
std::string EnumLiteral(std::string_view value) {
  return "'" + ReplaceAll(ReplaceAll(value, "\\", "\\\\"), "'", "''") + "'";
}

struct TTypeSymbol {
  TSymbol Sy;
  TDBFieldType Type;
  bool CharLength;  // its length is a number of characters, not a precision
};

constexpr TTypeSymbol kTypeSymbols[] = {
    {kInt, iftInteger, false},       {kTinyInt, iftTinyInt, false},       {kSmallInt, iftSmallInt, false},
    {kMediumInt, iftMediumInt, false}, {kBigInt, iftBigInt, false},       {kReal, iftReal, false},
    {kDouble, iftDouble, false},     {kFloat, iftFloat, false},           {kDecimal, iftDecimal, false},
    {kNumeric, iftNumeric, false},   {kChar, iftChar, true},              {kVarchar, iftVarchar, true},
    {kDate, iftDate, false},         {kTime, iftTime, false},             {kDateTime, iftDateTime, false},
    {kTinyBlob, iftTinyBlob, false}, {kBlob, iftBlob, false},             {kMediumBlob, iftMediumBlob, false},
    {kLongBlob, iftLongBlob, false}, {kTinyText, iftTinyText, false},     {kText, iftText, false},
    {kMediumText, iftMediumText, false}, {kLongText, iftLongText, false}, {kYear, iftYear, false},
    {kBinary, iftBinary, true},      {kVarBinary, iftVarBinary, true},    {kBit, iftBit, false},
};

struct TTypeWord {
  std::string_view Word;
  TDBFieldType Type;
};

// Type names that are no keywords of the MySQL table.
constexpr TTypeWord kTypeWords[] = {
    {"TIMESTAMP", iftTimeStamp},
    {"GEOMETRY", iftGeometry},
    {"POINT", iftPoint},
    {"CURVE", iftCurve},
    {"LINESTRING", iftLineString},
    {"SURFACE", iftSurface},
    {"POLYGON", iftPolygon},
    {"GEOMETRYCOLLECTION", iftGeometryCollection},
    {"MULTIPOINT", iftMultiPoint},
    {"MULTICURVE", iftMultiCurve},
    {"MULTILINESTRING", iftMultiLineString},
    {"MULTISURFACE", iftMultiSurface},
    {"MULTIPOLYGON", iftMultiPolygon},
};

}  // namespace

// ---- CREATE TABLE

void TMySQLParser::ParseCreateTable(TTblData* aTable) {
  const bool temporary = SkipSy(kTemporary);
  CheckNext(kTable);
  bool if_not_exists = false;
  if (SkipSy(kIf)) {
    CheckNext(kNot);
    CheckNext(kExists);
    if_not_exists = true;
  }
  std::unique_ptr<TTblData> owned;
  TTblData* table = aTable;
  const std::string name = ReadName();
  if (table == nullptr) {
    if (TDbObj* old = Objs != nullptr ? Objs->Tbl.Find(name) : nullptr) {
      if (if_not_exists) {
        // The server keeps the table it has.
        if (Sy != kSyTerm && Sy != kSyEOF) ReadBodyToTerm();
        Report(stStatement, name, dboTable, odbCreate);
        return;
      }
      // CREATE OR REPLACE, or a script that makes a table twice: the later
      // one holds, without what hung on the earlier one.
      RemoveObjects({old});
      RemoveTableKeys(name);
    }
    owned = std::make_unique<TTblData>(Objs);
    table = owned.get();
  }
  table->SetObjName(name);
  table->Temporary = temporary;
  if (Sy == kSyLParen) {
    NextSymbol();
    while (ReadTableItem(*table, false)) SkipSy(kSyComma);
    CheckNext(kSyRParen);
  } else if (IsIdent("LIKE") && owned != nullptr) {
    NextSymbol();
    const std::string source = ReadName();
    const auto* from = Objs != nullptr ? dynamic_cast<const TTblData*>(Objs->Tbl.Find(source)) : nullptr;
    if (from == nullptr) {
      // A table the script did not make: its columns are not known here.
      SkipStatement(dboTable);
      return;
    }
    if (Sy != kSyTerm && Sy != kSyEOF) ReadBodyToTerm();
    Report(stStatement, name, dboTable, odbCreate);
    if (AddObj(std::move(owned)) != nullptr) CopyTableLike(*from, name);
    return;
  } else {
    // CREATE TABLE ... AS SELECT: the columns are the query's, not worked out here.
    SkipStatement(dboTable);
    return;
  }
  ReadTableOptions(*table);
  Report(stStatement, name, dboTable, odbCreate);
  if (LogsObjectLines()) DoLogNextLine(std::string(mysql_text::kLogTable) + name);
  if (owned != nullptr && AddObj(std::move(owned)) == nullptr)
    RemoveTableKeys(name);
  else
    NameUnnamedForeignKeys(name, true);
}

bool TMySQLParser::ReadTableItem(TTblData& aTable, bool aAlter) {
  switch (Sy) {
    case kPrimary: ReadPrimaryKey(&aTable, nullptr, nullptr); return true;
    case kUnique: ReadUniqueKey(&aTable, {}); return true;
    case kForeign: ReadForeignKey(&aTable, nullptr); return true;
    case kFullText:
      NextSymbol();
      ReadIndex(&aTable, true, false, false);
      return true;
    case kSpatial:
      NextSymbol();
      ReadIndex(&aTable, false, true, false);
      return true;
    case kKey:
    case kIndex: ReadKey(&aTable); return true;
    case kReferences: ReadReferences(&aTable); return true;
    case kConstraint: ReadNamedConstraint(&aTable); return true;
    case kSyIdent:
      if (IsIdent("CHECK")) {
        NextSymbol();
        ReadCheck(&aTable, {});
        return true;
      }
      if (IsIdent("PERIOD")) {
        // PERIOD FOR SYSTEM_TIME (start, end): carried by the server.
        while (Sy != kSyRParen && Sy != kSyEOF && Sy != kSyTerm) NextSymbol();
        SkipSy(kSyRParen);
        return true;
      }
      if (aAlter) return false;
      {
        auto fld = std::make_unique<TFldData>(Objs);
        ReadColumn(*fld, &aTable);
        aTable.AddFld(std::move(fld));
      }
      return true;
    default: return false;
  }
}

// ---- Columns

void TMySQLParser::ReadColumn(TFldData& aFld, TTblData* aTable) {
  aFld.SetObjName(Ident);
  if (aTable != nullptr) {
    aFld.OwnName = aTable->ObjName();
    aFld.OwnObj = aTable;
  }
  NextSymbol();
  json_type_ = false;
  ReadColumnType(aFld);
  const bool json = json_type_;
  ReadColumnAttributes(aFld, aTable);
  // The server keeps a JSON column as LONGTEXT and, when the column has no
  // check of its own, gives it one that holds it to JSON. That check belongs
  // to the column (SHOW CREATE TABLE writes it there, MODIFY replaces it).
  if (json && aFld.CheckDef().empty())
    aFld.SetCheckDef("(" +
                     MySQLNormalExpression("json_valid(`" + ReplaceAll(aFld.ObjName(), "`", "``") + "`)",
                                           !CaseSensitive()) +
                     ")");
}

void TMySQLParser::ReadColumnType(TFldData& aFld) {
  if (Sy == kEnum || Sy == kSet) {
    aFld.FieldType = Sy == kEnum ? iftEnum : iftSet;
    NextSymbol();
    ReadEnumValues(aFld);
    ReadTypeAttributes(aFld);
    MySQLNormalizeColumnType(aFld);
    return;
  }
  bool char_length = false;
  const auto symbol = std::find_if(std::begin(kTypeSymbols), std::end(kTypeSymbols),
                                   [this](const TTypeSymbol& t) { return t.Sy == Sy; });
  const auto word = std::find_if(std::begin(kTypeWords), std::end(kTypeWords),
                                 [this](const TTypeWord& t) { return IsIdent(t.Word); });
  // NATIONAL CHAR, NCHAR, NVARCHAR: the server's national character set.
  const bool national = Sy == kNational || IsIdent("NCHAR") || IsIdent("NVARCHAR");
  if (national) {
    const bool varchar = IsIdent("NVARCHAR");
    if (Sy == kNational) {
      NextSymbol();
      if (Sy != kChar && Sy != kVarchar) Check(kChar);
    }
    aFld.FieldType = varchar || Sy == kVarchar ? iftVarchar : iftChar;
    aFld.CharSet = "utf8mb3";
    char_length = true;
  } else if (symbol != std::end(kTypeSymbols)) {
    aFld.FieldType = symbol->Type;
    char_length = symbol->CharLength;
    // BOOL, like BOOLEAN, is TINYINT(1).
    if (Sy == kTinyInt && SameTextAscii(Ident, "BOOL")) aFld.Precision = 1;
  } else if (IsIdent("BOOLEAN")) {
    aFld.FieldType = iftTinyInt;
    aFld.Precision = 1;
  } else if (IsIdent("JSON")) {
    // MariaDB's JSON: LONGTEXT in utf8mb4_bin, checked by json_valid().
    aFld.FieldType = iftLongText;
    aFld.CharSet = "utf8mb4";
    aFld.Collation = "utf8mb4_bin";
    json_type_ = true;
  } else if (word != std::end(kTypeWords)) {
    aFld.FieldType = word->Type;
  } else {
    ErrMsg(std::string(mysql_text::kInvalidFieldType) + GetSymbolName(Sy) + " " + UpperText(Ident));
    return;
  }
  NextSymbol();
  // CHAR VARYING, CHARACTER VARYING, NCHAR VARYING, NATIONAL CHAR VARYING.
  if (aFld.FieldType == iftChar && SkipWord("VARYING")) aFld.FieldType = iftVarchar;
  if (national && Sy == kVarchar) NextSymbol();  // NCHAR VARCHAR
  if (aFld.FieldType == iftDouble) SkipSy(kPrecision);
  if (Sy == kSyLParen) {
    NextSymbol();
    if (Check(kSyInteger)) (char_length ? aFld.CharLength : aFld.Precision) = IntVal;
    NextSymbol();
    if (SkipSy(kSyComma)) {
      if (Check(kSyInteger)) aFld.Scale = IntVal;
      NextSymbol();
    }
    CheckNext(kSyRParen);
  }
  ReadTypeAttributes(aFld);
  MySQLNormalizeColumnType(aFld);
}

void TMySQLParser::ReadTypeAttributes(TFldData& aFld) {
  for (;;) {
    if (Sy == kChar || IsIdent("CHARSET")) {
      if (Sy == kChar) {
        NextSymbol();
        CheckNext(kSet);
      } else {
        NextSymbol();
      }
      aFld.CharSet = Ident;
      NextSymbol();
    } else if (Sy == kCollate) {
      NextSymbol();
      aFld.Collation = Ident;
      NextSymbol();
    } else if (Sy == kUnsigned) {
      aFld.Unsigned = true;
      NextSymbol();
    } else if (Sy == kZeroFill) {
      aFld.ZeroFill = true;
      NextSymbol();
    } else if (Sy == kBinary) {
      aFld.Binary = true;
      NextSymbol();
    } else if (!SkipWord("SIGNED") && !SkipWord("ASCII") && !SkipWord("UNICODE")) {
      return;
    }
  }
}

void TMySQLParser::ReadEnumValues(TFldData& aFld) {
  if (!SkipSy(kSyLParen)) {
    Check(kSyLParen);
    return;
  }
  while (Sy == kSyString) {
    aFld.MutableEnumValues().push_back(EnumLiteral(StrVal));
    NextSymbol();
    if (!SkipSy(kSyComma)) break;
  }
  CheckNext(kSyRParen);
}

void TMySQLParser::ReadColumnAttributes(TFldData& aFld, TTblData* aTable) {
  aFld.Nullable = true;
  aFld.SetCheckDef({});
  aFld.Generated = '\0';
  aFld.SetGeneratedAs({});
  aFld.Persisted = false;
  for (;;) {
    if (Sy == kNot) {
      NextSymbol();
      CheckNext(kNull);
      aFld.Nullable = false;
    } else if (Sy == kNull) {
      NextSymbol();
    } else if (Sy == kDefault) {
      aFld.FDefValue = ReadDefaultValue(aFld);
    } else if (Sy == kOn) {
      // ON UPDATE of a default: kept with the default's text.
      NextSymbol();
      CheckNext(kUpdate);
      const std::string literal = MySQLNormalDefault(aFld, ReadDefaultLiteral(), !CaseSensitive());
      if (!aFld.FDefValue.empty()) aFld.FDefValue += " ON UPDATE " + literal;
    } else if (SkipWord("AUTO_INCREMENT")) {
      aFld.AutoInc = true;
    } else if (Sy == kPrimary || Sy == kKey) {
      if (Sy == kKey) Sy = kPrimary;  // KEY alone in a column is its primary key
      ReadPrimaryKey(aTable, &aFld, nullptr);
    } else if (Sy == kUnique) {
      NextSymbol();
      SkipSy(kKey);
      auto idx = std::make_unique<TIdxData>(Objs);
      idx->Unique = true;
      if (aTable != nullptr) idx->TblName = aTable->ObjName();
      idx->SetObjName(Objs != nullptr && aTable != nullptr ? MySQLFreeIndexName(*Objs, idx->TblName, aFld.ObjName())
                                                            : aFld.ObjName());
      idx->Flds.Add(aFld.ObjName());
      if (aTable != nullptr) FileKey(std::move(idx), mysql_text::kLogIndex);
    } else if (IsIdent("COMMENT")) {
      NextSymbol();
      if (Sy == kSyString) aFld.Description = StrVal;
      NextSymbol();
    } else if (Sy == kReferences) {
      auto ctr = std::make_unique<TCtrData>(Objs);
      ctr->SetctType(ctFKey);
      ReadForeignKey(aTable, std::move(ctr), &aFld);
    } else if (IsIdent("CHECK")) {
      // A column's own check: the server keeps it with the column, named
      // after it, and a later one replaces it.
      NextSymbol();
      aFld.SetCheckDef(ReadCheckCondition());
    } else if (Sy == kCollate) {
      NextSymbol();
      aFld.Collation = Ident;
      NextSymbol();
    } else if (IsIdent("GENERATED") || Sy == kAs) {
      // [GENERATED ALWAYS] AS (expr) [VIRTUAL | STORED | PERSISTENT]: the
      // expression in the server's spelling, so a script's (a+b) meets the
      // catalogue's (`a` + `b`). VIRTUAL is what the server takes when the
      // kind is not given.
      if (SkipWord("GENERATED")) SkipWord("ALWAYS");
      CheckNext(kAs);
      const std::string expression = ReadCheckCondition();
      aFld.Generated = 'A';
      aFld.SetGeneratedAs(expression.size() >= 2 ? expression.substr(1, expression.size() - 2) : expression);
      aFld.Persisted = false;
    } else if (SkipWord("STORED") || SkipWord("PERSISTENT")) {
      aFld.Persisted = true;  // PERSISTENT is MariaDB's older word for STORED
    } else if (!SkipWord("VIRTUAL") && !SkipWord("INVISIBLE") && !SkipWord("COMPRESSED") && !SkipWord("SERIAL")) {
      return;
    }
  }
}

std::string TMySQLParser::ReadDefaultValue(const TFldData& aFld) {
  NextSymbol();  // DEFAULT
  // Each literal as the server prints it for the column's type.
  std::string value = MySQLNormalDefault(aFld, ReadDefaultLiteral(), !CaseSensitive());
  if (Sy == kOn) {
    NextSymbol();
    CheckNext(kUpdate);
    const std::string on_update = MySQLNormalDefault(aFld, ReadDefaultLiteral(), !CaseSensitive());
    if (!value.empty()) value += " ON UPDATE " + on_update;
  }
  return value;
}

std::string TMySQLParser::ReadDefaultLiteral() {
  if (Sy == kCharsetIntro) NextSymbol();
  std::string value;
  const int beg = SyBegPos;
  switch (Sy) {
    case kSyIdent: {
      value = Ident;
      const int end = ix - 1;
      NextSymbol();
      if (Sy == kSyLParen && SyBegPos == end) {
        // A call: current_timestamp(), uuid(), nextval(s) as the source wrote it.
        value += ReadParenText();
      } else if (Sy == kSyString && SyBegPos == end && (value == "B" || value == "b" || value == "X" || value == "x")) {
        // b'0101' and x'0F'
        value = Trim(GetText(beg, ix - 1 - beg));
        NextSymbol();
      }
      return value;
    }
    case kSyLParen: return ReadParenText();  // an expression: (1 + 2), (uuid())
    case kSyFloat:
    case kSyInteger: value = StrVal; break;
    case kSyString: value = "'" + ReplaceAll(StrVal, "'", "''") + "'"; break;
    case kNull: value = "NULL"; break;
    case kSyMinus:
    case kSyPlus: {
      const char sign = Sy == kSyMinus ? '-' : '+';
      NextSymbol();
      if (Sy != kSyInteger && Sy != kSyFloat) {
        ErrMsg(std::string(mysql_text::kDefaultError) + sign + GetSymbolName(Sy) +
               std::string(mysql_text::kDefaultErrorEnd));
        return {};
      }
      value = (sign == '-' ? "-" : "") + StrVal;
      break;
    }
    default:
      if (Sy >= kInt && Sy <= kZeroFill) {
        value = Ident;  // a word of the keyword table: DEFAULT CURRENT_DATE and the like
        break;
      }
      ErrMsg(std::string(mysql_text::kDefaultError) + GetSymbolName(Sy) + std::string(mysql_text::kDefaultErrorEnd));
      return {};
  }
  NextSymbol();
  return value;
}

// ---- Keys, indexes and checks

void TMySQLParser::FileKey(std::unique_ptr<TDbObj> aObj, std::string_view aLog) {
  // The server keeps a table's keys in the order they were declared (a
  // foreign key's own index at the key's place) and lists them so: that
  // number is the key's identifier, and CREATE TABLE writes them in its order.
  aObj->ObjID = ++key_number_;
  if (LogsObjectLines()) DoLogNextLine(std::string(aLog) + aObj->Def());
  AddObj(std::move(aObj));
}

void TMySQLParser::ReadKeyColumns(TKeyColumns& aList) {
  if (!SkipSy(kSyLParen)) {
    Check(kSyLParen);
    return;
  }
  while (AtName()) {
    const std::string name = Sy == kSyIdent ? Ident : FoldName(Ident);
    NextSymbol();
    std::unique_ptr<TFldData> fld;
    if (Sy == kSyLParen) {
      NextSymbol();
      fld = std::make_unique<TFldData>(Objs);
      fld->SetObjName(name);
      if (Check(kSyInteger)) fld->CharLength = IntVal;
      NextSymbol();
      CheckNext(kSyRParen);
    }
    if (IsIdent("ASC") || IsIdent("DESC")) {
      if (fld == nullptr) {
        fld = std::make_unique<TFldData>(Objs);
        fld->SetObjName(name);
      }
      fld->IndexSortType = IsIdent("DESC") ? 2 : 1;
      NextSymbol();
    }
    aList.Add(name, std::move(fld));
    if (!SkipSy(kSyComma)) break;
  }
  CheckNext(kSyRParen);
}

void TMySQLParser::ReadIndexColumns(TIdxData& aIndex) {
  if (Sy == kSyLParen) ReadKeyColumns(aIndex.Flds);
}

void TMySQLParser::SkipIndexOptions(TIdxData* aIndex) {
  for (;;) {
    if (SkipWord("USING")) {
      if (aIndex != nullptr) aIndex->IndexOptions.Using = UpperText(Ident);
      NextSymbol();
    } else if (IsIdent("COMMENT")) {
      NextSymbol();
      NextSymbol();
    } else if (SkipWord("KEY_BLOCK_SIZE")) {
      SkipSy(kSyEqual);
      NextSymbol();
    } else if (SkipWord("WITH")) {
      SkipWord("PARSER");
      NextSymbol();
    } else if (Sy == kNot) {
      NextSymbol();
      SkipWord("IGNORED");
    } else if (!SkipWord("IGNORED") && !SkipWord("VISIBLE") && !SkipWord("INVISIBLE") && !SkipWord("CLUSTERING")) {
      return;
    }
  }
}

void TMySQLParser::ReadPrimaryKey(TTblData* aTable, TFldData* aColumn, std::unique_ptr<TCtrData> aCtr) {
  NextSymbol();  // PRIMARY
  CheckNext(kKey);
  auto ctr = aCtr != nullptr ? std::move(aCtr) : std::make_unique<TCtrData>(Objs);
  ctr->SetctType(ctPKey);
  // The server keeps no name of a primary key (CONSTRAINT pk PRIMARY KEY): it is PRIMARY.
  ctr->SetObjName("");
  if (aTable != nullptr) ctr->SetTblName(aTable->ObjName());
  SkipIndexOptions(nullptr);
  if (Sy == kSyLParen) {
    ReadKeyColumns(ctr->Flds);
  } else if (aColumn != nullptr) {
    ctr->Flds.Add(aColumn->ObjName());
  }
  SkipIndexOptions(nullptr);
  if (aTable != nullptr) FileKey(std::move(ctr), mysql_text::kLogPrimaryKey);
}

void TMySQLParser::ReadUniqueKey(TTblData* aTable, std::string_view aName) {
  NextSymbol();  // UNIQUE
  // UNIQUE [KEY | INDEX] [name] (columns): the server keeps every unique key
  // as a unique index, named by its own name, else by CONSTRAINT's, else
  // after its first column.
  ReadIndex(aTable, false, false, true, aName);
}

void TMySQLParser::ReadKey(TTblData* aTable) {
  NextSymbol();  // KEY or INDEX
  ReadIndex(aTable, false, false, false);
}

void TMySQLParser::ReadIndex(TTblData* aTable, bool aFullText, bool aSpatial, bool aUnique, std::string_view aName) {
  if (Sy == kKey || Sy == kIndex) NextSymbol();
  auto idx = std::make_unique<TIdxData>(Objs);
  idx->FullText = aFullText;
  idx->Spatial = aSpatial;
  idx->Unique = aUnique;
  std::string name(aName);
  if (AtName() && !IsIdent("USING") && Sy != kOn) {
    name = Sy == kSyIdent ? Ident : FoldName(Ident);
    NextSymbol();
  }
  SkipIndexOptions(idx.get());
  if (aTable != nullptr) {
    idx->TblName = aTable->ObjName();
  } else {
    CheckNext(kOn);
    idx->TblName = ReadName();
  }
  ReadIndexColumns(*idx);
  SkipIndexOptions(idx.get());
  // The server names an index without a name after its first column.
  if (name.empty() && !idx->Flds.Empty())
    name = Objs != nullptr ? MySQLFreeIndexName(*Objs, idx->TblName, idx->Flds[0].Name) : idx->Flds[0].Name;
  idx->SetObjName(name);
  const std::string table = idx->TblName;
  FileKey(std::move(idx), mysql_text::kLogIndex);
  if (aTable == nullptr) {
    if (Sy != kSyTerm && Sy != kSyEOF) ReadBodyToTerm();  // ALGORITHM=, LOCK=
    Report(stStatement, name, dboIndex, odbCreate);
  }
}

void TMySQLParser::ReadReferences(TTblData* aTable) {
  NextSymbol();  // REFERENCES
  auto ctr = std::make_unique<TCtrData>(Objs);
  ctr->SetctType(ctReferences);
  ctr->SetRefTblName(ReadName());
  if (Sy == kSyLParen) ReadKeyColumns(ctr->RefFlds);
  if (aTable != nullptr) FileKey(std::move(ctr), mysql_text::kLogReferences);
}

void TMySQLParser::ReadForeignKey(TTblData* aTable, std::unique_ptr<TCtrData> aCtr, TFldData* aColumn) {
  auto ctr = aCtr != nullptr ? std::move(aCtr) : std::make_unique<TCtrData>(Objs);
  ctr->SetctType(ctFKey);
  if (aTable != nullptr) ctr->SetTblName(aTable->ObjName());
  if (aColumn != nullptr) {
    ctr->Flds.Add(aColumn->ObjName());
  } else {
    NextSymbol();  // FOREIGN
    CheckNext(kKey);
    if (AtName()) {
      // FOREIGN KEY name (...): the server names the key and its index so.
      if (ctr->ObjName().empty()) ctr->SetObjName(Sy == kSyIdent ? Ident : FoldName(Ident));
      NextSymbol();
    }
    ReadKeyColumns(ctr->Flds);
  }
  CheckNext(kReferences);
  ctr->SetRefTblName(ReadName());
  if (Sy == kSyLParen) {
    ReadKeyColumns(ctr->RefFlds);
  } else if (Objs != nullptr) {
    // Without a list: the primary key of the referenced table.
    for (TDbObj* obj : Objs->Ctr) {
      auto* pk = dynamic_cast<TCtrData*>(obj);
      if (pk == nullptr || pk->ctType() != ctPKey || pk->TblName() != ctr->RefTblName()) continue;
      for (const auto& c : pk->Flds) ctr->RefFlds.Add(c.Name);
      break;
    }
  }
  if (SkipWord("MATCH")) NextSymbol();
  while (Sy == kOn) {
    NextSymbol();
    const bool update = Sy == kUpdate;
    if (Sy != kUpdate && Sy != kDelete) {
      ErrMsg(mysql_text::kMissingUpdateDelete);
      break;
    }
    NextSymbol();
    TUDAction action = TUDAction::udaNoAction;
    if (IsIdent("NO")) {
      NextSymbol();
      if (!IsIdent("ACTION")) ErrMsg(mysql_text::kMustBeAction);
      NextSymbol();
    } else if (Sy == kCascade) {
      action = TUDAction::udaCascade;
      NextSymbol();
    } else if (Sy == kRestrict) {
      // The server's rule when none is given, kept as none: it writes no
      // RESTRICT back.
      NextSymbol();
    } else if (Sy == kSet) {
      NextSymbol();
      if (Sy == kNull) {
        action = TUDAction::udaNull;
      } else if (Sy == kDefault) {
        action = TUDAction::udaDefault;
      } else {
        ErrMsg(mysql_text::kMissingDefaultNull);
      }
      NextSymbol();
    } else {
      ErrMsg(mysql_text::kUnknownAction);
      break;
    }
    (update ? ctr->OnUpdate : ctr->OnDelete) = action;
  }
  if (aTable != nullptr) FileKey(std::move(ctr), mysql_text::kLogForeignKey);
}

std::string TMySQLParser::ReadCheckCondition() {
  if (Sy != kSyLParen) {
    Check(kSyLParen);
    return {};
  }
  std::string text = ReadParenText();
  text = text.substr(1, text.size() - (text.ends_with(')') ? 2 : 1));
  return "(" + MySQLNormalExpression(text, !CaseSensitive()) + ")";
}

void TMySQLParser::ReadCheck(TTblData* aTable, std::string_view aName) {
  auto ctr = std::make_unique<TCtrData>(Objs);
  ctr->SetctType(ctCheck);
  if (IsGeneratedCheckName(aName))
    ctr->SysName = aName;
  else
    ctr->SetObjName(aName);
  if (aTable != nullptr) ctr->SetTblName(aTable->ObjName());
  ctr->Body = ReadCheckCondition();
  if (ctr->Body.empty()) return;
  if (aTable != nullptr) FileKey(std::move(ctr), mysql_text::kLogCheck);
}

void TMySQLParser::ReadNamedConstraint(TTblData* aTable) {
  NextSymbol();  // CONSTRAINT
  std::string name;
  if (AtName() && Sy != kPrimary && Sy != kForeign && Sy != kUnique && !IsIdent("CHECK")) {
    name = Sy == kSyIdent ? Ident : FoldName(Ident);
    NextSymbol();
  }
  if (Sy == kPrimary || Sy == kForeign) {
    auto ctr = std::make_unique<TCtrData>(Objs);
    ctr->SetObjName(name);
    if (Sy == kPrimary)
      ReadPrimaryKey(aTable, nullptr, std::move(ctr));
    else
      ReadForeignKey(aTable, std::move(ctr));
  } else if (Sy == kUnique) {
    ReadUniqueKey(aTable, name);
  } else if (IsIdent("CHECK")) {
    NextSymbol();
    ReadCheck(aTable, name);
  }
}

// ---- Table options

std::string TMySQLParser::ReadOptionValue() {
  SkipSy(kSyEqual);
  std::string v = Sy == kSyString ? StrVal : (Sy == kSyInteger || Sy == kSyFloat) ? StrVal : Ident;
  NextSymbol();
  return v;
}

bool TMySQLParser::ReadTableOption(TTblData& aTable) {
  TMySQLTableOptions& o = aTable.MySQLOptions;
  if (Sy == kDefault) {
    // DEFAULT CHARSET, DEFAULT COLLATE: the option after it.
    const TScannerState at_default = SaveScanner();
    NextSymbol();
    if (ReadTableOption(aTable)) return true;
    RestoreScanner(at_default);
    return false;
  }
  if (IsIdent("ENGINE") || IsIdent("TYPE")) {
    NextSymbol();
    o.Engine = ReadOptionValue();
    if (SameTextAscii(o.Engine, "HEAP")) o.Engine = "MEMORY";
  } else if (IsIdent("COMMENT")) {
    NextSymbol();
    aTable.Description = ReadOptionValue();
  } else if (IsIdent("CHARSET") || Sy == kChar) {
    const bool two_words = Sy == kChar;  // CHARACTER SET
    NextSymbol();
    if (two_words) CheckNext(kSet);
    // The collation follows the character set unless the statement names one.
    o.DefCharSet = ReadOptionValue();
    o.DefCollate.clear();
  } else if (Sy == kCollate) {
    NextSymbol();
    o.DefCollate = ReadOptionValue();
    o.DefCharSet.clear();
  } else if (IsIdent("PACK_KEYS")) {
    NextSymbol();
    o.PackKeys = ReadOptionValue();
  } else if (IsIdent("ROW_FORMAT")) {
    NextSymbol();
    o.RowFormat = ReadOptionValue();
  } else {
    return false;
  }
  MySQLNormalizeTableOptions(o);
  return true;
}

void TMySQLParser::ReadTableOptions(TTblData& aTable) {
  TMySQLTableOptions& o = aTable.MySQLOptions;
  for (;;) {
    if (ReadTableOption(aTable)) {
      continue;
    } else if (IsIdent("WITH")) {
      NextSymbol();  // WITH SYSTEM VERSIONING
      SkipWord("SYSTEM");
      SkipWord("VERSIONING");
    } else if (Sy == kSyComma) {
      NextSymbol();
    } else if (Sy == kSyIdent && !IsIdent("PARTITION")) {
      // AUTO_INCREMENT=n, STATS_PERSISTENT=0, PAGE_CHECKSUM=1, ...: not kept.
      NextSymbol();
      ReadOptionValue();
    } else {
      break;
    }
  }
  MySQLNormalizeTableOptions(o);
  if (Sy != kSyTerm && Sy != kSyEOF) {
    // PARTITION BY ...: the model has no partitioning, so it is not compared.
    WrnMsg(std::string(mysql_text::kPartitionsLeftOut) + aTable.ObjName());
    ReadBodyToTerm();
  }
}

// ---- ALTER TABLE

void TMySQLParser::ParseAlterTable() {
  NextSymbol();  // TABLE
  const std::string name = ReadName();
  TTblData* table = Objs != nullptr ? dynamic_cast<TTblData*>(Objs->Tbl.Find(name)) : nullptr;
  std::unique_ptr<TTblData> scratch;
  if (table == nullptr) {
    scratch = std::make_unique<TTblData>(Objs);
    scratch->SetObjName(name);
    table = scratch.get();
  }
  // Each clause changes the table as the server does, one after the other.
  for (;;) {
    if (Sy == kAdd) {
      NextSymbol();
      if (SkipWord("COLUMN") || (Sy == kSyIdent && !IsIdent("CHECK") && !IsIdent("PERIOD"))) {
        auto fld = std::make_unique<TFldData>(Objs);
        ReadColumn(*fld, table);
        const TColumnPlace place = ReadColumnPlace();
        TFldData* added = table->AddFld(std::move(fld));
        PlaceColumn(*table, added, place);
      } else if (!ReadTableItem(*table, true)) {
        ErrMsg(std::string(mysql_text::kInvalidAlter) + GetSymbolName(Sy));
        NextSymbol();
      }
    } else if (IsIdent("MODIFY") || IsIdent("CHANGE")) {
      // The column's whole definition is the one given: what it leaves out
      // (NOT NULL, a default, a comment) the column has no more.
      const bool change = IsIdent("CHANGE");
      NextSymbol();
      SkipWord("COLUMN");
      if (SkipSy(kIf)) CheckNext(kExists);
      const std::string old_name = change ? ReadName() : Ident;
      auto fld = std::make_unique<TFldData>(Objs);
      ReadColumn(*fld, table);
      const TColumnPlace place = ReadColumnPlace();
      ReplaceColumn(*table, old_name, std::move(fld), place);
    } else if (IsIdent("RENAME")) {
      NextSymbol();
      const bool column = SkipWord("COLUMN");
      if (!column && Sy != kIndex && Sy != kKey) {
        // RENAME [TO | AS] another name, the clauses after it on the table
        // under that name.
        if (!SkipWord("TO")) SkipSy(kAs);
        const std::string new_name = ReadName();
        RenameTable(table->ObjName(), new_name);
        if (scratch == nullptr)
          table = Objs != nullptr ? dynamic_cast<TTblData*>(Objs->Tbl.Find(new_name)) : nullptr;
        if (table == nullptr) {
          scratch = std::make_unique<TTblData>(Objs);
          scratch->SetObjName(new_name);
          table = scratch.get();
        }
        continue;
      }
      if (!column) NextSymbol();  // INDEX or KEY
      const std::string old_name = ReadName();
      if (!SkipWord("TO")) MustBe("TO");
      const std::string new_name = ReadName();
      if (column)
        RenameColumn(*table, old_name, new_name);
      else
        RenameIndex(*table, old_name, new_name);
    } else if (Sy == kAlter) {
      // ALTER [COLUMN] c SET DEFAULT v | DROP DEFAULT.
      NextSymbol();
      SkipWord("COLUMN");
      TFldData* fld = table->FindFld(ReadName());
      std::unique_ptr<TFldData> ignored = fld == nullptr ? std::make_unique<TFldData>(Objs) : nullptr;
      TFldData& into = fld != nullptr ? *fld : *ignored;
      if (SkipSy(kSet)) {
        if (Sy == kDefault)
          into.FDefValue = ReadDefaultValue(into);
        else
          Check(kDefault);
      } else if (SkipSy(kDrop)) {
        if (Check(kDefault)) NextSymbol();
        into.FDefValue.clear();
      } else {
        break;
      }
    } else if (Sy == kDrop) {
      NextSymbol();
      ReadAlterDrop(*table);
    } else if (IsIdent("AUTO_INCREMENT")) {
      NextSymbol();
      SkipSy(kSyEqual);
      table->MySQLOptions.AutoIncrement = IntVal;
      NextSymbol();
    } else if (Sy == kSyComma) {
      NextSymbol();
    } else if (IsIdent("CONVERT")) {
      ConvertTableCharSet(*table);
    } else if (const TMySQLTableOptions before = table->MySQLOptions; ReadTableOption(*table)) {
      // A new default character set is the later columns'; the columns there
      // are keep theirs.
      if (!before.DefCollate.empty() && before.DefCollate != table->MySQLOptions.DefCollate)
        for (const auto& f : table->Flds)
          if (f->CharSet.empty() && f->Collation.empty() && MySQLIsTextColumn(*f)) {
            f->CharSet = before.DefCharSet;
            f->Collation = before.DefCollate;
          }
    } else {
      break;
    }
  }
  // Whatever else the statement does (RENAME TO, table options, ALGORITHM,
  // ...) the server runs as written.
  if (Sy != kSyTerm && Sy != kSyEOF) ReadBodyToTerm();
  NameUnnamedForeignKeys(table->ObjName(), false);
  Report(stStatement, name, dboTable, odbAlter);
}

void TMySQLParser::CopyTableLike(const TTblData& aSource, const std::string& aName) {
  auto* table = dynamic_cast<TTblData*>(Objs->Tbl.Find(aName));
  if (table == nullptr) return;
  for (const auto& src : aSource.Flds) {
    auto fld = std::make_unique<TFldData>(Objs);
    fld->Assign(*src);
    fld->SetArrayBounds(src->ArrayBounds());
    fld->OwnName = aName;
    fld->OwnObj = table;
    table->AddFld(std::move(fld));
  }
  table->MySQLOptions = aSource.MySQLOptions;
  table->Description = aSource.Description;
  const auto copy_columns = [this](const TKeyColumns& aFrom, TKeyColumns& aTo) {
    for (const TKeyColumn& c : aFrom) {
      std::unique_ptr<TFldData> fld;
      if (c.Fld != nullptr) {
        fld = std::make_unique<TFldData>(Objs);
        fld->Assign(*c.Fld);
      }
      aTo.Add(c.Name, std::move(fld));
    }
  };
  // The keys, indexes and checks in the order the source declared them; a
  // foreign key is not copied, but the index the server made for it is.
  std::vector<const TDbObj*> parts;
  for (TDbObj* part : PartsOf(aSource.ObjName())) parts.push_back(part);
  std::ranges::sort(parts, {}, &TDbObj::ObjID);
  // What serves a foreign key: the source's primary key and indexes, made
  // before or after the key (an index made later takes the key's own index
  // away), and the indexes made for the keys before it.
  std::vector<const TKeyColumns*> indexed;
  for (const TDbObj* part : parts) {
    if (const auto* index = dynamic_cast<const TIdxData*>(part)) indexed.push_back(&index->Flds);
    if (const auto* key = dynamic_cast<const TCtrData*>(part); key != nullptr && key->ctType() == ctPKey)
      indexed.push_back(&key->Flds);
  }
  for (const TDbObj* part : parts) {
    if (const auto* index = dynamic_cast<const TIdxData*>(part)) {
      auto idx = std::make_unique<TIdxData>(Objs);
      idx->SetObjName(index->ObjName());
      idx->TblName = aName;
      copy_columns(index->Flds, idx->Flds);
      idx->IndexOptions = index->IndexOptions;
      idx->Unique = index->Unique;
      idx->FullText = index->FullText;
      idx->Spatial = index->Spatial;
      idx->Description = index->Description;
      FileKey(std::move(idx), mysql_text::kLogIndex);
    } else if (const auto* key = dynamic_cast<const TCtrData*>(part)) {
      if (key->ctType() == ctFKey) {
        if (std::ranges::any_of(indexed, [&](const TKeyColumns* c) { return MySQLKeyServes(*c, key->Flds); }))
          continue;
        std::unique_ptr<TIdxData> idx = MySQLForeignKeyIndex(*Objs, *key);
        idx->TblName = aName;
        indexed.push_back(&idx->Flds);
        FileKey(std::move(idx), mysql_text::kLogIndex);
        continue;
      }
      if (key->ctType() != ctPKey && key->ctType() != ctCheck) continue;
      auto ctr = std::make_unique<TCtrData>(Objs);
      ctr->SetctType(key->ctType());
      ctr->SetObjName(key->ObjName());
      ctr->SysName = key->SysName;
      ctr->SetTblName(aName);
      ctr->Body = key->Body;
      copy_columns(key->Flds, ctr->Flds);
      FileKey(std::move(ctr), key->ctType() == ctPKey ? mysql_text::kLogPrimaryKey : mysql_text::kLogCheck);
    }
  }
}

void TMySQLParser::ConvertTableCharSet(TTblData& aTable) {
  NextSymbol();  // CONVERT
  if (!SkipWord("TO")) MustBe("TO");
  if (Sy == kChar) {
    NextSymbol();
    CheckNext(kSet);
  } else if (IsIdent("CHARSET")) {
    NextSymbol();
  } else {
    MustBe("CHARACTER SET");
  }
  const std::string charset = ReadOptionValue();
  std::string collation;
  if (SkipSy(kCollate)) collation = ReadOptionValue();
  // DEFAULT: the database's, which the script does not tell.
  if (charset.empty() || SameTextAscii(charset, "DEFAULT")) return;
  TMySQLTableOptions& o = aTable.MySQLOptions;
  const std::string before = o.DefCharSet;
  o.DefCharSet = charset;
  o.DefCollate = collation;
  MySQLNormalizeTableOptions(o);
  for (const auto& f : aTable.Flds) MySQLConvertColumnCharSet(*f, before, o.DefCharSet);
}

void TMySQLParser::ParseRenameTable() {
  NextSymbol();  // TABLE
  const int errors_before = MsgManager().ErrCount();
  for (;;) {
    const std::string old_name = ReadName();
    if (!SkipWord("TO")) MustBe("TO");
    const std::string new_name = ReadName();
    if (MsgManager().ErrCount() != errors_before) break;  // a pair cut short renames nothing
    RenameTable(old_name, new_name);
    if (!SkipSy(kSyComma)) break;
  }
  if (Sy != kSyTerm && Sy != kSyEOF) ReadBodyToTerm();
  Report(stStatement, {}, dboUnknown, odbUnknown);
}

void TMySQLParser::RenameTable(const std::string& aOld, const std::string& aNew) {
  if (Objs == nullptr || aNew.empty()) return;
  TDbObj* table = Objs->Tbl.Find(aOld);
  // The server refuses a name another table or view holds.
  if (table == nullptr || Objs->Tbl.Find(aNew) != nullptr || Objs->Viw.Find(aNew) != nullptr) return;
  const std::string old_name = table->ObjName();
  // The index the server made for a foreign key took the key's name then and
  // keeps it when the key takes the table's new name (below); the model makes
  // that index now, while the key has the name.
  for (TDbObj* part : PartsOf(old_name))
    if (const auto* key = dynamic_cast<const TCtrData*>(part);
        key != nullptr && key->ctType() == ctFKey && MySQLIsGeneratedForeignKeyName(old_name, key->ObjName()))
      KeepForeignKeyIndex(*key);
  // The table's keys, indexes and triggers go with it, and the foreign keys
  // of other tables follow it; each is filed again under its new keys.
  const std::vector<TDbObj*> parts = PartsOf(old_name);
  std::vector<TDbObj*> referencing = ForeignKeysTo(old_name);
  std::erase_if(referencing, [&](const TDbObj* key) { return std::ranges::find(parts, key) != parts.end(); });
  // The server renames the foreign keys named table_ibfk_n with the table,
  // those it named and those a script named so alike.
  const auto renamed_key = [&](std::string_view aName) {
    const unsigned n = MySQLGeneratedForeignKeyNumber(old_name, aName);
    return n != 0 ? MySQLGeneratedForeignKeyName(aNew, n) : std::string(aName);
  };
  RenameTableWithParts(
      static_cast<TTblData&>(*table), aNew, parts, referencing,
      [&](const TCtrData& aKey) { return SameTextAscii(aKey.RefTblName(), old_name); },
      [&](TDbObj& aPart) {
        if (auto* key = dynamic_cast<TCtrData*>(&aPart); key != nullptr && key->ctType() == ctFKey) {
          key->SetObjName(renamed_key(key->ObjName()));
          key->SysName = renamed_key(key->SysName);
        }
      });
}

void TMySQLParser::ReadAlterDrop(TTblData& aTable) {
  // DROP PRIMARY KEY | {INDEX | KEY} name | FOREIGN KEY name |
  // {CHECK | CONSTRAINT} name | [COLUMN] name, each with IF EXISTS.
  const auto if_exists = [&] {
    if (SkipSy(kIf)) CheckNext(kExists);
  };
  std::vector<TDbObj*> gone;
  if (SkipSy(kPrimary)) {
    CheckNext(kKey);
    for (TDbObj* part : PartsOf(aTable.ObjName()))
      if (const auto* key = dynamic_cast<const TCtrData*>(part); key != nullptr && key->ctType() == ctPKey) {
        // Its columns stay NOT NULL, as the key made them.
        for (const TKeyColumn& c : key->Flds)
          if (TFldData* column = aTable.FindFld(c.Name)) column->Nullable = false;
        gone.push_back(part);
      }
  } else if (Sy == kIndex || Sy == kKey || Sy == kForeign || Sy == kConstraint || IsIdent("CHECK")) {
    const bool foreign = Sy == kForeign;
    const bool index = Sy == kIndex || Sy == kKey;
    NextSymbol();
    if (foreign) CheckNext(kKey);
    if_exists();
    const std::string name = ReadName();
    // A unique key is the server's unique index; a foreign key leaves the
    // index made for it.
    for (TDbObj* part : PartsOf(aTable.ObjName())) {
      const auto* key = dynamic_cast<const TCtrData*>(part);
      const bool named = SameTextAscii(part->ObjName(), name) ||
                         (key != nullptr && !key->SysName.empty() && SameTextAscii(key->SysName, name));
      if (!named || part->HomeList() == TModelList::mlTrg) continue;
      if (index && part->HomeList() != TModelList::mlIdx) continue;
      if (foreign && (key == nullptr || key->ctType() != ctFKey)) continue;
      gone.push_back(part);
      if (key != nullptr && key->ctType() == ctFKey) KeepForeignKeyIndex(*key);
      break;
    }
  } else {
    SkipWord("COLUMN");
    if_exists();
    DropColumn(aTable, ReadName());
  }
  if (Objs != nullptr) RemoveObjects(gone);
}

void TMySQLParser::NameUnnamedForeignKeys(std::string_view aTable, bool aCreated) {
  std::vector<TCtrData*> unnamed;
  unsigned highest = 0;
  for (TDbObj* part : PartsOf(aTable)) {
    auto* key = dynamic_cast<TCtrData*>(part);
    if (key == nullptr || key->ctType() != ctFKey) continue;
    if (key->ObjName().empty() && key->SysName.empty())
      unnamed.push_back(key);
    else if (!aCreated)
      highest = std::max({highest, MySQLGeneratedForeignKeyNumber(aTable, key->ObjName()),
                          MySQLGeneratedForeignKeyNumber(aTable, key->SysName)});
  }
  std::ranges::sort(unnamed, {}, [](const TCtrData* aKey) { return aKey->ObjID; });  // as declared
  for (TCtrData* key : unnamed) key->SysName = MySQLGeneratedForeignKeyName(aTable, ++highest);
}

void TMySQLParser::KeepForeignKeyIndex(const TCtrData& aForeignKey) {
  // The model makes the index of a foreign key no key serves once the script
  // is read (MySQLNormalizeModel): one dropped or renamed before then makes
  // it now.
  if (Objs == nullptr || aForeignKey.Flds.Empty()) return;
  for (TDbObj* part : PartsOf(aForeignKey.TblName())) {
    if (const auto* index = dynamic_cast<const TIdxData*>(part);
        index != nullptr && !index->FullText && !index->Spatial &&
        MySQLKeyServes(index->Flds, aForeignKey.Flds))
      return;
    if (const auto* key = dynamic_cast<const TCtrData*>(part);
        key != nullptr && key->ctType() == ctPKey && MySQLKeyServes(key->Flds, aForeignKey.Flds))
      return;
  }
  AddObj(MySQLForeignKeyIndex(*Objs, aForeignKey));  // numbered where the key was declared
}

std::vector<TDbObj*> TMySQLParser::ForeignKeysTo(std::string_view aTable) {
  if (Objs == nullptr) return {};
  std::vector<TDbObj*> keys = foreign_keys_to_.Find(Objs->Ctr, LookupKey({}, AsciiUpper(aTable)));
  if (Objs->Tbl.CaseSensitive())
    std::erase_if(keys, [aTable](const TDbObj* key) {
      return static_cast<const TCtrData*>(key)->RefTblName() != aTable;
    });
  return keys;
}

std::vector<TDbObj*> TMySQLParser::PartsOf(std::string_view aTable) {
  if (Objs == nullptr) return {};
  std::vector<TDbObj*> parts = table_parts_.Of(*Objs, LookupKey({}, AsciiUpper(aTable)));
  if (Objs->Tbl.CaseSensitive())
    std::erase_if(parts, [aTable](const TDbObj* part) { return TableOfPart(*part) != aTable; });
  return parts;
}

void TMySQLParser::DropColumn(TTblData& aTable, const std::string& aColumn) {
  if (aTable.FindFld(aColumn) == nullptr) return;
  const auto names = [&](const TKeyColumn& c) { return SameTextAscii(c.Name, aColumn); };
  const std::string quoted = AsciiUpper("`" + ReplaceAll(aColumn, "`", "``") + "`");
  // The server takes the column out of the table's indexes (an index left
  // with none goes) and drops the keys and checks on it alone (it refuses a
  // column of a key or check with others).
  std::vector<TDbObj*> gone;
  for (TDbObj* part : PartsOf(aTable.ObjName())) {
    if (auto* index = dynamic_cast<TIdxData*>(part)) {
      if (!std::ranges::any_of(index->Flds, names)) continue;
      if (index->Unique) {
        gone.push_back(part);
        continue;
      }
      TKeyColumns kept;
      for (TKeyColumn& c : index->Flds)
        if (!names(c)) kept.Add(c.Name, std::move(c.Fld));
      index->Flds = std::move(kept);
      if (index->Flds.Empty()) gone.push_back(part);
    } else if (const auto* key = dynamic_cast<const TCtrData*>(part)) {
      const bool on_it = key->ctType() == ctCheck ? AsciiUpper(key->Body).find(quoted) != std::string::npos
                                                  : std::ranges::any_of(key->Flds, names);
      if (on_it) gone.push_back(part);
    }
  }
  if (Objs != nullptr) RemoveObjects(gone);
  std::erase_if(aTable.Flds,
                [&](const std::unique_ptr<TFldData>& f) { return SameTextAscii(f->ObjName(), aColumn); });
  aTable.RenumberFlds();
}

void TMySQLParser::RenameColumn(TTblData& aTable, const std::string& aOld, const std::string& aNew) {
  TFldData* column = aTable.FindFld(aOld);
  if (column == nullptr) return;
  RenameColumnInKeys(aTable, aOld, aNew);
  column->SetObjName(aNew);
}

void TMySQLParser::RenameColumnInKeys(TTblData& aTable, const std::string& aOld, const std::string& aNew) {
  if (Objs == nullptr || aOld == aNew) return;
  // The table's keys and indexes, and the foreign keys that reference it.
  for (TDbObj* part : PartsOf(aTable.ObjName())) {
    if (auto* index = dynamic_cast<TIdxData*>(part)) index->Flds.RenameIgnoringCase(aOld, aNew);
    if (auto* key = dynamic_cast<TCtrData*>(part)) key->Flds.RenameIgnoringCase(aOld, aNew);
  }
  for (TDbObj* key : ForeignKeysTo(aTable.ObjName()))
    static_cast<TCtrData*>(key)->RefFlds.RenameIgnoringCase(aOld, aNew);
}

void TMySQLParser::RenameIndex(TTblData& aTable, const std::string& aOld, const std::string& aNew) {
  if (Objs == nullptr) return;
  for (TDbObj* part : PartsOf(aTable.ObjName()))
    if (part->HomeList() == TModelList::mlIdx && SameTextAscii(part->ObjName(), aOld)) {
      RenameFiled(*part, aNew);  // a name the table's other index holds: the server refuses it
      return;
    }
}

void TMySQLParser::ReplaceColumn(TTblData& aTable, const std::string& aOld, std::unique_ptr<TFldData> aNew,
                                 const TColumnPlace& aPlace) {
  const auto at =
      std::ranges::find_if(aTable.Flds, [&](const auto& f) { return SameTextAscii(f->ObjName(), aOld); });
  if (at == aTable.Flds.end()) return;  // the server refuses a column the table lacks
  if (aNew->ObjName() != (*at)->ObjName()) RenameColumnInKeys(aTable, (*at)->ObjName(), aNew->ObjName());
  aNew->Position = (*at)->Position;
  *at = std::move(aNew);
  PlaceColumn(aTable, at->get(), aPlace);
}

TMySQLParser::TColumnPlace TMySQLParser::ReadColumnPlace() {
  TColumnPlace place;
  if (SkipWord("FIRST"))
    place.First = true;
  else if (SkipWord("AFTER"))
    place.After = ReadName();
  return place;
}

void TMySQLParser::PlaceColumn(TTblData& aTable, TFldData* aColumn, const TColumnPlace& aPlace) {
  if (aColumn == nullptr || (!aPlace.First && aPlace.After.empty())) return aTable.RenumberFlds();
  std::size_t place = 0;
  if (!aPlace.First) {
    // After the column named, counted without the one moved; the end when
    // the table has none of that name.
    place = aTable.Flds.size();
    std::size_t at = 0;
    for (const auto& f : aTable.Flds) {
      if (f.get() == aColumn) continue;
      ++at;
      if (SameTextAscii(f->ObjName(), aPlace.After)) {
        place = at;
        break;
      }
    }
  }
  aTable.MoveFld(*aColumn, place);
}

}  // namespace qln
