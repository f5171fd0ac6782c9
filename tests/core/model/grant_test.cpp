// Grants: their GRANT and REVOKE texts per dialect, their key, and how the
// model merges a grant given again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/kind_builders.h"
#include "core/model/model_builder.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using enum TDbObject;
using enum TGrantPrivilege;
using ::testing::ElementsAre;

// The full set that some dialects shorten to ALL and others spell out. The order here has no
// effect on the text: the expected lists run DELETE, INSERT, SELECT, UPDATE, REFERENCES.
const TGrantPrivilegeSet kFive = {gntSelect, gntInsert, gntUpdate, gntDelete, gntReferences};

// One grant with the texts expected for it in one dialect. Fields that a row leaves out of its
// designated initializer keep the defaults of TGrantFields, so a row names just what matters to
// its case.
struct TGrantTextCase {
  const char* What;
  TDatabaseType Db;
  TGrantFields Fields;
  const char* Grant;
  const char* Revoke;  // nil: not checked (no REVOKE names a grant kept only as text)
};

// GoogleTest finds this overload through the namespace of the argument, so it must stay beside the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const TGrantTextCase& c, std::ostream* os) {
  *os << c.What;
}

class GrantTextTest : public ::testing::TestWithParam<TGrantTextCase> {};

TEST_P(GrantTextTest, WritesTheDialectsGrantAndRevoke) {
  const TGrantTextCase& c = GetParam();
  TModelBuilder m(c.Db);
  // The grant is made for the model but not added to it, so no merge can change its privileges and
  // the text depends on the row's fields and the dialect alone.
  auto g = MakeGrant(m.Objs(), c.Fields);
  EXPECT_EQ(g->Def(), c.Grant);
  if (c.Revoke != nullptr) {
    EXPECT_EQ(g->DropDef(), c.Revoke);
  }
}

// A REVOKE is not simply its GRANT with FROM in place of TO. Columns are left out, so UPDATE (A,
// B) is revoked as UPDATE. MSSQL adds CASCADE when the grant option was given. ASE grants ROLE R
// but revokes plain R, and InterBase grants ALL on a view but revokes the five by name. A Body
// replaces the built text, and GRANT is put before it only if it is not there already. What also
// becomes the test's name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Dialects, GrantTextTest,
    ::testing::Values(
        TGrantTextCase{"MSSQLFiveOnATableAreAll",
                       dbMSSQL,
                       {.Privileges = kFive, .Object = "T", .User = "U"},
                       "GRANT ALL ON T TO U",
                       "REVOKE ALL ON T FROM U"},
        TGrantTextCase{"ASEWritesTheFive",
                       dbSybaseASE,
                       {.Privileges = kFive, .Object = "T", .User = "U"},
                       "GRANT DELETE, INSERT, SELECT, UPDATE, REFERENCES ON T TO U",
                       "REVOKE DELETE, INSERT, SELECT, UPDATE, REFERENCES ON T FROM U"},
        TGrantTextCase{"MSSQLSomeOnAView",
                       dbMSSQL,
                       {.Privileges = {gntSelect, gntUpdate}, .On = dboView, .Object = "V", .User = "U"},
                       "GRANT SELECT, UPDATE ON V TO U",
                       "REVOKE SELECT, UPDATE ON V FROM U"},
        TGrantTextCase{"ColumnsAfterTheWord",
                       dbInterBase,
                       {.Privileges = {gntUpdate}, .Object = "T", .User = "U", .Columns = {"A", "B"}},
                       "GRANT UPDATE (A, B) ON T TO U",
                       "REVOKE UPDATE ON T FROM U"},
        TGrantTextCase{
            "FirebirdExecuteToATrigger",
            dbInterBase,
            {.Privileges = {gntExecute}, .On = dboProcedure, .Object = "P", .To = dboTrigger, .User = "TR"},
            "GRANT EXECUTE ON PROCEDURE P TO TRIGGER TR",
            "REVOKE EXECUTE ON PROCEDURE P FROM TRIGGER TR"},
        TGrantTextCase{"FirebirdToAViewAndAProcedure",
                       dbInterBase,
                       {.Privileges = {gntSelect}, .Object = "T", .To = dboView, .User = "V"},
                       "GRANT SELECT ON T TO VIEW V",
                       "REVOKE SELECT ON T FROM VIEW V"},
        TGrantTextCase{"FirebirdAllFiveOnAView",
                       dbInterBase,
                       {.Privileges = kFive, .On = dboView, .Object = "V", .To = dboProcedure, .User = "P"},
                       "GRANT ALL ON V TO PROCEDURE P",
                       "REVOKE DELETE, INSERT, SELECT, UPDATE, REFERENCES ON V FROM PROCEDURE P"},
        TGrantTextCase{"MSSQLExecute",
                       dbMSSQL,
                       {.Privileges = {gntExecute}, .On = dboProcedure, .Object = "P", .User = "U"},
                       "GRANT EXECUTE ON P TO U",
                       "REVOKE EXECUTE ON P FROM U"},
        // The plain REVOKE takes the option with the privilege; revoking only
        // the option would leave the privilege granted.
        TGrantTextCase{"FirebirdOptionGoesWithThePrivilege",
                       dbInterBase,
                       {.Privileges = {gntSelect}, .Object = "T", .User = "U", .Option = 1},
                       "GRANT SELECT ON T TO U WITH GRANT OPTION",
                       "REVOKE SELECT ON T FROM U"},
        TGrantTextCase{"PostgreSQLOptionGoesWithThePrivilege",
                       dbPostgreSQL,
                       {.Privileges = {gntSelect}, .Object = "t", .User = "u", .Option = 1},
                       "GRANT SELECT ON t TO u WITH GRANT OPTION",
                       "REVOKE SELECT ON t FROM u"},
        TGrantTextCase{"MSSQLOptionGoesWithThePrivilege",
                       dbMSSQL,
                       {.Privileges = {gntSelect}, .Object = "T", .User = "U", .Option = 1},
                       "GRANT SELECT ON T TO U WITH GRANT OPTION",
                       "REVOKE SELECT ON T FROM U CASCADE"},
        TGrantTextCase{"FirebirdRoleMembership",
                       dbInterBase,
                       {.On = dboRole, .Object = "R", .User = "U", .Option = 1},
                       "GRANT R TO U WITH ADMIN OPTION",
                       "REVOKE R FROM U"},
        TGrantTextCase{"ASERoleMembership",
                       dbSybaseASE,
                       {.On = dboRole, .Object = "R", .User = "U"},
                       "GRANT ROLE R TO U",
                       "REVOKE R FROM U"},
        TGrantTextCase{"MSSQLStatementPrivileges",
                       dbMSSQL,
                       {.Privileges = {gntCreateView, gntCreateTable}, .On = dboUnknown, .User = "U"},
                       "GRANT CREATE TABLE, CREATE VIEW TO U",
                       "REVOKE CREATE TABLE, CREATE VIEW FROM U"},
        TGrantTextCase{"MSSQLConnect",
                       dbMSSQL,
                       {.Privileges = {gntConnect}, .On = dboUnknown, .Object = "X", .User = "U"},
                       "GRANT CONNECT TO X AS U",
                       nullptr},
        TGrantTextCase{"MSSQLGrantAll",
                       dbMSSQL,
                       {.Privileges = {gntAll}, .On = dboProcedure, .Object = "P", .User = "U"},
                       "GRANT ALL ON P TO U",
                       "REVOKE ALL ON P FROM U"},
        TGrantTextCase{"OracleObjectPrivilegesUnquoted",
                       dbOracle,
                       {.Privileges = {gntSelect, gntInsert}, .Object = "T", .User = "U"},
                       "GRANT INSERT, SELECT ON T TO U",
                       "REVOKE INSERT, SELECT ON T FROM U"},
        TGrantTextCase{"OracleRole",
                       dbOracle,
                       {.On = dboRole, .Object = "R", .User = "U"},
                       "GRANT R TO U",
                       "REVOKE R FROM U"},
        // Only an Oracle GRANT names the system privileges; its REVOKE names them too.
        TGrantTextCase{"OracleSystemPrivileges",
                       dbOracle,
                       {.Privileges = {gntCreateTable, gntCreateSession, gntUnlimitedTableSpace},
                        .On = dboUnknown,
                        .User = "U"},
                       "GRANT CREATE SESSION, CREATE TABLE, UNLIMITED TABLESPACE TO U",
                       "REVOKE CREATE SESSION, CREATE TABLE, UNLIMITED TABLESPACE FROM U"},
        TGrantTextCase{
            "OracleBody", dbOracle, {.On = dboUnknown, .Body = "DBA TO U"}, "GRANT DBA TO U", nullptr},
        TGrantTextCase{"FirebirdBodyAsRead",
                       dbInterBase,
                       {.On = dboUnknown, .User = "U", .Body = "GRANT X TO U"},
                       "GRANT X TO U",
                       nullptr}),
    [](const auto& info) { return std::string(info.param.What); });

TEST(GrantText, NamesQuotedInDialectThreeAndTheKeyAsInDialectOne) {
  TModelBuilder m(dbInterBase);
  // Dialect 3 allows quoted names, which "Order Line" and "Unit Price" need because of their
  // spaces. It is set before the grant is added, so that the grant is filed under this dialect.
  m.Objs().IBServerOptions().SQLDialect = 3;
  TGntData& g = AddGrant(
      m.Objs(), {.Privileges = {gntSelect}, .Object = "Order Line", .User = "U", .Columns = {"Unit Price"}});
  EXPECT_EQ(g.Def(), "GRANT SELECT (\"Unit Price\") ON \"Order Line\" TO U");
  // The key leaves out the quotes that Def() writes, so one grant has the same key whichever
  // dialect the model is in.
  EXPECT_EQ(g.ObjKeyDef(), "GRANT SELECT (Unit Price) ON Order Line TO U");
  // The key was asked for just before, so this shows that writing it as in dialect 1 leaves the
  // model's own dialect at 3.
  EXPECT_EQ(m.Objs().IBServerOptions().SQLDialect, 3);
  // The lookup has to use the unquoted key. The text from Def() would not match in dialect 3.
  EXPECT_EQ(m.Objs().Gnt.Find("GRANT SELECT (Unit Price) ON Order Line TO U"), &g);
  // The column list brings its own leading space, so it can be appended directly to the privilege
  // word.
  EXPECT_EQ(g.FldsSeq(), " (\"Unit Price\")");
}

// Object is set in all three cases, but only the view counts as an object that privileges are
// given on. For a role the field holds the role's name, and for dboUnknown there is no object
// kind, so both give an empty name.
TEST(GrantText, ObjectNameOnlyForPrivilegesOnAnObject) {
  TModelBuilder m;
  EXPECT_EQ(MakeGrant(m.Objs(), {.On = dboView, .Object = "V"})->GrantObjectName(), "V");
  EXPECT_EQ(MakeGrant(m.Objs(), {.On = dboRole, .Object = "V"})->GrantObjectName(), "");
  EXPECT_EQ(MakeGrant(m.Objs(), {.On = dboUnknown, .Object = "V"})->GrantObjectName(), "");
}

// ---- The model merges a grant given again

TEST(GrantMerge, PrivilegesOfOneObjectGranteeAndOptionJoin) {
  TModelBuilder m;
  // The free AddGrant returns the grant as it stands in the model. The reference is kept to show
  // later that the merge changes this very object and does not replace it.
  TGntData& insert = AddGrant(m.Objs(), {.Privileges = {gntInsert}, .Object = "T", .User = "U"});
  std::unique_ptr<TDbObj> select =
      MakeGrant(m.Objs(), {.Privileges = {gntSelect}, .Object = "T", .User = "U"});
  // A null result means that the privileges went into a grant already present and the new object
  // was not taken. The caller still owns it then, so code that goes on to use the grant must look
  // at the result and not at its own pointer.
  EXPECT_EQ(m.Objs().AddGrant(select), nullptr);
  EXPECT_NE(select, nullptr);  // merged: still the caller's
  EXPECT_EQ(insert.Privilege, (TGrantPrivilegeSet{gntInsert, gntSelect}));
  EXPECT_EQ(m.Objs().Gnt.Count(), 1);
  // The merge changed the grant's text from INSERT to INSERT, SELECT, and with it the key. The
  // grants are sorted again before the lookup so that the grant is found under its new key.
  m.Objs().SortGrants();
  EXPECT_EQ(m.Objs().Gnt.Find("GRANT INSERT, SELECT ON T TO U"), &insert);
}

// Both sides hold the same privilege, so their columns can be united. A is already there and is
// not repeated, and B goes behind it: {A} with {B, A} gives {A, B}.
TEST(GrantMerge, ColumnsOfEqualPrivilegesJoin) {
  TModelBuilder m;
  TGntData& a = AddGrant(m.Objs(), {.Privileges = {gntUpdate}, .Object = "T", .User = "U", .Columns = {"A"}});
  std::unique_ptr<TDbObj> b =
      MakeGrant(m.Objs(), {.Privileges = {gntUpdate}, .Object = "T", .User = "U", .Columns = {"B", "A"}});
  EXPECT_EQ(m.Objs().AddGrant(b), nullptr);
  EXPECT_THAT(a.Flds, ElementsAre("A", "B"));
  EXPECT_EQ(a.Def(), "GRANT UPDATE (A, B) ON T TO U");
}

// Privileges join only if the object and its kind, the grantee and its kind, and the grant option
// all agree. Each row breaks one of these or gives columns on one side only. Names alone are not
// enough: a procedure X and a user X are different grantees.
TEST(GrantMerge, DifferentGrantsStayApart) {
  struct Case {
    const char* What;
    TGrantFields Second;
  };
  // Most rows ask for SELECT while this one holds EXECUTE, so a wrong merge would show up as an
  // extra privilege in g as well as in the count.
  const TGrantFields first = {
      .Privileges = {gntExecute}, .On = dboProcedure, .Object = "P", .To = dboUser, .User = "X"};
  const Case cases[] = {
      {"to the procedure X, not the user X",
       {.Privileges = {gntSelect}, .On = dboProcedure, .Object = "P", .To = dboProcedure, .User = "X"}},
      {"on the table P, not the procedure P",
       {.Privileges = {gntSelect}, .On = dboTable, .Object = "P", .User = "X"}},
      {"with the grant option",
       {.Privileges = {gntSelect}, .On = dboProcedure, .Object = "P", .User = "X", .Option = 1}},
      {"columns on one side",
       {.Privileges = {gntExecute}, .On = dboProcedure, .Object = "P", .User = "X", .Columns = {"A"}}},
      {"another grantee", {.Privileges = {gntExecute}, .On = dboProcedure, .Object = "P", .User = "Y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Each row gets a model of its own, since a grant left from the row before would change the
    // count and could be merged with.
    TModelBuilder m;
    TGntData& g = AddGrant(m.Objs(), first);
    std::unique_ptr<TDbObj> second = MakeGrant(m.Objs(), c.Second);
    // A non-null result means the model kept the second grant as an entry of its own.
    EXPECT_NE(m.Objs().AddGrant(second), nullptr);
    EXPECT_EQ(m.Objs().Gnt.Count(), 2);
    // The first grant must also be left as it was: a grant that was added separately but had
    // leaked its privileges into g would pass the count.
    EXPECT_EQ(g.Privilege, TGrantPrivilegeSet{gntExecute});
  }
  // Two grants known only by their texts are two grants.
  TModelBuilder m;
  // Both grants have no object, no grantee and no privileges, so their structured fields are
  // equal. Only Body tells them apart, and a merge that ignored it would lose the second grant.
  AddGrant(m.Objs(), {.On = dboUnknown, .Body = "GRANT A TO U"});
  std::unique_ptr<TDbObj> other = MakeGrant(m.Objs(), {.On = dboUnknown, .Body = "GRANT B TO U"});
  EXPECT_NE(m.Objs().AddGrant(other), nullptr);
  EXPECT_EQ(m.Objs().Gnt.Count(), 2);
}

}  // namespace
}  // namespace qln::test
