// The T-SQL parser's construction, batch loop, statement dispatch, SET and the
// one-line statements.
#include "parsers/mssql/mssql_parser.h"

#include <memory>
#include <string>

#include "core/keywords/mssql_keywords.h"
#include "core/keywords/quoting.h"
#include "core/model/objs.h"
#include "core/options/mssql_options.h"
#include "parsers/mssql/mssql_parser_texts.h"
#include "parsers/mssql/mssql_symbols.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace tsql_sy;
using enum TDbObject;

// Passed on by the one-argument constructor. The two-argument constructor takes the traits from
// its caller, so a dialect built on this parser can differ in these points without changing the
// code below.
constexpr TTSqlTraits kMSSQLTraits{
    .Dialect = TDatabaseType::dbMSSQL,
    .ResWords = MSSQLResWords,
    .WideLetters = true,
    .TempNameBeforeAnyChar = true,
    .DefaultOwner = "dbo",
    .SecondPass = true,
    .ChildWithModel = false,
    .BodyDependencies = true,
    .LooseSemicolons = true,
    .OwnerIsSchema = true,
    .NumberedIsolationLevels = false,
    .BareDropIsColumn = false,
    .TrimBodyLines = true,
};

}  // namespace

// ---- Construction

TMSSQLParser::TMSSQLParser(TCustomExtract* aExtractor) : TMSSQLParser(aExtractor, kMSSQLTraits) {}

// The base class is initialised before traits_, so the reserved words must come from the aTraits
// parameter; traits_ does not hold them yet at that point.
TMSSQLParser::TMSSQLParser(TCustomExtract* aExtractor, const TTSqlTraits& aTraits)
    : TCustomSQLParser(aExtractor, aTraits.ResWords), traits_(aTraits) {
  SetDatabaseType(traits_.Dialect);
  SetTerm("\r\nGO");
  KeepInStep(table_parts_);
  KeepInStep(foreign_keys_to_, TModelList::mlCtr);
  KeepInStep(constraints_by_name_, TModelList::mlCtr);
  // These characters make #temp, @variable and @@name read as single identifiers.
  // ParseProcedureCall relies on it when it looks for '@' as the first character of a name.
  for (unsigned char c : {'#', '$', '@', '_'}) IdentCharSet[c] = true;
  // In Latin-1 the codes 192 to 255 are letters, except 215 (the multiplication sign) and 247 (the
  // division sign), which are set to false.
  if (traits_.WideLetters)
    for (int c = 192; c <= 255; ++c) IdentCharSet[static_cast<std::size_t>(c)] = c != 215 && c != 247;
  // Decided once, at construction. NewChildParser passes a null extractor, so with ChildWithModel
  // off the child finds no reason to want a child, and nesting stops at one level.
  const bool with_child = traits_.ChildWithModel ? Objs != nullptr : aExtractor != nullptr;
  // A member's child is one of its own kind, made when first needed (a
  // constructor cannot make it).
  child_wanted_ = with_child;
}

// The child gets the same traits, so that SQL held in a string is read in the dialect of the
// script around it.
std::unique_ptr<TMSSQLParser> TMSSQLParser::NewChildParser() const {
  return std::unique_ptr<TMSSQLParser>(new TMSSQLParser(nullptr, traits_));
}

// The child's owner_ points back to this object, so the child goes first, while all members of its
// owner still exist.
TMSSQLParser::~TMSSQLParser() {
  child_.reset();
}

std::string TMSSQLParser::QuoteIdent(std::string_view aIdent) {
  return MSSQLQuoteIdent(aIdent);
}

// The compare options live in the model. Without a model the answer is false, and IgnoreFileGroup
// does the same.
bool TMSSQLParser::CaseSensitiveNames() const {
  return Objs != nullptr && Objs->MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers;
}

bool TMSSQLParser::IgnoreFileGroup() const {
  return Objs != nullptr && Objs->MSSQLServerOptions().MSSQLCompareOptions().IgnoreFileGroup;
}

// An empty result also covers the case of no model, so callers cannot tell the two apart.
std::string TMSSQLParser::ServerCollation() const {
  return Objs != nullptr ? Objs->MSSQLServerOptions().Collation : std::string();
}

// ---- Entry points

void TMSSQLParser::StartRun() {
  // ParseFile and ParseScript reset only quoted_ident_. A bodies_pending_ that ParseText set for
  // one file is therefore not cleared by starting the next; that happens here, at the start of a
  // run.
  quoted_ident_ = false;
  bodies_pending_ = false;
}

// Each file starts with quoted identifiers off, whatever a SET QUOTED_IDENTIFIER in the file
// before it left behind.
bool TMSSQLParser::ParseFile(const std::string& aFileName, TCustomObjs* aObjs) {
  quoted_ident_ = false;
  return TCustomSQLParser::ParseFile(aFileName, aObjs);
}

void TMSSQLParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  quoted_ident_ = false;
  TCustomSQLParser::ParseScript(aScript, aObjs);
  // A reader runs the second pass and the links once, after its last file.
  if (Extractor() == nullptr) Link_Depend();
}

// Each batch becomes one statement of the script. ParseBatch leaves its result in the st...
// fields, and as ParseStatement resets them for each script-level statement it reads itself, a
// batch that holds SET NOCOUNT ON and then CREATE VIEW v is recorded as the view.
void TMSSQLParser::ParseText() {
  bodies_pending_ = true;
  // Reading methods expect Sy to be their first symbol already and leave it on the symbol after
  // their last, so the first one has to be fetched before the loop.
  NextSymbol();
  while (!AtTextEnd() && !TerminateRequested) {
    StBegPos = SyBegPos;
    // ParseBatch stops at the batch terminator without reading past it. This branch takes that
    // step; without it the loop would stay on the same terminator.
    if (Sy == kSyTerm || Sy == kSyEOF) {  // an empty batch, or a character reported as invalid
      NextSymbol();
      continue;
    }
    ParseBatch();
    // AddStatement hands the statement back through st. Clearing it for each batch keeps
    // statement_ from pointing at the previous batch's statement if nothing is handed back.
    TObject* st = nullptr;
    AddStatement(stType, stObjName, stDbObj, stDbOper, stOwnName, st);
    statement_ = st;
  }
}

// Reads statements up to the terminator, which stays the current symbol for ParseText. Semicolons
// between statements are optional, so a new statement may begin right where the last one ended.
void TMSSQLParser::ParseBatch() {
  ResetStatementFields();
  while (Sy != kSyTerm && !AtTextEnd()) {
    if (Sy == kSySemicolon || Sy == kSyEOF) {  // an empty statement, or an invalid character (reported)
      NextSymbol();
      continue;
    }
    const int start = ix;
    ParseStatement(nullptr);
    // Nesting beyond the limit gives up this round of the batch. The flag is cleared after the
    // loop, since ParseCallArguments would otherwise stop before its first argument in everything
    // read later.
    if (too_deep_) break;
    while (Sy == kSySemicolon) NextSymbol();
    // A statement that read nothing would be read again for ever.
    if (ix == start) NextSymbol();
  }
  too_deep_ = false;
}

// The defaults describe a plain statement that touches no known object. They remain in place when
// a statement's reader sets nothing.
void TMSSQLParser::ResetStatementFields() {
  stType = TStatType::stStatement;
  stObjName.clear();
  stDbObj = dboUnknown;
  stDbOper = TDbOperation::odbUnknown;
  stOwnName.clear();
}

// An invalid character is also reported as kSyEOF, so the symbol alone does not prove the end. A
// loop that tested only Sy would stop in the middle of the script.
bool TMSSQLParser::AtTextEnd() const {
  return Sy == kSyEOF && AtEnd();
}

// Reads just one statement of aText, as the child runs ParseStatement and not the batch loop. What
// it finds goes into the parent's model, but a SET inside the text changes the child's settings
// only and is not copied back.
void TMSSQLParser::ParseInChildParser(const std::string& aText) {
  // Dynamic SQL in a body runs when the body runs.
  if (!child_wanted_ || in_body_) return;
  if (child_ == nullptr) {
    // The child reads statements held in strings (dynamic SQL) into the same
    // model; it never has a child of its own.
    child_ = NewChildParser();
    child_->owner_ = this;
  }
  // Everything below is copied on every call, not just when the child is made, because the child
  // is kept and the parent's model, file name and settings can change between calls.
  TMSSQLParser& child = *child_;
  child.OnErrorMessage = OnErrorMessage;
  child.OnLogNextLine = OnLogNextLine;
  child.OnDebugMessage = OnDebugMessage;
  child.UpdateProgress = false;
  // Given after construction, so it no longer influences child_wanted_ of the child.
  child.SetExtractor(Extractor());
  child.Objs = Objs;
  child.SetScriptFileName(ScriptFileName());
  child.SetText(aText);
  // Must be set before the first NextSymbol: whether "x" in double quotes is a name or a string
  // depends on this setting when the symbol is read.
  child.quoted_ident_ = quoted_ident_;
  child.AnsiNulls = AnsiNulls;
  child.NextSymbol();
  child.ParseStatement(nullptr);
  child.SetText({});
}

// ---- Statements

bool TMSSQLParser::IsStatementStart() const {
  // Keep this list in step with the switch in ParseStatement. A word that has a case there but is
  // absent here is reported as unknown and still read; a word listed here without a case falls
  // into the default branch there.
  switch (Sy) {
    case kSyIdent:
    case kSyLParen:
    case kBulk:
    case kSet:
    case kInsert:
    case kDelete:
    case kUpdate:
    case kReconfigure:
    case kCreate:
    case kAlter:
    case kDrop:
    case kSetUser:
    case kExec:
    case kTruncate:
    case kShutdown:
    case kUpdateText:
    case kReadText:
    case kGrant:
    case kRevoke:
    case kDeny:
    case kSelect:
    case kWith:
    case kBegin:
    case kIf:
    case kWhile:
    case kReturn:
    case kRaiserror:
    case kWaitFor:
    case kFetch:
    case kDeclare:
    case kDbcc:
    case kBackup:
    case kRestore:
    case kEndConversation:
    case kUse:
    case kOpen:
    case kDeallocate:
    case kDump:
    case kCheckpoint:
    case kBreak:
    case kContinue:
    case kPrint:
    case kCommit:
    case kRollback:
    case kGoto:
    case kSave:
    case kClose:
    case kLabel: return true;
    default: return false;
  }
}

void TMSSQLParser::ParseUnreadStatement() {
  // The server runs it; it changes no schema.
  const std::string word = Sy == kSyIdent ? Ident : SyResWord;
  // The word is copied first because reading on replaces Ident and SyResWord. The text itself is
  // dropped, and the warning points to the statement's start, not to where reading ended.
  ReadTextToStatementEnd();
  Warn(std::string(tsql_text::kNotReadStatement) + word, st_line_, st_col_);
}

// Leaves out names and opening parentheses. Both can start a statement, a call or a query, but
// they can just as well continue the previous one, as an alias after a table name does.
bool TMSSQLParser::IsStatementStartWord() const {
  return Sy != kSyIdent && Sy != kSyLParen && IsStatementStart();
}

// aObj is the object whose body is being read, and null for a statement of the script itself. That
// difference decides whether the st... fields are reset, whether a scratch model is used and
// whether session settings are put back. The result is false when the first symbol starts no known
// statement; the switch still runs then, so that reading moves on.
bool TMSSQLParser::ParseStatement(TDbObj* aObj) {
  if (Sy == kSyTerm || AtTextEnd()) return true;
  // The dialect gets the first chance. When it takes the statement, nothing below runs, so the
  // fields, st_line_ and st_col_ keep their earlier values.
  if (ParseDialectStatement(aObj)) return true;
  bool known = true;
  if (!IsStatementStart()) {
    ErrMsg(std::string(tsql_text::kUnknownStatement) + SyResWord);
    known = false;
  }
  // Statements in a body must not reset the fields: they hold the name and kind of the object
  // being created, which ParseText still needs after the body.
  if (aObj == nullptr) ResetStatementFields();
  st_line_ = SyLine;
  st_col_ = SyCol;
  // A statement in a body runs when the body runs, not when the script
  // does: what it would create, change or drop goes to a scratch model, and
  // a SET of the session leaves the script's own settings.
  std::unique_ptr<TObjs> scratch;
  TObjs* const model = Objs;
  const bool quoted_ident = quoted_ident_, ansi_nulls = AnsiNulls, outer_in_body = in_body_;
  // Once inside a body, nested calls stay inside it even if they pass no object.
  // ParseInChildParser checks this flag and leaves dynamic SQL unread there.
  in_body_ = in_body_ || aObj != nullptr;
  // A scratch model is made only for statements that may write to the model, so an ordinary SELECT
  // or IF in a body does not pay for one.
  if (aObj != nullptr && Objs != nullptr && ChangesModel()) {
    scratch = std::make_unique<TObjs>();
    scratch->SetDatabaseType(Objs->DatabaseType());
    Objs = scratch.get();
  }
  switch (Sy) {
    case kSyIdent:
      if (IsIdent("SEND") || IsIdent("RECEIVE") || IsIdent("DISABLE") || IsIdent("ENABLE")) {
        SkipToStatementEnd();
      } else if (IsIdent("MERGE") || IsIdent("THROW")) {
        // Data and errors: a script's MERGE or THROW changes no schema.
        const std::string word = AsciiUpper(Ident);
        if (word == "MERGE")
          ParseMerge(aObj);
        else
          ParseThrow(aObj);
        if (aObj == nullptr) Warn(std::string(tsql_text::kNotReadStatement) + word, st_line_, st_col_);
      } else if (IsIdent("REVERT")) {
        // REVERT may stand alone or be followed by WITH COOKIE = @c; the value is skipped.
        NextSymbol();
        if (Sy == kWith) {
          NextSymbol();
          MustBe("COOKIE");
          NextSymbol();
          CheckNext(kSyEqual);
          SkipSimpleExpr();
        }
      } else {
        // A name at the start of a statement that is none of the words above is a procedure called
        // without EXEC.
        ParseProcedureCall(aObj, false);
      }
      break;
    case kBulk: ParseUnreadStatement(); break;
    case kSet: ParseSetStatement(aObj); break;
    case kCreate: ParseCreate(aObj); break;
    case kAlter: ParseAlter(aObj); break;
    case kExec: ParseExec(aObj); break;
    case kDrop: ParseDrop(); break;
    case kGrant: ParseGrant(aObj != nullptr); break;
    case kRevoke: ParseRevoke(aObj != nullptr); break;
    case kDeny: ParseDeny(); break;
    case kSyLParen:
    case kSelect: ParseQueryExpr(aObj); break;
    case kWith:
      // INSERT, UPDATE, DELETE and MERGE go through ParseStatement again with the same aObj. If no
      // such statement follows the tables, the final Check reports that SELECT was expected.
      ParseCommonTables(aObj);
      // The statement that uses the common tables.
      if (Sy == kSelect || Sy == kSyLParen)
        ParseQueryExpr(aObj);
      else if (Sy == kInsert || Sy == kUpdate || Sy == kDelete || IsIdent("MERGE"))
        ParseStatement(aObj);
      else
        Check(kSelect);
      break;
    case kInsert: ParseInsert(aObj); break;
    case kDelete: ParseDelete(aObj); break;
    case kUpdate: ParseUpdate(aObj); break;
    case kBegin: ParseBegin(aObj); break;
    case kIf: ParseIf(aObj); break;
    case kWhile: ParseWhile(aObj); break;
    case kReturn: ParseReturn(aObj); break;
    case kRaiserror: ParseRaiserror(aObj); break;
    case kWaitFor: ParseWaitfor(aObj); break;
    case kFetch: ParseFetch(aObj); break;
    case kDeclare: ParseDeclare(aObj); break;
    case kDbcc: ParseDbcc(); break;
    case kSetUser:
    case kUpdateText:
    case kReadText:
    case kBackup:
    case kRestore:
    case kEndConversation:
      // Data, files and conversations: nothing of the schema.
      NextSymbol();
      SkipToStatementEnd();
      break;
    case kReconfigure:
      NextSymbol();
      if (Sy == kWith) {
        NextSymbol();
        MustBe("OVERRIDE");
        NextSymbol();
      }
      break;
    // The name is read only to get past it and to have its form checked. Removing rows leaves the
    // model as it is.
    case kTruncate: {
      NextSymbol();
      CheckNext(kTable);
      std::string database, owner, name;
      ReadThreePartName(database, owner, name);
      break;
    }
    case kShutdown:
      NextSymbol();
      if (Sy == kWith) {
        NextSymbol();
        MustBe("NOWAIT");
        NextSymbol();
      }
      break;
    case kUse:
      NextSymbol();
      ReadObjectName(dboDatabase, false);
      break;
    case kOpen:
    case kClose:
      NextSymbol();
      if (IsIdent("GLOBAL")) NextSymbol();
      CheckNext(kSyIdent);
      break;
    case kDeallocate:
      NextSymbol();
      if (Sy == kCursor) NextSymbol();
      CheckNext(kSyIdent);
      break;
    case kDump: {
      NextSymbol();
      CheckNext(kTran);
      std::string database, owner, name;
      ReadThreePartName(database, owner, name);
      if (Sy == kWith) {
        NextSymbol();
        CheckNext(kSyIdent);
      }
      break;
    }
    case kCheckpoint:
    case kBreak:
    case kContinue:
    case kLabel: NextSymbol(); break;
    case kPrint:
      NextSymbol();
      ParseExpression(aObj);
      while (Sy == kSyComma) {
        NextSymbol();
        ParseExpression(aObj);
      }
      break;
    case kCommit:
    case kRollback:
      // WORK, TRAN and the transaction name are all optional. An identifier right after TRAN is
      // taken as that name.
      NextSymbol();
      if (IsIdent("WORK")) {
        NextSymbol();
      } else if (Sy == kTran) {
        NextSymbol();
        if (Sy == kSyIdent) NextSymbol();
      }
      break;
    case kGoto:
      NextSymbol();
      CheckNext(kSyIdent);
      break;
    case kSave:
      NextSymbol();
      CheckNext(kTran);
      CheckNext(kSyIdent);
      break;
    default:
      // Reached by symbols that IsStatementStart refuses. Stepping over the symbol keeps the
      // calling loops from meeting it again.
      ErrMsg(std::string(tsql_text::kUnknownDDL) + SyResWord);
      NextSymbol();
      known = false;
      break;
  }
  // Objs has to leave the scratch model before this method returns, as the scratch model is
  // destroyed then.
  Objs = model;
  in_body_ = outer_in_body;
  // For a script-level statement the settings are left as changed, which is how a SET takes effect
  // on the batches after it.
  if (aObj != nullptr) {
    quoted_ident_ = quoted_ident;
    AnsiNulls = ansi_nulls;
  }
  return known;
}

// These words are not reserved, so they arrive as identifiers and are compared by text. USER is a
// reserved word and has its own case in ParseCreate.
bool TMSSQLParser::IsServerObjectWord() {
  for (std::string_view word : {"LOGIN", "ASSEMBLY", "MESSAGE", "CONTRACT", "QUEUE", "SERVICE", "CERTIFICATE"})
    if (IsIdent(word)) return true;
  return false;
}

// Judged by the first symbol alone. Any statement that starts with an identifier counts, even
// MERGE, which at worst means a scratch model that stays empty.
bool TMSSQLParser::ChangesModel() {
  switch (Sy) {
    case kCreate:
    case kAlter:
    case kDrop:
    case kExec:
    case kGrant:
    case kRevoke:
    case kDeny:
    case kSyIdent: return true;  // a procedure called without EXEC: sp_addtype ...
    default: return false;
  }
}

// Only the object part of the name is compared, in lower case, so dbo.SP_RENAME is recognised as
// well. System procedures that change the model have readers of their own; other calls just have
// their arguments read, and at script level an unknown sp_ procedure also gets a warning.
void TMSSQLParser::ParseProcedureCall(TDbObj* aObj, bool aAfterExec) {
  ReadObjectName(dboProcedure);
  // In EXEC @rc = sp_addtype the first read yields @rc; the equals sign shows that it was the
  // result variable, and the second read yields sp_addtype.
  if (Sy == kSyEqual && !IdentObjName.empty() && IdentObjName[0] == '@') {
    // EXEC @result = procedure
    NextSymbol();
    ReadObjectName(dboProcedure);
  }
  const std::string name = AsciiLower(IdentObjName);
  if (ParseDialectProcedure(name, aObj)) return;
  if (name == "sp_addtype") return ParseAddType();
  if (name == "sp_bindrule") return ParseBindRule();
  if (name == "sp_addextendedproperty") return ParseAddExtendedProperty();
  if (name == "sp_executesql") return ParseExecuteSql();
  if (name == "sp_droptype") return ParseDropType();
  if (name == "sp_dboption") return ParseDbOption();
  if (name == "sp_rename") return ParseRename(aObj);
  // A message of the server's: no schema.
  if (name == "sp_addmessage") return ParseCallArguments(aObj);
  // Only the bare form is held to two strings and the end of the batch. After EXEC the same
  // procedure is read like any other call, with the general warning.
  if (!aAfterExec && name == "sp_addextendedproc") {
    CheckNext(kSyString);
    CheckNext(kSyComma);
    CheckNext(kSyString);
    // The procedure must be alone in its batch.
    if (!AtTextEnd()) Check(kSyTerm);
    return;
  }
  // The bare form takes an option name and, if a comma follows, an integer value. It raises no
  // warning, unlike the form after EXEC.
  if (!aAfterExec && name == "sp_configure") {
    if (Sy == kSyIdent || Sy == kSyString)
      NextSymbol();
    else
      ErrMsg(tsql_text::kMustBeIdentOrString);
    if (Sy == kSyComma) {
      NextSymbol();
      CheckNext(kSyInteger);
    }
    return;
  }
  // Copied before the arguments are read, as expressions can replace IdentObjName. It keeps the
  // script's spelling for the warning, where name is in lower case.
  const std::string called = IdentObjName;
  ParseCallArguments(aObj);
  // System procedures change the database's schema, settings and rights;
  // in a body they run later.
  if (name.starts_with("sp_") && aObj == nullptr)
    Warn(std::string(tsql_text::kNotReadStatement) + "EXEC " + called, st_line_, st_col_);
}

// Nothing marks the end of a call without arguments, so the next statement may follow at once. In
// EXEC p UPDATE t SET ... the word UPDATE could start an expression, yet it must end the call.
void TMSSQLParser::ParseCallArguments(TDbObj* aObj) {
  // Values, @name = value, OUTPUT and DEFAULT. A called procedure is not
  // one the caller depends on: it is looked up when the call runs.
  if (!IsExprStart() || Sy == kUpdate || Sy == kNot || Sy == kExists || IsStatementIdent()) return;
  for (;;) {
    // After the nesting limit is hit, the loop must end here and leave the rest to ParseBatch.
    if (too_deep_) return;
    ParseExpression(aObj);
    if (IsIdent("OUTPUT") || IsIdent("OUT")) NextSymbol();
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  if (Sy == kWith && !ParenthesisFollows()) {
    // WITH RECOMPILE, WITH RESULT SETS (...)
    NextSymbol();
    while (Sy == kSyIdent) NextSymbol();
    SkipBalanced();
  }
}

void TMSSQLParser::ParseExec(TDbObj* aObj) {
  NextSymbol();
  if (Sy == kAs) {
    // EXECUTE AS USER = 'name' | LOGIN = 'name' | CALLER
    NextSymbol();
    if (Sy == kUser || IsIdent("LOGIN")) {
      NextSymbol();
      CheckNext(kSyEqual);
      ParseSimpleExpr(aObj);
      // Covers WITH NO REVERT and WITH COOKIE INTO @c. INTO needs its own test because it is a
      // reserved word; @c reads as an identifier.
      if (Sy == kWith) {
        NextSymbol();
        while (Sy == kSyIdent || Sy == kInto) NextSymbol();
      }
    } else if (IsIdent("CALLER") || IsIdent("SELF") || IsIdent("OWNER")) {
      NextSymbol();
    } else {
      ErrMsg(tsql_text::kMustBeLoginUserCaller);
    }
    return;
  }
  // The result variable of EXEC @rc = p is an identifier too, so that form also goes this way.
  if (Sy == kSyIdent) return ParseProcedureCall(aObj, true);
  // EXEC (@sql), EXEC ('text') [AT server]: the text is not read.
  ParseExpression(aObj);
  if (IsIdent("AT")) {
    NextSymbol();
    CheckNext(kSyIdent);
  }
}

// Skips to the end of the batch and not to a semicolon, so any statements that follow in the batch
// are skipped too. Callers that have already reported an error pass no text and get no second
// message.
void TMSSQLParser::SkipStatement(std::string_view aWhat) {
  if (!aWhat.empty()) Warn(std::string(tsql_text::kSkippedStatement) + std::string(aWhat), st_line_, st_col_);
  while (Sy != kSyTerm && !AtTextEnd()) NextSymbol();
}

// Builds the wording for a skip warning and reads past those symbols. For CREATE ROLE r the caller
// has read CREATE; this adds ROLE, then the name through QuoteIdent. At most three further
// reserved words are taken, so the message stays short.
std::string TMSSQLParser::StatementWords() {
  std::string words = Sy == kSyIdent ? Ident : SyResWord;
  NextSymbol();
  for (int i = 0; i < 3 && IsKeyword(Sy); ++i) {
    words += " " + SyResWord;
    NextSymbol();
  }
  if (Sy == kSyIdent) {
    ReadObjectName(dboUnknown, false);
    words += " " + (IdentUsrName.empty() ? std::string() : QuoteIdent(IdentUsrName) + ".") +
             QuoteIdent(IdentObjName);
  }
  return words;
}

// On an error the symbol is not read, so it can still begin the next statement.
void TMSSQLParser::ExpectOnOff(std::string_view aMessage) {
  if (Sy == kOn || Sy == kOff)
    NextSymbol();
  else
    ErrMsg(aMessage);
}

// ---- SET

void TMSSQLParser::ParseSetStatement(TDbObj* aObj) {
  // Options that are reserved words are finished inside the switch. Only identifiers get past it,
  // to be compared by text below.
  NextSymbol();
  switch (Sy) {
    case kTextSize:
      NextSymbol();
      CheckNext(kSyInteger);
      return;
    case kIdentityInsert: {
      NextSymbol();
      std::string database, owner, name;
      ReadThreePartName(database, owner, name);
      ExpectOnOff(tsql_text::kMustBeOnOffDot);
      return;
    }
    // READ is a reserved word while the other level words are identifiers, hence the two kinds of
    // test. A number is accepted only if the traits allow it; with kMSSQLTraits it is reported as
    // an unknown level.
    case kTran:
      NextSymbol();
      MustBe("ISOLATION");
      NextSymbol();
      MustBe("LEVEL");
      NextSymbol();
      if (Sy == kRead) {
        NextSymbol();
        if (IsIdent("UNCOMMITTED") || IsIdent("COMMITTED"))
          NextSymbol();
        else
          ErrMsg(tsql_text::kUnknownIsolationLevel);
      } else if (IsIdent("REPEATABLE")) {
        NextSymbol();
        CheckNext(kRead);
      } else if (IsIdent("SERIALIZABLE") || IsIdent("SNAPSHOT") ||
                 (Sy == kSyInteger && traits_.NumberedIsolationLevels)) {
        NextSymbol();
      } else {
        ErrMsg(tsql_text::kUnknownIsolationLevel);
      }
      return;
    case kRowCount:
      NextSymbol();
      // The count may be a variable as well as a number, so an expression is skipped instead of an
      // integer being required.
      SkipSimpleExpr();
      return;
    case kStatistics:
      // SET STATISTICS IO / TIME / PROFILE / XML ON: a session setting.
      NextSymbol();
      if (Sy == kSyIdent) NextSymbol();
      ExpectOnOff(tsql_text::kMustBeOnOff);
      return;
    case kSyIdent: break;
    default:
      ErrMsg(tsql_text::kUnknownSet);
      NextSymbol();
      return;
  }
  if (IsIdent("QUOTED_IDENTIFIER")) {
    NextSymbol();
    if (Sy == kOn || Sy == kOff) {
      // In force from the symbol after it on.
      quoted_ident_ = Sy == kOn;
      NextSymbol();
    } else {
      ErrMsg(tsql_text::kMustBeOnOff);
    }
    return;
  }
  if (IsIdent("ANSI_NULLS")) {
    NextSymbol();
    // The setting changes only on a proper ON or OFF. With anything else it keeps its value, and
    // the next line reports the error.
    if (Sy == kOn || Sy == kOff) AnsiNulls = Sy == kOn;
    ExpectOnOff(tsql_text::kMustBeOnOff);
    return;
  }
  // Session options with no effect on the model: their form is checked and their value dropped.
  for (std::string_view option : {"NOCOUNT", "IMPLICIT_TRANSACTIONS", "ARITHABORT", "NUMERIC_ROUNDABORT",
                                  "CONCAT_NULL_YIELDS_NULL", "ANSI_WARNINGS", "NOEXEC"}) {
    if (!IsIdent(option)) continue;
    NextSymbol();
    ExpectOnOff(tsql_text::kMustBeOnOff);
    return;
  }
  if (IsIdent("DATEFORMAT")) {
    NextSymbol();
    CheckNext(kSyIdent);
    return;
  }
  if (IsIdent("ANSI_PADDING")) {
    // The first call moves to the value and the second past it, without checking what it is.
    NextSymbol();
    NextSymbol();
    return;
  }
  if (IsIdent("BLOBFILE")) {
    NextSymbol();
    // The file name travels in the statement fields, which ParseText hands to AddStatement at the
    // end of the batch. Check does not read on, so the step past the symbol follows in either
    // case.
    if (Check(kSyString)) {
      stType = TStatType::stSetBlobFile;
      stObjName = StrVal;
    }
    NextSymbol();
    return;
  }
  // A variable (@v = value, @v += value) or another session option and its value.
  NextSymbol();
  // For SET @v += 1 the plus is followed by an equals sign, so control goes on to the assignment
  // below and 1 is read as the expression. For SET LOCK_TIMEOUT -1 the minus is followed by 1,
  // which is stepped over before returning.
  if (Sy == kSyPlus || Sy == kSyMinus || Sy == kSyStar || Sy == kSySlash || Sy == kSyPercent ||
      Sy == kSyAmpersand || Sy == kBar || Sy == kCaret) {
    NextSymbol();
    if (Sy != kSyEqual) {
      // The sign of a value: SET LOCK_TIMEOUT -1.
      if (Sy != kSyTerm && !AtTextEnd()) NextSymbol();
      return;
    }
  }
  if (Sy == kSyEqual) {
    NextSymbol();
    ParseExpression(aObj);
    return;
  }
  // An option with a bare value, such as SET LANGUAGE and a language name: one symbol is skipped,
  // but never the batch terminator.
  if (Sy != kSyTerm && !AtTextEnd()) NextSymbol();
}

// ---- CREATE and ALTER

void TMSSQLParser::ParseCreate(TDbObj* /*aObj*/) {
  // The enclosing object is not needed here. ParseStatement has already pointed Objs at a scratch
  // model if this CREATE stands in a body.
  NextSymbol();
  if (ParseDialectCreate()) return;
  if (Sy == kOr) {
    // CREATE OR ALTER: replaces an object of that name, as ALTER does.
    NextSymbol();
    CheckNext(kAlter);
    return ParseAlterObject();
  }
  // The last flag of the view, procedure and trigger readers means ALTER, so it is false here and
  // true in ParseAlterObject. The middle flag of ParseCreateProcedure marks a function.
  switch (Sy) {
    case kView: ParseCreateView(nullptr, false); return;
    case kProc: ParseCreateProcedure(nullptr, false, false); return;
    case kFunction: ParseCreateProcedure(nullptr, true, false); return;
    case kTrigger: ParseCreateTrigger(nullptr, false); return;
    case kDatabase: ParseCreateDatabase(); return;
    case kSchema: ParseCreateSchema(); return;
    case kRule: ParseCreateRule(nullptr); return;
    case kDefault: ParseCreateDefault(nullptr); return;
    case kTable: ParseCreateTable(nullptr); return;
    case kPrimary: ParseCreateXmlIndex(); return;
    case kIndex: ParseCreateIndex(false, false); return;
    // The arguments of ParseCreateIndex are unique and clustered: UNIQUE CLUSTERED gives true,
    // true, and UNIQUE alone gives true, false. The words are read here, so it always starts at
    // INDEX in valid text.
    case kUnique: {
      NextSymbol();
      const bool clustered = Sy == kClustered;
      if (Sy == kClustered || Sy == kNonclustered) NextSymbol();
      ParseCreateIndex(true, clustered);
      return;
    }
    case kClustered:
    case kNonclustered: {
      const bool clustered = Sy == kClustered;
      NextSymbol();
      if (IsIdent("COLUMNSTORE")) return ParseColumnstoreIndex();
      ParseCreateIndex(false, clustered);
      return;
    }
    case kSyIdent:
      if (IsIdent("TYPE")) return ParseCreateType();
      if (IsIdent("COLUMNSTORE")) return ParseColumnstoreIndex();
      if (IsIdent("XML")) return ParseCreateXml();
      if (IsServerObjectWord()) return ParseServerObject(false);
      break;
    case kUser: return ParseServerObject(false);
    default: break;
  }
  // A word means a kind of object that is not modelled, which earns a warning. Any other symbol
  // cannot name an object and is an error.
  if (Sy == kSyIdent || IsKeyword(Sy)) {
    // Roles, sequences, synonyms, full-text catalogues and the like.
    SkipStatement("CREATE " + StatementWords());
    return;
  }
  ErrMsg(std::string(tsql_text::kUnknownCreate) + SyResWord);
  SkipStatement();
}

void TMSSQLParser::ParseAlter(TDbObj* /*aObj*/) {
  NextSymbol();
  if (Sy == kTable) return ParseAlterTable();
  if (Sy == kDatabase) return ParseAlterDatabase();
  if (IsIdent("ASSEMBLY") || IsIdent("QUEUE") || IsIdent("CERTIFICATE") || IsIdent("LOGIN"))
    return ParseServerObject(true);
  ParseAlterObject();
}

// Shared by ALTER and CREATE OR ALTER. Tables and databases are handled in ParseAlter before this
// call, so CREATE OR ALTER TABLE ends as a skipped statement with a warning.
void TMSSQLParser::ParseAlterObject() {
  switch (Sy) {
    case kView: return ParseCreateView(nullptr, true);
    case kProc: return ParseCreateProcedure(nullptr, false, true);
    case kFunction: return ParseCreateProcedure(nullptr, true, true);
    case kTrigger: return ParseCreateTrigger(nullptr, true);
    default: break;
  }
  if (Sy == kSyIdent || IsKeyword(Sy)) {
    SkipStatement("ALTER " + StatementWords());
    return;
  }
  ErrMsg(tsql_text::kUnknownAlter);
  SkipStatement();
}

// ---- Expressions read as text

void TMSSQLParser::SkipParenthesized() {
  // Expects Sy to be the opening parenthesis. For (a (b)) the depth goes 1, 2, 1, 0, and Sy ends
  // on the symbol after the last one. An unclosed parenthesis stops at the end of the batch.
  int depth = 0;
  do {
    if (Sy == kSyLParen) {
      ++depth;
    } else if (Sy == kSyRParen) {
      --depth;
    }
    NextSymbol();
  } while (depth > 0 && Sy != kSyTerm && !AtTextEnd());
}

std::string TMSSQLParser::ReadSimpleExprText() {
  const int begin = SyBegPos;
  SkipSimpleExpr();
  return TextFrom(begin);
}

// A semicolon inside parentheses does not end the text. A closing parenthesis without a partner is
// not counted: a depth below zero would hide the next semicolon.
std::string TMSSQLParser::ReadTextToStatementEnd() {
  const int begin = SyBegPos;
  int depth = 0;
  while (Sy != kSyTerm && !AtTextEnd() && !(depth == 0 && Sy == kSySemicolon)) {
    if (Sy == kSyLParen) {
      ++depth;
    } else if (Sy == kSyRParen && depth > 0) {
      --depth;
    }
    NextSymbol();
  }
  return TextFrom(begin);
}

// Sy is already the symbol after the wanted text, so the end is taken from prev_sy_end_, where the
// last symbol read ended. The result is the script's own spelling, with inner spacing kept.
std::string TMSSQLParser::TextFrom(int aBegPos) const {
  return Trim(GetText(aBegPos, prev_sy_end_ - aBegPos));
}

}  // namespace qln
