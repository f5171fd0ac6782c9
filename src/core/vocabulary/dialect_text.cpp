#include "core/vocabulary/dialect_text.h"

#include <cstddef>

namespace qln {

std::string_view DefaultTermStr(TDatabaseType aDatabaseType) {
  using enum TDatabaseType;
  switch (aDatabaseType) {
    case dbSybaseASA:
    case dbSybaseASE: return "\r\ngo\r\n";
    case dbMSSQL: return "\r\nGO\r\n";
    default: return ";\r\n";
  }
}

std::string_view ScriptLineBreak(TDatabaseType aDatabaseType) {
  return aDatabaseType == TDatabaseType::dbPostgreSQL ? "\n" : "\r\n";
}

namespace {

// Every character escaped below is ASCII, and in UTF-8 every byte of a
// multi-byte character is >= 0x80, so a byte scan never splits a character:
// those bytes are copied as they are.

std::string MySQLQuoted(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 2);
  s += '\'';
  for (char c : text) {
    switch (c) {
      case '"': s += "\\\""; break;
      case '\'': s += "\\'"; break;
      case '\\': s += "\\\\"; break;
      case '\r': s += "\\r"; break;
      case '\n': s += "\\n"; break;
      case '\b': s += "\\b"; break;
      case '\t': s += "\\t"; break;
      case '\0': s += "\\0"; break;
      // Upper-case Z: the server reads an unknown escape such as \z as the bare
      // letter, which would turn character 26 into "z".
      case '\x1A': s += "\\Z"; break;
      default: s += c;
    }
  }
  s += '\'';
  return s;
}

bool NeedsPGEscapeString(std::string_view text) {
  return text.find_first_of(std::string_view("\\\b\t\0", 4)) != std::string_view::npos;
}

// A plain '...' literal takes a backslash literally on servers with
// standard_conforming_strings on (the default since 9.1), and as an escape on
// older or differently set ones. An E'...' literal means the same on every
// server, so texts that need a backslash are written that way, and texts that
// don't stay in the plain form.
std::string PGQuoted(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 3);
  const bool escaped = NeedsPGEscapeString(text);
  if (escaped) s += 'E';
  s += '\'';
  for (char c : text) {
    switch (c) {
      case '\'': s += "''"; break;
      case '\\': s += "\\\\"; break;
      case '\b': s += "\\b"; break;
      case '\t': s += "\\t"; break;
      // The server's text type cannot hold NUL; written as an escape it makes
      // the server refuse the statement instead of storing a different value.
      case '\0': s += "\\x00"; break;
      default: s += c;
    }
  }
  s += '\'';
  return s;
}

std::string StandardQuoted(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 2);
  s += '\'';
  for (char c : text) {
    if (c == '\'') s += '\'';
    s += c;
  }
  s += '\'';
  return s;
}

}  // namespace

std::string DBQuotedStr(std::string_view text, TDatabaseType aDatabaseType) {
  using enum TDatabaseType;
  switch (aDatabaseType) {
    case dbMySQL: return MySQLQuoted(text);
    case dbPostgreSQL: return PGQuoted(text);
    default: return StandardQuoted(text);
  }
}

std::string CommentSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/') out += ' ';
  }
  return out;
}

std::string JoinSchemaName(std::string_view schema, std::string_view name) {
  if (schema.empty()) return std::string(name);
  std::string s;
  s.reserve(schema.size() + 1 + name.size());
  s += schema;
  s += '.';
  s += name;
  return s;
}

bool TryStrToInteger(std::string_view text, std::int32_t& value) {
  value = 0;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  unsigned base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;  // no digits at all
  // The magnitude may reach 2^31 only for a negative number.
  const std::uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return false;
  }
  value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                   : static_cast<std::int32_t>(magnitude);
  return true;
}

}  // namespace qln
