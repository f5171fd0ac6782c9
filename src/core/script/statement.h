// One statement of a script: the update script the comparison writes, or a script
// loaded for execution. The statement list (TCustomSQLExec) creates and owns them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/vocabulary/types.h"
#include "rtl/object.h"

namespace qln {

class TCustomSQLExec;
class TStatementRef;

class TStatement : public TObject {
 public:
  explicit TStatement(TCustomSQLExec* aSQLExec);
  ~TStatement() override;
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  std::string_view ClassName() const override { return "TStatement"; }

  // The list that created the statement.
  TCustomSQLExec* SQLExec() const { return sql_exec_; }

  // The display text of the statement tree: the object name with the operation
  // word ("T1: drop"); a column change reads "T (F): alter"; a statement about
  // nothing named (a comment) shows its first line.
  std::string Caption() const;

  std::vector<std::string> Text;  // the statement's lines, without line breaks
  TStatType Typ = TStatType::stStatement;
  int Line = 0;           // first line in the rendered script; set by the renderer
  int Len = 0;            // number of text lines
  bool Disabled = false;  // skipped when the script runs
  TDbObject ObjType = TDbObject::dboUnknown;
  TDbOperation Operation = TDbOperation::odbUnknown;
  std::string ObjName;  // for a column: the column's name
  std::string OwnName;  // table, view or routine of a column or parameter; table of a trigger or index
  std::string Shema;
  std::string Description;  // the object's description, for description statements
  bool Select = false;      // mark of the window's statement tree
  std::string ErrMsg;       // error of the last execution
  std::string Term;         // written after the text

 private:
  friend class TStatementRef;  // registers itself while it points here
  TCustomSQLExec* sql_exec_;   // not owned: the list that created the statement
  // Not owned: the references that point at this statement; each is told, and
  // reads nil from then on, when the statement is freed.
  std::vector<TStatementRef*> refs_;
};

// A reference to a statement that never dangles: it reads nil once the
// statement is freed, whichever way it goes (the list cleared, the statement
// deleted or replaced). Whatever outlives the statement list points at a
// statement through it (the warning lines of a comparison, for instance).
class TStatementRef {
 public:
  TStatementRef() = default;
  explicit TStatementRef(TStatement* st) { Attach(st); }
  TStatementRef(const TStatementRef& other) { Attach(other.st_); }
  TStatementRef& operator=(const TStatementRef& other);
  TStatementRef& operator=(TStatement* st);
  ~TStatementRef() { Detach(); }

  TStatement* Get() const { return st_; }
  explicit operator bool() const { return st_ != nullptr; }

 private:
  friend class TStatement;  // clears the reference when it is freed
  void Attach(TStatement* st);
  void Detach();
  TStatement* st_ = nullptr;  // not owned
};

// What a text the model wrote for one object is as a statement of the script:
// stComment when it holds only comments and blanks (a drop the dialect cannot
// write, a kind that has no statement: the executor must not send it),
// stExecuteBlock when it is an InterBase/Firebird EXECUTE BLOCK (the script
// needs another terminator around it), stStatement otherwise.
TStatType DDLStatementType(std::string_view text);

// The word a caption gives an operation (": create", ...); empty for operations
// that name no change (unknown, set, commit, comment).
std::string_view OperationCaption(TDbOperation op);

}  // namespace qln
