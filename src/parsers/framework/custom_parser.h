// The scanner and parsing toolkit under every dialect parser. It holds one script
// (as UTF-16 code units, kept a byte each when all are ASCII: TScriptText),
// reads it character by character while counting lines and
// columns, turns it into symbols, keeps the dialect's keyword list and the
// current statement terminator, records errors and warnings with their script
// position, and hands statements (OnAddStatement) and model objects (AddObj) to
// the rest of the system. It knows no SQL grammar: a dialect overrides ParseText
// and, where its lexical rules differ, the scanning operations.
//
// Positions: `ix` is the 1-based index of the character after `ch`; `Line` counts
// line feeds from 1; `ChPos` is one more than the column of `ch` (a line feed is
// column 0 of the line it opens, the first character of a line column 1). Every
// loaded text has CR LF line breaks, whatever the file had.
//
// A dialect, in outline:
//   constexpr TCharClasses kTSqlClasses = [] {
//     TCharClasses t = kBaseCharClasses;  // "@var", "#temp" start identifiers
//     t['@'] = t['#'] = TCharClass::Letter;
//     return t;
//   }();
//   TMSSQLParser(TCustomExtract* e) : TCustomSQLParser(e, DialectResWords(dbMSSQL), kTSqlClasses) {
//     SetDatabaseType(dbMSSQL);
//     IdentCharSet['@'] = IdentCharSet['#'] = true;
//   }
// and overrides ParseText (the statement loop), plus ScanSymbol / AfterSymbol /
// SkipBlanksAndComments where its lexical rules differ (comments through
// ReadBlockComment and ReadLineComment).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/keywords/res_word.h"
#include "core/model/list_lookup.h"
#include "core/model/model_fwd.h"
#include "core/vocabulary/events.h"
#include "core/vocabulary/messages.h"
#include "core/vocabulary/types.h"
#include "parsers/framework/char_classes.h"
#include "parsers/framework/res_word_list.h"
#include "parsers/framework/script_text.h"
#include "parsers/framework/symbols.h"
#include "rtl/enum_set.h"
#include "rtl/object.h"

namespace qln {

enum class TDebugLogOption : std::uint8_t { dlSymbol = 0, dlComment = 1, dlExpr = 2 };
using TDebugLogOptions = EnumSet<TDebugLogOption, 3>;

// The name of the current symbol, as the keyword list holds it: set for every
// symbol read, so it refers to the list's text instead of copying it. Reads as
// a const std::string&.
class TSymbolName {
 public:
  TSymbolName() = default;
  explicit TSymbolName(const std::string& name) : name_(&name) {}
  operator const std::string&() const { return *name_; }
  const std::string& Text() const { return *name_; }

 private:
  static const std::string kNone;
  const std::string* name_ = &kNone;  // not owned: a name of the keyword list, which outlives it
};
inline bool operator==(const TSymbolName& a, std::string_view b) {
  return a.Text() == b;
}
std::string operator+(const std::string& a, const TSymbolName& b);
std::string operator+(std::string&& a, const TSymbolName& b);
std::string operator+(const char* a, const TSymbolName& b);

class TCustomParser : public TObject {
 public:
  // The keyword table and the character classes are the dialect's: they are given
  // here because the keyword list is built during construction, when a dialect's
  // override could not yet be called.
  explicit TCustomParser(TCustomExtract* aExtractor, std::span<const TResWordSymb> aResWords = {},
                         const TCharClasses& aCharClasses = kBaseCharClasses);
  ~TCustomParser() override;
  TCustomParser(const TCustomParser&) = delete;
  TCustomParser& operator=(const TCustomParser&) = delete;

  std::string_view ClassName() const override { return "TCustomParser"; }

  // ---- Entry points ----
  // Loads a script file and parses it into aObjs. False (with an error in the
  // message list) when the file cannot be read. ScriptFileName is not set here.
  virtual bool ParseFile(const std::string& aFileName, TCustomObjs* aObjs);
  // Parses script lines (each line break becomes CR LF).
  virtual void ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs);
  // The statement loop over the loaded text; the base only reads symbols to the end.
  virtual void ParseText();
  // Links dependencies after all input of a run; nothing in the base.
  virtual void Link_Depend() {}
  // Read what an object already in the model stores as text: its body (a
  // routine's body, a view's select, a check or default expression), recording
  // what it uses, or its whole source text, filling the object. Readers call
  // these after the objects are in the model; the framework knows no grammar
  // and does nothing.
  virtual void ParseObjBody(TDbObj* /*aObj*/) {}
  virtual void ParseObjTxt(TDbObj* /*aObj*/) {}

  // ---- Text access ----
  void SetTerm(std::string_view s);
  const std::string& TermStr() const { return term_str_; }
  // Loads a text (UTF-8; line breaks become CR LF) and stands on its first character.
  void SetText(std::string_view s);
  // The characters from 1-based index `from`, at most `count` of them, as UTF-8.
  std::string GetText(int from, int count) const;
  int TextLength() const { return static_cast<int>(text_.size()); }
  // The loaded text itself, for dialect scanners that look ahead.
  TScriptTextView Text() const { return text_; }
  // True when the whole text has been read: `ch` is #0 and no character follows.
  bool AtEnd() const { return ch == 0 && ix > TextLength(); }

  // ---- Reporting ----
  // An error at the current position; only the first error of a run fires the event.
  virtual void ErrMsg(std::string_view msg);
  void WrnMsg(std::string_view WrnStr);
  virtual std::string GetScriptInfo();
  virtual void DoErrorMessage(const std::string& text);
  virtual void DoLogNextLine(const std::string& text);
  // Whether the lines for each object read ("Table: ...", "Index: ...") are
  // wanted: only when the run asked for the full log (the extractor's
  // ShowFullLog; a parser outside a reader writes them) and someone listens.
  // Callers test it before building the line, which costs more than the
  // reading itself.
  bool LogsObjectLines() const;
  virtual void DoDebugMessage(const std::string& text);
  virtual void DoProgressUpdate();

  // ---- Hand-over ----
  // Reports the statement from StBegPos up to the start of the current symbol.
  virtual void AddStatement(TStatType aTyp, const std::string& aObjName, TDbObject aObjType,
                            TDbOperation aOperation, const std::string& aOwnName, TObject*& Statement);
  virtual void AddStatementText(const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                                TObject*& Statement);
  // To the extractor (which filters and frees what it refuses), else to the model;
  // answers the filed object or nullptr. An object neither of them takes is freed,
  // or handed back through `refused` when that is given (the extractor frees its
  // refusals in any case).
  virtual TDbObj* AddObj(std::unique_ptr<TDbObj> aObj, std::unique_ptr<TDbObj>* refused = nullptr);
  // Takes aObj out of the model's list aList, found by aKeyWhenFiled (its
  // ObjKeyDef while it was filed), and keeps the kept lookups of that list in
  // step; nil when the list does not hold it. aObj itself is not read before
  // the list hands it back, so an object freed already is passed over.
  std::unique_ptr<TDbObj> ExtractObj(TModelList aList, const TDbObj* aObj, std::string_view aKeyWhenFiled);
  // Takes aObj, filed in the model, out under its present key, makes
  // aChange to it and files it again under its new key, the kept lookups in
  // step (keying its whole list again for each change made a script that
  // renames thousands of objects read in a time that grew with their
  // square); an object filed under a key it no longer has is changed where
  // it stands and its list keyed again. An object the extractor then turns
  // away (a name mask) is freed.
  // The object as filed again; nil when the extractor turned it away.
  TDbObj* Refile(TDbObj& aObj, const std::function<void(TDbObj&)>& aChange);
  // Refile with a new name (and aAlso's change after it, when given); false,
  // and nothing changed, when the list holds another object under the new key.
  // Whether aObj's list holds no other object under the key aObj would have
  // with the name aNewName (aObj is named so a moment to ask it).
  bool NameFreeFor(TDbObj& aObj, std::string_view aNewName);
  bool RenameFiled(TDbObj& aObj, std::string_view aNewName,
                   const std::function<void(TDbObj&)>& aAlso = nullptr);
  // What a renamed table takes along, each filed again under its new key:
  // aParts (its keys, indexes and triggers) name the table aNewTable, a key
  // of them that aRefersToOld says references the table itself references
  // it so, and aReferencing (other tables' foreign keys) reference it so;
  // aAlso makes a dialect's own change to each part after that.
  void MoveTableParts(const std::vector<TDbObj*>& aParts, const std::vector<TDbObj*>& aReferencing,
                      std::string_view aNewTable, const std::function<bool(const TCtrData&)>& aRefersToOld,
                      const std::function<void(TDbObj&)>& aAlso = nullptr);
  // A table renamed with what hangs on it (its columns name it, MoveTableParts
  // for aParts and aReferencing); true when it holds the new name. False, and
  // nothing changed, when another table holds the name; false too when the
  // extractor turns the new name away, and then aParts and aAlsoGone go with
  // the table.
  bool RenameTableWithParts(TTblData& aTable, std::string_view aNewName, const std::vector<TDbObj*>& aParts,
                            const std::vector<TDbObj*>& aReferencing,
                            const std::function<bool(const TCtrData&)>& aRefersToOld,
                            const std::function<void(TDbObj&)>& aAlso = nullptr,
                            const std::vector<TDbObj*>& aAlsoGone = {});

  // ---- Symbol reading ----
  // Run for every character of the script, so inline and not virtual: no
  // dialect reads characters differently, only symbols.
  char16_t NextCh() {
    if (static_cast<std::size_t>(ix) > text_.size()) {
      ch = 0;
      return 0;
    }
    const char16_t c = text_[static_cast<std::size_t>(ix - 1)];
    if (c == u'\n') NewLine();
    ch = c == kCtrlZ ? u' ' : c;
    ++ix;
    ++ChPos;
    return ch;
  }
  // As `n` calls of NextCh, at once: for a run from `ch` on whose characters
  // after `ch` hold no line feed to count (the character landed on may).
  void SkipRun(int n) {
    ix += n - 1;
    ChPos += n - 1;
    NextCh();
  }
  // As NextCh for each character after `ch` up to the first of `stops`, a line
  // feed, a Ctrl-Z or the end, appending each to `out`: a string's or a
  // comment's run of plain characters taken at once. `ch` ends on the last one
  // taken (stays where no character is taken).
  // Plain pointers: the sanitizer build, unoptimised, calls a function for
  // every indexing of a string.
  void TakeRunAhead(std::u16string& out, std::u16string_view stops) {
    const std::size_t from = static_cast<std::size_t>(ix - 1);
    if (from >= text_.size()) return;
    text_.Visit([&](auto text) {
      const auto* const first = text.data() + from;
      const auto* const text_end = text.data() + text.size();
      const char16_t* const stop_first = stops.data();
      const char16_t* const stop_end = stop_first + stops.size();
      const auto* end = first;
      for (; end < text_end && *end != u'\n' && *end != kCtrlZ; ++end) {
        const char16_t* stop = stop_first;
        while (stop < stop_end && *stop != static_cast<char16_t>(*end)) ++stop;
        if (stop < stop_end) break;
      }
      if (end == first) return;
      out.append(first, end);
      ix += static_cast<int>(end - first);
      ChPos += static_cast<int>(end - first);
      ch = static_cast<char16_t>(end[-1]);
    });
  }
  char16_t PeekCh() const {
    return static_cast<std::size_t>(ix) <= text_.size() ? text_[static_cast<std::size_t>(ix - 1)] : 0;
  }
  char16_t PeekCh2() const {
    return static_cast<std::size_t>(ix) + 1 <= text_.size() ? text_[static_cast<std::size_t>(ix)] : 0;
  }
  virtual void NextSymbol();
  virtual void ScanSymbol();
  virtual void SkipBlanks();
  virtual bool SkipBlanksAndComments();
  // Runs twice for every symbol of the base switch: an override must change
  // nothing when run a second time.
  virtual void AfterSymbol() {}
  virtual void ReadIdent();
  virtual int ReadNumber();
  virtual std::string ReadString();
  // From `ch` (after blanks): the balanced parenthesised text, parentheses included,
  // in which string literals and comments are text; or the one character at `ch`.
  virtual void ReadExpression(std::string& text);
  virtual void SkipToEOL();
  virtual bool IsTerm();
  virtual TSymbol FindResWord();
  // Named for every symbol read (SyResWord): a reference, not a copy.
  virtual const std::string& GetSymbolName(TSymbol aSy) const;
  virtual void SetDatabaseType(TDatabaseType Value);
  TDatabaseType DatabaseType() const { return database_type_; }

  // ---- Grammar helpers ----
  // False (and an error) when the current symbol is not aSy.
  virtual bool Check(TSymbol aSy);
  virtual void CheckNext(TSymbol aSy);
  virtual void NextCheck(TSymbol aSy);
  virtual bool IsIdent(std::string_view word);
  virtual void MustBe(std::string_view word);
  virtual void ParsePrecision(TFldData* aFld);
  // The same reading into plain numbers: "(p[, s])" or, without "(", 9 and 0.
  void ParsePrecision(int& aPrecision, int& aScale);
  virtual std::string GenTerm() const { return ";"; }
  virtual std::string GenComment(std::string_view Comment) const;

  // ---- Properties ----
  TCustomExtract* Extractor() const { return extractor_; }
  void SetExtractor(TCustomExtract* aExtractor) { extractor_ = aExtractor; }
  const std::string& ScriptFileName() const { return script_file_name_; }
  void SetScriptFileName(std::string_view aName) { script_file_name_ = aName; }
  int PosX() const { return ChPos - 1; }  // column of `ch`
  int PosY() const { return Line; }
  TMsgManager& MsgManager() { return msg_mngr_; }
  const TMsgManager& MsgManager() const { return msg_mngr_; }
  const TResWordList& ResWordList() const { return res_word_list_; }
  std::string db_prefix() const;
  bool UpdateProgress = true;
  int LinesCount() const { return lines_count_; }

  TErrorMessageEvent OnErrorMessage;
  TLogNextLineEvent OnLogNextLine;
  TLogNextLineEvent OnDebugMessage;
  TProgressUpdateEvent OnProgressUpdate;
  TAddStatementEvent OnAddStatement;

  // ---- Scanner state, read and set by the dialect parsers ----
  char16_t ch = 0;          // current character; #0 at the end of the text
  int Line = 1;             // line of `ch`, from 1
  int ChPos = 1;            // one more than the column of `ch`
  int ix = 1;               // 1-based index of the character after `ch`
  TSymbol Sy = kSyEOF;      // current symbol
  TSymbolName SyResWord;    // name of the current symbol
  int SyBegPos = 1;         // 1-based index where the current symbol begins
  int StBegPos = 1;         // where the current statement begins (set by the statement loop)
  int StEndPos = 0;         // not used by the framework
  std::string Ident;        // identifier or keyword text (identifiers upper-cased)
  int IntVal = 0;           // value of an integer symbol
  std::string StrVal;       // value of a string symbol; digits of a number
  char16_t StrQuoteCh = 0;  // quote that opened the current string
  double FloatVal = 0;      // value of a float symbol
  TObjs* Objs = nullptr;    // not owned: the model being filled
  TIdentCharSet IdentCharSet = kBaseIdentCharSet;  // characters after an identifier's first
  TCharClasses CharClasses;                        // the scanner's table; dialects edit entries
  TDebugLogOptions DebugLogOptions;

 protected:
  // A lookup of the model's list aList (list_lookup.h) that AddObj and
  // ExtractObj keep in step with the objects they file and take out, and that
  // lets go of what it holds when a read ends. The lookup is the dialect
  // parser's member: it outlives this.
  void KeepInStep(TKeptListLookup& aLookup, TModelList aList);
  void KeepInStep(TTablePartsLookup& aParts);
  // Takes each object of aObjs once out of its list, the kept lookups kept
  // in step; freed here, their links leaving the objects at their other ends.
  void RemoveObjects(const std::vector<TDbObj*>& aObjs);
  // The loaded text handed out whole, so that texts of other objects can be
  // read (SetText) in the middle of it, and taken back; where the scanner
  // stood in it is the caller's to keep (TCustomSQLParser::SetReadingAside).
  TScriptText TakeText();
  void PutTextBack(TScriptText aText);
  // Rebuilds the keyword list: the 30 base symbol names, then the dialect's table.
  void InitResWords();
  // An error recorded at a given position (a construct that began earlier).
  void ErrMsgAt(std::string_view msg, int aPosX, int aPosY);
  // Lexical helpers for dialect comment rules. With `ch` on the first character of
  // the opening marker: a "/* ... */" comment (text between the markers into
  // `comment`; the scanner stands after "*/"), or a comment running to the end of
  // the line whose marker is `marker_len` characters long (the rest of the line,
  // with its CR, into `comment`; the scanner stands on the line feed). A block
  // comment that is never closed runs to the end of the text and is an error.
  void ReadBlockComment(std::string& comment);
  void ReadLineComment(int marker_len, std::string& comment);
  // A space, tab or line break.
  static bool IsBlankChar(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
  // `ch` is a blank that SkipBlanksAndComments skips.
  bool AtBlank() const { return IsBlankChar(ch); }
  // A name or keyword from `ch` on, a letter: the keyword's symbol, else
  // kSyIdent with the name upper-cased.
  void ScanName();
  // What a dialect that reads its commonest symbols itself finds at `ch`.
  enum class TPlainSymbol : std::uint8_t { Other, Name, Number };
  // NextSymbol for a dialect that reads its commonest symbols (names,
  // keywords, numbers, parentheses, commas) without the layers of rules of
  // ScanSymbol, most of a script's symbols. After the blanks, passed as the
  // framework's SkipBlanksAndComments passes them, `kind()` says whether `ch`
  // begins a name or a number the dialect reads so; a parenthesis or a comma
  // is found by the character classes. `begin_symbol()` sets the dialect's
  // own state of a new symbol and `scan_name()` reads a name or keyword.
  // Every other symbol, every symbol of a run with the symbol log and
  // whatever may begin the terminator is read the framework's way, from the
  // place NextSymbol was asked at (ReadSymbolFrom). Only for a dialect whose
  // rules pass blanks as the framework does.
  template <typename TKind, typename TBeginSymbol, typename TScanName>
  void ReadPlainSymbols(TKind kind, TBeginSymbol begin_symbol, TScanName scan_name) {
    const int begin = ix - 1;
    if (!PassBlanksToPlainSymbol()) {
      ReadSymbolFrom(begin);
      return;
    }
    const TPlainSymbol plain = kind();
    const TSymbol punctuation = plain == TPlainSymbol::Other ? PunctuationAt() : kSyEOF;
    if (plain == TPlainSymbol::Other && punctuation == kSyEOF) {
      ReadSymbolFrom(begin);
      return;
    }
    Ident.clear();
    begin_symbol();
    SyBegPos = ix - 1;
    switch (plain) {
      case TPlainSymbol::Name: scan_name(); break;
      case TPlainSymbol::Number: IntVal = ReadNumber(); break;
      case TPlainSymbol::Other:
        Sy = punctuation;
        NextCh();
        break;
    }
    SyResWord = TSymbolName(GetSymbolName(Sy));
  }
  // NextSymbol from the place `begin` it was asked at (ix - 1 then), blanks
  // after it passed already or not.
  void ReadSymbolFrom(int begin);
  // Steps over `n` characters.
  void SkipChars(int n);
  // The message for a string or comment never closed, naming where it begins.
  std::string Unclosed(std::string_view what, int aLine, int aCol) const;

 private:
  static constexpr char16_t kCtrlZ = 26;  // read as a blank
  // For ReadPlainSymbols: passes the blanks before the symbol and answers
  // whether it may be read without the layers of rules: no symbol log is
  // asked for and `ch` cannot begin the terminator.
  bool PassBlanksToPlainSymbol();
  // The parenthesis or comma at `ch` (by the character classes), else kSyEOF.
  TSymbol PunctuationAt() const;
  void LoadText(TScriptText text);
  // After a whole parse: frees the text (a script's size twice over).
  void ReleaseText();
  // A line feed read: counts the line and reports progress when asked to.
  void NewLine() {
    ++Line;
    ChPos = 0;
    if (UpdateProgress) DoProgressUpdate();
  }
  void ScanSingle(TSymbol sy) {
    Sy = sy;
    NextCh();
  }
  void ScanOperator(TSymbol single, char16_t second1, TSymbol sy1, char16_t second2, TSymbol sy2);
  void ScanInvalidChar();
  // IsTerm past its first character: the terminator at `ch` read as kSyTerm.
  bool TakeTerm();
  bool SpacedOperators() const;
  // Copies a string literal inside an expression; False when it is never closed.
  bool CopyQuoted(std::u16string& out);
  // Copies a "--" or "/* */" comment inside an expression; False when it is never closed.
  bool CopyComment(std::u16string& out);
  // Links to the model (custom_parser_model.cpp).
  static TObjs* ModelOfExtractor(TCustomExtract* aExtractor);
  // Every model is a TObjs; anything else is a programming error.
  static TObjs* AsObjs(TCustomObjs* aObjs);
  void SetModelDatabaseType(TDatabaseType aType);
  TCustomExtract* ModelExtractor() const;  // the extractor of the model's holder

  TCustomExtract* extractor_;  // not owned: receives parsed objects; null under an executor
  std::span<const TResWordSymb> dialect_res_words_;  // not owned: a static keyword table
  std::string term_str_ = ";";
  std::u16string term_;  // term_str_ as UTF-16, compared with the text
  TDatabaseType database_type_ = TDatabaseType::dbAbstract;
  // The loaded text's characters (a view of loaded_, which owns them).
  TScriptTextView text_;
  TScriptText loaded_;
  int lines_count_ = 0;
  std::string script_file_name_;
  TMsgManager msg_mngr_;
  TResWordList res_word_list_;
  std::u16string scratch_;                            // reused while strings and expressions are read
  static constexpr std::size_t kMaxKeptLookups = 16;  // AddObj notes their lists' versions on its stack
  struct TKeptLookup {
    TKeptListLookup* Lookup;  // not owned
    TModelList List;
  };
  std::vector<TKeptLookup> kept_lookups_;
  void ReleaseLookups();
};

}  // namespace qln
