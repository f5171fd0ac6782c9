// How PostgreSQL catalogue values become model values: the same as the
// PostgreSQL parser makes of the texts pg_dump writes for them.
#include "access/readers/pg_catalogue_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/connection/connection.h"
#include "access/readers/pg_db_extract.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/generator.h"

namespace qln {
namespace {

using namespace pg_catalogue;
using enum TDBFieldType;

// Pairs one catalogue row with the values a field must hold after PGFieldType has read it. In the
// table below DomainName is filled only in the rows whose Type is iftDomain; everywhere else the
// field must leave it empty.
struct TTypeCase {
  TPGTypeRow Row;
  TDBFieldType Type;
  std::size_t Dimensions;
  std::string DomainName;
  // The rows are filled by position, so the last three numbers of a case are length, precision and
  // scale in this order.
  int CharLength, Precision, Scale;
};

TEST(PGCatalogueRulesTest, TypesReadAsTheParserReadsThem) {
  // OIDs of the built-in types the modifier matters for.
  constexpr std::int64_t kInt4 = 23, kText = 25, kBpchar = 1042, kVarchar = 1043, kNumeric = 1700,
                         kTimestampTz = 1184, kBit = 1560, kVarbit = 1562;
  // The third member of each row is the type modifier, and -1 means none was declared, so all
  // sizes stay 0. Character and numeric modifiers carry an extra 4: varchar 24 gives length 20,
  // and (10 << 16 | 2) + 4 = 655366 less 4 splits into precision 10 in the high half and scale 2
  // in the low half. Timestamp and bit types carry the number as it is, into Precision for
  // timestamptz and bit, but into CharLength for bit varying.
  const TTypeCase cases[] = {
      {{"integer", kInt4, -1, "pg_catalog", "int4"}, iftInteger, 0, "", 0, 0, 0},
      {{"integer[]", kInt4, -1, "pg_catalog", "int4"}, iftInteger, 1, "", 0, 0, 0},
      // The catalogue writes one [] whatever the declared dimensions; older ones wrote each.
      {{"text[][]", kText, -1, "pg_catalog", "text"}, iftText, 2, "", 0, 0, 0},
      {{"character varying", kVarchar, 24, "pg_catalog", "varchar"}, iftVarchar, 0, "", 20, 0, 0},
      {{"character varying[]", kVarchar, 14, "pg_catalog", "varchar"}, iftVarchar, 1, "", 10, 0, 0},
      {{"character varying", kVarchar, -1, "pg_catalog", "varchar"}, iftVarchar, 0, "", 0, 0, 0},
      {{"character", kBpchar, 5, "pg_catalog", "bpchar"}, iftChar, 0, "", 1, 0, 0},
      {{"numeric", kNumeric, (10 << 16 | 2) + 4, "pg_catalog", "numeric"}, iftNumeric, 0, "", 0, 10, 2},
      {{"numeric", kNumeric, -1, "pg_catalog", "numeric"}, iftNumeric, 0, "", 0, 0, 0},
      {{"timestamp with time zone", kTimestampTz, 3, "pg_catalog", "timestamptz"},
       iftTimeStampTZ,
       0,
       "",
       0,
       3,
       0},
      {{"bit", kBit, 3, "pg_catalog", "bit"}, iftBit, 0, "", 0, 3, 0},
      {{"bit varying", kVarbit, 8, "pg_catalog", "varbit"}, iftVarBit, 0, "", 8, 0, 0},
      {{"double precision", 701, -1, "pg_catalog", "float8"}, iftDoublePrecision, 0, "", 0, 0, 0},
      {{"interval", 1186, -1, "pg_catalog", "interval"}, iftInterval, 0, "", 0, 0, 0},
      {{"oid", 26, -1, "pg_catalog", "oid"}, iftOID, 0, "", 0, 0, 0},
      // Built-in types the map does not name keep their name; "char" comes quoted.
      {{"uuid", 2950, -1, "pg_catalog", "uuid"}, iftDomain, 0, "uuid", 0, 0, 0},
      {{"\"char\"", 18, -1, "pg_catalog", "char"}, iftDomain, 0, "char", 0, 0, 0},
      // A type of a user schema is named schema.name, as the parser names it.
      {{"app.positive", 16400, -1, "app", "positive"}, iftDomain, 0, "app.positive", 0, 0, 0},
      {{"\"Sales\".\"Code\"[]", 16401, -1, "Sales", "Code"}, iftDomain, 1, "Sales.Code", 0, 0, 0},
  };
  for (const TTypeCase& c : cases) {
    // Each case starts from a new field, so a size or an array bound left by one row cannot make
    // the next one pass.
    TFldData fld(nullptr);
    PGFieldType(fld, c.Row);
    EXPECT_EQ(fld.FieldType, c.Type) << c.Row.Text;
    // The loop on the next line checks nothing when there are no bounds, so this count is what
    // catches a lost dimension.
    EXPECT_EQ(fld.ArrayBounds().size(), c.Dimensions) << c.Row.Text;
    // Brackets without a size must read as {1, 0} in every dimension. The parentheses around the
    // braced value are needed because the preprocessor would otherwise split the macro arguments
    // at its comma.
    for (const TDbArrayBound& b : fld.ArrayBounds()) EXPECT_EQ(b, (TDbArrayBound{1, 0})) << c.Row.Text;
    EXPECT_EQ(fld.DomainName, c.DomainName) << c.Row.Text;
    EXPECT_EQ(fld.CharLength, c.CharLength) << c.Row.Text;
    EXPECT_EQ(fld.Precision, c.Precision) << c.Row.Text;
    EXPECT_EQ(fld.Scale, c.Scale) << c.Row.Text;
  }
}

// Covers the overload that gets only the type's text and separate sizes, with no OID or modifier,
// so the kind, the dimensions and the schema must all come from the text.
TEST(PGCatalogueRulesTest, OlderCataloguesTypesByNameAndInformationSchemaSizes) {
  // The first three numbers are what goes in, the After ones what must remain: only sizes that
  // belong to the type survive.
  struct TCase {
    std::string Text;
    int CharLength, Precision, Scale;
    TDBFieldType Type;
    std::size_t Dimensions;
    std::string DomainName;
    int CharLengthAfter, PrecisionAfter, ScaleAfter;
  };
  // For example, text comes with length 1073741824 and must end with 0, while numeric keeps its 10
  // and 2. The alias int4 must read the same as integer, and quotes are taken off each part of a
  // name.
  const TCase cases[] = {
      // The information_schema functions give a precision for integers too: not kept.
      {"integer", 0, 32, 0, iftInteger, 0, "", 0, 0, 0},
      {"int4[]", 0, 32, 0, iftInteger, 1, "", 0, 0, 0},
      {"character varying", 20, 0, 0, iftVarchar, 0, "", 20, 0, 0},
      {"numeric", 0, 10, 2, iftNumeric, 0, "", 0, 10, 2},
      {"text", 1073741824, 0, 0, iftText, 0, "", 0, 0, 0},
      {"oid", 0, 0, 0, iftOID, 0, "", 0, 0, 0},
      {"\"Code\"", 0, 0, 0, iftDomain, 0, "Code", 0, 0, 0},
      {"\"Sales\".\"Code\"[]", 0, 0, 0, iftDomain, 1, "Sales.Code", 0, 0, 0},
      {"app.positive", 0, 0, 0, iftDomain, 0, "app.positive", 0, 0, 0},
  };
  for (const TCase& c : cases) {
    TFldData fld(nullptr);
    PGFieldType(fld, c.Text, c.CharLength, c.Precision, c.Scale);
    EXPECT_EQ(fld.FieldType, c.Type) << c.Text;
    EXPECT_EQ(fld.ArrayBounds().size(), c.Dimensions) << c.Text;
    EXPECT_EQ(fld.DomainName, c.DomainName) << c.Text;
    EXPECT_EQ(fld.CharLength, c.CharLengthAfter) << c.Text;
    EXPECT_EQ(fld.Precision, c.PrecisionAfter) << c.Text;
    EXPECT_EQ(fld.Scale, c.ScaleAfter) << c.Text;
  }
}

// The one-argument CheckSerial has no owner to compare with, so any sequence name in the default
// counts; the two-argument form is tested further down.
TEST(PGCatalogueRulesTest, OlderCataloguesMakeSerialsOfAnyNextvalDefault) {
  struct TCase {
    TDBFieldType Type;
    std::string Default;
    TDBFieldType After;
    bool Cleared;
  };
  // The second case also shows that nextval is matched whatever its letter case.
  const TCase cases[] = {
      {iftInteger, "nextval('t_id_seq'::regclass)", iftSerial, true},
      {iftBigInt, "NEXTVAL('other_seq')", iftBigSerial, true},
      {iftSmallInt, "nextval('t_id_seq'::regclass)", iftSmallInt, false},
      {iftInteger, "0", iftInteger, false},
  };
  for (const TCase& c : cases) {
    TFldData fld(nullptr);
    fld.FieldType = c.Type;
    fld.FDefValue = c.Default;
    // Cleared serves for both the return value and the emptied default. This works because every
    // case starts with a default that is not empty.
    EXPECT_EQ(CheckSerial(fld), c.Cleared) << c.Default;
    EXPECT_EQ(fld.FieldType, c.After) << c.Default;
    EXPECT_EQ(fld.FDefValue.empty(), c.Cleared) << c.Default;
  }
}

TEST(PGCatalogueRulesTest, CatalogueCodes) {
  EXPECT_EQ(ReferentialAction("a"), TUDAction::udaNoAction);
  EXPECT_EQ(ReferentialAction("r"), TUDAction::udaRestrict);
  EXPECT_EQ(ReferentialAction("c"), TUDAction::udaCascade);
  EXPECT_EQ(ReferentialAction("n"), TUDAction::udaNull);
  EXPECT_EQ(ReferentialAction("d"), TUDAction::udaDefault);
  // An empty code falls back to no action, unlike ParamMode below, where an empty or unlisted code
  // gives ioUnknown.
  EXPECT_EQ(ReferentialAction(""), TUDAction::udaNoAction);
  // proargmodes, as array_to_string writes them: "i o b".
  std::vector<TParamInOutType> modes;
  for (const char* code : {"i", "o", "b", "v", ""}) modes.push_back(ParamMode(code));
  EXPECT_THAT(modes,
              ::testing::ElementsAre(TParamInOutType::ioIn, TParamInOutType::ioOut, TParamInOutType::ioInout,
                                     TParamInOutType::ioUnknown, TParamInOutType::ioUnknown));
}

// An empty result means the column has no default, which is why NULL with a cast gives "" while an
// empty string literal must stay as two quotes. The cast to text is dropped there, but the one to
// bpchar is kept.
TEST(PGCatalogueRulesTest, DefaultsAsTheModelKeepsThem) {
  EXPECT_EQ(ColumnDefault(" 0 "), "0");
  EXPECT_EQ(ColumnDefault("NULL::character varying"), "");
  EXPECT_EQ(ColumnDefault("now()"), "current_timestamp");
  EXPECT_EQ(ColumnDefault("('now'::text)::date"), "current_date");
  EXPECT_EQ(ColumnDefault("''::text"), "''");
  EXPECT_EQ(ColumnDefault("'a'::bpchar"), "'a'::bpchar");
}

TEST(PGCatalogueRulesTest, OnlyTheOwnedSequenceMakesASerial) {
  struct TCase {
    TDBFieldType Type;
    std::string Default, Owned;
    TDBFieldType After;
    std::string DefaultAfter;
  };
  const std::string next = "nextval('app.t_id_seq'::regclass)";
  // In the last case the quote is doubled inside the nextval literal but single in the owned name,
  // so the literal has to be unescaped before the two are compared.
  const TCase cases[] = {
      {iftInteger, next, "app.t_id_seq", iftSerial, ""},
      {iftBigInt, next, "app.t_id_seq", iftBigSerial, ""},
      // A smallint keeps its type and its default.
      {iftSmallInt, next, "app.t_id_seq", iftSmallInt, next},
      // nextval of a sequence the column does not own is a plain default.
      {iftInteger, next, "", iftInteger, next},
      {iftInteger, "nextval('app.other_seq'::regclass)", "app.t_id_seq", iftInteger,
       "nextval('app.other_seq'::regclass)"},
      {iftInteger, "nextval('app.\"Odd''s\"'::regclass)", "app.\"Odd's\"", iftSerial, ""},
  };
  for (const TCase& c : cases) {
    TFldData fld(nullptr);
    fld.FieldType = c.Type;
    fld.FDefValue = c.Default;
    // The result is read from the field alone: a refused conversion must leave both the type and
    // the default text untouched.
    CheckSerial(fld, c.Owned);
    EXPECT_EQ(fld.FieldType, c.After) << c.Default << " " << c.Owned;
    EXPECT_EQ(fld.FDefValue, c.DefaultAfter) << c.Default << " " << c.Owned;
  }
}

// The keyword before the condition and the options after it go, while both pairs of parentheses
// stay.
TEST(PGCatalogueRulesTest, CheckBodiesAsAScriptWritesThem) {
  EXPECT_EQ(CheckBody("CHECK ((a > 0))"), "((a > 0))");
  EXPECT_EQ(CheckBody("CHECK ((a > 0)) NOT VALID"), "((a > 0))");
  EXPECT_EQ(CheckBody("CHECK ((a > 0)) NO INHERIT"), "((a > 0))");
}

TEST(PGCatalogueRulesTest, SequenceValuesKeepSixtyFourBits) {
  TGnrData seq(nullptr);
  // The values go in as text, in the order start, increment, minimum, maximum, cache, cycle. A
  // start of 5000000000 does not fit in 32 bits, so a narrower conversion on the way would show.
  ApplySequenceValues(seq, {"5000000000", "3", "1", "9223372036854775807", "1", false});
  EXPECT_EQ(seq.StartWith, "5000000000");
  EXPECT_EQ(seq.IncrementBy, "3");
  // A minimum of 1 and a maximum of 2^63-1 are what a sequence has anyway.
  EXPECT_EQ(seq.MinValue, "");
  EXPECT_EQ(seq.MaxValue(), "");
  // The same object is filled again, now for a descending sequence. Its limits differ from 1 and
  // 2^63-1, so both must be written over the empty values of the first call.
  ApplySequenceValues(seq, {"-1", "-1", "-9223372036854775808", "-1", "20", true});
  EXPECT_EQ(seq.MinValue, "-9223372036854775808");
  EXPECT_EQ(seq.MaxValue(), "-1");
  EXPECT_EQ(seq.Cache(), "20");
  EXPECT_TRUE(seq.Cycle);
}

TEST(PGDBExtractTest, WithoutAConnectionTheRunFailsAndSaysSo) {
  TDBStructure holder;
  TPGDBExtract reader;
  std::vector<std::string> errors;
  reader.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
  // With the structure set, the connection is the one thing the message can complain about.
  reader.SetDBStructure(&holder);
  EXPECT_FALSE(reader.ExtractDatabase());
  // ElementsAre also fixes the count: the run must report exactly one error, besides returning
  // false.
  EXPECT_THAT(errors,
              ::testing::ElementsAre("TPGDBExtract.ExtractDatabase(): Connection property not assigned."));
}

}  // namespace
}  // namespace qln
