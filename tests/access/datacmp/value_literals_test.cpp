// The literals and orders of the table-data comparer's values: every literal
// reads back as its value, none depends on the process's locale, and values of
// one family compare by what they are, not by how they are written.
#include "access/datacmp/value_literals.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "access/datacmp/comma_locale.h"
#include "access/datacmp/field_values.h"

namespace qln {
namespace {

using enum TDatabaseType;
using enum TFieldType;

// from_chars takes its decimal point regardless of the locale but does not skip blanks, so the
// leading ones are removed first. Comparing res.ptr with the end makes sure the whole text was a
// number: "1,5" would stop at the comma and fail.
double ReadBack(const std::string& text) {
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  double v = 0;
  auto res = std::from_chars(t.data(), t.data() + t.size(), v);
  EXPECT_EQ(res.ptr, t.data() + t.size()) << text;
  return v;
}

struct FloatCase {
  double Value;
  // The exact text, including the leading blank that some forms have.
  std::string Text;
};

// A function of its own so that the same checks can run under the normal locale and again under
// one with a decimal comma.
void CheckFloats() {
  const TScriptOptions defaults;
  // Forms with a fraction or an exponent have a blank where a minus would stand; plain whole
  // numbers have none. 2147483646 is still written plain and 2147483647 already with an exponent,
  // while on the negative side -2147483648 stays plain.
  const std::vector<FloatCase> cases = {
      {1.5, " 1.5"},
      {-0.25, "-2.5E-1"},
      {2147483646.0, "2147483646"},
      {2147483647.0, " 2.147483647E9"},
      {-2147483648.0, "-2147483648"},
      {-1E300, "-1E300"},  // whole, but below the 64-bit range: no integer conversion
      {1E-300, " 1E-300"},
      {0.1 + 0.2, " 3.0000000000000004E-1"},  // fifteen digits do not read back
      {123456.789, " 1.23456789E5"},
      {-0.0, "0"},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string text = FloatValueSQL(c.Value, defaults);
    EXPECT_EQ(text, c.Text);
    // The check uses ==, for which 0.0 and -0.0 are equal, so "0" passes for -0.0 although the
    // sign is lost.
    EXPECT_EQ(ReadBack(text), c.Value);
  }
  // Reduced forms and the shortest ones read back for values of every size.
  for (double v :
       {0.1, 1.0 / 3.0, 2.0 / 3.0, 1e22, 9007199254740993.0, 4.9e-324, 1.7976931348623157e308, -123.456})
    EXPECT_EQ(ReadBack(FloatValueSQL(v, defaults)), v) << v;
  // A single is written as the shortest decimal of the single itself.
  EXPECT_EQ(FloatValueSQL(static_cast<double>(0.1f), defaults, true), " 1E-1");
  // The last argument matters because a single arrives widened to double: 0.1f becomes
  // 0.10000000149011612, yet must be written as 1E-1. The value here is the largest single.
  EXPECT_EQ(FloatValueSQL(static_cast<double>(3.4028235e38f), defaults, true), " 3.4028235E38");

  TScriptOptions local;
  // LocalSQL drops both the leading blank and the exponent: 0.1 becomes "0.1" instead of " 1E-1".
  local.LocalSQL = true;
  EXPECT_EQ(FloatValueSQL(0.1, local), "0.1");
  EXPECT_EQ(FloatValueSQL(-1234.5, local), "-1234.5");
  TScriptOptions formatted;
  // A set format rounds to its own digits, so 3.14159 becomes 3.14 and no longer reads back as the
  // same value.
  formatted.FloatFormat = "0.00";
  EXPECT_EQ(FloatValueSQL(3.14159, formatted), "3.14");
  EXPECT_EQ(FloatValueSQL(2.0, formatted), "2.00");
  // "0" in a pattern forces a digit and "#" leaves out a needless one, so 0.5 has no zero before
  // the point.
  EXPECT_EQ(FormatFloatPattern(0.5, "#.##"), ".5");
  // The comma in the pattern writes no thousands separator, which would break a number inside SQL.
  EXPECT_EQ(FormatFloatPattern(1234.5, "#,##0.0"), "1234.5");
}

void CheckLiterals() {
  TScriptOptions options;
  // The lambda holds options by reference, so patterns set later apply to the literals made after
  // them. That is why the checks of the default forms come first.
  auto literal = [&](const TQLNValue& v, TFieldType type, TDatabaseType db) {
    std::string text;
    TLiteralStyle style{db, &options, false};
    EXPECT_TRUE(ValueLiteral(v, type, style, text)) << ToString(type);
    return text;
  };
  const TQLNValue date = TQLNValue::DateTime("2024-12-31");
  const TQLNValue stamp = TQLNValue::DateTime("2024-12-31 23:59:00.1234");
  for (TDatabaseType db :
       {dbInterBase, dbMySQL, dbPostgreSQL, dbMSSQL, dbOracle, dbSybaseASA, dbSybaseASE, dbDB2}) {
    SCOPED_TRACE(ToString(db));
    EXPECT_EQ(literal(date, ftDate, db), "'2024-12-31'");
    EXPECT_EQ(literal(stamp, ftDateTime, db), "'2024-12-31 23:59:00.1234'");
    // A decimal arrives as text and keeps all its 18 digits, more than a double can hold.
    EXPECT_EQ(literal(TQLNValue::String("12345678901234.5678"), ftBCD, db), "12345678901234.5678");
    EXPECT_EQ(literal(TQLNValue::Float(1.5), ftFloat, db), " 1.5");
  }
  EXPECT_EQ(literal(TQLNValue::DateTime("23:59:01.5"), ftTime, dbInterBase), "'23:59:01.5'");
  EXPECT_EQ(literal(TQLNValue::String("it's"), ftString, dbInterBase), "'it''s'");
  EXPECT_EQ(literal(TQLNValue::String("it's"), ftString, dbMySQL), "'it\\'s'");
  EXPECT_EQ(literal(TQLNValue::String("a\\b"), ftString, dbPostgreSQL), "E'a\\\\b'");
  EXPECT_EQ(literal(TQLNValue::Boolean(true), ftBoolean, dbPostgreSQL), "TRUE");
  EXPECT_EQ(literal(TQLNValue::Boolean(false), ftBoolean, dbInterBase), "FALSE");
  EXPECT_EQ(literal(TQLNValue::Boolean(true), ftBoolean, dbMSSQL), "-1");
  EXPECT_EQ(literal(TQLNValue::Bytes(std::string("\x01\xAB", 2)), ftVarBytes, dbInterBase), "x'01AB'");
  EXPECT_EQ(literal(TQLNValue::Bytes(std::string("\x01\xAB", 2)), ftBytes, dbPostgreSQL),
            "decode('01ab', 'hex')");
  EXPECT_EQ(literal(TQLNValue::Bytes(std::string("\x01\xAB", 2)), ftBytes, dbMySQL), "X'01AB'");
  EXPECT_EQ(literal(TQLNValue::Bytes(""), ftBytes, dbMSSQL), "0x");
  EXPECT_EQ(literal(TQLNValue::Float(NAN), ftFloat, dbPostgreSQL), "'NaN'");
  std::string none;
  // A value with no literal form makes ValueLiteral return false and leaves the text empty, so a
  // caller has to look at the result before using the text.
  EXPECT_FALSE(ValueLiteral(TQLNValue::Float(INFINITY), ftFloat, {dbInterBase, &options, false}, none));
  EXPECT_FALSE(ValueLiteral(TQLNValue::String("x"), ftUnknown, {dbInterBase, &options, false}, none));
  EXPECT_TRUE(none.empty());
  // Patterns the user set: "/" writes the merge's date separator ".".
  options.DateFormat = "dd/mm/yyyy";
  // "nn" stands for minutes, but "mm" straight after "hh" does too: "hh:mm" writes 23:59, whereas
  // in the date it is the month. "zzz" cuts .1234 to .123.
  options.DateTimeFormat = "yyyy-mm-dd hh:nn:ss.zzz";
  options.TimeFormat = "hh:mm";
  EXPECT_EQ(literal(date, ftDate, dbInterBase), "'31.12.2024'");
  EXPECT_EQ(literal(stamp, ftDateTime, dbInterBase), "'2024-12-31 23:59:00.123'");
  EXPECT_EQ(literal(stamp, ftTime, dbInterBase), "'23:59'");
}

TEST(FloatValueSQLTest, WritesTheShortestTextThatReadsBack) {
  CheckFloats();
}

TEST(ValueLiteralTest, WritesEachTypeInTheDialectsForm) {
  CheckLiterals();
}

TEST(ValueLiteralTest, LiteralsAreTheSameUnderACommaDecimalLocale) {
  // The locale has to be in force before the checks run, and the test is skipped where none can be
  // made, since it would then prove nothing.
  test::TCommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", 1.5);
  ASSERT_STREQ(buf, "1,5");  // the locale is in force
  CheckFloats();
  CheckLiterals();
  // Reading must not follow the locale either: a parser expecting a comma would stop at the point
  // and give 0.
  EXPECT_EQ(ParseFloatText("0.5"), 0.5);
  EXPECT_EQ(TQLNValue::String("2.25").AsFloat(), 2.25);
}

TEST(FieldValuesTest, ValuesOfAFamilyCompareByWhatTheyAre) {
  using enum TValueFamily;
  struct Case {
    TValueFamily Family;
    TQLNValue A, B;
    // Exactly -1, 0 or 1, not just a sign, because the checks compare for equality.
    int Order;
  };
  // Decimals must not pass through double: near 12345678901234 neighbouring doubles lie about
  // 0.002 apart, so .5678 and .5679 would come out equal. NaN sorts above every number listed,
  // which gives it a fixed place in the order.
  const std::vector<Case> cases = {
      {vfInteger, TQLNValue::Integer(2), TQLNValue::Integer(10), -1},
      {vfDecimal, TQLNValue::String("1.50"), TQLNValue::String("1.5"), 0},
      {vfDecimal, TQLNValue::String("-2"), TQLNValue::String("-10.5"), 1},
      {vfDecimal, TQLNValue::String("12345678901234.5678"), TQLNValue::String("12345678901234.5679"), -1},
      {vfDecimal, TQLNValue::String("0.0"), TQLNValue::String("-0"), 0},
      {vfDecimal, TQLNValue::String("9.99"), TQLNValue::String("10"), -1},
      {vfFloat, TQLNValue::Float(0.1 + 0.2), TQLNValue::Float(0.3), 1},
      {vfFloat, TQLNValue::Float(NAN), TQLNValue::Float(1e308), 1},
      {vfText, TQLNValue::String("B"), TQLNValue::String("a"), -1},  // code points, not a collation
      {vfText, TQLNValue::String("z"), TQLNValue::String("\xC3\xA9"), -1},
      {vfDateTime, TQLNValue::DateTime("2024-12-31"), TQLNValue::DateTime("2024-12-31 00:00:00"), 0},
      {vfDateTime, TQLNValue::DateTime("2024-12-31 23:59:00.1234"),
       TQLNValue::DateTime("2024-12-31 23:59:00.123400"), 0},
      {vfDateTime, TQLNValue::DateTime("2024-12-31 23:59:00.9"),
       TQLNValue::DateTime("2024-12-31 23:59:00.10"), 1},
      {vfDateTime, TQLNValue::DateTime("09:00:00"), TQLNValue::DateTime("10:00:00"), -1},
      {vfBoolean, TQLNValue::Boolean(false), TQLNValue::Boolean(true), -1},
      {vfBytes, TQLNValue::Bytes("\x7F"), TQLNValue::Bytes("\x80"), -1},  // as unsigned bytes
      {vfBytes, TQLNValue::Bytes("ab"), TQLNValue::Bytes("abc"), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.A.AsString() + " / " + c.B.AsString());
    EXPECT_EQ(CompareFamilyValues(c.Family, c.A, c.B, false), c.Order);
    // Swapping the operands must flip the sign, since an order that contradicts itself could not
    // be used to match sorted rows.
    EXPECT_EQ(CompareFamilyValues(c.Family, c.B, c.A, false), -c.Order);
  }
  // With the last argument true, blanks at both ends are ignored.
  EXPECT_EQ(CompareFamilyValues(vfText, TQLNValue::String(" a "), TQLNValue::String("a"), true), 0);
  EXPECT_EQ(FamilyOf(ftInteger), FamilyOf(ftLargeint));
  EXPECT_NE(FamilyOf(ftInteger), FamilyOf(ftString));
  EXPECT_NE(FamilyOf(ftBCD), FamilyOf(ftFloat));
}

}  // namespace
}  // namespace qln
