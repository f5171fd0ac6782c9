// The SQL colouring of the script views (the update script, the metadata panes,
// the SQL editor): QScintilla's SQL lexer with the keywords of the dialect the
// script is written in, from the parsers' own keyword tables.
#pragma once

#include <string>

#include <Qsci/qscilexersql.h>

#include "core/vocabulary/types.h"

namespace qln {

class TSqlLexer final : public QsciLexerSQL {
  Q_OBJECT

 public:
  explicit TSqlLexer(QObject* parent = nullptr);

  // InterBase/Firebird, SQL Anywhere, MySQL and Oracle have their own words;
  // MS SQL and ASE share MS SQL's; any other dialect takes standard SQL's.
  void SetDialect(TDatabaseType aDatabaseType);
  TDatabaseType Dialect() const { return dialect_; }

  // Set 1: the dialect's keywords, lower case as the lexer compares them.
  const char* keywords(int set) const override;
  bool IsKeyword(const std::string& word) const;

 private:
  TDatabaseType dialect_ = TDatabaseType::dbInterBase;
  std::string keywords_;  // blank-separated
};

}  // namespace qln
