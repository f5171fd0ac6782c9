// The PostgreSQL catalogue reader on a real PostgreSQL 15 server: what it
// reads, that it reads what a pg_dump of the same database reads as, and that
// an update script made from two catalogues makes the databases converge.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "access/readers/pg_db_extract_live.h"
#include "core/model/constraint.h"
#include "core/model/conversion.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/operator.h"
#include "core/model/operator_class.h"
#include "core/model/procedure.h"
#include "core/model/rule.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"

namespace qln::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds schemas on a live server, reads them back and checks the resulting model, then checks
// that comparisons built on that model agree with pg_dump. The reading tests fill the test's own
// database through Build, run a TPGCatalogueRead over it and look objects up with Find and
// LinkedColumns. The comparing tests hand two readers to a TPGCompare, whose constructor does the
// whole run, so a test has to set up databases, readers and executor before making one. The
// convergence tests add a second database, run the generated script on it and compare both
// databases again by dump text and by model.
class PGCatalogueLiveTest : public TPGCatalogueLiveTest {
 protected:
  // Runs the statements in list order on the test's own database, since later ones lean on earlier
  // ones, as a trigger does on its function. The first failure ends the list. The assertion
  // returns from Build itself, which is why Build has to return void.
  void Build(const std::vector<std::string>& statements) {
    for (const std::string& sql : statements) ASSERT_TRUE(Run(sql)) << sql << ": " << last_error_;
  }
  // The cast is unchecked: T must be the type the list really holds, such as TTblData for Tbl.
  // Schema and name have to match exactly, case included, and the first match wins. With no match
  // the result is null, so callers assert on it before using it.
  template <typename T>
  static T* Find(TObjList& list, const std::string& schema, const std::string& name) {
    for (TDbObj* obj : list)
      if (obj->Schema() == schema && obj->ObjName() == name) return static_cast<T*>(obj);
    return nullptr;
  }
  // The columns an object's links reach (a link to a column goes to the
  // column itself), in link order.
  static std::vector<std::string> LinkedColumns(const TDbObj& obj) {
    std::vector<std::string> out;
    // The dynamic cast keeps the links that end at a column and drops those to tables, functions
    // and other objects. An object linked just to its table therefore gives an empty list, which
    // the index and key checks count as a failure.
    for (const auto& d : obj.UseOf())
      if (dynamic_cast<const TFldData*>(d->Obj) != nullptr) out.push_back(d->Obj->ObjName());
    return out;
  }
};

// Every kind the fixture of a real application holds; the reader reads the
// ones the model holds and passes over the others.
const std::vector<std::string> kFixture = {
    "create schema app",
    "comment on schema app is 'application'",
    "create domain app.positive as integer default 5 constraint positive_check check (value > 0)",
    "comment on domain app.positive is 'above zero'",
    "alter domain app.positive add constraint positive_small check (value < 1000000)",
    "create type app.pair as (a integer, b text)",
    "create table app.parent (id serial primary key, code varchar(20) not null unique, grid integer[], "
    "labels text[][], kind character(1) default 'a', note text)",
    "comment on table app.parent is 'parents'",
    "comment on column app.parent.note is 'free text'",
    "create table app.child (id bigint generated always as identity primary key, "
    "parent_id integer default 0 references app.parent (id) on update set default on delete cascade, "
    "amount numeric(10,2) check (amount >= 0), credit app.positive, "
    "doubled numeric generated always as (amount * 2) stored, "
    "created timestamp(3) with time zone default now())",
    "comment on constraint child_pkey on app.child is 'the key'",
    "create index child_amount_idx on app.child (amount desc)",
    "create index child_lower_idx on app.child ((amount * 2))",
    "create unique index parent_code_note on app.parent using btree (code, note)",
    "create sequence app.big_seq start with 5000000000 increment by 3",
    "comment on sequence app.big_seq is 'big'",
    "create view app.big_children as select id, amount from app.child where amount > 100",
    "create view app.biggest as select id from app.big_children where amount > 1000",
    "create function app.split(in a integer, out b integer, out c integer) language plpgsql as "
    "$$ begin b := a; c := a; end $$",
    "create function app.touch() returns trigger language plpgsql as $$ begin return new; end $$",
    "create trigger child_touch before insert on app.child for each row execute function app.touch()",
    "create rule parent_keep as on delete to app.parent do instead nothing",
    "create function app.int_eq(integer, integer) returns boolean language sql immutable as "
    "'select $1 = $2'",
    "create function app.int_hash(integer) returns integer language sql immutable as 'select hashint4($1)'",
    "create operator app.=== (leftarg = integer, rightarg = integer, procedure = app.int_eq, commutator = ===)",
    "create operator class app.int_ops for type integer using hash as operator 1 app.=== (integer, integer), "
    "function 1 app.int_hash(integer)",
    "create aggregate app.total(integer) (sfunc = int4pl, stype = integer)",
    "comment on function app.split(integer) is 'halves'",
    "comment on trigger child_touch on app.child is 'touches'",
    "create type app.mood as enum ('sad', 'ok')",
    "create type app.later",
    "create conversion app.latin_utf for 'LATIN1' to 'UTF8' from iso8859_1_to_utf8",
    "create function app.twice(a integer) returns integer language sql immutable as 'select a * 2'",
    "create view app.twice_ids as select app.twice(id) as twice_id from app.parent",
    // A base type over the server's own input and output routines.
    "create type app.myint",
    "create function app.myint_in(cstring) returns app.myint language internal immutable strict as 'int4in'",
    "create function app.myint_out(app.myint) returns cstring language internal immutable strict as 'int4out'",
    "create type app.myint (input = app.myint_in, output = app.myint_out, internallength = 4, passedbyvalue, "
    "alignment = int4)",
};

TEST_F(PGCatalogueLiveTest, TheFixtureReadsIntoTheModel) {
  Build(kFixture);
  // The constructor already extracts the database, so the fixture has to be complete before this
  // line; anything created later would not be in the model.
  TPGCatalogueRead read(*conn_);
  ASSERT_TRUE(read.Ok) << read.ErrorSummary();
  TObjs& m = read.Model();
  // The definitions go through the parser as one script naming no database;
  // the model still names the one it was read from, which an update runs on.
  EXPECT_EQ(m.ConnectionOptions().DatabaseName, conn_->ConnectionOptions().DatabaseName);
  // Two empty names would also compare equal above, so the name is checked to be there at all.
  EXPECT_FALSE(m.ConnectionOptions().DatabaseName.empty());

  auto* seq = Find<TGnrData>(m.Gnr, "app", "big_seq");
  ASSERT_NE(seq, nullptr);
  // The value is compared as text. 5000000000 is above the unsigned 32-bit limit of 4294967295, so
  // it would not survive a pass through a 32-bit integer.
  EXPECT_EQ(seq->StartWith, "5000000000");
  EXPECT_EQ(seq->IncrementBy, "3");
  EXPECT_EQ(seq->Description, "big");
  // The serial's and the identity's sequences belong to their columns.
  EXPECT_EQ(m.Gnr.Count(), 1);

  auto* domain = Find<TDmnData>(m.Dmn, "app", "positive");
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(domain->fData->FieldType, TDBFieldType::iftInteger);
  EXPECT_EQ(domain->fData->DefValue(), "5");
  EXPECT_EQ(domain->fData->CheckDef(), "(value > 0)");
  // The domain has two checks, positive_check from its creation and positive_small from the later
  // alter. The first stays in the model, with its name and expression together; the second shows
  // up in the warning checked next.
  EXPECT_EQ(domain->fData->CtrName(), "positive_check");
  // The model holds one check per domain: the other is named, not lost silently.
  EXPECT_THAT(read.Messages(TMsgType::mt_Wrn),
              ::testing::Contains(::testing::AllOf(::testing::HasSubstr("app.positive"),
                                                   ::testing::HasSubstr("positive_small"))));

  auto* parent = Find<TTblData>(m.Tbl, "app", "parent");
  ASSERT_NE(parent, nullptr);
  std::vector<std::string> names;
  for (const auto& f : parent->Flds) names.push_back(f->ObjName());
  // ElementsAre fixes the order as well as the set, so the columns have to come in the order of
  // the create statement.
  EXPECT_THAT(names, ElementsAre("id", "code", "grid", "labels", "kind", "note"));
  EXPECT_EQ(parent->FindFld("id")->FieldType, TDBFieldType::iftSerial);
  // To PostgreSQL a serial column is an integer whose default calls nextval on an owned sequence.
  // The model expresses that through the serial type and SeqData, so the default must be empty;
  // otherwise the same fact would be held twice.
  EXPECT_EQ(parent->FindFld("id")->DefValue(), "");
  ASSERT_NE(parent->FindFld("id")->SeqData, nullptr);
  EXPECT_EQ(parent->FindFld("id")->SeqData->ObjName(), "parent_id_seq");
  EXPECT_EQ(parent->FindFld("code")->CharLength, 20);
  // For an array column FieldType is the type of the element and the dimensions are kept apart:
  // integer[] reads as iftInteger with one entry in ArrayBounds.
  EXPECT_EQ(parent->FindFld("grid")->FieldType, TDBFieldType::iftInteger);
  EXPECT_EQ(parent->FindFld("grid")->ArrayBounds().size(), 1u);
  EXPECT_EQ(parent->FindFld("labels")->FieldType, TDBFieldType::iftText);
  EXPECT_EQ(parent->FindFld("note")->Description, "free text");
  EXPECT_EQ(parent->Description, "parents");

  auto* child = Find<TTblData>(m.Tbl, "app", "child");
  ASSERT_NE(child, nullptr);
  const TFldData* id = child->FindFld("id");
  EXPECT_TRUE(id->Identity);
  // Generated holds 'A' both for this identity column and for the computed column doubled below.
  // Identity is what marks this one as an identity, while doubled carries its expression in
  // GeneratedAs.
  EXPECT_EQ(id->Generated, 'A');
  ASSERT_NE(id->SeqData, nullptr);
  // The fixture gives the identity no sequence options, so this is PostgreSQL's default start for
  // an ascending sequence. The sequence is reached through the column and is not counted in Gnr.
  EXPECT_EQ(id->SeqData->StartWith, "1");
  const TFldData* doubled = child->FindFld("doubled");
  EXPECT_EQ(doubled->Generated, 'A');
  EXPECT_EQ(doubled->GeneratedAs(), "amount * 2");
  // PostgreSQL stores a generation expression in the same catalogue as ordinary defaults, so the
  // reader has to tell the two apart. If amount * 2 came back as a default too, the column would
  // have both.
  EXPECT_EQ(doubled->DefValue(), "");
  EXPECT_EQ(child->FindFld("credit")->DomainName, "app.positive");
  EXPECT_EQ(child->FindFld("created")->FieldType, TDBFieldType::iftTimeStampTZ);
  EXPECT_EQ(child->FindFld("created")->Precision, 3);
  // The fixture says now(), and the model holds CURRENT_TIMESTAMP. An expectation written with the
  // fixture's spelling would fail here.
  EXPECT_EQ(child->FindFld("created")->DefValue(), "CURRENT_TIMESTAMP");
  EXPECT_EQ(child->FindFld("amount")->Precision, 10);
  EXPECT_EQ(child->FindFld("amount")->Scale, 2);

  // The fixture leaves the foreign key unnamed, so it is looked up by its type. The loop keeps the
  // last match, which is enough because child.parent_id is the one foreign key in the fixture; a
  // second one would make the choice depend on list order.
  TCtrData* foreign = nullptr;
  for (TDbObj* obj : m.Ctr) {
    auto* c = static_cast<TCtrData*>(obj);
    if (c->ctType() == TConstraintType::ctFKey) foreign = c;
  }
  ASSERT_NE(foreign, nullptr);
  // The server made this name from the table, the column and a suffix, and the model keeps it in
  // SysName.
  EXPECT_EQ(foreign->SysName, "child_parent_id_fkey");
  EXPECT_EQ(foreign->RefSchema(), "app");
  EXPECT_EQ(foreign->RefTblName(), "parent");
  EXPECT_EQ(foreign->OnUpdate, TUDAction::udaDefault);
  EXPECT_EQ(foreign->OnDelete, TUDAction::udaCascade);
  // Both ends of the key are linked: parent_id, the column that refers, and id, the column
  // referred to.
  EXPECT_THAT(LinkedColumns(*foreign), ::testing::Contains("parent_id"));
  EXPECT_THAT(LinkedColumns(*foreign), ::testing::Contains("id"));

  // Every index and key is linked to its columns.
  for (TDbObj* obj : m.Idx) EXPECT_THAT(LinkedColumns(*obj), ::testing::Not(IsEmpty())) << obj->ObjName();
  for (TDbObj* obj : m.Ctr) {
    // Check constraints are passed over, so the rule of having at least one linked column is
    // asserted for primary, unique and foreign keys.
    if (static_cast<TCtrData*>(obj)->ctType() == TConstraintType::ctCheck) continue;
    EXPECT_THAT(LinkedColumns(*obj), ::testing::Not(IsEmpty())) << obj->ObjName() << obj->SysName;
  }
  // The index of the unique key is the key's; the expression index is left out.
  std::vector<std::string> indexes;
  for (TDbObj* obj : m.Idx) indexes.push_back(obj->ObjName());
  // The fixture leaves six indexes on the server: two for primary keys, one for the unique key on
  // code, and three made by create index. The three key indexes are represented by their
  // constraints and child_lower_idx is on an expression, which leaves these two, in this order.
  EXPECT_THAT(indexes, ElementsAre("child_amount_idx", "parent_code_note"));
  const std::vector<std::string> warnings = read.Messages(TMsgType::mt_Wrn);
  EXPECT_THAT(warnings, ::testing::Contains(::testing::HasSubstr("child_lower_idx")));

  // Routines, triggers, rules and the type system, as the server defines them.
  auto* split = Find<TPrcData>(m.Prc, "app", "split");
  ASSERT_NE(split, nullptr);
  std::vector<std::string> params;
  for (const auto& p : split->Params) params.push_back(p->ObjName());
  // Output parameters stand in the same list as input ones, in the order declared, so index 1
  // below is b, the first out parameter.
  EXPECT_THAT(params, ElementsAre("a", "b", "c"));
  EXPECT_EQ(split->Params[1]->InOut, TParamInOutType::ioOut);
  EXPECT_EQ(split->Language, "plpgsql");
  EXPECT_EQ(split->Description, "halves");
  // The aggregate is no object of the model, and did not stop the run.
  EXPECT_EQ(Find<TPrcData>(m.Prc, "app", "total"), nullptr);
  auto* touch = Find<TTrgData>(m.Trg, "app", "child_touch");
  ASSERT_NE(touch, nullptr);
  EXPECT_EQ(touch->OwnName(), "child");
  EXPECT_EQ(touch->Description, "touches");
  auto* keep = Find<TRulData>(m.Rul, "app", "parent_keep");
  ASSERT_NE(keep, nullptr);
  EXPECT_EQ(keep->TblName, "parent");
  auto* pair = Find<TDmnData>(m.Dmn, "app", "pair");
  ASSERT_NE(pair, nullptr);
  std::vector<std::string> attributes;
  for (const auto& f : pair->PGOptions.Flds) attributes.push_back(f->ObjName());
  EXPECT_THAT(attributes, ElementsAre("a", "b"));
  EXPECT_NE(Find<TDmnData>(m.Dmn, "app", "later"), nullptr);
  // The fixture creates myint as a shell first, because its input and output functions have to
  // name the type, and completes it afterwards. The model must hold the completed type, with its
  // options filled in and the input function named without its schema.
  auto* myint = Find<TDmnData>(m.Dmn, "app", "myint");
  ASSERT_NE(myint, nullptr);
  EXPECT_EQ(myint->PGOptions.Input, "myint_in");
  EXPECT_EQ(myint->PGOptions.InternalLength, 4);
  EXPECT_TRUE(myint->PGOptions.PassedByValue);
  // The enum type has no entry among the domains, whereas the shell type later, which has no
  // definition at all, does have one.
  EXPECT_EQ(Find<TDmnData>(m.Dmn, "app", "mood"), nullptr);
  auto* op = Find<TOprData>(m.Opr, "app", "===");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->Proc, "int_eq");
  EXPECT_EQ(op->LeftArg, "integer");
  EXPECT_EQ(op->Commutator, "===");
  EXPECT_NE(Find<TCnvData>(m.Cnv, "app", "latin_utf"), nullptr);
  auto* opc = Find<TOpcData>(m.Opc, "app", "int_ops");
  ASSERT_NE(opc, nullptr);
  // A fatal assertion, because the next line reads element 0 and must not do so on an empty list.
  ASSERT_EQ(opc->Fnc.size(), 1u);
  EXPECT_EQ(opc->Fnc[0]->ObjName, "int_hash");
  // The class's function member depends on its function, which is then
  // never dropped before the class.
  auto* int_hash = Find<TPrcData>(m.Prc, "app", "int_hash");
  ASSERT_NE(int_hash, nullptr);
  // Pointers are compared here, not names: the link has to lead to the very object held in the
  // model's procedure list.
  std::vector<const TDbObj*> opc_uses;
  for (const auto& d : opc->UseOf()) opc_uses.push_back(d->Obj);
  EXPECT_THAT(opc_uses, ::testing::Contains(int_hash));
  // A view reading a function uses it.
  auto* twice_ids = Find<TViwData>(m.Viw, "app", "twice_ids");
  ASSERT_NE(twice_ids, nullptr);
  std::vector<const TDbObj*> view_uses;
  for (const auto& d : twice_ids->UseOf()) view_uses.push_back(d->Obj);
  EXPECT_THAT(view_uses, ::testing::Contains(Find<TPrcData>(m.Prc, "app", "twice")));

  auto* view = Find<TViwData>(m.Viw, "app", "big_children");
  ASSERT_NE(view, nullptr);
  // The body is not the text of the create statement: keywords are in capitals and lines end in a
  // carriage return and a line feed. An expectation with a bare line feed would not match.
  EXPECT_THAT(view->Body, ::testing::StartsWith("SELECT id, amount\r\nFROM app.child"));
  // A view uses what its query reads, down to a table's columns.
  auto used = [](const TDbObj& v) {
    std::vector<std::string> out;
    for (const auto& d : v.UseOf()) out.push_back(d->Obj->ObjName());
    return out;
  };
  // Unlike LinkedColumns, this lambda keeps links of every kind, so the table child is listed
  // beside its columns. A superset is asked for, which leaves room for further links.
  EXPECT_THAT(used(*view), ::testing::IsSupersetOf({"child", "id", "amount"}));
  auto* outer = Find<TViwData>(m.Viw, "app", "biggest");
  ASSERT_NE(outer, nullptr);
  EXPECT_THAT(used(*outer), ::testing::Contains("big_children"));
}

// A sequence a left-out table owns is left out with it, whether or not a
// column counts with it; the tables the reader keeps keep theirs.
TEST_F(PGCatalogueLiveTest, ASequenceGoesWithTheTableThatOwnsIt) {
  // This gives four sequences: gone_id_seq behind a serial, gone_a_seq tied to a plain integer
  // column by ownership alone, kept_id_seq behind the kept serial, and free_seq with no owner. The
  // first two go with their table and the third belongs to its column, so Gnr is left with
  // free_seq.
  Build({"create table public.gone (id serial primary key, a integer)",
         "create sequence public.gone_a_seq owned by public.gone.a",
         "create table public.kept (id serial primary key)", "create sequence public.free_seq"});
  TPGCatalogueRead read(*conn_, {"gone"});
  ASSERT_TRUE(read.Ok) << read.ErrorSummary();
  std::vector<std::string> sequences;
  for (TDbObj* obj : read.Model().Gnr) sequences.push_back(obj->ObjName());
  EXPECT_THAT(sequences, ElementsAre("free_seq"));
  ASSERT_EQ(read.Model().Tbl.Count(), 1);
  auto* kept = static_cast<TTblData*>(*read.Model().Tbl.begin());
  // The serial type shows that kept's sequence is still bound to its column and did not vanish
  // from Gnr along with those of the left-out table.
  EXPECT_EQ(kept->FindFld("id")->FieldType, TDBFieldType::iftSerial);
}

// The columns of every table come in one read: each table gets its own, in
// their order, whatever order the tables were made and altered in, a table
// without columns included; the comments of a table and of its columns stay
// apart.
TEST_F(PGCatalogueLiveTest, EveryTableGetsItsOwnColumns) {
  // The cases are chosen to upset a grouping of columns by table. Table a has none, c loses its
  // first column before gaining q, b gets z after the other tables exist, and b and B differ in
  // case alone. PostgreSQL keeps a dropped column's catalogue row, so p must not reappear in c.
  Build({"create table public.b (x integer, y text)", "create table public.a ()",
         "create table public.c (p integer)", "alter table public.c drop column p",
         "alter table public.c add column q serial", "alter table public.b add column z integer",
         "create table public.\"B\" (k integer)", "comment on table public.b is 'table b'",
         "comment on column public.b.x is 'column x'"});
  TPGCatalogueRead read(*conn_);
  ASSERT_TRUE(read.Ok) << read.ErrorSummary();
  const struct {
    const char* Table;
    std::vector<std::string> Columns;
  } cases[] = {{"a", {}}, {"b", {"x", "y", "z"}}, {"c", {"q"}}, {"B", {"k"}}};
  for (const auto& c : cases) {
    auto* table = Find<TTblData>(read.Model().Tbl, "public", c.Table);
    ASSERT_NE(table, nullptr) << c.Table;
    std::vector<std::string> names;
    for (const auto& f : table->Flds) {
      names.push_back(f->ObjName());
      // The owner link is checked besides the name, since a column could sit in the right list and
      // still point at another table.
      EXPECT_EQ(f->OwnObj, table) << c.Table << "." << f->ObjName();
    }
    EXPECT_EQ(names, c.Columns) << c.Table;
  }
  auto* b = Find<TTblData>(read.Model().Tbl, "public", "b");
  EXPECT_EQ(b->Description, "table b");
  EXPECT_EQ(b->FindFld("x")->Description, "column x");
  // PostgreSQL stores the comments of a table and its columns under one object id, told apart by
  // column number, with 0 for the table. The empty text for y shows that neither the table's
  // comment nor that of x spilled over.
  EXPECT_EQ(b->FindFld("y")->Description, "");
  // The serial added later still owns its sequence.
  const TFldData* q = Find<TTblData>(read.Model().Tbl, "public", "c")->FindFld("q");
  EXPECT_EQ(q->FieldType, TDBFieldType::iftSerial);
  ASSERT_NE(q->SeqData, nullptr);
  EXPECT_EQ(q->SeqData->ObjName(), "c_q_seq");
  // c_q_seq hangs on its column, so it must not also be listed as a free-standing sequence.
  EXPECT_EQ(read.Model().Gnr.Count(), 0);
}

// A domain the reader leaves out takes its check with it: the check never
// lands on a domain read after it.
TEST_F(PGCatalogueLiveTest, ALeftOutDomainsCheckStaysOut) {
  Build({"create domain public.gone as integer constraint gone_check check (value > 0)",
         "create domain public.kept as integer", "create domain public.kept2 as integer"});
  TPGCatalogueRead read(*conn_, {"gone"});
  ASSERT_TRUE(read.Ok) << read.ErrorSummary();
  // The count is asserted first because the loop below would pass without checking anything if no
  // domain had been read.
  ASSERT_EQ(read.Model().Dmn.Count(), 2);
  for (TDbObj* obj : read.Model().Dmn) {
    EXPECT_EQ(static_cast<TDmnData*>(obj)->fData->CheckDef(), "") << obj->ObjName();
    EXPECT_EQ(static_cast<TDmnData*>(obj)->fData->CtrName(), "") << obj->ObjName();
  }
}

// The database read by this reader and its pg_dump read by the script reader
// are one schema: comparing them either way writes nothing.
TEST_F(PGCatalogueLiveTest, TheCatalogueAndItsDumpAreOneSchema) {
  Build(kFixture);
  // The dump is taken once, after the fixture is built, and both directions read that same file.
  const std::string dump = Dump();
  // Direction 0 makes the catalogue the master and the script the target, direction 1 swaps them.
  // A difference that gives a statement one way might give none the other way, so both are run.
  for (int direction = 0; direction < 2; ++direction) {
    // The readers are made anew for each direction because TPGCompare ties them to its own holders
    // and error handler. They are declared before run, so they are still alive when run is
    // destroyed.
    TPGDBExtract catalogue;
    catalogue.Name = "PGDBExtract";
    catalogue.SetQLNConnection(conn_.get());
    TPGScriptExtract script;
    script.Name = "PGScriptExtract";
    script.SetScriptFileName(dump);
    // The engine and the error handler keep pointers into the TPGCompare, so it has to stay where
    // it was built. The unique_ptr lets either order of arguments be chosen without moving the
    // object.
    auto run = direction == 0 ? std::make_unique<TPGCompare>(catalogue, script)
                              : std::make_unique<TPGCompare>(script, catalogue);
    EXPECT_THAT(run->Errors, IsEmpty());
    // Both sides hold the whole fixture, not nothing.
    for (TDBStructure* side : {&run->MasterHolder, &run->TargetHolder}) {
      // These counts follow from kFixture, so a statement added there may need a change here. They
      // also guard the final check, since two empty models would likewise compare without a
      // statement.
      EXPECT_EQ(side->Metadata()->Tbl.Count(), 2);
      EXPECT_EQ(side->Metadata()->Viw.Count(), 3);
      // The five are the primary keys of parent and child, the unique key on code, the foreign key
      // and the check on amount. The domain's checks and the not null columns do not count.
      EXPECT_EQ(side->Metadata()->Ctr.Count(), 5);
      EXPECT_EQ(side->Metadata()->Idx.Count(), 2);
      // The domain, the composite, shell and base types.
      EXPECT_EQ(side->Metadata()->Dmn.Count(), 4);
      // The seven are split, touch, int_eq, int_hash, twice, myint_in and myint_out; the aggregate
      // total is not among them.
      EXPECT_EQ(side->Metadata()->Prc.Count(), 7);
      // PostgreSQL enforces a foreign key with internal triggers of its own. The count of one
      // means that child_touch is read and those are not.
      EXPECT_EQ(side->Metadata()->Trg.Count(), 1);
      // Views are stored in PostgreSQL with a rule each, so the three views must not add to the
      // single rule parent_keep.
      EXPECT_EQ(side->Metadata()->Rul.Count(), 1);
      EXPECT_EQ(side->Metadata()->Opr.Count(), 1);
      EXPECT_EQ(side->Metadata()->Opc.Count(), 1);
      EXPECT_EQ(side->Metadata()->Cnv.Count(), 1);
    }
    EXPECT_THAT(run->Statements, IsEmpty()) << "direction " << direction;
  }
}

}  // namespace
}  // namespace qln::test

namespace qln::test {
namespace {

// One schema change: what both databases hold, then what each adds.
struct TConvergence {
  // Becomes the last part of the test's name, so it has to be unique in the list and consist of
  // characters GoogleTest accepts there.
  const char* Name;
  std::vector<std::string> Common;
  // Run on the test's own database, after Common. This is the state the target has to reach.
  std::vector<std::string> Master;
  // Run on the second database, after Common. This is the state the update script starts from.
  std::vector<std::string> Target;
};

// An empty list means that side adds nothing to Common. Where a type changes, the target may also
// hold a row: in ColumnTypeChanged the integer amount holds 42 when the script turns it into
// bigint, so the script has to work on a filled table as well.
const TConvergence kConvergences[] = {
    {"TableAdded",
     {"create table public.kept (id integer primary key)"},
     {"create table public.added (id serial primary key, name varchar(40) not null, "
      "created date default current_date)",
      "comment on table public.added is 'new'"},
     {}},
    {"ColumnTypeChanged",
     {},
     {"create table public.t (id integer primary key, amount bigint default 0)"},
     {"create table public.t (id integer primary key, amount integer default 0)",
      "insert into public.t values (1, 42)"}},
    {"ForeignKeyToANewTable",
     {"create schema app", "create table app.orders (id integer primary key, customer_id integer)"},
     {"create table app.customer (id integer primary key, name text)",
      "alter table app.orders add constraint orders_customer_fk foreign key (customer_id) "
      "references app.customer (id) on update set default on delete cascade"},
     {}},
    {"ViewOnAViewWhoseInnerViewChanged",
     {"create table public.t (id integer primary key, a integer, b integer)"},
     {"create view public.inner_v as select id, a, b from public.t where a > 0",
      "create view public.outer_v as select id, a from public.inner_v"},
     {"create view public.inner_v as select id, a from public.t",
      "create view public.outer_v as select id, a from public.inner_v"}},
    {"SequenceIncrementChanged",
     {},
     {"create sequence public.s increment by 10 start with 5000000000"},
     {"create sequence public.s increment by 1 start with 5000000000"}},
    {"DomainAndIndexChanged",
     {"create table public.t (id integer primary key, a integer, b text)"},
     {"create domain public.d as integer default 7 check (value > 0)",
      "create index t_ab on public.t (a desc, b)", "comment on column public.t.b is 'the b'"},
     {"create domain public.d as integer default 5 check (value > 0)", "create index t_ab on public.t (a)"}},
    {"IdentityTableAndCheckAdded",
     {"create table public.t (id integer not null, a integer)"},
     {"create table public.n (id bigint generated by default as identity (start with 100 increment by 5) "
      "primary key, a integer[])",
      "alter table public.t add constraint t_a_check check (a >= 0)"},
     {}},
    {"FunctionBodyChanged",
     {"create table public.t (id integer primary key, a integer)"},
     // The model keeps a body trimmed, as the update script writes it.
     {"create function public.f(x integer) returns integer language plpgsql as "
      "$$begin return (select count(*) from public.t where a = x); end$$"},
     {"create function public.f(x integer) returns integer language plpgsql as $$begin return x; end$$"}},
    {"TriggerAdded",
     {"create table public.t (id integer primary key, a integer)",
      "create function public.stamp() returns trigger language plpgsql as $$begin new.a := 1; return new; end$$"},
     {"create trigger t_stamp before insert or update on public.t for each row execute function public.stamp()"},
     {}},
    {"ViewReadingAFunctionWhoseResultChanged",
     {"create table public.t (id integer primary key)"},
     {"create function public.twice(a integer) returns bigint language sql immutable as 'select a * 2'",
      "create view public.v as select public.twice(id) as d from public.t"},
     {"create function public.twice(a integer) returns integer language sql immutable as 'select a * 2'",
      "create view public.v as select public.twice(id) as d from public.t"}},
    {"RuleAdded",
     {"create table public.t (id integer primary key)", "create table public.log (id integer)"},
     {"create rule t_log as on insert to public.t do also insert into public.log values (new.id)"},
     {}},
    // An attribute dropped and one added, the column of the type kept; an
    // attribute retyped (the server retypes none of a type a column uses).
    {"CompositeTypeChanged",
     {},
     {"create type public.pair as (a integer, c text)", "create table public.t (id integer, p public.pair)",
      "create type public.single as (a bigint)"},
     {"create type public.pair as (a integer, b text)", "create table public.t (id integer, p public.pair)",
      "insert into public.t values (1, row(1, 'x'))", "create type public.single as (a integer)"}},
    {"OperatorAndClassAdded",
     {"create function public.int_eq(integer, integer) returns boolean language sql immutable as "
      "'select $1 = $2'",
      "create function public.int_hash(integer) returns integer language sql immutable as 'select hashint4($1)'"},
     {"create operator public.=== (leftarg = integer, rightarg = integer, procedure = public.int_eq)",
      "create operator class public.int_ops for type integer using hash as "
      "operator 1 public.=== (integer, integer), function 1 public.int_hash(integer)"},
     {}},
};

// Each entry of kConvergences runs as a test of its own. The second database is dropped and
// created again every time, so no scenario sees what another left in it.
class PGConvergenceLiveTest : public TPGCatalogueLiveTest,
                              public ::testing::WithParamInterface<TConvergence> {};

TEST_P(PGConvergenceLiveTest, TheUpdateScriptMakesTheTargetTheMaster) {
  const TConvergence& c = GetParam();
  // This call has to come first, because it also sets second_, which DumpText and Make use below.
  auto target_conn = SecondDatabase();
  ASSERT_TRUE(target_conn->Connected());
  std::string error;
  for (const std::string& sql : c.Common) {
    ASSERT_TRUE(Run(sql)) << sql << ": " << last_error_;
    ASSERT_TRUE(RunOn(*target_conn, sql, error)) << sql << ": " << error;
  }
  for (const std::string& sql : c.Master) ASSERT_TRUE(Run(sql)) << sql << ": " << last_error_;
  for (const std::string& sql : c.Target)
    ASSERT_TRUE(RunOn(*target_conn, sql, error)) << sql << ": " << error;
  // The databases have to differ before the update, or their being equal afterwards would prove
  // nothing about the script.
  ASSERT_NE(DumpText(db_name_), DumpText(second_));

  // The readers get connections apart from target_conn, through which the executor changes the
  // target. They are made outside the block because the second comparison reads through them
  // again.
  auto master_read = Make(TDatabaseType::dbPostgreSQL, db_name_);
  auto target_read = Make(TDatabaseType::dbPostgreSQL, second_);
  {
    TPGDBExtract master, target;
    master.Name = "Master";
    target.Name = "Target";
    master.SetQLNConnection(master_read.get());
    target.SetQLNConnection(target_read.get());
    TPGSQLExec exec;
    exec.Name = "Exec";
    exec.SetQLNConnection(target_conn.get());
    std::vector<std::string> exec_errors;
    exec.OnErrorMessage = [&exec_errors](TObject*, const std::string& t) { exec_errors.push_back(t); };
    // The constructor reads both sides, compares them and, if no error was reported, runs the
    // script at once. The executor's connection and its error handler therefore have to be in
    // place before this line.
    TPGCompare run(master, target, &exec);
    EXPECT_THAT(run.Errors, IsEmpty());
    // The dumps are known to differ by now, so an empty script would mean that the comparison
    // missed the change.
    ASSERT_THAT(run.Statements, ::testing::Not(IsEmpty()));
    // The script is joined into one text just for the failure messages; what was executed is the
    // executor's own list.
    std::string script;
    for (const std::string& s : run.Statements) script += s + ";\n";
    // Executed is also false when the comparison reported errors, as the script is then not run.
    // The check on run.Errors above tells that case from a statement that failed.
    EXPECT_TRUE(run.Executed) << script;
    EXPECT_THAT(exec_errors, IsEmpty()) << script;
  }
  // pg_dump judges the result independently of the reader under test. In SequenceIncrementChanged,
  // for example, the target's increment has to have gone from 1 to the master's 10.
  EXPECT_EQ(DumpText(db_name_), DumpText(second_));

  TPGDBExtract master, target;
  master.Name = "Master";
  target.Name = "Target";
  master.SetQLNConnection(master_read.get());
  target.SetQLNConnection(target_read.get());
  // Without an executor the statements are merely collected and nothing runs. New readers take in
  // both databases again, so this shows that a further update would have nothing to do.
  TPGCompare again(master, target);
  EXPECT_THAT(again.Errors, IsEmpty());
  EXPECT_THAT(again.Statements, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, PGConvergenceLiveTest, ::testing::ValuesIn(kConvergences),
                         [](const ::testing::TestParamInfo<TConvergence>& info) { return info.param.Name; });

}  // namespace
}  // namespace qln::test

namespace qln::test {
namespace {

// Adds nothing to its base class but gives these tests a suite name of their own, by which they
// can be filtered. They need a server on which the hstore extension can be installed.
class PGCatalogueExtensionLiveTest : public TPGCatalogueLiveTest {};

// What an extension makes is the extension's: one warning names it, its
// objects stay out, and the dump (which holds CREATE EXTENSION only) agrees.
TEST_F(PGCatalogueExtensionLiveTest, AnExtensionsObjectsAreLeftOutWithOneWarning) {
  // The order matters: the extension brings the type of the column attrs and also the operator
  // class the gist index falls back on, so it has to exist before the table and the index.
  for (const char* sql : {"create extension hstore",
                          "create table public.t (id integer primary key, "
                          "attrs public.hstore)",
                          "create index t_attrs on public.t using gist (attrs)"})
    ASSERT_TRUE(Run(sql)) << sql << ": " << last_error_;
  TPGCatalogueRead read(*conn_);
  ASSERT_TRUE(read.Ok) << read.ErrorSummary();
  // ElementsAre with a single matcher demands exactly one warning in total, however many
  // functions, operators and types the extension brings along.
  EXPECT_THAT(read.Messages(TMsgType::mt_Wrn),
              ::testing::ElementsAre(::testing::HasSubstr("extension hstore")));
  ASSERT_EQ(read.Model().Tbl.Count(), 1);
  auto* t = static_cast<TTblData*>(*read.Model().Tbl.begin());
  // The type itself is not in the model, so the column refers to it by its qualified name. The
  // table and its index have to be kept all the same, although both rest on the extension.
  EXPECT_EQ(t->FindFld("attrs")->DomainName, "public.hstore");
  EXPECT_EQ(read.Model().Idx.Count(), 1);

  const std::string dump = Dump();
  TPGDBExtract catalogue;
  catalogue.Name = "PGDBExtract";
  catalogue.SetQLNConnection(conn_.get());
  TPGScriptExtract script;
  script.Name = "PGScriptExtract";
  script.SetScriptFileName(dump);
  TPGCompare run(catalogue, script);
  EXPECT_THAT(run.Errors, IsEmpty());
  EXPECT_THAT(run.Statements, IsEmpty());
}

}  // namespace
}  // namespace qln::test
