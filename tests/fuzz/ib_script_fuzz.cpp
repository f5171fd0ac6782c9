// An isql script through the InterBase/Firebird parser the program creates
// (the script parser with its body parser). First byte: bit 0 SQL dialect 3
// (else 1), bit 1 each statement gets a statement object as an executor's load
// gives it, bits 2-7 the server version.
#include "parsers/ib/ib_ex_parser.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/parser_fuzz.h"

using namespace qln;

QLN_FUZZ_TARGET(ib_script) {
  const fuzz::TOptionByte options(input);
  const auto version = static_cast<TIBSQLServerVersionType>((options.Bits >> 2) % kIBSQLServerVersionTypeCount);
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbInterBase);
  model.IBServerOptions().SQLServerVersion = version;
  TIbExParser parser(nullptr);
  parser.IBServerOptions().SQLServerVersion = version;
  parser.IBServerOptions().SQLDialect = options.Bit(0) ? 3 : 1;
  fuzz::TQuietParser quiet(parser, options.Bit(1));
  fuzz::ParseAndLink(parser, model, options.Text);
}
