// PostgreSQL functions, triggers and rules: CREATE FUNCTION and its options,
// ALTER FUNCTION ... OWNER TO, CREATE TRIGGER, CREATE RULE, and the second
// reading of what function bodies and views use once a whole script is read.
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/model/conversion.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/operator.h"
#include "core/model/operator_class.h"
#include "core/model/procedure.h"
#include "core/model/rule.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/pg/pg_parser_texts.h"
#include "parsers/pg/pg_symbols.h"
#include "parsers/pg/pg_sql_parser.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace pg_sy;
using enum TDbObject;
using enum TDbOperation;

// Statements are read symbol by symbol into model objects: each CREATE reader either makes an
// object and files it with AddObj, or refills the one its caller passes, which stays filed as it
// is. Function bodies are only queued in pending_bodies_, with the object's key and the line of
// AS; ParseBodies later finds each object by that key and sends it through ParseObjText, so
// whatever changes a key must change the queue too. Functions are looked up along the schema path
// and by argument types, triggers and rules by name and table. A clause the model cannot hold is
// still read to its end, and its position is noted before reading so that the warning points at
// its start.
constexpr std::string_view kOfFunction = " of function ";
constexpr std::string_view kOfTrigger = " of trigger ";
constexpr std::string_view kFunctionLeftOut = " (the function is left out)";
constexpr std::string_view kTriggerLeftOut = " (the trigger is left out)";
constexpr std::string_view kParseBody = "Parse body: ";

// Words that begin a type of two or more words: a parameter that starts with
// one of them followed by its second word has no name.
bool TwoWordTypeStart(std::string_view first, std::string_view second) {
  // Both words are compared in upper case. For "double precision" the answer is true, so ReadParam
  // takes the words as a type; for "double integer" it is false, and double is taken as the
  // parameter's name.
  const std::string f = AsciiUpper(first), s = AsciiUpper(second);
  if (f == "DOUBLE") return s == "PRECISION";
  if (f == "CHARACTER" || f == "CHAR" || f == "BIT" || f == "NATIONAL") return s == "VARYING" || s == "CHARACTER";
  if (f == "TIMESTAMP" || f == "TIME") return s == "WITH" || s == "WITHOUT";
  return false;
}

}  // namespace

// Brings every line end to CR LF: a lone CR, a lone LF and a CR LF pair each give one, so
// "a\rb\nc" becomes "a\r\nb\r\nc". A text already in this form comes out unchanged, and the number
// of lines stays the same, which keeps line positions in the body valid.
std::string PGNormalizeBody(std::string_view aBody) {
  std::string out;
  out.reserve(aBody.size());
  for (std::size_t i = 0; i < aBody.size(); ++i) {
    const char c = aBody[i];
    if (c == '\r') {
      // Steps over the LF of a pair; otherwise the next round would write a second line end for
      // it.
      if (i + 1 < aBody.size() && aBody[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// ---- Functions

void TPGSQLParser::ParseFunction(TPrcData* aFn) {
  // Owns a new function until it is filed. It stays null when the caller passed an object to
  // refill, and the test on it at the end decides whether anything is queued or filed.
  std::unique_ptr<TPrcData> made;
  TPrcData* fn = aFn;
  if (fn == nullptr) {
    made = std::make_unique<TPrcData>(Objs);
    fn = made.get();
  }
  NextSymbol();  // FUNCTION
  const TPGName n = ReadObjectName();
  ApplyObjectName(*fn, n);
  fn->Func = true;
  stDbObj = dboProcedure;
  stDbOper = odbCreate;
  stObjName = n.Name;
  if (Sy == kSyLParen) ReadFunctionParams(*fn, true);
  bool standard_body = false;
  // The options; a body in SQL-standard form (BEGIN ATOMIC ... END, RETURN
  // expression) has no place in the model.
  int source_line = SyLine;
  while (!Stopped() && Sy != kSyTerm) {
    if (IsWord("BEGIN") || IsWord("RETURN")) {
      // Taken before the body is read, since reading moves SyLine and SyCol on to its end.
      const int line = SyLine, col = SyCol;
      const std::string clause = IsWord("BEGIN") ? "the body BEGIN ATOMIC" : "the body RETURN";
      if (IsWord("BEGIN")) {
        ParseBlock(fn);
        // The nesting flag belongs to the block just read and must not carry over to the options
        // that follow it.
        too_deep_ = false;
      } else {
        SkipToTerminator();
      }
      WarnNotHeld(clause, kOfFunction, FullName(fn->Schema(), fn->ObjName()), line, col, kFunctionLeftOut);
      standard_body = true;
      continue;
    }
    // Noted while AS is still the current symbol. ParseBodies turns it into an offset, so that
    // lines counted from 1 inside the body can be related to lines of the script.
    if (Sy == kAs) source_line = SyLine;
    const int before = SyBegPos;
    ReadFunctionOptions(*fn);
    // ReadFunctionOptions leaves the scanner where it was when it knows no option here. Without
    // this test the loop would stay on the same symbol for ever.
    if (SyBegPos == before) break;
  }
  // A refilled object is already in its caller's hands, and a new one with a standard body is
  // destroyed here with made. Neither is queued for a second reading.
  if (made == nullptr || standard_body) return;
  if (Objs != nullptr) {
    // CREATE OR REPLACE: the later definition holds.
    if (TDbObj* old = Objs->Prc.Find(fn->ObjKeyDef())) RemoveObject(old, false);
    if (!fn->Body.empty()) pending_bodies_.push_back({dboProcedure, fn->ObjKeyDef(), source_line});
  }
  AddObj(std::move(made));
}

// Reads the parameter list and then the RETURNS clause. With aStore false the same symbols are
// consumed but nothing is written to aFn, so the scanner ends at the same place either way.
void TPGSQLParser::ReadFunctionParams(TPrcData& aFn, bool aStore) {
  if (aStore) aFn.ClearParams();
  if (!Check(kSyLParen)) return;
  NextSymbol();
  while (Sy != kSyRParen && Sy != kSyTerm && !Stopped()) {
    std::unique_ptr<TFldData> param = ReadParam(aFn);
    if (param != nullptr && aStore) aFn.AddParam(std::move(param));
    // No comma means the list should be over; the check after the loop reports it if the closing
    // parenthesis is not there.
    if (!SkipSymbol(kSyComma)) break;
  }
  if (!Check(kSyRParen)) return;
  NextSymbol();
  if (!SkipWord("RETURNS")) return;
  if (SkipSymbol(kTable)) {
    // The columns of the rows returned: no parameters of the key.
    const std::string columns = ReadParenText();
    if (aStore) aFn.RetValue = "TABLE" + OneLine(columns);
    return;
  }
  if (aStore) aFn.RetSetOf = false;
  // SkipWord stands first so that SETOF is consumed even when nothing is stored; the other way
  // round the word would be left for ReadDataType.
  if (SkipWord("SETOF") && aStore) aFn.RetSetOf = true;
  // These two are kept as plain text in RetValue. Any other type becomes a field added with
  // AddReturn and RetValue is emptied, so a function with one return type has it in one of the two
  // places.
  if (IsWord("VOID") || IsWord("RECORD")) {
    if (aStore) aFn.RetValue = NameText();
    NextSymbol();
    return;
  }
  auto ret = std::make_unique<TFldData>(Objs);
  ReadDataType(*ret);
  if (aStore) {
    aFn.RetValue.clear();
    aFn.AddReturn(std::move(ret));
  }
}

// Reads mode, optional name, type and default, in that order, and stops before the comma or
// closing parenthesis. Returns null, after reporting, when no name or type can begin here; the
// caller then adds nothing.
std::unique_ptr<TFldData> TPGSQLParser::ReadParam(TPrcData& aFn) {
  TParamInOutType mode = TParamInOutType::ioIn;
  if (Sy == kIn) {
    NextSymbol();
    // "IN OUT" written as two words means the same as INOUT. With no mode word at all the
    // parameter stays ioIn.
    if (SkipWord("OUT")) mode = TParamInOutType::ioInout;
  } else if (IsWord("OUT")) {
    NextSymbol();
    mode = TParamInOutType::ioOut;
  } else if (IsWord("INOUT")) {
    NextSymbol();
    mode = TParamInOutType::ioInout;
  } else if (IsWord("VARIADIC")) {
    NextSymbol();
    mode = TParamInOutType::ioVariadic;
  }
  auto param = std::make_unique<TFldData>(Objs);
  // Each parameter carries the function's name as its owner, which is why RenameFunction has to
  // rewrite it in Params and Returns.
  param->OwnName = aFn.ObjName();
  if (!AtName()) {
    Check(kSyIdent);
    return nullptr;
  }
  // name type, or the type alone: a name is followed by a type's first word.
  const TScannerState at_first = SaveScanner();
  const bool first_quoted = SyQuoted;
  const int first_line = SyLine, first_col = SyCol;
  const std::string first = NameText();
  NextSymbol();
  // The symbol after the first word decides. "a integer" has a name; "integer" before a comma,
  // "integer DEFAULT 5", "double precision" and "time without time zone" have none. A quoted
  // "with" is an ordinary identifier, so only the unquoted word counts as part of a type.
  const bool named = AtName() && Sy != kDefault && !TwoWordTypeStart(first, Ident) &&
                     !(Sy == kSyIdent && !SyQuoted && (IsWord("WITH") || IsWord("WITHOUT")));
  if (named) {
    param->SetObjName(first);
  } else {
    RestoreScanner(at_first);
    // Put back together with the scanner state, so that ReadDataType sees the first word just as
    // it was first read and messages about it keep its position.
    SyQuoted = first_quoted;
    SyLine = first_line;
    SyCol = first_col;
  }
  ReadDataType(*param);
  param->InOut = mode;
  if (Sy == kDefault || Sy == kSyEqual) {
    // The start lies on DEFAULT or the equals sign, so the warning quotes the whole clause. The
    // value is read up to the comma, which is left for ReadFunctionParams; the parameter itself is
    // kept without its default, and one without a name is shown as "$".
    const int line = SyLine, col = SyCol, begin = SyBegPos;
    NextSymbol();
    ReadBalancedText({kSyComma});
    WarnNotHeld(OneLineText(begin), " of parameter " + (param->ObjName().empty() ? "$" : param->ObjName()) +
                                        std::string(kOfFunction),
                FullName(aFn.Schema(), aFn.ObjName()), line, col);
  }
  return param;
}

// Reads one option per call, in whatever order the script has them. When nothing matches, the
// scanner does not move, and ParseFunction takes that as the end of the options.
void TPGSQLParser::ReadFunctionOptions(TPrcData& aFn) {
  const std::string name = FullName(aFn.Schema(), aFn.ObjName());
  if (SkipSymbol(kAs)) {
    if (!Check(kSyString)) return;
    // Copied before NextSymbol, because only the symbol after the string tells whether it is a
    // body or the name of an object file.
    const std::string first = StrVal;
    NextSymbol();
    if (SkipSymbol(kSyComma)) {
      aFn.ObjFile = PGNormalizeBody(first);
      if (Check(kSyString)) {
        aFn.LinkSymbol = StrVal;
        NextSymbol();
      }
      // The form with two strings, AS 'file', 'symbol', has no source text. The empty body also
      // keeps ParseFunction from queueing the function for a second reading.
      aFn.Body.clear();
    } else {
      aFn.Body = PGNormalizeBody(first);
    }
  } else if (IsWord("LANGUAGE")) {
    NextSymbol();
    if (Sy == kSyString) {
      aFn.Language = StrVal;
      NextSymbol();
    } else if (AtName()) {
      aFn.Language = NameText();
      NextSymbol();
    } else {
      Check(kSyIdent);
    }
  } else if (IsWord("IMMUTABLE") || IsWord("STABLE")) {
    aFn.Volatile = AsciiUpper(Ident);
    NextSymbol();
  } else if (IsWord("VOLATILE")) {
    // Volatile functions are marked by an empty text, the same as when the option is not written;
    // only IMMUTABLE and STABLE are stored by name.
    aFn.Volatile.clear();
    NextSymbol();
  } else if (IsWord("CALLED")) {
    NextSymbol();
    SkipSymbol(kOn);
    SkipSymbol(kNull);
    SkipWord("INPUT");
    aFn.ProcStrict = false;
  } else if (IsWord("RETURNS")) {
    // After a parameter list the return type has already been read by ReadFunctionParams, so
    // RETURNS at this point begins the clause on null input, which means the same as STRICT.
    NextSymbol();  // RETURNS NULL ON NULL INPUT
    SkipSymbol(kNull);
    SkipSymbol(kOn);
    SkipSymbol(kNull);
    SkipWord("INPUT");
    aFn.ProcStrict = true;
  } else if (IsWord("STRICT")) {
    NextSymbol();
    aFn.ProcStrict = true;
  } else if (IsWord("COST") || IsWord("ROWS")) {
    NextSymbol();
    if (Check(kSyInteger) || Sy == kSyFloat) NextSymbol();
  } else if (IsWord("WITH")) {
    // The old form: WITH (isStrict, isCachable).
    NextSymbol();
    if (!Check(kSyLParen)) return;
    NextSymbol();
    while (AtName()) {
      if (IsWord("ISSTRICT")) aFn.ProcStrict = true;
      if (IsWord("ISCACHABLE")) aFn.Volatile = "IMMUTABLE";
      NextSymbol();
      if (!SkipSymbol(kSyComma)) break;
    }
    if (Check(kSyRParen)) NextSymbol();
  } else if (IsWord("PARALLEL") || IsWord("LEAKPROOF") || Sy == kNot || IsWord("SECURITY") ||
             IsWord("EXTERNAL") || IsWord("SET") || IsWord("SUPPORT") || IsWord("WINDOW") ||
             IsWord("TRANSFORM")) {
    // Options the model does not keep: each read to its end and named.
    const int line = SyLine, col = SyCol, begin = SyBegPos;
    // Moved on to the end of each symbol that belongs to the clause before stepping past it, so
    // that the text in the warning ends with the option and does not run into the next one.
    int end = SymEnd();
    if (IsWord("SET")) {
      NextSymbol();
      ReadNamePart();
      end = SymEnd();
      // SET has two shapes: "SET name FROM CURRENT", and "SET name = a, b" or with TO, where the
      // values are read as a list separated by commas.
      if (Sy == kFrom) {
        NextSymbol();
        end = SymEnd();
        NextSymbol();  // CURRENT
      } else {
        if (Sy == kTo || Sy == kSyEqual) NextSymbol();
        do {
          end = SymEnd();
          if (Sy == kSyString || Sy == kSyInteger || Sy == kSyFloat || AtName()) NextSymbol();
        } while (SkipSymbol(kSyComma));
      }
    } else if (IsWord("TRANSFORM")) {
      // The list of types has no closing mark of its own, so it is read until AS, LANGUAGE or the
      // end of the statement. AS and LANGUAGE are left for the next call.
      while (!Stopped() && Sy != kSyTerm && !(Sy == kAs || IsWord("LANGUAGE"))) {
        end = SymEnd();
        NextSymbol();
      }
    } else {
      // Worked out while the first word is still current, as IsWord looks at the current symbol.
      // LEAKPROOF and WINDOW stand alone; the others take a second word, as in "NOT LEAKPROOF" or
      // "PARALLEL SAFE".
      const bool two_words = Sy == kNot || IsWord("SECURITY") || IsWord("EXTERNAL") || IsWord("PARALLEL") ||
                             IsWord("SUPPORT");
      const bool external = IsWord("EXTERNAL");
      NextSymbol();
      if (two_words && (AtName() || Sy == kSyString)) {
        if (external) NextSymbol();  // EXTERNAL SECURITY DEFINER
        end = SymEnd();
        ReadObjectName();
      }
    }
    WarnNotHeld(OneLine(GetText(begin, end - begin)), kOfFunction, name, line, col);
  }
}

// Handles a change of owner or name; any other clause is skipped to the terminator and named in a
// warning.
void TPGSQLParser::ParseAlterFunction() {
  const int line = SyLine, col = SyCol;
  NextSymbol();  // FUNCTION
  SkipIfExists();
  const TPGFunctionRef ref = ReadFunctionRef();
  stDbObj = dboProcedure;
  stObjName = ref.Name.Name;
  if (IsWord("OWNER")) return ReadOwnerTo(ref.Fn);
  if (IsWord("RENAME")) {
    const int rename_line = SyLine, rename_col = SyCol;
    // If RENAME is not followed by TO, the scanner goes back here, so that the warning below
    // quotes the clause from RENAME on.
    const TScannerState at_rename = SaveScanner();
    NextSymbol();
    if (SkipSymbol(kTo)) {
      const std::string new_name = ReadNamePart();
      if (ref.Ambiguous)
        WarnAt("ALTER FUNCTION " + ref.Name.Name +
                   " without argument types names more than one function: none is renamed",
               rename_line, rename_col);
      // A reference that found no function, or more than one, has a null Fn, and nothing is
      // renamed.
      if (ref.Fn != nullptr) RenameFunction(static_cast<TPrcData&>(*ref.Fn), new_name, rename_line, rename_col);
      return;
    }
    RestoreScanner(at_rename);
  }
  const int begin = SyBegPos;
  SkipToTerminator();
  WarnNotHeld(OneLineText(begin), kOfFunction,
              FullName(ref.Name.Qualified() ? ref.Name.Schema : CreationSchema(), ref.Name.Name), line, col);
}

// Works in a fixed order: refuse a clash, rewrite the texts that call the function, rewrite the
// plain names other objects hold, then rename the function itself. The texts have to come first
// because calls_it looks the old name up in functions_by_name_, where the function must still
// stand under it.
void TPGSQLParser::RenameFunction(TPrcData& aFn, const std::string& aNewName, int aLine, int aCol) {
  const std::string schema = aFn.Schema(), old_name = aFn.ObjName();
  if (Objs == nullptr || aNewName.empty() || aNewName == old_name) return;
  // Built now, while the key still holds the old name; the messages below use it.
  const std::string statement = "ALTER FUNCTION " + aFn.ObjKeyDef() + " RENAME TO " + aNewName;
  // The server tells functions apart by the types of their arguments but OUT ones.
  const std::vector<std::string> in_types = InTypes(aFn);
  // Only a function with the same argument types is a clash: f(integer) may become g beside
  // g(text), but not beside g(integer).
  for (TDbObj* other : functions_by_name_.Find(Objs->Prc, LookupKey(schema, aNewName)))
    if (InTypes(static_cast<const TPrcData&>(*other)) == in_types) {
      WarnAt(statement + ": another object has that name; the old name is kept", aLine, aCol);
      return;
    }
  // A call names the functions of the first schema of the path that has one
  // of the name; which of them its arguments choose is not known here.
  const auto calls_it = [&](const std::vector<std::string>& aWritten) {
    const TPGName n = TPGName::Written(aWritten);
    if (n.Name != old_name) return false;
    for (const std::string& s : LookupSchemas(n))
      if (!functions_by_name_.Find(Objs->Prc, LookupKey(s, n.Name)).empty()) return s == schema;
    return false;
  };
  // The function being renamed is itself in the list, so more than one means that another with the
  // same name stands beside it in this schema.
  const bool overloaded = functions_by_name_.Find(Objs->Prc, LookupKey(schema, old_name)).size() > 1;
  std::vector<std::string> kept = RenameInTreeTexts(
      old_name, [&](std::string_view aText) { return PGRenameFunctionInText(aText, calls_it, aNewName); },
      !overloaded);
  // The names returned matter only when overloads left calls undecided; otherwise nothing is to be
  // reported from this step.
  if (!overloaded) kept.clear();
  // A trigger calls a function without arguments: the one it names.
  if (in_types.empty())
    for (TDbObj* obj : Objs->Trg)
      if (std::optional<std::string> body = PGRenameFunctionInText(obj->Body, calls_it, aNewName))
        obj->Body = *body;
  // Types, operators, classes and conversions name their functions without
  // a schema or arguments.
  const bool only_one = std::ranges::count_if(Objs->Prc, [&](const TDbObj* fn) { return fn->ObjName() == old_name; }) == 1;
  // Replaces a support function's name when it can mean only this function. Otherwise the name
  // stays and its object joins the list for the warning, once even if it uses the name in several
  // places.
  const auto support = [&](std::string& aName, const TDbObj& aOf) {
    if (aName != old_name) return;
    if (only_one) {
      aName = aNewName;
    } else if (const std::string of = FullName(aOf.Schema(), aOf.ObjName());
               std::ranges::find(kept, of) == kept.end()) {
      kept.push_back(of);
    }
  };
  for (TDbObj* obj : Objs->Dmn) {
    TPGTypeOptions& o = static_cast<TDmnData*>(obj)->PGOptions;
    // Objects of this list that are not marked as PostgreSQL types are passed over; their support
    // function names do not apply.
    if (!o.PGType) continue;
    for (std::string* fn : {&o.Input, &o.Output, &o.Receive, &o.Send, &o.Analyze}) support(*fn, *obj);
  }
  for (TDbObj* obj : Objs->Opr) {
    auto* op = static_cast<TOprData*>(obj);
    for (std::string* fn : {&op->Proc, &op->Restrict, &op->Join}) support(*fn, *obj);
  }
  for (TDbObj* obj : Objs->Opc)
    for (const auto& member : static_cast<TOpcData*>(obj)->Fnc) support(member->ObjName, *obj);
  for (TDbObj* obj : Objs->Cnv) support(static_cast<TCnvData*>(obj)->ConvFunc, *obj);
  // This warning does not stop the rename: the function gets its new name, and the objects listed
  // go on naming the old one.
  if (!kept.empty()) {
    std::string names;
    for (const std::string& name : kept) names += (names.empty() ? "" : ", ") + name;
    WarnAt(statement + ": another function is named " + old_name + " too; what names " + old_name + " in " +
               names + " is kept as written",
           aLine, aCol);
  }
  // The key contains the name, so it differs after the rename; both values are needed to find the
  // waiting body and to file it anew.
  const std::string key_before = aFn.ObjKeyDef();
  std::string key_after;
  const bool renamed = RenameFiled(aFn, aNewName, [&](TDbObj& aRenamed) {
    auto& fn = static_cast<TPrcData&>(aRenamed);
    for (const auto& p : fn.Params) p->OwnName = aNewName;
    for (const auto& r : fn.Returns) r->OwnName = aNewName;
    key_after = fn.ObjKeyDef();
  });
  // On failure the function keeps its old key, so the queue must stay as it is.
  if (!renamed) return;
  // Its body waits to be read under the key it is filed under.
  for (TPendingBody& b : pending_bodies_)
    if (b.Kind == dboProcedure && b.Key == key_before) b.Key = key_after;
}

// Reads a name with or without argument types. With types the match must be exact; without them
// the name has to be the only one in its schema. Ambiguous is set only in the second case, so
// callers can tell "several" from "none", both of which give a null Fn.
TPGSQLParser::TPGFunctionRef TPGSQLParser::ReadFunctionRef() {
  TPGFunctionRef ref;
  ref.Name = ReadObjectName();
  if (Sy == kSyLParen) {
    // A function is named by the types of its arguments but OUT ones.
    TPrcData scratch(Objs);
    // The scratch function is never filed. It is there so that the argument list is read by the
    // same code as in CREATE FUNCTION, which makes the type texts comparable.
    ApplyObjectName(scratch, ref.Name);
    scratch.Func = true;
    ReadFunctionParams(scratch, true);
    const std::vector<std::string> types = InTypes(scratch);
    ref.Fn = FindFunction(ref.Name, &types);
    return ref;
  }
  ref.Fn = FindFunction(ref.Name, nullptr);
  if (ref.Fn == nullptr && Objs != nullptr)
    for (const std::string& schema : LookupSchemas(ref.Name)) {
      // FindFunction gives null both for none and for several, so the functions are counted again
      // here. The first schema that has the name decides, as it does there.
      const std::size_t count = functions_by_name_.Find(Objs->Prc, LookupKey(schema, ref.Name.Name)).size();
      if (count == 0) continue;
      ref.Ambiguous = count > 1;
      break;
    }
  return ref;
}

// Looks through the schemas in path order and stops at the first with a match. With a.f(text) and
// b.f(integer) on the path a, b, asking for f(integer) passes over a and finds the one in b, while
// asking with null for the types finds a.f. Null types mean any arguments; an empty list means a
// function without arguments.
TDbObj* TPGSQLParser::FindFunction(const TPGName& aName, const std::vector<std::string>* aInTypes) const {
  if (Objs == nullptr || aName.Name.empty()) return nullptr;
  for (const std::string& schema : LookupSchemas(aName)) {
    TDbObj* found = nullptr;
    int count = 0;
    for (TDbObj* obj : functions_by_name_.Find(Objs->Prc, LookupKey(schema, aName.Name))) {
      auto* fn = static_cast<TPrcData*>(obj);
      if (aInTypes != nullptr && InTypes(*fn) != *aInTypes) continue;
      found = fn;
      ++count;
    }
    // Several matches in one schema give null; a later schema is not tried, since the earlier one
    // already hides it.
    if (count > 0) return count == 1 ? found : nullptr;
  }
  return nullptr;
}

// The signature used to tell functions apart, in order of declaration and in lower case. For (IN a
// integer, OUT b text, INOUT c text) it has two entries, those of a and c.
std::vector<std::string> TPGSQLParser::InTypes(const TPrcData& aFn) {
  std::vector<std::string> types;
  for (const auto& p : aFn.Params)
    if (p->InOut != TParamInOutType::ioOut) types.push_back(AsciiLower(p->FieldTypeDef()));
  return types;
}

// ---- Triggers

void TPGSQLParser::ParseTrigger(TTrgData* aTrg) {
  std::unique_ptr<TTrgData> made;
  TTrgData* trg = aTrg;
  if (trg == nullptr) {
    made = std::make_unique<TTrgData>(Objs);
    trg = made.get();
  }
  NextSymbol();  // TRIGGER
  const std::string name = ReadNamePart();
  trg->SetObjName(name);
  // The events below are only added to the set, so a trigger that is read again must start from an
  // empty one.
  trg->InsUpdDel = {};
  trg->ForEachRow = false;
  trg->ForEachStatement = false;
  stDbObj = dboTrigger;
  stDbOper = odbCreate;
  stObjName = name;
  bool left_out = false;
  // Warns about a clause, and remembers if any of them rules the trigger out. Reading goes on to
  // the end of the statement even then; the trigger is just not filed.
  auto not_held = [&](int begin, int line, int col, bool leaves_out) {
    WarnNotHeld(OneLineText(begin), kOfTrigger, name, line, col, leaves_out ? kTriggerLeftOut : "");
    left_out = left_out || leaves_out;
  };
  if (SkipWord("BEFORE")) {
    trg->BefAft = TBefAftType::baBefore;
  } else if (SkipWord("AFTER")) {
    trg->BefAft = TBefAftType::baAfter;
  } else if (SkipWord("INSTEAD")) {
    if (!SkipWord("OF")) MustBe("OF");
    trg->BefAft = TBefAftType::baInsteadOf;
  } else {
    MustBe("BEFORE / AFTER");
    NextSymbol();
  }
  // One round for each event joined by OR, so "INSERT OR UPDATE OF a, b" takes two rounds and the
  // commas belong to the second.
  do {
    const int line = SyLine, col = SyCol, begin = SyBegPos;
    if (SkipWord("INSERT")) {
      trg->InsUpdDel.Include(TInsUpdDelType::iudInsert);
    } else if (SkipWord("UPDATE")) {
      trg->InsUpdDel.Include(TInsUpdDelType::iudUpdate);
      if (SkipWord("OF")) {
        // The columns are kept, but the header writes no UPDATE OF.
        do {
          trg->Flds.push_back(ReadNamePart());
        } while (SkipSymbol(kSyComma));
        not_held(begin, line, col, false);
      }
    } else if (SkipWord("DELETE")) {
      trg->InsUpdDel.Include(TInsUpdDelType::iudDelete);
    } else if (SkipWord("TRUNCATE")) {
      // Kept without this event, the trigger would fire on less than the script says. It is
      // therefore left out whole, even when other events stand beside TRUNCATE.
      not_held(begin, line, col, true);
    } else {
      MustBe("INSERT / UPDATE / DELETE");
      break;
    }
  } while (SkipSymbol(kOr));
  if (Check(kOn)) NextSymbol();
  const TPGName table = ReadObjectName();
  trg->SetOwnName(table.Name);
  // A trigger lies in the schema of its table, and FindOnTable relies on that when it searches by
  // table.
  trg->SetSchema(TableSchema(table));
  stOwnName = table.Name;
  // Constraint-trigger and transition-table clauses.
  while (Sy == kFrom || Sy == kNot || Sy == kDeferrable || Sy == kInitially || IsWord("REFERENCING")) {
    const int line = SyLine, col = SyCol, begin = SyBegPos;
    if (IsWord("REFERENCING")) {
      NextSymbol();
      while ((Sy == kOld || Sy == kNew) && !Stopped()) {
        NextSymbol();
        SkipSymbol(kTable);
        SkipSymbol(kAs);
        ReadNamePart();
      }
    } else {
      NextSymbol();
      // Takes the clause's operand, such as the word after INITIALLY or the table after FROM. FOR
      // and EXECUTE are spared because they begin the next part of the statement, as in
      // "DEFERRABLE FOR EACH ROW".
      if (AtName() && Sy != kFor && !IsWord("EXECUTE")) ReadObjectName();
    }
    not_held(begin, line, col, false);
  }
  // Without this clause both flags stay false, so the model can tell that the script did not say
  // it.
  if (SkipSymbol(kFor)) {
    SkipWord("EACH");
    if (SkipWord("ROW")) {
      trg->ForEachRow = true;
    } else if (SkipWord("STATEMENT")) {
      trg->ForEachStatement = true;
    } else {
      MustBe("For each STATEMENT / ROW");
    }
  }
  if (Sy == kWhen) {
    const int line = SyLine, col = SyCol, begin = SyBegPos;
    NextSymbol();
    // The condition is stored and also named in a warning; the trigger is kept.
    trg->WhenExpr = ReadParenText();
    not_held(begin, line, col, false);
  }
  // EXECUTE FUNCTION f(args), or the older EXECUTE PROCEDURE: the same.
  if (!SkipWord("EXECUTE")) {
    MustBe("EXECUTE FUNCTION");
    // Without EXECUTE there is no function to call, and a new trigger is given up here unfiled.
    return;
  }
  if (!SkipWord("FUNCTION") && !SkipWord("PROCEDURE")) MustBe("FUNCTION");
  const TPGName fn_name = ReadObjectName();
  // The call as the server writes it: the function with the schema the
  // search path finds it in, each argument as a string literal (the function
  // gets them as text, whatever they were written as).
  std::string args;
  if (Check(kSyLParen)) {
    NextSymbol();
    while (Sy != kSyRParen && Sy != kSyTerm && !Stopped()) {
      std::string arg;
      // The sign is a symbol of its own, so it is joined to what follows: -5 becomes the argument
      // '-5'.
      if (SkipSymbol(kSyMinus)) arg = "-";
      if (Sy == kSyString || Sy == kSyInteger || Sy == kSyFloat) {
        // A number is copied from the source and not converted, so 1.50 stays 1.50.
        arg += Sy == kSyString ? StrVal : GetText(SyBegPos, SymEnd() - SyBegPos);
      } else if (AtName()) {
        arg += NameText();
      } else {
        Check(kSyRParen);
        break;
      }
      // Quotes inside the value are doubled, so that the stored call can be read as SQL again: the
      // arguments 1 and it's give '1', 'it''s'.
      args += (args.empty() ? "" : ", ") + ("'" + ReplaceAll(arg, "'", "''") + "'");
      NextSymbol();
      if (!SkipSymbol(kSyComma)) break;
    }
    if (Check(kSyRParen)) NextSymbol();
  }
  const std::vector<std::string> no_types;
  // The list is empty and not null: it asks for the function without arguments, where null would
  // ask for one of any arguments and fail on overloads.
  TDbObj* fn = FindFunction(fn_name, &no_types);
  // The schema of the function found comes first, then the one written, then the one new objects
  // go to. A function not yet known thus still gets a schema in the call.
  const std::string fn_schema = fn != nullptr ? fn->Schema() : fn_name.Qualified() ? fn_name.Schema : CreationSchema();
  trg->Body = "EXECUTE FUNCTION " + (fn_schema == "pg_catalog" ? std::string() : QuoteIdent(fn_schema) + ".") +
              QuoteIdent(fn_name.Name) + "(" + args + ")";
  if (fn != nullptr) AddDepend(trg, fn);
  // Adding comes last, after everything has been written through trg, because ownership passes on
  // here.
  if (made != nullptr && !left_out) AddObj(std::move(made));
}

// ---- Rules

void TPGSQLParser::ParseRule(TRulData* aRule) {
  std::unique_ptr<TRulData> made;
  TRulData* rule = aRule;
  if (rule == nullptr) {
    made = std::make_unique<TRulData>(Objs);
    rule = made.get();
  }
  NextSymbol();  // RULE
  const std::string name = ReadNamePart();
  rule->SetObjName(name);
  stDbObj = dboRule;
  stDbOper = odbCreate;
  stObjName = name;
  if (Check(kAs)) NextSymbol();
  if (Check(kOn)) NextSymbol();
  if (Sy == kSelect) {
    rule->Event = TInsUpdDelType::iudSelect;
  } else if (IsWord("INSERT")) {
    rule->Event = TInsUpdDelType::iudInsert;
  } else if (IsWord("UPDATE")) {
    rule->Event = TInsUpdDelType::iudUpdate;
  } else if (IsWord("DELETE")) {
    rule->Event = TInsUpdDelType::iudDelete;
  } else {
    MustBe("SELECT / INSERT / UPDATE / DELETE");
  }
  // Steps over the event word, and also over a wrong one after the error, so that reading goes on
  // with TO.
  NextSymbol();
  if (Check(kTo)) NextSymbol();
  const TPGName table = ReadObjectName();
  rule->TblName = table.Name;
  // The table's schema is kept both as the rule's own field and as the object's schema;
  // FindOnTable compares the latter.
  rule->SchName = TableSchema(table);
  rule->SetSchema(rule->SchName);
  stOwnName = table.Name;
  if (Objs != nullptr) {
    TDbObj* on = Resolve(Objs->Tbl, table);
    // A rule may stand on a view as well as on a table; tables are tried first.
    if (on == nullptr) on = Resolve(Objs->Viw, table);
    AddDepend(rule, on);
  }
  rule->Cond.clear();
  if (SkipSymbol(kWhere)) rule->Cond = ReadBalancedText({kDo});
  if (Check(kDo)) NextSymbol();
  rule->Action.clear();
  if (IsWord("ALSO") || IsWord("INSTEAD")) {
    // Stays empty when the script writes neither word, so the default is not spelled out in the
    // model.
    rule->Action = AsciiUpper(Ident);
    NextSymbol();
  }
  rule->Nothing = false;
  rule->RuleExpr.clear();
  if (SkipWord("NOTHING")) {
    rule->Nothing = true;
  } else {
    // The action is kept as source text from here on, parentheses included. Parsing the statements
    // is what finds where that text ends, so it has to be done before the text is taken.
    const int begin = SyBegPos;
    if (Sy == kSyLParen) {
      NextSymbol();
      // The actions, separated by the terminator, inside the parentheses.
      ReadStatements(rule);
      if (Check(kSyRParen)) NextSymbol();
    } else {
      ParseStatement(rule);
    }
    too_deep_ = false;
    rule->RuleExpr = GetTextFrom(begin);
  }
  if (made != nullptr) AddObj(std::move(made));
}

// ---- Triggers and rules by name and table: DROP, ALTER

TDbObj* TPGSQLParser::FindOnTable(bool aTrigger, std::string_view aName, const TPGName& aTable) const {
  // A trigger or rule name is unique only on its table, so schema, name and table must all agree;
  // the name alone could give that of another table.
  if (Objs == nullptr) return nullptr;
  const std::string schema = TableSchema(aTable);
  for (TDbObj* obj : aTrigger ? Objs->Trg : Objs->Rul) {
    if (obj->Schema() != schema || obj->ObjName() != aName) continue;
    const auto* trg = dynamic_cast<const TTrgData*>(obj);
    const auto* rule = dynamic_cast<const TRulData*>(obj);
    if ((trg != nullptr && trg->OwnName() == aTable.Name) || (rule != nullptr && rule->TblName == aTable.Name))
      return obj;
  }
  return nullptr;
}

void TPGSQLParser::ParseDropFunction() {
  NextSymbol();  // FUNCTION
  stDbObj = dboProcedure;
  SkipIfExists();
  // Functions are collected first, because CASCADE stands after the whole list and decides how
  // each of them is removed.
  std::vector<TDbObj*> gone;
  do {
    const TPGFunctionRef ref = ReadFunctionRef();
    if (stObjName.empty()) stObjName = ref.Name.Name;
    // An ambiguous name drops nothing itself, but the other names of the list are still dealt
    // with.
    if (ref.Ambiguous)
      WarnAt("DROP FUNCTION " + ref.Name.Name +
                 " without argument types names more than one function: none is dropped",
             ref.Name.Line, ref.Name.Col);
    if (ref.Fn != nullptr) gone.push_back(ref.Fn);
  } while (SkipSymbol(kSyComma));
  const bool cascade = SkipWord("CASCADE");
  if (!cascade) SkipWord("RESTRICT");
  for (TDbObj* fn : gone) RemoveObject(fn, cascade);
}

void TPGSQLParser::ParseDropOnTable() {
  // Must be asked before NextSymbol, as the word is gone afterwards; it picks the list to search
  // and the kind noted.
  const bool trigger = IsWord("TRIGGER");
  NextSymbol();  // TRIGGER or RULE
  stDbObj = trigger ? dboTrigger : dboRule;
  SkipIfExists();
  const std::string name = ReadNamePart();
  if (Check(kOn)) NextSymbol();
  const TPGName table = ReadObjectName();
  stObjName = name;
  stOwnName = table.Name;
  const bool cascade = SkipWord("CASCADE");
  if (!cascade) SkipWord("RESTRICT");
  RemoveObject(FindOnTable(trigger, name, table), cascade);
}

void TPGSQLParser::ParseAlterOnTable() {
  const bool trigger = IsWord("TRIGGER");
  NextSymbol();  // TRIGGER or RULE
  stDbObj = trigger ? dboTrigger : dboRule;
  const std::string name = ReadNamePart();
  if (Check(kOn)) NextSymbol();
  const TPGName table = ReadObjectName();
  stObjName = name;
  stOwnName = table.Name;
  TDbObj* obj = FindOnTable(trigger, name, table);
  // Taken after the table name, so that a warning quotes and points at the clause, not at the
  // start of the statement.
  const int line = SyLine, col = SyCol, begin = SyBegPos;
  if (SkipWord("RENAME")) {
    if (Check(kTo)) NextSymbol();
    const std::string new_name = ReadNamePart();
    // An object not found, a missing name and a successful rename all end here. The warning below
    // is reached only when RenameFiled refuses.
    if (obj == nullptr || new_name.empty() || RenameFiled(*obj, new_name)) return;
    WarnAt(std::string(trigger ? "ALTER TRIGGER " : "ALTER RULE ") + name + " RENAME TO " + new_name +
               ": another object has that name; the old name is kept",
           line, col);
    return;
  }
  // DEPENDS ON EXTENSION, and for triggers on partitions nothing else: the
  // model keeps neither.
  SkipToTerminator();
  WarnNotHeld(OneLineText(begin), trigger ? kOfTrigger : " of rule ", name, line, col);
}

// ---- Stored texts and bodies read after the script

void TPGSQLParser::ParseFunctionSource(TPrcData& aFn) {
  // A function kept as object file and symbol has no source to read.
  if (aFn.Body.empty()) return;
  SetText(aFn.Body);
  NextSymbol();
  // Filled anew for each function, so that names from the one read before do not stay. Parameters
  // without a name have nothing to enter.
  LocalVariables.clear();
  for (const auto& p : aFn.Params)
    if (!p->ObjName().empty()) LocalVariables.push_back(p->ObjName());
  // The first symbol decides, whatever the language: a label such as <<main>>, DECLARE or BEGIN
  // starts a block. Otherwise the source is read as a run of statements, and only if the language
  // is sql; other languages are left unread.
  if (Sy == kSyLess || IsWord("DECLARE") || IsWord("BEGIN")) {
    ParseBlock(&aFn);
  } else if (SameTextAscii(aFn.Language, "sql")) {
    while (!Stopped()) {
      // Steps over terminators between statements, so an empty statement is not handed to
      // ParseStatement.
      if (!SkipSymbol(kSyTerm)) ParseStatement(&aFn);
    }
  }
  too_deep_ = false;
  nest_depth_ = 0;
}

void TPGSQLParser::ParsePendingBodies() {
  // The queue is taken out before reading, so ParseBodies walks a list that cannot change under it
  // if something is queued meanwhile.
  std::vector<TPendingBody> pending = std::move(pending_bodies_);
  pending_bodies_.clear();
  waiting_views_.clear();
  ParseBodies(pending);
}

void TPGSQLParser::ReadWaitingViews() {
  // Counted, so that a script of many drops among many routines does not
  // look through the routines waiting for each drop.
  if (waiting_views_.empty()) return;
  // Cleared before the views are read, so that a nested call finds nothing waiting and returns at
  // once.
  waiting_views_.clear();
  // Moves the views behind all other entries and returns the range they fill. Both groups keep
  // their order, so views are read as the script had them and the rest still waits in its old
  // order.
  const auto waiting =
      std::ranges::stable_partition(pending_bodies_, [](const TPendingBody& b) { return b.Kind != dboView; });
  // Copied before the erase below, which ends the life of the entries in the queue.
  const std::vector<TPendingBody> views(waiting.begin(), waiting.end());
  pending_bodies_.erase(waiting.begin(), waiting.end());
  // What the statement being read has noted so far stays as it is.
  const auto noted = [this] {
    return std::tie(SyLine, SyCol, SyQuoted, stType, stObjName, stOwnName, stDbObj, stDbOper, ExprColumn);
  };
  // The tie holds references, so its values are copied out into a tuple of their own; keeping the
  // tie itself would only show the changed values later.
  const auto kept = std::apply([](const auto&... value) { return std::make_tuple(value...); }, noted());
  TReadingPlace place = SetReadingAside();
  ParseBodies(views);
  ResumeReading(std::move(place));
  // Writes the copies back through the references. This comes after ResumeReading, so the values
  // noted for the outer statement have the last word.
  noted() = kept;
}

void TPGSQLParser::ParseBodies(const std::vector<TPendingBody>& aBodies) {
  if (Objs == nullptr) return;
  for (const TPendingBody& b : aBodies) {
    // Looked up by key and not held by pointer, as the object may have been removed or replaced
    // since it was queued.
    TDbObj* obj = b.Kind == dboView ? Objs->Viw.Find(b.Key) : Objs->Prc.Find(b.Key);
    if (obj == nullptr) continue;  // refused by the reader, or dropped
    if (LogsObjectLines()) DoLogNextLine(std::string(kParseBody) + FullName(obj->Schema(), obj->ObjName()));
    body_line_offset_ = b.Line - 1;
    ParseObjText(obj);
    body_line_offset_ = 0;
    // A view uses the functions and sequences it calls, as the server
    // records it: it goes with them under CASCADE, and an update script that
    // makes a function again drops the view before and makes it after.
    if (b.Kind == dboView)
      for (TDbObj* used : CallUses(obj->Body)) AddDepend(obj, used);
  }
}

// Reads the stored text of one object again. ParsedObj is set only for the time of the reading,
// and null objects or empty bodies are passed over before any state is touched.
void TPGSQLParser::ParseObjText(TDbObj* aObj) {
  if (aObj == nullptr || aObj->Body.empty()) return;
  // Stored texts end their statements with a semicolon, while the script may be using another
  // terminator, which has to be put back on each way out.
  const std::string saved_term = TermStr();
  SetTerm(";");
  ParsedObj = aObj;
  if (auto* view = dynamic_cast<TViwData*>(aObj)) {
    // The query as the model keeps it, then what it reads.
    const int errors = err_count_;
    SetText(view->Body);
    NextSymbol();
    ParseView(view);
    if (err_count_ != errors) {
      ParsedObj = nullptr;
      SetTerm(saved_term);
      return;
    }
    SetText(view->Body);
    NextSymbol();
    std::vector<std::string> fields;
    // Columns taken from the select list before (a view defined again in
    // place) stay, and any the new query adds come after them.
    const bool wants_fields = view->Flds.empty() || derived_view_fields_.contains(view->ObjKeyDef());
    if (wants_fields) derived_view_fields_.insert(view->ObjKeyDef());
    ParseQuery(view, wants_fields ? &fields : nullptr);
    for (const std::string& f : fields) {
      // With columns a and b there and a query giving a, b and c, only c is added, at the end.
      if (view->FindFld(f) != nullptr) continue;
      auto fld = std::make_unique<TFldData>(Objs);
      fld->SetObjName(f);
      view->AddFld(std::move(fld));
    }
  } else if (auto* fn = dynamic_cast<TPrcData*>(aObj)) {
    SetText(fn->Body);
    NextSymbol();
    // The body may be the bare source or a whole CREATE FUNCTION. In the second case ParseFunction
    // refills this same object, its body included, and the source is then read from what it left.
    if (Sy == kCreate) {
      // A whole definition: its header, then its source.
      NextSymbol();
      if (SkipSymbol(kOr)) SkipWord("REPLACE");
      if (IsWord("FUNCTION")) ParseFunction(fn);
    }
    ParseFunctionSource(*fn);
  } else if (auto* trg = dynamic_cast<TTrgData*>(aObj)) {
    SetText(trg->Body);
    NextSymbol();
    // A body that holds only the call, as ParseTrigger writes it, does not begin with CREATE and
    // is left as it is.
    if (Sy == kCreate) {
      NextSymbol();
      if (IsWord("TRIGGER")) ParseTrigger(trg);
    }
  } else if (auto* rule = dynamic_cast<TRulData*>(aObj)) {
    SetText(rule->Body);
    NextSymbol();
    if (Sy == kCreate) {
      NextSymbol();
      if (SkipSymbol(kOr)) SkipWord("REPLACE");
      if (IsWord("RULE")) ParseRule(rule);
    }
  }
  too_deep_ = false;
  nest_depth_ = 0;
  ParsedObj = nullptr;
  SetTerm(saved_term);
}

}  // namespace qln
