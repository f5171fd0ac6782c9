// A T-SQL script (GO batches) through the MS SQL parser. First byte: bit 0
// names are case-sensitive, bit 1 statement objects as an executor's load
// gives them.
#include "parsers/mssql/mssql_parser.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/parser_fuzz.h"

using namespace qln;

QLN_FUZZ_TARGET(mssql_script) {
  const fuzz::TOptionByte options(input);
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbMSSQL);
  model.MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = options.Bit(0);
  TMSSQLParser parser(nullptr);
  fuzz::TQuietParser quiet(parser, options.Bit(1));
  fuzz::ParseAndLink(parser, model, options.Text);
}
