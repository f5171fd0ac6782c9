// A MySQL script (hand-written or mariadb-dump's, with its version comments
// and DELIMITER blocks) through the MySQL parser. First byte: bit 0 names are
// case-sensitive, bit 1 statement objects as an executor's load gives them.
#include "parsers/mysql/mysql_parser.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/parser_fuzz.h"

using namespace qln;

QLN_FUZZ_TARGET(mysql_script) {
  const fuzz::TOptionByte options(input);
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbMySQL);
  model.MySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers = options.Bit(0);
  TMySQLParser parser(nullptr);
  fuzz::TQuietParser quiet(parser, options.Bit(1));
  fuzz::ParseAndLink(parser, model, options.Text);
}
