// User types (CREATE TYPE ... FROM, sp_addtype), rules, bound defaults and
// sp_bindrule.
#include <string>
#include <vector>

#include "core/model/bound_default.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/list_lookup.h"
#include "core/model/objs.h"
#include "core/model/rule.h"
#include "core/model/table.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/mssql/mssql_parser.h"
#include "parsers/mssql/mssql_parser_texts.h"
#include "parsers/mssql/mssql_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace tsql_sy;
using enum TDbObject;

// The parts of a name given as text ('dbo.t.[c]'), each without its
// brackets or double quotes; a dot inside them is part of the name.
std::vector<std::string> SplitDottedName(std::string_view aText) {
  // Starts with one part, so the result is never empty and callers may use back() at once; an
  // empty text gives one empty part. The text dbo.t.[c.d] gives dbo, t and c.d.
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    if (c == '[' || c == '"') {
      const char close = c == '[' ? ']' : '"';
      for (++i; i < aText.size(); ++i) {
        if (aText[i] == close) {
          if (i + 1 < aText.size() && aText[i + 1] == close) {
            parts.back() += close;  // a doubled closing character stands for itself
            ++i;
            continue;
          }
          // Ends only the quoted stretch; characters after it up to the next dot still join the
          // same part. Without a closing character the stretch runs to the end of the text.
          break;
        }
        parts.back() += aText[i];
      }
    } else if (c == '.') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  // Blanks around the dots are dropped, so "dbo . t" gives dbo and t.
  for (std::string& part : parts) part = Trim(part);
  return parts;
}

}  // namespace

void TMSSQLParser::ParseCreateType() {
  NextSymbol();
  ReadObjectName(dboDomain);
  // Copied because reading the base type can read another name, as an XML schema collection does,
  // and overwrite IdentObjName.
  const std::string name = IdentObjName;
  if (Sy == kAs || IsIdent("EXTERNAL")) {
    // A table type or a type of an assembly: the model has no such types.
    const bool table = Sy == kAs;
    // The type is named in a warning, and the loop then skips to the end of the statement. It
    // tests for the end of the text too, as the last statement may have no terminator.
    Warn(std::string(tsql_text::kNotHeld) +
             std::string(table ? tsql_text::kTableType : tsql_text::kAssemblyType) +
             JoinSchemaName(IdentUsrName, name) + std::string(tsql_text::kTypeLeftOut),
         st_line_, st_col_);
    while (Sy != kSyTerm && !AtTextEnd()) NextSymbol();
    return;
  }
  auto domain = std::make_unique<TDmnData>(Objs);
  domain->MSSQLType = true;
  domain->SetObjName(name);
  domain->SetSchema(IdentUsrName);
  domain->fData->SetObjName(name);
  CheckNext(kFrom);
  // The base type is read like a column's, so NULL or NOT NULL after it lands in the data field.
  // Passing false keeps constraints from being filed and rules out a computed column.
  ParseDataType(*domain->fData, false, false);
  stDbObj = dboDomain;
  stDbOper = TDbOperation::odbCreate;
  stObjName = domain->ObjName();
  DoLogNextLine(std::string(tsql_text::kLogCreateType) + domain->ObjName());
  AddObj(std::move(domain));
}

void TMSSQLParser::ParseAddType() {
  // EXEC sp_addtype name, 'type' [, 'nullability' [, 'owner']]
  auto domain = std::make_unique<TDmnData>(Objs);
  if (Sy == kSyString || Sy == kSyIdent) {
    // The name may be quoted or bare. It must be taken before NextSymbol replaces the value.
    domain->SetObjName(FoldName(Sy == kSyString ? StrVal : Ident));
    NextSymbol();
  } else {
    Check(kSyIdent);
  }
  domain->SetSchema(FoldName(Traits().DefaultOwner));
  domain->fData->SetObjName(domain->ObjName());
  if (Sy == kSyComma) {
    NextSymbol();
    if (Check(kSyString)) {
      // The type's text is kept without blanks and in upper case: 'varchar (20)' is held as
      // VARCHAR(20).
      domain->SysDataType = AsciiUpper(ReplaceAll(StrVal, " ", ""));
      // The same type read as a column's, so the type is known beside its text.
      TMSSQLParser type_reader(nullptr, traits_);
      // A parser of its own reads the quoted type, so this one's text and position stay untouched.
      // It shares the model but files nothing, since aRegister is false. The first symbol has to
      // be fetched before ParseDataType, which starts from the current one.
      type_reader.Objs = Objs;
      type_reader.SetText(StrVal);
      type_reader.NextSymbol();
      type_reader.ParseDataType(*domain->fData, false, false);
    }
    NextSymbol();
  }
  if (Sy == kSyComma) {
    NextSymbol();
    if (Check(kSyString)) {
      const std::string nullability = AsciiUpper(Trim(StrVal));
      // Any other text leaves the nullability as the type reader set it.
      if (nullability == "NULL") domain->fData->Nullable = true;
      if (nullability == "NOT NULL" || nullability == "NONULL") domain->fData->Nullable = false;
    }
    NextSymbol();
  }
  if (Sy == kSyComma) {
    NextSymbol();
    // An owner in the fourth argument replaces the default owner set above.
    if (Sy == kSyString) domain->SetSchema(FoldName(StrVal));
    NextSymbol();
  }
  stDbObj = dboDomain;
  stDbOper = TDbOperation::odbCreate;
  stObjName = domain->ObjName();
  DoLogNextLine(std::string(tsql_text::kLogAddType) + domain->ObjName());
  AddObj(std::move(domain));
}

void TMSSQLParser::ParseRename(TDbObj* aObj) {
  // The arguments by their places or as @objname, @newname, @objtype; a
  // variable's value is not known here.
  std::string args[3];
  bool known = true;
  for (int place = 0; place < 3; ++place) {
    // A written parameter name overrides the place: in "@newname = 'b', @objname = 'a'" the first
    // value goes to slot 1 and the second to slot 0.
    int slot = place;
    if (Sy == kSyIdent && Ident.starts_with('@')) {
      const std::string word = AsciiLower(Ident);
      NextSymbol();
      if (Sy == kSyEqual) {
        slot = word == "@objname" ? 0 : word == "@newname" ? 1 : word == "@objtype" ? 2 : place;
        NextSymbol();
      } else {
        known = false;  // the argument was a variable
      }
    }
    const bool variable = Sy == kSyIdent && Ident.starts_with('@');
    if (variable || Sy == kSyString || Sy == kSyIdent) {
      // The variable's name still fills its slot, but known prevents it from being used as an
      // object name.
      if (variable) known = false;
      args[slot] = Sy == kSyString ? StrVal : Ident;
      NextSymbol();
    } else if (Sy != kSyComma) {
      Check(kSyString);
      return;
    }
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  if (!known) {
    if (aObj == nullptr)
      Warn(std::string(tsql_text::kNotReadStatement) + "EXEC sp_rename", st_line_, st_col_);
    return;
  }
  std::vector<std::string> object = SplitDottedName(Trim(args[0]));
  for (std::string& part : object) FoldNameInPlace(part);
  // The new name is not split at dots, unlike the old one: 'a.b' is one name with a dot in it.
  std::string new_name = Trim(args[1]);
  FoldNameInPlace(new_name);
  std::string type = AsciiUpper(Trim(args[2]));
  stDbOper = TDbOperation::odbAlter;
  stObjName = object.empty() ? std::string() : object.back();
  // When an object is given, only the operation and the name are reported and the model stays as
  // it is.
  if (aObj != nullptr || Objs == nullptr || object.empty() || new_name.empty()) return;
  // Without a type, table.column names a column (as Sybase writes it) where
  // no table owner.table stands for it.
  if (type.empty() && object.size() >= 2 &&
      Objs->GetTable(JoinSchemaName(object[object.size() - 2], object.back())) == nullptr) {
    // For 't.c' the table is t under the default owner, for 'app.t.c' it is t under app. The type
    // becomes COLUMN only if that table really has the column; otherwise it stays empty and the
    // text is read as owner.table.
    const std::string owner =
        object.size() >= 3 ? object[object.size() - 3] : FoldName(Traits().DefaultOwner);
    if (const auto* t =
            dynamic_cast<const TTblData*>(Objs->GetTable(JoinSchemaName(owner, object[object.size() - 2])));
        t != nullptr && t->FindFld(object.back()) != nullptr)
      type = "COLUMN";
  }
  // table.column and table.index name the table by its last names but one.
  const bool in_table = type == "COLUMN" || type == "INDEX";
  // Counts the parts that name the table. 'app.t.c' as a column leaves 2, so the owner is app and
  // the table t; 't.c' leaves 1 and takes the default owner; 'c' alone leaves 0 and names no
  // table.
  const std::size_t names = object.size() - (in_table ? 1 : 0);
  if (names == 0) return;
  const std::string owner = names >= 2 ? object[names - 2] : FoldName(Traits().DefaultOwner);
  auto* table = dynamic_cast<TTblData*>(Objs->GetTable(JoinSchemaName(owner, object[names - 1])));
  if (type == "COLUMN") {
    if (table != nullptr) RenameColumn(*table, object.back(), new_name);
  } else if (type == "INDEX") {
    if (table == nullptr) return;
    for (TDbObj* part : table_parts_.Indexes.Find(Objs->Idx, LookupKey(table->Schema(), table->ObjName())))
      if (SameTextAscii(part->ObjName(), object.back())) {
        RenameFiled(*part, new_name);  // a name the table's other index holds: the server refuses it
        return;
      }
  } else if ((type.empty() || type == "OBJECT") && table != nullptr) {
    RenameTable(*table, new_name);
  } else if ((type.empty() || type == "OBJECT") && RenameConstraint(owner, object[names - 1], new_name)) {
    // A constraint whose new name is already taken ends here as well, without a warning.
    return;
  } else {
    // A view, routine or type renamed: the model keeps the old name.
    Warn(std::string(tsql_text::kNotReadStatement) + "EXEC sp_rename '" + args[0] + "'", st_line_, st_col_);
  }
}

void TMSSQLParser::ParseBindRule() {
  // EXEC sp_bindrule 'rule', 'object' [, 'futureonly']
  auto read_argument = [this]() -> std::vector<std::string> {
    std::string text;
    if (Sy == kSyString || Sy == kSyIdent) {
      text = Sy == kSyString ? StrVal : Ident;
      NextSymbol();
    } else {
      Check(kSyString);
    }
    std::vector<std::string> parts = SplitDottedName(Trim(text));
    for (std::string& part : parts) FoldNameInPlace(part);
    return parts;
  };
  const std::vector<std::string> rule_parts = read_argument();
  // Only the last part counts, so an owner written before the rule's name plays no role. A missing
  // argument still yields one empty part, which keeps back() valid.
  const std::string rule = rule_parts.back();
  CheckNext(kSyComma);
  // Saved for the log line before read_argument moves past it.
  const std::string object_text = Sy == kSyString ? StrVal : Ident;
  const std::vector<std::string> object = read_argument();
  if (Sy == kSyComma) {
    // The first call passes the comma, the second the argument itself, whose value is not looked
    // at.
    NextSymbol();
    NextSymbol();
  }
  DoLogNextLine(object_text);
  // table.column names a column (owner.table.column one of another owner);
  // a single name a user type.
  const std::string name = object.back();
  const std::string table = object.size() >= 2 ? object[object.size() - 2] : std::string();
  const std::string owner = object.size() >= 3 ? object[object.size() - 3] : FoldName(Traits().DefaultOwner);
  // The target is recorded before the checks below, so it is known even when the rule or the
  // object is not found.
  stObjName = name;
  stDbOper = TDbOperation::odbAlter;
  stDbObj = table.empty() ? dboDomain : dboField;
  if (!table.empty()) stOwnName = table;
  if (Objs == nullptr) return;
  if (Objs->Rul.Find(rule) == nullptr) {
    ErrMsg(std::string(tsql_text::kRuleNotFound) + rule + ".");
    return;
  }
  if (!table.empty()) {
    auto* column = dynamic_cast<TFldData*>(Objs->GetTableField(JoinSchemaName(owner, table), name));
    if (column == nullptr) {
      ErrMsg(std::string(tsql_text::kTableField) + table + "." + name +
             std::string(tsql_text::kNotFoundForRule) + rule + ".");
      return;
    }
    // The binding is made by the rule's name on the column; a user type gets the same on its data
    // field below.
    column->SetRuleName(rule);
    DoLogNextLine(std::string(tsql_text::kLogBindRule) + rule + std::string(tsql_text::kLogBindTo) + table +
                  "." + name);
    return;
  }
  TDbObj* domain = Objs->GetDomain(JoinSchemaName(owner, name));
  if (domain == nullptr || domain->DataTypeField() == nullptr) {
    ErrMsg(std::string(tsql_text::kUserDataType) + name + std::string(tsql_text::kNotFoundForRule) + rule +
           ".");
    return;
  }
  domain->DataTypeField()->SetRuleName(rule);
  DoLogNextLine(std::string(tsql_text::kLogBindRule) + rule + std::string(tsql_text::kLogBindTo) + name);
}

void TMSSQLParser::ParseCreateRule(TRulData* aRule) {
  NextSymbol();
  std::unique_ptr<TRulData> made;
  // With a rule passed in, that object is filled and stays with the caller; otherwise a new one is
  // made and added to the model at the end.
  TRulData* rule = aRule;
  if (rule == nullptr) {
    made = std::make_unique<TRulData>(Objs);
    rule = made.get();
  }
  std::string name;
  bool bracketed = false;
  ReadColumnName(name, bracketed);
  rule->SetObjName(name);
  CheckNext(kAs);
  // The condition is kept as text up to the end of the statement and is not broken down any
  // further.
  rule->RuleExpr = ReadTextToStatementEnd();
  stDbObj = dboRule;
  stDbOper = TDbOperation::odbCreate;
  stObjName = rule->ObjName();
  DoLogNextLine(std::string(tsql_text::kLogRule) + rule->ObjName());
  if (made != nullptr) AddObj(std::move(made));
}

void TMSSQLParser::ParseCreateDefault(TDefData* aDefault) {
  NextSymbol();
  std::unique_ptr<TDefData> made;
  // Works as in ParseCreateRule: a default passed in is filled for the caller, and only one made
  // here is added to the model.
  TDefData* bound_default = aDefault;
  if (bound_default == nullptr) {
    made = std::make_unique<TDefData>(Objs);
    bound_default = made.get();
  }
  std::string name;
  bool bracketed = false;
  ReadColumnName(name, bracketed);
  bound_default->SetObjName(name);
  CheckNext(kAs);
  bound_default->DefExpr = ReadTextToStatementEnd();
  stDbObj = dboDefault;
  stDbOper = TDbOperation::odbCreate;
  stObjName = bound_default->ObjName();
  DoLogNextLine(std::string(tsql_text::kLogDefault) + bound_default->ObjName());
  if (made != nullptr) AddObj(std::move(made));
}

}  // namespace qln
