// Queries of InterBase/Firebird bodies: sources, joins, plans and clauses.
#include <string>

#include "core/model/objs.h"
#include "parsers/ib/ib_ex_parser.h"
#include "parsers/ib/ib_parser_texts.h"
#include "parsers/ib/ib_symbols.h"

namespace qln {

namespace {

using enum TIBSQLServerVersionType;
using enum TDbObject;

// FIRST and SKIP came with Firebird 1.
constexpr TIBVersionSet kNoFirstSkip = {st_InterBase_4x, st_InterBase_5x, st_InterBase_6x};

}  // namespace

// Reads a query from its WITH or SELECT. UNION members and derived tables come through here too,
// so each may carry its own WITH list. For WITH A (X) AS (SELECT ...) the names in the first
// parentheses go through ParseList and the query in the second through ParseQuery.
void TIbExParser::ParseQueryExpression(TDbObj* aObj) {
  if (SkipWord("WITH")) {
    SkipWord("RECURSIVE");
    do {
      if (Sy == kSyComma) NextSymbol();
      // The name of a common table expression is no source of the model.
      std::string name;
      ReadIdent(name);
      if (Sy == kSyLParen) {
        NextSymbol();
        ParseList(aObj);
        Expect(kSyRParen);
      }
      Expect(ib_sy::kAs);
      Expect(kSyLParen);
      Expect(ib_sy::kSelect);
      ParseQuery(aObj);
      Expect(kSyRParen);
    } while (Sy == kSyComma && !too_deep_);
  }
  Expect(ib_sy::kSelect);
  ParseQuery(aObj);
}

// Tries FIRST, then SKIP, in that fixed order: FIRST 10 SKIP 5 is taken in two rounds, and SKIP 5
// alone in the second. An expression is accepted only in parentheses; without them the value is an
// integer or a :variable.
void TIbExParser::ParseFirstSkip(TDbObj* aObj) {
  for (std::string_view word : {"FIRST", "SKIP"}) {
    if (!IsWord(word)) continue;
    NextSymbol();
    if (Sy == kSyLParen) {
      NextSymbol();
      ParseCondition(aObj);
      Expect(kSyRParen);
    } else if (Sy == kSyInteger || Sy == kSyColon) {
      ParseFactor(aObj);
    } else {
      Check(kSyInteger);
    }
  }
}

void TIbExParser::ParseQuery(TDbObj* aObj) {
  // The level is held until the tail is read. A UNION member is read from the tail of the one
  // before it, so a long UNION chain uses up levels just as nested parentheses do.
  TNesting level(*this);
  if (!level) return;
  // ALL or DISTINCT is accepted on either side of FIRST and SKIP, hence the same test again below.
  if (IsKey("ALL") || IsKey("DISTINCT")) NextSymbol();
  if (!VersionIn(kNoFirstSkip)) ParseFirstSkip(aObj);
  if (IsKey("ALL") || IsKey("DISTINCT")) NextSymbol();

  // A query met while an enclosing query is read for its sources is read
  // again, whole, when the enclosing one links its columns: reading it twice
  // here too would make the cost grow with 2 to the power of the depth.
  bool enclosed_first_pass = false;
  // Runs before this query's own context is pushed, so only enclosing queries are asked. With
  // three queries nested in select lists, the innermost is read 4 times instead of 8: once in the
  // outermost's first pass, once in the middle one's, then twice for itself.
  for (int depth = 0; depth < SelectCtxSize(); ++depth)
    enclosed_first_pass = enclosed_first_pass || !SelectCtx(depth)->SecondPass;

  TSelectScope scope = PushSelectContext();
  auto select_and_sources = [&] {
    ParseSelectList(aObj);
    Expect(ib_sy::kFrom);
    ParseSourceList(aObj);
  };
  // The select list stands before FROM, so its columns cannot be matched to sources on the first
  // reading. That reading collects the sources, and the second links the columns against them.
  select_and_sources();
  if (!enclosed_first_pass && !too_deep_ && BeginSecondPass(*scope)) {
    RecheckQuoted();
    select_and_sources();
  }
  // Read once, since the sources are known by now. The context pushed above must still be open for
  // the names in WHERE, GROUP BY and ORDER BY.
  ParseQueryTail(aObj);
}

void TIbExParser::ParseSelectList(TDbObj* aObj) {
  ParseList(aObj);
}

// Each clause is optional but the order is fixed: a clause out of its place stays current and is
// left to the caller.
void TIbExParser::ParseQueryTail(TDbObj* aObj) {
  if (SkipWord("WHERE")) ParseCondition(aObj);
  if (IsWord("GROUP")) {
    NextSymbol();
    Expect(ib_sy::kBy);
    ParseList(aObj);
  }
  if (SkipWord("HAVING")) ParseCondition(aObj);
  if (IsWord("PLAN")) ParsePlan(aObj);
  if (SkipWord("UNION")) {
    if (IsKey("ALL") || IsKey("DISTINCT")) NextSymbol();
    // This member's own tail takes any ORDER BY, ROWS or WITH LOCK after it. In A UNION B ORDER BY
    // 1 the ORDER BY is consumed while B is read, and the tests below find nothing left for A.
    ParseQueryExpression(aObj);
  }
  if (IsWord("ORDER")) {
    NextSymbol();
    Expect(ib_sy::kBy);
    ParseList(aObj);
  }
  if (IsKey("ROWS")) ParseRows(aObj);
  // FOR is taken only with UPDATE right behind it; any other FOR stays current for the caller.
  if (IsKey("FOR") && NextWordIs("UPDATE")) {
    NextSymbol();
    NextSymbol();
    if (SkipWord("OF")) ParseList(aObj);
  }
  if (IsKey("WITH")) {
    NextSymbol();
    if (IsWord("LOCK")) {
      NextSymbol();
    } else if (IsKey("CHECK")) {
      NextSymbol();
      if (IsKey("OPTION")) NextSymbol();
    } else {
      ErrMsg(ib_text::kLockOrCheckOption);
      if (!Stopped()) NextSymbol();
    }
  }
}

// One reader for select lists, GROUP BY, ORDER BY, arguments and column lists, so it accepts an
// alias, a sort direction and NULLS after any item. At least one item is expected: callers that
// allow empty parentheses test for the closing one first.
void TIbExParser::ParseList(TDbObj* aObj) {
  do {
    if (Sy == kSyComma) NextSymbol();
    ParseCondition(aObj);
    if (IsKey("AS")) NextSymbol();
    // NULLS and ROWS arrive as plain identifiers where they are not reserved. Taken as an alias,
    // the NULLS of ORDER BY A NULLS LAST would leave LAST stranded.
    if (Sy == kSyIdent && !IsWord("NULLS") && !IsWord("ROWS")) NextSymbol();  // an alias
    if (Sy == ib_sy::kAsc || Sy == ib_sy::kDesc) NextSymbol();
    if (Sy == kSyIdent && IsWord("ROWS")) {
      NextSymbol();
      NextSymbol();
    }
    if (IsWord("NULLS")) {
      NextSymbol();
      if (IsWord("FIRST") || IsWord("LAST"))
        NextSymbol();
      else
        ErrMsg(ib_text::kNullsFirstLast);
    }
  } while (Sy == kSyComma && !too_deep_);
}

// ---- Sources

void TIbExParser::ParseSourceList(TDbObj* aObj) {
  do {
    if (Sy == kSyComma) NextSymbol();
    ParseSourceItem(aObj);
    ParseJoins(aObj);
  } while (Sy == kSyComma && !too_deep_);
}

// Reads one source: a derived table, a join in parentheses, or a name with optional procedure
// arguments. It does not read the joins that follow; ParseSourceList and ParseJoins do that.
void TIbExParser::ParseSourceItem(TDbObj* aObj) {
  if (Sy == kSyLParen) {
    TNesting level(*this);
    if (!level) return;
    NextSymbol();
    if (IsKey("SELECT") || IsKey("WITH")) {
      // A derived table: its alias names no source of the model.
      ParseQueryExpression(aObj);
      Expect(kSyRParen);
      if (IsKey("AS")) NextSymbol();
      if (Sy == kSyIdent) NextSymbol();
      if (Sy == kSyLParen) {
        NextSymbol();
        ParseList(aObj);
        Expect(kSyRParen);
      }
    } else {
      // No context is opened for a join in parentheses, so its tables become sources of the query
      // around it.
      ParseSourceItem(aObj);
      ParseJoins(aObj);
      Expect(kSyRParen);
    }
    return;
  }
  std::string name;
  if (!ReadIdent(name)) return;
  bool packaged = false;
  if (Sy == kSyDot) {
    // A packaged procedure: packages are not in the model.
    NextSymbol();
    std::string member;
    ReadIdent(member);
    packaged = true;
  } else {
    LinkDepend(aObj, name, {dboTable, dboProcedure, dboView});
  }
  if (Sy == kSyLParen) {
    NextSymbol();
    if (Sy != kSyRParen) ParseList(aObj);
    Expect(kSyRParen);
  }
  const std::string alias = ReadAlias();
  if (packaged) return;
  TSelectContext* ctx = SelectCtx(SelectCtxSize() - 1);
  // FROM is read again in the second pass, and adding there would enter each source twice.
  if (ctx != nullptr && !ctx->SecondPass) ctx->AddSource(name, alias);
}

bool TIbExParser::IsJoinWord() const {
  for (std::string_view word : {"FULL", "INNER", "JOIN", "LEFT", "RIGHT", "CROSS", "NATURAL"})
    if (IsWord(word)) return true;
  return false;
}

// Returns an empty string when there is no alias. Join words are refused because they may be plain
// identifiers: in FROM A LEFT JOIN B, LEFT would otherwise become the alias of A.
std::string TIbExParser::ReadAlias(bool aAsAllowed) {
  if (aAsAllowed && IsKey("AS")) NextSymbol();
  std::string alias;
  // Where the version reserves ROWS it is a keyword, so never an alias.
  if (Sy == kSyIdent && !IsJoinWord()) {
    alias = Ident;
    NextSymbol();
  }
  return alias;
}

void TIbExParser::ParseJoins(TDbObj* aObj) {
  // Join words by their text: some versions do not reserve them all.
  while (!too_deep_ && IsJoinWord()) {
    if (!IsWord("JOIN")) {
      // Steps over up to three words before JOIN: NATURAL LEFT OUTER JOIN uses all three steps,
      // LEFT JOIN only the first. Each round moves at least one symbol, so the loop ends even when
      // JOIN never comes.
      NextSymbol();
      if (IsWord("FULL") || IsWord("LEFT") || IsWord("RIGHT") || IsWord("CROSS")) NextSymbol();
      if (IsWord("INNER") || IsWord("OUTER") || IsWord("CROSS")) NextSymbol();
      if (!IsWord("JOIN")) continue;
    }
    NextSymbol();  // JOIN
    if (Sy == kSyLParen && !NextWordIs("SELECT") && !NextWordIs("WITH")) {
      TNesting level(*this);
      if (!level) return;
      NextSymbol();
      ParseSourceItem(aObj);
      ParseJoins(aObj);
      Expect(kSyRParen);
    } else {
      ParseSourceItem(aObj);
    }
    // Neither ON nor USING is required, as CROSS and NATURAL joins have none.
    if (SkipWord("ON")) {
      ParseCondition(aObj);
    } else if (SkipWord("USING")) {
      Expect(kSyLParen);
      ParseList(aObj);
      Expect(kSyRParen);
    }
  }
}

// ---- PLAN and ROWS

void TIbExParser::ParsePlan(TDbObj* aObj) {
  NextSymbol();  // PLAN
  ParsePlanExpression(aObj);
}

void TIbExParser::ParsePlanExpression(TDbObj* aObj) {
  TNesting level(*this);
  if (!level) return;
  if (IsKey("JOIN") || IsKey("SORT") || IsWord("MERGE")) {
    const bool sort = IsKey("SORT");
    NextSymbol();
    if (sort && IsWord("MERGE")) NextSymbol();
  }
  Expect(kSyLParen);
  do {
    if (Sy == kSyComma) NextSymbol();
    if (Sy == kSyLParen || IsKey("JOIN") || IsKey("SORT") || IsWord("MERGE")) {
      ParsePlanExpression(aObj);
      // In a do loop, continue goes to the comma test at the bottom, so the next item is still
      // read.
      continue;
    }
    std::string name;
    // The name may be a table or an alias and is not recorded; only the indexes of a plan are.
    if (!ReadIdent(name)) {
      if (!Stopped() && Sy != kSyRParen) NextSymbol();
      continue;
    }
    if (Sy == kSyIdent) NextSymbol();  // an alias beside the name
    auto index_names = [&] {
      Expect(kSyLParen);
      do {
        if (Sy == kSyComma) NextSymbol();
        std::string index;
        if (ReadIdent(index) && Objs != nullptr) AddDepend(aObj, Objs->GetIndex(index));
      } while (Sy == kSyComma && !too_deep_);
      Expect(kSyRParen);
    };
    if (IsKey("NATURAL")) {
      NextSymbol();
    } else if (IsKey("INDEX")) {
      NextSymbol();
      index_names();
    } else if (IsKey("ORDER")) {
      NextSymbol();
      std::string index;
      if (ReadIdent(index) && Objs != nullptr) AddDepend(aObj, Objs->GetIndex(index));
      if (IsKey("INDEX")) {
        NextSymbol();
        index_names();
      }
    } else {
      ErrMsg(std::string(ib_text::kInvalidPlanSymbol) + GetSymbolName(Sy));
      if (!Stopped()) NextSymbol();
    }
  } while (Sy == kSyComma && !too_deep_);
  Expect(kSyRParen);
}

void TIbExParser::ParseRows(TDbObj* aObj) {
  NextSymbol();  // ROWS
  ParseCondition(aObj);
  if (SkipWord("TO")) ParseCondition(aObj);
  if (SkipWord("BY")) ParseCondition(aObj);
  SkipWord("PERCENT");
  // TIES is checked ahead so that WITH LOCK or WITH CHECK OPTION stays whole for ParseQueryTail.
  if (IsKey("WITH") && NextWordIs("TIES")) {
    NextSymbol();
    NextSymbol();
  }
}

}  // namespace qln
