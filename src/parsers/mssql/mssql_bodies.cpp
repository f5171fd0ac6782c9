// What T-SQL bodies say: expressions, queries and table sources, the data
// statements and the procedural statements. These readers build nothing:
// they read each statement to its end, so that the next one starts where it
// should, and record for the body object (the view, routine or trigger being
// read; nil at script level) the tables, views and routines its FROM clauses
// name and the functions it calls, so that the update script drops and
// creates dependants in order. Names the model lacks record nothing.
#include <memory>
#include <string>
#include <vector>

#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "parsers/mssql/mssql_parser.h"
#include "parsers/mssql/mssql_parser_texts.h"
#include "parsers/mssql/mssql_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace tsql_sy;
using enum TDbObject;

// Parentheses, blocks, subqueries and nested statements deeper than this
// are refused: scripts are untrusted, and each level takes stack.
constexpr int kMaxNesting = 1000;

// Words the keyword table does not hold that begin a statement: after a
// query they are no alias of its last column or table.
constexpr std::string_view kStatementIdents[] = {"MERGE", "THROW",  "SEND",   "RECEIVE",
                                                 "DISABLE", "ENABLE", "REVERT"};
// Words of a FROM clause the keyword table does not hold.
constexpr std::string_view kClauseIdents[] = {"APPLY", "PIVOT", "UNPIVOT", "TABLESAMPLE", "WINDOW", "OUTPUT"};

// ParseRelation reads one more condition after any of these symbols. "=" counts here even where it
// assigns, so an alias or variable assignment in a select list is read as a comparison.
bool IsComparison(TSymbol sy) {
  return sy == kSyEqual || sy == kSyLess || sy == kSyGreater || sy == kSyLessEqual || sy == kSyGreaterEqual ||
         sy == kSyNotEqual || sy == kSyDoubleEqual || sy == kNotLess || sy == kNotGreater || sy == kEqualStar ||
         sy == kStarEqual;
}

}  // namespace

// ---- Nesting

class TMSSQLParser::TNestGuard {
 public:
  // Every reader that can recurse takes a guard first and tests it. A false guard means the batch
  // has been skipped to its end, and the reader must return at once.
  explicit TNestGuard(TMSSQLParser& aParser) : parser_(aParser), entered_(aParser.EnterNesting()) {}
  ~TNestGuard() {
    // Only a level that was really entered is given back; a refused guard never raised the count.
    if (entered_) --parser_.nest_depth_;
  }
  // A copy would lower the depth a second time when it is destroyed.
  TNestGuard(const TNestGuard&) = delete;
  TNestGuard& operator=(const TNestGuard&) = delete;
  explicit operator bool() const { return entered_; }

 private:
  TMSSQLParser& parser_;
  // Holds EnterNesting's answer for the guard's whole life, because the destructor has to know it
  // after too_deep_ may have changed.
  bool entered_;
};

// Counts one level of recursion. With the limit at 1000, the thousandth nested level is entered
// and the next one is refused. The refusal sets too_deep_, which makes later calls fail without a
// second message and ends the list and operator loops that test it.
bool TMSSQLParser::EnterNesting() {
  if (too_deep_) return false;
  if (nest_depth_ >= kMaxNesting) {
    ErrMsg(tsql_text::kNestingTooDeep);
    // Set before the skip, so the state is already in force when control returns to the readers
    // further up the stack.
    too_deep_ = true;
    // The rest of the batch is not read: every reader stops at its end.
    while (!AtBatchEnd()) NextSymbol();
    return false;
  }
  ++nest_depth_;
  return true;
}

// Both the batch terminator and the end of the text stop a reader. Error recovery tests this
// before stepping on, so that it does not run into the next batch.
bool TMSSQLParser::AtBatchEnd() const {
  return Sy == kSyTerm || Sy == kSyEOF;
}

// Compares text, as these words reach the parser as plain identifiers. A delimited name such as
// [MERGE] is not bare and stays a name.
bool TMSSQLParser::IsStatementIdent() {
  if (Sy != kSyIdent || !ident_bare_) return false;
  for (std::string_view word : kStatementIdents)
    if (IsIdent(word)) return true;
  return false;
}

// Tells an optional alias from the word that continues the query or begins the next statement. In
// "DELETE t OUTPUT deleted.a" OUTPUT is refused here, so it is left for ParseOutputClause. A
// delimited [OUTPUT] is still accepted as an alias.
bool TMSSQLParser::IsAliasStart() {
  if (Sy == kSyString) return true;
  if (Sy != kSyIdent || IsStatementIdent()) return false;
  if (ident_bare_)
    for (std::string_view word : kClauseIdents)
      if (IsIdent(word)) return false;
  return true;
}

// After AS a name or a string is required and any identifier will do, even one that begins a
// statement. Without AS the alias is optional and IsAliasStart decides.
void TMSSQLParser::ReadAlias() {
  if (Sy == kAs) {
    NextSymbol();
    if (Sy == kSyIdent || Sy == kSyString)
      NextSymbol();
    else
      Check(kSyIdent);
    return;
  }
  if (IsAliasStart()) NextSymbol();
}

// Does nothing unless the current symbol is "(". For "(a(b)c) x" the depth goes 1, 2, 1, 0 and the
// reader stops on x. Unclosed parentheses end at the end of the batch.
void TMSSQLParser::SkipBalanced() {
  // An argument text nothing in it matters of: hints, OPENROWSET's provider
  // strings, DBCC's arguments.
  if (Sy != kSyLParen) return;
  int depth = 0;
  do {
    if (Sy == kSyLParen) {
      ++depth;
    } else if (Sy == kSyRParen) {
      --depth;
    }
    NextSymbol();
  } while (depth > 0 && !AtBatchEnd());
}

// The symbol that stops the skip is left unread for the caller. Inside parentheses no word ends
// the statement, so a nested SELECT is passed over.
void TMSSQLParser::SkipToStatementEnd(bool aDropIsAClause) {
  // A statement whose clauses name nothing the model holds: to ";" outside
  // parentheses, the end of the batch or the next statement's first word
  // (WITH and SET begin clauses of these statements, and DROP one of some).
  int depth = 0;
  while (!AtBatchEnd()) {
    if (depth == 0 && (Sy == kSySemicolon || Sy == kEnd || IsStatementIdent() ||
                       (Sy != kWith && Sy != kSet && !(aDropIsAClause && Sy == kDrop) && IsStatementStartWord())))
      return;
    if (Sy == kSyLParen) {
      ++depth;
    } else if (Sy == kSyRParen) {
      // This parenthesis was opened by a caller, which has to find it to close its own construct.
      if (depth == 0) return;
      --depth;
    }
    NextSymbol();
  }
}

// The scratch column must outlive the ParseDataType call only; it is destroyed here and no object
// of the model takes it over.
void TMSSQLParser::SkipDataType() {
  // A variable's or a conversion's type: read into a column nobody keeps.
  TFldData scratch(Objs);
  ParseDataType(scratch, false, false);
}

// ---- Expressions

bool TMSSQLParser::IsExprStart() const {
  // Lets callers decide whether an optional expression is present without consuming a symbol.
  // UPDATE is listed for a trigger's UPDATE(column) test, so a caller where an UPDATE statement
  // may follow has to exclude it, as ParseReturn does.
  switch (Sy) {
    case kSyIdent:
    case kSyFloat:
    case kSyString:
    case kSyInteger:
    case kSyLParen:
    case kSyMinus:
    case kSyPlus:
    case kTilde:
    case kDefault:
    case kCoalesce:
    case kNot:
    case kNull:
    case kUpdate:
    case kSystemUser:
    case kSessionUser:
    case kUser:
    case kCurrentUser:
    case kCurrentDate:
    case kCurrentTime:
    case kCurrentTimestamp:
    case kLeft:
    case kRight:
    case kConvert:
    case kCase:
    case kNullIf:
    case kIdentity:
    case kExists:
    case kLBrace: return true;
    default: return false;
  }
}

// AND and OR are read in one flat loop without precedence, which is enough because no tree is
// built. Each operand is a full relation, so "a = 1 OR NOT b LIKE 'x'" takes two rounds. The
// nesting flag ends the loop early.
void TMSSQLParser::ParseExpression(TDbObj* aObj) {
  if (Sy == kNot) NextSymbol();
  ParseRelation(aObj);
  while ((Sy == kAnd || Sy == kOr) && !too_deep_) {
    NextSymbol();
    if (Sy == kNot) NextSymbol();
    ParseRelation(aObj);
  }
}

// Reads one operand and then any number of comparisons and predicates after it. The loop leaves at
// the first symbol that is neither, such as AND, a comma or ")".
void TMSSQLParser::ParseRelation(TDbObj* aObj) {
  ParseCondition(aObj);
  for (;;) {
    if (too_deep_) return;
    if (IsComparison(Sy)) {
      NextSymbol();
      ParseCondition(aObj);
      continue;
    }
    // The NOT here stands between operand and predicate, as in "a NOT IN (1, 2)". A predicate must
    // follow it; otherwise the default branch reports an error.
    const bool negated = Sy == kNot;
    if (negated) NextSymbol();
    switch (Sy) {
      case kIs:
        NextSymbol();
        if (Sy == kNot) NextSymbol();
        if (Sy == kNull) {
          NextSymbol();
        } else if (Sy == kDistinct) {
          // IS [NOT] DISTINCT FROM takes a second operand, unlike IS [NOT] NULL.
          NextSymbol();
          CheckNext(kFrom);
          ParseSimpleExpr(aObj);
        } else {
          ErrMsg(tsql_text::kMustBeNullDistinct);
          if (!AtBatchEnd()) NextSymbol();
        }
        continue;
      case kLike:
        NextSymbol();
        ParseSimpleExpr(aObj);
        if (Sy == kEscape) {
          NextSymbol();
          ParseSimpleExpr(aObj);
        }
        continue;
      case kIn:
      case kExists:
        NextSymbol();
        ParseSubqueryOrList(aObj);
        continue;
      case kBetween:
        NextSymbol();
        // The bounds are simple expressions on purpose. ParseExpression would take the AND of
        // "BETWEEN 1 AND 5" as a logical operator and leave nothing for the check that follows.
        ParseSimpleExpr(aObj);
        CheckNext(kAnd);
        ParseSimpleExpr(aObj);
        continue;
      default:
        if (negated) {
          ErrMsg(tsql_text::kMustBePredicate);
          if (!AtBatchEnd()) NextSymbol();
        }
        return;
    }
  }
}

// Serves IN, EXISTS, ANY, SOME and ALL alike: the first word inside the parenthesis decides
// between a query and a list. It does not check that the form suits the operator, so a list after
// EXISTS is read as well.
void TMSSQLParser::ParseSubqueryOrList(TDbObj* aObj) {
  const TNestGuard nested(*this);
  if (!nested) return;
  if (!Check(kSyLParen)) return;
  NextSymbol();
  if (Sy == kSelect || Sy == kWith) {
    ParseQueryExpr(aObj);
  } else {
    ParseExpression(aObj);
    while (Sy == kSyComma && !too_deep_) {
      NextSymbol();
      ParseExpression(aObj);
    }
  }
  CheckNext(kSyRParen);
}

void TMSSQLParser::ParseCondition(TDbObj* aObj) {
  switch (Sy) {
    case kNot: {
      // A run of NOTs recurses once for each word, so each one must count as a level.
      const TNestGuard nested(*this);
      if (!nested) return;
      NextSymbol();
      ParseCondition(aObj);
      return;
    }
    case kExists:
    case kAny:
    case kSome:
    case kAll:
      // The quantified right side of a comparison, as in "a > ALL (SELECT ...)", arrives here
      // through ParseRelation.
      NextSymbol();
      ParseSubqueryOrList(aObj);
      return;
    default: ParseSimpleExpr(aObj); return;
  }
}

// Reads additive operators above ParseTerm and stops before comparisons, predicates and AND.
// Callers use it where such a word belongs to their own syntax, as in BETWEEN or LIKE ... ESCAPE.
void TMSSQLParser::ParseSimpleExpr(TDbObj* aObj) {
  ParseTerm(aObj);
  while ((Sy == kSyPlus || Sy == kSyMinus || Sy == kSyConcat) && !too_deep_) {
    NextSymbol();
    ParseTerm(aObj);
  }
}

// Bitwise operators share this loop with multiplication, as grouping does not matter to a reader
// that keeps no result.
void TMSSQLParser::ParseTerm(TDbObj* aObj) {
  ParseFactor(aObj);
  while ((Sy == kSyStar || Sy == kSySlash || Sy == kSyPercent || Sy == kSyAmpersand || Sy == kBar ||
          Sy == kCaret) &&
         !too_deep_) {
    NextSymbol();
    ParseFactor(aObj);
  }
}

// An empty list is accepted because the loop does not start on ")". For CAST(x AS int) the
// expression stops at AS and the type is read here; for COUNT(*) the star is stepped over and not
// read as a multiplication.
void TMSSQLParser::ParseCallArgs(TDbObj* aObj) {
  // "(" [DISTINCT | ALL] arguments ")": "*" stands for a row (count(*)).
  // Calls nest through here as deep as the text does: f(f(f(...))).
  const TNestGuard nested(*this);
  if (!nested) return;
  CheckNext(kSyLParen);
  if (Sy == kDistinct || Sy == kAll) NextSymbol();
  while (!AtBatchEnd() && Sy != kSyRParen && !too_deep_) {
    if (Sy == kSyStar)
      NextSymbol();
    else
      ParseExpression(aObj);
    // A type's style or a string's unit: CAST(x AS int), DATEADD(day, ...).
    if (Sy == kAs) {
      NextSymbol();
      SkipDataType();
    }
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  CheckNext(kSyRParen);
}

// Expects the current symbol to be the one after OVER or after WITHIN GROUP. A missing window is
// not reported: if neither "(" nor a name follows, nothing is consumed.
void TMSSQLParser::ParseWindow(TDbObj* aObj) {
  // OVER "(" [PARTITION BY list] [ORDER BY list] [ROWS | RANGE frame] ")"
  // or OVER name; WITHIN GROUP "(" ORDER BY list ")".
  if (Sy != kSyLParen) {
    if (Sy == kSyIdent) NextSymbol();
    return;
  }
  const TNestGuard nested(*this);  // a window's expressions may hold windows
  if (!nested) return;
  NextSymbol();
  while (!AtBatchEnd() && Sy != kSyRParen && !too_deep_) {
    // Both lists go through ParseOrderList, as a partition list is the same without ASC or DESC.
    // "PARTITION BY a ORDER BY b" takes two rounds, because the first list ends at ORDER.
    if (IsIdent("PARTITION") || Sy == kOrder) {
      NextSymbol();
      CheckNext(kBy);
      ParseOrderList(aObj);
    } else if (IsExprStart() && Sy != kSyIdent) {
      ParseSimpleExpr(aObj);
    } else {
      NextSymbol();  // ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW
    }
  }
  CheckNext(kSyRParen);
}

// Loops because suffixes chain: a method's result can have another method called on it. COLLATE is
// tested after the loop, so it closes the factor.
void TMSSQLParser::ParseFactorSuffix(TDbObj* aObj) {
  // A method of a value or of a type: (SELECT ...).value('.', 'int'),
  // @x.nodes('/r'), geography::Point(...); a window after a call.
  for (;;) {
    if (too_deep_) return;
    if (Sy == kSyDot || Sy == kDoubleColon) {
      NextSymbol();
      // A member may be spelled like a keyword, so keywords are accepted after the dot or "::"
      // too.
      if (Sy == kSyIdent || IsKeyword(Sy)) NextSymbol();
      if (Sy == kSyLParen) ParseCallArgs(aObj);
    } else if (Sy == kOver) {
      NextSymbol();
      ParseWindow(aObj);
    } else if (IsIdent("WITHIN")) {
      NextSymbol();
      CheckNext(kGroup);
      ParseWindow(aObj);
    } else {
      break;
    }
  }
  if (Sy == kCollate) {
    NextSymbol();
    if (Sy == kSyIdent) NextSymbol();
  }
}

// Collects the dotted parts before it knows whether the name is a column or a call, and only a "("
// after them makes it a call. Column names are never recorded as dependencies.
void TMSSQLParser::ParseNameFactor(TDbObj* aObj) {
  // A column, a variable, t.*, or a call: a call of a routine the model
  // holds is recorded.
  const bool local = !Ident.empty() && (Ident[0] == '@' || Ident[0] == '#');
  std::vector<std::string> parts{Ident};
  NextSymbol();
  // At most five parts are collected. An empty part keeps its place: db..f gives "db", "" and "f".
  while (Sy == kSyDot && parts.size() < 5) {
    NextSymbol();
    if (Sy == kSyIdent) {
      parts.push_back(Ident);
      NextSymbol();
    } else if (Sy == kSyStar) {
      NextSymbol();  // t.*
      return;
    } else if (Sy == kSyDot) {
      // The second dot stays current, so the loop condition holds and the next round reads the
      // name after it.
      parts.emplace_back();  // db..object
    } else if (IsKeyword(Sy)) {
      parts.push_back(SyResWord);  // x.[value] written bare: a method named like a keyword
      NextSymbol();
    } else {
      Check(kSyIdent);
      return;
    }
  }
  if (Sy == kSyLParen) {
    // Up to three parts are recorded, so a four-part name with a server in front is read but not
    // linked.
    if (!local && parts.size() <= 3 && traits_.BodyDependencies) {
      // The owner is the part before the last. For f alone or db..f it is empty, and the default
      // owner takes its place before the two are joined.
      std::string owner = parts.size() >= 2 ? FoldName(parts[parts.size() - 2]) : std::string();
      if (owner.empty()) owner = traits_.DefaultOwner;
      LinkDepend(aObj, JoinSchemaName(owner, FoldName(parts.back())), {dboProcedure});
    }
    ParseCallArgs(aObj);
  }
  ParseFactorSuffix(aObj);
}

// The dialect hook comes first and may consume the factor entirely. Cases that break go on to
// ParseFactorSuffix for methods, windows and COLLATE; cases that return have either read their
// suffix already or take none here.
void TMSSQLParser::ParseFactor(TDbObj* aObj) {
  if (too_deep_) return;
  if (ParseDialectFactor(aObj)) return;
  switch (Sy) {
    case kSyInteger:
    case kSyFloat:
    case kSyString:
    case kDefault:
    case kNull:
    case kRowGuidCol:
    case kIdentityCol:
    case kUser:
    case kSystemUser:
    case kSessionUser:
    case kCurrentDate:
    case kCurrentTime:
    case kCurrentTimestamp:
    case kCurrentUser: NextSymbol(); break;
    case kSyLParen: {
      const TNestGuard nested(*this);
      if (!nested) return;
      NextSymbol();
      if (Sy == kSelect || Sy == kWith) {
        ParseQueryExpr(aObj);
      } else {
        ParseExpression(aObj);
        while (Sy == kSyComma && !too_deep_) {  // a row value: (a, b)
          NextSymbol();
          ParseExpression(aObj);
        }
      }
      CheckNext(kSyRParen);
      break;
    }
    case kSyMinus:
    case kSyPlus:
    case kTilde: {
      // A sign can be followed by another sign, so each one takes a level of its own. The inner
      // ParseFactor also reads the suffix, hence the return.
      const TNestGuard nested(*this);
      if (!nested) return;
      NextSymbol();
      ParseFactor(aObj);
      return;
    }
    case kLBrace:
      // An ODBC escape: {fn name(...)}, {ts '...'}.
      NextSymbol();
      if (Sy == kSyIdent && !IsExprStart()) NextSymbol();
      if (Sy == kSyIdent && (IsIdent("FN") || IsIdent("TS") || IsIdent("D") || IsIdent("T"))) NextSymbol();
      ParseExpression(aObj);
      CheckNext(kRBrace);
      break;
    case kConvert:
    case kIdentity:
      // CONVERT(type, expression [, style]); IDENTITY(type [, seed, step]).
      NextSymbol();
      if (Sy != kSyLParen) break;
      NextSymbol();
      // The type comes first here, unlike CAST. In CONVERT(varchar(10), d, 120) the type reader
      // takes varchar(10), and the loop then reads d and 120.
      SkipDataType();
      while (Sy == kSyComma && !too_deep_) {
        NextSymbol();
        ParseExpression(aObj);
      }
      CheckNext(kSyRParen);
      break;
    case kCase: {
      const TNestGuard nested(*this);
      if (!nested) return;
      NextSymbol();
      // An expression before the first WHEN makes it a simple CASE; a searched CASE starts with
      // WHEN directly.
      if (Sy != kWhen) ParseExpression(aObj);
      while (Sy == kWhen && !too_deep_) {
        NextSymbol();
        ParseExpression(aObj);
        CheckNext(kThen);
        ParseExpression(aObj);
      }
      if (Sy == kElse) {
        NextSymbol();
        ParseExpression(aObj);
      }
      CheckNext(kEnd);
      break;
    }
    // LEFT and RIGHT are also join words. Here, where a factor is expected, they can only be the
    // string functions.
    case kLeft:
    case kRight:
    case kNullIf:
    case kCoalesce:
    case kContains:
    case kFreeText:
      NextSymbol();
      ParseCallArgs(aObj);
      break;
    case kUpdate:
      // UPDATE(column): a trigger's test of a column.
      NextSymbol();
      ParseCallArgs(aObj);
      break;
    case kCursor: ParseCursorDef(aObj); return;
    case kCurrent:
      // WHERE CURRENT OF [GLOBAL] cursor
      NextSymbol();
      CheckNext(kOf);
      if (IsIdent("GLOBAL")) NextSymbol();
      CheckNext(kSyIdent);
      return;
    case kExists:
      NextSymbol();
      ParseSubqueryOrList(aObj);
      return;
    case kSyIdent:
      // These names get their own branch because they take a data type and are no routines of the
      // model. Only bare words count, so [CAST] is handled as an ordinary name.
      if (ident_bare_ && (IsIdent("CAST") || IsIdent("TRY_CAST") || IsIdent("TRY_CONVERT"))) {
        const bool convert = IsIdent("TRY_CONVERT");
        NextSymbol();
        if (Sy == kSyLParen) {
          // TRY_CONVERT names its type first, while CAST and TRY_CAST put it after AS, which
          // ParseCallArgs reads.
          if (convert) {
            NextSymbol();
            SkipDataType();
            while (Sy == kSyComma && !too_deep_) {
              NextSymbol();
              ParseExpression(aObj);
            }
            CheckNext(kSyRParen);
          } else {
            ParseCallArgs(aObj);
          }
        }
        break;
      }
      if (ident_bare_ && IsIdent("NEXT")) {
        // NEXT VALUE FOR sequence
        NextSymbol();
        if (IsIdent("VALUE")) {
          NextSymbol();
          CheckNext(kFor);
          ReadTargetName(aObj);
        }
        return;
      }
      ParseNameFactor(aObj);
      return;
    default:
      ErrMsg(std::string(tsql_text::kUnknownFactor) + SyResWord + ")");
      // Stepping over the unknown symbol guarantees progress; without it the loops of the callers
      // could meet the same symbol again and again.
      if (!AtBatchEnd()) NextSymbol();
      return;
  }
  ParseFactorSuffix(aObj);
}

// The alias is read after each item, including a star. "total = a + b" needs no special case, as
// the "=" is taken as a comparison.
void TMSSQLParser::ParseSelectList(TDbObj* aObj) {
  for (;;) {
    if (too_deep_) return;
    if (Sy == kSyStar) {
      NextSymbol();
    } else {
      ParseExpression(aObj);  // also alias = expression and @v = expression
    }
    ReadAlias();
    if (Sy != kSyComma) return;
    NextSymbol();
  }
}

// Also used for PARTITION BY and COMPUTE ... BY, where a direction would be accepted as well.
void TMSSQLParser::ParseOrderList(TDbObj* aObj) {
  for (;;) {
    if (too_deep_) return;
    ParseExpression(aObj);
    if (Sy == kAsc || Sy == kDesc) NextSymbol();
    if (Sy != kSyComma) return;
    NextSymbol();
  }
}

// ---- Queries

void TMSSQLParser::ParseQuery(TDbObj& aObj) {
  ParseQueryExpr(&aObj);
}

// Reads a whole query: operands joined by UNION, EXCEPT or INTERSECT, then the clauses that apply
// to the combined result. In "SELECT a FROM t UNION ALL SELECT b FROM u ORDER BY 1" the loop runs
// twice and ORDER BY is read once, after it.
void TMSSQLParser::ParseQueryExpr(TDbObj* aObj) {
  const TNestGuard nested(*this);
  if (!nested) return;
  for (;;) {
    // A parenthesized operand is a complete query with its own ORDER BY, so it recurses through
    // the nesting guard.
    if (Sy == kSyLParen) {
      NextSymbol();
      ParseQueryExpr(aObj);
      CheckNext(kSyRParen);
    } else {
      ParseQuerySpec(aObj);
    }
    if (too_deep_) return;
    if (Sy != kUnion && Sy != kExcept && Sy != kIntersect) break;
    NextSymbol();
    if (Sy == kAll) NextSymbol();
  }
  if (Sy == kOrder) {
    NextSymbol();
    CheckNext(kBy);
    ParseOrderList(aObj);
    // "OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY" is read as value, word, FETCH, word, value, word,
    // ONLY. The words ROWS and NEXT are stepped over unchecked.
    if (IsIdent("OFFSET")) {
      // OFFSET n ROWS [FETCH FIRST|NEXT n ROWS ONLY]
      NextSymbol();
      ParseSimpleExpr(aObj);
      if (Sy == kSyIdent) NextSymbol();
      if (Sy == kFetch) {
        NextSymbol();
        if (Sy == kSyIdent) NextSymbol();
        ParseSimpleExpr(aObj);
        if (Sy == kSyIdent) NextSymbol();
        MustBe("ONLY");
        NextSymbol();
      }
    }
  }
  while (Sy == kCompute && !too_deep_) ParseCompute(aObj);
  if (Sy == kFor) ParseForClause();
  if (Sy == kOption) ParseQueryHints(aObj);
}

// Each table's query is read with the same body object, so the tables it names are recorded for
// the body itself.
void TMSSQLParser::ParseCommonTables(TDbObj* aObj) {
  // WITH name ["(" columns ")"] AS "(" query ")" [, ...]; WITH XMLNAMESPACES (...).
  CheckNext(kWith);
  for (;;) {
    if (too_deep_) return;
    if (IsIdent("XMLNAMESPACES")) {
      NextSymbol();
      SkipBalanced();
    } else {
      CheckNext(kSyIdent);
      if (Sy == kSyLParen) ReadColumnList(nullptr);
      CheckNext(kAs);
      CheckNext(kSyLParen);
      ParseQueryExpr(aObj);
      CheckNext(kSyRParen);
    }
    if (Sy != kSyComma) return;
    NextSymbol();
  }
}

// Reads one SELECT without set operators or ORDER BY, which belong to ParseQueryExpr. If SELECT is
// missing, it reports that and consumes one symbol, so callers that loop still advance.
void TMSSQLParser::ParseQuerySpec(TDbObj* aObj) {
  if (Sy == kWith) ParseCommonTables(aObj);
  if (!Check(kSelect)) {
    if (!AtBatchEnd()) NextSymbol();
    return;
  }
  NextSymbol();
  if (Sy == kDistinct || Sy == kAll) NextSymbol();
  if (Sy == kTop) {
    NextSymbol();
    ParseSimpleExpr(aObj);
    if (Sy == kPercent) NextSymbol();
    if (Sy == kWith) {
      NextSymbol();
      MustBe("TIES");
      NextSymbol();
    }
  }
  ParseSelectList(aObj);
  if (Sy == kInto) {
    // SELECT ... INTO a new table: the target is written, not read.
    NextSymbol();
    // The three parts are read only to move past the name and are then dropped; no dependency is
    // recorded for the new table.
    std::string database, owner, name;
    ReadThreePartName(database, owner, name);
  }
  if (Sy == kFrom) {
    NextSymbol();
    ParseFromList(aObj);
  }
  if (Sy == kWhere) {
    NextSymbol();
    ParseExpression(aObj);
  }
  if (Sy == kGroup) {
    NextSymbol();
    CheckNext(kBy);
    if (Sy == kAll) NextSymbol();
    for (;;) {
      // After GROUPING SETS the list ((a), (b)) is read by ParseExpression as a parenthesized row
      // of two factors.
      if (IsIdent("GROUPING")) {  // GROUPING SETS ((a), (b))
        NextSymbol();
        if (IsIdent("SETS")) NextSymbol();
      }
      ParseExpression(aObj);
      if (Sy != kSyComma || too_deep_) break;
      NextSymbol();
    }
    if (Sy == kWith) {
      NextSymbol();
      if (IsIdent("CUBE") || IsIdent("ROLLUP"))
        NextSymbol();
      else
        ErrMsg(tsql_text::kMustBeCubeRollup);
    }
  }
  if (Sy == kHaving) {
    NextSymbol();
    ParseExpression(aObj);
  }
}

// Each round reads a source with all its joins, so a comma seen here separates whole join chains.
void TMSSQLParser::ParseFromList(TDbObj* aObj) {
  for (;;) {
    ParseTableSource(aObj);
    if (Sy != kSyComma || too_deep_) return;
    NextSymbol();
  }
}

void TMSSQLParser::ParseTableHints() {
  // WITH (NOLOCK, INDEX(i), ...): how the server reads, nothing it reads.
  SkipBalanced();
}

// Reads one source and then the joins that follow it. This is where tables, views and table-valued
// functions in a FROM clause become dependencies. Derived tables and joined sources recurse, so
// the guard covers both.
void TMSSQLParser::ParseTableSource(TDbObj* aObj) {
  const TNestGuard nested(*this);
  if (!nested) return;
  if (Sy == kDoubleColon) NextSymbol();
  switch (Sy) {
    case kSyLParen:
      NextSymbol();
      if (Sy == kSelect || Sy == kWith) {
        ParseQueryExpr(aObj);
      } else if (Sy == kValues) {
        ParseValues(aObj);
      } else {
        // Neither a query nor VALUES: the parenthesis groups a join, as in (a JOIN b ON ...).
        ParseTableSource(aObj);
      }
      CheckNext(kSyRParen);
      ReadAlias();
      if (Sy == kSyLParen) ReadColumnList(nullptr);
      break;
    case kSyIdent: {
      const bool local = !Ident.empty() && (Ident[0] == '@' || Ident[0] == '#');
      std::vector<std::string> parts{Ident};
      NextSymbol();
      while (Sy == kSyDot && parts.size() < 5) {
        NextSymbol();
        if (Sy == kSyIdent) {
          parts.push_back(Ident);
          NextSymbol();
        } else if (Sy == kSyDot) {
          parts.emplace_back();  // db..object
        } else {
          Check(kSyIdent);
          break;
        }
      }
      // Four parts are allowed here, so server.db..t is looked up as t under the default owner;
      // the server and database names are not used. A name that ends without a last part is not
      // looked up.
      if (!local && parts.size() <= 4 && !parts.back().empty() && traits_.BodyDependencies) {
        std::string owner = parts.size() >= 2 ? FoldName(parts[parts.size() - 2]) : std::string();
        if (owner.empty()) owner = traits_.DefaultOwner;
        // The name may be a table, a view or a table-valued function, and all three kinds are
        // offered because the text does not say which it is.
        LinkDepend(aObj, JoinSchemaName(owner, FoldName(parts.back())), {dboTable, dboView, dboProcedure});
      }
      // A table-valued function's arguments, or a variable's method: @x.nodes('/r').
      if (Sy == kSyLParen) ParseCallArgs(aObj);
      ReadAlias();
      if (Sy == kSyLParen) ReadColumnList(nullptr);
      // Only "WITH (" is a hint. Any other WITH is left unread, since it may belong to the
      // surrounding clause or begin a common table expression.
      if (Sy == kWith && ParenthesisFollows()) {
        NextSymbol();
        ParseTableHints();
      }
      break;
    }
    case kOpenDataSource:
    case kOpenQuery:
    case kOpenRowset:
    case kOpenXml:
    case kContainsTable:
    case kFreeTextTable: {
      const bool xml = Sy == kOpenXml;
      NextSymbol();
      SkipBalanced();
      // OPENDATASOURCE(...) is followed by the remote table's dotted name, which lies outside the
      // model and is not recorded.
      if (Sy == kSyDot) {
        std::string database, owner, name;
        NextSymbol();
        ReadThreePartName(database, owner, name);
      }
      // OPENXML has a WITH of its own that lists columns, and it comes before the alias.
      if (xml && Sy == kWith) {
        NextSymbol();
        SkipBalanced();
      }
      ReadAlias();
      break;
    }
    default:
      ErrMsg(tsql_text::kUnknownTableSource);
      if (!AtBatchEnd()) NextSymbol();
      return;
  }
  // Joins; the right side is a table source of its own.
  for (;;) {
    if (too_deep_) return;
    if (Sy == kInner || Sy == kLeft || Sy == kRight || Sy == kFull || Sy == kCross || Sy == kOuter) {
      NextSymbol();
      if (Sy == kOuter) NextSymbol();
      // A join hint stands between the join type and JOIN, as in INNER HASH JOIN.
      if (Sy == kSyIdent && (IsIdent("LOOP") || IsIdent("HASH") || IsIdent("MERGE") || IsIdent("REMOTE")))
        NextSymbol();
      if (IsIdent("APPLY"))
        NextSymbol();
      else
        CheckNext(kJoin);
    } else if (Sy == kJoin) {
      NextSymbol();
    } else if (IsIdent("PIVOT") || IsIdent("UNPIVOT")) {
      // PIVOT (aggregate FOR column IN (values)) alias
      NextSymbol();
      CheckNext(kSyLParen);
      ParseExpression(aObj);
      CheckNext(kFor);
      CheckNext(kSyIdent);
      CheckNext(kIn);
      ReadColumnList(nullptr);
      CheckNext(kSyRParen);
      ReadAlias();
      // PIVOT has no right-hand source and no ON, so the loop restarts and allows another join
      // after the alias.
      continue;
    } else {
      return;
    }
    // The right side reads its own joins first. In "a JOIN b JOIN c ON x ON y" the call for b
    // takes JOIN c ON x, and ON y is left for a. In "a JOIN b ON x JOIN c ON y" the call for b
    // stops at ON, and both joins are read in this loop.
    ParseTableSource(aObj);
    // ON stays optional, because CROSS JOIN and APPLY have none.
    if (Sy == kOn) {
      NextSymbol();
      ParseExpression(aObj);
    }
  }
}

// Reads one or more rows: VALUES (1, 2), (3, 4) takes two rounds. The number of values in a row is
// not compared with anything.
void TMSSQLParser::ParseValues(TDbObj* aObj) {
  CheckNext(kValues);
  for (;;) {
    if (too_deep_) return;
    CheckNext(kSyLParen);
    while (!AtBatchEnd() && Sy != kSyRParen && !too_deep_) {
      ParseExpression(aObj);
      if (Sy != kSyComma) break;
      NextSymbol();
    }
    CheckNext(kSyRParen);
    if (Sy != kSyComma) return;
    NextSymbol();
  }
}

void TMSSQLParser::ParseCompute(TDbObj* aObj) {
  // COMPUTE aggregate(expression) [, ...] [BY expressions]
  NextSymbol();
  for (;;) {
    if (IsIdent("AVG") || IsIdent("COUNT") || IsIdent("MIN") || IsIdent("MAX") || IsIdent("SUM")) {
      NextSymbol();
      ParseCallArgs(aObj);
    } else {
      ErrMsg(tsql_text::kUnknownComputeAggregate);
      if (!AtBatchEnd()) NextSymbol();
      return;
    }
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  if (Sy == kBy) {
    NextSymbol();
    ParseOrderList(aObj);
  }
}

// Shared by FOR XML and FOR JSON, so it accepts either form's directives after both. For
// "PATH('r'), ROOT('x'), TYPE" the caller reads PATH('r') and this loop reads the other two.
void TMSSQLParser::ParseXmlDirectives() {
  // [, BINARY BASE64 | TYPE | ROOT ['name'] | ELEMENTS [XSINIL | ABSENT] |
  //  XMLDATA | XMLSCHEMA ['uri'] | INCLUDE_NULL_VALUES | WITHOUT_ARRAY_WRAPPER] ...
  while (Sy == kSyComma) {
    NextSymbol();
    if (IsIdent("BINARY")) {
      NextSymbol();
      MustBe("BASE64");
      NextSymbol();
    } else if (IsIdent("TYPE") || IsIdent("XMLDATA") || IsIdent("INCLUDE_NULL_VALUES") ||
               IsIdent("WITHOUT_ARRAY_WRAPPER")) {
      NextSymbol();
    } else if (IsIdent("ROOT") || IsIdent("XMLSCHEMA")) {
      NextSymbol();
      if (Sy == kSyLParen) {
        NextSymbol();
        CheckNext(kSyString);
        CheckNext(kSyRParen);
      }
    } else if (IsIdent("ELEMENTS")) {
      NextSymbol();
      if (IsIdent("XSINIL") || IsIdent("ABSENT")) NextSymbol();
    } else {
      ErrMsg(tsql_text::kMustBeXmlDirective);
      if (!AtBatchEnd()) NextSymbol();
      return;
    }
  }
}

// Also reads a cursor's FOR clause, because ParseCursorDef hands the cursor's SELECT to
// ParseQueryExpr, which calls this at its end.
void TMSSQLParser::ParseForClause() {
  CheckNext(kFor);
  if (Sy == kBrowse) {
    NextSymbol();
  } else if (IsIdent("XML")) {
    NextSymbol();
    if (IsIdent("EXPLICIT")) {
      NextSymbol();
    } else if (IsIdent("RAW") || IsIdent("PATH") || IsIdent("AUTO")) {
      // RAW and PATH may name the row element in parentheses; AUTO takes no name, so a parenthesis
      // after it is left unread.
      const bool named = !IsIdent("AUTO");
      NextSymbol();
      if (named && Sy == kSyLParen) {
        NextSymbol();
        CheckNext(kSyString);
        CheckNext(kSyRParen);
      }
    } else {
      ErrMsg(tsql_text::kMustBeXmlMode);
      if (!AtBatchEnd()) NextSymbol();
      return;
    }
    ParseXmlDirectives();
  } else if (IsIdent("JSON")) {
    NextSymbol();
    if (IsIdent("AUTO") || IsIdent("PATH"))
      NextSymbol();
    else
      CheckNext(kSyIdent);
    ParseXmlDirectives();
  } else if (Sy == kRead) {
    // A cursor's FOR READ ONLY.
    NextSymbol();
    MustBe("ONLY");
    NextSymbol();
  } else if (Sy == kUpdate) {
    // A cursor's FOR UPDATE [OF columns].
    NextSymbol();
    if (Sy == kOf) {
      NextSymbol();
      ReadColumnList(nullptr);
    }
  } else {
    ErrMsg(tsql_text::kMustBeBrowseXml);
    if (!AtBatchEnd()) NextSymbol();
  }
}

// Hints differ in how much follows them, so they are grouped by shape: a second word, an integer,
// a plan string, an expression or a parameter list.
void TMSSQLParser::ParseQueryHints(TDbObj* aObj) {
  CheckNext(kOption);
  CheckNext(kSyLParen);
  for (;;) {
    if (too_deep_) return;
    if (IsIdent("HASH") || Sy == kOrder || IsIdent("CONCAT") || IsIdent("MERGE") || IsIdent("LOOP") ||
        IsIdent("FORCE") || IsIdent("ROBUST") || IsIdent("KEEP") || IsIdent("KEEPFIXED") ||
        IsIdent("EXPAND") || Sy == kUnion) {
      NextSymbol();
      NextSymbol();  // the word after it: HASH GROUP, FORCE ORDER, KEEP PLAN ...
    } else if (IsIdent("MAXRECURSION")) {
      NextSymbol();
      CheckNext(kSyInteger);
    } else if (IsIdent("USE") || Sy == kUse) {
      NextSymbol();
      CheckNext(kPlan);
      CheckNext(kSyString);
    } else if (IsIdent("FAST") || IsIdent("MAXDOP") || IsIdent("QUERYTRACEON")) {
      NextSymbol();
      ParseSimpleExpr(aObj);
    } else if (IsIdent("RECOMPILE") || IsIdent("OPTIMIZE")) {
      // OPTIMIZE FOR UNKNOWN, OPTIMIZE FOR (@p = 1)
      const bool optimize = IsIdent("OPTIMIZE");
      NextSymbol();
      if (optimize) {
        CheckNext(kFor);
        if (Sy == kSyLParen)
          SkipBalanced();
        else
          NextSymbol();
      }
    } else {
      ErrMsg(tsql_text::kUnknownQueryHint);
      // Skips the unknown hint and at most one symbol after it, but stays before ")" so that the
      // closing check below can still succeed.
      for (int i = 0; i < 2 && !AtBatchEnd() && Sy != kSyRParen; ++i) NextSymbol();
      break;
    }
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  CheckNext(kSyRParen);
}

// ---- Data statements

void TMSSQLParser::ReadTargetName(TDbObj* aObj) {
  // The table a statement writes: not what the body reads. OPENQUERY and the
  // like are read as table sources.
  if (Sy == kOpenQuery || Sy == kOpenRowset || Sy == kOpenDataSource) return ParseTableSource(aObj);
  std::string database, owner, name;
  ReadThreePartName(database, owner, name);
}

// PERCENT the word is a different symbol from the % operator, so the expression before it ends
// without taking it.
void TMSSQLParser::ParseTop(TDbObj* aObj) {
  if (Sy != kTop) return;
  NextSymbol();
  ParseSimpleExpr(aObj);
  if (Sy == kPercent) NextSymbol();
}

// The loop allows two clauses, one with INTO and one that returns rows. ParseSelectList stops at
// INTO, as that is no alias.
void TMSSQLParser::ParseOutputClause(TDbObj* aObj) {
  // OUTPUT inserted.*, deleted.a [INTO target [(columns)]], once or twice.
  while (IsIdent("OUTPUT") && !too_deep_) {
    NextSymbol();
    ParseSelectList(aObj);
    if (Sy == kInto) {
      NextSymbol();
      ReadTargetName(aObj);
      if (Sy == kSyLParen) ReadColumnList(nullptr);
    }
  }
}

// The order of the steps follows the statement: TOP, target, hints, columns, OUTPUT and then the
// source of the rows. Only the source, not the ordinary target name, can add dependencies.
void TMSSQLParser::ParseInsert(TDbObj* aObj) {
  CheckNext(kInsert);
  ParseTop(aObj);
  if (Sy == kInto) NextSymbol();
  ReadTargetName(aObj);
  // A WITH that is not followed by "(" begins the common tables of the inserted query and is left
  // for the switch below.
  if (Sy == kWith && ParenthesisFollows()) {
    NextSymbol();
    ParseTableHints();
  }
  if (Sy == kSyLParen) {
    NextSymbol();
    // The parenthesis after the target holds either the column list or the whole source query. Its
    // first word settles which, and a query ends the statement here.
    if (Sy == kSelect || Sy == kWith) {
      ParseQueryExpr(aObj);
      CheckNext(kSyRParen);
      return;
    }
    ReadColumnList(nullptr);
    CheckNext(kSyRParen);
  }
  ParseOutputClause(aObj);
  switch (Sy) {
    case kSyLParen:
      NextSymbol();
      ParseQueryExpr(aObj);
      CheckNext(kSyRParen);
      if (Sy == kOrder) {
        NextSymbol();
        CheckNext(kBy);
        ParseOrderList(aObj);
      }
      return;
    case kDefault:
      NextSymbol();
      CheckNext(kValues);
      return;
    // INSERT ... EXEC takes its rows from a procedure call.
    case kExec: ParseExec(aObj); return;
    case kSelect:
    case kWith: ParseQueryExpr(aObj); return;
    case kValues: ParseValues(aObj); return;
    default:
      ErrMsg(tsql_text::kUnknownInsert);
      if (!AtBatchEnd()) NextSymbol();
      return;
  }
}

// Used by UPDATE and by MERGE's update action. For "x += 1" the name is read, the plus is stepped
// over, then "=" and the expression 1. For "@v = x = 1" the expression reader takes "x = 1" as a
// comparison.
void TMSSQLParser::ParseAssignments(TDbObj* aObj) {
  // column = expression, @v = column = expression, column += expression,
  // column.WRITE(...) or a method call on a column.
  for (;;) {
    if (too_deep_) return;
    if (Sy == kSyIdent) {
      std::string database, owner, name;
      ReadThreePartName(database, owner, name);
      if (Sy == kSyLParen) ParseCallArgs(aObj);
      ParseFactorSuffix(aObj);
      if (Sy == kSyPlus || Sy == kSyMinus || Sy == kSyStar || Sy == kSySlash || Sy == kSyPercent ||
          Sy == kSyAmpersand || Sy == kBar || Sy == kCaret)
        NextSymbol();
      if (Sy == kSyEqual) {
        NextSymbol();
        ParseExpression(aObj);
      }
    } else {
      Check(kSyIdent);
      return;
    }
    if (Sy != kSyComma) return;
    NextSymbol();
  }
}

// The target is read without being recorded, while sources in the FROM clause are. If the same
// table appears in both, it is linked through FROM.
void TMSSQLParser::ParseUpdate(TDbObj* aObj) {
  CheckNext(kUpdate);
  if (Sy == kStatistics) {
    // UPDATE STATISTICS table [statistics | (statistics, ...)] [WITH options]
    NextSymbol();
    ReadTargetName(aObj);
    if (Sy == kSyLParen)
      ReadColumnList(nullptr);
    else if (Sy == kSyIdent && !IsStatementIdent())
      NextSymbol();
    if (Sy == kWith) {
      // The first NextSymbol steps over WITH and later ones over commas. "WITH SAMPLE 20 PERCENT,
      // NORECOMPUTE" takes two rounds.
      do {
        NextSymbol();
        if (IsIdent("SAMPLE")) {
          NextSymbol();
          ParseSimpleExpr(aObj);
          if (Sy == kPercent || Sy == kSyIdent) NextSymbol();
        } else if (Sy == kSyIdent || Sy == kAll || Sy == kIndex || Sy == kColumn) {
          NextSymbol();
          if (Sy == kSyEqual) {
            NextSymbol();
            ParseSimpleExpr(aObj);
          }
        }
      } while (Sy == kSyComma);
    }
    return;
  }
  if (Sy == kTop) {
    ParseTop(aObj);
  }
  ReadTargetName(aObj);
  if (Sy == kWith && ParenthesisFollows()) {
    NextSymbol();
    ParseTableHints();
  }
  CheckNext(kSet);
  ParseAssignments(aObj);
  ParseOutputClause(aObj);
  if (Sy == kFrom) {
    NextSymbol();
    ParseFromList(aObj);
  }
  if (Sy == kWhere) {
    NextSymbol();
    ParseExpression(aObj);
  }
  if (Sy == kOption) ParseQueryHints(aObj);
}

void TMSSQLParser::ParseDelete(TDbObj* aObj) {
  CheckNext(kDelete);
  ParseTop(aObj);
  // This FROM is optional and only introduces the target. In "DELETE t FROM t JOIN u ON ..." the
  // FROM comes after the target and is read further down as the list of sources.
  if (Sy == kFrom) NextSymbol();
  // The table a DELETE empties is one its body depends on.
  ParseTableSource(aObj);
  ParseOutputClause(aObj);
  if (Sy == kFrom) {
    NextSymbol();
    ParseFromList(aObj);
  }
  if (Sy == kWhere) {
    NextSymbol();
    ParseExpression(aObj);
  }
  if (Sy == kOption) ParseQueryHints(aObj);
}

// The target is not recorded but the USING source is, through ParseTableSource. Each WHEN branch
// then reads its condition and one action.
void TMSSQLParser::ParseMerge(TDbObj* aObj) {
  // MERGE [TOP (n)] [INTO] target [[AS] alias] USING source ON condition
  // WHEN [NOT] MATCHED [BY TARGET | SOURCE] [AND condition] THEN action ...
  NextSymbol();
  ParseTop(aObj);
  if (Sy == kInto) NextSymbol();
  ReadTargetName(aObj);
  if (Sy == kWith && ParenthesisFollows()) {
    NextSymbol();
    ParseTableHints();
  }
  // USING reaches the parser as an identifier and would pass as an alias, so it is tested before
  // the optional alias is read.
  if (!IsIdent("USING")) ReadAlias();
  MustBe("USING");
  NextSymbol();
  ParseTableSource(aObj);
  CheckNext(kOn);
  ParseExpression(aObj);
  while (Sy == kWhen && !too_deep_) {
    NextSymbol();
    if (Sy == kNot) NextSymbol();
    MustBe("MATCHED");
    NextSymbol();
    if (Sy == kBy) {
      NextSymbol();
      NextSymbol();  // TARGET or SOURCE
    }
    if (Sy == kAnd) {
      NextSymbol();
      ParseExpression(aObj);
    }
    CheckNext(kThen);
    if (Sy == kUpdate) {
      NextSymbol();
      CheckNext(kSet);
      ParseAssignments(aObj);
    } else if (Sy == kDelete) {
      // The action is the single word DELETE, so ParseDelete, which expects a table, is not used.
      NextSymbol();
    } else if (Sy == kInsert) {
      NextSymbol();
      if (Sy == kSyLParen) {
        ReadColumnList(nullptr);
      }
      if (Sy == kDefault) {
        NextSymbol();
        CheckNext(kValues);
      } else {
        ParseValues(aObj);
      }
    } else {
      Check(kUpdate);
      return;
    }
  }
  ParseOutputClause(aObj);
  if (Sy == kOption) ParseQueryHints(aObj);
}

// ---- Procedural statements

void TMSSQLParser::ParseNestedStatement(TDbObj* aObj) {
  const TNestGuard nested(*this);
  if (!nested) return;
  while (Sy == kSySemicolon) NextSymbol();
  if (AtBatchEnd()) return;
  // If ParseStatement leaves the scan position unchanged, one symbol is skipped, so a statement
  // that cannot be read does not hold the parser in place.
  const int start = ix;
  ParseStatement(aObj);
  if (ix == start && !AtBatchEnd()) NextSymbol();
}

// Semicolons after the governed statement are passed over before looking for ELSE, so an ELSE
// after them still belongs to this IF.
void TMSSQLParser::ParseIf(TDbObj* aObj) {
  CheckNext(kIf);
  ParseExpression(aObj);
  if (IsStatementStart()) ParseNestedStatement(aObj);
  while (Sy == kSySemicolon) NextSymbol();
  if (Sy == kElse) {
    NextSymbol();
    ParseNestedStatement(aObj);
  }
}

void TMSSQLParser::ParseWhile(TDbObj* aObj) {
  CheckNext(kWhile);
  ParseExpression(aObj);
  ParseNestedStatement(aObj);
}

// END is left unread because the caller may need more after it, as in END TRY. An unknown word
// reports an error and gives up the block, while ParseBodyStatements goes on after one.
void TMSSQLParser::ParseBlock(TDbObj* aObj) {
  // Statements to END; the caller reads END.
  const TNestGuard nested(*this);
  if (!nested) return;
  while (!AtBatchEnd() && Sy != kEnd && !too_deep_) {
    // With loose semicolons any number may stand between statements. Otherwise just one is
    // accepted, after a statement, by the last line of the loop.
    if (Sy == kSySemicolon && traits_.LooseSemicolons) {
      NextSymbol();
      continue;
    }
    if (!IsStatementStart()) {
      ErrMsg(std::string(tsql_text::kUnknownBlockStatement) + SyResWord);
      NextSymbol();
      return;
    }
    const int start = ix;
    ParseStatement(aObj);
    if (ix == start && !AtBatchEnd()) NextSymbol();
    if (!traits_.LooseSemicolons && Sy == kSySemicolon) NextSymbol();
  }
}

// BEGIN opens several things. A transaction or a dialog has no END and returns early; TRY, CATCH,
// ATOMIC and plain blocks go on to ParseBlock and need END.
void TMSSQLParser::ParseBegin(TDbObj* aObj) {
  CheckNext(kBegin);
  if (Sy == kDistributed) {
    NextSymbol();
    Check(kTran);
  }
  if (Sy == kTran) {
    NextSymbol();
    if (Sy == kSyIdent && !IsStatementIdent()) NextSymbol();  // the transaction's name
    if (Sy == kWith) {
      NextSymbol();
      MustBe("MARK");
      NextSymbol();
      if (Sy == kSyString) NextSymbol();
    }
    return;
  }
  if (IsIdent("DIALOG") || IsIdent("CONVERSATION")) return SkipToStatementEnd();
  std::string kind;
  if (IsIdent("TRY") || IsIdent("CATCH")) {
    // Remembered so that END must be followed by the same word: BEGIN TRY closes with END TRY, not
    // END CATCH.
    kind = AsciiUpper(Ident);
    NextSymbol();
  } else if (IsIdent("ATOMIC")) {
    // A natively compiled routine's BEGIN ATOMIC WITH (...).
    NextSymbol();
    if (Sy == kWith) {
      NextSymbol();
      SkipBalanced();
    }
  }
  ParseBlock(aObj);
  // The nesting error has already been reported and the batch skipped, so a complaint about the
  // missing END would only add noise.
  if (too_deep_) return;
  if (Sy != kEnd) {
    ErrMsg(tsql_text::kMustBeEnd);
    return;
  }
  NextSymbol();
  if (!kind.empty()) {
    MustBe(kind);
    NextSymbol();
  }
}

// The value is optional. UPDATE is excluded although it can start an expression, because after a
// bare RETURN it begins the next statement.
void TMSSQLParser::ParseReturn(TDbObj* aObj) {
  CheckNext(kReturn);
  if (Sy == kSelect || Sy == kWith) {
    ParseQueryExpr(aObj);  // an inline function's query
  } else if (IsExprStart() && Sy != kUpdate && !IsStatementIdent()) {
    ParseExpression(aObj);
  }
}

void TMSSQLParser::ParseDeclare(TDbObj* aObj) {
  // Local variables are not tracked: their types and values are read only.
  CheckNext(kDeclare);
  for (;;) {
    if (too_deep_) return;
    CheckNext(kSyIdent);
    if (Sy == kAs) NextSymbol();
    if (IsIdent("INSENSITIVE")) NextSymbol();
    if (IsIdent("SCROLL")) NextSymbol();
    if (Sy == kCursor) {
      ParseCursorDef(aObj);
    } else if (Sy == kTable) {
      // A table variable's columns are read by the CREATE TABLE reader into a temporary table
      // object, which is discarded at the end of this branch.
      TTblData scratch(Objs);
      ParseCreateTable(&scratch);
    } else {
      SkipDataType();
      if (Sy == kSyEqual) {
        NextSymbol();
        ParseExpression(aObj);
      }
    }
    if (Sy != kSyComma) return;
    NextSymbol();
  }
}

// Also reached from ParseFactor, for a cursor assigned to a variable. Tables in the cursor's query
// are recorded for the body like those of any other query.
void TMSSQLParser::ParseCursorDef(TDbObj* aObj) {
  CheckNext(kCursor);
  while (Sy == kSyIdent && !IsStatementIdent()) NextSymbol();  // LOCAL, SCROLL, FAST_FORWARD ...
  CheckNext(kFor);
  ParseQueryExpr(aObj);  // its FOR clause takes READ ONLY and UPDATE [OF ...]
}

// Both the position word and FROM may be absent, so "FETCH c" is read as well as "FETCH NEXT FROM
// c INTO @a, @b".
void TMSSQLParser::ParseFetch(TDbObj* aObj) {
  CheckNext(kFetch);
  if (IsIdent("NEXT") || IsIdent("PRIOR") || IsIdent("FIRST") || IsIdent("LAST")) {
    NextSymbol();
  } else if (IsIdent("ABSOLUTE") || IsIdent("RELATIVE")) {
    NextSymbol();
    ParseSimpleExpr(aObj);
  }
  if (Sy == kFrom) NextSymbol();
  if (IsIdent("GLOBAL")) NextSymbol();
  CheckNext(kSyIdent);
  if (Sy == kInto) {
    // The first round steps over INTO and the later ones over commas, with one variable after
    // each.
    do {
      NextSymbol();
      CheckNext(kSyIdent);
    } while (Sy == kSyComma);
  }
}

// Accepts the call form with parentheses and the older form without them, in which the message
// text follows the number with no comma.
void TMSSQLParser::ParseRaiserror(TDbObj* aObj) {
  CheckNext(kRaiserror);
  const bool parenthesized = Sy == kSyLParen;
  if (parenthesized) NextSymbol();
  for (;;) {
    if (too_deep_) return;
    // The position is compared after the call, because ParseExpression can return without
    // consuming anything, for example once nesting has been refused.
    const int start = ix;
    ParseExpression(aObj);
    if (ix == start) {
      // An argument that reads nothing would be read again for ever.
      ErrMsg(tsql_text::kRaisErrorLoop);
      if (!AtBatchEnd()) NextSymbol();
    }
    if (!parenthesized && Sy == kSyString) NextSymbol();  // RAISERROR 50001 'text'
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  if (parenthesized) CheckNext(kSyRParen);
  if (Sy == kWith) {
    do {
      NextSymbol();
      CheckNext(kSyIdent);
    } while (Sy == kSyComma);
  }
}

void TMSSQLParser::ParseThrow(TDbObj* aObj) {
  // THROW [number, message, state]: a body's error, no schema.
  NextSymbol();
  // A bare THROW is complete in itself, so a following word that begins a statement is not taken
  // as its error number.
  if (!IsExprStart() || IsStatementIdent()) return;
  ParseExpression(aObj);
  while (Sy == kSyComma && !too_deep_) {
    NextSymbol();
    ParseExpression(aObj);
  }
}

void TMSSQLParser::ParseWaitfor(TDbObj* aObj) {
  CheckNext(kWaitFor);
  if (IsIdent("DELAY") || IsIdent("TIME")) {
    NextSymbol();
    ParseExpression(aObj);
  } else if (Sy == kSyLParen) {
    NextSymbol();
    if (Sy == kSyIdent && IsIdent("RECEIVE"))
      SkipToStatementEnd();
    else
      ParseNestedStatement(aObj);
    CheckNext(kSyRParen);
    // TIMEOUT belongs to the parenthesized form only and is written after the closing parenthesis.
    if (Sy == kSyComma) {
      NextSymbol();
      MustBe("TIMEOUT");
      NextSymbol();
      ParseExpression(aObj);
    }
  } else {
    ErrMsg(tsql_text::kMustBeDelayTime);
  }
}

// Since the arguments are skipped as balanced text, no object they name is recorded as a
// dependency.
void TMSSQLParser::ParseDbcc() {
  // DBCC name [(arguments)] [WITH options]: the arguments are the command's own.
  CheckNext(kDbcc);
  CheckNext(kSyIdent);
  SkipBalanced();
  if (Sy == kWith) {
    do {
      NextSymbol();
      CheckNext(kSyIdent);
    } while (Sy == kSyComma);
  }
}

// The entry point for a whole body: it passes the object down, so that every name read below can
// be linked to it. An unknown word costs one message and one symbol, after which reading resumes.
void TMSSQLParser::ParseBodyStatements(TDbObj& aObj) {
  // A routine's or trigger's statements to the end of its batch.
  while (!AtBatchEnd() && !too_deep_) {
    if (Sy == kSySemicolon) {
      NextSymbol();
      continue;
    }
    if (!IsStatementStart()) {
      ErrMsg(std::string(tsql_text::kUnknownStatement) + SyResWord);
      NextSymbol();
      continue;
    }
    // The same progress check as in ParseNestedStatement; without it a statement reader that
    // consumes nothing would make this loop endless.
    const int start = ix;
    ParseStatement(&aObj);
    if (ix == start && !AtBatchEnd()) NextSymbol();
  }
}

}  // namespace qln
