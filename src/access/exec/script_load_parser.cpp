/*
 * Keeps one slot per dialect for the factories that make script parsers, and uses them to turn
 * script text into an executor's statement list. A dialect has to be registered before its first
 * load, because LoadScript looks the slot up on each call and reports an error when it finds no
 * Create there. During a load, statements reach the executor through a callback, while the objects
 * the parser builds go into a model that is dropped at the end.
 */
#include "access/exec/script_load_parser.h"

#include <array>
#include <string>

#include "access/exec/exec_texts.h"
#include "access/exec/sql_exec.h"
#include "core/model/objs.h"
#include "parsers/framework/custom_parser.h"

namespace qln {

namespace {

// Built on the first call, so a registration made during static initialisation elsewhere finds the
// table ready.
std::array<TScriptLoadParser, kDatabaseTypeCount>& Registry() {
  static std::array<TScriptLoadParser, kDatabaseTypeCount> registry;
  return registry;
}

// The last log line of a load: some dialects count their statements.
std::string LoadedText(TDatabaseType db, int count) {
  using enum TDatabaseType;
  if (db == dbMSSQL || db == dbOracle || db == dbSybaseASA)
    return std::string(exec_text::kLoadedCount) + std::to_string(count) +
           std::string(exec_text::kLoadedCountEnd);
  return std::string(exec_text::kLoaded);
}

// One creator is enough. A slot with only CreateForReader is therefore found too, and a caller has
// to test Create itself, as LoadScript does.
bool Registered(const TScriptLoadParser& aParser) {
  return aParser.Create || aParser.CreateForReader;
}

}  // namespace

std::string_view DialectName(TDatabaseType aDatabaseType) {
  using enum TDatabaseType;
  switch (aDatabaseType) {
    case dbInterBase: return "InterBase/Firebird";
    case dbSybaseASA: return "SQL Anywhere";
    case dbMySQL: return "MySQL";
    case dbOracle: return "Oracle";
    case dbMSSQL: return "MS SQL";
    case dbPostgreSQL: return "PostgreSQL";
    case dbDB2: return "DB2";
    case dbSybaseASE: return "Sybase ASE";
    default: return ToString(aDatabaseType);
  }
}

void RegisterScriptLoadParser(TDatabaseType aDatabaseType, TScriptLoadParser aParser) {
  const auto i = static_cast<std::size_t>(aDatabaseType);
  // An entry without a creator is stored as an empty one, which also drops its TakeOptions and
  // BeforeParse. A value outside the table is ignored.
  if (i < Registry().size()) Registry()[i] = Registered(aParser) ? std::move(aParser) : TScriptLoadParser{};
}

const TScriptLoadParser* FindScriptLoadParser(TDatabaseType aDatabaseType) {
  const auto i = static_cast<std::size_t>(aDatabaseType);
  if (i >= Registry().size() || !Registered(Registry()[i])) return nullptr;
  return &Registry()[i];
}

std::unique_ptr<TCustomParser> TSQLExec::CreateParser() {
  // Takes the plain parser, whatever the executor's own dialect is.
  const TScriptLoadParser* plain = FindScriptLoadParser(TDatabaseType::dbAbstract);
  return plain != nullptr && plain->Create ? plain->Create(*this) : nullptr;
}

void TSQLExec::LoadScript(const std::vector<std::string>& aScript) {
  // The statements go; the options stay (they name the target).
  TCustomSQLExec::Clear();
  // The qualified call above passes over TSQLExec::Clear, so the pointer into the emptied list is
  // dropped here.
  current_ = nullptr;
  MsgManager().Clear();

  const TScriptLoadParser* load_parser = FindScriptLoadParser(DatabaseType());
  std::unique_ptr<TCustomParser> parser =
      load_parser != nullptr && load_parser->Create ? load_parser->Create(*this) : nullptr;
  if (parser == nullptr) {
    DoMsgErr(std::string(ClassName()) + "(" + Name + std::string(exec_text::kNoParserBegin) +
                 std::string(DialectName(DatabaseType())) + std::string(exec_text::kNoParserEnd),
             nullptr);
    return;
  }

  TObjs model;  // scratch: the parser files what it reads here; only the statements are kept
  model.SetDatabaseType(DatabaseType());
  parser->OnErrorMessage = OnErrorMessage;
  parser->OnLogNextLine = OnLogNextLine;
  parser->OnProgressUpdate = OnProgressUpdate;
  parser->SetScriptFileName(ScriptFileName());
  parser->OnAddStatement = [this](TObject*, const std::string& aText, TStatType aTyp,
                                  const std::string& aObjName, TDbObject aObjType, TDbOperation aOperation,
                                  const std::string& aOwnName, TObject*& Statement) {
    Statement = Add(aText, aTyp, aObjName, aObjType, aOperation, aOwnName, {});
  };

  DoLogNextLine(std::string(exec_text::kLoading));
  try {
    parser->ParseScript(aScript, &model);
    // Skipped when ParseScript throws, so a script read halfway leaves the executor's options
    // alone.
    if (load_parser->TakeOptions) load_parser->TakeOptions(*parser, model, *this);
  } catch (const std::exception& e) {
    // The statements read so far stay; the message says where reading ended.
    parser->MsgManager().AddMsg(e.what(), TMsgType::mt_Err);
    DoErrorMessage(e.what());
  }
  MsgManager().CopyFrom(&parser->MsgManager());
  DoLogNextLine(LoadedText(DatabaseType(), StatementsCount()));
}

}  // namespace qln
