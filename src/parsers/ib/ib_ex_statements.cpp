// Declarations, blocks and the statements of procedure and trigger bodies.
#include <string>

#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/trigger.h"
#include "parsers/ib/ib_ex_parser.h"
#include "parsers/ib/ib_parser_texts.h"
#include "parsers/ib/ib_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDbObject;
using enum TModelList;

// Expect takes a symbol, while the tests in the statement rules go by word; these are the symbols
// of the words required here.
const TSymbol kBegin = SymbolOf(IBResWords, "BEGIN");
const TSymbol kEnd = SymbolOf(IBResWords, "END");
const TSymbol kThen = SymbolOf(IBResWords, "THEN");
const TSymbol kDo = SymbolOf(IBResWords, "DO");

}  // namespace

// ---- Declarations and blocks

void TIbExParser::ParseDeclarations(TDbObj* aObj) {
  // Reads each DECLARE up to its semicolon. Cursor names join LocalVariables like variable names,
  // and a cursor's query is read for what it uses.
  while (IsKey("DECLARE") && !too_deep_) {
    NextSymbol();
    SkipWord("VARIABLE");
    std::string name;
    if (ReadIdent(name)) {
      LocalVariables.push_back(name);
      if (TempVar != nullptr) TempVar->SetObjName(name);
    }
    if (IsKey("CURSOR")) {
      NextSymbol();
      Expect(ib_sy::kFor);
      Expect(kSyLParen);
      ParseQueryExpression(aObj);
      Expect(kSyRParen);
    } else if (TempVar != nullptr) {
      // TempVar is one scratch object, renamed and retyped by each declaration, so it describes
      // only the latest variable.
      ReadDataType(TempVar.get(), nullptr);
      if (Sy == kSyEqual || IsKey("DEFAULT")) {
        NextSymbol();
        // The initial value is an expression like any other, so what it names is recorded too.
        ParseCondition(aObj);
      }
    }
    Expect(kSySemicolon);
  }
}

void TIbExParser::ParseBlock(TDbObj* aObj) {
  TNesting level(*this);
  if (!level) return;
  Expect(kBegin);
  while (!Stopped() && !IsKey("END")) {
    // Remembers the scanner position: a statement that consumed nothing is stepped over by one
    // symbol, otherwise bad input would repeat this loop forever.
    const int before = ix;
    ParseBodyStatement(aObj);
    // No statement may leave the loop where it stood.
    if (ix == before && !Stopped()) NextSymbol();
  }
  Expect(kEnd);
}

// ---- Statements

void TIbExParser::ParseBodyStatement(TDbObj* aObj) {
  // A nested block takes two levels, one here and one in ParseBlock, so blocks nest to about half
  // of kMaxNesting. Each ELSE IF also runs inside the IF before it and holds a level until the
  // chain ends.
  TNesting level(*this);
  if (!level) return;
  if (IsKey("BEGIN")) {
    ParseBlock(aObj);
  } else if (Sy == kSyIdent && (IsWord("BREAK") || IsWord("LEAVE") || IsWord("CONTINUE"))) {
    NextSymbol();
    if (Sy == kSyIdent) NextSymbol();  // a label
  } else if (IsKey("ALTER")) {
    NextSymbol();
    if (SkipWord("SEQUENCE")) {
      std::string name;
      if (ReadIdent(name)) LinkDepend(aObj, name, {dboGenerator});
      MustBeWord("RESTART");
      SkipWord("RESTART");
      if (SkipWord("WITH")) ParseCondition(aObj);
    } else {
      ErrMsg(ib_text::kUnknownAlterStatement);
      if (!Stopped()) NextSymbol();
    }
  } else if (IsKey("DELETE")) {
    ParseDelete(aObj);
  } else if (IsKey("EXCEPTION")) {
    NextSymbol();
    // The name is optional: EXCEPTION alone records nothing. After a name may come USING with
    // values, or a message expression.
    if (Sy == kSyIdent) {
      LinkDepend(aObj, Ident, {dboException});
      NextSymbol();
    }
    if (SkipWord("USING")) {
      ParseParenthesisedList(aObj);
    } else if (Sy != kSySemicolon && !Stopped() && !IsKey("END")) {
      ParseCondition(aObj);
    }
  } else if (IsKey("EXECUTE")) {
    ParseExecute(aObj);
  } else if (IsKey("EXIT") || IsKey("SUSPEND")) {
    NextSymbol();
  } else if (IsKey("FOR")) {
    ParseFor(aObj);
  } else if (IsKey("IF")) {
    NextSymbol();
    Expect(kSyLParen);
    ParseCondition(aObj);
    Expect(kSyRParen);
    Expect(kThen);
    ParseBodyStatement(aObj);
    // The THEN statement has already taken its own semicolon at the end of this method, so ELSE is
    // current here. With nested IFs the innermost one gets the ELSE.
    if (IsKey("ELSE")) {
      NextSymbol();
      ParseBodyStatement(aObj);
    }
  } else if (IsKey("IN")) {
    auto word_found = [this](std::string_view expected) {
      // Only identifiers and keywords have a text worth quoting; for other symbols the message
      // names no word.
      const std::string word = Sy == kSyIdent || Sy >= kSyFirstKeyword ? AsciiUpper(Ident) : std::string();
      ErrMsg(std::string(expected) + word + std::string(ib_text::kFound));
    };
    NextSymbol();
    if (!SkipWord("AUTONOMOUS")) word_found(ib_text::kAutonomousExpected);
    if (!SkipWord("TRANSACTION")) word_found(ib_text::kTransactionExpected);
    Expect(kDo);
    ParseBodyStatement(aObj);
  } else if (IsKey("INSERT")) {
    NextSymbol();
    ParseInsert(aObj);
  } else if (IsWord("MERGE") && NextWordIs("INTO")) {
    ParseMerge(aObj);
  } else if (IsKey("POST_EVENT")) {
    NextSymbol();
    ParseCondition(aObj);
  } else if (IsKey("SELECT")) {
    // ParseQuery starts after SELECT, whereas ParseQueryExpression wants SELECT or WITH still
    // current.
    NextSymbol();
    ParseQuery(aObj);
    Expect(ib_sy::kInto);
    ParseIntoList(aObj);
  } else if (IsKey("SET")) {
    NextSymbol();
    if (SkipWord("GENERATOR")) {
      std::string name;
      if (ReadIdent(name)) LinkDepend(aObj, name, {dboGenerator});
      Expect(ib_sy::kTo);
      ParseCondition(aObj);
    } else if (SkipWord("STATISTICS")) {
      Expect(ib_sy::kIndex);
      std::string name;
      if (ReadIdent(name)) LinkDepend(aObj, name, {dboIndex});
    } else {
      ErrMsg(ib_text::kUnknownSetStatement);
      if (!Stopped()) NextSymbol();
    }
  } else if (IsKey("UPDATE")) {
    if (NextWordIs("OR")) {
      NextSymbol();  // UPDATE
      NextSymbol();  // OR
      // MustBeWord reports and SkipWord steps, so when the word is missing the symbol standing in
      // its place is not lost.
      MustBeWord("INSERT");
      SkipWord("INSERT");
      ParseInsert(aObj);
    } else {
      ParseUpdate(aObj);
    }
  } else if (IsKey("WHEN")) {
    ParseWhen(aObj);
  } else if (IsKey("WHILE")) {
    NextSymbol();
    Expect(kSyLParen);
    ParseCondition(aObj);
    Expect(kSyRParen);
    Expect(kDo);
    ParseBodyStatement(aObj);
  } else if (IsKey("WITH")) {
    ParseQueryExpression(aObj);
    if (SkipWord("INTO")) ParseIntoList(aObj);
  } else if (IsKey("FETCH")) {
    NextSymbol();
    if (Check(kSyIdent)) NextSymbol();
    Expect(ib_sy::kInto);
    ParseIntoList(aObj);
  } else if (IsKey("OPEN") || IsKey("CLOSE")) {
    NextSymbol();
    if (Check(kSyIdent)) NextSymbol();
  } else if (Sy == kSyIdent) {
    // Copied before the next symbol replaces Ident. What follows decides the statement: a colon
    // makes the name a label, a parenthesis a function call, and anything else goes to
    // ParseAssignment.
    const std::string name = Ident;
    NextSymbol();
    if (Sy == kSyColon) {
      NextSymbol();  // a label: the labelled statement follows
      ParseBodyStatement(aObj);
    } else if (Sy == kSyLParen) {
      LinkDepend(aObj, name, {dboFunction});
      NextSymbol();
      if (Sy != kSyRParen) ParseList(aObj);
      Expect(kSyRParen);
    } else {
      ParseAssignment(aObj, name);
    }
  } else if (!Stopped() && Sy != kSySemicolon) {
    // A name may be a reserved word here, such as NEW in NEW.ID = 1 where the version reserves it,
    // so its text is kept for ParseAssignment.
    const std::string name = Sy >= kSyFirstKeyword ? Ident : std::string();
    NextSymbol();
    if (Sy == kSyColon) {
      NextSymbol();
      ParseBodyStatement(aObj);
    } else {
      ParseAssignment(aObj, name);
    }
  }
  // A missing semicolon is no error: after IF, WHILE or FOR the inner statement has already
  // consumed it. An empty statement is read by this line alone.
  if (Sy == kSySemicolon) NextSymbol();
}

// The name has been read and the symbol after it is current. A qualified name is linked as a
// column; a bare one only while a select context is open, since otherwise there is no source it
// could belong to.
void TIbExParser::ParseAssignment(TDbObj* aObj, const std::string& aName) {
  if ((SameTextAscii(aName, "NEW") || SameTextAscii(aName, "OLD")) && Sy == kSyDot) {
    NextSymbol();
    std::string column;
    if (Check(kSyIdent)) column = Ident;
    // This test also guards the cast below: only an object from the trigger list may be treated as
    // TTrgData.
    if (ParsedObj == nullptr || ParsedObj->HomeList() != mlTrg) {
      ErrMsg(ib_text::kNewOldOutsideTrigger);
    } else if (Objs != nullptr && !column.empty()) {
      // NEW and OLD stand for a row of what the trigger belongs to, so the column is recorded
      // against that owner and not against the trigger.
      AddDepend(aObj, static_cast<TTrgData*>(ParsedObj)->OwnObj(), column);
    }
    if (!Stopped()) NextSymbol();
  } else if (Sy == kSyDot) {
    NextSymbol();
    if (Check(kSyIdent)) {
      LinkSelectField(aObj, aName, Ident);
      NextSymbol();
    }
  } else if (SelectCtxSize() > 0) {
    LinkSelectField(aObj, "", aName);
  }
  if (Sy == kSyEqual) {
    NextSymbol();
    ParseCondition(aObj);
  } else if (Sy == kSyColon) {
    NextSymbol();
  } else {
    ErrMsg(ib_text::kInvalidStatement);
  }
}

void TIbExParser::ParseIntoList(TDbObj* aObj) {
  do {
    if (Sy == kSyComma) NextSymbol();
    ParseFactor(aObj);
  } while (Sy == kSyComma && !too_deep_);
  // Both words are checked before either is taken, so an AS with another meaning stays current for
  // the caller.
  if (IsKey("AS") && NextWordIs("CURSOR")) {
    NextSymbol();
    NextSymbol();
    if (Check(kSyIdent)) NextSymbol();
  }
}

// ---- Data changes

TDbObj* TIbExParser::ReadTarget(TDbObj* aObj, TSelectContext* aContext) {
  std::string name;
  ReadIdent(name);
  const std::string alias = ReadAlias();
  if (aContext != nullptr) {
    // The statement's names are columns of its target, linked as they are read.
    aContext->AddSource(name, alias);
    // Also affects queries nested in the statement: ParseQuery sees no enclosing first pass here
    // and makes both of its own, and ParseSourceItem cannot add a source to this context.
    aContext->SecondPass = true;
  }
  if (Objs == nullptr) return nullptr;
  TDbObj* target = Objs->GetTable(name);
  // Stays nil when neither a table nor a view has the name; callers pass the result on to
  // AddDepend without testing it.
  if (target == nullptr) target = Objs->GetView(name);
  AddDepend(aObj, target);
  return target;
}

// Serves INSERT, INSERT OR UPDATE and UPDATE OR INSERT; for the last, ParseBodyStatement has
// already read everything through INSERT.
void TIbExParser::ParseInsert(TDbObj* aObj) {
  // INSERT [OR UPDATE] is read; the current symbol is what follows INSERT.
  if (IsKey("OR")) {
    NextSymbol();
    SkipWord("UPDATE");
  }
  Expect(ib_sy::kInto);
  // Stays open to the end of the method, so the column list, MATCHING and RETURNING all resolve
  // against the target.
  TSelectScope scope = PushSelectContext();
  ReadTarget(aObj, &*scope);
  if (Sy == kSyLParen) ParseParenthesisedList(aObj);
  if (SkipWord("VALUES")) {
    ParseParenthesisedList(aObj);
  } else if (IsKey("SELECT") || IsKey("WITH")) {
    ParseQueryExpression(aObj);
  } else if (IsKey("DEFAULT")) {
    NextSymbol();
    SkipWord("VALUES");
  }
  if (SkipWord("MATCHING")) {
    ParseParenthesisedList(aObj);
  }
  ParseReturning(aObj);
}

void TIbExParser::ParseParenthesisedList(TDbObj* aObj) {
  Expect(kSyLParen);
  ParseList(aObj);
  Expect(kSyRParen);
}

// Has to be called while the statement's context is still open, because the returned names are
// columns of its target.
void TIbExParser::ParseReturning(TDbObj* aObj) {
  if (!SkipWord("RETURNING")) return;
  ParseList(aObj);
  if (SkipWord("INTO")) ParseIntoList(aObj);
}

// Records each assigned column directly on aTarget instead of through a select context, which lets
// MERGE use it as well.
void TIbExParser::ParseSetAssignments(TDbObj* aObj, TDbObj* aTarget) {
  Expect(ib_sy::kSet);
  do {
    if (Sy == kSyComma) NextSymbol();
    std::string column;
    if (!ReadIdent(column)) break;
    if (Sy == kSyDot) {  // alias.column
      NextSymbol();
      // Overwrites the alias: in SET T.A = 1 the first name read is T, the second A, and only A is
      // recorded.
      ReadIdent(column);
    }
    AddDepend(aObj, aTarget, column);
    Expect(kSyEqual);
    ParseCondition(aObj);
  } while (Sy == kSyComma && !too_deep_);
}

// The tail shared by UPDATE and DELETE. After WHERE CURRENT OF the cursor name is checked and
// passed over, with nothing recorded.
void TIbExParser::ParseSearchedTail(TDbObj* aObj) {
  if (SkipWord("WHERE")) {
    if (IsKey("CURRENT") && NextWordIs("OF")) {
      NextSymbol();
      NextSymbol();
      if (Check(kSyIdent)) NextSymbol();
    } else {
      ParseCondition(aObj);
    }
  }
  if (IsWord("PLAN")) ParsePlan(aObj);
  if (IsWord("ORDER")) {
    NextSymbol();
    Expect(ib_sy::kBy);
    ParseList(aObj);
  }
  if (IsKey("ROWS")) ParseRows(aObj);
}

void TIbExParser::ParseUpdate(TDbObj* aObj) {
  NextSymbol();  // UPDATE
  TSelectScope scope = PushSelectContext();
  // The target is kept because the SET columns are recorded against it; the open context serves
  // the names in the value expressions, WHERE and RETURNING.
  TDbObj* target = ReadTarget(aObj, &*scope);
  ParseSetAssignments(aObj, target);
  ParseSearchedTail(aObj);
  ParseReturning(aObj);
}

void TIbExParser::ParseDelete(TDbObj* aObj) {
  NextSymbol();  // DELETE
  Expect(ib_sy::kFrom);
  TSelectScope scope = PushSelectContext();
  ReadTarget(aObj, &*scope);
  ParseSearchedTail(aObj);
  ParseReturning(aObj);
}

void TIbExParser::ParseMerge(TDbObj* aObj) {
  NextSymbol();  // MERGE
  Expect(ib_sy::kInto);
  // MERGE opens no select context: its names resolve against enclosing queries.
  TDbObj* target = ReadTarget(aObj, nullptr);
  MustBeWord("USING");
  NextSymbol();
  if (Sy == kSyLParen) {
    NextSymbol();
    ParseQueryExpression(aObj);
    Expect(kSyRParen);
  } else if (Check(kSyIdent)) {
    NextSymbol();  // the source: not recorded
  }
  ReadAlias();
  Expect(ib_sy::kOn);
  ParseCondition(aObj);
  // At least one WHEN is required, so a missing one is reported here; the loop below would just
  // not run.
  if (!IsKey("WHEN")) {
    Check(SymbolOf(IBResWords, "WHEN"));
    if (!Stopped()) NextSymbol();
  }
  // One round per WHEN branch: WHEN NOT MATCHED AND X > 0 THEN INSERT takes NOT, MATCHED, the
  // condition and THEN before the action is chosen.
  while (SkipWord("WHEN") && !too_deep_) {
    SkipWord("NOT");
    MustBeWord("MATCHED");
    SkipWord("MATCHED");
    if (SkipWord("AND")) ParseCondition(aObj);
    Expect(kThen);
    if (SkipWord("INSERT")) {
      if (Sy == kSyLParen) ParseParenthesisedList(aObj);
      if (SkipWord("VALUES")) {
        ParseParenthesisedList(aObj);
      }
    } else if (SkipWord("UPDATE")) {
      ParseSetAssignments(aObj, target);
    } else {
      SkipWord("DELETE");
    }
  }
}

// ---- EXECUTE, FOR, WHEN

void TIbExParser::ParseExecute(TDbObj* aObj) {
  NextSymbol();  // EXECUTE
  if (IsKey("PROCEDURE")) {
    NextSymbol();
    std::string name;
    // False for a packaged procedure, which leaves nothing to record; its arguments are read all
    // the same.
    if (ReadRoutineName(name)) LinkDepend(aObj, name, {dboProcedure});
    if (Sy == kSyLParen) {
      NextSymbol();
      if (Sy != kSyRParen) ParseList(aObj);
      Expect(kSyRParen);
    } else if (Sy != kSySemicolon && !Stopped() && !IsKey("RETURNING_VALUES")) {
      ParseList(aObj);
    }
    if (IsKey("RETURNING_VALUES")) {
      NextSymbol();
      if (Sy == kSyLParen) {
        NextSymbol();
        ParseList(aObj);
        Expect(kSyRParen);
      } else {
        ParseList(aObj);
      }
    }
  } else if (IsWord("STATEMENT")) {
    NextSymbol();
    ParseExecuteStatementClause(aObj);
    if (SkipWord("INTO")) ParseIntoList(aObj);
  } else if (IsWord("BLOCK")) {
    ReadExecuteBlock();
  } else {
    ErrMsg(ib_text::kProcedureOrStatement);
  }
}

// Reads what follows STATEMENT for both EXECUTE STATEMENT and FOR EXECUTE STATEMENT. INTO is left
// to the caller, as only the FOR form requires it.
void TIbExParser::ParseExecuteStatementClause(TDbObj* aObj) {
  ParseCondition(aObj);
  // The statement text, even in parentheses, was consumed by ParseCondition, so a parenthesis here
  // opens the parameters. For (A, F(B)) the depth goes 1, 2, 1, 0, and the loop ends past the last
  // parenthesis, or at the end of the text or statement.
  if (Sy == kSyLParen) {
    // The parameters are not read: skipped through their balancing ")".
    int depth = 0;
    do {
      if (Sy == kSyLParen) ++depth;
      if (Sy == kSyRParen) --depth;
      NextSymbol();
    } while (depth > 0 && Sy != kSyEOF && Sy != kSyTerm);
  }
  // The options may come in any order. Each branch steps over at least one symbol, and the first
  // symbol that starts no option, such as INTO or DO, ends the loop.
  while (!Stopped()) {
    if (SkipWord("WITH")) {
      if (SkipWord("AUTONOMOUS") || SkipWord("COMMON")) {
        MustBeWord("TRANSACTION");
        SkipWord("TRANSACTION");
      } else if (SkipWord("CALLER")) {
        MustBeWord("PRIVILEGES");
        SkipWord("PRIVILEGES");
      } else if (!Stopped()) {
        NextSymbol();
      }
    } else if (IsKey("AS") && NextWordIs("USER")) {
      NextSymbol();
      NextSymbol();
      ParseCondition(aObj);
    } else if (SkipWord("PASSWORD") || SkipWord("ROLE")) {
      ParseCondition(aObj);
    } else if (IsKey("ON") && NextWordIs("EXTERNAL")) {
      NextSymbol();
      NextSymbol();
      if (SkipWord("DATA")) SkipWord("SOURCE");
      ParseCondition(aObj);
    } else {
      break;
    }
  }
}

// All three forms require INTO and then DO with one statement. The query is read in full before
// the loop body, so its select context is not open for the body's names.
void TIbExParser::ParseFor(TDbObj* aObj) {
  NextSymbol();  // FOR
  if (IsKey("SELECT")) {
    NextSymbol();
    ParseQuery(aObj);
    Expect(ib_sy::kInto);
    ParseIntoList(aObj);
  } else if (IsKey("EXECUTE")) {
    NextSymbol();
    MustBeWord("STATEMENT");
    NextSymbol();
    ParseExecuteStatementClause(aObj);
    Expect(ib_sy::kInto);
    ParseIntoList(aObj);
  } else if (IsKey("WITH")) {
    ParseQueryExpression(aObj);
    Expect(ib_sy::kInto);
    ParseIntoList(aObj);
  } else {
    ErrMsg(ib_text::kSelectExecuteWith);
    if (!Stopped()) NextSymbol();
  }
  Expect(kDo);
  ParseBodyStatement(aObj);
}

void TIbExParser::ParseWhen(TDbObj* aObj) {
  NextSymbol();  // WHEN
  // ANY stands alone; otherwise a comma-separated list may mix exception names and codes, and only
  // the names are recorded.
  if (IsKey("ANY")) {
    NextSymbol();
  } else {
    do {
      if (Sy == kSyComma) NextSymbol();
      if (SkipWord("EXCEPTION")) {
        std::string name;
        if (ReadIdent(name)) LinkDepend(aObj, name, {dboException});
      } else if (SkipWord("GDSCODE") || SkipWord("SQLCODE") || SkipWord("SQLSTATE")) {
        ParseAdditive(aObj);
      } else {
        // An unknown condition is left current, so the Expect for DO below reports it.
        break;
      }
    } while (Sy == kSyComma && !too_deep_);
  }
  Expect(kDo);
  ParseBodyStatement(aObj);
}

}  // namespace qln
