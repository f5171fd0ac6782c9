/*
 * Fills the model from a MySQL server by listing names and handing the server's own texts to one
 * parser. ReadCatalogue makes that parser, runs the steps in order and frees it afterwards, so the
 * readers and LinkDependencies work only inside its run. Tables, views and triggers are parsed
 * before they are filed, routines only once they are all filed. Linking comes last, when the texts
 * have been read.
 */
#include "access/readers/mysql_db_extract.h"

#include <utility>

#include "access/connection/connection.h"
#include "access/readers/reader_support.h"
#include "access/readers/reader_texts.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/framework/script_text.h"
#include "parsers/mysql/mysql_parser.h"
#include "parsers/sql/custom_sql_parser.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TCmpObjType;

constexpr std::string_view kSequenceLeftOut = "Sequence left out (the MySQL model has no sequences): ";

// A name as a MySQL statement takes it whatever it holds: in backquotes, inner
// ones doubled.
std::string BackQuoted(std::string_view name) {
  return "`" + ReplaceAll(name, "`", "``") + "`";
}

}  // namespace

TMySQLDBExtract::TMySQLDBExtract() : TCustomDBExtract(TDatabaseType::dbMySQL) {}

TMySQLDBExtract::~TMySQLDBExtract() = default;

std::string TMySQLDBExtract::StoredName(std::string_view aName) const {
  const bool sensitive = Model().MySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers;
  return sensitive ? std::string(aName) : UpperText(aName);
}

// Gates ReadProcedures and ReadTriggers: for another server version both return before sending a
// query, and the model gets no routines or triggers.
bool TMySQLDBExtract::ReadsRoutines() const {
  return Model().MySQLServerOptions().SQLServerVersion == TMySQLServerVersionType::st_MySQL_5x;
}

void TMySQLDBExtract::ReadCatalogue() {
  std::unique_ptr<TCustomParser> parser = CreateParser();
  // For a moment both pointers hold the same parser. If the cast fails, the local one still owns
  // it and frees it on return; if it succeeds, release() must give up that ownership, or the
  // parser would be deleted twice.
  parser_.reset(dynamic_cast<TMySQLParser*>(parser.get()));
  if (parser_ == nullptr) {
    DoErrorMessage(ExtractFailureText(*this, std::string(reader_text::kNoBodyParserBegin) + "MySQL" +
                                                 std::string(reader_text::kNoBodyParserEnd)));
    return;
  }
  parser.release();
  parser_->OnErrorMessage = OnErrorMessage;
  // The driver reports the progress of the read; the parser's line counts of
  // single texts would only make the gauge jump.
  parser_->UpdateProgress = false;
  const TCatalogueStep steps[] = {
      {"Tables", coTable, 1, [this] { ReadTables(); }},
      {"", std::nullopt, 2, [] {}},
      {"Procedures", coProcedure, 5, [this] { ReadProcedures(); }},
      {"Triggers", coTrigger, 6, [this] { ReadTriggers(); }},
      // Keys, indexes and checks come with the tables' CREATE texts.
      {"Indices", coIndex, 7, [] {}},
      {"Primary keys", coPrimaryKey, 8, [] {}},
      {"Unique constraints", coUnique, 9, [] {}},
      {"Foreign keys", coForeignKey, 10, [] {}},
      {"Checks", coCheck, 11, [] {}},
      {"Linking dependencies", std::nullopt, 16, [this] { LinkDependencies(); }},
  };
  try {
    RunSteps(steps);
  } catch (...) {
    // The parser lives for one run only, so it goes on an exception too, before the error travels
    // on to the caller.
    parser_.reset();
    throw;
  }
  parser_.reset();
}

// Uses a query of its own because ReadTables calls it while the shared Query() is still open on
// the list. Columns count from 0: SHOW CREATE TABLE answers with name and text, so the text is 1;
// for routines the SQL mode stands between them, so it is 2. No row, or too few columns, gives an
// empty text.
std::string TMySQLDBExtract::ShowCreate(std::string_view aWhat, std::string_view aName, int aColumn) {
  std::unique_ptr<TQLNQuery> q = Connection().CreateQuery();
  q->SetSQLText("SHOW CREATE " + std::string(aWhat) + " " + BackQuoted(aName));
  q->Open();
  std::string text;
  if (!q->Eof() && q->Fields().Count() > aColumn) text = q->Fields()[aColumn].AsString();
  q->Close();
  return TrimTextLines(text);
}

void TMySQLDBExtract::ReadTables() {
  LogExtracting("tables");
  OpenQuery({"SHOW FULL TABLES"});
  while (!Query().Eof()) {
    const std::string listed = Query().Fields()[0].AsString();
    const std::string type = Query().Fields().Count() > 1 ? Trim(Query().Fields()[1].AsString()) : "BASE TABLE";
    // Moved on here, after both values are copied out, so that the continue for a sequence cannot
    // read the same row for ever.
    Query().Next();
    if (SameTextAscii(type, "SEQUENCE")) {
      MsgManager().AddMsg(std::string(kSequenceLeftOut) + listed, TMsgType::mt_Wrn);
      continue;
    }
    const std::string name = StoredName(listed);
    const bool view = SameTextAscii(type, "VIEW");
    std::unique_ptr<TDbObj> obj;
    if (view)
      obj = std::make_unique<TViwData>(&Model());
    else
      obj = std::make_unique<TTblData>(&Model());
    obj->SetObjName(name);
    DoLogNextLine((view ? "View: " : "Table: ") + name);
    // Asked for by the name as listed, not the upper-cased one, since table names may be
    // case-sensitive on the server. SHOW CREATE TABLE answers for views too, with the text in the
    // same column.
    obj->Text = ShowCreate("TABLE", listed, 1);
    parser_->ParseObjTxt(obj.get());
    // The parser filed the table's keys and indexes first: a refused table
    // takes them along.
    if (AddReadObj(std::move(obj)) == nullptr && !view) parser_->RemoveTableKeys(name);
  }
  CloseQuery();
}

void TMySQLDBExtract::ReadProcedures() {
  if (!ReadsRoutines()) return;
  LogExtracting("procedures");
  Query().SQL() = {"SELECT r.ROUTINE_NAME, r.ROUTINE_NAME, r.ROUTINE_TYPE, r.DATA_TYPE, r.ROUTINE_BODY,",
                   "r.ROUTINE_DEFINITION, r.SQL_DATA_ACCESS, r.ROUTINE_COMMENT,",
                   "r.SECURITY_TYPE, r.DEFINER, r.SQL_MODE",
                   "FROM information_schema.ROUTINES r",
                   "WHERE r.ROUTINE_SCHEMA=:DB_NAME",
                   "ORDER BY r.ROUTINE_NAME"};
  Query().ParamByName("DB_NAME").SetAsString(Connection().ConnectionOptions().DatabaseName);
  Query().Open();
  while (!Query().Eof()) {
    auto prc = std::make_unique<TPrcData>(&Model());
    prc->SetObjName(StoredName(Trim(Query().FieldByName("ROUTINE_NAME").AsString())));
    prc->Func = SameTextAscii(Trim(Query().FieldByName("ROUTINE_TYPE").AsString()), "FUNCTION");
    const std::string access = Trim(Query().FieldByName("SQL_DATA_ACCESS").AsString());
    // MODIFIES SQL DATA, the fourth value MySQL knows, sets none of these flags.
    if (SameTextAscii(access, "READS SQL DATA")) prc->MySqlOptions.Include(TMySQLProcOptions::mpReadsSqlData);
    if (SameTextAscii(access, "NO SQL")) prc->MySqlOptions.Include(TMySQLProcOptions::mpNoSql);
    if (SameTextAscii(access, "CONTAINS SQL")) prc->MySqlOptions.Include(TMySQLProcOptions::mpContainsSql);
    prc->Description = Trim(Query().FieldByName("ROUTINE_COMMENT").AsString());
    AddReadObj(std::move(prc));
    Query().Next();
  }
  CloseQuery();
  // The routines as filed: each one's CREATE text, read into it.
  std::vector<std::pair<TPrcData*, std::string>> routines;
  // This second pass walks the model, not the list, so a routine that was not filed costs no SHOW
  // CREATE.
  for (TDbObj* obj : Model().Prc)
    if (auto* prc = dynamic_cast<TPrcData*>(obj)) routines.emplace_back(prc, prc->ObjName());
  for (auto& [prc, name] : routines) {
    const std::string text = ShowCreate(prc->Func ? "FUNCTION" : "PROCEDURE", name, 2);
    // A routine body can hold semicolons of its own, so the text is wrapped as a script in which
    // $$ ends the statement.
    prc->Text = "DELIMITER $$\r\n" + text + "$$\r\nDELIMITER ;\r\n";
    DoLogNextLine("Parse proc(func): " + name);
    parser_->ParseObjTxt(prc);
  }
}

void TMySQLDBExtract::ReadTriggers() {
  if (!ReadsRoutines()) return;
  LogExtracting("triggers");
  OpenQuery({"SHOW TRIGGERS"});
  while (!Query().Eof()) {
    // SHOW TRIGGERS is read by position: 0 name, 1 event, 2 table, 3 statement, 4 timing. The
    // statement is the body alone, so event, table and timing are set from their own columns.
    TFields& f = Query().Fields();
    auto trg = std::make_unique<TTrgData>(&Model());
    trg->SetObjName(StoredName(Trim(f[0].AsString())));
    const std::string event = Trim(f[1].AsString());
    if (SameTextAscii(event, "INSERT")) trg->InsUpdDel.Include(TInsUpdDelType::iudInsert);
    if (SameTextAscii(event, "UPDATE")) trg->InsUpdDel.Include(TInsUpdDelType::iudUpdate);
    if (SameTextAscii(event, "DELETE")) trg->InsUpdDel.Include(TInsUpdDelType::iudDelete);
    // Converted in the same way as the table's own name, so that the two match in the model.
    trg->SetOwnName(StoredName(Trim(f[2].AsString())));
    trg->Body = TrimTextLines(f[3].AsString());
    const std::string timing = Trim(f[4].AsString());
    if (SameTextAscii(timing, "BEFORE")) trg->BefAft = TBefAftType::baBefore;
    if (SameTextAscii(timing, "AFTER")) trg->BefAft = TBefAftType::baAfter;
    DoLogNextLine("Parse trigger: " + trg->ObjName());
    parser_->ParseObjTxt(trg.get());
    AddReadObj(std::move(trg));
    Query().Next();
  }
  CloseQuery();
}

void TMySQLDBExtract::LinkDependencies() {
  DoLogNextLine(std::string(reader_text::kLinking));
  parser_->Link_Depend();
  // The parser keeps its own message list and is freed after the steps, so the messages have to be
  // copied out here.
  MsgManager().CopyFrom(&parser_->MsgManager());
}

}  // namespace qln
