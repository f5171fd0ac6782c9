// Expressions in the server's spelling. MariaDB keeps no check, default or
// view as it was written: it parses it and prints the parse back, with every
// name back-quoted, keywords and function names in lower case under its own
// names (ucase, substr, current_timestamp()), string literals with backslash
// escapes, and only the parentheses operator precedence needs. The text here
// is read the same way and printed by the same rules, so that an expression
// written by hand and the one the server gives back come out equal.
//
// The printing follows the server's: an operand is put in parentheses when
// its operator binds less tightly than the one it stands under; the right
// operand of a binary operator also at equal strength; AND and OR lists are
// flattened. What the reader here does not know (IN and EXISTS subqueries,
// CAST, INTERVAL, variables, ...) is kept in its order of tokens, written token
// by token.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parsers/mysql/mysql_normal_form.h"
#include "rtl/text.h"

namespace qln {

namespace {

// The server's operator strengths, weakest first.
enum TPrecedence : int {
  kLowest = 0,
  kOrPrec = 2,
  kXorPrec = 3,
  kAndPrec = 4,
  kNotPrec = 5,
  kBetweenPrec = 6,
  kCmpPrec = 7,
  kBitOrPrec = 8,
  kBitAndPrec = 9,
  kShiftPrec = 10,
  kAddPrec = 12,
  kMulPrec = 13,
  kBitXorPrec = 14,
  kNegPrec = 16,
  kCollatePrec = 17,
  kDefaultPrec = 18,
};

// Deeper nesting than this is read token by token: no stack runs out on a
// hostile text.
constexpr int kMaxDepth = 200;

enum class TTokKind { Word, Name, String, Number, Op, Other };

struct TToken {
  TTokKind Kind = TTokKind::Other;
  std::string Text;        // Word: as written; Name: unquoted; String: the value; else as written
  std::string Introducer;  // a string's _charset, lower case
  std::size_t Begin = 0;   // where it stands in the text
  std::size_t End = 0;
};

struct TUnsupported : std::runtime_error {
  TUnsupported() : std::runtime_error("unsupported expression") {}
};

bool IsWordStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsWordChar(char c) {
  return IsWordStart(c) || (c >= '0' && c <= '9');
}
bool IsDigitChar(char c) {
  return c >= '0' && c <= '9';
}

// The value of a quoted literal opening at t[i] with quote q; i moves past it.
std::string ReadQuoted(std::string_view t, std::size_t& i, char q) {
  std::string v;
  for (++i; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '\\' && q != '`' && i + 1 < t.size()) {
      const char e = t[++i];
      switch (e) {
        case 'n': v += '\n'; break;
        case 'r': v += '\r'; break;
        case 't': v += '\t'; break;
        case '0': v += '\0'; break;
        case 'Z': v += '\032'; break;
        case 'b': v += '\b'; break;
        // "\%" and "\_" keep their backslash: LIKE patterns read it.
        case '%':
        case '_': v += '\\'; v += e; break;
        default: v += e; break;
      }
    } else if (c == q) {
      if (i + 1 < t.size() && t[i + 1] == q) {
        v += q;
        ++i;
      } else {
        ++i;
        return v;
      }
    } else {
      v += c;
    }
  }
  return v;
}

std::vector<TToken> Tokenize(std::string_view t) {
  std::vector<TToken> out;
  std::size_t i = 0;
  const auto push = [&](TToken tok, std::size_t begin) {
    tok.Begin = begin;
    tok.End = i;
    out.push_back(std::move(tok));
  };
  while (i < t.size()) {
    const std::size_t begin = i;
    const char c = t[i];
    const char n = i + 1 < t.size() ? t[i + 1] : '\0';
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (c == '#' || (c == '-' && n == '-' && (i + 2 >= t.size() || t[i + 2] == ' ' || t[i + 2] == '\t'))) {
      while (i < t.size() && t[i] != '\n') ++i;
    } else if (c == '/' && n == '*') {
      const std::size_t end = t.find("*/", i + 2);
      i = end == std::string_view::npos ? t.size() : end + 2;
    } else if (c == '\'' || c == '"') {
      TToken tok{TTokKind::String, ReadQuoted(t, i, c), {}};
      std::size_t from = begin;
      // An introducer just before: _utf8mb4'x'.
      if (!out.empty() && out.back().Kind == TTokKind::Word && out.back().Text.size() > 1 &&
          out.back().Text[0] == '_' && out.back().End == begin) {
        tok.Introducer = AsciiLower(out.back().Text);
        from = out.back().Begin;
        out.pop_back();
      }
      push(std::move(tok), from);
    } else if (c == '`') {
      TToken tok{TTokKind::Name, ReadQuoted(t, i, c), {}};
      push(std::move(tok), begin);
    } else if (IsDigitChar(c) || (c == '.' && IsDigitChar(n))) {
      if (c == '0' && (n == 'x' || n == 'X' || n == 'b' || n == 'B')) i += 2;
      while (i < t.size() && (IsWordChar(t[i]) || t[i] == '.' ||
                              ((t[i] == '+' || t[i] == '-') && (t[i - 1] == 'e' || t[i - 1] == 'E'))))
        ++i;
      std::string text(t.substr(begin, i - begin));
      if (text.front() == '.') text.insert(0, "0");
      push({TTokKind::Number, text, {}}, begin);
    } else if (IsWordStart(c)) {
      while (i < t.size() && IsWordChar(t[i])) ++i;
      std::string word(t.substr(begin, i - begin));
      // x'0F' and b'01': a literal, kept as written.
      if (word.size() == 1 && i < t.size() && t[i] == '\'' &&
          (word == "x" || word == "X" || word == "b" || word == "B")) {
        const std::size_t quote = i;
        ReadQuoted(t, i, '\'');
        push({TTokKind::Number, AsciiLower(word) + std::string(t.substr(quote, i - quote)), {}}, begin);
      } else {
        push({TTokKind::Word, std::move(word), {}}, begin);
      }
    } else {
      static constexpr std::string_view kOps[] = {"<=>", "<>", "!=", "<=", ">=", "<<", ">>", "&&", "||", ":="};
      std::string op(1, c);
      for (std::string_view o : kOps)
        if (t.substr(i, o.size()) == o) {
          op = o;
          break;
        }
      i += op.size();
      push({TTokKind::Op, op, {}}, begin);
    }
  }
  return out;
}

// Functions the server prints under another name.
struct TFunctionName {
  std::string_view Written;
  std::string_view Printed;
};
constexpr TFunctionName kFunctionNames[] = {
    {"CHARACTER_LENGTH", "char_length"},
    {"CURRENT_DATE", "curdate"},
    {"CURRENT_TIME", "curtime"},
    {"LCASE", "lcase"},
    {"LENGTH", "octet_length"},
    {"LOCALTIME", "current_timestamp"},
    {"LOCALTIMESTAMP", "current_timestamp"},
    {"LOWER", "lcase"},
    {"MID", "substr"},
    {"NOW", "current_timestamp"},
    {"SUBSTRING", "substr"},
    {"UPPER", "ucase"},
};

// Words that stand for a call without parentheses.
constexpr std::string_view kNiladicFunctions[] = {
    "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "LOCALTIME", "LOCALTIMESTAMP",
    "UTC_DATE",     "UTC_TIME",     "UTC_TIMESTAMP",
};

// Words of the expression grammar: never a column name unless back-quoted.
constexpr std::string_view kKeywords[] = {
    "AND",  "BETWEEN", "BINARY", "CASE", "COLLATE",  "DISTINCT", "DIV",  "ELSE",   "END",   "ESCAPE",
    "EXISTS", "FALSE", "IN",     "INTERVAL", "IS",   "LIKE",     "MOD",  "NOT",    "NULL",  "OR",
    "REGEXP", "RLIKE", "SELECT", "SOUNDS", "THEN",   "TRUE",     "UNKNOWN", "WHEN", "XOR",
};

bool IsKeyword(std::string_view word) {
  for (std::string_view k : kKeywords)
    if (SameTextAscii(word, k)) return true;
  return false;
}

std::string PrintedFunctionName(std::string_view written) {
  for (const TFunctionName& f : kFunctionNames)
    if (SameTextAscii(written, f.Written)) return std::string(f.Printed);
  return AsciiLower(written);
}

std::string QuotedName(std::string_view name) {
  return "`" + ReplaceAll(name, "`", "``") + "`";
}

std::string StringLiteral(const TToken& tok) {
  std::string s = tok.Introducer + "'";
  for (std::size_t i = 0; i < tok.Text.size(); ++i) {
    const char c = tok.Text[i];
    switch (c) {
      case '\\':
        // "\%" and "\_" of a pattern stay as they were read.
        if (i + 1 < tok.Text.size() && (tok.Text[i + 1] == '%' || tok.Text[i + 1] == '_')) {
          s += c;
          break;
        }
        s += "\\\\";
        break;
      case '\0': s += "\\0"; break;
      case '\'': s += "\\'"; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '\032': s += "\\Z"; break;
      default: s += c;
    }
  }
  return s + "'";
}

struct TSelect;

struct TNode {
  enum class TKind { Leaf, Column, Binary, Cond, Unary, Postfix, In, Between, Like, Call, Case, Collate, Subquery };
  TKind Kind = TKind::Leaf;
  int Prec = kDefaultPrec;
  std::string Text;                // leaf text, operator or function name, postfix words, collation
  std::vector<std::string> Parts;  // a column reference: [[db.]table.]column, unquoted
  bool Negated = false;
  bool Distinct = false;    // count(distinct ...)
  bool HasOperand = false;  // CASE x WHEN ...
  bool HasElse = false;
  int Height = 1;  // of the tree below it: printing it recurses so deep
  std::vector<std::unique_ptr<TNode>> Args;
  std::shared_ptr<const TSelect> Query;  // a subquery's SELECT
};
using TNodePtr = std::unique_ptr<TNode>;

TNodePtr MakeNode(TNode::TKind kind, int prec, std::string text) {
  auto n = std::make_unique<TNode>();
  n->Kind = kind;
  n->Prec = prec;
  n->Text = std::move(text);
  return n;
}
TNodePtr MakeLeaf(std::string text) {
  return MakeNode(TNode::TKind::Leaf, kDefaultPrec, std::move(text));
}

// A column standing where a condition is wanted: the server compares it
// with 0 (WHERE a is WHERE a <> 0).
TNodePtr AsCondition(TNodePtr n) {
  if (n->Kind != TNode::TKind::Column) return n;
  auto cmp = MakeNode(TNode::TKind::Binary, kCmpPrec, "<>");
  cmp->Args.push_back(std::move(n));
  cmp->Args.push_back(MakeLeaf("0"));
  return cmp;
}

// One SELECT of a view, read.
struct TSelectItem {
  TNodePtr Expr;
  std::string Alias;  // as written, or the text the server names the column by
  bool AliasWritten = false;  // a subquery's item keeps only a written alias
  std::vector<std::string> StarOf;  // "*" (empty) or "t.*" (the table): columns to expand
  bool Star = false;
};
struct TFromTable {
  std::vector<std::string> Name;  // [db.]table, unquoted
  std::string Alias;
  std::string JoinWord;  // before it: "join", "left join"; empty for the first
  TNodePtr On;
};
struct TOrderItem {
  TNodePtr Expr;
  bool Desc = false;
};
struct TSelect {
  bool Distinct = false;
  std::vector<TSelectItem> Items;
  std::vector<TFromTable> From;
  TNodePtr Where, Having;
  std::vector<TNodePtr> GroupBy;
  std::vector<TOrderItem> OrderBy;
  std::string Limit;
};

class TExpressionReader {
 public:
  TExpressionReader(const std::vector<TToken>& tokens, std::string_view text) : toks_(tokens), text_(text) {}

  TNodePtr ReadWhole() {
    TNodePtr e = Expr(kLowest);
    if (pos_ != toks_.size()) throw TUnsupported();
    return e;
  }

  // SELECT ... [UNION [ALL] SELECT ...] to the end of the text.
  std::vector<TSelect> ReadSelects(std::vector<std::string>& unions) {
    std::vector<TSelect> out;
    out.push_back(Select());
    while (AtWord("UNION")) {
      ++pos_;
      std::string word = "union";
      if (AtWord("ALL") || AtWord("DISTINCT")) {
        if (AtWord("ALL")) word += " all";
        ++pos_;
      }
      unions.push_back(word);
      out.push_back(Select());
    }
    if (pos_ != toks_.size()) throw TUnsupported();
    return out;
  }


 private:
  const TToken* Peek(std::size_t ahead = 0) const {
    return pos_ + ahead < toks_.size() ? &toks_[pos_ + ahead] : nullptr;
  }
  bool AtWord(std::string_view word, std::size_t ahead = 0) const {
    const TToken* t = Peek(ahead);
    return t != nullptr && t->Kind == TTokKind::Word && SameTextAscii(t->Text, word);
  }
  bool AtOp(std::string_view op, std::size_t ahead = 0) const {
    const TToken* t = Peek(ahead);
    return t != nullptr && t->Kind == TTokKind::Op && t->Text == op;
  }
  void Expect(bool ok) {
    if (!ok) throw TUnsupported();
    ++pos_;
  }
  bool SkipWord(std::string_view word) {
    if (!AtWord(word)) return false;
    ++pos_;
    return true;
  }
  // Expressions separated by commas, one at least.
  std::vector<TNodePtr> List() {
    std::vector<TNodePtr> out;
    for (;;) {
      out.push_back(Expr(kLowest));
      if (!AtOp(",")) return out;
      ++pos_;
    }
  }
  // A name token (a word that is no keyword, or a back-quoted name) read.
  std::string ReadNamePart() {
    const TToken* t = Peek();
    if (t == nullptr || !(t->Kind == TTokKind::Name || (t->Kind == TTokKind::Word && !IsClauseWord(t->Text))))
      throw TUnsupported();
    ++pos_;
    return t->Text;
  }

  // The binary operator at the current token with its strength and printed
  // name; false when none stands here.
  bool BinaryOperator(int& prec, std::string& printed, std::size_t& width) const {
    const TToken* t = Peek();
    if (t == nullptr) return false;
    width = 1;
    if (t->Kind == TTokKind::Op) {
      struct TOp {
        std::string_view Op;
        int Prec;
        std::string_view Printed;
      };
      static constexpr TOp kOps[] = {
          {"=", kCmpPrec, "="},     {"<=>", kCmpPrec, "<=>"}, {"<>", kCmpPrec, "<>"}, {"!=", kCmpPrec, "<>"},
          {"<", kCmpPrec, "<"},     {"<=", kCmpPrec, "<="},   {">", kCmpPrec, ">"},   {">=", kCmpPrec, ">="},
          {"|", kBitOrPrec, "|"},   {"&", kBitAndPrec, "&"},  {"<<", kShiftPrec, "<<"}, {">>", kShiftPrec, ">>"},
          {"+", kAddPrec, "+"},     {"-", kAddPrec, "-"},     {"*", kMulPrec, "*"},   {"/", kMulPrec, "/"},
          {"%", kMulPrec, "MOD"},   {"^", kBitXorPrec, "^"},  {"&&", kAndPrec, "and"},
          {"||", kOrPrec, "or"},  // without PIPES_AS_CONCAT, the server's default
      };
      for (const TOp& o : kOps)
        if (t->Text == o.Op) {
          prec = o.Prec;
          printed = o.Printed;
          return true;
        }
      return false;
    }
    if (t->Kind != TTokKind::Word) return false;
    struct TWordOp {
      std::string_view Word;
      int Prec;
      std::string_view Printed;
    };
    static constexpr TWordOp kWordOps[] = {
        {"OR", kOrPrec, "or"},          {"XOR", kXorPrec, "xor"},     {"AND", kAndPrec, "and"},
        {"DIV", kMulPrec, "DIV"},       {"MOD", kMulPrec, "MOD"},     {"REGEXP", kCmpPrec, "regexp"},
        {"RLIKE", kCmpPrec, "regexp"},  {"IS", kCmpPrec, "is"},       {"IN", kCmpPrec, "in"},
        {"LIKE", kCmpPrec, "like"},     {"BETWEEN", kBetweenPrec, "between"},
        {"COLLATE", kCollatePrec, "collate"},
    };
    for (const TWordOp& o : kWordOps)
      if (SameTextAscii(t->Text, o.Word)) {
        prec = o.Prec;
        printed = o.Printed;
        return true;
      }
    // NOT IN, NOT LIKE, NOT BETWEEN.
    if (SameTextAscii(t->Text, "NOT")) {
      if (AtWord("IN", 1) || AtWord("LIKE", 1)) {
        prec = kCmpPrec;
        printed = AsciiLower(Peek(1)->Text);
        width = 2;
        return true;
      }
      if (AtWord("BETWEEN", 1)) {
        prec = kBetweenPrec;
        printed = "between";
        width = 2;
        return true;
      }
    }
    return false;
  }

  // The node built of its operands, no higher than a text may make it: a
  // long chain of operators (a + a + ... + a) is read token by token.
  static TNodePtr Bounded(TNodePtr n) {
    for (const TNodePtr& a : n->Args) n->Height = std::max(n->Height, a->Height + 1);
    if (n->Height > kMaxDepth) throw TUnsupported();
    return n;
  }

  TNodePtr Expr(int min_prec) {
    if (++depth_ > kMaxDepth) throw TUnsupported();
    TNodePtr left = Bounded(Prefix());
    for (;; left = Bounded(std::move(left))) {
      int prec = 0;
      std::string op;
      std::size_t width = 1;
      if (!BinaryOperator(prec, op, width) || prec < min_prec) break;
      const bool negated = width == 2;
      pos_ += width;
      if (op == "is") {
        left = IsTest(std::move(left));
      } else if (op == "in") {
        left = InList(std::move(left), negated);
      } else if (op == "between") {
        auto n = MakeNode(TNode::TKind::Between, kBetweenPrec, "between");
        n->Negated = negated;
        n->Args.push_back(std::move(left));
        n->Args.push_back(Expr(kBitOrPrec));
        Expect(AtWord("AND"));
        n->Args.push_back(Expr(kBitOrPrec));
        left = std::move(n);
      } else if (op == "like") {
        auto n = MakeNode(TNode::TKind::Like, kCmpPrec, "like");
        n->Negated = negated;
        n->Args.push_back(std::move(left));
        n->Args.push_back(Expr(kCmpPrec + 1));
        if (AtWord("ESCAPE")) throw TUnsupported();
        left = std::move(n);
      } else if (op == "collate") {
        const TToken* name = Peek();
        if (name == nullptr || (name->Kind != TTokKind::Word && name->Kind != TTokKind::Name &&
                                name->Kind != TTokKind::String))
          throw TUnsupported();
        ++pos_;
        auto n = MakeNode(TNode::TKind::Collate, kCollatePrec, AsciiLower(name->Text));
        n->Args.push_back(std::move(left));
        left = std::move(n);
      } else if (op == "and" || op == "or") {
        TNodePtr right = Expr(prec + 1);
        auto n = MakeNode(TNode::TKind::Cond, prec, op);
        // AND and OR lists are one list to the server, however they nest.
        for (TNodePtr* side : {&left, &right}) {
          if ((*side)->Kind == TNode::TKind::Cond && (*side)->Text == op) {
            for (TNodePtr& a : (*side)->Args) n->Args.push_back(std::move(a));
          } else {
            n->Args.push_back(AsCondition(std::move(*side)));
          }
        }
        left = std::move(n);
      } else {
        TNodePtr right = Expr(prec + 1);
        auto n = MakeNode(TNode::TKind::Binary, prec, op);
        n->Args.push_back(std::move(left));
        n->Args.push_back(std::move(right));
        left = std::move(n);
      }
    }
    --depth_;
    return left;
  }

  TNodePtr IsTest(TNodePtr arg) {
    bool negated = false;
    if (AtWord("NOT")) {
      negated = true;
      ++pos_;
    }
    std::string what;
    for (std::string_view w : {"NULL", "TRUE", "FALSE", "UNKNOWN"})
      if (AtWord(w)) what = AsciiLower(w);
    Expect(!what.empty());
    auto n = MakeNode(TNode::TKind::Postfix, kCmpPrec, std::string(negated ? "is not " : "is ") + what);
    n->Args.push_back(std::move(arg));
    return n;
  }

  TNodePtr InList(TNodePtr arg, bool negated) {
    Expect(AtOp("("));
    if (AtWord("SELECT")) throw TUnsupported();
    auto n = MakeNode(TNode::TKind::In, kCmpPrec, "in");
    n->Negated = negated;
    n->Args.push_back(std::move(arg));
    for (TNodePtr& item : List()) n->Args.push_back(std::move(item));
    Expect(AtOp(")"));
    return n;
  }

  // NOT turned round as the server turns it: a comparison into its opposite,
  // IN, BETWEEN, LIKE and IS into their negations, a column into = 0, any
  // other value into "!".
  TNodePtr Negate(TNodePtr arg) {
    using enum TNode::TKind;
    switch (arg->Kind) {
      case Binary: {
        static constexpr std::pair<std::string_view, std::string_view> kOpposite[] = {
            {"=", "<>"}, {"<>", "="}, {"<", ">="}, {">=", "<"}, {">", "<="}, {"<=", ">"}};
        for (const auto& [op, opposite] : kOpposite)
          if (arg->Text == op) {
            arg->Text = opposite;
            return arg;
          }
        break;
      }
      case In:
      case Between:
      case Like: arg->Negated = !arg->Negated; return arg;
      case Postfix:
        arg->Text = arg->Text.starts_with("is not ") ? "is " + arg->Text.substr(7) : "is not " + arg->Text.substr(3);
        return arg;
      case Column: {
        auto cmp = MakeNode(Binary, kCmpPrec, "=");
        cmp->Args.push_back(std::move(arg));
        cmp->Args.push_back(MakeLeaf("0"));
        return cmp;
      }
      case Cond: throw TUnsupported();
      default: break;
    }
    if (arg->Kind == Binary && arg->Prec <= kCmpPrec) throw TUnsupported();
    auto n = MakeNode(Unary, kNegPrec, "!");
    n->Args.push_back(std::move(arg));
    return n;
  }

  TNodePtr Prefix() {
    const TToken* t = Peek();
    if (t == nullptr) throw TUnsupported();
    switch (t->Kind) {
      case TTokKind::String: ++pos_; return MakeLeaf(StringLiteral(*t));
      case TTokKind::Number: ++pos_; return MakeLeaf(AsciiLower(t->Text));
      case TTokKind::Name: return ColumnRef();
      case TTokKind::Op:
        if (t->Text == "(") {
          ++pos_;
          if (AtWord("SELECT")) return Subquery();
          TNodePtr inner = Expr(kLowest);
          Expect(AtOp(")"));
          return inner;
        }
        if (t->Text == "!") {  // NOT that binds tightly
          ++pos_;
          return Negate(Expr(kNegPrec));
        }
        if (t->Text == "-" || t->Text == "~") {
          ++pos_;
          TNodePtr arg = Expr(kNegPrec);
          if (t->Text == "-" && arg->Kind == TNode::TKind::Leaf && !arg->Text.empty() && IsDigitChar(arg->Text[0]))
            return MakeLeaf("-" + arg->Text);
          auto n = MakeNode(TNode::TKind::Unary, kNegPrec, t->Text);
          n->Args.push_back(std::move(arg));
          return n;
        }
        throw TUnsupported();
      case TTokKind::Word: break;
      case TTokKind::Other: throw TUnsupported();
    }
    if (AtWord("NOT")) {
      ++pos_;
      return Negate(Expr(kNotPrec));
    }
    if (AtWord("NULL")) {
      ++pos_;
      return MakeLeaf("NULL");
    }
    if (AtWord("TRUE") || AtWord("FALSE")) {
      ++pos_;
      return MakeLeaf(SameTextAscii(t->Text, "TRUE") ? "1" : "0");
    }
    if (AtWord("CASE")) return Case();
    // DATE '2020-01-01': a typed literal, which the server prints with its value in full.
    if (const TToken* value = Peek(1); value != nullptr && value->Kind == TTokKind::String && value->Introducer.empty())
      for (std::string_view type : {"DATE", "TIME", "TIMESTAMP"})
        if (SameTextAscii(t->Text, type)) {
          std::optional<std::string> literal = MySQLTypedLiteral(type, value->Text);
          if (!literal) throw TUnsupported();
          pos_ += 2;
          return MakeLeaf(std::move(*literal));
        }
    if (AtOp("(", 1)) return Call();
    for (std::string_view f : kNiladicFunctions)
      if (SameTextAscii(t->Text, f)) {
        ++pos_;
        return MakeNode(TNode::TKind::Call, kDefaultPrec, PrintedFunctionName(t->Text));
      }
    if (IsKeyword(t->Text)) throw TUnsupported();
    return ColumnRef();
  }

  TNodePtr ColumnRef() {
    auto n = MakeNode(TNode::TKind::Column, kDefaultPrec, {});
    for (;;) {
      n->Parts.push_back(ReadNamePart());
      if (!AtOp(".")) break;
      ++pos_;
    }
    if (n->Parts.size() > 3) throw TUnsupported();
    return n;
  }

  TNodePtr Call() {
    const std::string written = Peek()->Text;
    if (IsKeyword(written)) throw TUnsupported();
    // COUNT(*) is COUNT(0) to the server.
    if (SameTextAscii(written, "COUNT") && AtOp("*", 2) && AtOp(")", 3)) {
      pos_ += 4;
      return MakeLeaf("count(0)");
    }
    pos_ += 2;  // the name and "("
    auto n = MakeNode(TNode::TKind::Call, kDefaultPrec, PrintedFunctionName(written));
    if (AtWord("DISTINCT")) {
      ++pos_;
      n->Distinct = true;
    }
    // SUBSTRING(s FROM a FOR b) is substr(s,a,b) to the server.
    if ((SameTextAscii(written, "SUBSTRING") || SameTextAscii(written, "SUBSTR")) && !n->Distinct &&
        !PlainArguments()) {
      n->Args.push_back(Expr(kLowest));
      Expect(AtWord("FROM"));
      n->Args.push_back(Expr(kLowest));
      if (SkipWord("FOR")) n->Args.push_back(Expr(kLowest));
      Expect(AtOp(")"));
      return n;
    }
    // Calls whose arguments are no plain list are left to the tokens.
    for (std::string_view special : {"CAST", "CONVERT", "TRIM", "EXTRACT", "POSITION", "CHAR", "GROUP_CONCAT",
                                     "SUBSTRING", "SUBSTR", "MATCH", "JSON_VALUE", "WEIGHT_STRING"})
      if (SameTextAscii(written, special) && !PlainArguments()) throw TUnsupported();
    if (!AtOp(")")) n->Args = List();
    Expect(AtOp(")"));
    // ISNULL(x) is x IS NULL.
    if (SameTextAscii(written, "ISNULL") && n->Args.size() == 1 && !n->Distinct) {
      auto is = MakeNode(TNode::TKind::Postfix, kCmpPrec, "is null");
      is->Args.push_back(std::move(n->Args[0]));
      return is;
    }
    return n;
  }

  // Whether the call's arguments, from the current token to the call's ")",
  // hold no AS, FROM, FOR, IN, USING, "*" or DISTINCT at their own level.
  bool PlainArguments() const {
    int depth = 1;
    for (std::size_t i = pos_; i < toks_.size(); ++i) {
      const TToken& t = toks_[i];
      if (t.Kind == TTokKind::Op && t.Text == "(") ++depth;
      if (t.Kind == TTokKind::Op && t.Text == ")" && --depth == 0) return true;
      if (depth != 1) continue;
      if (t.Kind == TTokKind::Op && t.Text == "*") return false;
      if (t.Kind == TTokKind::Word)
        for (std::string_view w : {"AS", "FROM", "FOR", "IN", "USING", "DISTINCT", "LEADING", "TRAILING", "BOTH"})
          if (SameTextAscii(t.Text, w)) return false;
    }
    return false;
  }

  TNodePtr Case() {
    ++pos_;  // CASE
    auto n = MakeNode(TNode::TKind::Case, kDefaultPrec, "case");
    if (!AtWord("WHEN")) {
      n->HasOperand = true;
      n->Args.push_back(Expr(kLowest));
    }
    if (!AtWord("WHEN")) throw TUnsupported();
    while (AtWord("WHEN")) {
      ++pos_;
      n->Args.push_back(Expr(kLowest));
      Expect(AtWord("THEN"));
      n->Args.push_back(Expr(kLowest));
    }
    if (AtWord("ELSE")) {
      ++pos_;
      n->HasElse = true;
      n->Args.push_back(Expr(kLowest));
    }
    Expect(AtWord("END"));
    return n;
  }

  // "(SELECT ...)" standing for a value, the "(" read.
  TNodePtr Subquery() {
    if (++depth_ > kMaxDepth) throw TUnsupported();
    auto n = MakeNode(TNode::TKind::Subquery, kDefaultPrec, {});
    n->Query = std::make_shared<const TSelect>(Select());
    --depth_;
    Expect(AtOp(")"));
    return n;
  }

  // ---- SELECT

  // An alias after an item or a table: [AS] name.
  std::string Alias() {
    if (AtWord("AS")) {
      ++pos_;
      const TToken* t = Peek();
      if (t == nullptr || (t->Kind != TTokKind::Name && t->Kind != TTokKind::Word && t->Kind != TTokKind::String))
        throw TUnsupported();
      ++pos_;
      return t->Text;
    }
    const TToken* t = Peek();
    if (t != nullptr && (t->Kind == TTokKind::Name || (t->Kind == TTokKind::Word && !IsClauseWord(t->Text)))) {
      ++pos_;
      return t->Text;
    }
    return {};
  }

  static bool IsClauseWord(std::string_view word) {
    for (std::string_view w : {"FROM", "WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "UNION", "JOIN", "INNER", "CROSS",
                               "LEFT", "RIGHT", "NATURAL", "STRAIGHT_JOIN", "ON", "USING", "WINDOW", "INTO", "FOR",
                               "LOCK", "PROCEDURE", "OUTER"})
      if (SameTextAscii(word, w)) return true;
    return IsKeyword(word);
  }

  TSelect Select() {
    Expect(AtWord("SELECT"));
    TSelect sel;
    if (AtWord("DISTINCT") || AtWord("DISTINCTROW")) {
      sel.Distinct = true;
      ++pos_;
    } else if (AtWord("ALL")) {
      ++pos_;
    }
    for (;;) {
      TSelectItem item;
      if (AtOp("*")) {
        ++pos_;
        item.Star = true;
      } else if ((Peek() != nullptr && (Peek()->Kind == TTokKind::Name || Peek()->Kind == TTokKind::Word)) &&
                 AtOp(".", 1) && AtOp("*", 2)) {
        item.Star = true;
        item.StarOf.push_back(Peek()->Text);
        pos_ += 3;
      } else {
        const std::size_t first = pos_;
        item.Expr = Expr(kLowest);
        const std::size_t last = pos_ - 1;
        item.Alias = Alias();
        item.AliasWritten = !item.Alias.empty();
        // The server names a column by the text that computes it.
        if (item.Alias.empty())
          item.Alias = item.Expr->Kind == TNode::TKind::Column
                           ? item.Expr->Parts.back()
                           : std::string(text_.substr(toks_[first].Begin, toks_[last].End - toks_[first].Begin));
      }
      sel.Items.push_back(std::move(item));
      if (!AtOp(",")) break;
      ++pos_;
    }
    if (SkipWord("FROM")) FromTables(sel);
    if (SkipWord("WHERE")) sel.Where = AsCondition(Expr(kLowest));
    if (SkipWord("GROUP")) {
      Expect(AtWord("BY"));
      sel.GroupBy = List();
      if (AtWord("WITH")) throw TUnsupported();
    }
    if (SkipWord("HAVING")) sel.Having = AsCondition(Expr(kLowest));
    if (SkipWord("ORDER")) {
      Expect(AtWord("BY"));
      for (;;) {
        TOrderItem o{Expr(kLowest), false};
        if (AtWord("DESC") || AtWord("ASC")) {
          o.Desc = AtWord("DESC");
          ++pos_;
        }
        sel.OrderBy.push_back(std::move(o));
        if (!AtOp(",")) break;
        ++pos_;
      }
    }
    if (AtWord("LIMIT")) {
      ++pos_;
      const auto number = [this] {
        const TToken* t = Peek();
        if (t == nullptr || t->Kind != TTokKind::Number) throw TUnsupported();
        ++pos_;
        return t->Text;
      };
      const std::string first = number();
      if (AtOp(",")) {
        ++pos_;
        sel.Limit = first + "," + number();
      } else if (AtWord("OFFSET")) {
        ++pos_;
        sel.Limit = number() + "," + first;
      } else {
        sel.Limit = first;
      }
    }
    return sel;
  }

  // The tables of FROM, joined left to right. Parentheses around the joins
  // so far, as the server writes them, are read through; a join whose right
  // side is in parentheses is not read here.
  void FromTables(TSelect& sel) {
    if (AtOp("(")) {
      ++pos_;
      if (++depth_ > kMaxDepth) throw TUnsupported();
      FromTables(sel);
      --depth_;
      Expect(AtOp(")"));
    } else {
      sel.From.push_back(FromTable({}));
    }
    for (;;) {
      std::string word;
      if (AtOp(",")) {
        ++pos_;
        word = "join";
      } else if (AtWord("JOIN") || ((AtWord("INNER") || AtWord("CROSS")) && AtWord("JOIN", 1))) {
        pos_ += AtWord("JOIN") ? 1 : 2;
        word = "join";
      } else if (AtWord("LEFT")) {
        ++pos_;
        if (AtWord("OUTER")) ++pos_;
        Expect(AtWord("JOIN"));
        word = "left join";
      } else {
        return;
      }
      TFromTable table = FromTable(word);
      if (AtWord("ON")) {
        ++pos_;
        table.On = AsCondition(Expr(kLowest));
      } else if (AtWord("USING") || word == "left join") {
        throw TUnsupported();
      }
      sel.From.push_back(std::move(table));
    }
  }

  TFromTable FromTable(std::string word) {
    TFromTable t;
    t.JoinWord = std::move(word);
    t.Name.push_back(ReadNamePart());
    if (AtOp(".")) {
      ++pos_;
      t.Name.push_back(ReadNamePart());
    }
    t.Alias = Alias();
    return t;
  }

  const std::vector<TToken>& toks_;
  std::string_view text_;  // for the names the server gives computed items
  std::size_t pos_ = 0;
  int depth_ = 0;
};

// The tables of a view's FROM, for the columns its names refer to; and its
// items, for an ORDER BY or HAVING that names one by its alias.
struct TScope {
  struct TTable {
    std::string Qualifier;                     // the alias, else the table's name
    std::optional<std::vector<std::string>> Columns;  // unknown when not in the model
  };
  std::vector<TTable> Tables;
  const std::vector<TSelectItem>* Items = nullptr;
  const TScope* Outer = nullptr;  // a subquery's: the SELECT it stands in, for the names it takes from there
  const MySQLColumnsOf* ColumnsOf = nullptr;
};

std::string PrintSelect(const TSelect& sel, const MySQLColumnsOf& aColumnsOf, bool fold, const TScope* outer);

class TPrinter {
 public:
  TPrinter(const TScope* scope, bool fold) : scope_(scope), fold_(fold) {}

  std::string Name(std::string_view name) const { return QuotedName(fold_ ? AsciiUpper(name) : std::string(name)); }

  void Print(const TNode& n, std::string& out) const {
    using enum TNode::TKind;
    switch (n.Kind) {
      case Leaf: out += n.Text; return;
      case Column: PrintColumn(n, out); return;
      case Binary:
        PrintUnder(*n.Args[0], n.Prec, out);
        out += " " + n.Text + " ";
        PrintUnder(*n.Args[1], n.Prec + 1, out);
        return;
      case Cond:
        for (std::size_t i = 0; i < n.Args.size(); ++i) {
          if (i > 0) out += " " + n.Text + " ";
          PrintUnder(*n.Args[i], n.Prec, out);
        }
        return;
      case Unary:
        out += n.Text;
        PrintUnder(*n.Args[0], n.Prec, out);
        return;
      case Postfix:
        PrintUnder(*n.Args[0], n.Prec, out);
        out += " " + n.Text;
        return;
      case In:
        PrintUnder(*n.Args[0], n.Prec, out);
        out += n.Negated ? " not in (" : " in (";
        for (std::size_t i = 1; i < n.Args.size(); ++i) {
          if (i > 1) out += ",";
          Print(*n.Args[i], out);
        }
        out += ")";
        return;
      case Between:
        PrintUnder(*n.Args[0], n.Prec, out);
        out += n.Negated ? " not between " : " between ";
        PrintUnder(*n.Args[1], n.Prec, out);
        out += " and ";
        PrintUnder(*n.Args[2], n.Prec, out);
        return;
      case Like:
        // The server writes NOT LIKE with two blanks before it.
        PrintUnder(*n.Args[0], n.Prec + 1, out);
        out += n.Negated ? "  not like " : " like ";
        PrintUnder(*n.Args[1], n.Prec + 1, out);
        return;
      case Call:
        out += n.Text + "(";
        if (n.Distinct) out += "distinct ";
        for (std::size_t i = 0; i < n.Args.size(); ++i) {
          if (i > 0) out += ",";
          Print(*n.Args[i], out);
        }
        out += ")";
        return;
      case Case: {
        out += "case ";
        std::size_t i = 0;
        if (n.HasOperand) {
          Print(*n.Args[i++], out);
          out += " ";
        }
        const std::size_t whens_end = n.Args.size() - (n.HasElse ? 1 : 0);
        for (; i < whens_end; i += 2) {
          out += "when ";
          Print(*n.Args[i], out);
          out += " then ";
          Print(*n.Args[i + 1], out);
          out += " ";
        }
        if (n.HasElse) {
          out += "else ";
          Print(*n.Args.back(), out);
          out += " ";
        }
        out += "end";
        return;
      }
      case Collate:
        PrintUnder(*n.Args[0], n.Prec, out);
        out += " collate " + n.Text;
        return;
      case Subquery: {
        static const MySQLColumnsOf kNoColumns;
        static const TScope kNoScope;
        const MySQLColumnsOf& columns_of =
            scope_ != nullptr && scope_->ColumnsOf != nullptr ? *scope_->ColumnsOf : kNoColumns;
        out += "(" + PrintSelect(*n.Query, columns_of, fold_, scope_ != nullptr ? scope_ : &kNoScope) + ")";
        return;
      }
    }
  }

  std::string Text(const TNode& n) const {
    std::string out;
    Print(n, out);
    return out;
  }

 private:
  void PrintUnder(const TNode& n, int parent_prec, std::string& out) const {
    const bool parens = n.Prec < parent_prec;
    if (parens) out += '(';
    Print(n, out);
    if (parens) out += ')';
  }

  // A column as the server writes it in a view: qualified by the one table
  // of the FROM that has it, in a subquery of the nearest SELECT whose FROM
  // has it; a name no table has but an item's alias stands for that item's
  // expression.
  void PrintColumn(const TNode& n, std::string& out) const {
    if (scope_ != nullptr && n.Parts.size() == 1) {
      const TScope::TTable* owner = nullptr;
      int owners = 0;
      const auto find_owners = [&](const TScope& scope) {
        for (const TScope::TTable& t : scope.Tables) {
          if (!t.Columns) continue;
          for (const std::string& c : *t.Columns)
            if (SameTextAscii(c, n.Parts[0])) {
              owner = &t;
              ++owners;
              break;
            }
        }
      };
      find_owners(*scope_);
      if (owners == 0 && scope_->Items != nullptr)
        for (const TSelectItem& item : *scope_->Items)
          if (item.Expr != nullptr && SameTextAscii(item.Alias, n.Parts[0])) {
            // The item's expression names no alias in its turn.
            TScope tables = *scope_;
            tables.Items = nullptr;
            TPrinter(&tables, fold_).Print(*item.Expr, out);
            return;
          }
      // A subquery's name that none of its tables has is the SELECT's around it.
      for (const TScope* outer = scope_->Outer; owners == 0 && outer != nullptr; outer = outer->Outer)
        find_owners(*outer);
      if (owners == 0 && scope_->Tables.size() == 1) owner = &scope_->Tables[0];
      if (owner != nullptr && owners <= 1) {
        out += Name(owner->Qualifier) + "." + Name(n.Parts[0]);
        return;
      }
    }
    for (std::size_t i = 0; i < n.Parts.size(); ++i) out += (i > 0 ? "." : "") + Name(n.Parts[i]);
  }

  const TScope* scope_;
  bool fold_;
};

// The tokens written one by one in the same spelling, for what the reader
// above does not know. A bare word stays bare, as written: it may be a word
// of the grammar (AS, DAY, SEPARATOR) that quotes would turn into a name.
std::string TokenByToken(const std::vector<TToken>& toks, const TPrinter& names) {
  std::string out;
  for (std::size_t i = 0; i < toks.size(); ++i) {
    const TToken& t = toks[i];
    const bool call = i + 1 < toks.size() && toks[i + 1].Kind == TTokKind::Op && toks[i + 1].Text == "(";
    std::string text;
    switch (t.Kind) {
      case TTokKind::String: text = StringLiteral(t); break;
      case TTokKind::Number: text = AsciiLower(t.Text); break;
      case TTokKind::Name: text = names.Name(t.Text); break;
      case TTokKind::Word:
        if (call) {
          text = PrintedFunctionName(t.Text);
        } else if (IsKeyword(t.Text)) {
          text = AsciiLower(t.Text);
        } else {
          text = t.Text;
        }
        break;
      case TTokKind::Op: text = t.Text == "!=" ? "<>" : t.Text; break;
      case TTokKind::Other: text = t.Text; break;
    }
    const bool glue_left = t.Kind == TTokKind::Op && (t.Text == ")" || t.Text == "," || t.Text == ".");
    const bool after_open = !out.empty() && (out.back() == '(' || out.back() == '.' || out.back() == ',');
    const bool open_after_call = t.Kind == TTokKind::Op && t.Text == "(" && i > 0 &&
                                 toks[i - 1].Kind == TTokKind::Word && !IsKeyword(toks[i - 1].Text);
    if (!out.empty() && !glue_left && !after_open && !open_after_call) out += ' ';
    out += text;
  }
  return out;
}

// One SELECT as the server prints it in a view, or as a subquery in one
// (outer: the scope around it), whose items keep only the names written.
std::string PrintSelect(const TSelect& sel, const MySQLColumnsOf& aColumnsOf, bool fold, const TScope* outer) {
  TScope scope;
  scope.Outer = outer;
  scope.ColumnsOf = &aColumnsOf;
  for (const TFromTable& t : sel.From) {
    TScope::TTable table{t.Alias.empty() ? t.Name.back() : t.Alias, std::nullopt};
    if (aColumnsOf && t.Name.size() == 1) table.Columns = aColumnsOf(t.Name.back());
    scope.Tables.push_back(std::move(table));
  }
  TPrinter printer(&scope, fold);
  std::string out = sel.Distinct ? "select distinct " : "select ";
  bool first = true;
  for (const TSelectItem& item : sel.Items) {
    const auto column = [&](const std::string& qualifier, const std::string& name) {
      out += (first ? "" : ",") + printer.Name(qualifier) + "." + printer.Name(name) + " AS " + printer.Name(name);
      first = false;
    };
    if (item.Star) {
      if (outer != nullptr) throw TUnsupported();
      // "*" is the columns of the tables, each named.
      for (std::size_t i = 0; i < sel.From.size(); ++i) {
        const TScope::TTable& t = scope.Tables[i];
        if (!item.StarOf.empty() && !SameTextAscii(item.StarOf[0], t.Qualifier)) continue;
        if (!t.Columns) throw TUnsupported();
        for (const std::string& c : *t.Columns) column(t.Qualifier, c);
      }
      continue;
    }
    out += (first ? "" : ",") + printer.Text(*item.Expr);
    if (outer == nullptr || item.AliasWritten) out += " AS " + printer.Name(item.Alias);
    first = false;
  }
  if (!sel.From.empty()) {
    std::string from;
    for (std::size_t i = 0; i < sel.From.size(); ++i) {
      const TFromTable& t = sel.From[i];
      std::string table;
      for (std::size_t k = 0; k < t.Name.size(); ++k) table += (k > 0 ? "." : "") + printer.Name(t.Name[k]);
      if (!t.Alias.empty()) table += " " + printer.Name(t.Alias);
      if (i == 0) {
        from = table;
        continue;
      }
      from = "(" + from + " " + t.JoinWord + " " + table + (t.On ? " on(" + printer.Text(*t.On) + ")" : "") + ")";
    }
    out += " from " + from;
  }
  if (sel.Where) out += " where " + printer.Text(*sel.Where);
  // GROUP BY, HAVING and ORDER BY may name an item by its alias.
  scope.Items = &sel.Items;
  if (!sel.GroupBy.empty()) {
    out += " group by ";
    for (std::size_t i = 0; i < sel.GroupBy.size(); ++i) out += (i > 0 ? "," : "") + printer.Text(*sel.GroupBy[i]);
  }
  if (sel.Having) out += " having " + printer.Text(*sel.Having);
  if (!sel.OrderBy.empty()) {
    out += " order by ";
    for (std::size_t i = 0; i < sel.OrderBy.size(); ++i)
      out += (i > 0 ? "," : "") + printer.Text(*sel.OrderBy[i].Expr) + (sel.OrderBy[i].Desc ? " desc" : "");
  }
  if (!sel.Limit.empty()) out += " limit " + sel.Limit;
  return out;
}

}  // namespace

std::string MySQLNormalExpression(std::string_view aText, bool aFoldNames) {
  const std::vector<TToken> tokens = Tokenize(aText);
  if (tokens.empty()) return {};
  const TPrinter printer(nullptr, aFoldNames);
  try {
    TExpressionReader reader(tokens, aText);
    const TNodePtr root = reader.ReadWhole();
    return printer.Text(*root);
  } catch (const TUnsupported&) {
    return TokenByToken(tokens, printer);
  }
}

std::optional<std::string> MySQLNormalViewBody(std::string_view aBody, bool aFoldNames,
                                               const MySQLColumnsOf& aColumnsOf,
                                               const std::vector<std::string>& aColumnNames) {
  const std::vector<TToken> tokens = Tokenize(aBody);
  try {
    TExpressionReader reader(tokens, aBody);
    std::vector<std::string> unions;
    std::vector<TSelect> selects = reader.ReadSelects(unions);
    // A column list after the view's name names the first SELECT's items.
    if (!aColumnNames.empty()) {
      std::vector<TSelectItem>& items = selects.front().Items;
      if (items.size() != aColumnNames.size()) throw TUnsupported();
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].Star) throw TUnsupported();
        items[i].Alias = aColumnNames[i];
      }
    }
    std::string out;
    for (std::size_t i = 0; i < selects.size(); ++i) {
      if (i > 0) out += " " + unions[i - 1] + " ";
      out += PrintSelect(selects[i], aColumnsOf, aFoldNames, nullptr);
    }
    return out;
  } catch (const TUnsupported&) {
    return std::nullopt;
  }
}

}  // namespace qln
