#include "access/exec/ib_sql_exec.h"

#include <utility>
#include <vector>

#include "access/exec/exec_texts.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TStatType;
using enum TDbObject;

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// Reads one value of a CONNECT statement at i: a literal in single or double
// quotes (a doubled quote inside is one quote), or a bare word.
std::string ReadConnectValue(std::string_view text, std::size_t& i) {
  std::string value;
  if (i >= text.size()) return value;
  const char quote = text[i];
  if (quote == '\'' || quote == '"') {
    for (++i; i < text.size(); ++i) {
      if (text[i] != quote) {
        value += text[i];
      } else if (i + 1 < text.size() && text[i + 1] == quote) {
        value += quote;
        ++i;
      } else {
        ++i;
        break;
      }
    }
    return value;
  }
  while (i < text.size() && !IsBlank(text[i]) && text[i] != ';') value += text[i++];
  return value;
}

void SkipBlanks(std::string_view text, std::size_t& i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
}

struct TDescriptionUpdate {
  std::vector<std::string> Lines;
  std::vector<std::pair<std::string, std::string>> Params;  // name, value (as text)
};

// The system-table update that stores a description, by object kind; false for
// a kind whose description has no place there.
bool DescriptionUpdate(const TStatement& st, TDescriptionUpdate& update) {
  struct TRow {
    TDbObject Kind;
    const char* Table;
    const char* Where;  // first condition line
    const char* And;    // second condition line, or null
  };
  static constexpr TRow kRows[] = {
      {dboTable, "update rdb$relations", "where Rdb$relation_name = :TBLNAME", nullptr},
      {dboView, "update rdb$relations", "where Rdb$relation_name = :TBLNAME", nullptr},
      {dboProcedure, "update rdb$procedures", "where Rdb$procedure_name = :OBJNAME", nullptr},
      {dboTrigger, "update rdb$triggers", "where Rdb$trigger_name = :OBJNAME", nullptr},
      {dboFunction, "update rdb$functions", "where Rdb$function_name = :OBJNAME", nullptr},
      {dboException, "update rdb$exceptions", "where Rdb$exception_name = :OBJNAME", nullptr},
      {dboIndex, "update rdb$indices", "where Rdb$index_name = :OBJNAME", nullptr},
      {dboDomain, "update rdb$fields", "where Rdb$field_name = :OBJNAME", nullptr},
      {dboGenerator, "update Rdb$Generators", "where Rdb$Generator_name = :OBJNAME", nullptr},
      {dboField, "update rdb$relation_fields", "where Rdb$relation_name = :TBLNAME",
       "and Rdb$field_name = :FLDNAME"},
      {dboParam, "update rdb$procedure_parameters", "where Rdb$procedure_name = :OBJNAME",
       "and Rdb$parameter_name = :FLDNAME"},
      {dboDatabase, "update rdb$database", nullptr, nullptr},
      {dboRole, "update rdb$Roles", "where Rdb$Role_name = :OBJNAME", nullptr},
  };
  for (const TRow& row : kRows) {
    if (row.Kind != st.ObjType) continue;
    update.Lines = {row.Table, "set rdb$description = :DESCRIPTION"};
    if (row.Where != nullptr) update.Lines.emplace_back(row.Where);
    if (row.And != nullptr) update.Lines.emplace_back(row.And);
    update.Params = {{"DESCRIPTION", st.Description}};
    switch (st.ObjType) {
      case dboTable:
      case dboView: update.Params.emplace_back("TBLNAME", st.ObjName); break;
      case dboField:
        update.Params.emplace_back("TBLNAME", st.OwnName);
        update.Params.emplace_back("FLDNAME", st.ObjName);
        break;
      case dboParam:
        update.Params.emplace_back("OBJNAME", st.OwnName);
        update.Params.emplace_back("FLDNAME", st.ObjName);
        break;
      case dboDatabase: break;
      default: update.Params.emplace_back("OBJNAME", st.ObjName); break;
    }
    return true;
  }
  return false;
}

}  // namespace

TIBSQLExec::TIBSQLExec() : TSQLExec(TDatabaseType::dbInterBase) {}

void TIBSQLExec::ParseConnect(const std::string& Str) {
  TConnectionOptions& co = ConnectionOptions();
  co.DatabaseName.clear();
  co.UserName.clear();
  co.Password.clear();
  co.RoleName.clear();
  const std::size_t at = AsciiUpper(Str).find("CONNECT");
  if (at == std::string::npos) return;
  std::size_t i = at + 7;
  SkipBlanks(Str, i);
  co.DatabaseName = ReadConnectValue(Str, i);
  // Each further part is named by its keyword: a script without the password
  // must not read the role as one.
  while (true) {
    SkipBlanks(Str, i);
    if (i >= Str.size() || Str[i] == ';') break;
    std::string keyword;
    while (i < Str.size() && !IsBlank(Str[i]) && Str[i] != '\'' && Str[i] != '"' && Str[i] != ';')
      keyword += AsciiUpper(Str[i++]);
    SkipBlanks(Str, i);
    std::string value = ReadConnectValue(Str, i);
    if (keyword == "USER")
      co.UserName = std::move(value);
    else if (keyword == "PASSWORD")
      co.Password = std::move(value);
    else if (keyword == "ROLE")
      co.RoleName = std::move(value);
    if (keyword.empty() && value.empty()) break;  // nothing readable left
  }
}

void TIBSQLExec::ConnectToDatabase() {
  TQLNConnection* conn = QLNConnection();
  if (conn == nullptr) {
    DoErrorMessage(std::string(ClassName()) + "(" + Name + std::string(exec_text::kConnectionNotAssigned));
    return;
  }
  try {
    if (conn->Connected()) conn->SetConnected(false);
    PassOptionsToConnection();
    if (ConnectReporting()) LogConnected();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
}

void TIBSQLExec::DisconnectFromDatabase() {
  TQLNConnection* conn = QLNConnection();
  if (conn == nullptr || !conn->Connected()) return;
  DoLogNextLine(std::string(exec_text::kDisconnect) + "\"" + conn->ConnectionOptions().DatabaseName + "\"");
  try {
    conn->SetConnected(false);
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
}

bool TIBSQLExec::ExecStatement(TStatement& st) {
  if (st.Typ != stSetNames) return TSQLExec::ExecStatement(st);
  current_ = &st;
  st.ErrMsg.clear();
  std::string charset = st.ObjName;
  if (charset.empty()) {
    // A loaded "SET NAMES x" without its name filed: the last word.
    std::string text = Trim(JoinLines(st.Text, " "));
    if (!text.empty() && text.back() == ';') text = Trim(text.substr(0, text.size() - 1));
    const std::size_t blank = text.find_last_of(" \t");
    if (blank != std::string::npos) charset = text.substr(blank + 1);
  }
  // It reaches the connection with the next CONNECT or RECONNECT.
  IBServerOptions().SetDBCharSet(charset);
  return true;
}

bool TIBSQLExec::RefusesSystemTableUpdates() const {
  using enum TIBSQLServerVersionType;
  if (IBServerOptions().SQLServerVersion == st_Firebird_30) return true;
  const TQLNConnection* conn = QLNConnection();
  if (conn == nullptr) return false;
  // The database itself says so when the options were never told: Firebird 3
  // writes on-disk structure 12.
  return conn->IBServerOptions().SQLServerVersion == st_Firebird_30 ||
         conn->IBServerOptions().IBDatabaseOptions().ODSMajorVersion >= 12;
}

bool TIBSQLExec::ExecDescription(TStatement& st) {
  TQLNConnection& conn = *QLNConnection();
  if (!conn.Connected()) {
    DoErrorMessage(std::string(exec_text::kDisconnected));
    return false;
  }
  // The statement's own text is a COMMENT statement; Firebird 3 accepts only
  // that, whatever mode the description was written for.
  const bool own_text =
      IBServerOptions().IBCompareOptions().UpdateDescriptionMode == TUpdateDescriptionType::udComment ||
      RefusesSystemTableUpdates();
  TDescriptionUpdate update;
  if (!own_text && !DescriptionUpdate(st, update)) {
    DoErrorMessage(std::string(exec_text::kNoDescriptionUpdate) + std::string(ToString(st.ObjType)) + " " +
                   st.ObjName + ".");
    return false;
  }
  if (!KeepPendingData()) return false;
  TQLNQuery* q = Query();
  bool ok = true;
  try {
    // The own text is sent as written: a colon in it is no parameter.
    q->SetParamCheck(!own_text);
    if (!conn.InTransaction()) conn.StartTransaction();
    q->SetSQLText(own_text ? JoinLines(st.Text) : JoinLines(update.Lines));
    for (const auto& [name, value] : update.Params) q->Params().SetByName(name, TQLNValue::String(value));
    q->ExecSQL();
    conn.Commit();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    RollbackQuietly();
    ok = false;
  }
  q->SQL().clear();
  q->SetParamCheck(true);
  return ok;
}

void TIBSQLExec::ExecuteStatement(TStatement* st) {
  if (st == nullptr) return;
  TQLNConnection* conn = QLNConnection();
  if (conn == nullptr) {
    DoErrorMessage(std::string(ClassName()) + "(" + Name + std::string(exec_text::kConnectionNotAssigned));
    return;
  }
  current_ = st;
  st->ErrMsg.clear();
  if (ChangesDatabase(st->Typ) && !SkipCommentOnly(*st)) {
    if (!conn->Connected()) {
      DoErrorMessage(std::string(exec_text::kDisconnected));
      current_ = nullptr;
      return;
    }
    TQLNQuery* q = Query();
    bool ok = true;
    try {
      q->Close();
      q->SQL().clear();
      q->SetParamCheck(false);
      q->SetSQLText(JoinLines(st->Text));
      LogExecSQL(*st);
      q->ExecSQL();
    } catch (const std::exception& e) {
      ok = false;
      DoErrorMessage(e.what());
    }
    q->SetParamCheck(true);
    q->Close();
    q->SQL().clear();
    // One transaction stays open between the statements of the tree: each
    // statement ends its own and opens the next.
    try {
      if (ok)
        conn->Commit();
      else
        conn->Rollback();
      conn->StartTransaction();
      st->Disabled = ok;  // done
    } catch (const std::exception& e) {
      DoErrorMessage(e.what());
    }
  }
  current_ = nullptr;
  FreeQuery();
}

}  // namespace qln
