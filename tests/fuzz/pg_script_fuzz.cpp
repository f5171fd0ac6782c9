// A PostgreSQL script (hand-written or pg_dump's) through the PostgreSQL
// parser. First byte: bit 0 standard_conforming_strings off from the start, as
// an older dump sets it.
#include "parsers/pg/pg_sql_parser.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/parser_fuzz.h"

using namespace qln;

QLN_FUZZ_TARGET(pg_script) {
  const fuzz::TOptionByte options(input);
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  TPGSQLParser parser(nullptr);
  fuzz::TQuietParser quiet(parser, options.Bit(1));
  std::string script;
  if (options.Bit(0)) script = "SET standard_conforming_strings = off;\n";
  script += options.Text;
  fuzz::ParseAndLink(parser, model, script);
}
