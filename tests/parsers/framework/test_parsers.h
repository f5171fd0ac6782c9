// Small parsers on the framework, switched on what dialects switch on: the
// dialect (T-SQL operator forms, MySQL escapes), a terminator and SQL comments,
// identifier characters. Each records what a test needs to see.
#pragma once

#include <charconv>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "parsers/framework/custom_parser.h"

namespace qln::test {

inline constexpr TResWordSymb kTestResWords[] = {
    {"CREATE", 30}, {"EXEC", 31}, {"EXECUTE", 31}, {"SELECT", 32}, {"TABLE", 33},
};

struct TTestMsg {
  std::string Text;
  int PosX, PosY;
  TMsgType Type;
  bool operator==(const TTestMsg&) const = default;
  friend void PrintTo(const TTestMsg& m, std::ostream* os) {
    *os << "{\"" << m.Text << "\", " << m.PosX << ", " << m.PosY << ", " << static_cast<int>(m.Type) << "}";
  }
};

// A symbol as "I:NAME", "K31:Exec", "S:text", "N:12", "F:1.5" or its number.
inline std::string FormatSymbol(const TCustomParser& p) {
  if (p.Sy == kSyIdent) return "I:" + p.Ident;
  if (p.Sy >= kSyFirstKeyword) return "K" + std::to_string(p.Sy) + ":" + p.Ident;
  if (p.Sy == kSyString) return "S:" + p.StrVal;
  if (p.Sy == kSyInteger) return "N:" + std::to_string(p.IntVal);
  if (p.Sy == kSyFloat) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, p.FloatVal);
    return "F:" + std::string(buf, res.ptr);
  }
  return std::to_string(p.Sy);
}

// Reads symbols until the end (or a bound, so a scanner fault cannot hang a test),
// separated by blanks.
inline std::string ScanAll(TCustomParser& p, int max_symbols = 1000) {
  std::string out;
  for (int i = 0; i < max_symbols; ++i) {
    p.NextSymbol();
    if (p.Sy == kSyEOF) break;
    if (!out.empty()) out += ' ';
    out += FormatSymbol(p);
  }
  return out;
}

// What a parser leaves after each symbol of a text, a line a symbol: the
// symbol and its texts, where it begins, the scanner's place after it, the
// symbol's name and `extra(p)`, a dialect's own fields. With `layered` the
// symbol log is on, which has every symbol read through ScanSymbol's layers
// of rules: a dialect that reads its commonest symbols without them must
// leave the same.
template <typename TParser, typename TExtra>
std::vector<std::string> SymbolStates(TParser& p, std::string_view text, bool layered, TExtra extra) {
  p.DebugLogOptions = layered ? TDebugLogOptions{TDebugLogOption::dlSymbol} : TDebugLogOptions{};
  p.SetText(text);
  std::vector<std::string> out;
  for (int i = 0; i < 1000; ++i) {
    p.NextSymbol();
    out.push_back(FormatSymbol(p) + " '" + p.StrVal + "' from " + std::to_string(p.SyBegPos) + " to " +
                  std::to_string(p.Line) + ":" + std::to_string(p.ChPos) + " ix " + std::to_string(p.ix) +
                  " ch " + std::to_string(p.ch) + " " + p.SyResWord.Text() + " " + extra(p));
    if (p.Sy == kSyEOF) break;
  }
  return out;
}

// The base scanner with a dialect, plus, when `sql` is set, what the SQL parsers
// add: the terminator before any other reading, and -- and /* */ comments.
class TTestParser : public TCustomParser {
 public:
  explicit TTestParser(TDatabaseType db = TDatabaseType::dbAbstract, bool sql = false)
      : TCustomParser(nullptr, kTestResWords), sql_(sql) {
    SetDatabaseType(db);
    OnErrorMessage = [this](TObject*, const std::string& text) { Events.push_back(text); };
  }
  std::string_view ClassName() const override { return "TTestParser"; }

  void ScanSymbol() override {
    SymLines.push_back(Line);
    SymCols.push_back(PosX());
    if (sql_ && IsTerm()) return;
    TCustomParser::ScanSymbol();
  }
  bool SkipBlanksAndComments() override {
    if (sql_ && ch == u'/' && PeekCh() == u'*') {
      ReadBlockComment(Comment);
      return true;
    }
    if (sql_ && ch == u'-' && PeekCh() == u'-') {
      ReadLineComment(2, Comment);
      return true;
    }
    return TCustomParser::SkipBlanksAndComments();
  }
  // A statement loop: every statement ends at the terminator.
  void ParseText() override {
    NextSymbol();
    while (Sy != kSyEOF) {
      StBegPos = SyBegPos;
      while (Sy != kSyEOF && Sy != kSyTerm) NextSymbol();
      TObject* st = nullptr;
      AddStatement(TStatType::stStatement, "", TDbObject::dboUnknown, TDbOperation::odbUnknown, "", st);
      if (Sy == kSyTerm) NextSymbol();
    }
  }

  void NextSymbol() override {
    TCustomParser::NextSymbol();
    if (Sy != kSyEOF) Symbols.push_back(FormatSymbol(*this));
  }

  std::vector<TTestMsg> Msgs() const {
    std::vector<TTestMsg> out;
    for (const TMsgData& m : MsgManager().Messages()) out.push_back({m.Msg, m.PosX, m.PosY, m.MsgType});
    return out;
  }

  std::vector<std::string> Events;
  std::vector<std::string> Symbols;    // every symbol read
  std::vector<int> SymLines, SymCols;  // where each scan began
  std::string Comment;

 private:
  bool sql_;
};

}  // namespace qln::test
