// A text the PostgreSQL catalogue reader reads again (ParseObjText): a view's
// query, a function's source or whole definition, pg_get_triggerdef's and
// pg_get_ruledef's texts. First byte: which kind.
#include "core/model/procedure.h"
#include "core/model/rule.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/pg/pg_sql_parser.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/parser_fuzz.h"

using namespace qln;

namespace {

// Goes into the model before the fuzzed text is read, so a text that names t, its columns or f can
// meet objects that exist.
constexpr std::string_view kSchema =
    "CREATE TABLE t (id integer PRIMARY KEY, x text);\n"
    "CREATE FUNCTION f(a integer) RETURNS integer LANGUAGE sql AS $$ SELECT a $$;\n";

std::unique_ptr<TDbObj> Make(TObjs& model, std::uint8_t which) {
  std::unique_ptr<TDbObj> obj;
  switch (which % 4) {
    case 0: obj = std::make_unique<TViwData>(&model); break;
    case 1: {
      auto fn = std::make_unique<TPrcData>(&model);
      // Bit 2 chooses the language apart from the kind: bytes 1 and 5 both give 1 modulo 4, but 1
      // makes a plpgsql function and 5 an sql one.
      fn->Language = which & 4 ? "sql" : "plpgsql";
      obj = std::move(fn);
      break;
    }
    case 2: obj = std::make_unique<TTrgData>(&model); break;
    default: obj = std::make_unique<TRulData>(&model); break;
  }
  obj->SetObjName("o");
  obj->SetSchema("public");
  return obj;
}

}  // namespace

QLN_FUZZ_TARGET(pg_stored_text) {
  const fuzz::TOptionByte options(input);
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  TPGSQLParser parser(nullptr);
  fuzz::TQuietParser quiet(parser, false);
  parser.ParseScript(SplitLines(kSchema), &model);
  // The object is built on the model but never added to it. Being declared after the model, it is
  // destroyed first.
  std::unique_ptr<TDbObj> obj = Make(model, options.Bits);
  obj->Body = std::string(options.Text);
  parser.ParseObjText(obj.get());
}
