// The InterBase/Firebird catalogue reader on small Firebird 3 databases made
// for each case: how the catalogue's codes become model values, what
// Firebird 3 keeps there that the model cannot hold, names no literal may
// hold, and a read stopped by the Terminate command.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "access/readers/ib_db_extract.h"
#include "access/readers/reader_test_parser.h"
#include "access/readers/reader_test_support.h"
#include "core/engine/scripted_extract.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/external_function.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/grant.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/role.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "rtl/hooks.h"

namespace qln {
namespace {

using Lines = std::vector<std::string>;
using enum TDatabaseType;
using enum TDBFieldType;
using test::MessageTexts;
using test::Names;

// A test calls Make to create its own database and run its statements, then Read to fill the
// model, and then looks objects up with the helpers below. The reader is wired in the constructor,
// before the database exists, and is declared after db and holder so that it is destroyed while
// both are still there.
class IBDBExtractLiveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterStandardBridges(); }
  // The running test's name goes into the file name, so a database left on disk can be traced to
  // its test.
  IBDBExtractLiveTest()
      : parser(dbInterBase),
        db(testing_live::FirebirdDir() + "/" +
           testing_live::UniqueName(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".fdb") {
    reader.SetDBStructure(&holder);
    reader.SetQLNConnection(&db.Conn);
    reader.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    // Log lines are kept apart from errors, because one test checks that a warning reaches the log
    // as well as the message list.
    reader.OnLogNextLine = [this](TObject*, const std::string& t) { log.push_back(t); };
  }

  // Makes the database (in SQL dialect aDialect) and runs the statements.
  void Make(const Lines& ddl, int aDialect = 3) {
    // The dialect has to be set before Create, as the database is created through this connection
    // and takes its dialect from it.
    db.Conn.IBServerOptions().SQLDialect = aDialect;
    ASSERT_TRUE(db.Create()) << db.LastError();
    // TryExec returns the error text, empty on success. The first statement that fails ends the
    // setup and is printed with its error.
    for (const std::string& sql : ddl) ASSERT_EQ(db.TryExec(sql), "") << sql;
    // Closed so that the read starts from a connection that is not open, with the statements above
    // already done.
    db.Conn.SetConnected(false);
  }
  // This and Make must return void, because gtest's ASSERT macros leave the function with a plain
  // return.
  void Read() { ASSERT_TRUE(reader.ExtractDatabase()) << (errors.empty() ? "" : errors.front()); }

  TObjs& Model() { return *holder.Metadata(); }
  TTblData& Table(const std::string& name) {
    TDbObj* table = Model().GetTable(name);
    // Throwing lets the helper return a reference: a missing table ends the test with its name in
    // the message instead of a null dereference.
    if (table == nullptr) throw std::runtime_error("no table " + name);
    return static_cast<TTblData&>(*table);
  }
  TFldData& Column(const std::string& table, const std::string& column) {
    // The cast gives null both for a missing column and for a field of another class, and both end
    // in the exception below.
    auto* fld = dynamic_cast<TFldData*>(Table(table).FindField(column));
    if (fld == nullptr) throw std::runtime_error("no column " + table + "." + column);
    return *fld;
  }
  // Finds a constraint by kind and table, for those declared without a name: their ObjName is
  // empty in the model, so a lookup by name cannot reach them. It returns the first match, so it
  // suits a table with one constraint of that kind, and null if there is none.
  TCtrData* Constraint(TConstraintType type, const std::string& table) {
    for (TDbObj* obj : Model().Ctr) {
      auto* c = static_cast<TCtrData*>(obj);
      if (c->ctType() == type && c->TblName() == table) return c;
    }
    return nullptr;
  }
  Lines Warnings() {
    Lines out;
    // Warnings are picked out in the order they were recorded; the tests compare that order too.
    for (const TMsgData& m : reader.MsgManager().Messages())
      if (m.MsgType == TMsgType::mt_Wrn) out.push_back(m.Msg);
    return out;
  }

  test::TTerminateGuard terminate_guard;
  test::TRegisteredReaderParser parser;
  test::TLiveDatabase db;
  TDBStructure holder;
  TIBDBExtract reader;
  Lines errors, log;
};

TEST_F(IBDBExtractLiveTest, ScaledIntegersAreNumericOrDecimal) {
  // The catalogue stores N and D as scaled integers, with a subtype telling NUMERIC from DECIMAL.
  // S has no scale, and C is an expression whose type the server works out.
  Make({"create table T (N numeric(5,2), D decimal(18,4), S smallint, C computed by (N * 2))"});
  Read();
  struct Case {
    std::string Column;
    // Type is what was declared, Storage the integer type that holds the scaled value. For a plain
    // integer such as S, Storage stays iftUnknown.
    TDBFieldType Type, Storage;
    int Precision, Scale;
  };
  const Case cases[] = {
      {"N", iftNumeric, iftInteger, 5, 2},
      {"D", iftDecimal, iftBigInt, 18, 4},
      {"S", iftSmallInt, iftUnknown, 0, 0},
      // A computed value has no declared kind: the scale alone makes it NUMERIC.
      {"C", iftNumeric, iftBigInt, 18, 2},
  };
  // In numbers: numeric(5,2) has too many digits for a SMALLINT and is kept in an INTEGER, while
  // decimal(18,4) needs a BIGINT. N * 2 multiplies scale 2 by scale 0, which gives scale 2, and in
  // dialect 3 the product of two integers is a BIGINT with 18 digits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Column);
    const TFldData& fld = Column("T", c.Column);
    EXPECT_EQ(fld.FieldType, c.Type);
    EXPECT_EQ(fld.NumericFieldType, c.Storage);
    EXPECT_EQ(fld.Precision, c.Precision);
    EXPECT_EQ(fld.Scale, c.Scale);
  }
}

TEST_F(IBDBExtractLiveTest, InDialectOneATimestampIsADate) {
  Make({"create table T (D date, N numeric(15,2))"}, 1);
  Read();
  EXPECT_EQ(Model().IBServerOptions().SQLDialect, 1);
  // FldType keeps the catalogue's own code, 35 for TIMESTAMP, while FieldType follows the dialect:
  // in dialect 1 the word DATE means date and time, so the model must say DATE to give back the
  // same declaration.
  EXPECT_EQ(Column("T", "D").FldType, 35);
  EXPECT_EQ(Column("T", "D").FieldType, iftDate);
  // Dialect 1 keeps a wide NUMERIC in a DOUBLE PRECISION.
  EXPECT_EQ(Column("T", "N").FieldType, iftNumeric);
  EXPECT_EQ(Column("T", "N").NumericFieldType, iftDoublePrecision);
}

TEST_F(IBDBExtractLiveTest, TriggerCodesGiveOwnerTimingAndEvents) {
  // The set covers one event, two events before and after, and two database triggers, one of them
  // inactive. Those on a table name their owner; the database ones have none.
  Make({"create table T (A integer)",
        "create trigger T_BI for T before insert as begin end",
        "create trigger T_BIU for T before insert or update as begin end",
        "create trigger T_AUD for T after update or delete position 5 as begin end",
        "create trigger TX_START on transaction start as begin end",
        "create trigger ON_CONNECT inactive on connect as begin end"});
  Read();
  // Typ is the server's code for timing and events together. Add 1 to read it: the lowest bit is 0
  // for before and 1 for after, and each following pair of bits is an event, 1 insert, 2 update, 3
  // delete. For T_AUD, 28 + 1 = 29 is binary 11101: after, then 2 (update), then 3 (delete).
  struct Case {
    std::string Name;
    std::string Owner, Event;
    TBefAftType Timing;
    int Typ;
  };
  const Case cases[] = {
      {"T_BI", "T", "", TBefAftType::baBefore, 1},
      {"T_BIU", "T", "", TBefAftType::baUnknown, 17},
      {"T_AUD", "T", "", TBefAftType::baUnknown, 28},
      {"TX_START", "DATABASE", "TRANSACTION START", TBefAftType::baUnknown, 8194},
      {"ON_CONNECT", "DATABASE", "CONNECT", TBefAftType::baUnknown, 8192},
  };
  // A trigger with several events has baUnknown as its timing, so Typ is the field that still
  // tells T_BIU (17) from T_AUD (28). Database triggers get DATABASE as their owner and their
  // event as text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* trg = static_cast<TTrgData*>(Model().GetTrigger(c.Name));
    ASSERT_NE(trg, nullptr);
    EXPECT_EQ(trg->OwnName(), c.Owner);
    EXPECT_EQ(trg->EventType, c.Event);
    EXPECT_EQ(trg->BefAft, c.Timing);
    EXPECT_EQ(trg->Typ, c.Typ);
  }
  auto* bi = static_cast<TTrgData*>(Model().GetTrigger("T_BI"));
  EXPECT_EQ(bi->InsUpdDel, TInsUpdDelSet{TInsUpdDelType::iudInsert});
  // With two events the set stays empty rather than naming one of them; a single event, as in
  // T_BI, fills it.
  EXPECT_TRUE(static_cast<TTrgData*>(Model().GetTrigger("T_BIU"))->InsUpdDel.Empty());
  EXPECT_EQ(static_cast<TTrgData*>(Model().GetTrigger("T_AUD"))->Position, 5);
  EXPECT_FALSE(static_cast<TTrgData*>(Model().GetTrigger("ON_CONNECT"))->Active);
  // Pointers are compared: the trigger must be linked to the very table object in the model, not
  // just carry its name.
  EXPECT_EQ(bi->OwnObj(), Model().GetTable("T"));
}

TEST_F(IBDBExtractLiveTest, KeysKeepTheirRulesAndServerNamesAndLinkTheirColumns) {
  // P leaves its constraints unnamed and C names two of its three, one with an index of its own,
  // so both ways of naming are read in one go.
  Make({"create table P (ID integer not null primary key, CODE varchar(5) not null, unique (CODE))",
        "create table C (ID integer not null, P_ID integer, P_CODE varchar(5),"
        " constraint PK_C primary key (ID) using desc index IX_PK_C,"
        " constraint FK_C_P foreign key (P_ID) references P on update set null,"
        " foreign key (P_CODE) references P (CODE))"});
  Read();
  const TCtrData* pk = Constraint(TConstraintType::ctPKey, "P");
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(pk->ObjName(), "");
  // The name the server made up is kept in SysName while ObjName stays empty, so a made-up name is
  // not mistaken for a declared one.
  EXPECT_TRUE(pk->SysName.starts_with("INTEG_")) << pk->SysName;
  EXPECT_EQ(pk->UsingIndex, "");  // the server's own RDB$PRIMARYn

  const auto* named_pk = static_cast<TCtrData*>(Model().GetConstraint("PK_C"));
  ASSERT_NE(named_pk, nullptr);
  EXPECT_EQ(named_pk->UsingIndex, "IX_PK_C");
  EXPECT_TRUE(named_pk->UsingDescIndex);

  const auto* fk = static_cast<TCtrData*>(Model().GetConstraint("FK_C_P"));
  ASSERT_NE(fk, nullptr);
  // The two rules are read separately: the key declares just ON UPDATE, so ON DELETE must come
  // back as no action.
  EXPECT_EQ(fk->OnUpdate, TUDAction::udaNull);
  EXPECT_EQ(fk->OnDelete, TUDAction::udaNoAction);
  EXPECT_EQ(fk->Flds.Names(), Lines{"P_ID"});
  // The statement says REFERENCES P without a column, which means P's primary key, so the model
  // must hold the resolved column ID.
  EXPECT_EQ(fk->RefFlds.Names(), Lines{"ID"});
  EXPECT_EQ(fk->RefTblName(), "P");
  // The key uses its tables and their columns.
  Lines used;
  for (const auto& link : fk->UseOf()) {
    const auto* column = dynamic_cast<const TFldData*>(link->Obj);
    used.push_back(column != nullptr ? column->OwnName + "." + column->ObjName() : link->Obj->ObjName());
  }
  std::sort(used.begin(), used.end());
  // Both ends of the key are linked, the tables as well as the columns, four links in all.
  EXPECT_EQ(used, (Lines{"C", "C.P_ID", "P", "P.ID"}));

  const TCtrData* unique = Constraint(TConstraintType::ctUnique, "P");
  ASSERT_NE(unique, nullptr);
  EXPECT_EQ(unique->ObjName(), "");
  EXPECT_EQ(unique->Flds.Names(), Lines{"CODE"});
}

TEST_F(IBDBExtractLiveTest, WhatTheModelCannotHoldIsLeftOutWithAWarning) {
  // Things the model holds (T, G1, the stand-alone P1) stand next to things it does not: a PSQL
  // function, a package and DDL triggers. P1 exists both alone and inside the package, so a reader
  // that matches parameters by procedure name alone would mix X with Y and Z.
  Make({"create table T (ID integer generated by default as identity, A integer, "
        "B bigint generated by default as identity (start with 99))",
        "create generator G1",
        "create function F_PSQL (X integer) returns integer as begin return X; end",
        "create procedure P1 (X integer) as begin end",
        "create package PK as begin procedure P1 (Y varchar(10), Z integer); end",
        "create package body PK as begin procedure P1 (Y varchar(10), Z integer) as begin end end",
        "create trigger T_DDL before create table as begin end",
        "create trigger T_ANY_DDL after any ddl statement as begin end"});
  Read();
  EXPECT_EQ(Names(Model().Gnr), Lines{"G1"});  // not the identity's own generator
  EXPECT_TRUE(Column("T", "ID").Identity);
  // An identity column without START WITH has seed 0; B below shows that a given start value is
  // carried over.
  EXPECT_EQ(Column("T", "ID").IdentitySeed(), 0);
  EXPECT_EQ(Column("T", "B").IdentitySeed(), 99);  // the start value the update must keep
  EXPECT_EQ(Model().Udf.Count(), 0);
  EXPECT_EQ(Names(Model().Prc), Lines{"P1"});
  // The stand-alone P1 has its own parameter only, not the packaged one's.
  auto* p1 = static_cast<TPrcData*>(Model().GetProcedure("P1"));
  // An ASSERT, because the next line indexes the list; the packaged parameters would make the size
  // 3.
  ASSERT_EQ(p1->Params.size(), 1u);
  EXPECT_EQ(p1->Params[0]->ObjName(), "X");
  // Both triggers above are DDL triggers, so nothing is left in the list.
  EXPECT_EQ(Model().Trg.Count(), 0);
  // The exact order is checked: function, procedure, then triggers by name, which puts T_ANY_DDL
  // first although it was created last.
  EXPECT_EQ(Warnings(), (Lines{"Function F_PSQL not read: PSQL functions are not compared, only external functions.",
                               "Procedure PK.P1 not read: packages are not compared.",
                               "Trigger T_ANY_DDL not read: DDL triggers are not compared.",
                               "Trigger T_DDL not read: DDL triggers are not compared."}));
  // Leaving such an object out is a warning and not an error, so the read itself still succeeds.
  EXPECT_EQ(reader.MsgManager().ErrCount(), 0);
  EXPECT_NE(std::find(log.begin(), log.end(), "Warning: Trigger T_DDL not read: DDL triggers are not compared."),
            log.end());
}

TEST_F(IBDBExtractLiveTest, ParametersDeclaredNotNullKeepIt) {
  // The parameters cover NOT NULL given directly, given on top of a nullable domain (C), inherited
  // from a domain (D), and given with TYPE OF (E).
  Make({"create domain D_INT as integer", "create domain D_INT_NN as integer not null",
        "create procedure P (A integer, B integer not null, C D_INT not null, D D_INT_NN,"
        " E type of D_INT not null) returns (R integer not null, S integer) as begin end"});
  Read();
  auto* p = static_cast<TPrcData*>(Model().GetProcedure("P"));
  ASSERT_NE(p, nullptr);
  struct Case {
    const TFldData* Param;
    bool Nullable;
  };
  // The sizes are asserted first because the table below indexes both lists.
  ASSERT_EQ(p->Params.size(), 5u);
  ASSERT_EQ(p->Returns.size(), 2u);
  // D's NOT NULL is its domain's, not its own.
  const Case cases[] = {{p->Params[0].get(), true},  {p->Params[1].get(), false}, {p->Params[2].get(), false},
                        {p->Params[3].get(), true},  {p->Params[4].get(), false}, {p->Returns[0].get(), false},
                        {p->Returns[1].get(), true}};
  // Nullable is false where the parameter itself says NOT NULL. D must read as nullable: written
  // out with its own NOT NULL, it would differ from its declaration.
  for (const Case& c : cases) EXPECT_EQ(c.Param->Nullable, c.Nullable) << c.Param->ObjName();
}

// A character set given without COLLATE leaves the column's collation null in
// the catalogue, and a parameter's COLLATE is kept with its type's field: both
// are the field's own all the same.
TEST_F(IBDBExtractLiveTest, ColumnsAndParametersKeepTheirOwnCharacterSetAndCollation) {
  // The domain has a collation of its own, so the test can tell a collation that comes from it
  // (OF_DOMAIN, C) from one that overrides it (D).
  Make({"create domain D_NAME as varchar(10) character set utf8 collate unicode_ci",
        "create table T (PLAIN varchar(10), SET_ONLY varchar(10) character set utf8,"
        " SET_AND_COLLATE varchar(10) character set utf8 collate unicode_ci,"
        " BYTES varchar(4) character set octets, OF_DOMAIN D_NAME)",
        "create procedure P (A varchar(10) character set utf8,"
        " B varchar(10) character set utf8 collate ucs_basic, C D_NAME, D D_NAME collate unicode)"
        " returns (R varchar(5) character set win1252 not null collate pxw_swedfin) as begin end"});
  Read();
  auto* p = static_cast<TPrcData*>(Model().GetProcedure("P"));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Params.size(), 4u);
  ASSERT_EQ(p->Returns.size(), 1u);
  // Fields are held by reference into the model, so the table is valid as long as the model is not
  // read again.
  struct Case {
    const TFldData& Field;
    const char* CharSet;
    const char* Collation;
  };
  // A domain's own collation is the domain's: only a different one is the field's.
  const Case cases[] = {{Column("T", "PLAIN"), "", ""},
                        {Column("T", "SET_ONLY"), "UTF8", ""},
                        {Column("T", "SET_AND_COLLATE"), "UTF8", "UNICODE_CI"},
                        {Column("T", "BYTES"), "OCTETS", ""},
                        {*p->Params[0], "UTF8", ""},
                        {*p->Params[1], "UTF8", "UCS_BASIC"},
                        {*p->Returns[0], "WIN1252", "PXW_SWEDFIN"}};
  // An empty text means nothing to write in the declaration: PLAIN takes the database's character
  // set, and SET_ONLY takes the default collation of UTF8.
  for (const Case& c : cases) {
    EXPECT_EQ(c.Field.CharSet, c.CharSet) << c.Field.ObjName();
    EXPECT_EQ(c.Field.Collation, c.Collation) << c.Field.ObjName();
  }
  for (const TFldData* f : {&Column("T", "OF_DOMAIN"), p->Params[2].get()})
    EXPECT_EQ(f->Collation, "") << f->ObjName();
  // D is declared with UNICODE over a domain that has UNICODE_CI; since the two differ, the
  // collation is the parameter's own.
  EXPECT_EQ(p->Params[3]->Collation, "UNICODE");
}

TEST_F(IBDBExtractLiveTest, GeneratorsKeepTheirStartValueAndStep) {
  // The three cases are no options at all, both options with a negative step, and a value set
  // later by ALTER SEQUENCE.
  Make({"create sequence G_PLAIN", "create sequence G_SET start with 5 increment by -3",
        "create sequence G_RESTARTED", "alter sequence G_RESTARTED restart with 20"});
  Read();
  struct Case {
    const char* Name;
    const char* StartWith;
    const char* IncrementBy;
  };
  // The restart value counts as the start value: G_RESTARTED was created without one and must read
  // 20. Start and step are kept as text in the model, hence the quoted numbers.
  for (const Case& c :
       {Case{"G_PLAIN", "0", "1"}, Case{"G_SET", "5", "-3"}, Case{"G_RESTARTED", "20", "1"}}) {
    const auto* g = dynamic_cast<const TGnrData*>(Model().Gnr.Find(c.Name));
    ASSERT_NE(g, nullptr) << c.Name;
    EXPECT_EQ(g->StartWith, c.StartWith) << c.Name;
    EXPECT_EQ(g->IncrementBy, c.IncrementBy) << c.Name;
  }
}

TEST_F(IBDBExtractLiveTest, RolesAndGrantsAreReadOnePerGranteeObjectAndOption) {
  // The server records one row per privilege, and per column for a column grant, so these few
  // statements check that rows are merged: SELECT and INSERT for R1 into one grant, UPDATE of A
  // and of B for U1 into one grant with two columns.
  Make({"create table T (A integer, B integer)", "create procedure P as begin end", "create role R1",
        "comment on role R1 is 'Readers'", "grant select, insert on T to R1", "grant update (A, B) on T to U1",
        "grant R1 to U2 with admin option", "grant execute on procedure P to U3 with grant option"});
  Read();
  EXPECT_EQ(Names(Model().Rol), Lines{"R1"});  // not the server's own RDB$ADMIN
  EXPECT_EQ(Model().GetRole("R1")->Description, "Readers");

  using enum TGrantPrivilege;
  // For a role given to a user, as with U2, the role is the object and the privilege set is empty.
  // Option is 1 for WITH ADMIN OPTION as well as for WITH GRANT OPTION.
  struct Expected {
    std::string User, Object;
    TGrantPrivilegeSet Privilege;
    Lines Flds;
    int Option;
    TDbObject UserType, ObjType;
  };
  const Expected expected[] = {
      {"R1", "T", {gntSelect, gntInsert}, {}, 0, TDbObject::dboRole, TDbObject::dboTable},
      {"U1", "T", {gntUpdate}, {"A", "B"}, 0, TDbObject::dboUser, TDbObject::dboTable},
      {"U2", "R1", {}, {}, 1, TDbObject::dboUser, TDbObject::dboRole},
      {"U3", "P", {gntExecute}, {}, 1, TDbObject::dboUser, TDbObject::dboProcedure},
  };
  std::vector<const TGntData*> grants;
  for (TDbObj* obj : Model().Gnt) grants.push_back(static_cast<const TGntData*>(obj));
  // Sorted by grantee, since the list order is not what is tested. The four grantees differ, so
  // the order is definite and matches the rows above: R1, U1, U2, U3.
  std::sort(grants.begin(), grants.end(), [](const TGntData* a, const TGntData* b) { return a->User < b->User; });
  // Guards the indexing below, and also shows that the owner's own rights on T and P are not read
  // as grants.
  ASSERT_EQ(grants.size(), std::size(expected));
  for (std::size_t i = 0; i < grants.size(); ++i) {
    SCOPED_TRACE(expected[i].User);
    EXPECT_EQ(grants[i]->User, expected[i].User);
    EXPECT_EQ(grants[i]->GntObjName, expected[i].Object);
    EXPECT_TRUE(grants[i]->Privilege == expected[i].Privilege) << grants[i]->Def();
    EXPECT_EQ(grants[i]->Flds, expected[i].Flds);
    EXPECT_EQ(grants[i]->Option, expected[i].Option);
    EXPECT_EQ(grants[i]->GntUserType, expected[i].UserType);
    EXPECT_EQ(grants[i]->GntObjType, expected[i].ObjType);
  }
}

TEST_F(IBDBExtractLiveTest, NamesWithAnApostropheAreReadWhole) {
  // An apostrophe ends an SQL string literal unless doubled, so such a name breaks a query that
  // pastes it in as it is. The test puts one in a function, a table, a column and two constraints,
  // because their details are looked up by name.
  Make({"declare external function \"Rate'Of\" integer, varchar(10) returns double precision by value"
        " entry_point 'rate_of' module_name 'qln_rates'",
        "create table \"O'Brien\" (\"Col'A\" integer not null, B integer,"
        " constraint \"UQ'B\" unique (B), constraint \"PK'O\" primary key (\"Col'A\"))"});
  Read();
  const auto* udf = static_cast<TUdfData*>(Model().GetFunction("Rate'Of"));
  ASSERT_NE(udf, nullptr);
  // The arguments are counted without the return value, which is held apart in RtnFld.
  ASSERT_EQ(udf->PrmList.size(), 2u);
  EXPECT_EQ(udf->PrmList[0].Fld->FieldType, iftInteger);
  EXPECT_EQ(udf->PrmList[1].Fld->FieldType, iftVarchar);
  EXPECT_EQ(udf->PrmList[1].Fld->CharLength, 10);
  EXPECT_EQ(udf->RtnFld->FieldType, iftDoublePrecision);
  EXPECT_TRUE(udf->RtnFld->FncByValue);
  EXPECT_EQ(udf->EntryPoint, "rate_of");

  EXPECT_EQ(Table("O'Brien").FldCount(), 2);
  const auto* unique = static_cast<TCtrData*>(Model().GetConstraint("UQ'B"));
  ASSERT_NE(unique, nullptr);
  EXPECT_EQ(unique->Flds.Names(), Lines{"B"});
  const auto* pk = static_cast<TCtrData*>(Model().GetConstraint("PK'O"));
  ASSERT_NE(pk, nullptr);
  // A quoted name keeps its letter case, so the column must come back as Col'A with its small
  // letters.
  EXPECT_EQ(pk->Flds.Names(), Lines{"Col'A"});
}

TEST_F(IBDBExtractLiveTest, ObjectsNamedIBEAreLeftOutUnlessAsked) {
  Make({"create table IBE$LOG (A integer)", "create table T (A integer)", "create generator IBE$GEN"});
  Read();
  EXPECT_EQ(Names(Model().Tbl), Lines{"T"});
  EXPECT_EQ(Model().Gnr.Count(), 0);

  // The option is set in the model's own server options, so it has to survive the next read.
  Model().IBServerOptions().IBCompareOptions().IgnoreIBEObjects = false;
  Read();
  // The second read uses the same reader and holder: T must appear once, which shows that the
  // model is filled anew and not added to.
  EXPECT_EQ(Names(Model().Tbl), (Lines{"IBE$LOG", "T"}));
  EXPECT_EQ(Names(Model().Gnr), Lines{"IBE$GEN"});
}

TEST_F(IBDBExtractLiveTest, TheTerminateCommandDuringTheTablesStepFailsTheReadAndWritesNoScript) {
  Make({"create table T1 (A integer)", "create table T2 (A integer)", "create view V1 as select A from T1"});
  test::TEngineRig rig;
  // The target has T1, T2 and T3 while the stopped master will hold just T1. Were the comparison
  // to go on, T2 and T3 would look surplus and the script would drop them.
  rig.Target.Fill = [](TObjs& m) {
    for (const char* name : {"T1", "T2", "T3"}) test::AddTable(m, name, {"A"});
  };
  rig.Engine.SetExtractorMaster(&reader);
  Lines progress;
  reader.OnProgressUpdate = [&progress](TObject*, int value, int max) {
    progress.push_back(std::to_string(value) + "/" + std::to_string(max));
  };
  // Stopped while the first table is read.
  reader.OnProgressUpdateEx = [](TObject*, bool detailed, const std::string& text, int, int) {
    // The request comes while T1 is being read. T1 is still finished and kept; T2 and the later
    // steps, the view among them, are not reached.
    if (detailed && text == "T1") TerminateRequested = true;
  };
  rig.Engine.ExtractAndCompareDatabases();
  // The progress must run to its end even when the read is stopped.
  EXPECT_EQ(progress.back(), "16/16");
  EXPECT_EQ(MessageTexts(rig.Engine.MsgManager()),
            Lines{"TIBDBExtract.ExtractDatabase(): Terminated by the user: the model holds only what was read "
                  "before the stop."});
  // What was read before the stop stays in the model, as the message says, but the engine makes no
  // script from it.
  EXPECT_EQ(Names(rig.MasterModel().Tbl), Lines{"T1"});
  EXPECT_EQ(rig.MasterModel().Viw.Count(), 0);
  EXPECT_EQ(rig.Exec.StatementsCount(), 0);  // no DROP TABLE T2, T3
  // A stopped read must close the connection too.
  EXPECT_FALSE(db.Conn.Connected());
}

}  // namespace
}  // namespace qln
