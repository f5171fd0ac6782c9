// A SQL Anywhere script (GO batches, "%" and "//" comments) through the SQL
// Anywhere parser. First byte: bit 1 statement objects as an executor's load
// gives them.
#include "parsers/asa/asa_parser.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/parser_fuzz.h"

using namespace qln;

QLN_FUZZ_TARGET(asa_script) {
  const fuzz::TOptionByte options(input);
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbSybaseASA);
  TASAParser parser(nullptr);
  fuzz::TQuietParser quiet(parser, options.Bit(1));
  fuzz::ParseAndLink(parser, model, options.Text);
}
