/*
 * Colours SQL by dialect: a dialect picks one keyword table, from which SetDialect builds the word
 * string that the base lexer reads through keywords(). IsKeyword searches the same table directly.
 * An editor already using the lexer must have it set again after a dialect change.
 */
#include "app/gui/sql_lexer.h"

#include <span>

#include <QColor>
#include <QFont>
#include <QFontDatabase>

#include "core/keywords/asa_keywords.h"
#include "core/keywords/ib_keywords.h"
#include "core/keywords/local_sql_keywords.h"
#include "core/keywords/mssql_keywords.h"
#include "core/keywords/mysql_keywords.h"
#include "core/keywords/oracle_keywords.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDatabaseType;

std::span<const TResWordSymb> KeywordTable(TDatabaseType db) {
  switch (db) {
    case dbInterBase: return IBResWords;
    case dbSybaseASA: return ASAResWords;
    case dbMySQL: return MySQLResWords;
    case dbOracle: return OracleResWords;
    case dbMSSQL:
    case dbSybaseASE: return MSSQLResWords;
    default: return LocalSQLResWords;
  }
}

}  // namespace

TSqlLexer::TSqlLexer(QObject* parent) : QsciLexerSQL(parent) {
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  setDefaultFont(fixed);
  setFont(fixed);
  setColor(QColor(0x00, 0x00, 0x90), Keyword);
  setColor(QColor(0x00, 0x70, 0x00), Comment);
  setColor(QColor(0x00, 0x70, 0x00), CommentLine);
  setColor(QColor(0x90, 0x00, 0x00), SingleQuotedString);
  setColor(QColor(0x80, 0x00, 0x80), Number);
  // The member's default value alone would leave the word string empty; this call fills it.
  SetDialect(dbInterBase);
}

void TSqlLexer::SetDialect(TDatabaseType aDatabaseType) {
  dialect_ = aDatabaseType;
  // Rebuilt from scratch, so no words of the former dialect remain.
  keywords_.clear();
  for (const TResWordSymb& row : KeywordTable(aDatabaseType)) {
    if (row.Sy < kSyFirstKeyword) continue;  // the scanner's own symbols, not words
    if (!keywords_.empty()) keywords_ += ' ';
    keywords_ += AsciiLower(row.Ident);
  }
  // The editors ask again for the words when the lexer is set anew.
  emit propertyChanged("", "");
}

const char* TSqlLexer::keywords(int set) const {
  // The pointer leads into keywords_ and holds only until the next SetDialect.
  if (set == 1) return keywords_.c_str();
  return QsciLexerSQL::keywords(set);
}

bool TSqlLexer::IsKeyword(const std::string& word) const {
  // Uses the same threshold as SetDialect, so scanner symbols do not count as keywords here
  // either.
  return FindSymbol(KeywordTable(dialect_), word) >= kSyFirstKeyword;
}

}  // namespace qln
