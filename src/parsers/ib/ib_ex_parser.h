// The InterBase/Firebird body parser: the script parser plus the grammar of
// what bodies hold (procedure and trigger statements, view queries, computed
// column and index expressions, check conditions, a domain's check and
// default). A body is read only to learn what it uses: every table, view,
// procedure, column, external function, generator, exception and index it
// names is recorded as a dependency of the object whose body it is, so the
// update script creates what a body uses before the body and empties the body
// before what it uses is dropped.
//
// Two ways in:
//   script path   ReadObjBody parses the body in place in the script and
//                 stores its text as the object's Body (a computed column's
//                 or check's of CREATE TABLE or ALTER TABLE ADD is parsed in
//                 place once the statement's objects are in the model);
//   stored texts  ParseObjBody loads an object's stored body (or a domain's
//                 check and default) as the whole text and parses it.
//
// Nesting of parentheses, queries and blocks is counted across the recursive
// rules; past kMaxNesting levels the body reports "Nesting too deep." and the
// rest of the statement (or stored text) is skipped, so no input can exhaust
// the stack.
//
// Packaged routines (PKG.F(x), FROM PKG.P(x), EXECUTE PROCEDURE PKG.P) are
// read and record nothing: packages are not in the model.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "parsers/ib/ib_parser.h"

namespace qln {

class TIbExParser : public TIbParser {
 public:
  explicit TIbExParser(TCustomExtract* aExtractor);
  ~TIbExParser() override;

  std::string_view ClassName() const override { return "TIbExParser"; }

  // ---- Entry points
  // The stored body of a procedure, trigger, view, index, column or check
  // constraint, or a domain's check and then its default, as the whole text.
  // The terminator is "^" afterwards.
  void ParseObjBody(TDbObj* aObj) override;
  // The body of aObj by its class, from the current symbol.
  void ParseObjTxt(TDbObj* aObj) override;
  // Inside a body every error names the object ("Procedure P: ...").
  void ErrMsg(std::string_view msg) override;
  void ReadObjBody(TDbObj* aObj, int aBegPos) override;
  // A body read where it stands in the script, recording what it uses.
  void ParseBodyInScript(TDbObj* aObj) override;
  // A parenthesised value is read as a condition (recording what it uses).
  void ReadDefaultValue(TDbObj* aObj, std::string& aText) override;
  // Reads nothing more once a body is nested too deep: the rules unwinding
  // from the depth stay where the skip left the scanner.
  void NextSymbol() override;

  // The object whose body is being read; nil outside a body. Not owned.
  TDbObj* ParsedObj = nullptr;

  // Levels of parentheses, queries and blocks one body may nest; deep enough
  // for any real body, shallow enough for the stack under the sanitizers.
  static constexpr int kMaxNesting = 1000;

 private:
  // ---- Nesting
  // One level more for its lifetime; false when that would be too deep.
  class TNesting {
   public:
    explicit TNesting(TIbExParser& aParser) : parser_(aParser), entered_(aParser.EnterNesting()) {}
    ~TNesting() {
      if (entered_) --parser_.nesting_;
    }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;
    explicit operator bool() const { return entered_; }

   private:
    TIbExParser& parser_;
    bool entered_;
  };
  // False (reported once) when one more level would be too deep.
  bool EnterNesting();
  // Whether reading stopped: the end of the text or of the script statement,
  // or a body nested too deep.
  bool Stopped() const;
  // After "Nesting too deep.": nothing more of this statement or text is read.
  void SkipRestOfBody();

  // ---- Small helpers
  // The current symbol is the keyword `word` where the server version reserves it.
  bool IsKey(std::string_view word) const;
  // Steps over `word` when it is current; true then.
  bool SkipWord(std::string_view word);
  // `aSy` (or its word where the version does not reserve it) is required:
  // an error when missing; steps to the next symbol either way.
  void Expect(TSymbol aSy);
  void MustBeWord(std::string_view word);
  bool VersionIn(TIBVersionSet aSet) const;
  bool VersionFrom(TIBSQLServerVersionType aVersion) const;
  // Whether "(" follows the current symbol, looking at the text only.
  bool ParenFollows() const;
  // An identifier or a quoted name into aName (the next symbol read); false
  // and an error when the current symbol is none.
  bool ReadIdent(std::string& aName);
  // The name of a routine, possibly packaged ("PKG.P"): false for a packaged
  // one, which the model does not hold.
  bool ReadRoutineName(std::string& aName);

  // ---- Queries (ib_ex_queries.cpp)
  // [WITH [RECURSIVE] cte {, cte}] SELECT query.
  void ParseQueryExpression(TDbObj* aObj);
  // The part after SELECT, with its own select context.
  void ParseQuery(TDbObj* aObj);
  void ParseFirstSkip(TDbObj* aObj);
  void ParseSelectList(TDbObj* aObj);
  void ParseList(TDbObj* aObj);
  void ParseSourceList(TDbObj* aObj);
  void ParseSourceItem(TDbObj* aObj);
  void ParseJoins(TDbObj* aObj);
  bool IsJoinWord() const;
  void ParsePlan(TDbObj* aObj);
  void ParsePlanExpression(TDbObj* aObj);
  void ParseRows(TDbObj* aObj);
  // The clauses after FROM: WHERE ... WITH LOCK.
  void ParseQueryTail(TDbObj* aObj);
  // "(" query or list ")": IN, ALL, ANY, SOME, EXISTS, SINGULAR.
  void ParseQueryOrList(TDbObj* aObj);

  // ---- Conditions and expressions (ib_ex_expressions.cpp)
  void ParseCondition(TDbObj* aObj);
  void ParseComparison(TDbObj* aObj);
  bool IsPredicateWord() const;
  void ParsePredicate(TDbObj* aObj);
  void ParseOperand(TDbObj* aObj);
  void ParseAdditive(TDbObj* aObj);
  void ParseTerm(TDbObj* aObj);
  void ParseFactor(TDbObj* aObj);
  void ParseIdentifier(TDbObj* aObj);
  // A call of name "(" ... ")": the name is current.
  void ParseFunctionCall(TDbObj* aObj, const std::string& aName);
  void ParseNewOld(TDbObj* aObj);
  void ParseSubscripts(TDbObj* aObj);
  void ParseExtract(TDbObj* aObj);
  void ParseCase(TDbObj* aObj);
  void ParseTrim(TDbObj* aObj);
  void ParseOverlay(TDbObj* aObj);
  void ParseDateDiff(TDbObj* aObj);
  void ParseDateAdd(TDbObj* aObj);
  void ParsePad(TDbObj* aObj);
  void ParseSubstring(TDbObj* aObj);
  void ParsePosition(TDbObj* aObj);

  // ---- Bodies and statements (ib_ex_statements.cpp)
  void ParseDeclarations(TDbObj* aObj);
  void ParseBlock(TDbObj* aObj);
  void ParseBodyStatement(TDbObj* aObj);
  void ParseAssignment(TDbObj* aObj, const std::string& aName);
  void ParseIntoList(TDbObj* aObj);
  void ParseInsert(TDbObj* aObj);
  // "(" list ")": the column and value lists of INSERT and MERGE.
  void ParseParenthesisedList(TDbObj* aObj);
  void ParseUpdate(TDbObj* aObj);
  void ParseDelete(TDbObj* aObj);
  // WHERE CURRENT OF cursor or WHERE condition, then PLAN, ORDER BY, ROWS.
  void ParseSearchedTail(TDbObj* aObj);
  void ParseMerge(TDbObj* aObj);
  void ParseSetAssignments(TDbObj* aObj, TDbObj* aTarget);
  void ParseExecute(TDbObj* aObj);
  void ParseExecuteStatementClause(TDbObj* aObj);
  void ParseFor(TDbObj* aObj);
  void ParseWhen(TDbObj* aObj);
  void ParseReturning(TDbObj* aObj);
  // The target of INSERT, UPDATE, DELETE and MERGE: name [[AS] alias], its
  // table, else view, recorded as used; with a context, the target is its
  // only source.
  TDbObj* ReadTarget(TDbObj* aObj, TSelectContext* aContext);
  // [[AS] alias] after a target or source name.
  std::string ReadAlias(bool aAsAllowed = true);

  int nesting_ = 0;              // levels open in the current body
  bool too_deep_ = false;        // "Nesting too deep." reported: the rest is skipped
  bool semicolon_ends_ = false;  // a ";" ends the script statement the body is in
};

}  // namespace qln
