// A definition text as GET_DDL writes it, read by the Oracle parser for the
// catalogue reader (ParseObjText). First byte: which kind of object.
#include "core/model/package.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/oracle/oracle_parser.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/parser_fuzz.h"

using namespace qln;

QLN_FUZZ_TARGET(oracle_stored_text) {
  const fuzz::TOptionByte options(input);
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbOracle);
  TOracleParser parser(nullptr);
  fuzz::TQuietParser quiet(parser, false);
  parser.Objs = &model;
  std::unique_ptr<TDbObj> made;
  switch (options.Bits % 5) {
    case 0: made = std::make_unique<TTblData>(&model); break;
    case 1: made = std::make_unique<TViwData>(&model); break;
    case 2: made = std::make_unique<TPrcData>(&model); break;
    case 3: made = std::make_unique<TTrgData>(&model); break;
    default: made = std::make_unique<TPkgData>(&model); break;
  }
  made->SetObjName("O");
  made->Text = std::string(options.Text);
  TDbObj* obj = model.AddObj(std::move(made));
  if (obj == nullptr) return;
  parser.ParseObjText(obj);
  parser.Link_Depend();
}
