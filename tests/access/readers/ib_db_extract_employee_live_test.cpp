// The InterBase/Firebird catalogue reader on the stock employee database, built
// by isql-fb from Debian's employee.sql: what it reads is what the catalogue
// holds, counted here independently, and nothing of the system tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/fib/isql_database.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/ib_db_extract.h"
#include "access/readers/model_compare.h"
#include "access/readers/reader_test_parser.h"
#include "access/readers/reader_test_support.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/grant.h"
#include "core/model/objs.h"
#include "core/model/view.h"
#include "rtl/text.h"

namespace qln {
namespace {

using Lines = std::vector<std::string>;
using enum TDatabaseType;
using enum TConstraintType;

// Each test builds a fresh employee database in SetUp, wires the reader to the holder and the
// connection, then calls ExtractDatabase itself and looks at the model through the holder. The
// reader is given the addresses of db.Conn and holder, so it is declared after both: members are
// destroyed in reverse order, and the reader goes first.
class EmployeeLiveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterStandardBridges(); }
  EmployeeLiveTest()
      : parser(std::in_place, dbInterBase),
        db(testing_live::FirebirdDir() + "/" + testing_live::UniqueName("employee") + ".fdb") {}

  void SetUp() override {
    // Both the isql tool and the packed script are needed. Their absence fails the test where a
    // live run is demanded and skips it elsewhere; either way gtest does not run the test body
    // after SetUp.
    if (!test::IsqlInstalled() || !std::filesystem::exists(test::kEmployeeScriptGz)) {
      if (testing_live::RequireLive()) FAIL() << "isql-fb or " << test::kEmployeeScriptGz << " is missing";
      GTEST_SKIP() << "isql-fb or " << test::kEmployeeScriptGz
                   << " is missing (firebird3.0-utils, firebird3.0-examples)";
    }
    // The builder returns an error text, empty on success, so comparing with "" prints the cause
    // when the build fails.
    ASSERT_EQ(test::BuildEmployeeDatabase(db.Path), "");
    reader.SetDBStructure(&holder);
    reader.SetQLNConnection(&db.Conn);
    // The messages are kept so that a failed ExtractDatabase can show the first one in its
    // assertion.
    reader.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
  }

  TObjs& Model() { return *holder.Metadata(); }
  // The test's own count, on a connection of its own after the reader is done.
  int Count(const std::string& sql) {
    // The connection is opened and closed around each query, so the count does not lean on
    // whatever state the reader left it in. std::stoi throws if the scalar is not a number, which
    // gtest reports as a failure of the test.
    db.Conn.SetConnected(true);
    const std::string v = db.Scalar(sql);
    db.Conn.SetConnected(false);
    return std::stoi(v);
  }
  // Primary keys, foreign keys, checks and unique constraints share the one list Ctr, so a count
  // per kind has to filter by ctType.
  int Constraints(TConstraintType type) {
    return static_cast<int>(std::count_if(Model().Ctr.begin(), Model().Ctr.end(), [type](TDbObj* o) {
      return static_cast<TCtrData*>(o)->ctType() == type;
    }));
  }

  test::TTerminateGuard terminate_guard;
  // Whether the InterBase/Firebird script parser is built in; the reads here
  // parse with the stand-in unless a test gives it back.
  bool parser_built_in = test::IBScriptParserBuiltIn();
  std::optional<test::TRegisteredReaderParser> parser;
  test::TLiveDatabase db;
  TDBStructure holder;
  TIBDBExtract reader;
  Lines errors;
};

TEST_F(EmployeeLiveTest, ReadsWhatTheCatalogueHoldsAndNothingOfTheSystemTables) {
  // The fallback to "" matters: front() on an empty vector is undefined, and a read may fail
  // without having sent a message.
  ASSERT_TRUE(reader.ExtractDatabase()) << (errors.empty() ? "" : errors.front());
  EXPECT_EQ(reader.MsgManager().MsgCount(), 0);

  // The database is made by a Firebird 3 server, whose catalogue has the newer columns too, so
  // each flag listed here must come out true after the read.
  const TIBDBExtract::TProbeFlags& p = reader.ProbeFlags();
  for (bool flag : {p.fRdbFldPrecision, p.fRdbRelationType, p.fRdbGnrDescription, p.fRdbRolDescription,
                    p.fRdbRolSysFlag, p.fRdbRoles, p.fRdbUpdateRule, p.fRdbDeleteRule, p.fRdbUdfPrecision,
                    p.fRdbProcParamParameterMechanism, p.fRdbProcParamDefaultSource, p.fRdbProcParamCollationID,
                    p.fRdbRelFldGeneratorName, p.fRdbRelFldIdentityType, p.fRdbParamTableColumn, p.fRdbFncLegacyFlag,
                    p.fRdbFncArgPackageName, p.fRdbPrcPackageName, p.fRdbPrcParamPackageName, p.fRdbPrcEngineName,
                    p.fRdbTrgEngineName, p.fRdbPrcParamNullFlag, p.fRdbGnrIncrement})
    EXPECT_TRUE(flag);
  // NONE is what the server records when a database is created without a default character set.
  EXPECT_EQ(Model().IBServerOptions().DBCharSet(), "NONE");
  EXPECT_EQ(Model().IBServerOptions().SQLDialect, 3);
  // Major on-disk structure 12 is the one Firebird 3 writes.
  EXPECT_EQ(Model().IBServerOptions().IBDatabaseOptions().ODSMajorVersion, 12);

  // The reader's counts against the catalogue's, counted here another way.
  const std::string user_relation =
      " join rdb$relations r on r.rdb$relation_name = c.rdb$relation_name"
      " where coalesce(r.rdb$system_flag, 0) = 0 and c.rdb$constraint_type = ";
  // One row per kind of object: the reader's count, a query that counts the same kind straight
  // from the catalogue, and the number known for the stock script.
  struct Kind {
    std::string Name;
    int Read;
    std::string CountSql;
    int Stock;
  };
  // The queries use coalesce because the system flag may be null as well as 0 for a user's object.
  // Indices that back a constraint are left out, since they belong to the constraint. The grants
  // query drops the privilege letter from its distinct columns, so five privilege rows for PUBLIC
  // on COUNTRY count as one grant.
  const Kind kinds[] = {
      {"functions", Model().Udf.Count(), "select count(*) from rdb$functions where rdb$legacy_flag = 1", 0},
      {"domains", Model().Dmn.Count(),
       "select count(*) from rdb$fields where coalesce(rdb$system_flag, 0) = 0 and rdb$field_name not starting "
       "with 'RDB$'",
       15},
      {"tables", Model().Tbl.Count(),
       "select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null", 10},
      {"views", Model().Viw.Count(),
       "select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is not null", 1},
      {"generators", Model().Gnr.Count(), "select count(*) from rdb$generators where coalesce(rdb$system_flag, 0) = 0",
       2},
      {"procedures", Model().Prc.Count(),
       "select count(*) from rdb$procedures where coalesce(rdb$system_flag, 0) = 0 and rdb$package_name is null", 10},
      {"triggers", Model().Trg.Count(),
       "select count(*) from rdb$triggers where coalesce(rdb$system_flag, 0) = 0 and rdb$engine_name is null", 4},
      {"indices", Model().Idx.Count(),
       "select count(*) from rdb$indices i where coalesce(i.rdb$system_flag, 0) = 0 and not exists (select 1 from "
       "rdb$relation_constraints c where c.rdb$index_name = i.rdb$index_name)",
       12},
      {"exceptions", Model().Exc.Count(), "select count(*) from rdb$exceptions where coalesce(rdb$system_flag, 0) = 0",
       5},
      {"primary keys", Constraints(ctPKey),
       "select count(*) from rdb$relation_constraints c" + user_relation + "'PRIMARY KEY'", 10},
      {"foreign keys", Constraints(ctFKey),
       "select count(*) from rdb$relation_constraints c" + user_relation + "'FOREIGN KEY'", 14},
      {"checks", Constraints(ctCheck), "select count(*) from rdb$relation_constraints c" + user_relation + "'CHECK'",
       14},
      {"unique constraints", Constraints(ctUnique),
       "select count(*) from rdb$relation_constraints c" + user_relation + "'UNIQUE'", 2},
      {"roles", Model().Rol.Count(), "select count(*) from rdb$roles where coalesce(rdb$system_flag, 0) = 0", 0},
      // One grant per grantee, object and option, the owners' own rights aside.
      {"grants", Model().Gnt.Count(),
       "select count(*) from (select distinct p.rdb$user, p.rdb$relation_name, p.rdb$grant_option"
       " from rdb$user_privileges p join rdb$relations r on r.rdb$relation_name = p.rdb$relation_name"
       " where coalesce(r.rdb$system_flag, 0) = 0 and p.rdb$user <> r.rdb$owner_name and p.rdb$privilege <> 'M'"
       " union select distinct p.rdb$user, p.rdb$relation_name, p.rdb$grant_option"
       " from rdb$user_privileges p join rdb$procedures r on r.rdb$procedure_name = p.rdb$relation_name"
       " where p.rdb$object_type = 5 and coalesce(r.rdb$system_flag, 0) = 0 and p.rdb$user <> r.rdb$owner_name"
       " and p.rdb$privilege = 'X')",
       21},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.Name);
    // The two checks catch different things: the query shows a reader that disagrees with the
    // catalogue, while the fixed number shows a query and a reader that are wrong in the same way,
    // or a changed stock script.
    EXPECT_EQ(kind.Read, Count(kind.CountSql));
    EXPECT_EQ(kind.Read, kind.Stock);
  }

  // Nothing of the server's own tables.
  for (TDbObj* obj : Model().Ctr) {
    const auto* constraint = static_cast<TCtrData*>(obj);
    EXPECT_FALSE(constraint->TblName().starts_with("RDB$")) << constraint->Caption();
  }
  // The whole definition text is searched, so a system name is caught wherever it stands in the
  // grant, not just as its object.
  for (TDbObj* obj : Model().Gnt) EXPECT_EQ(obj->Def().find("RDB$"), std::string::npos) << obj->Def();
  // GRANT ALL ... WITH GRANT OPTION reads back as one grant of all five privileges.
  using enum TGrantPrivilege;
  // Counted so that the checks in the loop cannot pass by never running: no COUNTRY grant gives 0,
  // and one grant per privilege would give 5.
  int country_grants = 0;
  for (TDbObj* obj : Model().Gnt) {
    const auto* grant = static_cast<const TGntData*>(obj);
    if (grant->GntObjName != "COUNTRY") continue;
    ++country_grants;
    EXPECT_EQ(grant->User, "PUBLIC");
    EXPECT_EQ(grant->Option, 1);
    EXPECT_TRUE(grant->Privilege == (TGrantPrivilegeSet{gntSelect, gntInsert, gntUpdate, gntDelete, gntReferences}))
        << grant->Def();
  }
  EXPECT_EQ(country_grants, 1);
}

TEST_F(EmployeeLiveTest, AViewIsLinkedToTheColumnsAndDomainsItShows) {
  ASSERT_TRUE(reader.ExtractDatabase()) << (errors.empty() ? "" : errors.front());
  TDbObj* view = Model().GetView("PHONE_LIST");
  ASSERT_NE(view, nullptr);
  Lines used;
  for (const auto& link : view->UseOf()) {
    // A link may lead to a column or to another object. The cast tells them apart: a column is
    // written as TABLE.COLUMN, anything else by its bare name, as with the domain EMPNO.
    const auto* column = dynamic_cast<const TFldData*>(link->Obj);
    used.push_back(column != nullptr ? column->OwnName + "." + column->ObjName() : link->Obj->ObjName());
  }
  // Sorted because the order of the links is not part of what is tested.
  std::sort(used.begin(), used.end());
  // Columns of a domain show through the domain; the others through the table's column.
  EXPECT_EQ(used, (Lines{"DEPARTMENT.LOCATION", "EMPLOYEE.PHONE_EXT", "EMPNO", "FIRSTNAME", "LASTNAME",
                         "PHONENUMBER"}));
}

// Waits for the InterBase/Firebird script parser (and, for the stored bodies,
// its body parser): skipped until one is registered.
TEST_F(EmployeeLiveTest, TheCatalogueMatchesTheModelReadFromItsScript) {
  if (!parser_built_in) GTEST_SKIP() << "no InterBase/Firebird script parser is built in yet";
  parser.reset();
  // The script lies beside the database and borrows its unique name, so tests do not overwrite
  // each other's copy.
  const std::string script = db.Path + ".sql";
  ASSERT_EQ(test::UnpackEmployeeScript(script), "");
  TIBScriptExtract script_reader;
  script_reader.SetScriptFileName(script);
  test::ExpectOneSchemaEitherWay(reader, script_reader);
  std::filesystem::remove(script);
}

// Names of what an object's body uses among the kinds the server records as
// body dependencies: tables, views, procedures, generators and exceptions.
std::set<std::string> BodyUses(const TDbObj& obj) {
  std::set<std::string> out;
  for (const auto& link : obj.UseOf()) {
    // A column is replaced by the object that owns it, because the comparison is by object. Links
    // to DEPARTMENT.LOCATION and EMPLOYEE.PHONE_EXT thus give DEPARTMENT and EMPLOYEE, and the set
    // merges several columns of one table.
    const TDbObj* used = link->Obj->FieldOwner() != nullptr ? link->Obj->FieldOwner() : link->Obj;
    switch (used->HomeList()) {
      case TModelList::mlTbl:
      case TModelList::mlViw:
      case TModelList::mlPrc:
      case TModelList::mlGnr:
      case TModelList::mlExc: out.insert(used->ObjName()); break;
      // Other kinds, such as the domains a view shows, are dropped: the expected sets are not
      // built from them, so they would show up as false differences.
      default: break;
    }
  }
  return out;
}

// The bodies of the employee database, read from its catalogue and from its
// script, use what the server's own dependency table names for them.
TEST_F(EmployeeLiveTest, BodiesUseWhatTheServerRecordsAsTheirDependencies) {
  if (!parser_built_in) GTEST_SKIP() << "no InterBase/Firebird script parser is built in yet";
  parser.reset();
  db.Conn.SetConnected(true);
  // Maps each dependent object to the names it uses. Self-references are filtered out in the
  // query, so a procedure that calls itself is not expected to list its own name.
  std::map<std::string, std::set<std::string>> expected;
  // 1 view, 2 trigger, 5 procedure; used: 0 table, 1 view, 5 procedure, 7 exception, 14 generator.
  for (const std::string& row : db.Rows(
           "select d.rdb$dependent_name, d.rdb$depended_on_name from rdb$dependencies d"
           " where d.rdb$dependent_type in (1, 2, 5) and d.rdb$depended_on_type in (0, 1, 5, 7, 14)"
           " and d.rdb$dependent_name <> d.rdb$depended_on_name")) {
    // Rows joins the two columns with a bar, so the text before it is the dependent object and the
    // text after it the one it uses. A row without a bar stops the test rather than yield a wrong
    // name.
    const std::size_t bar = row.find('|');
    ASSERT_NE(bar, std::string::npos) << row;
    // The server may record the same pair once per column used; the set keeps one.
    expected[row.substr(0, bar)].insert(row.substr(bar + 1));
  }
  // A trigger's own table counts whether or not its body names a column of it.
  std::map<std::string, std::string> trigger_tables;
  for (const std::string& row : db.Rows(
           "select rdb$trigger_name, rdb$relation_name from rdb$triggers where coalesce(rdb$system_flag, 0) = 0")) {
    const std::string trigger = row.substr(0, row.find('|'));
    trigger_tables[trigger] = row.substr(row.find('|') + 1);
    // The same table is added to the model's side in check_model, so the two sets stay comparable
    // when a body names no column of it.
    expected[trigger].insert(trigger_tables[trigger]);
  }
  // Closed before the reader starts, since it works through this same connection.
  db.Conn.SetConnected(false);

  // Shared by both halves of the test, so the catalogue's model and the script's model are held to
  // one and the same expectation.
  auto check_model = [&](TCustomObjs& model) {
    int bodies = 0;
    for (TObjList* list : {&model.Viw, &model.Prc, &model.Trg}) {
      for (TDbObj* obj : *list) {
        ++bodies;
        std::set<std::string> uses = BodyUses(*obj);
        if (list == &model.Trg) uses.insert(trigger_tables[obj->ObjName()]);
        // For an object without recorded dependencies operator[] yields an empty set, so its body
        // must use nothing in the model either.
        EXPECT_EQ(uses, expected[obj->ObjName()]) << obj->ObjName();
      }
    }
    // Keeps an empty or half-read model from passing unnoticed: the stock database has 1 view, 10
    // procedures and 4 triggers, 15 bodies in all.
    EXPECT_GT(bodies, 10);
  };
  {
    SCOPED_TRACE("catalogue");
    ASSERT_TRUE(reader.ExtractDatabase()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(reader.MsgManager().MsgCount(), 0);
    check_model(Model());
  }
  {
    SCOPED_TRACE("script");
    const std::string script = db.Path + ".sql";
    ASSERT_EQ(test::UnpackEmployeeScript(script), "");
    // The script is read into a holder of its own, apart from the model the catalogue was read
    // into.
    TDBStructure script_holder;
    TIBScriptExtract script_reader;
    script_reader.SetScriptFileName(script);
    script_reader.SetDBStructure(&script_holder);
    // An EXPECT rather than an ASSERT lets the block go on after a failure, down to the removal of
    // the unpacked script.
    EXPECT_TRUE(script_reader.ExtractDatabase());
    EXPECT_EQ(script_reader.MsgManager().ErrCount(), 0);
    check_model(*script_holder.Metadata());
    script_reader.SetDBStructure(nullptr);
    std::filesystem::remove(script);
  }
}

}  // namespace
}  // namespace qln
