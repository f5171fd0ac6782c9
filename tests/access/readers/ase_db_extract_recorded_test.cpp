// The Sybase ASE catalogue reader answered with recorded rows (no ASE server
// runs here): the statements it sends, what it makes of the rows, and how
// revokes, column grants, unknown actions and long check texts are handled.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "access/readers/ase_db_extract.h"
#include "access/readers/ase_recorded_catalogue.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/kinded_catalogue.h"
#include "access/readers/model_compare.h"
#include "access/readers/reader_test_support.h"
#include "access/readers/script_folder.h"
#include "access/recording_bridge.h"
#include "core/engine/quillon.h"
#include "core/model/bound_default.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/grant.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/role.h"
#include "core/model/rule.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/options/ase_options.h"
#include "rtl/text.h"

namespace qln {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Lines = std::vector<std::string>;
using test::I;
using test::Recorder;
using test::S;
using test::TASERecordedCatalogue;
using test::TCatalogueRow;
using test::With;
using enum TDBFieldType;

TCatalogueRow ASEColumn(int aId, const std::string& aName, const std::string& aType, int aLength = 4) {
  return {{"COLID", I(aId)}, {"COLUMN_NAME", S(aName)}, {"TYPE_NAME", S(aType)},
          {"NULLS", I(8)},   {"LENGTH", I(aLength)},    {"STATUS", I(8)}};
}

class ASEDBExtractRecordedTest : public ::testing::Test, protected test::TRecordedRead {
 protected:
  void SetUp() override { Wire(reader, TDatabaseType::dbSybaseASE); }
  void TearDown() override { Recorder() = test::TRecordingServer{}; }

  bool Read() {
    catalogue.Install();
    return reader.ExtractDatabase();
  }
  TObjs& Model() { return *holder.Metadata(); }
  static Lines SentOf(const std::string& kind, std::size_t aNth = 0) {
    const Lines sent = test::StatementsOf(TASERecordedCatalogue::KindOf, kind);
    return aNth < sent.size() ? SplitLines(sent[aNth]) : Lines{};
  }
  static std::size_t CountOf(const std::string& kind) {
    return test::StatementsOf(TASERecordedCatalogue::KindOf, kind).size();
  }
  // One table "t" (id 10) with the given column rows.
  void OneTable(const std::vector<TCatalogueRow>& aColumns) {
    catalogue.Rows["tables"] = {{{"ID", I(10)}, {"NAME", S("t")}, {"UNAME", S("dbo")}}};
    catalogue.Rows["columns:10"] = aColumns;
  }
  static std::vector<std::string> KeyNames(const TKeyColumns& aFlds) { return aFlds.Names(); }

  test::TTerminateGuard terminate_guard;
  TASEDBExtract reader;
  TASERecordedCatalogue catalogue;
};

// The select list of the index and key queries: sixteen key columns and their order.
Lines IndexSelectList() {
  Lines lines = {"select i.name idx_name, o.name tbl_name, i.status2, i.keys1,"};
  for (int n = 1; n <= 16; ++n)
    lines.push_back("c" + std::to_string(n) + " = index_col(o.name, i.indid, " + std::to_string(n) + "),");
  for (int n = 1; n <= 16; ++n)
    lines.push_back("o" + std::to_string(n) + " = index_colorder(o.name, i.indid, " + std::to_string(n) +
                    "),");
  lines.insert(lines.end(), {"i.indid, i.status", " from dbo.sysindexes i",
                             "join dbo.sysobjects o on o.id = i.id and (o.type = 'U ')"});
  return lines;
}
Lines Plus(Lines aLines, const Lines& aMore) {
  aLines.insert(aLines.end(), aMore.begin(), aMore.end());
  return aLines;
}

// ---- The texts sent

TEST_F(ASEDBExtractRecordedTest, TheQueriesAsSent) {
  OneTable({ASEColumn(1, "a", "int")});
  catalogue.Rows["views"] = {{{"ID", I(20)}, {"NAME", S("v")}}};
  ASSERT_TRUE(Read()) << FirstError();
  const std::vector<std::pair<std::string, Lines>> expected = {
      {"version", {"select @@version"}},
      {"helpdb", {"exec sp_helpdb 'shop'"}},
      {"database",
       {"select d.crdate, d.status, d.status2, d.status3", "from master.dbo.sysdatabases d",
        "where d.dbid = db_id()"}},
      {"rules",
       {"select o.id, o.name", "from dbo.sysobjects o", "left join sysconstraints c on c.constrid = o.id",
        "where o.type = 'R ' and c.constrid is null"}},
      {"defaults",
       {"select o.id, o.name", "from sysobjects o", "where (o.type = 'D')",
        "and o.id not in (select c.constrid from sysconstraints c)",
        "and o.name not like ('%' || Convert(varchar(20), o.id))"}},
      {"types",
       {"select u.name, t.name type_name,", "u.length, u.prec, u.scale, u.allownulls nullable",
        "from dbo.systypes u, dbo.systypes t",
        "where t.type = u.type and u.usertype > 100 and t.usertype < 100 and", "t.variable = u.variable and",
        "t.name not in ('sysname', 'intn', 'nvarchar', 'nchar')", "order by u.name"}},
      {"tables",
       {"Select o.id, o.name, u.name uname", "from dbo.sysobjects o, dbo.sysusers u",
        "where o.type = 'U ' and u.uid = o.uid", "order by o.name, u.name"}},
      // :ID goes as a parameter.
      {"columns",
       {"select c.colid, c.name COLUMN_NAME, t.name TYPE_NAME, Nulls = convert(int, (c.status & 8)),",
        "c.length, c.cdefault, def_text = cc.text,", "c.status, t.prec, t.scale,",
        "c.prec cprec, c.scale cscale", "from syscolumns c", "left join systypes t on t.usertype=c.usertype",
        "left join sysobjects d on d.id = c.cdefault", "left join syscomments cc on cc.id = d.id",
        "where c.id = ?", "order by c.colid"}},
      {"views", {"Select o.id, o.name", "from sysobjects o", "where o.type = 'V '", "order by o.name"}},
      {"comments",
       {"Select c.id, c.colid, c.text", "from syscomments c", "where c.id = 20", "order by c.colid"}},
      {"procedures",
       {"Select o.id, o.name, o.type", "from sysobjects o", "where o.type in ('P ','FN')",
        "order by o.name"}},
      {"triggers",
       {"select o.id, o.name TRG_NAME, u.name USR_NAME", "from dbo.sysobjects o, dbo.sysusers u",
        "where o.type = 'TR' and u.uid = o.uid", "order by o.name"}},
      {"indexes",
       Plus(IndexSelectList(), {"where i.indid > 0 and i.indid < 255 and ((i.status2 & 0x03) = 0)"})},
      {"primary keys", Plus(IndexSelectList(), {"where i.indid > 0 and i.indid < 255",
                                                "and (i.status2 & 0x2 = 0x02) and i.status & 2048 = 2048"})},
      {"uniques", Plus(IndexSelectList(), {"where i.indid > 0 and i.indid < 255",
                                           "and (i.status2 & 0x2 = 0x02) and i.status & 2048 = 0"})},
      {"checks",
       {"select o.id, cname = o.name, tname = t.name, cc.text", "from sysobjects o",
        "join sysconstraints c on c.constrid = o.id", "join sysobjects t on t.id = c.tableid",
        "join syscomments cc on cc.id = o.id",
        "where o.type = 'R ' and t.type = 'U ' and ((c.status & 0x80) <> 0)"}},
      {"roles",
       {"select u.name, r.id srid, u.suid, sr.password", "from sysusers u",
        "join sysroles r on r.lrid = u.uid", "join master.dbo.syssrvroles sr on sr.srid = r.id",
        "where sr.srid >= 32 and u.uid = u.gid", "union", "select r.name, lr.srid, lr.suid, r.password",
        "from master.dbo.sysloginroles lr", "join master.dbo.syssrvroles r on r.srid = lr.srid",
        "join master.dbo.syslogins l on l.suid = lr.suid", "join sysusers u on u.suid = lr.suid",
        "where lr.srid >= 32"}},
      {"logins",
       {"SELECT sl.name lname, su.name uname, sg.name gname",
        "FROM sysusers su, sysusers sg, master.dbo.syslogins sl", "WHERE su.uid  <= 16383 AND su.uid   > 1",
        "AND su.suid *= sl.suid AND su.gid  *= sg.uid"}},
      {"role grants",
       {"select lr.srid, lr.suid, r.name rname, l.name lname, u.name uname",
        "from master.dbo.sysloginroles lr", "join master.dbo.syssrvroles r on r.srid = lr.srid",
        "join master.dbo.syslogins l on l.suid = lr.suid", "join sysusers u on u.suid = lr.suid",
        "where lr.srid >= 32"}},
      {"group grants",
       {"select p.id, p.uid, u.gid, r.id srid, p.action, p.protecttype, p.columns, p.grantor,",
        "u.name uname, o.name oname, o.type otype, ug.name ugname", "from sysprotects p",
        "join sysusers u on u.uid = p.uid", "join sysroles r on r.lrid = u.uid and r.id >= 32",
        "left join sysobjects o on o.id = p.id", "left join sysusers ug on ug.uid = p.grantor",
        "where u.uid = u.gid"}},
      // The users' privileges also read the column list, to leave column grants out.
      {"user grants",
       {"select p.id, p.uid, u.suid, u.name uname, p.action, p.protecttype, p.columns,",
        "p.grantor, ug.name ugname, o.name oname, o.type otype", "from dbo.sysprotects p",
        "join dbo.sysusers u on u.uid = p.uid", "join master.dbo.syslogins sl on sl.suid = u.suid",
        "left join dbo.sysusers ug on ug.uid = p.grantor", "left join dbo.sysobjects o on o.id = p.id",
        "where u.uid > 1 and u.uid <= 16383"}},
      {"dependencies",
       {"select d.id, d.depid, o1.type, o2.type, o1.name o1name, o2.name o2name", "from sysdepends d",
        "join sysobjects o1 on o1.id = d.id and o1.type in('U ', 'V ','TR', 'P ')",
        "join sysobjects o2 on o2.id = d.depid and o2.type in('U ', 'V ','TR', 'P ')"}},
  };
  for (const auto& [kind, lines] : expected) EXPECT_THAT(SentOf(kind), ElementsAreArray(lines)) << kind;
  // The column query is made once and run per table with the table's id.
  EXPECT_EQ(CountOf("columns"), 1u);
  EXPECT_THAT(Recorder().params[std::find(Recorder().statements.begin(), Recorder().statements.end(),
                                          JoinLines(expected[7].second)) -
                                Recorder().statements.begin()],
              ElementsAre("10"));
}

TEST_F(ASEDBExtractRecordedTest, TheForeignKeyQueryNamesSixteenColumnPairs) {
  ASSERT_TRUE(Read()) << FirstError();
  Lines expected = {"select id = r.constrid, r.indexid, fkname = o1.name,",
                    "tblname = t1.name, reftblname = t2.name,"};
  for (int n = 1; n <= 16; ++n)
    expected.push_back("f" + std::to_string(n) + " = col_name(r.tableid, r.fokey" + std::to_string(n) + "),");
  for (int n = 1; n <= 16; ++n)
    expected.push_back("r" + std::to_string(n) + " = col_name(r.reftabid, r.refkey" + std::to_string(n) +
                       ")" + (n < 16 ? "," : ""));
  expected.insert(expected.end(), {"from sysreferences r", "join sysobjects o1 on o1.id = r.constrid",
                                   "join sysobjects t1 on t1.id = r.tableid and t1.type = 'U ' ",
                                   "join sysobjects t2 on t2.id = r.reftabid"});
  EXPECT_THAT(SentOf("foreign keys"), ElementsAreArray(expected));
}

// ---- The database facts

TEST_F(ASEDBExtractRecordedTest, DatabaseFacts) {
  catalogue.Rows["version"] = {{{"COLUMN1", S("Adaptive Server Enterprise/15.7")}}};
  catalogue.Rows["helpdb"] = {{{"NAME", S("shop")},
                               {"DB_SIZE", S("   20.0 MB ")},
                               {"OWNER", S("sa")},
                               {"CREATED", S("Jan 01, 2026")},
                               {"STATUS", S("select into/bulkcopy/pllsort")}}};
  ASSERT_TRUE(Read()) << FirstError();
  const TASEDatabaseOptions& database = Model().ASEServerOptions().ASEDatabaseOptions();
  EXPECT_EQ(database.ServerVersion, "Adaptive Server Enterprise/15.7");
  EXPECT_EQ(database.Db_Size, "20.0 MB");
  EXPECT_EQ(database.DbOwner, "sa");
  EXPECT_EQ(database.DbCreated, "Jan 01, 2026");
  EXPECT_EQ(database.DbOptions, "select into/bulkcopy/pllsort");
}

// The database's name goes to the help procedure as a string literal: a
// quote in it neither ends the statement nor lets the rest run as SQL.
TEST_F(ASEDBExtractRecordedTest, TheHelpProcedureGetsTheDatabaseNameAsALiteral) {
  conn.ConnectionOptions().DatabaseName = "my'db";
  ASSERT_TRUE(Read()) << FirstError();
  EXPECT_THAT(SentOf("helpdb"), ElementsAre("exec sp_helpdb 'my''db'"));
}

TEST_F(ASEDBExtractRecordedTest, EachStatusBitGivesItsDatabaseOption) {
  using enum TASEDBOption;
  struct Case {
    std::string Column;
    int Bit;
    TASEDBOption Option;
  };
  const Case cases[] = {
      {"STATUS", 4, asedboSelectIntoBulkCopyPllSort},
      {"STATUS", 8, asedboTruncLogOnChkpt},
      {"STATUS", 16, asedboNoChkptOnRecovery},
      {"STATUS", 512, asedboDdlInTran},
      {"STATUS", 1024, asedboReadOnly},
      {"STATUS", 2048, asedboDboUseOnly},
      {"STATUS", 4096, asedboSingleUser},
      {"STATUS", 8192, asedboAllowNullsByDefault},
      {"STATUS2", 1, asedboAbortTranOnLogFull},
      {"STATUS2", 2, asedboNoFreeSpaceAcctg},
      {"STATUS2", 4, asedboAutoIdentity},
      {"STATUS2", 8, asedboIdentityInNonUniqueIndex},
      {"STATUS2", 64, asedboUniqueAutoIdentityIndex},
      {"STATUS2", 2048, asedboDisableAliasAccess},
      {"STATUS3", 1024, asedboAsyncLogService},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Column + " " + std::to_string(c.Bit));
    // Bits of no option stand beside it and are passed over.
    TCatalogueRow row = {{"STATUS", I(1)}, {"STATUS2", I(16)}, {"STATUS3", I(1)}};
    row[c.Column] = I(c.Bit | row[c.Column].AsInteger());
    catalogue.Rows["database"] = {row};
    ASSERT_TRUE(Read()) << FirstError();
    EXPECT_EQ(Model().ASEServerOptions().ASEDatabaseOptions().ASEDBOptions, TASEDBOptions{c.Option});
  }
}

// ---- Columns and types

TEST_F(ASEDBExtractRecordedTest, ColumnTypesLengthsAndDefaults) {
  OneTable({ASEColumn(1, "nv", "nvarchar", 40), ASEColumn(2, "v", "varchar", 40),
            ASEColumn(3, "nm", "nvarchar", -1), ASEColumn(4, "nc", "nchar", -1),
            With(ASEColumn(5, "d", "decimal", 9), {{"CPREC", I(10)}, {"CSCALE", I(2)}}),
            With(ASEColumn(6, "id", "numeric", 5), {{"STATUS", I(128)}, {"NULLS", I(0)}}),
            With(ASEColumn(7, "x", "varchar", 10), {{"DEF_TEXT", S("\r\n DEFAULT 'x'")}}),
            With(ASEColumn(8, "z", "int"), {{"DEF_TEXT", S("getdate()")}}),
            ASEColumn(9, "u", "unsigned int")});
  ASSERT_TRUE(Read()) << FirstError();
  TTblData* t = Named<TTblData>(Model().Tbl, "t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->OwnUser(), "dbo");
  EXPECT_EQ(t->ObjID, 10);
  EXPECT_EQ(Field(t, "nv")->FieldType, iftNVarChar);
  EXPECT_EQ(Field(t, "nv")->CharLength, 20);
  EXPECT_EQ(Field(t, "v")->CharLength, 40);
  // -1 is halved like any other length.
  EXPECT_EQ(Field(t, "nm")->CharLength, 0);
  EXPECT_EQ(Field(t, "nc")->CharLength, 0);
  EXPECT_EQ(Field(t, "d")->Precision, 10);
  EXPECT_EQ(Field(t, "d")->Scale, 2);
  EXPECT_TRUE(Field(t, "d")->Nullable);
  EXPECT_TRUE(Field(t, "id")->Identity);
  EXPECT_FALSE(Field(t, "id")->Nullable);
  EXPECT_FALSE(Field(t, "d")->Identity);
  EXPECT_EQ(Field(t, "x")->FDefValue, "'x'");
  EXPECT_EQ(Field(t, "z")->FDefValue, "getdate()");
  // A name in no map and of no domain: no type, nothing reported.
  EXPECT_EQ(Field(t, "u")->FieldType, iftUnknown);
  EXPECT_EQ(Field(t, "nv")->OwnObj, t);
}

TEST_F(ASEDBExtractRecordedTest, AUserTypedColumnIsDomainTypedOnlyWhenTheDomainWasRead) {
  catalogue.Rows["types"] = {
      {{"NAME", S("Phone")}, {"TYPE_NAME", S("varchar")}, {"LENGTH", I(24)}, {"NULLABLE", I(1)}},
      {{"NAME", S("Money2")},
       {"TYPE_NAME", S("numeric")},
       {"LENGTH", I(9)},
       {"PREC", I(12)},
       {"SCALE", I(2)}}};
  OneTable({ASEColumn(1, "p", "Phone", 24)});
  // The masks do not keep a user type out: the columns need it.
  reader.SetExcludeObjsNames({"PHONE"});
  for (const bool domains : {true, false}) {
    SCOPED_TRACE(domains);
    TCmpObjSetType kinds = reader.ExtractObjects();
    if (domains)
      kinds.Include(TCmpObjType::coDomain);
    else
      kinds.Exclude(TCmpObjType::coDomain);
    reader.SetExtractObjects(kinds);
    ASSERT_TRUE(Read()) << FirstError();
    TFldData* p = Field(Named<TTblData>(Model().Tbl, "t"), "p");
    ASSERT_NE(p, nullptr);
    if (domains) {
      auto* phone = Named<TDmnData>(Model().Dmn, "Phone");
      ASSERT_NE(phone, nullptr);
      EXPECT_EQ(phone->SysDataType, "VARCHAR(24)");
      EXPECT_EQ(Named<TDmnData>(Model().Dmn, "Money2")->SysDataType, "NUMERIC(12,2)");
      EXPECT_EQ(p->FieldType, iftDomain);
      EXPECT_EQ(p->DomainName, phone->ObjName());
    } else {
      EXPECT_EQ(Model().Dmn.Count(), 0);
      EXPECT_EQ(p->FieldType, iftUnknown);
    }
  }
}

// ---- Indexes and keys

TEST_F(ASEDBExtractRecordedTest, IndexKeysSixteenColumnsAtMostDescendingAndCase) {
  TCatalogueRow wide = {{"IDX_NAME", S("ix_wide")}, {"TBL_NAME", S("t")}, {"INDID", I(2)}, {"STATUS", I(2)}};
  for (int n = 1; n <= 17; ++n) wide["C" + std::to_string(n)] = S("col" + std::to_string(n));
  wide["O2"] = S("DESC");
  wide["O1"] = S("ASC");
  // One descending column: the parse step must not make it ascending.
  catalogue.Rows["indexes"] = {wide,
                               {{"IDX_NAME", S("ix_one")},
                                {"TBL_NAME", S("t")},
                                {"INDID", I(4)},
                                {"C1", S("Code")},
                                {"O1", S("DESC")}}};
  catalogue.Rows["primary keys"] = {
      {{"IDX_NAME", S("pk_t")}, {"TBL_NAME", S("t")}, {"INDID", I(1)}, {"C1", S("Id")}}};
  catalogue.Rows["uniques"] = {
      {{"IDX_NAME", S("uq_t")}, {"TBL_NAME", S("t")}, {"INDID", I(3)}, {"C1", S("Code")}, {"O1", S("DESC")}}};
  catalogue.Rows["foreign keys"] = {{{"ID", I(30)},
                                     {"FKNAME", S("fk_t")},
                                     {"TBLNAME", S("t")},
                                     {"REFTBLNAME", S("p")},
                                     {"F1", S("ParentId")},
                                     {"R1", S("Id")},
                                     {"F2", S("Kind")},
                                     {"R2", S("Kind")}}};
  for (const bool case_sensitive : {false, true}) {
    SCOPED_TRACE(case_sensitive);
    Model().ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers = case_sensitive;
    ASSERT_TRUE(Read()) << FirstError();
    auto* ix = Named<TIdxData>(Model().Idx, "ix_wide");
    ASSERT_NE(ix, nullptr);
    EXPECT_EQ(ix->Flds.Count(), 16);
    EXPECT_TRUE(ix->Unique);
    EXPECT_FALSE(ix->Clustered);
    EXPECT_EQ(ix->Flds[0].Name, case_sensitive ? "col1" : "COL1");
    EXPECT_EQ(ix->Flds[0].Fld->IndexSortType, 0);
    EXPECT_EQ(ix->Flds[1].Fld->IndexSortType, 2);
    auto* one = Named<TIdxData>(Model().Idx, "ix_one");
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->Flds.Count(), 1);
    ASSERT_NE(one->Flds[0].Fld, nullptr);
    EXPECT_EQ(one->Flds[0].Fld->IndexSortType, 2);
    auto* pk = Named<TCtrData>(Model().Ctr, "pk_t");
    ASSERT_NE(pk, nullptr);
    EXPECT_EQ(pk->ctType(), TConstraintType::ctPKey);
    EXPECT_TRUE(pk->Clustered);
    EXPECT_THAT(KeyNames(pk->Flds), ElementsAre(case_sensitive ? "Id" : "ID"));
    auto* uq = Named<TCtrData>(Model().Ctr, "uq_t");
    ASSERT_NE(uq, nullptr);
    EXPECT_EQ(uq->ctType(), TConstraintType::ctUnique);
    EXPECT_FALSE(uq->Clustered);
    EXPECT_THAT(KeyNames(uq->Flds), ElementsAre(case_sensitive ? "Code" : "CODE"));
    EXPECT_EQ(uq->Flds[0].Fld->IndexSortType, 2);
    // A foreign key's columns as the server names them, no referential action.
    auto* fk = Named<TCtrData>(Model().Ctr, "fk_t");
    ASSERT_NE(fk, nullptr);
    EXPECT_EQ(fk->ObjID, 30);
    EXPECT_THAT(KeyNames(fk->Flds), ElementsAre("ParentId", "Kind"));
    EXPECT_THAT(KeyNames(fk->RefFlds), ElementsAre("Id", "Kind"));
    EXPECT_EQ(fk->OnDelete, TCtrData(&Model()).OnDelete);
    EXPECT_EQ(fk->OnUpdate, TCtrData(&Model()).OnUpdate);
  }
}

// ---- Roles, logins, users

TEST_F(ASEDBExtractRecordedTest, ALoginOfTwoUsersIsOfferedOncePerUser) {
  catalogue.Rows["roles"] = {{{"NAME", S("clerk_role")}, {"SRID", I(32)}}};
  catalogue.Rows["logins"] = {{{"LNAME", S("ann")}, {"UNAME", S("ann")}, {"GNAME", S("public")}},
                              {{"LNAME", S("ann")}, {"UNAME", S("ann2")}, {"GNAME", S("clerks")}}};
  // The accept test is asked by the reader and again by the model: count logins, not questions.
  std::map<const TDbObj*, std::string> offered;
  reader.OnAccept_Obj = [&offered](TObject*, TDbObj* aObj, bool& aAccept) {
    if (const auto* r = dynamic_cast<TRolData*>(aObj); r != nullptr && r->UserType == TUserType::usrLgn)
      offered[aObj] = r->ObjName();
    aAccept = true;
  };
  ASSERT_TRUE(Read()) << FirstError();
  ASSERT_EQ(offered.size(), 2u);
  for (const auto& [login, name] : offered) EXPECT_EQ(name, "ann");
  auto* role = Named<TRolData>(Model().Rol, "clerk_role");
  ASSERT_NE(role, nullptr);
  EXPECT_EQ(role->UserType, TUserType::usrRol);
  auto* user = Named<TRolData>(Model().Rol, "ann2");
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->UserType, TUserType::usrUsr);
  EXPECT_EQ(user->OwnName, "clerks");
  EXPECT_EQ(user->LoginName, "ann");
}

// ---- Grants

TEST_F(ASEDBExtractRecordedTest, DecodePrivilegeOfEachAction) {
  using enum TGrantPrivilege;
  const std::pair<int, TGrantPrivilege> table[] = {
      {151, gntReferences},      {193, gntSelect},      {195, gntInsert},           {196, gntDelete},
      {197, gntUpdate},          {198, gntCreateTable}, {203, gntCreateDatabase},   {207, gntCreateView},
      {222, gntCreateProcedure}, {224, gntExecute},     {228, gntDumpDatabase},     {233, gntCreateDefault},
      {235, gntDumpTransaction}, {236, gntCreateRule},  {282, gntDeleteStatistics}, {320, gntTruncateTable},
      {326, gntUpdateStatistics}};
  for (const auto& [action, privilege] : table)
    EXPECT_EQ(reader.DecodePrivilege(action), privilege) << action;
  EXPECT_THAT(errors, IsEmpty());
}

TEST_F(ASEDBExtractRecordedTest, GrantsRevokesColumnGrantsAndUnknownActions) {
  const auto row = [](int aAction, int aProtect, const std::string& aUser, const std::string& aObject,
                      const std::string& aType, std::string aColumns = {}) {
    TCatalogueRow r = {{"ACTION", I(aAction)},
                       {"PROTECTTYPE", I(aProtect)},
                       {"UNAME", S(aUser)},
                       {"ONAME", S(aObject)},
                       {"OTYPE", S(aType)}};
    if (!aColumns.empty()) r["COLUMNS"] = S(std::move(aColumns));
    return r;
  };
  catalogue.Rows["role grants"] = {{{"RNAME", S("clerk_role")}, {"UNAME", S("ann")}}};
  catalogue.Rows["group grants"] = {row(193, 1, "clerks", "t", "U "), row(224, 1, "clerks", "p", "P ")};
  catalogue.Rows["user grants"] = {row(193, 1, "ann", "t", "U "),
                                   row(195, 0, "ann", "t", "U ", std::string(1, '\x01')),
                                   // A revoke takes away: no grant.
                                   row(196, 2, "ann", "t", "U "),
                                   // SELECT on columns 1 and 2 alone.
                                   row(193, 1, "bob", "t", "U ", std::string(1, '\x06')),
                                   row(228, 1, "carl", "", ""), row(999, 1, "dora", "t", "U ")};
  EXPECT_FALSE(Read());
  EXPECT_THAT(errors, ElementsAre("Unknown privige value on grant decode: 999"));
  std::vector<std::string> grants;
  for (TDbObj* obj : Model().Gnt) {
    auto* g = static_cast<TGntData*>(obj);
    grants.push_back(g->User + ":" + g->GntObjName + ":" + std::to_string(static_cast<int>(g->GntObjType)) +
                     ":" + std::to_string(static_cast<int>(g->GntUserType)) + ":" +
                     std::to_string(g->Option) + ":" + std::to_string(g->Privilege.ToMask()));
  }
  using enum TGrantPrivilege;
  using enum TDbObject;
  const auto key = [](std::string aUser, std::string aObject, TDbObject aObjType, TDbObject aUserType,
                      TGrantPrivilegeSet aPrivileges, int aOption = 0) {
    return aUser + ":" + aObject + ":" + std::to_string(static_cast<int>(aObjType)) + ":" +
           std::to_string(static_cast<int>(aUserType)) + ":" + std::to_string(aOption) + ":" +
           std::to_string(aPrivileges.ToMask());
  };
  // Protect type 0 is a grant with grant option.
  EXPECT_THAT(grants, testing::UnorderedElementsAre(key("ann", "clerk_role", dboRole, dboUser, {}),
                                                    key("clerks", "t", dboTable, dboRole, {gntSelect}),
                                                    key("clerks", "p", dboProcedure, dboRole, {gntExecute}),
                                                    key("ann", "t", dboTable, dboUser, {gntSelect}),
                                                    key("ann", "t", dboTable, dboUser, {gntInsert}, 1),
                                                    key("carl", "", dboUnknown, dboUser, {gntDumpDatabase})));
  EXPECT_THAT(
      test::MessageTexts(reader.MsgManager()),
      Contains(AllOf(HasSubstr("Grant on single columns left out"), HasSubstr("SELECT"), HasSubstr("bob"))));
}

// ---- Dependencies and the parse step

TEST_F(ASEDBExtractRecordedTest, ASysdependsRowLinksTheViewToItsTable) {
  OneTable({ASEColumn(1, "a", "int")});
  catalogue.Rows["views"] = {{{"ID", I(20)}, {"NAME", S("v")}}};
  catalogue.Rows["dependencies"] = {{{"ID", I(20)}, {"DEPID", I(10)}}, {{"ID", I(20)}, {"DEPID", I(99)}}};
  ASSERT_TRUE(Read()) << FirstError();
  TViwData* v = Named<TViwData>(Model().Viw, "v");
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->UseOf().size(), 1u);
  EXPECT_EQ(v->UseOf().front()->Obj, Named<TTblData>(Model().Tbl, "t"));
}

TEST_F(ASEDBExtractRecordedTest, TheParseStepFillsRoutinesAndChecksAndReportsErrors) {
  OneTable({ASEColumn(1, "a", "int")});
  catalogue.Rows["procedures"] = {{{"ID", I(30)}, {"NAME", S("get_a")}, {"TYPE", S("P ")}},
                                  {{"ID", I(31)}, {"NAME", S("broken")}, {"TYPE", S("P ")}}};
  catalogue.Rows["comments:30"] = {{{"TEXT", S("create procedure get_a @x int, @y varchar(10)\n")}},
                                   {{"TEXT", S("as select a from t where a = @x")}}};
  catalogue.Rows["comments:31"] = {{{"TEXT", S("create procedure broken as select from where (")}}};
  catalogue.Rows["checks"] = {{{"ID", I(40)}, {"CNAME", S("c")}, {"TNAME", S("t")}}};
  catalogue.Rows["comments:40"] = {{{"TEXT", S("CONSTRAINT c CHECK (a > 0)")}}};
  ASSERT_FALSE(Read());
  auto* proc = Named<TPrcData>(Model().Prc, "get_a");
  ASSERT_NE(proc, nullptr);
  EXPECT_FALSE(proc->Func);
  EXPECT_EQ(proc->Text, "create procedure get_a @x int, @y varchar(10)\r\nas select a from t where a = @x");
  EXPECT_EQ(proc->Params.size(), 2u);
  auto* check = Named<TCtrData>(Model().Ctr, "c");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->ctType(), TConstraintType::ctCheck);
  EXPECT_EQ(check->Body, "(a > 0)");
  // The parser's error reaches the error handler, and the log does not carry it.
  EXPECT_THAT(errors, ElementsAre(HasSubstr("Procedure broken: ")));
  for (const std::string& e : errors) EXPECT_THAT(log, Not(Contains(e)));
  EXPECT_THAT(log, Contains("Parsing bodies..."));
  EXPECT_THAT(log, Contains("Linking dependencies..."));
}

// A check text the server keeps in two syscomments rows comes back as two rows
// of the check query: one constraint of the whole text.
TEST_F(ASEDBExtractRecordedTest, ACheckStoredInTwoRowsIsOneConstraint) {
  OneTable({ASEColumn(1, "a", "int")});
  catalogue.Rows["checks"] = {
      {{"ID", I(40)}, {"CNAME", S("c")}, {"TNAME", S("t")}, {"TEXT", S("CONSTRAINT c CHECK (a > ")}},
      {{"ID", I(40)}, {"CNAME", S("c")}, {"TNAME", S("t")}, {"TEXT", S("0 and a < 10)")}}};
  catalogue.Rows["comments:40"] = {{{"COLID", I(1)}, {"TEXT", S("CONSTRAINT c CHECK (a > ")}},
                                   {{"COLID", I(2)}, {"TEXT", S("0 and a < 10)")}}};
  ASSERT_TRUE(Read()) << FirstError();
  ASSERT_EQ(Model().Ctr.Count(), 1);
  auto* check = Named<TCtrData>(Model().Ctr, "c");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->Text, "CONSTRAINT c CHECK (a > 0 and a < 10)");
  EXPECT_EQ(check->Body, "(a > 0 and a < 10)");
}

// ---- Script against catalogue

// A small schema as the script that builds it and as the rows its catalogue
// gives (texts as the server stores them): compared either way, nothing to change.
TEST_F(ASEDBExtractRecordedTest, ScriptAndCatalogueCompareEqual) {
  const std::string script =
      "EXEC sp_addtype Phone, 'varchar(24)', 'null'\nGO\n"
      "create rule PositiveQty as @v > 0\nGO\n"
      "create default ZeroDflt as 0\nGO\n"
      "CREATE TABLE Customer (\n"
      "  Id int IDENTITY NOT NULL,\n"
      "  Name varchar(40) NOT NULL,\n"
      "  Phone Phone NULL,\n"
      "  Credit numeric(10,2) DEFAULT 0 NULL,\n"
      "  CONSTRAINT PK_Customer PRIMARY KEY CLUSTERED (Id),\n"
      "  CONSTRAINT UQ_Customer_Name UNIQUE NONCLUSTERED (Name),\n"
      "  CONSTRAINT CK_Customer_Credit CHECK (Credit >= 0))\nGO\n"
      "CREATE TABLE Orders (\n"
      "  Id int IDENTITY NOT NULL,\n"
      "  CustomerId int NOT NULL,\n"
      "  Qty int NOT NULL,\n"
      "  CONSTRAINT PK_Orders PRIMARY KEY CLUSTERED (Id),\n"
      "  CONSTRAINT FK_Orders_Customer FOREIGN KEY (CustomerId) REFERENCES Customer (Id))\nGO\n"
      "CREATE INDEX IX_Orders_Customer ON Orders (CustomerId DESC)\nGO\n"
      "create view BigOrders as select Id, Qty from Orders where Qty > 10\nGO\n"
      "create procedure GetOrder @Id int as select Id, Qty from Orders where Id = @Id\nGO\n"
      "create trigger trOrders on Orders for insert as print 'x'\nGO\n"
      "CREATE ROLE clerk_role\nGO\n"
      "EXEC sp_addlogin ann, 'secret'\nGO\n"
      "EXEC sp_adduser ann\nGO\n"
      "GRANT SELECT ON Orders TO ann\nGO\n"
      "GRANT INSERT ON Orders TO ann WITH GRANT OPTION\nGO\n";
  const auto text_of = [&script](const std::string& aStart) {
    const std::size_t from = script.find(aStart);
    return script.substr(from, script.find("\nGO\n", from) - from);
  };
  const TCatalogueRow not_null = {{"NULLS", I(0)}, {"STATUS", I(0)}};
  catalogue.Rows["types"] = {
      {{"NAME", S("Phone")}, {"TYPE_NAME", S("varchar")}, {"LENGTH", I(24)}, {"NULLABLE", I(1)}}};
  catalogue.Rows["rules"] = {{{"ID", I(5)}, {"NAME", S("PositiveQty")}}};
  catalogue.Rows["comments:5"] = {{{"TEXT", S(text_of("create rule"))}}};
  catalogue.Rows["defaults"] = {{{"ID", I(6)}, {"NAME", S("ZeroDflt")}}};
  catalogue.Rows["comments:6"] = {{{"TEXT", S(text_of("create default"))}}};
  catalogue.Rows["tables"] = {{{"ID", I(10)}, {"NAME", S("Customer")}, {"UNAME", S("dbo")}},
                              {{"ID", I(11)}, {"NAME", S("Orders")}, {"UNAME", S("dbo")}}};
  catalogue.Rows["columns:10"] = {With(ASEColumn(1, "Id", "int"), {{"NULLS", I(0)}, {"STATUS", I(128)}}),
                                  With(ASEColumn(2, "Name", "varchar", 40), not_null),
                                  ASEColumn(3, "Phone", "Phone", 24),
                                  With(ASEColumn(4, "Credit", "numeric", 6),
                                       {{"CPREC", I(10)}, {"CSCALE", I(2)}, {"DEF_TEXT", S("DEFAULT 0")}})};
  catalogue.Rows["columns:11"] = {With(ASEColumn(1, "Id", "int"), {{"NULLS", I(0)}, {"STATUS", I(128)}}),
                                  With(ASEColumn(2, "CustomerId", "int"), not_null),
                                  With(ASEColumn(3, "Qty", "int"), not_null)};
  catalogue.Rows["views"] = {{{"ID", I(20)}, {"NAME", S("BigOrders")}}};
  catalogue.Rows["comments:20"] = {{{"TEXT", S(text_of("create view"))}}};
  catalogue.Rows["procedures"] = {{{"ID", I(30)}, {"NAME", S("GetOrder")}, {"TYPE", S("P ")}}};
  catalogue.Rows["comments:30"] = {{{"TEXT", S(text_of("create procedure"))}}};
  catalogue.Rows["triggers"] = {{{"ID", I(40)}, {"TRG_NAME", S("trOrders")}, {"USR_NAME", S("dbo")}}};
  catalogue.Rows["comments:40"] = {{{"TEXT", S(text_of("create trigger"))}}};
  catalogue.Rows["indexes"] = {{{"IDX_NAME", S("IX_Orders_Customer")},
                                {"TBL_NAME", S("Orders")},
                                {"INDID", I(2)},
                                {"STATUS", I(0)},
                                {"C1", S("CustomerId")},
                                {"O1", S("DESC")}}};
  catalogue.Rows["primary keys"] = {
      {{"IDX_NAME", S("PK_Customer")}, {"TBL_NAME", S("Customer")}, {"INDID", I(1)}, {"C1", S("Id")}},
      {{"IDX_NAME", S("PK_Orders")}, {"TBL_NAME", S("Orders")}, {"INDID", I(1)}, {"C1", S("Id")}}};
  catalogue.Rows["uniques"] = {
      {{"IDX_NAME", S("UQ_Customer_Name")}, {"TBL_NAME", S("Customer")}, {"INDID", I(3)}, {"C1", S("Name")}}};
  catalogue.Rows["foreign keys"] = {{{"ID", I(60)},
                                     {"FKNAME", S("FK_Orders_Customer")},
                                     {"TBLNAME", S("Orders")},
                                     {"REFTBLNAME", S("Customer")},
                                     {"F1", S("CustomerId")},
                                     {"R1", S("Id")}}};
  catalogue.Rows["checks"] = {{{"ID", I(70)}, {"CNAME", S("CK_Customer_Credit")}, {"TNAME", S("Customer")}}};
  catalogue.Rows["comments:70"] = {{{"TEXT", S("CONSTRAINT CK_Customer_Credit CHECK (Credit >= 0)")}}};
  catalogue.Rows["roles"] = {{{"NAME", S("clerk_role")}, {"SRID", I(32)}}};
  catalogue.Rows["logins"] = {{{"LNAME", S("ann")}, {"UNAME", S("ann")}, {"GNAME", S("public")}}};
  catalogue.Rows["user grants"] = {{{"ACTION", I(193)},
                                    {"PROTECTTYPE", I(1)},
                                    {"UNAME", S("ann")},
                                    {"ONAME", S("Orders")},
                                    {"OTYPE", S("U ")}},
                                   {{"ACTION", I(195)},
                                    {"PROTECTTYPE", I(0)},
                                    {"UNAME", S("ann")},
                                    {"ONAME", S("Orders")},
                                    {"OTYPE", S("U ")}}};
  catalogue.Rows["dependencies"] = {{{"ID", I(20)}, {"DEPID", I(11)}}, {{"ID", I(30)}, {"DEPID", I(11)}}};
  catalogue.Install();

  test::TScriptFolder dir;
  TDBStructure script_holder;
  TASEScriptExtract script_reader;
  script_reader.SetDBStructure(&script_holder);
  script_reader.SetScriptFileNames({dir.Write("schema.sql", script)});
  // Names keep their case, as the hub sets it for ASE.
  test::ExpectOneSchemaEitherWay(
      reader, script_reader, TDatabaseType::dbSybaseASE, test::kNewestServerVersion, [](TQuillon& aEngine) {
        aEngine.ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers = true;
      });
}

// ---- The run

TEST_F(ASEDBExtractRecordedTest, ProgressOneToSixteenWithoutCaptions) {
  ASSERT_TRUE(Read()) << FirstError();
  EXPECT_THAT(progress, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 16));
  EXPECT_THAT(captions, IsEmpty());
  EXPECT_THAT(log, Contains("Extracting tables..."));
  EXPECT_THAT(log, Contains("Extracting logins/users..."));
  EXPECT_FALSE(Recorder().connected);
}

// A stop asked for while the tables are read ends the step after the table in
// hand and the run after the step: what was read stays, nothing more is asked.
TEST_F(ASEDBExtractRecordedTest, TheTerminateCommandEndsTheTablesAfterTheCurrentOne) {
  catalogue.Rows["tables"] = {{{"ID", I(10)}, {"NAME", S("a")}, {"UNAME", S("dbo")}},
                              {{"ID", I(11)}, {"NAME", S("b")}, {"UNAME", S("dbo")}}};
  reader.OnAccept_Obj = [](TObject*, TDbObj* aObj, bool& aAccept) {
    if (dynamic_cast<TTblData*>(aObj) != nullptr) TerminateRequested = true;
    aAccept = true;
  };
  EXPECT_FALSE(Read());
  EXPECT_THAT(test::Names(Model().Tbl), ElementsAre("a"));
  EXPECT_EQ(CountOf("columns"), 1u);
  EXPECT_EQ(CountOf("views"), 0u);
  EXPECT_THAT(errors, ElementsAre(HasSubstr("Terminated by the user")));
  EXPECT_FALSE(Recorder().connected);
}

TEST_F(ASEDBExtractRecordedTest, ARefusedQueryEndsTheRunWithTheServersText) {
  OneTable({ASEColumn(1, "a", "int")});
  catalogue.Refuse = "from dbo.sysindexes i";
  catalogue.RefusalText = "Invalid column name 'status2'.";
  EXPECT_FALSE(Read());
  EXPECT_THAT(errors, ElementsAre(HasSubstr("Invalid column name 'status2'.")));
  EXPECT_NE(Named<TTblData>(Model().Tbl, "t"), nullptr);
  EXPECT_EQ(CountOf("foreign keys"), 0u);
}

}  // namespace
}  // namespace qln
