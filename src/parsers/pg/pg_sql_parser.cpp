// The PostgreSQL parser's statement loop, the statements that touch no table
// structure (SET, COMMENT ON, DROP, GRANT, COPY, ...), names and the search
// path, and its messages.
#include "parsers/pg/pg_sql_parser.h"

#include <optional>
#include <string>
#include <vector>

#include "core/keywords/pg_keywords.h"
#include "core/keywords/quoting.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/rule.h"
#include "core/model/schema.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/framework/parser_texts.h"
#include "parsers/pg/pg_parser_texts.h"
#include "parsers/pg/pg_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDatabaseType;
using enum TDbObject;
using enum TStatType;
using enum TDbOperation;

// Used three times: as the start path of ResetSearchPath, as the fallback schema when the path
// gives nothing usable, and as the schema EnsurePublicSchema adds.
constexpr std::string_view kPublic = "public";
// The entry that PostgreSQL replaces by a schema named after the current user. SET search_path TO
// DEFAULT puts it into SearchPath, and both CreationSchema and LookupSchemas step over it, so it
// never becomes part of an object's key.
constexpr std::string_view kUserSchema = "$user";
constexpr std::string_view kPublicDescription = "standard public schema";

// The words of statements that change no schema object: read to their end.
constexpr std::string_view kNeutralStatements[] = {
    "ABORT",      "ANALYSE", "ANALYZE",  "BEGIN",    "CALL",    "CHECKPOINT", "CLOSE",
    "DEALLOCATE", "DECLARE", "DELETE",   "DISCARD",  "EXECUTE", "EXPLAIN",    "FETCH",
    "INSERT",     "LISTEN",  "LOAD",     "LOCK",     "MERGE",   "MOVE",       "NOTIFY",
    "PREPARE",    "REFRESH", "REINDEX",  "RELEASE",  "RESET",   "ROLLBACK",   "SAVEPOINT",
    "SHOW",       "START",   "TRUNCATE", "UNLISTEN", "UPDATE",  "VACUUM",
};
// Statements that change what the model does not hold.
constexpr std::string_view kNotHeldStatements[] = {"CLUSTER", "IMPORT", "REASSIGN", "SECURITY"};
// Kinds of routines and PostgreSQL objects: read by their own statements;
// without a model their DROP changes nothing.
constexpr std::string_view kRoutineKinds[] = {"CONVERSION", "FUNCTION", "OPERATOR", "RULE", "TRIGGER", "TYPE"};
// Kinds the model does not hold.
constexpr std::string_view kNotHeldKinds[] = {
    "ACCESS",    "AGGREGATE", "CAST",    "COLLATION",    "EVENT",      "EXTENSION",    "FOREIGN",
    "GROUP",     "LANGUAGE",  "LARGE",   "MATERIALIZED", "POLICY",     "PROCEDURAL",   "PROCEDURE",
    "PUBLICATION",
    "RECURSIVE", "ROLE",      "ROUTINE", "SERVER",       "STATISTICS", "SUBSCRIPTION", "TABLESPACE",
    "TEXT",      "TRANSFORM", "TRUSTED", "USER"};
// Kinds whose statements concern neither schema objects nor what the model
// lacks: grants and database-wide settings.
constexpr std::string_view kSilentKinds[] = {"DATABASE", "OWNED", "SYSTEM"};

// The array's size is deduced from the argument, so a word list can grow without a count to keep
// in step.
template <std::size_t N>
bool WordIn(std::string_view word, const std::string_view (&words)[N]) {
  for (std::string_view w : words)
    if (SameTextAscii(w, word)) return true;
  return false;
}

// The current symbol is one of the words, unquoted, keyword or not.
template <std::size_t N>
bool AtWordIn(const TPGSQLParser& p, const std::string_view (&words)[N]) {
  // A listed word may be reserved (its symbol lies in the keyword range) or a plain identifier, so
  // both are accepted. A quoted name is refused: "vacuum" in quotes names an object and starts no
  // statement.
  const bool word =
      (p.Sy == kSyIdent && !p.SyQuoted) || (p.Sy >= kSyFirstKeyword && p.Sy <= pg_sy::kLastWord);
  return word && WordIn(p.Ident, words);
}

}  // namespace

TPGSQLParser::TPGSQLParser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor, PGResWords) {
  SetDatabaseType(dbPostgreSQL);
  // ParseText does not reset the path itself, so this is the state the first text starts with, and
  // a path set by one text is still there for the next unless ResetSearchPath is called between
  // them.
  ResetSearchPath();
  // Ties each lookup to the model list it answers for: FindIndex, for instance, asks
  // index_by_name_ about Objs->Idx, and COMMENT ON CONSTRAINT asks constraint_by_name_ about
  // Objs->Ctr. The registration for table_parts_ names no single list.
  KeepInStep(index_by_name_, TModelList::mlIdx);
  KeepInStep(constraint_by_name_, TModelList::mlCtr);
  KeepInStep(constraint_by_own_name_, TModelList::mlCtr);
  KeepInStep(constraint_by_sys_name_, TModelList::mlCtr);
  KeepInStep(functions_by_name_, TModelList::mlPrc);
  KeepInStep(table_parts_);
  KeepInStep(parts_referencing_, TModelList::mlCtr);
  KeepInStep(parts_sequences_, TModelList::mlGnr);
  KeepInStep(parts_rules_, TModelList::mlRul);
}

TPGSQLParser::~TPGSQLParser() = default;

std::string TPGSQLParser::QuoteIdent(std::string_view aIdent) {
  return PGQuoteIdent(aIdent);
}

// ---- The search path

void TPGSQLParser::ResetSearchPath() {
  SearchPath = {std::string(kPublic)};
}

// The first entry of the path other than "$user" receives new unqualified objects. With {"$user",
// "sales", "public"} that is sales; an empty path, or one holding only "$user", gives public.
std::string TPGSQLParser::CreationSchema() const {
  for (const std::string& s : SearchPath)
    if (s != kUserSchema) return s;
  return std::string(kPublic);
}

// A qualified name is looked for in its own schema and nowhere else. For an unqualified one the
// result keeps the order of the path and is never empty, since public stands in when no entry is
// left.
std::vector<std::string> TPGSQLParser::LookupSchemas(const TPGName& aName) const {
  if (aName.Qualified()) return {aName.Schema};
  std::vector<std::string> out;
  for (const std::string& s : SearchPath)
    if (s != kUserSchema) out.push_back(s);
  if (out.empty()) out.emplace_back(kPublic);
  return out;
}

// The first schema with a match wins. With the path {"a", "public"}, the name t finds a.t even
// when public.t exists too. An empty name, which a failed ReadNamePart leaves behind, finds
// nothing.
TDbObj* TPGSQLParser::Resolve(const TObjList& aList, const TPGName& aName) const {
  if (aName.Name.empty()) return nullptr;
  for (const std::string& schema : LookupSchemas(aName))
    if (TDbObj* obj = aList.Find(JoinSchemaName(schema, aName.Name))) return obj;
  return nullptr;
}

// Null means there is no model, no such table, or an object of another class, so callers need a
// single test.
TTblData* TPGSQLParser::ResolveTable(const TPGName& aName) const {
  return Objs != nullptr ? dynamic_cast<TTblData*>(Resolve(Objs->Tbl, aName)) : nullptr;
}

// Answers even for a table the model lacks: the written schema first, then the schema of the table
// the path leads to, and last the schema in which a new table would be made.
std::string TPGSQLParser::TableSchema(const TPGName& aName) const {
  if (aName.Qualified()) return aName.Schema;
  if (const TTblData* table = ResolveTable(aName)) return table->Schema();
  return CreationSchema();
}

// Meant for an object being created: an unqualified name goes to CreationSchema and is not
// searched for along the path, as TableSchema does for a table that exists already.
void TPGSQLParser::ApplyObjectName(TDbObj& aObj, const TPGName& aName) const {
  aObj.SetObjName(aName.Name);
  aObj.SetSchema(aName.Qualified() ? aName.Schema : CreationSchema());
}

std::string TPGSQLParser::FullName(std::string_view aSchema, std::string_view aName) const {
  return JoinSchemaName(aSchema, aName);
}

// A run of blanks is only remembered, and written as one space when a further character follows.
// Leading and trailing blanks therefore vanish: "  DROP \n ROLE x " becomes "DROP ROLE x".
std::string TPGSQLParser::OneLine(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // Still false while nothing has been written, which is what drops the blanks at the start.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::string TPGSQLParser::OneLineText(int aBegin) {
  return OneLine(GetTextFrom(aBegin));
}

// Takes quotes off, keeps separators and blanks inside them, and drops spaces and tabs outside
// them. With ',' and folding, the text "a,b", C gives two parts: a,b and c. Empty text gives no
// part, but "a," gives "a" and an empty one, which the callers here pass over.
std::vector<std::string> TPGSQLParser::SplitNames(std::string_view aText, char aSeparator,
                                                  bool aFoldUnquoted) {
  std::vector<std::string> parts;
  if (aText.empty()) return parts;
  std::string part;
  bool quoted = false;
  for (std::size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    if (c == '"') {
      // A doubled quote inside quotes stands for one quote character: "x""y" gives x"y. The second
      // one is stepped over, or it would end the quoted stretch.
      if (quoted && i + 1 < aText.size() && aText[i + 1] == '"') {
        part += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (quoted) {
      part += c;
    } else if (c == aSeparator) {
      parts.push_back(std::move(part));
      part.clear();
    } else if (c != ' ' && c != '\t') {
      part += aFoldUnquoted ? AsciiLower(c) : c;
    }
  }
  // The last part has no separator after it, so it is added here, even when empty.
  parts.push_back(std::move(part));
  return parts;
}

// ---- Words and names

bool TPGSQLParser::IsWord(std::string_view aWord) const {
  // Matches only unquoted words that the scanner does not report as keywords. A reserved word has
  // a symbol of its own, so it has to be compared through Sy, as with kTable next to
  // IsWord("VIEW").
  return Sy == kSyIdent && !SyQuoted && SameTextAscii(Ident, aWord);
}

// Moves on only when the word matched, so calls can be chained in a condition, or tried one after
// another for optional words, without losing a symbol.
bool TPGSQLParser::SkipWord(std::string_view aWord) {
  if (!IsWord(aWord)) return false;
  NextSymbol();
  return true;
}

bool TPGSQLParser::SkipSymbol(TSymbol aSy) {
  if (Sy != aSy) return false;
  NextSymbol();
  return true;
}

// Wider than IsWord: quoted names count, and so does every symbol in the keyword range. A clause
// that begins with a keyword must therefore be tested before AtName.
bool TPGSQLParser::AtName() const {
  return Sy == kSyIdent || (Sy >= kSyFirstKeyword && Sy <= pg_sy::kLastWord);
}

// An identifier is already folded by the scanner, or quoted and to be left alone, but a keyword
// keeps its written case, so OFF becomes off here. Call it before NextSymbol, which replaces
// Ident.
std::string TPGSQLParser::NameText() const {
  // A keyword the server does not reserve may name an object ("new", "off").
  return Sy == kSyIdent ? Ident : AsciiLower(Ident);
}

// Reads one part of a dotted name: a word or quoted name, "*", "[name]" or "<name>". The square
// brackets are taken off, while the angle brackets stay in the result. After an error the part is
// empty, and Resolve treats that as not found.
std::string TPGSQLParser::ReadNamePart() {
  if (AtName()) {
    std::string part = NameText();
    NextSymbol();
    return part;
  }
  if (Sy == kSyStar) {
    NextSymbol();
    return "*";
  }
  if (Sy == kSyLBracket) {
    NextSymbol();
    std::string part;
    if (AtName()) {
      part = NameText();
      NextSymbol();
    } else {
      Check(kSyIdent);
    }
    if (Check(kSyRBracket)) NextSymbol();
    return part;
  }
  if (Sy == kSyLess) {
    // A placeholder of a script template: "<name>".
    const int begin = SyBegPos;
    // The end of the text and the terminator stop the search as well, so a placeholder that is
    // never closed cannot swallow the next statements.
    NextSymbol();
    while (Sy != kSyGreater && Sy != kSyEOF && Sy != kSyTerm) NextSymbol();
    std::string part;
    if (Check(kSyGreater)) {
      // Cut from the source text while ">" is still the current symbol, because SymEnd() gives the
      // end of that symbol. Blanks and letter case inside the brackets stay as written.
      part = GetText(begin, SymEnd() - begin);
      NextSymbol();
    }
    return part;
  }
  Check(kSyIdent);
  return {};
}

// Splits up to four dotted parts from the right. With aColumn, db.public.t.c loses db and gives
// Column c, Name t, Schema public; without it, db.public.t gives Name t, Schema public. The
// position of the first part is kept for warnings raised after the name has been passed.
TPGSQLParser::TPGName TPGSQLParser::ReadObjectName(bool aColumn) {
  TPGName n;
  n.Line = SyLine;
  n.Col = SyCol;
  std::vector<std::string> parts{ReadNamePart()};
  while (Sy == kSyDot && parts.size() < 4) {
    NextSymbol();
    parts.push_back(ReadNamePart());
  }
  // A database name in front of the schema is the current database's.
  if (parts.size() > (aColumn ? 3u : 2u)) parts.erase(parts.begin());
  // The column is taken off first, so that what is left has the same shape as a plain object name.
  if (aColumn) {
    n.Column = parts.back();
    parts.pop_back();
  }
  // A lone column name leaves no parts, so Name stays empty and the owner is not found. Schema is
  // set only when exactly two parts remain.
  if (!parts.empty()) {
    n.Name = parts.back();
    if (parts.size() == 2) n.Schema = parts.front();
  }
  return n;
}

// Does nothing unless the current word is OWNER. With a null aObj the clause is still read in
// full, so the statement goes on at the right symbol when the object is unknown.
void TPGSQLParser::ReadOwnerTo(TDbObj* aObj) {
  if (!IsWord("OWNER")) return;
  NextSymbol();
  if (Check(pg_sy::kTo)) NextSymbol();
  if (AtName()) {
    if (aObj != nullptr) aObj->SetOwnUser(NameText());
    NextSymbol();
  } else {
    Check(kSyIdent);
  }
}

void TPGSQLParser::SkipIfExists() {
  if (IsWord("IF")) {
    NextSymbol();
    SkipWord("EXISTS");
  }
}

// IF and EXISTS are compared as plain words, but NOT is a keyword of the scanner and is skipped by
// its symbol.
void TPGSQLParser::SkipIfNotExists() {
  if (IsWord("IF")) {
    NextSymbol();
    SkipSymbol(pg_sy::kNot);
    SkipWord("EXISTS");
  }
}

// ---- Messages

void TPGSQLParser::ErrMsg(std::string_view msg) {
  // Counted before the ways part, because ParseText compares this counter before and after a
  // statement to learn whether it failed.
  ++err_count_;
  if (ParsedObj == nullptr) {
    TCustomSQLParser::ErrMsg(msg);
    return;
  }
  std::string prefix;
  if (dynamic_cast<TPrcData*>(ParsedObj) != nullptr) {
    prefix = pg_text::kPrefixProcedure;
  } else if (dynamic_cast<TTrgData*>(ParsedObj) != nullptr) {
    prefix = pg_text::kPrefixTrigger;
  } else if (dynamic_cast<TViwData*>(ParsedObj) != nullptr) {
    prefix = pg_text::kPrefixView;
  } else if (dynamic_cast<TIdxData*>(ParsedObj) != nullptr) {
    prefix = pg_text::kPrefixIndex;
  } else if (auto* ctr = dynamic_cast<TCtrData*>(ParsedObj);
             ctr != nullptr && ctr->ctType() == TConstraintType::ctCheck) {
    prefix = pg_text::kPrefixCheck;
  } else if (auto* fld = dynamic_cast<TFldData*>(ParsedObj); fld != nullptr && !fld->Body.empty()) {
    // Only a field with a body gets this prefix, made of its owner's name and a slash. Other
    // fields, and objects of classes not tested here, are reported by their object name alone.
    prefix = std::string(pg_text::kPrefixField) + fld->OwnName + "/";
  }
  prefix += ParsedObj->ObjName() + ": ";
  const std::string text = prefix + std::string(msg);
  // DoErrorMessage is called only while the message manager has no error yet. The test has to come
  // before this message is added below.
  if (!MsgManager().IsErr()) DoErrorMessage(text + GetScriptInfo());
  // While a script file is being read, the message points into that file, with body_line_offset_
  // added to the line. Otherwise it is attached to the object and its position is counted without
  // the offset.
  if (!ScriptFileName().empty())
    MsgManager().AddScriptMsg(text, ScriptFileName(), PosX(), PosY() + body_line_offset_, TMsgType::mt_Err);
  else
    MsgManager().AddObjMsg(text, ParsedObj, PosX(), PosY(), TMsgType::mt_Err);
}

// Leaves err_count_ alone, so a warning does not make ParseText skip the rest of the statement.
void TPGSQLParser::WarnAt(std::string_view aText, int aLine, int aCol) {
  MsgManager().AddScriptMsg(aText, ScriptFileName(), aCol, aLine, TMsgType::mt_Wrn);
}

// The pieces are joined with nothing between them, so callers have to bring their own spaces.
void TPGSQLParser::WarnNotHeld(std::string_view aClause, std::string_view aOf, std::string_view aName,
                               int aLine, int aCol, std::string_view aTail) {
  std::string text(pg_text::kNotHeldClause);
  text += aClause;
  text += aOf;
  text += aName;
  text += aTail;
  WarnAt(text, aLine, aCol);
}

// ---- Statement loop

void TPGSQLParser::ParseText() {
  // Both settings go back to their start values for each text, since a SET in an earlier text must
  // not change how this one is read.
  DefaultWithOids = false;
  standard_strings_ = true;
  by_name_links_fresh_ = false;  // the model may have changed since the last text
  EnsurePublicSchema();
  // Loads the first symbol. It has to come after standard_strings_ is set, because the scanner
  // uses that flag to choose how a string in single quotes is read.
  NextSymbol();
  while (Sy != kSyEOF) {
    if (Sy == kSyBackslash) {
      SkipMetaCommand();
      continue;
    }
    if (Sy == kSyTerm) {  // an empty statement
      NextSymbol();
      continue;
    }
    // The start of the statement is kept because its warnings are raised after symbols have been
    // passed: SkipStatement cuts its text from StBegPos and warns at st_line_ and st_col_.
    StBegPos = SyBegPos;
    st_line_ = SyLine;
    st_col_ = SyCol;
    // What AddStatement is told unless the statement's own method sets something else. Clearing it
    // all here keeps the kind and names of the previous statement from leaking into this one.
    stType = stStatement;
    stObjName.clear();
    stDbObj = dboUnknown;
    stDbOper = odbUnknown;
    stOwnName.clear();
    copy_data_follows_ = false;
    // The links by name a CASCADE made stay good while statements only take
    // objects out: a script of many drops makes them once.
    if (!IsWord("DROP") && !IsWord("COMMENT")) by_name_links_fresh_ = false;
    // Compared after ParseStatement: an unchanged count means that anything left before the
    // terminator is itself an error, and a changed one means that the rest is skipped without
    // further messages.
    const int errors = err_count_;
    ParseStatement();
    if (err_count_ == errors && Sy != kSyTerm) Check(kSyTerm);
    // After an error the rest of the statement says nothing reliable.
    if (err_count_ != errors) SkipToTerminator();
    // Recorded for failed statements too, and while the terminator is still the current symbol,
    // before any rows of COPY are stepped over.
    AddStatement(stType, stObjName, stDbObj, stDbOper, stOwnName, fStatement);
    if (Sy == kSyTerm) {
      // The rows must be passed before NextSymbol, which would otherwise try to read the data as
      // SQL.
      if (copy_data_follows_) SkipCopyData();
      NextSymbol();
    }
  }
  // What bodies and views use, once everything they may name is read.
  ParsePendingBodies();
  // Cleared only after the pending bodies: ErrMsg reports into the script for as long as this name
  // is set.
  SetScriptFileName("");
}

// Returns the first match in path order, as Resolve does. It needs a lookup of its own because the
// key in Objs->Idx contains the table, which DROP INDEX and COMMENT ON INDEX do not name.
TDbObj* TPGSQLParser::FindIndex(const TPGName& aName) {
  if (Objs == nullptr) return nullptr;
  // Indexes are keyed with their table: they are looked up by schema and name.
  for (const std::string& schema : LookupSchemas(aName))
    if (TDbObj* found = index_by_name_.Find(Objs->Idx, LookupKey(schema, aName.Name))) return found;
  return nullptr;
}

void TPGSQLParser::EnsurePublicSchema() {
  // Every PostgreSQL database has the schema public; scripts never create it,
  // and pg_dump leaves out its comment while it is the one the server gives.
  if (Objs == nullptr || Objs->GetSchema(kPublic) != nullptr) return;
  auto schema = std::make_unique<TSchData>(Objs);
  schema->SetObjName(kPublic);
  schema->Description = kPublicDescription;
  AddObj(std::move(schema));
}

void TPGSQLParser::SkipToTerminator() {
  SkipUntil({kSyTerm});
}

void TPGSQLParser::SkipMetaCommand() {
  // A psql command ("\connect", "\echo ... \quit", "\restrict key") takes the
  // rest of its line.
  while (!AtEnd() && ch != u'\n') NextCh();
  // Up to here the line was passed by characters, not symbols, so a lone quote in a psql command
  // cannot open a string that runs into the following SQL.
  NextSymbol();
}

void TPGSQLParser::SkipCopyData() {
  // The rows follow the statement's line, up to a line "\." (or the end).
  while (!AtEnd() && ch != u'\n') NextCh();
  // At the top of each pass ch is on the line feed that ends the previous line. The pass steps
  // over it, collects one line, and stops on the next line feed.
  while (!AtEnd()) {
    NextCh();  // onto the first character of the next line
    std::u16string line;
    while (!AtEnd() && ch != u'\n') {
      // Carriage returns are left out, so the closing line is also recognised in a text with CR LF
      // line ends.
      if (ch != u'\r') line.push_back(ch);
      NextCh();
    }
    // Leaves ch on the line feed after the end mark; the NextSymbol in ParseText goes on from
    // there.
    if (line == u"\\.") break;
  }
}

void TPGSQLParser::SkipStatement(std::string_view aWhy) {
  // The words that name the statement and its object, for the warning.
  int head_end = SyBegPos;
  // Takes at most eight names or dots, counted from the current symbol, and stops at AS or at
  // other punctuation. For CREATE EXTENSION hstore; the loop passes EXTENSION and hstore, and the
  // text cut from StBegPos reads CREATE EXTENSION hstore.
  for (int n = 0; n < 8 && (AtName() || Sy == kSyDot) && Sy != pg_sy::kAs; ++n) {
    head_end = SymEnd();
    NextSymbol();
  }
  std::string text(aWhy);
  text += OneLine(GetText(StBegPos, head_end - StBegPos));
  WarnAt(text, st_line_, st_col_);
  SkipToTerminator();
}

void TPGSQLParser::ParseStatement() {
  using namespace pg_sy;
  // Reserved words are told by their symbol and the others by IsWord, so the two kinds of test
  // cannot be exchanged. A handler may stop before the terminator; ParseText then checks for it.
  if (Sy == kCreate) return ParseCreate();
  if (Sy == kGrant || IsWord("REVOKE")) {
    // The catalogue reader reads no grants: the two sides stay alike.
    return SkipToTerminator();
  }
  if (Sy == kSelect || Sy == kTable || IsWord("WITH") || IsWord("VALUES")) return ParseScriptSelect();
  if (Sy == kEnd || IsWord("COMMIT")) {
    if (Sy != kEnd) stType = st_Commit;
    NextSymbol();
    if (!SkipWord("WORK")) SkipWord("TRANSACTION");
    return;
  }
  if (Sy == kDo) return SkipStatement(pg_text::kNotHeldStatement);  // an anonymous code block
  if (Sy == kSyIdent && !SyQuoted) {
    if (IsWord("SET")) return ParseSetStatement();
    if (IsWord("ALTER")) return ParseAlter();
    if (IsWord("DROP")) return ParseDrop();
    if (IsWord("COMMENT")) return ParseCommentOn();
    if (IsWord("COPY")) return ParseCopy();
    if (IsWord("USE")) {
      NextSymbol();
      if (AtName()) {
        // The name is read twice, here and for stObjName, before NextSymbol replaces it.
        NamedConnection().DatabaseName = NameText();
        stType = stConnect;
        stDbObj = dboDatabase;
        stObjName = NameText();
        NextSymbol();
      } else {
        Check(kSyIdent);
      }
      return;
    }
    // Sets only the kind and does not return: RESET is also in kNeutralStatements, so the test
    // below reads it to its end.
    if (IsWord("RESET")) stType = stSet;
  }
  if (AtWordIn(*this, kNeutralStatements)) return SkipToTerminator();
  if (AtWordIn(*this, kNotHeldStatements)) return SkipStatement(pg_text::kNotHeldStatement);
  // The raised error count makes ParseText skip to the terminator, so one unknown statement gives
  // one message and the next is read normally.
  ErrMsg(parser_text::kMissingDDL);
  NextSymbol();
}

void TPGSQLParser::ParseCreate() {
  using namespace pg_sy;
  NextSymbol();  // CREATE
  // The words before the kind are read first, for every kind, and handed on only where they
  // matter: or_replace goes to views, temporary to tables and sequences, default_word to
  // conversions.
  const bool or_replace = SkipSymbol(kOr);
  if (or_replace && !SkipWord("REPLACE")) MustBe("REPLACE");
  const bool default_word = SkipSymbol(kDefault);  // CREATE DEFAULT CONVERSION
  bool temporary = false, unlogged = false;
  int unlogged_line = 0, unlogged_col = 0;
  if (!SkipWord("GLOBAL")) SkipWord("LOCAL");
  if (IsWord("TEMP") || IsWord("TEMPORARY")) {
    temporary = true;
    NextSymbol();
  } else if (IsWord("UNLOGGED")) {
    unlogged = true;
    // The position is kept now, since the word is already behind when ParseCreateTable receives
    // it.
    unlogged_line = SyLine;
    unlogged_col = SyCol;
    NextSymbol();
  }
  if (Sy == kTable) return ParseCreateTable(temporary, unlogged, unlogged_line, unlogged_col);
  // The argument also does the reading: SkipSymbol passes UNIQUE and gives true, or leaves INDEX
  // in place and gives false, so ParseCreateIndex starts after UNIQUE either way.
  if (Sy == kUnique || IsWord("INDEX")) return ParseCreateIndex(SkipSymbol(kUnique));
  if (IsWord("SCHEMA")) return ParseSchema(false);
  if (IsWord("VIEW")) return ParseView(nullptr, or_replace);
  if (IsWord("SEQUENCE")) return ParseCreateSequence(temporary);
  if (IsWord("DOMAIN")) return ParseDomain(false);
  if (IsWord("DATABASE")) return SkipToTerminator();
  if (IsWord("FUNCTION")) return ParseFunction(nullptr);
  if (IsWord("TRIGGER")) return ParseTrigger(nullptr);
  if (IsWord("RULE")) return ParseRule(nullptr);
  if (IsWord("TYPE")) return ParseType(false);
  if (IsWord("OPERATOR")) return ParseCreateOperator();
  if (IsWord("CONVERSION")) return ParseCreateConversion(default_word);
  // CREATE CONSTRAINT TRIGGER: the model holds no constraint triggers.
  if (Sy == kConstraint) return SkipStatement(pg_text::kNotHeldStatement);
  // The first word after the modifiers decides. CREATE RECURSIVE VIEW is caught here by RECURSIVE
  // and does not reach ParseView, so it ends in a warning and adds nothing to the model.
  if (AtWordIn(*this, kNotHeldKinds)) return SkipStatement(pg_text::kNotHeldStatement);
  ErrMsg(pg_text::kUnknownCreate);
  NextSymbol();
}

void TPGSQLParser::ParseAlter() {
  using namespace pg_sy;
  NextSymbol();  // ALTER
  // Set before the branches, so a statement that is merely skipped is also recorded as an ALTER.
  stDbOper = odbAlter;
  if (Sy == kTable) return ParseAlterTable();
  if (IsWord("SEQUENCE")) return ParseAlterSequence();
  if (IsWord("VIEW")) return ParseAlterView();
  if (IsWord("INDEX")) return ParseAlterIndex();
  if (IsWord("SCHEMA")) return ParseSchema(true);
  if (IsWord("DOMAIN")) return ParseDomain(true);
  // Default privileges are grants; database and system settings and owned
  // objects name no object of the model.
  if (Sy == kDefault || AtWordIn(*this, kSilentKinds)) return SkipToTerminator();
  if (IsWord("FUNCTION")) return ParseAlterFunction();
  if (IsWord("TYPE")) return ParseType(true);
  if (IsWord("OPERATOR")) return ParseAlterOperator();
  if (IsWord("TRIGGER") || IsWord("RULE")) return ParseAlterOnTable();
  if (IsWord("CONVERSION")) return ParseAlterConversion();
  if (AtWordIn(*this, kRoutineKinds)) return SkipStatement(pg_text::kNotHeldStatement);
  if (AtWordIn(*this, kNotHeldKinds)) return SkipStatement(pg_text::kNotHeldStatement);
  ErrMsg(pg_text::kUnknownAlter);
}

// ---- SET and script-level queries

namespace {

// ON, TRUE, 'on', 1 ... as PostgreSQL reads a boolean setting.
std::optional<bool> BoolSetting(std::string_view text) {
  // Trimmed and folded first, so ' ON ' counts as on. Any other text gives no value, and the
  // callers then keep the setting they had.
  const std::string t = AsciiLower(Trim(text));
  if (t == "on" || t == "true" || t == "yes" || t == "1") return true;
  if (t == "off" || t == "false" || t == "no" || t == "0") return false;
  return std::nullopt;
}

}  // namespace

void TPGSQLParser::ParseSetStatement() {
  using namespace pg_sy;
  NextSymbol();  // SET
  if (!SkipWord("SESSION")) SkipWord("LOCAL");
  // The value after "=" or TO, as one text.
  auto setting_value = [this]() -> std::optional<bool> {
    // "=" and TO are both optional here. ON, OFF, TRUE and FALSE are keywords with their own
    // symbols when unquoted, while 'on' arrives as a string and 1 as an integer, hence the
    // separate branches.
    if (Sy == kSyEqual || Sy == kTo) NextSymbol();
    std::optional<bool> value;
    if (Sy == kSyString)
      value = BoolSetting(StrVal);
    else if (Sy == kSyInteger)
      value = BoolSetting(StrVal);
    else if (Sy == kTrue || Sy == kOn)
      value = true;
    else if (Sy == kFalse || Sy == kOff)
      value = false;
    else if (AtName())
      value = BoolSetting(NameText());
    // Read to the end whatever the value was, so an unknown value raises no error and only leaves
    // the setting as it was.
    SkipToTerminator();
    return value;
  };
  if (IsWord("search_path")) {
    NextSymbol();
    if (Sy == kSyEqual || Sy == kTo) NextSymbol();
    std::vector<std::string> path;
    while (Sy != kSyTerm && Sy != kSyEOF) {
      if (Sy == kDefault) {
        // DEFAULT stands for the server's built-in path, the user's own schema and then public.
        path = {std::string(kUserSchema), std::string(kPublic)};
      } else if (Sy == kSyString) {
        for (std::string& s : SplitNames(StrVal, ',', true))
          if (!s.empty()) path.push_back(std::move(s));
      } else if (AtName()) {
        path.push_back(NameText());
      } else if (Sy != kSyComma) {
        Check(kSyIdent);
        break;
      }
      NextSymbol();
    }
    // The new path replaces the old one as a whole. It may be empty, in which case lookups and new
    // objects fall back to public.
    SearchPath = std::move(path);
    return;
  }
  if (IsWord("default_with_oids")) {
    NextSymbol();
    if (std::optional<bool> v = setting_value()) DefaultWithOids = *v;
    return;
  }
  if (IsWord("standard_conforming_strings")) {
    NextSymbol();
    // By now the terminator is the current symbol, so the first string scanned under the new rule
    // belongs to the next statement.
    if (std::optional<bool> v = setting_value()) standard_strings_ = *v;
    stType = stSet;
    return;
  }
  if (IsWord("blobfile")) {
    NextSymbol();
    stType = stSetBlobFile;
    if (Check(kSyString)) {
      stObjName = StrVal;
      NextSymbol();
    }
    return;
  }
  const bool names = IsWord("NAMES");
  if (names || IsWord("CHAR") || IsWord("CHARACTER")) {
    NextSymbol();
    // CHAR and CHARACTER need SET after them to mean the character set; without it the statement
    // is an ordinary setting.
    if (!names && !SkipWord("SET")) {
      stType = stSet;
      return SkipToTerminator();
    }
    std::string value;
    if (Sy == kSyString) {
      // StrVal comes without its quotes. They are put back, so a value written as 'utf8' stays
      // distinct from the bare name utf8.
      value = "'" + StrVal + "'";
      NextSymbol();
    } else if (AtName()) {
      value = NameText();
      NextSymbol();
    } else {
      ErrMsg(names ? pg_text::kUnknownSetNames : pg_text::kUnknownSetCharSet);
    }
    stType = names ? stSetNames : stCharSet;
    stObjName = value;
    if (Objs != nullptr)
      (names ? Objs->MySQLServerOptions().Names : Objs->MySQLServerOptions().CharSet) = value;
    return;
  }
  stType = stSet;
  SkipToTerminator();
}

void TPGSQLParser::ParseScriptSelect() {
  // A query run by the script, such as the dump's
  //   SELECT pg_catalog.set_config('search_path', '', false);
  // which sets the search path as SET does. One that sets a sequence's
  // value (a dump's sequence data, an update script's move of a sequence into
  // its new bounds) changes the database: it is run as a statement.
  stType = stSelect;
  if (Sy == pg_sy::kSelect) {
    NextSymbol();
    if (SkipWord("pg_catalog")) SkipSymbol(kSyDot);
    if (IsWord("setval")) stType = stStatement;
    // Each part is tried only when the one before it matched. A call for another setting stops
    // somewhere along the way, and the rest is skipped below.
    if (SkipWord("set_config") && SkipSymbol(kSyLParen) && Sy == kSyString &&
        SameTextAscii(StrVal, "search_path")) {
      NextSymbol();
      if (SkipSymbol(kSyComma) && Sy == kSyString) {
        // With '' as the value, SplitNames returns nothing and the path stays empty, so
        // unqualified names then resolve in public.
        SearchPath.clear();
        for (std::string& s : SplitNames(StrVal, ',', true))
          if (!s.empty()) SearchPath.push_back(std::move(s));
      }
    }
  }
  SkipToTerminator();
}

void TPGSQLParser::ParseCopy() {
  // COPY ... FROM stdin: its rows follow the statement, up to "\.".
  while (Sy != kSyTerm && Sy != kSyEOF) {
    // Remembered before moving on, so the test looks at the word directly after FROM. COPY t TO
    // stdout and COPY t FROM 'file' leave the flag unset, and ParseText then skips no rows.
    const bool from = Sy == pg_sy::kFrom;
    NextSymbol();
    if (from && IsWord("stdin")) copy_data_follows_ = true;
  }
}

// ---- COMMENT ON

void TPGSQLParser::ParseCommentOn() {
  using namespace pg_sy;
  NextSymbol();  // COMMENT
  if (Check(kOn)) NextSymbol();
  stType = stDescription;
  stDbOper = odbDescription;
  // Stays null when there is no model or the object is not in it. The statement is still read in
  // full and its kind and names are still recorded; only the description has nowhere to go.
  TDbObj* target = nullptr;
  auto find = [this](const TObjList* list, const TPGName& n) -> TDbObj* {
    return list != nullptr ? Resolve(*list, n) : nullptr;
  };
  const TObjList* tbl = Objs != nullptr ? &Objs->Tbl : nullptr;
  const TObjList* viw = Objs != nullptr ? &Objs->Viw : nullptr;
  if (IsWord("SCHEMA")) {
    NextSymbol();
    const std::string name = ReadNamePart();
    if (Objs != nullptr) target = Objs->GetSchema(name);
    stDbObj = dboSchema;
    stObjName = name;
  } else if (IsWord("DOMAIN")) {
    NextSymbol();
    const TPGName n = ReadObjectName();
    target = find(Objs != nullptr ? &Objs->Dmn : nullptr, n);
    stDbObj = dboDomain;
    stObjName = n.Name;
  } else if (Sy == kTable) {
    NextSymbol();
    const TPGName n = ReadObjectName();
    target = find(tbl, n);
    stDbObj = dboTable;
    stObjName = n.Name;
    stOwnName = target != nullptr ? target->Schema() : TableSchema(n);
  } else if (Sy == kColumn) {
    NextSymbol();
    TPGName n = ReadObjectName(true);
    TDbObj* owner = find(tbl, n);
    // COMMENT ON COLUMN does not say whether its owner is a table or a view, so tables are tried
    // first and views after them.
    if (owner == nullptr) owner = find(viw, n);
    if (owner != nullptr) target = owner->FindField(n.Column);
    stDbObj = dboField;
    stObjName = n.Column;
    stOwnName = n.Name;
  } else if (IsWord("VIEW")) {
    NextSymbol();
    const TPGName n = ReadObjectName();
    target = find(viw, n);
    stDbObj = dboView;
    stObjName = n.Name;
  } else if (IsWord("SEQUENCE")) {
    NextSymbol();
    const TPGName n = ReadObjectName();
    target = find(Objs != nullptr ? &Objs->Gnr : nullptr, n);
    stDbObj = dboGenerator;
    stObjName = n.Name;
  } else if (IsWord("INDEX")) {
    NextSymbol();
    const TPGName n = ReadObjectName();
    target = FindIndex(n);
    stDbObj = dboIndex;
    stObjName = n.Name;
  } else if (Sy == kConstraint) {
    NextSymbol();
    const std::string name = ReadNamePart();
    if (Check(kOn)) NextSymbol();
    if (IsWord("DOMAIN")) {
      NextSymbol();
      ReadObjectName();  // a domain's check has no object of its own
    } else {
      const TPGName table = ReadObjectName();
      const std::string schema = TableSchema(table);
      // Constraint names repeat from table to table, so the key holds schema, table and
      // constraint. TableSchema supplies the schema when the statement leaves it out.
      if (Objs != nullptr) target = constraint_by_name_.Find(Objs->Ctr, LookupKey(schema, table.Name, name));
      stOwnName = table.Name;
    }
    stDbObj = dboConstraint;
    stObjName = name;
  } else if (IsWord("FUNCTION")) {
    NextSymbol();
    const TPGFunctionRef ref = ReadFunctionRef();
    target = ref.Fn;
    stDbObj = dboProcedure;
    stObjName = ref.Name.Name;
    if (ref.Ambiguous)
      WarnAt("COMMENT ON FUNCTION " + ref.Name.Name +
                 " without argument types names more than one function: the comment is not kept",
             ref.Name.Line, ref.Name.Col);
  } else if (IsWord("TYPE")) {
    NextSymbol();
    const TPGName n = ReadObjectName();
    // Types are held in the same list as domains, so both are found through Dmn.
    target = find(Objs != nullptr ? &Objs->Dmn : nullptr, n);
    stDbObj = dboDomain;
    stObjName = n.Name;
  } else if (IsWord("TRIGGER") || IsWord("RULE")) {
    // Remembered before the word is passed, because both the lookup and the recorded kind depend
    // on it later.
    const bool trigger = IsWord("TRIGGER");
    NextSymbol();
    const std::string name = ReadNamePart();
    if (Check(kOn)) NextSymbol();
    const TPGName table = ReadObjectName();
    target = FindOnTable(trigger, name, table);
    stDbObj = trigger ? dboTrigger : dboRule;
    stObjName = name;
    stOwnName = table.Name;
  } else {
    // Kinds the model does not hold.
    while (Sy != kIs && Sy != kSyTerm && Sy != kSyEOF) NextSymbol();
  }
  if (!Check(kIs)) return;
  NextSymbol();
  // Left empty by IS NULL, which thereby clears the description of the target.
  std::string text;
  if (Sy == kSyString) {
    text = StrVal;
    NextSymbol();
  } else if (!SkipSymbol(kNull)) {
    Check(kSyString);
    return;
  }
  if (target != nullptr) target->Description = text;
}

// ---- DROP

void TPGSQLParser::ParseDrop() {
  using namespace pg_sy;
  NextSymbol();  // DROP
  stDbOper = odbDrop;
  // Still null after the tests when there is no model or the kind has no list here. Both cases go
  // to the block that separates known kinds from unknown ones.
  const TObjList* list = nullptr;
  bool index = false;
  if (Objs != nullptr) {
    if (IsWord("FUNCTION")) return ParseDropFunction();
    if (IsWord("TRIGGER") || IsWord("RULE")) return ParseDropOnTable();
    if (IsWord("OPERATOR")) return ParseDropOperator();
    if (Sy == kTable) {
      list = &Objs->Tbl;
      stDbObj = dboTable;
    } else if (IsWord("VIEW")) {
      list = &Objs->Viw;
      stDbObj = dboView;
    } else if (IsWord("SEQUENCE")) {
      list = &Objs->Gnr;
      stDbObj = dboGenerator;
    } else if (IsWord("DOMAIN")) {
      list = &Objs->Dmn;
      stDbObj = dboDomain;
    } else if (IsWord("SCHEMA")) {
      list = &Objs->Sch;
      stDbObj = dboSchema;
    } else if (IsWord("INDEX")) {
      list = &Objs->Idx;
      index = true;
      stDbObj = dboIndex;
    } else if (IsWord("TYPE")) {
      list = &Objs->Dmn;
      stDbObj = dboDomain;
    } else if (IsWord("CONVERSION")) {
      list = &Objs->Cnv;
      stDbObj = dboConversion;
    }
  }
  if (list == nullptr) {
    const bool known = Sy == kTable || IsWord("VIEW") || IsWord("SEQUENCE") || IsWord("DOMAIN") ||
                       IsWord("SCHEMA") || IsWord("INDEX") || AtWordIn(*this, kRoutineKinds) ||
                       AtWordIn(*this, kNotHeldKinds) || AtWordIn(*this, kSilentKinds);
    // Without a model this also covers tables, views and the other kinds handled above, so the
    // statement is passed over without an error.
    if (known) return SkipToTerminator();  // nothing of the model goes
    ErrMsg(pg_text::kUnknownDrop);
    NextSymbol();
    return;
  }
  // Has to be asked before the word is passed: TYPE and DOMAIN share one list and one stDbObj, so
  // nothing later tells them apart.
  const bool type = IsWord("TYPE");
  NextSymbol();
  SkipWord("CONCURRENTLY");
  SkipIfExists();
  std::vector<TPGName> names;
  do {
    names.push_back(ReadObjectName());
  } while (SkipSymbol(kSyComma));
  bool cascade = false;
  if (SkipWord("CASCADE"))
    cascade = true;
  else
    SkipWord("RESTRICT");
  // A DROP of several objects is recorded under the first name only.
  if (!names.empty()) stObjName = names.front().Name;
  // Each object is looked up just before its own removal, not all of them beforehand. A name given
  // twice, or an object that an earlier CASCADE already took out, is then simply not found, and no
  // stale pointer is used.
  for (const TPGName& n : names) {
    TDbObj* obj = nullptr;
    if (stDbObj == dboSchema) {
      obj = Objs->GetSchema(n.Name);
    } else if (index) {
      obj = FindIndex(n);
    } else {
      obj = Resolve(*list, n);
    }
    // DROP TYPE takes no domain, DROP DOMAIN no base or composite type.
    if (const auto* dmn = dynamic_cast<const TDmnData*>(obj); dmn != nullptr && dmn->PGOptions.PGType != type)
      obj = nullptr;
    // An object that is not in the model is passed over without a message, whether or not IF
    // EXISTS was written.
    if (obj != nullptr) RemoveObject(obj, cascade);
  }
}

}  // namespace qln

namespace qln {

// Compares the whole text exactly, so now() becomes current_timestamp, while NOW() or now() with a
// blank around it comes back unchanged, like every default not in the table.
std::string PGNormalizeDefault(std::string_view aDefault) {
  // The texts older servers store for today's date and time and for an empty
  // string; matched whole and as written.
  struct TForm {
    std::string_view Stored, Kept;
  };
  // Pairs of the stored text and the text kept instead. Both empty-string forms map to the same
  // result, so defaults that differ only in that cast compare as equal.
  static constexpr TForm kForms[] = {
      {"('now'::text)::date", "current_date"},
      {"''::character varying", "''"},
      {"''::text", "''"},
      {"('now'::text)::timestamp(6) with time zone", "current_timestamp"},
      {"now()", "current_timestamp"},
  };
  for (const TForm& f : kForms)
    if (aDefault == f.Stored) return std::string(f.Kept);
  return std::string(aDefault);
}

}  // namespace qln
