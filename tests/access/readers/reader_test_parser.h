// A small parser that stands in for a dialect's script parser, so the readers
// run whole: it files what its statements describe in the reader's model,
// through the reader's accept test, and records what the readers ask of it.
//
//   TABLE T A B;     a table T with INTEGER columns A and B
//   DOMAIN D;        an INTEGER domain D
//   EXCEPTION E;     an exception E
//   BAD;             an error at its position
//   anything else    a warning
// Statements end at ";". Names are upper-cased, as unquoted SQL names are.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "access/exec/script_load_parser.h"
#include "core/engine/scripted_extract.h"
#include "core/model/db_object.h"
#include "core/model/exception.h"
#include "core/model/model_builder.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "parsers/framework/custom_parser.h"

namespace qln::test {

class TReaderTestParser : public TCustomParser {
 public:
  explicit TReaderTestParser(TCustomExtract* aReader) : TCustomParser(aReader) {}
  std::string_view ClassName() const override { return "TReaderTestParser"; }

  void ParseText() override {
    NextSymbol();
    while (Sy != kSyEOF) {
      std::vector<std::string> words;
      const int line = Line, col = PosX();
      while (Sy != kSyEOF && Sy != kSyTerm && Sy != kSySemicolon) {
        words.push_back(Sy == kSyIdent ? Ident : SyResWord);
        NextSymbol();
      }
      if (!words.empty()) Statement(words, line, col);
      if (Sy != kSyEOF) NextSymbol();
    }
  }

  void ParseObjBody(TDbObj* aObj) override { BodiesParsed.push_back(aObj->ObjName()); }
  void ParseObjTxt(TDbObj* aObj) override { TextsParsed.push_back(aObj->ObjName()); }
  void Link_Depend() override { ++LinkCalls; }

  std::vector<std::string> BodiesParsed;  // ParseObjBody, in call order
  std::vector<std::string> TextsParsed;   // ParseObjTxt, in call order
  int LinkCalls = 0;
  int SQLDialectSeen = 0;  // the model's, handed over by BeforeParse

 private:
  void Statement(const std::vector<std::string>& words, int line, int col) {
    const std::string& verb = words[0];
    if (verb == "TABLE" && words.size() >= 2) {
      auto table = std::make_unique<TTblData>(Objs);
      table->SetObjName(words[1]);
      for (std::size_t i = 2; i < words.size(); ++i) AddColumn(*table, words[i]);
      AddObj(std::move(table));
    } else if (verb == "DOMAIN" && words.size() >= 2) {
      AddObj(MakeDomain(Objs, words[1], TDBFieldType::iftInteger));
    } else if (verb == "EXCEPTION" && words.size() >= 2) {
      auto exception = std::make_unique<TExcData>(Objs);
      exception->SetObjName(words[1]);
      AddObj(std::move(exception));
    } else if (verb == "BAD") {
      ErrMsgAt("Bad statement", col, line);
    } else {
      WrnMsg("Statement skipped: " + verb);
    }
  }
};

// Registers the test parser for a dialect's readers while alive, and gives
// back the registration it replaced (the dialect's own parser, once built in).
class TRegisteredReaderParser {
 public:
  explicit TRegisteredReaderParser(TDatabaseType db) : db_(db) {
    if (const TScriptLoadParser* before = FindScriptLoadParser(db)) previous_ = *before;
    TScriptLoadParser registration;
    registration.CreateForReader = [](TCustomExtract& reader) {
      return std::make_unique<TReaderTestParser>(&reader);
    };
    registration.BeforeParse = [](TCustomParser& parser, const TCustomObjs& model) {
      static_cast<TReaderTestParser&>(parser).SQLDialectSeen = model.IBServerOptions().SQLDialect;
    };
    RegisterScriptLoadParser(db, std::move(registration));
  }
  ~TRegisteredReaderParser() { RegisterScriptLoadParser(db_, previous_); }
  TRegisteredReaderParser(const TRegisteredReaderParser&) = delete;
  TRegisteredReaderParser& operator=(const TRegisteredReaderParser&) = delete;

 private:
  TDatabaseType db_;
  TScriptLoadParser previous_;  // empty: none was registered
};

}  // namespace qln::test
