// A schema written by hand, kept in version control, against the database
// psql builds from it and against that database's pg_dump: the three are one
// schema. Whatever the server fills in or writes its own way (type aliases,
// the names of unnamed keys, the parentheses and casts of defaults, checks and
// view bodies) must not make a comparison write anything, either way round.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "access/readers/pg_db_extract_live.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using ::testing::IsEmpty;

// Runs one test per named SQL script. The script is written to a file, psql builds a database from
// it, and pg_dump's output is taken from that database. The script is then compared with the live
// catalogue and with the dump, once as master and once as target, and each comparison must end
// with no errors and no statements. Load has to come before Dump and before any catalogue read,
// since both see only what psql has built. Catalogue and dump are not compared with each other
// directly; they meet through the script.
struct THandWritten {
  // Becomes the last part of the test's name, so googletest requires it to be non-empty, unique in
  // the table, and made of ASCII letters, digits and underscores only.
  const char* Name;
  // The whole schema as psql input. It has to run without an error from start to end, and it must
  // leave at least one table behind, because the test rejects a master model that has none.
  const char* Script;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of THandWritten. Without it a failing parameter would be printed as raw bytes, since the struct
// has no stream operator.
void PrintTo(const THandWritten& c, std::ostream* os) {
  *os << c.Name;
}

// Each entry stands alone and gets its own test, so names such as account or orders may recur
// between entries. What an entry exercises is the gap between its text and the server's form of
// it. In TypeAliases, "b int8" comes back from the server as bigint and "j varchar(20)" as
// character varying(20). In UnnamedChecksAndKeys, the server names the primary key item_pkey and
// the unique key on code item_code_key. Neither kind of difference may produce a statement. In the
// migration entries, only the state after the last statement counts for the server, so the
// script's reader has to arrive at that same state.
const THandWritten kHandWritten[] = {
    {"Serial", "create table account (id serial primary key, name varchar(40) not null);\n"},
    {"BigSerial", "create table event (id bigserial primary key, at timestamptz);\n"},
    {"TypeAliases",
     "CREATE TABLE Aliases (\n"
     "  a int4, b int8, c int2, d float8, e float4, f bool, g timestamptz, h timestamp,\n"
     "  i timetz, j varchar(20), k character varying(30), l char(2), m decimal(12,3),\n"
     "  n numeric(10,2), o int, p double precision, q varchar, r bpchar(3), s int[]\n"
     ");\n"},
    {"DefaultsWithCasts",
     "create table defaults (\n"
     "  a varchar(10) default 'x',\n"
     "  b text default 'y'::text,\n"
     "  c varchar(5) default 'z'::varchar,\n"
     "  d integer default 0,\n"
     "  e numeric(10,2) default 0.00,\n"
     "  f boolean default TRUE,\n"
     "  g timestamptz default now(),\n"
     "  h timestamp default current_timestamp,\n"
     "  i date default CURRENT_DATE,\n"
     "  j integer default -1,\n"
     "  k char(1) default 'a',\n"
     "  l int[] default '{}',\n"
     "  m text default '',\n"
     "  n numeric default -2.5,\n"
     "  o date default '2024-01-31',\n"
     "  p varchar(8) default ('ab' || 'cd')\n"
     ");\n"},
    {"UnnamedChecksAndKeys",
     "create table item (\n"
     "  id integer primary key,\n"
     "  qty integer not null check (qty > 0),\n"
     "  code text unique,\n"
     "  lo integer, hi integer,\n"
     "  check (lo <= hi),\n"
     "  unique (lo, hi),\n"
     "  check (code <> '' and qty < 1000)\n"
     ");\n"},
    {"NamedChecks",
     "create table price (\n"
     "  amount numeric(10,2),\n"
     "  currency char(3) default 'EUR',\n"
     "  constraint price_positive check (amount >= 0),\n"
     "  constraint price_currency check (currency in ('EUR', 'USD'))\n"
     ");\n"},
    {"ForeignKeyCascade",
     "create table parent (id integer primary key, code varchar(10) unique);\n"
     "create table child (\n"
     "  id integer primary key,\n"
     "  parent_id integer references parent on delete cascade,\n"
     "  parent_code varchar(10),\n"
     "  foreign key (parent_code) references parent (code) on update cascade on delete set null\n"
     ");\n"},
    {"ViewsTheServerReformats",
     "create table orders (id integer primary key, customer text, amount numeric(10,2), placed date);\n"
     "create view big_orders as select id, amount from orders where amount > 100;\n"
     "CREATE VIEW Totals AS\n"
     "  SELECT customer, sum(amount) AS total, count(*) AS n\n"
     "    FROM orders\n"
     "   WHERE placed >= '2024-01-01' AND customer IS NOT NULL\n"
     "   GROUP BY customer\n"
     "  HAVING sum(amount) > 0\n"
     "   ORDER BY customer;\n"
     "create view recent as select o.id, o.customer from orders o where o.placed > current_date - 30;\n"},
    {"Indexes",
     "create table doc (id integer primary key, title text, lang varchar(5), deleted boolean);\n"
     "create index doc_title on doc (title);\n"
     "create unique index doc_lang_title on doc using btree (lang, title desc);\n"
     "create index doc_live on doc (title) where not deleted;\n"},
    {"FunctionAndTrigger",
     "create table note (id serial primary key, body text, changed timestamptz);\n"
     "create function touch() returns trigger language plpgsql as $$\n"
     "begin\n"
     "  new.changed := now();\n"
     "  return new;\n"
     "end;\n"
     "$$;\n"
     "create trigger note_touch before insert or update on note for each row execute procedure touch();\n"
     "create function note_count() returns bigint language sql stable as 'select count(*) from note';\n"},
    {"SchemaSequenceDomainAndComments",
     "create schema app;\n"
     "set search_path = app, public;\n"
     "create domain positive as integer default 1 check (value > 0);\n"
     "create sequence ticket_seq increment by 10;\n"
     "create table \"Order\" (\n"
     "  \"No\" integer primary key,\n"
     "  ticket bigint default nextval('ticket_seq'),\n"
     "  qty positive\n"
     ");\n"
     "comment on table \"Order\" is 'orders';\n"
     "comment on column \"Order\".qty is 'how many';\n"},
    {"ChecksTheServerRewrites",
     "create table ticket (\n"
     "  id serial primary key,\n"
     "  status varchar(10) not null default 'open' check (status in ('open', 'closed', 'parked')),\n"
     "  priority smallint check (priority between 1 and 5),\n"
     "  email text check (email like '%@%'),\n"
     "  title varchar(200) check (length(title) > 0),\n"
     "  estimate numeric(6,1) check (estimate >= 0.5),\n"
     "  opened date, closed date,\n"
     "  constraint ticket_dates check (closed is null or closed >= opened)\n"
     ");\n"},
    {"ViewsWithJoinsAndSubqueries",
     "create table customer (id serial primary key, name varchar(100) not null, country char(2));\n"
     "create table orders (id serial primary key, customer_id int references customer, amount "
     "numeric(12,2),\n"
     "  status varchar(10) default 'new', placed timestamptz default now());\n"
     "create view customer_totals as\n"
     "  select c.id, c.name, coalesce(sum(o.amount), 0) as total\n"
     "  from customer c left join orders o on o.customer_id = c.id\n"
     "  group by c.id, c.name;\n"
     "create view open_orders as select * from orders where status in ('new', 'paid');\n"
     "create view top_customers as\n"
     "  select name from customer where id in (select customer_id from orders where amount > 1000);\n"
     "create view order_sizes as\n"
     "  select id, case when amount >= 1000 then 'big' when amount >= 100 then 'medium' else 'small' end as "
     "size\n"
     "  from orders;\n"
     "create view recent as\n"
     "  select customer_id, count(*) as orders, max(placed) as last from orders\n"
     "  where placed > now() - interval '30 days' group by customer_id;\n"
     "create view big_recent as select r.customer_id from recent r join customer_totals t on t.id = "
     "r.customer_id\n"
     "  where t.total > 500;\n"},
    {"QuotedAndMixedCase",
     "CREATE TABLE \"Customer\" (\"Id\" INT PRIMARY KEY, \"Name\" VARCHAR(50) NOT NULL CHECK (\"Name\" <> "
     "''),\n"
     "  Email VARCHAR(80) UNIQUE);\n"
     "CREATE VIEW \"Customer View\" AS SELECT \"Id\", \"Name\", EMAIL FROM \"Customer\" WHERE \"Name\" LIKE "
     "'A%';\n"
     "CREATE INDEX \"Customer_Name\" ON \"Customer\" (\"Name\");\n"},
    {"TriggerWithArguments",
     "create table audit_log (tbl text, id integer, at timestamptz default current_timestamp);\n"
     "create table account (id integer primary key, balance numeric(12,2) default 0 not null);\n"
     "create or replace function audit() returns trigger as $body$\n"
     "begin\n"
     "  insert into audit_log (tbl, id) values (tg_argv[0], new.id);\n"
     "  return new;\n"
     "end\n"
     "$body$ language plpgsql;\n"
     "create trigger account_audit after insert or update on account\n"
     "  for each row execute procedure audit('account', 42);\n"},
    {"IdentityAndGenerated",
     "create table measure (\n"
     "  id integer generated always as identity primary key,\n"
     "  seq bigint generated by default as identity (start with 10 increment by 5),\n"
     "  width numeric(8,2), height numeric(8,2),\n"
     "  area numeric generated always as (width * height) stored\n"
     ");\n"},
    {"ViewColumnsNamedByTheStatement",
     "create table customer (id integer primary key, name text, email text);\n"
     "create view labelled (k, n) as select id, name from customer;\n"
     "create view realiased (a, b) as select id as ident, name from customer;\n"
     "create view starred (x, y, z) as select * from customer;\n"
     "create view same_names (id, name) as select id, name from customer;\n"
     "create view unioned (v) as select id from customer union select 1;\n"
     "create view partly (first_one) as select id, name from customer;\n"
     "create view on_labelled as select k, n from labelled;\n"},
    {"RenamedIndexesAndKeys",
     "create table account (id integer primary key, code text unique,\n"
     "  amount numeric constraint amount_positive check (amount > 0));\n"
     "create table entry (account_id integer references account, note text);\n"
     "create index entry_account on entry (account_id);\n"
     "alter index entry_account rename to entry_by_account;\n"
     "alter index account_pkey rename to account_key;\n"
     "alter index if exists account_code_key rename to account_code_unique;\n"
     "alter table account rename constraint amount_positive to amount_above_zero;\n"
     "alter table entry rename constraint entry_account_id_fkey to entry_account;\n"},
    {"MigrationThatReplacesAndDropsViews",
     "create table customer (id integer primary key, name text, email text);\n"
     "create table legacy (id integer, note text);\n"
     "create view customer_names as select id, name from customer;\n"
     "create view customer_emails as select id, email from customer;\n"
     "create view legacy_notes as select id, note from legacy;\n"
     "create view legacy_upper as select upper(note) as note from legacy_notes;\n"
     "create view labelled (k, n) as select id, name from customer;\n"
     "create view on_labelled as select n from labelled;\n"
     "comment on view customer_names is 'kept across the replace';\n"
     "create or replace view customer_names as select id, name, 'x'::text as tag from customer;\n"
     "drop table legacy cascade;\n"
     "alter table customer drop column email cascade, add column phone text;\n"
     "create or replace view labelled (k, n, p) as select id, name, phone from customer;\n"
     "create view scratch as select id from customer;\n"
     "create view on_scratch as select id from scratch;\n"
     "drop view scratch cascade;\n"
     "create table legacy (id integer, note text);\n"
     "create view legacy_notes as select note from legacy;\n"},
    // Tables and columns renamed: keys, indexes, checks, generated columns,
    // sequences, triggers, foreign keys and the views that read them follow.
    {"RenamedTablesAndColumns",
     "create table p (id serial primary key, code int unique);\n"
     "create table t (id int primary key, a int check (a > 0), b int generated always as (a * 2) stored,\n"
     "  pid int references p (id), constraint ck2 check (a < b + 1));\n"
     "create index on t (a);\n"
     "create view v as select a, b from t;\n"
     "create view v_where as select t.b from t where t.a > 1;\n"
     "create function touch() returns trigger language plpgsql as $$ begin return new; end $$;\n"
     "create trigger t_touch before update of a on t for each row execute function touch();\n"
     "alter table t rename column a to c;\n"
     "alter table p rename to parent;\n"
     "alter table parent rename id to pid2;\n"
     "alter table t rename to child;\n"
     "alter table child rename column c to d;\n"
     "create view v_after as select d from child;\n"
     "create view v_on_v as select a from v where b > 0;\n"
     "alter view v rename to v_renamed;\n"
     "alter table v_where rename to v_where2;\n"
     "alter view v_renamed rename column b to b2;\n"
     "alter table v_on_v rename column a to a2;\n"},
    // Sequences renamed (by ALTER SEQUENCE and by ALTER TABLE, as migration
    // tools write it): a serial column's and a plain column's defaults follow.
    {"RenamedSequences",
     "create table orders (id serial primary key, note text);\n"
     "create sequence counter_seq;\n"
     "create domain counted as bigint default nextval('counter_seq');\n"
     "create table items (id integer default nextval('counter_seq') not null,\n"
     "  n bigint default nextval('public.counter_seq'::regclass), c counted,\n"
     "  order_id integer references orders (id));\n"
     "alter table orders rename to purchases;\n"
     "alter table orders_id_seq rename to purchases_id_seq;\n"
     "alter sequence counter_seq rename to item_counter;\n"
     "alter index orders_pkey rename to purchases_pkey;\n"
     "alter table item_counter rename to item_counter2;\n"
     "create table later (id integer default nextval('item_counter2'));\n"},
    // Domains and functions renamed: the columns, domains, types and
    // parameters typed by a domain, the casts to it and the calls of a
    // function in defaults, checks, generated columns and views, and the
    // triggers and operators on a function follow; function bodies do not.
    {"RenamedDomainsAndFunctions",
     "create domain amount as integer check (value >= 0);\n"
     "create domain small_amount as amount default 1;\n"
     "create domain even as integer check (value::amount is not null) default 0::amount;\n"
     "create type pair as (lo amount, hi integer);\n"
     "create function halve(x amount) returns amount language sql immutable as 'select (x / 2)::amount';\n"
     "create function calc(n integer) returns integer language sql immutable as 'select n * 2';\n"
     "create function price(n integer) returns integer language sql immutable as 'select n + 1';\n"
     "create function price(n text) returns integer language sql immutable as 'select length(n)';\n"
     "create function same(a integer, b integer) returns boolean language sql immutable as 'select a = b';\n"
     "create operator === (leftarg = integer, rightarg = integer, function = same);\n"
     "create function stamp() returns trigger language plpgsql as $$ begin new.note := calc(1)::text;\n"
     "  return new; end $$;\n"
     "create table item (id integer primary key, qty amount, lot small_amount, sizes amount[],\n"
     "  cost integer default calc(1)::amount check (cost::amount is not null and calc(cost) < 1000),\n"
     "  twice integer generated always as (calc(id)) stored, list integer default price(2),\n"
     "  note text);\n"
     "create trigger item_stamp before insert on item for each row execute function stamp();\n"
     "create view item_view as select id, cost::amount as q, public.calc(cost) as c, cast(lot as amount) as l\n"
     "  from item;\n"
     "alter domain amount rename to quantity;\n"
     "alter function calc(integer) rename to compute;\n"
     "alter function stamp rename to stamp_row;\n"
     "alter function price(text) rename to text_price;\n"
     "alter function same(integer, integer) rename to equal;\n"
     "alter domain small_amount rename to little;\n"
     "create table later (q quantity default compute(2));\n"},
    // Tables, views and sequences moved to another schema: a table's keys,
    // checks, indexes, triggers and serial sequence go with it, the foreign
    // keys that reference it follow, and the views and defaults that read a
    // moved object name it there.
    {"MovedToAnotherSchema",
     "create schema archive;\n"
     "create table orders (id serial primary key, qty integer check (qty > 0), parent integer references orders,\n"
     "  code text unique);\n"
     "create index orders_qty on orders (qty);\n"
     "create table lines (order_id integer references orders (id) on delete cascade, n integer);\n"
     "create function touch() returns trigger language plpgsql as $$ begin return new; end $$;\n"
     "create trigger orders_touch before update on orders for each row execute function touch();\n"
     "create view big_orders as select id, qty from orders where qty > 10;\n"
     "create sequence ticket;\n"
     "create table tickets (n bigint default nextval('ticket'));\n"
     "alter sequence ticket owned by tickets.n;\n"
     "create view top_orders as select id from big_orders where qty > 100;\n"
     "create view order_ids as select id from orders;\n"
     "create sequence counter;\n"
     "create table counted (n bigint default nextval('counter'), m bigint default nextval('public.counter'));\n"
     "alter table orders set schema archive;\n"
     "alter table tickets set schema archive;\n"
     "alter view big_orders set schema archive;\n"
     "alter table order_ids set schema archive;\n"
     "alter sequence counter set schema archive;\n"
     "create table after_move (order_id integer references archive.orders);\n"},
    // Columns of an enum type the script made (the model does not hold the
    // type, but names it as the catalogue does), and a migration's changes of
    // types, identities, keys and indexes.
    {"EnumColumnsAndIdentityChanges",
     "create type mood as enum ('sad', 'ok');\n"
     "alter type mood add value 'happy';\n"
     "alter type mood add value if not exists 'meh' before 'ok';\n"
     "alter type mood rename value 'sad' to 'blue';\n"
     "create schema app;\n"
     "create type app.level as range (subtype = integer);\n"
     "create table p (id bigint generated by default as identity primary key, m mood, note varchar(10));\n"
     "alter table p add column if not exists extra integer;\n"
     "alter table p alter column note type text using note::text;\n"
     "alter table p alter column extra set not null;\n"
     "alter table p alter column extra add generated always as identity;\n"
     "alter table p drop constraint if exists nope;\n"
     "create index if not exists p_note on p (note);\n"
     "alter table p add constraint p_note_uq unique (note);\n"
     "alter index p_note rename to p_note_idx;\n"
     "comment on column p.note is 'the note';\n"
     "alter table p alter column m set default 'ok';\n"
     "set search_path = app, public;\n"
     "create table app.r (l level, moods mood[] default '{}');\n"
     "reset search_path;\n"
     "alter table p rename constraint p_note_uq to p_note_unique;\n"
     "alter table p alter column extra drop identity if exists;\n"},
    // A migration written to run without locking out the application: a key
    // made from an index built beforehand (USING INDEX), keys and checks
    // validated later, a serial key widened, columns added, changed and their
    // defaults dropped, a view replaced, a table dropped with its view.
    {"MigrationWithoutDowntime",
     "create table acct (id serial primary key, email varchar(50), owner_id integer, bal numeric(10,2));\n"
     "create table person (id bigserial primary key, name text);\n"
     "create unique index concurrently acct_email_idx on acct (email);\n"
     "alter table acct add constraint acct_email_key unique using index acct_email_idx;\n"
     "alter table acct add constraint acct_owner_fk foreign key (owner_id) references person (id) not valid;\n"
     "alter table acct validate constraint acct_owner_fk;\n"
     "alter table acct add constraint acct_bal_check check (bal >= 0) not valid;\n"
     "alter table acct alter column id type bigint;\n"
     "alter table acct add column note text not null default '';\n"
     "alter table acct alter column note drop default;\n"
     "alter table acct alter column email set data type varchar(100);\n"
     "alter table acct add column created timestamptz default now();\n"
     "alter table acct replica identity full;\n"
     "alter table acct alter column note set statistics 100;\n"
     "create view acct_v as select id, email from acct;\n"
     "create or replace view acct_v as select id, email, note from acct;\n"
     "create table tmp (a int);\n"
     "create view tmp_v as select a from tmp;\n"
     "drop table tmp cascade;\n"
     "drop index if exists nothing_here;\n"
     "create function f(a integer) returns integer language sql as 'select a';\n"
     "create or replace function f(a integer) returns integer language sql as 'select a + 1';\n"
     "alter table person add constraint person_name_key unique (name);\n"
     "alter table person drop constraint person_name_key;\n"},
    // Domains, identities, foreign keys and triggers changed by a migration.
    {"DomainsIdentitiesAndTriggersAltered",
     "create domain pos as integer;\n"
     "alter domain pos add constraint pos_check check (value > 0);\n"
     "alter domain pos set default 1;\n"
     "alter domain pos set not null;\n"
     "create table doc (id integer generated always as identity primary key, body jsonb, tags text[], n pos);\n"
     "create index doc_body on doc using gin (body);\n"
     "create index doc_tags on doc using gin (tags);\n"
     "alter table doc alter column id set generated by default;\n"
     "alter table doc alter column id restart with 100;\n"
     "create table ref (doc_id integer);\n"
     "alter table only ref add constraint ref_doc_fk foreign key (doc_id) references doc (id) not valid;\n"
     "alter table ref add column doc2 integer references doc on delete cascade;\n"
     "comment on constraint ref_doc_fk on ref is 'the doc';\n"
     "create function bump() returns trigger language plpgsql as $$ begin new.n := new.n + 1; return new; end $$;\n"
     "create trigger doc_bump before update on doc for each row when (old.n is distinct from new.n)\n"
     "  execute function bump();\n"
     "create or replace function bump() returns trigger language plpgsql as $$ begin return new; end $$;\n"
     "alter function bump() set search_path = public;\n"
     "alter domain pos drop constraint pos_check;\n"
     "alter domain pos add check (value >= 0);\n"
     "drop index if exists doc_tags;\n"
     "alter table doc add column stamp timestamp(0) without time zone default (now() at time zone 'utc');\n"
     "alter table doc alter column body set default '{}'::jsonb;\n"},
};

// The base fixture supplies what the test body leans on: the scratch directory dir_, the
// connection conn_, Conninfo, Write and Dump. WithParamInterface adds GetParam, which returns the
// table entry the current test was made for.
class PGHandWrittenLiveTest : public TPGCatalogueLiveTest, public ::testing::WithParamInterface<THandWritten> {
 protected:
  // The script run by psql into the test's database, stopping at its first error.
  void Load(const std::string& file) {
    // What psql prints goes to a file next to the script, where it can be read after a failure,
    // instead of mixing with the test's own output.
    const std::string out = (dir_ / "psql.out").string();
    // With -X no personal psqlrc can change the session. ON_ERROR_STOP=1 makes psql quit with a
    // non-zero status at the first failing statement; without it, psql would carry on and still
    // exit with 0, and the comparison would run against half a schema. The redirection 2>&1 has to
    // follow the one to the file, or the error messages would still go to the terminal. Single
    // quotes keep the connection string, which may contain spaces, one shell argument, so neither
    // it nor the paths may contain a single quote.
    const std::string cmd =
        "psql -X -q -v ON_ERROR_STOP=1 -f '" + file + "' '" + Conninfo() + "' > '" + out + "' 2>&1";
    // system returns 0 only when the shell ended normally with exit code 0, so a psql that cannot
    // be started, cannot connect or stops in the script fails here, with the command in the
    // message.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }

  // Where a model is read from. Script and Dump are both SQL files that go through the same kind
  // of reader and differ only in the path; Catalogue reads the database over the connection.
  enum class TSide { Script, Catalogue, Dump };
  // Only feeds the trace message, so the words are free to change. It is static because it needs
  // nothing from the fixture.
  static const char* SideName(TSide side) {
    // There is no default label on purpose of checking: a compiler that warns about unhandled
    // enumerators can then point here when TSide grows.
    switch (side) {
      case TSide::Script: return "script";
      case TSide::Catalogue: return "catalogue";
      case TSide::Dump: return "dump";
    }
    // Reached only by a value that is none of the enumerators. It keeps control from running off
    // the end of a function that must return a pointer.
    return "";
  }

  // Makes a new reader for one side and hands its ownership to the caller. Both paths are passed
  // each time so that the call looks the same for each side; the catalogue uses neither, and a
  // file side uses one.
  std::unique_ptr<TCustomExtract> Reader(TSide side, const std::string& script, const std::string& dump) {
    // The catalogue is dealt with first and returns early, so the code below has only the two file
    // sides left to tell apart.
    if (side == TSide::Catalogue) {
      auto reader = std::make_unique<TPGDBExtract>();
      reader->Name = "PGDBExtract";
      // The reader gets a plain pointer while conn_ keeps the ownership. The connection belongs to
      // the fixture and the readers are locals of the loop in the test, so it outlives them. Both
      // catalogue passes of a test use this same connection.
      reader->SetQLNConnection(conn_.get());
      // The pointer to the derived reader converts to a pointer to TCustomExtract on return, so
      // the caller works with each side through the base type.
      return reader;
    }
    auto reader = std::make_unique<TPGScriptExtract>();
    reader->Name = "PGScriptExtract";
    // Script takes the hand-written file, and whatever else gets this far takes the dump. A new
    // file-based side would silently read the dump unless this choice is extended with it.
    reader->SetScriptFileName(side == TSide::Script ? script : dump);
    return reader;
  }

  // The number of objects of each kind, to see that both sides read something
  // and the same things.
  static std::string Kinds(TObjs& m) {
    // The counts are put into one string so that a mismatch prints both full lists, labelled, in a
    // single failure message. Only numbers are compared here: two models with one view each agree
    // even if the views differ, and it is the list of statements that has to reveal that. A kind
    // that is not listed, such as the operator one of the scripts creates, is not counted, so a
    // new kind of object needs its own entry here to be covered by this check.
    return "tables " + std::to_string(m.Tbl.Count()) + ", views " + std::to_string(m.Viw.Count()) +
           ", constraints " + std::to_string(m.Ctr.Count()) + ", indexes " + std::to_string(m.Idx.Count()) +
           ", functions " + std::to_string(m.Prc.Count()) + ", triggers " + std::to_string(m.Trg.Count()) +
           ", sequences " + std::to_string(m.Gnr.Count()) + ", domains " + std::to_string(m.Dmn.Count());
  }
};

// Makes four comparisons per script: two other sides, each in two directions. They all share one
// loaded database and one dump, so the work with psql and pg_dump is done once, and the
// comparisons are expected to leave the database as it is.
TEST_P(PGHandWrittenLiveTest, TheScriptItsDatabaseAndItsDumpAreOneSchema) {
  const std::string script = Write("schema.sql", GetParam().Script);
  // Must come before Dump, which would otherwise describe a database without the schema.
  Load(script);
  // Taken once, before the loop, so both passes against the dump read the same file. It is passed
  // to Reader in the catalogue passes too, where it is not used.
  const std::string dump = Dump();
  for (TSide other : {TSide::Catalogue, TSide::Dump}) {
    // One direction is not enough. The statements would turn the target into the master, so an
    // object missing from one side calls for a create in one direction and a drop in the other,
    // and a mistake in how either is decided may show up in just one of them.
    for (bool script_is_master : {true, false}) {
      // The trace lasts until the end of this pass and is added to each failure within it, for
      // example "script against dump, script as target". Without it, four passes through the same
      // expectations could not be told apart.
      SCOPED_TRACE(std::string("script against ") + SideName(other) + (script_is_master ? ", script as master" : ", script as target"));
      // The readers are made anew in each pass, so no model read earlier can carry over into the
      // next comparison. They are declared before run, which is handed references to them; locals
      // are destroyed in reverse order, so run goes first and the readers are still alive while it
      // does.
      auto script_reader = Reader(TSide::Script, script, dump);
      auto other_reader = Reader(other, script, dump);
      // The first argument is the master and the second the target. With script_is_master false,
      // the two conditions swap together, so the script and the other side still each appear
      // exactly once.
      TPGCompare run(script_is_master ? *script_reader : *other_reader,
                     script_is_master ? *other_reader : *script_reader);
      // A reader that failed could leave a model incomplete, and an empty list of statements would
      // then prove little, so errors are checked as well. The checks are EXPECT and not ASSERT,
      // which lets one pass report errors, statements and counts together and lets the remaining
      // passes run.
      EXPECT_THAT(run.Errors, IsEmpty());
      // The central check: two equal schemas need no change. When it fails, the statements are
      // printed one below the other, and they usually show directly which object or property the
      // two sides see differently.
      EXPECT_THAT(run.Statements, IsEmpty()) << JoinLines(run.Statements, "\n");
      // Two empty models would also compare without a statement. Asking for a table in the master,
      // which is the script in one direction and the other side in the reverse one, rules that out
      // for each side in turn.
      EXPECT_NE(run.MasterHolder.Metadata()->Tbl.Count(), 0);
      // Catches an object that one side reads and the other does not, in case the comparison
      // passes over it without writing a statement. If the dump's reader skipped a trigger, for
      // instance, the trigger counts would differ even with the statement list empty.
      EXPECT_EQ(Kinds(*run.MasterHolder.Metadata()), Kinds(*run.TargetHolder.Metadata()));
    }
  }
}

// ValuesIn copies the entries, but the copies still point at the string literals, which live as
// long as the program. The lambda names each test after its entry, so a single schema can be run
// with a filter ending in, say, "/RenamedSequences" instead of an index that would shift when an
// entry is added in the middle of the table.
INSTANTIATE_TEST_SUITE_P(Schemas, PGHandWrittenLiveTest, ::testing::ValuesIn(kHandWritten),
                         [](const ::testing::TestParamInfo<THandWritten>& info) { return info.param.Name; });

}  // namespace
}  // namespace qln::test
