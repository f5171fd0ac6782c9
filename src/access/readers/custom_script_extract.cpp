/*
 * Fills the linked holder's model from SQL scripts by running them through a single parser that
 * the reader owns. Linking a holder makes the parser; a run then resets the model, reads each file
 * or the given lines, and ends with the domain bodies and the linking of dependencies. That last
 * part runs only while the message list holds no error. Parser operations of a run go through
 * Guarded, which turns exceptions into entries and moves the parser's messages into the reader's
 * list. PrepareRead must come before any parsing, as it sets up the model, the parser and the
 * counters the other steps share.
 */
#include "access/readers/custom_script_extract.h"

#include <exception>
#include <utility>

#include "access/exec/script_load_parser.h"
#include "access/readers/reader_support.h"
#include "access/readers/reader_texts.h"
#include "access/readers/script_file_names.h"
#include "core/extract/db_structure.h"
#include "core/model/objs.h"
#include "parsers/framework/custom_parser.h"
#include "rtl/hooks.h"

namespace qln {

namespace {

// The progress maximum of a script reader: the parser reports its own progress
// (its line against the line count) while it reads.
constexpr int kScriptProgressMax = 20;

}  // namespace

TCustomScriptExtract::TCustomScriptExtract() {
  ProgressMaxValue = kScriptProgressMax;
}

TCustomScriptExtract::~TCustomScriptExtract() {
  // The parser points at this reader and its holder: it goes first.
  parser_.reset();
}

// The old parser is freed before the base class changes the holder, so it never outlives the link
// it was made for. With null the reader is left without a parser.
void TCustomScriptExtract::SetDBStructure(TCustomDBStructure* value) {
  parser_.reset();
  TCustomExtract::SetDBStructure(value);
  if (value != nullptr) {
    parser_ = CreateParser();
    WireParser();
  }
}

// A registered parser wins for any dialect, dbAbstract included; the bare parser is only the
// fallback for dbAbstract. Null is a valid answer, which PrepareRead reports as an error.
std::unique_ptr<TCustomParser> TCustomScriptExtract::CreateParser() {
  const TScriptLoadParser* registered = FindScriptLoadParser(DatabaseType());
  if (registered != nullptr && registered->CreateForReader) return registered->CreateForReader(*this);
  if (DatabaseType() == TDatabaseType::dbAbstract) return std::make_unique<TCustomParser>(this);
  return nullptr;
}

// Needs a linked holder, because DBStructure() is used without a check; both ExtractDatabase
// methods test it before they call PrepareRead.
void TCustomScriptExtract::BeforeParse() {
  const TScriptLoadParser* registered = FindScriptLoadParser(DatabaseType());
  if (parser_ != nullptr && registered != nullptr && registered->BeforeParse &&
      DBStructure()->Objs() != nullptr)
    registered->BeforeParse(*parser_, *DBStructure()->Objs());
}

// The handlers are copied, so one assigned to the reader after linking reaches the parser only at
// the next call. PrepareRead therefore calls this again for each run.
void TCustomScriptExtract::WireParser() {
  if (parser_ == nullptr) return;
  parser_->OnErrorMessage = OnErrorMessage;
  parser_->OnLogNextLine = OnLogNextLine;
  parser_->OnDebugMessage = OnDebugMessage;
  parser_->OnProgressUpdate = OnProgressUpdate;
}

void TCustomScriptExtract::SetScriptFileName(std::string_view aText) {
  script_file_name_ = aText;
  unmatched_names_.clear();
  SplitQuotedFileNames(aText, script_file_names_, &unmatched_names_);
}

void TCustomScriptExtract::SetScriptFileNames(const std::vector<std::string>& aList) {
  script_file_names_ = aList;
  unmatched_names_.clear();
  script_file_name_ = JoinQuotedFileNames(aList);
}

bool TCustomScriptExtract::PrepareRead() {
  ResetModelForRead(*DBStructure(), TExtractFromType::efScript, DatabaseType());
  Script.clear();
  // A parser registered after the holder was linked is taken now.
  if (parser_ == nullptr) parser_ = CreateParser();
  if (parser_ == nullptr) {
    DoErrorMessage(ExtractFailureText(*this, std::string(reader_text::kNoScriptParserBegin) +
                                                 std::string(DialectName(DatabaseType())) +
                                                 std::string(reader_text::kNoScriptParserEnd)));
    return false;
  }
  parser_->MsgManager().Clear();
  // Goes with the clearing of the parser's list: a count left at 5 would skip the first five
  // messages of the new run.
  parser_messages_taken_ = 0;
  terminated_ = false;
  WireParser();
  BeforeParse();
  return true;
}

// The count lives on between calls, so each entry is copied once: with 3 taken and 5 in the list,
// entries 3 and 4 are appended.
void TCustomScriptExtract::TakeParserMessages() {
  const TMsgManager& parsed = parser_->MsgManager();
  for (; parser_messages_taken_ < parsed.Count(); ++parser_messages_taken_) {
    const TMsgData& m = parsed.Messages(parser_messages_taken_);
    MsgManager().AddScriptMsg(m.Msg, m.FileName, m.PosX, m.PosY, m.MsgType);
  }
}

// Once set, the answer stays True until the next PrepareRead, even if TerminateRequested is taken
// back.
bool TCustomScriptExtract::Terminated() {
  if (!terminated_ && TerminateRequested) {
    terminated_ = true;
    DoErrorMessage(ExtractFailureText(*this, reader_text::kTerminated));
  }
  return terminated_;
}

template <typename F>
void TCustomScriptExtract::Guarded(const std::string& aWhere, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    // Whatever the parser met stays in the list; the read goes on with the next file.
    DoErrorMessage(aWhere.empty() ? std::string(e.what()) : aWhere + ": " + e.what());
  }
  TakeParserMessages();
}

void TCustomScriptExtract::ReadFile(const std::string& aFileName) {
  bool loaded = false;
  // A handler may fill Script and still refuse the load, and that return leaves the lines behind.
  // Without this they would be there when the next file is read.
  Script.clear();
  // With a handler the file need not exist on disk, as IsScriptFile is asked only without one. The
  // handler must set loaded itself, since it starts as False.
  if (OnLoadScript) {
    OnLoadScript(this, aFileName, Script, loaded);
  } else if (!IsScriptFile(aFileName)) {
    DoErrorMessage(std::string(reader_text::kFileNotFound) + aFileName);
    return;
  } else {
    loaded = true;
  }
  if (!loaded) {
    // The file's objects would be missing from the model: a failure, not a note.
    DoErrorMessage(std::string(reader_text::kScriptNotLoaded) + aFileName);
    return;
  }
  parser_->SetScriptFileName(aFileName);
  TCustomObjs* model = DBStructure()->Objs();
  Guarded(aFileName, [&] {
    if (Script.empty())
      parser_->ParseFile(aFileName, model);
    else
      parser_->ParseScript(Script, model);
  });
  // Read: a large script's lines are not kept beside its model.
  std::vector<std::string>().swap(Script);
}

bool TCustomScriptExtract::ExtractDatabase() {
  TCustomExtract::ExtractDatabase();
  if (DBStructure() == nullptr || DBStructure()->Objs() == nullptr) {
    DoErrorMessage(std::string(reader_text::kScriptDBStructureNotAssigned) + std::string(ClassName()) +
                   std::string(reader_text::kClassNameEnd) + Name);
    return false;
  }
  // The model is already emptied when the check for missing file names below fails.
  if (!PrepareRead()) return false;
  if (script_file_names_.empty() && unmatched_names_.empty()) {
    DoErrorMessage(std::string(reader_text::kScriptFileNamesEmpty) + std::string(ClassName()) +
                   std::string(reader_text::kClassNameEnd) + Name);
    return false;
  }
  // A name or mask the user gave that names no file leaves its objects out of
  // the model; with the others read, the comparison would drop them.
  for (const std::string& name : unmatched_names_)
    DoErrorMessage(std::string(reader_text::kFileNotFound) + name);

  for (const std::string& file_name : script_file_names_) {
    if (Terminated()) break;
    ReadFile(file_name);
    DoProcessMessages();
  }
  // Catches a stop requested during the last file, after which the loop does not poll again. Its
  // error then keeps the linking below from running.
  Terminated();

  if (!MsgManager().IsErr()) {
    TCustomObjs* model = DBStructure()->Objs();
    Guarded({}, [&] {
      for (TDbObj* domain : model->Dmn) parser_->ParseObjBody(domain);
      parser_->Link_Depend();
    });
  }
  return !MsgManager().IsErr();
}

// Empties the message list itself, as it does not go through the base class's ExtractDatabase. The
// lines are parsed in one call, so a stop request is noticed only after it.
bool TCustomScriptExtract::ExtractDatabase(const std::vector<std::string>& AScript) {
  MsgManager().Clear();
  if (DBStructure() == nullptr || DBStructure()->Objs() == nullptr) return false;
  if (!PrepareRead()) return false;
  parser_->SetScriptFileName(script_file_name_);
  TCustomObjs* model = DBStructure()->Objs();
  Guarded(script_file_name_, [&] { parser_->ParseScript(AScript, model); });
  Terminated();
  if (!MsgManager().IsErr()) {
    Guarded({}, [&] {
      for (TDbObj* domain : model->Dmn) parser_->ParseObjTxt(domain);
      parser_->Link_Depend();
    });
  }
  return !MsgManager().IsErr();
}

}  // namespace qln
