// PostgreSQL's own extension scripts against the server: the functions,
// operators, base types and operator classes that CREATE EXTENSION makes are
// exactly those the parser reads from the extension's script.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "access/readers/pg_script_live.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/operator.h"
#include "core/model/operator_class.h"
#include "core/model/procedure.h"
#include "parsers/pg/pg_sql_parser.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

// Creates a PostgreSQL extension at a fixed version, then describes its members twice as sets of
// strings: ModelMembers from the script in this directory, ServerMembers from the system
// catalogues. ExpectSameMembers compares the two sets, so both functions must spell a member
// identically, down to spaces and commas. The path holds the server's major version, 15.
constexpr const char* kExtensionDir = "/usr/share/postgresql/15/extension/";

// A type as the server's format_type writes it, from the model's text.
std::string ServerType(std::string text) {
  // format_type leaves out the schema of a type found on the search path, so "public.seg" has to
  // become "seg"; 7 is the length of the prefix.
  if (StartsWithText(text, "public.")) text.erase(0, 7);
  return text;
}

std::set<std::string> ModelMembers(const TObjs& m) {
  std::set<std::string> out;
  for (TDbObj* obj : m.Prc) {
    const auto* fn = static_cast<TPrcData*>(obj);
    std::string args;
    for (const auto& p : fn->Params) {
      // The server's proargtypes holds input arguments only, so pure output parameters are left
      // out here too; input-output ones stay.
      if (p->InOut == TParamInOutType::ioOut) continue;
      args += (args.empty() ? "" : ", ") + ServerType(AsciiLower(p->FieldTypeDef()));
    }
    out.insert("function " + fn->ObjName() + "(" + args + ")");
  }
  for (TDbObj* obj : m.Opr) {
    const auto* op = static_cast<TOprData*>(obj);
    out.insert("operator " + op->ObjName() + " (" + (op->LeftArg.empty() ? "NONE" : op->LeftArg) + ", " +
               (op->RightArg.empty() ? "NONE" : op->RightArg) + ")");
  }
  // Base types share this list with domains; the flag picks them out, to match the typtype = 'b'
  // condition on the server side.
  for (TDbObj* obj : m.Dmn)
    if (static_cast<TDmnData*>(obj)->PGOptions.PGType) out.insert("type " + obj->ObjName());
  for (TDbObj* obj : m.Opc) out.insert("operator class " + obj->ObjKeyDef());
  return out;
}

class PGExtensionLiveTest : public TPGScriptLiveTest {
 protected:
  std::set<std::string> ServerMembers(const std::string& extension) {
    // Each query must alias its catalogue table x for this join to fit. Oids are unique only
    // within one catalogue, so each query also adds its own classid condition.
    const std::string member =
        " join pg_depend d on d.objid = x.oid and d.deptype = 'e' join pg_extension e on e.oid = d.refobjid"
        " where e.extname = '" +
        extension + "'";
    // string_agg over no arguments gives null, which would turn the whole string null; coalesce
    // keeps such a function as "name()". Array types have typtype 'b' as well, so the not exists
    // clause drops those that another type names as its typarray.
    const std::string queries[] = {
        "select 'function ' || x.proname || '(' || coalesce((select string_agg(format_type(t, null), ', ' "
        "order by i) from unnest(x.proargtypes) with ordinality u(t, i)), '') || ')' from pg_proc x" +
            member + " and d.classid = 'pg_proc'::regclass",
        "select 'operator ' || x.oprname || ' (' || case when x.oprleft = 0 then 'NONE' else "
        "format_type(x.oprleft, null) end || ', ' || case when x.oprright = 0 then 'NONE' else "
        "format_type(x.oprright, null) end || ')' from pg_operator x" +
            member + " and d.classid = 'pg_operator'::regclass",
        "select 'type ' || x.typname from pg_type x" + member +
            " and d.classid = 'pg_type'::regclass and x.typtype = 'b'"
            " and not exists (select 1 from pg_type a where a.typarray = x.oid)",
        "select 'operator class ' || x.opcname || '(' || a.amname || ')' from pg_opclass x join pg_am a on "
        "a.oid = x.opcmethod" +
            member + " and d.classid = 'pg_opclass'::regclass",
    };
    std::set<std::string> out;
    auto c = Make(TDatabaseType::dbPostgreSQL, db_name_);
    c->SetConnected(true);
    for (const std::string& sql : queries) {
      auto q = c->CreateQuery();
      // Casts such as 'pg_proc'::regclass contain colons that do not mark parameters.
      q->SetParamCheck(false);
      q->SetSQLText(sql);
      q->Open();
      for (; !q->Eof(); q->Next()) out.insert(q->Fields()[0].AsString());
    }
    return out;
  }

  void ExpectSameMembers(const std::string& extension, const std::string& version) {
    ASSERT_TRUE(Run("CREATE EXTENSION " + extension + " VERSION '" + version + "'")) << last_error_;
    TPGScriptRead read(std::string(kExtensionDir) + extension + "--" + version + ".sql");
    ASSERT_TRUE(read.Ok) << read.ErrorSummary();
    const std::set<std::string> model = ModelMembers(read.Model()), server = ServerMembers(extension);
    std::vector<std::string> only_model, only_server;
    // set_difference needs sorted input, which std::set gives. Running it both ways lets a failure
    // name the extra members of each side.
    std::set_difference(model.begin(), model.end(), server.begin(), server.end(), std::back_inserter(only_model));
    std::set_difference(server.begin(), server.end(), model.begin(), model.end(), std::back_inserter(only_server));
    EXPECT_TRUE(only_model.empty() && only_server.empty())
        << "only in the model: " << ::testing::PrintToString(only_model)
        << "\nonly on the server: " << ::testing::PrintToString(only_server);
  }
};

TEST_F(PGExtensionLiveTest, SegMembersAreTheModels) {
  ExpectSameMembers("seg", "1.1");
}

TEST_F(PGExtensionLiveTest, CubeMembersAreTheModels) {
  ExpectSameMembers("cube", "1.2");
}

}  // namespace
}  // namespace qln::test
