// A PostgreSQL 15 database written whole: its pg_dump read into a model, the
// model's whole-database script replayed by psql into a fresh database, and
// that database dumps as the first one does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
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

class PGWholeScriptLiveTest : public TPGCatalogueLiveTest {
 protected:
  // The model's whole-database script, replayed by psql (stopping at the
  // first error) into a second, fresh database, dumps as the test's own
  // database does; a connection to the second one.
  std::unique_ptr<TQLNConnection> ExpectReplaysAsTheOriginal(TObjs& model) {
    model.ExtractMetadata();
    const std::string script = Write("whole.sql", JoinLines(model.MetaData, "\r\n"));
    auto copy = SecondDatabase();
    const std::string out = (dir_ / "psql.out").string();
    const std::string cmd = "psql -X -q -v ON_ERROR_STOP=1 -f '" + script + "' '" + ConninfoOf(second_) +
                            "' > '" + out + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadText(out) << "\n---- script:\n" << ReadText(script);
    EXPECT_EQ(SchemaDump(second_), SchemaDump(db_name_)) << ReadText(script);
    return copy;
  }

  std::string ConninfoOf(const std::string& database) const {
    const std::string info = Conninfo();
    return info.substr(0, info.rfind("dbname=")) + "dbname=" + database;
  }

  // Function bodies are held trimmed and with CR LF line breaks, as the
  // catalogue reader holds them: a body's edges and line breaks are not compared.
  std::string SchemaDump(const std::string& database) {
    std::string out = ReplaceAll(DumpText(database), "\r", "");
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
};

TEST_F(PGWholeScriptLiveTest, AWrittenDumpReplaysIntoTheSameDatabase) {
  for (const char* sql : kWholeSchema) ASSERT_TRUE(Run(sql)) << sql << ": " << last_error_;
  TPGScriptRead read(Dump());
  ASSERT_TRUE(read.Ok) << read.ErrorSummary();
  auto copy = ExpectReplaysAsTheOriginal(read.Model());
  EXPECT_EQ(TCatalogueLines(*copy, {}).Read(), Catalogue());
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
  ExpectReplaysAsTheOriginal(read.Model());
}

}  // namespace
}  // namespace qln::test
