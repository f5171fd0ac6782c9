// The tokenizer and SQL parser base every dialect builds on, alone: symbols,
// strings, numbers, quoted names, comments and the terminator, read to the
// end. First byte: the dialect the scanner switches on (T-SQL operator forms,
// MySQL escapes) and bit 7 a "^" terminator in place of ";".
#include "core/keywords/ib_keywords.h"
#include "parsers/sql/custom_sql_parser.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/parser_fuzz.h"

using namespace qln;

QLN_FUZZ_TARGET(sql_framework) {
  const fuzz::TOptionByte options(input);
  TObjs model;
  TCustomSQLParser parser(nullptr, IBResWords);
  parser.SetDatabaseType(static_cast<TDatabaseType>((options.Bits & 0x7F) % kDatabaseTypeCount));
  if (options.Bit(7)) parser.SetTerm("^");
  fuzz::TQuietParser quiet(parser, false);
  fuzz::ParseAndLink(parser, model, options.Text);
}
