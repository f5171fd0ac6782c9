// Prints a libFuzzer dictionary of a dialect's keywords, from the keyword
// tables the parsers themselves use, so the fuzzers try the words the parsers
// switch on.
//
//   qln_fuzz_dictionary ib|pg|mysql|oracle|mssql|db2|asa > FILE
#include <iostream>
#include <span>
#include <string_view>

#include "core/keywords/asa_keywords.h"
#include "core/keywords/db2_keywords.h"
#include "core/keywords/ib_keywords.h"
#include "core/keywords/mssql_keywords.h"
#include "core/keywords/mysql_keywords.h"
#include "core/keywords/oracle_keywords.h"
#include "core/keywords/pg_keywords.h"

namespace {

void Print(std::string_view word) {
  std::cout << '"';
  for (char c : word) {
    if (c == '"' || c == '\\') std::cout << '\\';
    std::cout << c;
  }
  std::cout << "\"\n";
}

void Print(std::span<const qln::TResWordSymb> table) {
  for (const qln::TResWordSymb& row : table) Print(row.Ident);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view dialect = argc > 1 ? argv[1] : "";
  if (dialect == "ib") {
    Print(qln::IBResWords);
  } else if (dialect == "pg") {
    Print(qln::PGResWords);
  } else if (dialect == "mysql") {
    Print(qln::MySQLResWords);
    for (std::string_view word : qln::MySQLReservedWords) Print(word);
  } else if (dialect == "oracle") {
    Print(qln::OracleResWords);
  } else if (dialect == "mssql") {
    Print(qln::MSSQLResWords);
  } else if (dialect == "db2") {
    Print(qln::DB2ResWords);
  } else if (dialect == "asa") {
    Print(qln::ASAResWords);
    for (std::string_view word : qln::ASAReservedWords) Print(word);
  } else {
    std::cerr << "usage: qln_fuzz_dictionary ib|pg|mysql|oracle|mssql|db2|asa\n";
    return 2;
  }
  return 0;
}
