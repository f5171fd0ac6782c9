// PostgreSQL types, operators, operator classes and conversions in scripts.
// Operator names are read character by character: "<<=" or "===(" are no
// symbols of the scanner.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/conversion.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/field_types.h"
#include "core/model/objs.h"
#include "core/model/operator.h"
#include "core/model/operator_class.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/framework/script_text.h"
#include "parsers/pg/pg_parser_texts.h"
#include "parsers/pg/pg_symbols.h"
#include "parsers/pg/pg_sql_parser.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace pg_sy;
using enum TDbObject;
using enum TDbOperation;

constexpr std::string_view kOfType = " of type ";
constexpr std::string_view kOfOperatorClass = " of operator class ";

// Parentheses, commas, dots, quotes, letters and digits are outside this set, so an operator name
// ends at any of them: "===(" gives === and leaves the parenthesis to the scanner.
bool IsOperatorChar(char16_t c) {
  return std::u16string_view(u"!#%&*+-/<=>?^`|~@").find(c) != std::u16string_view::npos;
}


// A name as the catalogue gives it: without its schema ("public.seg" is seg,
// "pg_catalog.int4" int4); a quoted part stays as written.
std::string NamePart(std::string_view text) {
  // Only the last dot outside quotes counts, so "a.b".c gives c. The scan ends at the first "(",
  // blank or "[", because a dot after that belongs to modifiers, not to a schema; the tail itself
  // is kept, so pg_catalog.numeric(10,2) gives numeric(10,2).
  bool quoted = false;
  std::size_t last_dot = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == '(' || text[i] == ' ' || text[i] == '[') break;
    if (text[i] == '.' && !quoted) last_dot = i;
  }
  return std::string(last_dot == std::string_view::npos ? text : text.substr(last_dot + 1));
}

}  // namespace

// ---- Types

void TPGSQLParser::ParseType(bool aAlter) {
  // Handles both CREATE TYPE and ALTER TYPE, entered with TYPE as the current symbol. The ALTER
  // branch ends in a return on every path, so the code from the AS test onwards runs for CREATE
  // only.
  NextSymbol();  // TYPE
  if (aAlter) SkipIfExists();
  const TPGName n = ReadObjectName();
  TDmnData* type = Objs != nullptr ? dynamic_cast<TDmnData*>(Resolve(Objs->Dmn, n)) : nullptr;
  const std::string full_name = FullName(n.Qualified() ? n.Schema : CreationSchema(), n.Name);
  stDbObj = dboDomain;
  stObjName = full_name;
  stDbOper = type != nullptr ? odbAlter : odbCreate;
  if (aAlter) {
    if (IsWord("OWNER")) return ReadOwnerTo(type);
    // The position is taken before the clause is consumed, so that a warning can quote the clause
    // from its first word and point at its start.
    const int line = SyLine, col = SyCol, begin = SyBegPos;
    // ALTER TYPE renames a domain as ALTER DOMAIN does.
    if (IsWord("RENAME") && type != nullptr && !type->PGOptions.PGType) {
      // RENAME need not be followed by TO, so one symbol is tried ahead. Without TO the scanner
      // goes back to RENAME and the clause ends in the general warning below.
      const TScannerState at_rename = SaveScanner();
      NextSymbol();
      if (SkipSymbol(kTo)) return RenameDomain(*type, ReadNamePart(), "ALTER TYPE ", line, col);
      RestoreScanner(at_rename);
    }
    SkipToTerminator();
    WarnNotHeld(OneLineText(begin), kOfType, full_name, line, col);
    return;
  }
  if (Sy == kAs) {
    // AS ENUM, AS RANGE: kinds of type the model does not hold.
    const TScannerState at_as = SaveScanner();
    // AS also introduces a composite type, so the word after it has to be seen before the kind is
    // known. The scanner then returns to AS in both cases; the composite branch further down
    // expects to consume AS itself.
    NextSymbol();
    if (IsWord("ENUM") || IsWord("RANGE")) {
      RestoreScanner(at_as);
      // Its columns name it with its schema, as the catalogue does.
      unheld_types_.insert(LookupKey(n.Qualified() ? n.Schema : CreationSchema(), n.Name));
      return SkipStatement(pg_text::kNotHeldStatement);
    }
    RestoreScanner(at_as);
  }
  std::unique_ptr<TDmnData> made;
  // From here on "type" points either at the entry the model already holds or at the new object
  // owned by "made". Both are filled through the same pointer, and only a new object is handed to
  // AddObj at the end, so an existing entry is completed in place.
  if (type == nullptr) {
    made = std::make_unique<TDmnData>(Objs);
    type = made.get();
    ApplyObjectName(*type, n);
  }
  // ALTER TYPE tests this mark: only an entry without it is renamed through RenameDomain, while
  // RENAME on a marked one is reported as not held.
  type->PGOptions.PGType = true;
  TPGTypeOptions& o = type->PGOptions;
  if (SkipSymbol(kAs)) {
    // A composite type: its attributes.
    if (Check(kSyLParen)) NextSymbol();
    // An existing entry may already have attributes; they are replaced, not appended to. An empty
    // list "AS ()" fails the AtName test at once and leaves the type with none.
    o.Flds.clear();
    while (AtName() && !Stopped()) {
      std::unique_ptr<TFldData> attr = ReadColumn(type, false);
      o.Flds.push_back(std::move(attr));
      if (!SkipSymbol(kSyComma)) break;
    }
    if (Check(kSyRParen)) NextSymbol();
  } else if (SkipSymbol(kSyLParen)) {
    // A base type: its options; what is not given keeps its default.
    o.Alignment = TDBFieldType::iftUnknown;
    o.Storage.clear();
    while (AtName() && !Stopped()) {
      // The option word is copied in upper case before the scanner moves on, which makes the
      // comparisons below independent of how the script writes it.
      const std::string option = AsciiUpper(Ident);
      NextSymbol();
      // Reads "= value". A string is taken exactly as written, while a bare name passes through
      // ReadTypeText and NamePart: INPUT = Public.Seg_In yields seg_in. With neither, an error is
      // reported and the result is empty.
      auto name_value = [this]() {
        if (Check(kSyEqual)) NextSymbol();
        std::string value;
        if (Sy == kSyString) {
          value = StrVal;
          NextSymbol();
        } else if (AtName()) {
          value = NamePart(ReadTypeText());
        } else {
          Check(kSyIdent);
        }
        return value;
      };
      if (option == "INPUT") {
        o.Input = name_value();
      } else if (option == "OUTPUT") {
        o.Output = name_value();
      } else if (option == "SEND") {
        o.Send = name_value();
      } else if (option == "RECEIVE") {
        o.Receive = name_value();
      } else if (option == "ANALYZE") {
        o.Analyze = name_value();
      } else if (option == "INTERNALLENGTH") {
        o.InternalLength = ReadTypeLength();
      } else if (option == "EXTERNALLENGTH") {
        o.ExternalLength = ReadTypeLength();
      } else if (option == "PASSEDBYVALUE") {
        // This option takes no "=": its presence alone sets the flag.
        o.PassedByValue = true;
      } else if (option == "ALIGNMENT") {
        o.Alignment = FieldTypeByName(name_value());
      } else if (option == "STORAGE") {
        o.Storage = name_value();
      } else if (option == "DELIMITER") {
        o.Delimiter = name_value();
      } else if (option == "DEFAULT" || option == "ELEMENT" || option == "CATEGORY" || option == "PREFERRED" ||
                 option == "LIKE" || option == "COLLATABLE" || option == "TYPMOD_IN" || option == "TYPMOD_OUT" ||
                 option == "SUBSCRIPT") {
        // Read; the model keeps none of them.
        if (SkipSymbol(kSyEqual)) ReadBalancedText({kSyComma});
      } else {
        ErrMsg("Unknown option for TYPE-declaration");
        NextSymbol();
      }
      if (!SkipSymbol(kSyComma)) break;
    }
    if (Check(kSyRParen)) NextSymbol();
  }
  // Otherwise a shell type (CREATE TYPE name;), completed by a later CREATE TYPE.
  if (made != nullptr) AddObj(std::move(made));
}

// Reads "= length" with an optional sign: "= 16" gives 16, and VARIABLE gives -1, the same value
// as an explicit "= -1". Anything else is reported and also gives -1, but stays unread, so the
// caller's test for a comma sees it.
int TPGSQLParser::ReadTypeLength() {
  if (Check(kSyEqual)) NextSymbol();
  const bool minus = Sy == kSyMinus;
  if (Sy == kSyMinus || Sy == kSyPlus) NextSymbol();
  int value = -1;
  if (Sy == kSyInteger) {
    value = minus ? -IntVal : IntVal;
  } else if (!IsWord("VARIABLE")) {
    ErrMsg("Unknown/Invalid value for INTERNALLENGTH");
    return -1;
  }
  NextSymbol();
  return value;
}

std::string TPGSQLParser::ReadTypeText() {
  // [schema.]name, the words of a built-in type, (modifiers), [] - as written.
  const int begin = SyBegPos;
  // With no name at the current position the error is reported, nothing is consumed and the caller
  // gets an empty text.
  if (!AtName()) {
    Check(kSyIdent);
    return {};
  }
  NextSymbol();
  while (Sy == kSyDot) {
    NextSymbol();
    if (AtName()) NextSymbol();
  }
  // These words continue a type name of several words, such as "double precision" or "character
  // varying(20)"; left unread, they would be taken for the next clause of the statement.
  while (IsWord("precision") || IsWord("varying") || IsWord("with") || IsWord("without") || IsWord("time") ||
         IsWord("zone"))
    NextSymbol();
  if (Sy == kSyLParen) ReadParenText();
  while (Sy == kSyLBracket || Sy == kSyRBracket || Sy == kSyInteger) NextSymbol();
  const std::string text = GetTextFrom(begin);
  // Unquoted letters as the server folds them.
  std::string out;
  // The quote marks stay in the result, so Public."MyType" becomes public."MyType" and NamePart
  // can still tell a quoted dot from a separator.
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    out += quoted ? c : AsciiLower(c);
  }
  return out;
}

// ---- Operators

std::string TPGSQLParser::ReadOperandType() {
  // As the catalogue names it: int and int4 are integer, public.seg is seg.
  TFldData type(Objs);
  // The field is a scratch object that never enters the model. Reading the type into it and
  // writing it out again brings different spellings to one form, which the lookup key built in
  // ReadOperatorRef depends on.
  ReadDataType(type);
  return NamePart(type.FieldTypeDef());
}

// On success the symbol after the operator is current; an empty result means that no name was
// found. The function calls itself for each prefix: in OPERATOR(public.<>) the first call consumes
// OPERATOR and "(", the second public and ".", and the third collects <> from the characters,
// after which the first steps over ")".
std::string TPGSQLParser::ReadOperatorName() {
  // The symbol before the name is read and `ch` stands right after it.
  SkipBlanksAndComments();
  std::string name;
  if (!IsOperatorChar(ch)) {
    // OPERATOR(schema.op) or schema.op: the name part is kept.
    NextSymbol();
    if (IsWord("OPERATOR")) {
      NextSymbol();
      if (Sy != kSyLParen) {
        Check(kSyLParen);
        return {};
      }
      name = ReadOperatorName();
      if (Check(kSyRParen)) NextSymbol();
      return name;
    }
    // An operator name may also be given as a string, which is taken unchanged.
    if (Sy == kSyString) {
      name = StrVal;
      NextSymbol();
      return name;
    }
    if (AtName()) {
      NextSymbol();
      // The dot is current and `ch` stands right behind it, which is the position this function
      // starts from. The prefix read so far is dropped.
      if (Sy == kSyDot) return ReadOperatorName();
    }
    ErrMsg("Missing OPERATOR-name");
    return {};
  }
  // The first character needs no comment test, since blanks and comments were skipped just before.
  // Later ones do: "=-- note" must give = and not =--.
  std::u16string chars(1, ch);
  NextCh();
  while (!AtEnd() && IsOperatorChar(ch)) {
    // A comment begins here, not more of the name.
    if ((ch == u'-' && PeekCh() == u'-') || (ch == u'/' && PeekCh() == u'*')) break;
    chars.push_back(ch);
    NextCh();
  }
  name = Utf16ToUtf8(chars);
  // PostgreSQL treats != as another spelling of <>. Using one name here lets an operator created
  // with either spelling be found by the other.
  if (name == "!=") name = "<>";
  // The name was taken past the scanner, so the current symbol is still the one before it. This
  // step brings the scanner level again, and callers then test `Sy` as usual.
  NextSymbol();
  return name;
}

void TPGSQLParser::ParseCreateOperator() {
  // The current symbol is OPERATOR; `ch` stands right after it.
  SkipBlanksAndComments();
  std::string schema = CreationSchema();
  // `ch` is tested before any NextSymbol, because the scanner would otherwise cut the operator
  // into symbols of its own. Only when no operator character follows is the next word read as
  // CLASS, FAMILY or a schema.
  if (!IsOperatorChar(ch)) {
    NextSymbol();
    if (IsWord("CLASS")) return ParseCreateOperatorClass(schema);
    if (IsWord("FAMILY")) return SkipStatement(pg_text::kNotHeldStatement);
    if (!AtName()) {
      Check(kSyIdent);
      return;
    }
    schema = NameText();
    NextSymbol();
    // The dot is checked but not stepped over: ReadOperatorName has to start with `ch` right
    // behind it.
    if (!Check(kSyDot)) return;
  }
  const std::string name = ReadOperatorName();
  if (name.empty()) return;
  auto op = std::make_unique<TOprData>(Objs);
  op->SetObjName(name);
  op->SetSchema(schema);
  stDbObj = dboOperator;
  stDbOper = odbCreate;
  stObjName = name;
  if (!Check(kSyLParen)) return;
  NextSymbol();
  while (AtName() && !Stopped()) {
    const std::string option = AsciiUpper(Ident);
    if (option == "HASHES" || option == "MERGES") {
      (option == "HASHES" ? op->Hashes : op->Merges) = true;
      NextSymbol();
    } else if (option == "COMMUTATOR" || option == "NEGATOR" || option == "SORT1" || option == "SORT2" ||
               option == "LTCMP" || option == "GTCMP") {
      // "=" is read; the operator follows it character by character.
      NextSymbol();
      // A matching "=" stays the current symbol. Calling NextSymbol here would swallow the start
      // of the operator, for instance the > of "COMMUTATOR = >=".
      if (Sy != kSyEqual) {
        Check(kSyEqual);
        break;
      }
      const std::string value = ReadOperatorName();
      if (option == "COMMUTATOR") op->Commutator = value;
      if (option == "NEGATOR") op->Negator = value;
      if (option == "SORT1") op->Sort1 = value;
      if (option == "SORT2") op->Sort2 = value;
      if (option == "LTCMP") op->LtCmp = value;
      if (option == "GTCMP") op->GtCmp = value;
    } else if (option == "PROCEDURE" || option == "FUNCTION" || option == "LEFTARG" || option == "RIGHTARG" ||
               option == "RESTRICT" || option == "JOIN") {
      NextSymbol();
      if (Check(kSyEqual)) NextSymbol();
      const bool operand = option == "LEFTARG" || option == "RIGHTARG";
      // Operand types are brought to the catalogue's spelling, since operators are looked up by
      // them. The other values are function names, which only lose their schema and have their
      // unquoted letters folded.
      const std::string value = operand ? ReadOperandType() : NamePart(ReadTypeText());
      if (option == "PROCEDURE" || option == "FUNCTION") op->Proc = value;
      if (option == "LEFTARG") op->LeftArg = value;
      if (option == "RIGHTARG") op->RightArg = value;
      if (option == "RESTRICT") op->Restrict = value;
      if (option == "JOIN") op->Join = value;
    } else {
      // An unknown option ends the list; the check for ")" below then meets it and reports the
      // error.
      break;
    }
    if (!SkipSymbol(kSyComma)) break;
  }
  if (Check(kSyRParen)) NextSymbol();
  // The operator is filed only after its options are read, as lookups use its name together with
  // both operand types.
  AddObj(std::move(op));
}

// Reached from ParseCreateOperator with CLASS as the current symbol. aSchema is the creation
// schema and applies only if the class name has no schema of its own.
void TPGSQLParser::ParseCreateOperatorClass(const std::string& aSchema) {
  NextSymbol();  // CLASS
  const TPGName n = ReadObjectName();
  auto opc = std::make_unique<TOpcData>(Objs);
  opc->SetObjName(n.Name);
  opc->SetSchema(n.Qualified() ? n.Schema : aSchema);
  stDbObj = dboOperatorClass;
  stDbOper = odbCreate;
  stObjName = n.Name;
  const std::string full_name = FullName(opc->Schema(), opc->ObjName());
  if (SkipSymbol(kDefault)) opc->DefOpClass = true;
  if (Check(kFor)) NextSymbol();
  if (Sy == kTable || IsWord("TYPE")) NextSymbol();
  opc->ForType = NamePart(ReadTypeText());
  if (Check(kUsing)) NextSymbol();
  if (AtName()) {
    opc->IdxMethod = NameText();
    NextSymbol();
  }
  if (IsWord("FAMILY")) {
    // The family name is read only to get past it; the class is still built, and the warning
    // quotes the dropped clause.
    const int line = SyLine, col = SyCol, begin = SyBegPos;
    NextSymbol();
    ReadObjectName();
    WarnNotHeld(OneLineText(begin), kOfOperatorClass, full_name, line, col);
  }
  if (Check(kAs)) NextSymbol();
  // "(left, right)" of a member: each type's name part.
  auto operand_types = [this]() {
    std::vector<std::string> types;
    // A missing list is no error and gives an empty vector, so members may leave their types out.
    if (!SkipSymbol(kSyLParen)) return types;
    while (!Stopped() && Sy != kSyRParen && Sy != kSyTerm) {
      types.push_back(ReadOperandType());
      if (!SkipSymbol(kSyComma)) break;
    }
    if (Check(kSyRParen)) NextSymbol();
    return types;
  };
  while (!Stopped()) {
    if (IsWord("OPERATOR")) {
      NextSymbol();
      // The number is checked but not stepped over, because the operator follows directly and has
      // to be read by character. "OPERATOR 1 <(int4, int4)" gives number 1, name < and the types
      // integer and integer.
      if (!Check(kSyInteger)) break;
      const int number = IntVal;
      const std::string name = ReadOperatorName();  // right after the number
      std::vector<std::string> types = operand_types();
      TOpcOprData& m = opc->AddOperator(number, name, types.size() > 0 ? types[0] : std::string(),
                                        types.size() > 1 ? types[1] : std::string());
      if (Sy == kFor) {
        // FOR SEARCH / FOR ORDER BY family: the model keeps no purpose.
        const int line = SyLine, col = SyCol, begin = SyBegPos;
        while (!Stopped() && Sy != kSyComma && Sy != kSyTerm) NextSymbol();
        WarnNotHeld(OneLineText(begin), kOfOperatorClass, full_name, line, col);
      }
      if (SkipWord("RECHECK")) m.ReCheck = true;
    } else if (IsWord("FUNCTION")) {
      NextSymbol();
      if (!Check(kSyInteger)) break;
      // Copied before reading on, since a later integer, such as one in a type's modifiers, may
      // replace IntVal.
      const int number = IntVal;
      NextSymbol();
      // Up to two lists can occur. In "FUNCTION 1 (int4, int4) btint4cmp(int4, int4)" the first is
      // read and dropped, and the second, the function's arguments, is stored.
      if (Sy == kSyLParen) operand_types();  // the operand types the function serves
      const TPGName fn = ReadObjectName();
      opc->AddFunction(number, fn.Name, operand_types());
    } else if (IsWord("STORAGE")) {
      NextSymbol();
      opc->Storage = NamePart(ReadTypeText());
    } else {
      break;
    }
    if (!SkipSymbol(kSyComma)) break;
  }
  AddObj(std::move(opc));
}

// Reads "op (left, right)" and finds the operator in the model. The caller may have set
// aName.Schema; the bare operator name is returned in aName.Name even if the lookup fails. The
// result is null without a model or a name.
TDbObj* TPGSQLParser::ReadOperatorRef(TPGName& aName) {
  aName.Name = ReadOperatorName();
  stDbObj = dboOperator;
  // In a list of operators the first one keeps its place as the statement's object name.
  if (stObjName.empty()) stObjName = aName.Name;
  std::string left = "NONE", right = "NONE";
  if (Check(kSyLParen)) {
    NextSymbol();
    auto operand = [this]() {
      // NONE marks the missing side of an operator with one operand and is no type, so it must be
      // caught before ReadOperandType.
      if (IsWord("NONE")) {
        NextSymbol();
        return std::string("NONE");
      }
      return ReadOperandType();
    };
    left = operand();
    if (Check(kSyComma)) NextSymbol();
    right = operand();
    if (Check(kSyRParen)) NextSymbol();
  }
  if (Objs == nullptr || aName.Name.empty()) return nullptr;
  // Unqualified: where the search path finds it, as the server looks.
  TPGName keyed = aName;
  // The key has the form "+ (integer, integer)", or "- (NONE, integer)" for a prefix operator.
  // Blanks and comma are part of it. It goes into a copy, so that messages can still show the
  // plain name.
  keyed.Name = aName.Name + " (" + left + ", " + right + ")";
  return Resolve(Objs->Opr, keyed);
}

void TPGSQLParser::ParseAlterOperator() {
  // The current symbol is OPERATOR; `ch` stands right after it.
  SkipBlanksAndComments();
  TPGName n;
  if (!IsOperatorChar(ch)) {
    NextSymbol();
    if (IsWord("CLASS")) return ParseAlterOperatorClass();
    if (IsWord("FAMILY")) return SkipStatement(pg_text::kNotHeldStatement);
    if (!AtName()) {
      Check(kSyIdent);
      return;
    }
    n.Schema = NameText();
    NextSymbol();
    if (!Check(kSyDot)) return;
  }
  TDbObj* op = ReadOperatorRef(n);
  // A change of owner is the only change to an operator that is carried out; other clauses are
  // skipped and reported.
  if (IsWord("OWNER")) return ReadOwnerTo(op);
  const int line = SyLine, col = SyCol, begin = SyBegPos;
  SkipToTerminator();
  WarnNotHeld(OneLineText(begin), " of operator ", n.Name, line, col);
}

void TPGSQLParser::ParseDropOperator() {
  // The current symbol is OPERATOR; `ch` stands right after it. Words before
  // the first operator (IF EXISTS, CLASS, a schema) are read as symbols; the
  // operator itself character by character.
  SkipBlanksAndComments();
  // Operators are collected first and removed after the loop, because CASCADE stands behind the
  // whole list and applies to each of them. Those not found in the model are left out without a
  // message.
  std::vector<TDbObj*> gone;
  bool first = true;
  for (;;) {
    TPGName n;
    if (!IsOperatorChar(ch)) {
      NextSymbol();
      // CLASS, FAMILY and IF have their special meaning only at the start. Later in the list, or
      // after IF EXISTS, the same words are read as schema names.
      if (first && (IsWord("CLASS") || IsWord("FAMILY"))) {
        const bool family = IsWord("FAMILY");
        NextSymbol();
        SkipIfExists();
        const TPGName name = ReadObjectName();
        stDbObj = dboOperatorClass;
        stObjName = name.Name;
        if (family) return SkipToTerminator();  // families are not held
        std::string method;
        if (Check(kUsing)) NextSymbol();
        if (AtName()) {
          method = NameText();
          NextSymbol();
        }
        const bool cascade = SkipWord("CASCADE");
        // RESTRICT is consumed but changes nothing, as it means the same as leaving CASCADE out.
        if (!cascade) SkipWord("RESTRICT");
        // Classes are keyed by name and method, without their schema.
        TDbObj* opc = Objs != nullptr ? Objs->Opc.Find(name.Name + "(" + method + ")") : nullptr;
        // The key, such as "int4_ops(btree)", holds no schema, so a schema given in the statement
        // is compared here; otherwise a class of the same name elsewhere would be removed.
        if (opc != nullptr && (!name.Qualified() || opc->Schema() == name.Schema)) RemoveObject(opc, cascade);
        return;
      }
      if (first && IsWord("IF")) {
        NextSymbol();
        if (!IsWord("EXISTS")) MustBe("EXISTS");
        // EXISTS stays the current symbol, as the operator may follow directly. Only `ch` is moved
        // up to it, for the test at the top of the loop.
        SkipBlanksAndComments();
        first = false;
        continue;
      }
      if (!AtName()) {
        Check(kSyIdent);
        return SkipToTerminator();
      }
      n.Schema = NameText();
      NextSymbol();
      if (!Check(kSyDot)) return SkipToTerminator();
    }
    first = false;
    if (TDbObj* op = ReadOperatorRef(n)) gone.push_back(op);
    if (Sy != kSyComma) break;
    SkipBlanksAndComments();  // `ch` stands after the comma
  }
  const bool cascade = SkipWord("CASCADE");
  if (!cascade) SkipWord("RESTRICT");
  for (TDbObj* op : gone) RemoveObject(op, cascade);
}

void TPGSQLParser::ParseAlterOperatorClass() {
  NextSymbol();  // CLASS
  const TPGName n = ReadObjectName();
  std::string method;
  // The access method is needed for the lookup: one class name can exist for several methods, and
  // the key contains both.
  if (Check(kUsing)) NextSymbol();
  if (AtName()) {
    method = NameText();
    NextSymbol();
  }
  stDbObj = dboOperatorClass;
  stObjName = n.Name;
  // Classes are keyed by name and method, without their schema.
  TDbObj* opc = Objs != nullptr ? Objs->Opc.Find(n.Name + "(" + method + ")") : nullptr;
  if (IsWord("OWNER")) return ReadOwnerTo(opc);
  const int line = SyLine, col = SyCol, begin = SyBegPos;
  SkipToTerminator();
  WarnNotHeld(OneLineText(begin), kOfOperatorClass, n.Name, line, col);
}

// ---- Conversions

void TPGSQLParser::ParseAlterConversion() {
  NextSymbol();  // CONVERSION
  const TPGName n = ReadObjectName();
  TDbObj* cnv = Objs != nullptr ? Resolve(Objs->Cnv, n) : nullptr;
  // A conversion that was found supplies its real schema for the messages; otherwise the schema is
  // worked out from the name as written.
  const std::string full_name = FullName(cnv != nullptr ? cnv->Schema() : TableSchema(n), n.Name);
  stDbObj = dboConversion;
  stObjName = n.Name;
  if (IsWord("OWNER")) return ReadOwnerTo(cnv);
  const int line = SyLine, col = SyCol, begin = SyBegPos;
  if (SkipWord("RENAME")) {
    if (Check(kTo)) NextSymbol();
    const std::string new_name = ReadNamePart();
    // Nothing is reported for an unknown conversion, a missing new name or a successful rename.
    // Only a refused rename goes on to the warning.
    if (cnv == nullptr || new_name.empty() || RenameFiled(*cnv, new_name)) return;
    WarnAt("ALTER CONVERSION " + full_name + " RENAME TO " + new_name +
               ": another object has that name; the old name is kept",
           line, col);
    return;
  }
  // SET SCHEMA: the model takes a conversion's function from the
  // conversion's own schema, so a conversion moved away from its function
  // cannot be held.
  const bool set_schema = IsWord("SET");
  // SET has to be tested before this call, which moves the scanner to the end of the statement.
  SkipToTerminator();
  WarnNotHeld(OneLineText(begin), " of conversion ", full_name, line, col,
              set_schema ? " (the old schema is kept)" : "");
}

void TPGSQLParser::ParseCreateConversion(bool aDefault) {
  NextSymbol();  // CONVERSION
  const TPGName n = ReadObjectName();
  auto cnv = std::make_unique<TCnvData>(Objs);
  ApplyObjectName(*cnv, n);
  cnv->DefConv = aDefault;
  stDbObj = dboConversion;
  stDbOper = odbCreate;
  stObjName = n.Name;
  // Takes an encoding as a string or a name and turns hyphens into underscores, so 'ISO-8859-5' is
  // stored as ISO_8859_5. Any other symbol is reported and left unread, and the result is empty.
  auto encoding = [this]() {
    std::string name;
    if (Sy == kSyString) {
      name = StrVal;
    } else if (AtName()) {
      name = NameText();
    } else {
      MustBe("<conversion_name>");
      return name;
    }
    NextSymbol();
    for (char& c : name)
      if (c == '-') c = '_';
    return name;
  };
  if (Check(kFor)) NextSymbol();
  cnv->ForSource = encoding();
  if (Check(kTo)) NextSymbol();
  cnv->ToDest = encoding();
  if (Check(kFrom)) NextSymbol();
  // Only the function's name is kept; a schema written before it is dropped, as the model looks
  // for the function in the conversion's schema.
  cnv->ConvFunc = ReadObjectName().Name;
  AddObj(std::move(cnv));
}

}  // namespace qln
