// A SQL*Plus script through the Oracle parser. First byte: bit 1 statement
// objects as an executor's load gives them.
#include "parsers/oracle/oracle_parser.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/parser_fuzz.h"

using namespace qln;

QLN_FUZZ_TARGET(oracle_script) {
  const fuzz::TOptionByte options(input);
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbOracle);
  TOracleParser parser(nullptr);
  fuzz::TQuietParser quiet(parser, options.Bit(1));
  fuzz::ParseAndLink(parser, model, options.Text);
}
