// The InterBase/Firebird scanner (keywords by server version, quoted names by
// SQL dialect, literals of Firebird 2.5 and 3) and data types with their options.
#include <gtest/gtest.h>

#include <string>

#include "core/model/domain.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "parsers/framework/test_parsers.h"
#include "parsers/ib/ib_parser.h"
#include "parsers/ib/ib_parser_rig.h"

namespace qln {
namespace {

using enum TIBSQLServerVersionType;
using enum TDBFieldType;
using test::Lines;
using test::TIbParserRig;

// The column C of "CREATE TABLE T (C <type>)", read on Firebird 3 in dialect 3.
const TFldData* Column(TIbParserRig& rig, std::string_view type) {
  // The type is copied into a std::string because a string literal cannot be joined to a
  // string_view with +.
  rig.Read("CREATE TABLE T (C " + std::string(type) + ");");
  // dynamic_cast passes a null pointer through, so a T that was not found and an object of another
  // class both end as nullptr here.
  auto* table = dynamic_cast<TTblData*>(rig.Model.Tbl.Find("T"));
  // Exactly one column is required, so a type whose text spills over into a second column also
  // gives nullptr. The field stays owned by the table in rig.Model; the pointer is good only while
  // the rig lives.
  return table != nullptr && table->FldCount() == 1 ? table->Flds[0].get() : nullptr;
}

// The same column name is tried on two versions: InterBase 5 takes TIMESTAMP as a plain name,
// InterBase 6 reserves it and finds no identifier where the column name belongs.
TEST(IbScannerTest, KeywordsAreThoseTheServerVersionReserves) {
  TIbParserRig ib5(st_InterBase_5x);
  ib5.Read("CREATE TABLE T (TIMESTAMP INTEGER, TYPE INTEGER);");
  // gtest evaluates the streamed part only when the check fails, so front() is never called on an
  // empty list. The other tests here rely on the same thing.
  EXPECT_TRUE(ib5.Errors().empty()) << ib5.Errors().front();
  // ASSERT rather than EXPECT, since the next line indexes Flds and must not run on a table
  // without columns.
  ASSERT_EQ(dynamic_cast<TTblData&>(*ib5.Model.Tbl.Find("T")).FldCount(), 2);
  EXPECT_EQ(dynamic_cast<TTblData&>(*ib5.Model.Tbl.Find("T")).Flds[0]->ObjName(), "TIMESTAMP");

  TIbParserRig ib6(st_InterBase_6x);
  ib6.Read("CREATE TABLE T (TIMESTAMP INTEGER);");
  // The message names the symbol that was expected and, in parentheses, the one that was found.
  EXPECT_EQ(ib6.Errors(), Lines{"Missing: <Ident> (TIMESTAMP)"});
}

// Dialect 3 is what the rig uses by default; the second half asks for dialect 1 on the same server
// version, so the dialect alone makes the difference.
TEST(IbScannerTest, DoubleQuotedTextIsANameInDialectThreeOnly) {
  TIbParserRig d3;
  d3.Read("CREATE TABLE \"Order\" (\"Id\" INTEGER);");
  EXPECT_TRUE(d3.Errors().empty());
  auto* table = dynamic_cast<TTblData*>(d3.Model.Tbl.Find("Order"));
  ASSERT_NE(table, nullptr);
  // The name is stored without its quotes and in the letter case it was written in, unlike plain
  // names, which the scanner turns to upper case.
  EXPECT_EQ(table->Flds[0]->ObjName(), "Id");
  EXPECT_EQ(d3.Parser.QuoteIdent("Order"), "\"Order\"");
  // A plain upper-case name comes back bare, while Order above needs its quotes to be read back as
  // the same name.
  EXPECT_EQ(d3.Parser.QuoteIdent("ORDERS"), "ORDERS");

  TIbParserRig d1(st_Firebird_30, 1);
  d1.Read("CREATE TABLE T (\"Id\" INTEGER);");
  // In dialect 1 the quoted text is scanned as a string value, so the column has no name. For the
  // same reason QuoteIdent below adds no quotes.
  EXPECT_EQ(d1.Errors(), Lines{"Missing: <Ident> (<String value>)"});
  EXPECT_EQ(d1.Parser.QuoteIdent("Order"), "Order");
}

TEST(IbScannerTest, HexadecimalAndBinaryLiteralsFromFirebird25On) {
  TIbParser fb25(nullptr);
  fb25.IBServerOptions().SQLServerVersion = st_Firebird_25;
  fb25.SetText("0x1F X'4142' x'0A' 0xFFFFFFFF");
  EXPECT_EQ(test::ScanAll(fb25), "N:31 S:AB S:\n N:-1");

  TIbParser fb21(nullptr);
  fb21.IBServerOptions().SQLServerVersion = st_Firebird_21;
  fb21.SetText("0x1F");
  // Before 2.5 the number ends at the x: 0 is one symbol and the rest becomes the name X1F.
  EXPECT_EQ(test::ScanAll(fb21), "N:0 I:X1F");

  TIbParserRig rig(st_Firebird_25);
  const TFldData* c = Column(rig, "INTEGER DEFAULT 0x1F");
  ASSERT_NE(c, nullptr);
  // The default keeps its source text and is not turned into 31.
  EXPECT_EQ(c->DefValue(), "0x1F");
  EXPECT_TRUE(rig.Errors().empty());
}

TEST(IbScannerTest, IntroducersAndNegatedComparisonsAreSymbols) {
  TIbParser p(nullptr);
  p.SetText("_UTF8 'x' a ^= b ~< c !> d != e");
  // The introducer is a symbol of its own, apart from the string after it. Bare numbers are symbol
  // codes: ^= and != both give 22, so the parser need not tell the spellings apart.
  EXPECT_EQ(test::ScanAll(p), "K44:_UTF8 S:x I:A 22 I:B 21 I:C 20 I:D 22 I:E");
  // With "^" as the terminator the caret ends the statement.
  p.SetTerm("^");
  p.SetText("a ^= b");
  // The pair now falls into two symbols, 12 for the caret and 14 for the equals sign, where a
  // single 22 stood above.
  EXPECT_EQ(test::ScanAll(p), "I:A 12 14 I:B");
}

TEST(IbDataTypeTest, TypesAndTheirDetails) {
  struct Case {
    std::string_view Type;
    TDBFieldType FieldType;
    int Length, Precision, Scale;
  };
  // Zero means the detail does not apply. Defaults show where the script gives none: NUMERIC has
  // precision 9, CHAR has length 1. D_NAME is no type name and is taken as a domain, without an
  // error although no such domain is defined.
  const Case cases[] = {
      {"SMALLINT", iftSmallInt, 0, 0, 0},        {"INT", iftInteger, 0, 0, 0},
      {"BIGINT", iftBigInt, 0, 0, 0},            {"FLOAT", iftFloat, 0, 0, 0},
      {"DOUBLE PRECISION", iftDoublePrecision, 0, 0, 0},
      {"NUMERIC", iftNumeric, 0, 9, 0},          {"NUMERIC(10, 2)", iftNumeric, 0, 10, 2},
      {"DEC(12)", iftDecimal, 0, 12, 0},         {"DATE", iftDate, 0, 0, 0},
      {"TIME", iftTime, 0, 0, 0},                {"TIMESTAMP", iftTimeStamp, 0, 0, 0},
      {"BOOLEAN", iftBoolean, 0, 0, 0},          {"CHAR", iftChar, 1, 0, 0},
      {"CHARACTER(5)", iftChar, 5, 0, 0},        {"CHAR VARYING (7)", iftVarchar, 7, 0, 0},
      {"VARCHAR(20)", iftVarchar, 20, 0, 0},     {"CSTRING(30)", iftCstring, 30, 0, 0},
      {"NCHAR VARYING(4)", iftVarchar, 4, 0, 0}, {"D_NAME", iftDomain, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    // A fresh rig for each case, as every case creates the same table T.
    TIbParserRig rig;
    const TFldData* f = Column(rig, c.Type);
    // A failed ASSERT leaves the whole test, so the cases after it are not run; the trace above
    // tells which type it was.
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
    EXPECT_EQ(f->FieldType, c.FieldType);
    EXPECT_EQ(f->CharLength, c.Length);
    EXPECT_EQ(f->FieldLength, c.Length);
    EXPECT_EQ(f->Precision, c.Precision);
    EXPECT_EQ(f->Scale, c.Scale);
  }
}

TEST(IbDataTypeTest, BlobsArraysCharacterSetsAndTypeOf) {
  TIbParserRig rig;
  rig.Read(
      "SET NAMES UTF8;\n"
      "CREATE DOMAIN D AS INTEGER;\n"
      "CREATE TABLE T (\n"
      "  B1 BLOB,\n"
      "  B2 BLOB(400, 1),\n"
      "  B3 BLOB SUB_TYPE TEXT SEGMENT SIZE 100 CHARACTER SET WIN1252,\n"
      "  B4 BLOB SUB_TYPE -5,\n"
      "  A1 VARCHAR(15) [5],\n"
      "  A2 INTEGER [0:3, -1:1],\n"
      "  S1 VARCHAR(10) CHARACTER SET utf8 COLLATE UNICODE_CI,\n"
      "  S2 NCHAR(3),\n"
      "  S3 CHAR(2) CHARACTER SET OCTETS\n"
      ");\n"
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE P (X TYPE OF D, Y TYPE OF COLUMN T.A1 NOT NULL) AS BEGIN END^\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  auto& t = dynamic_cast<TTblData&>(*rig.Model.Tbl.Find("T"));
  auto col = [&](std::string_view name) { return t.FindFld(name); };
  // A plain BLOB gets segment size 80 and subtype 0. In the short form BLOB(400, 1) the segment
  // size comes first and the subtype second.
  EXPECT_EQ(col("B1")->BlobSegSize, 80);
  EXPECT_EQ(col("B1")->BlobSubType, 0);
  EXPECT_EQ(col("B2")->BlobSegSize, 400);
  EXPECT_EQ(col("B2")->BlobSubType, 1);
  EXPECT_EQ(col("B3")->BlobSubType, 1);
  // The subtype is stored as a number, and the name TEXT is found again from the 1.
  EXPECT_EQ(col("B3")->BlobSubTypeIdent(), "TEXT");
  EXPECT_EQ(col("B3")->BlobSegSize, 100);
  EXPECT_EQ(col("B3")->CharSet, "WIN1252");
  EXPECT_EQ(col("B4")->BlobSubType, -5);
  // [n] is a dimension of n elements counted from 1.
  ASSERT_EQ(col("A1")->ArrayBounds().size(), 1u);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(col("A1")->ArrayBounds()[0], (TDbArrayBound{1, 5}));
  // The type is written back with both bounds, even where the script gave just the count.
  EXPECT_EQ(col("A1")->FieldTypeDef(), "VARCHAR(15) [1:5]");
  ASSERT_EQ(col("A2")->ArrayBounds().size(), 2u);
  EXPECT_EQ(col("A2")->ArrayBounds()[1], (TDbArrayBound{-1, 1}));
  // The database's own character set, in any letter case, is no column's own.
  EXPECT_EQ(col("S1")->CharSet, "");
  // Dropping the character set does not drop the collation written after it.
  EXPECT_EQ(col("S1")->Collation, "UNICODE_CI");
  // NCHAR brings its own character set, which differs from the UTF8 of SET NAMES and so is kept on
  // the column.
  EXPECT_EQ(col("S2")->CharSet, "ISO8859_1");
  EXPECT_EQ(col("S3")->CharSet, "OCTETS");
  auto& p = dynamic_cast<TPrcData&>(*rig.Model.Prc.Find("P"));
  ASSERT_EQ(p.Params.size(), 2u);
  // TYPE OF with a domain fills DomainName; TYPE OF COLUMN fills the table and field names
  // instead. Both set the same flag.
  EXPECT_TRUE(p.Params[0]->TypeOf);
  EXPECT_EQ(p.Params[0]->DomainName, "D");
  EXPECT_TRUE(p.Params[1]->TypeOf);
  EXPECT_EQ(p.Params[1]->TypeOfTbl(), "T");
  EXPECT_EQ(p.Params[1]->TypeOfFld(), "A1");
  EXPECT_FALSE(p.Params[1]->Nullable);
}

TEST(IbDataTypeTest, DefaultsAreKeptAsWritten) {
  struct Case {
    std::string_view Type;
    std::string_view Default;
  };
  // The cases test where a default ends: NOT NULL after it is left out, while a sign, an
  // introducer or a precision in parentheses belongs to it. Inner spaces stay, as in "+ 1.5".
  const Case cases[] = {
      {"TIMESTAMP DEFAULT 'NOW' NOT NULL", "'NOW'"},
      {"INTEGER DEFAULT -5", "-5"},
      {"NUMERIC(5,2) DEFAULT + 1.5", "+ 1.5"},
      {"VARCHAR(5) DEFAULT _UTF8 'ab'", "_UTF8 'ab'"},
      {"TIMESTAMP DEFAULT CURRENT_TIMESTAMP (3)", "CURRENT_TIMESTAMP (3)"},
      {"TIME DEFAULT CURRENT_TIME NOT NULL", "CURRENT_TIME"},
      {"DATE DEFAULT CURRENT_DATE", "CURRENT_DATE"},
      {"VARCHAR(31) DEFAULT USER", "USER"},
      {"CHAR(1) DEFAULT NULL", "NULL"},
      {"BOOLEAN DEFAULT TRUE", "TRUE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    TIbParserRig rig;
    const TFldData* f = Column(rig, c.Type);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
    EXPECT_EQ(f->DefValue(), c.Default);
  }
}

TEST(IbDataTypeTest, AColumnTakesItsDomainsDefaultWithoutRepeatingIt) {
  TIbParserRig rig;
  rig.Read(
      "CREATE DOMAIN D AS INTEGER DEFAULT 0 NOT NULL CHECK (VALUE >= 0);\n"
      "CREATE DOMAIN E AS VARCHAR(10) CONSTRAINT CHECK (VALUE > '');\n"
      "CREATE TABLE T (A D DEFAULT 0, B D DEFAULT 1, C E);\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  auto& d = dynamic_cast<TDmnData&>(*rig.Model.Dmn.Find("D"));
  EXPECT_EQ(d.fData->DefValue(), "0");
  EXPECT_FALSE(d.fData->Nullable);
  // The check text starts at its parenthesis, without the word CHECK. Domain E shows that
  // CONSTRAINT may stand there without a name.
  EXPECT_EQ(d.fData->CheckDef(), "(VALUE >= 0)");
  EXPECT_EQ(dynamic_cast<TDmnData&>(*rig.Model.Dmn.Find("E")).fData->CheckDef(), "(VALUE > '')");
  auto& t = dynamic_cast<TTblData&>(*rig.Model.Tbl.Find("T"));
  // A repeats the domain's default 0, so nothing is stored on the column; B differs with 1 and
  // keeps its own.
  EXPECT_EQ(t.FindFld("A")->DefValue(), "");
  EXPECT_EQ(t.FindFld("B")->DefValue(), "1");
  // A column on a domain uses it.
  ASSERT_EQ(t.FindFld("C")->UseOf().size(), 1u);
  // The link points at the very domain object in the model, not at a copy or a name.
  EXPECT_EQ(t.FindFld("C")->UseOf()[0]->Obj, rig.Model.Dmn.Find("E"));
}

TEST(IbDataTypeTest, ComputedColumnsKeepTheirExpression) {
  TIbParserRig rig;
  rig.Read(
      "CREATE TABLE T (A INTEGER, B COMPUTED BY (A * (A + 1)), C VARCHAR(20) COMPUTED (CAST(A AS VARCHAR(20))));\n"
      "ALTER TABLE T ADD D COMPUTED BY (A + 1);\n"
      "ALTER TABLE T ALTER D COMPUTED BY (A + 2), ALTER B TYPE BIGINT;\n");
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  auto& t = dynamic_cast<TTblData&>(*rig.Model.Tbl.Find("T"));
  // The outer parentheses are part of the stored text, and the nested pair does not end it early.
  // Changing B's type in the last statement leaves the expression in place.
  EXPECT_EQ(t.FindFld("B")->Body, "(A * (A + 1))");
  EXPECT_EQ(t.FindFld("C")->FieldType, iftVarchar);
  EXPECT_EQ(t.FindFld("C")->Body, "(CAST(A AS VARCHAR(20)))");
  // D was added with A + 1 and then altered; the new expression replaces the old one.
  EXPECT_EQ(t.FindFld("D")->Body, "(A + 2)");
}

// A name that is no keyword would otherwise be taken for a domain, as D_NAME is above. Here it
// must still come out as the built-in type.
TEST(IbDataTypeTest, YaffilReadsItsPlainTypeNamesAsTypes) {
  TIbParserRig rig(st_Yaffil_1x);
  const TFldData* f = Column(rig, "BIGINT");  // no keyword of Yaffil
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(rig.Errors().empty()) << rig.Errors().front();
  EXPECT_EQ(f->FieldType, iftBigInt);
}

}  // namespace
}  // namespace qln
