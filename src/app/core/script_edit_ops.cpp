/*
 * Keeps the script memo and the statements' line numbers in step when one statement is edited or
 * moved. An edit patches the memo in place and shifts the statements below it, while a move swaps
 * two list entries and renders the whole script again. Nothing is held between calls: the executor
 * and the memo passed in carry all of it.
 */
#include "app/core/script_edit_ops.h"

#include <algorithm>

#include "core/script/sql_exec.h"
#include "core/script/statement.h"

namespace qln {

namespace {

// What a move exchanges: statements that run, not comments or commits.
bool Movable(const TStatement& st) {
  using enum TStatType;
  switch (st.Typ) {
    case stConnect: case stSet: case stStatement: case stProcedure: case stTrigger: case stCharSet:
    case stDescription: case stExecuteBlock: case stPackage: case stSetNames: case stSqlDialect:
      return true;
    default:
      return false;
  }
}

}  // namespace

void TScriptEditOps::EditStatement(TCustomSQLExec& exec, TStatement& st, std::vector<std::string> text,
                                   std::vector<std::string>& memo) {
  const int old_count = static_cast<int>(st.Text.size());
  const int new_count = static_cast<int>(text.size());
  const int line = std::clamp(st.Line, 0, static_cast<int>(memo.size()));
  const int erase = std::min(old_count, static_cast<int>(memo.size()) - line);
  memo.erase(memo.begin() + line, memo.begin() + line + erase);
  memo.insert(memo.begin() + line, text.begin(), text.end());
  st.Text = std::move(text);
  st.Len += new_count - old_count;
  if (new_count == old_count) return;
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    TStatement* other = exec.GetStatement(i);
    if (other != nullptr && other != &st && other->Line > st.Line) other->Line += new_count - old_count;
  }
}

TStatement* TScriptEditOps::MovePartner(const TCustomSQLExec& exec, const TStatement& st, bool up) {
  const int at = exec.IndexOf(&st);
  if (at < 0) return nullptr;
  for (int i = up ? at - 1 : at + 1; i >= 0 && i < exec.StatementsCount(); i += up ? -1 : 1) {
    TStatement* other = exec.GetStatement(i);
    if (other != nullptr && Movable(*other)) return other;
  }
  return nullptr;
}

bool TScriptEditOps::MoveStatement(TCustomSQLExec& exec, TStatement& st, bool up, std::vector<std::string>& memo) {
  const TStatement* partner = MovePartner(exec, st, up);
  // An exchange the executor refuses returns before the memo is cleared, so the shown script
  // stays.
  if (partner == nullptr || !exec.Exchange(exec.IndexOf(&st), exec.IndexOf(partner))) return false;
  // Rendering again renumbers every statement, those between the two too.
  memo.clear();
  exec.GetScript(memo, true);
  return true;
}

}  // namespace qln
