// ALTER TABLE's clauses change the model's table as the server changes the
// table: columns dropped, changed, renamed and moved, keys, indexes and checks
// dropped and renamed, each clause after the one before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "parsers/mysql/mysql_parse.h"

namespace qln::test {
namespace {

using enum TConstraintType;

// The table's columns in order ("a!" NOT NULL, "=v" its default), then its
// keys and indexes sorted: "PK(a,b)", "FK fk(a)", "CK ck", "IX ix(a)", "UX ux(a)".
std::vector<std::string> Describe(TMySQLParse& aParse, std::string_view aTable) {
  std::vector<std::string> out;
  const TTblData* table = aParse.Table(aTable);
  if (table == nullptr) return out;
  std::string columns;
  for (const auto& f : table->Flds) {
    if (!columns.empty()) columns += " ";
    columns += f->ObjName() + (f->Nullable ? "" : "!");
    if (!f->DefValue().empty()) columns += "=" + f->DefValue();
  }
  out.push_back(columns);
  const auto list = [](const TKeyColumns& aColumns) {
    std::string s = "(";
    for (const TKeyColumn& c : aColumns) s += (s.size() > 1 ? "," : "") + c.Name;
    return s + ")";
  };
  std::vector<std::string> keys;
  for (TDbObj* obj : aParse.model.Ctr) {
    const auto* key = dynamic_cast<const TCtrData*>(obj);
    if (key == nullptr || key->TblName() != table->ObjName()) continue;
    const std::string name = key->ObjName().empty() ? key->SysName : key->ObjName();
    switch (key->ctType()) {
      case ctPKey: keys.push_back("PK" + list(key->Flds)); break;
      case ctFKey: keys.push_back("FK " + name + list(key->Flds)); break;
      case ctCheck: keys.push_back("CK " + name); break;
      default: keys.push_back("? " + name); break;
    }
  }
  for (TDbObj* obj : aParse.model.Idx) {
    const auto* index = dynamic_cast<const TIdxData*>(obj);
    if (index != nullptr && index->TblName == table->ObjName())
      keys.push_back((index->Unique ? "UX " : "IX ") + index->ObjName() + list(index->Flds));
  }
  std::sort(keys.begin(), keys.end());
  out.insert(out.end(), keys.begin(), keys.end());
  return out;
}

TEST(MySQLAlterTableTest, EachClauseChangesTheTableAsTheServerDoes) {
  struct TCase {
    const char* Statement;
    std::vector<std::string> Table;  // Describe's lines of c
  };
  const std::string schema =
      "create table p (id int primary key);\n"
      "create table c (id int not null, pid int, a int not null default 1, b int, note varchar(10),\n"
      "  primary key (id, a), constraint fk_p foreign key (pid) references p (id), constraint ck_b check (b > 0),\n"
      "  key ix_ab (a, b), key ix_note (note), unique key ux_note (note, b));\n";
  const std::vector<std::string> as_made = {
      "id! pid a!=1 b note", "CK ck_b", "FK fk_p(pid)", "IX ix_ab(a,b)", "IX ix_note(note)",
      "PK(id,a)", "UX ux_note(note,b)"};
  const TCase cases[] = {
      // An index loses the column (and goes when none is left); a unique key
      // and a check on it go.
      {"alter table c drop column b;",
       {"id! pid a!=1 note", "FK fk_p(pid)", "IX ix_ab(a)", "IX ix_note(note)", "PK(id,a)"}},
      {"alter table c drop note, drop column if exists none;",
       {"id! pid a!=1 b", "CK ck_b", "FK fk_p(pid)", "IX ix_ab(a,b)", "PK(id,a)"}},
      // The foreign key's own index, which the model makes once the script is
      // read (when no key serves it), stays.
      {"alter table c drop foreign key fk_p;",
       {"id! pid a!=1 b note", "CK ck_b", "IX fk_p(pid)", "IX ix_ab(a,b)", "IX ix_note(note)", "PK(id,a)",
        "UX ux_note(note,b)"}},
      // The key's columns stay NOT NULL.
      {"alter table c drop primary key, drop index ix_ab, drop key ux_note, drop constraint ck_b;",
       {"id! pid a!=1 b note", "FK fk_p(pid)", "IX ix_note(note)"}},
      {"alter table c change pid parent_id int, rename column id to cid, alter column a set default 3;",
       {"cid! parent_id a!=3 b note", "CK ck_b", "FK fk_p(parent_id)", "IX ix_ab(a,b)",
        "IX ix_note(note)", "PK(cid,a)", "UX ux_note(note,b)"}},
      // MODIFY gives the whole definition: NOT NULL and the default go.
      {"alter table c modify a bigint, alter b drop default;",
       {"id! pid a b note", "CK ck_b", "FK fk_p(pid)", "IX ix_ab(a,b)", "IX ix_note(note)",
        "PK(id,a)", "UX ux_note(note,b)"}},
      // Places, each clause after the one before.
      {"alter table c add column z int first, add column y int after id, modify note varchar(20) first;",
       {"note z id! y pid a!=1 b", "CK ck_b", "FK fk_p(pid)", "IX ix_ab(a,b)", "IX ix_note(note)",
        "PK(id,a)", "UX ux_note(note,b)"}},
      {"alter table c change column b bb int after id, rename index ix_note to ix_memo;",
       {"id! bb pid a!=1 note", "CK ck_b", "FK fk_p(pid)", "IX ix_ab(a,bb)", "IX ix_memo(note)",
        "PK(id,a)", "UX ux_note(note,bb)"}},
      // What the table lacks changes nothing.
      {"alter table c drop index if exists none, change none none2 int, modify none int, rename column none to x;",
       as_made},
      {"alter table none drop column a, change a a2 int, add column z int first;", as_made},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Statement);
    TMySQLParse parse;
    parse.Parse(schema + c.Statement);
    EXPECT_EQ(parse.Errors(), 0) << parse.FirstError();
    EXPECT_EQ(Describe(parse, "c"), c.Table);
  }
}

TEST(MySQLAlterTableTest, ARenamedTableTakesItsKeysIndexesTriggersAndReferencesAlong) {
  TMySQLParse parse;
  parse.Parse(
      "create table p (id int primary key, code int, key ix_code (code));\n"
      "create table c (id int primary key, pid int, constraint fk_p foreign key (pid) references p (id));\n"
      "create trigger tr_p before insert on p for each row set new.code = 1;\n"
      "alter table p rename to parent, add column note int;\n"
      "rename table c to child, none to nothing, child to c2;\n"
      "rename table c2 to parent;\n");  // a name another table holds: refused
  EXPECT_EQ(parse.Errors(), 0) << parse.FirstError();
  EXPECT_EQ(parse.Table("p"), nullptr);
  EXPECT_EQ(parse.Table("c"), nullptr);
  EXPECT_EQ(Describe(parse, "parent"),
            (std::vector<std::string>{"id code note", "IX ix_code(code)", "PK(id)"}));
  EXPECT_EQ(Describe(parse, "c2"), (std::vector<std::string>{"id pid", "FK fk_p(pid)", "PK(id)"}));
  EXPECT_EQ(parse.Constraints("c2", ctFKey).at(0)->RefTblName(), "parent");
  EXPECT_EQ(parse.Trigger("tr_p")->OwnName(), "parent");
  // Found under its new key, which holds its table's name.
  EXPECT_NE(parse.model.Idx.Find("parent.ix_code"), nullptr);
}

// A DROP FOREIGN KEY names a key the script left unnamed by the name the
// server gave it when its statement ran (each step as MariaDB names them).
TEST(MySQLAlterTableTest, UnnamedForeignKeysGoByTheNamesTheServerGaveThem) {
  TMySQLParse parse;
  parse.Parse(
      "create table p (id int primary key, x int, unique key (x));\n"
      // CREATE TABLE counts from 1 past a name of the server's form: 1, 2.
      "create table c (a int, b int, d int, foreign key (a) references p (id),\n"
      "  constraint c_ibfk_5 foreign key (b) references p (id), foreign key (d) references p (x));\n"
      // ALTER TABLE counts on from the highest: 6, then 6 and 7 once 6 is gone.
      "alter table c add foreign key (d) references p (id);\n"
      "alter table c drop foreign key c_ibfk_6;\n"
      "alter table c add foreign key (a) references p (x), add foreign key (b) references p (x);\n"
      "alter table c drop foreign key c_ibfk_1;\n"
      // A renamed table's keys of that form take its new name, given or not.
      "create table e (a int, b int, foreign key (a) references p (id), constraint e_ibfk_9 foreign key (b) "
      "references p (x));\n"
      "rename table e to f;\n"
      "alter table f drop foreign key f_ibfk_1;\n");
  EXPECT_EQ(parse.Errors(), 0) << parse.FirstError();
  // The indexes of the keys dropped stay; the others' come once the whole
  // script is read.
  EXPECT_EQ(Describe(parse, "c"),
            (std::vector<std::string>{"a b d", "FK c_ibfk_2(d)", "FK c_ibfk_5(b)", "FK c_ibfk_6(a)",
                                      "FK c_ibfk_7(b)", "IX a(a)", "IX d(d)"}));
  EXPECT_EQ(Describe(parse, "f"),
            (std::vector<std::string>{"a b", "FK f_ibfk_9(b)", "IX a(a)", "IX e_ibfk_9(b)"}));
}

// A migration cut off anywhere is read to its end.
// Table options in ALTER TABLE: the comment, engine and default character set
// change; the columns there keep theirs (held now as their own), and CONVERT
// TO CHARACTER SET converts them, a TEXT type growing to hold as many
// characters. ALTER VIEW gives the view its new query.
TEST(MySQLAlterTableTest, TableOptionsCharacterSetsAndViews) {
  TMySQLParse p;
  p.Parse(
      "create table t (a varchar(10), b text, n int) engine=MyISAM default charset=latin1;\n"
      "alter table t comment = 'the t', engine = InnoDB, default character set = utf8mb4, add c text;\n"
      "create table u (a tinytext, b text, c mediumtext, d varchar(5) character set utf8mb4, e text character set "
      "utf8mb4) default charset latin1;\n"
      "alter table u convert to character set utf8mb4;\n"
      "create view v as select 1 as x;\n"
      "alter definer = current_user view v as select 2 as y;\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  const TTblData* t = p.Table("t");
  EXPECT_EQ(t->Description, "the t");
  EXPECT_EQ(t->MySQLOptions.Engine, "InnoDB");
  EXPECT_EQ(t->MySQLOptions.DefCharSet, "utf8mb4");
  std::vector<std::string> charsets;
  for (const auto& f : t->Flds) charsets.push_back(f->ObjName() + ":" + f->CharSet.str());
  EXPECT_EQ(charsets, (std::vector<std::string>{"a:latin1", "b:latin1", "n:", "c:"}));
  std::vector<TDBFieldType> types;
  for (const auto& f : p.Table("u")->Flds) {
    types.push_back(f->FieldType);
    EXPECT_TRUE(f->CharSet.empty()) << f->ObjName();
  }
  using enum TDBFieldType;
  EXPECT_EQ(types, (std::vector<TDBFieldType>{iftText, iftMediumText, iftLongText, iftVarchar, iftText}));
  EXPECT_NE(p.View("v")->Body.str().find("select 2"), std::string::npos);
}

// CREATE TABLE ... LIKE: the columns, options, primary key, indexes and
// checks, and the index made for a foreign key that nothing else serves; not
// the foreign keys. The checks of both tables keep their one name.
TEST(MySQLAlterTableTest, ATableLikeAnotherCopiesWhatTheServerCopies) {
  TMySQLParse p;
  p.Parse(
      "create table p (id int primary key);\n"
      "create table src (id int not null, a varchar(9) default 'x', q int, r int, primary key (id),\n"
      "  key ix_a (a), constraint ck check (q > 0), constraint fk foreign key (q) references p (id),\n"
      "  foreign key (r) references p (id), key ix_r (r, a)) engine=MyISAM comment='s';\n"
      "create table copy like src;\n"
      "create table other like missing;\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_EQ(Describe(p, "copy"), (std::vector<std::string>{"id! a='x' q r", "CK ck", "IX fk(q)", "IX ix_a(a)",
                                                          "IX ix_r(r,a)", "PK(id)"}));
  EXPECT_EQ(p.Table("copy")->MySQLOptions.Engine, "MyISAM");
  EXPECT_EQ(p.Table("copy")->Description, "s");
  EXPECT_EQ(Describe(p, "src").size(), 7u);  // its own keys stay, its check among them
  EXPECT_EQ(p.Table("other"), nullptr);
}

TEST(MySQLAlterTableTest, AMigrationCutOffAnywhereIsReadToItsEnd) {
  constexpr std::string_view kMigration =
      "create table p (id int primary key, x int, unique key (x));\n"
      "create table c (a int, b int, foreign key (a) references p (id), constraint c_ibfk_5 foreign key (b) "
      "references p (x));\n"
      "alter table c add foreign key (b) references p (id), drop foreign key c_ibfk_1;\n"
      "alter table c change a a2 bigint first, rename column b to b2, rename index b to b_ix;\n"
      "rename table c to d, p to q;\n"
      "alter table d rename to e, drop foreign key d_ibfk_5;\n"
      "alter table e comment = 'x', default charset utf8mb4, convert to character set latin1 collate "
      "latin1_bin;\n"
      "alter algorithm = merge view v as select 1;\n"
      "create table f like e;\n";
  for (std::size_t n = 0; n <= kMigration.size(); ++n) {
    SCOPED_TRACE("cut after " + std::to_string(n) + " bytes");
    TMySQLParse parse;
    parse.Parse(kMigration.substr(0, n));
    if (n == kMigration.size()) {
      EXPECT_EQ(parse.Errors(), 0) << parse.FirstError();
    }
  }
}

}  // namespace
}  // namespace qln::test
