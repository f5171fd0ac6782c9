// What PL/pgSQL bodies, view queries and rule actions use. These readers
// build nothing (but the fields of a view): they walk the text so that each
// statement ends where it should, and record the tables, views and columns
// the dependent object reads or writes, so that the engine can take
// dependants apart and rebuild them in order. A form they do not know is
// walked over as an expression: a body never fails on what it says, it only
// loses what it cannot see.
#include <string>
#include <vector>

#include "core/model/db_object.h"
#include "core/model/objs.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/pg/pg_sql_parser.h"
#include "parsers/pg/pg_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace pg_sy;

// Parentheses, blocks and subqueries deeper than this are refused: scripts
// are untrusted, and each level takes stack.
constexpr int kMaxNesting = 200;

// Words that continue an expression after a complete operand, so that in a
// select list they are no alias: x AT TIME ZONE 'UTC', count(*) OVER (...).
constexpr std::string_view kContinuationWords[] = {"at",     "filter", "over",   "within", "escape",
                                                   "isnull", "notnull", "nulls", "first",  "last"};

bool IsContinuationWord(std::string_view word) {
  for (std::string_view w : kContinuationWords)
    if (w == word) return true;
  return false;
}

bool IsLiteral(TSymbol sy) {
  return sy == kSyString || sy == kSyInteger || sy == kSyFloat || sy == kNull || sy == kTrue || sy == kFalse;
}

}  // namespace

bool TPGSQLParser::EnterNesting() {
  if (too_deep_) return false;
  if (nest_depth_ >= kMaxNesting) {
    too_deep_ = true;
    ErrMsg("Nesting too deep: more than " + std::to_string(kMaxNesting) +
           " levels of parentheses, blocks or subqueries");
    return false;
  }
  ++nest_depth_;
  return true;
}

// ---- Blocks and statements

void TPGSQLParser::ParseBlock(TDbObj* aObj) {
  if (!EnterNesting()) return;
  // <<label>>
  if (Sy == kSyLess) {
    while (!Stopped() && Sy != kSyGreater && Sy != kSyTerm) NextSymbol();
    while (Sy == kSyGreater) NextSymbol();
  }
  if (IsWord("DECLARE")) ReadDeclarations(aObj);
  if (SkipWord("BEGIN")) {
    SkipWord("ATOMIC");
    ReadStatements(aObj);
    if (SkipWord("EXCEPTION")) {
      while (Sy == kWhen && !Stopped()) {
        NextSymbol();
        ReadExpr(aObj, {});
        SkipSymbol(kThen);
        ReadStatements(aObj);
      }
    }
    if (SkipSymbol(kEnd) && Sy == kSyIdent) NextSymbol();  // END label
  }
  LeaveNesting();
}

void TPGSQLParser::ReadDeclarations(TDbObj* aObj) {
  LocalVariables.clear();
  while (SkipWord("DECLARE")) {
    while (AtName() && !IsWord("BEGIN") && !IsWord("DECLARE") && !Stopped()) {
      LocalVariables.push_back(NameText());
      NextSymbol();
      // The definition: a type, a default, or a cursor's query.
      while (!Stopped() && Sy != kSyTerm) {
        if (Sy == kSyLParen) {
          ReadParenthesized(aObj);
        } else if (Sy == kSelect || IsWord("WITH")) {
          ParseQuery(aObj);
        } else {
          NextSymbol();
        }
      }
      SkipSymbol(kSyTerm);
    }
  }
}

void TPGSQLParser::ReadStatements(TDbObj* aObj) {
  while (!Stopped()) {
    if (Sy == kEnd || Sy == kElse || Sy == kWhen || IsWord("ELSIF") || IsWord("ELSEIF") || IsWord("EXCEPTION"))
      return;
    if (Sy == kSyRParen) return;  // the end of a rule's action list
    if (!SkipSymbol(kSyTerm)) ParseStatement(aObj);
  }
}

void TPGSQLParser::ParseStatement(TDbObj* aObj) {
  if (Stopped()) return;
  const int begin = SyBegPos;
  if (Sy == kSyLess || IsWord("DECLARE") || IsWord("BEGIN")) {
    // A label may stand before a loop as well as before a block.
    if (Sy == kSyLess) {
      while (!Stopped() && Sy != kSyGreater && Sy != kSyTerm) NextSymbol();
      while (Sy == kSyGreater) NextSymbol();
      if (!IsWord("DECLARE") && !IsWord("BEGIN")) return ParseStatement(aObj);
    }
    ParseBlock(aObj);
  } else if (IsWord("IF")) {
    ParseIf(aObj);
  } else if (Sy == kCase) {
    ParseCaseStatement(aObj);
  } else if (IsWord("LOOP") || IsWord("WHILE") || Sy == kFor || IsWord("FOREACH")) {
    // The head up to LOOP: names, IN [REVERSE], a range, a query or EXECUTE.
    if (!IsWord("LOOP")) {
      NextSymbol();
      ReadExpr(aObj, {});
    }
    ReadLoopBody(aObj);
  } else if (Sy == kSelect || IsWord("WITH") || IsWord("VALUES") || Sy == kTable) {
    ParseQuery(aObj);
  } else if (IsWord("PERFORM")) {
    NextSymbol();  // PERFORM is SELECT whose result is dropped
    ParseSelect(aObj, nullptr);
  } else if (ParseDmlStatement(aObj)) {
    // INSERT, UPDATE or DELETE: read whole
  } else if (IsWord("RETURN")) {
    NextSymbol();
    if (SkipWord("QUERY")) {
      if (IsWord("EXECUTE")) {
        ReadExpr(aObj, {});
      } else {
        ParseQuery(aObj);
      }
    } else {
      SkipWord("NEXT");
      ReadExpr(aObj, {});
    }
  } else {
    // RAISE, EXECUTE, assignments (NEW.x := ...), EXIT, NULL, GET DIAGNOSTICS,
    // OPEN ... FOR query, ...: an expression up to the statement's end.
    ReadExpr(aObj, {});
  }
  // Whatever stops short of the terminator is stepped over, never read twice.
  if (SyBegPos == begin && !Stopped() && Sy != kSyTerm) NextSymbol();
  while (!Stopped() && Sy != kSyTerm && Sy != kEnd && Sy != kSyRParen) {
    if (Sy == kElse || Sy == kWhen || IsWord("ELSIF") || IsWord("ELSEIF") || IsWord("EXCEPTION")) break;
    ReadExpr(aObj, {});
    if (!Stopped() && Sy != kSyTerm && Sy != kEnd && Sy != kSyRParen) NextSymbol();
  }
}

void TPGSQLParser::ParseIf(TDbObj* aObj) {
  if (!EnterNesting()) return;
  NextSymbol();  // IF
  ReadExpr(aObj, {});
  SkipSymbol(kThen);
  ReadStatements(aObj);
  while (!Stopped() && (IsWord("ELSIF") || IsWord("ELSEIF"))) {
    NextSymbol();
    ReadExpr(aObj, {});
    SkipSymbol(kThen);
    ReadStatements(aObj);
  }
  if (SkipSymbol(kElse)) ReadStatements(aObj);
  if (SkipSymbol(kEnd)) SkipWord("IF");
  LeaveNesting();
}

void TPGSQLParser::ParseCaseStatement(TDbObj* aObj) {
  if (!EnterNesting()) return;
  NextSymbol();  // CASE
  if (Sy != kWhen) ReadExpr(aObj, {kWhen});
  while (!Stopped() && Sy == kWhen) {
    NextSymbol();
    ReadExpr(aObj, {});
    SkipSymbol(kThen);
    ReadStatements(aObj);
  }
  if (SkipSymbol(kElse)) ReadStatements(aObj);
  if (SkipSymbol(kEnd)) SkipSymbol(kCase);
  LeaveNesting();
}

void TPGSQLParser::ReadLoopBody(TDbObj* aObj) {
  if (!EnterNesting()) return;
  if (SkipWord("LOOP")) {
    ReadStatements(aObj);
    if (SkipSymbol(kEnd)) SkipWord("LOOP");
  }
  LeaveNesting();
}

// ---- DML

TDbObj* TPGSQLParser::ReadDmlTarget(TDbObj* aObj, std::string* aKey, std::string* aAlias) {
  SkipSymbol(kOnly);
  const TPGName n = ReadObjectName();
  SkipSymbol(kSyStar);
  // Qualified through the search path, as the model keys tables and views.
  TDbObj* target = nullptr;
  if (Objs != nullptr) {
    target = Resolve(Objs->Tbl, n);
    if (target == nullptr) target = Resolve(Objs->Viw, n);
  }
  if (target != nullptr && target != aObj) AddDepend(aObj, target);
  *aKey = target != nullptr ? target->ObjKeyDef() : JoinSchemaName(n.Schema, n.Name);
  *aAlias = n.Name;
  if (SkipSymbol(kAs) || (Sy == kSyIdent && !IsWord("SET") && !IsWord("USING") && !IsWord("DEFAULT") &&
                          !IsWord("VALUES") && !IsWord("OVERRIDING") && !IsWord("RETURNING"))) {
    if (AtName()) {
      *aAlias = NameText();
      NextSymbol();
    }
  }
  return target;
}

bool TPGSQLParser::ParseDmlStatement(TDbObj* aObj) {
  if (IsWord("INSERT")) {
    ParseInsert(aObj);
  } else if (IsWord("UPDATE")) {
    ParseUpdate(aObj);
  } else if (IsWord("DELETE")) {
    ParseDelete(aObj);
  } else {
    return false;
  }
  return true;
}

void TPGSQLParser::ParseInsert(TDbObj* aObj) {
  NextSymbol();  // INSERT
  SkipSymbol(kInto);
  std::string key, alias;
  TDbObj* target = ReadDmlTarget(aObj, &key, &alias);
  TSelectScope scope = PushSelectContext();
  scope->AddSource(key, alias);
  scope->SecondPass = true;
  if (Sy == kSyLParen) {
    NextSymbol();
    while (AtName() && !Stopped()) {
      if (target != nullptr) AddDepend(aObj, target, NameText());
      NextSymbol();
      while (Sy != kSyComma && Sy != kSyRParen && !Stopped() && Sy != kSyTerm) NextSymbol();  // x[1], x.f
      if (!SkipSymbol(kSyComma)) break;
    }
    SkipSymbol(kSyRParen);
  }
  // VALUES, a query, ON CONFLICT, RETURNING: expressions over the target.
  ReadDmlTail(aObj);
}

// The rest of a DML statement up to its end: expressions over the target
// (WHERE, RETURNING, ...); a symbol no expression takes is stepped over.
void TPGSQLParser::ReadDmlTail(TDbObj* aObj) {
  while (!Stopped() && Sy != kSyTerm && Sy != kSyRParen) {
    const int before = SyBegPos;
    ReadExpr(aObj, {});
    if (SyBegPos == before && !Stopped() && Sy != kSyTerm && Sy != kSyRParen) NextSymbol();
  }
}

void TPGSQLParser::ParseUpdate(TDbObj* aObj) {
  NextSymbol();  // UPDATE
  std::string key, alias;
  TDbObj* target = ReadDmlTarget(aObj, &key, &alias);
  TSelectScope scope = PushSelectContext();
  scope->AddSource(key, alias);
  scope->SecondPass = true;
  if (SkipWord("SET")) {
    do {
      // col = value, or (a, b) = (...)
      if (Sy == kSyLParen) {
        NextSymbol();
        while (AtName() && !Stopped()) {
          if (target != nullptr) AddDepend(aObj, target, NameText());
          NextSymbol();
          if (!SkipSymbol(kSyComma)) break;
        }
        SkipSymbol(kSyRParen);
      } else if (AtName()) {
        if (target != nullptr) AddDepend(aObj, target, NameText());
        NextSymbol();
        while (Sy == kSyDot || Sy == kSyLBracket) {  // a field or element of the column
          if (Sy == kSyLBracket) {
            ReadExpr(aObj, {});
          }
          NextSymbol();
          if (AtName()) NextSymbol();
        }
      }
      if (!SkipSymbol(kSyEqual)) break;
      ReadExpr(aObj, {kSyComma, kFrom, kWhere});
    } while (SkipSymbol(kSyComma));
  }
  if (SkipSymbol(kFrom)) ReadFromClause(aObj, true);
  ReadDmlTail(aObj);
}

void TPGSQLParser::ParseDelete(TDbObj* aObj) {
  NextSymbol();  // DELETE
  SkipSymbol(kFrom);
  std::string key, alias;
  ReadDmlTarget(aObj, &key, &alias);
  TSelectScope scope = PushSelectContext();
  scope->AddSource(key, alias);
  scope->SecondPass = true;
  if (SkipSymbol(kUsing)) ReadFromClause(aObj, true);
  ReadDmlTail(aObj);
}

// ---- Queries

void TPGSQLParser::ParseQuery(TDbObj* aObj, std::vector<std::string>* aFields) {
  if (!EnterNesting()) return;
  if (SkipWord("WITH")) {
    SkipWord("RECURSIVE");
    // name [(columns)] AS [[NOT] MATERIALIZED] (query), ...: the names are
    // the query's own and record nothing.
    do {
      if (AtName()) NextSymbol();
      if (Sy == kSyLParen) ReadParenText();
      SkipSymbol(kAs);
      SkipSymbol(kNot);
      SkipWord("MATERIALIZED");
      if (Sy == kSyLParen) ReadParenthesized(aObj);
    } while (SkipSymbol(kSyComma) && !Stopped());
  }
  if (SkipSymbol(kSelect)) {
    ParseSelect(aObj, aFields);
  } else if (ParseDmlStatement(aObj)) {
    // a data-modifying statement, after WITH among others
  } else if (SkipSymbol(kTable)) {
    ReadTableRef(aObj, true);
  } else {
    // VALUES (...), or a parenthesised query.
    SkipWord("VALUES");
    ReadExpr(aObj, {});
  }
  LeaveNesting();
}

void TPGSQLParser::ParseSelect(TDbObj* aObj, std::vector<std::string>* aFields) {
  if (!EnterNesting()) return;
  if (SkipSymbol(kDistinct)) {
    if (SkipSymbol(kOn) && Sy == kSyLParen) ReadParenthesized(aObj);
  } else {
    SkipSymbol(kAll);
  }
  {
    TSelectScope scope = PushSelectContext();
    const int line = SyLine, col = SyCol;
    const bool quoted = SyQuoted;
    ReadSelectList(aObj, aFields);
    if (SkipSymbol(kFrom)) ReadFromClause(aObj, true);
    if (!too_deep_ && BeginSecondPass(*scope)) {
      SyLine = line;
      SyCol = col;
      SyQuoted = quoted;
      ReadSelectList(aObj, nullptr);
      if (SkipSymbol(kFrom)) ReadFromClause(aObj, false);
    }
    // WHERE, GROUP BY, HAVING, WINDOW, ORDER BY, LIMIT, OFFSET, FETCH, FOR
    // UPDATE: expressions over the sources.
    while (!Stopped() && Sy != kSyTerm && Sy != kSyRParen && Sy != kUnion && Sy != kExcept &&
           Sy != kIntersect && Sy != kThen && !IsWord("LOOP")) {
      const int before = SyBegPos;
      ReadExpr(aObj, {});
      if (SyBegPos == before && !Stopped() && Sy != kSyTerm && Sy != kSyRParen && Sy != kUnion &&
          Sy != kExcept && Sy != kIntersect && Sy != kThen && !IsWord("LOOP"))
        NextSymbol();
    }
  }
  if (Sy == kUnion || Sy == kExcept || Sy == kIntersect) {
    NextSymbol();
    if (!SkipSymbol(kAll)) SkipSymbol(kDistinct);
    if (Sy == kSyLParen) {
      ReadParenthesized(aObj);
    } else {
      ParseQuery(aObj);
    }
  }
  LeaveNesting();
}

void TPGSQLParser::ReadSelectList(TDbObj* aObj, std::vector<std::string>* aFields) {
  while (!Stopped()) {
    if (Sy == kFrom || Sy == kSyTerm || Sy == kSyRParen || Sy == kInto || Sy == kWhere || Sy == kGroup ||
        Sy == kOrder || Sy == kUnion || Sy == kExcept || Sy == kIntersect || Sy == kLimit)
      break;
    ExprColumn.clear();
    const bool star = Sy == kSyStar;
    ReadExpr(aObj,
             {kSyComma, kFrom, kAs, kInto, kWhere, kGroup, kHaving, kOrder, kLimit, kOffset, kUnion, kExcept,
              kIntersect, kFor},
             true);
    if (SkipSymbol(kAs)) {
      if (AtName()) {
        ExprColumn = NameText();
        NextSymbol();
      }
    } else if (Sy == kSyIdent) {
      ExprColumn = NameText();
      NextSymbol();
    }
    if (aFields != nullptr && !star && !ExprColumn.empty()) aFields->push_back(ExprColumn);
    if (!SkipSymbol(kSyComma)) break;
  }
  if (SkipSymbol(kInto)) {
    // SELECT ... INTO [STRICT] targets: variables of the body.
    SkipWord("STRICT");
    do {
      if (AtName()) NextSymbol();
      while (Sy == kSyDot && !Stopped()) {
        NextSymbol();
        if (AtName()) NextSymbol();
      }
    } while (SkipSymbol(kSyComma));
  }
}

void TPGSQLParser::ReadFromClause(TDbObj* aObj, bool aFirstPass) {
  do {
    ReadTableRef(aObj, aFirstPass);
  } while (SkipSymbol(kSyComma) && !Stopped());
}

void TPGSQLParser::ReadTableRef(TDbObj* aObj, bool aFirstPass) {
  if (!EnterNesting()) return;
  SkipWord("LATERAL");
  SkipSymbol(kOnly);
  auto read_alias = [this]() {
    std::string alias;
    if (SkipSymbol(kAs)) {
      if (AtName()) {
        alias = NameText();
        NextSymbol();
      }
    } else if (Sy == kSyIdent && !IsWord("TABLESAMPLE") && !IsWord("WINDOW") && !IsWord("RETURNING") &&
               !IsWord("LOOP") && !IsWord("SET") && !IsWord("FETCH")) {
      alias = NameText();
      NextSymbol();
    }
    if (Sy == kSyLParen && !alias.empty()) ReadParenText();  // column aliases
    return alias;
  };
  if (Sy == kSyLParen) {
    const TScannerState at_paren = SaveScanner();
    NextSymbol();
    const bool query = Sy == kSelect || IsWord("WITH") || IsWord("VALUES") || Sy == kSyLParen;
    RestoreScanner(at_paren);
    if (query) {
      ReadParenthesized(aObj);
    } else {
      NextSymbol();
      ReadFromClause(aObj, aFirstPass);
      SkipSymbol(kSyRParen);
    }
    read_alias();
  } else if (AtName() && Sy != kJoin) {
    const TPGName n = ReadObjectName();
    if (Sy == kSyLParen) {
      ReadParenthesized(aObj);  // a function's rows: no dependency on the call
      read_alias();
    } else {
      SkipSymbol(kSyStar);
      TDbObj* source = nullptr;
      if (Objs != nullptr) {
        source = Resolve(Objs->Tbl, n);
        if (source == nullptr) source = Resolve(Objs->Viw, n);
      }
      std::string alias = read_alias();
      if (IsWord("TABLESAMPLE")) {
        NextSymbol();
        if (AtName()) NextSymbol();
        if (Sy == kSyLParen) ReadParenthesized(aObj);
        if (SkipWord("REPEATABLE") && Sy == kSyLParen) ReadParenthesized(aObj);
      }
      if (aFirstPass) {
        if (source != nullptr && source != aObj) AddDepend(aObj, source);
        if (TSelectContext* ctx = SelectCtx(SelectCtxSize() - 1))
          ctx->AddSource(source != nullptr ? source->ObjKeyDef() : JoinSchemaName(n.Schema, n.Name),
                         alias.empty() ? n.Name : alias);
      }
    }
  }
  // Joins.
  while (!Stopped() && (Sy == kJoin || Sy == kCross || Sy == kFull || Sy == kInner || Sy == kLeft ||
                        Sy == kRight || Sy == kNatural)) {
    while (Sy == kCross || Sy == kFull || Sy == kInner || Sy == kLeft || Sy == kRight || Sy == kNatural ||
           Sy == kOuter)
      NextSymbol();
    if (!SkipSymbol(kJoin)) break;
    ReadTableRef(aObj, aFirstPass);
    if (SkipSymbol(kOn)) {
      ReadExpr(aObj, {kJoin, kCross, kFull, kInner, kLeft, kRight, kNatural, kWhere, kGroup, kHaving, kOrder,
                      kLimit, kOffset, kSyComma, kInto, kFor, kUnion, kExcept, kIntersect});
    } else if (SkipSymbol(kUsing)) {
      if (Sy == kSyLParen) ReadParenText();
    }
  }
  LeaveNesting();
}

// ---- Expressions

void TPGSQLParser::ReadExpr(TDbObj* aObj, std::initializer_list<TSymbol> aStops, bool aSelectItem) {
  bool operand = false;  // the last thing read completes an operand
  while (!Stopped()) {
    if (Sy == kSyRParen || Sy == kSyRBracket || Sy == kSyTerm || Sy == kThen || Sy == kUnion ||
        Sy == kExcept || Sy == kIntersect || IsWord("LOOP"))
      return;
    bool stop = false;
    for (TSymbol s : aStops) stop = stop || Sy == s;
    if (stop) return;
    if (Sy == kSyLParen) {
      ReadParenthesized(aObj);
      operand = true;
    } else if (Sy == kSyLBracket) {
      // An array subscript or slice, or the elements of ARRAY[...].
      if (!EnterNesting()) return;
      NextSymbol();
      while (!Stopped() && Sy != kSyRBracket && Sy != kSyTerm) {
        ReadExpr(aObj, {kSyComma, kSyColon});
        if (Sy == kSyComma || Sy == kSyColon || Sy == kThen || Sy == kUnion || Sy == kExcept ||
            Sy == kIntersect || IsWord("LOOP") || Sy == kSyRParen)
          NextSymbol();
      }
      SkipSymbol(kSyRBracket);
      LeaveNesting();
      operand = true;
    } else if (Sy == kCase) {
      ReadCase(aObj);
      operand = true;
    } else if (Sy == kSelect) {
      NextSymbol();
      ParseSelect(aObj, nullptr);
      operand = true;
    } else if (Sy == kCast) {
      NextSymbol();
      SkipTypeName();
      operand = true;
    } else if (Sy == kSyIdent || Sy == kNew || Sy == kOld || ((Sy == kLeft || Sy == kRight) && ch == u'(')) {
      if (aSelectItem && operand && Sy == kSyIdent && (SyQuoted || !IsContinuationWord(Ident))) return;
      ReadNameRef(aObj);
      operand = true;
    } else {
      const bool operand_before = operand;
      operand = IsLiteral(Sy) || Sy == kSyStar || (Sy >= kSyFirstKeyword && Sy <= kLastWord &&
                                                   AsciiUpper(Ident).starts_with("CURRENT_"));
      // SELECT *: every column of every source (after an operand, "*" multiplies).
      if (Sy == kSyStar && aSelectItem && !operand_before) LinkSelectField(aObj, "", "*");
      NextSymbol();
    }
  }
}

void TPGSQLParser::ReadParenthesized(TDbObj* aObj) {
  if (!EnterNesting()) return;
  NextSymbol();  // (
  if (Sy == kSelect) {
    NextSymbol();
    ParseSelect(aObj, nullptr);
  } else if (IsWord("WITH") || IsWord("VALUES")) {
    ParseQuery(aObj);
  } else if (IsWord("INSERT") || IsWord("UPDATE") || IsWord("DELETE")) {
    ParseQuery(aObj);
  }
  while (!Stopped() && Sy != kSyRParen && Sy != kSyTerm) {
    ReadExpr(aObj, {kSyComma});
    // A comma, or what ends an expression but not a parenthesis (THEN,
    // UNION, ...): stepped over.
    if (!Stopped() && Sy != kSyRParen && Sy != kSyTerm) NextSymbol();
  }
  SkipSymbol(kSyRParen);
  LeaveNesting();
}

void TPGSQLParser::ReadCase(TDbObj* aObj) {
  if (!EnterNesting()) return;
  NextSymbol();  // CASE
  while (!Stopped()) {
    ReadExpr(aObj, {kWhen, kElse, kEnd});
    if (Sy == kWhen || Sy == kElse || Sy == kThen) {
      NextSymbol();
    } else if (Sy == kEnd) {
      NextSymbol();
      break;
    } else {
      break;  // ")", the terminator: the CASE is cut off
    }
  }
  LeaveNesting();
}

void TPGSQLParser::ReadNameRef(TDbObj* aObj) {
  std::vector<std::string> parts{Sy == kSyIdent ? Ident : AsciiLower(Ident)};
  NextSymbol();
  while (Sy == kSyDot && !Stopped()) {
    NextSymbol();
    if (Sy == kSyStar) {
      parts.emplace_back("*");
      NextSymbol();
      break;
    }
    if (!AtName()) break;
    parts.push_back(NameText());
    NextSymbol();
  }
  if (Sy == kSyLParen) {
    // A call: its arguments are expressions; the called function records
    // nothing.
    ExprColumn = parts.back();
    ReadParenthesized(aObj);
    return;
  }
  if (Sy == kSyString && parts.size() == 1) {
    NextSymbol();  // a typed literal: DATE '2020-01-01', interval '1 day'
    return;
  }
  if (parts.back() != "*") ExprColumn = parts.back();
  if (SelectCtxSize() == 0) return;  // a variable of the body
  if (parts.size() >= 2)
    LinkSelectField(aObj, parts[parts.size() - 2], parts.back());
  else if (!IsLocalVariable(parts.front()))
    LinkSelectField(aObj, "", parts.front());
}

void TPGSQLParser::SkipTypeName() {
  if (!AtName()) return;
  NextSymbol();
  while (Sy == kSyDot) {
    NextSymbol();
    if (AtName()) NextSymbol();
  }
  // double precision, character varying, timestamp with time zone
  while (true) {
    if (IsWord("precision") || IsWord("varying") || IsWord("zone")) {
      NextSymbol();
    } else if (IsWord("with") || IsWord("without") || IsWord("time")) {
      // WITH that does not begin "with time zone" belongs to what follows.
      const TScannerState at = SaveScanner();
      const bool quoted = SyQuoted;
      NextSymbol();
      if (!IsWord("time") && !IsWord("zone")) {
        RestoreScanner(at);
        SyQuoted = quoted;
        break;
      }
    } else {
      break;
    }
  }
  if (Sy == kSyLParen) ReadParenText();
  while (Sy == kSyLBracket) {
    NextSymbol();
    if (Sy == kSyInteger) NextSymbol();
    SkipSymbol(kSyRBracket);
  }
}

}  // namespace qln
