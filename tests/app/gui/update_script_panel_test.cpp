// The statement tree's keys on a script built in code: Space turns the
// focused node's mark over and moves on, Enter edits the focused statement.
#include "app/gui/update_script_panel.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <Qsci/qsciscintilla.h>

#include <gtest/gtest.h>

#include "app/gui/edit_sql_dlg.h"
#include "core/script/plain_sql_exec.h"
#include "core/script/statement.h"
#include "page_driver.h"

namespace qln {
namespace {

using enum TDbObject;
using enum TDbOperation;

struct TPanelFixture {
  TPanelFixture() {
    table = exec.Add("CREATE TABLE T (ID INTEGER)", TStatType::stStatement, "T", dboTable, odbCreate);
    view = exec.Add("CREATE VIEW V AS SELECT ID FROM T", TStatType::stStatement, "V", dboView, odbCreate);
    drop = exec.Add("DROP TABLE OLD", TStatType::stStatement, "OLD", dboTable, odbDrop);
    memo = new QsciScintilla;
    panel = std::make_unique<TUpdateScriptPanel>(memo, &line);
    panel->ShowStatements(&exec);
  }
  // The focused node's text.
  QString Focused() const { return panel->TreeView()->currentIndex().data().toString(); }
  QModelIndex Top(const QString& text) const {
    QAbstractItemModel& model = *panel->TreeView()->model();
    for (int r = 0; r < model.rowCount(); ++r)
      if (model.index(r, 0).data().toString() == text) return model.index(r, 0);
    return {};
  }
  void Press(Qt::Key key) const { QTest::keyClick(panel->TreeView(), key); }

  TPlainSQLExec exec{TDatabaseType::dbInterBase};
  TStatement *table, *view, *drop;
  QLabel line;
  QsciScintilla* memo;  // the panel takes it in
  std::unique_ptr<TUpdateScriptPanel> panel;
};

TEST(UpdateScriptPanelKeys, SpaceTurnsTheMarkOverAndMovesOn) {
  TPanelFixture f;
  QSignalSpy changed(f.panel.get(), &TUpdateScriptPanel::ScriptChanged);
  ASSERT_EQ(f.panel->FocusedStatement(), f.table);
  f.Press(Qt::Key_Space);
  EXPECT_TRUE(f.table->Disabled);
  EXPECT_EQ(f.panel->FocusedStatement(), f.view);
  EXPECT_EQ(changed.count(), 1);
  ASSERT_TRUE(f.panel->FocusStatement(f.table));
  EXPECT_TRUE(f.panel->CmdItemEnable->isEnabled());
  f.Press(Qt::Key_Space);
  EXPECT_FALSE(f.table->Disabled);

  // On a heading, every statement below it, however deep, takes the mark;
  // the other headings keep theirs.
  const struct {
    int Mode;
    QString Heading;
    std::vector<TStatement*> Below;
  } cases[] = {
      {1, "Tables", {f.table, f.drop}},
      {2, "CREATE:", {f.table, f.view}},  // its kind groups and their statements
      {3, "Views", {f.view}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Heading.toStdString());
    f.panel->SetMode(c.Mode);
    f.panel->TreeView()->setCurrentIndex(f.Top(c.Heading));
    f.Press(Qt::Key_Space);
    for (TStatement* st : {f.table, f.view, f.drop}) {
      const bool below = std::find(c.Below.begin(), c.Below.end(), st) != c.Below.end();
      EXPECT_EQ(st->Disabled, below) << st->ObjName;
    }
    EXPECT_NE(f.Focused(), c.Heading);  // moved on
    f.panel->TreeView()->setCurrentIndex(f.Top(c.Heading));
    EXPECT_TRUE(f.panel->CmdItemEnable->isEnabled());
    f.Press(Qt::Key_Space);
    for (TStatement* st : {f.table, f.view, f.drop}) EXPECT_FALSE(st->Disabled) << st->ObjName;
  }
}

TEST(UpdateScriptPanelKeys, EnterEditsTheFocusedStatementOnly) {
  TPanelFixture f;
  f.panel->SetMode(1);
  f.panel->TreeView()->expandAll();
  // A heading has no text to edit.
  f.panel->TreeView()->setCurrentIndex(f.Top("Views"));
  EXPECT_FALSE(
      test::PlayDialog<TEditSQLDlg>([&] { f.Press(Qt::Key_Return); }, [](TEditSQLDlg& d) { d.reject(); }));

  ASSERT_TRUE(f.panel->FocusStatement(f.view));
  QString shown;
  EXPECT_TRUE(test::PlayDialog<TEditSQLDlg>([&] { f.Press(Qt::Key_Return); },
                                            [&](TEditSQLDlg& d) {
                                              shown = d.Memo()->text();
                                              d.reject();
                                            }));
  EXPECT_EQ(shown, "CREATE VIEW V AS SELECT ID FROM T");
  EXPECT_EQ(f.panel->FocusedStatement(), f.view);  // Enter does not move on
}

}  // namespace
}  // namespace qln
