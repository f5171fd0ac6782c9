/*
 * Runs the script readers on real files in a temporary folder, with the small test parser
 * registered for the dialect, and checks the model, the messages and the log that result. A read
 * goes from the names set on the reader, through an optional OnLoadScript handler, to the parser,
 * which files objects in the holder's model; domain parsing and linking follow if no error arose.
 * The registration is shared by the whole program, so the fixtures make it before linking a
 * reader. The last fixture gives two readers to the comparison engine and checks that a failed
 * side yields no statements.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/readers/custom_script_extract.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/reader_test_parser.h"
#include "access/readers/reader_test_support.h"
#include "access/readers/script_folder.h"
#include "core/extract/db_structure.h"
#include "core/model/objs.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {
namespace {

using Lines = std::vector<std::string>;
using test::MessageTexts;
using test::Names;
using test::TReaderTestParser;
using test::TRegisteredReaderParser;
using enum TDatabaseType;

class ScriptExtractTest : public ::testing::Test {
 protected:
  // The registration has to stand before SetDBStructure, because linking the holder is what gives
  // the reader its parser. The name is set for the messages that quote it, such as
  // "(TIBScriptExtract) Reader1".
  ScriptExtractTest() : registered(dbInterBase) {
    reader.Name = "Reader1";
    Wire(reader);
    reader.SetDBStructure(&holder);
  }

  // Also used for the second, unlinked readers some tests build, so their messages land in the
  // same two lists; such tests clear errors first.
  void Wire(TCustomExtract& r) {
    r.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    r.OnLogNextLine = [this](TObject*, const std::string& t) { log.push_back(t); };
  }
  TObjs& Model() { return *holder.Metadata(); }
  // The cast holds because the registered factory makes nothing but TReaderTestParser. Call it
  // only while the reader is linked: without a holder, Parser() is null.
  TReaderTestParser& Parser() { return static_cast<TReaderTestParser&>(*reader.Parser()); }

  // Declaration order matters: members are destroyed in reverse, so the reader goes before the
  // holder it is linked to, and the registration is given back after both.
  test::TTerminateGuard terminate_guard;
  TRegisteredReaderParser registered;
  test::TScriptFolder dir;
  TDBStructure holder;
  TIBScriptExtract reader;
  Lines errors, log;
};

// The two setters differ: SetScriptFileNames takes a list as it is, while SetScriptFileName takes
// one text, quoted or not, and resolves it to files.
TEST_F(ScriptExtractTest, ScriptFileNamesAreKeptAsGivenAndJoinedIntoScriptFileName) {
  reader.SetScriptFileNames({"a.sql", "b.sql"});
  EXPECT_EQ(reader.ScriptFileName(), "\"a.sql\" \"b.sql\"");
  EXPECT_EQ(reader.ScriptFileNames(), (Lines{"a.sql", "b.sql"}));

  // The file must exist here, since a name that matches nothing would leave ScriptFileNames empty.
  dir.Write("a.sql", "");
  reader.SetScriptFileName(dir / "a.sql");
  EXPECT_EQ(reader.ScriptFileNames(), Lines{dir / "a.sql"});
  reader.SetScriptFileName("\"" + (dir / "a.sql") + "\"");
  EXPECT_EQ(reader.ScriptFileNames(), Lines{dir / "a.sql"});
}

// The second file has a CRLF line end and no newline at its end, so both forms are covered. The
// mask gives a.sql before b.sql, which the domain order and the log confirm.
TEST_F(ScriptExtractTest, ReadsEveryFileInOrderThenTheDomainBodiesAndLinks) {
  dir.Write("a.sql", "TABLE T A B;\nDOMAIN D1;\n");
  dir.Write("b.sql", "EXCEPTION E;\r\nDOMAIN D2;");
  // SQLDialectSeen starts at 0, so finding 1 later proves that the option was handed to the parser
  // and outlived the start of the read.
  Model().IBServerOptions().SQLDialect = 1;
  reader.SetScriptFileName("\"" + (dir / "*.sql") + "\"");

  EXPECT_TRUE(reader.ExtractDatabase());
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(Names(Model().Tbl), Lines{"T"});
  EXPECT_EQ(Names(Model().Exc), Lines{"E"});
  EXPECT_EQ(Names(Model().Dmn), (Lines{"D1", "D2"}));
  EXPECT_EQ(Model().ExtractFrom, TExtractFromType::efScript);
  EXPECT_EQ(Model().DatabaseType(), dbInterBase);
  // Only the domains get a body pass; the table T and the exception E do not appear, and linking
  // runs once for both files together.
  EXPECT_EQ(Parser().BodiesParsed, (Lines{"D1", "D2"}));
  EXPECT_EQ(Parser().LinkCalls, 1);
  EXPECT_EQ(Parser().SQLDialectSeen, 1);  // the model's options reach the parser before it reads
  EXPECT_EQ(log, (Lines{"Parse file: " + (dir / "a.sql"), "Parse file: " + (dir / "b.sql")}));
  EXPECT_EQ(reader.MsgManager().MsgCount(), 0);
}

// APP_T is gone after the second read although nothing in the test clears the model. The prefix
// sits on the holder, so it has to survive that clearing to filter OTHER out.
TEST_F(ScriptExtractTest, ASecondReadStartsFromAnEmptyModelAndKeepsTheHoldersPrefix) {
  dir.Write("a.sql", "TABLE APP_T;");
  holder.db_prefix = "APP_";
  reader.SetScriptFileName(dir / "a.sql");
  ASSERT_TRUE(reader.ExtractDatabase());
  dir.Write("a.sql", "TABLE APP_U; TABLE OTHER;");
  ASSERT_TRUE(reader.ExtractDatabase());
  EXPECT_EQ(Names(Model().Tbl), Lines{"APP_U"});  // OTHER lacks the prefix
  EXPECT_EQ(holder.db_prefix, "APP_");
}

// One good name stands beside a missing file and a mask without matches. Each of the two failures
// gives its own message, in the order written, both to the handler and to the message list.
TEST_F(ScriptExtractTest, EveryNameThatMatchesNoFileFailsTheRunWhileTheOthersAreStillRead) {
  dir.Write("a.sql", "TABLE T; DOMAIN D;");
  reader.SetScriptFileName("\"" + (dir / "a.sql") + "\" \"" + (dir / "missing.sql") + "\" \"" +
                           (dir / "*.txt") + "\"");
  EXPECT_FALSE(reader.ExtractDatabase());
  const Lines expected{"File not found: " + (dir / "missing.sql"), "File not found: " + (dir / "*.txt")};
  EXPECT_EQ(errors, expected);
  EXPECT_EQ(MessageTexts(reader.MsgManager()), expected);
  EXPECT_EQ(Names(Model().Tbl), Lines{"T"});
  // A model read only in part is not linked.
  EXPECT_TRUE(Parser().BodiesParsed.empty());
  EXPECT_EQ(Parser().LinkCalls, 0);
}

// A list set by SetScriptFileNames is not checked against the disk, so gone.sql gets as far as the
// read and fails there, and a.sql after it is still read.
TEST_F(ScriptExtractTest, AFileGoneSinceItWasNamedIsNotFound) {
  dir.Write("a.sql", "TABLE T;");
  reader.SetScriptFileNames({dir / "gone.sql", dir / "a.sql"});
  EXPECT_FALSE(reader.ExtractDatabase());
  EXPECT_EQ(errors, Lines{"File not found: " + (dir / "gone.sql")});
  EXPECT_EQ(Names(Model().Tbl), Lines{"T"});
}

// Three ways to have nothing to read, each with its own message: no name at all, a name without a
// file, and a reader without a model.
TEST_F(ScriptExtractTest, NothingToReadIsReportedWithTheReadersName) {
  reader.SetScriptFileName("");
  EXPECT_FALSE(reader.ExtractDatabase());
  EXPECT_EQ(errors, Lines{"ScriptFileName(s) is empty. (TIBScriptExtract) Reader1"});

  // A name given but matching nothing is a missing file, not an empty list.
  errors.clear();
  reader.SetScriptFileName(dir / "nothing.sql");
  EXPECT_TRUE(reader.ScriptFileNames().empty());
  EXPECT_FALSE(reader.ExtractDatabase());
  EXPECT_EQ(errors, Lines{"File not found: " + (dir / "nothing.sql")});

  errors.clear();
  TIBScriptExtract unlinked;
  unlinked.Name = "Reader2";
  Wire(unlinked);
  EXPECT_FALSE(unlinked.ExtractDatabase());
  EXPECT_EQ(errors, Lines{"DBStructure not assigned. (TIBScriptExtract) Reader2"});
}

// The three files give one entry each: an error in a.sql, the absent b.sql, a warning in c.sql.
// Parser and reader entries share one list, so the missing file stands between the two parser
// messages.
TEST_F(ScriptExtractTest, ParseErrorsAndWarningsJoinTheReadersOwnEntriesInTheOrderTheyArose) {
  dir.Write("a.sql", "TABLE T;\nBAD;\nDOMAIN D;");
  dir.Write("c.sql", "TABLE U;\nODD;");
  reader.SetScriptFileNames({dir / "a.sql", dir / "b.sql", dir / "c.sql"});
  EXPECT_FALSE(reader.ExtractDatabase());

  const TMsgManager& msgs = reader.MsgManager();
  ASSERT_EQ(msgs.Count(), 3u);
  EXPECT_EQ(msgs.Messages(0).Msg, "Bad statement");
  EXPECT_EQ(msgs.Messages(0).FileName, dir / "a.sql");
  // BAD stands on the second line of a.sql; the parser notes the line before it collects a
  // statement's words, so the position is where the statement starts.
  EXPECT_EQ(msgs.Messages(0).PosY, 2);
  EXPECT_EQ(msgs.Messages(1).Msg, "File not found: " + (dir / "b.sql"));
  EXPECT_EQ(msgs.Messages(2).MsgType, TMsgType::mt_Wrn);
  EXPECT_EQ(msgs.Messages(2).FileName, dir / "c.sql");
  // Every file is read after a failure; the domain bodies are not.
  EXPECT_EQ(Names(Model().Tbl), (Lines{"T", "U"}));
  EXPECT_TRUE(Parser().BodiesParsed.empty());
  // The parser's first error reached the handler, with where it was.
  ASSERT_EQ(errors.size(), 2u);
  // Two errors, not three: the warning stays in the message list and does not reach the handler.
  // Only the start is compared, because the handler's text goes on after the message.
  EXPECT_TRUE(errors[0].starts_with("Bad statement")) << errors[0];
}

// Unlike an error, a warning does not hold back the domain bodies: D is still parsed after ODD was
// skipped.
TEST_F(ScriptExtractTest, AWarningAloneLetsTheReadSucceed) {
  dir.Write("a.sql", "ODD; DOMAIN D;");
  reader.SetScriptFileName(dir / "a.sql");
  EXPECT_TRUE(reader.ExtractDatabase());
  EXPECT_EQ(reader.MsgManager().WrnCount(), 1);
  EXPECT_EQ(Parser().BodiesParsed, Lines{"D"});
}

// The handler's two outputs give three outcomes: lines with loaded set are parsed as given, loaded
// set with no lines means read the disk, and loaded left false refuses the file and fails the run.
TEST_F(ScriptExtractTest, AnOnLoadScriptHandlerGivesLinesOrLetsTheFileBeReadOrRefusesIt) {
  dir.Write("disk.sql", "TABLE FROM_DISK;");
  dir.Write("refused.sql", "TABLE NEVER;");
  Lines asked;
  reader.OnLoadScript = [&](TObject* sender, const std::string& name, Lines& script, bool& loaded) {
    EXPECT_EQ(sender, &reader);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(script.empty());
    asked.push_back(name);
    // given.sql is never written to the folder, so FROM_HANDLER can come only from these lines.
    if (name.ends_with("given.sql")) {
      script = {"TABLE FROM_HANDLER;"};
      loaded = true;
    } else if (name.ends_with("disk.sql")) {
      loaded = true;
    }
  };
  reader.SetScriptFileNames({dir / "given.sql", dir / "disk.sql", dir / "refused.sql"});
  EXPECT_FALSE(reader.ExtractDatabase());
  EXPECT_EQ(asked, (Lines{dir / "given.sql", dir / "disk.sql", dir / "refused.sql"}));
  // given.sql was asked for first, yet FROM_DISK leads: the table list does not keep reading
  // order.
  EXPECT_EQ(Names(Model().Tbl), (Lines{"FROM_DISK", "FROM_HANDLER"}));
  // A file left out would have its objects dropped by the comparison.
  EXPECT_EQ(errors, Lines{"Script not load: " + (dir / "refused.sql")});
  EXPECT_EQ(log.front(), "Parse Script: " + (dir / "given.sql"));
}

TEST_F(ScriptExtractTest, TheTerminateCommandStopsTheReadAndFailsIt) {
  dir.Write("a.sql", "TABLE A;");
  dir.Write("b.sql", "TABLE B;");
  reader.OnLoadScript = [](TObject*, const std::string& name, Lines&, bool& loaded) {
    loaded = true;
    // The flag goes up while a.sql is being loaded. That file is still parsed, so A reaches the
    // model, and the stop takes effect before b.sql.
    if (name.ends_with("a.sql")) TerminateRequested = true;
  };
  reader.SetScriptFileNames({dir / "a.sql", dir / "b.sql"});
  EXPECT_FALSE(reader.ExtractDatabase());
  EXPECT_EQ(errors, Lines{"TIBScriptExtract.ExtractDatabase(): Terminated by the user: the model holds only "
                          "what was read before the stop."});
  EXPECT_EQ(Names(Model().Tbl), Lines{"A"});  // kept for display
  EXPECT_EQ(Parser().LinkCalls, 0);
}

// This overload parses lines held in memory. editor.sql does not exist; its name serves as the
// title in the log. Domains go through ParseObjTxt here, not ParseObjBody as in a file read.
TEST_F(ScriptExtractTest, LinesAreReadUnderTheScriptFileNameAndTheirDomainTextsParsed) {
  reader.SetScriptFileNames({"editor.sql"});
  EXPECT_TRUE(reader.ExtractDatabase({"TABLE T A;", "DOMAIN D;"}));
  EXPECT_EQ(Names(Model().Tbl), Lines{"T"});
  EXPECT_EQ(Parser().TextsParsed, Lines{"D"});
  EXPECT_TRUE(Parser().BodiesParsed.empty());
  EXPECT_EQ(Parser().LinkCalls, 1);
  EXPECT_EQ(log, Lines{"Parse Script: \"editor.sql\""});

  Parser().TextsParsed.clear();  // the parser lives as long as the link to the holder
  // The error keeps the domain pass from running, so the cleared list stays empty even though D
  // itself was read.
  EXPECT_FALSE(reader.ExtractDatabase({"DOMAIN D;", "BAD;"}));
  EXPECT_EQ(reader.MsgManager().ErrCount(), 1);
  EXPECT_TRUE(Parser().TextsParsed.empty());

  errors.clear();
  TIBScriptExtract unlinked;
  Wire(unlinked);
  // Without a holder this overload fails silently, whereas the file read reports that DBStructure
  // is not assigned.
  EXPECT_FALSE(unlinked.ExtractDatabase({"TABLE T;"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(ScriptExtractTest, TheParserFollowsTheHolderAndTakesTheHandlersOfEachRun) {
  reader.SetDBStructure(nullptr);
  EXPECT_EQ(reader.Parser(), nullptr);
  reader.SetDBStructure(&holder);
  ASSERT_NE(reader.Parser(), nullptr);

  Lines late;
  // The handler is replaced after the parser already exists. The parser's error must still reach
  // the new one, so handlers are taken at the run and not when the holder is linked.
  reader.OnErrorMessage = [&late](TObject*, const std::string& t) { late.push_back(t); };
  dir.Write("a.sql", "BAD;");
  reader.SetScriptFileName(dir / "a.sql");
  EXPECT_FALSE(reader.ExtractDatabase());
  ASSERT_EQ(late.size(), 1u);
  EXPECT_TRUE(late[0].starts_with("Bad statement")) << late[0];
}

TEST(DialectScriptExtractTest, EachDialectWithoutAParserSaysSoAndReadsNothing) {
  struct Case {
    // A factory, so that every case starts with a new reader of its own class.
    std::function<std::unique_ptr<TCustomScriptExtract>()> Make;
    TDatabaseType Db;
    std::string Class, Dialect;
  };
  const Case cases[] = {
      {[] { return std::make_unique<TASEScriptExtract>(); }, dbSybaseASE, "TASEScriptExtract", "Sybase ASE"},
      {[] { return std::make_unique<TDB2ScriptExtract>(); }, dbDB2, "TDB2ScriptExtract", "DB2"},
  };
  test::TScriptFolder dir;
  const std::string file = dir.Write("a.sql", "TABLE T;");
  // A build without the dialect's parser: a registration made by another
  // test of this program is taken away while the case runs, and given back.
  struct TWithoutParser {
    // Own stays empty if nothing was registered, and registering an empty entry stands for having
    // no parser. The destructor puts back whichever was found.
    explicit TWithoutParser(TDatabaseType aDb) : Db(aDb) {
      if (const TScriptLoadParser* own = FindScriptLoadParser(aDb)) Own = *own;
      RegisterScriptLoadParser(aDb, {});
    }
    ~TWithoutParser() { RegisterScriptLoadParser(Db, Own); }
    TDatabaseType Db;
    TScriptLoadParser Own;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    // Declared first in the loop body, so it is destroyed last: the later registration of the test
    // parser first restores the empty entry, then this one restores what stood before the case.
    const TWithoutParser without(c.Db);
    TDBStructure holder;
    std::unique_ptr<TCustomScriptExtract> reader = c.Make();
    Lines errors;
    reader->OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
    EXPECT_EQ(reader->ClassName(), c.Class);
    EXPECT_EQ(reader->DatabaseType(), c.Db);
    EXPECT_EQ(reader->ProgressMaxValue, 20);
    reader->SetDBStructure(&holder);
    EXPECT_EQ(reader->Parser(), nullptr);
    // An object planted by hand, as if left by an earlier read; the failing read must still empty
    // the model, or old content would pass for the script's.
    auto old = std::make_unique<TExcData>(holder.Objs());
    old->SetObjName("FROM_BEFORE");
    holder.Objs()->AddObj(std::move(old));

    reader->SetScriptFileName(file);
    EXPECT_FALSE(reader->ExtractDatabase());
    EXPECT_EQ(errors, Lines{c.Class + ".ExtractDatabase(): Scripts of " + c.Dialect +
                            " cannot be read: no script parser for this dialect is built in."});
    EXPECT_EQ(holder.Objs()->Exc.Count(), 0);  // an earlier read never passes for this one
    EXPECT_EQ(holder.Objs()->DatabaseType(), c.Db);

    // Registered later, the dialect's parser is taken at the next read.
    TRegisteredReaderParser registered(c.Db);
    // The reader is not linked again. Its parser was null until now, so the success shows that the
    // read itself looks the registration up once more.
    errors.clear();
    EXPECT_TRUE(reader->ExtractDatabase());
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(holder.Objs()->Tbl.Count(), 1);
  }
}

// Two script sides through the comparison engine, as the application wires them.
class ScriptComparisonTest : public ::testing::Test {
 protected:
  // The readers get no holder from the test. Both report through the engine's own handler, so
  // errors of either side end up in one place.
  ScriptComparisonTest() : registered(dbInterBase) {
    rig.Engine.SetExtractorMaster(&master);
    rig.Engine.SetExtractorTarget(&target);
    master.OnErrorMessage = rig.Engine.OnErrorMessage;
    target.OnErrorMessage = rig.Engine.OnErrorMessage;
  }

  test::TTerminateGuard terminate_guard;
  TRegisteredReaderParser registered;
  test::TScriptFolder dir;
  test::TEngineRig rig;
  TIBScriptExtract master, target;
};

// The master is the wanted state and the target is changed to match it. T has A against A and B,
// so B is dropped; U exists only in the master's second file, so it is created.
TEST_F(ScriptComparisonTest, TwoScriptSidesGiveTheUpdateScript) {
  dir.Write("a.sql", "TABLE T A;");
  dir.Write("b.sql", "TABLE U X;");
  dir.Write("t.sql", "TABLE T A B;");
  master.SetScriptFileNames({dir / "a.sql", dir / "b.sql"});
  target.SetScriptFileName(dir / "t.sql");
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_TRUE(rig.Errors.empty()) << rig.Errors.front();
  const Lines st = rig.Statements();
  EXPECT_NE(std::find(st.begin(), st.end(), "CREATE TABLE U(X INTEGER)"), st.end()) << JoinLines(st);
  EXPECT_NE(std::find(st.begin(), st.end(), "ALTER TABLE T DROP B"), st.end()) << JoinLines(st);
}

// b.sql is never written. It might have held ONLY_IN_TARGET, so comparing the partial master would
// drop a table that still belongs there.
TEST_F(ScriptComparisonTest, AMissingMasterFileIsListedAndNoScriptIsWritten) {
  dir.Write("a.sql", "TABLE T A;");
  dir.Write("t.sql", "TABLE T A; TABLE ONLY_IN_TARGET;");
  master.SetScriptFileName("\"" + (dir / "a.sql") + "\" \"" + (dir / "b.sql") + "\"");
  target.SetScriptFileName(dir / "t.sql");
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_EQ(MessageTexts(rig.Engine.MsgManager()), Lines{"File not found: " + (dir / "b.sql")});
  EXPECT_EQ(rig.Exec.StatementsCount(), 0);  // no DROP TABLE ONLY_IN_TARGET
}

// The stop comes during the master's single file. Its table may be complete, but a stopped read
// counts as failed, so nothing is compared into statements.
TEST_F(ScriptComparisonTest, ATerminatedSideIsListedAndNoScriptIsWritten) {
  dir.Write("a.sql", "TABLE T A;");
  dir.Write("t.sql", "TABLE T A; TABLE ONLY_IN_TARGET;");
  master.OnLoadScript = [](TObject*, const std::string&, Lines&, bool& loaded) {
    loaded = true;
    TerminateRequested = true;
  };
  master.SetScriptFileName(dir / "a.sql");
  target.SetScriptFileName(dir / "t.sql");
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_EQ(rig.Engine.MsgManager().ErrCount(), 1);
  EXPECT_EQ(rig.Exec.StatementsCount(), 0);
}

}  // namespace
}  // namespace qln
