// Data types, column definitions with their defaults and constraints, and the
// keys of a table, as PostgreSQL writes them.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/key_columns.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/pg/pg_parser_texts.h"
#include "parsers/pg/pg_sql_parser.h"
#include "parsers/pg/pg_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDBFieldType;
using enum TConstraintType;

// Word is held in upper case, since TypeOfWord compares it byte for byte with text that its caller
// has already upper-cased.
struct TTypeWord {
  std::string_view Word;
  TDBFieldType Type;
};

// The type words of PostgreSQL and their model types. PostgreSQL keeps DECIMAL
// as NUMERIC: both read as the one type the catalogue shows.
constexpr TTypeWord kTypeWords[] = {
    {"BIGINT", iftBigInt},
    {"BIGSERIAL", iftBigSerial},
    {"BIT", iftBit},
    {"BLOB", iftBlob},
    {"BOOL", iftBoolean},
    {"BOOLEAN", iftBoolean},
    {"BPCHAR", iftChar},
    {"BYTEA", iftByteA},
    {"CHAR", iftChar},
    {"CHARACTER", iftChar},
    {"CLOB", iftClob},
    {"CSTRING", iftCstring},
    {"DATE", iftDate},
    {"DBCLOB", iftDbClob},
    {"DECIMAL", iftNumeric},
    {"DOUBLE", iftDoublePrecision},
    {"FLOAT", iftDoublePrecision},
    {"FLOAT4", iftReal},
    {"FLOAT8", iftDoublePrecision},
    {"GRAPHIC", iftGraphic},
    {"INT", iftInteger},
    {"INT2", iftSmallInt},
    {"INT4", iftInteger},
    {"INT8", iftBigInt},
    {"INTEGER", iftInteger},
    {"INTERVAL", iftInterval},
    {"MONEY", iftMoney},
    {"NUMERIC", iftNumeric},
    {"OID", iftOID},
    {"REAL", iftReal},
    {"SERIAL", iftSerial},
    {"SERIAL4", iftSerial},
    {"SERIAL8", iftBigSerial},
    {"SMALLINT", iftSmallInt},
    {"TEXT", iftText},
    {"TIME", iftTime},
    {"TIMESTAMP", iftTimeStamp},
    {"TIMESTAMPTZ", iftTimeStampTZ},
    {"TIMETZ", iftTimeTZ},
    {"VARBIT", iftVarBit},
    {"VARCHAR", iftVarchar},
    {"VARGRAPHIC", iftVarGraphic},
};

// TypeOfWord does a binary search, so a row out of place would make it miss types that are in the
// table. The order is by bytes: INT8 comes before INTEGER because digits sort before letters.
static_assert(std::ranges::is_sorted(kTypeWords, {}, &TTypeWord::Word), "searched by halves");

// lower_bound gives the first row not less than the word, so the match must still be tested:
// "INTX" lands on MONEY and is turned down. An unknown word is no error but iftDomain, which
// ReadDataType then takes as the name of a user's type.
TDBFieldType TypeOfWord(std::string_view upper_word) {
  const auto* it = std::ranges::lower_bound(kTypeWords, upper_word, {}, &TTypeWord::Word);
  return it != std::end(kTypeWords) && it->Word == upper_word ? it->Type : iftDomain;
}

// Expects upper case. TO is missing here because the scanner gives it a symbol of its own, kTo,
// which ReadDataType tests beside this.
bool IsIntervalField(std::string_view upper_word) {
  return upper_word == "YEAR" || upper_word == "MONTH" || upper_word == "DAY" || upper_word == "HOUR" ||
         upper_word == "MINUTE" || upper_word == "SECOND";
}

// A default that gives NULL, cast or not, is no default.
bool IsNullDefault(std::string_view text) {
  // The "::" must follow directly, so "null::text" counts as NULL while "NULLIF(a, b)" stays a
  // real default.
  const std::string up = AsciiUpper(text);
  return up == "NULL" || up.starts_with("NULL::");
}

// The collation a column or type names; "default" is none, and the built-in
// ones are named without their schema.
std::string CollationName(std::string_view schema, std::string_view name) {
  if (name == "default") return {};
  return schema.empty() || schema == "pg_catalog" ? std::string(name) : JoinSchemaName(schema, name);
}

// The distinct words of the expression text that name a column (is_column).
std::vector<std::string> UsedColumns(std::string_view text,
                                     const std::function<bool(const std::string&)>& is_column) {
  // A small scan of the raw text, in order of first use. With columns name and qty, "lower(name) =
  // 'x' AND qty > 0" gives name and qty; lower and and are asked about too, but is_column turns
  // them down.
  std::vector<std::string> used;
  std::size_t i = 0;
  auto note = [&](const std::string& word) {
    // The list is searched first, so a column already noted is not looked up again.
    if (std::find(used.begin(), used.end(), word) == used.end() && is_column(word)) used.push_back(word);
  };
  while (i < text.size()) {
    const char c = text[i];
    // A literal is skipped whole, so words in it never pass for columns. A doubled quote, as in
    // 'it''s', reads as two literals side by side and ends at the same place.
    if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (c == '"') {
      // A quoted name keeps its case and an unquoted word is lowered below, as PostgreSQL folds
      // names. An unclosed quote takes the rest of the text.
      const std::size_t end = text.find('"', i + 1);
      note(std::string(
          text.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1)));
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t end = i;
      while (end < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' || text[end] == '$'))
        ++end;
      note(AsciiLower(text.substr(i, end - i)));
      i = end;
    } else {
      ++i;
    }
  }
  return used;
}

// "(expr)" without its outer parentheses.
std::string Unparenthesized(std::string_view text) {
  // Looks at the first and last character only, so the text must be one balanced group, as
  // ReadParenText returns it. In "(a) + (b)" the two outer characters are not a pair.
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
    return Trim(text.substr(1, text.size() - 2));
  return std::string(text);
}

}  // namespace

// The name PostgreSQL makes for what it names itself: name1_name2_label, the
// longer of the two names shortened, a character at a time, until the whole
// fits in 63 bytes.
std::string TPGSQLParser::MakeObjectName(std::string_view name1, std::string_view name2,
                                         std::string_view label) {
  constexpr std::size_t kMaxName = 63;
  // Counts the underscore before the label and, with a second name, the one between the names. For
  // two names and "fkey" that is 1 + 4 + 1 = 6, which leaves 57 bytes for the names.
  const std::size_t overhead = (name2.empty() ? 0 : 1) + label.size() + 1;
  // The sizes are unsigned, so a label longer than the limit must not be subtracted: the
  // difference would wrap to a huge number.
  const std::size_t avail = overhead < kMaxName ? kMaxName - overhead : 0;
  std::size_t n1 = name1.size(), n2 = name2.size();
  // On a tie the second name gives way. Names of 40 and 30 bytes with 57 available go to 30 and 30
  // first, then to 29 and 28.
  if (!name2.empty()) {
    while (n1 + n2 > avail) (n1 > n2 ? n1 : n2)--;
  } else if (n1 > avail) {
    n1 = avail;
  }
  // Never half a UTF-8 character.
  auto clip = [](std::string_view s, std::size_t n) {
    while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return std::string(s.substr(0, n));
  };
  std::string name = clip(name1, n1);
  if (!name2.empty()) name += "_" + clip(name2, n2);
  return name + "_" + std::string(label);
}

// ---- Data types

void TPGSQLParser::ReadDataType(TFldData& aFld) {
  using namespace pg_sy;
  // Cleared before the first check, so a field whose type cannot be read is left as iftUnknown and
  // not with the parts of an earlier reading.
  aFld.FieldType = iftUnknown;
  aFld.CharLength = 0;
  aFld.Precision = 0;
  aFld.Scale = 0;
  aFld.DomainName.clear();
  aFld.SetArrayBounds({});
  if (!AtName()) {
    Check(kSyIdent);
    return;
  }
  // Kept for the warning about interval fields, which is given when the scanner has already moved
  // past the type.
  const int type_line = SyLine, type_col = SyCol;
  // SyQuoted speaks of the current symbol, so it has to be taken before the scanner moves. A
  // quoted word is not looked up among the built-in types.
  bool quoted = SyQuoted;
  std::string schema;
  std::string word = NameText();
  NextSymbol();
  if (Sy == kSyDot) {
    NextSymbol();
    schema = word;
    // With a schema in front, it is the quoting of the second part that decides; the first word
    // turned out to be the schema.
    quoted = SyQuoted;
    word = ReadNamePart();
  }
  // A built-in type may be written with its schema: pg_catalog.int4.
  const bool builtin = !quoted && (schema.empty() || schema == "pg_catalog");
  std::string up = AsciiUpper(word);
  // NATIONAL is dropped and the word after it takes its place in up, so NATIONAL CHARACTER
  // VARYING(10) goes on as CHARACTER VARYING(10) and ends as iftVarchar.
  if (builtin && up == "NATIONAL" && (IsWord("CHAR") || IsWord("CHARACTER"))) {
    up = AsciiUpper(Ident);
    NextSymbol();
  }
  TDBFieldType type = builtin ? TypeOfWord(up) : iftDomain;
  if (type == iftChar && SkipWord("VARYING")) type = iftVarchar;
  if (type == iftBit && SkipWord("VARYING")) type = iftVarBit;
  // FLOAT and FLOAT8 share this model type, so the word itself is asked: PRECISION belongs to
  // DOUBLE alone.
  if (type == iftDoublePrecision && up == "DOUBLE") SkipWord("PRECISION");
  aFld.FieldType = type;

  if (type == iftDomain) {
    if (Sy == kSyPercent) {
      // tbl.col%TYPE: the type of a column.
      NextSymbol();
      // In "tbl.col%TYPE" the part before the dot was read as a schema, so schema holds tbl and
      // word holds col; joined again, they get "%TYPE" behind them.
      aFld.DomainName =
          JoinSchemaName(schema, word) + "%" + AsciiUpper(AtName() ? NameText() : std::string());
      if (AtName()) NextSymbol();
    } else if (!schema.empty() && schema != "pg_catalog") {
      aFld.DomainName = JoinSchemaName(schema, word);
    } else {
      // A domain of the model is named by its key, so the column finds it;
      // an enum or range type the script made, with the schema the path
      // finds it in, as the catalogue names it.
      TPGName n;
      n.Name = word;
      const TDbObj* domain = Objs != nullptr ? Resolve(Objs->Dmn, n) : nullptr;
      aFld.DomainName = domain != nullptr ? domain->ObjKeyDef() : word;
      // Asked only when the model has no such domain. The schemas are tried in the order
      // LookupSchemas gives and the first hit wins; without a hit the bare word stays as the name.
      if (domain == nullptr && !unheld_types_.empty())
        for (const std::string& s : LookupSchemas(n))
          if (unheld_types_.contains(LookupKey(s, word))) {
            aFld.DomainName = JoinSchemaName(s, word);
            break;
          }
    }
  }

  if (type == iftInterval && Sy == kSyIdent && IsIntervalField(AsciiUpper(Ident))) {
    // INTERVAL DAY TO SECOND: the model has no place for the fields.
    const int begin = SyBegPos;
    int end = begin;
    // The fields are passed over before the parenthesis is tested, so in INTERVAL SECOND(3) the 3
    // still reaches Precision.
    while ((Sy == kSyIdent && IsIntervalField(AsciiUpper(Ident))) || Sy == kTo) {
      end = SymEnd();
      NextSymbol();
    }
    WarnNotHeld("INTERVAL " + AsciiUpper(GetText(begin, end - begin)), pg_text::kOfColumn, aFld.ObjName(),
                type_line, type_col);
  }

  if (Sy == kSyLParen) {
    if (type == iftDomain) {
      // The modifiers of a type the model knows by name only: geometry(Point, 4326).
      aFld.DomainName += ReadParenText();
    } else {
      // One or two numbers: numeric(10,2) gives Precision 10 and Scale 2, varchar(20) gives
      // CharLength 20 and Scale 0.
      NextSymbol();
      int n = 0, m = 0;
      if (Check(kSyInteger)) n = IntVal;
      NextSymbol();
      if (SkipSymbol(kSyComma)) {
        if (Check(kSyInteger)) m = IntVal;
        NextSymbol();
      }
      if (Check(kSyRParen)) NextSymbol();
      // up tells FLOAT from the other words of the same type. FLOAT(24) becomes iftReal and
      // FLOAT(25) iftDoublePrecision; the number is used for the choice and not stored.
      if (up == "FLOAT") {
        // PostgreSQL chooses by the binary precision asked for.
        aFld.FieldType = n >= 1 && n <= 24 ? iftReal : iftDoublePrecision;
      } else if (PGLengthInCharacters(type)) {
        aFld.CharLength = n;
      } else {
        aFld.Precision = n;
      }
      aFld.Scale = m;
    }
  } else if (type == iftChar && !aFld.RoutineOwner()) {
    aFld.CharLength = 1;  // character without a length is character(1)
  }

  // Stands after the parentheses because the precision comes first, as in TIMESTAMP(3) WITH TIME
  // ZONE. WITHOUT TIME ZONE is read through and leaves the type as it is.
  if ((type == iftTime || type == iftTimeStamp) && (IsWord("WITH") || IsWord("WITHOUT"))) {
    if (IsWord("WITH")) aFld.FieldType = type == iftTime ? iftTimeTZ : iftTimeStampTZ;
    NextSymbol();
    if (!SkipWord("TIME")) MustBe("TIME");
    if (!SkipWord("ZONE")) MustBe("ZONE");
  }
  // An integer type has no size in the model, so a number written behind it, as in int(11), is
  // read above and dropped here.
  switch (aFld.FieldType) {
    case iftInteger:
    case iftBigInt:
    case iftTinyInt:
    case iftSmallInt:
      aFld.Precision = 0;
      aFld.Scale = 0;
      break;
    default: break;
  }

  // The type's own words are consumed by now, so CHAR or CHARACTER at this point can only begin a
  // CHARACTER SET clause.
  if ((IsWord("CHAR") || IsWord("CHARACTER"))) {
    NextSymbol();
    if (!SkipWord("SET")) MustBe("SET");
    if (AtName()) {
      aFld.CharSet = NameText();
      NextSymbol();
    }
  }
  if (Sy == kCollate) {
    NextSymbol();
    const TPGName n = ReadObjectName();
    aFld.Collation = CollationName(n.Schema, n.Name);
  }
  const bool array_word = SkipSymbol(kArray);
  bool bounds = false;
  while (Sy == kSyLBracket) {
    NextSymbol();
    // Each pair of brackets adds one dimension, and an upper bound of 0 means that no size was
    // written: integer[3][] gives {1, 3} and {1, 0}.
    TDbArrayBound b{1, 0};
    if (Sy == kSyInteger) {
      b.Upper = IntVal;
      NextSymbol();
    }
    if (Check(kSyRBracket)) NextSymbol();
    aFld.MutableArrayBounds().push_back(b);
    bounds = true;
  }
  // ARRAY[4] has got its bound in the loop; the bare word needs one added here, or the column
  // would come out as a plain integer.
  if (array_word && !bounds) aFld.MutableArrayBounds().push_back({1, 0});  // "integer ARRAY"
}

// ---- Columns

std::unique_ptr<TFldData> TPGSQLParser::ReadColumn(TDbObj* aOwner, bool aTypeOnly) {
  // The caller owns the returned field; aOwner lends only its name and, when it is a table, the
  // table for the keys. With aTypeOnly the scanner is left right behind the type, and whatever
  // follows is the caller's to read.
  auto fld = std::make_unique<TFldData>(Objs);
  if (AtName()) {
    fld->SetObjName(NameText());
    NextSymbol();
  } else {
    Check(kSyIdent);
  }
  if (aOwner != nullptr) fld->OwnName = aOwner->ObjName();
  ReadDataType(*fld);
  if (aTypeOnly) return fld;
  TKeyOwner owner;
  // The cast of a null owner gives null too, so a column without a table goes on with an empty
  // TKeyOwner, whose keys get no table name.
  if (auto* table = dynamic_cast<TTblData*>(aOwner)) {
    owner.Table = table;
    owner.Schema = table->Schema();
    owner.Name = table->ObjName();
  }
  ReadColumnConstraints(*fld, owner);
  return fld;
}

// The field takes the domain's name before anything is read, because an unnamed CHECK is named
// after it: domain posint gives posint_check. aDomain.fData must already exist.
void TPGSQLParser::ReadDomainDefinition(TDmnData& aDomain) {
  TFldData& fld = *aDomain.fData;
  fld.SetObjName(aDomain.ObjName());
  ReadDataType(fld);
  ReadColumnConstraints(fld, TKeyOwner{});
}

// Reads clauses in whatever order they come, until a symbol that begins none of them, which is
// left for the caller. Nullable starts as true and is only ever lowered from there: by NOT NULL, a
// primary key, an identity or a serial type.
void TPGSQLParser::ReadColumnConstraints(TFldData& aFld, const TKeyOwner& aOwner) {
  using namespace pg_sy;
  const bool domain = aFld.DomainOwner();
  aFld.Nullable = true;
  for (;;) {
    // Declared inside the loop, so a name given with CONSTRAINT holds for the one clause behind
    // it.
    std::string name;
    if (SkipSymbol(kConstraint)) name = ReadNamePart();
    if (Sy == kNot) {
      NextSymbol();
      // NOT DEFERRABLE is what a key is anyway.
      if (!SkipSymbol(kDeferrable)) {
        if (Check(kNull)) NextSymbol();
        aFld.Nullable = false;
      }
    } else if (Sy == kNull) {
      // NULL states what is so without it, hence it is just passed over; it does not undo a NOT
      // NULL read earlier.
      NextSymbol();
    } else if (Sy == kDefault) {
      aFld.FDefValue = ReadDefaultValue();
    } else if (Sy == kCollate) {
      NextSymbol();
      const TPGName n = ReadObjectName();
      aFld.Collation = CollationName(n.Schema, n.Name);
    } else if (Sy == kCheck && domain) {
      const int line = SyLine, col = SyCol;
      NextSymbol();
      const std::string body = ReadParenText();
      if (aFld.CheckDef().empty()) {
        aFld.SetCheckDef(body);
        // Unnamed, it gets the name the server gives it (the field is named
        // after its domain).
        aFld.SetCtrName(name.empty() ? MakeObjectName(aFld.ObjName(), {}, "check") : name);
      } else {
        WarnNotHeld("a second CHECK", pg_text::kOfDomain, aFld.ObjName(), line, col);
      }
    } else if (Sy == kCheck) {
      auto ctr = NewConstraint(aOwner, name);
      // ReadColumn still holds this column, so the table cannot find it by name yet.
      // ServerChosenName looks through the key's own columns first and finds it there.
      ctr->Flds.Add(aFld.ObjName());
      ReadCheck(aOwner, &aFld, std::move(ctr));
    } else if (Sy == kPrimary) {
      ReadPrimaryKey(aOwner, &aFld, NewConstraint(aOwner, name));
    } else if (Sy == kUnique) {
      ReadUniqueKey(aOwner, &aFld, NewConstraint(aOwner, name));
    } else if (Sy == kReferences) {
      auto ctr = NewConstraint(aOwner, name);
      ctr->Flds.Add(aFld.ObjName());
      ReadReferences(*ctr);
      ReadKeyOptions(*ctr, aOwner, true);
      if (domain)
        Check(kCheck);  // a domain references nothing
      else
        FileConstraint(std::move(ctr), aOwner, pg_text::kLogForeignKey);
    } else if (IsWord("GENERATED")) {
      ReadGenerated(aFld);
    } else if (IsWord("STORAGE") || IsWord("COMPRESSION")) {
      const int line = SyLine, col = SyCol;
      std::string clause = AsciiUpper(Ident);
      NextSymbol();
      if (AtName()) {
        clause += " " + NameText();
        NextSymbol();
      }
      WarnNotHeld(clause, pg_text::kOfColumn, aFld.ObjName(), line, col);
    } else {
      if (!name.empty()) Check(kCheck);  // CONSTRAINT name must name something
      // A serial column is NOT NULL, as the server makes it.
      if (aFld.FieldType == iftSerial || aFld.FieldType == iftBigSerial) aFld.Nullable = false;
      return;
    }
  }
}

// Reads both forms that begin with GENERATED: an identity column, marked 'A' for ALWAYS and 'D'
// for BY DEFAULT, with a sequence of its own, and a computed column, where ALWAYS AS (a * 2)
// STORED leaves "a * 2" as the expression.
void TPGSQLParser::ReadGenerated(TFldData& aFld) {
  using namespace pg_sy;
  NextSymbol();  // GENERATED
  bool always = false;
  if (SkipWord("ALWAYS")) {
    always = true;
  } else if (SkipWord("BY")) {
    if (Check(kDefault)) NextSymbol();
  } else {
    MustBe("ALWAYS");
  }
  if (Check(kAs)) NextSymbol();
  if (SkipWord("IDENTITY")) {
    aFld.Identity = true;
    aFld.Generated = always ? 'A' : 'D';
    aFld.Nullable = false;  // PostgreSQL makes an identity column NOT NULL
    aFld.SeqData = std::make_unique<TGnrData>(Objs);
    TSeqGiven given;
    if (SkipSymbol(kSyLParen)) {
      ReadSequenceOptions(*aFld.SeqData, given, true);
      if (Check(kSyRParen)) NextSymbol();
    }
    // Comes after the options, since it needs what ReadSequenceOptions noted in given, and runs
    // without an option list as well, where given is still untouched.
    FillSequenceDefaults(*aFld.SeqData, given, AsciiLower(DBFieldTypeName(aFld.FieldType)));
    return;
  }
  aFld.Generated = 'A';
  aFld.SetGeneratedAs(Unparenthesized(ReadParenText()));
  if (!SkipWord("STORED")) MustBe("STORED");
}

// ---- Defaults and balanced text

std::string TPGSQLParser::ReadDefaultValue() {
  using namespace pg_sy;
  NextSymbol();  // DEFAULT
  // The value ends before what may follow it in a column or domain
  // definition: NOT NULL, another constraint, the next column.
  const std::string text =
      ReadBalancedText({kSyComma, kSyRParen, kNot, kNull, kConstraint, kCheck, kPrimary, kUnique, kReferences,
                        kCollate, kDefault, kDeferrable, kInitially},
                       {"GENERATED"});
  // An empty result has two meanings for the default, missing or NULL, but only the missing one is
  // reported as an error.
  if (text.empty()) {
    ErrMsg(pg_text::kMissingDefaultValue);
    return {};
  }
  if (IsNullDefault(text)) return {};
  return PGNormalizeDefault(text);
}

// Returns the source text from the current symbol up to the first stop outside all nesting, and
// leaves the scanner on that stop. The text is cut from the script and not put together from
// symbols, so its inner spacing stays as written.
std::string TPGSQLParser::ReadBalancedText(std::initializer_list<TSymbol> aStops,
                                           std::initializer_list<std::string_view> aStopWords) {
  using namespace pg_sy;
  const int begin = SyBegPos;
  int end = begin;
  // Parentheses, brackets and CASE share one count. In "CASE WHEN a IS NOT NULL THEN 1 END NOT
  // NULL" the first NOT is met at depth 1 and kept, END brings the depth back to 0, and the second
  // NOT stops the reading.
  int depth = 0;
  bool first = true;
  while (Sy != kSyEOF && Sy != kSyTerm) {
    if (depth == 0) {
      // A closing parenthesis with nothing open belongs to whatever encloses the text, so it ends
      // the reading even when the caller does not list it.
      if (Sy == kSyRParen) break;
      // The first symbol is taken even if it is a stop: in DEFAULT NULL NOT NULL the first NULL is
      // the value itself.
      if (!first) {
        bool stop = false;
        for (TSymbol s : aStops) stop = stop || Sy == s;
        for (std::string_view w : aStopWords) stop = stop || IsWord(w);
        if (stop) break;
      }
    }
    // CASE ... END nests like parentheses: a NOT inside it belongs to it.
    if (Sy == kSyLParen || Sy == kSyLBracket || Sy == kCase)
      ++depth;
    else if ((Sy == kSyRParen || Sy == kSyRBracket || Sy == kEnd) && depth > 0)
      --depth;
    end = SymEnd();
    first = false;
    NextSymbol();
  }
  return Trim(GetText(begin, end - begin));
}

// Returns the text with its outer parentheses and leaves the scanner behind the closing one.
// Without an opening parenthesis it gives an empty string and the scanner stays where it is.
std::string TPGSQLParser::ReadParenText() {
  if (!Check(kSyLParen)) return {};
  const int begin = SyBegPos;
  int end = begin;
  int depth = 0;
  do {
    if (Sy == kSyLParen)
      ++depth;
    else if (Sy == kSyRParen)
      --depth;
    end = SymEnd();
    NextSymbol();
  } while (depth > 0 && Sy != kSyEOF && Sy != kSyTerm);
  // The statement ended with parentheses still open; the text read so far is returned all the
  // same.
  if (depth > 0) Check(kSyRParen);
  return GetText(begin, end - begin);
}

// Adds to aCols without clearing it, so the caller passes an empty list if it wants just these
// names.
void TPGSQLParser::ReadNameList(TKeyColumns& aCols) {
  if (!Check(kSyLParen)) return;
  NextSymbol();
  while (AtName()) {
    aCols.Add(NameText());
    NextSymbol();
    if (!SkipSymbol(kSyComma)) break;
  }
  if (Check(kSyRParen)) NextSymbol();
}

// ---- Keys

std::unique_ptr<TCtrData> TPGSQLParser::NewConstraint(const TKeyOwner& aOwner, std::string_view aName) const {
  // The key is not in the model yet. It carries the table's name and schema from the start because
  // ServerChosenName builds on them; its type is set by the method that reads the clause.
  auto ctr = std::make_unique<TCtrData>(Objs);
  ctr->SetObjName(aName);
  ctr->SetTblName(aOwner.Name);
  ctr->SetSchema(aOwner.Schema);
  return ctr;
}

// The last step for every key, called when type, columns and body are complete, since a missing
// name is worked out from them. The log line is written before AddObj, which takes the key over
// and leaves aCtr empty.
void TPGSQLParser::FileConstraint(std::unique_ptr<TCtrData> aCtr, const TKeyOwner& aOwner,
                                  std::string_view aLog) {
  if (aCtr->ObjName().empty()) aCtr->SetObjName(ServerChosenName(*aCtr, aOwner));
  aCtr->CheckSysName();
  if (LogsObjectLines()) DoLogNextLine(std::string(aLog) + aCtr->Def());
  AddObj(std::move(aCtr));
}

// For a table orders this gives orders_pkey, orders_a_b_key for UNIQUE (a, b), and
// orders_customer_id_fkey for a foreign key on customer_id. A key without a table name, or of
// another type, gets an empty name.
std::string TPGSQLParser::ServerChosenName(const TCtrData& aCtr, const TKeyOwner& aOwner) {
  // The name the server gives a key the script leaves unnamed, so that the
  // model holds the key as the catalogue will show it.
  if (aCtr.TblName().empty()) return {};
  std::string columns, label;
  auto join = [&columns](const std::vector<std::string>& names) {
    for (const std::string& n : names) columns += (columns.empty() ? "" : "_") + n;
  };
  switch (aCtr.ctType()) {
    case ctPKey: label = "pkey"; break;
    case ctUnique:
      label = "key";
      join(aCtr.Flds.Names());
      break;
    case ctFKey:
      label = "fkey";
      join(aCtr.Flds.Names());
      break;
    case ctCheck: {
      label = "check";
      // The key's own columns, then the table's: asked per word, not copied
      // per check, which a table of thousands of checked columns felt.
      const auto is_column = [&](const std::string& word) {
        for (const TKeyColumn& c : aCtr.Flds)
          if (c.Name == word) return true;
        return aOwner.Table != nullptr && aOwner.Table->FindFld(word) != nullptr;
      };
      // Named after the column it tests, when it tests exactly one.
      const std::vector<std::string> used = UsedColumns(aCtr.Body, is_column);
      // A check on qty alone becomes orders_qty_check; one that tests two columns, or none,
      // becomes orders_check.
      if (used.size() == 1) columns = used.front();
      break;
    }
    default: return {};
  }
  // A name taken in the schema gets a number, as the server numbers it.
  std::string name = MakeObjectName(aCtr.TblName(), columns, label);
  // The number is part of the label, so a long name is shortened around it and the number
  // survives: orders_check, orders_check1, orders_check2. The search gives up after 999 and keeps
  // the last name it tried.
  for (int pass = 1; NameTaken(aCtr.Schema(), name) && pass < 1000; ++pass)
    name = MakeObjectName(aCtr.TblName(), columns, label + std::to_string(pass));
  return name;
}

// The arguments take no part in the key, so overloads of one function in one schema share it.
std::string TPGSQLParser::FunctionLookupKey(const TDbObj& aFunction) {
  return LookupKey(aFunction.Schema(), aFunction.ObjName());
}

// Has the same schema and name form that NameTaken and ReadKeyUsingIndex build when they ask
// index_by_name_; the three must stay alike.
std::string TPGSQLParser::IndexLookupKey(const TDbObj& aIndex) {
  return LookupKey(aIndex.Schema(), aIndex.ObjName());
}

// The table's name is part of this key because PostgreSQL lets two tables of a schema have
// constraints of the same name. The argument must really be a TCtrData, as the cast is not
// checked.
std::string TPGSQLParser::ConstraintLookupKey(const TDbObj& aConstraint) {
  const auto& ctr = static_cast<const TCtrData&>(aConstraint);
  return LookupKey(ctr.Schema(), ctr.TblName(), ctr.ObjName().empty() ? ctr.SysName.str() : ctr.ObjName());
}

// Gives an empty key for a constraint without a name of its own; SysNameLookupKey does the same
// for one without a system name.
std::string TPGSQLParser::OwnNameLookupKey(const TDbObj& aConstraint) {
  return aConstraint.ObjName().empty() ? std::string()
                                       : LookupKey(aConstraint.Schema(), aConstraint.ObjName());
}

std::string TPGSQLParser::SysNameLookupKey(const TDbObj& aConstraint) {
  return aConstraint.SysName.empty() ? std::string() : LookupKey(aConstraint.Schema(), aConstraint.SysName);
}

// Constraints are asked under both their own and their system name, then indexes and tables,
// because the index behind a key shares its namespace with tables in PostgreSQL. Without a model
// nothing is taken.
bool TPGSQLParser::NameTaken(const std::string& aSchema, const std::string& aName) {
  if (Objs == nullptr) return false;
  const std::string key = LookupKey(aSchema, aName);
  return constraint_by_own_name_.Find(Objs->Ctr, key) != nullptr ||
         constraint_by_sys_name_.Find(Objs->Ctr, key) != nullptr ||
         index_by_name_.Find(Objs->Idx, key) != nullptr ||
         Objs->GetTable(JoinSchemaName(aSchema, aName)) != nullptr;
}

// Reaches the columns the table already holds; a name it does not find is passed over, and without
// a table nothing happens.
void TPGSQLParser::MarkKeyColumnsNotNull(const TCtrData& aKey, TTblData* aTable) {
  if (aTable == nullptr) return;
  for (const TKeyColumn& c : aKey.Flds)
    if (TFldData* fld = aTable->FindFld(c.Name)) fld->Nullable = false;
}

// Only looks at the first word and hands the new key on; the method called finds that word still
// current and skips it itself. For EXCLUDE, or a word that begins no key, the key made here is
// dropped.
void TPGSQLParser::ReadTableConstraint(const TKeyOwner& aOwner) {
  using namespace pg_sy;
  std::string name;
  if (SkipSymbol(kConstraint)) name = ReadNamePart();
  auto ctr = NewConstraint(aOwner, name);
  if (Sy == kPrimary) return ReadPrimaryKey(aOwner, nullptr, std::move(ctr));
  if (Sy == kUnique) return ReadUniqueKey(aOwner, nullptr, std::move(ctr));
  if (Sy == kForeign) return ReadForeignKey(aOwner, std::move(ctr));
  if (Sy == kCheck) return ReadCheck(aOwner, nullptr, std::move(ctr));
  if (IsWord("EXCLUDE")) {
    // Warned before the clause is skipped, while SyLine and SyCol still point at EXCLUDE.
    WarnNotHeld("EXCLUDE constraint " + name, pg_text::kOfTable, FullName(aOwner.Schema, aOwner.Name), SyLine,
                SyCol);
    ReadBalancedText({kSyComma});
    return;
  }
  Check(kPrimary);
}

// Serves both places a primary key can stand: aFld is the column it was written on, or null when
// it stands among the table's constraints. A column's key without a list is on that column; a
// table's key without one may name an index.
void TPGSQLParser::ReadPrimaryKey(const TKeyOwner& aOwner, TFldData* aFld, std::unique_ptr<TCtrData> aCtr) {
  NextSymbol();  // PRIMARY
  if (!SkipWord("KEY")) MustBe("KEY");
  aCtr->SetctType(ctPKey);
  if (Sy == kSyLParen)
    ReadNameList(aCtr->Flds);
  else if (aFld != nullptr)
    aCtr->Flds.Add(aFld->ObjName());
  else
    ReadKeyUsingIndex(*aCtr, aOwner);
  ReadKeyOptions(*aCtr, aOwner, aFld != nullptr);
  // PostgreSQL makes the key's columns NOT NULL.
  if (aFld != nullptr) aFld->Nullable = false;
  // Does not reach the column being read, which is not in the table yet; that is why aFld is set
  // by itself just above.
  MarkKeyColumnsNotNull(*aCtr, aOwner.Table);
  FileConstraint(std::move(aCtr), aOwner, pg_text::kLogPrimaryKey);
}

// The same choice of columns as in ReadPrimaryKey, but the columns stay nullable, since UNIQUE
// allows NULL.
void TPGSQLParser::ReadUniqueKey(const TKeyOwner& aOwner, TFldData* aFld, std::unique_ptr<TCtrData> aCtr) {
  const int line = SyLine, col = SyCol;
  NextSymbol();  // UNIQUE
  aCtr->SetctType(ctUnique);
  if (IsWord("NULLS")) {
    NextSymbol();
    SkipSymbol(pg_sy::kNot);
    SkipSymbol(pg_sy::kDistinct);
    WarnNotHeld("NULLS NOT DISTINCT", pg_text::kOfTable, FullName(aOwner.Schema, aOwner.Name), line, col,
                pg_text::kKeyKept);
  }
  if (Sy == kSyLParen)
    ReadNameList(aCtr->Flds);
  else if (aFld != nullptr)
    aCtr->Flds.Add(aFld->ObjName());
  else
    ReadKeyUsingIndex(*aCtr, aOwner);
  ReadKeyOptions(*aCtr, aOwner, aFld != nullptr);
  FileConstraint(std::move(aCtr), aOwner, pg_text::kLogUnique);
}

void TPGSQLParser::ReadKeyUsingIndex(TCtrData& aKey, const TKeyOwner& aOwner) {
  if (Sy != kUsing) return;
  // USING can also begin a tablespace option, which shows only one or two words later. The scanner
  // is then set back to USING so that ReadKeyOptions can read the clause from its start.
  const TScannerState at_using = SaveScanner();
  NextSymbol();
  if (!IsWord("INDEX")) return RestoreScanner(at_using);
  NextSymbol();
  // USING INDEX TABLESPACE belongs to the key's options.
  if (IsWord("TABLESPACE") || !AtName()) return RestoreScanner(at_using);
  const std::string name = ReadNamePart();
  // The server makes the unique index of the table the key's own, under the
  // key's name (an unnamed key takes the index's): the model's key stands
  // for it.
  auto* index = Objs != nullptr ? static_cast<TIdxData*>(index_by_name_.Find(Objs->Idx, LookupKey(aOwner.Schema, name)))
                                : nullptr;
  // An index that is unknown, not unique or on another table is left alone, and the key stays
  // without columns; the clause has been read past all the same.
  if (index == nullptr || !index->Unique || index->TblName != aOwner.Name) return;
  // The names are copied before the index is removed; the pointer must not be used after
  // RemoveObjects.
  for (const TKeyColumn& c : index->Flds) aKey.Flds.Add(c.Name);
  if (aKey.ObjName().empty()) aKey.SetObjName(name);
  RemoveObjects({index});
}

void TPGSQLParser::ReadForeignKey(const TKeyOwner& aOwner, std::unique_ptr<TCtrData> aCtr) {
  NextSymbol();  // FOREIGN
  if (!SkipWord("KEY")) MustBe("KEY");
  ReadNameList(aCtr->Flds);
  ReadReferences(*aCtr);
  ReadKeyOptions(*aCtr, aOwner, false);
  FileConstraint(std::move(aCtr), aOwner, pg_text::kLogForeignKey);
}

// Shared by the column and the table form; the caller has filled Flds by then. RefFlds stays empty
// when the script names no columns of the other table.
void TPGSQLParser::ReadReferences(TCtrData& aCtr) {
  if (!Check(pg_sy::kReferences)) return;
  NextSymbol();
  aCtr.SetctType(ctFKey);
  const TPGName n = ReadObjectName();
  aCtr.SetRefTblName(n.Name);
  aCtr.SetRefSchema(TableSchema(n));
  if (Sy == kSyLParen) ReadNameList(aCtr.RefFlds);
  if (SkipWord("MATCH")) {
    if (IsWord("FULL"))
      aCtr.Match = TMatchAction::maFull;
    else if (IsWord("PARTIAL"))
      aCtr.Match = TMatchAction::maPartial;
    // Passes over the word whichever it was; with MATCH SIMPLE, Match keeps the value it was
    // created with.
    if (AtName()) NextSymbol();
  }
  ReadReferentialActions(aCtr);
}

// ON UPDATE and ON DELETE may come in either order, and a repeated one replaces the earlier. On an
// error the method returns at once, and actions already read stay set.
void TPGSQLParser::ReadReferentialActions(TCtrData& aCtr) {
  using namespace pg_sy;
  while (Sy == kOn) {
    NextSymbol();
    // Noted before the scanner moves on, as it decides at the end of the round which of the two
    // actions is set.
    const bool update = IsWord("UPDATE");
    if (!update && !IsWord("DELETE")) {
      ErrMsg(pg_text::kMissingUpdateDelete);
      return;
    }
    NextSymbol();
    TUDAction action = TUDAction::udaNoAction;
    if (SkipWord("NO")) {
      if (!SkipWord("ACTION")) MustBe(pg_text::kMustBeAction);
    } else if (SkipWord("CASCADE")) {
      action = TUDAction::udaCascade;
    } else if (SkipWord("RESTRICT")) {
      action = TUDAction::udaRestrict;
    } else if (SkipWord("SET")) {
      if (SkipSymbol(kDefault)) {
        action = TUDAction::udaDefault;
      } else if (SkipSymbol(kNull)) {
        action = TUDAction::udaNull;
      } else {
        ErrMsg(pg_text::kMissingDefaultNull);
        return;
      }
      if (Sy == kSyLParen) {
        const int line = SyLine, col = SyCol;
        ReadParenText();
        WarnNotHeld("the column list of SET NULL / SET DEFAULT", pg_text::kOfTable,
                    FullName(aCtr.Schema(), aCtr.TblName()), line, col);
      }
    } else {
      ErrMsg(pg_text::kUnknownAction);
      return;
    }
    (update ? aCtr.OnUpdate : aCtr.OnDelete) = action;
  }
}

// Body keeps its outer parentheses. It has to be filled before FileConstraint, where an unnamed
// check is named after the columns found in it.
void TPGSQLParser::ReadCheck(const TKeyOwner& aOwner, TFldData* aFld, std::unique_ptr<TCtrData> aCtr) {
  NextSymbol();  // CHECK
  aCtr->SetctType(ctCheck);
  aCtr->Body = ReadParenText();
  ReadKeyOptions(*aCtr, aOwner, aFld != nullptr);
  FileConstraint(std::move(aCtr), aOwner, pg_text::kLogCheck);
}

// Of all these options the model keeps only INITIALLY DEFERRED; most others are read and reported
// as not held. aColumn says that the key stands on a column, where a NOT is left for
// ReadColumnConstraints.
void TPGSQLParser::ReadKeyOptions(TCtrData& aCtr, const TKeyOwner& aOwner, bool aColumn) {
  using namespace pg_sy;
  const std::string table = FullName(aOwner.Schema, aOwner.Name);
  // Judged only after the loop, because DEFERRABLE and INITIALLY DEFERRED may come in either order
  // and the first alone means something else than both.
  bool deferrable = false, deferred = false;
  int deferrable_line = 0, deferrable_col = 0;
  for (;;) {
    const int line = SyLine, col = SyCol;
    if (Sy == kDeferrable) {
      deferrable = true;
      deferrable_line = line;
      deferrable_col = col;
      NextSymbol();
    } else if (Sy == kInitially) {
      NextSymbol();
      if (IsWord("DEFERRED")) deferred = true;
      if (IsWord("DEFERRED") || IsWord("IMMEDIATE"))
        NextSymbol();
      else
        MustBe("DEFERRED");
    } else if (Sy == kNot && !aColumn) {
      // After a column, NOT begins the column's NOT NULL or NOT DEFERRABLE.
      NextSymbol();
      if (SkipWord("VALID")) {
        // Created from the model, the key would check the rows it skipped.
        WarnNotHeld("NOT VALID", pg_text::kOfTable, table, line, col, pg_text::kKeyKept);
      } else if (!SkipSymbol(kDeferrable)) {
        MustBe("VALID");
      }
    } else if (Sy == kUsing) {
      NextSymbol();
      SkipWord("INDEX");
      SkipWord("TABLESPACE");
      if (AtName()) NextSymbol();
      WarnNotHeld("USING INDEX TABLESPACE", pg_text::kOfTable, table, line, col, pg_text::kKeyKept);
    } else if (IsWord("WITH") || IsWord("INCLUDE")) {
      // Copied before NextSymbol, which replaces Ident; the warning still needs to know which of
      // the two words it was.
      const std::string clause = AsciiUpper(Ident);
      NextSymbol();
      ReadParenText();
      WarnNotHeld(clause == "WITH" ? "storage options (WITH ...)" : "INCLUDE", pg_text::kOfTable, table, line,
                  col, pg_text::kKeyKept);
    } else if (IsWord("NO")) {
      NextSymbol();
      if (!SkipWord("INHERIT")) MustBe("INHERIT");
      WarnNotHeld("NO INHERIT", pg_text::kOfTable, table, line, col);
    } else {
      break;
    }
  }
  // INITIALLY DEFERRED is enough by itself, as PostgreSQL takes it to imply DEFERRABLE. DEFERRABLE
  // without it means checked at once unless a transaction asks otherwise, which the model cannot
  // hold.
  if (deferred) {
    aCtr.DeferrableInitiallyDeferred = true;
  } else if (deferrable) {
    WarnNotHeld("DEFERRABLE INITIALLY IMMEDIATE", pg_text::kOfTable, table, deferrable_line, deferrable_col,
                pg_text::kKeyKept);
  }
}

// Decides where ReadDataType puts the first number in parentheses: CharLength for these types,
// Precision for the rest. So BIT VARYING(8) gets CharLength 8, while BIT(8) gets Precision 8.
bool PGLengthInCharacters(TDBFieldType aType) {
  switch (aType) {
    case iftVarchar:
    case iftChar:
    case iftGraphic:
    case iftVarGraphic:
    case iftBlob:
    case iftClob:
    case iftDbClob:
    case iftVarBit: return true;
    default: return false;
  }
}

}  // namespace qln
