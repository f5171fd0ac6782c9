// The DDL texts of domains and user types, conversions, generators and
// sequences, exceptions and external functions, dialect by dialect.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/model/conversion.h"
#include "core/model/domain.h"
#include "core/model/exception.h"
#include "core/model/external_function.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/model_builder.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using enum TDBFieldType;

// SetMaxValue takes a run of 27 nines as no maximum and 26 as a real one, so these two strings sit
// on either side of that limit and their lengths must not change. The count comes first in this
// string constructor and the character second.
const std::string k27Nines(27, '9');
const std::string k26Nines(26, '9');

// An Oracle member routine: it writes itself.
class TMemberStub : public TDbObj {
 public:
  // The text is taken by value and moved into the member, so a case can pass a literal. The object
  // collection only goes on to the base class.
  TMemberStub(TCustomObjs* objs, std::string text) : TDbObj(objs), text_(std::move(text)) {}
  // Hands the text back untouched, so whatever surrounds it in an expected text was written by the
  // type that holds the member.
  std::string Def() const override { return text_; }

 private:
  std::string text_;
};

// Makes a loose field that belongs to no list yet. The caller owns it and moves it into one of a
// type's field vectors, whose order is the order in the text. With the length left at 0 the type
// is written bare, as in "A NUMBER"; a varchar with 5 gives "varchar(5)".
std::unique_ptr<TFldData> Attribute(TCustomObjs& m, std::string_view name, TDBFieldType type,
                                    int length = 0) {
  auto f = std::make_unique<TFldData>(&m);
  f->SetObjName(name);
  f->FieldType = type;
  f->CharLength = length;
  return f;
}

// One row of the table below. Text receives a model already set to Db, fills it and returns the
// text to compare with Want. The rows are filled by position, so the order of these fields
// matters.
struct TTextCase {
  const char* What;
  TDatabaseType Db;
  std::function<std::string(TModelBuilder&)> Text;
  std::string Want;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TTextCase. Without it a failing case would be shown as raw bytes instead of its description.
void PrintTo(const TTextCase& c, std::ostream* os) {
  *os << c.What;
}

class ObjectTextsTest : public ::testing::TestWithParam<TTextCase> {};

// Each case gets a model of its own, so cases can reuse names such as "S" and change server
// versions without touching one another.
TEST_P(ObjectTextsTest, WritesTheDialectsText) {
  TModelBuilder m(GetParam().Db);
  EXPECT_EQ(GetParam().Text(m), GetParam().Want);
}

// The generator at the end names the cases by position: Case0, Case1 and so on. The descriptions
// hold spaces and punctuation, which GoogleTest does not allow in a test name. A case put in the
// middle therefore renumbers those after it, which matters to a test filter that names one by
// number.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ObjectTextsTest,
    ::testing::Values(
        // ---- Generators and sequences
        TTextCase{"Oracle sequence with the defaults", dbOracle,
                  [](TModelBuilder& m) { return m.Generator("S").Def(); }, "CREATE SEQUENCE S\r\ncache 20"},
        TTextCase{"Oracle cache 0 means no cache", dbOracle,
                  [](TModelBuilder& m) {
                    TGnrData& g = m.Generator("S");
                    // The cache is given as text. "0" empties it and turns NoCache on, so the
                    // "cache 20" of an untouched sequence becomes "nocache".
                    g.SetCache("0");
                    return g.Def();
                  },
                  "CREATE SEQUENCE S\r\nnocache"},
        TTextCase{"NoCache set, then a cache again: the cache line only", dbOracle,
                  [](TModelBuilder& m) {
                    TGnrData& g = m.Generator("S");
                    // The order matters here. Setting NoCache empties the cache, then SetCache
                    // fills it with "10" but leaves the flag on, so Def has to let a cache value
                    // win over the flag or it would write "nocache" as well.
                    g.SetNoCache(true);
                    g.SetCache("10");
                    return g.Def();
                  },
                  "CREATE SEQUENCE S\r\ncache 10"},
        TTextCase{"27 nines are no maximum", dbOracle,
                  [](TModelBuilder& m) {
                    TGnrData& g = m.Generator("S");
                    // The expected text equals that of a sequence with the defaults: the value
                    // leaves no maxvalue line behind.
                    g.SetMaxValue(k27Nines);
                    return g.Def();
                  },
                  "CREATE SEQUENCE S\r\ncache 20"},
        TTextCase{"26 nines are a maximum", dbOracle,
                  [](TModelBuilder& m) {
                    TGnrData& g = m.Generator("S");
                    // One digit fewer and the value is kept, written on its own line ahead of the
                    // cache.
                    g.SetMaxValue(k26Nines);
                    return g.Def();
                  },
                  "CREATE SEQUENCE S\r\nmaxvalue " + k26Nines + "\r\ncache 20"},
        TTextCase{"Oracle leaves out a minimum and a step of 1", dbOracle,
                  [](TModelBuilder& m) {
                    TGnrData& g = m.Generator("S");
                    // A minimum and a step of "1" add nothing to the Oracle text, and the start
                    // value does not show in it either. What remains is the default cache, then
                    // order, then cycle, each on its own line.
                    g.MinValue = "1";
                    g.IncrementBy = "1";
                    g.StartWith = "5";
                    g.Order = true;
                    g.Cycle = true;
                    return g.Def();
                  },
                  "CREATE SEQUENCE S\r\ncache 20\r\norder\r\ncycle"},
        TTextCase{
            "PostgreSQL sequence on one line", dbPostgreSQL,
            [](TModelBuilder& m) {
              // The clauses come in a fixed order, whatever order they are set in here: TEMPORARY
              // is set last yet written near the front. CACHE 20 appears though no cache is set,
              // because a new generator starts with it.
              TGnrData& g = m.Generator("s");
              g.SetSchema("public");
              g.IncrementBy = "2";
              g.StartWith = "5";
              g.Cycle = true;
              g.OwnedBy = "t.id";
              g.Temporary = true;
              return g.Def();
            },
            "CREATE TEMPORARY SEQUENCE public.s INCREMENT BY 2 START WITH 5 CACHE 20 CYCLE OWNED BY t.id"},
        TTextCase{"Firebird generator", dbInterBase, [](TModelBuilder& m) { return m.Generator("G").Def(); },
                  "CREATE GENERATOR G"},
        TTextCase{"InterBase 6 drops a generator's row", dbInterBase,
                  [](TModelBuilder& m) {
                    // The server version is read from the options of the model's object
                    // collection, so it must be set before DropDef picks between deleting the
                    // catalogue row and a DROP statement.
                    m.Objs().IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_InterBase_6x;
                    return m.Generator("G").DropDef();
                  },
                  "/* Drop generator: G */\r\nDELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'G'"},
        TTextCase{
            "InterBase 6, a name with a quote", dbInterBase,
            [](TModelBuilder& m) {
              m.Objs().IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_InterBase_6x;
              // The name is written by two rules in one text. As an identifier in the comment it
              // becomes "O'G" in double quotes; as a string in the WHERE clause its quote is
              // doubled, giving 'O''G'.
              return m.Generator("O'G").DropDef();
            },
            "/* Drop generator: \"O'G\" */\r\nDELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'O''G'"},
        TTextCase{"Firebird 1 and later drop a generator", dbInterBase,
                  [](TModelBuilder& m) {
                    // The generator is the same as in the InterBase 6 case; the version alone
                    // turns the row deletion into DROP GENERATOR.
                    m.Objs().IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_FireBird_1x;
                    return m.Generator("G").DropDef();
                  },
                  "DROP GENERATOR G"},
        TTextCase{"PostgreSQL drops a sequence", dbPostgreSQL,
                  [](TModelBuilder& m) {
                    TGnrData& g = m.Generator("s");
                    // The schema must reach the DROP text too, or the statement would depend on
                    // the search path to find the sequence.
                    g.SetSchema("public");
                    return g.DropDef();
                  },
                  "DROP SEQUENCE public.s"},
        TTextCase{"DB2 identity options after AS IDENTITY", dbDB2,
                  [](TModelBuilder& m) {
                    TFldData& f = m.Field("ID", iftInteger);
                    f.Identity = true;
                    // 'D' is what gives BY DEFAULT in the expected text.
                    f.Generated = 'D';
                    // The field owns its sequence settings, and they have to exist before the
                    // start value and step are set through the pointer. The new object brings its
                    // default cache, hence the CACHE 20 at the end.
                    f.SeqData = std::make_unique<TGnrData>(&m.Objs());
                    f.SeqData->StartWith = "100";
                    f.SeqData->IncrementBy = "1";
                    return f.TypeDef();
                  },
                  "INTEGER GENERATED BY DEFAULT AS IDENTITY(START WITH 100, INCREMENT BY 1, CACHE 20)"},
        TTextCase{"DB2 identity without a start value leaves START WITH out", dbDB2,
                  [](TModelBuilder& m) {
                    // ParamDef is asked directly here, without a column around it. With no start
                    // value the list must open with INCREMENT BY and no stray comma. The step of 1
                    // is written for DB2, while the Oracle text leaves it out.
                    TGnrData& g = m.Generator("S");
                    g.IncrementBy = "1";
                    return g.ParamDef();
                  },
                  "(INCREMENT BY 1, CACHE 20)"},
        // ---- Exceptions
        TTextCase{"CREATE EXCEPTION", dbInterBase,
                  [](TModelBuilder& m) {
                    TExcData& e = m.Exception("E1");
                    // The message is stored as plain text and its quote is doubled only on
                    // writing: it's becomes 'it''s'.
                    e.Msg = "it's";
                    return e.Def();
                  },
                  "CREATE EXCEPTION E1 'it''s'"},
        TTextCase{"ALTER EXCEPTION", dbInterBase,
                  [](TModelBuilder& m) {
                    TExcData& e = m.Exception("E1");
                    // ALTER has to double the quote just as CREATE does.
                    e.Msg = "it's new";
                    return e.AlterDef();
                  },
                  "ALTER EXCEPTION E1 'it''s new'"},
        // ---- External functions
        TTextCase{
            "External function without parameters", dbInterBase,
            [](TModelBuilder& m) { return m.Function("F").Def(); },
            "DECLARE EXTERNAL FUNCTION F\r\nRETURNS INTEGER BY VALUE\r\nENTRY_POINT 'f' MODULE_NAME 'm'"},
        TTextCase{"External function with parameters, freed by the server", dbInterBase,
                  [](TModelBuilder& m) {
                    // The entry point is not set here, so the 'f' in the expected text is what the
                    // builder gave the function.
                    TUdfData& f = m.Function("F");
                    // Parameters are written in the order they are added and by type alone: A and
                    // B do not appear in the text.
                    f.AddParam("A").FieldType = iftInteger;
                    TFldData& s = f.AddParam("B");
                    s.FieldType = iftCstring;
                    s.CharLength = 10;
                    f.RtnFld->FieldType = iftCstring;
                    f.RtnFld->CharLength = 10;
                    // The builder's return field is passed by value, as the case before shows.
                    // Turning that off removes BY VALUE, and FREE_IT stands in its place.
                    f.RtnFld->FncByValue = false;
                    f.FreeIt = true;
                    // A quote in the module name is doubled like one in any other string of the
                    // statement.
                    f.ModuleName = "lib'm";
                    return f.Def();
                  },
                  "DECLARE EXTERNAL FUNCTION F\r\nINTEGER, CSTRING(10)\r\nRETURNS CSTRING(10) FREE_IT\r\n"
                  "ENTRY_POINT 'f' MODULE_NAME 'lib''m'"},
        // ---- Domains and user types
        TTextCase{"Firebird domain", dbInterBase,
                  [](TModelBuilder& m) {
                    TDmnData& d = m.Domain("D", iftVarchar);
                    d.fData->CharLength = 10;
                    // The default is SQL text and carries its own quotes, just as the check
                    // carries its own parentheses. Def puts DEFAULT or CHECK before them and adds
                    // neither.
                    d.fData->SetDefValue("'a'");
                    d.fData->Nullable = false;
                    d.fData->SetCheckDef("(VALUE <> '')");
                    return d.Def();
                  },
                  "CREATE DOMAIN D AS VARCHAR(10) DEFAULT 'a' NOT NULL CHECK(VALUE <> '')"},
        TTextCase{"Firebird domain dropped", dbInterBase,
                  [](TModelBuilder& m) { return m.Domain("D", iftInteger).DropDef(); },
                  "/* Drop: D (TDmnData) */\r\nDROP DOMAIN D"},
        TTextCase{
            "PostgreSQL domain with a named check", dbPostgreSQL,
            [](TModelBuilder& m) {
              TDmnData& d = m.Domain("qty", iftInteger);
              d.SetSchema("public");
              // PostgreSQL gets "not null" before "default", the reverse of the Firebird text
              // above. The constraint name goes directly before the check it names.
              d.fData->Nullable = false;
              d.fData->SetDefValue("0");
              d.fData->SetCheckDef("(VALUE >= 0)");
              d.fData->SetCtrName("qty_check");
              return d.Def();
            },
            "CREATE DOMAIN public.qty integer not null default 0 CONSTRAINT qty_check CHECK(VALUE >= 0)"},
        TTextCase{"PostgreSQL domain whose field a reader named after it", dbPostgreSQL,
                  [](TModelBuilder& m) {
                    TDmnData& d = m.Domain("qty", iftInteger);
                    d.SetSchema("public");
                    // A field name equal to the domain's must not leak into the text, which would
                    // then read "public.qty qty integer".
                    d.fData->SetObjName("qty");
                    return d.Def();
                  },
                  "CREATE DOMAIN public.qty integer"},
        TTextCase{"PostgreSQL base type without options", dbPostgreSQL,
                  [](TModelBuilder& m) {
                    TDmnData& d = m.Domain("t", iftUnknown);
                    d.SetSchema("public");
                    // This flag turns the text from CREATE DOMAIN into CREATE TYPE.
                    d.PGOptions.PGType = true;
                    // Alignment and storage have defaults that would be written as int4 and plain,
                    // as the next case shows, so both must be cleared to reach the empty option
                    // list.
                    d.PGOptions.Alignment = iftUnknown;
                    d.PGOptions.Storage.clear();
                    return d.Def();
                  },
                  "CREATE TYPE public.t(\r\n)"},
        TTextCase{
            "PostgreSQL base type with options", dbPostgreSQL,
            [](TModelBuilder& m) {
              TDmnData& d = m.Domain("t", iftUnknown);
              // ALIGNMENT and STORAGE in the expected text come from the defaults. PassedByValue
              // is written as a bare word, the delimiter as a quoted string, and commas stand only
              // between options, so the last one closes the list.
              d.PGOptions.PGType = true;
              d.PGOptions.Input = "t_in";
              d.PGOptions.Output = "t_out";
              d.PGOptions.InternalLength = 16;
              d.PGOptions.PassedByValue = true;
              d.PGOptions.Delimiter = ",";
              return d.Def();
            },
            "CREATE TYPE t(\r\nINPUT = t_in,\r\nOUTPUT = t_out,\r\nINTERNALLENGTH = 16,\r\nPASSEDBYVALUE,\r\n"
            "ALIGNMENT = int4,\r\nSTORAGE = plain,\r\nDELIMITER = ',')"},
        TTextCase{"PostgreSQL composite type ignores the base-type options", dbPostgreSQL,
                  [](TModelBuilder& m) {
                    TDmnData& d = m.Domain("pair", iftUnknown);
                    d.PGOptions.PGType = true;
                    d.PGOptions.Input = "t_in";
                    d.PGOptions.Output = "t_out";
                    // Having fields is what makes the type composite: the flag and the input and
                    // output functions set above then leave no trace in the text.
                    d.PGOptions.Flds.push_back(Attribute(m.Objs(), "a", iftInteger));
                    d.PGOptions.Flds.push_back(Attribute(m.Objs(), "b", iftVarchar, 5));
                    return d.Def();
                  },
                  "CREATE TYPE pair AS (\r\na integer,\r\nb varchar(5))"},
        TTextCase{"PostgreSQL type dropped", dbPostgreSQL,
                  [](TModelBuilder& m) {
                    TDmnData& d = m.Domain("t", iftUnknown);
                    // With the flag set the statement is DROP TYPE, matching the CREATE TYPE that
                    // Def writes.
                    d.PGOptions.PGType = true;
                    return d.DropDef();
                  },
                  "DROP TYPE t"},
        TTextCase{"MS SQL user data type, quotes doubled", dbMSSQL,
                  [](TModelBuilder& m) {
                    TDmnData& d = m.Domain("O'D", iftVarchar);
                    // The type inside the call is this text as it stands. Name, type and
                    // nullability are each passed as an N'...' string, which is why the quote in
                    // O'D is doubled.
                    d.SysDataType = "varchar(10)";
                    d.fData->Nullable = false;
                    return d.Def();
                  },
                  "EXEC sp_addtype N'O''D', N'varchar(10)', N'NOT NULL'"},
        TTextCase{"MS SQL alias type", dbMSSQL,
                  [](TModelBuilder& m) {
                    TDmnData& d = m.Domain("CODE", iftVarchar);
                    d.SetSchema("dbo");
                    // This flag chooses CREATE TYPE ... FROM over the sp_addtype call. Nullable is
                    // left alone, which gives the closing NULL, and the schema set as "dbo" is
                    // written as DBO.
                    d.MSSQLType = true;
                    d.fData->CharLength = 10;
                    return d.Def();
                  },
                  "CREATE TYPE DBO.CODE FROM VARCHAR(10) NULL"},
        TTextCase{"MS SQL 2000 drops a type with sp_droptype", dbMSSQL,
                  [](TModelBuilder& m) { return m.Domain("CODE", iftVarchar).DropDef(); },
                  "exec sp_droptype 'CODE'"},
        TTextCase{"MS SQL 2005 drops an XML schema collection", dbMSSQL,
                  [](TModelBuilder& m) {
                    // The version is raised before DropDef is called; the type text below then
                    // selects the collection's own DROP statement.
                    m.Objs().MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2005;
                    TDmnData& d = m.Domain("X", iftUnknown);
                    d.SysDataType = "XML SCHEMA COLLECTION";
                    return d.DropDef();
                  },
                  "DROP XML SCHEMA COLLECTION X"},
        TTextCase{"Oracle VARRAY", dbOracle,
                  [](TModelBuilder& m) {
                    TDmnData& d = m.Domain("T_ARR", iftNumber);
                    d.OracleType = TOracleDataType::odVArray;
                    // This is the bound of the array, VARRAY(10). The element type comes from the
                    // domain's own field, whose precision of 5 makes it NUMBER(5).
                    d.OracleVArray = 10;
                    d.fData->Precision = 5;
                    return d.Def();
                  },
                  "CREATE OR REPLACE TYPE T_ARR AS VARRAY(10) OF NUMBER(5)"},
        TTextCase{"Oracle nested table with IS", dbOracle,
                  [](TModelBuilder& m) {
                    TDmnData& d = m.Domain("T_TAB", iftVarChar2);
                    // This kind differs from the others here in writing IS where they write AS.
                    d.OracleType = TOracleDataType::odIsTable;
                    d.fData->CharLength = 20;
                    return d.Def();
                  },
                  "CREATE OR REPLACE TYPE T_TAB IS TABLE OF VARCHAR2(20)"},
        TTextCase{"Oracle object type without members closes its attributes", dbOracle,
                  [](TModelBuilder& m) {
                    TDmnData& d = m.Domain("T_OBJ", iftUnknown);
                    d.OracleType = TOracleDataType::odObject;
                    d.OracleObjFlds.push_back(Attribute(m.Objs(), "A", iftNumber));
                    d.OracleObjFlds.push_back(Attribute(m.Objs(), "B", iftDate));
                    // The expected text takes the directive's wording from TTypeDirective itself,
                    // so this case checks where the directive stands, not how it reads. With no
                    // members, the parenthesis closes right after the last attribute, B.
                    d.TypeDirective.NotFinal = true;
                    return d.Def();
                  },
                  "CREATE OR REPLACE TYPE T_OBJ AS OBJECT\r\n  (A NUMBER,\r\n   B DATE)\r\n   " +
                      TTypeDirective{.NotFinal = true}.Def()},
        TTextCase{"Oracle subtype: attributes, then the members close the list", dbOracle,
                  [](TModelBuilder& m) {
                    TDmnData& d = m.Domain("T_SUB", iftUnknown);
                    // Naming a parent type is enough to get UNDER T_OBJ; OracleType is not set in
                    // this case.
                    d.UnderType = "T_OBJ";
                    d.OracleObjFlds.push_back(Attribute(m.Objs(), "C", iftNumber));
                    d.OracleObjFlds.push_back(Attribute(m.Objs(), "E", iftNumber));
                    // Once there is a member, the last attribute ends in a comma instead of the
                    // closing parenthesis, and the member's text closes the list.
                    d.MemberPrcs.push_back(
                        std::make_unique<TMemberStub>(&m.Objs(), "MEMBER FUNCTION TOTAL RETURN NUMBER"));
                    return d.Def();
                  },
                  "CREATE OR REPLACE TYPE T_SUB UNDER T_OBJ\r\n  (C NUMBER,\r\n   E NUMBER,\r\n"
                  "MEMBER FUNCTION TOTAL RETURN NUMBER)"},
        TTextCase{
            "Oracle attributes added by ALTER TYPE", dbOracle,
            [](TModelBuilder& m) {
              TDmnData& d = m.Domain("T_OBJ", iftUnknown);
              d.OracleType = TOracleDataType::odObject;
              d.OracleObjFlds.push_back(Attribute(m.Objs(), "A", iftNumber));
              // Attribute is a list apart from OracleObjFlds. A belongs to the CREATE statement,
              // while B goes into an ALTER TYPE after it, so one Def returns two statements parted
              // by a semicolon and a blank line.
              d.Attribute.push_back(Attribute(m.Objs(), "B", iftNumber));
              // CASCADE ends the ALTER statement, not the CREATE.
              d.AttrCascade = true;
              d.TimeStamp = "2024-01-01";
              return d.Def();
            },
            "CREATE OR REPLACE TYPE T_OBJ\r\n   TIMESTAMP '2024-01-01'\r\n AS OBJECT\r\n  (A NUMBER);\r\n\r\n"
            "ALTER TYPE T_OBJ ADD ATTRIBUTE\r\n  (B NUMBER)\r\n   CASCADE"},
        TTextCase{"Oracle type dropped", dbOracle,
                  [](TModelBuilder& m) { return m.Domain("T", iftUnknown).DropDef(); }, "DROP TYPE T"},
        // ---- Conversions
        TTextCase{"PostgreSQL conversion", dbPostgreSQL,
                  [](TModelBuilder& m) {
                    auto c = std::make_unique<TCnvData>(&m.Objs());
                    c->SetObjName("latin_to_utf");
                    c->SetSchema("public");
                    c->DefConv = true;
                    c->ForSource = "LATIN1";
                    c->ToDest = "UTF8";
                    // The function is given without a schema, and the text qualifies it with the
                    // conversion's own: public.latin1_to_utf8.
                    c->ConvFunc = "latin1_to_utf8";
                    // Ownership passes to the model here and c is empty afterwards, so every
                    // setting has to be made before this line. Def is called on the object Add
                    // returns.
                    return m.Add(std::move(c)).Def();
                  },
                  "CREATE DEFAULT CONVERSION public.latin_to_utf FOR 'LATIN1' TO 'UTF8' FROM "
                  "public.latin1_to_utf8"},
        TTextCase{"PostgreSQL conversion dropped", dbPostgreSQL,
                  [](TModelBuilder& m) {
                    auto c = std::make_unique<TCnvData>(&m.Objs());
                    c->SetObjName("latin_to_utf");
                    // Name and schema are all that dropping needs; the encodings and the function
                    // stay unset.
                    c->SetSchema("public");
                    return m.Add(std::move(c)).DropDef();
                  },
                  "DROP CONVERSION public.latin_to_utf"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---- Generator settings as the catalogue readers report them

TEST(GeneratorTest, CatalogueValuesForNoMaximumAndNoCache) {
  TModelBuilder m(dbOracle);
  TGnrData& g = m.Generator("S");
  EXPECT_EQ(g.Cache(), "20");
  EXPECT_FALSE(g.NoCache());
  // The flag is cleared first so that finding it true below proves SetMaxValue turned it on.
  g.NoMaxValue = false;
  g.SetMaxValue(k27Nines);
  EXPECT_EQ(g.MaxValue(), "");
  EXPECT_TRUE(g.NoMaxValue);
  // Cleared again, since the 27 nines left it on. The check after the next value then shows that a
  // real maximum does not set it.
  g.NoMaxValue = false;
  g.SetMaxValue(k26Nines);
  EXPECT_EQ(g.MaxValue(), k26Nines);
  EXPECT_FALSE(g.NoMaxValue);
  g.SetCache("0");
  EXPECT_EQ(g.Cache(), "");
  EXPECT_TRUE(g.NoCache());
  g.SetCache("5");
  EXPECT_EQ(g.Cache(), "5");
  // A new cache value does not clear the flag, so NoCache() can be true while a cache is held.
  // Code that must know whether there is a cache should look at the cache text first.
  EXPECT_TRUE(g.NoCache());
  // The flag is already on at this point, yet setting it still empties the "5": the setter must
  // not skip its work when the value is unchanged.
  g.SetNoCache(true);
  EXPECT_EQ(g.Cache(), "");
}

// ---- A column based on a domain finds the domain's type and default

TEST(DomainTest, AColumnReadsItsDomainsTypeAndDefault) {
  TModelBuilder m(dbInterBase);
  TDmnData& d = m.Domain("D_NAME", iftVarchar);
  d.fData->CharLength = 20;
  d.fData->CharSet = "WIN1252";
  d.fData->SetDefValue("'x'");
  TFldData& c = m.Field("C", iftDomain);
  // The column is tied to its domain by name alone; the checks below rely on the model finding
  // D_NAME among its domains.
  c.DomainName = "D_NAME";
  // Addresses are compared, so the column must reach the very domain in the model and not a copy
  // of it.
  EXPECT_EQ(c.DmnData(), &d);
  EXPECT_EQ(c.DmnFldData(), d.fData.get());
  // The column's own type is iftDomain, so being a character type, its character set and its fill
  // value all have to come from the domain's field.
  EXPECT_TRUE(c.IsCharType());
  EXPECT_EQ(c.DefaultCharSet(), "WIN1252");
  EXPECT_EQ(c.FillValue(), "'x'");
  // The domain's default is not repeated on the column; another one is.
  c.SetDefValue("'x'");
  EXPECT_EQ(c.TypeDef(), "D_NAME");
  c.SetDefValue("'y'");
  EXPECT_EQ(c.TypeDef(), "D_NAME DEFAULT 'y'");
  // The domain's inner field points back to the domain that holds it, and this is how it can tell
  // that it belongs to a domain and not to a table.
  EXPECT_EQ(d.fData->OwnObj, &d);
  EXPECT_TRUE(d.fData->DomainOwner());
}

}  // namespace
}  // namespace qln::test
