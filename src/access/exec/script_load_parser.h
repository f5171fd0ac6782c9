// How a dialect's script parser plugs into the executors' LoadScript. A parser
// of a dialect registers itself here; an executor whose dialect has none
// reports so and loads nothing, rather than giving a silently empty script.
#pragma once

#include <functional>
#include <memory>

#include "core/vocabulary/types.h"

namespace qln {

class TCustomObjs;
class TCustomParser;
class TSQLExec;

struct TScriptLoadParser {
  // Makes the load parser for an executor: without owner, set up from the
  // executor's options (the InterBase/Firebird parser takes its server version
  // and starts in SQL dialect 1, which the script's SET SQL DIALECT changes).
  std::function<std::unique_ptr<TCustomParser>(const TSQLExec& aExec)> Create;
  // After parsing: hands the executor what the script named (CONNECT's
  // database and user; for InterBase/Firebird also the SQL dialect and
  // character set). aModel is the scratch model the parser filled.
  std::function<void(const TCustomParser& aParser, const TCustomObjs& aModel, TSQLExec& aExec)> TakeOptions;
};

// Registers the load parser of a dialect (dbAbstract: the plain SQL parser);
// one without Create removes the registration.
void RegisterScriptLoadParser(TDatabaseType aDatabaseType, TScriptLoadParser aParser);
// The registration of a dialect, or null.
const TScriptLoadParser* FindScriptLoadParser(TDatabaseType aDatabaseType);

}  // namespace qln
