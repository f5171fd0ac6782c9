/*
 * Reads a DB2 script statement by statement, picks a handler from each statement's leading
 * symbols, and reports what was read. ParseText drives the loop: it resets report_, lets
 * ParseStatement choose the handler, checks for the terminator and passes report_ on through
 * Report. Handlers share one current symbol (Sy, Ident, quoted_) and must leave it on the
 * terminator; otherwise the loop raises an error and resynchronises with SkipToTerminator. Names
 * travel through IdentSchName and IdentObjName, which the next name read overwrites. SET SCHEMA
 * changes Objs->CurrentSchema, against which later unqualified names are resolved.
 */
#include "parsers/db2/db2_parser.h"

#include <algorithm>
#include <span>
#include <string>

#include "core/keywords/db2_keywords.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/db2/db2_parser_texts.h"
#include "parsers/db2/db2_symbols.h"
#include "parsers/framework/parser_texts.h"
#include "parsers/framework/script_text.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace db2_sy;
using enum TDbObject;
using enum TDbOperation;
using enum TStatType;

// First words of statements the server runs whose objects the model has no
// kind for: read to their terminator with a warning.
constexpr std::string_view kNotModelledVerbs[] = {
    "CALL",    "COMMENT", "DECLARE",  "EXECUTE",   "LOCK",     "MERGE", "PREPARE",  "REFRESH",
    "RELEASE", "REVOKE",  "ROLLBACK", "SAVEPOINT", "TRUNCATE", "AUDIT", "TRANSFER",
};

// The kinds CREATE, ALTER and DROP name that the model does not hold.
constexpr std::string_view kNotModelledKinds[] = {
    "AUDIT",     "BUFFERPOOL", "EVENT",     "FUNCTION",  "GLOBAL",      "HISTOGRAM", "MASK",
    "METHOD",    "MODULE",     "NICKNAME",  "PACKAGE",   "PERMISSION",  "PROCEDURE", "PUBLIC",
    "ROLE",      "SECURITY",   "SEQUENCE",  "SERVER",    "SERVICE",     "SPECIFIC",  "STOGROUP",
    "SYNONYM",   "THRESHOLD",  "TRANSFORM", "TRUSTED",   "TYPE",        "USAGE",     "VARIABLE",
    "WORK",      "WORKLOAD",   "WRAPPER",
};

// The comparison is exact and the lists are in capitals, so callers pass the word through
// UpperText first.
bool InList(std::string_view word, std::span<const std::string_view> list) {
  return std::ranges::find(list, word) != list.end();
}

}  // namespace

TDB2Parser::TDB2Parser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor, DB2ResWords) {
  SetDatabaseType(TDatabaseType::dbDB2);
  SetTerm(";");
  KeepInStep(table_parts_);
  // Foreign keys are constraints, so this lookup needs to follow the constraint list alone.
  KeepInStep(parts_referencing_, TModelList::mlCtr);
}

TDB2Parser::~TDB2Parser() = default;

// ---- Scanning

void TDB2Parser::NextSymbol() {
  // Cleared before the base scan, because AfterSymbol may set it for the symbol being read;
  // clearing it afterwards would lose the mark.
  quoted_ = false;
  TCustomSQLParser::NextSymbol();
}

void TDB2Parser::AfterSymbol() {
  // The scanner delivers double-quoted text as a string. Turning it into an identifier here lets
  // the name readers treat both spellings alike, with quoted_ as the only trace of the quotes.
  if (Sy == kSyString && StrQuoteCh == u'"') {
    Sy = kSyIdent;
    Ident = StrVal;
    quoted_ = true;
  }
}

bool TDB2Parser::IsIdent(std::string_view word) {
  // AfterSymbol makes a quoted name an ordinary kSyIdent, so without this test "BEGIN" in quotes
  // would open a block in SkipToTerminator.
  return !quoted_ && TCustomSQLParser::IsIdent(word);
}

// ---- Names

bool TDB2Parser::AtName() const {
  return Sy == kSyIdent || (Sy >= kSyFirstKeyword && !Ident.empty());
}

std::string TDB2Parser::NameHere() const {
  // A keyword keeps the letter case of the text in Ident; as a name it is
  // folded like any other unquoted name.
  return quoted_ ? Ident : UpperText(Ident);
}

std::string TDB2Parser::ReadNamePart() {
  // A star is accepted as a name part, so SALES.* reads as schema SALES and object *.
  if (Sy == kSyStar) {
    NextSymbol();
    return "*";
  }
  if (!AtName()) {
    // Where no name stands, the error is raised and the caller goes on with an empty part.
    Check(kSyIdent);
    return {};
  }
  std::string part = NameHere();
  NextSymbol();
  return part;
}

// The first part is taken as the object and moved to the schema only when a dot follows:
// sales.orders ends as SALES and ORDERS, while orders alone leaves the schema empty. At most two
// parts are read; a second dot stays the current symbol.
void TDB2Parser::ReadObjectName() {
  IdentSchName.clear();
  IdentObjName = ReadNamePart();
  if (Sy != kSyDot) return;
  NextSymbol();
  IdentSchName = std::move(IdentObjName);
  IdentObjName = ReadNamePart();
}

// Depends on the last ReadObjectName, so call it before another name is read. Without a model an
// unqualified name gives an empty schema.
std::string TDB2Parser::SchemaOfName() const {
  if (!IdentSchName.empty() || Objs == nullptr) return IdentSchName;
  return Objs->CurrentSchema;
}

bool TDB2Parser::SkipSy(TSymbol aSy) {
  if (Sy != aSy) return false;
  NextSymbol();
  return true;
}

bool TDB2Parser::SkipWord(std::string_view aWord) {
  if (!IsIdent(aWord)) return false;
  NextSymbol();
  return true;
}

bool TDB2Parser::NextIsWord(std::string_view aWord) {
  const TScannerState saved = SaveScanner();
  // quoted_ is kept by this class, apart from the saved scanner state, so it has to be put back by
  // hand along with it.
  const bool was_quoted = quoted_;
  NextSymbol();
  const bool is = IsIdent(aWord);
  RestoreScanner(saved);
  quoted_ = was_quoted;
  return is;
}

// For BEGIN IF a THEN b; END IF; END; the depth goes to 1 at BEGIN, stays 1 through END IF, and
// drops to 0 at the last END, so only the final semicolon stops the scan. The terminator is left
// as the current symbol, which makes a second call at that point harmless.
bool TDB2Parser::SkipToTerminator() {
  // BEGIN and CASE open a block that END closes; END IF, END LOOP, END WHILE,
  // END FOR and END REPEAT close statements that opened none.
  int depth = 0;
  // Once the limit is passed this stays false, so the error is given once per scan however many
  // deeper blocks follow.
  bool within_limit = true;
  while (Sy != kSyEOF) {
    if (Sy == kSyTerm && depth == 0) break;
    if (IsIdent("BEGIN") || IsIdent("CASE")) {
      if (++depth > parser_text::kNestingLimit && within_limit) {
        ErrMsg(parser_text::kNestingTooDeep);
        within_limit = false;
      }
    } else if (IsIdent("END")) {
      NextSymbol();
      if (IsIdent("IF") || IsIdent("LOOP") || IsIdent("WHILE") || IsIdent("REPEAT") || Sy == kFor) {
        NextSymbol();
        continue;
      }
      // A stray END outside a block must not take the depth below 0, or the next terminator would
      // be missed.
      if (depth > 0) --depth;
      // The CASE of END CASE is consumed here; left in place, it would be counted as opening a new
      // block.
      SkipWord("CASE");
      // The symbol after END is already current and may be the terminator, so it is tested before
      // anything moves on.
      continue;
    }
    NextSymbol();
  }
  return within_limit;
}

void TDB2Parser::NotModelled(const std::string& aWhat) {
  WrnMsg(aWhat + std::string(db2_text::kNotModelledAt) + std::to_string(statement_line_) +
         std::string(db2_text::kNotModelledEnd));
  SkipToTerminator();
}

// Fields a handler did not fill go out with the defaults of TReport, such as stStatement and
// dboUnknown.
void TDB2Parser::Report() {
  if (!report_.Send) return;
  TObject* statement = nullptr;
  AddStatement(report_.Typ, report_.Name, report_.Kind, report_.Operation, report_.Owner, statement);
}

// ---- Errors

void TDB2Parser::ErrMsg(std::string_view msg) {
  if (ParsedObj == nullptr) {
    TCustomSQLParser::ErrMsg(msg);
    return;
  }
  std::string prefix;
  if (dynamic_cast<TPrcData*>(ParsedObj) != nullptr) {
    prefix = db2_text::kPrefixProcedure;
  } else if (dynamic_cast<TTrgData*>(ParsedObj) != nullptr) {
    prefix = db2_text::kPrefixTrigger;
  } else if (dynamic_cast<TViwData*>(ParsedObj) != nullptr) {
    prefix = db2_text::kPrefixView;
  } else if (dynamic_cast<TIdxData*>(ParsedObj) != nullptr) {
    prefix = db2_text::kPrefixIndex;
  } else if (auto* ctr = dynamic_cast<TCtrData*>(ParsedObj);
             ctr != nullptr && ctr->ctType() == TConstraintType::ctCheck) {
    // Only check constraints get this prefix; for another kind of constraint the chain goes on,
    // and the message carries the object's name alone.
    prefix = db2_text::kPrefixCheck;
  } else if (auto* fld = dynamic_cast<TFldData*>(ParsedObj); fld != nullptr && !fld->Body.empty()) {
    prefix = std::string(db2_text::kPrefixField) + fld->OwnName + "/";
  }
  const std::string text = prefix + ParsedObj->ObjName() + ": " + std::string(msg);
  // Asked before the message is added below, so that this message does not itself count as an
  // earlier error.
  if (!MsgManager().IsErr()) DoErrorMessage(text + GetScriptInfo());
  // With a script file the position is passed as separate values, so the text goes without
  // GetScriptInfo; without one, the message is attached to the object and the text carries that
  // information.
  if (!ScriptFileName().empty())
    MsgManager().AddScriptMsg(text, ScriptFileName(), PosX(), PosY(), TMsgType::mt_Err);
  else
    MsgManager().AddObjMsg(text + GetScriptInfo(), ParsedObj, PosX(), PosY(), TMsgType::mt_Err);
}

// ---- Statement loop

void TDB2Parser::ParseText() {
  // A schema set by an earlier script must not qualify names in this one. Objs may be null, and
  // the statements are then still read and reported.
  if (Objs != nullptr) {
    Objs->CurrentSchema.clear();
    Objs->CurrentSchemaPath.clear();
  }
  NextSymbol();
  while (Sy != kSyEOF && !TerminateRequested) {
    if (Sy == kSyTerm) {  // an empty statement
      NextSymbol();
      continue;
    }
    StBegPos = SyBegPos;
    statement_line_ = Line;
    report_ = TReport{};
    // Errors add up over the whole script, so a failed statement is recognised by the count having
    // grown since this point.
    const int errors = MsgManager().ErrCount();
    ParseStatement();
    // Catches text left over after a statement its handler read without complaint. The check can
    // itself raise an error, which is why the count is compared again on the next line.
    if (MsgManager().ErrCount() == errors && Sy != kSyTerm) Check(kSyTerm);
    // After an error the rest of the statement says nothing reliable.
    if (MsgManager().ErrCount() != errors) SkipToTerminator();
    // A statement with errors is reported too, with whatever its handler had filled in. This
    // happens before the terminator is passed, while the scanner still stands at the statement's
    // end.
    Report();
    if (Sy == kSyTerm) NextSymbol();
  }
}

void TDB2Parser::ParseStatement() {
  switch (Sy) {
    case kCreate: ParseCreate(); return;
    case kAlter: ParseAlter(); return;
    case kConnect: ParseConnect(); return;
    case kSet: ParseSet(); return;
    case kGrant: ParseGrant(); return;
    case kInsert:
    case kUpdate:
    case kDelete: {
      // Kept because reading the target's name changes Sy, and the report below still needs the
      // verb.
      const TSymbol verb = Sy;
      NextSymbol();
      SkipWord("INTO");
      SkipWord("FROM");
      if (AtName()) ReadObjectName();
      report_.Typ = verb == kInsert ? stInsert : verb == kUpdate ? stUpdate : stDelete;
      report_.Operation = verb == kInsert ? odbInsert : verb == kUpdate ? odbUpdate : odbDelete;
      report_.Name = IdentObjName;
      report_.Kind = dboTable;
      SkipToTerminator();
      return;
    }
    case kSelect:
    case kWith:
      report_.Typ = stSelect;
      SkipToTerminator();
      return;
    case kCommit:
      NextSymbol();
      SkipWord("WORK");
      report_.Typ = st_Commit;
      report_.Name = "COMMIT";
      report_.Operation = odbCommit;
      return;
    case kSyIdent:
      // A quoted word cannot begin a statement, so "DROP" in quotes goes to the unknown statement
      // error.
      if (quoted_) break;
      if (IsIdent("TERMINATE")) {
        // The command line processor's end: nothing the server runs.
        report_.Send = false;
        NextSymbol();
        return;
      }
      if (IsIdent("DROP")) {
        ParseDrop();
        return;
      }
      if (IsIdent("RENAME")) {
        ParseRename();
        return;
      }
      if (IsIdent("VALUES")) {
        // VALUES yields rows like a query, so it is reported as a select.
        report_.Typ = stSelect;
        SkipToTerminator();
        return;
      }
      if (InList(UpperText(Ident), kNotModelledVerbs)) {
        const std::string verb = UpperText(Ident);
        NextSymbol();
        // NotModelled skips to the terminator, so the ON is added to the warning's text without
        // being read.
        NotModelled(verb == "COMMENT" ? verb + " ON" : verb);
        return;
      }
      break;
    default: break;
  }
  ErrMsg(std::string(db2_text::kUnknownStatement) + (Sy == kSyIdent ? Ident : GetSymbolName(Sy)));
  NextSymbol();
}

// ---- CREATE, ALTER, DROP

bool TDB2Parser::ReadOrReplace() {
  if (!IsIdent("OR")) return false;
  NextSymbol();
  MustBe("REPLACE");
  NextSymbol();
  return true;
}

void TDB2Parser::ParseCreate() {
  NextSymbol();  // CREATE
  // Only the trigger and view handlers receive this; for the other kinds OR REPLACE is read and
  // has no further effect here.
  const bool or_replace = ReadOrReplace();
  report_.Operation = odbCreate;
  switch (Sy) {
    case kTable: ParseCreateTable(); return;
    case kTrigger: ParseCreateTrigger(nullptr, or_replace); return;
    case kView: ParseCreateView(nullptr, or_replace); return;
    // UNIQUE can only begin CREATE UNIQUE INDEX here, and is left for ParseCreateIndex to read.
    case kUnique:
    case kIndex: ParseCreateIndex(); return;
    case kAlias: ParseCreateAlias(); return;
    case kSchema: ParseCreateSchema(); return;
    // SYSTEM and USER begin the TEMPORARY TABLESPACE forms; the handler needs that word still
    // current.
    case kTableSpace:
    case kSystem:
    case kUser: ParseCreateTablespace(); return;
    case kSyIdent:
      if (IsIdent("REGULAR") || IsIdent("LARGE")) {
        ParseCreateTablespace();
        return;
      }
      if (!quoted_ && InList(UpperText(Ident), kNotModelledKinds)) {
        NotModelled("CREATE " + UpperText(Ident));
        return;
      }
      break;
    case kDatabase:  // CREATE DATABASE PARTITION GROUP
      NotModelled("CREATE DATABASE");
      return;
    default: break;
  }
  ErrMsg(db2_text::kUnknownCreate);
  NextSymbol();
}

void TDB2Parser::ParseAlter() {
  NextSymbol();  // ALTER
  report_.Operation = odbAlter;
  if (Sy == kTable) {
    ParseAlterTable();
  } else if (Sy == kTableSpace) {
    ParseAlterTablespace();
  } else if (Sy == kView || Sy == kTrigger || Sy == kBufferPool || Sy == kDatabase ||
             (Sy == kSyIdent && !quoted_ && InList(UpperText(Ident), kNotModelledKinds))) {
    NotModelled("ALTER " + UpperText(Ident));
  } else {
    ErrMsg(db2_text::kUnknownAlter);
    NextSymbol();
  }
}

void TDB2Parser::ParseDrop() {
  NextSymbol();  // DROP
  report_.Operation = odbDrop;
  // Stays empty for a quoted name or a symbol that is no word, which sends the statement to the
  // error at the end.
  const std::string kind = AtName() && !quoted_ ? UpperText(Ident) : std::string();
  if (Sy == kTable || Sy == kView || Sy == kIndex || Sy == kTrigger) {
    const TSymbol what = Sy;
    NextSymbol();
    ReadObjectName();
    // An unqualified name falls under the current schema: after SET SCHEMA sales, DROP VIEW v
    // looks for V in SALES.
    const std::string schema = SchemaOfName();
    report_.Name = IdentObjName;
    if (what == kTable) {
      report_.Kind = dboTable;
      // Tables take their own path because their keys, indexes and triggers, and the foreign keys
      // that reference them, go with them.
      DropTable(schema, IdentObjName);
    } else if (Objs != nullptr) {
      const std::string key = JoinSchemaName(schema, IdentObjName);
      TObjList& list = what == kView ? Objs->Viw : what == kIndex ? Objs->Idx : Objs->Trg;
      report_.Kind = what == kView ? dboView : what == kIndex ? dboIndex : dboTrigger;
      // An object the model does not hold is passed over without a message, as the script may drop
      // things it never created.
      if (TDbObj* obj = list.Find(key)) Forget(obj);
    }
    // RESTRICT, or what else the server takes after the name.
    SkipToTerminator();
    return;
  }
  if (Sy == kAlias || Sy == kTableSpace || Sy == kSchema) {
    // Kinds this parser reads without holding them: dropped as quietly.
    SkipToTerminator();
    return;
  }
  if (!kind.empty() && (InList(kind, kNotModelledKinds) || Sy == kBufferPool || Sy == kDatabase)) {
    NotModelled("DROP " + kind);
    return;
  }
  ErrMsg(std::string(db2_text::kUnknownStatement) + "DROP");
  NextSymbol();
}

// ---- CONNECT, SET, GRANT

void TDB2Parser::ParseConnect() {
  NextSymbol();  // CONNECT
  if (Sy == kReset) {
    // The command line processor's disconnect: the executor keeps its own connection.
    report_.Send = false;
    NextSymbol();
    return;
  }
  if (Sy != kTo) {
    ErrMsg(db2_text::kUnknownConnect);
    NextSymbol();
    return;
  }
  NextSymbol();
  if (!AtName()) Check(kSyIdent);
  const std::string database = NameHere();
  NextSymbol();
  // A reference, so the script's values go straight into the connection's options. USER and USING
  // are optional; when absent, the user name and password there stay as they were.
  TConnectionOptions& named = NamedConnection();
  named.DatabaseName = database;
  if (Sy == kUser) {
    NextSymbol();
    if (!AtName()) Check(kSyIdent);
    named.UserName = NameHere();
    NextSymbol();
    if (Sy == kUsing) {
      NextSymbol();
      // A password is taken as written, letter case and all.
      named.Password = Sy == kSyString ? StrVal : GetText(SyBegPos, ix - 1 - SyBegPos);
      NextSymbol();
    }
  }
  report_.Typ = stConnect;
  report_.Name = database;
  report_.Kind = dboDatabase;
}

void TDB2Parser::ParseSet() {
  NextSymbol();  // SET
  report_.Operation = odbSet;
  const bool current = SkipSy(kCurrent);
  // SET SCHEMA, SET CURRENT SCHEMA and SET CURRENT SQLID share this branch, with or without the
  // equal sign. A string is taken as written and an unquoted name is folded: 'sales' gives sales,
  // but sales gives SALES.
  if (Sy == kSchema || IsIdent("SQLID")) {
    NextSymbol();
    SkipSy(kSyEqual);
    std::string schema;
    if (Sy == kSyString) {
      schema = StrVal;
      NextSymbol();
    } else {
      ReadObjectName();
      schema = IdentObjName;
    }
    if (Objs != nullptr) Objs->CurrentSchema = schema;
    report_.Name = schema;
    report_.Kind = dboSchema;
    return;
  }
  if (Sy == kPath || IsIdent("FUNCTION")) {
    if (Sy != kPath) NextSymbol();  // CURRENT FUNCTION PATH
    NextSymbol();
    SkipSy(kSyEqual);
    // The path is not split into schemas: its source text is kept from its first symbol to where
    // the terminator stopped the scan.
    const int start = SyBegPos;
    SkipToTerminator();
    if (Objs != nullptr) Objs->CurrentSchemaPath = GetTextFrom(start);
    return;
  }
  // Registers and options the model keeps nothing of (SET CURRENT DEGREE,
  // SET NLS_STRING_UNITS, SET INTEGRITY, ...).
  if (AtName() && !quoted_) {
    NotModelled(std::string(current ? "SET CURRENT " : "SET ") + UpperText(Ident));
    return;
  }
  ErrMsg(db2_text::kUnknownSet);
  NextSymbol();
}

void TDB2Parser::ParseGrant() {
  NextSymbol();  // GRANT
  report_.Kind = dboGrant;
  report_.Operation = odbCreate;
  // USE OF TABLESPACE is the one grant read through to its end; the others are skipped with a
  // warning.
  if (!IsIdent("USE")) {
    NotModelled("GRANT");
    return;
  }
  // NextCheck steps first and then checks, leaving the checked symbol current, hence the plain
  // NextSymbol after TABLESPACE. CheckNext works the other way round: it checks the current symbol
  // and steps past it.
  NextCheck(kOf);
  NextCheck(kTableSpace);
  NextSymbol();
  ReadObjectName();
  CheckNext(kTo);
  // Grantees are separated by commas: USER a, GROUP b, PUBLIC takes three rounds, and the missing
  // comma after PUBLIC ends the loop.
  for (;;) {
    if (Sy == kUser || Sy == kGroup) {
      NextSymbol();
      ReadObjectName();
    } else if (IsIdent("PUBLIC")) {
      NextSymbol();
    } else {
      ErrMsg(db2_text::kMustBeGrantee);
      NextSymbol();
    }
    if (!SkipSy(kSyComma)) break;
  }
  if (Sy == kWith) {
    NextCheck(kGrant);
    NextCheck(kOption);
    NextSymbol();
  }
}

// ---- Aliases, schemas, tablespaces: read, nothing held

void TDB2Parser::ParseCreateAlias() {
  NextSymbol();  // ALIAS
  ReadObjectName();
  CheckNext(kFor);
  SkipSy(kTable);  // FOR TABLE (newer servers)
  ReadObjectName();
}

void TDB2Parser::ParseCreateSchema() {
  NextSymbol();  // SCHEMA
  // Accepts a name, AUTHORIZATION with a name, or both. The current schema is left unchanged; only
  // SET does that.
  if (Sy != kAuthorization) ReadObjectName();
  if (SkipSy(kAuthorization)) ReadObjectName();
}

void TDB2Parser::ParseCreateTablespace() {
  if (IsIdent("REGULAR") || IsIdent("LARGE")) {
    NextSymbol();
  } else if (Sy == kSystem || Sy == kUser) {
    NextSymbol();
    MustBe("TEMPORARY");
    NextSymbol();
  }
  CheckNext(kTableSpace);
  ReadObjectName();
  if (SkipSy(kIn)) {
    // Both IN DATABASE PARTITION GROUP g and the short form IN g are accepted.
    if (SkipSy(kDatabase)) {
      CheckNext(kPartition);
      CheckNext(kGroup);
    }
    ReadObjectName();
  }
  if (SkipWord("PAGESIZE")) {
    Check(kSyInteger);
    NextSymbol();
    SkipWord("K");
  }
  if (SkipWord("MANAGED")) {
    CheckNext(kBy);
    if (IsIdent("AUTOMATIC")) {
      NextSymbol();
      MustBe("STORAGE");
      NextSymbol();
    } else if (Sy == kSystem || Sy == kDatabase) {
      NextSymbol();
    }
    // ReadParenthesised starts from the character after the current symbol, so USING must not be
    // consumed first. The container list it returns is not kept.
    if (Sy == kUsing) ReadParenthesised();
  }
  ParseTablespaceAttributes();
}

void TDB2Parser::ParseAlterTablespace() {
  NextSymbol();  // TABLESPACE
  ReadObjectName();
  ParseTablespaceAttributes();
}

// Reads the attributes in whatever order they come and returns at the first symbol that begins
// none. It raises no error for that symbol; the terminator check in ParseText does.
void TDB2Parser::ParseTablespaceAttributes() {
  const auto size_unit = [this] {
    if (IsIdent("K") || IsIdent("M") || IsIdent("G")) NextSymbol();
  };
  for (;;) {
    if (SkipWord("EXTENTSIZE")) {
      Check(kSyInteger);
      NextSymbol();
      size_unit();
    } else if (SkipWord("PREFETCHSIZE")) {
      // No integer is demanded here, unlike EXTENTSIZE, so a word such as AUTOMATIC passes as
      // well.
      NextSymbol();
      size_unit();
    } else if (SkipSy(kBufferPool)) {
      ReadObjectName();
    } else if (SkipWord("OVERHEAD") || SkipWord("TRANSFERRATE")) {
      NextSymbol();
    } else if (Sy == kNo || Sy == kFile) {
      // After NO the FILE must follow and is checked; without NO the current symbol is already
      // FILE. Both ways FILE is current when SYSTEM is checked.
      if (SkipSy(kNo)) Check(kFile);
      NextCheck(kSystem);
      NextSymbol();
      MustBe("CACHING");
      NextSymbol();
    } else if (SkipWord("DROPPED")) {
      Check(kTable);
      NextCheck(kRecovery);
      // RECOVERY is still current after NextCheck, so one step passes it and the next passes the
      // setting.
      NextSymbol();
      NextSymbol();  // ON or OFF
    } else {
      return;
    }
  }
}

}  // namespace qln
