/*
 * Keeps the ordered list of statements and reports log lines, progress and errors through optional
 * handlers. Script text read from a file or stream is decoded, split into lines and handed to
 * LoadScript, which does nothing here, so a derived class makes statements of it. Add builds and
 * fills a statement, offers it to the handler, and only an accepted one enters the list and moves
 * the line counter and update flag. Clear resets those two with the list, while removing,
 * replacing or exchanging single statements leaves them as they stand.
 */
#include "core/script/sql_exec.h"

#include <istream>
#include <sstream>
#include <utility>

#include "core/model/db_object.h"
#include "core/model/objs.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/encoding.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

TCustomSQLExec::TCustomSQLExec() = default;

TCustomSQLExec::~TCustomSQLExec() {
  // Models keep a plain pointer to the list that receives their statements.
  for (TCustomObjs* model : attached_models_) model->sql_exec_ = nullptr;
  // The derived part is already gone at this point, so this runs the Clear of this class and not
  // an override.
  Clear();
}

bool ChangesDatabase(TStatType aTyp) {
  using enum TStatType;
  // Connect, reconnect, commit and comment statements fall to the default, so a list of only those
  // is no update script.
  switch (aTyp) {
    case stStatement:
    case stExecuteBlock:
    case stProcedure:
    case stTrigger:
    case stDescription:
    case stInsert:
    case stUpdate:
    case stDelete: return true;
    default: return false;
  }
}

void TCustomSQLExec::DoLogNextLine(const std::string& text) {
  if (OnLogNextLine) OnLogNextLine(this, text);
}

void TCustomSQLExec::DoProgressUpdate(int Value, int MaxValue) {
  if (OnProgressUpdate) OnProgressUpdate(this, Value, MaxValue);
}

void TCustomSQLExec::DoErrorMessage(const std::string& text) {
  if (OnErrorMessage)
    OnErrorMessage(this, text);
  else
    DefaultShowMessage(text);
  // Counted with or without a handler; ExecuteScript sets the count back to 0.
  ++Errors;
}

void TCustomSQLExec::DoStatementAdd(TStatement* st, bool& Accept) {
  // Without a handler Accept keeps the caller's value, which is true when Add calls.
  if (OnStatementAdd) OnStatementAdd(st, Accept);
}

void TCustomSQLExec::DoBeforeStatementExecute(int index) {
  if (OnBeforeStatementExecute) OnBeforeStatementExecute(this, index);
}

void TCustomSQLExec::DoAfterStatementExecute(int index) {
  if (OnAfterStatementExecute) OnAfterStatementExecute(this, index);
}

// The text goes through DoErrorMessage, so Errors grows here, while DoMsgWrn leaves it alone.
void TCustomSQLExec::DoMsgErr(const std::string& aText, const TObject* aObj) {
  DoErrorMessage(aText);
  msg_mngr_.AddMsg(aText, TMsgType::mt_Err, aObj);
}

void TCustomSQLExec::DoMsgWrn(const std::string& aText, const TObject* aObj) {
  DoLogNextLine("Warning: " + aText);
  msg_mngr_.AddMsg(aText, TMsgType::mt_Wrn, aObj);
}

std::unique_ptr<TStatement> TCustomSQLExec::CreateStatement() {
  TStatement* supplied = nullptr;
  if (OnStatementCreate) OnStatementCreate(this, supplied);
  if (supplied != nullptr) return std::unique_ptr<TStatement>(supplied);
  return std::make_unique<TStatement>(this);
}

void TCustomSQLExec::SetCurrentSchema(const std::string& value) {
  current_schema_ = value;
}

bool TCustomSQLExec::ExecuteScript() {
  Errors = 0;
  return true;
}

void TCustomSQLExec::LoadFromFile(const std::string& aFileName) {
  if (OnLoadScript) {
    // Set before the handler runs, so the handler can already read the new name from
    // ScriptFileName.
    script_file_name_ = aFileName;
    std::vector<std::string> lines;
    bool loaded = false;  // the handler's answer is not consulted: its lines are loaded as they are
    OnLoadScript(this, aFileName, lines, loaded);
    LoadScript(lines);
    return;
  }
  // Cleared before the read, so after a failed one ScriptFileName is empty and does not name the
  // previous script.
  script_file_name_.clear();
  std::optional<std::string> bytes = ReadFileBytes(aFileName);
  if (!bytes) {
    DoErrorMessage("File not found: " + aFileName);
    return;
  }
  script_file_name_ = aFileName;
  LoadFromBytes(*bytes);
}

void TCustomSQLExec::LoadFromStream(std::istream& aStream) {
  std::ostringstream bytes;
  bytes << aStream.rdbuf();
  LoadFromBytes(bytes.str());
}

void TCustomSQLExec::LoadFromBytes(std::string_view bytes) {
  // A script saved with the "Default" encoding is UTF-8 without a mark; one
  // of the "ANSI" code page (Windows-1252 here) is rarely well-formed UTF-8.
  LoadScript(SplitLines(DecodeScriptFileBytes(bytes)));
}

TStatement* TCustomSQLExec::Add(std::string_view aText, TStatType aTyp, std::string_view aObjName,
                                TDbObject aObjType, TDbOperation aOperation, std::string_view aOwnName,
                                std::string_view aTerm) {
  if (aText.empty() && aTyp != TStatType::stComment) return nullptr;
  std::unique_ptr<TStatement> st = CreateStatement();
  st->Text = SplitLines(aText);
  st->Typ = aTyp;
  st->ObjName = aObjName;
  st->OwnName = aOwnName;
  st->ObjType = aObjType;
  st->Operation = aOperation;
  // Taken before the handler runs: a handler that changes Text must set Len too, or line_ advances
  // by the old count.
  st->Len = static_cast<int>(st->Text.size());
  if (!aTerm.empty())
    st->Term = aTerm;
  else if (aTyp != TStatType::stComment)
    st->Term = DefaultTermStr(database_type_);
  bool accept = true;
  DoStatementAdd(st.get(), accept);
  if (!accept) return nullptr;  // refused: freed here, the list unchanged
  // The plain pointer is taken first because the move below leaves st empty.
  TStatement* added = st.get();
  statements_.push_back(std::move(st));
  // Each statement counts its lines plus one: after a Clear, texts of 3 lines and 1 line bring the
  // counter to 4 and then 6.
  line_ += added->Len + 1;
  // Judged by the type passed in, not by st->Typ, which the handler may have changed.
  if (ChangesDatabase(aTyp)) is_update_ = true;
  return added;
}

TStatement* TCustomSQLExec::AddDescription(const TDbObj& dbObj) {
  std::string owner;
  if (dbObj.ObjType == TDbObject::dboField || dbObj.ObjType == TDbObject::dboParam) {
    // A column's or parameter's description names its owner when that is a
    // table, a view or a routine; a domain's data type has none.
    const TDbObj* own = dbObj.FieldOwner();
    std::string own_name = dbObj.FieldOwnerName();
    if (!own_name.empty() && own != nullptr &&
        (own->HomeList() == TModelList::mlTbl || own->HomeList() == TModelList::mlViw ||
         own->HomeList() == TModelList::mlPrc))
      owner = std::move(own_name);
  }
  TStatement* st = Add(dbObj.DescriptionDef(), TStatType::stDescription, dbObj.ObjName(), dbObj.ObjType,
                       TDbOperation::odbDescription, owner, {});
  // Null when DescriptionDef gave an empty text or the handler refused the statement.
  if (st != nullptr) st->Description = dbObj.Description;
  return st;
}

// Errors, the message list, the current schema and the script file name survive a Clear. Plain
// pointers to the statements are invalid afterwards; a TStatementRef reads null.
void TCustomSQLExec::Clear() {
  statements_.clear();
  line_ = 0;
  is_update_ = false;
}

bool TCustomSQLExec::Delete(int index) {
  if (index < 0 || index >= StatementsCount()) return false;
  // Later statements move down one place: after Delete(1) the former index 2 is 1, so a loop that
  // deletes should run from the end.
  statements_.erase(statements_.begin() + index);
  return true;
}

TStatement* TCustomSQLExec::GetStatement(int ix) const {
  if (ix < 0 || ix >= StatementsCount()) return nullptr;
  return statements_[static_cast<std::size_t>(ix)].get();
}

std::unique_ptr<TStatement> TCustomSQLExec::SetStatement(int ix, std::unique_ptr<TStatement> aStatement) {
  // Refusing null keeps every slot filled, which SelectAll and Caption-style callers of a valid
  // index can count on.
  if (ix < 0 || ix >= StatementsCount() || aStatement == nullptr) return aStatement;
  std::swap(statements_[static_cast<std::size_t>(ix)], aStatement);
  return aStatement;
}

bool TCustomSQLExec::Exchange(int ix1, int ix2) {
  if (ix1 < 0 || ix1 >= StatementsCount() || ix2 < 0 || ix2 >= StatementsCount()) return false;
  // Only the owning pointers trade places, so pointers and references to both statements stay
  // valid. Equal indexes change nothing and still return true.
  std::swap(statements_[static_cast<std::size_t>(ix1)], statements_[static_cast<std::size_t>(ix2)]);
  return true;
}

int TCustomSQLExec::IndexOf(const TStatement* st) const {
  // Compares addresses, not contents, in a linear search; null or a statement of another list
  // gives -1.
  for (std::size_t i = 0; i < statements_.size(); ++i)
    if (statements_[i].get() == st) return static_cast<int>(i);
  return -1;
}

void TCustomSQLExec::SelectAll(bool aSelect) {
  for (auto& st : statements_) st->Select = aSelect;
}

}  // namespace qln
