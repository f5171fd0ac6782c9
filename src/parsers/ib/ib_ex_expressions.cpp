// Conditions, predicates and expressions of InterBase/Firebird bodies, with
// the function forms of the server versions.
#include <string>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/trigger.h"
#include "parsers/ib/ib_ex_parser.h"
#include "parsers/ib/ib_parser_texts.h"
#include "parsers/ib/ib_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TIBSQLServerVersionType;
using enum TModelList;

// TRIM, OVERLAY, DATEDIFF, DATEADD and POSITION came with Yaffil and Firebird 2.
constexpr TIBVersionSet kFunctionForms = {st_Yaffil_1x, st_Firebird_20, st_Firebird_21, st_Firebird_25,
                                          st_Firebird_30};
// EXTRACT(WEEK ...) and EXTRACT(MILLISECOND ...) came with Firebird 2.1.
constexpr TIBVersionSet kExtractWeek = {st_Firebird_21, st_Firebird_25, st_Firebird_30};

// WEEK and MILLISECOND are left out here because ParseExtract accepts them only for the versions
// in kExtractWeek.
constexpr std::string_view kExtractParts[] = {"SECOND", "MINUTE", "HOUR",    "DAY",
                                              "MONTH",  "YEAR",   "WEEKDAY", "YEARDAY"};
constexpr std::string_view kDateDiffParts[] = {"MILLISECOND", "SECOND", "MINUTE", "HOUR",
                                               "DAY",         "MONTH",  "YEAR",   "WEEKDAY"};
// The parts of kDateDiffParts without WEEKDAY. ParseDateAdd uses this list to tell its two forms
// apart, so adding a word here also changes which form is chosen.
constexpr std::string_view kDateAddParts[] = {"MILLISECOND", "SECOND", "MINUTE", "HOUR",
                                              "DAY",         "MONTH",  "YEAR"};
// Each word needs its branch in ParsePredicate: the last branch there takes whatever is left as
// STARTING or STARTS without testing it.
constexpr std::string_view kPredicateWords[] = {"BETWEEN", "CONTAINING", "IN",       "IS",
                                                "LIKE",    "SIMILAR",    "STARTING", "STARTS"};

bool IsComparisonOperator(TSymbol sy) {
  return sy == kSyEqual || sy == kSyLess || sy == kSyGreater || sy == kSyLessEqual || sy == kSyGreaterEqual ||
         sy == kSyNotEqual || sy == kSyDoubleEqual;
}

}  // namespace

// ---- Conditions

void TIbExParser::ParseCondition(TDbObj* aObj) {
  // ParseCondition and ParseAdditive count the nesting, and the recursion between the methods here
  // runs through them. A pair of parentheses costs two levels: "((A))" read from level 0 reaches
  // 6. At the limit EnterNesting reports once, skips to the end of the body and sets too_deep_,
  // after which NextSymbol no longer moves and ErrMsg stays silent while the calls unwind.
  TNesting level(*this);
  if (!level) return;
  if (IsKey("NOT")) NextSymbol();
  ParseComparison(aObj);
  // No tree is built, so AND and OR share one loop and their precedence plays no part. In "A AND
  // NOT B OR C" the NOT reaches ParseOperand, whose nested ParseCondition reads "B OR C" to its
  // end.
  while (!too_deep_ && (IsKey("AND") || IsKey("OR"))) {
    NextSymbol();
    ParseComparison(aObj);
  }
}

// Tests with IsKey, so a name that is read as an identifier does not start a predicate even if it
// is spelled like one.
bool TIbExParser::IsPredicateWord() const {
  for (std::string_view w : kPredicateWords)
    if (IsKey(w)) return true;
  return false;
}

// Reads one operand and then any run of comparisons and predicates after it. It stops at the first
// symbol that continues neither, such as AND, THEN or ")", and leaves that symbol to the caller.
void TIbExParser::ParseComparison(TDbObj* aObj) {
  ParseOperand(aObj);
  while (!too_deep_) {
    if (IsComparisonOperator(Sy)) {
      NextSymbol();
      ParseOperand(aObj);
    } else if (IsPredicateWord()) {
      ParsePredicate(aObj);
    } else if (IsKey("NOT")) {
      // In "A NOT IN (1, 2)" the NOT stands before the predicate word, so it is passed over here
      // and ParsePredicate starts on IN as usual.
      NextSymbol();
      if (IsPredicateWord())
        ParsePredicate(aObj);
      else
        ParseOperand(aObj);
    } else {
      break;
    }
  }
}

// Must be called with a predicate word as the current symbol; the left operand has already been
// read by ParseComparison.
void TIbExParser::ParsePredicate(TDbObj* aObj) {
  if (SkipWord("BETWEEN")) {
    // The bounds are read with ParseAdditive because ParseCondition would take the AND between
    // them as a connective. In "X BETWEEN 1 AND 5 AND Y = 2" the first AND is consumed here, and
    // the second is left for the loop in ParseCondition.
    ParseAdditive(aObj);
    Expect(SymbolOf(IBResWords, "AND"));
    ParseAdditive(aObj);
  } else if (SkipWord("CONTAINING")) {
    ParseAdditive(aObj);
  } else if (SkipWord("IN")) {
    ParseQueryOrList(aObj);
  } else if (SkipWord("IS")) {
    SkipWord("NOT");
    // TRUE, FALSE and UNKNOWN are tested with IsWord, so they are accepted whether they are read
    // as keywords or as identifiers.
    if (IsKey("NULL") || IsWord("TRUE") || IsWord("FALSE") || IsWord("UNKNOWN")) {
      NextSymbol();
    } else if (SkipWord("DISTINCT")) {
      Expect(ib_sy::kFrom);
      ParseAdditive(aObj);
    } else {
      ErrMsg(ib_text::kNullOrDistinct);
    }
  } else if (SkipWord("LIKE")) {
    ParseAdditive(aObj);
    if (SkipWord("ESCAPE")) ParseAdditive(aObj);
  } else if (SkipWord("SIMILAR")) {
    Expect(ib_sy::kTo);
    ParseAdditive(aObj);
    if (SkipWord("ESCAPE")) ParseAdditive(aObj);
  } else {  // STARTING, STARTS
    NextSymbol();
    SkipWord("WITH");
    ParseAdditive(aObj);
  }
}

void TIbExParser::ParseOperand(TDbObj* aObj) {
  // Passed over before the expression rules see them: read as identifiers, they would otherwise
  // end in ParseIdentifier and be linked as columns.
  if (IsWord("INSERTING") || IsWord("UPDATING") || IsWord("DELETING")) {
    NextSymbol();
  } else if (IsKey("NOT")) {
    NextSymbol();
    ParseCondition(aObj);
  } else if (IsKey("ALL") || IsKey("ANY") || IsKey("SOME") || IsKey("EXISTS") || IsKey("SINGULAR") ||
             IsKey("IN")) {
    // These words are followed by a parenthesized query or list. In "X = ANY (SELECT ...)"
    // ParseComparison has consumed the "=", and ANY is met here as the start of the right operand.
    NextSymbol();
    ParseQueryOrList(aObj);
  } else {
    ParseAdditive(aObj);
  }
}

void TIbExParser::ParseQueryOrList(TDbObj* aObj) {
  // Expect moves on one symbol even when the symbol is not the one it wants, so after a missing
  // "(" the test below looks at the symbol after the wrong one.
  Expect(kSyLParen);
  if (IsKey("SELECT") || IsKey("WITH"))
    ParseQueryExpression(aObj);
  else
    ParseList(aObj);
  Expect(kSyRParen);
}

// ---- Expressions

void TIbExParser::ParseAdditive(TDbObj* aObj) {
  TNesting level(*this);
  if (!level) return;
  // One sign is taken here; ParseFactor takes the further ones, as in "- - 5".
  if (Sy == kSyPlus || Sy == kSyMinus) NextSymbol();
  ParseTerm(aObj);
  while (!too_deep_ && (Sy == kSyPlus || Sy == kSyMinus || Sy == kSyConcat)) {
    NextSymbol();
    ParseTerm(aObj);
  }
}

void TIbExParser::ParseTerm(TDbObj* aObj) {
  ParseFactor(aObj);
  while (!too_deep_ && (Sy == kSyStar || Sy == kSySlash)) {
    NextSymbol();
    ParseFactor(aObj);
  }
}

// Reads one operand with its signs and an optional COLLATE. Words that are keywords are handled in
// the default branch, names in ParseIdentifier, so a word may need handling in both places.
void TIbExParser::ParseFactor(TDbObj* aObj) {
  // Signs in a row are read here, not through the recursion.
  while (Sy == kSyPlus || Sy == kSyMinus) NextSymbol();
  switch (Sy) {
    case kSyIdent: ParseIdentifier(aObj); break;
    case kSyColon:
      // A name after ":" is read over without a link, so it is not mistaken for a column.
      NextSymbol();
      if (Check(kSyIdent)) NextSymbol();
      break;
    case kSyLParen:
      NextSymbol();
      // A whole condition is read, so "(A + B)", "(A > B)" and "(SELECT ...)" all take this path;
      // the query is recognized by the SELECT branch below once the recursion is back in this
      // method.
      ParseCondition(aObj);
      Expect(kSyRParen);
      break;
    case kSyStar:
      // A star where an operand is expected means all columns, as in COUNT(*). The multiplying
      // star never gets here, since ParseTerm consumes it between two factors.
      LinkSelectField(aObj, "", "*");
      NextSymbol();
      break;
    case kSyString:
    case kSyInteger:
    case kSyFloat: NextSymbol(); break;
    case ib_sy::kCharsetIntroducer:
      NextSymbol();
      ParseCondition(aObj);
      break;
    default:
      // VALUE is an operand only in the texts of a domain. For other objects the keyword matches
      // no branch below and ends in the error.
      if (IsKey("VALUE") && aObj != nullptr && aObj->HomeList() == mlDmn) {
        NextSymbol();
      } else if (IsKey("CAST")) {
        NextSymbol();
        Expect(kSyLParen);
        ParseCondition(aObj);
        Expect(ib_sy::kAs);
        // The target type is read into TempVar, not into aObj, the object whose body is being
        // read.
        if (TempVar != nullptr) ReadDataType(TempVar.get(), nullptr);
        Expect(kSyRParen);
      } else if (IsKey("GEN_ID")) {
        NextSymbol();
        Expect(kSyLParen);
        std::string name;
        // The first argument is read as a bare name and linked as a generator; read as an
        // expression it would be linked as a column.
        if (ReadIdent(name)) LinkDepend(aObj, name, {TDbObject::dboGenerator});
        if (Sy == kSyComma) {
          NextSymbol();
          ParseCondition(aObj);
        }
        Expect(kSyRParen);
      } else if (IsKey("UPPER")) {
        NextSymbol();
        Expect(kSyLParen);
        ParseCondition(aObj);
        Expect(kSyRParen);
      } else if ((IsKey("LEFT") || IsKey("RIGHT")) && VersionFrom(st_Yaffil_1x)) {
        NextSymbol();
        Expect(kSyLParen);
        ParseCondition(aObj);
        Expect(kSyComma);
        ParseCondition(aObj);
        Expect(kSyRParen);
      } else if (IsKey("POSITION") && VersionIn(kFunctionForms)) {
        ParsePosition(aObj);
      } else if (IsKey("AVG") || IsKey("COUNT") || IsKey("MAX") || IsKey("MIN") || IsKey("SUM")) {
        NextSymbol();
        Expect(kSyLParen);
        if (IsKey("ALL") || IsKey("DISTINCT")) NextSymbol();
        ParseCondition(aObj);
        Expect(kSyRParen);
      } else if (IsKey("DISTINCT")) {
        NextSymbol();
        ParseCondition(aObj);
      } else if (IsKey("CURRENT_TIME") || IsKey("CURRENT_TIMESTAMP")) {
        NextSymbol();
        if (Sy == kSyLParen) {
          NextSymbol();
          ParseCondition(aObj);
          Expect(kSyRParen);
        }
      } else if (IsKey("DATE") || IsKey("TIME") || IsKey("TIMESTAMP")) {
        NextSymbol();
        if (Check(kSyString)) NextSymbol();
      } else if (IsKey("EXTRACT")) {
        ParseExtract(aObj);
      } else if (IsKey("SELECT")) {
        // ParseQuery starts after the SELECT, whereas ParseQueryExpression in ParseQueryOrList is
        // called with SELECT or WITH still current.
        NextSymbol();
        ParseQuery(aObj);
      } else if (IsKey("CASE")) {
        ParseCase(aObj);
      } else if (IsKey("CURRENT_DATE") || IsKey("GDSCODE") || IsKey("NULL") || IsKey("RDB$DB_KEY") ||
                 IsKey("SQLCODE") || IsKey("USER")) {
        NextSymbol();
      } else {
        ErrMsg(std::string(ib_text::kInvalidFactorBegin) + GetSymbolName(Sy) +
               std::string(ib_text::kInvalidFactorEnd));
        // What closes or separates is left to the rule that expects it: one
        // missing operand gives one error.
        if (!Stopped() && Sy != kSyRParen && Sy != kSyRBracket && Sy != kSyComma && Sy != kSySemicolon)
          NextSymbol();
      }
      break;
  }
  // Tested after the switch so that COLLATE may follow any kind of factor. The collation's name is
  // read over and no dependency is recorded here.
  if (Sy == ib_sy::kCollate) {
    NextSymbol();
    if (Check(kSyIdent)) NextSymbol();
  }
}

// ---- Names

void TIbExParser::ParseIdentifier(TDbObj* aObj) {
  // Looks ahead in the text without consuming anything. The function names below count only when a
  // "(" follows, so a column called TRIM is still linked as a column.
  if (ParenFollows()) {
    if (IsWord("COALESCE") || IsWord("NULLIF") || IsWord("IIF")) {
      NextSymbol();
      Expect(kSyLParen);
      ParseList(aObj);
      return Expect(kSyRParen);
    }
    if (IsWord("SUBSTRING")) return ParseSubstring(aObj);
    if (IsWord("EXTRACT")) return ParseExtract(aObj);
    // For versions outside the set these names go on to ParseFunctionCall and are looked up like
    // any other function.
    if (VersionIn(kFunctionForms)) {
      if (IsWord("TRIM")) return ParseTrim(aObj);
      if (IsWord("OVERLAY")) return ParseOverlay(aObj);
      if (IsWord("DATEDIFF")) return ParseDateDiff(aObj);
      if (IsWord("DATEADD")) return ParseDateAdd(aObj);
    }
    if (IsWord("PAD") && VersionIn({st_Yaffil_1x})) return ParsePad(aObj);
    // ParseFactor handles the same words when they are read as keywords; this is the case where
    // they are read as identifiers.
    if (IsWord("CURRENT_TIME") || IsWord("CURRENT_TIMESTAMP")) {
      NextSymbol();
      Expect(kSyLParen);
      ParseCondition(aObj);
      return Expect(kSyRParen);
    }
    return ParseFunctionCall(aObj, Ident);
  }
  // Elsewhere than in a trigger or a constraint, NEW and OLD are ordinary names and go on to the
  // rules below.
  if ((IsWord("NEW") || IsWord("OLD")) && ParsedObj != nullptr &&
      (ParsedObj->HomeList() == mlTrg || ParsedObj->HomeList() == mlCtr)) {
    // Ident follows the current symbol, so the name is copied before NextSymbol moves on.
    const std::string word = Ident;
    NextSymbol();
    if (Sy == kSyDot) return ParseNewOld(aObj);
    return LinkSelectField(aObj, "", word);
  }
  if (IsWord("CURRENT_USER") || IsWord("TRANSACTION_ID") || IsWord("CONNECTION_ID") ||
      IsWord("CURRENT_DATE") || IsWord("CURRENT_ROLE") || IsWord("ROWS_AFFECTED")) {
    return NextSymbol();
  }
  if (IsWord("NEXT")) {
    NextSymbol();
    if (IsWord("VALUE")) {
      NextSymbol();
      Expect(ib_sy::kFor);
      // The sequence's name, read as a name outside any query's columns.
      std::string name;
      if (ReadIdent(name)) LinkDepend(aObj, name, {TDbObject::dboGenerator});
      if (SkipWord("STEP")) ParseCondition(aObj);
      return;
    }
    return LinkSelectField(aObj, "", "NEXT");
  }
  const std::string name = Ident;
  NextSymbol();
  if (Sy == kSyDot) {
    NextSymbol();
    if (Sy == kSyStar) {
      LinkSelectField(aObj, name, "*");
      return NextSymbol();
    }
    // Tested before ReadIdent, which accepts identifiers and would report this keyword as an
    // error.
    if (IsKey("RDB$DB_KEY")) return NextSymbol();
    std::string column;
    if (!ReadIdent(column)) return;
    if (Sy == kSyLParen) {
      // A packaged function: packages are not in the model.
      NextSymbol();
      if (Sy != kSyRParen) ParseList(aObj);
      return Expect(kSyRParen);
    }
    LinkSelectField(aObj, name, column);
    if (Sy == kSyLBracket) ParseSubscripts(aObj);
    return;
  }
  if (Sy == kSyLBracket) return ParseSubscripts(aObj);
  LinkSelectField(aObj, "", name);
}

// The caller guarantees that "." is current and that ParsedObj is set and is a trigger or a
// constraint; the cast and the calls on ParsedObj rely on it.
void TIbExParser::ParseNewOld(TDbObj* aObj) {
  NextSymbol();  // "."
  std::string column;
  if (IsKey("RDB$DB_KEY")) {
    // In the branch after this one ReadIdent stands before the test of Objs, so the column name is
    // consumed even when there is no model to link it to.
    NextSymbol();
  } else if (ReadIdent(column) && Objs != nullptr) {
    if (ParsedObj->HomeList() == mlTrg) {
      AddDepend(aObj, static_cast<TTrgData*>(ParsedObj)->OwnObj(), column);
    } else {
      AddDepend(aObj, Objs->GetTable(ParsedObj->TableNameOf()), column);
    }
  }
  if (Sy == kSyLBracket) ParseSubscripts(aObj);
}

void TIbExParser::ParseSubscripts(TDbObj* aObj) {
  NextSymbol();  // "["
  ParseCondition(aObj);
  while (Sy == kSyComma && !too_deep_) {
    NextSymbol();
    ParseCondition(aObj);
  }
  Expect(kSyRBracket);
}

// A function the model does not know gives no dependency and no error, and its arguments are still
// read. For a computed column two dependencies are recorded: the table's, which carries the
// column's name, and the column's own.
void TIbExParser::ParseFunctionCall(TDbObj* aObj, const std::string& aName) {
  if (Objs != nullptr) {
    if (TDbObj* function = Objs->GetFunction(aName)) {
      if (aObj != nullptr && aObj->IsFieldObj()) {
        // The table uses the function through the column that computes with it.
        TDbObj* table = aObj->FieldOwner();
        if (table == nullptr || table->HomeList() != mlTbl) table = Objs->GetTable(aObj->FieldOwnerName());
        AddDepend(table, function, aObj->ObjName());
      }
      AddDepend(aObj, function);
    }
  }
  // aName may refer to the reader's own Ident, as in the call from ParseIdentifier, so the lookup
  // has to be finished before this step.
  NextSymbol();  // the name
  Expect(kSyLParen);
  if (Sy != kSyRParen) ParseList(aObj);
  Expect(kSyRParen);
}

// ---- Function forms

void TIbExParser::ParseExtract(TDbObj* aObj) {
  NextSymbol();  // EXTRACT
  Expect(kSyLParen);
  // "EXTRACT(CENTURY FROM D)" gives one error: the unknown word is skipped and FROM then matches.
  // In "EXTRACT(FROM D)" the FROM is already current and is not skipped.
  bool valid = false;
  for (std::string_view part : kExtractParts) valid = valid || IsWord(part);
  if (!valid && VersionIn(kExtractWeek)) valid = IsWord("WEEK") || IsWord("MILLISECOND");
  if (valid)
    NextSymbol();
  else
    ErrMsg(ib_text::kInvalidExtractPart);
  // Reading goes on with FROM.
  if (!valid && Sy != ib_sy::kFrom && !Stopped()) NextSymbol();
  Expect(ib_sy::kFrom);
  ParseAdditive(aObj);
  Expect(kSyRParen);
}

void TIbExParser::ParseCase(TDbObj* aObj) {
  NextSymbol();  // CASE
  // "CASE X WHEN 1 THEN ..." has an operand before the first WHEN, "CASE WHEN X = 1 THEN ..." has
  // none.
  if (!IsKey("WHEN")) ParseCondition(aObj);
  while (SkipWord("WHEN") && !too_deep_) {
    ParseCondition(aObj);
    Expect(SymbolOf(IBResWords, "THEN"));
    ParseCondition(aObj);
  }
  if (SkipWord("ELSE")) ParseCondition(aObj);
  Expect(SymbolOf(IBResWords, "END"));
}

void TIbExParser::ParseSubstring(TDbObj* aObj) {
  NextSymbol();
  Expect(kSyLParen);
  ParseAdditive(aObj);
  Expect(ib_sy::kFrom);
  ParseAdditive(aObj);
  if (SkipWord("FOR")) ParseAdditive(aObj);
  Expect(kSyRParen);
}

void TIbExParser::ParseTrim(TDbObj* aObj) {
  NextSymbol();
  Expect(kSyLParen);
  if (IsWord("LEADING") || IsWord("TRAILING") || IsWord("BOTH")) NextSymbol();
  // In "TRIM(BOTH FROM S)" no characters are given and FROM comes at once. In "TRIM(S)" this call
  // reads S itself, and no FROM follows.
  if (Sy != ib_sy::kFrom) ParseAdditive(aObj);
  if (SkipWord("FROM")) ParseAdditive(aObj);
  Expect(kSyRParen);
}

void TIbExParser::ParseOverlay(TDbObj* aObj) {
  NextSymbol();
  Expect(kSyLParen);
  ParseAdditive(aObj);
  if (!SkipWord("PLACING")) return;
  ParseAdditive(aObj);
  Expect(ib_sy::kFrom);
  ParseAdditive(aObj);
  if (SkipWord("FOR")) ParseAdditive(aObj);
  Expect(kSyRParen);
}

void TIbExParser::ParseDateDiff(TDbObj* aObj) {
  NextSymbol();
  Expect(kSyLParen);
  bool valid = false;
  for (std::string_view part : kDateDiffParts) valid = valid || IsWord(part);
  if (!valid) return ErrMsg(ib_text::kInvalidDateDiffPart);
  NextSymbol();
  // Two forms are read: "DATEDIFF(DAY FROM A TO B)" and "DATEDIFF(DAY, A, B)".
  if (SkipWord("FROM")) {
    ParseAdditive(aObj);
    Expect(ib_sy::kTo);
    ParseAdditive(aObj);
  } else {
    Expect(kSyComma);
    ParseAdditive(aObj);
    Expect(kSyComma);
    ParseAdditive(aObj);
  }
  Expect(kSyRParen);
}

void TIbExParser::ParseDateAdd(TDbObj* aObj) {
  NextSymbol();
  Expect(kSyLParen);
  // Needed twice: the part comes first in the comma form, but after the amount in the other. In "1
  // DAY TO D" ParseAdditive stops at DAY because it is no operator.
  auto at_part = [this] {
    for (std::string_view part : kDateAddParts)
      if (IsWord(part)) return true;
    return false;
  };
  if (at_part()) {
    // DATEADD(DAY, 1, D)
    NextSymbol();
    Expect(kSyComma);
    ParseAdditive(aObj);
    Expect(kSyComma);
    ParseAdditive(aObj);
  } else {
    // DATEADD(1 DAY TO D)
    ParseAdditive(aObj);
    if (at_part()) {
      NextSymbol();
      Expect(ib_sy::kTo);
      ParseAdditive(aObj);
    }
  }
  Expect(kSyRParen);
}

void TIbExParser::ParsePad(TDbObj* aObj) {
  NextSymbol();
  Expect(kSyLParen);
  if (IsWord("LEADING") || IsWord("TRAILING") || IsWord("BOTH")) NextSymbol();
  // In "PAD(LEADING '*' FROM S FOR 10)" this reads '*'; the FROM and FOR pieces after it are each
  // optional.
  ParseAdditive(aObj);
  if (SkipWord("FROM")) ParseAdditive(aObj);
  if (SkipWord("FOR")) ParseAdditive(aObj);
  Expect(kSyRParen);
}

void TIbExParser::ParsePosition(TDbObj* aObj) {
  NextSymbol();  // POSITION
  Expect(kSyLParen);
  // Read with ParseAdditive so that the IN of "POSITION(A IN B)" is left for the test below;
  // ParseCondition would take it as the IN predicate and expect a parenthesized list. The comma
  // form may have a third argument, as in "POSITION(A, B, 3)".
  ParseAdditive(aObj);
  if (SkipWord("IN")) {
    ParseAdditive(aObj);
  } else {
    Expect(kSyComma);
    ParseAdditive(aObj);
    if (Sy == kSyComma) {
      NextSymbol();
      ParseAdditive(aObj);
    }
  }
  Expect(kSyRParen);
}

}  // namespace qln
