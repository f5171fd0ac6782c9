// An Oracle model read from script lines, with the statements the parser
// reported and its messages, for the Oracle parser tests.
#pragma once

#include <string_view>

#include "core/model/generator.h"
#include "core/model/grant.h"
#include "core/model/package.h"
#include "parsers/oracle/oracle_parser.h"
#include "parsers/dialect_parse.h"

namespace qln::test {

using TOracleReported = TReportedStatement;

class TOracleParse : public TDialectParse<TOracleParser, TOracleParse> {
 public:
  TOracleParse() : TDialectParse(TDatabaseType::dbOracle) {}

  TPkgData* Package(std::string_view name) const { return dynamic_cast<TPkgData*>(model.GetPackage(name)); }
  TGnrData* Sequence(std::string_view name) const {
    return dynamic_cast<TGnrData*>(model.GetGenerator(name));
  }
};

}  // namespace qln::test
