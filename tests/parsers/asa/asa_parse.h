// A SQL Anywhere model read from script lines, with the statements the parser
// reported and its messages, for the SQL Anywhere parser tests.
#pragma once

#include <string_view>

#include "core/model/event.h"
#include "core/model/grant.h"
#include "core/model/publication.h"
#include "parsers/asa/asa_parser.h"
#include "parsers/dialect_parse.h"

namespace qln::test {

using TASAReported = TReportedStatement;

class TASAParse : public TDialectParse<TASAParser, TASAParse> {
 public:
  TASAParse() : TDialectParse(TDatabaseType::dbSybaseASA) {}

  // Parses a text as it stands (its own line breaks), as a catalogue text or
  // a loaded file is read.
  TASAParse& ParseRaw(std::string_view text) {
    parser.SetText(text);
    parser.ParseText();
    return *this;
  }

  TEvtData* Event(std::string_view name) const { return dynamic_cast<TEvtData*>(model.GetEvent(name)); }
  TPblData* Publication(std::string_view name) const {
    return dynamic_cast<TPblData*>(model.GetPublication(name));
  }
};

}  // namespace qln::test
