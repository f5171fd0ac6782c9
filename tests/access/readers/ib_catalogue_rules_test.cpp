// The rules by which the InterBase/Firebird catalogue reader turns RDB$ values
// into model values.
#include "access/readers/ib_catalogue_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/table.h"
#include "core/model/trigger.h"

namespace qln {
namespace {

using enum TDBFieldType;

TEST(CleanDefaultSource, LeavesTheValueAlone) {
  struct Case {
    std::string Stored, Value;
  };
  const Case cases[] = {
      {"DEFAULT 0", "0"},
      {"default 'abc'", "'abc'"},
      {"= 5", "5"},
      {"DEFAULT /* x */ 0", "0"},
      {"  DEFAULT   'NOW'  ", "'NOW'"},
      {"DEFAULT\r\n  -1", "-1"},  // the word and the value on lines of their own
      {"DEFAULT '/* kept */'", "'/* kept */'"},
      {"DEFAULT 'it''s /* kept */'", "'it''s /* kept */'"},
      {"DEFAULT \"a /* b */\"", "\"a /* b */\""},
      {"DEFAULT 0 /* never closed", "0"},
      {"DEFAULT 'never closed /*", "'never closed /*"},
      {"DEFAULT -- a line comment stays\n 0", "-- a line comment stays\n 0"},
      {"DEFAULTS", "DEFAULTS"},
      {"NULL", "NULL"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanDefaultSource(c.Stored), c.Value) << c.Stored;
}

// When a scaled value turns into NUMERIC or DECIMAL, the plain type moves to NumericFieldType and
// FieldType takes the new one. A field that keeps its plain type leaves NumericFieldType at
// iftUnknown.
TEST(SetNumericPrecision, TheStorageIntegerBecomesNumericOrDecimal) {
  struct Case {
    std::string Name;
    TDBFieldType Plain;  // as the field type code gives it
    // In order: the field type code, the sub-type (1 for NUMERIC, 2 for DECIMAL), the precision
    // and the scale. The precision is nullopt where the catalogue has no such column, which
    // differs from a stored 0. The scale is stored negative: {8, 1, 5, -2} gives NUMERIC(5,2).
    TIbNumericValues Values;
    bool OdsGe10;
    TDBFieldType Type, Storage;
    // A stored precision of 20 on a BIGINT is cut to 18. With no stored precision the storage type
    // supplies it: 9 for INTEGER, 15 for DOUBLE PRECISION. The scale is the stored one with its
    // sign turned.
    int Precision, Scale;
  };
  const Case cases[] = {
      {"NUMERIC(5,2)", iftInteger, {8, 1, 5, -2}, true, iftNumeric, iftInteger, 5, 2},
      {"DECIMAL(5,2)", iftInteger, {8, 2, 5, -2}, true, iftDecimal, iftInteger, 5, 2},
      {"DECIMAL(18,4)", iftBigInt, {16, 2, 18, -4}, true, iftDecimal, iftBigInt, 18, 4},
      {"a stored precision above what the integer holds", iftBigInt, {16, 1, 20, -2}, true, iftNumeric, iftBigInt,
       18, 2},
      {"no precision column, sub-type 0", iftInteger, {8, 0, std::nullopt, -2}, true, iftNumeric, iftInteger, 9, 2},
      {"no precision column, sub-type 1", iftInteger, {8, 1, std::nullopt, -2}, true, iftInteger, iftUnknown, 9, 2},
      {"a computed scaled value", iftBigInt, {16, 0, 18, -2}, true, iftNumeric, iftBigInt, 18, 2},
      {"dialect 1 NUMERIC(15,2)", iftDoublePrecision, {27, 0, std::nullopt, -2}, false, iftNumeric,
       iftDoublePrecision, 15, 2},
      {"plain INTEGER", iftInteger, {8, 0, 0, 0}, true, iftInteger, iftUnknown, 0, 0},
      {"plain SMALLINT, no precision column", iftSmallInt, {7, 0, std::nullopt, 0}, true, iftSmallInt, iftUnknown,
       0, 0},
      {"FLOAT", iftFloat, {10, 0, 0, 0}, true, iftFloat, iftUnknown, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TFldData fld(nullptr);
    fld.FldType = c.Values.FieldType;
    // The plain type has to be in place before the call, since it is what ends up as the storage
    // type.
    fld.FieldType = c.Plain;
    SetNumericPrecision(fld, c.Values, c.OdsGe10);
    EXPECT_EQ(fld.FieldType, c.Type);
    EXPECT_EQ(fld.NumericFieldType, c.Storage);
    EXPECT_EQ(fld.Precision, c.Precision);
    EXPECT_EQ(fld.Scale, c.Scale);
  }
}

// Codes 1 to 6 pair up by event, odd for BEFORE and even for AFTER: 3 is BEFORE UPDATE and 4 is
// AFTER UPDATE. Codes for several events leave the timing unknown and the event set empty, so code
// that needs them must go back to the number.
TEST(IbTriggerType, SingleEventsDatabaseEventsAndTheRest) {
  using enum TBefAftType;
  using enum TInsUpdDelType;
  struct Case {
    int Code;
    TBefAftType Timing;
    TInsUpdDelSet Events;
    // A database trigger has no table, so its owner becomes "DATABASE" and Event holds the event's
    // name. For table triggers the owner stays and Event is empty.
    std::string Owner, Event;
  };
  const Case cases[] = {
      {1, baBefore, {iudInsert}, "T", ""},
      {2, baAfter, {iudInsert}, "T", ""},
      {3, baBefore, {iudUpdate}, "T", ""},
      {4, baAfter, {iudUpdate}, "T", ""},
      {5, baBefore, {iudDelete}, "T", ""},
      {6, baAfter, {iudDelete}, "T", ""},
      {17, baUnknown, {}, "T", ""},  // BEFORE INSERT OR UPDATE: the code alone carries it
      {114, baUnknown, {}, "T", ""},
      {8192, baUnknown, {}, "DATABASE", "CONNECT"},
      {8193, baUnknown, {}, "DATABASE", "DISCONNECT"},
      {8194, baUnknown, {}, "DATABASE", "TRANSACTION START"},
      {8195, baUnknown, {}, "DATABASE", "TRANSACTION COMMIT"},
      {8196, baUnknown, {}, "DATABASE", "TRANSACTION ROLLBACK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    TTrgData trg(nullptr);
    // The name is set first so that a row shows whether the call kept it or replaced it with
    // "DATABASE".
    trg.SetOwnName("T");
    ApplyIbTriggerType(trg, c.Code);
    EXPECT_EQ(trg.BefAft, c.Timing);
    EXPECT_EQ(trg.InsUpdDel, c.Events);
    EXPECT_EQ(trg.OwnName(), c.Owner);
    EXPECT_EQ(trg.EventType, c.Event);
    EXPECT_FALSE(IsIbDdlTriggerType(c.Code));
  }
  // BEFORE CREATE TABLE; AFTER CREATE PROCEDURE OR DROP TABLE; AFTER ANY DDL
  // STATEMENT, whose code needs all 64 bits.
  for (std::int64_t code : {std::int64_t{16386}, std::int64_t{16409}, std::int64_t{9223372036854767615}})
    EXPECT_TRUE(IsIbDdlTriggerType(code)) << code;
}

// A USING INDEX clause is kept only when it says something the server would not do by itself:
// another index name, or a descending index. An RDB$ index name is the server's own and never
// gives a clause, even when descending.
TEST(IbConstraintRules, ServerNamesAndUsingIndex) {
  struct Case {
    std::string Name, Index;
    // 1 marks a descending index, 0 an ascending one.
    int IndexType;
    // A name goes to just one of ObjName and SysName: INTEG_12 is the server's and lands in
    // SysName, leaving ObjName empty.
    std::string ObjName, SysName, UsingIndex;
    bool Desc;
  };
  const Case cases[] = {
      {"PK_T", "PK_T", 0, "PK_T", "", "", false},        // the index the server would make anyway
      {"PK_T", "PK_T", 1, "PK_T", "", "PK_T", true},     // ... but descending
      {"PK_T", "IX_T", 0, "PK_T", "", "IX_T", false},    // another name
      {"PK_T", "RDB$PRIMARY3", 1, "PK_T", "", "", false},  // named by the server: never
      {"INTEG_12", "RDB$PRIMARY3", 0, "", "INTEG_12", "", false},
      {"INTEG_12", "IX_T", 0, "", "INTEG_12", "IX_T", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name + " " + c.Index + " " + std::to_string(c.IndexType));
    TCtrData key(nullptr);
    key.SetctType(TConstraintType::ctPKey);
    // The name must be applied before the index, because the index name is compared with the one
    // the key already holds. PK_T on index PK_T gives no clause, PK_T on IX_T does.
    ApplyIbConstraintName(key, c.Name);
    ApplyIbUsingIndex(key, c.Index, c.IndexType);
    EXPECT_EQ(key.ObjName(), c.ObjName);
    EXPECT_EQ(key.SysName, c.SysName);
    EXPECT_EQ(key.UsingIndex, c.UsingIndex);
    EXPECT_EQ(key.UsingDescIndex, c.Desc);
  }
  // Trailing blanks, as a fixed-length CHAR column pads them, must not stop a match.
  EXPECT_EQ(IbReferentialAction("CASCADE    "), TUDAction::udaCascade);
  EXPECT_EQ(IbReferentialAction("SET DEFAULT"), TUDAction::udaDefault);
  EXPECT_EQ(IbReferentialAction("SET NULL"), TUDAction::udaNull);
  EXPECT_EQ(IbReferentialAction("RESTRICT"), TUDAction::udaNoAction);
  EXPECT_EQ(IbReferentialAction("NO ACTION"), TUDAction::udaNoAction);
  // An empty rule counts as no action, the same as RESTRICT.
  EXPECT_EQ(IbReferentialAction(""), TUDAction::udaNoAction);
}

TEST(IbStoredTexts, BodiesChecksAndViews) {
  // Line breaks at both ends go, inner ones become CR LF, and the indentation stays.
  EXPECT_EQ(StoredSourceText("\nbegin\n  x = 1;\nend\n\n"), "begin\r\n  x = 1;\r\nend");
  // Only the word CHECK is taken off, in either case; the parentheses belong to the result.
  EXPECT_EQ(DomainCheckText("CHECK (VALUE > 0)"), "(VALUE > 0)");
  EXPECT_EQ(DomainCheckText("  check(value in (1, 2))"), "(value in (1, 2))");
  EXPECT_EQ(DomainCheckText(""), "");
  EXPECT_EQ(CheckConstraintText(" CHECK (A > 0 AND\nB > 0) "), "(A > 0 AND\r\nB > 0)");
  // A text ending in "with check" is completed to the full clause. The next case, already
  // complete, must not get a second OPTION.
  EXPECT_EQ(ViewBody("select A from T\nwhere A > 0 with check"), "select A from T\r\nwhere A > 0 WITH CHECK OPTION");
  EXPECT_EQ(ViewBody("select A from T where A > 0 WITH CHECK OPTION"), "select A from T where A > 0 WITH CHECK OPTION");
  EXPECT_EQ(ViewBody("select A from T"), "select A from T");

  struct Case {
    // The type arrives either as a number or as words, and both spellings must give the same
    // table. "GLOBAL TEMPORARY" alone is temporary with the commit action left unknown.
    std::string Type;
    bool Temporary;
    TTblOnCommit OnCommit;
  };
  const Case cases[] = {{"0", false, TTblOnCommit::tocUnknown},
                        {"4", true, TTblOnCommit::tocPreserve},
                        {"5", true, TTblOnCommit::tocDelete},
                        {"GLOBAL TEMPORARY", true, TTblOnCommit::tocUnknown},
                        {"GLOBAL TEMPORARY DELETE ", true, TTblOnCommit::tocDelete},
                        {"GLOBAL TEMPORARY PRESERVE", true, TTblOnCommit::tocPreserve}};
  for (const Case& c : cases) {
    TTblData table(nullptr);
    ApplyRelationType(table, c.Type);
    EXPECT_EQ(table.GlobalTemporary, c.Temporary) << c.Type;
    EXPECT_EQ(table.TblOnCommit, c.OnCommit) << c.Type;
  }
}

TEST(IbGrantCodes, ObjectTypesAndPrivileges) {
  using enum TDbObject;
  EXPECT_EQ(IbObjectTypeToDbObject(0), dboTable);
  EXPECT_EQ(IbObjectTypeToDbObject(5), dboProcedure);
  EXPECT_EQ(IbObjectTypeToDbObject(8), dboUser);
  EXPECT_EQ(IbObjectTypeToDbObject(13), dboRole);
  EXPECT_EQ(IbObjectTypeToDbObject(15), dboFunction);
  // Codes without a mapping, negative ones included, give dboUnknown.
  EXPECT_EQ(IbObjectTypeToDbObject(16), dboUnknown);
  EXPECT_EQ(IbObjectTypeToDbObject(-1), dboUnknown);

  using enum TGrantPrivilege;
  EXPECT_EQ(IbPrivilegeToSet("S"), TGrantPrivilegeSet{gntSelect});
  EXPECT_EQ(IbPrivilegeToSet("I"), TGrantPrivilegeSet{gntInsert});
  EXPECT_EQ(IbPrivilegeToSet("U"), TGrantPrivilegeSet{gntUpdate});
  EXPECT_EQ(IbPrivilegeToSet("D"), TGrantPrivilegeSet{gntDelete});
  EXPECT_EQ(IbPrivilegeToSet("R"), TGrantPrivilegeSet{gntReferences});
  // The privilege letter is matched with its padding blanks ignored.
  EXPECT_EQ(IbPrivilegeToSet("X     "), TGrantPrivilegeSet{gntExecute});
  EXPECT_TRUE(IbPrivilegeToSet("M").Empty());  // a role membership
  // Letters that stand for no object privilege here, and an empty text, give an empty set.
  EXPECT_TRUE(IbPrivilegeToSet("G").Empty());
  EXPECT_TRUE(IbPrivilegeToSet("").Empty());
}

}  // namespace
}  // namespace qln
