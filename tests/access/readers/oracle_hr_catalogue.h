// The HR sample schema as an Oracle server's catalogue gives it after
// hr_create.sql and hr_code.sql have run: the rows of the dictionary views
// and the definitions DBMS_METADATA.GET_DDL writes (owner-qualified quoted
// names, NUMBER(6,0), NOT NULL ENABLE, USING INDEX ... ENABLE, SEGMENT
// CREATION, an EDITIONABLE trigger followed by its ALTER TRIGGER line). What
// the server keeps as the user wrote it (a view's query, a routine's source,
// a trigger's body) is taken from the scripts.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "access/live_env.h"
#include "access/readers/oracle_recorded_catalogue.h"
#include "rtl/text.h"

namespace qln::test {

// Fills a recorded catalogue with the HR schema, so that a catalogue reader can be run against it
// without a server. InstallHRCatalogue writes lists of rows into cat.Rows under the kind of query
// they answer, and rows about a single object go under the kind, a colon and the object's name.
// Table definitions are put together by HRTableDDL from column texts and the clauses of HRKey and
// HRForeignKey. The view's query, the routines' source and the triggers' bodies are cut out of the
// script files by HRScriptPart, so those files must be readable when it runs. Constraint names
// stand both in the definitions and in the key rows and have to change together. Calling Install
// on the catalogue is left to the caller.
inline std::string HRScriptPath(std::string_view aFile) {
  return testing_live::CorpusDir() + "/oracle-scripts/oracle-sample-schemas/human_resources/" +
         std::string(aFile);
}

// The text of a script from the line that begins with aFrom up to and
// including the line that begins with aTo, with LF line breaks.
inline std::string HRScriptPart(std::string_view aFile, std::string_view aFrom, std::string_view aTo) {
  // Binary mode keeps the bytes as they are in the file, so no line break is translated on the way
  // in. A file that cannot be opened yields no text and the result is empty; the callers below
  // notice that at their substr calls or not at all.
  std::ifstream in(HRScriptPath(aFile), std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  std::string out;
  bool inside = false;
  for (const std::string& line : SplitLines(all.str())) {
    // The start is tested before the end, so one line can open and close the part. Both tests are
    // case-sensitive and begin at column 0.
    if (!inside && line.starts_with(aFrom)) inside = true;
    if (!inside) continue;
    out += line + "\n";
    // Leaving after the append is what puts the closing line into the result. If no line begins
    // with aTo, the part runs to the end of the file.
    if (line.starts_with(aTo)) break;
  }
  return out;
}

// Writes the elements in the order given, columns and constraints alike, as finished text: names
// in them must already be quoted. With an empty aTail the table gets the storage clauses of an
// ordinary heap table.
inline std::string HRTableDDL(std::string_view aTable, const std::vector<std::string>& aElements,
                              std::string_view aTail = {}) {
  std::string s = "\n  CREATE TABLE \"HR\".\"" + std::string(aTable) + "\" \n   (";
  // The separator goes before each element but the first, so nothing trails the last one: elements
  // A and B give a tab, A, then a comma, a space, a line break, a tab and B.
  for (std::size_t i = 0; i < aElements.size(); ++i) s += (i == 0 ? "\t" : ", \n\t") + aElements[i];
  s += "\n   ) ";
  // COUNTRIES is the table that passes its own tail, because it is index-organized and has no
  // segment clauses of the heap kind.
  if (aTail.empty())
    s +=
        "SEGMENT CREATION IMMEDIATE \n  PCTFREE 10 PCTUSED 40 INITRANS 1 MAXTRANS 255 \n NOCOMPRESS LOGGING\n"
        "  STORAGE(INITIAL 65536 NEXT 1048576 MINEXTENTS 1 MAXEXTENTS 2147483645\n  PCTINCREASE 0 FREELISTS "
        "1 "
        "FREELIST GROUPS 1\n  BUFFER_POOL DEFAULT FLASH_CACHE DEFAULT CELL_FLASH_CACHE DEFAULT)\n  "
        "TABLESPACE "
        "\"USERS\" ";
  else
    s += aTail;
  return s;
}

// aColumns is pasted between the parentheses as it is, so the caller quotes the names and puts the
// commas, as for "EMPLOYEE_ID", "START_DATE". aKind is PRIMARY KEY or UNIQUE. The leading space
// belongs to the text, which comes after the tab that HRTableDDL writes.
inline std::string HRKey(std::string_view aName, std::string_view aKind, std::string_view aColumns) {
  return " CONSTRAINT \"" + std::string(aName) + "\" " + std::string(aKind) + " (" + std::string(aColumns) +
         ")\n  USING INDEX PCTFREE 10 INITRANS 2 MAXTRANS 255 COMPUTE STATISTICS \n  STORAGE(INITIAL 65536 "
         "NEXT "
         "1048576 MINEXTENTS 1 MAXEXTENTS 2147483645\n  PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 1\n  "
         "BUFFER_POOL DEFAULT FLASH_CACHE DEFAULT CELL_FLASH_CACHE DEFAULT)\n  TABLESPACE \"USERS\"  ENABLE";
}

// Handles one column on each side and quotes the names itself, unlike HRKey, so they are passed
// bare. The referenced table is taken to be in the HR schema.
inline std::string HRForeignKey(std::string_view aName, std::string_view aColumn, std::string_view aTable,
                                std::string_view aRefColumn) {
  return " CONSTRAINT \"" + std::string(aName) + "\" FOREIGN KEY (\"" + std::string(aColumn) +
         "\")\n\t  REFERENCES \"HR\".\"" + std::string(aTable) + "\" (\"" + std::string(aRefColumn) +
         "\") ENABLE";
}

inline void InstallHRCatalogue(TOracleRecordedCatalogue& cat) {
  // Numbers such as MIN_VALUE are given as text too; LINE and COLUMN_POSITION are the ones made
  // with I. Text also holds the MAX_VALUE of EMPLOYEES_SEQ, which is too large for a 64-bit
  // integer.
  auto str = [](std::string v) { return S(std::move(v)); };
  // Assigning replaces whatever rows the catalogue had for this kind. A CACHE_SIZE of 0 is how
  // Oracle shows a sequence made with NOCACHE.
  cat.Rows["sequences"] = {
      {{"SEQUENCE_NAME", str("DEPARTMENTS_SEQ")},
       {"MIN_VALUE", str("1")},
       {"MAX_VALUE", str("9990")},
       {"INCREMENT_BY", str("10")},
       {"LAST_NUMBER", str("280")},
       {"CYCLE_FLAG", str("N")},
       {"ORDER_FLAG", str("N")},
       {"CACHE_SIZE", str("0")}},
      {{"SEQUENCE_NAME", str("EMPLOYEES_SEQ")},
       {"MIN_VALUE", str("1")},
       {"MAX_VALUE", str("9999999999999999999999999999")},
       {"INCREMENT_BY", str("1")},
       {"LAST_NUMBER", str("207")},
       {"CYCLE_FLAG", str("N")},
       {"ORDER_FLAG", str("N")},
       {"CACHE_SIZE", str("0")}},
      {{"SEQUENCE_NAME", str("LOCATIONS_SEQ")},
       {"MIN_VALUE", str("1")},
       {"MAX_VALUE", str("9900")},
       {"INCREMENT_BY", str("100")},
       {"LAST_NUMBER", str("3300")},
       {"CYCLE_FLAG", str("N")},
       {"ORDER_FLAG", str("N")},
       {"CACHE_SIZE", str("0")}},
  };

  const std::string users = "USERS";
  // The name is given once for the row and once more inside the definition, and the two have to
  // agree. The definition is moved into its cell, since nothing uses it afterwards.
  auto table = [&](std::string name, std::string ddl) {
    return TCatalogueRow{
        {"TABLE_NAME", str(name)}, {"TABLESPACE_NAME", str(users)}, {"DDL", str(std::move(ddl))}};
  };
  // DEPARTMENTS and EMPLOYEES refer to each other, and EMPLOYEES to itself, so no order of these
  // rows puts every referenced table first. Whoever builds from them has to cope with a foreign
  // key to a table that comes later.
  cat.Rows["tables"] = {
      table("REGIONS",
            HRTableDDL("REGIONS",
                       {"\"REGION_ID\" NUMBER CONSTRAINT \"REGION_ID_NN\" NOT NULL ENABLE",
                        "\"REGION_NAME\" VARCHAR2(25)", HRKey("REG_ID_PK", "PRIMARY KEY", "\"REGION_ID\"")})),
      table("COUNTRIES",
            HRTableDDL(
                "COUNTRIES",
                {"\"COUNTRY_ID\" CHAR(2) CONSTRAINT \"COUNTRY_ID_NN\" NOT NULL ENABLE",
                 "\"COUNTRY_NAME\" VARCHAR2(60)", "\"REGION_ID\" NUMBER",
                 " CONSTRAINT \"COUNTRY_C_ID_PK\" PRIMARY KEY (\"COUNTRY_ID\") ENABLE",
                 HRForeignKey("COUNTR_REG_FK", "REGION_ID", "REGIONS", "REGION_ID")},
                "ORGANIZATION INDEX NOCOMPRESS PCTFREE 10 INITRANS 2 MAXTRANS 255 LOGGING\n  STORAGE(INITIAL "
                "65536 NEXT 1048576 MINEXTENTS 1 MAXEXTENTS 2147483645)\n  TABLESPACE \"USERS\" \n "
                "PCTTHRESHOLD 50")),
      table("LOCATIONS",
            HRTableDDL("LOCATIONS", {"\"LOCATION_ID\" NUMBER(4,0)", "\"STREET_ADDRESS\" VARCHAR2(40)",
                                     "\"POSTAL_CODE\" VARCHAR2(12)",
                                     "\"CITY\" VARCHAR2(30) CONSTRAINT \"LOC_CITY_NN\" NOT NULL ENABLE",
                                     "\"STATE_PROVINCE\" VARCHAR2(25)", "\"COUNTRY_ID\" CHAR(2)",
                                     HRKey("LOC_ID_PK", "PRIMARY KEY", "\"LOCATION_ID\""),
                                     HRForeignKey("LOC_C_ID_FK", "COUNTRY_ID", "COUNTRIES", "COUNTRY_ID")})),
      table("DEPARTMENTS",
            HRTableDDL("DEPARTMENTS",
                       {"\"DEPARTMENT_ID\" NUMBER(4,0)",
                        "\"DEPARTMENT_NAME\" VARCHAR2(30) CONSTRAINT \"DEPT_NAME_NN\" NOT NULL ENABLE",
                        "\"MANAGER_ID\" NUMBER(6,0)", "\"LOCATION_ID\" NUMBER(4,0)",
                        HRKey("DEPT_ID_PK", "PRIMARY KEY", "\"DEPARTMENT_ID\""),
                        HRForeignKey("DEPT_LOC_FK", "LOCATION_ID", "LOCATIONS", "LOCATION_ID"),
                        HRForeignKey("DEPT_MGR_FK", "MANAGER_ID", "EMPLOYEES", "EMPLOYEE_ID")})),
      table("JOBS",
            HRTableDDL("JOBS", {"\"JOB_ID\" VARCHAR2(10)",
                                "\"JOB_TITLE\" VARCHAR2(35) CONSTRAINT \"JOB_TITLE_NN\" NOT NULL ENABLE",
                                "\"MIN_SALARY\" NUMBER(6,0)", "\"MAX_SALARY\" NUMBER(6,0)",
                                HRKey("JOB_ID_PK", "PRIMARY KEY", "\"JOB_ID\"")})),
      table("EMPLOYEES",
            HRTableDDL(
                "EMPLOYEES",
                {"\"EMPLOYEE_ID\" NUMBER(6,0)", "\"FIRST_NAME\" VARCHAR2(20)",
                 "\"LAST_NAME\" VARCHAR2(25) CONSTRAINT \"EMP_LAST_NAME_NN\" NOT NULL ENABLE",
                 "\"EMAIL\" VARCHAR2(25) CONSTRAINT \"EMP_EMAIL_NN\" NOT NULL ENABLE",
                 "\"PHONE_NUMBER\" VARCHAR2(20)",
                 "\"HIRE_DATE\" DATE CONSTRAINT \"EMP_HIRE_DATE_NN\" NOT NULL ENABLE",
                 "\"JOB_ID\" VARCHAR2(10) CONSTRAINT \"EMP_JOB_NN\" NOT NULL ENABLE",
                 "\"SALARY\" NUMBER(8,2)", "\"COMMISSION_PCT\" NUMBER(2,2)", "\"MANAGER_ID\" NUMBER(6,0)",
                 "\"DEPARTMENT_ID\" NUMBER(4,0)", " CONSTRAINT \"EMP_SALARY_MIN\" CHECK (salary > 0) ENABLE",
                 HRKey("EMP_EMAIL_UK", "UNIQUE", "\"EMAIL\""),
                 HRKey("EMP_EMP_ID_PK", "PRIMARY KEY", "\"EMPLOYEE_ID\""),
                 HRForeignKey("EMP_DEPT_FK", "DEPARTMENT_ID", "DEPARTMENTS", "DEPARTMENT_ID"),
                 HRForeignKey("EMP_JOB_FK", "JOB_ID", "JOBS", "JOB_ID"),
                 HRForeignKey("EMP_MANAGER_FK", "MANAGER_ID", "EMPLOYEES", "EMPLOYEE_ID")})),
      table("JOB_HISTORY",
            HRTableDDL("JOB_HISTORY",
                       {"\"EMPLOYEE_ID\" NUMBER(6,0) CONSTRAINT \"JHIST_EMPLOYEE_NN\" NOT NULL ENABLE",
                        "\"START_DATE\" DATE CONSTRAINT \"JHIST_START_DATE_NN\" NOT NULL ENABLE",
                        "\"END_DATE\" DATE CONSTRAINT \"JHIST_END_DATE_NN\" NOT NULL ENABLE",
                        "\"JOB_ID\" VARCHAR2(10) CONSTRAINT \"JHIST_JOB_NN\" NOT NULL ENABLE",
                        "\"DEPARTMENT_ID\" NUMBER(4,0)",
                        " CONSTRAINT \"JHIST_DATE_INTERVAL\" CHECK (end_date > start_date) ENABLE",
                        HRKey("JHIST_EMP_ID_ST_DATE_PK", "PRIMARY KEY", "\"EMPLOYEE_ID\", \"START_DATE\""),
                        HRForeignKey("JHIST_JOB_FK", "JOB_ID", "JOBS", "JOB_ID"),
                        HRForeignKey("JHIST_EMP_FK", "EMPLOYEE_ID", "EMPLOYEES", "EMPLOYEE_ID"),
                        HRForeignKey("JHIST_DEPT_FK", "DEPARTMENT_ID", "DEPARTMENTS", "DEPARTMENT_ID")})),
  };

  // The view's query as the user wrote it, from its SELECT on.
  std::string query = HRScriptPart("hr_create.sql", "AS SELECT", "WITH READ ONLY");
  // Cuts off "AS " so that the text starts at SELECT. When the script gave nothing, substr(3)
  // throws std::out_of_range, so a missing file stops the set-up here.
  query = query.substr(3);
  // The line break goes first because it stands behind the semicolon: "WITH READ ONLY;" plus a
  // line break ends up as "WITH READ ONLY". Where there is no semicolon the next step takes
  // nothing away.
  if (!query.empty() && query.back() == '\n') query.pop_back();
  if (!query.empty() && query.back() == ';') query.pop_back();
  // The same query serves as TEXT and as the end of the DDL, so it has to be trimmed before either
  // is built. The column list in the DDL is written by hand and has to follow the query's select
  // list.
  cat.Rows["views"] = {
      {{"VIEW_NAME", str("EMP_DETAILS_VIEW")},
       {"TEXT", str(query)},
       {"DDL",
        str("\n  CREATE OR REPLACE FORCE EDITIONABLE VIEW \"HR\".\"EMP_DETAILS_VIEW\" (\"EMPLOYEE_ID\", "
            "\"JOB_ID\", \"MANAGER_ID\", \"DEPARTMENT_ID\", \"LOCATION_ID\", \"COUNTRY_ID\", \"FIRST_NAME\", "
            "\"LAST_NAME\", \"SALARY\", \"COMMISSION_PCT\", \"DEPARTMENT_NAME\", \"JOB_TITLE\", \"CITY\", "
            "\"STATE_PROVINCE\", \"COUNTRY_NAME\", \"REGION_NAME\") AS \n  " +
            query)}},
  };

  // These rows carry no source. The text of each routine is found under "source:" plus the
  // OBJECT_NAME, in the same upper case, so a routine added here needs an entry of that name
  // below.
  cat.Rows["procedures"] = {{{"OBJECT_NAME", str("ADD_JOB_HISTORY")}, {"OBJECT_TYPE", str("PROCEDURE")}},
                            {{"OBJECT_NAME", str("SECURE_DML")}, {"OBJECT_TYPE", str("PROCEDURE")}}};
  // USER_SOURCE: the source after CREATE OR REPLACE, one row per line.
  auto source = [&](std::string_view from, std::string_view to) {
    std::vector<TCatalogueRow> rows;
    std::string text = HRScriptPart("hr_code.sql", from, to);
    // Drops what stands before the word PROCEDURE, which is the 18 characters of "CREATE OR
    // REPLACE ". If the word is not there, find gives npos and substr throws std::out_of_range.
    text = text.substr(text.find("PROCEDURE"));
    int line = 0;
    std::size_t begin = 0;
    // Each line from HRScriptPart ends with a line break, so find succeeds on every round and the
    // loop stops exactly at the end. For "A\nB\n", begin goes 0, 2, 4 and two rows come out.
    while (begin < text.size()) {
      const std::size_t end = text.find('\n', begin);
      // The + 1 keeps the line break in TEXT, so joining the rows in LINE order gives the source
      // back unchanged. LINE counts from 1.
      rows.push_back({{"TEXT", str(text.substr(begin, end - begin + 1))}, {"LINE", I(++line)}});
      begin = end + 1;
    }
    return rows;
  };
  // The end marker names the routine, so a bare "END;" on the way does not close the part early.
  cat.Rows["source:SECURE_DML"] = source("CREATE OR REPLACE PROCEDURE secure_dml", "END secure_dml;");
  cat.Rows["source:ADD_JOB_HISTORY"] =
      source("CREATE OR REPLACE PROCEDURE add_job_history", "END add_job_history;");

  // GET_DDL of a trigger: the header the server writes, the body as the user
  // wrote it, and the ALTER TRIGGER that sets its state.
  auto trigger_ddl = [&](std::string_view name, std::string_view from, std::string_view to,
                         std::string_view state) {
    std::string text = HRScriptPart("hr_code.sql", from, to);
    // The server's own header takes the place of the user's CREATE line. An empty text does not
    // throw here: npos + 1 wraps round to 0, and the definition is then just the header and the
    // ALTER TRIGGER line.
    text = text.substr(text.find('\n') + 1);  // past the CREATE line
    // The body ends with a line break from HRScriptPart, which is what puts ALTER TRIGGER at the
    // start of a line of its own.
    return "\n  CREATE OR REPLACE EDITIONABLE TRIGGER \"HR\".\"" + std::string(name) + "\" \n" + text +
           "ALTER TRIGGER \"HR\".\"" + std::string(name) + "\" " + std::string(state) + "\n";
  };
  // STATUS and the last argument of trigger_ddl state the same thing twice and must agree:
  // DISABLED goes with DISABLE, ENABLED with ENABLE. The second trigger's end marker is a plain
  // "END;", which works as long as inner ones are indented, because the match begins at column 0.
  cat.Rows["triggers"] = {
      {{"TRIGGER_NAME", str("SECURE_EMPLOYEES")},
       {"TABLE_NAME", str("EMPLOYEES")},
       {"BASE_OBJECT_TYPE", str("TABLE")},
       {"STATUS", str("DISABLED")},
       {"DESCRIPTION", str("secure_employees\n  BEFORE INSERT OR UPDATE OR DELETE ON employees\n")},
       {"TRIGGER_BODY", str("BEGIN\n  secure_dml;\nEND secure_employees;")},
       {"DDL", str(trigger_ddl("SECURE_EMPLOYEES", "CREATE OR REPLACE TRIGGER secure_employees",
                               "END secure_employees;", "DISABLE"))}},
      {{"TRIGGER_NAME", str("UPDATE_JOB_HISTORY")},
       {"TABLE_NAME", str("EMPLOYEES")},
       {"BASE_OBJECT_TYPE", str("TABLE")},
       {"STATUS", str("ENABLED")},
       {"DESCRIPTION", str("update_job_history\n  AFTER UPDATE OF job_id, department_id ON employees\n")},
       {"DDL", str(trigger_ddl("UPDATE_JOB_HISTORY", "CREATE OR REPLACE TRIGGER update_job_history", "END;",
                               "ENABLE"))}},
  };

  // The indexes the script makes; those that back keys are not listed.
  const std::vector<std::vector<std::string>> indexes = {
      {"DEPT_LOCATION_IX", "DEPARTMENTS", "LOCATION_ID"},
      {"EMP_DEPARTMENT_IX", "EMPLOYEES", "DEPARTMENT_ID"},
      {"EMP_JOB_IX", "EMPLOYEES", "JOB_ID"},
      {"EMP_MANAGER_IX", "EMPLOYEES", "MANAGER_ID"},
      {"EMP_NAME_IX", "EMPLOYEES", "LAST_NAME", "FIRST_NAME"},
      {"JHIST_DEPARTMENT_IX", "JOB_HISTORY", "DEPARTMENT_ID"},
      {"JHIST_EMPLOYEE_IX", "JOB_HISTORY", "EMPLOYEE_ID"},
      {"JHIST_JOB_IX", "JOB_HISTORY", "JOB_ID"},
      {"LOC_CITY_IX", "LOCATIONS", "CITY"},
      {"LOC_COUNTRY_IX", "LOCATIONS", "COUNTRY_ID"},
      {"LOC_STATE_PROVINCE_IX", "LOCATIONS", "STATE_PROVINCE"},
  };
  // In each entry item 0 is the index, item 1 its table, and the items from 2 on are its columns
  // in index order.
  for (const auto& index : indexes) {
    // Rows are appended here and in key and foreign, while the kinds above are assigned. Running
    // the function twice on one catalogue would therefore double the index and constraint rows but
    // not the tables.
    cat.Rows["indexes"].push_back({{"INDEX_NAME", str(index[0])},
                                   {"TABLE_NAME", str(index[1])},
                                   {"TABLE_TYPE", str("TABLE")},
                                   {"UNIQUENESS", str("NONUNIQUE")}});
    // Positions count from 1, hence k - 1: for EMP_NAME_IX, LAST_NAME at k = 2 gets position 1 and
    // FIRST_NAME at k = 3 gets position 2.
    for (std::size_t k = 2; k < index.size(); ++k)
      cat.Rows["index columns:" + index[0]].push_back({{"COLUMN_NAME", str(index[k])},
                                                       {"COLUMN_POSITION", I(static_cast<int>(k) - 1)},
                                                       {"DESCEND", str("ASC")}});
  }

  // The kind is used as the key of Rows, so it must be spelled as TOracleRecordedCatalogue::KindOf
  // returns it, "primary keys" or "unique constraints".
  auto key = [&](std::string_view kind, std::string name, std::string table,
                 std::vector<std::string> columns) {
    cat.Rows[std::string(kind)].push_back({{"CONSTRAINT_NAME", str(name)}, {"TABLE_NAME", str(table)}});
    // No POSITION is given, so the order of the rows alone tells the order of the key's columns.
    // For JHIST_EMP_ID_ST_DATE_PK that is EMPLOYEE_ID, then START_DATE.
    for (const std::string& c : columns) cat.Rows["key columns:" + name].push_back({{"COLUMN_NAME", str(c)}});
  };
  // Each call repeats the name, table and columns of a primary key in the table definitions above.
  // COUNTRY_C_ID_PK is the one written there without HRKey, having no index clause of its own.
  key("primary keys", "COUNTRY_C_ID_PK", "COUNTRIES", {"COUNTRY_ID"});
  key("primary keys", "DEPT_ID_PK", "DEPARTMENTS", {"DEPARTMENT_ID"});
  key("primary keys", "EMP_EMP_ID_PK", "EMPLOYEES", {"EMPLOYEE_ID"});
  key("primary keys", "JOB_ID_PK", "JOBS", {"JOB_ID"});
  key("primary keys", "JHIST_EMP_ID_ST_DATE_PK", "JOB_HISTORY", {"EMPLOYEE_ID", "START_DATE"});
  key("primary keys", "LOC_ID_PK", "LOCATIONS", {"LOCATION_ID"});
  key("primary keys", "REG_ID_PK", "REGIONS", {"REGION_ID"});
  key("unique constraints", "EMP_EMAIL_UK", "EMPLOYEES", {"EMAIL"});

  // DELETE_RULE is NO ACTION for every key because HRForeignKey writes no ON DELETE clause.
  // R_CONSTRAINT_NAME is left null; the target is given by R_TABLE_NAME here and R_COLUMN_NAME in
  // the column row.
  auto foreign = [&](std::string name, std::string table, std::string column, std::string ref_table,
                     std::string ref_column) {
    cat.Rows["foreign keys"].push_back({{"CONSTRAINT_NAME", str(name)},
                                        {"TABLE_NAME", str(table)},
                                        {"DELETE_RULE", str("NO ACTION")},
                                        {"R_TABLE_NAME", str(ref_table)}});
    // One row holds both sides of the pair, so a key over several columns would need a row for
    // each pair and a change to this helper.
    cat.Rows["key columns:" + name] = {{{"COLUMN_NAME", str(column)}, {"R_COLUMN_NAME", str(ref_column)}}};
  };
  // These match the HRForeignKey elements of the table definitions one for one; a key added in one
  // place has to be added in the other.
  foreign("COUNTR_REG_FK", "COUNTRIES", "REGION_ID", "REGIONS", "REGION_ID");
  foreign("DEPT_LOC_FK", "DEPARTMENTS", "LOCATION_ID", "LOCATIONS", "LOCATION_ID");
  foreign("DEPT_MGR_FK", "DEPARTMENTS", "MANAGER_ID", "EMPLOYEES", "EMPLOYEE_ID");
  foreign("EMP_DEPT_FK", "EMPLOYEES", "DEPARTMENT_ID", "DEPARTMENTS", "DEPARTMENT_ID");
  foreign("EMP_JOB_FK", "EMPLOYEES", "JOB_ID", "JOBS", "JOB_ID");
  foreign("EMP_MANAGER_FK", "EMPLOYEES", "MANAGER_ID", "EMPLOYEES", "EMPLOYEE_ID");
  foreign("JHIST_DEPT_FK", "JOB_HISTORY", "DEPARTMENT_ID", "DEPARTMENTS", "DEPARTMENT_ID");
  foreign("JHIST_EMP_FK", "JOB_HISTORY", "EMPLOYEE_ID", "EMPLOYEES", "EMPLOYEE_ID");
  foreign("JHIST_JOB_FK", "JOB_HISTORY", "JOB_ID", "JOBS", "JOB_ID");
  foreign("LOC_C_ID_FK", "LOCATIONS", "COUNTRY_ID", "COUNTRIES", "COUNTRY_ID");
}

}  // namespace qln::test
