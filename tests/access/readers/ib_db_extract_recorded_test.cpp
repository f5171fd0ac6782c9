// The InterBase/Firebird catalogue reader on catalogues that cannot run here
// (older InterBase and Firebird servers), answered with recorded rows: the
// statements it sends, line by line, for what the probe found, and what it
// makes of rows a Firebird 3 server never gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "access/connection/connection.h"
#include "access/readers/ib_db_extract.h"
#include "access/readers/ib_recorded_catalogue.h"
#include "access/readers/reader_test_parser.h"
#include "access/readers/reader_test_support.h"
#include "access/recording_bridge.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/exception.h"
#include "core/model/generator.h"
#include "core/model/grant.h"
#include "core/model/external_function.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/role.h"
#include "core/model/table.h"
#include "core/model/view.h"
#include "rtl/text.h"

namespace qln {
namespace {

using Lines = std::vector<std::string>;
using enum TDatabaseType;
using enum TDBFieldType;
using test::I;
using test::Recorder;
using test::S;

// The tests share one path: fill `catalogue`, call Read(), then look at two results, the
// statements kept by Recorder() and the objects built in the model. Recorder() is a free function,
// so its contents do not belong to the fixture; a test that reads twice has to reset them itself
// if it wants to look at the second run alone.
class RecordedIBDBExtractTest : public ::testing::Test {
 protected:
  // Recording is started before the connection is set up with the recording layer. The reader then
  // gets the addresses of the structure and the connection, so both must outlive it.
  RecordedIBDBExtractTest() : parser(dbInterBase) {
    test::StartRecording();
    conn.Name = "Conn1";
    conn.SetDatabaseType(dbInterBase);
    conn.SetConnectionType(test::kRecordingLayer);
    conn.ConnectionOptions().DatabaseName = "/data/legacy.gdb";
    reader.SetDBStructure(&holder);
    reader.SetQLNConnection(&conn);
    // Both callbacks capture the fixture and append to its lists, and nothing here empties those
    // lists between two reads. `errors` supplies the failure text in Read(); `log` is what
    // Logged() searches.
    reader.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    reader.OnLogNextLine = [this](TObject*, const std::string& t) { log.push_back(t); };
  }

  // Install() runs on each call, so a test may change rows, probe codes or the character set and
  // read again. ASSERT_TRUE leaves this function but not the test that called it: after a failed
  // extraction the test body goes on, and its later checks may fail as a consequence. Look at the
  // first failure reported.
  void Read() {
    catalogue.Install();
    // The first message is shown because later ones may follow from it. The empty check is needed,
    // as front() on an empty vector is undefined behaviour.
    ASSERT_TRUE(reader.ExtractDatabase()) << (errors.empty() ? "" : errors.front());
  }
  // Used on both sides of Read(): before it to set server options such as the version or
  // IgnoreIBEObjects, after it to inspect what was extracted. Options set this way have to be in
  // place when Read() starts, as the reader picks its statements by them.
  TObjs& Model() { return *holder.Metadata(); }
  // The statements sent, each as its lines.
  std::vector<Lines> Sent() const {
    // Splitting into lines keeps the line end out of the expected tables. The exceptions query,
    // for example, is three entries here, while the recorded event for it is one string joined
    // with "\r\n". Trailing spaces stay significant.
    std::vector<Lines> out;
    for (const std::string& sql : Recorder().statements) out.push_back(SplitLines(sql));
    return out;
  }
  // The lines of the first statement of a kind that was sent.
  Lines SentOf(const std::string& kind) const {
    // Count queries are passed over, so a step's real select is returned even when a count ran
    // before it. For a query that is sent again for several parents, the first one is enough,
    // because the name is a parameter and not part of the text.
    for (const std::string& sql : Recorder().statements)
      if (test::TRecordedCatalogue::KindOf(sql) == kind && sql.find("Count(*)") == std::string::npos)
        return SplitLines(sql);
    // An empty result means that no such statement was sent. The callers then fail on their own
    // checks, since neither a list of wanted lines nor a size of 1 matches it.
    return {};
  }
  // Compares whole lines, so the text must match exactly, dots included.
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

  test::TTerminateGuard terminate_guard;
  test::TRegisteredReaderParser parser;
  TQLNConnection conn;
  TDBStructure holder;
  // Declared after the connection and the structure it points to. Members are destroyed in reverse
  // order, so the reader goes first and its pointers never outlive their targets.
  TIBDBExtract reader;
  test::TRecordedCatalogue catalogue;
  Lines errors, log;
};

// One object of every kind, as an InterBase 5 catalogue holds them.
void FillOneOfEach(test::TRecordedCatalogue& c) {
  // A plain key such as "functions" answers a step's main query; a key with a name, such as
  // "arguments:F1", answers the detail query to which that name is bound. RDB$RETURN_ARGUMENT 0
  // says that the argument at position 0 is the returned value, which leaves position 1 as the one
  // parameter.
  c.Rows["functions"] = {{{"RDB$FUNCTION_NAME", S("F1")}, {"RDB$RETURN_ARGUMENT", I(0)}}};
  c.Rows["arguments:F1"] = {
      {{"RDB$ARGUMENT_POSITION", I(0)}, {"RDB$FIELD_TYPE", I(8)}, {"RDB$FIELD_LENGTH", I(4)}, {"RDB$MECHANISM", I(0)}},
      {{"RDB$ARGUMENT_POSITION", I(1)}, {"RDB$FIELD_TYPE", I(8)}, {"RDB$FIELD_LENGTH", I(4)}, {"RDB$MECHANISM", I(1)}}};
  // There is no RDB$FIELD_PRECISION in this row, as on a server without that column. Type and
  // scale are then what the reader has to go on: scale -2 must come out as a NUMERIC with scale 2.
  c.Rows["domains"] = {{{"RDB$FIELD_NAME", S("D1")},
                        {"RDB$FIELD_TYPE", I(8)},
                        {"RDB$FIELD_SUB_TYPE", I(0)},
                        {"RDB$FIELD_SCALE", I(-2)},
                        {"RDB$FIELD_LENGTH", I(4)}}};
  c.Rows["tables"] = {{{"RDB$RELATION_NAME", S("T1")}}};
  // The keys follow the aliases of the column query, so length and scale are F_FLD_LENGTH and
  // F_FIELD_SCALE here but RDB$FIELD_LENGTH and RDB$FIELD_SCALE for a domain. A column row under
  // the domain names would not match the select list. RDB$DIMENSIONS 1 on B is what leads to the
  // dimensions query.
  c.Rows["columns:T1"] = {
      {{"RDB$FIELD_NAME", S("A")}, {"F_FLD_NAME", S("RDB$1")}, {"RDB$FIELD_TYPE", I(8)}, {"F_FLD_SUB_TYPE", I(0)},
       {"F_FIELD_SCALE", I(-2)}, {"F_FLD_LENGTH", I(4)}, {"RDB$NULL_FLAG", I(1)}},
      {{"RDB$FIELD_NAME", S("B")}, {"F_FLD_NAME", S("RDB$2")}, {"RDB$FIELD_TYPE", I(8)}, {"RDB$DIMENSIONS", I(1)},
       {"F_FLD_LENGTH", I(4)}}};
  // Dimensions are looked up by the column's source field, RDB$2, and not by the column name B.
  // The bounds 1 and 5 come back as the single array bound {1, 5}.
  c.Rows["dimensions:RDB$2"] = {{{"RDB$LOWER_BOUND", I(1)}, {"RDB$UPPER_BOUND", I(5)}}};
  c.Rows["views"] = {{{"RDB$RELATION_NAME", S("V1")}, {"RDB$VIEW_SOURCE", S("select A from T1")}}};
  // The column's source, RDB$1, is the value bound to the query that follows, which finds the
  // relations whose columns use the same source.
  c.Rows["view columns:V1"] = {{{"RDB$FIELD_NAME", S("A")}, {"RDB$FIELD_SOURCE", S("RDB$1")}}};
  // The view's own column shares the source: the table's column is the one shown.
  c.Rows["sources:RDB$1"] = {{{"RDB$RELATION_NAME", S("V1")}, {"RDB$FIELD_NAME", S("A")}},
                             {{"RDB$RELATION_NAME", S("T1")}, {"RDB$FIELD_NAME", S("A")}}};
  // The row carries a description in both catalogue tests. Whether it reaches the model depends on
  // probe code 7: without it the description stays empty, with it this very text is expected.
  c.Rows["generators"] = {{{"RDB$GENERATOR_NAME", S("G1")}, {"RDB$DESCRIPTION", S("never read here")}}};
  // The source has bare "\n" line ends on purpose; the model is expected to hold the body with
  // "\r\n".
  c.Rows["procedures"] = {{{"RDB$PROCEDURE_NAME", S("P1")}, {"RDB$PROCEDURE_SOURCE", S("begin\n  exit;\nend")}}};
  // In the parameter query the field type is aliased too, as F_FLD_TYPE, unlike in the column
  // query, where it keeps the name RDB$FIELD_TYPE.
  c.Rows["parameters:P1"] = {{{"RDB$PARAMETER_NAME", S("X")},
                              {"RDB$PARAMETER_TYPE", I(0)},
                              {"RDB$FIELD_SOURCE", S("RDB$3")},
                              {"F_FLD_TYPE", I(8)},
                              {"F_FLD_LENGTH", I(4)}}};
  c.Rows["triggers"] = {{{"RDB$TRIGGER_NAME", S("TR1")}, {"RDB$RELATION_NAME", S("T1")}, {"RDB$TRIGGER_TYPE", I(1)},
                         {"RDB$TRIGGER_SOURCE", S("as begin end")}}};
  // IX1 is a plain index, so it belongs to the index step. The indices behind constraints (UQ1,
  // RDB$PRIMARY1, FK1) are answered in their own steps, yet their columns are also found under
  // "segments:", although those steps spell the segment query differently.
  c.Rows["indices"] = {
      {{"RDB$INDEX_NAME", S("IX1")}, {"RDB$RELATION_NAME", S("T1")}, {"RDB$SEGMENT_COUNT", I(1)}}};
  c.Rows["segments:IX1"] = {{{"RDB$FIELD_NAME", S("A")}}};
  // The spaces around the message are deliberate. Names are expected without their padding, but a
  // message must be kept unchanged, as a trimmed one would alter the user's text.
  c.Rows["exceptions"] = {{{"RDB$EXCEPTION_NAME", S("E1")}, {"RDB$MESSAGE", S(" Kept as stored ")}}};
  c.Rows["uniques"] = {{{"RDB$CONSTRAINT_NAME", S("UQ1")}, {"RDB$RELATION_NAME", S("T1")},
                        {"RDB$INDEX_NAME", S("UQ1")}, {"RDB$INDEX_TYPE", I(0)}}};
  c.Rows["segments:UQ1"] = {{{"RDB$FIELD_NAME", S("B")}}};
  c.Rows["primary keys"] = {{{"RDB$CONSTRAINT_NAME", S("INTEG_5")}, {"RDB$RELATION_NAME", S("T1")},
                             {"RDB$INDEX_NAME", S("RDB$PRIMARY1")}}};
  c.Rows["segments:RDB$PRIMARY1"] = {{{"RDB$FIELD_NAME", S("A")}}};
  // A key from T1 to itself: column B refers to column A. Both detail queries are bound to the
  // foreign key's index name; the second goes from that index through rdb$foreign_key to the index
  // it refers to, and reads that one's columns.
  c.Rows["foreign keys"] = {{{"RDB$CONSTRAINT_NAME", S("FK1")}, {"FK_RELATION_NAME", S("T1")},
                             {"FK_INDEX_NAME", S("FK1")}, {"PK_RELATION_NAME", S("T1")}}};
  c.Rows["segments:FK1"] = {{{"RDB$FIELD_NAME", S("B")}}};
  c.Rows["referenced:FK1"] = {{{"RDB$FIELD_NAME", S("A")}}};
  // A check has no text of its own in the constraint rows: the reader takes it from the source of
  // the trigger that enforces it, which is why the row has RDB$TRIGGER_SOURCE.
  c.Rows["checks"] = {{{"RDB$CONSTRAINT_NAME", S("INTEG_7")}, {"RDB$RELATION_NAME", S("T1")},
                       {"RDB$TRIGGER_SOURCE", S("CHECK (A > 0)")}}};
}

// One round trip finds out what the catalogue offers. A branch returns its code when its column
// exists and no row when it does not, so code 6 is missing on a server without
// RDB$RELATIONS.RDB$RELATION_TYPE. Two branches differ: 1 returns the database character set and
// its default collation, and 10 asks for the table RDB$ROLES and not for a column. These codes are
// what the tests put in ProbeCodes. The text is compared as a single line, so even the place of
// branch 13, after 16, matters.
const std::string kProbe =
    " select cast(1 as integer) Typ, cast(d.rdb$character_set_name as varchar(64)) Val1, "
    "cast(c.rdb$default_collate_name as varchar(64)) Val2  from rdb$database d left join rdb$character_sets c ON "
    "(d.rdb$character_set_name = c.rdb$character_set_name)"
    " union select cast(2 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$FIELDS') and (rdb$field_name = "
    "'RDB$FIELD_PRECISION')"
    " union select cast(6 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$RELATIONS') and (rdb$field_name = "
    "'RDB$RELATION_TYPE')"
    " union select cast(7 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$GENERATORS') and (rdb$field_name = "
    "'RDB$DESCRIPTION')"
    " union select cast(8 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$ROLES') and (rdb$field_name = "
    "'RDB$DESCRIPTION')"
    " union select cast(9 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$ROLES') and (rdb$field_name = "
    "'RDB$SYSTEM_FLAG')"
    " union select cast(10 as integer), cast(rdb$relation_name as varchar(64)), cast(' ' as varchar(64))  from "
    "rdb$relations where (rdb$relation_name = 'RDB$ROLES')"
    " union select cast(11 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$REF_CONSTRAINTS') and (rdb$field_name "
    "= 'RDB$UPDATE_RULE')"
    " union select cast(12 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$REF_CONSTRAINTS') and (rdb$field_name "
    "= 'RDB$DELETE_RULE')"
    " union select cast(14 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$PROCEDURE_PARAMETERS') and "
    "(rdb$field_name = 'RDB$PARAMETER_MECHANISM')"
    " union select cast(15 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$PROCEDURE_PARAMETERS') and "
    "(rdb$field_name = 'RDB$DEFAULT_SOURCE')"
    " union select cast(16 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$PROCEDURE_PARAMETERS') and "
    "(rdb$field_name = 'RDB$COLLATION_ID')"
    " union select cast(13 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$FUNCTION_ARGUMENTS') and "
    "(rdb$field_name = 'RDB$FIELD_PRECISION')"
    " union select cast(17 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$RELATION_FIELDS') and (rdb$field_name "
    "= 'RDB$GENERATOR_NAME')"
    " union select cast(18 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$RELATION_FIELDS') and (rdb$field_name "
    "= 'RDB$IDENTITY_TYPE')"
    " union select cast(19 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$PROCEDURE_PARAMETERS') and "
    "(rdb$field_name = 'RDB$RELATION_NAME')"
    " union select cast(20 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$FUNCTIONS') and (rdb$field_name = "
    "'RDB$LEGACY_FLAG')"
    " union select cast(21 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$FUNCTION_ARGUMENTS') and "
    "(rdb$field_name = 'RDB$PACKAGE_NAME')"
    " union select cast(22 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$PROCEDURES') and (rdb$field_name = "
    "'RDB$PACKAGE_NAME')"
    " union select cast(23 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$PROCEDURE_PARAMETERS') and "
    "(rdb$field_name = 'RDB$PACKAGE_NAME')"
    " union select cast(24 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$PROCEDURES') and (rdb$field_name = "
    "'RDB$ENGINE_NAME')"
    " union select cast(25 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$TRIGGERS') and (rdb$field_name = "
    "'RDB$ENGINE_NAME')"
    " union select cast(26 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$PROCEDURE_PARAMETERS') and "
    "(rdb$field_name = 'RDB$NULL_FLAG')"
    " union select cast(27 as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
    "varchar(64)) from rdb$relation_fields where (rdb$relation_name = 'RDB$GENERATORS') and (rdb$field_name "
    "= "
    "'RDB$GENERATOR_INCREMENT')";

// The three kinds of privilege rows, in the order the walk merges them; the
// privileges on the server's own tables and procedures are not read.
const Lines kGrantColumns = {" SELECT PRV.RDB$USER, PRV.RDB$GRANTOR, PRV.RDB$PRIVILEGE,",
                             " PRV.RDB$GRANT_OPTION, PRV.RDB$RELATION_NAME, PRV.RDB$FIELD_NAME,",
                             " PRV.RDB$USER_TYPE, PRV.RDB$OBJECT_TYPE, Cast(0 as integer) SRT"};
// Repeated in each of the three selects below, because a condition in one part of a union does not
// filter the others.
const std::string kGrantsIBE = " and PRV.RDB$RELATION_NAME not like 'IBE$%' ";
// Built by a lambda when the program starts. It must stay below kGrantColumns and kGrantsIBE:
// objects at namespace scope in one source file are initialized in the order of their definitions,
// so moving it up would read them before they exist.
const Lines kGrantsSql = [] {
  Lines sql = kGrantColumns;
  // First part: role memberships, which are the rows with privilege 'M'. They are taken from
  // RDB$USER_PRIVILEGES alone, with no join.
  for (const char* line : {" FROM RDB$USER_PRIVILEGES PRV", " WHERE ", "  PRV.RDB$OBJECT_TYPE = 13 AND ",
                           "  PRV.RDB$USER_TYPE = 8 AND ", "  PRV.RDB$PRIVILEGE = 'M' "})
    sql.push_back(line);
  sql.push_back(kGrantsIBE);
  sql.push_back(" UNION");
  // The select list is repeated unchanged, since the parts of a union must agree in the number and
  // types of their columns.
  sql.insert(sql.end(), kGrantColumns.begin(), kGrantColumns.end());
  // Second part: privileges on tables and views. The join with RDB$RELATIONS gives access to the
  // owner, whose own rows are left out, and to the system flag, where null counts as a user's
  // object just like 0. Memberships are excluded here because the first part has them.
  for (const char* line :
       {" FROM RDB$USER_PRIVILEGES PRV, RDB$RELATIONS REL", " WHERE", "  PRV.RDB$RELATION_NAME = REL.RDB$RELATION_NAME and",
        "  PRV.RDB$PRIVILEGE <> 'M' AND", "  REL.RDB$OWNER_NAME <> PRV.RDB$USER AND",
        "  REL.RDB$SECURITY_CLASS STARTING WITH 'SQL$' ", "  and (REL.RDB$SYSTEM_FLAG = 0 or REL.RDB$SYSTEM_FLAG is null) "})
    sql.push_back(line);
  sql.push_back(kGrantsIBE);
  sql.push_back(" UNION");
  sql.insert(sql.end(), kGrantColumns.begin(), kGrantColumns.end());
  // Third part: the right to execute a procedure, joined with RDB$PROCEDURES so that the owner's
  // own right and system procedures can be left out in the same way.
  for (const char* line : {" FROM RDB$USER_PRIVILEGES PRV, RDB$PROCEDURES PRC", " WHERE", "  PRV.RDB$OBJECT_TYPE = 5 AND ",
                           "  PRV.RDB$RELATION_NAME = PRC.RDB$PROCEDURE_NAME AND ", "  PRV.RDB$PRIVILEGE = 'X' AND ",
                           "  PRC.RDB$OWNER_NAME <> PRV.RDB$USER ",
                           "  and (PRC.RDB$SYSTEM_FLAG = 0 or PRC.RDB$SYSTEM_FLAG is null) "})
    sql.push_back(line);
  sql.push_back(kGrantsIBE);
  // The numbers are positions in kGrantColumns: 9 is SRT, 1 the grantee, 6 the column and 4 the
  // grant option. Adding or moving a column there changes what is sorted, so this line has to
  // change with it. The order matters because neighbouring rows are merged into one grant.
  sql.push_back(" ORDER BY  9, 1, 6, 4");
  return sql;
}();

// Keys, checks and privileges of the server's own tables are never read.
std::string UserRelation(const std::string& column) {
  // `column` comes with its table alias, for example "C.Rdb$Relation_Name", as the outer query
  // decides what is compared. The text begins and ends with a space, so it works both as a line of
  // its own and inside the foreign key query, which is one long line.
  return " and exists (select * from Rdb$Relations SYS_REL where SYS_REL.Rdb$Relation_Name = " + column +
         " and (SYS_REL.Rdb$System_Flag = 0 or SYS_REL.Rdb$System_Flag is null)) ";
}

// Runs with the fixture's default probe answer, in which the optional columns are absent. As there
// is one object of each kind, each detail query is sent once, directly after the query that gave
// its name, and the list below is the complete run in order.
TEST_F(RecordedIBDBExtractTest, AnOldCatalogueGetsTheQueriesWithoutTheOptionalColumns) {
  FillOneOfEach(catalogue);
  Read();
  // The order is part of the expectation. An added step or query shifts the entries after it, and
  // with them the fixed indices 2 and 18 used for the parameters further down.
  const std::vector<Lines> expected = {
      {kProbe},
      {"select * from rdb$Functions where (rdb$system_flag<>1 or rdb$system_flag is null) order by "
       "Rdb$Function_Name "},
      {"Select A.Rdb$Field_Type, A.Rdb$Field_Length, A.Rdb$Field_Scale,",
       "A.Rdb$Field_Sub_Type, A.Rdb$Character_Set_ID, A.Rdb$Mechanism,", "A.Rdb$Argument_Position,",
       "(Select C.RDB$Character_Set_Name from Rdb$Character_Sets C",
       "where C.Rdb$Character_Set_ID=A.Rdb$Character_Set_ID) RDB$Character_Set_Name,",
       "(Select C.RDB$Bytes_Per_Character from Rdb$Character_Sets C",
       "where C.Rdb$Character_Set_ID=A.Rdb$Character_Set_ID) RDB$Bytes_Per_Character", "from Rdb$Function_Arguments A",
       "where A.Rdb$Function_Name=?", "Order by A.Rdb$Argument_Position"},
      {"select F.*, (Select C.Rdb$Character_Set_Name from Rdb$Character_Sets C where "
       "C.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) RDB$CHARACTER_SET_NAME, (Select C1.Rdb$Collation_Name from "
       "Rdb$Collations C1 where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID and "
       "C1.Rdb$Collation_ID=F.Rdb$Collation_ID) RDB$COLLATION_NAME from RDB$fields F where (F.rdb$system_flag<>1 or "
       "F.rdb$system_flag is null) and (F.rdb$field_name not like 'RDB$%') order by F.rdb$field_name "},
      {" select rdb$Relation_Name, Rdb$Description, rdb$External_File,", " rdb$System_Flag, rdb$View_BLR",
       " from rdb$relations ", " where (rdb$system_flag <> 1 or Rdb$System_Flag is null) ", " and Rdb$View_BLR is null ",
       " and rdb$relation_name not like 'IBE$%' ", " order by rdb$relation_name "},
      {"Select R.Rdb$Field_Name, R.rdb$field_position,", "R.Rdb$default_Value,R.Rdb$default_source,",
       " R.Rdb$null_flag, R.Rdb$collation_ID,", "F.Rdb$Character_Set_ID F_Character_Set_ID,", "R.Rdb$DESCRIPTION,",
       "F.Rdb$field_name F_Fld_Name,", "F.Rdb$field_type,", "F.Rdb$field_length F_Fld_length,",
       "F.Rdb$character_length F_chr_length,", "F.Rdb$field_sub_type F_Fld_sub_type,",
       "F.Rdb$Segment_Length F_Segment_Length,", "F.Rdb$VALIDATION_Source F_VALIDATION_SOURCE,",
       "F.Rdb$default_Value F_DEFAULT_VALUE,", "F.Rdb$default_Source F_DEFAULT_SOURCE,", "F.Rdb$COMPUTED_Source,",
       "F.Rdb$Field_Scale F_Field_Scale,", "F.Rdb$Dimensions,", "(Select C1.Rdb$Collation_Name from Rdb$Collations C1",
       "where C1.Rdb$Collation_ID=R.Rdb$Collation_ID",
       "and C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Collation_Name,",
       "(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2",
       "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name",
       "from rdb$Relation_Fields R, RDB$FIELDS F", "where R.Rdb$Relation_Name = ? and F.rdb$field_name=R.Rdb$field_source",
       "order by R.rdb$field_position, R.rdb$field_name"},
      {"Select dm.*", "from rdb$field_dimensions dm", "where dm.rdb$field_name = ?", "order by dm.rdb$dimension"},
      {"select R.Rdb$Relation_Name, R.Rdb$View_Source, R.Rdb$Description ", "from Rdb$Relations R ",
       "where (R.Rdb$System_Flag <> 1 or R.Rdb$System_Flag is Null) ",
       "and not R.Rdb$View_BLR is null and R.Rdb$Flags = 1 ", " and R.Rdb$relation_name not like 'IBE$%' ",
       "Order by R.Rdb$Relation_Name "},
      {"Select R.Rdb$Field_Name, R.Rdb$Field_Position, R.Rdb$Field_Source, R.Rdb$Description",
       "from Rdb$Relation_Fields R", "where R.Rdb$Relation_Name = ?", "order by R.Rdb$Field_Position, R.Rdb$Field_Name"},
      {"Select Rdb$Relation_Name, Rdb$Field_Name", "from Rdb$Relation_Fields", "where Rdb$Field_Source = ?"},
      {"select * from rdb$generators ", "where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null) ",
       " and rdb$generator_name not like 'IBE$%' ", "order by rdb$generator_name "},
      {" Select rdb$Procedure_Name, rdb$System_Flag, rdb$Description, ", " rdb$Procedure_Source, rdb$Procedure_BLR ",
       " from rdb$procedures ", " where (Rdb$System_Flag <> 1 or Rdb$System_Flag is Null) ",
       " and rdb$procedure_name not like 'IBE$%' ", " order by rdb$procedure_name "},
      {"select P.RDB$PARAMETER_NAME,", "P.RDB$PARAMETER_TYPE,", "P.RDB$PARAMETER_NUMBER,", "P.RDB$DESCRIPTION,",
       "P.RDB$FIELD_SOURCE,", "F.RDB$FIELD_TYPE F_FLD_TYPE,", "F.RDB$FIELD_LENGTH F_FLD_LENGTH,",
       "F.RDB$CHARACTER_LENGTH F_CHR_LENGTH,", "F.RDB$FIELD_SUB_TYPE F_FLD_SUB_TYPE,",
       "F.RDB$SEGMENT_LENGTH F_SEGMENT_LENGTH,", "F.RDB$DEFAULT_SOURCE FLD_DEFAULT_SOURCE,",
       "F.RDB$FIELD_SCALE F_FLD_SCALE,", "F.RDB$Character_Set_ID,", "F.RDB$Collation_ID, F.RDB$DEFAULT_SOURCE,",
       "(Select C1.Rdb$Collation_Name from Rdb$Collations C1", "where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID",
       "and C1.Rdb$Collation_ID=F.Rdb$Collation_ID) Rdb$Collation_Name,",
       "(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2",
       "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name",
       "from rdb$procedure_parameters P, rdb$fields F",
       "where P.rdb$procedure_name = ? and F.rdb$field_name = P.rdb$field_source",
       "Order by P.rdb$parameter_type, P.rdb$parameter_number"},
      {" select T.RDB$TRIGGER_NAME, T.RDB$RELATION_NAME, T.RDB$TRIGGER_SOURCE, T.RDB$DESCRIPTION,",
       " T.RDB$TRIGGER_TYPE, T.RDB$TRIGGER_BLR, T.RDB$TRIGGER_SEQUENCE, T.RDB$TRIGGER_INACTIVE,",
       " T.RDB$SYSTEM_FLAG ", " from rdb$triggers T ",
       " left join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name",
       " where (R.rdb$system_flag <> 1 or R.rdb$system_flag is Null) ",
       " and NOT EXISTS (SELECT * FROM RDB$CHECK_CONSTRAINTS CHK WHERE ", " T.RDB$TRIGGER_NAME = CHK.RDB$TRIGGER_NAME) ",
       " and not (R.rdb$view_blr is not null", " and T.rdb$trigger_name like 'CHECK_%' ",
       " and T.rdb$trigger_source is null)", " and T.rdb$trigger_name not like 'IBE$%' ", " order by T.rdb$trigger_name "},
      {"Select I.* from RDB$Indices I ", "where Not Exists ", "(select RC.Rdb$Constraint_Name from Rdb$Relation_Constraints RC ",
       "where RC.Rdb$Index_Name=I.Rdb$Index_Name) ", "and I.rdb$index_name not like 'RDB$%' ",
       " and I.rdb$index_name not like 'IBE$%' ", "Order By I.rdb$index_name "},
      {"select * from rdb$index_segments", "where rdb$index_name=?", "order by rdb$field_position"},
      {"select * from rdb$exceptions", "where (rdb$system_flag = 0 or rdb$system_flag is null)",
       "order by rdb$exception_name"},
      {"Select C.Rdb$Constraint_Name, C.Rdb$Relation_Name, C.Rdb$Index_Name, ", "I.Rdb$Index_Type ",
       "from Rdb$Relation_Constraints C ", "left Join rdb$indices I on I.Rdb$Index_Name = C.Rdb$Index_Name ",
       "where C.Rdb$Constraint_Type = 'UNIQUE' ", UserRelation("C.Rdb$Relation_Name"),
       " and C.rdb$constraint_name not like 'IBE$%' ", "order by C.Rdb$Constraint_Name"},
      {"select * from Rdb$Index_Segments", "where Rdb$Index_Name=?", "Order By Rdb$Field_Position"},
      {"Select C.*, I.Rdb$Index_Type", "from Rdb$Relation_Constraints C",
       "Left Join Rdb$Indices I on I.RDB$Index_Name = C.Rdb$Index_Name", "where C.Rdb$Constraint_Type='PRIMARY KEY'",
       UserRelation("C.Rdb$Relation_Name"), " and C.rdb$constraint_name not like 'IBE$%' ",
       " and C.rdb$Relation_Name not like 'IBE$%' ", "Order by C.rdb$relation_name"},
      {"Select * from Rdb$index_segments", "where rdb$index_name=?", "Order By rdb$field_position"},
      {"Select C.rdb$constraint_name, C.rdb$constraint_type, C.rdb$relation_name FK_RELATION_NAME, C.rdb$index_name "
       "FK_INDEX_NAME, I2.rdb$relation_name PK_RELATION_NAME, I2.RDB$Index_Name PK_INDEX_NAME, I1.RDB$Index_Type "
       "FK_INDEX_TYPE, I2.RDB$Index_Type PK_INDEX_TYPE from Rdb$Relation_Constraints C, rdb$ref_constraints R, "
       "rdb$indices I1, rdb$indices I2 where C.Rdb$Constraint_Type='FOREIGN KEY' and I1.Rdb$index_name = "
       "C.Rdb$index_name and I2.Rdb$index_name=I1.Rdb$foreign_key and R.rdb$constraint_name=C.rdb$constraint_name " +
       UserRelation("C.Rdb$Relation_Name") +
       " and C.rdb$constraint_name not like 'IBE$%' Order by C.rdb$relation_name, C.rdb$constraint_name "},
      {"Select * from Rdb$index_segments", "where rdb$index_name = ?", "Order By rdb$field_position"},
      {"Select S.Rdb$field_name", "from rdb$indices I1, Rdb$indices I2, Rdb$index_segments S",
       "where I1.rdb$Index_name = ?", "and I2.rdb$Index_name=I1.rdb$foreign_key", "and S.rdb$Index_name=I2.rdb$Index_name",
       "order by S.rdb$field_position"},
      {"select C.Rdb$Constraint_Name, C.Rdb$Trigger_Name, ", "T.Rdb$Trigger_Source, T.Rdb$Relation_Name ",
       "from Rdb$Check_Constraints C, ", "Rdb$Triggers T ", "where T.Rdb$Trigger_Name = C.Rdb$Trigger_Name ",
       "and T.Rdb$Trigger_Type = 1 ", "and T.Rdb$Trigger_Name like 'CHECK_%' ", UserRelation("T.Rdb$Relation_Name"),
       " and C.rdb$constraint_name not like 'IBE$%' ", " and T.rdb$Relation_name not like 'IBE$%' ",
       "Order by C.Rdb$Constraint_Name "},
      kGrantsSql,
  };
  const std::vector<Lines> sent = Sent();
  // Must be an ASSERT: the loop indexes `sent` by the size of `expected`, so a shorter run would
  // be read past its end.
  ASSERT_EQ(sent.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(sent[i], expected[i]) << "statement " << i;
  // Names are bound, never pasted into the text.
  EXPECT_EQ(Recorder().params[2], Lines{"F1"});
  // Entry 18 is the segment query of the unique step: the probe is 0, the functions query 1, the
  // index step 14 and 15, exceptions 16 and the unique constraints 17. Parameters are kept under
  // the same index as their statement.
  EXPECT_EQ(Recorder().params[18], Lines{"UQ1"});

  // No RDB$ROLES: the roles step says and reads nothing; the rest ran.
  EXPECT_FALSE(Logged("Extracting roles..."));
  EXPECT_TRUE(Logged("Extracting grants..."));
  EXPECT_EQ(Model().Rol.Count(), 0);

  // Without RDB$FIELD_PRECISION a negative scale alone makes the NUMERIC.
  const TFldData* domain_type = static_cast<TDmnData*>(Model().GetDomain("D1"))->fData.get();
  const auto* column = static_cast<const TFldData*>(Model().GetTableField("T1", "A"));
  // Domain and column get the same checks because they arrive through different queries and
  // aliases. Both have type 8 and scale -2: the sign is turned round to give scale 2, the integer
  // storage is kept in NumericFieldType, and with no stored precision 9 is expected.
  for (const TFldData* fld : {domain_type, column}) {
    EXPECT_EQ(fld->FieldType, iftNumeric);
    EXPECT_EQ(fld->NumericFieldType, iftInteger);
    EXPECT_EQ(fld->Precision, 9);
    EXPECT_EQ(fld->Scale, 2);
  }
  const auto* b = static_cast<const TFldData*>(Model().GetTableField("T1", "B"));
  // Shows that the dimension rows of RDB$2 ended up on column B.
  EXPECT_EQ(b->ArrayBounds(), (std::vector<TDbArrayBound>{{1, 5}}));
  EXPECT_EQ(Model().GetGenerator("G1")->Description, "");  // no RDB$GENERATORS.RDB$DESCRIPTION
  EXPECT_EQ(static_cast<TExcData*>(Model().GetException("E1"))->Msg, " Kept as stored ");
  EXPECT_EQ(Model().GetProcedure("P1")->Body, "begin\r\n  exit;\r\nend");
}

TEST_F(RecordedIBDBExtractTest, ANewerCatalogueGetsEachOptionalColumnWhereItBelongs) {
  FillOneOfEach(catalogue);
  catalogue.CharSet = "WIN1251";
  // The codes are those of kProbe, and each one switches on a column or condition checked below or
  // in the model. Code 27, the generator increment, is not in the list, so this test says nothing
  // about it.
  catalogue.ProbeCodes = {2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
  // A 64-bit integer whose stored precision is more than it holds.
  catalogue.Rows["domains"] = {{{"RDB$FIELD_NAME", S("D1")},
                                {"RDB$FIELD_TYPE", I(16)},
                                {"RDB$FIELD_SUB_TYPE", I(1)},
                                {"RDB$FIELD_PRECISION", I(20)},
                                {"RDB$FIELD_SCALE", I(-2)}}};
  // This edits the row that FillOneOfEach put there, so it has to come after that call; without
  // the row, index 0 would be out of range. The trailing spaces check that a padded rule is still
  // recognized as SET NULL, and RESTRICT is expected to read as "no action".
  catalogue.Rows["foreign keys"][0]["RDB$UPDATE_RULE"] = S("SET NULL   ");
  catalogue.Rows["foreign keys"][0]["RDB$DELETE_RULE"] = S("RESTRICT");
  Read();
  EXPECT_EQ(Model().IBServerOptions().DBCharSet(), "WIN1251");
  const TFldData& domain = *static_cast<TDmnData*>(Model().GetDomain("D1"))->fData;
  EXPECT_EQ(domain.FieldType, iftNumeric);
  EXPECT_EQ(domain.Precision, 18);
  EXPECT_EQ(domain.Scale, 2);
  // The same row as in the test above, now with code 7 in the probe answer, so the description is
  // read.
  EXPECT_EQ(Model().GetGenerator("G1")->Description, "never read here");
  const auto* fk = static_cast<TCtrData*>(Model().GetConstraint("FK1"));
  EXPECT_EQ(fk->OnUpdate, TUDAction::udaNull);
  EXPECT_EQ(fk->OnDelete, TUDAction::udaNoAction);

  // Looks for the wanted lines in the given order but allows other lines between them. The search
  // goes on from the last match and never back, so an optional column that lands in the wrong
  // place makes it fail.
  auto has_in_order = [](const Lines& sent, const Lines& wanted) {
    auto at = sent.begin();
    for (const std::string& line : wanted) {
      at = std::find(at, sent.end(), line);
      if (at == sent.end()) return false;
    }
    return true;
  };
  struct Case {
    std::string Kind;
    Lines InOrder;
  };
  // Most cases put the new lines between neighbours that the older query has as well, which pins
  // down their place. In "tables", for instance, rdb$Relation_Type must come after the line with
  // rdb$External_File and before the one with rdb$System_Flag. The conditions on rdb$package_name
  // restrict the arguments and parameters to routines outside packages.
  const Case cases[] = {
      {"arguments", {"A.Rdb$Argument_Position,", "A.Rdb$Field_Precision,", "(Select C.RDB$Character_Set_Name from Rdb$Character_Sets C",
                     "where A.Rdb$Function_Name=?", "and A.Rdb$Package_Name is null", "Order by A.Rdb$Argument_Position"}},
      {"tables", {" select rdb$Relation_Name, Rdb$Description, rdb$External_File,", " rdb$Relation_Type, ",
                  " rdb$System_Flag, rdb$View_BLR"}},
      {"columns", {"F.Rdb$COMPUTED_Source,", "F.RDB$FIELD_PRECISION,", "F.Rdb$Field_Scale F_Field_Scale,",
                   "F.Rdb$Dimensions,", "R.Rdb$GENERATOR_NAME,", "R.Rdb$IDENTITY_TYPE,",
                   "(Select C1.Rdb$Collation_Name from Rdb$Collations C1"}},
      {"procedures", {" Select rdb$Procedure_Name, rdb$System_Flag, rdb$Description, ", " rdb$Package_Name, ",
                      " rdb$Engine_Name, ", " rdb$Procedure_Source, rdb$Procedure_BLR "}},
      {"parameters", {"F.RDB$DEFAULT_SOURCE FLD_DEFAULT_SOURCE,", "F.RDB$FIELD_PRECISION F_FLD_PRECISION,",
                      "P.Rdb$Parameter_Mechanism,", "P.Rdb$DEFAULT_SOURCE as PROC_DEFAULT_SOURCE,",
                      "P.Rdb$COLLATION_ID as PROC_COLLATION_ID,", "P.Rdb$NULL_FLAG as PROC_NULL_FLAG,",
                      "F.RDB$FIELD_SCALE F_FLD_SCALE,",
                      "and C1.Rdb$Collation_ID=F.Rdb$Collation_ID) Rdb$Collation_Name,",
                      "(Select C1.Rdb$Collation_Name from Rdb$Collations C1",
                      "and C1.Rdb$Collation_ID=P.Rdb$Collation_ID) as Proc_Collation_Name,",
                      "P.RDB$RELATION_NAME, P.RDB$FIELD_NAME,", "(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2",
                      "where P.rdb$procedure_name = ? and F.rdb$field_name = P.rdb$field_source",
                      "and P.rdb$package_name is null", "Order by P.rdb$parameter_type, P.rdb$parameter_number"}},
      {"triggers", {" T.RDB$TRIGGER_TYPE, T.RDB$TRIGGER_BLR, T.RDB$TRIGGER_SEQUENCE, T.RDB$TRIGGER_INACTIVE,",
                    " T.RDB$ENGINE_NAME,", " T.RDB$SYSTEM_FLAG "}},
  };
  // Kind is printed on failure, as has_in_order gives nothing but true or false.
  for (const Case& c : cases) EXPECT_TRUE(has_in_order(SentOf(c.Kind), c.InOrder)) << c.Kind;
  const Lines fk_sql = SentOf("foreign keys");
  // The foreign key query is a single line, so the place of the two rules is checked with a text
  // search instead of has_in_order. The ASSERT protects the access to fk_sql[0] when nothing was
  // sent.
  ASSERT_EQ(fk_sql.size(), 1u);
  EXPECT_NE(fk_sql[0].find("FK_INDEX_NAME, R.rdb$UPDATE_RULE, R.rdb$DELETE_RULE, I2.rdb$relation_name PK_RELATION_NAME, "),
            std::string::npos);
}

TEST_F(RecordedIBDBExtractTest, RolesAndPrivilegeRowsBecomeOneGrantPerGranteeObjectAndOption) {
  // Code 10 makes the reader look for roles at all, 8 stands for their description and 9 for their
  // system flag, which explains the condition in the roles query expected below.
  catalogue.ProbeCodes = {8, 9, 10};
  // Name and owner are padded with spaces, as fixed-length catalogue columns are. The model must
  // hold "R1" and "SYSDBA", or lookups by name would miss.
  catalogue.Rows["roles"] = {{{"RDB$ROLE_NAME", S("R1   ")}, {"RDB$OWNER_NAME", S("SYSDBA ")},
                              {"RDB$DESCRIPTION", S("Readers")}}};
  // Builds one privilege row. A null `column` becomes a database null, meaning that the privilege
  // covers the whole object; a name limits it to that column.
  auto row = [](const char* user, const char* privilege, int option, const char* object, const char* column,
                int user_type, int object_type) {
    return test::TCatalogueRow{{"RDB$USER", S(user)},
                                    {"RDB$PRIVILEGE", S(privilege)},
                                    {"RDB$GRANT_OPTION", I(option)},
                                    {"RDB$RELATION_NAME", S(object)},
                                    {"RDB$FIELD_NAME", column == nullptr ? TQLNValue::Null() : S(column)},
                                    {"RDB$USER_TYPE", I(user_type)},
                                    {"RDB$OBJECT_TYPE", I(object_type)}};
  };
  // As the server sorts them: kind, grantee, column, option.
  catalogue.Rows["grants"] = {
      row("U1", "M", 0, "R1", nullptr, 8, 13),   // a role membership
      row("U2", "S", 0, "T1", nullptr, 8, 0),    // three privileges, one grant
      row("U2", "I", 0, "T1", nullptr, 8, 0),
      row("U2", "U", 0, "T1", nullptr, 8, 0),
      row("U3", "U", 0, "T1", "A", 8, 0),        // one privilege on two columns, one grant
      row("U3", "U", 0, "T1", "B", 8, 0),
      row("U3", "U", 0, "T1", "B", 8, 0),
      row("", "S", 0, "T1", nullptr, 8, 0),      // no grantee: dropped
      row("P2", "X", 2, "P1", nullptr, 5, 5),    // a procedure's right, given with the option
      row("U2", "S", 0, "T1", nullptr, 8, 0),    // apart from its grant in the rows: joined by the model
  };
  // Ten rows must become four grants. The three rows of U2 in a row give one grant with select,
  // insert and update, and the later single row for U2 adds nothing to it. U3 has three rows, but
  // the repeated B is dropped, leaving columns A and B. The row without a grantee disappears, and
  // U1 and P2 give one grant each.
  Read();
  // Stops the test if there is no role, since Objects(0) is read next.
  ASSERT_EQ(Model().Rol.Count(), 1);
  const auto* role = static_cast<const TRolData*>(Model().Rol.Objects(0));
  EXPECT_EQ(role->ObjName(), "R1");
  EXPECT_EQ(role->OwnName, "SYSDBA");
  EXPECT_EQ(role->Description, "Readers");
  EXPECT_EQ(SentOf("roles"), (Lines{"Select R.* from RDB$Roles R",
                                     "where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null)", "Order By R.Rdb$Role_Name"}));

  using enum TGrantPrivilege;
  struct Expected {
    std::string User, Object;
    TGrantPrivilegeSet Privilege;
    Lines Flds;
    int Option;
    TDbObject UserType, ObjType;
  };
  // Listed by grantee, to match the sort below. The membership of U1 has an empty privilege set,
  // because the role itself is what is granted, and so its object type is a role. The stored
  // option 2 of P2 becomes 1 in the model.
  const Expected expected[] = {
      {"P2", "P1", {gntExecute}, {}, 1, TDbObject::dboProcedure, TDbObject::dboProcedure},
      {"U1", "R1", {}, {}, 0, TDbObject::dboUser, TDbObject::dboRole},
      {"U2", "T1", {gntSelect, gntInsert, gntUpdate}, {}, 0, TDbObject::dboUser, TDbObject::dboTable},
      {"U3", "T1", {gntUpdate}, {"A", "B"}, 0, TDbObject::dboUser, TDbObject::dboTable},
  };
  std::vector<const TGntData*> grants;
  for (TDbObj* obj : Model().Gnt) grants.push_back(static_cast<const TGntData*>(obj));
  // Sorting makes the comparison independent of the order in which the model keeps its grants. The
  // grantee alone is a sufficient key, as no two expected grants share one.
  std::sort(grants.begin(), grants.end(), [](const TGntData* a, const TGntData* b) { return a->User < b->User; });
  // Both lists are indexed together below, so their sizes have to agree first.
  ASSERT_EQ(grants.size(), std::size(expected));
  for (std::size_t i = 0; i < grants.size(); ++i) {
    SCOPED_TRACE(expected[i].User);
    EXPECT_EQ(grants[i]->GntObjName, expected[i].Object);
    EXPECT_TRUE(grants[i]->Privilege == expected[i].Privilege);
    EXPECT_EQ(grants[i]->Flds, expected[i].Flds);
    EXPECT_EQ(grants[i]->Option, expected[i].Option);
    EXPECT_EQ(grants[i]->GntUserType, expected[i].UserType);
    EXPECT_EQ(grants[i]->GntObjType, expected[i].ObjType);
  }
}

TEST_F(RecordedIBDBExtractTest, WithoutIgnoringIBEObjectsNoQueryLeavesThemOut) {
  FillOneOfEach(catalogue);
  // Set before Read(), because the option decides how the statements are written, not which rows
  // are dropped afterwards.
  Model().IBServerOptions().IBCompareOptions().IgnoreIBEObjects = false;
  Read();
  // Goes through the whole run, so the three parts of the privilege query and the detail queries
  // are covered as well as the main ones.
  for (const std::string& sql : Recorder().statements) EXPECT_EQ(sql.find("IBE$"), std::string::npos) << sql;
}

TEST_F(RecordedIBDBExtractTest, CountQueriesRunOnlyForSomeoneWhoShowsTheProgressOfAStep) {
  FillOneOfEach(catalogue);
  // A second table makes the total differ from 1, so the progress shows a real sequence: 0/2, 1/2,
  // 2/2. T2 has no column rows.
  catalogue.Rows["tables"].push_back({{"RDB$RELATION_NAME", S("T2")}});
  Read();
  // Reads the recorder anew at each call, so the same lambda serves before and after the
  // statements are cleared.
  const auto counts = [] {
    return std::count_if(Recorder().statements.begin(), Recorder().statements.end(),
                         [](const std::string& sql) { return sql.find("Count(*)") != std::string::npos; });
  };
  // Nobody listens for progress yet, so a count would be a wasted query.
  EXPECT_EQ(counts(), 0);

  Lines detail;
  // Keeps the detailed calls and ignores the others, which are not part of what is checked here.
  // An entry such as "T1 1/2" is the text, the value and the maximum.
  reader.OnProgressUpdateEx = [&detail](TObject*, bool detailed, const std::string& text, int value, int max) {
    if (detailed) detail.push_back(text + " " + std::to_string(value) + "/" + std::to_string(max));
  };
  // Without this the statements of the first run would still be at the front, and index 4 below
  // would point into that run.
  Recorder().statements.clear();
  Read();
  EXPECT_EQ(counts(), 5);  // tables, generators, triggers, primary and foreign keys
  // Index 4 follows the probe, the functions, the arguments of F1 and the domains. The count has
  // the same conditions as the tables query and differs in its select list and the missing order,
  // so the total agrees with the rows that follow.
  EXPECT_EQ(SplitLines(Recorder().statements[4]),
            (Lines{" select Count(*)", " from rdb$relations ", " where (rdb$system_flag <> 1 or Rdb$System_Flag is null) ",
                   " and Rdb$View_BLR is null ", " and rdb$relation_name not like 'IBE$%' "}));
  // A counted step first reports its title with 0, then each object by name with a rising value.
  // Views, procedures and other steps without a count do not appear.
  EXPECT_EQ(detail, (Lines{"Tables 0/2", "T1 1/2", "T2 2/2", "Generators 0/1", "G1 1/1", "Triggers 0/1", "TR1 1/1",
                           "Primary keys 0/1", "INTEG_5 1/1", "Foreign keys 0/1", "FK1 1/1"}));
}

TEST_F(RecordedIBDBExtractTest, ServersBeforeFirebird21ReadExceptionMessagesWithoutConversion) {
  using enum TIBSQLServerVersionType;
  // Around is the run of events that starts at the first reconnect or, where there is none, at the
  // exceptions query itself.
  struct Case {
    TIBSQLServerVersionType Version;
    std::string CharSet;
    Lines Around;  // the events from the unique step's start back to the indices
  };
  // Events hold a statement as one string, so the line ends are written out here, unlike in the
  // tests that compare lines.
  const std::string exceptions = "select * from rdb$exceptions\r\nwhere (rdb$system_flag = 0 or rdb$system_flag is "
                                 "null)\r\norder by rdb$exception_name";
  // Before Firebird 2.1 the reader is expected to reconnect with character set NONE, read the
  // messages and reconnect with the database's own set. If that set is NONE or empty there is
  // nothing to switch, and from 2.1 on the query runs on the connection as it is. Versions 2.0 and
  // 2.1 mark the two sides of the limit.
  const Case cases[] = {
      {st_Firebird_20, "WIN1251", {"RECONNECT NONE", exceptions, "RECONNECT WIN1251"}},
      {st_InterBase_6x, "WIN1252", {"RECONNECT NONE", exceptions, "RECONNECT WIN1252"}},
      {st_Firebird_20, "NONE", {exceptions}},
      {st_Firebird_20, "", {exceptions}},
      {st_Firebird_21, "WIN1251", {exceptions}},
      {st_Firebird_30, "WIN1251", {exceptions}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.Version)) + " " + c.CharSet);
    // Starts afresh for each case; otherwise the search below would find the events of the case
    // before.
    test::StartRecording();
    // The character set comes from the probe answer and the version from the model, so both must
    // be set before Read(). The set is also the one named in the second reconnect.
    catalogue.CharSet = c.CharSet;
    Model().IBServerOptions().SQLServerVersion = c.Version;
    Read();
    const Lines& events = Recorder().events;
    const auto first = std::find_if(events.begin(), events.end(), [&](const std::string& e) {
      return e == exceptions || e.starts_with("RECONNECT");
    });
    // Without a match `first` would be the end of the list, and the range built from it would be
    // invalid.
    ASSERT_NE(first, events.end());
    EXPECT_EQ(Lines(first, first + static_cast<std::ptrdiff_t>(c.Around.size())), c.Around);
    // Counts over the whole run, not just around the exceptions: three expected events mean two
    // reconnects, one means none. A reconnect in another step would therefore be noticed.
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.starts_with("RECONNECT"); }),
              c.Around.size() - 1);
  }
}

TEST_F(RecordedIBDBExtractTest, ExternalFunctionsReturnByValueByDescriptorOrAParameter) {
  // Three ways to return a value. F_PARAM names argument 2, so its result comes back through a
  // parameter; the other two name 0 and return the argument at that position. The quote in O'Neil
  // would break a statement that had the name pasted into its text.
  catalogue.Rows["functions"] = {
      {{"RDB$FUNCTION_NAME", S("F_PARAM")}, {"RDB$RETURN_ARGUMENT", I(2)}, {"RDB$ENTRYPOINT", S("fn_param  ")},
       {"RDB$MODULE_NAME", S("ib_udf")}},
      {{"RDB$FUNCTION_NAME", S("F_FREE")}, {"RDB$RETURN_ARGUMENT", I(0)}},
      {{"RDB$FUNCTION_NAME", S("O'Neil")}, {"RDB$RETURN_ARGUMENT", I(0)}}};
  // The length 30 is in bytes. With three bytes a character the declared length is 30 / 3 = 10,
  // and both numbers are checked below.
  catalogue.Rows["arguments:F_PARAM"] = {
      {{"RDB$ARGUMENT_POSITION", I(1)}, {"RDB$FIELD_TYPE", I(8)}, {"RDB$MECHANISM", I(1)}},
      // VARCHAR(10) in a character set of three bytes a character.
      {{"RDB$ARGUMENT_POSITION", I(2)}, {"RDB$FIELD_TYPE", I(37)}, {"RDB$FIELD_LENGTH", I(30)},
       {"RDB$MECHANISM", I(2)}, {"RDB$CHARACTER_SET_ID", I(4)}, {"RDB$CHARACTER_SET_NAME", S("UNICODE_FSS ")},
       {"RDB$BYTES_PER_CHARACTER", I(3)}}};
  // Mechanism -1 is what should set FreeIt. Zero bytes per character must be taken as one, so
  // length 12 gives 12 characters and there is no division by zero.
  catalogue.Rows["arguments:F_FREE"] = {
      {{"RDB$ARGUMENT_POSITION", I(0)}, {"RDB$FIELD_TYPE", I(40)}, {"RDB$FIELD_LENGTH", I(12)},
       {"RDB$MECHANISM", I(-1)}, {"RDB$BYTES_PER_CHARACTER", I(0)}}};
  // Neither length nor mechanism is given, so the type alone must be enough to make the return
  // value.
  catalogue.Rows["arguments:O'Neil"] = {{{"RDB$ARGUMENT_POSITION", I(0)}, {"RDB$FIELD_TYPE", I(27)}}};
  Read();

  const auto* param = static_cast<TUdfData*>(Model().GetFunction("F_PARAM"));
  // A missing function gives null, and the lines below would then read through it, so the test has
  // to stop here.
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(param->EntryPoint, "fn_param");
  // The return value remembers which parameter it came from: 2, taken from RDB$RETURN_ARGUMENT.
  EXPECT_EQ(param->RtnFld->FncParameter(), 2);
  EXPECT_EQ(param->RtnFld->FieldType, iftVarchar);
  EXPECT_EQ(param->RtnFld->OwnObj, param);
  ASSERT_EQ(param->PrmList.size(), 2u);  // the returned parameter is a parameter too
  const TFldData& text = *param->PrmList[1].Fld;
  EXPECT_EQ(text.FieldLength, 30);
  EXPECT_EQ(text.CharLength, 10);
  EXPECT_EQ(text.CharSet, "UNICODE_FSS");
  // Mechanism 2 marks the argument as passed by descriptor; the first argument has mechanism 1 and
  // must not be marked.
  EXPECT_TRUE(text.FncByDescriptor);
  EXPECT_FALSE(param->PrmList[0].Fld->FncByDescriptor);

  const auto* free_it = static_cast<TUdfData*>(Model().GetFunction("F_FREE"));
  ASSERT_NE(free_it, nullptr);
  EXPECT_TRUE(free_it->FreeIt);
  EXPECT_EQ(free_it->RtnFld->FieldType, iftCstring);
  EXPECT_EQ(free_it->RtnFld->CharLength, 12);  // no bytes-per-character: one
  // The argument at position 0 is the return value and does not count as a parameter, unlike in
  // F_PARAM.
  EXPECT_TRUE(free_it->PrmList.empty());

  ASSERT_NE(Model().GetFunction("O'Neil"), nullptr);
  EXPECT_EQ(static_cast<TUdfData*>(Model().GetFunction("O'Neil"))->RtnFld->FieldType, iftDoublePrecision);
  // Arguments are read function by function in row order: after the probe and the functions query,
  // F_PARAM is statement 2, F_FREE 3 and O'Neil 4. The name arrives as a parameter with its quote
  // neither doubled nor escaped.
  EXPECT_EQ(Recorder().params[4], Lines{"O'Neil"});
}

}  // namespace
}  // namespace qln
