// A schema written by hand agrees with the MariaDB database built from it: the
// script's model, the catalogue reader's model of the database and the model
// of the server's own dump (mariadb-dump --no-data) compare equal, each pair
// either way round, with nothing to write. Each case holds what the server
// adds to or rewrites in what it is given: display widths, DEFAULT NULL, the
// NOT NULL of key columns, table options, the index of a foreign key, the
// names of unnamed keys and checks, type synonyms, defaults and expressions.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "access/readers/dialect_script_extracts.h"
#include "access/readers/model_compare.h"
#include "access/readers/mysql_convergence_live.h"
#include "access/readers/mysql_db_extract.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

// One row of the table of cases. Both members point to string literals, which live as long as the
// program, so rows can be copied freely.
struct THandWrittenCase {
  // Serves as the suffix of the test's name, as part of the database and file names, and as the
  // printed form of the parameter. It must therefore be unique and made of letters, digits and
  // underscores only, or GoogleTest refuses the suite.
  const char* Name;
  // The text of a whole script file, with a semicolon after each statement. Neighbouring literals
  // are joined with nothing between them, so a line break or space exists only where it is
  // written: "check (json_length(k) > " followed by "0)," gives "check (json_length(k) > 0),".
  // Routines with semicolons in their bodies need the delimiter lines, as the file is read as a
  // script and not sent statement by statement.
  const char* Script;
};

// GoogleTest finds this function through the namespace of the type, so the two must stay together.
// Without it a failing case would be printed as the raw bytes of two pointers.
void PrintTo(const THandWrittenCase& c, std::ostream* os) {
  *os << c.Name;
}

// Statements within a case build on one another, and so does the expected result. In RenamedTables
// the three renames run from left to right: swap_a becomes swap_t, swap_b becomes swap_a, swap_t
// becomes swap_b, so in the end swap_a holds column b and swap_b holds column a. In
// UnnamedForeignKeysDropped, dropping c_ibfk_6 works only if numbering goes on past the c_ibfk_5
// given by hand, and dropping f_ibfk_1 only if renaming e to f also renamed its key. A wrong guess
// in the script reader then leaves a different key behind.
constexpr THandWrittenCase kCases[] = {
    {"DisplayWidths",
     "create table t (a int, b bigint, c smallint, d tinyint, e mediumint, f int(5), g int(11), h integer);"},
    {"PrimaryKeyImpliesNotNull",
     "create table t (id int primary key, name varchar(20));\n"
     "create table t2 (a int, b int, c int, primary key (a, b));"},
    {"UnnamedForeignKeyAndItsIndex",
     "create table users (id int primary key, name varchar(50) not null);\n"
     "create table posts (id int primary key, user_id int, editor_id int, title varchar(200),\n"
     "  foreign key (user_id) references users(id),\n"
     "  constraint fk_editor foreign key (editor_id) references users(id) on delete set null);"},
    {"InlineUnnamedCheck",
     "create table t (status varchar(10) check (status in ('a','b')), price decimal(10,2), qty int,\n"
     "  check (price > 0),\n"
     "  constraint chk_both check ((price > 0) AND (qty >= 1)));"},
    {"DefaultNull", "create table t (email varchar(100) default null, n int null, d date default NULL);"},
    {"EngineAndCharsetDefaults",
     "create table t1 (a int) engine=InnoDB default charset=utf8mb4;\n"
     "create table t2 (a int) engine=innodb default charset=utf8mb4 collate=utf8mb4_general_ci;\n"
     "create table t3 (a int);\n"
     "create table t4 (a int) engine=MyISAM charset=latin1;\n"
     "create table t5 (a varchar(5) character set utf8mb4, b varchar(5) collate utf8mb4_bin) charset utf8;"},
    {"BooleanAndTinyint1",
     "create table t (active boolean default true, flag tinyint(1) not null default 0, b bool default "
     "false);"},
    {"Unsigned", "create table t (a int unsigned, b bigint unsigned not null, c tinyint unsigned zerofill);"},
    {"OnUpdateCurrentTimestamp",
     "create table t (id int primary key,\n"
     "  created timestamp not null default current_timestamp,\n"
     "  updated timestamp not null default current_timestamp on update current_timestamp,\n"
     "  touched datetime default now());"},
    {"TypeSynonyms",
     "create table t (a numeric, b dec(5,1), c real, d double precision, e char, f bit, g year,\n"
     "  h float(30), i character varying(10));"},
    {"UnnamedUniqueKeys",
     "create table t (id int, email varchar(100) unique, code int, k int,\n"
     "  unique (code), constraint uq_k unique (k), unique key (code, k));"},
    {"ViewsTheServerRewrites",
     "create table users (id int primary key, name varchar(50), active tinyint(1));\n"
     "create table posts (id int primary key, user_id int, title varchar(200));\n"
     "create view active_users as select id, name from users where active;\n"
     "create view post_titles (post, title, author) as\n"
     "  select p.id, p.title, u.name from posts p join users u on u.id = p.user_id;\n"
     "create view per_user as select user_id, count(*) as n from posts group by user_id order by n desc;\n"
     "create view everything as select * from users;"},
    {"JsonColumns",
     "create table t (id int primary key, doc json, meta json not null default '{}',\n"
     "  check (json_valid(doc) or doc is null));"},
    {"ColumnChecksJsonAndFulltext",
     "create table t (id int primary key, doc json default (json_array()), k json check (json_length(k) > "
     "0),\n"
     "  s varchar(20) comment 'kind' check (s in ('a','b')), title varchar(40), fulltext key ft_title "
     "(title),\n"
     "  constraint chk_s check (s <> 'c'));"},
    {"TypedDefaults",
     "create table t (price decimal(10,2) default 0, qty int default '5', note varchar(10) default 'it''s',\n"
     "  f float default 1.5);"},
    {"NamedPrimaryKeyAndCompositeForeignKey",
     "create table items (supplier_id int, item_id int, constraint pk_items primary key (supplier_id, "
     "item_id));\n"
     "create table sales (id int primary key, supplier_id int, item_id int not null,\n"
     "  constraint fk_item foreign key (supplier_id, item_id) references items(supplier_id, item_id));"},
    {"TypedLiteralsAndCallDefaults",
     "create table t (id binary(16) not null default (unhex(replace(uuid(), '-', ''))), d date, e date,\n"
     "  primary key (id), constraint chk_range check (d >= DATE '2020-1-1' and e <= date '2030-12-31'));"},
    {"ViewsWithSubqueriesAndSubstring",
     "create table logs (id int primary key, invoice_id int, kind varchar(10));\n"
     "create view latest as select l1.invoice_id from logs l1\n"
     "  where l1.id = (select max(l2.id) from logs l2 where l2.invoice_id = l1.invoice_id and kind = 'x');\n"
     "create view parts as select substring(kind from 2 for 3) as k, substring(kind, 1) as s from logs;"},
    {"GeneratedColumns",
     "create table t (a int, b int, total int as (a+b), twice bigint generated always as (a * 2) stored,\n"
     "  old int as (a-1) persistent, tag varchar(12) charset latin1 as (concat(a,'-',b)) virtual,\n"
     "  magnitude int unsigned generated always as (abs(a)) virtual unique comment 'size',\n"
     "  lower_tag varchar(12) as (lower(tag)) check (lower_tag <> 'x'));"},
    // Migrations: each ALTER TABLE clause changes the table as the server does.
    {"DroppedColumnsKeysAndChecks",
     "create table p (id int primary key, code int, u int, v int, unique key uq_code (code, u), key ix_v (v, "
     "code));\n"
     "create table c (id int not null, pid int, a int, b int, note varchar(10), primary key (id, a),\n"
     "  constraint fk_p foreign key (pid) references p (id), constraint ck_b check (b > 0),\n"
     "  key ix_ab (a, b), key ix_note (note), unique key uq_note (note));\n"
     "alter table c drop column b, drop column note;\n"
     "alter table p drop column v;\n"
     "alter table c drop foreign key fk_p;\n"
     "alter table p drop index uq_code, add column w int, drop key if exists ix_none;\n"
     "create table d (id int primary key, x int, constraint ck_x check (x > 1), constraint ck_y check (x < "
     "9));\n"
     "alter table d drop primary key, drop constraint ck_x, drop constraint if exists ck_y;\n"},
    {"ChangedAndMovedColumns",
     "create table p (id int primary key);\n"
     "create table c (id int not null, pid int, a int not null default 1 comment 'the a', note varchar(10),\n"
     "  primary key (id, a), constraint fk_p foreign key (pid) references p (id), key ix_note (note, a));\n"
     "alter table c change pid parent_id int, rename column id to cid, alter column a set default 3;\n"
     "alter table c add column z int first, add column y int after cid, modify parent_id int first;\n"
     "alter table c modify a int, change column note memo varchar(20) after z;\n"
     "alter table c alter a drop default, rename index ix_note to ix_memo;\n"
     "alter table p change id id int auto_increment;\n"},
    {"RenamedTables",
     "create table p (id int primary key, code int, key ix_code (code));\n"
     "create table c (id int primary key, pid int, constraint fk_p foreign key (pid) references p (id),\n"
     "  foreign key (id) references c (id));\n"
     "create trigger tr_p before insert on p for each row set new.code = 1;\n"
     "alter table p rename to parent, add column note int;\n"
     "rename table c to child, child to c2;\n"
     "create table swap_a (a int);\n"
     "create table swap_b (b int);\n"
     "rename table swap_a to swap_t, swap_b to swap_a, swap_t to swap_b;\n"},
    // Keys left unnamed, dropped by the names the server gave them.
    {"UnnamedForeignKeysDropped",
     "create table p (id int primary key, x int, unique key (x));\n"
     "create table c (a int, b int, d int, foreign key (a) references p (id),\n"
     "  constraint c_ibfk_5 foreign key (b) references p (id), foreign key (d) references p (x));\n"
     "alter table c add foreign key (d) references p (id);\n"
     "alter table c drop foreign key c_ibfk_6;\n"
     "alter table c add foreign key (a) references p (x), add foreign key (b) references p (x);\n"
     "alter table c drop foreign key c_ibfk_1;\n"
     "create table e (a int, b int, foreign key (a) references p (id), constraint e_ibfk_9 foreign key (b) "
     "references p (x));\n"
     "rename table e to f;\n"
     "alter table f drop foreign key f_ibfk_1;\n"},
    // Foreign keys on the same or leading columns: the index the server made
    // for one goes when it makes one for a later key on the same columns or
    // for a key on more of them, in one statement or the next.
    {"ForeignKeysSharingTheirIndex",
     "create table p (id int primary key, b int, unique key (b));\n"
     "create table p2 (a int, b int, primary key (a, b));\n"
     "create table same (x int, constraint same_1 foreign key (x) references p (id),\n"
     "  constraint same_2 foreign key (x) references p (b));\n"
     "create table longer (x int, y int, constraint longer_1 foreign key (x) references p (id),\n"
     "  constraint longer_2 foreign key (x, y) references p2 (a, b));\n"
     "create table shorter (x int, y int, constraint shorter_1 foreign key (x, y) references p2 (a, b),\n"
     "  constraint shorter_2 foreign key (x) references p (id));\n"
     "create table later (x int, y int, constraint later_1 foreign key (x) references p (id));\n"
     "alter table later add constraint later_2 foreign key (x) references p (b);\n"
     "create table covered (x int, y int, constraint covered_1 foreign key (x) references p (id));\n"
     "create index ix_covered on covered (x, y);\n"
     "create table unnamed (x int, foreign key (x) references p (id), foreign key (x) references p (b));\n"},
    // A migration's ALTER TABLE options: keys and indexes added, renamed and
    // dropped, the comment and engine, the default character set (the columns
    // there keep theirs) and CONVERT TO CHARACTER SET (TEXT types grow to hold
    // as many characters), a view altered.
    {"TableOptionsAndCharacterSets",
     "create table if not exists acct (id int not null, email varchar(50), bal decimal(10,2), body text,\n"
     "  owner int, note varchar(20)) engine=InnoDB default charset=latin1;\n"
     "create table person (id int auto_increment primary key, name varchar(40));\n"
     "alter table acct add primary key (id);\n"
     "alter table acct modify id int not null auto_increment;\n"
     "alter table acct add index idx_email (email), add unique key uk_note (note);\n"
     "alter table acct modify email varchar(100) not null default '';\n"
     "alter table acct alter column bal set default 0;\n"
     "alter table acct rename index idx_email to ix_email;\n"
     "alter table acct add constraint fk_owner foreign key (owner) references person (id) on delete set null;\n"
     "alter table acct drop foreign key fk_owner;\n"
     "alter table acct add fulltext index ft_body (body);\n"
     "alter table acct add constraint bal_pos check (bal >= 0);\n"
     "alter table acct comment = 'accounts', auto_increment = 100;\n"
     "alter table acct convert to character set utf8mb4 collate utf8mb4_unicode_ci;\n"
     "create index ix_bal on acct (bal);\n"
     "drop index ix_bal on acct;\n"
     "alter table acct change note memo varchar(30);\n"
     "alter table acct add column created datetime default current_timestamp after id;\n"
     "create table conv (a tinytext, b text, c mediumtext, d varchar(10), e text character set utf8mb4,\n"
     "  f text character set latin1) default charset=latin1;\n"
     "alter table conv convert to character set utf8mb4;\n"
     "create table kept (a varchar(10), b text) default charset latin1;\n"
     "alter table kept default character set = utf8mb4, add column c varchar(5);\n"
     "alter table acct drop column body;\n"
     "create or replace view v_acct as select id, email from acct;\n"
     "alter view v_acct as select id, email, memo from acct;\n"
     "drop table if exists nothing;\n"},
    // Keys replaced, generated columns and a descending or ignored index added,
    // a column's character set changed, routines and triggers made and dropped.
    {"GeneratedColumnsKeysAndRoutines",
     "create table src (id int not null, a varchar(10), b int, primary key (id), key ix_a (a), unique key ux_b (b))\n"
     "  engine=InnoDB comment='src';\n"
     "alter table src drop primary key, add primary key (id, b);\n"
     "alter table src add column total int generated always as (b * 2) virtual;\n"
     "alter table src add column stored_total int as (b * 3) stored;\n"
     "alter table src add index ix_desc (b desc);\n"
     "alter table src force;\n"
     "alter table src modify column a varchar(20) character set utf8mb4 collate utf8mb4_bin;\n"
     "alter table src alter index ix_a ignored;\n"
     "delimiter //\n"
     "create procedure p() begin select 1; end//\n"
     "create procedure q() begin select 2; end//\n"
     "create trigger tr before insert on src for each row begin set new.b = 1; end//\n"
     "delimiter ;\n"
     "drop procedure if exists p;\n"
     "drop trigger if exists tr;\n"},
    // CREATE TABLE ... LIKE copies the columns, options, primary key, indexes
    // and checks, and the index made for a foreign key, not the key itself.
    {"TableLikeAnother",
     "create table p (id int primary key);\n"
     "create table src (id int not null auto_increment, a varchar(10) default 'x', b int, q int, r int,\n"
     "  primary key (id), key ix_a (a(5) desc), unique key ux_b (b), constraint ck check (b > 0),\n"
     "  constraint fk foreign key (q) references p (id), foreign key (r) references p (id), key ix_r (r, a))\n"
     "  engine=InnoDB comment='src' default charset=latin1;\n"
     "create table copy like src;\n"
     "alter table copy add column extra int, drop index ux_b;\n"
     "create table if not exists copy like p;\n"},
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second copy of the
// GoogleTest base class, which the fixture already has.
class MySQLHandWrittenLiveTest : public TMySQLConvergenceTest,
                                 public ::testing::WithParamInterface<THandWrittenCase> {};

// One text takes three ways to a model: read directly, loaded into the server and read from its
// catalogue, or loaded, dumped and read again. Comparing every pair tells where a difference
// arises. If only the pair of dump and catalogue agrees, the reading of the hand-written text is
// at odds with the server; if only the pair of script and dump agrees, look at the catalogue
// reader first.
TEST_P(MySQLHandWrittenLiveTest, ScriptDatabaseAndDumpAreOneSchema) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  // A reference is enough, since GoogleTest keeps the parameter for the whole run of the test.
  const THandWrittenCase& c = GetParam();
  // Replaces the fixture's database name before anything uses it, so database, script file, dump
  // and connection all carry the name of the case. Lower case keeps the name the same whether or
  // not the server folds names: DisplayWidths contributes "myhand_displaywidths". The std::string
  // is needed because two character pointers cannot be joined with a plus sign.
  db_name_ = AsciiLower(testing_live::UniqueName("myhand_" + std::string(c.Name)));
  // Takes only the kind of server and no name, so it has to come after db_name_ is set.
  CreateDatabase(TDatabaseType::dbMySQL);
  const std::string script = "/tmp/qln-my-hand-" + db_name_ + ".sql";
  // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
  // the file before Load reads it. A named stream would still be open then, and the server might
  // get a cut-off script. Binary mode writes the line breaks just as the case has them.
  std::ofstream(script, std::ios::binary) << c.Script;
  // Noted right after writing and ahead of the first ASSERT that can end the test, so the path is
  // on the list whichever way the test ends.
  dumps_.push_back(script);
  // The server must accept the script first: a case it refuses has no database to compare with.
  // This also catches a mistake in the case itself, before it could be taken for one in a reader.
  ASSERT_TRUE(Load(db_name_, script)) << "the server refuses the script";
  // Taken after the load and before any comparison, so dump and catalogue describe the same state
  // of the database.
  const std::string dump = DumpToFile(db_name_);
  // An empty path means there is no dump, and the second and third comparisons would have nothing
  // to read.
  ASSERT_FALSE(dump.empty());

  // Declared before the catalogue reader and therefore destroyed after it; the reader gets only a
  // bare pointer to the connection.
  auto conn = Make(TDatabaseType::dbMySQL, db_name_);
  // Its options are left as they come, unlike in tests that set a server version or the case of
  // names, so the comparison runs on the reader's defaults.
  TMySQLDBExtract catalogue;
  catalogue.SetQLNConnection(conn.get());
  // Two readers of one class, because each holds a single script file name and both are needed
  // side by side in the second comparison.
  TMySQLScriptExtract hand_written, dumped;
  // The very file the server has loaded, so a difference cannot come from two versions of the
  // text.
  hand_written.SetScriptFileName(script);
  dumped.SetScriptFileName(dump);
  {
    // The label lasts until the closing brace. Without the blocks, a failure in the second pair
    // would carry the label of the first as well.
    SCOPED_TRACE("script and catalogue");
    // The strictest pair, since both the text and the way of reading it differ. The script reader
    // must work out for itself what the server did, for example which columns are left after the
    // ALTER TABLE statements of a migration.
    ExpectOneSchemaEitherWay(hand_written, catalogue, TDatabaseType::dbMySQL);
  }
  {
    SCOPED_TRACE("script and dump");
    // The same class reads both sides, so what differs is the wording: the server spells out what
    // was left open. A column written "a int" comes back from MariaDB as "int(11) DEFAULT NULL",
    // and both must mean the same column. Migrations are settled in the dump, which holds only the
    // final tables, while the script gets there step by step.
    ExpectOneSchemaEitherWay(hand_written, dumped, TDatabaseType::dbMySQL);
  }
  {
    SCOPED_TRACE("dump and catalogue");
    // The hand-written text plays no part here. Both sides come from the server, so a failure in
    // this pair points to the dump's reading or the catalogue's, not to how the case was written.
    ExpectOneSchemaEitherWay(dumped, catalogue, TDatabaseType::dbMySQL);
  }
}

// The generator turns each row into a test of its own, named after the row, such as
// Cases/MySQLHandWrittenLiveTest.ScriptDatabaseAndDumpAreOneSchema/DisplayWidths. A single case
// can thus be run with a GoogleTest filter, and a new row in kCases needs no further registration.
INSTANTIATE_TEST_SUITE_P(Cases, MySQLHandWrittenLiveTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qln::test
