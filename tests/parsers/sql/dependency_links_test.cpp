// The dependency links the SQL parser base records, on models built in code:
// names looked up by kind, columns traced through the select contexts, and the
// links Link_Depend adds once everything has been read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/model/key_builder.h"
#include "core/model/kind_builders.h"
#include "core/model/model_builder.h"
#include "parsers/sql/custom_sql_parser.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using enum TDbObject;
using enum TConstraintType;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Strings = std::vector<std::string>;

// A kind the model files in its own list, for the kinds whose classes these
// tests do not need (generators, rules).
class TTestKind : public TDbObj {
 public:
  TTestKind(TCustomObjs* objs, std::string_view name, TDbObject kind, TModelList list)
      : TDbObj(objs), list_(list) {
    ObjType = kind;
    SetObjName(name);
  }
  std::string_view ClassName() const override { return "TTestKind"; }
  TModelList HomeList() const override { return list_; }

 private:
  TModelList list_;
};

// A parser working on a model built in code, as after a script was read.
struct TParserRig {
  explicit TParserRig(TDatabaseType db = dbInterBase) : M(db), P(nullptr) {
    P.SetDatabaseType(db);
    P.Objs = &M.Objs();
  }
  TDbObj& Kind(std::string_view name, TDbObject kind, TModelList list) {
    return M.Add(std::make_unique<TTestKind>(&M.Objs(), name, kind, list));
  }
  TModelBuilder M;
  TCustomSQLParser P;
};

TEST(LinkDependTest, FindsTheNameAmongTheKindsAskedInAFixedOrder) {
  TParserRig r;
  r.M.Table("ITEMS", {"ID"});
  r.Kind("ITEMS", dboGenerator, TModelList::mlGnr);
  r.Kind("SEQ", dboGenerator, TModelList::mlGnr);
  r.Kind("ITEMS", dboRule, TModelList::mlRul);
  struct Case {
    std::string_view Name;
    TDbObjectKinds Kinds;
    TDbObject Linked;  // dboUnknown: nothing
  };
  const Case cases[] = {
      {"ITEMS", {dboGenerator, dboTable}, dboTable},  // tables come before generators
      {"ITEMS", {dboGenerator}, dboGenerator},
      {"ITEMS", {dboTable, dboRule}, dboRule},  // a rule replaces an earlier hit
      {"SEQ", {dboTable, dboView}, dboUnknown},
      {"NOTHING", TDbObjectKinds::All(), dboUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestProc& user = r.M.Procedure("P_" + std::to_string(&c - cases));
    r.P.LinkDepend(&user, c.Name, c.Kinds);
    if (c.Linked == dboUnknown) {
      EXPECT_THAT(UsedNames(user), IsEmpty());
    } else {
      ASSERT_EQ(user.UseOf().size(), 1u);
      EXPECT_EQ(user.UseOf()[0]->Obj->ObjType, c.Linked);
    }
  }
}

TEST(LinkDependTest, AnObjectNeverUsesItself) {
  // An MS SQL model folds case: the procedure is found under any spelling.
  for (TDatabaseType db : {dbInterBase, dbMSSQL}) {
    SCOPED_TRACE(ToString(db));
    TParserRig r(db);
    TTestProc& recursive = r.M.Procedure("FACT");
    r.P.LinkDepend(&recursive, "FACT", {dboProcedure});
    r.P.LinkDepend(&recursive, "fact", {dboProcedure});
    EXPECT_THAT(UsedNames(recursive), IsEmpty());
  }
}

TEST(LinkDependTest, InterBaseSystemObjectsAreNeverLookedUp) {
  for (TDatabaseType db : {dbInterBase, dbPostgreSQL}) {
    SCOPED_TRACE(ToString(db));
    TParserRig r(db);
    r.M.Table("RDB$RELATIONS");
    r.M.Table("rdb$database");
    TTestView& v = r.M.View("V");
    r.P.LinkDepend(&v, "RDB$RELATIONS", {dboTable});
    r.P.LinkDepend(&v, "rdb$database", {dboTable});
    if (db == dbInterBase) {
      EXPECT_THAT(UsedNames(v), IsEmpty());
    } else {
      EXPECT_THAT(UsedNames(v), ElementsAre("RDB$RELATIONS", "rdb$database"));
    }
  }
}

TEST(AddDependTest, AViewReadingATableColumnUsesTheColumnAndTheTablesDomains) {
  TParserRig r;
  r.M.Domain("DM_ID", TDBFieldType::iftInteger);
  r.M.Domain("DM_NAME", TDBFieldType::iftChar);
  TTblData& t = AddTable(r.M.Objs(), "T", {"ID", "NAME", "PLAIN"});
  t.FindFld("ID")->DomainName = "DM_ID";
  t.FindFld("NAME")->DomainName = "DM_NAME";
  t.FindFld("PLAIN")->DomainName = "DM_MISSING";  // the model has no such domain
  TTestView& v = r.M.View("V");
  r.P.AddDepend(&v, &t, "ID");
  r.P.AddDepend(&v, &t, "ID");  // recorded once
  EXPECT_THAT(UsedNames(v), ElementsAre("T.ID", "DM_ID", "DM_NAME"));

  // Only views take the domains: a procedure reading the column uses the column.
  TTestProc& p = r.M.Procedure("P");
  r.P.AddDepend(&p, &t, "ID");
  EXPECT_THAT(UsedNames(p), ElementsAre("T.ID"));
  r.P.AddDepend(&p, nullptr);
  r.P.AddDepend(nullptr, &t);
  EXPECT_THAT(UsedNames(p), ElementsAre("T.ID"));
}

// A query reading T1 (alias A) and T2, with a view and a selectable procedure
// in the model too.
struct TSelectRig : TParserRig {
  TSelectRig() {
    AddTable(M.Objs(), "T1", {"ID", "ONLY1"});
    AddTable(M.Objs(), "T2", {"ID", "ONLY2"});
    TTestView& view = M.View("V");
    view.AddField("VCOL");
    M.Procedure("SP").AddParam("OUT_COL");
    Kind("G", dboGenerator, TModelList::mlGnr);
    User = &M.Procedure("USER_PROC");
  }
  TTestProc* User;
};

TEST(LinkSelectFieldTest, ResolvesQualifiersThroughAliasesAndTableNames) {
  struct Case {
    std::string_view Table, Field;
    Strings Linked;
  };
  const Case cases[] = {
      {"A", "*", {"T1"}},
      {"", "*", {"T1", "T2"}},
      {"A", "ID", {"T1.ID"}},
      {"a", "ONLY1", {"T1.ONLY1"}},  // qualifiers ignore case
      {"T2", "ID", {"T2.ID"}},       // a source without alias by its name
      {"Z", "ID", {}},
      {"Z", "*", {}},
      {"", "ONLY2", {"T2.ONLY2"}},
      {"", "ID", {"T1.ID"}},  // the first source that has it
      {"", "NO_SUCH", {}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Table) + "." + std::string(c.Field));
    TSelectRig r;
    TCustomSQLParser::TSelectScope ctx = r.P.PushSelectContext();
    ctx->AddSource("T1", "A");
    ctx->AddSource("T2");
    ASSERT_TRUE(r.P.BeginSecondPass(*ctx));
    r.P.LinkSelectField(r.User, c.Table, c.Field);
    EXPECT_EQ(UsedNames(*r.User), c.Linked);
  }
}

TEST(LinkSelectFieldTest, AnUnqualifiedColumnBelongsToTheInnermostQueryThatHasIt) {
  TSelectRig r;
  TCustomSQLParser::TSelectScope outer = r.P.PushSelectContext();
  outer->AddSource("T1");
  outer->SecondPass = true;
  TCustomSQLParser::TSelectScope inner = r.P.PushSelectContext();
  inner->AddSource("V");
  inner->AddSource("T2");
  inner->AddSource("SP");
  ASSERT_TRUE(r.P.BeginSecondPass(*inner));
  r.P.LinkSelectField(r.User, "", "ID");       // in T1 and T2: the inner T2
  r.P.LinkSelectField(r.User, "", "ONLY1");    // the outer query's only
  r.P.LinkSelectField(r.User, "", "VCOL");     // a view's column
  r.P.LinkSelectField(r.User, "", "OUT_COL");  // a procedure's output
  r.P.LinkSelectField(r.User, "T1", "ONLY1");  // a qualifier of the outer query
  EXPECT_THAT(UsedNames(*r.User), ElementsAre("T2.ID", "T1.ONLY1", "V.VCOL", "SP"));
}

TEST(LinkSelectFieldTest, LinksNothingWhileSourcesAreCollected) {
  TSelectRig r;
  TCustomSQLParser::TSelectScope ctx = r.P.PushSelectContext();
  ctx->AddSource("T1");
  r.P.LinkSelectField(r.User, "", "ID");
  r.P.LinkSelectField(r.User, "", "*");
  r.P.LinkSelectField(r.User, "", "G");
  EXPECT_THAT(UsedNames(*r.User), IsEmpty());
}

TEST(LinkSelectFieldTest, OutsideAQueryABareNameIsAGeneratorUnlessItIsAVariable) {
  {
    TSelectRig r;
    r.P.LinkSelectField(r.User, "", "G");
    EXPECT_THAT(UsedNames(*r.User), ElementsAre("G"));
  }
  {
    TSelectRig r;
    r.P.LocalVariables = {"g"};
    r.P.LinkSelectField(r.User, "", "G");
    EXPECT_THAT(UsedNames(*r.User), IsEmpty());
  }
  {
    // A query without sources (SELECT G FROM nothing the model knows) alike.
    TSelectRig r;
    TCustomSQLParser::TSelectScope ctx = r.P.PushSelectContext();
    ASSERT_TRUE(r.P.BeginSecondPass(*ctx));
    r.P.LinkSelectField(r.User, "", "G");
    r.P.LinkSelectField(r.User, "", "T1");  // only generators are taken
    EXPECT_THAT(UsedNames(*r.User), ElementsAre("G"));
  }
}

TEST(LinkSelectFieldTest, NeedsAModel) {
  TCustomSQLParser p(nullptr);
  TCustomSQLParser::TSelectScope ctx = p.PushSelectContext();
  ctx->AddSource("T1");
  ASSERT_TRUE(p.BeginSecondPass(*ctx));
  p.LinkSelectField(nullptr, "", "ID");  // no model, no object: nothing happens
  p.LinkDepend(nullptr, "T1", TDbObjectKinds::All());
  p.Link_Depend();
}

// ORDERS keyed on ID by both a primary and a unique key; ITEMS referencing it.
TEST(LinkDependsTest, LinksKeysAndIndexesToWhatTheyName) {
  TParserRig r;
  TObjs& m = r.M.Objs();
  AddTable(m, "ORDERS", {"ID", "CODE"});
  AddTable(m, "ITEMS", {"ID", "ORDER_ID"});
  TCtrData& pk = AddConstraint(m, ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
  TCtrData& uq = AddConstraint(m, ctUnique, "UQ_ORDERS_ID", "ORDERS", {"ID"});
  TCtrData& uq_code = AddConstraint(m, ctUnique, "UQ_ORDERS_CODE", "ORDERS", {"CODE"});
  TCtrData& fk = AddForeignKey(m, "FK_ITEMS", "ITEMS", {"ORDER_ID"}, "ORDERS", {"ID"});
  TIdxData& ix = AddIndex(m, "IX_ITEMS", "ITEMS", {"ORDER_ID", "NO_SUCH"});
  r.P.Link_Depend();
  EXPECT_THAT(UsedNames(fk), UnorderedElementsAre("ITEMS", "ITEMS.ORDER_ID", "ORDERS", "ORDERS.ID",
                                                  "PK_ORDERS", "UQ_ORDERS_ID"));
  EXPECT_THAT(UsedNames(pk), ElementsAre("ORDERS", "ORDERS.ID"));
  EXPECT_THAT(UsedNames(uq), ElementsAre("ORDERS", "ORDERS.ID"));
  EXPECT_THAT(UsedNames(uq_code), ElementsAre("ORDERS", "ORDERS.CODE"));
  EXPECT_THAT(UsedNames(ix), ElementsAre("ITEMS", "ITEMS.ORDER_ID"));

  // Readers may run it after links of their own; nothing is made twice.
  const std::size_t links = fk.UseOf().size() + ix.UseOf().size();
  r.P.Link_Depend();
  EXPECT_EQ(fk.UseOf().size() + ix.UseOf().size(), links);
}

// A grant uses what it is on and whom it is given to, found by the kinds the
// grant names: a table and a procedure of one name are not mixed up, nor a
// role and a user.
TEST(LinkDependsTest, LinksGrantsToTheirObjectAndGrantee) {
  using enum TGrantPrivilege;
  using enum TUserType;
  TParserRig r;
  TObjs& m = r.M.Objs();
  AddTable(m, "T", {"ID"});
  r.M.Procedure("P");
  r.M.Procedure("T");
  r.M.View("V");
  r.M.Trigger("TR");
  AddRole(m, "R");
  AddRole(m, "U", usrUsr);
  AddRole(m, "X");  // a role, not the user X below
  TGntData& to_proc =
      AddGrant(m, {.Privileges = {gntSelect}, .Object = "T", .To = dboProcedure, .User = "P"});
  TGntData& exec = AddGrant(
      m, {.Privileges = {gntExecute}, .On = dboProcedure, .Object = "T", .To = dboTrigger, .User = "TR"});
  TGntData& on_view =
      AddGrant(m, {.Privileges = {gntSelect}, .On = dboView, .Object = "V", .To = dboView, .User = "V"});
  TGntData& member = AddGrant(m, {.On = dboRole, .Object = "R", .To = dboUser, .User = "U"});
  TGntData& nobody =
      AddGrant(m, {.Privileges = {gntSelect}, .Object = "NO_SUCH", .To = dboUser, .User = "X"});
  r.P.Link_Depend();
  EXPECT_THAT(UsedNames(to_proc), ElementsAre("T", "P"));
  ASSERT_EQ(to_proc.UseOf().size(), 2u);
  EXPECT_EQ(to_proc.UseOf()[0]->Obj->ObjType, dboTable);
  EXPECT_EQ(to_proc.UseOf()[1]->Obj->ObjType, dboProcedure);
  EXPECT_THAT(UsedNames(exec), ElementsAre("T", "TR"));
  EXPECT_EQ(exec.UseOf()[0]->Obj->ObjType, dboProcedure);
  EXPECT_THAT(UsedNames(on_view), ElementsAre("V"));  // one link: the view is both ends
  EXPECT_THAT(UsedNames(member), ElementsAre("R", "U"));
  EXPECT_THAT(UsedNames(nobody), IsEmpty());

  const std::size_t links = to_proc.UseOf().size() + member.UseOf().size();
  r.P.Link_Depend();
  EXPECT_EQ(to_proc.UseOf().size() + member.UseOf().size(), links);
}

TEST(LinkDependsTest, LinksADatabaseUserToItsLogin) {
  using enum TUserType;
  TParserRig r(dbMSSQL);
  TObjs& m = r.M.Objs();
  TRolData& login = AddRole(m, "L", usrLgn);
  AddRole(m, "M");  // a role of the login's name is no login
  TRolData& user = AddRole(m, "U", usrUsr, "L");
  TRolData& stray = AddRole(m, "V", usrUsr, "M");
  TRolData& own = AddRole(m, "W", usrUsr);
  r.P.Link_Depend();
  ASSERT_EQ(user.UseOf().size(), 1u);
  EXPECT_EQ(user.UseOf()[0]->Obj, &login);
  EXPECT_THAT(UsedNames(stray), IsEmpty());
  EXPECT_THAT(UsedNames(own), IsEmpty());
}

}  // namespace
}  // namespace qln::test
