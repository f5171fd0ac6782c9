// A text the MySQL catalogue reader hands the parser (ParseObjTxt): SHOW
// CREATE TABLE or VIEW, a routine's CREATE text in a DELIMITER block, a
// trigger's body. First byte: which kind.
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/mysql/mysql_parser.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/parser_fuzz.h"

using namespace qln;

QLN_FUZZ_TARGET(mysql_stored_text) {
  const fuzz::TOptionByte options(input);
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbMySQL);
  TMySQLParser parser(nullptr);
  fuzz::TQuietParser quiet(parser, false);
  parser.Objs = &model;  // a reader's parser has its reader's model
  const std::string text(options.Text);
  switch (options.Bits % 4) {
    case 0: {
      TTblData table(&model);
      table.SetObjName("t");
      table.Text = text;
      parser.ParseObjTxt(&table);
      parser.RemoveTableKeys("t");
      break;
    }
    case 1: {
      TViwData view(&model);
      view.SetObjName("v");
      view.Text = text;
      parser.ParseObjTxt(&view);
      break;
    }
    case 2: {
      auto* routine = dynamic_cast<TPrcData*>(model.AddObj(std::make_unique<TPrcData>(&model)));
      if (routine == nullptr) return;
      routine->SetObjName("r");
      routine->Text = "DELIMITER $$\r\n" + text + "$$\r\nDELIMITER ;\r\n";
      parser.ParseObjTxt(routine);
      break;
    }
    default: {
      TTrgData trigger(&model);
      trigger.SetObjName("tr");
      trigger.Body = text;
      parser.ParseObjTxt(&trigger);
      break;
    }
  }
  parser.Link_Depend();
}
