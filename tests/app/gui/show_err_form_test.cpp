/*
 * Runs a real TFormShowErr on messages that each test puts into a TMsgManager, and reads the
 * result back from the form's list model, source memo, caption and status panels. ShowMessages
 * takes the messages over, and the current row then decides what the memo holds: a script file's
 * text, a database object's text, or nothing, in which case it is hidden. Script files are written
 * under the test's own folder first, and a file that cannot be opened shows up as a message in the
 * ScriptedPrompter. Source loading waits until the form is shown, so the fixture shows it before
 * any test body runs.
 */
#include "app/gui/show_err_form.h"

#include <Qsci/qsciscintilla.h>
#include <QTreeView>

#include <gtest/gtest.h>

#include "app/core/fixture_bytes.h"
#include "app/core/scripted_prompter.h"
#include "app/test_home.h"
#include "core/model/db_object.h"

namespace qln {
namespace {

using enum TMsgType;

class FormShowErrTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    test::ProgramFolderTest::SetUp();
    form.resize(800, 600);
    form.show();
  }
  // Writes the text as given, CR LF or LF included, because the tests compare the memo's lines
  // with their line ends. A second call with the same name replaces the file.
  std::string Script(const char* name, const std::string& text) const {
    const QString path = PathOf(name);
    EXPECT_TRUE(test::WriteRaw(path, text));
    return path.toStdString();
  }
  QString Cell(int row, int column) const {
    return form.Model()->data(form.Model()->index(row, column), Qt::DisplayRole).toString();
  }
  void Select(int row) { form.Tree()->setCurrentIndex(form.Model()->index(row, 0)); }
  // QScintilla counts lines and positions from 0 while the caret panel counts from 1, so (2, 4)
  // here reads "Line: 3  Pos: 5" there.
  std::pair<int, int> Caret() const {
    int line = -1, index = -1;
    form.Memo()->getCursorPosition(&line, &index);
    return {line, index};
  }

  // Declared before the form so that it is constructed first and destroyed last.
  test::ScriptedPrompter prompter;
  TFormShowErr form;
};

TEST_F(FormShowErrTest, ListsTheMessagesWithTheirCounts) {
  TMsgManager msgs;
  msgs.AddMsg("Table missing", mt_Err);
  msgs.AddMsg("Index renamed", mt_Wrn);
  // Outer blanks are trimmed and the line break becomes " | ", which keeps the message on one row.
  msgs.AddMsg("  a\r\nb  ", mt_Inf);
  form.ShowMessages(msgs);
  msgs.Clear();  // the form keeps copies

  EXPECT_EQ(form.PanelText(TFormShowErr::PanelCount), "Messages: 3");
  EXPECT_EQ(form.PanelText(TFormShowErr::PanelErrors), "Errors: 1");
  EXPECT_EQ(form.PanelText(TFormShowErr::PanelWarnings), "Warnings: 1");
  ASSERT_EQ(form.Model()->rowCount(), 3);
  EXPECT_EQ(Cell(0, TMsgListModel::ColMessage), "Table missing");
  EXPECT_EQ(Cell(2, TMsgListModel::ColMessage), "a | b");
  EXPECT_EQ(form.Model()->headerData(TMsgListModel::ColMessage, Qt::Horizontal, Qt::DisplayRole), "Message");
  EXPECT_EQ(form.Tree()->currentIndex().row(), 0);
  EXPECT_TRUE(form.Memo()->isHidden());  // neither a file nor an object: no source
  EXPECT_TRUE(prompter.Shown().empty());
}

TEST_F(FormShowErrTest, AnotherFileReloadsTheSourceAndTheSameFileOnlyMovesTheCaret) {
  const std::string first = Script("first.sql", "create table a (x int);\r\ncreate table b (y int);\r\nbad line\r\n");
  const std::string second = Script("second.sql", "select 1;\nselect 2;\n");
  TMsgManager msgs;
  msgs.AddScriptMsg("Unknown word", first, 5, 3, mt_Err);
  msgs.AddScriptMsg("Missing type", first, 2, 1, mt_Wrn);
  msgs.AddScriptMsg("Bad select", second, 8, 2, mt_Err);
  msgs.AddMsg("No place", mt_Inf);
  form.ShowMessages(msgs);

  EXPECT_TRUE(form.Memo()->isVisible());
  EXPECT_EQ(form.ScriptFileName, first);
  EXPECT_EQ(form.windowTitle().toStdString(), first);
  EXPECT_EQ(form.Memo()->text(2), "bad line\r\n");
  EXPECT_EQ(Caret(), std::make_pair(2, 4));
  EXPECT_EQ(form.PanelText(TFormShowErr::PanelCaret), "Line: 3  Pos: 5");
  EXPECT_EQ(form.PanelText(TFormShowErr::PanelFile).toStdString(), first);

  Script("first.sql", "changed on disk\r\n");  // not read again for an entry of the same file
  Select(1);
  EXPECT_EQ(form.Memo()->text(2), "bad line\r\n");
  EXPECT_EQ(Caret(), std::make_pair(0, 1));

  Select(2);
  EXPECT_EQ(form.ScriptFileName, second);
  EXPECT_EQ(form.Memo()->text(1), "select 2;\n");
  EXPECT_EQ(Caret(), std::make_pair(1, 7));

  Select(3);
  EXPECT_TRUE(form.Memo()->isHidden());
  EXPECT_EQ(form.PanelText(TFormShowErr::PanelFile), "");
  EXPECT_TRUE(prompter.Shown().empty());
}

TEST_F(FormShowErrTest, AMissingFileIsReportedThroughThePrompter) {
  const std::string missing = PathOf("gone.sql").toStdString();
  TMsgManager msgs;
  msgs.AddScriptMsg("Syntax error", missing, 1, 1, mt_Err);
  form.ShowMessages(msgs);
  ASSERT_EQ(prompter.Shown().size(), 1u);
  // rfind with start 0 matches at the beginning or not at all, so this is a starts-with check that
  // leaves the rest of the message open.
  EXPECT_EQ(prompter.Shown()[0].rfind("Cannot open file \"" + missing + "\".", 0), 0u) << prompter.Shown()[0];
  EXPECT_EQ(form.Memo()->text(), "");
}

TEST_F(FormShowErrTest, AnObjectShowsItsTextAndAFileIsLoadedAgainAfterIt) {
  const std::string script = Script("s.sql", "one\r\ntwo\r\n");
  TDbObj table(nullptr);
  table.SetObjName("ORDERS");
  table.Text = "CREATE TABLE ORDERS (ID INTEGER)";
  TMsgManager msgs;
  msgs.AddScriptMsg("in file", script, 1, 2, mt_Err);
  msgs.AddObjMsg("in object", &table, 1, 1, mt_Wrn);
  form.ShowMessages(msgs);
  EXPECT_EQ(form.Memo()->text(0), "one\r\n");

  Select(1);
  EXPECT_EQ(form.windowTitle(), "ORDERS");
  EXPECT_EQ(form.Memo()->text(), "CREATE TABLE ORDERS (ID INTEGER)");
  // The file is the same one as before the object, yet the memo now holds the object's text, so a
  // matching file name alone must not skip the load.
  Select(0);
  EXPECT_EQ(form.Memo()->text(1), "two\r\n");  // the view shows the file again
}

// Uses no fixture, since FormShowErrTest shows its form in SetUp.
TEST(FormShowErrHiddenTest, NothingIsLoadedUntilTheFormIsShown) {
  test::ScriptedPrompter prompter;
  TFormShowErr form;
  TMsgManager msgs;
  msgs.AddScriptMsg("Syntax error", "/nonexistent/qln/x.sql", 1, 1, mt_Err);
  form.ShowMessages(msgs);
  EXPECT_TRUE(prompter.Shown().empty());
  EXPECT_EQ(form.ScriptFileName, "");
  form.show();
  // The name is kept even though the file cannot be opened.
  EXPECT_EQ(form.ScriptFileName, "/nonexistent/qln/x.sql");
  EXPECT_EQ(prompter.Shown().size(), 1u);
}

}  // namespace
}  // namespace qln
