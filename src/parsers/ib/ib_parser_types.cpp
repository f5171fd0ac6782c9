// Data types with their options, and DEFAULT values.
#include <memory>
#include <string>

#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "parsers/ib/ib_parser.h"
#include "parsers/ib/ib_parser_texts.h"
#include "parsers/ib/ib_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDBFieldType;
using namespace ib_sy;

struct TTypeWord {
  std::string_view Word;
  TSymbol Sy;
};

// Yaffil reserves fewer words than the type names: where it leaves them plain
// names they still begin a data type.
constexpr TTypeWord kYaffilTypeWords[] = {
    {"BIGINT", kBigInt},   {"REAL", kReal},       {"FLOAT", kFloat},         {"NUMERIC", kNumeric},
    {"NUM", kNumeric},     {"DECIMAL", kDecimal}, {"DEC", kDecimal},         {"BLOB", kBlob},
    {"CHAR", kChar},       {"CHARACTER", kChar},  {"INT", kInteger},         {"INTEGER", kInteger},
    {"SMALLINT", kSmallInt}, {"CSTRING", kCString}, {"TIME", kTime},         {"DATE", kDate},
    {"TIMESTAMP", kTimeStamp}, {"NCHAR", kNChar},
};

struct TSimpleType {
  TSymbol Sy;
  TDBFieldType Type;
};

// Types that are one word with nothing after them.
constexpr TSimpleType kSimpleTypes[] = {
    {kSmallInt, iftSmallInt}, {kInteger, iftInteger}, {kBigInt, iftBigInt}, {kFloat, iftFloat},
    {kReal, iftReal},         {kDate, iftDate},       {kTime, iftTime},     {kTimeStamp, iftTimeStamp},
    {kBoolean, iftBoolean},
};

}  // namespace

void TIbParser::ReadDataType(TFldData* aFld, TDmnData* aDomain) {
  if (ib_server_options_.SQLServerVersion == TIBSQLServerVersionType::st_Yaffil_1x && Sy == kSyIdent &&
      !sy_quoted_) {
    for (const TTypeWord& w : kYaffilTypeWords)
      if (SameTextAscii(Ident, w.Word)) Sy = w.Sy;
  }
  // TYPE OF domain, TYPE OF COLUMN table.column. Where TYPE is no keyword a
  // domain may be called TYPE: then OF must follow.
  if (Sy == kType || (IsWord("TYPE") && NextWordIs("OF"))) {
    aFld->TypeOf = true;
    NextSymbol();
    if (Check(kOf)) NextSymbol();
    if (IsWord("COLUMN")) {
      NextSymbol();
      aFld->FieldType = iftDomain;
      std::string table, column;
      if (ReadName(table) && Check(kSyDot)) {
        NextSymbol();
        ReadName(column);
      }
      aFld->SetTypeOfTbl(table);
      aFld->SetTypeOfFld(column);
    } else {
      ReadTypeProper(aFld);
    }
  } else {
    ReadTypeProper(aFld);
  }
  ReadArrayBounds(aFld);
  ReadCharacterSet(aFld);
  ReadColumnOptions(aFld, aDomain);
}

void TIbParser::ReadTypeProper(TFldData* aFld) {
  for (const TSimpleType& t : kSimpleTypes) {
    if (Sy == t.Sy) {
      aFld->FieldType = t.Type;
      NextSymbol();
      return;
    }
  }
  switch (Sy) {
    case kSyString:
      // A dialect 1 script names a domain in double quotes as a string.
      if (ib_server_options_.SQLDialect == 3) break;
      aFld->FieldType = iftDomain;
      aFld->DomainName = StrVal;
      NextSymbol();
      return;
    case kSyIdent:
      aFld->FieldType = iftDomain;
      aFld->DomainName = Ident;
      NextSymbol();
      return;
    case kDouble:
      aFld->FieldType = iftDoublePrecision;
      NextSymbol();
      if (Check(kPrecision)) NextSymbol();
      return;
    case kNumeric:
    case kDecimal:
      aFld->FieldType = Sy == kNumeric ? iftNumeric : iftDecimal;
      ParsePrecision(aFld);
      return;
    case kChar:
      NextSymbol();
      aFld->FieldType = iftChar;
      if (Sy == kVarying) {
        aFld->FieldType = iftVarchar;
        NextSymbol();
      }
      ReadLength(aFld);
      return;
    case kVarchar:
    case kCString:
      aFld->FieldType = Sy == kVarchar ? iftVarchar : iftCstring;
      NextSymbol();
      ReadLength(aFld);
      return;
    case kNChar:
      NextSymbol();
      aFld->FieldType = iftChar;
      if (Sy == kVarying) {
        aFld->FieldType = iftVarchar;
        NextSymbol();
      }
      aFld->CharSet = "ISO8859_1";
      ReadLength(aFld);
      return;
    case kBlob: ReadBlob(aFld); return;
    case kComputed: ReadComputedBy(aFld); return;
    default: break;
  }
  Check(kSyIdent);
}

void TIbParser::ReadLength(TFldData* aFld) {
  aFld->FieldLength = aFld->CharLength = 1;
  if (Sy != kSyLParen) return;
  NextSymbol();
  if (Check(kSyInteger)) {
    aFld->FieldLength = aFld->CharLength = IntVal;
    NextSymbol();
  }
  if (Check(kSyRParen)) NextSymbol();
}

void TIbParser::ReadBlob(TFldData* aFld) {
  aFld->FieldType = iftBlob;
  aFld->BlobSegSize = 80;
  NextSymbol();
  if (Sy == kSyLParen) {  // BLOB(segment size [, sub-type])
    NextSymbol();
    if (Check(kSyInteger)) {
      aFld->BlobSegSize = IntVal;
      NextSymbol();
    }
    if (Sy == kSyComma) {
      NextSymbol();
      ReadBlobSubType(aFld);
    }
    if (Check(kSyRParen)) NextSymbol();
    return;
  }
  for (;;) {
    if (Sy == kSubType) {
      NextSymbol();
      ReadBlobSubType(aFld);
    } else if (Sy == kSegment) {
      NextSymbol();
      if (Check(kSize)) NextSymbol();
      if (Check(kSyInteger)) {
        aFld->BlobSegSize = IntVal;
        NextSymbol();
      }
    } else {
      return;
    }
  }
}

void TIbParser::ReadBlobSubType(TFldData* aFld) {
  struct TSubType {
    std::string_view Name;
    int Value;
  };
  static constexpr TSubType kSubTypes[] = {{"BINARY", 0}, {"TEXT", 1}, {"BLR", 2}};
  if (Sy == kSyIdent) {
    for (const TSubType& t : kSubTypes) {
      if (IsWord(t.Name)) {
        aFld->BlobSubType = t.Value;
        aFld->SetBlobSubTypeIdent(t.Name);
        NextSymbol();
        return;
      }
    }
    ErrMsg(ib_text::kUnknownBlobSubType);
    NextSymbol();
    return;
  }
  if (!ReadSignedInteger(*this).empty()) {
    aFld->BlobSubType = IntVal;
    NextSymbol();
  }
}

void TIbParser::ReadArrayBounds(TFldData* aFld) {
  if (Sy != kSyLBracket) return;
  do {
    NextSymbol();
    if (ReadSignedInteger(*this).empty()) break;
    const int first = IntVal;
    NextSymbol();
    if (Sy == kSyColon) {
      NextSymbol();
      if (ReadSignedInteger(*this).empty()) break;
      aFld->MutableArrayBounds().push_back({first, IntVal});
      NextSymbol();
    } else {
      // [n] is [1:n]: the dimension holds n elements counted from 1.
      aFld->MutableArrayBounds().push_back({1, first});
    }
  } while (Sy == kSyComma);
  if (Check(kSyRBracket)) NextSymbol();
}

void TIbParser::ReadCharacterSet(TFldData* aFld) {
  if (Sy != kChar || !NextWordIs("SET")) return;
  NextSymbol();
  NextSymbol();
  std::string charset;
  if (!ReadName(charset)) return;
  // The database's own character set is what a column has anyway; a database
  // that names none has NONE, which isql-fb writes out on every parameter.
  aFld->CharSet = SameTextAscii(charset, ib_server_options_.DBCharSetName()) ? std::string() : charset;
}

void TIbParser::ReadColumnOptions(TFldData* aFld, TDmnData* aDomain) {
  if (IsWord("GENERATED")) ReadIdentity(aFld);
  for (;;) {
    if (Sy == kDefault || Sy == kSyEqual) {
      NextSymbol();
      std::string value;
      ReadDefaultValue(aFld, value);
      aFld->SetDefValue(value);
      // A column keeps no default of its own where its domain gives the same.
      if (const TFldData* domain_type = aFld->DmnFldData();
          domain_type != nullptr && domain_type->DefValue() == aFld->DefValue())
        aFld->SetDefValue("");
    } else if (Sy == kNot) {
      NextSymbol();
      if (Check(kNull)) NextSymbol();
      aFld->Nullable = false;
    } else if (Sy == kNull) {
      NextSymbol();
    } else if (Sy == kCollate) {
      NextSymbol();
      std::string collation;
      if (ReadName(collation)) aFld->Collation = collation;
    } else if (Sy == kBy) {
      NextSymbol();
      if (IsWord("DESCRIPTOR")) {
        aFld->FncByDescriptor = true;
        NextSymbol();
      } else if (IsWord("VALUE")) {
        aFld->FncByValue = true;
        NextSymbol();
      } else {
        ErrMsg(ib_text::kByDescriptorOrValue);
        return;
      }
    } else if (aDomain != nullptr && (Sy == kConstraint || Sy == kCheck)) {
      ReadDomainCheck(aFld);
    } else if (reading_table_column_ && (Sy == kConstraint || Sy == kCheck || Sy == kPrimary || Sy == kUnique ||
                                         Sy == kForeign || Sy == kReferences)) {
      ReadColumnConstraint(aFld);
    } else if (reading_table_column_ && Sy == kComputed) {
      // A type given before COMPUTED BY (as isql extracts write it).
      ReadComputedBy(aFld);
    } else {
      return;
    }
  }
}

void TIbParser::ReadIdentity(TFldData* aFld) {
  // GENERATED BY DEFAULT AS IDENTITY [(START WITH n)]
  NextSymbol();
  if (Check(kBy)) NextSymbol();
  if (Check(kDefault)) NextSymbol();
  if (Check(kAs)) NextSymbol();
  if (IsWord("IDENTITY"))
    NextSymbol();
  else
    MustBe("IDENTITY");
  aFld->Identity = true;
  aFld->Nullable = false;  // the server makes an identity column NOT NULL
  if (Sy != kSyLParen) return;
  NextSymbol();
  if (IsWord("START")) {
    NextSymbol();
    if (Check(kWith)) NextSymbol();
    if (!ReadSignedInteger(*this).empty()) {
      aFld->SetIdentitySeed(IntVal);
      NextSymbol();
    }
  }
  if (Check(kSyRParen)) NextSymbol();
}

void TIbParser::ReadDomainCheck(TFldData* aFld) {
  if (Sy == kConstraint) {
    NextSymbol();
    if (!Check(kCheck)) return;
  }
  // The condition is copied as characters, parentheses included.
  std::string condition;
  ReadExpression(condition);
  aFld->SetCheckDef(condition);
  NextSymbol();
}

void TIbParser::ReadColumnConstraint(TFldData* aFld) {
  std::string name;
  if (Sy == kConstraint) {
    NextSymbol();
    if (!ReadName(name)) return;
    if (Sy != kCheck && Sy != kPrimary && Sy != kUnique && Sy != kForeign && Sy != kReferences) {
      ErrMsg(ib_text::kPrimaryOrUnique);
      return;
    }
  }
  // Inside CREATE TABLE or ALTER TABLE ADD the key is part of the column's
  // statement: it is filed, not reported on its own.
  ParseConstraint(aFld->OwnName, name, aFld->ObjName());
}

void TIbParser::ReadComputedBy(TFldData* aFld) {
  NextSymbol();  // COMPUTED
  if (Sy == kBy) NextSymbol();
  if (Check(kSyLParen)) ReadObjBody(aFld, SyBegPos);
}

// ---- DEFAULT values

void TIbParser::ReadDefaultValue(TDbObj* /*aObj*/, std::string& aText) {
  aText.clear();
  const int begin = SyBegPos;
  bool valid = true;
  switch (Sy) {
    case kSyString:
    case kSyInteger:
    case kSyFloat:
    case kSyIdent:
    case kNull:
    case kUser: break;
    case kSyMinus:
    case kSyPlus:
      NextSymbol();
      valid = Sy == kSyInteger || Sy == kSyFloat;
      break;
    case kCharsetIntroducer:
      NextSymbol();
      valid = Sy == kSyString;
      break;
    default:
      // CURRENT_DATE and its kin are keywords only where the version reserves them.
      valid = IsWord("CURRENT_DATE") || IsWord("CURRENT_TIME") || IsWord("CURRENT_TIMESTAMP");
      break;
  }
  if (!valid) {
    ErrMsg(ib_text::kDefaultValue);
    if (Sy != kSyTerm && Sy != kSyEOF && Sy != kSyComma && Sy != kSyRParen) NextSymbol();
    return;
  }
  int end = ix - 1;  // right after the value's last symbol
  if (IsWord("CURRENT_TIME") || IsWord("CURRENT_TIMESTAMP")) {
    // An optional precision: CURRENT_TIMESTAMP(3).
    while (!AtEnd() && (ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n')) NextCh();
    if (ch == u'(') {
      NextSymbol();
      NextSymbol();
      if (Check(kSyInteger)) NextSymbol();
      if (Check(kSyRParen)) end = ix - 1;
    }
  }
  aText = GetText(begin, end - begin);
  NextSymbol();
}

}  // namespace qln
