// How a dialect's script parser plugs into the rest of the access layer: the
// executors' LoadScript, the script-file readers and the parse step of the
// catalogue readers all take the parser registered for their dialect. A
// dialect without one says so and reads or loads nothing, rather than giving a
// silently empty script or model.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "core/vocabulary/types.h"

namespace qln {

class TCustomExtract;
class TCustomObjs;
class TCustomParser;
class TSQLExec;

struct TScriptLoadParser {
  // Makes the load parser for an executor: without owner, set up from the
  // executor's options (the InterBase/Firebird parser takes its server version
  // and starts in SQL dialect 1, which the script's SET SQL DIALECT changes).
  std::function<std::unique_ptr<TCustomParser>(const TSQLExec& aExec)> Create = nullptr;
  // After parsing: hands the executor what the script named (CONNECT's
  // database and user; for InterBase/Firebird also the SQL dialect and
  // character set). aModel is the scratch model the parser filled.
  std::function<void(const TCustomParser& aParser, const TCustomObjs& aModel, TSQLExec& aExec)> TakeOptions =
      nullptr;
  // Makes the parser of a reader, with the reader as owner: the parser files
  // what it reads in the reader's model, through the reader's accept test.
  std::function<std::unique_ptr<TCustomParser>(TCustomExtract& aReader)> CreateForReader = nullptr;
  // Before each read: hands the parser what the model knows of its database
  // (InterBase/Firebird: server version and SQL dialect). May be empty.
  std::function<void(TCustomParser& aParser, const TCustomObjs& aModel)> BeforeParse = nullptr;
};

// Registers the parser of a dialect (dbAbstract: the plain SQL parser); one
// with neither Create nor CreateForReader removes the registration.
void RegisterScriptLoadParser(TDatabaseType aDatabaseType, TScriptLoadParser aParser);
// The registration of a dialect, or null.
const TScriptLoadParser* FindScriptLoadParser(TDatabaseType aDatabaseType);

// The dialect as a DBA names it ("InterBase/Firebird", "MS SQL", ...), for the
// messages of a dialect without parser.
std::string_view DialectName(TDatabaseType aDatabaseType);

}  // namespace qln
