/*
 * Copies and resets MySQL options, renders a table's options as CREATE TABLE clauses, and evens
 * out a pair of tables before they are compared or written. Def appends clauses in a fixed order,
 * and values that are free text go through MySQLQuoted first.
 */
#include "core/options/mysql_options.h"

#include <string_view>

namespace qln {

namespace {

// A MySQL string literal: single quotes doubled, and backslashes doubled too,
// because by default MySQL reads a backslash as an escape: a comment or path
// ending in one would otherwise swallow the closing quote.
std::string MySQLQuoted(std::string_view text) {
  std::string r;
  r.reserve(text.size() + 2);
  r += '\'';
  for (char c : text) {
    if (c == '\'' || c == '\\') r += c;
    r += c;
  }
  r += '\'';
  return r;
}

}  // namespace

void TMySQLCompareOptions::Assign(const TMySQLCompareOptions& source) {
  if (&source == this) return;
  TMySQLCompareOptions::operator=(source);
}

void TMySQLCompareOptions::Clear() {
  CaseSensitiveIdentifiers = true;
}

void TMySQLServerOptions::Assign(const TMySQLServerOptions& source) {
  if (&source == this) return;
  SQLServerVersion = source.SQLServerVersion;
  CharSet = source.CharSet;
  Names = source.Names;
  mysql_compare_options_.Assign(source.mysql_compare_options_);
}

void TMySQLServerOptions::Clear() {
  SQLServerVersion = TMySQLServerVersionType::st_MySQL_5x;
  CharSet.clear();
  Names.clear();
  mysql_compare_options_.Clear();
}

std::string TMySQLTableOptions::Def() const {
  std::string s;
  auto clause = [&s](std::string_view name, const std::string& value) {
    s += "\r\n";
    s += name;
    s += value;
  };
  // An empty string or a zero number means unstated and writes nothing, so a CheckSum of 0 gives
  // no clause. Engine, character set, collation and the other keyword values go in unquoted,
  // exactly as stored.
  if (!Engine.empty()) clause("ENGINE=", Engine);
  if (AvgRowLength != 0) clause("AVG_ROW_LENGTH=", std::to_string(AvgRowLength));
  if (!DefCharSet.empty()) clause("DEFAULT CHARSET=", DefCharSet);
  if (CheckSum > 0) clause("CHECKSUM=", std::to_string(CheckSum));
  if (!DefCollate.empty()) clause("DEFAULT COLLATE=", DefCollate);
  if (!Comment.empty()) clause("COMMENT=", MySQLQuoted(Comment));
  if (!Connection.empty()) clause("CONNECTION=", MySQLQuoted(Connection));
  if (!DataDirectory.empty()) clause("DATA DIRECTORY=", MySQLQuoted(DataDirectory));
  if (DelayKeyWrite > 0) clause("DELAY_KEY_WRITE=", std::to_string(DelayKeyWrite));
  if (!IndexDirectory.empty()) clause("INDEX DIRECTORY=", MySQLQuoted(IndexDirectory));
  if (!InsertMethod.empty()) clause("INSERT_METHOD=", InsertMethod);
  if (KeyBlockSize > 0) clause("KEY_BLOCK_SIZE=", std::to_string(KeyBlockSize));
  if (MaxRows > 0) clause("MAX_ROWS=", std::to_string(MaxRows));
  if (MinRows > 0) clause("MIN_ROWS=", std::to_string(MinRows));
  if (!PackKeys.empty()) clause("PACK_KEYS=", PackKeys);
  if (!Password.empty()) clause("PASSWORD=", MySQLQuoted(Password));
  if (!RowFormat.empty()) clause("ROW_FORMAT=", RowFormat);
  return s;
}

void ShareUnstatedTableOptions(TMySQLTableOptions& aFirst, TMySQLTableOptions& aSecond) {
  for (auto member : {&TMySQLTableOptions::Engine, &TMySQLTableOptions::DefCharSet, &TMySQLTableOptions::DefCollate}) {
    TCompactString& a = aFirst.*member;
    TCompactString& b = aSecond.*member;
    // One side is filled only from the other: an empty Engine facing InnoDB becomes InnoDB. Two
    // stated values stay as they are even when they differ, and two empty ones stay empty.
    if (a.empty())
      a = b;
    else if (b.empty())
      b = a;
  }
}

}  // namespace qln
