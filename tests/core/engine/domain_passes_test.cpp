/*
 * Checks how a comparison brings the domains, PostgreSQL types and conversions of a target in line
 * with a master, and what it warns about on the way. A test fills two small models through
 * callbacks, runs ExtractAndCompareDatabases, and reads the statements and warnings left in the
 * rig. Server version, options and callbacks must be set before that call, because the comparison
 * works from them. ScriptOf keeps comments and blank closing entries, which rig.Statements() does
 * not show, so tests use the first for exact output and the second to prove that nothing is
 * executed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/domain_passes.h"
#include "core/engine/scripted_extract.h"
#include "core/model/column_setups.h"
#include "core/model/conversion.h"
#include "core/model/domain.h"
#include "core/model/model_builder.h"
#include "core/model/table.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDBFieldType;
using enum TIBSQLServerVersionType;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;

// A domain of the model whose data type the setup describes.
TDmnData& AddDomain(TObjs& m, std::string_view name, const TSetup& setup) {
  // The domain starts with an unknown type and the setup fills in its data before it is filed, so
  // the model receives a finished domain.
  auto d = MakeDomain(&m, name, iftUnknown);
  setup(*d->fData);
  TDbObj* filed = m.AddObj(std::move(d));
  // AddObj takes the domain over, so d is empty from here on and the returned pointer is the one
  // to use. A null return is turned into an exception, because dereferencing it would crash the
  // test instead of explaining it.
  if (filed == nullptr) throw std::logic_error("test model refused a domain");
  return static_cast<TDmnData&>(*filed);
}

// The text carries its own parentheses, as in "(VALUE > 0)", and the statements below put it
// straight after CHECK. As in the two setups that follow, the pointer is captured, so the text
// must outlive the setup.
TSetup Check(const char* text) {
  return [text](TFldData& f) { f.SetCheckDef(text); };
}
TSetup CharSet(const char* name) {
  return [name](TFldData& f) { f.CharSet = name; };
}
TSetup Collate(const char* name) {
  return [name](TFldData& f) { f.Collation = name; };
}

// What the passes wrote after the script header, comments included, each
// statement's lines joined by CRLF (a pass's closing line break reads "").
Strings ScriptOf(const TCustomSQLExec& exec) {
  Strings out;
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    const TStatement* st = exec.GetStatement(i);
    // The header is recognised by statement type and not by text, so comments and the blank
    // entries that close a pass stay in the result.
    if (st->Typ == TStatType::stSqlDialect || st->Typ == TStatType::stSet) continue;
    out.push_back(JoinLines(st->Text));
  }
  return out;
}

// Each warning line as "text | the text of its statement" ("-" when none).
Strings WarningsOf(const TQuillon& engine) {
  Strings out;
  for (const TWarningLine& w : engine.WrnScript()) {
    // A warning may stand without a statement, for instance when nothing could be written for the
    // difference; the dash keeps that apart from a statement with empty text.
    const TStatement* st = w.Statement.Get();
    out.push_back(w.Text + " | " + (st != nullptr ? JoinLines(st->Text) : std::string("-")));
  }
  return out;
}

// One comparison of domain D (or another name) on an InterBase/Firebird target.
struct TDomainRun {
  // A case that names no version runs as Firebird 2.5, with type conversions not allowed and
  // character sets not compared.
  TIBSQLServerVersionType Version = st_Firebird_25;
  bool Allowed = false;         // AllowDataTypeConversion
  bool CharsetCompare = false;  // FldCharsetCompare
  const char* Name = "D";
  TSetup Master = {};
  TSetup Target = {};

  // The options go into the engine before the comparison that reads them. The callbacks point back
  // to this run, which must therefore live until the comparison returns; in the parameterised test
  // it is part of the test parameter.
  void In(TEngineRig& rig) const {
    rig.Engine.IBServerOptions().SQLServerVersion = Version;
    rig.Engine.IBServerOptions().IBCompareOptions().AllowDataTypeConversion = Allowed;
    rig.Engine.IBServerOptions().IBCompareOptions().FldCharsetCompare = CharsetCompare;
    rig.Master.Fill = [this](TObjs& m) { AddDomain(m, Name, Master); };
    rig.Target.Fill = [this](TObjs& m) { AddDomain(m, Name, Target); };
    rig.Engine.ExtractAndCompareDatabases();
  }
};

struct TDomainCase {
  const char* What;
  TDomainRun Run;
  // Script holds what ScriptOf returns, including the "" for the line break that closes a pass.
  // Warnings holds the "text | statement" lines of WarningsOf.
  Strings Script;
  Strings Warnings;
};

// GoogleTest finds this overload through the type's namespace and prints the description of a
// failing case instead of a dump of its bytes.
void PrintTo(const TDomainCase& c, std::ostream* os) {
  *os << c.What;
}

class IBAlterDomainTest : public ::testing::TestWithParam<TDomainCase> {};

TEST_P(IBAlterDomainTest, WritesTheChangeForTheServerVersion) {
  const TDomainCase& c = GetParam();
  TEngineRig rig;
  c.Run.In(rig);
  // An error during the comparison ends the test here, since script and warnings would then say
  // little. The message is built only on failure, so front() is not called on an empty list.
  ASSERT_TRUE(rig.Errors.empty()) << rig.Errors.front();
  EXPECT_EQ(ScriptOf(rig.Exec), c.Script);
  EXPECT_EQ(WarningsOf(rig.Engine), c.Warnings);
}

const auto kInteger = Type(iftInteger);

// Cases read from Target to Master: Target VARCHAR(20) with Master VARCHAR(10) shrinks the domain.
// A scale of 3 appears as -3, because RDB$FIELD_SCALE stores scales as negative numbers. Where a
// pass writes anything, its script ends in ""; where it writes nothing, that entry is missing too.
// Test names come from the index, since the descriptions contain spaces, which GoogleTest does not
// accept in names; a case inserted in the middle therefore renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Versions, IBAlterDomainTest,
    ::testing::Values(
        TDomainCase{
            "Firebird 2.5 shrinks a VARCHAR domain with ALTER DOMAIN",
            {.Master = Varchar(10), .Target = Varchar(20)},
            {"ALTER DOMAIN D TYPE VARCHAR(10)", ""},
            {"Domain D: DataType conversion VARCHAR(20) -> VARCHAR(10) | ALTER DOMAIN D TYPE VARCHAR(10)"}},
        TDomainCase{"Firebird 2.5 shrinks it through RDB$FIELDS when conversions are allowed",
                    {.Allowed = true, .Master = Varchar(10), .Target = Varchar(20)},
                    {"UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=10, RDB$CHARACTER_LENGTH=10\r\n  WHERE "
                     "RDB$FIELD_NAME='D'",
                     ""},
                    {"Domain D: character length alter | UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=10, "
                     "RDB$CHARACTER_LENGTH=10\r\n  WHERE RDB$FIELD_NAME='D'"}},
        TDomainCase{"InterBase 5 changes a length through RDB$FIELDS always, the name a literal",
                    {.Version = st_InterBase_5x, .Name = "O'D", .Master = Varchar(30), .Target = Varchar(20)},
                    {"UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=30, RDB$CHARACTER_LENGTH=30\r\n  WHERE "
                     "RDB$FIELD_NAME='O''D'",
                     ""},
                    {"Domain \"O'D\": character length alter | UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=30, "
                     "RDB$CHARACTER_LENGTH=30\r\n  WHERE RDB$FIELD_NAME='O''D'"}},
        TDomainCase{"InterBase 5 changes a scale through RDB$FIELDS",
                    {.Version = st_InterBase_5x,
                     .Master = Numeric(9, 3, iftInteger),
                     .Target = Numeric(9, 2, iftInteger)},
                    {"/* Alter Domain: D - scale conversion */",
                     "UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = -3\r\n  WHERE RDB$FIELD_NAME = 'D'", ""},
                    {"Domain D: Scale conversion | UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = -3\r\n  WHERE "
                     "RDB$FIELD_NAME = 'D'"}},
        // RDB$FIELD_PRECISION came with ODS 10, which no InterBase 5 database has.
        TDomainCase{"InterBase 5 names no RDB$FIELD_PRECISION",
                    {.Version = st_InterBase_5x,
                     .Master = Numeric(8, 2, iftInteger),
                     .Target = Numeric(6, 2, iftInteger)},
                    {"/* Alter Domain: D - precision conversion */", ""},
                    {"Domain D: Precision conversion | -"}},
        TDomainCase{
            "InterBase 5 copies a default from a temporary domain",
            {.Version = st_InterBase_5x,
             .Name = "O'D",
             .Master = With(kInteger, Default("0")),
             .Target = kInteger},
            {"CREATE DOMAIN QXT$TEMP AS INTEGER DEFAULT 0",
             "Update RDB$Fields set Rdb$Default_Source =\r\n(Select Rdb$Default_Source from Rdb$Fields where "
             "Rdb$Field_Name='QXT$TEMP'),\r\nRdb$Default_Value =\r\n(Select Rdb$Default_Value from "
             "Rdb$Fields "
             "where Rdb$Field_Name='QXT$TEMP')\r\nwhere RDB$FIELD_NAME='O''D'",
             "DROP DOMAIN QXT$TEMP", ""},
            {"Domain \"O'D\": Default-value alter | Update RDB$Fields set Rdb$Default_Source =\r\n(Select "
             "Rdb$Default_Source from Rdb$Fields where Rdb$Field_Name='QXT$TEMP'),\r\nRdb$Default_Value "
             "=\r\n(Select Rdb$Default_Value from Rdb$Fields where Rdb$Field_Name='QXT$TEMP')\r\nwhere "
             "RDB$FIELD_NAME='O''D'"}},
        TDomainCase{"InterBase 6 sets a default with ALTER DOMAIN",
                    {.Version = st_InterBase_6x, .Master = With(kInteger, Default("0")), .Target = kInteger},
                    {"ALTER DOMAIN D SET DEFAULT 0", ""},
                    {}},
        TDomainCase{"Firebird drops a default",
                    {.Master = kInteger, .Target = With(kInteger, Default("0"))},
                    {"ALTER DOMAIN D DROP DEFAULT", ""},
                    {}},
        TDomainCase{
            "InterBase 6 copies a check from a temporary domain",
            {.Version = st_InterBase_6x, .Master = With(kInteger, Check("(VALUE > 0)")), .Target = kInteger},
            {"/* Alter Domain: D - Check(...) */", "CREATE DOMAIN QXT$TEMP AS INTEGER CHECK(VALUE > 0)",
             "Update RDB$Fields set Rdb$Validation_Source =\r\n(Select Rdb$Validation_Source from Rdb$Fields "
             "where Rdb$Field_Name='QXT$TEMP'),\r\nRdb$Validation_BLR =\r\n(Select Rdb$Validation_BLR from "
             "Rdb$Fields where Rdb$Field_Name='QXT$TEMP')\r\nwhere RDB$FIELD_NAME='D'",
             "DROP DOMAIN QXT$TEMP", ""},
            {"Domain D: check expression alter | Update RDB$Fields set Rdb$Validation_Source =\r\n(Select "
             "Rdb$Validation_Source from Rdb$Fields where Rdb$Field_Name='QXT$TEMP'),\r\nRdb$Validation_BLR "
             "=\r\n(Select Rdb$Validation_BLR from Rdb$Fields where Rdb$Field_Name='QXT$TEMP')\r\nwhere "
             "RDB$FIELD_NAME='D'"}},
        TDomainCase{
            "Firebird replaces a check",
            {.Master = With(kInteger, Check("(VALUE > 0)")), .Target = With(kInteger, Check("(VALUE < 0)"))},
            {"/* Alter Domain: D - Check(...) */", "ALTER DOMAIN D DROP CONSTRAINT",
             "ALTER DOMAIN D ADD CHECK(VALUE > 0)", ""},
            {}},
        TDomainCase{"Firebird 2.5 sets the null flag in RDB$FIELDS",
                    {.Name = "O'D", .Master = With(kInteger, NotNull()), .Target = kInteger},
                    {"Update Rdb$Fields set Rdb$Null_Flag = 1\r\nwhere Rdb$Field_Name='O''D'", ""},
                    {"Domain \"O'D\": Nullable difference | Update Rdb$Fields set Rdb$Null_Flag = 1\r\nwhere "
                     "Rdb$Field_Name='O''D'"}},
        TDomainCase{"Firebird 3 makes a domain NOT NULL with ALTER DOMAIN",
                    {.Version = st_Firebird_30, .Master = With(kInteger, NotNull()), .Target = kInteger},
                    {"ALTER DOMAIN D SET NOT NULL", ""},
                    {"Domain D: Nullable difference | ALTER DOMAIN D SET NOT NULL"}},
        TDomainCase{"Firebird 3 makes a domain nullable with ALTER DOMAIN",
                    {.Version = st_Firebird_30, .Master = kInteger, .Target = With(kInteger, NotNull())},
                    {"ALTER DOMAIN D DROP NOT NULL", ""},
                    {"Domain D: Nullable difference | ALTER DOMAIN D DROP NOT NULL"}},
        // Without the character set Firebird 3 would give the domain the
        // database's; without COLLATE it gives it the set's default collation.
        TDomainCase{
            "Firebird 3 widens a WIN1252 domain and keeps its character set",
            {.Version = st_Firebird_30,
             .Master = With(Varchar(20), With(CharSet("WIN1252"), Collate("PXW_SPAN"))),
             .Target = With(Varchar(10), With(CharSet("WIN1252"), Collate("PXW_SPAN")))},
            {"ALTER DOMAIN D TYPE VARCHAR(20) CHARACTER SET WIN1252", ""},
            {"Domain D: DataType conversion VARCHAR(10) -> VARCHAR(20) | ALTER DOMAIN D TYPE VARCHAR(20) "
             "CHARACTER SET WIN1252",
             "Domain D: collation PXW_SPAN lost: Firebird 3 gives a domain whose type changes the default "
             "collation of its character set | ALTER DOMAIN D TYPE VARCHAR(20) CHARACTER SET WIN1252"}},
        TDomainCase{
            "Firebird 3 cannot shrink a domain: a comment, no statement",
            {.Version = st_Firebird_30, .Allowed = true, .Master = Varchar(10), .Target = Varchar(20)},
            {"/* Not changed: Firebird 3 refuses updates of system tables (character length):\r\nALTER "
             "DOMAIN D TYPE VARCHAR(10) */",
             ""},
            {"Domain D: character length alter | /* Not changed: Firebird 3 refuses updates of system "
             "tables (character length):\r\nALTER DOMAIN D TYPE VARCHAR(10) */"}},
        TDomainCase{"Firebird 3 changes a character set with ALTER DOMAIN ... TYPE",
                    {.Version = st_Firebird_30,
                     .CharsetCompare = true,
                     .Master = With(Varchar(10), CharSet("UTF8")),
                     .Target = With(Varchar(10), CharSet("WIN1252"))},
                    {"ALTER DOMAIN D TYPE VARCHAR(10) CHARACTER SET UTF8", ""},
                    {"Domain D: CharSet difference | ALTER DOMAIN D TYPE VARCHAR(10) CHARACTER SET UTF8"}},
        TDomainCase{
            "Firebird 2.5 changes a character set in RDB$FIELDS, the name a literal",
            {.CharsetCompare = true,
             .Master = With(Varchar(10), CharSet("UTF8")),
             .Target = With(Varchar(10), CharSet("WIN1252"))},
            {"Update Rdb$Fields set Rdb$Character_Set_ID =\r\n(Select C.Rdb$Character_Set_ID from "
             "Rdb$Character_Sets C\r\nwhere C.Rdb$Character_Set_Name='UTF8')\r\nwhere Rdb$Field_Name='D'",
             ""},
            {"Domain D: CharSet difference | Update Rdb$Fields set Rdb$Character_Set_ID =\r\n(Select "
             "C.Rdb$Character_Set_ID from Rdb$Character_Sets C\r\nwhere C.Rdb$Character_Set_Name='UTF8')\r\n"
             "where Rdb$Field_Name='D'"}},
        TDomainCase{
            "A target in NONE against a master without a character set: the warning alone",
            {.CharsetCompare = true, .Master = Varchar(10), .Target = With(Varchar(10), CharSet("NONE"))},
            {},
            {"Domain D: CharSet difference | -"}},
        TDomainCase{
            "Firebird 2.5 changes a collation in RDB$FIELDS",
            {.CharsetCompare = true, .Master = With(Varchar(10), Collate("PXW_SPAN")), .Target = Varchar(10)},
            {"Update Rdb$Fields set Rdb$Collation_ID =\r\n(Select C.Rdb$Collation_ID from Rdb$Collations "
             "C\r\nwhere C.Rdb$Collation_Name='PXW_SPAN')\r\nwhere Rdb$Field_Name='D'",
             ""},
            {"Domain D: Collation difference | Update Rdb$Fields set Rdb$Collation_ID =\r\n(Select "
             "C.Rdb$Collation_ID from Rdb$Collations C\r\nwhere C.Rdb$Collation_Name='PXW_SPAN')\r\nwhere "
             "Rdb$Field_Name='D'"}},
        TDomainCase{"Only the segment size of a blob domain differs: one update, one warning",
                    {.Master = Blob(1, 100), .Target = Blob(1, 80)},
                    {"Update Rdb$Fields set RDB$SEGMENT_LENGTH = 100\r\nwhere Rdb$Field_Name='D'", ""},
                    {"Domain D: Blob SEGMENT SIZE difference | Update Rdb$Fields set RDB$SEGMENT_LENGTH = "
                     "100\r\nwhere Rdb$Field_Name='D'"}},
        TDomainCase{
            "Firebird 3 cannot change a blob's sub-type: a comment, no statement",
            {.Version = st_Firebird_30, .Master = Blob(1), .Target = Blob(0)},
            {"/* Not changed: Firebird 3 refuses updates of system tables (blob SUB_TYPE):\r\nSUB_TYPE 1 */",
             ""},
            {"Domain D: Blob SUB_TYPE difference | /* Not changed: Firebird 3 refuses updates of system "
             "tables (blob SUB_TYPE):\r\nSUB_TYPE 1 */"}},
        TDomainCase{"Equal domains: nothing", {.Master = Varchar(10), .Target = Varchar(10)}, {}, {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Everything of a domain changes on Firebird 3, with every option that lets
// the system tables be written: still no statement names one.
TEST(IBAlterDomainTest, Firebird3NeverWritesASystemTable) {
  // The version is Firebird 3 and both options are on, the settings that make Firebird 2.5 update
  // RDB$FIELDS in the cases above.
  TEngineRig rig;
  rig.Engine.IBServerOptions().SQLServerVersion = st_Firebird_30;
  rig.Engine.IBServerOptions().IBCompareOptions().AllowDataTypeConversion = true;
  rig.Engine.IBServerOptions().IBCompareOptions().FldCharsetCompare = true;
  rig.Master.Fill = [](TObjs& m) {
    // Against the target, DS shrinks from 20 to 10 characters, changes character set and
    // collation, gains a check and NOT NULL, and loses its default.
    AddDomain(m, "DS",
              With(Varchar(10), With(CharSet("UTF8"),
                                     With(Collate("UNICODE_CI"), With(Check("(VALUE > '')"), NotNull())))));
    // The blob changes its sub-type from 0 to 1 and its segment size from 80 to 100.
    AddDomain(m, "DB", Blob(1, 100));
    // The scale grows from 2 to 3 at the same precision, and a default is added.
    AddDomain(m, "DN", With(Numeric(9, 3, iftInteger), Default("1")));
    AddDomain(m, "DT", Type(iftTimeStamp));
  };
  rig.Target.Fill = [](TObjs& m) {
    AddDomain(m, "DS",
              With(Varchar(20), With(CharSet("WIN1252"), With(Collate("PXW_SPAN"), Default("'a'")))));
    AddDomain(m, "DB", Blob(0, 80));
    AddDomain(m, "DN", Numeric(9, 2, iftInteger));
    AddDomain(m, "DT", Type(iftDate));
  };
  rig.Engine.ExtractAndCompareDatabases();
  const Strings statements = rig.Statements();
  // An empty list would pass the loop below without proving anything, so at least one statement is
  // required first.
  ASSERT_FALSE(statements.empty());
  // The updates for older servers are written in mixed case, Rdb$Fields as well as RDB$FIELDS;
  // raising the text to capitals lets one search find both.
  for (const std::string& st : statements)
    EXPECT_THAT(AsciiUpper(st), ::testing::Not(HasSubstr("RDB$"))) << st;
  EXPECT_FALSE(rig.Engine.WrnScript().Empty());
  // Each warning must point to an entry of the script. Where Firebird 3 allows no change, that
  // entry is the comment beginning "Not changed", so the reader still finds the place concerned.
  for (const TWarningLine& w : rig.Engine.WrnScript()) EXPECT_NE(w.Statement.Get(), nullptr) << w.Text;
}

// ---- Creating and dropping

TEST(DomainPassesTest, CreatesADomainBeforeTheDomainAndTheColumnBasedOnIt) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) {
    // The names are chosen so that alphabetical order would be wrong: A_CODE sorts before D_BASE
    // but is based on it and has to be created second.
    TDmnData& base = AddDomain(m, "D_BASE", Varchar(10));
    TDmnData& code = AddDomain(m, "A_CODE", With(Domain("D_BASE"), Default("'x'")));
    // LinkDepend takes the dependent object first and the one it needs second. The base must exist
    // before CREATE DOMAIN A_CODE AS D_BASE can run.
    m.LinkDepend(&code, &base);
    TTblData& t = AddTable(m, "T", {"ID"});
    AddColumn(t, "C").FieldType = iftDomain;
    t.FindFld("C")->DomainName = "A_CODE";
    // The column has the same default as its domain, 'x'. The expected ADD therefore names just
    // A_CODE, without a DEFAULT clause.
    t.FindFld("C")->SetDefValue("'x'");
  };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_TRUE(rig.Errors.empty());
  // The column takes its domain's default without repeating it.
  EXPECT_THAT(ScriptOf(rig.Exec),
              ElementsAre("/* Create Domains... */", "CREATE DOMAIN D_BASE AS VARCHAR(10)",
                          "CREATE DOMAIN A_CODE AS D_BASE DEFAULT 'x'", "", "ALTER TABLE T ADD C A_CODE"));
}

TEST(DomainPassesTest, AViewOfTheMasterIsDroppedBeforeTheDomainItUsesAndCreatedAfter) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID"});
    // The master's view V does without the domain, while the target's casts to it, so V differs
    // and D_OLD, which the master lacks, has to go.
    AddView(m, "V", "SELECT ID FROM T");
  };
  rig.Target.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID"});
    TDmnData& d = AddDomain(m, "D_OLD", kInteger);
    // The link tells the model that V uses D_OLD. The server refuses to drop a domain still in
    // use, so the view must go first.
    m.LinkDepend(&AddView(m, "V", "SELECT CAST(ID AS D_OLD) FROM T"), &d);
  };
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_TRUE(rig.Errors.empty());
  // rig.Statements() includes the two SET statements of the header. The order is what counts: drop
  // the view, drop the domain, create the view again from the master's text.
  EXPECT_THAT(rig.Statements(),
              ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON", HasSubstr("DROP VIEW V"),
                          HasSubstr("DROP DOMAIN D_OLD"), "CREATE VIEW V\n AS \nSELECT ID FROM T"));
}

TEST(DomainPassesTest, AnExcludedDomainIsNeitherCreatedAlteredNorDropped) {
  TEngineRig rig;
  // The three names cover the three actions: D_NEW exists only in the master and would be created,
  // D_CHG differs in length and would be altered, D_OLD exists only in the target and would be
  // dropped. For D_CHG the mark on the master's side alone is enough.
  rig.Master.Fill = [](TObjs& m) {
    AddDomain(m, "D_NEW", kInteger).CompExclude = true;
    AddDomain(m, "D_CHG", Varchar(20)).CompExclude = true;
  };
  rig.Target.Fill = [](TObjs& m) {
    AddDomain(m, "D_CHG", Varchar(10));
    AddDomain(m, "D_OLD", kInteger).CompExclude = true;
  };
  rig.Engine.ExtractAndCompareDatabases();
  // What remains is the script header; an action on any of the three domains would add a statement
  // after it.
  EXPECT_THAT(rig.Statements(), ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON"));
}

// ---- PostgreSQL

struct TPGDomainRig {
  // The constructor runs the whole comparison, so a test only has to read the results. Both
  // domains are the integer public.qty and differ at most in the check and its constraint name,
  // where an empty string stands for none.
  TPGDomainRig(const char* master_check, const char* master_name, const char* target_check,
               const char* target_name)
      : rig(TDatabaseType::dbPostgreSQL) {
    // The dialect is set on both scripted databases as well as on the rig, before the models are
    // filled and compared.
    rig.Master.SetDialect(TDatabaseType::dbPostgreSQL);
    rig.Target.SetDialect(TDatabaseType::dbPostgreSQL);
    auto fill = [](const char* check, const char* name) {
      return [check, name](TObjs& m) {
        TDmnData& d = AddDomain(m, "qty", kInteger);
        d.SetSchema("public");
        d.fData->SetCheckDef(check);
        d.fData->SetCtrName(name);
      };
    };
    rig.Master.Fill = fill(master_check, master_name);
    rig.Target.Fill = fill(target_check, target_name);
    rig.Engine.ExtractAndCompareDatabases();
  }
  TEngineRig rig;
};

TEST(PGAlterDomainTest, TheTargetsCheckGoesByItsNameBeforeTheMastersComes) {
  TPGDomainRig r("(VALUE > 0)", "qty_positive", "(VALUE >= 0)", "qty_check");
  ASSERT_TRUE(r.rig.Errors.empty());
  // DROP uses the name the constraint has in the target, qty_check, and ADD the one from the
  // master, qty_positive. Dropping by the master's name would address a constraint the target does
  // not have.
  EXPECT_THAT(ScriptOf(r.rig.Exec),
              ElementsAre("ALTER DOMAIN public.qty DROP CONSTRAINT qty_check",
                          "ALTER DOMAIN public.qty ADD CONSTRAINT qty_positive CHECK(VALUE > 0)", ""));
  // One warning covers the exchange, and it points to the ADD statement rather than to the DROP
  // before it.
  EXPECT_THAT(WarningsOf(r.rig.Engine),
              ElementsAre("Domain public.qty: Alter constraint | ALTER DOMAIN public.qty ADD CONSTRAINT "
                          "qty_positive CHECK(VALUE > 0)"));
}

TEST(PGAlterDomainTest, ACheckWithoutAKnownNameStaysWithAWarning) {
  // The master has no check and the target's has no known name. PostgreSQL drops a domain
  // constraint by name, so no statement can be written for it.
  TPGDomainRig r("", "", "(VALUE >= 0)", "");
  const Strings script = ScriptOf(r.rig.Exec);
  // Two entries are expected, the explaining comment and the closing line break. ASSERT_EQ stops
  // the test before script[0] is read from a list that might be empty.
  ASSERT_EQ(script.size(), 2u);
  EXPECT_THAT(script[0], HasSubstr("not dropped: its constraint name is not known"));
  // The comment is part of the script but not a statement to execute, so this list stays empty and
  // the target keeps its check.
  EXPECT_THAT(r.rig.Statements(), IsEmpty());
  EXPECT_THAT(
      r.rig.Engine.WrnScript().Texts(),
      ElementsAre("Domain public.qty: Alter constraint: the target's check stays, its name is not known",
                  "Domain public.qty: Alter constraint"));
}

TEST(PGAlterDomainTest, EqualChecksWriteNothing) {
  // The expressions are equal and only the names a and b differ. A different constraint name alone
  // is no reason to rebuild the check.
  TPGDomainRig r("(VALUE > 0)", "a", "(VALUE > 0)", "b");
  EXPECT_THAT(ScriptOf(r.rig.Exec), IsEmpty());
}

TEST(PGAlterDomainTest, DefaultAndNotNullChangeInPlace) {
  struct TCase {
    const char* MasterDefault;
    bool MasterNullable;
    const char* TargetDefault;
    bool TargetNullable;
    Strings Script;
  };
  // The first four cases change one property each, so one ALTER DOMAIN and the closing break are
  // expected. An empty default means none: "" against "5" gives DROP DEFAULT, while "7" against
  // "5" gives SET DEFAULT without a DROP before it. The last case is equal on both sides and
  // writes nothing, not even the break.
  const TCase cases[] = {
      {"7", true, "5", true, {"ALTER DOMAIN public.qty SET DEFAULT 7", ""}},
      {"", true, "5", true, {"ALTER DOMAIN public.qty DROP DEFAULT", ""}},
      {"5", false, "5", true, {"ALTER DOMAIN public.qty SET NOT NULL", ""}},
      {"5", true, "5", false, {"ALTER DOMAIN public.qty DROP NOT NULL", ""}},
      {"5", true, "5", true, {}},
  };
  for (const TCase& c : cases) {
    TEngineRig rig(TDatabaseType::dbPostgreSQL);
    rig.Master.SetDialect(TDatabaseType::dbPostgreSQL);
    rig.Target.SetDialect(TDatabaseType::dbPostgreSQL);
    auto fill = [](const char* def, bool nullable) {
      return [def, nullable](TObjs& m) {
        TDmnData& d = AddDomain(m, "qty", kInteger);
        d.SetSchema("public");
        // Default and nullability are written directly to the domain's data field, on both sides,
        // so that empty and true can be given as plainly as real values.
        d.fData->FDefValue = def;
        d.fData->Nullable = nullable;
      };
    };
    rig.Master.Fill = fill(c.MasterDefault, c.MasterNullable);
    rig.Target.Fill = fill(c.TargetDefault, c.TargetNullable);
    rig.Engine.ExtractAndCompareDatabases();
    // The struct has no description, so the two defaults in the message identify the failing case.
    EXPECT_EQ(ScriptOf(rig.Exec), c.Script) << c.MasterDefault << " " << c.TargetDefault;
  }
}

// A PostgreSQL type: composite (attributes "name:type" with type i or b or t,
// integer, bigint, text) or, with no attributes, a base type over aInput.
struct TPGTypeSide {
  std::vector<const char*> Attributes;
  // Used by the base type case, where a different input function is the whole difference between
  // the two sides.
  const char* Input = "";
};

TEST(PGAlterTypeTest, CompositeAttributesChangeInPlaceAndABaseTypeIsAWarning) {
  struct TCase {
    const char* Name;
    TPGTypeSide Master, Target;
    Strings Script;
    std::size_t Warnings;
  };
  // In the first case the target has a integer and b text, the master a bigint and c text. So b is
  // dropped, a is retyped and c is added, in that order, and no warning is expected. The base type
  // differs in its input function, pair_in against pair_in2, which gives one warning and no
  // statement.
  const TCase cases[] = {
      {"dropped, retyped, added",
       {{"a:b", "c:t"}},
       {{"a:i", "b:t"}},
       {"ALTER TYPE public.pair DROP ATTRIBUTE b", "ALTER TYPE public.pair ALTER ATTRIBUTE a TYPE bigint",
        "ALTER TYPE public.pair ADD ATTRIBUTE c text", ""},
       0},
      {"equal", {{"a:i"}}, {{"a:i"}}, {}, 0},
      {"base type", {{}, "pair_in2"}, {{}, "pair_in"}, {}, 1},
  };
  for (const TCase& c : cases) {
    TEngineRig rig(TDatabaseType::dbPostgreSQL);
    rig.Master.SetDialect(TDatabaseType::dbPostgreSQL);
    rig.Target.SetDialect(TDatabaseType::dbPostgreSQL);
    auto fill = [](const TPGTypeSide& side) {
      return [side](TObjs& m) {
        TDmnData& d = AddDomain(m, "pair", Type(iftUnknown));
        d.SetSchema("public");
        // PostgreSQL types share TDmnData with domains; this flag marks the object as a type, and
        // the field type of the domain itself stays unknown.
        d.PGOptions.PGType = true;
        d.PGOptions.Input = side.Input;
        for (const char* a : side.Attributes) {
          auto f = std::make_unique<TFldData>(&m);
          // Attribute names are a single character: a[0] is the name and a[2] the type letter
          // after the colon, so "a:b" is attribute a of type bigint. A letter other than i or b
          // gives text, and a shorter string would be read past its end.
          f->SetObjName(std::string(1, a[0]));
          f->FieldType = a[2] == 'i' ? iftInteger : a[2] == 'b' ? iftBigInt : iftText;
          d.PGOptions.Flds.push_back(std::move(f));
        }
      };
    };
    rig.Master.Fill = fill(c.Master);
    rig.Target.Fill = fill(c.Target);
    rig.Engine.ExtractAndCompareDatabases();
    EXPECT_THAT(rig.Errors, IsEmpty()) << c.Name;
    // The Script of a case counts only when no warning is expected. With a warning the script
    // holds an explaining comment, so the test asks just that nothing would be executed.
    if (c.Warnings == 0) {
      EXPECT_EQ(ScriptOf(rig.Exec), c.Script) << c.Name;
    } else {
      // No statement: a comment that says why.
      EXPECT_THAT(rig.Statements(), IsEmpty()) << c.Name;
    }
    EXPECT_EQ(rig.Engine.WrnScript().Texts().size(), c.Warnings) << c.Name;
  }
}

// ---- Conversions

TEST(ConversionPassesTest, CreatesChangesAndDropsConversions) {
  TEngineRig rig(TDatabaseType::dbPostgreSQL);
  rig.Master.SetDialect(TDatabaseType::dbPostgreSQL);
  rig.Target.SetDialect(TDatabaseType::dbPostgreSQL);
  // All conversions share schema, source encoding and function, so a pair with the same name can
  // differ only in the target encoding and in the exclusion mark.
  auto conversion = [](TObjs& m, const char* name, const char* to, bool excluded = false) {
    auto c = std::make_unique<TCnvData>(&m);
    c->SetObjName(name);
    c->SetSchema("public");
    c->ForSource = "LATIN1";
    c->ToDest = to;
    c->ConvFunc = "conv_fn";
    c->CompExclude = excluded;
    m.AddObj(std::move(c));
  };
  // The callbacks capture the helper by reference, which holds because the comparison runs before
  // this function ends.
  rig.Master.Fill = [&](TObjs& m) {
    // c_new is missing from the target, c_chg converts to UTF8 here and to SQL_ASCII there, and
    // c_skip would be created if it were not excluded.
    conversion(m, "c_new", "UTF8");
    conversion(m, "c_chg", "UTF8");
    conversion(m, "c_skip", "UTF8", true);
  };
  rig.Target.Fill = [&](TObjs& m) {
    conversion(m, "c_chg", "SQL_ASCII");
    // c_old is unknown to the master and must go; c_kept is unknown to it as well, but its mark on
    // the target's side protects it from the drop.
    conversion(m, "c_old", "UTF8");
    conversion(m, "c_kept", "UTF8", true);
  };
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_TRUE(rig.Errors.empty());
  // A changed conversion is dropped and created anew, in that order because both carry the name
  // c_chg. New conversions come before the changed ones and drops at the end. The function was
  // given as conv_fn and is written with the schema, public.conv_fn. ElementsAre also proves that
  // c_skip and c_kept appear nowhere.
  EXPECT_THAT(
      rig.Statements(),
      ElementsAre(HasSubstr("CREATE CONVERSION public.c_new FOR 'LATIN1' TO 'UTF8' FROM public.conv_fn"),
                  "DROP CONVERSION public.c_chg",
                  HasSubstr("CREATE CONVERSION public.c_chg FOR 'LATIN1' TO 'UTF8'"),
                  "DROP CONVERSION public.c_old"));
}

}  // namespace
}  // namespace qln::test
