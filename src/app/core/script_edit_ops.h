// The line arithmetic of editing and moving statements of the update script
// as the script memo shows it: the memo's lines and every statement's Line
// stay in step, so a statement focused later is still shown at its own text.
#pragma once

#include <string>
#include <vector>

namespace qln {

class TCustomSQLExec;
class TStatement;

class TScriptEditOps {
 public:
  // Replaces the statement's text by `text`: its lines in the memo are
  // replaced, every later statement's Line moves by the difference and Len
  // takes the new count.
  static void EditStatement(TCustomSQLExec& exec, TStatement& st, std::vector<std::string> text,
                            std::vector<std::string>& memo);
  // The statement a move exchanges st with: up, the nearest earlier statement
  // that runs (comments and commits are stepped over); down, the next such
  // statement. Null when there is none.
  static TStatement* MovePartner(const TCustomSQLExec& exec, const TStatement& st, bool up);
  // Exchanges st with its partner in the executor's list and renders the
  // script again with renumbering into memo; false (nothing changed) without
  // a partner.
  static bool MoveStatement(TCustomSQLExec& exec, TStatement& st, bool up, std::vector<std::string>& memo);
};

}  // namespace qln
