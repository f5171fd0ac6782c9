/*
 * Reads an InterBase or Firebird catalogue into the model. A probe first finds out which system
 * columns this server has, and its flags then decide which columns the later statements name.
 * ReadCatalogue runs the readers as a list of steps whose order matters, because columns look up
 * domains and views look up tables that are already in the model. Readers turn rows into model
 * objects with the help of the catalogue rules and hand them over to the model. Bodies are stored
 * as text at first and parsed in the last step. The shared Query() serves one statement at a time,
 * so nested reads use queries of their own.
 */
#include "access/readers/ib_db_extract.h"

#include <string>
#include <utility>
#include <vector>

#include "access/connection/connection.h"
#include "access/readers/ib_catalogue_rules.h"
#include "access/readers/ib_db_extract_support.h"
#include "access/readers/reader_texts.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/external_function.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/framework/custom_parser.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

using namespace ib_catalogue;

TIBDBExtract::TIBDBExtract() : TCustomDBExtract(TDatabaseType::dbInterBase) {
  StepCaptions = true;
}

TIBDBExtract::~TIBDBExtract() = default;

// The readers below ask the model, not the connection, for server options, so this copy has to be
// made before they run. The character set is written once more by the probe, from what the
// database itself reports.
void TIBDBExtract::CopyServerInfo() {
  const TIBEngineOptions& settled = Connection().IBServerOptions();
  TIBServerOptions& model = Model().IBServerOptions();
  Model().ConnectionOptions().Assign(Connection().ConnectionOptions());
  model.IBDatabaseOptions().Assign(settled.IBDatabaseOptions());
  model.SetDBCharSet(settled.DBCharSet());
  model.SQLDialect = settled.SQLDialect;
}

// ---- The probe

void TIBDBExtract::ProbeSystemColumns() {
  // All flags go back to false, so a repeated read does not keep columns found on an earlier
  // server.
  probe_ = {};
  struct TColumnProbe {
    int Code;
    std::string_view Table, Column;
    // A pointer to member lets one loop set whichever flag a row belongs to, without a switch over
    // the codes.
    bool TProbeFlags::*Flag;
  };
  // In the order of their codes as the probe statement has always listed them;
  // the Firebird 3 columns follow.
  static constexpr TColumnProbe kColumns[] = {
      {2, "RDB$FIELDS", "RDB$FIELD_PRECISION", &TProbeFlags::fRdbFldPrecision},
      {6, "RDB$RELATIONS", "RDB$RELATION_TYPE", &TProbeFlags::fRdbRelationType},
      {7, "RDB$GENERATORS", "RDB$DESCRIPTION", &TProbeFlags::fRdbGnrDescription},
      {8, "RDB$ROLES", "RDB$DESCRIPTION", &TProbeFlags::fRdbRolDescription},
      {9, "RDB$ROLES", "RDB$SYSTEM_FLAG", &TProbeFlags::fRdbRolSysFlag},
      {10, "RDB$ROLES", "", &TProbeFlags::fRdbRoles},
      {11, "RDB$REF_CONSTRAINTS", "RDB$UPDATE_RULE", &TProbeFlags::fRdbUpdateRule},
      {12, "RDB$REF_CONSTRAINTS", "RDB$DELETE_RULE", &TProbeFlags::fRdbDeleteRule},
      {14, "RDB$PROCEDURE_PARAMETERS", "RDB$PARAMETER_MECHANISM", &TProbeFlags::fRdbProcParamParameterMechanism},
      {15, "RDB$PROCEDURE_PARAMETERS", "RDB$DEFAULT_SOURCE", &TProbeFlags::fRdbProcParamDefaultSource},
      {16, "RDB$PROCEDURE_PARAMETERS", "RDB$COLLATION_ID", &TProbeFlags::fRdbProcParamCollationID},
      {13, "RDB$FUNCTION_ARGUMENTS", "RDB$FIELD_PRECISION", &TProbeFlags::fRdbUdfPrecision},
      {17, "RDB$RELATION_FIELDS", "RDB$GENERATOR_NAME", &TProbeFlags::fRdbRelFldGeneratorName},
      {18, "RDB$RELATION_FIELDS", "RDB$IDENTITY_TYPE", &TProbeFlags::fRdbRelFldIdentityType},
      {19, "RDB$PROCEDURE_PARAMETERS", "RDB$RELATION_NAME", &TProbeFlags::fRdbParamTableColumn},
      {20, "RDB$FUNCTIONS", "RDB$LEGACY_FLAG", &TProbeFlags::fRdbFncLegacyFlag},
      {21, "RDB$FUNCTION_ARGUMENTS", "RDB$PACKAGE_NAME", &TProbeFlags::fRdbFncArgPackageName},
      {22, "RDB$PROCEDURES", "RDB$PACKAGE_NAME", &TProbeFlags::fRdbPrcPackageName},
      {23, "RDB$PROCEDURE_PARAMETERS", "RDB$PACKAGE_NAME", &TProbeFlags::fRdbPrcParamPackageName},
      {24, "RDB$PROCEDURES", "RDB$ENGINE_NAME", &TProbeFlags::fRdbPrcEngineName},
      {25, "RDB$TRIGGERS", "RDB$ENGINE_NAME", &TProbeFlags::fRdbTrgEngineName},
      {26, "RDB$PROCEDURE_PARAMETERS", "RDB$NULL_FLAG", &TProbeFlags::fRdbPrcParamNullFlag},
      {27, "RDB$GENERATORS", "RDB$GENERATOR_INCREMENT", &TProbeFlags::fRdbGnrIncrement},
  };
  // Code 1 marks the character set row, so no entry of the table above may use it.
  constexpr int kCharSetRow = 1;

  // One statement: each select yields its row only when its column (or table) exists.
  std::string sql =
      " select cast(1 as integer) Typ, cast(d.rdb$character_set_name as varchar(64)) Val1, "
      "cast(c.rdb$default_collate_name as varchar(64)) Val2  from rdb$database d left join rdb$character_sets c "
      "ON (d.rdb$character_set_name = c.rdb$character_set_name)";
  // Naming a missing column in a select would fail the whole statement, while looking up its name
  // in the system tables merely yields no row. An entry with an empty column, such as code 10,
  // asks for the table itself. The branches cast to the same three types because a union needs
  // matching columns.
  for (const TColumnProbe& probe : kColumns) {
    const std::string code = std::to_string(probe.Code);
    sql += " union ";
    if (probe.Column.empty())
      sql += "select cast(" + code +
             " as integer), cast(rdb$relation_name as varchar(64)), cast(' ' as varchar(64))  from rdb$relations "
             "where (rdb$relation_name = '" +
             std::string(probe.Table) + "')";
    else
      sql += "select cast(" + code +
             " as integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as varchar(64)) from "
             "rdb$relation_fields where (rdb$relation_name = '" +
             std::string(probe.Table) + "') and (rdb$field_name = '" + std::string(probe.Column) + "')";
  }

  OpenQuery({sql});
  for (TQLNQuery& q = Query(); !q.Eof(); q.Next()) {
    // Rows are told apart by their code, since a union promises no order.
    const int code = static_cast<int>(q.Fields()[0].AsInteger());
    if (code == kCharSetRow) {
      Model().IBServerOptions().SetDBCharSet(Trim(q.Fields()[1].AsString()));
      continue;
    }
    for (const TColumnProbe& probe : kColumns)
      if (probe.Code == code) probe_.*probe.Flag = true;
  }
  CloseQuery();
}

// ---- The driver

void TIBDBExtract::ReadCatalogue() {
  using enum TCmpObjType;
  // Must come first: the statements of the readers are put together from the probe's flags.
  ProbeSystemColumns();
  DoProcessMessages();
  if (StopRequested()) return;
  // The order carries dependencies. Domains come before tables, because a column compares its
  // default with its domain's. Tables and domains come before views, because a view's columns are
  // linked to objects found in the model. Parsing comes last, when the objects whose stored texts
  // it works on have been read. The number in each entry is its progress position, so a new step
  // also means renumbering the later ones.
  const TCatalogueStep steps[] = {
      {"Functions", coFunction, 1, [this] { ReadFunctions(); }},
      {"Domains", coDomain, 2, [this] { ReadDomains(); }},
      {"Tables", coTable, 3, [this] { ReadTables(); }},
      {"Views", coView, 4, [this] { ReadViews(); }},
      {"Generators", coGenerator, 5, [this] { ReadGenerators(); }},
      {"Procedures", coProcedure, 6, [this] { ReadProcedures(); }},
      {"Triggers", coTrigger, 7, [this] { ReadTriggers(); }},
      {"Indexes", coIndex, 8, [this] { ReadIndices(); }},
      {"Exceptions", coException, 9, [this] { ReadExceptions(); }},
      {"Unique's", coUnique, 10, [this] { ReadUniques(); }},
      {"Primary keys", coPrimaryKey, 11, [this] { ReadPrimaryKeys(); }},
      {"Foreign keys", coForeignKey, 12, [this] { ReadForeignKeys(); }},
      {"Checks", coCheck, 13, [this] { ReadChecks(); }},
      {"Roles", coRole, 14, [this] { ReadRoles(); }},
      {"Grants", coGrant, 15, [this] { ReadGrants(); }},
      {"Parsing bodies", std::nullopt, 16, [this] { ParseBodies(); }},
  };
  // The finished state is reported just when RunSteps returns true.
  if (RunSteps(steps)) DoProgressUpdateEx(false, std::string(kFinished), ProgressValue, kProgressSteps);
}

// ---- Shared pieces

std::vector<std::string> TIBDBExtract::IBELine(std::string_view aLine) const {
  // An empty list adds no line when the pieces are joined, so callers can put this condition into
  // a statement without testing the option themselves.
  if (!Model().IBServerOptions().IBCompareOptions().IgnoreIBEObjects) return {};
  return {std::string(aLine)};
}

int TIBDBExtract::CountForProgress(TQLNQuery& aQuery, const std::vector<std::string>& aLines,
                                   std::string_view aLabel) {
  // Without a progress handler the count is not run at all, and the callers go on with a total of
  // 0. The total must therefore serve for display alone, never as a loop bound.
  if (!OnProgressUpdateEx) return 0;
  SetLines(aQuery, aLines);
  aQuery.Open();
  const int total = aQuery.Eof() ? 0 : static_cast<int>(aQuery.Fields()[0].AsInteger());
  aQuery.Close();
  // The query is left closed and without text because callers use it again: ReadTables puts its
  // own select into the same object, and ReadGenerators passes the shared query.
  aQuery.SQL().clear();
  DoProgressUpdateEx(true, std::string(aLabel), 0, total);
  return total;
}

TDbObj* TIBDBExtract::KeepObject(std::unique_ptr<TDbObj> aObj, const std::string& aFullLogLine) {
  // A null object is passed through without a log line. Otherwise ownership goes to AddObj, and
  // the caller gets back a plain pointer that it must not delete.
  if (aObj == nullptr) return nullptr;
  if (ShowFullLog) DoLogNextLine(aFullLogLine);
  return AddObj(std::move(aObj));
}

void TIBDBExtract::WarnSkipped(std::string_view aKind, const std::string& aName, std::string_view aReason) {
  // The same text goes to the message list and to the log. Kind "Function" and name F give
  // "Function F not read: ", then the reason and a full stop.
  const std::string text = std::string(aKind) + " " + aName + " not read: " + std::string(aReason) + ".";
  MsgManager().AddMsg(text, TMsgType::mt_Wrn);
  DoLogNextLine("Warning: " + text);
}

bool TIBDBExtract::NextObjectStops() {
  // Pending messages are handled before the flag is read, so a stop requested while they run takes
  // effect at this object and not one later.
  DoProcessMessages();
  return StopRequested();
}

// ---- External functions

void TIBDBExtract::ReadFunctions() {
  // A query of its own, because it is opened again for every function while the outer row set is
  // still being read. The character set name and byte width come from subselects, not a join, so
  // an argument without a character set still yields its row, with nulls there.
  auto arguments = NewQuery(Connection());
  SetLines(*arguments, Concat({{"Select A.Rdb$Field_Type, A.Rdb$Field_Length, A.Rdb$Field_Scale,",
                                "A.Rdb$Field_Sub_Type, A.Rdb$Character_Set_ID, A.Rdb$Mechanism,",
                                "A.Rdb$Argument_Position,"},
                               When(probe_.fRdbUdfPrecision, "A.Rdb$Field_Precision,"),
                               {"(Select C.RDB$Character_Set_Name from Rdb$Character_Sets C",
                                "where C.Rdb$Character_Set_ID=A.Rdb$Character_Set_ID) RDB$Character_Set_Name,",
                                "(Select C.RDB$Bytes_Per_Character from Rdb$Character_Sets C",
                                "where C.Rdb$Character_Set_ID=A.Rdb$Character_Set_ID) RDB$Bytes_Per_Character",
                                "from Rdb$Function_Arguments A",
                                // Bound, not pasted: a quoted name may hold an apostrophe.
                                "where A.Rdb$Function_Name=:FUNCTION_NAME"},
                               When(probe_.fRdbFncArgPackageName, "and A.Rdb$Package_Name is null"),
                               {"Order by A.Rdb$Argument_Position"}}));
  // Prepared once; later only the function name is bound anew.
  arguments->Prepare();

  // The type part of a return value or an argument.
  auto fill_type = [this](TFldData& fld, TQLNQuery& a) {
    fld.FldType = static_cast<int>(a.FieldByName("RDB$FIELD_TYPE").AsInteger());
    fld.FieldType = fld.FldTypeFromIbType(fld.FldType);
    fld.FieldLength = static_cast<int>(a.FieldByName("RDB$FIELD_LENGTH").AsInteger());
    fld.CharLength = fld.FieldLength;
    if (IsIbCharType(fld.FieldType)) {
      const int bytes_per_char = static_cast<int>(a.FieldByName("RDB$BYTES_PER_CHARACTER").AsInteger());
      // The catalogue length is in bytes: 80 bytes at 4 bytes per character make 20 characters. A
      // width below 1 counts as 1, which also rules out a division by zero.
      fld.CharLength = fld.FieldLength / (bytes_per_char < 1 ? 1 : bytes_per_char);
    }
    // Needs the plain type set above, since the rule copies it before replacing it. The precision
    // column is named only if the probe found it, because otherwise the select does not contain
    // it.
    SetNumericPrecision(fld, NumericValues(a, "RDB$FIELD_TYPE", "RDB$FIELD_SUB_TYPE",
                                           probe_.fRdbUdfPrecision ? "RDB$FIELD_PRECISION" : "",
                                           "RDB$FIELD_SCALE"),
                        Model().IBServerOptions().ODS_GE10());
    fld.BlobSubType = static_cast<int>(a.FieldByName("RDB$FIELD_SUB_TYPE").AsInteger());
    // Arguments are read without a collation, hence the 0 and the empty name.
    fld.GetCharsetCollation(static_cast<int>(a.FieldByName("RDB$CHARACTER_SET_ID").AsInteger()),
                            Str(a, "RDB$CHARACTER_SET_NAME"), 0, "");
  };

  // The null test is needed besides the comparison: in SQL a null flag compared with 1 is neither
  // true nor false, and the row would be lost.
  const TLines functions = {"select * from rdb$Functions where (rdb$system_flag<>1 or rdb$system_flag is null) "
                            "order by Rdb$Function_Name "};
  // The return type is written out because the lambda returns both a null pointer and a derived
  // object, from which no common type could be deduced.
  ReadKind("functions", functions, [&](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    const std::string name = Str(q, "RDB$FUNCTION_NAME");
    // Firebird 3 lists its PSQL and external-engine functions here too.
    if (probe_.fRdbFncLegacyFlag && !q.FieldByName("RDB$LEGACY_FLAG").IsNull() &&
        q.FieldByName("RDB$LEGACY_FLAG").AsInteger() == 0) {
      // Only a flag that is present and 0 leads here; a function whose flag is null is read as an
      // external one.
      WarnSkipped("Function", name, kPsqlFunctionsNotCompared);
      return nullptr;
    }
    auto udf = std::make_unique<TUdfData>(&Model());
    udf->SetObjName(name);
    udf->EntryPoint = Str(q, "RDB$ENTRYPOINT");
    udf->ModuleName = Str(q, "RDB$MODULE_NAME");
    udf->Description = q.FieldByName("RDB$DESCRIPTION").AsString();
    const int return_argument = static_cast<int>(q.FieldByName("RDB$RETURN_ARGUMENT").AsInteger());

    arguments->ParamByName("FUNCTION_NAME").SetAsString(name);
    arguments->Open();
    for (TQLNQuery& a = *arguments; !a.Eof(); a.Next()) {
      const int position = static_cast<int>(a.FieldByName("RDB$ARGUMENT_POSITION").AsInteger());
      const int mechanism = static_cast<int>(a.FieldByName("RDB$MECHANISM").AsInteger());
      // With return argument 0, row 0 describes the result alone and the rows from 1 on become
      // parameters. With return argument 2, row 2 fills the result here and is then added as a
      // parameter as well, so the parameter list stays complete.
      if (position == return_argument) {
        TFldData& rtn = *udf->RtnFld;
        fill_type(rtn, a);
        // Mechanism -1 marks a result that has to be freed, 0 one passed by value and 2 one passed
        // by descriptor. Other values set no flag.
        if (mechanism == -1) udf->FreeIt = true;
        if (mechanism == 0) rtn.FncByValue = true;
        if (mechanism == 2) rtn.FncByDescriptor = true;
        if (return_argument != 0) rtn.SetFncParameter(return_argument);
        // This plain pointer stays good after the return, because moving the unique_ptr does not
        // move the function object itself.
        rtn.OwnObj = udf.get();
        rtn.OwnName = udf->ObjName();
      }
      // A function that returns one of its parameters lists it both ways.
      if (position != 0) {
        TFldData& param = udf->AddParam("");
        fill_type(param, a);
        if (mechanism == 2) param.FncByDescriptor = true;
      }
    }
    // Closed before the next function binds its name and opens the query again.
    arguments->Close();
    return udf;
  });
}

// ---- Domains

void TIBDBExtract::ReadDomains() {
  // Names starting with RDB$ are left out: the server makes such entries itself for columns
  // declared with a plain type. ReadTableColumn still reaches them through its join.
  const TLines domains = {"select F.*, (Select C.Rdb$Character_Set_Name from Rdb$Character_Sets C where "
             "C.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) RDB$CHARACTER_SET_NAME, (Select C1.Rdb$Collation_Name "
             "from Rdb$Collations C1 where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID and "
             "C1.Rdb$Collation_ID=F.Rdb$Collation_ID) RDB$COLLATION_NAME from RDB$fields F where "
             "(F.rdb$system_flag<>1 or F.rdb$system_flag is null) and (F.rdb$field_name not like 'RDB$%') order "
             "by F.rdb$field_name "};
  ReadKind("domains", domains, [this](TQLNQuery& q) {
    auto domain = std::make_unique<TDmnData>(&Model());
    domain->SetObjName(Str(q, "RDB$FIELD_NAME"));
    domain->Description = q.FieldByName("RDB$DESCRIPTION").AsString();
    // A domain's type lives in a field object of its own, which is filled much like a table
    // column.
    TFldData& fld = *domain->fData;
    fld.SysName = domain->ObjName();
    fld.FldType = static_cast<int>(q.FieldByName("RDB$FIELD_TYPE").AsInteger());
    fld.FieldType = fld.FldTypeFromIbType(fld.FldType);
    fld.SetDefValue(CleanDefaultSource(q.FieldByName("RDB$DEFAULT_SOURCE").AsString()));
    fld.FieldLength = static_cast<int>(q.FieldByName("RDB$FIELD_LENGTH").AsInteger());
    // The catalogue gives this length in characters, so nothing is divided here, unlike for
    // function arguments.
    fld.CharLength = static_cast<int>(q.FieldByName("RDB$CHARACTER_LENGTH").AsInteger());
    fld.Body = Str(q, "RDB$COMPUTED_SOURCE");
    fld.Nullable = q.FieldByName("RDB$NULL_FLAG").AsInteger() == 0;
    SetNumericPrecision(fld, NumericValues(q, "RDB$FIELD_TYPE", "RDB$FIELD_SUB_TYPE",
                                           probe_.fRdbFldPrecision ? "RDB$FIELD_PRECISION" : "",
                                           "RDB$FIELD_SCALE"),
                        Model().IBServerOptions().ODS_GE10());
    fld.BlobSubType = static_cast<int>(q.FieldByName("RDB$FIELD_SUB_TYPE").AsInteger());
    if (fld.BlobSubType == 1) fld.SetBlobSubTypeIdent("TEXT");
    if (fld.BlobSubType == 2) fld.SetBlobSubTypeIdent("BLR");
    fld.BlobSegSize = static_cast<int>(q.FieldByName("RDB$SEGMENT_LENGTH").AsInteger());
    fld.GetCharsetCollation(static_cast<int>(q.FieldByName("RDB$CHARACTER_SET_ID").AsInteger()),
                            Str(q, "RDB$CHARACTER_SET_NAME"),
                            static_cast<int>(q.FieldByName("RDB$COLLATION_ID").AsInteger()),
                            Str(q, "RDB$COLLATION_NAME"));
    fld.SetCheckDef(DomainCheckText(q.FieldByName("RDB$VALIDATION_SOURCE").AsString()));
    return domain;
  });
}

// ---- Tables

std::unique_ptr<TFldData> TIBDBExtract::ReadTableColumn(TQLNQuery& c, TTblData& aTable, int aPosition) {
  auto fld = std::make_unique<TFldData>(&Model());
  fld->SetObjName(Str(c, "RDB$FIELD_NAME"));
  // The name of the RDB$FIELDS entry behind the column. It is either a user domain or a name the
  // server made (RDB$...), and the branch further down depends on which.
  fld->SysName = Str(c, "F_FLD_NAME");
  fld->OwnName = aTable.ObjName();
  fld->OwnObj = &aTable;
  // DBPosition is the catalogue's own number, which may have gaps; Position is the caller's
  // running count from 0.
  fld->DBPosition = static_cast<int>(c.FieldByName("RDB$FIELD_POSITION").AsInteger());
  fld->Position = aPosition;
  fld->Description = c.FieldByName("RDB$DESCRIPTION").AsString();
  fld->FldType = static_cast<int>(c.FieldByName("RDB$FIELD_TYPE").AsInteger());
  fld->FieldType = fld->FldTypeFromIbType(fld->FldType);
  // A column without a default of its own has its domain's.
  fld->SetDefValue(CleanDefaultSource(c.FieldByName("RDB$DEFAULT_VALUE").IsNull()
                                          ? c.FieldByName("F_DEFAULT_SOURCE").AsString()
                                          : c.FieldByName("RDB$DEFAULT_SOURCE").AsString()));
  // The flag is the column's own. A NOT NULL that comes from the domain is not copied here.
  fld->Nullable = c.FieldByName("RDB$NULL_FLAG").AsInteger() == 0;
  // Has to follow the assignment of the plain type and precede the switch to iftDomain below, or
  // the storage type would be lost.
  SetNumericPrecision(*fld, NumericValues(c, "RDB$FIELD_TYPE", "F_FLD_SUB_TYPE",
                                          probe_.fRdbFldPrecision ? "RDB$FIELD_PRECISION" : "", "F_FIELD_SCALE"),
                      Model().IBServerOptions().ODS_GE10());
  fld->SetCheckDef(Str(c, "F_VALIDATION_SOURCE"));
  fld->Body = Str(c, "RDB$COMPUTED_SOURCE");
  fld->BlobSubType = static_cast<int>(c.FieldByName("F_FLD_SUB_TYPE").AsInteger());
  fld->BlobSegSize = static_cast<int>(c.FieldByName("F_SEGMENT_LENGTH").AsInteger());
  fld->FieldLength = static_cast<int>(c.FieldByName("F_FLD_LENGTH").AsInteger());
  const int char_length = static_cast<int>(c.FieldByName("F_CHR_LENGTH").AsInteger());
  // A character column with a character length of 0 falls back to the byte length: 10 bytes and no
  // character length give 10.
  fld->CharLength = IsIbCharType(fld->FieldType) && char_length == 0 ? fld->FieldLength : char_length;
  if (fld->CheckDef().size() > 5)
    fld->SetCheckDef(Trim(fld->CheckDef().substr(5)));  // without the word CHECK

  // A column of a user domain: the domain carries the type, the check and
  // (when the column repeats it) the default.
  if (!fld->SysName.starts_with("RDB$")) {
    fld->DomainName = fld->SysName;
    if (const TDbObj* domain = Model().Dmn.Find(fld->DomainName)) {
      // An inherited default was filled in above, so it looks the same as a repeated one here.
      // With a domain default of 0, a column default of 0 is cleared and one of 1 stays. The
      // lookup finds the domain only if domains were read before tables.
      const std::string own_default = fld->DefValue();
      if (!own_default.empty() && own_default == domain->DataTypeField()->DefValue()) fld->SetDefValue("");
    }
    // Set before the character set test below, which treats domain columns differently.
    fld->FieldType = TDBFieldType::iftDomain;
    fld->SetCheckDef({});
  }
  // A column declared with a CHARACTER SET and no COLLATE has no collation of
  // its own (RDB$COLLATION_ID is null): its character set is still its own.
  // A column of a domain without a COLLATE of its own takes both from the domain.
  if (!c.FieldByName("F_CHARACTER_SET_ID").IsNull() &&
      (!c.FieldByName("RDB$COLLATION_ID").IsNull() || fld->FieldType != TDBFieldType::iftDomain))
    fld->GetCharsetCollation(static_cast<int>(c.FieldByName("F_CHARACTER_SET_ID").AsInteger()),
                             Str(c, "RDB$CHARACTER_SET_NAME"),
                             static_cast<int>(c.FieldByName("RDB$COLLATION_ID").AsInteger()),
                             Str(c, "RDB$COLLATION_NAME"));
  if (!c.FieldByName("RDB$DIMENSIONS").IsNull()) ReadArrayBounds(*fld, fld->SysName);
  // The flags are tested first, so the identity columns are not looked up when the select was
  // built without them. IDENTITY_START exists in the select under the same identity flag.
  if (probe_.fRdbRelFldGeneratorName && probe_.fRdbRelFldIdentityType &&
      c.FieldByName("RDB$IDENTITY_TYPE").AsInteger() == 1 && !c.FieldByName("RDB$GENERATOR_NAME").IsNull()) {
    fld->Identity = true;
    fld->SetIdentitySeed(static_cast<std::int32_t>(c.FieldByName("IDENTITY_START").AsInteger()));
  }
  return fld;
}

void TIBDBExtract::ReadArrayBounds(TFldData& aFld, const std::string& aFieldSource) {
  aFld.SetArrayBounds({});
  // Uses the shared query while a table's columns are being read. This works because ReadTables
  // keeps its two open row sets in queries of their own.
  TQLNQuery& q = Query();
  SetLines(q, {"Select dm.*", "from rdb$field_dimensions dm", "where dm.rdb$field_name = :field_name",
               "order by dm.rdb$dimension"});
  q.ParamByName("FIELD_NAME").SetAsString(aFieldSource);
  q.Open();
  // One row per dimension, in dimension order: an array [1:5, 0:3] gives the pairs 1, 5 and 0, 3.
  for (; !q.Eof(); q.Next())
    aFld.MutableArrayBounds().push_back(
        {static_cast<std::int32_t>(q.FieldByName("RDB$LOWER_BOUND").AsInteger()),
         static_cast<std::int32_t>(q.FieldByName("RDB$UPPER_BOUND").AsInteger())});
  CloseQuery();
}

void TIBDBExtract::ReadTables() {
  LogExtracting("tables");
  // The count and the select share these conditions, so the progress total fits the rows that
  // follow. The empty view BLR is what tells a table from a view here.
  const std::vector<std::string> conditions =
      Concat({{" from rdb$relations ", " where (rdb$system_flag <> 1 or Rdb$System_Flag is null) ",
               " and Rdb$View_BLR is null "},
              IBELine(" and rdb$relation_name not like 'IBE$%' ")});
  auto tables = NewQuery(Connection());
  const int total = CountForProgress(*tables, Concat({{" select Count(*)"}, conditions}), "Tables");
  SetLines(*tables, Concat({{" select rdb$Relation_Name, Rdb$Description, rdb$External_File,"},
                            When(probe_.fRdbRelationType, " rdb$Relation_Type, "),
                            {" rdb$System_Flag, rdb$View_BLR"},
                            conditions,
                            {" order by rdb$relation_name "}}));

  auto columns = NewQuery(Connection());
  // Joins each column (R) to the RDB$FIELDS entry that holds its type (F). Both tables have
  // columns of the same name, so several from F get an F_ alias, which ReadTableColumn asks for;
  // renaming one here means changing it there. A collation is looked up by its number and its
  // character set together, because collation numbers are unique only within one character set.
  SetLines(*columns, Concat({{"Select R.Rdb$Field_Name, R.rdb$field_position,",
                              "R.Rdb$default_Value,R.Rdb$default_source,",
                              " R.Rdb$null_flag, R.Rdb$collation_ID,",
                              "F.Rdb$Character_Set_ID F_Character_Set_ID,",
                              "R.Rdb$DESCRIPTION,",
                              "F.Rdb$field_name F_Fld_Name,",
                              "F.Rdb$field_type,",
                              "F.Rdb$field_length F_Fld_length,",
                              "F.Rdb$character_length F_chr_length,",
                              "F.Rdb$field_sub_type F_Fld_sub_type,",
                              "F.Rdb$Segment_Length F_Segment_Length,",
                              "F.Rdb$VALIDATION_Source F_VALIDATION_SOURCE,",
                              "F.Rdb$default_Value F_DEFAULT_VALUE,",
                              "F.Rdb$default_Source F_DEFAULT_SOURCE,",
                              "F.Rdb$COMPUTED_Source,"},
                             When(probe_.fRdbFldPrecision, "F.RDB$FIELD_PRECISION,"),
                             {"F.Rdb$Field_Scale F_Field_Scale,", "F.Rdb$Dimensions,"},
                             When(probe_.fRdbRelFldGeneratorName, "R.Rdb$GENERATOR_NAME,"),
                             When(probe_.fRdbRelFldIdentityType, "R.Rdb$IDENTITY_TYPE,"),
                             // The value an identity column starts from is its generator's.
                             When(probe_.fRdbRelFldIdentityType,
                                  "(Select G.Rdb$Initial_Value from Rdb$Generators G where "
                                  "G.Rdb$Generator_Name=R.Rdb$Generator_Name) IDENTITY_START,"),
                             {"(Select C1.Rdb$Collation_Name from Rdb$Collations C1",
                              "where C1.Rdb$Collation_ID=R.Rdb$Collation_ID",
                              "and C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Collation_Name,",
                              "(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2",
                              "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name",
                              "from rdb$Relation_Fields R, RDB$FIELDS F",
                              "where R.Rdb$Relation_Name = :NAME and F.rdb$field_name=R.Rdb$field_source",
                              "order by R.rdb$field_position, R.rdb$field_name"}}));
  columns->Prepare();

  tables->Open();
  int count = 0;
  for (TQLNQuery& t = *tables; !t.Eof(); t.Next()) {
    auto table = std::make_unique<TTblData>(&Model());
    table->SetObjName(Str(t, "RDB$RELATION_NAME"));
    table->Description = t.FieldByName("RDB$DESCRIPTION").AsString();
    table->ExternalFile = t.FieldByName("RDB$EXTERNAL_FILE").AsString();
    // The type column is in the select only when the probe found it, so the same flag guards the
    // reading.
    if (probe_.fRdbRelationType) ApplyRelationType(*table, Str(t, "RDB$RELATION_TYPE"));

    columns->ParamByName("NAME").SetAsString(table->ObjName());
    columns->Open();
    // Position counts the rows as they come, ordered by catalogue position and then by name, so it
    // has no gaps.
    for (int position = 0; !columns->Eof(); columns->Next(), ++position)
      AppendOwnedField(table->Flds, *table, ReadTableColumn(*columns, *table, position));
    columns->Close();

    // Reported before the next line, which moves the table away and leaves the pointer null.
    DoProgressUpdateEx(true, table->ObjName(), ++count, total);
    AddReadObj(std::move(table));
    // Leaves the loop and not the method, so the query is still closed below. The table just read
    // is already in the model.
    if (NextObjectStops()) break;
  }
  tables->Close();
}

// ---- Views

void TIBDBExtract::ReadViews() {
  LogExtracting("views");
  auto columns = NewQuery(Connection());
  SetLines(*columns, {"Select R.Rdb$Field_Name, R.Rdb$Field_Position, R.Rdb$Field_Source, R.Rdb$Description",
                      "from Rdb$Relation_Fields R", "where R.Rdb$Relation_Name = :NAME",
                      "order by R.Rdb$Field_Position, R.Rdb$Field_Name"});
  columns->Prepare();
  // Finds the relation columns that share a field source. It needs its own query because it runs
  // inside the loops over views and their columns.
  auto sources = NewQuery(Connection());
  SetLines(*sources, {"Select Rdb$Relation_Name, Rdb$Field_Name", "from Rdb$Relation_Fields",
                      "where Rdb$Field_Source = :FIELD_SOURCE"});
  sources->Prepare();

  auto views = NewQuery(Connection());
  SetLines(*views, Concat({{"select R.Rdb$Relation_Name, R.Rdb$View_Source, R.Rdb$Description ",
                            "from Rdb$Relations R ",
                            "where (R.Rdb$System_Flag <> 1 or R.Rdb$System_Flag is Null) ",
                            "and not R.Rdb$View_BLR is null and R.Rdb$Flags = 1 "},
                           IBELine(" and R.Rdb$relation_name not like 'IBE$%' "),
                           {"Order by R.Rdb$Relation_Name "}}));
  views->Open();
  for (TQLNQuery& v = *views; !v.Eof(); v.Next()) {
    auto view = std::make_unique<TViwData>(&Model());
    view->SetObjName(Str(v, "RDB$RELATION_NAME"));
    view->Description = v.FieldByName("RDB$DESCRIPTION").AsString();
    view->Body = ViewBody(v.FieldByName("RDB$VIEW_SOURCE").AsString());
    if (ShowFullLog) DoLogNextLine(std::string(reader_text::kFullLogPrefix) + view->ObjName());

    columns->ParamByName("NAME").SetAsString(view->ObjName());
    columns->Open();
    for (TQLNQuery& c = *columns; !c.Eof(); c.Next()) {
      // Only the name and description are taken over for a view's column; its type is not read
      // here.
      auto fld = std::make_unique<TFldData>(&Model());
      fld->SetObjName(Str(c, "RDB$FIELD_NAME"));
      fld->Description = c.FieldByName("RDB$DESCRIPTION").AsString();
      AppendOwnedField(view->Flds, *view, std::move(fld));
      const std::string source = Str(c, "RDB$FIELD_SOURCE");
      // Say column A of table T has the source RDB$12. A view column that shows T.A has the source
      // RDB$12 too, so the view gets linked to T with column A. The lookup also returns the view's
      // own row, which is passed over because only names found among the tables count. The first
      // table found ends the search.
      if (source.find("RDB$") != std::string::npos) {
        // The column of a table that shares the field source is what the view shows.
        sources->ParamByName("FIELD_SOURCE").SetAsString(source);
        sources->Open();
        for (; !sources->Eof(); sources->Next()) {
          if (TDbObj* table = Model().Tbl.Find(Str(*sources, "RDB$RELATION_NAME"))) {
            Model().LinkDepend(view.get(), table, Str(*sources, "RDB$FIELD_NAME"));
            break;
          }
        }
        sources->Close();
      } else if (TDbObj* domain = Model().Dmn.Find(source)) {
        // A source that is a user domain links the view to the domain and to no table, since many
        // tables may use the same domain.
        Model().LinkDepend(view.get(), domain);
      }
    }
    columns->Close();
    // The address given to LinkDepend above remains right, because the move changes only the owner
    // of the view.
    AddObj(std::move(view));
    if (NextObjectStops()) break;
  }
  views->Close();
}

// ---- Generators

void TIBDBExtract::ReadGenerators() {
  LogExtracting("generators");
  // Identity columns' own generators (system flag 6) stay out with the system ones.
  const std::vector<std::string> conditions =
      Concat({{"where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null) "},
              IBELine(" and rdb$generator_name not like 'IBE$%' ")});
  // Counting and listing use the shared query one after the other; CountForProgress closes and
  // empties it before the list is opened.
  const int total =
      CountForProgress(Query(), Concat({{"select Count(*)", "from rdb$generators"}, conditions}), "Generators");
  OpenQuery(Concat({{"select * from rdb$generators "}, conditions, {"order by rdb$generator_name "}}));
  int count = 0;
  for (TQLNQuery& q = Query(); !q.Eof(); q.Next()) {
    auto generator = std::make_unique<TGnrData>(&Model());
    generator->SetObjName(Str(q, "RDB$GENERATOR_NAME"));
    if (probe_.fRdbGnrDescription) generator->Description = q.FieldByName("RDB$DESCRIPTION").AsString();
    // One flag guards both values, so the initial value is read only where the increment column
    // exists. The select takes every column, so a missing one shows up only when it is asked for
    // by name.
    if (probe_.fRdbGnrIncrement) {
      generator->StartWith = Str(q, "RDB$INITIAL_VALUE");
      generator->IncrementBy = Str(q, "RDB$GENERATOR_INCREMENT");
    }
    DoProgressUpdateEx(true, generator->ObjName(), ++count, total);
    AddReadObj(std::move(generator));
    if (NextObjectStops()) break;
  }
  CloseQuery();
}

// ---- Parse and link

void TIBDBExtract::ParseStoredTexts(TCustomParser& aParser) {
  aParser.UpdateProgress = false;
  aParser.OnLogNextLine = OnLogNextLine;
  TCustomObjs& model = Model();
  // The readers above stored these texts unparsed. Parsing goes kind by kind over the finished
  // lists, so it must not start before the reading steps are through.
  for (TObjList* list : {&model.Dmn, &model.Prc, &model.Trg, &model.Viw, &model.Idx})
    for (TDbObj* obj : *list) aParser.ParseObjBody(obj);
  // Tables have no body of their own here; only columns with a computed expression are handed to
  // the parser.
  for (TDbObj* table : model.Tbl)
    for (const auto& fld : static_cast<TTblData*>(table)->Flds)
      if (!fld->Body.empty()) aParser.ParseObjBody(fld.get());
  for (TDbObj* obj : model.Ctr) {
    const auto* constraint = static_cast<TCtrData*>(obj);
    // The constraint list also holds keys, which are passed over, as are checks with an empty
    // condition.
    if (constraint->ctType() == TConstraintType::ctCheck && !constraint->Body.empty())
      aParser.ParseObjBody(obj);
  }
}

}  // namespace qln
