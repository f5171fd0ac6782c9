// Sybase ASE: the T-SQL family's traits row and the grammar where ASE differs.
#include "parsers/ase/ase_parser.h"

#include <memory>
#include <string>

#include "core/keywords/ase_keywords.h"
#include "core/keywords/quoting.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/grant.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/role.h"
#include "core/model/table.h"
#include "core/options/ase_options.h"
#include "parsers/ase/ase_parser_texts.h"
#include "parsers/mssql/mssql_parser_texts.h"
#include "parsers/mssql/mssql_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace tsql_sy;
using enum TDbObject;

// Parses Sybase ASE scripts by running the T-SQL family's parser with the settings below and
// overriding the hooks where ASE's grammar differs. The hooks share one current symbol, Sy: a bool
// hook returns false to hand the text back, or consumes its construct and returns true. Roles,
// logins and users pass through AddRole, and role grants go to Objs directly. Constructs with no
// place in the model, such as DISK, are parsed and dropped. Inside a routine body the syntax is
// still read, but in_body_ or a non-null object keeps these statements from changing the model.
constexpr TTSqlTraits kASETraits{
    .Dialect = TDatabaseType::dbSybaseASE,
    .ResWords = ASEResWords,
    .WideLetters = false,
    .TempNameBeforeAnyChar = false,
    .DefaultOwner = "",
    .SecondPass = false,
    .ChildWithModel = true,
    .BodyDependencies = false,
    .LooseSemicolons = false,
    .OwnerIsSchema = false,
    .NumberedIsolationLevels = true,
    .BareDropIsColumn = true,
    .TrimBodyLines = false,
};

}  // namespace

TASEParser::TASEParser(TCustomExtract* aExtractor) : TMSSQLParser(aExtractor, kASETraits) {
  // Ties the lookup to the constraint list, which CompleteReferences searches through it. This
  // stands in the constructor's body because table_keys_ is a member of this class and is built
  // only after the base constructor has run.
  KeepInStep(table_keys_, TModelList::mlCtr);
}

// The child has the same class, so text handed to it meets the same ASE overrides. It gets no
// extractor.
std::unique_ptr<TMSSQLParser> TASEParser::NewChildParser() const {
  return std::make_unique<TASEParser>(nullptr);
}

std::string TASEParser::QuoteIdent(std::string_view aIdent) {
  return ASEQuoteIdent(aIdent);
}

bool TASEParser::CaseSensitiveNames() const {
  // Without a model there are no options to ask, and names count as case-insensitive.
  return Objs != nullptr && Objs->ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers;
}

bool TASEParser::IgnoreFileGroup() const {
  return Objs != nullptr && Objs->ASEServerOptions().ASECompareOptions().IgnoreFileGroup;
}

std::string TASEParser::ServerCollation() const {
  // A column's COLLATE is kept as written.
  return {};
}

bool TASEParser::IsStatementStart() const {
  // Refused before the base is asked, so its answer for WITH does not matter here.
  // ParseDialectStatement reports a WITH that reaches it.
  if (Sy == kWith) return false;
  if (Sy == kDisk) return true;
  return TMSSQLParser::IsStatementStart();
}

void TASEParser::ParseObjText(TDbObj* aObj) {
  auto* ctr = dynamic_cast<TCtrData*>(aObj);
  if (ctr == nullptr) return TMSSQLParser::ParseObjText(aObj);
  // Defaults are finished here: the test below returns for whatever is not a check, and a check
  // without stored text keeps the Body it has.
  if (ctr->ctType() == TConstraintType::ctDefault) ctr->Body = StripDoubleParens(ctr->Body);
  if (ctr->ctType() != TConstraintType::ctCheck || ctr->Text.empty()) return;
  SetTerm("\r\nGO");
  ParsedObj = ctr;
  SetText(ctr->Text);
  NextSymbol();
  if (Sy == kConstraint) {
    NextSymbol();
    CheckNext(kSyIdent);
  }
  if (Check(kCheck)) {
    // The balanced text after CHECK, parentheses and all.
    std::string body;
    // CHECK is still the current symbol. ReadExpression takes the text from where the scanner
    // stands, just after it, so a NextSymbol before this call would lose the opening parenthesis.
    ReadExpression(body);
    ctr->Body = Trim(body);
  }
  SetText({});
  // Set only while the stored text is being read, and cleared so that later parsing is not tied to
  // this constraint.
  ParsedObj = nullptr;
}

// ---- Statements

bool TASEParser::ParseDialectStatement(TDbObj* aObj) {
  switch (Sy) {
    case kSyIdent:
      // DISABLE is a procedure's name here.
      if (!IsIdent("DISABLE")) return false;
      ParseProcedureCall(aObj, false);
      return true;
    case kWith:
      ErrMsg(std::string(tsql_text::kUnknownStatement) + SyResWord);
      ErrMsg(std::string(tsql_text::kUnknownDDL) + SyResWord);
      // Steps past WITH after the two messages, so the caller does not meet the same symbol again.
      NextSymbol();
      return true;
    case kUse:
      NextSymbol();
      ReadObjectName(dboDatabase, false);
      // Only a USE at script level names the connection's database. One inside an object's body is
      // read without effect.
      if (aObj == nullptr && !IdentObjName.empty()) NamedConnection().DatabaseName = IdentObjName;
      return true;
    case kDisk: ParseDisk(); return true;
    case kGrant:
      NextSymbol();
      // A plain identifier here is either the word ROLE or the role's own name, so GRANT ROLE r TO
      // u and GRANT r TO u both go to ParseRoleGrant.
      if (Sy == kSyIdent)
        ParseRoleGrant(aObj != nullptr);
      else
        ParseGrantPrivileges(aObj != nullptr);
      return true;
    default: return false;
  }
}

void TASEParser::ParseDisk() {
  NextSymbol();
  if (IsIdent("RELEASE") || IsIdent("INIT") || IsIdent("REINIT") || IsIdent("MIRROR")) {
    NextSymbol();
  } else {
    ErrMsg(ase_text::kUnknownDisk);
    return SkipStatement();
  }
  // Devices: nothing of the schema.
  for (;;) {
    // One round reads one name = value pair: NAME = 'd', PHYSNAME = 'p' takes two. A symbol that
    // is no identifier is left for the check of the equals sign to report.
    if (IsIdent("NAME") || IsIdent("PHYSNAME") || Sy == kSyIdent) NextSymbol();
    CheckNext(kSyEqual);
    ParseExpression(nullptr);
    if (Sy != kSyComma) break;
    NextSymbol();
  }
}

void TASEParser::ParseRoleGrant(bool aBody) {
  // GRANT [ROLE] role TO grantee
  if (IsIdent("ROLE")) NextSymbol();
  auto grant = std::make_unique<TGntData>(Objs);
  // Taken before CheckNext moves on, since Ident belongs to the current symbol. A missing name
  // becomes empty, and such a grant is not filed.
  grant->GntObjName = Sy == kSyIdent ? FoldName(Ident) : std::string();
  grant->GntObjType = dboRole;
  CheckNext(kSyIdent);
  CheckNext(kTo);
  grant->User = Sy == kSyIdent ? FoldName(Ident) : std::string();
  CheckNext(kSyIdent);
  while (Sy == kSyComma) {  // more grantees: the model keeps the first
    NextSymbol();
    CheckNext(kSyIdent);
  }
  // Recorded before the early return, so the statement is known as a grant even when nothing is
  // filed.
  stDbObj = dboGrant;
  stDbOper = TDbOperation::odbCreate;
  if (aBody || Objs == nullptr || grant->GntObjName.empty()) return;
  // AddGrant takes the pointer by reference, and a pointer to the derived type cannot bind to it,
  // hence the move into a base-typed variable.
  std::unique_ptr<TDbObj> filed = std::move(grant);
  Objs->AddGrant(filed);
}

bool TASEParser::ParseDialectCreate() {
  if (!IsIdent("ROLE")) return false;
  ParseCreateRole();
  return true;
}

// The common end of CREATE ROLE, sp_addlogin and sp_adduser. The statement's kind and name are set
// in each case, but the role is filed only outside a body and with a model present. Otherwise it
// is freed on return.
void TASEParser::AddRole(std::unique_ptr<TRolData> aRole) {
  stDbObj = dboRole;
  stDbOper = TDbOperation::odbCreate;
  // Must come before the move below, which leaves aRole empty.
  stObjName = aRole->ObjName();
  if (in_body_ || Objs == nullptr) return;
  AddObj(std::move(aRole));
}

void TASEParser::ParseCreateRole() {
  NextSymbol();  // ROLE
  auto role = std::make_unique<TRolData>(Objs);
  role->UserType = TUserType::usrRol;
  role->SetObjName(Sy == kSyIdent ? FoldName(Ident) : std::string());
  CheckNext(kSyIdent);
  if (Sy == kWith) {
    NextSymbol();
    MustBe("PASSWD");
    NextSymbol();
    if (Sy == kSyIdent || Sy == kSyString) {
      role->Password = Sy == kSyString ? StrVal : Ident;
      NextSymbol();
    } else {
      // The unexpected symbol is not skipped, and the role is still filed, without a password.
      ErrMsg(tsql_text::kMustBeIdentOrString);
    }
  }
  if (!role->ObjName().empty()) AddRole(std::move(role));
}

// Returns true when the call has been read here, arguments included, and false to leave it to the
// caller. The name is compared exactly, letter case included.
bool TASEParser::ParseDialectProcedure(const std::string& aName, TDbObj* aObj) {
  if (aName == "sp_addlogin") {
    ParseAddLogin(aObj);
    return true;
  }
  if (aName == "sp_adduser") {
    ParseAddUser(aObj);
    return true;
  }
  // An ordinary call here: ASE keeps no descriptions.
  if (aName == "sp_addextendedproperty") {
    ParseCallArguments(aObj);
    return true;
  }
  return false;
}

void TASEParser::ParseAddLogin(TDbObj* aObj) {
  // sp_addlogin name [, password [, further arguments]]
  auto login = std::make_unique<TRolData>(Objs);
  login->UserType = TUserType::usrLgn;
  const bool named = Sy == kSyIdent || Sy == kSyString;
  if (named) login->SetObjName(FoldName(Sy == kSyString ? StrVal : Ident));
  CheckNext(kSyIdent);
  if (Sy == kSyComma) {
    NextSymbol();
    // Only a string literal is kept as the password. Another expression is parsed and dropped, as
    // are the arguments after it.
    if (Sy == kSyString) {
      login->Password = StrVal;
      NextSymbol();
    } else {
      ParseExpression(aObj);
    }
    while (Sy == kSyComma) {
      NextSymbol();
      ParseExpression(aObj);
    }
  }
  if (named) AddRole(std::move(login));
}

void TASEParser::ParseAddUser(TDbObj* aObj) {
  // sp_adduser name [, login [, group]]
  auto user = std::make_unique<TRolData>(Objs);
  user->UserType = TUserType::usrUsr;
  const bool named = Sy == kSyIdent;
  if (named) user->SetObjName(FoldName(Ident));
  CheckNext(kSyIdent);
  // The login defaults to the user's own name and is replaced only by an identifier in second
  // place: sp_adduser ann gives login ann, sp_adduser ann, bob gives login bob. With another
  // expression there, the default stays.
  user->LoginName = user->ObjName();
  if (Sy == kSyComma) {
    NextSymbol();
    if (Sy == kSyIdent) {
      user->LoginName = FoldName(Ident);
      NextSymbol();
    } else {
      ParseExpression(aObj);
    }
    while (Sy == kSyComma) {
      NextSymbol();
      ParseExpression(aObj);
    }
  }
  if (named) AddRole(std::move(user));
}

// ---- Tables

std::string TASEParser::ReadDefaultExpr() {
  // The text as written: ASE gives a default back as the script wrote it.
  return ReadSimpleExprText();
}

void TASEParser::ParseColumnDefault(TFldData& aColumn, bool /*aRegister*/) {
  // A default belongs to its column: ASE has no default constraints.
  // DEFAULT NULL is the default of a column without one (the compare writes
  // REPLACE ... DEFAULT NULL to take a default away).
  std::string value = ReadDefaultExpr();
  if (SameTextAscii(value, "NULL")) value.clear();
  // Called for an empty value too, so DEFAULT NULL clears a default the column already had.
  aColumn.SetDefValue(value);
}

void TASEParser::ParseDataType(TFldData& aColumn, bool aRegister, bool aAllowComputed) {
  if (!IsIdent("JAVA")) return TMSSQLParser::ParseDataType(aColumn, aRegister, aAllowComputed);
  ReadJavaType(aColumn);
  // The base method is not run on this path, so the options after a Java type are read here.
  ParseColumnOptions(aColumn, aRegister);
}

// Reads the type from the word JAVA on. java.lang.BigDecimal(10, 2) gives JavaLangType BIGDECIMAL,
// Precision 10 and Scale 2. Without parentheses both numbers stay as they were.
void TASEParser::ReadJavaType(TFldData& aColumn) {
  NextSymbol();  // JAVA
  CheckNext(kSyDot);
  MustBe("LANG");
  NextSymbol();
  CheckNext(kSyDot);
  aColumn.FieldType = TDBFieldType::iftUnknown;
  aColumn.JavaLang = true;
  aColumn.SetJavaLangType(Sy == kSyIdent ? AsciiUpper(Ident) : std::string());
  CheckNext(kSyIdent);
  if (Sy != kSyLParen) return;
  NextSymbol();
  // Check does not move on, so IntVal is still this number's. The NextSymbol after it runs either
  // way and also passes a wrong symbol.
  if (Check(kSyInteger)) aColumn.Precision = IntVal;
  NextSymbol();
  if (Sy == kSyComma) {
    NextSymbol();
    if (Check(kSyInteger)) aColumn.Scale = IntVal;
    NextSymbol();
  }
  CheckNext(kSyRParen);
}

void TASEParser::CompleteReferences(TCtrData& aKey) {
  // Without a column list the key references the table's primary key, else
  // its first unique key.
  if (aKey.RefFlds.Count() > 0 || Objs == nullptr) return;
  // For a referenced table with primary key (a, b), RefFlds becomes a, b in that order. If no key
  // is found, the list stays empty.
  const TCtrData* key = ReferencedTableKey(table_keys_, Objs->Ctr, aKey.RefTblName());
  if (key == nullptr) return;
  for (const std::string& name : key->Flds.Names()) aKey.RefFlds.Add(name);
}

void TASEParser::CheckConstraintSysName(TCtrData& aConstraint) {
  aConstraint.ASECheckSysName();
}

void TASEParser::ParseAlterTableOther(const TTableRef& aTable) {
  // REPLACE column DEFAULT value: the column's default changes in place.
  if (!IsIdent("REPLACE")) {
    ErrMsg(tsql_text::kUnknownAlterTable);
    NextSymbol();
    return;
  }
  NextSymbol();
  std::string name;
  bool bracketed = false;
  ReadColumnName(name, bracketed);
  CheckNext(kDefault);
  std::string value = ReadDefaultExpr();
  if (SameTextAscii(value, "NULL")) value.clear();
  // The clause has been read in full by now, so parsing goes on correctly after it, while a body
  // leaves the table alone. A column that is not found is passed over silently.
  if (in_body_) return;
  if (TFldData* column = FindTableColumn(aTable, name)) column->SetDefValue(value);
}

// ---- Routines

bool TASEParser::ParseRoutineClauses(TPrcData& aRoutine) {
  // The clauses are optional but tested once each, in this fixed order. One written out of order
  // is not picked up by an earlier test.
  if (IsIdent("MODIFIES")) {
    NextSymbol();
    MustBe("SQL");
    NextSymbol();
    MustBe("DATA");
    NextSymbol();
    aRoutine.ModifiesSqlData = true;
  }
  if (IsIdent("CALLED") || IsIdent("RETURNS")) {
    // CALLED ON NULL INPUT | RETURNS NULL ON NULL INPUT
    const bool strict = IsIdent("RETURNS");
    NextSymbol();
    // Only the RETURNS form has a NULL before ON. The rest, ON NULL INPUT, is common to both.
    if (strict) CheckNext(kNull);
    CheckNext(kOn);
    CheckNext(kNull);
    MustBe("INPUT");
    NextSymbol();
    aRoutine.ProcStrict = strict;
  }
  if (IsIdent("DYNAMIC")) {
    NextSymbol();
    MustBe("RESULT");
    NextSymbol();
    MustBe("SETS");
    NextSymbol();
    if (Check(kSyInteger)) aRoutine.DynamicResultSets = IntVal;
    NextSymbol();
  }
  if (IsIdent("DETERMINISTIC")) {
    NextSymbol();
    aRoutine.Deterministic = true;
  } else if (Sy == kNot) {
    NextSymbol();
    MustBe("DETERMINISTIC");
    NextSymbol();
    aRoutine.Deterministic = false;
  }
  if (IsIdent("EXPORTABLE")) {
    NextSymbol();
    aRoutine.Exportable = true;
  }
  // Without LANGUAGE the result is false and Body is untouched, though the clauses read above stay
  // set on the routine. From here on each part is required.
  if (!IsIdent("LANGUAGE")) return false;
  NextSymbol();
  aRoutine.Language = Sy == kSyIdent ? AsciiUpper(Ident) : std::string();
  CheckNext(kSyIdent);
  MustBe("PARAMETER");
  NextSymbol();
  MustBe("STYLE");
  NextSymbol();
  aRoutine.ParameterStyle = Sy == kSyIdent ? AsciiUpper(Ident) : std::string();
  CheckNext(kSyIdent);
  MustBe("EXTERNAL");
  NextSymbol();
  MustBe("NAME");
  NextSymbol();
  aRoutine.ExternalName = Sy == kSyString ? StrVal : std::string();
  CheckNext(kSyString);
  // An external routine has no body.
  aRoutine.Body.clear();
  return true;
}

// ---- Message functions

bool TASEParser::ParseDialectFactor(TDbObj* aObj) {
  if (Sy != kSyIdent) return false;
  if (!IsIdent("MSGSEND") && !IsIdent("MSGRECV") && !IsIdent("MSGPUBLISH") && !IsIdent("MSGCONSUME"))
    return false;
  ParseMsgFunction(aObj);
  return true;
}

void TASEParser::ParseMessageClause(TDbObj* aObj) {
  NextSymbol();  // MESSAGE
  if (IsIdent("HEADER") || IsIdent("PROPERTY") || IsIdent("SELECTOR")) {
    NextSymbol();
    ParseExpression(aObj);
    return;
  }
  ErrMsg(ase_text::kMustBeHeaderProperty);
  NextSymbol();
}

void TASEParser::ParseMsgFunction(TDbObj* aObj) {
  const std::string word = AsciiUpper(Ident);
  // MSGSEND and MSGPUBLISH take two leading arguments, the other two functions one. The word was
  // saved above because NextSymbol replaces Ident.
  const bool two = word == "MSGSEND" || word == "MSGPUBLISH";
  NextSymbol();
  CheckNext(kSyLParen);
  ParseExpression(aObj);
  if (two) {
    CheckNext(kSyComma);
    ParseExpression(aObj);
  }
  // Then OPTION, MESSAGE ..., RETURNS type and further arguments, the commas
  // between them optional.
  while (Sy != kSyRParen && !AtEnd() && Sy != kSyEOF && Sy != kSyTerm) {
    if (Sy == kSyComma) {
      NextSymbol();
    } else if (Sy == kOption) {
      NextSymbol();
      ParseExpression(aObj);
    } else if (IsIdent("MESSAGE")) {
      ParseMessageClause(aObj);
    } else if (IsIdent("RETURNS")) {
      NextSymbol();
      TFldData scratch(Objs);
      // The type is parsed only to get past it, so it goes into a throwaway field with registering
      // and computed columns off.
      ParseDataType(scratch, false, false);
    } else {
      const int start = ix;
      ParseExpression(aObj);
      // An expression that consumed nothing would repeat this round forever. Leaving the loop lets
      // the check for the closing parenthesis report the symbol.
      if (ix == start) break;
    }
  }
  CheckNext(kSyRParen);
}

}  // namespace qln
