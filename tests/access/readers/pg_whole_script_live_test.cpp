// A PostgreSQL 15 database written whole: its pg_dump read into a model, the
// model's whole-database script replayed by psql into a fresh database, and
// that database dumps as the first one does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "access/readers/pg_db_extract_live.h"
#include "access/readers/pg_script_live.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

// Every kind the PostgreSQL script parser holds, with the orders a replay
// needs: a table whose default takes a sequence, a function reading a table,
// a trigger calling a function, an operator implemented by one, a rule on a
// table whose name needs quotes, a view over a function.
constexpr const char* kWholeSchema[] = {
    "create schema app",
    "comment on schema app is 'application'",
    "create domain app.positive as integer default 5 constraint positive_check check (value > 0)",
    "create type app.pair as (a integer, b text)",
    "create sequence app.ticket_seq increment by 5",
    "create table app.customer (id serial primary key, code varchar(20) not null unique, name text, "
    "credit app.positive, best app.pair)",
    "create table app.\"Orders\" (id bigint generated always as identity primary key, "
    "customer_id integer not null references app.customer (id) on delete cascade, "
    "amount numeric(10,2) default 0 check (amount >= 0), ticket bigint default nextval('app.ticket_seq'))",
    "comment on table app.\"Orders\" is 'orders'",
    "create index orders_amount_idx on app.\"Orders\" (amount desc)",
    "create function app.order_total(c integer) returns numeric language sql as "
    "$$ select sum(amount) from app.\"Orders\" where customer_id = c $$",
    "create view app.totals as select id, app.order_total(id) as total from app.customer",
    "create function app.touch() returns trigger language plpgsql as $$\nbegin\n"
    "  new.amount := coalesce(new.amount, 0);\n  return new;\nend\n$$",
    "create trigger orders_touch before insert on app.\"Orders\" for each row execute function app.touch()",
    "create rule orders_no_negative as on insert to app.\"Orders\" where new.amount < 0 do instead nothing",
    "create function app.int_lt(a integer, b integer) returns boolean language sql immutable as "
    "$$ select a < b $$",
    "create operator app.<<< (leftarg = integer, rightarg = integer, procedure = app.int_lt)",
    "create operator class app.int_order for type integer using btree as operator 1 <, operator 2 <=, "
    "operator 3 =, operator 4 >=, operator 5 >, function 1 btint4cmp(integer, integer)",
};

class PGWholeScriptLiveTest : public TPGScriptLiveTest {
 protected:
  void TearDown() override {
    if (!copy_.empty()) {
      auto admin = Make(TDatabaseType::dbPostgreSQL, "postgres");
      admin->SetConnected(true);
      if (admin->Connected()) Exec(*admin, "drop database if exists " + copy_ + " with (force)");
    }
    TPGScriptLiveTest::TearDown();
  }

  // A fresh database beside the test's own; its name.
  std::string CreateCopy() {
    copy_ = db_name_ + "_copy";
    auto admin = Make(TDatabaseType::dbPostgreSQL, "postgres");
    admin->SetConnected(true);
    Exec(*admin, "drop database if exists " + copy_);
    Exec(*admin, "create database " + copy_);
    return copy_;
  }

  std::string ConninfoOf(const std::string& database) const {
    std::string info = Conninfo();
    return info.substr(0, info.rfind("dbname=")) + "dbname=" + database;
  }

  // psql runs the file, stopping at the first error; its output when it fails.
  std::string Replay(const std::string& database, const std::string& file) {
    const std::string out = (dir_ / "psql.out").string();
    const std::string cmd = "psql -X -q -v ON_ERROR_STOP=1 -f '" + file + "' '" + ConninfoOf(database) +
                            "' > '" + out + "' 2>&1";
    if (std::system(cmd.c_str()) == 0) return {};
    return "psql failed:\n" + ReadText(out);
  }

  // pg_dump --schema-only of a database, without its comment lines and the
  // session key of its \restrict lines. Function bodies are held trimmed and
  // with CR LF line breaks, as the catalogue reader holds them: a body's
  // edges and line breaks are not compared.
  std::string SchemaDump(const std::string& database) {
    const std::string file = (dir_ / (database + ".dump")).string();
    const std::string cmd = "pg_dump --schema-only -f '" + file + "' '" + ConninfoOf(database) + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::istringstream in(ReadText(file));
    std::string out;
    for (std::string line; std::getline(in, line);)
      if (!line.starts_with("--") && !line.starts_with("\\restrict") && !line.starts_with("\\unrestrict"))
        out += line + "\n";
    out = ReplaceAll(out, "\r", "");
    for (const char* edge : {"$$ ", "$$\n"}) out = ReplaceAll(out, edge, "$$");
    for (const char* edge : {" $$", "\n$$"}) out = ReplaceAll(out, edge, "$$");
    return out;
  }

  static std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string copy_;
};

TEST_F(PGWholeScriptLiveTest, AWrittenDumpReplaysIntoTheSameDatabase) {
  for (const char* sql : kWholeSchema) ASSERT_TRUE(Run(sql)) << sql << ": " << last_error_;
  TPGScriptRead read(Dump());
  ASSERT_TRUE(read.Ok) << read.ErrorSummary();

  read.Model().ExtractMetadata();
  const std::string script = Write("whole.sql", JoinLines(read.Model().MetaData, "\r\n"));
  const std::string copy = CreateCopy();
  ASSERT_EQ(Replay(copy, script), "") << ReadText(script);
  EXPECT_EQ(SchemaDump(copy), SchemaDump(db_name_)) << ReadText(script);
  EXPECT_EQ(Catalogue(), [&] {
    auto c = Make(TDatabaseType::dbPostgreSQL, copy);
    c->SetConnected(true);
    return TCatalogueLines(*c, {}).Read();
  }());
}

// The kinds the catalogue reader reads.
constexpr const char* kCatalogueSchema[] = {
    "create schema app",
    "create domain app.positive as integer default 5 constraint positive_check check (value > 0)",
    "create sequence app.ticket_seq increment by 5",
    "create table app.customer (id serial primary key, code varchar(20) not null unique, name text, "
    "credit app.positive)",
    "comment on column app.customer.name is 'full name'",
    "create table app.\"Orders\" (id bigint generated by default as identity primary key, "
    "customer_id integer not null references app.customer (id) on delete cascade, "
    "amount numeric(10,2) default 0 check (amount >= 0), ticket bigint default nextval('app.ticket_seq'))",
    "create index orders_amount_idx on app.\"Orders\" (amount desc)",
    "create view app.big_orders as select id, amount from app.\"Orders\" where amount > 100",
    "create view app.biggest as select max(amount) as amount from app.big_orders",
};

TEST_F(PGWholeScriptLiveTest, ACatalogueWrittenWholeReplaysIntoTheSameDatabase) {
  for (const char* sql : kCatalogueSchema) ASSERT_TRUE(Run(sql)) << sql << ": " << last_error_;
  TPGCatalogueRead read(*conn_);
  ASSERT_TRUE(read.Ok) << read.ErrorSummary();

  read.Model().ExtractMetadata();
  const std::string script = Write("whole.sql", JoinLines(read.Model().MetaData, "\r\n"));
  const std::string copy = CreateCopy();
  ASSERT_EQ(Replay(copy, script), "") << ReadText(script);
  EXPECT_EQ(SchemaDump(copy), SchemaDump(db_name_)) << ReadText(script);
}

}  // namespace
}  // namespace qln::test
