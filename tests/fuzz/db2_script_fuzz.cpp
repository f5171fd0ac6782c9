// A DB2 script (db2look's form, ";" statements, BEGIN ... END bodies) through
// the DB2 parser. First byte: bit 1 statement objects as an executor's load
// gives them.
#include "parsers/db2/db2_parser.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/parser_fuzz.h"

using namespace qln;

QLN_FUZZ_TARGET(db2_script) {
  const fuzz::TOptionByte options(input);
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbDB2);
  TDB2Parser parser(nullptr);
  fuzz::TQuietParser quiet(parser, options.Bit(1));
  fuzz::ParseAndLink(parser, model, options.Text);
}
