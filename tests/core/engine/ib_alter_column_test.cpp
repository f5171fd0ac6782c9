/*
 * Checks how a changed column is carried to an InterBase or Firebird target, mostly by running
 * whole comparisons and reading the script. A TColumnRun holds the version, the options and a
 * setup for each side; In copies these into a rig, fills both models and compares, and ScriptOf
 * cuts off the script header. The expected lists follow the version and the
 * AllowDataTypeConversion option: an ALTER, a write to the system tables, or a comment where the
 * change is not made. One test calls IBAlterColumn directly after a run, and the last one calls
 * CompareFieldTypes without an engine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/alter_column.h"
#include "core/engine/scripted_extract.h"
#include "core/model/column_setups.h"
#include "core/model/field.h"
#include "core/model/model_builder.h"
#include "core/model/table.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDBFieldType;
using enum TIBSQLServerVersionType;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;

// The domains both models have: D10 VARCHAR(10), D20 VARCHAR(20), DINT INTEGER,
// DSMALL SMALLINT.
void AddDomains(TObjs& model) {
  // Sets both lengths, since a VARCHAR domain is described by its characters and by its stored
  // length; the integer domains take 0 for both.
  auto add = [&model](const char* name, TDBFieldType type, int length) {
    auto d = MakeDomain(&model, name, type);
    d->fData->CharLength = length;
    d->fData->FieldLength = length;
    model.AddObj(std::move(d));
  };
  add("D10", iftVarchar, 10);
  add("D20", iftVarchar, 20);
  add("DINT", iftInteger, 0);
  add("DSMALL", iftSmallInt, 0);
}

// One comparison of table T (column ID, then the column under test) on an
// InterBase/Firebird target of the given server version.
struct TColumnRun {
  // Cases that name no version run on Firebird 2.5, which has ALTER statements for types and
  // defaults and still accepts writes to the system tables.
  TIBSQLServerVersionType Version = st_Firebird_25;
  bool Allowed = false;         // AllowDataTypeConversion
  bool CharsetCompare = false;  // FldCharsetCompare
  int TargetODS = 0;            // ODS major version of the target; 0 leaves it unknown
  std::string Table = "T";
  std::string Column = "C";
  TSetup Master = {};
  TSetup Target = {};
  std::function<void(TObjs&, TTblData&, TFldData&)> TargetExtra = {};  // more target objects
  // Runs last for both models, when T and the column are complete, so it can link other objects to
  // them. An empty function is skipped.
  std::function<void(TObjs&, TTblData&, TFldData&)> BothExtra = {};    // more objects of both sides

  // Runs the comparison in rig.
  void In(TEngineRig& rig) const {
    // Set on the engine before the comparison, where they decide the route a change takes.
    rig.Engine.IBServerOptions().SQLServerVersion = Version;
    rig.Engine.IBServerOptions().IBCompareOptions().AllowDataTypeConversion = Allowed;
    rig.Engine.IBServerOptions().IBCompareOptions().FldCharsetCompare = CharsetCompare;
    // The returned callback copies setup and target but keeps this as a pointer, so the run has to
    // live until the comparison ends. Temporary runs manage that, because the comparison takes
    // place before In returns.
    auto fill = [this](const TSetup& setup, bool target) {
      return [this, setup, target](TObjs& m) {
        if (target) {
          // The target as its reader would describe it.
          m.IBServerOptions().SQLServerVersion = Version;
          if (TargetODS != 0) m.IBServerOptions().IBDatabaseOptions().ODSMajorVersion = TargetODS;
        }
        AddDomains(m);
        TTblData& t = AddTable(m, Table, {"ID"});
        TFldData& c = AddColumn(t, Column);
        setup(c);
        if (target && TargetExtra) TargetExtra(m, t, c);
        if (BothExtra) BothExtra(m, t, c);
      };
    };
    rig.Master.Fill = fill(Master, false);
    rig.Target.Fill = fill(Target, true);
    rig.Engine.ExtractAndCompareDatabases();
  }

  // What the passes wrote after the script header, comments included; each
  // entry is a statement's lines joined by CRLF.
  Strings Script() const {
    // A fresh rig for each call, so no statement or option of an earlier run can show up.
    TEngineRig rig;
    In(rig);
    return ScriptOf(rig);
  }
  static Strings ScriptOf(const TEngineRig& rig) {
    Strings out;
    bool header = true;
    for (int i = 0; i < rig.Exec.StatementsCount(); ++i) {
      const TStatement* st = rig.Exec.GetStatement(i);
      if (header) {
        // Everything up to and including SET AUTODDL ON is header. If that line never came, the
        // result would be empty.
        header = !(st->Typ == TStatType::stSet && JoinLines(st->Text) == "SET AUTODDL ON");
        continue;
      }
      out.push_back(JoinLines(st->Text));
    }
    return out;
  }
};

// Ends an UPDATE of RDB$FIELDS: the inner SELECT finds the field source behind T.C, as the type of
// a column is kept in that row and not in RDB$RELATION_FIELDS. It fits the default table and
// column names only.
constexpr const char* kFieldSourceOfTC =
    "  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
    "  WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T')";

// ---- Type changes

struct TColumnCase {
  const char* what;
  TColumnRun run;
  Strings want;
};

// Compares the whole script, so an extra comment or statement fails a case as a missing one does.
// EXPECT lets the remaining cases run.
void CheckColumnScripts(const std::vector<TColumnCase>& cases) {
  for (const TColumnCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.run.Script(), c.want);
  }
}

TEST(IBAlterColumnTest, TypeChangesByServerVersionAndOption) {
  const std::string w = kFieldSourceOfTC;
  // A safe change (VARCHAR(10) to VARCHAR(20)) is an ALTER on Firebird 2.5, and on InterBase 5
  // such a change updates RDB$FIELDS. An unsafe one (VARCHAR(20) to VARCHAR(10)) goes through
  // RDB$FIELDS with Allowed; without it Firebird 2.5 writes a warning and InterBase 5 nothing.
  // DOUBLE PRECISION to TIMESTAMP takes the system tables even without the option. The array and
  // CHAR truncation cases end as a comment that quotes the ALTER not run.
  CheckColumnScripts({
      {"Firebird 2.5 widens a VARCHAR with ALTER",
       {.Master = Varchar(20), .Target = Varchar(10)},
       {"ALTER TABLE T ALTER COLUMN C TYPE VARCHAR(20)"}},
      {"INTEGER to BIGINT is safe",
       {.Master = Type(iftBigInt), .Target = Type(iftInteger)},
       {"ALTER TABLE T ALTER COLUMN C TYPE BIGINT"}},
      {"BIGINT to INTEGER without the option: a warning, no ALTER",
       {.Master = Type(iftInteger), .Target = Type(iftBigInt)},
       {"/* WARNING:\r\nCannot perform safe conversion of T.C datatype from BIGINT to INTEGER */"}},
      // Shrinking without the option: the type rule calls it unsafe, so the
      // warning of the type change is written (not the truncation comment).
      {"Firebird 2.5 shrinks a VARCHAR without the option: a warning",
       {.Master = Varchar(10), .Target = Varchar(20)},
       {"/* WARNING:\r\nCannot perform safe conversion of T.C datatype from VARCHAR(20) to VARCHAR(10) */"}},
      {"Firebird 2.5 shrinks a VARCHAR with the option through RDB$FIELDS",
       {.Allowed = true, .Master = Varchar(10), .Target = Varchar(20)},
       {"/* Alter Field: T.C: (VARCHAR(20) -> VARCHAR(10)) */",
        "UPDATE RDB$FIELDS SET\r\n RDB$FIELD_LENGTH=10, RDB$CHARACTER_LENGTH=10,\r\n RDB$FIELD_TYPE=37\r\n" +
            w}},
      {"InterBase 5 makes a safe change through RDB$FIELDS",
       {.Version = st_InterBase_5x, .Master = Type(iftBigInt), .Target = Type(iftInteger)},
       {"/* Alter Field: T.C: (INTEGER -> BIGINT) */",
        "UPDATE RDB$FIELDS SET\r\n RDB$FIELD_LENGTH=8, RDB$FIELD_TYPE=16\r\n" + w}},
      {"InterBase 5 makes an unsafe change only with the option",
       {.Version = st_InterBase_5x, .Master = Type(iftSmallInt), .Target = Type(iftInteger)},
       {}},
      {"InterBase 5 with the option",
       {.Version = st_InterBase_5x, .Allowed = true, .Master = Type(iftSmallInt), .Target = Type(iftInteger)},
       {"/* Alter Field: T.C: (INTEGER -> SMALLINT) */",
        "UPDATE RDB$FIELDS SET\r\n RDB$FIELD_LENGTH=2, RDB$FIELD_TYPE=7\r\n" + w}},
      {"DOUBLE PRECISION to TIMESTAMP always goes through the system tables",
       {.Master = Type(iftTimeStamp), .Target = Type(iftDoublePrecision)},
       {"/* Alter Field: T.C: (DOUBLE PRECISION -> TIMESTAMP) */",
        "UPDATE RDB$FIELDS\r\n SET RDB$FIELD_LENGTH=8,\r\n  RDB$FIELD_TYPE = 35\r\n"
        "  WHERE RDB$FIELD_NAME = (SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
        "  WHERE RDB$FIELD_NAME = 'C' AND RDB$RELATION_NAME = 'T')"}},
      {"a BLOB cannot be converted",
       {.Master = Varchar(10), .Target = Blob(1)},
       {"/* WARNING:\r\nCannot perform safe conversion of T.C datatype from BLOB SUB_TYPE 1 to VARCHAR(10) "
        "*/"}},
      // The server refuses ALTER COLUMN ... TYPE on an array column even
      // when the bounds stay.
      {"an array column's element type is not altered",
       {.Master = With(Type(iftBigInt),
                       [](TFldData& f) {
                         // The bounds are equal on both sides, so only the element type can cause
                         // the difference.
                         f.MutableArrayBounds() = {{1, 10}};
                       }),
        .Target = With(Type(iftInteger),
                       [](TFldData& f) {
                         f.MutableArrayBounds() = {{1, 10}};
                       })},
       {"/* Array conversion not supported:\r\nALTER TABLE T ALTER COLUMN C TYPE BIGINT [1:10] */"}},
      {"VARCHAR to a shorter CHAR is compatible by type but truncates",
       {.Master = Char(5), .Target = Varchar(10)},
       {"/* String-length truncation not supported:\r\nALTER TABLE T ALTER COLUMN C TYPE CHAR(5) */"}},
  });
}

TEST(IBAlterColumnTest, NumericThroughTheSystemTablesFollowsTheTargetsOnDiskStructure) {
  // Scale -2 stands for the two decimals of NUMERIC(15,2). The storage follows the target and not
  // the master's type alone: under ODS 11 it is a BIGINT with its precision of 15 recorded, and
  // both forms take 8 bytes.
  TColumnRun run{.Version = st_InterBase_5x,
                 .Allowed = true,
                 .TargetODS = 11,
                 .Master = Numeric(15, 2, iftBigInt),
                 .Target = Type(iftInteger)};
  Strings got = run.Script();
  // The first entry is the comment announcing the change and the update is the second; ASSERT
  // protects the index.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1],
            "UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=8, RDB$FIELD_TYPE=16,\r\n"
            "RDB$CHARACTER_LENGTH=0, RDB$FIELD_PRECISION=15, RDB$FIELD_SCALE=-2, RDB$FIELD_SUB_TYPE=1\r\n" +
                std::string(kFieldSourceOfTC));

  // ODS 9 stores it as a double and has no RDB$FIELD_PRECISION column to name.
  run.TargetODS = 9;
  got = run.Script();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1],
            "UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=8, RDB$FIELD_TYPE=27,\r\n"
            "RDB$CHARACTER_LENGTH=0, RDB$FIELD_SCALE=-2, RDB$FIELD_SUB_TYPE=1\r\n" +
                std::string(kFieldSourceOfTC));
}

TEST(IBAlterColumnTest, ArrayBoundsChangeUpdatesTheDimension) {
  auto bounds = [](int upper) {
    // Builds a setup for a one-dimensional INTEGER array from 1 to upper, so 10 and 20 differ in
    // the upper bound alone.
    return [upper](TFldData& f) {
      f.FieldType = iftInteger;
      f.MutableArrayBounds() = {{1, upper}};
    };
  };
  Strings got = TColumnRun{.Allowed = true, .Master = bounds(20), .Target = bounds(10)}.Script();
  ASSERT_FALSE(got.empty());
  // RDB$DIMENSION counts from 0, so the single dimension is number 0.
  EXPECT_EQ(got.back(),
            "update rdb$field_dimensions set rdb$lower_bound = 1, rdb$upper_bound = 20\r\n"
            "where rdb$field_name = (select rdb$field_source from rdb$relation_fields\r\n"
            "where rdb$relation_name = 'T' and rdb$field_name = 'C')\r\n"
            "and rdb$dimension = 0");
  int dimension_updates = 0;
  // The prefix test yields 0 or 1, so the sum counts the updates: one dimension must give one, not
  // a repeat.
  for (const std::string& s : got) dimension_updates += s.starts_with("update rdb$field_dimensions");
  EXPECT_EQ(dimension_updates, 1);
}

TEST(IBAlterColumnTest, CharOfLengthZeroAndOneTakeTheLengthBranch) {
  // Both read "C CHAR", so the pass finds no difference; the alterer, given
  // the pair, takes the length branch: no type change, the length differs.
  auto alter = [](TIBSQLServerVersionType version) {
    TEngineRig rig;
    // The full run serves to fill both models, from which the columns are taken below.
    TColumnRun{.Version = version, .Master = Char(1), .Target = Char(0)}.In(rig);
    // Marks the end of what the run wrote, so that only the output of the direct call is
    // collected.
    const int before = rig.Exec.StatementsCount();
    auto& mt = static_cast<TTblData&>(*rig.MasterModel().GetTable("T"));
    auto& tt = static_cast<TTblData&>(*rig.TargetModel().GetTable("T"));
    // Starts false so that the check below proves IBAlterColumn set it; it does so even on
    // Firebird 2.5, where the only output is a comment.
    bool changed = false;
    IBAlterColumn(rig.Engine, mt, *mt.FindFld("C"), changed, *tt.FindFld("C"));
    EXPECT_TRUE(changed);
    Strings out;
    for (int i = before; i < rig.Exec.StatementsCount(); ++i)
      out.push_back(JoinLines(rig.Exec.GetStatement(i)->Text));
    return out;
  };
  EXPECT_THAT(alter(st_Firebird_25), ElementsAre("/* Alter Field (Length): from 0 to 1... */"));
  // InterBase 5 gets the lengths written as well, both as 1; Firebird 2.5 is left at the comment.
  EXPECT_THAT(alter(st_InterBase_5x),
              ElementsAre("/* Alter Field (Length): from 0 to 1... */",
                          "UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=1, RDB$CHARACTER_LENGTH=1\r\n"
                          "  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
                          "  WHERE RDB$RELATION_NAME='T' AND  RDB$FIELD_NAME='C')"));
}

// ---- Nullability and defaults by server version

TEST(IBAlterColumnTest, NullabilityByServerVersion) {
  const char* kNullFlag = "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = ";
  const char* kWhere = " WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'";
  auto integer = Type(iftInteger);
  // On InterBase 5 and Firebird 2.5 the flag is written to RDB$RELATION_FIELDS, 1 for NOT NULL and
  // NULL for nullable; Firebird 3 has SET and DROP NOT NULL. The script of each change ends with
  // an empty entry, which the lists have to include.
  CheckColumnScripts({
      {"Firebird 2.5: made NOT NULL",
       {.Master = With(integer, NotNull()), .Target = integer},
       {"/* Alter Field (Null / Not Null)... */", std::string(kNullFlag) + "1" + kWhere, ""}},
      {"Firebird 2.5: made nullable",
       {.Master = integer, .Target = With(integer, NotNull())},
       {"/* Alter Field (Null / Not Null)... */", std::string(kNullFlag) + "NULL" + kWhere, ""}},
      {"InterBase 5: made NOT NULL",
       {.Version = st_InterBase_5x, .Master = With(integer, NotNull()), .Target = integer},
       {"/* Alter Field (Null / Not Null)... */", std::string(kNullFlag) + "1" + kWhere, ""}},
      {"Firebird 3: made NOT NULL",
       {.Version = st_Firebird_30, .Master = With(integer, NotNull()), .Target = integer},
       {"/* Alter Field (Null / Not Null)... */", "ALTER TABLE T ALTER COLUMN C SET NOT NULL", ""}},
      {"Firebird 3: made nullable",
       {.Version = st_Firebird_30, .Master = integer, .Target = With(integer, NotNull())},
       {"/* Alter Field (Null / Not Null)... */", "ALTER TABLE T ALTER COLUMN C DROP NOT NULL", ""}},
  });
}

// Before Firebird 3 the NOT NULL flag is written without a look at the rows: a
// NULL left there stays, and fails a restore later. The user is told.
TEST(IBAlterColumnTest, NotNullThroughTheSystemTablesWarnsToCheckForNulls) {
  const std::string check =
      "NOT NULL set in the system tables without checking the rows: make sure /T(C)/ holds no NULLs before the "
      "script runs";
  auto integer = Type(iftInteger);
  for (TIBSQLServerVersionType version : {st_InterBase_5x, st_Firebird_25, st_Firebird_30}) {
    SCOPED_TRACE(ToString(version));
    TEngineRig rig;
    TColumnRun{.Version = version, .Master = With(integer, NotNull()), .Target = integer}.In(rig);
    const auto w = rig.Engine.WrnScript().Texts();
    // Expected once on the two versions that write the flag directly. Firebird 3 uses SET NOT
    // NULL, where the server checks the rows itself, so the advice would be pointless.
    EXPECT_EQ(std::count(w.begin(), w.end(), check), version == st_Firebird_30 ? 0 : 1);
    // Made nullable: nothing to check.
    TEngineRig back;
    TColumnRun{.Version = version, .Master = integer, .Target = With(integer, NotNull())}.In(back);
    EXPECT_EQ(std::ranges::count(back.Engine.WrnScript().Texts(), check), 0);
  }
}

TEST(IBAlterColumnTest, DefaultByServerVersion) {
  auto integer = Type(iftInteger);
  // The cases from Firebird 2.1 on expect plain SET DEFAULT or DROP DEFAULT. Firebird 1.5 borrows
  // from a domain: CREATE DOMAIN QXTXXX makes the server compile the default, both the source and
  // the compiled value are copied into the row of T.C, and the domain can go once nothing more is
  // read from it. The last update clears the default kept with the column's own field source. The
  // helper domain needs a known type, so the unknown NONE_SUCH leaves just a comment.
  CheckColumnScripts({
      {"Firebird 2.1: set",
       {.Version = st_Firebird_21, .Master = With(integer, Default("5")), .Target = integer},
       {"ALTER TABLE T ALTER COLUMN C SET DEFAULT 5"}},
      {"Firebird 2.1: removed",
       {.Version = st_Firebird_21, .Master = integer, .Target = With(integer, Default("5"))},
       {"ALTER TABLE T ALTER COLUMN C DROP DEFAULT"}},
      {"Firebird 2.5: changed",
       {.Master = With(integer, Default("7")), .Target = With(integer, Default("5"))},
       {"ALTER TABLE T ALTER COLUMN C SET DEFAULT 7"}},
      {"Firebird 3: the same statement, not the system tables",
       {.Version = st_Firebird_30, .Master = With(integer, Default("'x'")), .Target = integer},
       {"ALTER TABLE T ALTER COLUMN C SET DEFAULT 'x'"}},
      {"Firebird 1.5: through a temporary domain",
       {.Version = st_FireBird_15, .Master = With(integer, Default("5")), .Target = integer},
       {"CREATE DOMAIN QXTXXX INTEGER DEFAULT 5",
        "UPDATE RDB$RELATION_FIELDS SET RDB$DEFAULT_SOURCE=\r\n"
        "(SELECT RDB$DEFAULT_SOURCE FROM RDB$FIELDS where RDB$FIELD_NAME='QXTXXX'),\r\n"
        "RDB$DEFAULT_VALUE=\r\n"
        "(SELECT RDB$DEFAULT_VALUE FROM RDB$FIELDS where RDB$FIELD_NAME='QXTXXX')\r\n"
        "WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'",
        "DROP DOMAIN QXTXXX",
        "UPDATE RDB$FIELDS SET RDB$DEFAULT_VALUE = NULL,\r\n"
        "RDB$DEFAULT_SOURCE = '' WHERE RDB$FIELD_NAME =\r\n"
        "(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
        "WHERE RDB$FIELD_NAME = 'C' AND RDB$RELATION_NAME = 'T')"}},
      {"Firebird 1.5: a domain the model lacks gives no temporary domain",
       {.Version = st_FireBird_15,
        .Master = With(Domain("NONE_SUCH"), Default("5")),
        .Target = Domain("NONE_SUCH")},
       {"/* DEFAULT difference not changed: domain NONE_SUCH unknown */"}},
  });
}

// ---- Domains

TEST(IBAlterColumnTest, DomainChanges) {
  // By the lengths AddDomains files, D10 to D20 widens and the reverse narrows. Taking a domain
  // away on InterBase 5 needs a plain field source: the helper column QXTTEMP gets one of type
  // VARCHAR(20) from the server, C is pointed at it, and only then is the helper dropped. QXTTEMP
  // is added without NOT NULL, which follows as a change of its own.
  CheckColumnScripts({
      {"domain swap with ALTER",
       {.Master = Domain("D20"), .Target = Domain("D10")},
       {"ALTER TABLE T ALTER COLUMN C TYPE D20"}},
      {"domain swap through the system tables with the option",
       {.Allowed = true, .Master = Domain("D20"), .Target = Domain("D10")},
       {"UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_SOURCE='D20' WHERE RDB$FIELD_NAME='C' AND "
        "RDB$RELATION_NAME='T'"}},
      {"Firebird 3 swaps with ALTER even with the option",
       {.Version = st_Firebird_30, .Allowed = true, .Master = Domain("D20"), .Target = Domain("D10")},
       {"ALTER TABLE T ALTER COLUMN C TYPE D20"}},
      // ALTER would fail on the server: a comment, on Firebird 3 with the
      // option too (it has no system-table route).
      {"domain swap to a narrower type",
       {.Master = Domain("DSMALL"), .Target = Domain("DINT")},
       {"/* DataType conversion not supported: \r\nALTER TABLE T ALTER COLUMN C TYPE DSMALL */"}},
      {"Firebird 3 domain swap to a narrower type with the option",
       {.Version = st_Firebird_30, .Allowed = true, .Master = Domain("D10"), .Target = Domain("D20")},
       {"/* DataType conversion not supported: \r\nALTER TABLE T ALTER COLUMN C TYPE D10 */"}},
      {"a compatible domain added",
       {.Master = Domain("D20"), .Target = Varchar(10)},
       {"ALTER TABLE T ALTER COLUMN C TYPE D20"}},
      {"a narrower domain added",
       {.Master = Domain("D10"), .Target = Varchar(20)},
       {"/* DataType conversion not supported: \r\nALTER TABLE T ALTER COLUMN C TYPE D10 */"}},
      {"InterBase 5 adds a domain through the system tables",
       {.Version = st_InterBase_5x, .Master = Domain("D20"), .Target = Varchar(10)},
       {"Update rdb$Relation_Fields set Rdb$Field_Source = 'D20'\r\n"
        "WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'"}},
      {"InterBase 5 removes a domain through a temporary column",
       {.Version = st_InterBase_5x, .Master = With(Varchar(20), NotNull()), .Target = Domain("D10")},
       {"Alter Table T ADD QXTTEMP VARCHAR(20)",
        "Update Rdb$Relation_Fields Set Rdb$Field_Source=\r\n"
        "(Select R.Rdb$Field_Source from Rdb$Relation_Fields R\r\n"
        "where R.Rdb$Relation_Name = 'T' and R.Rdb$Field_Name='QXTTEMP')\r\n"
        "WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'",
        "Alter Table T DROP QXTTEMP", "/* Alter Field (Null / Not Null)... */",
        "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'",
        ""}},
  });
}

// ---- Character sets, collations, blobs

TEST(IBAlterColumnTest, CharsetCollationAndBlobAttributes) {
  auto charset = [](const char* cs) { return With(Varchar(10), [cs](TFldData& f) { f.CharSet = cs; }); };
  auto collate = [](const char* co) {
    // The character set is the same on both sides, so the collation is the one difference.
    return With(Varchar(10), [co](TFldData& f) {
      f.CharSet = "WIN1252";
      f.Collation = co;
    });
  };
  // A collation id is unique only within its character set, so the lookup of PXW_INTL also names
  // WIN1252. The character set belongs to the field source in RDB$FIELDS, while the collation is
  // written to the column's row in RDB$RELATION_FIELDS.
  CheckColumnScripts({
      {"character set given",
       {.CharsetCompare = true, .Master = charset("UTF8"), .Target = charset("WIN1252")},
       {"UPDATE RDB$FIELDS SET RDB$Character_Set_ID =\r\n"
        "(Select C.Rdb$Character_Set_ID from Rdb$Character_Sets C\r\n"
        "where C.Rdb$Character_Set_Name='UTF8')\r\n" +
        std::string(kFieldSourceOfTC)}},
      {"collation replaced",
       {.CharsetCompare = true, .Master = collate("PXW_INTL"), .Target = collate("WIN1252")},
       {"UPDATE RDB$RELATION_FIELDS SET RDB$Collation_ID =\r\n"
        "(Select C.Rdb$Collation_ID from Rdb$Collations C\r\n"
        "where C.Rdb$Collation_Name='PXW_INTL'\r\n"
        " and C.Rdb$Character_Set_ID = (select Rdb$Character_Set_ID from Rdb$character_Sets where "
        "Rdb$character_set_name = 'WIN1252'))\r\n"
        "  WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'"}},
      // The type texts differ too: the ALTER route refuses blobs, then the
      // system tables take the sub-type and the segment size.
      {"blob sub-type and segment size",
       {.Master = Blob(1, 100), .Target = Blob(0, 80)},
       {"/* BLOB-datatype conversion not supported:\r\nALTER TABLE T ALTER COLUMN C TYPE BLOB SUB_TYPE 1 "
        "SEGMENT "
        "SIZE 100 */",
        "UPDATE RDB$FIELDS SET RDB$FIELD_SUB_TYPE = 1\r\n" + std::string(kFieldSourceOfTC),
        "UPDATE RDB$FIELDS SET RDB$SEGMENT_LENGTH = 100\r\n" + std::string(kFieldSourceOfTC)}},
  });
}

// ---- Firebird 3 never writes to a system table

struct TChange {
  const char* what;
  TSetup master, target;
  // Passed on as FldCharsetCompare; the character set and collation changes turn it on.
  bool charset_compare = false;
};

TEST(IBAlterColumnTest, Firebird3WritesNoSystemTable) {
  auto cs = [](const char* name) { return With(Varchar(10), [name](TFldData& f) { f.CharSet = name; }); };
  auto co = [](const char* name) {
    return With(Varchar(10), [name](TFldData& f) {
      f.CharSet = "WIN1252";
      f.Collation = name;
    });
  };
  auto array = [](int upper) {
    return [upper](TFldData& f) {
      f.FieldType = iftInteger;
      f.MutableArrayBounds() = {{1, upper}};
    };
  };
  // Covers type, array, domain, character set, blob, null, default and computed changes. Many of
  // these have a system-table route on older versions, so Firebird 3 has to come up with an ALTER
  // or a comment in its place.
  const TChange changes[] = {
      {"widen", Varchar(20), Varchar(10)},
      {"shrink", Varchar(10), Varchar(20)},
      {"narrow integer", Type(iftInteger), Type(iftBigInt)},
      {"integer to smallint", Type(iftSmallInt), Type(iftInteger)},
      {"double to timestamp", Type(iftTimeStamp), Type(iftDoublePrecision)},
      {"numeric", Numeric(15, 2, iftBigInt), Numeric(9, 2, iftInteger)},
      {"array bounds", array(20), array(10)},
      {"array added", array(20), Type(iftInteger)},
      {"domain swap", Domain("D20"), Domain("D10")},
      {"domain added", Domain("D20"), Varchar(10)},
      {"narrower domain added", Domain("D10"), Varchar(20)},
      {"domain removed", Type(iftTimeStamp), Domain("D10")},
      {"domain removed, type widened", Varchar(30), Domain("D10")},
      {"character set", cs("UTF8"), cs("WIN1252"), true},
      {"character set cleared", Varchar(10), cs("UTF8"), true},
      {"collation", co("PXW_INTL"), co("WIN1252"), true},
      {"collation cleared", Varchar(10), co("PXW_INTL"), true},
      {"blob sub-type", Blob(1), Blob(0)},
      {"blob segment size", Blob(0, 100), Blob(0, 80)},
      {"not null", With(Type(iftInteger), NotNull()), Type(iftInteger)},
      {"nullable", Type(iftInteger), With(Type(iftInteger), NotNull())},
      {"default set", With(Type(iftInteger), Default("1")), Type(iftInteger)},
      {"default dropped", Type(iftInteger), With(Type(iftInteger), Default("1"))},
      {"computed", Computed("(ID * 2)"), Computed("(ID * 3)")},
      {"everything at once", With(Type(iftSmallInt), With(NotNull(), Default("0"))), Type(iftBigInt)},
  };
  for (const TChange& change : changes) {
    // With the option, Firebird 2.5 sends a shrink or a domain swap to the system tables, so both
    // settings have to be tried to show that Firebird 3 takes that route in neither.
    for (bool allowed : {false, true}) {
      SCOPED_TRACE(std::string(change.what) + (allowed ? ", conversion allowed" : ""));
      TEngineRig rig;
      TColumnRun{.Version = st_Firebird_30,
                 .Allowed = allowed,
                 .CharsetCompare = change.charset_compare,
                 .Master = change.master,
                 .Target = change.target}
          .In(rig);
      const Strings script = TColumnRun::ScriptOf(rig);
      // Every change leaves a trace: a statement, or a comment saying why not.
      EXPECT_THAT(script, ::testing::Not(IsEmpty()));
      for (const std::string& st : TEngineRig::StatementsOf(rig.Exec)) {
        // Upper case first, because the system-table statements are written in mixed spellings,
        // such as update rdb$field_dimensions and Update rdb$Relation_Fields.
        EXPECT_EQ(AsciiUpper(st).find("RDB$"), std::string::npos) << st;
        // QXT begins the names of the helper domain and the helper column, QXTXXX and QXTTEMP.
        // They exist to have their data copied between system tables, so neither has a place here.
        EXPECT_EQ(AsciiUpper(st).find("QXT"), std::string::npos) << st;
      }
    }
  }
}

TEST(IBAlterColumnTest, Firebird3WritesACommentWhereItHasNoStatement) {
  TEngineRig rig;
  // Two steps refuse in turn: the ALTER route will not convert a blob, then the sub-type step has
  // no system table to write to. Each leaves its own comment and its own warning.
  TColumnRun{.Version = st_Firebird_30, .Master = Blob(1), .Target = Blob(0)}.In(rig);
  EXPECT_THAT(TColumnRun::ScriptOf(rig),
              ElementsAre("/* BLOB-datatype conversion not supported:\r\nALTER TABLE T ALTER COLUMN C TYPE "
                          "BLOB SUB_TYPE 1 */",
                          "/* Not changed: Firebird 3 refuses updates of system tables (blob SUB_TYPE):\r\n"
                          "SUB_TYPE 1 */"));
  EXPECT_THAT(rig.Engine.WrnScript().Texts(),
              ElementsAre("DataType conversion: BLOB -> BLOB SUB_TYPE 1 /T(C)/",
                          "DataType conversion not supported by Firebird 3: blob SUB_TYPE /T(C)/"));

  // Here the single comment quotes the ALTER that was not run; on Firebird 2.5 the same change is
  // an update of RDB$FIELDS.
  EXPECT_THAT(
      (TColumnRun{.Version = st_Firebird_30, .Master = Type(iftTimeStamp), .Target = Type(iftDoublePrecision)}
           .Script()),
      ElementsAre("/* Not changed: Firebird 3 refuses updates of system tables (data type):\r\n"
                  "ALTER TABLE T ALTER COLUMN C TYPE TIMESTAMP */"));
}

// Each warning line keeps the statement it concerns: the change itself, or
// the comment written in its place.
TEST(IBAlterColumnTest, EachWarningKeepsItsStatement) {
  auto warnings = [](const TColumnRun& run) {
    TEngineRig rig;
    run.In(rig);
    Strings out;
    // A line without a statement would print as a dash, so a lost link shows up in the compared
    // text instead of crashing the test.
    for (const TWarningLine& w : rig.Engine.WrnScript())
      out.push_back(w.Text + " | " + (w.Statement ? JoinLines(w.Statement.Get()->Text) : std::string("-")));
    return out;
  };
  auto integer = Type(iftInteger);
  EXPECT_THAT(
      warnings({.Master = Type(iftBigInt), .Target = integer}),
      ElementsAre(
          "DataType conversion: INTEGER -> BIGINT /T(C)/ | ALTER TABLE T ALTER COLUMN C TYPE BIGINT"));
  // Both warnings point to the same UPDATE, as one statement causes both.
  EXPECT_THAT(
      warnings({.Master = With(integer, NotNull()), .Target = integer}),
      ElementsAre("DataType conversion: Nullable difference /T(C)/ | UPDATE RDB$RELATION_FIELDS SET "
                  "RDB$NULL_FLAG = 1 WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'",
                  "NOT NULL set in the system tables without checking the rows: make sure /T(C)/ holds no "
                  "NULLs before the script runs | UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 WHERE "
                  "RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'"));
  // Where nothing is executed, the statement kept is the comment; the two warnings hold two
  // different ones.
  EXPECT_THAT(
      warnings({.Version = st_Firebird_30, .Master = Blob(1), .Target = Blob(0)}),
      ElementsAre("DataType conversion: BLOB -> BLOB SUB_TYPE 1 /T(C)/ | /* BLOB-datatype conversion not "
                  "supported:\r\nALTER TABLE T ALTER COLUMN C TYPE BLOB SUB_TYPE 1 */",
                  "DataType conversion not supported by Firebird 3: blob SUB_TYPE /T(C)/ | /* Not changed: "
                  "Firebird 3 refuses updates of system tables (blob SUB_TYPE):\r\nSUB_TYPE 1 */"));
}

// ---- Names with quotes

TEST(IBAlterColumnTest, NamesGoIntoSystemTableStatementsAsDoubledQuoteLiterals) {
  auto integer = Type(iftInteger);
  // The quote sits in the table name and in the column name. In the comment text it stays single
  // inside a double-quoted name, while in a string literal it is doubled: T'Q becomes 'T''Q'.
  TColumnRun run{.Version = st_InterBase_5x,
                 .Table = "T'Q",
                 .Column = "C'X",
                 .Master = With(Type(iftBigInt), NotNull()),
                 .Target = integer};
  EXPECT_THAT(run.Script(),
              ElementsAre("/* Alter Field: \"T'Q\".\"C'X\": (INTEGER -> BIGINT NOT NULL) */",
                          "UPDATE RDB$FIELDS SET\r\n RDB$FIELD_LENGTH=8, RDB$FIELD_TYPE=16\r\n"
                          "  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
                          "  WHERE RDB$FIELD_NAME='C''X' AND RDB$RELATION_NAME='T''Q')",
                          "/* Alter Field (Null / Not Null)... */",
                          "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 WHERE RDB$FIELD_NAME='C''X' AND "
                          "RDB$RELATION_NAME='T''Q'",
                          ""));

  // The temporary-domain default and the domain source take the same care.
  run.Version = st_FireBird_15;
  // The run is reused with the same names. The default is SQL text already, quotes included, and
  // only the master has it, which leads Firebird 1.5 to the helper domain.
  run.Master = With(Domain("D10"), Default("'it''s'"));
  run.Target = Domain("D10");
  for (const std::string& st : run.Script()) {
    // Statements that name no relation, such as CREATE DOMAIN, have no clause to check.
    if (st.find("RDB$RELATION_NAME") == std::string::npos) continue;
    EXPECT_NE(st.find("RDB$FIELD_NAME='C''X' AND RDB$RELATION_NAME='T''Q'"), std::string::npos) << st;
  }
}

// ---- What depends on the column

TEST(IBAlterColumnTest, DependantsAreTakenApartBeforeTheTypeChange) {
  TColumnRun run{.Master = Type(iftBigInt), .Target = Type(iftInteger)};
  // P hangs on the column and V on the whole table, so both kinds of link are tried. Both models
  // have the two objects, so they stand in the way of the change without being changed themselves.
  run.BothExtra = [](TObjs& m, TTblData& table, TFldData& column) {
    auto& proc = static_cast<TTestProc&>(*m.AddObj(std::make_unique<TTestProc>(&m, "P")));
    m.LinkDepend(&proc, &column);
    auto& view = static_cast<TTestView&>(*m.AddObj(std::make_unique<TTestView>(&m, "V")));
    view.Body = "SELECT C FROM T";
    m.LinkDepend(&view, &table);
  };
  // Both come back once the column is changed: the view from the master, the
  // procedure with its own body.
  EXPECT_THAT(run.Script(),
              ElementsAre("/* Empty P for drop T(C) */", "ALTER PROCEDURE P AS\r\n BEGIN EXIT; END",
                          "DROP VIEW V", "ALTER TABLE T ALTER COLUMN C TYPE BIGINT", "/* Create Views... */",
                          "/* Create view: V (ViwData.CreateDependDef) */",
                          "CREATE VIEW V\r\n AS \r\nSELECT C FROM T", "", "/* Alter Procedure... */",
                          "/* Alter (P) */", "ALTER PROCEDURE P AS\r\nBEGIN SUSPEND; END", ""));
}

// Firebird 3 changes a default in place: the computed column that reads the
// column stays. Firebird 2 takes it down first, and it is built again after
// the columns are altered.
TEST(IBAlterColumnTest, Firebird3ChangesADefaultWithItsDependantsInPlace) {
  auto run = [](TIBSQLServerVersionType version) {
    TEngineRig rig;
    rig.Engine.IBServerOptions().SQLServerVersion = version;
    auto fill = [](const char* def) {
      return [def](TObjs& m) {
        TTblData& t = AddTable(m, "T", {"ID"});
        AddColumn(t, "C").SetDefValue(def);
        // D is the same on both sides; the default of C (5 to 7) is the only change, so whatever
        // happens to D happens on its account.
        TFldData& doubled = AddColumn(t, "D", iftBigInt);
        doubled.Body = "(C * 2)";
        doubled.MutableSourceColumns() = {"C"};  // as the parser of the expression records it
      };
    };
    rig.Master.Fill = fill("7");
    rig.Target.Fill = fill("5");
    rig.Engine.ExtractAndCompareDatabases();
    return TColumnRun::ScriptOf(rig);
  };
  EXPECT_THAT(run(st_Firebird_30), ElementsAre("ALTER TABLE T ALTER COLUMN C SET DEFAULT 7"));
  EXPECT_THAT(run(st_Firebird_25),
              ElementsAre("/* Drop T(D) for drop T(C) */", "ALTER TABLE T DROP D",
                          "ALTER TABLE T ALTER COLUMN C SET DEFAULT 7", "ALTER TABLE T ADD D COMPUTED BY (C * 2)"));
}

TEST(IBAlterColumnTest, ComputedColumnIsDroppedAndAddedAgain) {
  // A computed column is replaced and not altered. When C becomes a stored NOT NULL column, the
  // order matters: it is added nullable, existing rows get 0, that fill is committed, and the NOT
  // NULL flag comes last, when the old rows hold no NULL any more.
  CheckColumnScripts({
      {"expression changed",
       {.Master = Computed("(ID * 2)"), .Target = Computed("(ID * 3)")},
       {"/* Alter Field (Computed)... */", "ALTER TABLE T DROP C", "ALTER TABLE T ADD C COMPUTED BY (ID * 2)",
        ""}},
      // A computed column has no stored type to alter; the new column is NOT
      // NULL, and the table may have rows.
      {"computed becomes stored",
       {.Master = With(Type(iftInteger), NotNull()), .Target = Computed("(ID * 3)")},
       {"/* Alter Field (Computed)... */", "ALTER TABLE T DROP C", "ALTER TABLE T ADD C INTEGER",
        "UPDATE T SET C = 0 WHERE C IS NULL", "COMMIT WORK;",
        "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'",
        ""}},
  });
}

// ---- The pass

TEST(AlterTableFieldsTest, UnchangedColumnsWriteNothingAndWarningsAreListed) {
  // The extra parentheses keep the commas of the braced list from being read as macro arguments.
  EXPECT_THAT((TColumnRun{.Master = Varchar(10), .Target = Varchar(10)}.Script()), IsEmpty());

  TEngineRig rig;
  TColumnRun{.Master = Type(iftBigInt), .Target = Type(iftInteger)}.In(rig);
  // INTEGER to BIGINT is a safe change and written as an ALTER, yet it is still listed as a
  // warning.
  EXPECT_THAT(rig.Engine.WrnScript().Texts(), ElementsAre("DataType conversion: INTEGER -> BIGINT /T(C)/"));
}

// Records the objects whose description statements are asked for.
class TDescriptionsExec : public TPlainSQLExec {
 public:
  TDescriptionsExec() : TPlainSQLExec(TDatabaseType::dbInterBase) {}
  TStatement* AddDescription(const TDbObj& dbObj) override {
    // The owner is the table, so column C of T is noted as T.C.
    Described.push_back(dbObj.FieldOwnerName() + "." + dbObj.ObjName());
    // The call goes on to the base class, so noting the request does not replace what the base
    // does with it.
    return TPlainSQLExec::AddDescription(dbObj);
  }
  Strings Described;
};

TEST(AlterTableFieldsTest, ChangedColumnDescriptionIsWrittenWhenDescriptionsAreCompared) {
  auto described = [](TCmpObjSetType compared) {
    TEngineRig rig;
    TDescriptionsExec exec;
    // Takes the place of the rig's own exec, so the column run writes to the recorder.
    rig.Engine.SetSQLExec(&exec);
    rig.Engine.SetCompareObjects(compared);
    // The columns agree in type, so the description is the only thing that can bring the pass to
    // act.
    TColumnRun{.Master = With(Type(iftInteger), [](TFldData& f) { f.Description = "new"; }),
               .Target = Type(iftInteger)}
        .In(rig);
    return exec.Described;
  };
  EXPECT_THAT(described(TCmpObjSetType::All()), ElementsAre("T.C"));
  TCmpObjSetType no_descriptions = TCmpObjSetType::All();
  // The same change with descriptions left out of the comparison must ask for nothing.
  no_descriptions.Exclude(TCmpObjType::coDescription);
  EXPECT_THAT(described(no_descriptions), IsEmpty());
}

// ---- Type compatibility

TEST(CompareFieldTypesTest, Rules) {
  TModelBuilder m;
  // With its length of 10 the domain is as good as VARCHAR(10): VARCHAR(5) is shorter and gives
  // -1. NONE_SUCH is not filed, and a domain that cannot be looked up gives 1, so it does not
  // block a change.
  m.Domain("D10", iftVarchar).fData->CharLength = 10;
  auto field = [&m](TSetup setup) -> TFldData& {
    // iftUnknown is a placeholder that the setup overwrites.
    TFldData& f = m.Field("F", iftUnknown);
    setup(f);
    return f;
  };
  struct TRule {
    const char* what;
    TSetup new_fld, old_fld;
    // 0 for the same type, 1 for a change the rules allow, -1 for one they call unsafe.
    int want;
  };
  const TRule rules[] = {
      {"same type", Type(iftInteger), Type(iftInteger), 0},
      {"longer VARCHAR", Varchar(20), Varchar(10), 1},
      {"shorter VARCHAR", Varchar(10), Varchar(20), -1},
      {"INTEGER to BIGINT", Type(iftBigInt), Type(iftInteger), 1},
      {"INTEGER to SMALLINT", Type(iftSmallInt), Type(iftInteger), -1},
      {"BIGINT to INTEGER", Type(iftInteger), Type(iftBigInt), -1},
      {"FLOAT to DOUBLE", Type(iftDoublePrecision), Type(iftFloat), 1},
      {"DOUBLE to anything", Type(iftBigInt), Type(iftDoublePrecision), -1},
      {"SMALLINT to INTEGER", Type(iftInteger), Type(iftSmallInt), 1},
      {"BLOB to VARCHAR", Varchar(10), Blob(1), -1},
      {"NUMERIC on BIGINT storage to INTEGER", Type(iftInteger), Numeric(15, 2, iftBigInt), -1},
      {"INTEGER to NUMERIC on INTEGER storage", Numeric(9, 2, iftInteger), Type(iftInteger), 1},
      {"domain counts as its type", Varchar(5), Domain("D10"), -1},
      {"unknown domain", Varchar(5), Domain("NONE_SUCH"), 1},
      {"array dimensions differ",
       With(Type(iftInteger),
            [](TFldData& f) {
              // One dimension against none: the element types are equal, but the array alone makes
              // the change unsafe.
              f.MutableArrayBounds() = {{1, 2}};
            }),
       Type(iftInteger), -1},
  };
  for (const TRule& r : rules) {
    SCOPED_TRACE(r.what);
    // The new column comes first; the other way round, widening would read as shrinking.
    EXPECT_EQ(CompareFieldTypes(field(r.new_fld), field(r.old_fld)), r.want);
  }
}

}  // namespace
}  // namespace qln::test
