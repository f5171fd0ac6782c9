// Indexes, views, sequences, domains and schemas, their ALTER forms, and what
// a DROP takes out of the model.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/list_lookup.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/rule.h"
#include "core/model/schema.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/pg/pg_parser_texts.h"
#include "parsers/pg/pg_sql_parser.h"
#include "parsers/pg/pg_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDbObject;
using enum TDbOperation;

struct TIntegerBounds {
  std::string_view Min, Max;
};

// The range of a sequence's type: what MINVALUE and MAXVALUE default to.
TIntegerBounds BoundsOf(std::string_view type) {
  if (type == "smallint" || type == "int2") return {"-32768", "32767"};
  if (type == "integer" || type == "int" || type == "int4") return {"-2147483648", "2147483647"};
  return {"-9223372036854775808", "9223372036854775807"};
}

constexpr std::string_view kBigintMax = "9223372036854775807";

}  // namespace

// ---- Indexes

void TPGSQLParser::ParseCreateIndex(bool aUnique) {
  using namespace pg_sy;
  if (!SkipWord("INDEX")) MustBe("INDEX");
  SkipWord("CONCURRENTLY");
  SkipIfNotExists();
  std::string name;
  if (Sy != kOn) name = ReadObjectName().Name;  // an index lives in its table's schema
  if (Check(kOn)) NextSymbol();
  SkipSymbol(kOnly);
  const TPGName table = ReadObjectName();
  auto idx = std::make_unique<TIdxData>(Objs);
  idx->Unique = aUnique;
  idx->TblName = table.Name;
  idx->SetSchema(TableSchema(table));
  stDbObj = dboIndex;
  stDbOper = odbCreate;
  stObjName = name;
  if (SkipSymbol(kUsing)) {
    if (AtName()) {
      if (NameText() != "btree") idx->IndexType = NameText();
      NextSymbol();
    } else {
      Check(kSyIdent);
    }
  }
  // What makes the index one the model cannot write again: the first reason.
  std::string left_out;
  int left_line = 0, left_col = 0;
  auto leave_out = [&](std::string why, int line, int col) {
    if (!left_out.empty()) return;
    left_out = std::move(why);
    left_line = line;
    left_col = col;
  };
  std::vector<std::string> column_names;
  if (Check(kSyLParen)) {
    NextSymbol();
    while (Sy != kSyRParen && Sy != kSyEOF && Sy != kSyTerm) {
      const int line = SyLine, col = SyCol;
      const int begin = SyBegPos;
      std::string column;
      if (Sy == kSyLParen) {
        ReadParenText();
      } else if (AtName()) {
        column = NameText();
        NextSymbol();
        if (Sy == kSyLParen || Sy == kSyDot) {
          column.clear();  // a function of the columns
          ReadBalancedText({kSyComma});
        }
      } else {
        ReadBalancedText({kSyComma});
      }
      if (column.empty()) leave_out("the expression " + OneLineText(begin), line, col);
      bool descending = false;
      for (;;) {
        const int opt_line = SyLine, opt_col = SyCol;
        if (Sy == kAsc || Sy == kDesc) {
          descending = Sy == kDesc;
          NextSymbol();
        } else if (IsWord("NULLS")) {
          NextSymbol();
          // The default is NULLS LAST ascending and NULLS FIRST descending.
          const bool first = IsWord("FIRST");
          if (AtName()) NextSymbol();
          if (first != descending) leave_out(first ? "NULLS FIRST" : "NULLS LAST", opt_line, opt_col);
        } else if (Sy == kCollate) {
          NextSymbol();
          const TPGName collation = ReadObjectName();
          leave_out("COLLATE " + collation.Name, opt_line, opt_col);
        } else if (AtName()) {
          const TPGName opclass = ReadObjectName();
          if (Sy == kSyLParen) ReadParenText();
          leave_out("the operator class " + opclass.Name, opt_line, opt_col);
        } else {
          break;
        }
      }
      if (!column.empty()) {
        idx->Flds.AddInOrder(column, descending, Objs);
        column_names.push_back(column);
      }
      if (!SkipSymbol(kSyComma)) break;
    }
    if (Check(kSyRParen)) NextSymbol();
  }
  const std::string table_name = FullName(idx->Schema(), idx->TblName);
  for (;;) {
    const int line = SyLine, col = SyCol;
    const int begin = SyBegPos;
    if (IsWord("INCLUDE")) {
      NextSymbol();
      ReadParenText();
      leave_out(OneLineText(begin), line, col);
    } else if (IsWord("NULLS")) {
      NextSymbol();
      SkipSymbol(kNot);
      SkipSymbol(kDistinct);
      leave_out(OneLineText(begin), line, col);
    } else if (IsWord("WITH")) {
      NextSymbol();
      ReadParenText();
      WarnNotHeld("storage options " + OneLineText(begin), pg_text::kOfIndex, FullName(idx->Schema(), name),
                  line, col);
    } else if (IsWord("TABLESPACE")) {
      NextSymbol();
      if (AtName()) NextSymbol();
      WarnNotHeld(OneLineText(begin), pg_text::kOfIndex, FullName(idx->Schema(), name), line, col);
    } else if (Sy == kWhere) {
      NextSymbol();
      ReadBalancedText({});
      leave_out("the condition " + OneLineText(begin), line, col);
    } else {
      break;
    }
  }
  if (name.empty()) {
    // The name the server gives an index that is not named.
    std::string columns;
    for (const std::string& c : column_names) columns += (columns.empty() ? "" : "_") + c;
    name = MakeObjectName(idx->TblName, columns, "idx");
  }
  if (!left_out.empty()) {
    WarnNotHeld(left_out, pg_text::kOfIndex, FullName(idx->Schema(), name), left_line, left_col,
                pg_text::kIndexLeftOut);
    return;
  }
  idx->SetObjName(name);
  stObjName = name;
  if (LogsObjectLines()) DoLogNextLine(std::string(pg_text::kLogIndex) + idx->Def());
  AddObj(std::move(idx));
}

void TPGSQLParser::ParseAlterIndex() {
  NextSymbol();  // INDEX
  SkipIfExists();
  const TPGName n = ReadObjectName();
  stDbObj = dboIndex;
  stObjName = n.Name;
  const int line = SyLine, col = SyCol;
  const int begin = SyBegPos;
  if (!AtName()) {
    ErrMsg(pg_text::kUnknownAlter);
    return;
  }
  if (IsWord("RENAME")) {
    const TScannerState at_rename = SaveScanner();
    NextSymbol();
    if (SkipSymbol(kTo)) return RenameIndex(n, ReadNamePart(), line, col);
    RestoreScanner(at_rename);
  }
  // Partitions, tablespaces, storage options, statistics: the model keeps
  // none of them for an index.
  SkipToTerminator();
  WarnNotHeld(OneLineText(begin), pg_text::kOfIndex, FullName(TableSchema(n), n.Name), line, col);
}

void TPGSQLParser::RenameIndex(const TPGName& aName, const std::string& aNewName, int aLine, int aCol) {
  if (Objs == nullptr || aNewName.empty()) return;
  // The index of a primary or unique key is renamed with its key, which the
  // model holds instead: the key takes the name.
  TDbObj* obj = FindIndex(aName);
  if (obj == nullptr)
    for (const std::string& schema : LookupSchemas(aName)) {
      obj = constraint_by_own_name_.Find(Objs->Ctr, LookupKey(schema, aName.Name));
      if (obj == nullptr) obj = constraint_by_sys_name_.Find(Objs->Ctr, LookupKey(schema, aName.Name));
      if (obj != nullptr) break;
    }
  if (obj == nullptr) return;
  // An index shares its schema's names with tables, other indexes and keys.
  if (!NameTaken(obj->Schema(), aNewName) && RenameKeyOrIndex(*obj, aNewName)) return;
  WarnAt("ALTER INDEX " + aName.Name + " RENAME TO " + aNewName +
             ": another object has that name; the old name is kept",
         aLine, aCol);
}

bool TPGSQLParser::RenameKeyOrIndex(TDbObj& aObj, const std::string& aNewName) {
  return RenameFiled(aObj, aNewName, [](TDbObj& aRenamed) {
    if (auto* key = dynamic_cast<TCtrData*>(&aRenamed)) key->CheckSysName();
  });
}

// ---- Views

void TPGSQLParser::ParseView(TViwData* aView, bool aReplace) {
  using namespace pg_sy;
  std::unique_ptr<TViwData> made;
  TViwData* view = aView;
  bool columns_named = false;
  if (view == nullptr) {
    NextSymbol();  // VIEW
    const TPGName n = ReadObjectName();
    made = std::make_unique<TViwData>(Objs);
    view = made.get();
    ApplyObjectName(*view, n);
    stDbObj = dboView;
    stDbOper = odbCreate;
    stObjName = n.Name;
    if (SkipSymbol(kSyLParen)) {
      columns_named = true;
      while (AtName()) {
        auto fld = std::make_unique<TFldData>(Objs);
        fld->SetObjName(NameText());
        view->AddFld(std::move(fld));
        NextSymbol();
        if (!SkipSymbol(kSyComma)) break;
      }
      if (Check(kSyRParen)) NextSymbol();
    }
    if (IsWord("WITH")) {
      const int line = SyLine, col = SyCol, begin = SyBegPos;
      NextSymbol();
      ReadParenText();
      WarnNotHeld(OneLineText(begin), pg_text::kOfView, FullName(view->Schema(), view->ObjName()), line, col);
    }
    if (Check(kAs)) NextSymbol();
  }
  // The query as written; a CHECK OPTION after it is no part of the query,
  // while "with time zone" of a cast is.
  const int body_line = SyLine;
  const int body_begin = SyBegPos;
  ReadBalancedText({}, {"WITH"});
  while (IsWord("WITH")) {
    const TScannerState at_with = SaveScanner();
    NextSymbol();
    const bool check_option = IsWord("CHECK") || IsWord("CASCADED") || IsWord("LOCAL");
    RestoreScanner(at_with);
    SyQuoted = false;
    if (check_option) break;
    NextSymbol();
    ReadBalancedText({}, {"WITH"});
  }
  view->Body = GetTextFrom(body_begin);
  if (IsWord("WITH")) {
    const int line = SyLine, col = SyCol, begin = SyBegPos;
    SkipToTerminator();
    WarnNotHeld(OneLineText(begin), pg_text::kOfView, FullName(view->Schema(), view->ObjName()), line, col);
  }
  if (made == nullptr) return;
  if (aReplace && Objs != nullptr)
    if (auto* old = dynamic_cast<TViwData*>(Objs->Viw.Find(view->ObjKeyDef())))
      return ReplaceView(*old, *made, columns_named, body_line);
  if (Objs != nullptr) {
    pending_bodies_.push_back({dboView, view->ObjKeyDef(), body_line});
    waiting_views_.insert(view->ObjKeyDef());
  }
  AddObj(std::move(made));
}

void TPGSQLParser::ReplaceView(TViwData& aOld, TViwData& aNew, bool aColumnsNamed, int aBodyLine) {
  const std::string key = aOld.ObjKeyDef();
  Objs->RemoveUses(&aOld);
  aOld.Body = std::move(aNew.Body);
  const bool derived_before = derived_view_fields_.contains(key);
  if (aColumnsNamed) {
    // A column of the same name stays the same object: what uses it keeps
    // its link.
    std::vector<std::unique_ptr<TFldData>> before = std::move(aOld.Flds);
    aOld.Flds.clear();
    for (std::unique_ptr<TFldData>& named : aNew.Flds) {
      const auto same =
          std::ranges::find_if(before, [&](const auto& f) { return f && f->ObjName() == named->ObjName(); });
      if (same != before.end()) {
        Objs->RemoveUses(same->get());
        aOld.Flds.push_back(std::move(*same));
      } else {
        aOld.AddFld(std::move(named));
      }
    }
    derived_view_fields_.erase(key);
  } else if (!derived_before) {
    // The columns were named before; now the select list names them.
    aOld.Flds.clear();
  }
  // A view read already (a CASCADE read it) reads its new query later;
  // one still waiting reads the new query in its turn.
  if (waiting_views_.insert(key).second) pending_bodies_.push_back({dboView, key, aBodyLine});
}

void TPGSQLParser::ParseAlterView() {
  NextSymbol();  // VIEW
  SkipIfExists();
  const TPGName n = ReadObjectName();
  TDbObj* view = Objs != nullptr ? Resolve(Objs->Viw, n) : nullptr;
  stDbObj = dboView;
  stObjName = n.Name;
  if (IsWord("OWNER")) return ReadOwnerTo(view);
  const int line = SyLine, col = SyCol, begin = SyBegPos;
  if (!AtName()) {
    ErrMsg(pg_text::kUnknownAlter);
    return;
  }
  if (IsWord("RENAME") && view != nullptr) {
    const TScannerState at_rename = SaveScanner();
    NextSymbol();
    if (TRenameClause rename; ReadRenameClause(rename)) {
      if (rename.New.empty()) return;
      if (rename.Old.empty())
        RenameView(static_cast<TViwData&>(*view), rename.New, line, col);
      else
        RenameViewColumn(static_cast<TViwData&>(*view), rename.Old, rename.New, line, col);
      return;
    }
    RestoreScanner(at_rename);
  }
  if (SetSchemaFollows() && view != nullptr) {
    NextSymbol();
    NextSymbol();
    auto& moved = static_cast<TViwData&>(*view);
    MoveRelationToSchema(moved, moved.Flds, ReadNamePart(), "ALTER VIEW ", line, col);
    return;
  }
  // Column defaults, options and column names of views: not in the model.
  const bool rename = IsWord("RENAME");
  SkipToTerminator();
  WarnNotHeld(OneLineText(begin), pg_text::kOfView, FullName(TableSchema(n), n.Name), line, col,
              rename ? pg_text::kOldNameKept : std::string_view());
}

bool TPGSQLParser::RelationNameTaken(const std::string& aSchema, const std::string& aName) {
  TPGName name;
  name.Schema = aSchema;
  name.Name = aName;
  return NameTaken(aSchema, aName) || Resolve(Objs->Viw, name) != nullptr ||
         Resolve(Objs->Gnr, name) != nullptr;
}

bool TPGSQLParser::SetSchemaFollows() {
  if (!IsWord("SET")) return false;
  const TScannerState at = SaveScanner();
  NextSymbol();
  const bool schema = IsWord("SCHEMA");
  RestoreScanner(at);
  return schema;
}

bool TPGSQLParser::ReadRenameClause(TRenameClause& aClause) {
  if (SkipSymbol(kTo)) {
    aClause.New = ReadNamePart();
    return true;
  }
  const TScannerState at = SaveScanner();
  SkipSymbol(kColumn);
  if (!AtName()) {
    RestoreScanner(at);
    return false;
  }
  aClause.Old = ReadNamePart();
  if (Check(kTo)) NextSymbol();
  aClause.New = ReadNamePart();
  return true;
}

void TPGSQLParser::RenameViewColumn(TViwData& aView, const std::string& aOld, const std::string& aNew,
                                    int aLine, int aCol) {
  ReadWaitingViews();  // the view's columns are those its query gives
  const auto named = [&](const std::string& aName) {
    return std::ranges::find_if(aView.Flds, [&](const auto& f) { return f->ObjName() == aName; });
  };
  const auto column = named(aOld);
  const std::string statement =
      "ALTER VIEW " + FullName(aView.Schema(), aView.ObjName()) + " RENAME COLUMN " + aOld + " TO " + aNew;
  if (column == aView.Flds.end()) {
    // A column a * gives the model does not list; one the view lacks the
    // server refuses.
    if (aView.Body.str().find('*') != std::string::npos)
      WarnAt(statement + ": a column the query's * gives; the old name is kept", aLine, aCol);
    return;
  }
  if (named(aNew) != aView.Flds.end()) {
    WarnAt(statement + ": another column has that name; the old name is kept", aLine, aCol);
    return;
  }
  RenameInViews(aView, aView.Flds, {aView.ObjName(), aOld, aNew}, aLine, aCol);
  // The view's columns are named by the statement now: the query's item is
  // written AS the new name.
  derived_view_fields_.erase(aView.ObjKeyDef());
  (*column)->SetObjName(aNew);
}

void TPGSQLParser::RenameView(TViwData& aView, const std::string& aNewName, int aLine, int aCol) {
  const std::string schema = aView.Schema(), old_name = aView.ObjName();
  if (RelationNameTaken(schema, aNewName)) {
    WarnAt("ALTER VIEW " + FullName(schema, old_name) + " RENAME TO " + aNewName +
               ": another object has that name; the old name is kept",
           aLine, aCol);
    return;
  }
  RenameInViews(aView, aView.Flds, {old_name, {}, aNewName}, aLine, aCol);
  const std::string key = LookupKey(schema, old_name);
  const std::vector<TDbObj*> parts = table_parts_.Of(*Objs, key);  // its triggers
  const std::vector<TDbObj*> rules = parts_rules_.Find(Objs->Rul, key);
  // The columns a query named are kept under the view's key.
  const bool derived = derived_view_fields_.erase(aView.ObjKeyDef()) > 0;
  if (!RenameFiled(aView, aNewName)) return;
  TPGName renamed;
  renamed.Schema = schema;
  renamed.Name = aNewName;
  auto* view = dynamic_cast<TViwData*>(Resolve(Objs->Viw, renamed));
  if (view == nullptr) {
    // The reader turned the new name away (a name mask).
    std::vector<TDbObj*> gone = parts;
    gone.insert(gone.end(), rules.begin(), rules.end());
    RemoveObjects(gone);
    return;
  }
  if (derived) derived_view_fields_.insert(view->ObjKeyDef());
  for (const auto& f : view->Flds) f->OwnName = aNewName;
  for (TDbObj* part : parts) Refile(*part, [&](TDbObj& aPart) { SetTableOfPart(aPart, aNewName); });
  for (TDbObj* rule : rules)
    Refile(*rule, [&](TDbObj& aRule) { static_cast<TRulData&>(aRule).TblName = aNewName; });
}

// ---- Sequences

void TPGSQLParser::ParseCreateSequence(bool aTemporary) {
  NextSymbol();  // SEQUENCE
  SkipIfNotExists();
  const TPGName n = ReadObjectName();
  auto seq = std::make_unique<TGnrData>(Objs);
  ApplyObjectName(*seq, n);
  seq->Temporary = aTemporary;
  stDbObj = dboGenerator;
  stDbOper = odbCreate;
  stObjName = n.Name;
  TSeqGiven given;
  ReadSequenceOptions(*seq, given, false);
  FillSequenceDefaults(*seq, given, given.TypeWord.empty() ? "bigint" : given.TypeWord);
  if (!given.TypeWord.empty()) {
    // Said once all input is read: a serial column's sequence is no object
    // of its own, and loses nothing.
    TPendingWarning w;
    w.SequenceKey = seq->ObjKeyDef();
    w.Text = std::string(pg_text::kNotHeldClause) + "AS " + given.TypeWord +
             std::string(pg_text::kOfSequence) + FullName(seq->Schema(), seq->ObjName()) +
             std::string(pg_text::kSequenceBounds);
    w.FileName = ScriptFileName();
    w.Line = given.TypeLine;
    w.Col = given.TypeCol;
    pending_warnings_.push_back(std::move(w));
  }
  AddObj(std::move(seq));
}

void TPGSQLParser::ReadSequenceOptions(TGnrData& aSeq, TSeqGiven& aGiven, bool aIdentity) {
  using namespace pg_sy;
  // A number with its sign, as text: sequences count in 64 bits.
  auto number = [this]() -> std::string {
    std::string sign;
    if (Sy == kSyMinus || Sy == kSyPlus) {
      if (Sy == kSyMinus) sign = "-";
      NextSymbol();
    }
    if (!Check(kSyInteger)) return {};
    std::string digits = sign + StrVal;
    NextSymbol();
    return digits;
  };
  for (;;) {
    if (Sy == kAs) {
      aGiven.TypeLine = SyLine;
      aGiven.TypeCol = SyCol;
      NextSymbol();
      aGiven.TypeWord = ReadObjectName().Name;
    } else if (SkipWord("INCREMENT")) {
      SkipWord("BY");
      aSeq.IncrementBy = number();
      aGiven.Increment = true;
    } else if (SkipWord("MINVALUE")) {
      aSeq.MinValue = number();
      aGiven.Min = true;
      aSeq.NoMinValue = false;
    } else if (SkipWord("MAXVALUE")) {
      aSeq.SetMaxValue(number());
      aGiven.Max = true;
      aSeq.NoMaxValue = false;
    } else if (SkipWord("NO")) {
      if (SkipWord("MINVALUE")) {
        aSeq.NoMinValue = true;
      } else if (SkipWord("MAXVALUE")) {
        aSeq.NoMaxValue = true;
      } else if (SkipWord("CYCLE")) {
        aSeq.Cycle = false;
      } else {
        MustBe(pg_text::kMustBeSequenceNo);
        return;
      }
    } else if (SkipWord("START")) {
      SkipWord("WITH");
      aSeq.StartWith = number();
      aGiven.Start = true;
    } else if (SkipWord("RESTART")) {
      // The value it counts from next: data, not schema.
      SkipWord("WITH");
      if (Sy == kSyMinus || Sy == kSyPlus || Sy == kSyInteger) number();
    } else if (SkipWord("CACHE")) {
      aSeq.SetCache(number());
      aGiven.Cache = true;
    } else if (SkipWord("CYCLE")) {
      aSeq.Cycle = true;
    } else if (SkipWord("OWNED")) {
      if (!SkipWord("BY")) MustBe("BY");
      // A filed sequence changes the key the drop's lookup holds it under.
      parts_sequences_.Clear();
      if (SkipWord("NONE")) {
        aSeq.OwnedBy.clear();
        continue;
      }
      const TPGName col = ReadObjectName(true);
      std::string owned = QuoteIdent(col.Name) + "." + QuoteIdent(col.Column);
      if (col.Qualified()) owned = QuoteIdent(col.Schema) + "." + owned;
      aSeq.OwnedBy = owned;
    } else if (aIdentity && IsWord("SEQUENCE")) {
      NextSymbol();
      if (!SkipWord("NAME")) MustBe("NAME");
      ApplyObjectName(aSeq, ReadObjectName());
    } else if (IsWord("LOGGED")) {
      NextSymbol();
    } else if (IsWord("UNLOGGED")) {
      WarnNotHeld("UNLOGGED", pg_text::kOfSequence, FullName(aSeq.Schema(), aSeq.ObjName()), SyLine, SyCol);
      NextSymbol();
    } else {
      return;
    }
  }
}

void TPGSQLParser::FillSequenceDefaults(TGnrData& aSeq, const TSeqGiven& aGiven,
                                        std::string_view aTypeWord) const {
  // What the server stores for the options a statement leaves out, so that a
  // script and the catalogue give the same sequence.
  const TIntegerBounds bounds = BoundsOf(aTypeWord);
  if (!aGiven.Increment || aSeq.IncrementBy.empty()) aSeq.IncrementBy = "1";
  const bool descending = aSeq.IncrementBy.starts_with('-');
  const std::string min = aGiven.Min ? aSeq.MinValue : std::string(descending ? bounds.Min : "1");
  const std::string max = aGiven.Max ? aSeq.MaxValue() : std::string(descending ? "-1" : bounds.Max);
  if (!aGiven.Start || aSeq.StartWith.empty()) aSeq.StartWith = descending ? max : min;
  if (!aGiven.Cache) aSeq.SetCache("1");
  // As the catalogue reader keeps them: no minimum of 1, no maximum of 2^63-1.
  aSeq.MinValue = min == "1" ? std::string() : min;
  aSeq.SetMaxValue(max == kBigintMax ? std::string_view() : std::string_view(max));
}

void TPGSQLParser::ParseAlterSequence() {
  NextSymbol();  // SEQUENCE
  SkipIfExists();
  const TPGName n = ReadObjectName();
  auto* seq = Objs != nullptr ? dynamic_cast<TGnrData*>(Resolve(Objs->Gnr, n)) : nullptr;
  stDbObj = dboGenerator;
  stObjName = n.Name;
  if (IsWord("OWNER")) return ReadOwnerTo(seq);
  if (IsWord("RENAME")) {
    const int line = SyLine, col = SyCol;
    const TScannerState at_rename = SaveScanner();
    NextSymbol();
    if (SkipSymbol(kTo)) {
      const std::string new_name = ReadNamePart();
      // A serial column's sequence is part of its column, whose name the
      // comparison does not read; one the model lacks is no one's.
      if (seq != nullptr) RenameSequence(*seq, new_name, line, col);
      return;
    }
    RestoreScanner(at_rename);
  }
  if (SetSchemaFollows() && seq != nullptr) {
    const int line = SyLine, col = SyCol;
    NextSymbol();
    NextSymbol();
    MoveSequenceToSchema(*seq, ReadNamePart(), line, col);
    return;
  }
  if (IsWord("RENAME") || IsWord("SET")) {
    const int line = SyLine, col = SyCol, begin = SyBegPos;
    const bool rename = IsWord("RENAME");
    SkipToTerminator();
    WarnNotHeld(OneLineText(begin), pg_text::kOfSequence, FullName(TableSchema(n), n.Name), line, col,
                rename ? pg_text::kOldNameKept : std::string_view());
    return;
  }
  TGnrData scratch(Objs);
  TSeqGiven given;
  ReadSequenceOptions(seq != nullptr ? *seq : scratch, given, false);
}

void TPGSQLParser::MoveSequenceToSchema(TGnrData& aSequence, const std::string& aSchema, int aLine, int aCol) {
  const std::string old_schema = aSequence.Schema(), name = aSequence.ObjName();
  if (Objs == nullptr || aSchema.empty() || aSchema == old_schema) return;
  const std::string statement = "ALTER SEQUENCE " + FullName(old_schema, name) + " SET SCHEMA " + aSchema;
  if (!aSequence.OwnedBy.empty()) {
    WarnAt(statement + ": an owned sequence moves only with its table; the old schema is kept", aLine, aCol);
    return;
  }
  if (RelationNameTaken(aSchema, name)) {
    WarnAt(statement + ": " + FullName(aSchema, name) + " exists; the old schema is kept", aLine, aCol);
    return;
  }
  MoveSequenceInTexts(aSequence, aSchema);
  Refile(aSequence, [&](TDbObj& aSeq) { aSeq.SetSchema(aSchema); });
}

void TPGSQLParser::RenameSequence(TGnrData& aSequence, const std::string& aNewName, int aLine, int aCol) {
  if (Objs == nullptr || aNewName.empty() || aNewName == aSequence.ObjName()) return;
  if (RelationNameTaken(aSequence.Schema(), aNewName)) {
    WarnAt("ALTER SEQUENCE " + FullName(aSequence.Schema(), aSequence.ObjName()) + " RENAME TO " + aNewName +
               ": another object has that name; the old name is kept",
           aLine, aCol);
    return;
  }
  // The texts are read while the old name still finds the sequence, as the
  // path finds it now.
  const auto names_it = [&](const std::vector<std::string>& aWritten) {
    return aWritten.size() <= 2 && Resolve(Objs->Gnr, TPGName::Written(aWritten)) == &aSequence;
  };
  const auto rename_in = [&](TCompactString& aDefault) {
    if (aDefault.empty()) return;
    if (std::optional<std::string> renamed = PGRenameSequenceInText(aDefault, names_it, aNewName))
      aDefault = *renamed;
  };
  for (TDbObj* obj : Objs->Tbl)
    for (const auto& f : static_cast<TTblData*>(obj)->Flds) rename_in(f->FDefValue);
  for (TDbObj* obj : Objs->Dmn) rename_in(static_cast<TDmnData*>(obj)->fData->FDefValue);
  RenameFiled(aSequence, aNewName);
}

// ---- Domains

void TPGSQLParser::ParseDomain(bool aAlter) {
  using namespace pg_sy;
  NextSymbol();  // DOMAIN
  if (!aAlter) SkipIfNotExists();
  const TPGName n = ReadObjectName();
  auto* found = Objs != nullptr ? dynamic_cast<TDmnData*>(Resolve(Objs->Dmn, n)) : nullptr;
  stDbObj = dboDomain;
  stObjName = JoinSchemaName(n.Qualified() ? n.Schema : CreationSchema(), n.Name);
  stDbOper = found != nullptr ? odbAlter : odbCreate;
  if (!aAlter) {
    std::unique_ptr<TDmnData> made;
    TDmnData* domain = found;
    if (domain == nullptr) {
      made = std::make_unique<TDmnData>(Objs);
      domain = made.get();
      ApplyObjectName(*domain, n);
    }
    SkipSymbol(kAs);
    ReadDomainDefinition(*domain);
    if (made != nullptr) AddObj(std::move(made));
    return;
  }
  TDmnData scratch(Objs);
  TDmnData& domain = found != nullptr ? *found : scratch;
  TFldData& fld = *domain.fData;
  const int line = SyLine, col = SyCol, begin = SyBegPos;
  if (IsWord("OWNER")) {
    ReadOwnerTo(&domain);
  } else if (SkipWord("SET")) {
    if (Sy == kDefault) {
      fld.FDefValue = ReadDefaultValue();
    } else if (SkipSymbol(kNot)) {
      if (Check(kNull)) NextSymbol();
      fld.Nullable = false;
    } else {
      SkipToTerminator();
      WarnNotHeld(OneLineText(begin), pg_text::kOfDomain, stObjName, line, col);
    }
  } else if (SkipWord("DROP")) {
    if (SkipSymbol(kDefault)) {
      fld.FDefValue.clear();
    } else if (SkipSymbol(kNot)) {
      if (Check(kNull)) NextSymbol();
      fld.Nullable = true;
    } else if (SkipSymbol(kConstraint)) {
      SkipIfExists();
      const std::string name = ReadNamePart();
      if (name == fld.CtrName()) {
        fld.SetCheckDef({});
        fld.SetCtrName({});
      }
      if (!SkipWord("CASCADE")) SkipWord("RESTRICT");
    } else {
      ErrMsg(pg_text::kUnknownAlter);
    }
  } else if (SkipWord("ADD")) {
    std::string name;
    if (SkipSymbol(kConstraint)) name = ReadNamePart();
    if (Check(kCheck)) {
      NextSymbol();
      const std::string body = ReadParenText();
      if (fld.CheckDef().empty()) {
        fld.SetCheckDef(body);
        // Unnamed, it gets the name the server gives it.
        fld.SetCtrName(name.empty() ? MakeObjectName(domain.ObjName(), {}, "check") : name);
      } else {
        WarnNotHeld("a second CHECK", pg_text::kOfDomain, stObjName, line, col);
      }
      const int not_line = SyLine, not_col = SyCol;
      if (SkipSymbol(kNot)) {
        // Created from the model, the check would test the values it skipped.
        if (SkipWord("VALID"))
          WarnNotHeld("NOT VALID", pg_text::kOfDomain, stObjName, not_line, not_col);
        else
          MustBe("VALID");
      }
    }
  } else if (SkipWord("VALIDATE")) {
    SkipToTerminator();  // a check tested later is a check all the same
  } else if (AtName()) {
    const bool rename = IsWord("RENAME");
    if (rename) {
      const TScannerState at_rename = SaveScanner();
      NextSymbol();
      if (SkipSymbol(kTo)) {
        const std::string new_name = ReadNamePart();
        // A type the statement names the server refuses: it is no domain.
        if (found != nullptr && !found->PGOptions.PGType) RenameDomain(*found, new_name, "ALTER DOMAIN ", line, col);
        return;
      }
      RestoreScanner(at_rename);
    }
    SkipToTerminator();
    WarnNotHeld(OneLineText(begin), pg_text::kOfDomain, stObjName, line, col,
                rename ? pg_text::kOldNameKept : std::string_view());
  } else {
    ErrMsg(pg_text::kUnknownAlter);
  }
}

void TPGSQLParser::RenameDomain(TDmnData& aDomain, const std::string& aNewName, std::string_view aStatement,
                                int aLine, int aCol) {
  const std::string schema = aDomain.Schema(), old_name = aDomain.ObjName();
  if (Objs == nullptr || aNewName.empty() || aNewName == old_name) return;
  // A domain shares its schema's type names with the other types and with
  // the row types of tables and views.
  TPGName taken;
  taken.Schema = schema;
  taken.Name = aNewName;
  if (Resolve(Objs->Dmn, taken) != nullptr || Resolve(Objs->Tbl, taken) != nullptr ||
      Resolve(Objs->Viw, taken) != nullptr) {
    WarnAt(std::string(aStatement) + FullName(schema, old_name) + " RENAME TO " + aNewName +
               ": another object has that name; the old name is kept",
           aLine, aCol);
    return;
  }
  // The casts are read while the old name still finds the domain, as the
  // path finds it now.
  const auto names_it = [&](const std::vector<std::string>& aWritten) {
    return aWritten.back() == old_name && Resolve(Objs->Dmn, TPGName::Written(aWritten)) == &aDomain;
  };
  RenameInTreeTexts(
      old_name, [&](std::string_view aText) { return PGRenameTypeInText(aText, names_it, aNewName); }, true);
  // What is typed by the domain names it by its key.
  const std::string old_key = aDomain.ObjKeyDef(), new_key = JoinSchemaName(schema, aNewName);
  const auto typed = [&](const TFldData& aFld) {
    return aFld.FieldType == TDBFieldType::iftDomain && aFld.DomainName.str() == old_key;
  };
  const auto retype = [&](TFldData& aFld) {
    if (typed(aFld)) aFld.DomainName = new_key;
  };
  for (TDbObj* obj : Objs->Tbl)
    for (const auto& f : static_cast<TTblData*>(obj)->Flds) retype(*f);
  for (TDbObj* obj : Objs->Viw)
    for (const auto& f : static_cast<TViwData*>(obj)->Flds) retype(*f);
  for (TDbObj* obj : Objs->Dmn) {
    auto* domain = static_cast<TDmnData*>(obj);
    retype(*domain->fData);
    for (const auto& f : domain->PGOptions.Flds) retype(*f);
  }
  // A function is keyed by its parameters' types: filed again.
  std::vector<TPrcData*> functions;
  for (TDbObj* obj : Objs->Prc) {
    auto* fn = static_cast<TPrcData*>(obj);
    if (std::ranges::any_of(fn->Params, [&](const auto& p) { return typed(*p); }) ||
        std::ranges::any_of(fn->Returns, [&](const auto& r) { return typed(*r); }))
      functions.push_back(fn);
  }
  for (TPrcData* fn : functions) {
    const std::string key_before = fn->ObjKeyDef();
    std::string key_after;
    Refile(*fn, [&](TDbObj& aFn) {
      auto& changed = static_cast<TPrcData&>(aFn);
      for (const auto& p : changed.Params) retype(*p);
      for (const auto& r : changed.Returns) retype(*r);
      key_after = changed.ObjKeyDef();
    });
    for (TPendingBody& b : pending_bodies_)
      if (b.Kind == dboProcedure && b.Key == key_before) b.Key = key_after;
  }
  RenameFiled(aDomain, aNewName);
}

std::vector<std::string> TPGSQLParser::RenameInTreeTexts(
    std::string_view aName, const std::function<std::optional<std::string>(std::string_view)>& aRename,
    bool aApply) {
  std::vector<std::string> changed;
  const auto note = [&changed](std::string aObject) {
    if (std::ranges::find(changed, aObject) == changed.end()) changed.push_back(std::move(aObject));
  };
  // Only a text with the name's letters, in any case (an unquoted name is
  // folded), can name it; a quote inside a name is written doubled.
  const bool any_text = aName.find('"') != std::string_view::npos;
  const auto renamed = [&](std::string_view aText) -> std::optional<std::string> {
    if (aText.empty()) return std::nullopt;
    if (!any_text && std::ranges::search(aText, aName, [](char a, char b) {
                       return AsciiLower(a) == AsciiLower(b);
                     }).empty())
      return std::nullopt;
    return aRename(aText);
  };
  const auto rename = [&](std::string_view aText, const std::function<void(std::string)>& aStore,
                          const std::string& aObject) {
    std::optional<std::string> text = renamed(aText);
    if (!text) return;
    note(aObject);
    if (aApply) aStore(std::move(*text));
  };
  for (TDbObj* obj : Objs->Tbl) {
    const std::string table = FullName(obj->Schema(), obj->ObjName());
    for (const auto& f : static_cast<TTblData*>(obj)->Flds) {
      TFldData& fld = *f;
      rename(fld.FDefValue, [&](std::string aText) { fld.FDefValue = std::move(aText); }, table);
      rename(fld.GeneratedAs(), [&](std::string aText) { fld.SetGeneratedAs(aText); }, table);
    }
  }
  // An unnamed check is keyed by its text: filed again once the walk is done.
  std::vector<std::pair<TCtrData*, std::string>> checks;
  for (TDbObj* obj : Objs->Ctr) {
    auto* ctr = static_cast<TCtrData*>(obj);
    if (ctr->ctType() != TConstraintType::ctCheck) continue;
    rename(ctr->Body, [&](std::string aText) { checks.emplace_back(ctr, std::move(aText)); },
           FullName(ctr->Schema(), ctr->TblName()));
  }
  for (auto& [ctr, text] : checks)
    Refile(*ctr, [&](TDbObj& aCheck) { aCheck.Body = std::move(text); });
  for (TDbObj* obj : Objs->Dmn) {
    TFldData& fld = *static_cast<TDmnData*>(obj)->fData;
    const std::string domain = FullName(obj->Schema(), obj->ObjName());
    rename(fld.FDefValue, [&](std::string aText) { fld.FDefValue = std::move(aText); }, domain);
    rename(fld.CheckDef(), [&](std::string aText) { fld.SetCheckDef(aText); }, domain);
  }
  for (TDbObj* obj : Objs->Viw)
    rename(obj->Body, [&](std::string aText) { obj->Body = std::move(aText); },
           FullName(obj->Schema(), obj->ObjName()));
  for (TDbObj* obj : Objs->Rul) {
    auto* rule = static_cast<TRulData*>(obj);
    const std::string name = FullName(rule->Schema(), rule->ObjName());
    rename(rule->Cond, [&](std::string aText) { rule->Cond = std::move(aText); }, name);
    rename(rule->RuleExpr, [&](std::string aText) { rule->RuleExpr = std::move(aText); }, name);
  }
  for (TDbObj* obj : Objs->Trg) {
    auto* trigger = static_cast<TTrgData*>(obj);
    rename(trigger->WhenExpr, [&](std::string aText) { trigger->WhenExpr = std::move(aText); },
           FullName(trigger->Schema(), trigger->ObjName()));
  }
  return changed;
}

// ---- Schemas

void TPGSQLParser::ParseSchema(bool aAlter) {
  using namespace pg_sy;
  NextSymbol();  // SCHEMA
  if (!aAlter) SkipIfNotExists();
  std::string name, owner;
  if (!aAlter && SkipSymbol(kAuthorization)) {
    owner = ReadNamePart();
    name = owner;  // CREATE SCHEMA AUTHORIZATION role names the schema after the role
  } else {
    name = ReadNamePart();
    if (!aAlter && SkipSymbol(kAuthorization)) owner = ReadNamePart();
  }
  stDbObj = dboSchema;
  stDbOper = aAlter ? odbAlter : odbCreate;
  stObjName = name;
  TDbObj* schema = Objs != nullptr ? Objs->GetSchema(name) : nullptr;
  std::unique_ptr<TSchData> made;
  if (schema == nullptr) {
    made = std::make_unique<TSchData>(Objs);
    made->SetObjName(name);
    schema = made.get();
  }
  if (!owner.empty()) schema->SetOwnUser(owner);
  if (aAlter) {
    const int line = SyLine, col = SyCol, begin = SyBegPos;
    if (IsWord("OWNER")) {
      ReadOwnerTo(schema);
    } else if (AtName()) {
      const bool rename = IsWord("RENAME");
      SkipToTerminator();
      WarnNotHeld(OneLineText(begin), pg_text::kOfSchema, name, line, col,
                  rename ? pg_text::kOldNameKept : std::string_view());
    } else {
      ErrMsg(pg_text::kUnknownAlter);
    }
  } else if (Sy != kSyTerm && Sy != kSyEOF) {
    // Objects created inside CREATE SCHEMA: not read.
    const int line = SyLine, col = SyCol, begin = SyBegPos;
    SkipToTerminator();
    WarnNotHeld(OneLineText(begin), pg_text::kOfSchema, name, line, col);
  }
  if (made != nullptr) AddObj(std::move(made));
}

// ---- DROP

std::string TPGSQLParser::TablePartKey(const TDbObj& aPart) {
  if (const auto* rule = dynamic_cast<const TRulData*>(&aPart))
    return LookupKey(rule->SchName, rule->TblName);
  const std::optional<std::string_view> table = TableOfPart(aPart);
  return table ? LookupKey(aPart.Schema(), *table) : std::string();
}

std::string TPGSQLParser::ForeignKeyTargetKey(const TDbObj& aForeignKey) {
  const auto& ctr = static_cast<const TCtrData&>(aForeignKey);
  if (ctr.ctType() != TConstraintType::ctFKey) return {};
  // The referenced table lives in the referenced schema, else in the key's own.
  return LookupKey(ctr.RefSchema().empty() ? ctr.Schema() : ctr.RefSchema(), ctr.RefTblName());
}

std::string TPGSQLParser::SequenceOwnerKey(const TDbObj& aSequence) {
  // OWNED BY [schema.]table.column
  const std::vector<std::string> owner =
      SplitNames(static_cast<const TGnrData&>(aSequence).OwnedBy, '.', false);
  if (owner.size() < 2) return {};
  return LookupKey(owner.size() == 3 ? owner[0] : aSequence.Schema(), owner[owner.size() - 2]);
}

void TPGSQLParser::RemoveObject(TDbObj* aObj, bool aCascade) {
  if (Objs == nullptr || aObj == nullptr) return;
  std::vector<TDbObj*> gone;
  const auto add_all = [&gone](const std::vector<TDbObj*>& objs) {
    gone.insert(gone.end(), objs.begin(), objs.end());
  };
  if (aObj->HomeList() == TModelList::mlTbl) {
    // The table's keys, indexes, triggers, rules and the sequences its
    // columns own go with it; with CASCADE the foreign keys of other tables
    // that reference it too.
    const std::string table = LookupKey(aObj->Schema(), aObj->ObjName());
    gone = table_parts_.Of(*Objs, table);
    if (aCascade) add_all(parts_referencing_.Find(Objs->Ctr, table));
    add_all(parts_sequences_.Find(Objs->Gnr, table));
    add_all(parts_rules_.Find(Objs->Rul, table));
  } else if (aObj->HomeList() == TModelList::mlSch && aCascade) {
    // Everything in the schema goes with it.
    Objs->ForEachList([&](TObjList& list) {
      if (&list == &Objs->Sch) return;
      for (TDbObj* obj : list)
        if (obj->Schema() == aObj->ObjName()) gone.push_back(obj);
    });
  }
  if (aCascade) {
    ReadWaitingViews();
    add_all(UsersGoingWith(aObj));
  }
  gone.push_back(aObj);
  RemoveObjects(gone);
}

std::vector<TDbObj*> TPGSQLParser::UsersGoingWith(TDbObj* aObj) {
  // What uses the object, as the server records it: views, triggers, rules,
  // and the types, operators, classes and conversions built on a function
  // go; a column default that uses it goes, the column stays. Routines are
  // not among them: the server does not look into bodies.
  const auto walk = [aObj] {
    std::vector<TDbObj*> users{aObj};
    std::unordered_set<const TDbObj*> held{aObj};
    for (std::size_t i = 0; i < users.size(); ++i) {
      const TModelList home = users[i]->HomeList();
      const bool value_source = home == TModelList::mlPrc || home == TModelList::mlGnr;
      for (const auto& link : users[i]->UseIn()) {
        TDbObj* user = link->Obj;
        if (user == nullptr || held.contains(user)) continue;
        if (auto* fld = dynamic_cast<TFldData*>(user); fld != nullptr) {
          if (value_source && fld->OwnObj != nullptr && fld->OwnObj->HomeList() == TModelList::mlTbl)
            fld->FDefValue.clear();
          continue;
        }
        if (auto* dmn = dynamic_cast<TDmnData*>(user); dmn != nullptr && !dmn->PGOptions.PGType) {
          if (value_source) dmn->fData->FDefValue.clear();  // a type, though, is built on the function
          continue;
        }
        switch (user->HomeList()) {
          case TModelList::mlViw:
          case TModelList::mlTrg:
          case TModelList::mlRul:
          case TModelList::mlOpr:
          case TModelList::mlOpc:
          case TModelList::mlCnv:
          case TModelList::mlDmn:
            held.insert(user);
            users.push_back(user);
            break;
          default: break;
        }
      }
    }
    users.erase(users.begin());
    return users;
  };
  // The links a read makes as it goes (a view's or trigger's uses) are in
  // place; those made by name over the whole model (LinkUsesByNameOnce: a
  // default's sequences and functions, an operator's functions, a class's
  // operators) lead only from a function, a sequence or an operator, so they
  // are made only when the walk starts at or meets one of those: a script
  // that dropped every table with CASCADE made them once a table.
  const auto leads_by_name = [](const TDbObj& aUsed) {
    const TModelList home = aUsed.HomeList();
    return home == TModelList::mlPrc || home == TModelList::mlGnr || home == TModelList::mlOpr;
  };
  const bool linked = leads_by_name(*aObj);
  if (linked) LinkUsesByNameOnce();
  std::vector<TDbObj*> users = walk();
  if (linked || by_name_links_fresh_ ||
      std::ranges::none_of(users, [&](const TDbObj* u) { return leads_by_name(*u); }))
    return users;
  LinkUsesByNameOnce();
  return walk();
}

}  // namespace qln
