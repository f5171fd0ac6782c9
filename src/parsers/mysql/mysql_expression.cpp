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
// flattened. What the reader here does not know (subqueries, CAST, INTERVAL,
// variables, ...) is kept in its order of tokens, written token by token.
#include <cstddef>
#include <memory>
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
  std::string Text;       // Word: as written; Name: unquoted; String: the value; else as written
  std::string Introducer;  // a string's _charset, lower case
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
  while (i < t.size()) {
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
      // An introducer just before: _utf8mb4'x'.
      if (!out.empty() && out.back().Kind == TTokKind::Word && out.back().Text.size() > 1 &&
          out.back().Text[0] == '_') {
        tok.Introducer = AsciiLower(out.back().Text);
        out.pop_back();
      }
      out.push_back(std::move(tok));
    } else if (c == '`') {
      out.push_back({TTokKind::Name, ReadQuoted(t, i, c), {}});
    } else if (IsDigitChar(c) || (c == '.' && IsDigitChar(n))) {
      const std::size_t beg = i;
      if (c == '0' && (n == 'x' || n == 'X' || n == 'b' || n == 'B')) i += 2;
      while (i < t.size() && (IsWordChar(t[i]) || t[i] == '.' ||
                              ((t[i] == '+' || t[i] == '-') && (t[i - 1] == 'e' || t[i - 1] == 'E'))))
        ++i;
      std::string text(t.substr(beg, i - beg));
      if (text.front() == '.') text.insert(0, "0");
      out.push_back({TTokKind::Number, text, {}});
    } else if (IsWordStart(c)) {
      const std::size_t beg = i;
      while (i < t.size() && IsWordChar(t[i])) ++i;
      std::string word(t.substr(beg, i - beg));
      // x'0F' and b'01': a literal, kept as written.
      if (word.size() == 1 && i < t.size() && t[i] == '\'' &&
          (word == "x" || word == "X" || word == "b" || word == "B")) {
        std::size_t j = i;
        ReadQuoted(t, j, '\'');
        out.push_back({TTokKind::Number, AsciiLower(word) + std::string(t.substr(i, j - i)), {}});
        i = j;
        continue;
      }
      out.push_back({TTokKind::Word, std::move(word), {}});
    } else {
      static constexpr std::string_view kOps[] = {"<=>", "<>", "!=", "<=", ">=", "<<", ">>", "&&", "||", ":="};
      std::string op(1, c);
      for (std::string_view o : kOps)
        if (t.substr(i, o.size()) == o) {
          op = o;
          break;
        }
      i += op.size();
      out.push_back({TTokKind::Op, op, {}});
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

struct TNode {
  enum class TKind { Leaf, Binary, Cond, Unary, Postfix, In, Between, Like, Call, Case, Collate };
  TKind Kind = TKind::Leaf;
  int Prec = kDefaultPrec;
  std::string Text;  // leaf text, operator or function name, postfix words, collation
  bool Negated = false;
  bool HasOperand = false;  // CASE x WHEN ...
  bool HasElse = false;
  std::vector<std::unique_ptr<TNode>> Args;
};
using TNodePtr = std::unique_ptr<TNode>;

class TExpressionReader {
 public:
  TExpressionReader(const std::vector<TToken>& tokens, bool fold) : toks_(tokens), fold_(fold) {}

  TNodePtr ReadWhole() {
    TNodePtr e = Expr(kLowest);
    if (pos_ != toks_.size()) throw TUnsupported();
    return e;
  }

  std::string Name(std::string_view name) const { return QuotedName(fold_ ? AsciiUpper(name) : std::string(name)); }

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

  static TNodePtr Make(TNode::TKind kind, int prec, std::string text) {
    auto n = std::make_unique<TNode>();
    n->Kind = kind;
    n->Prec = prec;
    n->Text = std::move(text);
    return n;
  }
  static TNodePtr Leaf(std::string text) { return Make(TNode::TKind::Leaf, kDefaultPrec, std::move(text)); }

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
    // NOT IN, NOT LIKE, NOT BETWEEN, NOT REGEXP.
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

  TNodePtr Expr(int min_prec) {
    if (++depth_ > kMaxDepth) throw TUnsupported();
    TNodePtr left = Prefix();
    for (;;) {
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
        auto n = Make(TNode::TKind::Between, kBetweenPrec, "between");
        n->Negated = negated;
        n->Args.push_back(std::move(left));
        n->Args.push_back(Expr(kBitOrPrec));
        Expect(AtWord("AND"));
        n->Args.push_back(Expr(kBitOrPrec));
        left = std::move(n);
      } else if (op == "like") {
        auto n = Make(TNode::TKind::Like, kCmpPrec, "like");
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
        auto n = Make(TNode::TKind::Collate, kCollatePrec, AsciiLower(name->Text));
        n->Args.push_back(std::move(left));
        left = std::move(n);
      } else if (op == "and" || op == "or") {
        TNodePtr right = Expr(prec + 1);
        auto n = Make(TNode::TKind::Cond, prec, op);
        // AND and OR lists are one list to the server, however they nest.
        for (TNodePtr* side : {&left, &right}) {
          if ((*side)->Kind == TNode::TKind::Cond && (*side)->Text == op) {
            for (TNodePtr& a : (*side)->Args) n->Args.push_back(std::move(a));
          } else {
            n->Args.push_back(std::move(*side));
          }
        }
        left = std::move(n);
      } else {
        TNodePtr right = Expr(prec + 1);
        auto n = Make(TNode::TKind::Binary, prec, op);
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
    auto n = Make(TNode::TKind::Postfix, kCmpPrec, std::string(negated ? "is not " : "is ") + what);
    n->Args.push_back(std::move(arg));
    return n;
  }

  TNodePtr InList(TNodePtr arg, bool negated) {
    Expect(AtOp("("));
    if (AtWord("SELECT")) throw TUnsupported();
    auto n = Make(TNode::TKind::In, kCmpPrec, "in");
    n->Negated = negated;
    n->Args.push_back(std::move(arg));
    for (;;) {
      n->Args.push_back(Expr(kLowest));
      if (!AtOp(",")) break;
      ++pos_;
    }
    Expect(AtOp(")"));
    return n;
  }

  // NOT over a comparison, IN, BETWEEN, LIKE or IS: the server turns it round.
  TNodePtr Negate(TNodePtr arg) {
    using enum TNode::TKind;
    if (arg->Kind == Binary) {
      static constexpr std::pair<std::string_view, std::string_view> kOpposite[] = {
          {"=", "<>"}, {"<>", "="}, {"<", ">="}, {">=", "<"}, {">", "<="}, {"<=", ">"}};
      for (const auto& [op, opposite] : kOpposite)
        if (arg->Text == op) {
          arg->Text = opposite;
          return arg;
        }
    } else if (arg->Kind == In || arg->Kind == Between || arg->Kind == Like) {
      arg->Negated = !arg->Negated;
      return arg;
    } else if (arg->Kind == Postfix) {
      arg->Text = arg->Text.starts_with("is not ") ? "is " + arg->Text.substr(7) : "is not " + arg->Text.substr(3);
      return arg;
    }
    throw TUnsupported();
  }

  TNodePtr Prefix() {
    const TToken* t = Peek();
    if (t == nullptr) throw TUnsupported();
    switch (t->Kind) {
      case TTokKind::String: ++pos_; return Leaf(StringLiteral(*t));
      case TTokKind::Number: ++pos_; return Leaf(AsciiLower(t->Text));
      case TTokKind::Name: return ColumnRef();
      case TTokKind::Op:
        if (t->Text == "(") {
          ++pos_;
          if (AtWord("SELECT")) throw TUnsupported();
          TNodePtr inner = Expr(kLowest);
          Expect(AtOp(")"));
          return inner;
        }
        if (t->Text == "-" || t->Text == "~") {
          ++pos_;
          TNodePtr arg = Expr(kNegPrec);
          if (t->Text == "-" && arg->Kind == TNode::TKind::Leaf && !arg->Text.empty() && IsDigitChar(arg->Text[0]))
            return Leaf("-" + arg->Text);
          auto n = Make(TNode::TKind::Unary, kNegPrec, t->Text);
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
      return Leaf("NULL");
    }
    if (AtWord("TRUE") || AtWord("FALSE")) {
      ++pos_;
      return Leaf(SameTextAscii(t->Text, "TRUE") ? "1" : "0");
    }
    if (AtWord("CASE")) return Case();
    if (AtOp("(", 1)) return Call();
    for (std::string_view f : kNiladicFunctions)
      if (SameTextAscii(t->Text, f)) {
        ++pos_;
        return Make(TNode::TKind::Call, kDefaultPrec, PrintedFunctionName(t->Text));
      }
    if (IsKeyword(t->Text)) throw TUnsupported();
    return ColumnRef();
  }

  TNodePtr ColumnRef() {
    std::string text;
    for (;;) {
      const TToken* t = Peek();
      if (t == nullptr || (t->Kind != TTokKind::Word && t->Kind != TTokKind::Name)) throw TUnsupported();
      text += Name(t->Text);
      ++pos_;
      if (!AtOp(".")) break;
      text += ".";
      ++pos_;
    }
    return Leaf(text);
  }

  TNodePtr Call() {
    const std::string written = Peek()->Text;
    // Calls whose arguments are no plain list.
    for (std::string_view special : {"CAST", "CONVERT", "TRIM", "EXTRACT", "POSITION", "COUNT", "CHAR",
                                     "GROUP_CONCAT", "SUBSTRING", "SUBSTR", "MATCH", "JSON_VALUE"})
      if (SameTextAscii(written, special) && !PlainArguments()) throw TUnsupported();
    if (IsKeyword(written)) throw TUnsupported();
    pos_ += 2;  // the name and "("
    auto n = Make(TNode::TKind::Call, kDefaultPrec, PrintedFunctionName(written));
    if (!AtOp(")")) {
      for (;;) {
        n->Args.push_back(Expr(kLowest));
        if (!AtOp(",")) break;
        ++pos_;
      }
    }
    Expect(AtOp(")"));
    return n;
  }

  // Whether the call's arguments up to its ")" hold no AS, FROM, FOR, IN,
  // USING, "*" or DISTINCT at their own level.
  bool PlainArguments() const {
    int depth = 0;
    for (std::size_t i = pos_ + 1; i < toks_.size(); ++i) {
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
    auto n = Make(TNode::TKind::Case, kDefaultPrec, "case");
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

  const std::vector<TToken>& toks_;
  bool fold_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

void Print(const TNode& n, std::string& out);

void PrintUnder(const TNode& n, int parent_prec, std::string& out) {
  const bool parens = n.Prec < parent_prec;
  if (parens) out += '(';
  Print(n, out);
  if (parens) out += ')';
}

void Print(const TNode& n, std::string& out) {
  using enum TNode::TKind;
  switch (n.Kind) {
    case Leaf: out += n.Text; return;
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
      for (; i + 1 < whens_end; i += 2) {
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
  }
}

// The tokens written one by one in the same spelling, for what the reader
// above does not know. A bare word stays bare, as written: it may be a word
// of the grammar (AS, DAY, SEPARATOR) that quotes would turn into a name.
std::string TokenByToken(const std::vector<TToken>& toks, const TExpressionReader& names) {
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
    const bool open_after_call = t.Kind == TTokKind::Op && t.Text == "(" && i > 0 && toks[i - 1].Kind == TTokKind::Word &&
                                 !IsKeyword(toks[i - 1].Text);
    if (!out.empty() && !glue_left && !after_open && !open_after_call) out += ' ';
    out += text;
  }
  return out;
}

}  // namespace

std::string MySQLNormalExpression(std::string_view aText, bool aFoldNames) {
  const std::vector<TToken> tokens = Tokenize(aText);
  TExpressionReader reader(tokens, aFoldNames);
  if (tokens.empty()) return {};
  try {
    const TNodePtr root = reader.ReadWhole();
    std::string out;
    Print(*root, out);
    return out;
  } catch (const TUnsupported&) {
    return TokenByToken(tokens, reader);
  }
}

}  // namespace qln
