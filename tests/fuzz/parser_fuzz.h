// What the parser targets share: a parser quiet as a reader runs it (messages
// go to its message list, not to the prompter), and a script handed over as
// the script readers and executors hand one over, line by line.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/objs.h"
#include "core/script/statement.h"
#include "parsers/framework/custom_parser.h"
#include "rtl/text.h"

namespace qln::fuzz {

// Silences the parser's events; with `statements`, each statement it reports
// gets a statement object of its own, as an executor's load gives it.
class TQuietParser {
 public:
  TQuietParser(TCustomParser& parser, bool statements) {
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
    parser.OnLogNextLine = [](TObject*, const std::string&) {};
    parser.OnAddStatement = [this, statements](TObject*, const std::string&, TStatType, const std::string&,
                                               TDbObject, TDbOperation, const std::string&, TObject*& st) {
      st = nullptr;
      if (!statements) return;
      statements_.push_back(std::make_unique<TStatement>(nullptr));
      st = statements_.back().get();
    };
  }

 private:
  std::vector<std::unique_ptr<TStatement>> statements_;
};

// The script's lines through the parser into the model, then the step a
// reader runs once all its input is read.
inline void ParseAndLink(TCustomParser& parser, TObjs& model, std::string_view script) {
  parser.ParseScript(SplitLines(script), &model);
  parser.Link_Depend();
}

}  // namespace qln::fuzz
