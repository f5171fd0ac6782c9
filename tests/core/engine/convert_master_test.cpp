// The conversion of a master model into the target's dialect, through the
// engine's extraction: the master of one dialect, built in code, is read
// beside a target of another, and the converted master (and where it shows,
// the script written for the target) is checked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/model/column_setups.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/key_builder.h"
#include "core/model/model_builder.h"
#include "core/model/table.h"
#include "core/model/view.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using enum TDBFieldType;
using enum TCmpObjType;
using enum TConstraintType;
using enum TIBSQLServerVersionType;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Strings = std::vector<std::string>;
using TFill = std::function<void(TObjs&)>;

// A master of `from` read beside a target of `to` (empty unless filled); the
// engine writes for `version` when the target is InterBase/Firebird.
std::unique_ptr<TEngineRig> Convert(TDatabaseType from, TDatabaseType to, const TFill& master,
                                    const TFill& target = {},
                                    TIBSQLServerVersionType version = st_Firebird_30) {
  // Built for the target's dialect; the next lines change the master's alone. The rig is handed
  // back by pointer and owns both models, so the references that Named() and Column() give into
  // them hold while the caller keeps the rig.
  auto rig = std::make_unique<TEngineRig>(to);
  rig->Engine.IBServerOptions().SQLServerVersion = version;
  rig->Master.SetDialect(from);
  rig->Master.Fill = master;
  // The fill runs later, inside ExtractDatabases(), so it holds its own copy of `target`. The
  // default argument is an empty std::function, and calling one of those throws, hence the test
  // before the call.
  rig->Target.Fill = [target](TObjs& m) {
    m.ConnectionOptions().UserName.clear();  // no CONNECT line in the header
    if (target) target(m);
  };
  // EXPECT and not ASSERT: the ASSERT macros return without a value and cannot stand in a function
  // that returns one. A failed extraction is therefore recorded with the rig's errors and the
  // caller's checks still run. Nothing is compared here: a test that looks at the script calls
  // CompareDatabases() itself.
  EXPECT_TRUE(rig->Engine.ExtractDatabases()) << ::testing::PrintToString(rig->Errors);
  return rig;
}

// The object of a list by its name, whatever the list keys it by.
template <class T>
T& Named(const TObjList& list, std::string_view name) {
  // A plain scan over ObjName(), so it works after the conversion has renamed the object. An
  // object of the right name but another type is passed over, and among several of one name the
  // first in list order wins. That matters for unnamed keys, which share the empty name.
  for (TDbObj* obj : list)
    if (obj->ObjName() == name)
      if (auto* typed = dynamic_cast<T*>(obj)) return *typed;
  // Throwing lets the function return a reference and spares the callers a null check; GoogleTest
  // reports the exception as a failure of the running test.
  throw std::logic_error("no object named " + std::string(name));
}

// Takes the names the objects bear after the conversion: a master table "T" is asked for as "t"
// once it has been converted for MySQL or PostgreSQL. The model may be const, the column that
// comes back is not.
TFldData& Column(const TObjs& m, std::string_view table, std::string_view column) {
  TFldData* f = Named<TTblData>(m.Tbl, table).FindFld(column);
  if (f == nullptr) throw std::logic_error("no column " + std::string(column));
  return *f;
}

// Gives the names in the list's own order, which need not be the order of adding. Checks with
// ElementsAre depend on that order.
Strings Names(const TObjList& list) {
  Strings out;
  for (TDbObj* obj : list) out.push_back(obj->ObjName());
  return out;
}

// Column names in the order the table holds them, so a check also shows that the conversion left
// the columns in their places.
Strings ColumnNames(const TTblData& t) {
  Strings out;
  for (const auto& f : t.Flds) out.push_back(f->ObjName());
  return out;
}

// Adds the columns in the given order and runs each setup on its column at once, before the next
// column is added. The table is returned so that a test can go on to set a schema, a description
// and the like.
TTblData& TableWith(TObjs& m, std::string_view name,
                    const std::vector<std::pair<const char*, TSetup>>& columns) {
  TTblData& t = AddTable(m, name);
  for (const auto& [column, setup] : columns) setup(AddColumn(t, column));
  return t;
}

// ---- Which conversion, and the compare set each target keeps

TEST(ConvertMasterTest, EachTargetKeepsTheKindsItCanBeGiven) {
  // Removed lists the kinds the conversion must take out of the full compare set for this target.
  struct TCase {
    TDatabaseType Target;
    std::vector<TCmpObjType> Removed;
  };
  const std::vector<TCase> cases = {
      {dbInterBase, {coFunction, coView, coProcedure, coTrigger, coGrant, coDefault, coCtrDefault}},
      {dbMySQL,
       {coDomain, coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant}},
      {dbMSSQL,
       {coFunction, coGenerator, coException, coProcedure, coTrigger, coGrant, coRoleGrant, coUserGrant,
        coObjGrant}},
      {dbSybaseASA, {coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coGrant}},
      {dbPostgreSQL,
       {coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant, coRoleGrant,
        coUserGrant, coObjGrant}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.Target)));
    // A conversion needs two different dialects. InterBase is the master for the other targets, so
    // the InterBase target gets an MS SQL master.
    const TDatabaseType from = c.Target == dbInterBase ? dbMSSQL : dbInterBase;
    auto rig = Convert(from, c.Target, [](TObjs& m) { AddTable(m, "T", {"ID"}); });
    // The expected set starts full and loses the listed kinds. As whole sets are compared, the
    // test fails both when a listed kind is still there and when an unlisted one has gone.
    TCmpObjSetType want = TCmpObjSetType::All();
    for (TCmpObjType kind : c.Removed) want.Exclude(kind);
    EXPECT_EQ(rig->Engine.CompareObjects(), want);
    // The engine and the two models hold a compare set each. All three must agree, or one side
    // would be read or compared for kinds the other leaves out.
    EXPECT_EQ(rig->MasterModel().CompareObjects, want);
    EXPECT_EQ(rig->TargetModel().CompareObjects, want);
    EXPECT_EQ(rig->MasterModel().DatabaseType(), c.Target);
  }
}

// The refusal must come before anything is changed: extraction returns false with one error, and
// the master's dialect, its names and the engine's compare set are as they were. The rig is built
// by hand because Convert() expects the extraction to succeed.
TEST(ConvertMasterTest, OracleDB2AndASETargetsLeaveTheMasterAsReadAndStopTheRun) {
  for (TDatabaseType target : {dbOracle, dbDB2, dbSybaseASE}) {
    SCOPED_TRACE(std::string(ToString(target)));
    TEngineRig rig(target);
    rig.Master.SetDialect(dbInterBase);
    // Names with blanks would give away a conversion that had started: the one for MySQL, for
    // example, turns "first name" into "first_name".
    rig.Master.Fill = [](TObjs& m) { AddTable(m, "Order Items", {"first name"}); };
    EXPECT_FALSE(rig.Engine.ExtractDatabases());
    EXPECT_THAT(rig.Errors,
                ElementsAre("TQuillon.ConvertMaster(): the master (dbInterBase) cannot be compared "
                            "with the target (" +
                            std::string(ToString(target)) +
                            "): a model is not converted into the target's dialect."));
    EXPECT_EQ(rig.MasterModel().DatabaseType(), dbInterBase);
    EXPECT_THAT(Names(rig.MasterModel().Tbl), ElementsAre("Order Items"));
    EXPECT_THAT(ColumnNames(Named<TTblData>(rig.MasterModel().Tbl, "Order Items")),
                ElementsAre("first name"));
    EXPECT_EQ(rig.Engine.CompareObjects(), TCmpObjSetType::All());
  }
}

TEST(ConvertMasterTest, TheConversionLogsItsLine) {
  struct TCase {
    TDatabaseType Target;
    const char* Line;
  };
  for (const TCase& c :
       std::vector<TCase>{{dbInterBase, "Convert master-database to IB/FB-database..."},
                          {dbMySQL, "Convert master-database to MySQL-database..."},
                          {dbMSSQL, "Convert master-database to MSSQL-database..."},
                          {dbSybaseASA, "Convert master-database to Sybase-database..."},
                          {dbPostgreSQL, "Convert master-database to PostgreSQL-database..."}}) {
    TEngineRig rig(c.Target);
    Strings log;
    // The line is logged during the extraction, so the callback must be in place before
    // ExtractDatabases() runs. Convert() leaves no room for that, which is why the rig is set up
    // here.
    rig.Engine.OnLogNextLine = [&log](TObject*, const std::string& line) { log.push_back(line); };
    rig.Master.SetDialect(c.Target == dbInterBase ? dbMSSQL : dbInterBase);
    rig.Engine.ExtractDatabases();
    EXPECT_THAT(log, Contains(c.Line));
  }
}

// A converted master meets the target's objects of its names: a table and
// its key that the target has already give no statement.
TEST(ConvertMasterTest, TheConvertedMasterPairsWithTheTargetsObjects) {
  struct TCase {
    TDatabaseType Target;
    const char* Schema;
    const char* Table;
    const char* Column;
    const char* Key;
  };
  // Each row gives the names that ORDERS, ID and PK_ORDERS have on a target that holds them
  // already. MS SQL keeps the capitals and uses the schema dbo, PostgreSQL has lower case in
  // public, and MySQL has the table in lower case but the column as it was.
  for (const TCase& c : std::vector<TCase>{{dbMSSQL, "dbo", "ORDERS", "ID", "PK_ORDERS"},
                                           {dbPostgreSQL, "public", "orders", "id", "pk_orders"},
                                           {dbMySQL, "", "orders", "ID", ""}}) {
    SCOPED_TRACE(std::string(ToString(c.Target)));
    auto rig = Convert(
        dbInterBase, c.Target,
        [](TObjs& m) {
          // The column is NOT NULL on both sides; a difference there would give a statement of its
          // own and hide what the test is after.
          TableWith(m, "ORDERS", {{"ID", NotNull()}});
          AddConstraint(m, ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
        },
        [&c](TObjs& m) {
          TTblData& t = TableWith(m, c.Table, {{c.Column, NotNull()}});
          t.SetSchema(c.Schema);
          TCtrData& pk = AddConstraint(m, ctPKey, c.Key, c.Table, {c.Column});
          pk.SetSchema(c.Schema);
          // The conversion marks the master's primary key as clustered for MS SQL, so the target's
          // key has to be clustered too for the two definitions to be equal.
          pk.Clustered = c.Target == dbMSSQL;  // the server's default
        });
    // Convert() stops after the extraction. The comparison is what would write statements, so
    // without this call the check below would prove nothing.
    rig->Engine.CompareDatabases();
    EXPECT_THAT(rig->Captions(), IsEmpty());
  }
}

// ---- To InterBase/Firebird

const std::string k40 = "ORDERS_OF_CUSTOMERS_IN_THE_NORTHERN_AREA";  // 40 characters
// The 27 characters up to "THE_" and the four of "NORT" make 31.
const std::string k40cut = "ORDERS_OF_CUSTOMERS_IN_THE_NORT";        // its first 31
// Exactly at the limit, so it must come through uncut. It shares its first 27 characters with the
// name above and differs from the 28th on, so the two do not collide.
const std::string k31 = "ORDERS_OF_CUSTOMERS_IN_THE_WEST";           // 31 characters
// 20 Cyrillic letters, two bytes each in UTF-8.
const std::string kCyrillic20 =
    "\u0410\u0411\u0412\u0413\u0414\u0415\u0416\u0417\u0418\u0419"
    "\u041a\u041b\u041c\u041d\u041e\u041f\u0420\u0421\u0422\u0423";

// Follows cut names through the model: the tables and columns themselves, then the keys and
// indexes that refer to them. The limit counts bytes, so names of one, two and three bytes a
// character are tried.
TEST(ConvertMasterToIBTest, NamesLongerThan31BytesAreCutAtACharacterBoundary) {
  auto rig = Convert(dbMSSQL, dbInterBase, [](TObjs& m) {
    TTblData& long_table = AddTable(m, k40, {"ID", "NAME"});
    long_table.SetSchema("dbo");
    AddTable(m, k31, {"CODE"});
    // The table name takes 40 bytes and the column name 41. A cut at byte 31 would fall inside the
    // sixteenth letter, so both keep fifteen letters, which are 30 bytes.
    AddTable(m, kCyrillic20, {kCyrillic20 + "X"});
    // Three-byte characters: ten of them fill 30 bytes, the eleventh would not fit.
    AddTable(m, "ITEMS", {"\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac"});
    // The prefix counts too: "PK_" and the 40 characters make 43, and the cut leaves "PK_" with
    // the first 28 of them, up to the N of NORTHERN.
    AddConstraint(m, ctPKey, "PK_" + k40, k40, {"ID"});
    // The key gives eleven signs (33 bytes) where the column has twelve (36 bytes). Both are cut
    // to the same ten, 30 bytes long.
    AddForeignKey(m, "FK_ITEMS", "ITEMS",
                  {"\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac"}, k40, {"ID"});
    AddIndex(m, "IX_" + k40, k40, {"NAME"});
  });
  const TObjs& m = rig->MasterModel();
  const std::string cyrillic15 = kCyrillic20.substr(0, 30);
  const std::string euro10 = "\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac";
  // The order is that of the new names and not of adding: ITEMS was added last but stands first.
  // The Cyrillic name comes last because its UTF-8 bytes are higher than those of ASCII letters.
  EXPECT_THAT(Names(m.Tbl), ElementsAre("ITEMS", k40cut, k31, cyrillic15));
  const TTblData& cut = Named<TTblData>(m.Tbl, k40cut);
  EXPECT_EQ(cut.Schema(), "");
  EXPECT_THAT(ColumnNames(cut), ElementsAre("ID", "NAME"));  // short names stay
  // A column also carries the name of its table, which has to follow the table's renaming.
  EXPECT_EQ(cut.Flds[0]->OwnName, k40cut);
  EXPECT_THAT(ColumnNames(Named<TTblData>(m.Tbl, k31)), ElementsAre("CODE"));
  EXPECT_THAT(ColumnNames(Named<TTblData>(m.Tbl, cyrillic15)), ElementsAre(cyrillic15));
  EXPECT_THAT(ColumnNames(Named<TTblData>(m.Tbl, "ITEMS")), ElementsAre(euro10));

  // Keys and indexes name the tables and columns as they are named now.
  const auto& pk = Named<TCtrData>(m.Ctr, "PK_ORDERS_OF_CUSTOMERS_IN_THE_N");
  EXPECT_EQ(pk.TblName(), k40cut);
  const auto& fk = Named<TCtrData>(m.Ctr, "FK_ITEMS");
  EXPECT_EQ(fk.Flds[0].Name, euro10);
  EXPECT_EQ(fk.RefTblName(), k40cut);
  const auto& ix = Named<TIdxData>(m.Idx, "IX_ORDERS_OF_CUSTOMERS_IN_THE_N");
  EXPECT_EQ(ix.TblName, k40cut);
  // No two names of one kind ended up equal, so the cuts alone give no warning. The next test has
  // the case that does.
  EXPECT_THAT(rig->Engine.WrnScript().Texts(), IsEmpty());
}

// The tables clash because a long name is cut to one that exists already; the columns clash
// because two long names are cut to the same 31 bytes.
TEST(ConvertMasterToIBTest, TwoNamesCutToOneAreWarnedAboutAfterTheComparisonToo) {
  auto rig = Convert(dbPostgreSQL, dbInterBase, [](TObjs& m) {
    AddTable(m, k40, {"ID"});
    AddTable(m, k40cut, {"ID"});
    AddTable(m, "T", {k40 + "_A", k40 + "_B"});
  });
  // Both columns are cut, so each gets a warning. Of the two tables just the longer one changes
  // its name, since the other is 31 bytes long already, so there is one warning for them. The
  // order of the warnings is left open.
  const Strings want = {
      "Name cut to the 31 bytes InterBase/Firebird stores: column T." + k40 + "_B becomes " + k40cut +
          ", the name of another column too",
      "Name cut to the 31 bytes InterBase/Firebird stores: column T." + k40 + "_A becomes " + k40cut +
          ", the name of another column too",
      "Name cut to the 31 bytes InterBase/Firebird stores: table " + k40 + " becomes " + k40cut +
          ", the name of another table too",
  };
  EXPECT_THAT(rig->Engine.WrnScript().Texts(), ::testing::UnorderedElementsAreArray(want));
  rig->Engine.CompareDatabases();
  // The comparison may add warnings of its own, hence a superset check. It must not clear those
  // the extraction left, or the user would not learn of the clash.
  EXPECT_THAT(rig->Engine.WrnScript().Texts(), ::testing::IsSupersetOf(want));
}

// The length decides the type: the unbounded column turns into a blob, the one of 40 characters
// stays a VARCHAR(40). Both get the character set expected for the server version.
TEST(ConvertMasterToIBTest, UnboundedNationalTextBecomesATextBlobInTheServersUnicodeSet) {
  for (const auto& [version, charset] : std::vector<std::pair<TIBSQLServerVersionType, std::string>>{
           {st_Firebird_25, "UTF8"}, {st_Firebird_30, "UNICODE_FSS"}, {st_InterBase_75, "UNICODE_FSS"}}) {
    SCOPED_TRACE(std::string(ToString(version)));
    auto rig = Convert(
        dbMSSQL, dbInterBase,
        [](TObjs& m) {
          TableWith(m, "T",
                    {{"MEMO",
                      [](TFldData& f) {
                        f.FieldType = iftNVarChar;
                        // A length of -1 marks the unbounded column. It must not survive the
                        // conversion: the blob is expected with length 0.
                        f.CharLength = -1;
                      }},
                     {"NAME", [](TFldData& f) {
                        f.FieldType = iftNVarChar;
                        f.CharLength = 40;
                      }}});
        },
        {}, version);
    const TFldData& memo = Column(rig->MasterModel(), "T", "MEMO");
    EXPECT_EQ(memo.FieldType, iftBlob);
    EXPECT_EQ(memo.BlobSubType, 1);
    EXPECT_EQ(memo.CharLength, 0);
    EXPECT_EQ(memo.CharSet, charset);
    const TFldData& name = Column(rig->MasterModel(), "T", "NAME");
    EXPECT_EQ(name.FieldType, iftVarchar);
    EXPECT_EQ(name.CharLength, 40);
    EXPECT_EQ(name.CharSet, charset);
  }
}

TEST(ConvertMasterToIBTest, TypesTheServerDoesNotHaveAreMapped) {
  // What a row leaves out is still checked: the defaults demand a sub type, length, precision and
  // scale of 0 and no character set. A row with just a type therefore also shows that nothing is
  // left over from the master's column.
  struct TCase {
    TSetup Master;
    TDBFieldType Type;
    int SubType = 0;
    int Length = 0;
    int Precision = 0;
    int Scale = 0;
    std::string CharSet = {};
  };
  auto with_length = [](TDBFieldType t, int n) {
    return [t, n](TFldData& f) {
      f.FieldType = t;
      f.CharLength = n;
    };
  };
  // The fields after the type are sub type, length, precision, scale and character set. MONEY, for
  // instance, must become NUMERIC(18,4) and SMALLMONEY NUMERIC(9,4). The national and XML types
  // expect UNICODE_FSS because Convert() writes for Firebird 3.0 unless told otherwise.
  const std::vector<TCase> cases = {
      {Type(iftTinyInt), iftSmallInt},
      {Type(iftBoolean), iftSmallInt},
      {Type(iftReal), iftFloat},
      {Type(iftDouble), iftDoublePrecision},
      {with_length(iftNChar, 3), iftChar, 0, 3, 0, 0, "UNICODE_FSS"},
      {Type(iftText), iftBlob, 1},
      {Type(iftNText), iftBlob, 1, 0, 0, 0, "UNICODE_FSS"},
      {Type(iftXml), iftBlob, 1, 0, 0, 0, "UNICODE_FSS"},
      {Type(iftDateTime), iftTimeStamp},
      {Type(iftMoney), iftNumeric, 0, 0, 18, 4},
      {Type(iftSmallMoney), iftNumeric, 0, 0, 9, 4},
      {with_length(iftVarBinary, 100), iftBlob},
      {Type(iftImage), iftBlob},
      {Type(iftUniqueIdent), iftVarchar, 0, 38},
      {Type(iftSysName), iftVarchar, 0, 256, 0, 0, "UNICODE_FSS"},
      {With(Domain("sysname"), [](TFldData&) {}), iftVarchar, 0, 256, 0, 0, "UNICODE_FSS"},
      {Varchar(10), iftVarchar, 0, 10},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const TCase& c = cases[i];
    auto rig = Convert(dbMSSQL, dbInterBase, [&c](TObjs& m) { TableWith(m, "T", {{"C", c.Master}}); });
    const TFldData& f = Column(rig->MasterModel(), "T", "C");
    EXPECT_EQ(f.FieldType, c.Type);
    EXPECT_EQ(f.BlobSubType, c.SubType);
    EXPECT_EQ(f.CharLength, c.Length);
    EXPECT_EQ(f.Precision, c.Precision);
    EXPECT_EQ(f.Scale, c.Scale);
    EXPECT_EQ(f.CharSet, c.CharSet);
    // This matters for the row whose column is of the domain "sysname": it becomes a plain
    // VARCHAR(256), and a domain name left behind would still point to a type the target does not
    // have.
    EXPECT_EQ(f.DomainName, "");
  }
}

// A domain is converted like a column, and the columns that use it must then name it by its cut
// name. The first domain's name has 37 characters and loses the last six.
TEST(ConvertMasterToIBTest, DomainsAreCutAndMappedAndColumnsFollowThem) {
  auto rig = Convert(dbMSSQL, dbInterBase, [](TObjs& m) {
    auto money = MakeDomain(&m, "AMOUNT_OF_MONEY_IN_THE_LOCAL_CURRENCY", iftMoney);
    money->SetSchema("dbo");
    money->fData->Collation = "Latin1_General_CI_AS";
    // The model takes the domain over here and the local pointer is empty afterwards, so the
    // domain has to be complete before this call.
    m.AddObj(std::move(money));
    auto xml = MakeDomain(&m, "ORDER_XML", iftXml);
    xml->SysDataType = "XML SCHEMA COLLECTION";
    m.AddObj(std::move(xml));
    TableWith(m, "T", {{"PRICE", Domain("AMOUNT_OF_MONEY_IN_THE_LOCAL_CURRENCY")}});
  });
  const TObjs& m = rig->MasterModel();
  const auto& money = Named<TDmnData>(m.Dmn, "AMOUNT_OF_MONEY_IN_THE_LOCAL_CU");
  EXPECT_EQ(money.Schema(), "");
  EXPECT_EQ(money.fData->FieldType, iftNumeric);
  EXPECT_EQ(money.fData->Collation, "");
  EXPECT_EQ(Named<TDmnData>(m.Dmn, "ORDER_XML").fData->FieldType, iftBlob);
  EXPECT_EQ(Named<TDmnData>(m.Dmn, "ORDER_XML").fData->BlobSubType, 1);
  EXPECT_EQ(Column(m, "T", "PRICE").DomainName, "AMOUNT_OF_MONEY_IN_THE_LOCAL_CU");
  // The name alone is not enough: the column must also find the domain's data under the new name.
  EXPECT_NE(Column(m, "T", "PRICE").DmnFldData(), nullptr);
}

TEST(ConvertMasterToIBTest, DefaultsLoseTheParenthesesThatEncloseThem) {
  struct TCase {
    TSetup Column;
    TIBSQLServerVersionType Version;
    std::string Default;
  };
  // The getdate() rows show that the word written depends on the server version and that letter
  // case does not matter. In "( (1) )" two pairs go, blanks included, which leaves 1. "((1)+(2))"
  // loses one pair, because the first parenthesis of the rest closes before the end. In "(')(')"
  // the inner parentheses are within quotes and do not count. newid() leaves no default.
  const std::vector<TCase> cases = {
      {With(Type(iftDateTime), Default("(getdate())")), st_InterBase_5x, "'TODAY'"},
      {With(Type(iftDateTime), Default("(getdate())")), st_InterBase_4x, "'TODAY'"},
      {With(Type(iftDateTime), Default("(getdate())")), st_Firebird_25, "CURRENT_DATE"},
      {With(Type(iftDateTime), Default("(GETDATE())")), st_InterBase_6x, "CURRENT_DATE"},
      {With(Type(iftInteger), Default("((0))")), st_Firebird_30, "0"},
      {With(Type(iftInteger), Default("( (1) )")), st_Firebird_30, "1"},
      // Only a pair that encloses the whole text goes.
      {With(Type(iftInteger), Default("(1)+(2)")), st_Firebird_30, "(1)+(2)"},
      {With(Type(iftInteger), Default("((1)+(2))")), st_Firebird_30, "(1)+(2)"},
      {With(Varchar(5), Default("(')(')")), st_Firebird_30, "')('"},
      {With(Varchar(5), Default("\"x\"")), st_Firebird_30, "'x'"},
      {With(Type(iftUniqueIdent), Default("(newid())")), st_Firebird_30, ""},
      // A bit column's default must be a plain integer as it stands.
      {With(Type(iftBit), Default("1")), st_Firebird_30, "1"},
      {With(Type(iftBit), Default("((1))")), st_Firebird_30, ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    // The fill refers to `cases` and `i` by reference. That holds because it runs inside
    // Convert(), and the rig is gone before the loop moves on.
    auto rig = Convert(
        dbMSSQL, dbInterBase,
        [&](TObjs& m) {
          TableWith(m, "T", {{"C", cases[i].Column}});
        },
        {}, cases[i].Version);
    EXPECT_EQ(Column(rig->MasterModel(), "T", "C").DefValue(), cases[i].Default);
  }
}

// MS SQL can keep a default as a constraint, named or not. The conversion must move both kinds
// into the column, with the same rewriting of the text as for a column's own default: "((1))"
// becomes 1.
TEST(ConvertMasterToIBTest, ADefaultConstraintBecomesItsColumnsDefault) {
  auto rig = Convert(dbMSSQL, dbInterBase, [](TObjs& m) {
    TableWith(m, "ORDERS", {{"ID", NotNull()}, {"CREATED", Type(iftDateTime)}, {"QTY", Type(iftInteger)}});
    // The constraint writes the column in small letters while the table has CREATED; the two must
    // still be matched.
    AddConstraint(m, ctDefault, "DF_CREATED", "ORDERS", {"created"}).Body = "(getdate())";
    AddConstraint(m, ctDefault, "", "ORDERS", {"QTY"}).Body = "((1))";
  });
  EXPECT_EQ(Column(rig->MasterModel(), "ORDERS", "CREATED").DefValue(), "CURRENT_DATE");
  EXPECT_EQ(Column(rig->MasterModel(), "ORDERS", "QTY").DefValue(), "1");
  rig->Engine.CompareDatabases();
  const Strings statements = rig->Statements();
  // The default is written as part of the column's definition, so no separate statement may add it
  // a second time.
  EXPECT_THAT(statements, Contains(HasSubstr("CREATED TIMESTAMP DEFAULT CURRENT_DATE")));
  EXPECT_THAT(statements, Not(Contains(HasSubstr("ADD DEFAULT"))));
}

// ---- To MySQL

TEST(ConvertMasterToMySQLTest, NamesLoseKeywordsAndBlanksAndKeysFollowThem) {
  // The names are chosen to be changed: keywords for tables and a view, and a column with a blank.
  // The keys and the index are added under the old names and must come out with the new ones.
  auto rig = Convert(dbInterBase, dbMySQL, [](TObjs& m) {
    AddTable(m, "DATE", {"ID", "first name"});
    AddTable(m, "ORDER", {"ID", "DATE_ID"});
    AddConstraint(m, ctPKey, "PK_DATE", "DATE", {"ID"});
    AddConstraint(m, ctUnique, "UQ_NAME", "DATE", {"first name"});
    AddForeignKey(m, "FK_ORDER", "ORDER", {"DATE_ID"}, "DATE", {"ID"});
    AddIndex(m, "IX_NAME", "DATE", {"first name"});
    AddView(m, "SELECT", "select 1");
  });
  const TObjs& m = rig->MasterModel();
  // Table names go to lower case, and "DATE" gets an underscore as well. Columns keep their
  // letters and have the blank replaced, and the view keeps its capitals and gets the underscore.
  EXPECT_THAT(Names(m.Tbl), ElementsAre("date_", "order"));
  EXPECT_THAT(ColumnNames(Named<TTblData>(m.Tbl, "date_")), ElementsAre("ID", "first_name"));
  EXPECT_EQ(Column(m, "date_", "first_name").OwnName, "date_");
  EXPECT_THAT(Names(m.Viw), ElementsAre("SELECT_"));
  // A primary key of MySQL has no name of its own.
  const TCtrData& pk = Named<TCtrData>(m.Ctr, "");
  // Found by its empty name: the other two constraints keep theirs, so this is the primary key.
  EXPECT_EQ(pk.TblName(), "date_");
  EXPECT_EQ(Named<TCtrData>(m.Ctr, "UQ_NAME").Flds[0].Name, "first_name");
  EXPECT_EQ(Named<TCtrData>(m.Ctr, "FK_ORDER").RefTblName(), "date_");
  const TIdxData& ix = Named<TIdxData>(m.Idx, "IX_NAME");
  EXPECT_EQ(ix.TblName, "date_");
  EXPECT_EQ(ix.Flds[0].Name, "first_name");
  // The only integer column of a primary key is NOT NULL.
  EXPECT_FALSE(Column(m, "date_", "ID").Nullable);
  // No primary key was added for this table, so its column of the same name stays nullable.
  EXPECT_TRUE(Column(m, "order", "ID").Nullable);
}

TEST(ConvertMasterToMySQLTest, OneTimestampPerTableTakesTheCurrentTime) {
  auto rig = Convert(dbInterBase, dbMySQL, [](TObjs& m) {
    // The order of the columns matters. CREATED comes first and takes the table's one automatic
    // timestamp; CHANGED asks for the current time too late and becomes a DATETIME without a
    // default. SEEN has no default and becomes a DATETIME as well.
    TableWith(m, "T",
              {{"CREATED", With(Type(iftTimeStamp), Default("CURRENT_TIMESTAMP"))},
               {"CHANGED", With(Type(iftTimeStamp), Default("'NOW'"))},
               {"SEEN", Type(iftTimeStamp)},
               {"DAY", With(Type(iftDate), Default("'TODAY'"))}});
    // Written in small letters here, while the first table has 'NOW': both spellings must be known
    // as the current time.
    TableWith(m, "U", {{"CHANGED", With(Type(iftTimeStamp), Default("'now'"))}});
  });
  const TObjs& m = rig->MasterModel();
  const TFldData& created = Column(m, "t", "CREATED");
  EXPECT_EQ(created.FieldType, iftTimeStamp);
  EXPECT_EQ(created.DefValue(), "CURRENT_TIMESTAMP");
  // The master did not ask for NOT NULL; the conversion sets it for the column that takes the
  // current time.
  EXPECT_FALSE(created.Nullable);
  const TFldData& changed = Column(m, "t", "CHANGED");
  EXPECT_EQ(changed.FieldType, iftDateTime);
  EXPECT_EQ(changed.DefValue(), "");
  EXPECT_EQ(Column(m, "t", "SEEN").FieldType, iftDateTime);
  EXPECT_EQ(Column(m, "t", "DAY").DefValue(), "");
  // The flag is per table.
  EXPECT_EQ(Column(m, "u", "CHANGED").FieldType, iftTimeStamp);
  EXPECT_EQ(Column(m, "u", "CHANGED").DefValue(), "CURRENT_TIMESTAMP");
}

TEST(ConvertMasterToMySQLTest, DefaultsAreWrittenAsTheColumnStoresThem) {
  struct TCase {
    TSetup Column;
    std::string Default;
  };
  auto decimal = [](int precision, int scale) { return Numeric(precision, scale, iftBigInt); };
  // Numbers are brought to the form the column would hold and put in quotes: 1e3 becomes '1000',
  // and 3 in a column of scale 2 becomes '3.00'. The rounding must work on the decimal digits:
  // 2.675 as a binary double lies just below that value and would round to 2.67 and not 2.68.
  // 9.995 carries over into '10.00', and a value that rounds to zero loses its minus sign.
  const std::vector<TCase> cases = {
      {With(Type(iftDoublePrecision), Default("2.0")), "'2'"},
      {With(Type(iftDoublePrecision), Default("2.5")), "'2.5'"},
      {With(Type(iftDoublePrecision), Default("1e3")), "'1000'"},
      {With(Type(iftDoublePrecision), Default("-0.0")), "'0'"},
      {With(decimal(10, 2), Default("3")), "'3.00'"},
      // Halves are rounded away from zero, as MySQL stores them in a DECIMAL.
      {With(decimal(10, 2), Default("2.125")), "'2.13'"},
      {With(decimal(10, 2), Default("-2.125")), "'-2.13'"},
      {With(decimal(10, 2), Default("2.675")), "'2.68'"},
      {With(decimal(10, 2), Default("9.995")), "'10.00'"},
      {With(decimal(10, 2), Default("-0.004")), "'0.00'"},
      {With(decimal(10, 0), Default("+7.5")), "'8'"},
      {With(Type(iftInteger), Default("5")), "'5'"},
      {With(Varchar(10), Default("abc")), "'abc'"},
      {With(Varchar(10), Default("it's")), "'it''s'"},
      {With(Varchar(10), Default("'x'")), "'x'"},
      {With(Varchar(10), Default("\"y\"")), "'y'"},
      {With(Type(iftInteger), Default("NULL")), "NULL"},
      {With(Type(iftInteger), Default("null")), "null"},
      {With(Type(iftTime), Default("CURRENT_TIME")), ""},
      {With(Type(iftDate), Default("CURRENT_DATE")), ""},
  };
  // The text rows of the table check the quoting: bare text gets quotes, a quote inside is
  // doubled, and double quotes around the text turn into single ones. NULL stays a bare word in
  // the letter case it came in, and CURRENT_TIME and CURRENT_DATE leave no default.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    auto rig = Convert(dbInterBase, dbMySQL, [&](TObjs& m) { TableWith(m, "T", {{"C", cases[i].Column}}); });
    EXPECT_EQ(Column(rig->MasterModel(), "t", "C").DefValue(), cases[i].Default);
  }
}

TEST(ConvertMasterToMySQLTest, ColumnsTakeTheirDomainsAndMySQLTypes) {
  auto rig = Convert(dbInterBase, dbMySQL, [](TObjs& m) {
    // The SQL dialect belongs to the master's model, so it is set in the fill, before the
    // conversion reads it. It decides what the DATE column below becomes.
    m.IBServerOptions().IBDatabaseOptions().DBSQLDialect = 1;
    // The domain carries the type, NOT NULL and the default, and the NOTE column sets none of
    // them. As domains are left out for a MySQL target, the column has to take over all three and
    // lose the domain's name.
    auto memo = MakeDomain(&m, "MEMO", iftBlob);
    memo->fData->BlobSubType = 1;
    memo->fData->Nullable = false;
    memo->fData->SetDefValue("'-'");
    m.AddObj(std::move(memo));
    m.AddObj(MakeDomain(&m, "FLAG", iftSmallInt));
    TableWith(m, "T",
              {{"NOTE", Domain("MEMO")},
               {"FLAG", With(Domain("FLAG"), NotNull())},
               {"PICTURE", Blob(0, 4096)},
               {"TEXT_BY_NAME",
                [](TFldData& f) {
                  f.FieldType = iftBlob;
                  // Here the sub type is given by its word and not its number; the result must be
                  // the same text type as for the MEMO domain's sub type 1.
                  f.SetBlobSubTypeIdent("text");
                }},
               {"DAY", Type(iftDate)},
               {"PRICE", Numeric(9, 2, iftInteger)},
               {"RATE", Type(iftDoublePrecision)},
               {"NAME", With(Varchar(20),
                             [](TFldData& f) {
                               f.CharSet = "WIN1252";
                               f.Collation = "PXW_INTL";
                             })},
               {"TOTAL", Computed("PRICE * 2")}});
  });
  const TObjs& m = rig->MasterModel();
  const TFldData& note = Column(m, "t", "NOTE");
  EXPECT_EQ(note.FieldType, iftLongText);
  EXPECT_FALSE(note.Nullable);
  EXPECT_EQ(note.DefValue(), "'-'");
  EXPECT_EQ(note.DomainName, "");
  EXPECT_EQ(Column(m, "t", "FLAG").FieldType, iftSmallInt);
  EXPECT_FALSE(Column(m, "t", "FLAG").Nullable);  // NOT NULL on a nullable domain stays
  EXPECT_EQ(Column(m, "t", "PICTURE").FieldType, iftLongBlob);
  // The segment size of 4096 set above is not carried over.
  EXPECT_EQ(Column(m, "t", "PICTURE").BlobSegSize, 0);
  EXPECT_EQ(Column(m, "t", "TEXT_BY_NAME").FieldType, iftLongText);
  EXPECT_EQ(Column(m, "t", "DAY").FieldType, iftDateTime);  // a dialect-1 date holds the time
  EXPECT_EQ(Column(m, "t", "PRICE").FieldType, iftDecimal);
  EXPECT_EQ(Column(m, "t", "RATE").FieldType, iftDouble);
  EXPECT_EQ(Column(m, "t", "NAME").CharSet, "");
  EXPECT_EQ(Column(m, "t", "NAME").Collation, "");
  // The 20 of VARCHAR(20) is expected in Precision here.
  EXPECT_EQ(Column(m, "t", "NAME").Precision, 20);
  // The expression is not taken over: TOTAL is still there as a column but is no longer a computed
  // one.
  EXPECT_FALSE(Column(m, "t", "TOTAL").Computed());
}

TEST(ConvertMasterToMySQLTest, NationalTypesAndDescendingIndexes) {
  auto rig = Convert(dbMSSQL, dbMySQL, [](TObjs& m) {
    TableWith(m, "T",
              {{"NAME", With(Type(iftNVarChar), [](TFldData& f) { f.CharLength = 30; })},
               {"MEMO", Type(iftNText)},
               {"DONE", Type(iftBit)},
               {"PHOTO", Type(iftImage)}});
    TIdxData& ix = AddIndex(m, "IX_T", "T");
    // The direction is set for the index as a whole. The conversion has to clear this flag and
    // write the direction with the columns instead.
    ix.Desc = true;
    ix.Flds.Add("NAME");
    AddIndexColumn(ix, "DONE", 2);
  });
  const TObjs& m = rig->MasterModel();
  EXPECT_EQ(Column(m, "t", "NAME").FieldType, iftVarchar);
  EXPECT_EQ(Column(m, "t", "NAME").CharSet, "UTF8");
  EXPECT_EQ(Column(m, "t", "MEMO").FieldType, iftText);
  EXPECT_EQ(Column(m, "t", "DONE").FieldType, iftTinyInt);
  EXPECT_EQ(Column(m, "t", "PHOTO").FieldType, iftLongBlob);
  const TIdxData& ix = Named<TIdxData>(m.Idx, "IX_T");
  EXPECT_FALSE(ix.Desc);
  // NAME, added without a direction of its own, takes over the index's DESC. DONE was added
  // through AddIndexColumn() with an explicit third argument and comes out without it.
  EXPECT_EQ(ix.FieldsSeq(), "NAME DESC, DONE");
}

// ---- To MS SQL

TEST(ConvertMasterToMSSQLTest, EveryColumnDefaultBecomesADefaultConstraintOfItsOwn) {
  auto rig = Convert(dbInterBase, dbMSSQL, [](TObjs& m) {
    TableWith(m, "ORDERS",
              {{"ID", NotNull()},
               {"QTY", With(Type(iftInteger), Default("-1"))},
               {"DAY", With(Type(iftDate), Default("CURRENT_DATE"))},
               {"SEEN", With(Type(iftTimeStamp), Default("'NOW'"))},
               {"TOTAL", With(Type(iftInteger), Default("(1)+(2)"))},
               {"BASE", With(Type(iftInteger), Default("(0)"))},
               {"NOTE", With(Varchar(10), Default("'x'"))}});
  });
  const TObjs& m = rig->MasterModel();
  Strings bodies;
  // The master has no constraints of its own, so whatever is in the list was made by the
  // conversion, and it must be a default. The bodies are gathered with their column names so that
  // one check covers both.
  for (TDbObj* obj : m.Ctr) {
    const auto& c = dynamic_cast<const TCtrData&>(*obj);
    EXPECT_EQ(c.ctType(), ctDefault);
    bodies.push_back(c.Flds[0].Name + " " + c.Body);
  }
  // ID has no default, so seven columns give six bodies. A bare value gets enclosed: -1 comes out
  // as ((-1)). "(1)+(2)" begins and ends with a parenthesis but is not enclosed as a whole, so it
  // gets a pair around it. CURRENT_DATE and 'NOW' both become getdate().
  EXPECT_THAT(bodies, ::testing::UnorderedElementsAre("QTY ((-1))", "DAY (getdate())", "SEEN (getdate())",
                                                      "TOTAL ((1)+(2))", "BASE 0", "NOTE ('x')"));
  // The default is moved and not copied. Left on the column too, it would be there twice, once
  // with the column and once as the constraint.
  for (const auto& f : Named<TTblData>(m.Tbl, "ORDERS").Flds) EXPECT_EQ(f->DefValue(), "") << f->ObjName();
  // The table is in the schema an MS SQL target reads it in, and its defaults with it.
  EXPECT_EQ(Named<TTblData>(m.Tbl, "ORDERS").Schema(), "DBO");

  rig->Engine.CompareDatabases();
  const Strings statements = rig->Statements();
  // The constraints made from column defaults have no name, so the statement reads ADD DEFAULT
  // without a CONSTRAINT part.
  EXPECT_THAT(statements, Contains("ALTER TABLE DBO.ORDERS ADD DEFAULT ((-1)) FOR QTY"));
  EXPECT_THAT(statements, Contains("ALTER TABLE DBO.ORDERS ADD DEFAULT (getdate()) FOR DAY"));
  EXPECT_THAT(statements, Contains("ALTER TABLE DBO.ORDERS ADD DEFAULT ('x') FOR NOTE"));
}

TEST(ConvertMasterToMSSQLTest, AColumnKeepsItsDefaultWhereTheModelRefusesTheConstraint) {
  auto rig = Convert(dbInterBase, dbMSSQL, [](TObjs& m) {
    TableWith(m, "T", {{"QTY", With(Type(iftInteger), Default("1"))}});
    // Turns away each constraint offered to the model. It is set during the fill so that it is in
    // force when the conversion tries to add the default constraint.
    m.OnAccept_Obj = [](TObject*, TDbObj* obj, bool& accept) {
      if (dynamic_cast<TCtrData*>(obj) != nullptr) accept = false;
    };
  });
  EXPECT_TRUE(rig->MasterModel().Ctr.Empty());
  // The column's default may be cleared only after the model has taken the constraint; otherwise
  // it would be lost without a trace.
  EXPECT_EQ(Column(rig->MasterModel(), "T", "QTY").DefValue(), "1");
}

TEST(ConvertMasterToMSSQLTest, TypesKeysAndDomains) {
  auto rig = Convert(dbInterBase, dbMSSQL, [](TObjs& m) {
    // The database's character set stands in for columns and domains that name none: NAME becomes
    // a national type, while LATIN and CODE, with WIN1252 of their own, stay single-byte text.
    m.IBServerOptions().SetDBCharSet("UTF8");
    m.AddObj(MakeDomain(&m, "ID_T", iftInteger));
    auto code = MakeDomain(&m, "CODE", iftVarchar);
    code->fData->CharLength = 20;
    code->fData->CharSet = "WIN1252";
    code->Description = "a code";
    m.AddObj(std::move(code));
    auto name = MakeDomain(&m, "NAME", iftVarchar);
    name->fData->CharLength = 40;
    m.AddObj(std::move(name));
    auto amount = MakeDomain(&m, "AMOUNT", iftNumeric);
    amount->fData->Precision = 18;
    amount->fData->Scale = 4;
    m.AddObj(std::move(amount));
    TTblData& t = TableWith(m, "T",
                            {{"ID", NotNull()},
                             {"NAME", Varchar(20)},
                             {"LATIN", With(Varchar(20), [](TFldData& f) { f.CharSet = "WIN1252"; })},
                             {"MEMO", Blob(1)},
                             {"FSS_MEMO", With(Blob(1), [](TFldData& f) { f.CharSet = "UNICODE_FSS"; })},
                             {"LATIN_MEMO", With(Blob(1), [](TFldData& f) { f.CharSet = "WIN1252"; })},
                             {"PHOTO", Blob(0)},
                             {"RATE", With(Type(iftDoublePrecision), [](TFldData& f) { f.Precision = 15; })},
                             {"SEEN", Type(iftTimeStamp)}});
    t.Description = "orders";
    AddConstraint(m, ctPKey, "PK_T", "T", {"ID"});
    // Both keys refer from the table to itself. CASCADE is expected to become NO ACTION for both
    // events; with SET NULL the delete action becomes NO ACTION and the update action stays.
    TCtrData& fk = AddForeignKey(m, "FK_T", "T", {"ID"}, "T", {"ID"});
    fk.OnDelete = TUDAction::udaCascade;
    fk.OnUpdate = TUDAction::udaCascade;
    TCtrData& fk2 = AddForeignKey(m, "FK_T2", "T", {"ID"}, "T", {"ID"});
    fk2.OnDelete = TUDAction::udaNull;
    fk2.OnUpdate = TUDAction::udaNull;
    AddIndex(m, "IX_T", "T", {"NAME"}).Desc = true;
  });
  const TObjs& m = rig->MasterModel();
  EXPECT_EQ(Column(m, "T", "NAME").FieldType, iftNVarChar);  // the database's set is Unicode
  EXPECT_EQ(Column(m, "T", "LATIN").FieldType, iftVarchar);
  EXPECT_EQ(Column(m, "T", "LATIN").CharSet, "");
  EXPECT_EQ(Column(m, "T", "MEMO").FieldType, iftNText);
  EXPECT_EQ(Column(m, "T", "FSS_MEMO").FieldType, iftNText);
  EXPECT_EQ(Column(m, "T", "LATIN_MEMO").FieldType, iftText);
  EXPECT_EQ(Column(m, "T", "PHOTO").FieldType, iftImage);
  EXPECT_EQ(Column(m, "T", "RATE").FieldType, iftFloat);
  EXPECT_EQ(Column(m, "T", "RATE").Precision, 0);
  EXPECT_EQ(Column(m, "T", "SEEN").FieldType, iftDateTime);
  EXPECT_EQ(Named<TTblData>(m.Tbl, "T").Description, "");

  // For MS SQL a domain's type is expected as text in SysDataType, put together from the type,
  // length, precision and scale: a NUMERIC of 18 digits with 4 decimals reads NUMERIC(18,4).
  EXPECT_EQ(Named<TDmnData>(m.Dmn, "ID_T").SysDataType, "INT");
  EXPECT_EQ(Named<TDmnData>(m.Dmn, "CODE").SysDataType, "VARCHAR(20)");
  EXPECT_EQ(Named<TDmnData>(m.Dmn, "CODE").Description, "");
  EXPECT_EQ(Named<TDmnData>(m.Dmn, "NAME").SysDataType, "NVARCHAR(40)");
  EXPECT_EQ(Named<TDmnData>(m.Dmn, "AMOUNT").SysDataType, "NUMERIC(18,4)");

  EXPECT_TRUE(Named<TCtrData>(m.Ctr, "PK_T").Clustered);
  EXPECT_EQ(Named<TCtrData>(m.Ctr, "FK_T").OnDelete, TUDAction::udaNoAction);
  EXPECT_EQ(Named<TCtrData>(m.Ctr, "FK_T").OnUpdate, TUDAction::udaNoAction);
  EXPECT_EQ(Named<TCtrData>(m.Ctr, "FK_T2").OnDelete, TUDAction::udaNoAction);
  EXPECT_EQ(Named<TCtrData>(m.Ctr, "FK_T2").OnUpdate, TUDAction::udaNull);
  EXPECT_FALSE(Named<TIdxData>(m.Idx, "IX_T").Desc);
}

// ---- To SQL Anywhere

TEST(ConvertMasterToASATest, ForeignKeysGoByRoleNameAndUniqueKeysByTableOrder) {
  auto rig = Convert(dbInterBase, dbSybaseASA, [](TObjs& m) {
    TableWith(m, "T",
              {{"ID", NotNull()},
               {"A", Type(iftInteger)},
               {"B", Type(iftInteger)},
               {"MEMO", Blob(1)},
               {"PHOTO", Blob(0)},
               {"RATE", Type(iftDoublePrecision)},
               {"TOTAL", Computed("A + B")}});
    TCtrData& fk = AddForeignKey(m, "FK_X", "T", {"A"}, "T", {"ID"});
    fk.OnUpdate = TUDAction::udaCascade;
    fk.OnDelete = TUDAction::udaNull;
    // The columns are given as B, A while the table has A before B, so that a change to the
    // table's order can be seen. Both are nullable in the master, and the unique key must make
    // them NOT NULL.
    AddConstraint(m, ctUnique, "UQ_T", "T", {"B", "A"});
    AddConstraint(m, ctPKey, "PK_T", "T", {"ID"});
    AddIndex(m, "IX_T", "T", {"B"}).Desc = true;
  });
  const TObjs& m = rig->MasterModel();
  // The foreign key has no name after the conversion, so Named() is of no use for telling it apart
  // and it is looked up by its type.
  const TCtrData* fk = nullptr;
  for (TDbObj* obj : m.Ctr)
    if (auto* c = dynamic_cast<TCtrData*>(obj); c->ctType() == ctFKey) fk = c;
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->ObjName(), "");
  // The key's old name lives on as its role name. If ObjName() kept it too, the key would have two
  // names.
  EXPECT_EQ(fk->FkRoleName, "FK_X");
  EXPECT_EQ(fk->RefUser, "DBA");
  EXPECT_EQ(fk->OnUpdate, TUDAction::udaNoAction);
  EXPECT_EQ(fk->OnDelete, TUDAction::udaNoAction);
  const TCtrData& uq = Named<TCtrData>(m.Ctr, "UQ_T");
  EXPECT_THAT(uq.Flds.Names(), ElementsAre("A", "B"));
  EXPECT_FALSE(Column(m, "T", "A").Nullable);
  EXPECT_FALSE(Column(m, "T", "B").Nullable);
  EXPECT_TRUE(Named<TCtrData>(m.Ctr, "PK_T").Clustered);
  // Keys, tables and indexes are expected with the owner DBA, the same user the foreign key gives
  // for the table it refers to.
  EXPECT_EQ(Named<TCtrData>(m.Ctr, "PK_T").OwnUser(), "DBA");
  EXPECT_EQ(Named<TTblData>(m.Tbl, "T").OwnUser(), "DBA");
  EXPECT_EQ(Named<TIdxData>(m.Idx, "IX_T").OwnUser(), "DBA");
  EXPECT_FALSE(Named<TIdxData>(m.Idx, "IX_T").Desc);
  EXPECT_EQ(Column(m, "T", "MEMO").FieldType, iftLongVarchar);
  EXPECT_EQ(Column(m, "T", "PHOTO").FieldType, iftLongBinary);
  EXPECT_EQ(Column(m, "T", "RATE").FieldType, iftDouble);
  EXPECT_FALSE(Column(m, "T", "TOTAL").Computed());
}

// ---- To PostgreSQL

TEST(ConvertMasterToPGSQLTest, PlainNamesInLowerCaseEverythingInPublic) {
  // Two sorts of names side by side: plain ones, which go to lower case, and ones with a blank,
  // which keep their letters. The foreign key and the index each refer to both sorts, so the
  // references are checked along with the names.
  auto rig = Convert(dbInterBase, dbPostgreSQL, [](TObjs& m) {
    m.AddObj(MakeDomain(&m, "D_NAME", iftVarchar));
    TableWith(m, "ORDERS",
              {{"ID", NotNull()},
               {"Order Date", Type(iftDate)},
               {"NAME", Domain("D_NAME")},
               {"NOTE", Blob(1)},
               {"PHOTO", Blob(0)},
               {"CREATED", With(Type(iftTimeStamp), Default("'NOW'"))},
               {"DAY", With(Type(iftDate), Default("'TODAY'"))},
               {"TOTAL", Computed("ID * 2")}});
    AddTable(m, "Order Items", {"ID"});
    AddConstraint(m, ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
    AddForeignKey(m, "FK_ITEMS", "Order Items", {"ID"}, "ORDERS", {"ID"});
    AddIndex(m, "IX_DATE", "ORDERS", {"Order Date", "NAME"}).Desc = true;
  });
  const TObjs& m = rig->MasterModel();
  // "Order Items" stands before "orders" because capitals sort before small letters.
  EXPECT_THAT(Names(m.Tbl), ElementsAre("Order Items", "orders"));
  const TTblData& orders = Named<TTblData>(m.Tbl, "orders");
  EXPECT_EQ(orders.Schema(), "public");
  // A name that must stay quoted keeps its letters; it is in public too.
  EXPECT_EQ(Named<TTblData>(m.Tbl, "Order Items").Schema(), "public");
  EXPECT_THAT(ColumnNames(orders),
              ElementsAre("id", "Order Date", "name", "note", "photo", "created", "day", "total"));
  EXPECT_EQ(Column(m, "orders", "id").OwnName, "orders");
  EXPECT_EQ(Column(m, "orders", "name").DomainName, "d_name");
  // The domain's name was put in lower case as well; the column must still reach the domain's data
  // through it.
  EXPECT_NE(Column(m, "orders", "name").DmnFldData(), nullptr);
  EXPECT_EQ(Column(m, "orders", "note").FieldType, iftText);
  EXPECT_EQ(Column(m, "orders", "photo").FieldType, iftByteA);
  EXPECT_EQ(Column(m, "orders", "created").DefValue(), "current_timestamp");
  EXPECT_EQ(Column(m, "orders", "day").DefValue(), "current_date");
  EXPECT_FALSE(Column(m, "orders", "total").Computed());
  EXPECT_EQ(Named<TDmnData>(m.Dmn, "d_name").Schema(), "public");

  const TCtrData& pk = Named<TCtrData>(m.Ctr, "pk_orders");
  EXPECT_EQ(pk.Schema(), "public");
  EXPECT_EQ(pk.TblName(), "orders");
  EXPECT_THAT(pk.Flds.Names(), ElementsAre("id"));
  const TCtrData& fk = Named<TCtrData>(m.Ctr, "fk_items");
  EXPECT_EQ(fk.TblName(), "Order Items");
  EXPECT_EQ(fk.RefTblName(), "orders");
  const TIdxData& ix = Named<TIdxData>(m.Idx, "ix_date");
  EXPECT_EQ(ix.TblName, "orders");
  EXPECT_EQ(ix.Schema(), "public");
  EXPECT_THAT(ix.Flds.Names(), ElementsAre("Order Date", "name"));
  EXPECT_FALSE(ix.Desc);

  rig->Engine.CompareDatabases();
  EXPECT_THAT(rig->Statements(), Contains(HasSubstr("CREATE TABLE public.orders")));
  // The script quotes the column with the blank and leaves the lower-case name bare. The index was
  // descending in the master, and the statement has no DESC.
  EXPECT_THAT(rig->Statements(), Contains("CREATE INDEX ix_date ON public.orders(\"Order Date\", name)"));
}

TEST(ConvertMasterToPGSQLTest, TypesPostgreSQLHasNoWordForBecomeItsOwn) {
  struct TCase {
    TDBFieldType From, To;
  };
  const TCase cases[] = {{iftNVarChar, iftVarchar}, {iftNChar, iftChar},           {iftLongVarchar, iftText},
                         {iftTinyInt, iftSmallInt}, {iftDouble, iftDoublePrecision}, {iftBinary, iftByteA},
                         {iftVarBinary, iftByteA}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(DBFieldTypeName(c.From)));
    auto rig = Convert(dbMSSQL, dbPostgreSQL, [&c](TObjs& m) {
      // The length is set for every row, whether the type has one or not, so that one setup serves
      // the whole table and the byte types show that they drop it.
      TableWith(m, "T", {{"C", With(Type(c.From), [](TFldData& f) { f.CharLength = 20; })}});
    });
    const TFldData& column = Column(rig->MasterModel(), "t", "c");
    EXPECT_EQ(column.FieldType, c.To);
    // A text keeps its length; a byte array has none.
    EXPECT_EQ(column.CharLength, c.To == iftByteA ? 0 : 20);
  }
}

// A generation expression is in the master's dialect: the converted column
// is a stored one of its type, written without it; an identity stays one.
TEST(ConvertMasterTest, GeneratedColumnsBecomeStoredAndIdentitiesStay) {
  // Both sorts of column arrive with the same mark 'A' in Generated; Identity tells them apart.
  // The conversion must clear the mark and the expression for a generated column and leave the
  // mark alone for an identity.
  struct TCase {
    TDatabaseType From, To;
    bool Identity;
  };
  const TCase cases[] = {
      {dbPostgreSQL, dbMySQL, false},
      {dbMySQL, dbPostgreSQL, false},
      {dbPostgreSQL, dbMySQL, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.From)) + " -> " + std::string(ToString(c.To)) +
                 (c.Identity ? " identity" : " generated"));
    auto rig = Convert(c.From, c.To, [&c](TObjs& m) {
      TableWith(m, "t", {{"c", With(Type(iftInteger), [&c](TFldData& f) {
                            f.Generated = 'A';
                            f.Identity = c.Identity;
                            // An identity has no expression, so it is set for the generated rows
                            // alone.
                            if (!c.Identity) f.SetGeneratedAs("a + 1");
                            f.Persisted = true;
                          })}});
    });
    const TFldData& column = Column(rig->MasterModel(), "t", "c");
    EXPECT_FALSE(column.GeneratedColumn());
    EXPECT_EQ(column.GeneratedAs(), "");
    EXPECT_EQ(column.Identity, c.Identity);
    EXPECT_EQ(column.Generated, c.Identity ? 'A' : '\0');
    // The definition is put in capitals first, so the expression would be found in whatever letter
    // case it was written. The text of the definition is shown when the check fails.
    EXPECT_EQ(AsciiUpper(column.TypeDef()).find("AS (A + 1)"), std::string::npos) << column.TypeDef();
  }
}

TEST(ConvertMasterToPGSQLTest, NumbersKeepTheirDigits) {
  struct TCase {
    int Precision;
    int Scale;
    TDBFieldType Type;
  };
  // Whole numbers go to the smallest type listed that holds their digits: nine digits fit a 32-bit
  // integer, which ends at 2147483647, and 18 digits fit a 64-bit one. With 38 digits, no
  // precision given or a scale above 0, the column stays NUMERIC, since an integer would lose
  // digits.
  for (const TCase& c : std::vector<TCase>{{5, 0, iftInteger},
                                           {9, 0, iftInteger},
                                           {12, 0, iftBigInt},
                                           {18, 0, iftBigInt},
                                           {38, 0, iftNumeric},
                                           {0, 0, iftNumeric},
                                           {10, 2, iftNumeric}}) {
    SCOPED_TRACE(std::to_string(c.Precision) + "," + std::to_string(c.Scale));
    auto rig = Convert(dbOracle, dbPostgreSQL, [&c](TObjs& m) {
      TableWith(m, "T",
                {{"N",
                  [&c](TFldData& f) {
                    f.FieldType = iftNumber;
                    f.Precision = c.Precision;
                    f.Scale = c.Scale;
                  }},
                 {"V", With(Type(iftVarChar2), [](TFldData& f) { f.CharLength = 10; })}});
    });
    const TFldData& n = Column(rig->MasterModel(), "t", "n");
    EXPECT_EQ(n.FieldType, c.Type);
    // The precision is part of the type for NUMERIC alone, so the integer rows leave it unchecked.
    // The row with precision 0 must keep the 0 and not be given a limit.
    if (c.Type == iftNumeric) {
      EXPECT_EQ(n.Precision, c.Precision);
    }
    EXPECT_EQ(Column(rig->MasterModel(), "t", "v").FieldType, iftVarchar);
  }
}

}  // namespace
}  // namespace qln::test
