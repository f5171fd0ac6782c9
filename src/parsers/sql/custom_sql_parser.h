// The base of every dialect's SQL parser. On top of the scanner toolkit it adds
// what all SQL dialects share: the statement terminator and "||" in the
// scanner, "--" and "/* */" comments, owner- or schema-qualified names with each
// dialect's default owner, the connection options a script names, a scratch
// column and the local variable names for body parsers, the stack of select
// contexts through which a column named in a query is traced to the table,
// view or procedure it comes from, and the dependency pass Link_Depend that
// runs once after a whole script or catalogue has been read.
//
// A query is read twice over the same text: the first pass collects its
// sources, the second links each column it names to its source.
//   TSelectScope scope = PushSelectContext();   // saves the scanner
//   ... read the select list and FROM, scope->AddSource(table, alias) ...
//   if (BeginSecondPass(*scope)) {              // no error so far: rewinds
//     ... read them again, LinkSelectField(obj, qualifier, column) ...
//   }
//   ... the rest of the query; the scope pops the context at its end.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/options/connection_options.h"
#include "parsers/framework/custom_parser.h"
#include "rtl/enum_set.h"

namespace qln {

// Kinds of schema objects (the object tree's list kinds that follow them in
// TDbObject are no members).
using TDbObjectKinds = EnumSet<TDbObject, static_cast<unsigned>(TDbObject::dboPrkList)>;

// Where the scanner stood: enough to read the same text again from there,
// symbol and value included.
struct TScannerState {
  int Line = 1;
  int ChPos = 1;
  int ix = 1;
  char16_t ch = 0;
  TSymbol Sy = kSyEOF;
  int SyBegPos = 1;
  std::string Ident;
  TSymbolName SyResWord;
  int IntVal = 0;
  std::string StrVal;
  char16_t StrQuoteCh = 0;
  double FloatVal = 0;
};

// One level of the select-context stack: one query being read.
class TSelectContext {
 public:
  TScannerState Saved;  // where the query's text begins
  // The tables, views and selectable procedures the query reads from, in the
  // order met, and the alias of each (empty when none).
  std::vector<std::string> SelectTables;
  std::vector<std::string> SelectAliases;
  // False while the query is read the first time (sources are collected), True
  // while it is read again (columns are linked).
  bool SecondPass = false;
  // Errors in the parser's message list when the query began: only an error
  // of this query keeps it from its second pass.
  int ErrorsAtPush = 0;

  void AddSource(std::string_view aTable, std::string_view aAlias = {}) {
    SelectTables.emplace_back(aTable);
    SelectAliases.emplace_back(aAlias);
  }
  bool HasSources() const { return !SelectTables.empty(); }
};

class TCustomSQLParser : public TCustomParser {
 public:
  explicit TCustomSQLParser(TCustomExtract* aExtractor, std::span<const TResWordSymb> aResWords = {},
                            const TCharClasses& aCharClasses = kBaseCharClasses);
  ~TCustomSQLParser() override;

  std::string_view ClassName() const override { return "TCustomSQLParser"; }

  // Parses, then hands the connection options to the model when the script
  // named its database; otherwise the model keeps its own. ParseFile never
  // does: a script reader's model keeps its own.
  void ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) override;
  // After all input of a run: the links that follow from the model's
  // structure (indexes and keys on their tables and columns, foreign keys on
  // the referenced table, its columns and the keys they reference), then the
  // links of grants and database users. Dialects extend it.
  void Link_Depend() override;

  // ---- Scanning
  // The terminator first, before any other reading of its characters (with
  // terminator ";" a semicolon is never symbol 13), then "||", then the base.
  void ScanSymbol() override;
  bool SkipBlanksAndComments() override;
  // A "/* */" or "--" comment at `ch` into Comment; False when none starts here.
  virtual bool ReadComment();
  // Reads symbols until the current one is in aSymbols or the text ends; a
  // current symbol already in the set is not consumed.
  virtual void SkipUntil(std::initializer_list<TSymbol> aSymbols);
  // The source text from a remembered symbol start up to the start of the
  // current symbol, trimmed.
  virtual std::string GetTextFrom(int aBegPos);
  // The source text from `ch` up to (not including) the first of aTerms that
  // follows, compared upper-cased (terms are given in upper case); the scanner
  // is left on the term's first character, or at the end of the text. A term
  // ending in "/" does not match where "*" follows it: a comment opens there.
  std::string ExtractToTerm(const std::vector<std::string>& aTerms);
  virtual std::string QuoteIdent(std::string_view aIdent) { return std::string(aIdent); }
  // owner + "." + name; an empty owner is the dialect's default owner when
  // aUseDefault ("dbo", "DBA", "public"), else the bare name.
  std::string QualifiedName(std::string_view aName, std::string_view aOwner, bool aUseDefault) const;

  // ---- Dependencies
  // aObj uses aUsed (through its column aField when given), recorded at the
  // current position. A view reading a table's column also uses the domains
  // of that table's columns.
  void AddDepend(TDbObj* aObj, TDbObj* aUsed, std::string_view aField = {});
  // aObj uses the object named aName, searched among aKinds in a fixed order;
  // a name that matches nothing records nothing. An object never uses itself,
  // and InterBase/Firebird system objects (RDB$...) are never looked up.
  void LinkDepend(TDbObj* aObj, std::string_view aName, TDbObjectKinds aKinds);
  // aObj names the column aField (or "*") of the source qualified by aTable
  // (empty when unqualified), resolved through the select contexts from the
  // innermost outwards. Outside any query a bare name is taken for a generator
  // unless it is a local variable.
  virtual void LinkSelectField(TDbObj* aObj, std::string_view aTable, std::string_view aField);

  // ---- Select contexts
  // Pops its context when it ends; contexts are popped in reverse order of
  // their pushes.
  class TSelectScope {
   public:
    explicit TSelectScope(TCustomSQLParser& aParser);
    ~TSelectScope();
    TSelectScope(const TSelectScope&) = delete;
    TSelectScope& operator=(const TSelectScope&) = delete;
    TSelectContext& operator*() const { return *ctx_; }
    TSelectContext* operator->() const { return ctx_; }

   private:
    TCustomSQLParser& parser_;
    TSelectContext* ctx_;  // not owned: the parser's stack holds it
  };
  // Pushes a new context holding the current scanner state.
  [[nodiscard]] TSelectScope PushSelectContext() { return TSelectScope(*this); }
  // Unless an error was reported since the context was pushed: marks the
  // second pass and rewinds the scanner to where the context was pushed. An
  // error read before the query (another body, another view) does not cost
  // this query its column links.
  bool BeginSecondPass(TSelectContext& ctx);
  int SelectCtxSize() const { return static_cast<int>(select_ctx_.size()); }
  // The context at a depth, 0 the outermost; nil outside the stack.
  TSelectContext* SelectCtx(int depth) const;
  void SaveContext(TSelectContext& ctx) const { ctx.Saved = SaveScanner(); }
  void RestoreContext(const TSelectContext& ctx) { RestoreScanner(ctx.Saved); }
  TScannerState SaveScanner() const;
  void RestoreScanner(const TScannerState& aState);
  // The loaded text and where the reading stands in it, set aside while the
  // stored texts of other objects are read in the middle of a statement, and
  // taken back whole: the scanner stands where it stood, on the same symbol.
  struct TReadingPlace {
    TScriptText Text;
    TScannerState Scanner;
    int StBegPos = 1;
  };
  [[nodiscard]] TReadingPlace SetReadingAside();
  void ResumeReading(TReadingPlace&& aPlace);

  // ---- State for the dialects
  // The connection a script names. A statement that names one (CONNECT,
  // CREATE DATABASE, USE) writes it through NamedConnection(); only a script
  // that did so hands the options to the model.
  const TConnectionOptions& ConnectionOptions() const { return connection_options_; }
  TConnectionOptions& NamedConnection() {
    connection_named_ = true;
    return connection_options_;
  }
  std::string Comment;  // text of the last comment read
  // Scratch column into which dialect parsers read data types; made for the
  // extractor's model (no model without extractor). Owned.
  std::unique_ptr<TFldData> TempVar;
  // Variables and parameters declared in the body being parsed.
  std::vector<std::string> LocalVariables;
  bool IsLocalVariable(std::string_view aName) const;

 private:
  // The source a query reads from, by name: a table, else a view, else a
  // procedure; nil when the model has none.
  TDbObj* FindSource(std::string_view aName) const;
  // The source name a qualifier (alias or table name) stands for, searched
  // from the innermost context outwards; empty when none.
  std::string ResolveQualifier(std::string_view aQualifier) const;
  // The first source of the contexts, innermost first, that has the column.
  void LinkUnqualifiedColumn(TDbObj* aObj, std::string_view aField);
  // A grant uses the object it is on and its grantee (procedure, trigger,
  // view, role or database user), so dropping either takes the grant away.
  void LinkGrants();
  // A database user uses the login it is made for.
  void LinkDatabaseUsers();
  // The object of a grant's kind and name; nil when the model has none.
  TDbObj* FindGrantEnd(TDbObject aKind, std::string_view aName) const;

  // ReadComment with `ch` on a "/" or a "-".
  bool ReadSqlComment();

  TConnectionOptions connection_options_;
  bool connection_named_ = false;  // the script being parsed named its database
  std::vector<std::unique_ptr<TSelectContext>> select_ctx_;  // owned; innermost last
};

// The integer at the current symbol with a leading "-" or "+" in front of its
// digits ("-" also negates IntVal); empty (and an error) when no integer
// follows. The integer stays the current symbol.
std::string ReadSignedInteger(TCustomSQLParser& aParser);

// Every line without its trailing blanks and control characters, the lines
// joined with CR LF, the whole trimmed at both ends.
std::string TrimTextLines(std::string_view aText);

// A stored default or check text without the redundant outer parentheses a
// server wraps it in: "((0))" gives "(0)". Only a pair that encloses the whole
// text and directly encloses another such pair goes, so "((a))+((b))" and
// "((a)+(b))" stay as they are.
std::string StripDoubleParens(std::string_view aText);

}  // namespace qln
