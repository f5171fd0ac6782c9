// The Oracle parser's statements outside tables: CREATE and its prefix,
// views, triggers, procedures and functions, packages, object types,
// sequences, roles, grants and their revocation, comments, ALTER and DROP.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "core/keywords/quoting.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/grant.h"
#include "core/model/index.h"
#include "core/model/list_lookup.h"
#include "core/model/objs.h"
#include "core/model/package.h"
#include "core/model/procedure.h"
#include "core/model/role.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/oracle/oracle_parser.h"
#include "parsers/oracle/oracle_parser_texts.h"
#include "parsers/oracle/oracle_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace ora_sy;
using enum TDbObject;
using enum TDbOperation;
using enum TStatType;

// CREATE forms the model holds nothing of, read to their end with a warning;
// those of PL/SQL run to their "/" line.
struct TUnheldCreate {
  // Matched with IsWord against the current word, first right after the CREATE prefix and later by
  // ParseAlter after ALTER.
  std::string_view Word;
  bool Block;
};
// Both ParseCreate and ParseAlter walk this table, each after its own checks for the kinds it can
// handle. A kind given a parser of its own needs its check placed before the walk, or its row here
// takes the statement first.
constexpr TUnheldCreate kUnheldCreates[] = {
    {"ANALYTIC", false},    {"ATTRIBUTE", false},  {"AUDIT", false},        {"CONTEXT", false},
    {"CONTROLFILE", false}, {"DATABASE", false},   {"DIMENSION", false},    {"DIRECTORY", false},
    {"DISKGROUP", false},   {"EDITION", false},    {"FLASHBACK", false},    {"HIERARCHY", false},
    {"INDEXTYPE", false},   {"INMEMORY", false},   {"JAVA", true},          {"LIBRARY", true},
    {"LOCKDOWN", false},    {"LOGICAL", false},    {"MATERIALIZED", false}, {"MLE", false},
    {"OPERATOR", false},    {"OUTLINE", false},    {"PFILE", false},        {"PLUGGABLE", false},
    {"PROFILE", false},     {"PROPERTY", false},   {"RESTORE", false},      {"ROLLBACK", false},
    {"SCHEMA", false},      {"SPFILE", false},     {"TABLESPACE", false},   {"TEMPORARY", false},
    {"USER", false},        {"CLUSTER", false},    {"SYNONYM", false},      {"PRIVATE", false},
    {"SHARDED", false},     {"DUPLICATED", false}, {"IMMUTABLE", false},    {"BLOCKCHAIN", false},
    {"DOMAIN", false},      {"JSON", false},       {"PROPERTY", false},     {"MINING", false},
};

// The grantee and privileges of a GRANT or REVOKE text: the words before the
// last TO (FROM), and after it without the option that may end a grant.
struct TGrantParts {
  // Both parts are upper case with single blanks between words, so two texts that differ only in
  // case or line breaks split into equal parts. Who stays empty when the separating word is not
  // found.
  std::string What, Who;
};
// Folds case and turns each run of blanks, tabs and line ends into one space. A run is only
// remembered in blank and written before the next character, so none is left at either end: "
// select\n on t " becomes "SELECT ON T".
std::string OneLineUpper(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // Blanks before the first character are dropped, because nothing has been written yet.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += AsciiUpper(c);
  }
  return out;
}
// Where the last name of the object a grant's text is on stands (after ON,
// outside parentheses and quotes), and that name as the model holds it.
struct TGrantObjectAt {
  // Begin and End bound the last name part as it stands in the text, quotes included and End
  // exclusive. Both stay npos when no object is found, and RenameGrantObject tests Begin for that.
  std::size_t Begin = std::string_view::npos, End = std::string_view::npos;
  std::string Name;
};
bool IsOraNameChar(char c) {
  // Bytes from 0x80 up count as name characters, so a letter of several UTF-8 bytes is not cut
  // apart. The cast is needed because isalnum is undefined for negative values, which a plain char
  // may hold.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' ||
         static_cast<unsigned char>(c) >= 0x80;
}
// Walks the text once, stepping over quoted names and parenthesised lists, until a bare word ON at
// depth 0, then follows the dotted name behind it. In "SELECT ON HR.EMP TO BOB" ON ends at 9, HR
// is tried first, and the result is Begin 13, End 16, Name "EMP".
TGrantObjectAt FindGrantObject(std::string_view text) {
  TGrantObjectAt at;
  int depth = 0;
  // One name part from i: quoted, or plain (folded); false where none stands.
  const auto part = [&text](std::size_t& i, std::string& name) {
    // Quoted text is taken as it stands, without folding, and the index moves past the closing
    // quote. A missing closing quote or an empty name counts as no name.
    if (i < text.size() && text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) return false;
      name = std::string(text.substr(i + 1, close - i - 1));
      i = close + 1;
      return !name.empty();
    }
    // i stays where it is when no name character stands here, and the empty range gives false.
    const std::size_t begin = i;
    while (i < text.size() && IsOraNameChar(text[i])) ++i;
    name = AsciiUpper(text.substr(begin, i - begin));
    return i > begin;
  };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    // A quoted name is jumped whole, so a column or privilege text called "ON" in quotes is not
    // taken for the keyword.
    if (c == '"') {
      const std::size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) return at;
      i = close + 1;
      continue;
    }
    // The depth keeps a word inside a column list, as in UPDATE (A, B) ON T, from being looked at
    // as the keyword.
    if (c == '(' || c == ')') {
      depth += c == '(' ? 1 : -1;
      ++i;
      continue;
    }
    if (!IsOraNameChar(c)) {
      ++i;
      continue;
    }
    std::string word;
    // The current character is a name character, so part moves i forward by at least one and the
    // outer loop cannot stand still.
    part(i, word);
    if (depth != 0 || word != "ON") continue;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // [owner.]name: the last part is the object's.
    for (;;) {
      const std::size_t begin = i;
      std::string name;
      // With no name after ON the result is still unset. With none after a dot, the part before
      // the dot, already stored in the last round, is returned.
      if (!part(i, name)) return at;
      // Each round overwrites the one before, so the owner is replaced by the name after the dot
      // and only the last part is left.
      at = {begin, i, name};
      if (i >= text.size() || text[i] != '.') return at;
      ++i;
    }
  }
  return at;
}

// Cuts the folded text at the last separating word. "select on t to bob with grant option" with
// "TO" gives What "SELECT ON T" and Who "BOB"; the REVOKE text "select on t from bob" with "FROM"
// gives the same pair, which is what lets ParseRevoke find the grant.
TGrantParts SplitGrant(std::string_view text, std::string_view to_word) {
  const std::string t = OneLineUpper(text);
  // One space on each side is enough to find a whole word, since OneLineUpper has already reduced
  // line breaks and tabs to single spaces.
  const std::string sep = " " + std::string(to_word) + " ";
  // The search runs from the end, so an earlier occurrence of the word among the privileges or the
  // object does not split the text.
  const std::size_t at = t.rfind(sep);
  // Without the separator the whole text goes to What and Who is empty, which ParseRevoke takes as
  // nothing to remove.
  if (at == std::string::npos) return {t, {}};
  std::string who = t.substr(at + sep.size());
  for (std::string_view option :
       {" WITH GRANT OPTION", " WITH ADMIN OPTION", " WITH HIERARCHY OPTION", " WITH DELEGATE OPTION"})
    if (who.size() > option.size() && who.ends_with(option)) who.resize(who.size() - option.size());
  return {t.substr(0, at), who};
}

}  // namespace

// ---- CREATE

void TOracleParser::ReadCreatePrefix(bool& aOrReplace, bool& aForce) {
  aOrReplace = false;
  aForce = false;
  if (Sy == kOr) {
    NextSymbol();
    MustBe("REPLACE");
    NextSymbol();
    aOrReplace = true;
  }
  // What the server writes after it: [NO]FORCE, [NON]EDITIONABLE, EDITIONING.
  for (;;) {
    if (IsWord("FORCE")) {
      aForce = true;
    } else if (!IsWord("NOFORCE") && !IsWord("EDITIONABLE") && !IsWord("NONEDITIONABLE") &&
               !IsWord("EDITIONING")) {
      break;
    }
    NextSymbol();
  }
  // Kept in the parser as well, because the methods that add the object later ask it whether one
  // already held must go first. Each CREATE sets it anew, so it does not carry over from the
  // statement before.
  or_replace_ = aOrReplace;
}

// Chooses the method for the kind in two steps: kinds that the scanner knows as symbols are told
// apart in the switch, and kinds that arrive as plain identifiers are compared by word below it.
// What neither step knows is reported and skipped to the end of the statement.
void TOracleParser::ParseCreate() {
  stDbOper = odbCreate;
  // The line of CREATE itself, taken before the scanner moves on, so that a warning points at the
  // start of the statement.
  const int line = Line;
  NextSymbol();
  bool or_replace = false, force = false;
  ReadCreatePrefix(or_replace, force);
  bool temporary = false;
  if (IsWord("GLOBAL")) {
    NextSymbol();
    MustBe("TEMPORARY");
    NextSymbol();
    // Only CREATE TABLE is given this flag; for the other kinds it has no effect.
    temporary = true;
  }
  switch (Sy) {
    case kTable: ParseCreateTable(nullptr, temporary); return;
    case kView: ParseCreateView(force, nullptr); return;
    case kTrigger: ParseCreateTrigger(nullptr); return;
    case kIndex: ParseCreateIndex(false, false); return;
    case kUnique:
      NextSymbol();
      if (Sy == kIndex) {
        ParseCreateIndex(true, false);
      } else {
        ErrMsg(ora_text::kUnknownCreate);
        SkipStatement();
      }
      return;
    case kPublic: {
      NextSymbol();
      const std::string what = "PUBLIC " + Word();
      if (Sy == kSynonym || IsWord("DATABASE")) {
        SkipUnheld(what, line, false);
      } else {
        ErrMsg(ora_text::kUnknownCreatePublic);
        SkipStatement();
      }
      return;
    }
    case kSynonym:
    case kCluster:
    case kUser: {
      const std::string what = Word();
      NextSymbol();
      SkipUnheld(what + " " + Word(), line, false);
      return;
    }
    // Not an error: the kinds compared by word below come as identifiers.
    case kSyIdent: break;
    default:
      ErrMsg(ora_text::kUnknownCreate);
      SkipStatement();
      return;
  }
  // BITMAP is a plain identifier to the scanner, unlike UNIQUE, and is therefore handled here
  // rather than in the switch. The second argument of ParseCreateIndex marks it.
  if (IsWord("BITMAP")) {
    NextSymbol();
    if (Check(kIndex)) ParseCreateIndex(false, true);
    return;
  }
  if (IsWord("TYPE")) return ParseCreateType(nullptr);
  if (IsWord("SEQUENCE")) return ParseSequence(false);
  if (IsWord("ROLE")) return ParseCreateRole();
  if (IsWord("PROCEDURE")) return ParseCreateProcedure(nullptr, false);
  if (IsWord("FUNCTION")) return ParseCreateProcedure(nullptr, true);
  if (IsWord("PACKAGE")) return ParsePackage(nullptr);
  for (const TUnheldCreate& unheld : kUnheldCreates) {
    if (!IsWord(unheld.Word)) continue;
    // The kind's words and the object's name, for the warning.
    std::string what = Word();
    NextSymbol();
    // Collects words up to and including the first identifier that is not one of the listed kind
    // words. For ROLLBACK SEGMENT RS1, SEGMENT is added and the loop goes on, then RS1 is added
    // and ends it. The limit of 60 characters stops the collecting when no such name comes.
    while (AtName() && what.size() < 60) {
      const bool name = Sy == kSyIdent && !IsWord("VIEW") && !IsWord("LOG") && !IsWord("LINK") &&
                        !IsWord("SOURCE") && !IsWord("CLASS") && !IsWord("RESOURCE") && !IsWord("SEGMENT");
      what += " " + Word();
      NextSymbol();
      if (name) break;
    }
    SkipUnheld(what, line, unheld.Block);
    return;
  }
  ErrMsg(ora_text::kUnknownCreateWord);
  SkipStatement();
}

// Takes an object of the same key out of the model before its replacement is added. It goes
// through RemoveObject without cascade, so replacing a view also removes the parts filed under its
// name, while foreign keys of other tables that refer to it stay.
void TOracleParser::ReplaceHeld(TObjList& aList, std::string_view aKey) {
  if (TDbObj* held = aList.Find(aKey)) RemoveObject(held, false);
}

// ---- Views

void TOracleParser::ParseCreateView(bool aForce, TViwData* aView) {
  Check(kView);
  NextSymbol();
  std::unique_ptr<TViwData> owned;
  TViwData* view = aView;
  // Word speaks of the current symbol, so the name has to be copied before the scanner moves on.
  const std::string name = Word();
  if (view == nullptr) {
    owned = std::make_unique<TViwData>(Objs);
    view = owned.get();
    view->SetObjName(name);
  }
  view->Force = aForce;
  Report(stStatement, view->ObjName(), dboView, odbCreate);
  NextSymbol();
  if (Sy == kOf) {
    NextSymbol();
    view->OfType = Word();
    NextSymbol();
  }
  if (Sy == kWith) {
    NextSymbol();
    MustBe("OBJECT");
    NextSymbol();
    // WITH OBJECT IDENTIFIER is only stepped over, while another word in its place, such as OID,
    // is kept in ObjIdent. The column list in parentheses after it may be absent, and ObjIdentFlds
    // then comes from an empty list.
    if (Sy == kIdentifier) {
      NextSymbol();
    } else if (Sy == kSyIdent) {
      view->ObjIdent = Ident;  // OID
      NextSymbol();
    }
    TKeyColumns columns;
    if (Sy == kSyLParen) ParseColumnNames(&columns);
    view->ObjIdentFlds = columns.Names();
  }
  if (IsWord("UNDER")) {
    // A subview of an object view: the model writes the view without it.
    WrnMsg(std::string(ora_text::kNotHeldClause) + "UNDER" + std::string(ora_text::kAtLine) +
           std::to_string(Line) + std::string(ora_text::kAtLineEnd));
    // Two steps: past UNDER and past the name of the parent view.
    NextSymbol();
    NextSymbol();
  }
  if (Sy == kSyLParen) {
    TKeyColumns columns;
    ParseColumnNames(&columns);
    // A view's column list gives names only, so the fields are made without a type.
    for (const TKeyColumn& c : columns) {
      auto fld = std::make_unique<TFldData>(Objs);
      fld->SetObjName(c.Name);
      view->AddFld(std::move(fld));
    }
  }
  // Without AS there is no query to keep, and a newly made view is dropped here with its owner.
  if (!Check(kAs)) return;
  view->Body = Trim(ReadTextUntil(true));
  NextSymbol();
  DoLogNextLine(std::string(ora_text::kLogView) + view->ObjName());
  // A view the caller passed in already has its place, and without a model there is nowhere to add
  // a new one.
  if (owned == nullptr || Objs == nullptr) return;
  // The old view has to go first, before the new one with the same key is added.
  if (or_replace_) ReplaceHeld(Objs->Viw, owned->ObjKeyDef());
  AddObj(std::move(owned));
}

// ---- Triggers

void TOracleParser::ParseCreateTrigger(TTrgData* aTrigger) {
  Check(kTrigger);
  const int line = Line;
  NextSymbol();
  ReadObjectName();
  std::unique_ptr<TTrgData> owned;
  TTrgData* trigger = aTrigger;
  if (trigger == nullptr) {
    owned = std::make_unique<TTrgData>(Objs);
    trigger = owned.get();
    trigger->SetObjName(IdentObjName);
  }
  const std::string name = trigger->ObjName();
  Report(stTrigger, name, dboTrigger, odbCreate);
  if (IsWord("BEFORE")) {
    trigger->BefAft = TBefAftType::baBefore;
  } else if (IsWord("AFTER")) {
    trigger->BefAft = TBefAftType::baAfter;
  } else if (IsWord("INSTEAD")) {
    trigger->BefAft = TBefAftType::baInsteadOf;
    // INSTEAD must be followed by OF; the step below then leaves OF behind, as it leaves BEFORE or
    // AFTER behind in the other cases.
    NextCheck(kOf);
  } else {
    ErrMsg(ora_text::kMustBeTiming);
    return;
  }
  NextSymbol();
  // DML events; the events of the schema or the database (DDL, LOGON, ...)
  // make a trigger the model has no place for.
  bool schema_event = false;
  // Each round reads one event, and OR leads to the next. INSERT OR UPDATE OF A, B ends with two
  // events in InsUpdDel and the two columns in Flds.
  for (;;) {
    if (Sy == kInsert) {
      trigger->InsUpdDel.Include(TInsUpdDelType::iudInsert);
      NextSymbol();
    } else if (Sy == kDelete) {
      trigger->InsUpdDel.Include(TInsUpdDelType::iudDelete);
      NextSymbol();
    } else if (Sy == kUpdate) {
      trigger->InsUpdDel.Include(TInsUpdDelType::iudUpdate);
      NextSymbol();
      if (Sy == kOf) {
        // ReadName leaves the scanner behind the name, so a comma there means another column
        // follows.
        do {
          NextSymbol();
          trigger->Flds.push_back(ReadName());
        } while (Sy == kSyComma);
      }
    } else if (AtName() && Sy != kOn) {
      schema_event = true;
      NextSymbol();
    } else {
      break;
    }
    if (Sy != kOr) break;
    NextSymbol();
  }
  if (!Check(kOn)) return;
  NextSymbol();
  // Even with DML events alone, the target can show that this is no table trigger: SCHEMA,
  // DATABASE or PLUGGABLE, or an owner before the word as in HR.SCHEMA.
  if (schema_event || IsWord("SCHEMA") || IsWord("DATABASE") || IsWord("PLUGGABLE") ||
      (Sy == kSyIdent && Ident.ends_with(".SCHEMA"))) {
    SkipUnheld(std::string(ora_text::kSchemaTrigger) + name, line, true);
    return;
  }
  if (IsWord("NESTED")) {
    // INSTEAD OF ... ON NESTED TABLE column OF view: kept as a trigger of the view.
    WrnMsg(std::string(ora_text::kNotHeldClause) + "NESTED TABLE" + std::string(ora_text::kAtLine) +
           std::to_string(Line) + std::string(ora_text::kAtLineEnd));
    NextSymbol();
    Check(kTable);
    // These two steps pass TABLE and the column of the nested table, whose name is not kept; the
    // view's name after OF is then read as for an ordinary trigger.
    NextSymbol();
    NextSymbol();
    Check(kOf);
    NextSymbol();
  }
  ReadObjectName();
  // A new trigger takes its table from the text. One given by the caller keeps the table it
  // already has and takes the text's only when it has none.
  if (aTrigger == nullptr || trigger->OwnName().empty()) {
    // A trigger whose stored text is read may be filed already: the drop's
    // lookup holds it under the table it had.
    if (aTrigger != nullptr) table_parts_.Triggers.Clear();
    trigger->SetOwnName(IdentObjName);
  }
  if (IsWord("REFERENCING")) {
    NextSymbol();
    // The aliases may come in any order and AS is optional. REFERENCING NEW AS N OLD O sets RefNew
    // and then RefOld, and the first word that is none of the three ends the loop.
    for (;;) {
      std::string* target = nullptr;
      if (IsWord("NEW"))
        target = &trigger->RefNew;
      else if (IsWord("OLD"))
        target = &trigger->RefOld;
      else if (IsWord("PARENT"))
        target = &trigger->RefParent;
      if (target == nullptr) break;
      NextSymbol();
      SkipSy(kAs);
      *target = ReadName();
    }
  }
  if (Sy == kFor) {
    NextSymbol();
    MustBe("EACH");
    NextSymbol();
    if (IsWord("STATEMENT")) {
      trigger->ForEachStatement = true;
    } else if (Check(kRow)) {
      trigger->ForEachRow = true;
    }
    NextSymbol();
  }
  // FOLLOWS, PRECEDES, ENABLE and DISABLE stand before WHEN.
  for (;;) {
    if (IsWord("ENABLE")) {
      trigger->Active = true;
      NextSymbol();
    } else if (IsWord("DISABLE")) {
      trigger->Active = false;
      NextSymbol();
    } else if (IsWord("FOLLOWS") || IsWord("PRECEDES")) {
      NextSymbol();
      // The names of the other triggers are stepped over and not kept. Without a comma the next
      // word belongs to the clause that follows, so the inner loop must stop there.
      while (AtName()) {
        NextSymbol();
        if (!SkipSy(kSyComma)) break;
      }
    } else {
      break;
    }
  }
  if (IsWord("WHEN")) {
    ReadExpression(trigger->WhenExpr);
    NextSymbol();
  }
  // The current symbol is already the first of the body, so its start is noted before the rest is
  // read; the text is later cut from here and includes that symbol.
  const int body = SyBegPos;
  ReadTextUntil(false);
  NextSymbol();
  trigger->Body = GetTextFrom(body);
  DoLogNextLine(std::string(ora_text::kLogTrigger) + name);
  if (owned == nullptr || Objs == nullptr) return;
  if (or_replace_) ReplaceHeld(Objs->Trg, owned->ObjKeyDef());
  AddObj(std::move(owned));
}

// ---- Procedures and functions

void TOracleParser::ParseCreateProcedure(TPrcData* aProc, bool aFunction) {
  NextSymbol();
  std::unique_ptr<TPrcData> owned;
  TPrcData* proc = aProc;
  if (!AtName()) Check(kSyIdent);
  if (proc == nullptr) {
    owned = std::make_unique<TPrcData>(Objs);
    proc = owned.get();
    // Must come before the text is read, since Word gives the symbol the scanner stands on and
    // that is the name only until then.
    proc->SetObjName(Word());
  }
  proc->Func = aFunction;
  Report(stProcedure, proc->ObjName(), dboProcedure, odbCreate);
  // The text after the name: parameters, result, IS or AS and the block.
  proc->Body = Trim(ReadTextUntil(false));
  NextSymbol();
  DoLogNextLine(std::string(aFunction ? ora_text::kLogFunction : ora_text::kLogProcedure) + proc->ObjName());
  if (owned == nullptr || Objs == nullptr) return;
  if (or_replace_) ReplaceHeld(Objs->Prc, owned->ObjKeyDef());
  AddObj(std::move(owned));
}

// ---- Packages

void TOracleParser::ParsePackage(TPkgData* aPackage) {
  NextSymbol();
  const bool body = SkipWord("BODY");
  if (!AtName()) Check(kSyIdent);
  const std::string name = Word();
  std::unique_ptr<TPkgData> owned;
  TPkgData* package = aPackage;
  // A package already in the model is filled in place. Only when none is found is a new one made,
  // and only that one is added at the end.
  if (package == nullptr && Objs != nullptr) package = dynamic_cast<TPkgData*>(Objs->GetPackage(name));
  if (package == nullptr) {
    owned = std::make_unique<TPkgData>(Objs);
    package = owned.get();
    package->SetObjName(name);
  }
  Report(stStatement, package->ObjName(), dboPackage, odbCreate);
  // A package header and its body in one script fill one package.
  std::string text = Trim(ReadTextUntil(false));
  if (body) {
    package->Body = std::move(text);
  } else {
    package->HeaderBody = std::move(text);
  }
  NextSymbol();
  DoLogNextLine(std::string(ora_text::kLogPackage) + package->ObjName());
  if (owned != nullptr) AddObj(std::move(owned));
}

// ---- Object types

void TOracleParser::ParseCreateType(TDmnData* aType) {
  using enum TOracleDataType;
  MustBe("TYPE");
  const int line = Line;
  NextSymbol();
  if (IsWord("BODY")) {
    NextSymbol();
    // The body of a type is PL/SQL and has no place in the model, so it is read as a block with a
    // warning.
    SkipUnheld("TYPE BODY " + Word(), line, true);
    return;
  }
  if (!AtName()) Check(kSyIdent);
  const std::string name = Word();
  std::unique_ptr<TDmnData> owned;
  TDmnData* type = aType;
  if (type == nullptr) {
    if (Objs != nullptr && Objs->GetDomain(name) != nullptr && !or_replace_)
      DoErrorMessage(std::string(ora_text::kTypeDeclaredBegin) + name +
                     std::string(ora_text::kTypeDeclaredEnd));
    owned = std::make_unique<TDmnData>(Objs);
    type = owned.get();
    type->SetObjName(name);
  }
  Report(stStatement, type->ObjName(), dboDomain, odbCreate);
  NextSymbol();
  for (;;) {
    if (IsWord("TIMESTAMP") || IsWord("OID")) {
      // Noted before the scanner moves to the string, because the word that tells the two targets
      // apart is gone by then.
      const bool oid = IsWord("OID");
      NextCheck(kSyString);
      (oid ? type->OID : type->TimeStamp) = StrVal;
      NextSymbol();
    } else if (IsWord("FORCE")) {
      NextSymbol();
    } else if (IsWord("AUTHID") || IsWord("SHARING")) {
      // The equal sign is optional here, so AUTHID DEFINER and SHARING = NONE are both read; the
      // value is stepped over.
      NextSymbol();
      SkipSy(kSyEqual);
      NextSymbol();
    } else {
      break;
    }
  }
  // A type with nothing after its name is kept with its name alone, and does not run into the
  // error for a missing AS, IS or UNDER.
  if (AtStatementEnd()) {
    // An incomplete type, to be completed by a later CREATE OR REPLACE.
  } else if (IsWord("UNDER")) {
    NextSymbol();
    if (Sy != kSyIdent) ErrMsg(ora_text::kMustBeIdentPoint);
    type->UnderType = Word();
    NextSymbol();
    ParseTypeAttributes(*type);
    ParseTypeDirectives(type->TypeDirective);
  } else if (Sy == kAs || Sy == kIs) {
    // Remembered for the TABLE form below, where IS and AS give different kinds, odIsTable and
    // odAsTable.
    const bool is = Sy == kIs;
    NextSymbol();
    if (IsWord("OBJECT")) {
      type->OracleType = odObject;
      NextSymbol();
      ParseTypeAttributes(*type);
      ParseTypeDirectives(type->TypeDirective);
    } else if (IsWord("VARRAY") || IsWord("VARYING")) {
      type->OracleType = odVArray;
      // VARYING ARRAY is the long spelling of VARRAY; after this both stand on the last word
      // before the parenthesis.
      if (IsWord("VARYING")) {
        NextSymbol();
        MustBe("ARRAY");
      }
      NextCheck(kSyLParen);
      NextCheck(kSyInteger);
      // IntVal belongs to the symbol just checked, so it is taken before the closing parenthesis
      // is read. VARRAY(10) OF NUMBER stores 10 here and the element type NUMBER in fData.
      type->OracleVArray = IntVal;
      NextCheck(kSyRParen);
      NextCheck(kOf);
      NextSymbol();
      ParseColumnAttributes(*type->fData, nullptr, false);
    } else if (Sy == kTable) {
      type->OracleType = is ? odIsTable : odAsTable;
      NextCheck(kOf);
      NextSymbol();
      ParseColumnAttributes(*type->fData, nullptr, false);
    } else {
      ErrMsg(ora_text::kUnknownType);
      return;
    }
  } else {
    ErrMsg(ora_text::kMustBeAsIsUnder);
    return;
  }
  DoLogNextLine(std::string(ora_text::kLogType) + type->ObjName());
  if (owned == nullptr || Objs == nullptr) return;
  if (or_replace_) ReplaceHeld(Objs->Dmn, owned->ObjKeyDef());
  AddObj(std::move(owned));
}

// Reads the parenthesised list that attributes and members share. The first word of an item
// decides: one that can open a member goes to ParseTypeMember, and anything else is read like a
// table column. The list ends at the first item without a comma behind it.
void TOracleParser::ParseTypeAttributes(TDmnData& aType) {
  if (!Check(kSyLParen)) return;
  NextSymbol();
  for (;;) {
    if (Sy == kNot || Sy == kOrder || IsWord("MEMBER") || IsWord("FINAL") || IsWord("OVERRIDING") ||
        IsWord("INSTANTIABLE") || IsWord("STATIC") || IsWord("CONSTRUCTOR") || IsWord("MAP")) {
      ParseTypeMember(aType);
    } else if (ParseColumn(nullptr, &aType, nullptr, false) == nullptr) {
      break;
    }
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  CheckNext(kSyRParen);
}

// Reads one method of an object type: directives, kind, name, parameters and, for a function, its
// result. TypeName ties the member to its type by name, so the type's name must be set before its
// members are read.
void TOracleParser::ParseTypeMember(TDmnData& aType) {
  auto member = std::make_unique<TMemberPrcData>(Objs);
  member->TypeName = aType.ObjName();
  ParseTypeDirectives(member->ProcDirective);
  // MAP and ORDER members, static routines and constructors are written as members.
  if (IsWord("MAP") || Sy == kOrder) NextSymbol();
  if (IsWord("MEMBER") || IsWord("STATIC") || IsWord("CONSTRUCTOR")) {
    NextSymbol();
  } else {
    MustBe("MEMBER");
  }
  if (IsWord("FUNCTION")) {
    member->Func = true;
  } else if (!IsWord("PROCEDURE")) {
    ErrMsg(ora_text::kMustBeProcFunc);
  }
  NextSymbol();
  member->SetObjName(ReadName());
  // The parameters are kept as text and not taken apart; a member without parentheses leaves
  // ParamText empty.
  if (Sy == kSyLParen) member->ParamText = ReadParenSymbols();
  if (member->Func) {
    MustBe("RETURN");
    NextSymbol();
    auto ret = std::make_unique<TFldData>(Objs);
    if (IsWord("SELF")) {
      // RETURN SELF AS RESULT of a constructor.
      ret->SetObjName("");
      // The phrase stands where a type name would, so the result is marked as being of a named
      // type and needs no special case of its own.
      ret->DomainName = "SELF AS RESULT";
      ret->FieldType = TDBFieldType::iftDomain;
      NextSymbol();
      SkipSy(kAs);
      NextSymbol();
    } else {
      ParseColumnAttributes(*ret, nullptr, false);
    }
    member->AddReturn(std::move(ret));
  }
  aType.MemberPrcs.push_back(std::move(member));
}

// Collects any run of directives, in any order, and stops without consuming the first word that is
// not one, so the caller goes on from there. The positive and the NOT form have flags of their
// own, so a directive that was not written differs from one written in its default form.
void TOracleParser::ParseTypeDirectives(TTypeDirective& aDirective) {
  for (;;) {
    if (Sy == kNot) {
      NextSymbol();
      if (IsWord("INSTANTIABLE")) {
        aDirective.NotInstantiable = true;
      } else if (IsWord("FINAL")) {
        aDirective.NotFinal = true;
      } else {
        ErrMsg(ora_text::kUnknownMember);
      }
    } else if (IsWord("FINAL")) {
      aDirective.Final = true;
    } else if (IsWord("INSTANTIABLE")) {
      aDirective.Instantiable = true;
    } else if (IsWord("OVERRIDING")) {
      aDirective.Overriding = true;
    } else {
      return;
    }
    NextSymbol();
  }
}

// Handles only the adding of attributes to a type the model already has; an unknown type is an
// error. COMPILE is passed over quietly, and other changes give a warning.
void TOracleParser::ParseAlterType() {
  MustBe("TYPE");
  const int line = Line;
  NextSymbol();
  const std::string name = ReadName();
  auto* type = Objs != nullptr ? dynamic_cast<TDmnData*>(Objs->GetDomain(name)) : nullptr;
  if (type == nullptr) {
    ErrMsg(std::string(ora_text::kAlteredTypeBegin) + name + std::string(ora_text::kAlteredTypeEnd));
    SkipStatement();
    return;
  }
  if (Sy != kAdd) {
    // COMPILE changes nothing; other changes are not read.
    if (!IsWord("COMPILE")) SkipUnheld("ALTER TYPE " + name, line, false);
    SkipStatement();
    return;
  }
  NextSymbol();
  MustBe("ATTRIBUTE");
  NextSymbol();
  // The parentheses are optional around the attributes, and the closing one is asked for only if
  // there was an opening one.
  const bool list = SkipSy(kSyLParen);
  for (;;) {
    if (ParseColumn(nullptr, nullptr, &type->Attribute, false) == nullptr) break;
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  if (list) CheckNext(kSyRParen);
  // ParseColumn was given the bare list and no type, so the owner is set here. Going over all
  // attributes reaches the new ones wherever they stand; those from before get the same owner
  // again.
  for (const auto& attr : type->Attribute) attr->OwnObj = type;
  if (IsWord("CASCADE")) {
    type->AttrCascade = true;
    NextSymbol();
  }
}

// ---- Sequences

void TOracleParser::ParseSequence(bool aAlter) {
  MustBe("SEQUENCE");
  NextSymbol();
  const std::string name = Word();
  Report(stStatement, name, dboGenerator, aAlter ? odbAlter : odbCreate);
  std::unique_ptr<TGnrData> owned;
  TGnrData* seq = nullptr;
  if (aAlter) {
    seq = Objs != nullptr ? dynamic_cast<TGnrData*>(Objs->GetGenerator(name)) : nullptr;
    // Altering a sequence the model lacks is skipped without a message.
    if (seq == nullptr) {
      SkipStatement();
      return;
    }
  } else {
    owned = std::make_unique<TGnrData>(Objs);
    seq = owned.get();
    seq->SetObjName(name);
    // The server's step unless one is given, as the catalogue reports it.
    seq->IncrementBy = "1";
  }
  NextSymbol();
  ReadSequenceOptions(*seq, false);
  DoLogNextLine(std::string(ora_text::kLogSequence) + name);
  if (owned != nullptr) AddObj(std::move(owned));
}

// Tells whether a limit is the server's way of writing that there is none: after an optional sign,
// at least 27 digits and all of them 9. So 27 nines with or without a minus give true, while
// "9999", 26 nines and an empty text give false.
bool OracleNoLimitValue(std::string_view aValue) {
  // 27 nines on servers before 12c, 28 since.
  std::string_view digits = aValue;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  return digits.size() >= 27 && digits.find_first_not_of('9') == std::string_view::npos;
}

// Reads options in any order until a symbol that is not one, and leaves the scanner on it. Every
// branch that does not return moves the scanner, so the loop ends. Numbers stay text, because
// limits of 28 digits do not fit a 64-bit integer.
void TOracleParser::ReadSequenceOptions(TGnrData& aSeq, bool aIdentity) {
  // Steps from the option's word to its value and then past it, so a branch that calls this must
  // not move the scanner again.
  auto number = [this]() {
    NextSymbol();
    std::string value = ReadSignedInteger(*this);
    NextSymbol();
    return value;
  };
  for (;;) {
    if (IsWord("CACHE")) {
      aSeq.SetCache(number());
    } else if (IsWord("MINVALUE")) {
      const std::string value = number();
      // A descending sequence's lowest value as the server writes it: none given.
      if (OracleNoLimitValue(value)) {
        aSeq.NoMinValue = true;
        aSeq.MinValue.clear();
      } else {
        aSeq.MinValue = value;
        aSeq.NoMinValue = false;
      }
    } else if (IsWord("MAXVALUE")) {
      const std::string value = number();
      // The flag is worked out first because the next line depends on it: without a limit the
      // stored value is empty, otherwise it is the number as written.
      aSeq.NoMaxValue = OracleNoLimitValue(value);
      aSeq.SetMaxValue(aSeq.NoMaxValue ? std::string() : value);
    } else if (Sy == kIncrement) {
      NextCheck(kBy);
      aSeq.IncrementBy = number();
    } else if (Sy == kStart) {
      NextCheck(kWith);
      NextSymbol();
      if (IsWord("LIMIT")) {
        // START WITH LIMIT VALUE of an identity: the table's highest value.
        NextSymbol();
        // The second step passes VALUE. StartWith is left as it was, since the text names no
        // number.
        NextSymbol();
      } else {
        aSeq.StartWith = ReadSignedInteger(*this);
        NextSymbol();
      }
    } else if (IsWord("NOMAXVALUE")) {
      aSeq.NoMaxValue = true;
      aSeq.SetMaxValue("");
      NextSymbol();
    } else if (IsWord("NOMINVALUE")) {
      aSeq.NoMinValue = true;
      aSeq.MinValue.clear();
      NextSymbol();
    } else if (IsWord("NOCACHE")) {
      aSeq.SetNoCache(true);
      NextSymbol();
    } else if (Sy == kOrder || IsWord("NOORDER")) {
      // Taken before the scanner moves on, as the symbol itself tells ORDER from NOORDER.
      aSeq.Order = Sy == kOrder;
      NextSymbol();
    } else if (IsWord("CYCLE") || IsWord("NOCYCLE")) {
      aSeq.Cycle = IsWord("CYCLE");
      NextSymbol();
    } else if (IsWord("KEEP") || IsWord("NOKEEP") || IsWord("NOSCALE") || IsWord("NOSHARD") ||
               Sy == kSession || IsWord("GLOBAL") || IsWord("RESTART")) {
      // The model has no field for these words, so they are read over and leave no trace.
      NextSymbol();
    } else if (IsWord("SCALE") || IsWord("SHARD")) {
      NextSymbol();
      if (IsWord("EXTEND") || IsWord("NOEXTEND")) NextSymbol();
    } else if (Sy == kSyIdent && !aIdentity) {
      ErrMsg(ora_text::kUnknownSequence);
      NextSymbol();
    } else {
      return;
    }
  }
}

// ---- Roles, grants, comments

void TOracleParser::ParseCreateRole() {
  NextSymbol();
  const std::string name = ReadName();
  auto role = std::make_unique<TRolData>(Objs);
  role->SetObjName(name);
  Report(stStatement, name, dboRole, odbCreate);
  // IDENTIFIED BY / NOT IDENTIFIED: a password the model never compares.
  SkipStatement();
  DoLogNextLine(std::string(ora_text::kLogRole) + name);
  AddObj(std::move(role));
}

// A grant is held as its text alone. Its object, privileges and grantee are worked out from Body
// whenever they are needed, by the key methods below, so Body is the one place to change them.
void TOracleParser::ParseGrant() {
  auto grant = std::make_unique<TGntData>(Objs);
  grant->Body = Trim(ReadTextUntil(true));
  NextSymbol();
  Report(stStatement, {}, dboGrant, odbCreate);
  DoLogNextLine(std::string(ora_text::kLogGrant) + grant->Def());
  AddObj(std::move(grant));
}

// Splits the text at FROM and removes the grants whose own text, split at TO, gives the same two
// parts. Both must match in full, so revoking SELECT ON T does not touch a grant of SELECT, INSERT
// ON T.
void TOracleParser::ParseRevoke() {
  // The grant of the same privileges to the same grantee goes.
  const TGrantParts revoked = SplitGrant(ReadTextUntil(true), "FROM");
  NextSymbol();
  Report(stStatement, {}, dboGrant, odbDrop);
  if (Objs == nullptr || revoked.Who.empty()) return;
  // Splitting the text of every grant of the model for each REVOKE made a
  // script with a REVOKE a table read in a time that grew with the square of
  // its tables: the grants are filed by their parts as they come.
  std::vector<TDbObj*> gone;
  for (TDbObj* obj : grants_by_text_.Find(Objs->Gnt, LookupKey(revoked.What, revoked.Who))) {
    // The parts again: a text may hold the NUL that joins them in the key.
    const TGrantParts given = SplitGrant(static_cast<const TGntData*>(obj)->Body, "TO");
    if (given.What == revoked.What && given.Who == revoked.Who) gone.push_back(obj);
  }
  RemoveObjects(gone);
}

// The key under which a grant is filed for ParseRevoke. It has to be built from the same split and
// in the same order as the key looked up there, or a REVOKE finds nothing. An object that is no
// grant, or has no text, gives an empty key.
std::string TOracleParser::GrantTextKey(const TDbObj& aGrant) {
  const auto* grant = dynamic_cast<const TGntData*>(&aGrant);
  if (grant == nullptr || grant->Body.empty()) return {};
  const TGrantParts parts = SplitGrant(grant->Body, "TO");
  return LookupKey(parts.What, parts.Who);
}

// Files a grant under the object it is on. The key is empty for a grant that names no object, such
// as the grant of a role.
std::string TOracleParser::GrantObjectKey(const TDbObj& aGrant) {
  const auto* grant = dynamic_cast<const TGntData*>(&aGrant);
  return grant != nullptr ? GrantObject(grant->Body) : std::string();
}

std::string TOracleParser::GrantObject(std::string_view aText) {
  return FindGrantObject(aText).Name;
}

// Replaces only the last part of the object's name and leaves the rest of the text as written.
// With "SELECT ON HR.EMP TO BOB" the pieces kept are "SELECT ON HR." and " TO BOB", with the new
// name between them. A text without an object comes back unchanged.
std::string TOracleParser::RenameGrantObject(std::string_view aText, std::string_view aNew) {
  const TGrantObjectAt at = FindGrantObject(aText);
  if (at.Begin == std::string_view::npos) return std::string(aText);
  return std::string(aText.substr(0, at.Begin)) + OracleQuoteIdent(aNew) + std::string(aText.substr(at.End));
}

// First finds the object the comment is on, then reads IS and the string in one place for all
// kinds. An object the model lacks leaves target null, and the statement is still read to its end.
void TOracleParser::ParseComment() {
  stType = stDescription;
  const int line = Line;
  NextCheck(kOn);
  NextSymbol();
  TDbObj* target = nullptr;
  // The statement uses the same words for tables and views, so a name is looked up among the
  // tables first and then among the views.
  auto table_or_view = [this](std::string_view name) -> TDbObj* {
    if (Objs == nullptr) return nullptr;
    if (TDbObj* t = Objs->GetTable(name)) return t;
    return Objs->GetView(name);
  };
  if (Sy == kColumn) {
    NextSymbol();
    // At least a table and a column are needed. Of HR.EMP.SAL the first two parts name the table
    // and the last one is looked up as its field.
    if (AtName() && NameParts.size() >= 2) {
      // [owner.]table.column
      const std::string table = ChainName(NameParts, NamePartsQuoted, NameParts.size() - 1);
      if (TDbObj* owner = table_or_view(table)) target = owner->FindField(NameParts.back());
    }
    NextSymbol();
  } else if (Sy == kTable || Sy == kView) {
    NextSymbol();
    target = table_or_view(Word());
    NextSymbol();
  } else if (IsWord("MATERIALIZED")) {
    SkipUnheld("COMMENT ON MATERIALIZED VIEW", line, false);
    return;
  } else if (Sy == kTrigger || Sy == kIndex || IsWord("SEQUENCE") || IsWord("PROCEDURE") ||
             IsWord("FUNCTION") || IsWord("TYPE") || IsWord("PACKAGE") || IsWord("ROLE")) {
    // The forms the model writes for the kinds Oracle keeps no comment on.
    TObjList* list = nullptr;
    // The list is chosen while the scanner still stands on the word for the kind, as the next step
    // replaces it. ROLE matches none of these tests, so its comment is read and not stored.
    if (Objs != nullptr) {
      if (Sy == kTrigger)
        list = &Objs->Trg;
      else if (Sy == kIndex)
        list = &Objs->Idx;
      else if (IsWord("SEQUENCE"))
        list = &Objs->Gnr;
      else if (IsWord("PROCEDURE") || IsWord("FUNCTION"))
        list = &Objs->Prc;
      else if (IsWord("TYPE"))
        list = &Objs->Dmn;
      else if (IsWord("PACKAGE"))
        list = &Objs->Pkg;
    }
    NextSymbol();
    // Only the last part of the name is used, so an owner before it makes no difference.
    if (list != nullptr && !NameParts.empty()) target = list->Find(NameParts.back());
    NextSymbol();
  } else {
    ErrMsg(ora_text::kUnknownComment);
    NextSymbol();
  }
  if (!Check(kIs)) return;
  NextCheck(kSyString);
  if (target != nullptr) target->Description = StrVal;
  NextSymbol();
}

// ---- ALTER

void TOracleParser::ParseAlter() {
  const int line = Line;
  NextSymbol();
  switch (Sy) {
    case kTable: ParseAlterTable(); return;
    case kTrigger: ParseAlterTrigger(); return;
    case kSession:
    case kUser:
    case kView: SkipStatement(); return;
    case kIndex:
    case kSynonym:
    case kCluster: {
      if (Sy == kIndex) {
        // ALTER INDEX i RENAME TO j; rebuilding and storage are not held.
        const TScannerState at_index = SaveScanner();
        NextSymbol();
        const std::string name = AtName() ? Word() : std::string();
        if (!name.empty()) NextSymbol();
        if (!name.empty() && IsWord("RENAME")) {
          NextSymbol();
          Check(kTo);
          NextSymbol();
          if (Objs != nullptr) RenameInList(Objs->Idx, "INDEX", name, ReadName(), line);
          return;
        }
        RestoreScanner(at_index);
      }
      const std::string what = "ALTER " + Word();
      NextSymbol();
      SkipUnheld(what + " " + Word(), line, false);
      return;
    }
    case kSyIdent: break;
    default:
      ErrMsg(ora_text::kUnknownAlter);
      NextSymbol();
      return;
  }
  if (IsWord("SEQUENCE")) return ParseSequence(true);
  if (IsWord("TYPE")) return ParseAlterType();
  if (IsWord("ROLLBACK") || IsWord("SYSTEM") || IsWord("PACKAGE") || IsWord("PROCEDURE") ||
      IsWord("FUNCTION") || IsWord("LIBRARY") || IsWord("JAVA")) {
    // Compiling, and settings of the instance: nothing the model holds.
    SkipStatement();
    return;
  }
  for (const TUnheldCreate& unheld : kUnheldCreates) {
    if (!IsWord(unheld.Word)) continue;
    const std::string what = "ALTER " + Word();
    NextSymbol();
    // Block is not consulted here: an ALTER of these kinds is read as an ordinary statement.
    SkipUnheld(what + " " + Word(), line, false);
    return;
  }
  ErrMsg(ora_text::kUnknownAlterWord);
  SkipStatement();
}

// The statement is read whether or not the trigger is held, so an unknown name only means that
// nothing changes.
void TOracleParser::ParseAlterTrigger() {
  NextSymbol();
  ReadObjectName();
  auto* trigger = Objs != nullptr ? dynamic_cast<TTrgData*>(Objs->GetTrigger(IdentObjName)) : nullptr;
  if (IsWord("ENABLE") || IsWord("DISABLE")) {
    if (trigger != nullptr) trigger->Active = IsWord("ENABLE");
    NextSymbol();
  } else if (IsWord("COMPILE")) {
    SkipStatement();
  } else if (IsWord("RENAME")) {
    // Taken at RENAME, for the warning RenameInList gives when the new name is in use.
    const int line = Line;
    NextSymbol();
    Check(kTo);
    NextSymbol();
    if (Objs != nullptr) RenameInList(Objs->Trg, "TRIGGER", IdentObjName, ReadName(), line);
  }
}

// Renames a held object through RenameFiled, and warns with the line when that fails because the
// name is taken. An unknown object, an empty new name and a name equal to the old one return
// without a message.
void TOracleParser::RenameInList(TObjList& aList, std::string_view aKind, const std::string& aOld,
                                 const std::string& aNew, int aLine) {
  TDbObj* obj = aList.Find(aOld);
  if (obj == nullptr || aNew.empty() || aNew == aOld) return;
  if (RenameFiled(*obj, aNew)) return;
  WrnMsg("ALTER " + std::string(aKind) + " " + aOld + " RENAME TO " + aNew +
         std::string(ora_text::kNameTaken) + std::string(ora_text::kAtLine) + std::to_string(aLine) +
         std::string(ora_text::kAtLineEnd));
}

// RENAME does not say what kind the object is, so tables, views and sequences are searched in that
// order and the first match is taken. The change itself is left to RenameRelation, which gets the
// start of the statement's text for its messages.
void TOracleParser::ParseRename() {
  const int line = Line;
  NextSymbol();  // RENAME
  const std::string old_name = AtName() ? Word() : std::string();
  if (!old_name.empty()) NextSymbol();
  TDbObj* obj = nullptr;
  if (Objs != nullptr && !old_name.empty())
    for (TObjList* list : {&Objs->Tbl, &Objs->Viw, &Objs->Gnr})
      if ((obj = list->Find(old_name)) != nullptr) break;
  // obj is null here when no list had the name, since each failed lookup has set it back to null.
  if (obj == nullptr || Sy != kTo) {
    // A synonym, or what the model lacks.
    SkipUnheld("RENAME " + old_name, line, false);
    return;
  }
  NextSymbol();
  RenameRelation(*obj, ReadName(), "RENAME " + old_name + " TO ", line);
}

// ---- DROP

void TOracleParser::ParseDrop() {
  stDbOper = odbDrop;
  NextSymbol();
  // The kind is kept as text, because it is needed after the scanner has moved on to the name and
  // the options.
  std::string kind = Word();
  if (Sy == kPublic) {
    NextSymbol();
    if (Sy != kSynonym && !IsWord("DATABASE")) {
      ErrMsg(ora_text::kUnknownDropPublic);
      SkipStatement();
      return;
    }
    SkipStatement();
    return;
  }
  // These kinds are symbols to the scanner; the others arrive as identifiers and are told apart by
  // their word further down.
  if (Sy != kSyIdent && Sy != kIndex && Sy != kSynonym && Sy != kTable && Sy != kTrigger && Sy != kUser &&
      Sy != kView) {
    ErrMsg(ora_text::kUnknownDrop);
    SkipStatement();
    return;
  }
  NextSymbol();
  bool body = false;
  if ((kind == "PACKAGE" || kind == "TYPE") && IsWord("BODY")) {
    body = true;
    NextSymbol();
  }
  if (kind == "MATERIALIZED" || kind == "DATABASE") {
    // DROP MATERIALIZED VIEW [LOG ON] x, DROP DATABASE LINK x: nothing held.
    SkipStatement();
    return;
  }
  const std::string name = Word();
  if (!AtName()) Check(kSyIdent);
  NextSymbol();
  bool cascade = false;
  while (IsWord("CASCADE") || IsWord("CONSTRAINTS") || IsWord("FORCE") || IsWord("PURGE") ||
         IsWord("VALIDATE") || IsWord("ONLINE")) {
    // Only CASCADE has an effect, and a later word does not clear it: DROP TABLE T CASCADE
    // CONSTRAINTS PURGE leaves it true, so foreign keys that refer to T go too.
    cascade = cascade || IsWord("CASCADE");
    NextSymbol();
  }
  // Without a model the statement has only been checked for its form.
  if (Objs == nullptr) return;
  TDbObj* held = nullptr;
  TDbObject what = dboUnknown;
  if (kind == "TABLE") {
    held = Objs->GetTable(name);
    what = dboTable;
  } else if (kind == "VIEW") {
    held = Objs->GetView(name);
    what = dboView;
  } else if (kind == "INDEX") {
    held = Objs->GetIndex(name);
    what = dboIndex;
  } else if (kind == "SEQUENCE") {
    held = Objs->GetGenerator(name);
    what = dboGenerator;
  } else if (kind == "PROCEDURE" || kind == "FUNCTION") {
    // Both words search one list, since functions are held as procedures.
    held = Objs->GetProcedure(name);
    what = dboProcedure;
  } else if (kind == "TRIGGER") {
    held = Objs->GetTrigger(name);
    what = dboTrigger;
  } else if (kind == "TYPE") {
    // DROP TYPE BODY must leave the type itself alone, and as type bodies are not held there is
    // nothing else to remove.
    held = body ? nullptr : Objs->GetDomain(name);
    what = dboDomain;
  } else if (kind == "PACKAGE") {
    held = Objs->GetPackage(name);
    what = dboPackage;
    if (body) {
      // The package header (CREATE PACKAGE without BODY) stays.
      if (auto* package = dynamic_cast<TPkgData*>(held)) package->Body.clear();
      // Set to null so that the removal at the end does not take the package along with its body.
      held = nullptr;
    }
  } else if (kind == "ROLE") {
    held = Objs->GetRole(name);
    what = dboRole;
  } else if (kind != "SYNONYM" && kind != "USER" && kind != "LIBRARY" && kind != "DIRECTORY" &&
             kind != "CLUSTER" && kind != "TABLESPACE" && kind != "PROFILE" && kind != "CONTEXT" &&
             kind != "DIMENSION" && kind != "OPERATOR" && kind != "INDEXTYPE" && kind != "JAVA" &&
             kind != "EDITION" && kind != "OUTLINE") {
    ErrMsg(ora_text::kUnknownDropWord);
  }
  Report(stStatement, name, what, odbDrop);
  RemoveObject(held, cascade);
}

// Removes an object and, for a table or view, the parts filed under its name. A null object is
// accepted, so callers may pass the result of a lookup unchecked.
void TOracleParser::RemoveObject(TDbObj* aObj, bool aCascade) {
  if (Objs == nullptr || aObj == nullptr) return;
  const TModelList home = aObj->HomeList();
  std::vector<TDbObj*> gone;
  // Other kinds have no parts of their own. The parts are found by name, so an index or sequence
  // that shares its name with a table must not get here.
  if (home == TModelList::mlTbl || home == TModelList::mlViw) gone = TableParts(aObj->ObjName(), aCascade);
  gone.push_back(aObj);
  RemoveObjects(gone);
}

void TOracleParser::RemoveTableParts(std::string_view aTable, bool aCascade) {
  if (Objs == nullptr) return;
  RemoveObjects(TableParts(aTable, aCascade));
}

// Lists what goes with a table or view: its own parts and, with cascade, the foreign keys of other
// tables that refer to it. The result is a copy, so it stays usable while the lookups change
// during the removal.
std::vector<TDbObj*> TOracleParser::TableParts(std::string_view aTable, bool aCascade) {
  // The server drops a table's or view's keys, indexes and triggers with it.
  const std::string table = TableKey(aTable);
  std::vector<TDbObj*> parts = table_parts_.Of(*Objs, table);
  if (aCascade) {
    const std::vector<TDbObj*>& referencing = foreign_keys_by_target_.Find(Objs->Ctr, table);
    parts.insert(parts.end(), referencing.begin(), referencing.end());
  }
  return parts;
}

std::string TOracleParser::TableKey(std::string_view aTable) {
  // Never empty: the parts of a table without a name are held too.
  return LookupKey(aTable, {});
}

// Gives the key under which a part is filed with its own table, or an empty key for an object that
// is part of no table. It uses TableKey, as the search in TableParts does, so both sides agree.
std::string TOracleParser::TablePartKey(const TDbObj& aPart) {
  const std::optional<std::string_view> table = TableOfPart(aPart);
  return table ? TableKey(*table) : std::string();
}

// Files a foreign key under the table it refers to, not the one it stands on: a key of ORDERS that
// points to CUSTOMERS is found here when CUSTOMERS is dropped with cascade. Other constraints and
// objects give an empty key.
std::string TOracleParser::ForeignKeyTargetKey(const TDbObj& aForeignKey) {
  const auto* key = dynamic_cast<const TCtrData*>(&aForeignKey);
  if (key == nullptr || key->ctType() != TConstraintType::ctFKey) return {};
  return TableKey(key->RefTblName());
}

}  // namespace qln
