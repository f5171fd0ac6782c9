#include "parsers/sql/custom_sql_parser.h"

#include <cstddef>

#include "core/model/db_object.h"
#include "core/model/field.h"
#include "core/model/grant.h"
#include "core/model/objs.h"
#include "core/model/role.h"
#include "core/model/structural_links.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/framework/script_text.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDatabaseType;
using enum TDbObject;
using enum TModelList;

struct TKindList {
  TDbObject Kind;
  TModelList List;
};

// Where LinkDepend looks for a name, in order; the first hit wins.
constexpr TKindList kLookupOrder[] = {
    {dboTable, mlTbl},     {dboView, mlViw},      {dboProcedure, mlPrc},
    {dboTrigger, mlTrg},   {dboGenerator, mlGnr}, {dboIndex, mlIdx},
    {dboException, mlExc}, {dboDomain, mlDmn},    {dboFunction, mlUdf},
};
// Looked up after those even when they found something: a rule or default of
// the name replaces an earlier hit.
constexpr TKindList kOverridingLookups[] = {{dboRule, mlRul}, {dboDefault, mlDef}};

constexpr std::string_view kSystemObjectPrefix = "RDB$";

char16_t AsciiUpper16(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// Whether one of the upper-cased terms begins at index `at` of the text.
bool TermAt(TScriptTextView text, std::size_t at, const std::vector<std::u16string>& terms) {
  for (const std::u16string& term : terms) {
    if (term.empty() || text.size() - at < term.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < term.size() && same; ++k) same = AsciiUpper16(text[at + k]) == term[k];
    if (!same) continue;
    // "/" followed by "*" opens a comment, it ends nothing.
    const std::size_t after = at + term.size();
    if (term.back() == u'/' && after < text.size() && text[after] == u'*') continue;
    return true;
  }
  return false;
}

// For every "(" of the text the index of its ")" (npos when it is never
// closed), parentheses inside quoted text ('...', "..." and [...]) not counted.
std::vector<std::size_t> MatchingParens(std::string_view s) {
  constexpr std::size_t npos = std::string_view::npos;
  std::vector<std::size_t> match(s.size(), npos);
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'' || c == '"' || c == '[') {
      // A doubled quote reads as the end of one quoted part and the start of
      // the next, which comes to the same.
      const std::size_t end = s.find(c == '[' ? ']' : c, i + 1);
      if (end == npos) break;
      i = end;
    } else if (c == '(') {
      open.push_back(i);
    } else if (c == ')' && !open.empty()) {
      match[open.back()] = i;
      open.pop_back();
    }
  }
  return match;
}

}  // namespace

// ---- TSelectScope

TCustomSQLParser::TSelectScope::TSelectScope(TCustomSQLParser& aParser) : parser_(aParser) {
  parser_.select_ctx_.push_back(std::make_unique<TSelectContext>());
  ctx_ = parser_.select_ctx_.back().get();
  ctx_->ErrorsAtPush = parser_.MsgManager().ErrCount();
  parser_.SaveContext(*ctx_);
}

TCustomSQLParser::TSelectScope::~TSelectScope() {
  // Scopes nest, so the context of this one is the innermost.
  if (!parser_.select_ctx_.empty() && parser_.select_ctx_.back().get() == ctx_)
    parser_.select_ctx_.pop_back();
}

// ---- TCustomSQLParser

TCustomSQLParser::TCustomSQLParser(TCustomExtract* aExtractor, std::span<const TResWordSymb> aResWords,
                                   const TCharClasses& aCharClasses)
    : TCustomParser(aExtractor, aResWords, aCharClasses), TempVar(std::make_unique<TFldData>(Objs)) {}

TCustomSQLParser::~TCustomSQLParser() = default;

void TCustomSQLParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  connection_named_ = false;
  TCustomParser::ParseScript(aScript, aObjs);
  if (Objs != nullptr && connection_named_) Objs->ConnectionOptions().Assign(connection_options_);
}

void TCustomSQLParser::Link_Depend() {
  TCustomParser::Link_Depend();
  if (Objs == nullptr) return;
  // Grants are keyed by what they grant, which may have been completed after
  // they were filed.
  Objs->SortGrants();
  LinkStructure(*Objs);
  LinkGrants();
  LinkDatabaseUsers();
}

void TCustomSQLParser::LinkGrants() {
  for (TDbObj* obj : Objs->Gnt) {
    auto* grant = dynamic_cast<TGntData*>(obj);
    if (grant == nullptr) continue;
    AddDepend(grant, FindGrantEnd(grant->GntObjType, grant->GntObjName));
    AddDepend(grant, FindGrantEnd(grant->GntUserType, grant->User));
  }
}

TDbObj* TCustomSQLParser::FindGrantEnd(TDbObject aKind, std::string_view aName) const {
  if (aName.empty()) return nullptr;
  switch (aKind) {
    case dboTable: return Objs->GetTable(aName);
    case dboProcedure: return Objs->GetProcedure(aName);
    case dboTrigger: return Objs->GetTrigger(aName);
    case dboView: return Objs->GetView(aName);
    case dboRole: return Objs->GetRole(aName);
    case dboUser: return Objs->GetUser(aName);
    default: return nullptr;
  }
}

void TCustomSQLParser::LinkDatabaseUsers() {
  for (TDbObj* obj : Objs->Rol) {
    auto* user = dynamic_cast<TRolData*>(obj);
    if (user != nullptr && user->UserType == TUserType::usrUsr && !user->LoginName.empty())
      AddDepend(user, Objs->GetLogin(user->LoginName));
  }
}

// ---- Scanning

void TCustomSQLParser::ScanSymbol() {
  if (IsTerm()) return;
  if (ch == u'|' && PeekCh() == u'|') {
    SyBegPos = ix - 1;
    Sy = kSyConcat;
    SkipChars(2);
    return;
  }
  TCustomParser::ScanSymbol();
}

bool TCustomSQLParser::SkipBlanksAndComments() {
  // No comment opens with a blank: blanks go without asking the dialect's
  // comment rules, which every symbol asks anyway once its blanks are read.
  if (AtBlank()) return TCustomParser::SkipBlanksAndComments();
  return ReadComment();
}

bool TCustomSQLParser::ReadComment() {
  // Asked at every symbol and blank run: answered without the frame reading
  // a comment needs.
  if (ch != u'/' && ch != u'-') return false;
  return ReadSqlComment();
}

bool TCustomSQLParser::ReadSqlComment() {
  if (ch == u'/' && PeekCh() == u'*') {
    ReadBlockComment(Comment);
  } else if (ch == u'-' && PeekCh() == u'-') {
    ReadLineComment(2, Comment);
  } else {
    return false;
  }
  if (DebugLogOptions.Contains(TDebugLogOption::dlComment)) DoLogNextLine("Comment: " + Comment);
  return true;
}

void TCustomSQLParser::SkipUntil(std::initializer_list<TSymbol> aSymbols) {
  auto in_set = [&] {
    for (TSymbol s : aSymbols)
      if (Sy == s) return true;
    return false;
  };
  while (Sy != kSyEOF && !in_set()) NextSymbol();
}

std::string TCustomSQLParser::GetTextFrom(int aBegPos) {
  return Trim(GetText(aBegPos, SyBegPos - aBegPos));
}

std::string TCustomSQLParser::ExtractToTerm(const std::vector<std::string>& aTerms) {
  std::vector<std::u16string> terms;
  terms.reserve(aTerms.size());
  for (const std::string& t : aTerms) terms.push_back(Utf8ToUtf16(AsciiUpper(t)));
  const TScriptTextView text = Text();
  std::u16string out;
  while (!AtEnd()) {
    if (TermAt(text, static_cast<std::size_t>(ix - 2), terms)) break;  // ix - 2: the index of `ch`
    out.push_back(ch);
    NextCh();
  }
  return Utf16ToUtf8(out);
}

std::string TCustomSQLParser::QualifiedName(std::string_view aName, std::string_view aOwner,
                                            bool aUseDefault) const {
  std::string_view owner = aOwner;
  if (owner.empty() && aUseDefault) {
    switch (DatabaseType()) {
      case dbMSSQL:
      case dbSybaseASE: owner = "dbo"; break;
      case dbSybaseASA: owner = "DBA"; break;
      case dbPostgreSQL: owner = "public"; break;
      default: break;
    }
  }
  return JoinSchemaName(owner, aName);
}

// ---- Dependencies

void TCustomSQLParser::AddDepend(TDbObj* aObj, TDbObj* aUsed, std::string_view aField) {
  if (aObj == nullptr || aUsed == nullptr || Objs == nullptr) return;
  Objs->LinkDepend(aObj, aUsed, aField);
  // A view's column takes the type of the table's column, so a changed domain
  // of the table changes what the view gives.
  if (aField.empty() || aObj->HomeList() != mlViw || aUsed->HomeList() != mlTbl) return;
  aUsed->ForEachField([&](TDbObj& column) {
    const auto* fld = dynamic_cast<const TFldData*>(&column);
    if (fld != nullptr && !fld->DomainName.empty()) AddDepend(aObj, Objs->GetDomain(fld->DomainName));
  });
}

void TCustomSQLParser::LinkDepend(TDbObj* aObj, std::string_view aName, TDbObjectKinds aKinds) {
  if (Objs == nullptr || aObj == nullptr || aName.empty()) return;
  if (DatabaseType() == dbInterBase && StartsWithText(aName, kSystemObjectPrefix)) return;
  // An object never uses itself: a recursive procedure names itself.
  if (aKinds.Contains(aObj->ObjType) && aObj->ObjName() == aName) aKinds.Exclude(aObj->ObjType);
  TDbObj* found = nullptr;
  for (const TKindList& k : kLookupOrder) {
    if (found != nullptr) break;
    if (aKinds.Contains(k.Kind)) found = Objs->List(k.List)->Find(aName);
  }
  for (const TKindList& k : kOverridingLookups)
    if (aKinds.Contains(k.Kind))
      if (TDbObj* obj = Objs->List(k.List)->Find(aName)) found = obj;
  // Also not where a list that folds case finds it under another spelling.
  if (found != aObj) AddDepend(aObj, found);
}

void TCustomSQLParser::LinkSelectField(TDbObj* aObj, std::string_view aTable, std::string_view aField) {
  if (Objs == nullptr) return;
  TSelectContext* ctx = select_ctx_.empty() ? nullptr : select_ctx_.back().get();
  if (ctx == nullptr || (ctx->SecondPass && !ctx->HasSources())) {
    // Outside a query a bare name is a variable, else a generator's value.
    if (!IsLocalVariable(aField)) LinkDepend(aObj, aField, {dboGenerator});
    return;
  }
  if (!ctx->SecondPass || !ctx->HasSources() || aField.empty()) return;
  if (aField == "*") {
    if (!aTable.empty()) {
      AddDepend(aObj, FindSource(ResolveQualifier(aTable)));
    } else {
      for (const std::string& source : ctx->SelectTables) AddDepend(aObj, FindSource(source));
    }
  } else if (!aTable.empty()) {
    AddDepend(aObj, FindSource(ResolveQualifier(aTable)), aField);
  } else {
    LinkUnqualifiedColumn(aObj, aField);
  }
}

void TCustomSQLParser::LinkUnqualifiedColumn(TDbObj* aObj, std::string_view aField) {
  // The innermost query that reads a source with this column owns the name.
  for (auto ctx = select_ctx_.rbegin(); ctx != select_ctx_.rend(); ++ctx) {
    for (const std::string& name : (*ctx)->SelectTables) {
      TDbObj* source = nullptr;
      if (TDbObj* t = Objs->GetTable(name); t != nullptr && t->FindField(aField) != nullptr) {
        source = t;
      } else if (TDbObj* v = Objs->GetView(name); v != nullptr && v->FindField(aField) != nullptr) {
        source = v;
      } else if (TDbObj* p = Objs->GetProcedure(name); p != nullptr && p->FindParam(aField) != nullptr) {
        source = p;
      }
      if (source != nullptr) {
        AddDepend(aObj, source, aField);
        return;
      }
    }
  }
}

TDbObj* TCustomSQLParser::FindSource(std::string_view aName) const {
  if (aName.empty() || Objs == nullptr) return nullptr;
  if (TDbObj* t = Objs->GetTable(aName)) return t;
  if (TDbObj* v = Objs->GetView(aName)) return v;
  return Objs->GetProcedure(aName);
}

std::string TCustomSQLParser::ResolveQualifier(std::string_view aQualifier) const {
  for (auto ctx = select_ctx_.rbegin(); ctx != select_ctx_.rend(); ++ctx) {
    const TSelectContext& c = **ctx;
    for (std::size_t i = 0; i < c.SelectAliases.size() && i < c.SelectTables.size(); ++i)
      if (SameTextAscii(c.SelectAliases[i], aQualifier)) return c.SelectTables[i];
    for (const std::string& table : c.SelectTables)
      if (SameTextAscii(table, aQualifier)) return table;
  }
  return {};
}

bool TCustomSQLParser::IsLocalVariable(std::string_view aName) const {
  for (const std::string& v : LocalVariables)
    if (SameTextAscii(v, aName)) return true;
  return false;
}

// ---- Select contexts

bool TCustomSQLParser::BeginSecondPass(TSelectContext& ctx) {
  // A query read with errors is not read again: its sources may be wrong.
  if (MsgManager().ErrCount() > ctx.ErrorsAtPush) return false;
  ctx.SecondPass = true;
  RestoreContext(ctx);
  return true;
}

TSelectContext* TCustomSQLParser::SelectCtx(int depth) const {
  if (depth < 0 || depth >= SelectCtxSize()) return nullptr;
  return select_ctx_[static_cast<std::size_t>(depth)].get();
}

TScannerState TCustomSQLParser::SaveScanner() const {
  return {Line, ChPos, ix, ch, Sy, SyBegPos, Ident, SyResWord, IntVal, StrVal, StrQuoteCh, FloatVal};
}

void TCustomSQLParser::RestoreScanner(const TScannerState& s) {
  Line = s.Line;
  ChPos = s.ChPos;
  ix = s.ix;
  ch = s.ch;
  Sy = s.Sy;
  SyBegPos = s.SyBegPos;
  Ident = s.Ident;
  SyResWord = s.SyResWord;
  IntVal = s.IntVal;
  StrVal = s.StrVal;
  StrQuoteCh = s.StrQuoteCh;
  FloatVal = s.FloatVal;
}

TCustomSQLParser::TReadingPlace TCustomSQLParser::SetReadingAside() {
  TReadingPlace place{TScriptText(), SaveScanner(), StBegPos};
  place.Text = TakeText();
  return place;
}

void TCustomSQLParser::ResumeReading(TReadingPlace&& aPlace) {
  PutTextBack(std::move(aPlace.Text));
  RestoreScanner(aPlace.Scanner);
  StBegPos = aPlace.StBegPos;
}

// ---- Text helpers

std::string ReadSignedInteger(TCustomSQLParser& aParser) {
  char sign = 0;
  if (aParser.Sy == kSyMinus || aParser.Sy == kSyPlus) {
    sign = aParser.Sy == kSyMinus ? '-' : '+';
    aParser.NextSymbol();
  }
  if (!aParser.Check(kSyInteger)) return {};
  if (sign != 0) {
    aParser.StrVal.insert(aParser.StrVal.begin(), sign);
    // The value of digits alone is never negative, so this cannot overflow.
    if (sign == '-') aParser.IntVal = -aParser.IntVal;
  }
  return aParser.StrVal;
}

std::string TrimTextLines(std::string_view aText) {
  std::vector<std::string> lines = SplitLines(aText);
  for (std::string& line : lines) line = TrimRight(line);
  return Trim(JoinLines(lines));
}

std::string StripDoubleParens(std::string_view aText) {
  // Matched once for the whole text: a text of many nested parentheses costs
  // one pass, not one per level.
  const std::vector<std::size_t> match = MatchingParens(aText);
  std::size_t first = 0, last = aText.size();  // the kept text is [first, last)
  while (last - first >= 4 && aText[first] == '(' && aText[first + 1] == '(' && match[first] == last - 1 &&
         match[first + 1] == last - 2)
    ++first, --last;
  return std::string(aText.substr(first, last - first));
}

}  // namespace qln
