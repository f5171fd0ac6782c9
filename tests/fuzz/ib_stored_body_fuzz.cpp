// A body as the Firebird catalogue stores it, read again by the body parser
// (ParseObjBody, as the catalogue reader does) into an object of a small
// model. First byte: which object's body it is.
#include "core/model/objs.h"
#include "core/model/db_object.h"
#include "parsers/ib/ib_ex_parser.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/parser_fuzz.h"

using namespace qln;

namespace {

constexpr std::string_view kSchema =
    "CREATE DOMAIN DM AS INTEGER DEFAULT 0 CHECK (VALUE > 0);\n"
    "CREATE TABLE T (A INTEGER, B VARCHAR(10), C COMPUTED BY (A + 1), CONSTRAINT CK CHECK (A > 0));\n"
    "CREATE INDEX IX ON T COMPUTED BY (A * 2);\n"
    "CREATE VIEW V AS SELECT A FROM T;\n"
    "CREATE EXCEPTION E 'e';\n"
    "CREATE GENERATOR G;\n"
    "SET TERM ^ ;\n"
    "CREATE PROCEDURE P (X INTEGER) RETURNS (N INTEGER) AS BEGIN N = X; SUSPEND; END^\n"
    "CREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN NEW.A = 1; END^\n"
    "SET TERM ; ^\n";

TDbObj* Pick(TObjs& model, std::uint8_t which) {
  switch (which % 7) {
    case 0: return model.GetProcedure("P");
    case 1: return model.GetTrigger("TR");
    case 2: return model.GetView("V");
    case 3: return model.GetTableField("T", "C");
    case 4: return model.GetConstraint("CK");
    case 5: return model.GetIndex("IX");
    default: return model.GetDomain("DM");
  }
}

}  // namespace

QLN_FUZZ_TARGET(ib_stored_body) {
  const fuzz::TOptionByte options(input);
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbInterBase);
  TIbExParser parser(nullptr);
  parser.IBServerOptions().SQLDialect = 3;
  fuzz::TQuietParser quiet(parser, false);
  parser.ParseScript(SplitLines(kSchema), &model);
  TDbObj* obj = Pick(model, options.Bits);
  if (obj == nullptr) return;
  obj->Body = std::string(options.Text);
  parser.ParseObjBody(obj);
}
