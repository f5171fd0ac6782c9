// The MySQL catalogue reader on the MariaDB server of the tests: every kind it
// reads, names the server refuses unquoted, views whatever their algorithm,
// sequences left out, keys linked to their columns, the gates and the
// progress, and the server's own dump read back by the script reader.
#include "access/readers/mysql_db_extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "access/live_env.h"
#include "access/live_server.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/model_compare.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using enum TConstraintType;
using Lines = std::vector<std::string>;

// What the links of UseOf name: objects, and columns as table.column.
std::set<std::string> UsesOf(const TDbObj& obj) {
  // A set drops duplicates and sorts the names, so a test compares what is linked and not the
  // order or number of the links.
  std::set<std::string> out;
  for (const auto& link : obj.UseOf()) {
    // A link without an object is passed over, so a reference that was not resolved shows up as a
    // missing name in the comparison.
    if (link->Obj == nullptr) continue;
    // The column code of table Orders gives "Orders.code", the table itself plain "Orders", so a
    // column cannot be mistaken for a table of the same name.
    out.insert(link->Obj->IsFieldObj() ? link->Obj->FieldOwnerName() + "." + link->Obj->ObjName()
                                       : link->Obj->ObjName());
  }
  return out;
}

// The schema is built on conn_ and read back on read_conn_, so the reader sees only what the
// server holds. Connect comes first: Run needs conn_, and Read opens the database Connect created.
// What the reader reports through its callbacks is gathered here for the tests to check
// afterwards.
class MySQLDBExtractLiveTest : public TLiveServerTest {
 protected:
  // Stays void, because ASSERT_TRUE leaves the function with a plain return.
  void Connect() {
    CreateDatabase(dbMySQL);
    conn_ = Make(dbMySQL, db_name_);
    conn_->SetConnected(true);
    ASSERT_TRUE(conn_->Connected()) << (errors_.empty() ? "" : errors_.back());
  }
  // Statements go to the server one by one and in order, so a table must stand before the key,
  // view or trigger that names it. A routine body may hold semicolons without any DELIMITER.
  void Run(const Lines& statements) {
    for (const std::string& s : statements) Exec(*conn_, s);
  }
  // A reader on a connection of its own to the test's database.
  bool Read(TDBStructure& holder, bool aCaseSensitive = true,
            TMySQLServerVersionType aVersion = TMySQLServerVersionType::st_MySQL_5x) {
    read_conn_ = Make(dbMySQL, db_name_);
    reader_ = std::make_unique<TMySQLDBExtract>();
    reader_->SetQLNConnection(read_conn_.get());
    reader_->SetDBStructure(&holder);
    // The options live in the holder's model, not in the reader, and must be set before
    // ExtractDatabase. The version is what the caller states here, which lets a test act out an
    // older server on the one it has.
    holder.Objs()->MySQLServerOptions().SQLServerVersion = aVersion;
    holder.Objs()->MySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers = aCaseSensitive;
    reader_->OnLogNextLine = [this](TObject*, const std::string& t) { read_log_.push_back(t); };
    reader_->OnErrorMessage = [this](TObject*, const std::string& t) { read_errors_.push_back(t); };
    reader_->OnProgressUpdate = [this](TObject*, int v, int) { progress_.push_back(v); };
    return reader_->ExtractDatabase();
  }
  // Compares whole lines: "Extracting tables" without its dots is not found.
  bool Logged(const std::string& line) const {
    return std::find(read_log_.begin(), read_log_.end(), line) != read_log_.end();
  }

  // Members are destroyed in reverse order, so reader_ goes before read_conn_, to which it was
  // given a bare pointer. Both are members rather than locals of Read because tests ask reader_
  // for its messages after the read.
  std::unique_ptr<TQLNConnection> conn_, read_conn_;
  std::unique_ptr<TMySQLDBExtract> reader_;
  Lines read_log_, read_errors_;
  std::vector<int> progress_;
};

// Orders has mixed case, order is a reserved word and my table holds a space, so each fails or
// changes if a reader forgets to quote. Tests count on the totals: four tables, two views, one
// foreign key, one trigger, one function and one procedure. Adding a statement means adjusting
// those counts.
const Lines kMySQLSchema = {
    "create table `Orders` (id int not null auto_increment primary key, code varchar(10) not null,"
    " amount decimal(10,2) default 0, unique key uk_code (code), key ix_amount (amount))",
    "create table `order` (id int primary key, order_id int, note varchar(20) default 'it''s',"
    " constraint fk_orders foreign key (order_id) references `Orders` (id) on delete cascade,"
    " constraint chk_note check (note <> ''))",
    "create table `my table` (a int)",
    "create sequence seq_left_out",
    "create algorithm=merge view v_merge as select id, code from `Orders`",
    "create view v_undefined as select id from `order`",
    "create table audit (n int)",
    "create trigger trg_orders after update on `Orders` for each row insert into audit values (new.id)",
    "create function f_nosql(a int) returns int no sql deterministic return a + 1",
    "create procedure p_mod(in a int) modifies sql data begin update audit set n = a; end",
};

TEST_F(MySQLDBExtractLiveTest, ReadsEveryKindTheServerHolds) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  Connect();
  Run(kMySQLSchema);
  TDBStructure holder;
  ASSERT_TRUE(Read(holder)) << (read_errors_.empty() ? "" : read_errors_.front());
  // The cast to a reference throws if the model is not a TObjs, so no null check follows.
  TObjs& m = *dynamic_cast<TObjs*>(holder.Objs());

  for (const char* name : {"Orders", "order", "my table", "audit"}) EXPECT_NE(m.GetTable(name), nullptr) << name;
  // Exactly four: a view or the sequence taken for a table would raise the count even if the names
  // above were all found.
  EXPECT_EQ(m.Tbl.Count(), 4);
  EXPECT_NE(m.GetView("v_merge"), nullptr);  // a MERGE view is a view
  EXPECT_NE(m.GetView("v_undefined"), nullptr);
  EXPECT_EQ(m.Viw.Count(), 2);
  // The sequence must be left out with a warning that names it, not silently. Any one matching
  // message is enough.
  bool warned = false;
  for (const TMsgData& msg : reader_->MsgManager().Messages())
    warned |= msg.MsgType == TMsgType::mt_Wrn && msg.Msg.find("seq_left_out") != std::string::npos;
  EXPECT_TRUE(warned);
  EXPECT_EQ(m.GetTable("seq_left_out"), nullptr);

  auto* trg = dynamic_cast<TTrgData*>(m.GetTrigger("trg_orders"));
  ASSERT_NE(trg, nullptr);
  EXPECT_EQ(trg->BefAft, TBefAftType::baAfter);
  EXPECT_EQ(trg->InsUpdDel, TInsUpdDelSet{TInsUpdDelType::iudUpdate});
  EXPECT_EQ(trg->OwnName(), "Orders");
  // The body is only the statement after "for each row"; timing, event and table are held in the
  // fields checked above.
  EXPECT_EQ(trg->Body, "insert into audit values (new.id)");

  auto* f = dynamic_cast<TPrcData*>(m.GetProcedure("f_nosql"));
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Func);
  EXPECT_TRUE(f->MySqlOptions.Contains(TMySQLProcOptions::mpNoSql));
  EXPECT_EQ(f->Body, "return a + 1");
  auto* p = dynamic_cast<TPrcData*>(m.GetProcedure("p_mod"));
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->Func);
  // The procedure is declared "modifies sql data", so none of the other three characteristics may
  // be set.
  for (TMySQLProcOptions o : {TMySQLProcOptions::mpReadsSqlData, TMySQLProcOptions::mpNoSql,
                              TMySQLProcOptions::mpContainsSql})
    EXPECT_FALSE(p->MySqlOptions.Contains(o));
  ASSERT_EQ(p->Params.size(), 1u);
  EXPECT_EQ(p->Params[0]->InOut, TParamInOutType::ioIn);

  // Keys and indexes come from the CREATE texts, linked to their columns.
  auto* uk = dynamic_cast<TIdxData*>(m.GetIndex("Orders.uk_code"));
  // An index is looked up by table and index name together, here "Orders.uk_code".
  ASSERT_NE(uk, nullptr);
  EXPECT_TRUE(uk->Unique);
  EXPECT_EQ(UsesOf(*uk), (std::set<std::string>{"Orders", "Orders.code"}));
  TCtrData* fk = nullptr;
  TCtrData* check = nullptr;
  // Keys and checks share one list, so they are told apart by type. The schema has a single
  // foreign key, but the check is also matched by name.
  for (TDbObj* obj : m.Ctr) {
    auto* c = dynamic_cast<TCtrData*>(obj);
    if (c->ctType() == ctFKey) fk = c;
    if (c->ctType() == ctCheck && c->ObjName() == "chk_note") check = c;
  }
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->ObjName(), "fk_orders");
  EXPECT_EQ(fk->OnDelete, TUDAction::udaCascade);
  const std::set<std::string> fk_uses = UsesOf(*fk);
  // A foreign key links to both ends: its own table and column, and the table and column it refers
  // to. Further links would not fail the test.
  for (const char* used : {"order", "order.order_id", "Orders", "Orders.id"})
    EXPECT_TRUE(fk_uses.contains(used)) << used << " in " << ::testing::PrintToString(fk_uses);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->TblName(), "order");
  EXPECT_EQ(m.GetTableField("order", "note") != nullptr, true);
  // The default is kept as SQL text, with its outer quotes and the doubled inner one, not as the
  // value it's.
  EXPECT_EQ(dynamic_cast<TFldData*>(m.GetTableField("order", "note"))->FDefValue, "'it''s'");

  EXPECT_TRUE(Logged("Extracting tables..."));
  EXPECT_TRUE(Logged("Extracting procedures..."));
  EXPECT_TRUE(Logged("Extracting triggers..."));
  EXPECT_TRUE(Logged("Linking dependencies..."));
}

TEST_F(MySQLDBExtractLiveTest, NamesFoldWhenIdentifiersAreNotCaseSensitive) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  Connect();
  Run({"create table `Orders` (id int primary key)", "create table `order` (id int)", "create table `my table` (a int)"});
  TDBStructure holder;
  ASSERT_TRUE(Read(holder, /*aCaseSensitive=*/false)) << (read_errors_.empty() ? "" : read_errors_.front());
  // Created as Orders, order and my table, the names are found in the list in upper case.
  for (const char* name : {"ORDERS", "ORDER", "MY TABLE"}) EXPECT_NE(holder.Objs()->List(TModelList::mlTbl)->Find(name), nullptr) << name;
}

TEST_F(MySQLDBExtractLiveTest, OlderServersGiveTablesAndViewsOnlyAndStillLink) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  Connect();
  Run(kMySQLSchema);
  TDBStructure holder;
  ASSERT_TRUE(Read(holder, true, TMySQLServerVersionType::st_MySQL_4x));
  // The server does hold a function, a procedure and a trigger; only the stated version keeps them
  // from being read.
  EXPECT_EQ(holder.Objs()->Prc.Count(), 0);
  EXPECT_EQ(holder.Objs()->Trg.Count(), 0);
  EXPECT_EQ(holder.Objs()->Tbl.Count(), 4);
  EXPECT_FALSE(Logged("Extracting procedures..."));
  EXPECT_FALSE(Logged("Extracting triggers..."));
  EXPECT_TRUE(Logged("Linking dependencies..."));
  EXPECT_FALSE(dynamic_cast<TObjs*>(holder.Objs())->GetIndex("Orders.uk_code")->UseOf().empty());
}

TEST_F(MySQLDBExtractLiveTest, WithEveryGateClearedOnlyTheProgressAndTheLinkRun) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  Connect();
  Run(kMySQLSchema);
  TDBStructure holder;
  // The reader is set up by hand because Read would run the extraction before the set of kinds
  // could be cleared.
  read_conn_ = Make(dbMySQL, db_name_);
  TMySQLDBExtract reader;
  reader.SetQLNConnection(read_conn_.get());
  reader.SetDBStructure(&holder);
  reader.SetExtractObjects(TCmpObjSetType{});
  reader.OnProgressUpdate = [this](TObject*, int v, int) { progress_.push_back(v); };
  ASSERT_TRUE(reader.ExtractDatabase());
  // Only neighbouring repeats are merged: 0, 0, 1, 1 becomes 0, 1, while a value that came back
  // later would stay and fail the comparison. The exact list also rules out the skipped values 3,
  // 4 and 12 to 15.
  progress_.erase(std::unique(progress_.begin(), progress_.end()), progress_.end());
  EXPECT_EQ(progress_, (std::vector<int>{0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 16}));
  EXPECT_EQ(holder.Objs()->Tbl.Count(), 0);
}

TEST_F(MySQLDBExtractLiveTest, ParserMessagesListedOnceRefusedTableKeepsNoKeys) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  Connect();
  // A column type the parser does not know gives one parser error.
  Run({"create table t_inet (a inet6, b int primary key)", "create table kept (id int primary key)"});
  TDBStructure holder;
  read_conn_ = Make(dbMySQL, db_name_);
  TMySQLDBExtract reader;
  reader.SetQLNConnection(read_conn_.get());
  reader.SetDBStructure(&holder);
  reader.SetExcludeObjsNames({"kept"});
  reader.OnErrorMessage = [](TObject*, const std::string&) {};
  // One column the parser cannot read is enough to make the whole extraction return false.
  EXPECT_FALSE(reader.ExtractDatabase());
  int inet_errors = 0;
  for (const TMsgData& msg : reader.MsgManager().Messages())
    if (msg.Msg.find("INET6") != std::string::npos) ++inet_errors;
  // The search is case-sensitive and looks for INET6 in capitals, though the statement has it in
  // lower case. Two would mean the same parser message was listed twice.
  EXPECT_EQ(inet_errors, 1);
  EXPECT_EQ(holder.Objs()->Tbl.Find("kept"), nullptr);
  // Leaving a table out must take its primary key along; a constraint whose table is not in the
  // model would be left hanging otherwise.
  for (TDbObj* obj : holder.Objs()->Ctr)
    EXPECT_NE(dynamic_cast<TCtrData*>(obj)->TblName(), "kept");
}

// The server's own dump of the schema, read by the script reader, compared
// with the catalogue as this reader reads it, both ways: nothing to write.
TEST_F(MySQLDBExtractLiveTest, TheServersDumpComparesEqualToTheCatalogue) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  Connect();
  Run(kMySQLSchema);
  const std::string dump = "/tmp/qln-my-dump-" + db_name_ + ".sql";
  // Routines have to be asked for, since the dump leaves them out by default; without them the
  // function and procedure would exist in the catalogue alone. Rows are not needed to compare a
  // schema.
  const std::string cmd = "mariadb-dump --no-data --routines --triggers -h " + testing_live::Env("QLN_TEST_MY_HOST") +
                          " -P " + testing_live::Env("QLN_TEST_MY_PORT") + " -u " +
                          testing_live::Env("QLN_TEST_MY_USER") + " " + db_name_ + " > " + dump;
  // The shell returns the exit status of the dump program, so a refused connection stops the test
  // here instead of comparing an empty file.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  TMySQLScriptExtract script;
  script.SetScriptFileName(dump);
  auto conn = Make(dbMySQL, db_name_);
  TMySQLDBExtract reader;
  reader.SetQLNConnection(conn.get());
  // Neither reader has been run yet; both are handed over merely set up with their source.
  ExpectOneSchemaEitherWay(script, reader, dbMySQL);
  std::remove(dump.c_str());
}

}  // namespace
}  // namespace qln::test
