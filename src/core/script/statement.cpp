/*
 * Sorts DDL text into statement types, words the captions of statements, and keeps references in
 * step with the statements they point at. A reference and its statement know each other: Attach
 * enters the reference in refs_, Detach takes it out, and the statement's destructor nulls those
 * still entered, so either may be destroyed first. Caption uses OperationCaption except for
 * settings and columns, which have wording of their own.
 */
#include "core/script/statement.h"

#include <cstddef>
#include <vector>

#include "rtl/text.h"

namespace qln {

TStatType DDLStatementType(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (text.substr(i).starts_with("/*")) {
      const std::size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return TStatType::stComment;  // an unclosed comment runs to the end
      i = end + 2;
    } else if (text.substr(i).starts_with("--")) {
      const std::size_t end = text.find('\n', i);
      if (end == std::string_view::npos) return TStatType::stComment;
      i = end + 1;
    } else {
      break;
    }
  }
  if (i == text.size()) return TStatType::stComment;
  const std::string_view rest = text.substr(i);
  constexpr std::string_view kExecute = "EXECUTE";
  // A blank must follow the word, so "EXECUTE_BLOCK" stays a plain statement.
  if (StartsWithText(rest, kExecute) && rest.size() > kExecute.size() &&
      std::string_view(" \t\r\n").find(rest[kExecute.size()]) != std::string_view::npos &&
      StartsWithText(TrimLeft(rest.substr(kExecute.size())), "BLOCK"))
    return TStatType::stExecuteBlock;
  return TStatType::stStatement;
}

TStatement::TStatement(TCustomSQLExec* aSQLExec) : sql_exec_(aSQLExec) {}

TStatement::~TStatement() {
  // Sets the pointer directly, since Detach would erase from refs_ while this loop walks it.
  for (TStatementRef* ref : refs_) ref->st_ = nullptr;
}

// ---- TStatementRef

void TStatementRef::Attach(TStatement* st) {
  st_ = st;
  if (st_ != nullptr) st_->refs_.push_back(this);
}

void TStatementRef::Detach() {
  if (st_ != nullptr) std::erase(st_->refs_, this);
  st_ = nullptr;
}

TStatementRef& TStatementRef::operator=(const TStatementRef& other) {
  // Detach nulls st_, so without this test assigning a reference to itself would lose its target.
  if (this != &other && st_ != other.st_) {
    Detach();
    Attach(other.st_);
  }
  return *this;
}

TStatementRef& TStatementRef::operator=(TStatement* st) {
  if (st_ != st) {
    Detach();
    Attach(st);
  }
  return *this;
}

std::string_view OperationCaption(TDbOperation op) {
  using enum TDbOperation;
  switch (op) {
    case odbCreate: return ": create";
    case odbAlter: return ": alter";
    case odbDrop: return ": drop";
    case odbEmpty: return ": empty body";
    case odbRestore: return ": restore body";
    case odbEmptyCreate: return ": create empty";
    case odbEmptyDrop: return ": empty before drop";
    case odbDescription: return ": description";
    case odbInsert: return ": insert";
    case odbUpdate: return ": update";
    case odbDelete: return ": delete";
    case odbUnknown:
    case odbSet:
    case odbCommit:
    case odbComment: return {};
  }
  return {};
}

std::string TStatement::Caption() const {
  std::string caption;
  if (Operation == TDbOperation::odbSet && Typ != TStatType::stConnect && Typ != TStatType::stCreateDb &&
      !Text.empty()) {
    // A setting's name is its value ("3" of SET SQL DIALECT 3): the line says
    // what it sets. CONNECT and CREATE DATABASE keep the database's name, as
    // their lines carry the password.
    caption = Text.front();
  } else if (ObjType == TDbObject::dboField) {
    // Whatever happens to a column, the tree shows it as a change of its table.
    caption = OwnName + " (" + ObjName + "): alter";
  } else {
    caption = ObjName;
    caption += OperationCaption(Operation);
  }
  // The first line steps in only when name and operation word are both empty; a nameless create
  // still reads ": create".
  if (caption.empty() && !Text.empty()) caption = Text.front();
  return caption;
}

}  // namespace qln
