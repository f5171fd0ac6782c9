// Triggers: their texts in each dialect, the InterBase/Firebird type codes, the
// owner found late, and the emptying of their bodies.
#include <gtest/gtest.h>

#include <string>

#include "core/model/model_builder.h"
#include "core/model/trigger.h"
#include "core/script/statement.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using enum TBefAftType;
using enum TInsUpdDelType;

// The model builder gives its triggers this same body by default. The emptying test relies on that
// when it compares Body with this constant without setting it first.
constexpr const char* kTriggerBody = "AS BEGIN NEW.ID = 1; END";

TEST(TrgDataTest, TextsByDialect) {
  struct Case {
    const char* What;
    TDatabaseType Db;
    void (*SetUp)(TTestTrigger&);
    // Chooses which text the case compares: the create, alter, emptied or drop form.
    std::string (*Text)(TTestTrigger&);
    std::string Want;
  };
  const Case cases[] = {
      {"InterBase type 113 at position 0", dbInterBase, [](TTestTrigger& t) { t.Typ = 113; },
       [](TTestTrigger& t) { return t.Def(); },
       std::string("CREATE TRIGGER TR FOR T\r\nACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0 \r\n") +
           kTriggerBody},
      {"InterBase type 17", dbInterBase,
       [](TTestTrigger& t) {
         // For InterBase the number alone gives the moment and the events; BefAft and InsUpdDel
         // are left unset. In these cases 1 is BEFORE INSERT, 17 adds UPDATE, and 113 and 114 name
         // the same three events, before and after.
         t.Typ = 17;
         t.Position = 5;
         t.Active = false;
       },
       [](TTestTrigger& t) { return t.Def(); },
       std::string("CREATE TRIGGER TR FOR T\r\nINACTIVE BEFORE INSERT OR UPDATE POSITION 5 \r\n") +
           kTriggerBody},
      {"InterBase type 114", dbInterBase, [](TTestTrigger& t) { t.Typ = 114; },
       [](TTestTrigger& t) { return t.Def(); },
       std::string("CREATE TRIGGER TR FOR T\r\nACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0 \r\n") +
           kTriggerBody},
      {"Firebird database trigger", dbInterBase,
       [](TTestTrigger& t) {
         // With DATABASE as the owner name the FOR clause disappears, and the event is taken from
         // EventType and written as ON CONNECT.
         t.SetOwnName("DATABASE");
         t.EventType = "CONNECT";
         t.Typ = 8192;
       },
       [](TTestTrigger& t) { return t.Def(); },
       std::string("CREATE TRIGGER TR\r\nACTIVE ON CONNECT\r\n POSITION 0 \r\n") + kTriggerBody},
      {"InterBase alter", dbInterBase, [](TTestTrigger&) {}, [](TTestTrigger& t) { return t.AlterDef(); },
       std::string("ALTER TRIGGER TR\r\n") + kTriggerBody},
      {"InterBase empty body", dbInterBase, [](TTestTrigger& t) { t.Typ = 1; },
       [](TTestTrigger& t) { return t.EmptyDef(); },
       "CREATE TRIGGER TR FOR T\r\nACTIVE BEFORE INSERT POSITION 0 \r\n AS Declare variable I "
       "integer;\r\nBEGIN I = 0; END"},
      {"MS SQL DDL trigger dropped", dbMSSQL, [](TTestTrigger& t) { t.SetOwnName("DATABASE"); },
       [](TTestTrigger& t) { return t.DropDef(); }, "DROP TRIGGER TR ON DATABASE"},
      {"MS SQL table trigger", dbMSSQL,
       [](TTestTrigger& t) {
         // The schema is written in upper case before both the trigger and its table. Events are
         // separated by commas here, where InterBase joins them with OR.
         t.SetSchema("dbo");
         t.BefAft = baInsteadOf;
         t.InsUpdDel = {iudInsert, iudDelete};
         t.NotForReplication = true;
         t.Body = "begin select 1 end";
       },
       [](TTestTrigger& t) { return t.Def(); },
       "CREATE TRIGGER DBO.TR ON DBO.T\r\n INSTEAD OF INSERT, DELETE\r\n NOT FOR REPLICATION\r\n AS\r\n"
       "begin select 1 end"},
      {"MS SQL alter", dbMSSQL,
       [](TTestTrigger& t) {
         // The alter text repeats the whole header, unlike the InterBase one above, which has just
         // the name and the body. Without a schema both names stay bare.
         t.BefAft = baFor;
         t.InsUpdDel = {iudUpdate};
         t.Body = "begin select 1 end";
       },
       [](TTestTrigger& t) { return t.AlterDef(); },
       "ALTER TRIGGER TR ON T\r\n FOR UPDATE\r\n AS\r\nbegin select 1 end"},
      {"MySQL writes the last event", dbMySQL,
       [](TTestTrigger& t) {
         // A MySQL trigger takes one event, so of insert and update only UPDATE reaches the text.
         // FOR EACH ROW is written although the case does not set ForEachRow.
         t.BefAft = baAfter;
         t.InsUpdDel = {iudInsert, iudUpdate};
         t.Body = "SET @x = 1";
       },
       [](TTestTrigger& t) { return t.Def(); },
       "CREATE TRIGGER TR AFTER UPDATE ON T\r\n     FOR EACH ROW\r\nSET @x = 1"},
      {"PostgreSQL", dbPostgreSQL,
       [](TTestTrigger& t) {
         // The schema qualifies the table but not the trigger, and the drop text in the next case
         // follows the same rule.
         t.SetSchema("public");
         t.BefAft = baBefore;
         t.InsUpdDel = {iudInsert, iudUpdate};
         t.ForEachRow = true;
         t.Body = "EXECUTE PROCEDURE f()";
       },
       [](TTestTrigger& t) { return t.Def(); },
       "CREATE TRIGGER tr\r\n  BEFORE INSERT OR UPDATE\r\n  ON public.t\r\n  FOR EACH ROW\r\nEXECUTE "
       "PROCEDURE f()"},
      {"PostgreSQL drop names the table", dbPostgreSQL, [](TTestTrigger& t) { t.SetSchema("public"); },
       [](TTestTrigger& t) { return t.DropDef(); }, "DROP TRIGGER tr ON public.t"},
      {"Oracle UPDATE OF two columns", dbOracle,
       [](TTestTrigger& t) {
         t.BefAft = baBefore;
         t.InsUpdDel = {iudUpdate};
         // The columns narrow the UPDATE event. The comparison is exact, so even the two spaces
         // before OF count.
         t.Flds = {"A", "B"};
         t.ForEachRow = true;
         t.Body = "BEGIN NULL; END;";
       },
       [](TTestTrigger& t) { return t.Def(); },
       "CREATE OR REPLACE TRIGGER TR\r\n  BEFORE UPDATE  OF A, B ON T\r\n  FOR EACH ROW\r\nBEGIN NULL; END;"},
      {"DB2", dbDB2,
       [](TTestTrigger& t) {
         t.BefAft = baAfter;
         t.InsUpdDel = {iudDelete};
         // Only the old row gets a name, so REFERENCING lists OLD and has no NEW part.
         t.RefOld = "O";
         t.ForEachRow = true;
         t.Mode = "DB2SQL";
         t.Body = "BEGIN ATOMIC END";
       },
       [](TTestTrigger& t) { return t.Def(); },
       "CREATE TRIGGER TR\r\n  AFTER DELETE ON T\r\n  REFERENCING\r\n  OLD AS O\r\n  FOR EACH ROW MODE "
       "DB2SQL\r\n"
       "BEGIN ATOMIC END"},
      {"SQL Anywhere Watcom dialect", dbSybaseASA,
       [](TTestTrigger& t) {
         // The owning user qualifies the table, not the trigger. The column list applies to UPDATE
         // and not to INSERT, and position 2 is written as ORDER 2.
         t.SetOwnUser("DBA");
         t.BefAft = baBefore;
         t.InsUpdDel = {iudInsert, iudUpdate};
         t.Flds = {"A"};
         t.Position = 2;
         t.RefNew = "N";
         t.ForEachRow = true;
         t.Body = "BEGIN END";
       },
       [](TTestTrigger& t) { return t.Def(); },
       "CREATE TRIGGER \r\nTR BEFORE INSERT, UPDATE OF A ORDER 2 ON\r\nDBA.T\r\nREFERENCING NEW AS N\r\nFOR "
       "EACH ROW\r\n"
       "BEGIN END"},
      {"SQL Anywhere Transact-SQL dialect", dbSybaseASA,
       [](TTestTrigger& t) {
         // In this dialect the table comes before the event, and FOR is written although the case
         // leaves BefAft alone.
         t.ASADialect = TASASQLDialect::asaTransactSQL;
         t.InsUpdDel = {iudDelete};
         t.Body = "BEGIN END";
       },
       [](TTestTrigger& t) { return t.Def(); },
       "CREATE TRIGGER \r\nTR ON T\r\n  FOR DELETE\r\n  AS\r\nBEGIN END"},
  };
  for (const Case& c : cases) {
    TModelBuilder m(c.Db);
    // PostgreSQL gets lower-case names because it would quote upper-case ones, and its expected
    // texts have tr and t without quotes.
    const bool lower = c.Db == dbPostgreSQL;
    auto& t = m.Trigger(lower ? "tr" : "TR");
    t.SetOwnName(lower ? "t" : "T");
    t.Body = kTriggerBody;
    // Runs after the defaults, so that a case can replace the owner and the body with its own.
    c.SetUp(t);
    EXPECT_EQ(c.Text(t), c.Want) << c.What;
  }
}

TEST(TrgDataTest, TheOwnerIsFoundWhenAskedEvenWhenFiledLater) {
  TModelBuilder m;
  auto& trg = m.Trigger("TR");
  trg.SetOwnName("T");
  // Nothing named T is filed yet, so the answer is null. That answer must not be kept, because the
  // same question has to succeed once the table is there.
  EXPECT_EQ(trg.OwnObj(), nullptr);
  auto& t = m.Table("T");  // a reader may file the table after its trigger
  EXPECT_EQ(trg.OwnObj(), &t);
  EXPECT_EQ(trg.FieldOwner(), &t);
  auto& v = m.View("V");
  // A new owner name must replace the table found before, and the owner may be a view as well as a
  // table.
  trg.SetOwnName("V");
  EXPECT_EQ(trg.OwnObj(), &v);

  TModelBuilder asa(dbSybaseASA);  // tables are filed under their owning user
  auto table = std::make_unique<TTestTable>(&asa.Objs(), "T");
  table->SetSchema("APP");
  table->SetOwnUser("APP");
  auto& owned = asa.Add(std::move(table));
  auto& on_owned = asa.Trigger("TR");
  // The name T alone does not identify the table in this list; the trigger's own user supplies the
  // other part of the key.
  on_owned.SetOwnUser("APP");
  on_owned.SetOwnName("T");
  EXPECT_EQ(on_owned.OwnObj(), &owned);
}

TEST(TrgDataTest, AssignCopiesTheDefinition) {
  TModelBuilder m;
  auto& from = m.Trigger("TR");
  from.SetOwnName("T");
  from.Typ = 17;
  from.Position = 3;
  from.Active = false;
  from.Description = "d";
  // The copy uses the same object list but is never filed in it, so it does not compete with the
  // original for the name.
  TTrgData copy(&m.Objs());
  copy.Assign(from);
  // Comparing the texts covers the name, owner, type, position and active flag at once. The
  // description is not part of the text and needs its own check.
  EXPECT_EQ(copy.Def(), from.Def());
  EXPECT_EQ(copy.Description, "d");
}

TEST(TrgDataTest, EmptyingMarksTheMasterAndLeavesExcludedTriggersAlone) {
  TComparePair p;
  auto& master = p.Master.Trigger("TR");
  auto& target = p.Target.Trigger("TR");
  p.Pair();
  // Kept for the end of the test: once the trigger is really emptied, its Def must equal this
  // text.
  const std::string header = target.EmptyDef();
  EXPECT_EQ(target.Body, kTriggerBody);  // a text for that moment changes nothing

  // Unlike EmptyDef, this call changes the trigger, adds a statement to the script and marks the
  // master, whose body then still has to be written back.
  target.AssignEmptyBody(true);
  EXPECT_TRUE(target.HasEmptyBody());
  EXPECT_TRUE(master.RestoreBody());
  ASSERT_EQ(p.Exec.StatementsCount(), 1);
  EXPECT_EQ(p.Exec.GetStatement(0)->Typ, TStatType::stTrigger);
  EXPECT_EQ(target.Def(), header);

  // Exclusion has to win over the request: the body stays as it is, and the drop text is empty.
  auto& excluded = p.Target.Trigger("TR2");
  excluded.CompExclude = true;
  excluded.AssignEmptyBody(true);
  EXPECT_FALSE(excluded.HasEmptyBody());
  EXPECT_EQ(excluded.DropDef(), "");
}

}  // namespace
}  // namespace qln::test
