#include "core/engine/constraint_passes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/index_passes.h"
#include "core/engine/scripted_extract.h"
#include "core/model/constraint.h"
#include "core/model/index.h"
#include "core/model/key_builder.h"

namespace qln::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using enum TConstraintType;
using enum TDatabaseType;

// The position of the first statement that contains `part`; -1 when none.
int PositionOf(const std::vector<std::string>& script, std::string_view part) {
  for (std::size_t i = 0; i < script.size(); ++i)
    if (script[i].find(part) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// The statements about constraints and indexes, without the script header,
// the reconnects and the table passes.
std::vector<std::string> KeyStatements(const TCustomSQLExec& exec) {
  std::vector<std::string> out;
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    const TStatement* st = exec.GetStatement(i);
    using enum TDbObject;
    const TDbObject k = st->ObjType;
    if (k != dboPKey && k != dboFKey && k != dboUnique && k != dboCheck && k != dboCtrDefault &&
        k != dboIndex && k != dboConstraint)
      continue;
    std::string text;
    for (const std::string& line : st->Text) text += (text.empty() ? "" : "\n") + line;
    out.push_back(text);
  }
  return out;
}

// The first lines of the comment statements (the pass headers), in order.
std::vector<std::string> Comments(const TCustomSQLExec& exec) {
  std::vector<std::string> out;
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    const TStatement* st = exec.GetStatement(i);
    if (st->Typ == TStatType::stComment && !st->Text.empty() && !st->Text[0].empty())
      out.push_back(st->Text[0]);
  }
  return out;
}

bool Contains(const std::vector<std::string>& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// ---- Order

TEST(ConstraintPassesTest, ForeignKeyToANewTableComesAfterThatTablesPrimaryKey) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) {
    AddTable(m, "ITEMS", {"ID", "ORDER_ID"});
    AddTable(m, "ORDERS", {"ID"});
    AddConstraint(m, ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
    // Listed before the key it references.
    AddForeignKey(m, "A_FK_ITEMS", "ITEMS", {"ORDER_ID"}, "ORDERS", {"ID"});
  };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "ITEMS", {"ID", "ORDER_ID"}); };
  rig.Engine.ExtractAndCompareDatabases();

  const std::vector<std::string> script = rig.Statements();
  const int table = PositionOf(script, "CREATE TABLE ORDERS");
  const int pk = PositionOf(script, "ADD CONSTRAINT PK_ORDERS PRIMARY KEY (ID)");
  const int fk =
      PositionOf(script, "ADD CONSTRAINT A_FK_ITEMS FOREIGN KEY (ORDER_ID) REFERENCES ORDERS (ID)");
  ASSERT_GE(table, 0);
  ASSERT_GE(pk, 0);
  ASSERT_GE(fk, 0);
  EXPECT_LT(table, pk);
  EXPECT_LT(pk, fk);
  // The foreign keys follow a reconnect, under their own header.
  EXPECT_EQ(script[fk - 1], "RECONNECT");
  int fk_header = -1;
  for (int i = 0; i < rig.Exec.StatementsCount(); ++i)
    if (rig.Exec.GetStatement(i)->Text == std::vector<std::string>{"/* Create Foreign Key... */"})
      fk_header = i;
  EXPECT_GE(fk_header, 0);
}

TEST(ConstraintPassesTest, DroppingAReferencedTableDropsTheForeignKeyFirst) {
  // Also with foreign keys left out of the comparison: the table's drop takes
  // the key with it, since the server refuses to drop a referenced table.
  for (bool compare_fkeys : {true, false}) {
    SCOPED_TRACE(compare_fkeys);
    TEngineRig rig;
    if (!compare_fkeys)
      rig.Engine.SetCompareObjects(TCmpObjSetType::All().Exclude(TCmpObjType::coForeignKey));
    rig.Master.Fill = [](TObjs& m) { AddTable(m, "ITEMS", {"ID", "ORDER_ID"}); };
    rig.Target.Fill = [](TObjs& m) {
      AddTable(m, "ITEMS", {"ID", "ORDER_ID"});
      AddTable(m, "ORDERS", {"ID"});
      AddConstraint(m, ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
      AddForeignKey(m, "FK_ITEMS", "ITEMS", {"ORDER_ID"}, "ORDERS", {"ID"});
    };
    rig.Engine.ExtractAndCompareDatabases();
    const std::vector<std::string> script = rig.Statements();
    const int fk = PositionOf(script, "ALTER TABLE ITEMS DROP CONSTRAINT FK_ITEMS");
    const int table = PositionOf(script, "DROP TABLE ORDERS");
    ASSERT_GE(fk, 0);
    ASSERT_GE(table, 0);
    EXPECT_LT(fk, table);
    EXPECT_EQ(std::count(script.begin(), script.end(), "ALTER TABLE ITEMS DROP CONSTRAINT FK_ITEMS"), 1);
  }
}

// ---- Pairing

TEST(ConstraintPassesTest, MSSQLGeneratedPrimaryKeyNamesPairAndWriteNothing) {
  TEngineRig rig(dbMSSQL);
  auto fill = [](std::string_view pk_name) {
    return [pk_name](TObjs& m) {
      AddTable(m, "ORDERS", {"ID"});
      TCtrData& pk = AddConstraint(m, ctPKey, pk_name, "orders", {"ID"});
      pk.MSSQLCheckSysName();
      m.Ctr.Rekey();  // the key is the definition now
    };
  };
  rig.Master.Fill = fill("PK__orders__0519C6AF");
  rig.Target.Fill = fill("PK__orders__7F60ED59");
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(KeyStatements(rig.Exec), IsEmpty());
  TDbObj* master_pk = rig.MasterModel().Ctr.Objects(0);
  ASSERT_NE(master_pk, nullptr);
  EXPECT_EQ(master_pk->RefObj(), rig.TargetModel().Ctr.Objects(0));
}

TEST(ConstraintPassesTest, ChangedForeignKeyIsDroppedAndCreatedAgain) {
  TEngineRig rig;
  auto fill = [](TUDAction on_delete) {
    return [on_delete](TObjs& m) {
      AddTable(m, "ORDERS", {"ID"});
      AddTable(m, "ITEMS", {"ID", "ORDER_ID"});
      AddConstraint(m, ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
      AddForeignKey(m, "FK_ITEMS", "ITEMS", {"ORDER_ID"}, "ORDERS", {"ID"}).OnDelete = on_delete;
    };
  };
  rig.Master.Fill = fill(TUDAction::udaCascade);
  rig.Target.Fill = fill(TUDAction::udaNoAction);
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(
      KeyStatements(rig.Exec),
      ElementsAre("ALTER TABLE ITEMS DROP CONSTRAINT FK_ITEMS",
                  "ALTER TABLE ITEMS ADD CONSTRAINT FK_ITEMS FOREIGN KEY (ORDER_ID) REFERENCES ORDERS (ID)"
                  " ON DELETE CASCADE"));
}

TEST(ConstraintPassesTest, ForeignKeysOutsideTheCompareSetStay) {
  TEngineRig rig;
  rig.Engine.SetCompareObjects(TCmpObjSetType::All().Exclude(TCmpObjType::coForeignKey));
  rig.Master.Fill = [](TObjs& m) {
    AddTable(m, "ORDERS", {"ID", "CODE"});
    AddTable(m, "ITEMS", {"ID", "ORDER_ID"});
    AddConstraint(m, ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
  };
  rig.Target.Fill = [](TObjs& m) {
    AddTable(m, "ORDERS", {"ID", "CODE"});
    AddTable(m, "ITEMS", {"ID", "ORDER_ID"});
    AddConstraint(m, ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
    AddConstraint(m, ctUnique, "UQ_ORDERS", "ORDERS", {"CODE"});
    AddForeignKey(m, "FK_ITEMS", "ITEMS", {"ORDER_ID"}, "ORDERS", {"ID"});
  };
  rig.Engine.ExtractAndCompareDatabases();
  // The unique key goes; the foreign key the master lacks (on the primary key,
  // which stays) is not touched.
  EXPECT_THAT(KeyStatements(rig.Exec), ElementsAre("ALTER TABLE ORDERS DROP CONSTRAINT UQ_ORDERS"));
}

TEST(ConstraintPassesTest, MSSQLDefaultsHaveTheirGroups) {
  TEngineRig rig(dbMSSQL);
  rig.Master.Fill = [](TObjs& m) {
    AddTable(m, "ORDERS", {"ID", "QTY"});
    AddConstraint(m, ctDefault, "DF_QTY", "ORDERS", {"QTY"}).Body = "(0)";
    AddConstraint(m, ctCheck, "CK_QTY", "ORDERS").Body = "([QTY]>=(0))";
  };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "ORDERS", {"ID", "QTY"}); };
  rig.Engine.ExtractAndCompareDatabases();
  // Defaults come after the procedures are altered: after the checks.
  EXPECT_THAT(KeyStatements(rig.Exec),
              ElementsAre("ALTER TABLE ORDERS ADD CONSTRAINT CK_QTY CHECK([QTY]>=(0))",
                          "ALTER TABLE ORDERS ADD CONSTRAINT DF_QTY DEFAULT (0) FOR QTY"));
  EXPECT_TRUE(Contains(Comments(rig.Exec), "/* Create Default... */"));
  EXPECT_TRUE(Contains(Comments(rig.Exec), "/* Create Check... */"));
}

// The default constraints follow the constraint kinds of the compare set, not
// the procedures: without procedures they are still created.
TEST(ConstraintPassesTest, MSSQLDefaultsAreCreatedWithoutProcedures) {
  TEngineRig rig(dbMSSQL);
  rig.Engine.SetCompareObjects(TCmpObjSetType::All().Exclude(TCmpObjType::coProcedure));
  rig.Master.Fill = [](TObjs& m) {
    AddTable(m, "ORDERS", {"ID", "QTY"});
    AddConstraint(m, ctDefault, "DF_QTY", "ORDERS", {"QTY"}).Body = "(0)";
  };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "ORDERS", {"ID", "QTY"}); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(KeyStatements(rig.Exec), ElementsAre("ALTER TABLE ORDERS ADD CONSTRAINT DF_QTY DEFAULT (0) FOR QTY"));
}

// The key is met first (keys are dropped from the last name to the first),
// yet the foreign key on it goes before it: the server refuses to drop a key a
// foreign key still references.
TEST(ConstraintPassesTest, ForeignKeysGoBeforeTheKeyTheyReferenceWhateverTheirNames) {
  TEngineRig rig;
  auto fill = [](const char* using_index) {
    return [using_index](TObjs& m) {
      AddTable(m, "ORDERS", {"ID"});
      AddTable(m, "ITEMS", {"ID", "ORDER_ID"});
      AddConstraint(m, ctPKey, "Z_PK_ORDERS", "ORDERS", {"ID"}).UsingIndex = using_index;
      AddForeignKey(m, "A_FK_ITEMS", "ITEMS", {"ORDER_ID"}, "ORDERS", {"ID"});
    };
  };
  rig.Master.Fill = fill("IX_NEW");
  rig.Target.Fill = fill("");
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(KeyStatements(rig.Exec),
              ElementsAre("ALTER TABLE ITEMS DROP CONSTRAINT A_FK_ITEMS",
                          "ALTER TABLE ORDERS DROP CONSTRAINT Z_PK_ORDERS",
                          "ALTER TABLE ORDERS ADD CONSTRAINT Z_PK_ORDERS PRIMARY KEY (ID)\nUSING INDEX IX_NEW",
                          "ALTER TABLE ITEMS ADD CONSTRAINT A_FK_ITEMS FOREIGN KEY (ORDER_ID) REFERENCES ORDERS (ID)"));
}

// A server without EXECUTE BLOCK cannot be told which unnamed unique key to
// drop: the key stays, no second one is put beside it, and the user is told.
TEST(ConstraintPassesTest, AnUnnamedKeyNoStatementCanDropStaysAlone) {
  TEngineRig rig;
  rig.Engine.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_FireBird_15;
  auto fill = [](std::string_view column) {
    return [column](TObjs& m) {
      AddTable(m, "T", {"A", "B"});
      AddConstraint(m, ctUnique, "", "T", {column});
    };
  };
  rig.Master.Fill = fill("B");
  rig.Target.Fill = fill("A");
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(KeyStatements(rig.Exec), IsEmpty());
  EXPECT_TRUE(Contains(Comments(rig.Exec),
                       "/* Not dropped (no statement can name this key): ALTER TABLE T ADD UNIQUE (A) */"));
  EXPECT_THAT(
      rig.Engine.WrnScript().Texts(),
      ElementsAre("Key not dropped, no statement can name it: ALTER TABLE T ADD UNIQUE (A)",
                  "Key not added beside the key the script could not drop (ALTER TABLE T ADD UNIQUE (A)): "
                  "ALTER TABLE T ADD UNIQUE (B)"));
  // Its comment is a comment statement, never one the executor would send.
  for (int i = 0; i < rig.Exec.StatementsCount(); ++i) {
    if (rig.Exec.GetStatement(i)->Text.front().starts_with("/*")) {
      EXPECT_EQ(rig.Exec.GetStatement(i)->Typ, TStatType::stComment);
    }
  }
}

TEST(ConstraintPassesTest, NothingToDoWritesNothing) {
  TEngineRig rig;
  auto fill = [](TObjs& m) {
    AddTable(m, "ORDERS", {"ID"});
    AddConstraint(m, ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
    AddIndex(m, "IX_ORDERS", "ORDERS", {"ID"});
  };
  rig.Master.Fill = fill;
  rig.Target.Fill = fill;
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(KeyStatements(rig.Exec), IsEmpty());
  EXPECT_THAT(Comments(rig.Exec), IsEmpty());  // no pass headers either
}

// ---- Indexes on Firebird

class FirebirdIndexPassesTest : public ::testing::Test {
 protected:
  // Table T(A, B) on both sides; `master` and `target` add the indexes.
  void Run(const std::function<void(TObjs&)>& master, const std::function<void(TObjs&)>& target) {
    rig_.Master.Fill = [master](TObjs& m) {
      AddTable(m, "T", {"A", "B"});
      master(m);
    };
    rig_.Target.Fill = [target](TObjs& m) {
      AddTable(m, "T", {"A", "B"});
      target(m);
    };
    rig_.Engine.ExtractAndCompareDatabases();
  }
  std::vector<std::string> Script() const {
    std::vector<std::string> s = rig_.Statements();
    s.erase(s.begin(), s.begin() + 2);  // SET SQL DIALECT, SET AUTODDL
    return s;
  }
  TEngineRig rig_;
};

TEST_F(FirebirdIndexPassesTest, NewInactiveIndexIsCreatedThenSwitchedOff) {
  Run([](TObjs& m) { AddIndex(m, "IX_A", "T", {"A"}).Active = false; }, [](TObjs&) {});
  EXPECT_THAT(Script(), ElementsAre("CREATE INDEX IX_A ON T(A)", "ALTER INDEX IX_A INACTIVE"));
  const TStatement* alter = rig_.Exec.GetStatement(rig_.Exec.StatementsCount() - 2);
  EXPECT_EQ(alter->ObjType, TDbObject::dboIndex);
  EXPECT_EQ(alter->Operation, TDbOperation::odbAlter);
  EXPECT_EQ(alter->ObjName, "IX_A");
}

TEST_F(FirebirdIndexPassesTest, IndexTheMasterLacksIsDropped) {
  Run([](TObjs&) {}, [](TObjs& m) { AddIndex(m, "IX_OLD", "T", {"B"}); });
  EXPECT_THAT(Script(), ElementsAre("RECONNECT", "/* Drop: IX_OLD (TIdxData) */\nDROP INDEX IX_OLD"));
}

TEST_F(FirebirdIndexPassesTest, OnlyActivationChangedGivesOneAlter) {
  for (bool master_active : {true, false}) {
    SCOPED_TRACE(master_active);
    Run([master_active](TObjs& m) { AddIndex(m, "IX_A", "T", {"A"}).Active = master_active; },
        [master_active](TObjs& m) { AddIndex(m, "IX_A", "T", {"A"}).Active = !master_active; });
    EXPECT_THAT(Script(),
                ElementsAre(master_active ? "ALTER INDEX IX_A ACTIVE" : "ALTER INDEX IX_A INACTIVE"));
  }
}

TEST_F(FirebirdIndexPassesTest, ChangedColumnsDropAndCreateAgainKeepingItInactive) {
  Run(
      [](TObjs& m) {
        AddIndex(m, "IX_A", "T", {"A", "B"}).Active = false;
      },
      [](TObjs& m) { AddIndex(m, "IX_A", "T", {"A"}).Active = false; });
  EXPECT_THAT(Script(), ElementsAre("RECONNECT", "/* Drop: IX_A (TIdxData) */\nDROP INDEX IX_A",
                                    "CREATE INDEX IX_A ON T(A, B)", "ALTER INDEX IX_A INACTIVE"));
  bool header = false;
  for (int i = 0; i < rig_.Exec.StatementsCount(); ++i)
    header |=
        rig_.Exec.GetStatement(i)->Text == std::vector<std::string>{"/* Alter index (Drop, Create)... */"};
  EXPECT_TRUE(header);
}

// The column under the index is dropped, which takes the index along; the
// index is made anew from the master once, and not dropped and made again.
TEST_F(FirebirdIndexPassesTest, AnIndexAColumnDropTookApartIsMadeOnce) {
  rig_.Master.Fill = [](TObjs& m) {
    AddTable(m, "T", {"A"});
    AddIndex(m, "IX_A", "T", {"A"});
  };
  rig_.Target.Fill = [](TObjs& m) {
    AddTable(m, "T", {"A", "B"});
    AddIndex(m, "IX_A", "T", {"A", "B"});
  };
  rig_.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(KeyStatements(rig_.Exec),
              ElementsAre("/* Drop: IX_A (TIdxData) */\nDROP INDEX IX_A", "CREATE INDEX IX_A ON T(A)"));
  EXPECT_LT(PositionOf(rig_.Statements(), "DROP INDEX IX_A"), PositionOf(rig_.Statements(), "ALTER TABLE T DROP B"));
}

TEST_F(FirebirdIndexPassesTest, IndexOfADroppedTableGoesWithIt) {
  rig_.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"A"}); };
  rig_.Target.Fill = [](TObjs& m) {
    AddTable(m, "T", {"A"});
    AddTable(m, "OLD", {"A"});
    AddIndex(m, "IX_OLD", "OLD", {"A"});
  };
  rig_.Engine.ExtractAndCompareDatabases();
  const std::vector<std::string> script = rig_.Statements();
  EXPECT_EQ(
      std::count_if(script.begin(), script.end(),
                    [](const std::string& s) { return s.find("DROP INDEX IX_OLD") != std::string::npos; }),
      1);
  EXPECT_LT(PositionOf(script, "DROP INDEX IX_OLD"), PositionOf(script, "DROP TABLE OLD"));
}

TEST(IndexPassesTest, MSSQLComparesDefinitionsWithoutLetterCase) {
  // The same two definitions, differing in letter case only.
  const struct {
    TDatabaseType Db;
    std::size_t Statements;
  } cases[] = {{dbMSSQL, 0}, {dbMySQL, 2}};  // MySQL: drop and create
  for (const auto& c : cases) {
    SCOPED_TRACE(ToString(c.Db));
    TEngineRig rig(c.Db);
    auto fill = [](bool upper) {
      return [upper](TObjs& m) {
        AddTable(m, "T", {"A"});
        TIdxData& idx = AddIndex(m, "IX", "T", {"A"});
        idx.UsingIndex = upper ? "WITH (FILLFACTOR = 80)" : "with (fillfactor = 80)";  // MS SQL writes it
        idx.IndexOptions.Using = upper ? "BTREE" : "btree";                            // MySQL writes it
      };
    };
    rig.Master.Fill = fill(true);
    rig.Target.Fill = fill(false);
    rig.Engine.ExtractAndCompareDatabases();
    EXPECT_EQ(KeyStatements(rig.Exec).size(), c.Statements);
  }
}

// MySQL refuses DROP PRIMARY KEY while the key holds the AUTO_INCREMENT
// column; dropping the column takes the key along, so the key gets no
// statement of its own. A key that outlives its columns' drop is dropped.
TEST(ConstraintPassesTest, MySQLAutoIncrementKeyGoesWithItsColumn) {
  const struct {
    const char* What;
    bool KeepsColumn;
    bool AutoIncrement;
    bool DropsKey;
  } cases[] = {{"the key's column dropped", false, true, false},
               {"the key's column kept", true, true, true},
               {"no AUTO_INCREMENT", false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TEngineRig rig(dbMySQL);
    rig.Master.Fill = [&c](TObjs& m) {
      if (!c.KeepsColumn) {
        AddTable(m, "friends", {"created_at"});
        return;
      }
      AddTable(m, "friends", {"id", "created_at"});
      AddConstraint(m, ctUnique, "uq_id", "friends", {"id"});
    };
    rig.Target.Fill = [&c](TObjs& m) {
      TTblData& t = AddTable(m, "friends", {"id", "created_at"});
      t.Flds[0]->AutoInc = c.AutoIncrement;
      AddConstraint(m, ctPKey, "", "friends", {"id"});
    };
    rig.Engine.ExtractAndCompareDatabases();
    const std::vector<std::string> script = rig.Statements();
    EXPECT_EQ(PositionOf(script, "DROP PRIMARY KEY") >= 0, c.DropsKey) << ::testing::PrintToString(script);
    if (!c.KeepsColumn) {
      EXPECT_GE(PositionOf(script, "DROP `id`"), 0) << ::testing::PrintToString(script);
    }
  }
}

// MariaDB refuses to drop the index a foreign key needs while no other
// serves it: the master's index that serves the key is made first, and the
// index the server made for the key may be gone with that. IF EXISTS is
// written only for the servers that know it (version 5: MariaDB among them).
TEST(IndexPassesTest, MySQLIndexAForeignKeyNeedsGoesOnceAnotherServesTheKey) {
  const struct {
    TMySQLServerVersionType Version;
    std::string_view DropNeeded;
  } cases[] = {{TMySQLServerVersionType::st_MySQL_5x, "DROP INDEX IF EXISTS `author_id`"},
               {TMySQLServerVersionType::st_MySQL_4x, "DROP INDEX `author_id`"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToString(c.Version));
    TEngineRig rig(dbMySQL);
    rig.Engine.MySQLServerOptions().SQLServerVersion = c.Version;
    auto fill = [&c](std::string_view fk_index, bool other_index) {
      return [&c, fk_index, other_index](TObjs& m) {
        m.MySQLServerOptions().SQLServerVersion = c.Version;
        AddTable(m, "authors", {"id"});
        AddTable(m, "books", {"id", "author_id", "price"});
        AddConstraint(m, ctPKey, "", "authors", {"id"});
        AddForeignKey(m, "fk_author", "books", {"author_id"}, "authors", {"id"});
        AddIndex(m, fk_index, "books", {"author_id"});
        if (other_index) AddIndex(m, "idx_price", "books", {"price"});
      };
    };
    rig.Master.Fill = fill("idx_author", false);
    rig.Target.Fill = fill("author_id", true);
    rig.Engine.ExtractAndCompareDatabases();
    const std::vector<std::string> script = KeyStatements(rig.Exec);
    const int create = PositionOf(script, "`idx_author`");
    // The server drops the index it made for the key by itself once another serves it.
    const int drop_needed = PositionOf(script, c.DropNeeded);
    const int drop_other = PositionOf(script, "DROP INDEX `idx_price`");
    ASSERT_GE(create, 0);
    ASSERT_GE(drop_needed, 0);
    ASSERT_GE(drop_other, 0);
    EXPECT_LT(create, drop_needed);
    // An index no key needs goes where indexes go, before those made.
    EXPECT_LT(drop_other, create);
    EXPECT_EQ(script.size(), 3u);
  }
}

}  // namespace
}  // namespace qln::test
