#include "core/script/statement.h"

namespace qln {

TStatement::TStatement(TCustomSQLExec* aSQLExec) : sql_exec_(aSQLExec) {}

TStatement::~TStatement() = default;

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
  if (ObjType == TDbObject::dboField) {
    // Whatever happens to a column, the tree shows it as a change of its table.
    caption = OwnName + " (" + ObjName + "): alter";
  } else {
    caption = ObjName;
    caption += OperationCaption(Operation);
  }
  if (caption.empty() && !Text.empty()) caption = Text.front();
  return caption;
}

}  // namespace qln
