// The InterBase/Firebird catalogue reader's steps for procedures, triggers,
// indices, exceptions, keys, checks, roles and grants.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "access/connection/connection.h"
#include "access/readers/ib_catalogue_rules.h"
#include "access/readers/ib_db_extract.h"
#include "access/readers/ib_db_extract_support.h"
#include "access/readers/reader_texts.h"
#include "core/model/constraint.h"
#include "core/model/exception.h"
#include "core/model/field.h"
#include "core/model/grant.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/role.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/vocabulary/server_versions.h"
#include "rtl/text.h"

namespace qln {

using namespace ib_catalogue;

namespace {

// Keys, checks and privileges of the system tables are the server's, never the
// user's (Firebird 3 has unique keys and PUBLIC grants on them): a comparison
// would drop or revoke them. Written so that every server generation reads it.
std::string UserRelationLine(std::string_view aRelationColumn) {
  // The argument is pasted in as SQL text, so it must be a column of the enclosing query, such as
  // C.Rdb$Relation_Name, and not a table's name as a value. The piece opens with "and", so the
  // query needs a where condition before it. Its spaces at both ends let it be joined to
  // neighbours without a separator, as ForeignKeySQL does.
  return " and exists (select * from Rdb$Relations SYS_REL where SYS_REL.Rdb$Relation_Name = " +
         std::string(aRelationColumn) +
         " and (SYS_REL.Rdb$System_Flag = 0 or SYS_REL.Rdb$System_Flag is null)) ";
}

}  // namespace

// ---- Procedures

void TIBDBExtract::ReadProcedures() {
  // A query of its own, because the procedure's row is still being walked while its parameters are
  // read. It is prepared once, then bound, opened and closed again for each procedure that is
  // kept.
  auto params = NewQuery(Connection());
  // Aliases keep apart what both tables hold: F_ marks values of the type's field, PROC_ the
  // parameter's own. A column added through When may be read below only under the same probe flag,
  // since otherwise the result has no such column. The order by type and then number puts the
  // parameters into their lists in declared order.
  SetLines(*params,
           Concat({{"select P.RDB$PARAMETER_NAME,", "P.RDB$PARAMETER_TYPE,", "P.RDB$PARAMETER_NUMBER,",
                    "P.RDB$DESCRIPTION,", "P.RDB$FIELD_SOURCE,", "F.RDB$FIELD_TYPE F_FLD_TYPE,",
                    "F.RDB$FIELD_LENGTH F_FLD_LENGTH,", "F.RDB$CHARACTER_LENGTH F_CHR_LENGTH,",
                    "F.RDB$FIELD_SUB_TYPE F_FLD_SUB_TYPE,", "F.RDB$SEGMENT_LENGTH F_SEGMENT_LENGTH,",
                    "F.RDB$DEFAULT_SOURCE FLD_DEFAULT_SOURCE,"},
                   When(probe_.fRdbFldPrecision, "F.RDB$FIELD_PRECISION F_FLD_PRECISION,"),
                   When(probe_.fRdbProcParamParameterMechanism, "P.Rdb$Parameter_Mechanism,"),
                   When(probe_.fRdbProcParamDefaultSource, "P.Rdb$DEFAULT_SOURCE as PROC_DEFAULT_SOURCE,"),
                   When(probe_.fRdbProcParamCollationID, "P.Rdb$COLLATION_ID as PROC_COLLATION_ID,"),
                   When(probe_.fRdbPrcParamNullFlag, "P.Rdb$NULL_FLAG as PROC_NULL_FLAG,"),
                   {"F.RDB$FIELD_SCALE F_FLD_SCALE,", "F.RDB$Character_Set_ID,", "F.RDB$Collation_ID, F.RDB$DEFAULT_SOURCE,",
                    "(Select C1.Rdb$Collation_Name from Rdb$Collations C1",
                    "where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID",
                    "and C1.Rdb$Collation_ID=F.Rdb$Collation_ID) Rdb$Collation_Name,"},
                   probe_.fRdbProcParamCollationID
                       ? TLines{"(Select C1.Rdb$Collation_Name from Rdb$Collations C1",
                                "where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID",
                                "and C1.Rdb$Collation_ID=P.Rdb$Collation_ID) as Proc_Collation_Name,"}
                       : TLines{},
                   When(probe_.fRdbParamTableColumn, "P.RDB$RELATION_NAME, P.RDB$FIELD_NAME,"),
                   {"(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2",
                    "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name",
                    "from rdb$procedure_parameters P, rdb$fields F",
                    "where P.rdb$procedure_name = :RDB$PROCEDURE_NAME and F.rdb$field_name = P.rdb$field_source"},
                   // A packaged procedure of the same name has parameters of its own.
                   When(probe_.fRdbPrcParamPackageName, "and P.rdb$package_name is null"),
                   {"Order by P.rdb$parameter_type, P.rdb$parameter_number"}}));
  params->Prepare();

  // The null test is needed beside "<> 1": in SQL a null flag compared with 1 gives unknown, and
  // where would drop those procedures. The package and engine columns are asked for only when the
  // probe found them, so the lambda below repeats the same flags before reading them.
  const TLines procedures = Concat({{" Select rdb$Procedure_Name, rdb$System_Flag, rdb$Description, "},
                                    When(probe_.fRdbPrcPackageName, " rdb$Package_Name, "),
                                    When(probe_.fRdbPrcEngineName, " rdb$Engine_Name, "),
                                    {" rdb$Procedure_Source, rdb$Procedure_BLR ", " from rdb$procedures ",
                                     " where (Rdb$System_Flag <> 1 or Rdb$System_Flag is Null) "},
                                    IBELine(" and rdb$procedure_name not like 'IBE$%' "),
                                    {" order by rdb$procedure_name "}});
  ReadKind("procedures", procedures, [&](TQLNQuery& q) -> std::unique_ptr<TDbObj> {
    const std::string name = Str(q, "RDB$PROCEDURE_NAME");
    const std::string package = probe_.fRdbPrcPackageName ? Str(q, "RDB$PACKAGE_NAME") : std::string();
    const std::string engine = probe_.fRdbPrcEngineName ? Str(q, "RDB$ENGINE_NAME") : std::string();
    // A procedure in a package or run by an external engine is reported and left out. The package
    // is tested first, so a procedure with both is reported once, as PACKAGE.NAME with the package
    // text. For an engine named UDR the reason reads "routines and triggers of an external engine
    // (UDR) are not compared".
    if (!package.empty() || !engine.empty()) {
      if (!package.empty())
        WarnSkipped("Procedure", package + "." + name, kPackagesNotCompared);
      else
        WarnSkipped("Procedure", name,
                    std::string(kExternalEngineNotCompared) + engine + std::string(kExternalEngineNotComparedEnd));
      // The null result hands ReadKind no object for this row. It comes before the parameter query
      // is opened, so nothing has to be closed here.
      return nullptr;
    }
    auto procedure = std::make_unique<TPrcData>(&Model());
    procedure->SetObjName(name);
    procedure->Description = q.FieldByName("RDB$DESCRIPTION").AsString();
    procedure->Body = StoredSourceText(q.FieldByName("RDB$PROCEDURE_SOURCE").AsString());
    procedure->SourceBody = procedure->Body;

    params->ParamByName("RDB$PROCEDURE_NAME").SetAsString(name);
    params->Open();
    // The parameter row p is walked inside the procedure row q. Both have an RDB$DESCRIPTION
    // column, so mixing up the two queries would compile and quietly take the wrong text.
    for (TQLNQuery& p = *params; !p.Eof(); p.Next()) {
      auto fld = std::make_unique<TFldData>(&Model());
      fld->ObjType = TDbObject::dboParam;
      fld->SetObjName(Str(p, "RDB$PARAMETER_NAME"));
      fld->Description = p.FieldByName("RDB$DESCRIPTION").AsString();
      fld->OwnName = name;
      // A plain back pointer without ownership. It stays valid after the lambda returns, because
      // moving the unique_ptr hands over the same heap object and does not change its address.
      fld->OwnObj = procedure.get();
      // The catalogue's type code is kept beside the model's type made from it. The assignments
      // for domains and TYPE OF further down replace FieldType and leave this code as read.
      fld->FldType = static_cast<int>(p.FieldByName("F_FLD_TYPE").AsInteger());
      fld->FieldType = fld->FldTypeFromIbType(fld->FldType);
      fld->FieldLength = static_cast<int>(p.FieldByName("F_FLD_LENGTH").AsInteger());
      fld->CharLength = static_cast<int>(p.FieldByName("F_CHR_LENGTH").AsInteger());
      fld->BlobSubType = static_cast<int>(p.FieldByName("F_FLD_SUB_TYPE").AsInteger());
      fld->BlobSegSize = static_cast<int>(p.FieldByName("F_SEGMENT_LENGTH").AsInteger());
      // First the default of the type's field is taken. It is provisional: the parameter's own
      // default may replace it below, so the two steps must stay in this order.
      fld->SetDefValue(CleanDefaultSource(p.FieldByName("RDB$DEFAULT_SOURCE").AsString()));
      // An empty precision name tells NumericValues that the query has no such column, and
      // Precision then keeps its initial value. When the column exists but is null, Precision
      // becomes 0. The two cases are different inputs to SetNumericPrecision, so the empty name
      // must not be swapped for a column that was not selected.
      SetNumericPrecision(*fld, NumericValues(p, "F_FLD_TYPE", "F_FLD_SUB_TYPE",
                                              probe_.fRdbFldPrecision ? "F_FLD_PRECISION" : "", "F_FLD_SCALE"),
                          Model().IBServerOptions().ODS_GE10());
      const std::string source = Str(p, "RDB$FIELD_SOURCE");
      // The server names the fields it makes for types written in place RDB$ and a number, while a
      // domain has the user's name. So RDB$12 leaves the type as read from the row, and D_PRICE
      // turns the parameter into one of domain D_PRICE.
      const bool domain = !source.starts_with("RDB$");
      if (domain) {
        fld->FieldType = TDBFieldType::iftDomain;
        fld->DomainName = source;
      }
      // The parameter's own default ("= 10") is kept in its row, whatever its
      // type; a parameter of a domain without one has none of the domain's.
      if (probe_.fRdbProcParamDefaultSource && (domain || !p.FieldByName("PROC_DEFAULT_SOURCE").IsNull()))
        fld->SetDefValue(CleanDefaultSource(p.FieldByName("PROC_DEFAULT_SOURCE").AsString()));
      // The COLLATE of a parameter typed by a domain or a column (TYPE OF) is
      // the parameter's own (Firebird 2.1 and later); a parameter of a plain
      // type keeps it in its type's field, as a column does. A collation
      // equal to the domain's or to the character set's default is dropped
      // by GetCharsetCollation.
      const bool own_collation =
          probe_.fRdbProcParamCollationID && !p.FieldByName("PROC_COLLATION_ID").IsNull();
      // Kept apart from the domain test because a TYPE OF COLUMN parameter can have an RDB$ field
      // as its source. FieldType is not yet iftDomain for it at this point, so the collation
      // choice below has to ask for both.
      const bool type_of =
          probe_.fRdbProcParamParameterMechanism && p.FieldByName("RDB$PARAMETER_MECHANISM").AsInteger() != 0;
      // The number and the name of the collation must come from the same source. Taking one from
      // the parameter and the other from its field would describe two different collations.
      const char* collation_id = own_collation ? "PROC_COLLATION_ID" : "RDB$COLLATION_ID";
      const char* collation_name = own_collation ? "PROC_COLLATION_NAME" : "RDB$COLLATION_NAME";
      // Three cases: a parameter with its own collation uses that; a plain type without one uses
      // its field's; a domain or TYPE OF without one passes 0 and an empty name. The test reads
      // FieldType, so it must run after the domain step above has set iftDomain.
      const bool collation = own_collation || (fld->FieldType != TDBFieldType::iftDomain && !type_of);
      fld->GetCharsetCollation(static_cast<int>(p.FieldByName("RDB$CHARACTER_SET_ID").AsInteger()),
                               Str(p, "RDB$CHARACTER_SET_NAME"),
                               collation ? static_cast<int>(p.FieldByName(collation_id).AsInteger()) : 0,
                               collation ? Str(p, collation_name) : std::string());
      // A parameter declared NOT NULL (the NOT NULL of its domain stays the domain's).
      if (probe_.fRdbPrcParamNullFlag) fld->Nullable = p.FieldByName("PROC_NULL_FLAG").AsInteger() == 0;
      // FieldType is set here even if the source was an RDB$ field, since the type is a reference
      // and not a written-out one. For TYPE OF COLUMN EMP.SALARY the table becomes EMP and the
      // column SALARY. For TYPE OF a domain those two names are empty, and DomainName, set
      // earlier, carries the reference.
      if (type_of) {
        fld->TypeOf = true;
        fld->FieldType = TDBFieldType::iftDomain;
        if (probe_.fRdbParamTableColumn) {
          const std::string table = Str(p, "RDB$RELATION_NAME"), column = Str(p, "RDB$FIELD_NAME");
          if (!table.empty() && !column.empty()) {
            fld->SetTypeOfTbl(table);
            fld->SetTypeOfFld(column);
          }
        }
      }
      // Type 0 is an input parameter and goes to Params; other values are outputs and go to
      // Returns. Moving fld into AppendOwnedField leaves it empty, so this has to be the last use
      // of it in the loop.
      auto& list = p.FieldByName("RDB$PARAMETER_TYPE").AsInteger() == 0 ? procedure->Params : procedure->Returns;
      AppendOwnedField(list, *procedure, std::move(fld));
    }
    // The query is closed before the next procedure binds its name, because the same prepared
    // query is opened again for it.
    params->Close();
    return procedure;
  });
}

// ---- Triggers

void TIBDBExtract::ReadTriggers() {
  LogExtracting("triggers");
  // Left out: the triggers of system tables, the triggers behind check
  // constraints (the checks carry them) and the source-less CHECK_ triggers
  // of views. Database triggers have no relation; the left join keeps them.
  const TLines conditions = Concat({{" where (R.rdb$system_flag <> 1 or R.rdb$system_flag is Null) ",
                                     " and NOT EXISTS (SELECT * FROM RDB$CHECK_CONSTRAINTS CHK WHERE ",
                                     " T.RDB$TRIGGER_NAME = CHK.RDB$TRIGGER_NAME) ",
                                     " and not (R.rdb$view_blr is not null",
                                     " and T.rdb$trigger_name like 'CHECK_%' ", " and T.rdb$trigger_source is null)"},
                                    IBELine(" and T.rdb$trigger_name not like 'IBE$%' ")});
  const int total = CountForProgress(
      Query(),
      Concat({{" select Count(*)", " from rdb$triggers T ",
               " join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name"},
              conditions}),
      "Triggers");
  // The conditions text begins with the where, so it must follow the join and come before the
  // order. For a trigger without a relation the columns of R are null: the system flag test passes
  // through "is Null", and the view test is false inside the "not", so the row stays.
  OpenQuery(Concat({{" select T.RDB$TRIGGER_NAME, T.RDB$RELATION_NAME, T.RDB$TRIGGER_SOURCE, T.RDB$DESCRIPTION,",
                     " T.RDB$TRIGGER_TYPE, T.RDB$TRIGGER_BLR, T.RDB$TRIGGER_SEQUENCE, T.RDB$TRIGGER_INACTIVE,"},
                    When(probe_.fRdbTrgEngineName, " T.RDB$ENGINE_NAME,"),
                    {" T.RDB$SYSTEM_FLAG ", " from rdb$triggers T ",
                     " left join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name"},
                    conditions,
                    {" order by T.rdb$trigger_name "}}));
  int count = 0;
  for (TQLNQuery& q = Query(); !q.Eof(); q.Next()) {
    const std::string name = Str(q, "RDB$TRIGGER_NAME");
    // The progress step comes before the skip test, so triggers that are left out are counted as
    // well.
    DoProgressUpdateEx(true, name, ++count, total);
    // The type is held at 64 bits for the DDL test, because DDL trigger types use high bits that
    // do not fit an int. It is narrowed to int further down, after the DDL triggers have been left
    // out.
    const std::int64_t type = q.FieldByName("RDB$TRIGGER_TYPE").AsInteger();
    const std::string engine = probe_.fRdbTrgEngineName ? Str(q, "RDB$ENGINE_NAME") : std::string();
    if (IsIbDdlTriggerType(type) || !engine.empty()) {
      // The engine is asked first, so a DDL trigger written for an external engine is reported
      // once, with the engine as the reason.
      if (!engine.empty())
        WarnSkipped("Trigger", name,
                    std::string(kExternalEngineNotCompared) + engine + std::string(kExternalEngineNotComparedEnd));
      else
        WarnSkipped("Trigger", name, kDdlTriggersNotCompared);
      // The continue jumps over the stop check at the end of the loop, so a skipped trigger needs
      // its own. Without it, a run of skipped triggers could not be stopped.
      if (NextObjectStops()) break;
      continue;
    }
    auto trigger = std::make_unique<TTrgData>(&Model());
    trigger->SetObjName(name);
    trigger->SetOwnName(Str(q, "RDB$RELATION_NAME"));
    trigger->Position = static_cast<int>(q.FieldByName("RDB$TRIGGER_SEQUENCE").AsInteger());
    trigger->Body = StoredSourceText(q.FieldByName("RDB$TRIGGER_SOURCE").AsString());
    trigger->SourceBody = trigger->Body;
    trigger->Active = q.FieldByName("RDB$TRIGGER_INACTIVE").AsInteger() == 0;
    trigger->Description = q.FieldByName("RDB$DESCRIPTION").AsString();
    trigger->Typ = static_cast<int>(type);
    ApplyIbTriggerType(*trigger, trigger->Typ);
    // The object is given away here, so the type, body and flags must be set before this line.
    AddReadObj(std::move(trigger));
    if (NextObjectStops()) break;
  }
  CloseQuery();
}

// ---- Indices

void TIBDBExtract::ReadIndices() {
  // A separate query, since the row of the index is still open in the outer walk. The order by
  // position matters: an index on (A, B) is not the same as one on (B, A), and Flds keeps the
  // order in which the rows arrive.
  auto segments = NewQuery(Connection());
  SetLines(*segments,
           {"select * from rdb$index_segments", "where rdb$index_name=:RDB$INDEX_NAME", "order by rdb$field_position"});
  segments->Prepare();
  // The indices behind keys are the keys' own: they come with the keys.
  const TLines indices = Concat({{"Select I.* from RDB$Indices I ", "where Not Exists ",
                                  "(select RC.Rdb$Constraint_Name from Rdb$Relation_Constraints RC ",
                                  "where RC.Rdb$Index_Name=I.Rdb$Index_Name) ", "and I.rdb$index_name not like 'RDB$%' "},
                                 IBELine(" and I.rdb$index_name not like 'IBE$%' "),
                                 {"Order By I.rdb$index_name "}});
  ReadKind("indices", indices, [&](TQLNQuery& q) {
    auto index = std::make_unique<TIdxData>(&Model());
    index->SetObjName(Str(q, "RDB$INDEX_NAME"));
    index->Unique = q.FieldByName("RDB$UNIQUE_FLAG").AsInteger() != 0;
    index->TblName = Str(q, "RDB$RELATION_NAME");
    index->Description = q.FieldByName("RDB$DESCRIPTION").AsString();
    index->Active = q.FieldByName("RDB$INDEX_INACTIVE").AsInteger() == 0;
    // Index type 1 is a descending index; other values are read as ascending.
    index->Desc = q.FieldByName("RDB$INDEX_TYPE").AsInteger() == 1;
    index->Body = Str(q, "RDB$EXPRESSION_SOURCE");
    index->SegmentCount = static_cast<int>(q.FieldByName("RDB$SEGMENT_COUNT").AsInteger());
    // With a segment count of 0 the nested query is not run and Flds stays empty. The text of an
    // index on an expression is held in Body.
    if (index->SegmentCount > 0) {
      segments->ParamByName("RDB$INDEX_NAME").SetAsString(index->ObjName());
      segments->Open();
      for (; !segments->Eof(); segments->Next()) index->Flds.Add(Str(*segments, "RDB$FIELD_NAME"));
      segments->Close();
    }
    return index;
  });
}

// ---- Exceptions

void TIBDBExtract::ReadExceptions() {
  // Servers before Firebird 2.1 give the messages only as stored, so they are
  // read without a character-set conversion.
  const TIBServerOptions& ib = Model().IBServerOptions();
  // The three conditions must hold together. A Firebird 2.0 database opened with WIN1251 is
  // reconnected with NONE; one opened with UTF8 on Firebird 2.5 is not. With no character set, or
  // with NONE already, a reconnection would change nothing. The version test relies on the order
  // of the enum's values.
  const bool read_raw = ib.SQLServerVersion < TIBSQLServerVersionType::st_Firebird_21 &&
                        !ib.DBCharSet().empty() && ib.DBCharSet() != "NONE";
  // This has to happen before ReadKind runs its query, as the character set belongs to the
  // connection and not to the query.
  if (read_raw) Connection().ReConnect("NONE");
  ReadKind("exceptions",
           {"select * from rdb$exceptions", "where (rdb$system_flag = 0 or rdb$system_flag is null)",
            "order by rdb$exception_name"},
           [this](TQLNQuery& q) {
             auto exception = std::make_unique<TExcData>(&Model());
             exception->SetObjName(Str(q, "RDB$EXCEPTION_NAME"));
             exception->Msg = q.FieldByName("RDB$MESSAGE").AsString();
             exception->Description = q.FieldByName("RDB$DESCRIPTION").AsString();
             return exception;
           });
  // The steps that follow share this connection, so its own character set is put back under the
  // same condition that took it away.
  if (read_raw) Connection().ReConnect(ib.DBCharSet());
}

// ---- Keys and checks

void TIBDBExtract::ReadUniques() {
  LogExtracting("unique constraints");
  // Here the roles of the queries are turned round: the reader's shared query fetches the columns
  // of a key, and a separate one walks the keys. Nothing inside the loop may therefore reuse
  // Query() for other work while the columns are being read.
  TQLNQuery& columns = Query();
  // Bound, not pasted: a quoted index name may hold an apostrophe.
  SetLines(columns, {"select * from Rdb$Index_Segments", "where Rdb$Index_Name=:INDEX_NAME",
                     "Order By Rdb$Field_Position"});
  columns.Prepare();
  auto keys = NewQuery(Connection());
  // The left join keeps a key even when no index row matches its index name.
  SetLines(*keys, Concat({{"Select C.Rdb$Constraint_Name, C.Rdb$Relation_Name, C.Rdb$Index_Name, ",
                           "I.Rdb$Index_Type ", "from Rdb$Relation_Constraints C ",
                           "left Join rdb$indices I on I.Rdb$Index_Name = C.Rdb$Index_Name ",
                           "where C.Rdb$Constraint_Type = 'UNIQUE' ", UserRelationLine("C.Rdb$Relation_Name")},
                          IBELine(" and C.rdb$constraint_name not like 'IBE$%' "),
                          {"order by C.Rdb$Constraint_Name"}}));
  keys->Open();
  for (TQLNQuery& k = *keys; !k.Eof(); k.Next()) {
    auto key = std::make_unique<TCtrData>(&Model());
    key->SetctType(TConstraintType::ctUnique);
    ApplyIbConstraintName(*key, Str(k, "RDB$CONSTRAINT_NAME"));
    key->SetTblName(Str(k, "RDB$RELATION_NAME"));
    const std::string index = Str(k, "RDB$INDEX_NAME");
    ApplyIbUsingIndex(*key, index, static_cast<int>(k.FieldByName("RDB$INDEX_TYPE").AsInteger()));
    columns.ParamByName("INDEX_NAME").SetAsString(index);
    columns.Open();
    for (; !columns.Eof(); columns.Next()) key->Flds.Add(Str(columns, "RDB$FIELD_NAME"));
    columns.Close();
    // The text is taken before the key is moved. Written inside the call, key->Def() could run
    // after the move, since C++ does not fix the order in which arguments are evaluated, and it
    // would then use an empty pointer.
    const std::string def = key->Def();
    KeepObject(std::move(key), def);
    if (NextObjectStops()) break;
  }
  keys->Close();
  CloseQuery();
}

void TIBDBExtract::ReadPrimaryKeys() {
  LogExtracting("primary keys");
  // One text serves both the count and the read, so the progress total matches the rows walked.
  // Index names are unique, so the left join adds at most one index row to a key and does not
  // raise the count.
  const TLines from = Concat({{"from Rdb$Relation_Constraints C",
                               "Left Join Rdb$Indices I on I.RDB$Index_Name = C.Rdb$Index_Name",
                               "where C.Rdb$Constraint_Type='PRIMARY KEY'", UserRelationLine("C.Rdb$Relation_Name")},
                              IBELine(" and C.rdb$constraint_name not like 'IBE$%' "),
                              IBELine(" and C.rdb$Relation_Name not like 'IBE$%' ")});
  // The count runs on the shared query, so it must be finished before OpenQuery below puts the key
  // rows into that same query.
  const int total = CountForProgress(Query(), Concat({{"Select Count(*)"}, from}), "Primary keys");
  auto segments = NewQuery(Connection());
  SetLines(*segments, {"Select * from Rdb$index_segments", "where rdb$index_name=:INDEX", "Order By rdb$field_position"});
  segments->Prepare();

  OpenQuery(Concat({{"Select C.*, I.Rdb$Index_Type"}, from, {"Order by C.rdb$relation_name"}}));
  int count = 0;
  for (TQLNQuery& q = Query(); !q.Eof(); q.Next()) {
    auto key = std::make_unique<TCtrData>(&Model());
    key->SetctType(TConstraintType::ctPKey);
    key->SetTblName(Str(q, "RDB$RELATION_NAME"));
    // The table is looked up in the model and not in the catalogue, so the tables have to be read
    // before the keys for this link to find its target.
    TDbObj* table = Model().Tbl.Find(key->TblName());
    Model().LinkDepend(key.get(), table);
    const std::string index = Str(q, "RDB$INDEX_NAME");
    segments->ParamByName("INDEX").SetAsString(index);
    segments->Open();
    for (; !segments->Eof(); segments->Next()) {
      const std::string column = Str(*segments, "RDB$FIELD_NAME");
      key->Flds.Add(column);
      // The key is linked to its table as a whole above, and here to each column it uses, so the
      // dependency is known down to the column.
      Model().LinkDepend(key.get(), table, column);
    }
    segments->Close();
    ApplyIbConstraintName(*key, Str(q, "RDB$CONSTRAINT_NAME"));
    ApplyIbUsingIndex(*key, index, static_cast<int>(q.FieldByName("RDB$INDEX_TYPE").AsInteger()));
    // Caption and Def are asked for after the name, table, columns and index are set, because they
    // describe the finished key.
    DoProgressUpdateEx(true, key->Caption(), ++count, total);
    const std::string log_line = std::string(reader_text::kFullLogPrefix) + key->Def();
    KeepObject(std::move(key), log_line);
    if (NextObjectStops()) break;
  }
  CloseQuery();
}

std::string TIBDBExtract::ForeignKeySQL() const {
  // C is the constraint, I1 its own index and I2 the index that I1 names in Rdb$foreign_key, which
  // leads to the referenced table. The joins are inner, so a key missing one of these rows does
  // not appear. The lines are joined with an empty separator: each needs a space at its end or at
  // the start of the next, or two words would run together.
  return JoinLines(Concat({{"Select C.rdb$constraint_name, C.rdb$constraint_type, C.rdb$relation_name "
                            "FK_RELATION_NAME, C.rdb$index_name FK_INDEX_NAME, "},
                           When(probe_.fRdbUpdateRule, "R.rdb$UPDATE_RULE, "),
                           When(probe_.fRdbDeleteRule, "R.rdb$DELETE_RULE, "),
                           {"I2.rdb$relation_name PK_RELATION_NAME, ", "I2.RDB$Index_Name PK_INDEX_NAME, ",
                            "I1.RDB$Index_Type FK_INDEX_TYPE, ", "I2.RDB$Index_Type PK_INDEX_TYPE ",
                            "from Rdb$Relation_Constraints C, rdb$ref_constraints R, ",
                            "rdb$indices I1, rdb$indices I2 ", "where C.Rdb$Constraint_Type='FOREIGN KEY' ",
                            "and I1.Rdb$index_name = C.Rdb$index_name ", "and I2.Rdb$index_name=I1.Rdb$foreign_key ",
                            "and R.rdb$constraint_name=C.rdb$constraint_name ",
                            UserRelationLine("C.Rdb$Relation_Name")},
                           IBELine(" and C.rdb$constraint_name not like 'IBE$%' "),
                           {"Order by C.rdb$relation_name, C.rdb$constraint_name "}}),
                   "");
}

void TIBDBExtract::ReadForeignKeys() {
  LogExtracting("foreign keys");
  // These joins and conditions repeat those of ForeignKeySQL. A change to one must be made in the
  // other too, or the progress total will no longer match the rows read.
  const int total = CountForProgress(
      Query(),
      Concat({{"Select Count(*)", "from Rdb$Relation_Constraints C, rdb$ref_constraints R, ",
               "rdb$indices I1, rdb$indices I2 ", "where C.Rdb$Constraint_Type='FOREIGN KEY' ",
               "and I1.Rdb$index_name = C.Rdb$index_name ", "and I2.Rdb$index_name=I1.Rdb$foreign_key ",
               "and R.rdb$constraint_name=C.rdb$constraint_name ", UserRelationLine("C.Rdb$Relation_Name")},
              IBELine(" and C.rdb$constraint_name not like 'IBE$%' ")}),
      "Foreign keys");
  auto columns = NewQuery(Connection());
  SetLines(*columns,
           {"Select * from Rdb$index_segments", "where rdb$index_name = :INDEX_NAME", "Order By rdb$field_position"});
  columns->Prepare();
  // This query is bound with the foreign key's own index name and finds the referenced index
  // itself through rdb$foreign_key. Binding the referenced index's name instead would look one
  // step too far.
  auto referenced = NewQuery(Connection());
  SetLines(*referenced, {"Select S.Rdb$field_name", "from rdb$indices I1, Rdb$indices I2, Rdb$index_segments S",
                         "where I1.rdb$Index_name = :INDEX_NAME", "and I2.rdb$Index_name=I1.rdb$foreign_key",
                         "and S.rdb$Index_name=I2.rdb$Index_name", "order by S.rdb$field_position"});
  referenced->Prepare();

  OpenQuery({ForeignKeySQL()});
  int count = 0;
  for (TQLNQuery& q = Query(); !q.Eof(); q.Next()) {
    auto key = std::make_unique<TCtrData>(&Model());
    key->SetctType(TConstraintType::ctFKey);
    key->SetTblName(Str(q, "FK_RELATION_NAME"));
    TDbObj* table = Model().Tbl.Find(key->TblName());
    Model().LinkDepend(key.get(), table);
    key->SetRefTblName(Str(q, "PK_RELATION_NAME"));
    TDbObj* ref_table = Model().Tbl.Find(key->RefTblName());
    Model().LinkDepend(key.get(), ref_table);
    ApplyIbConstraintName(*key, Str(q, "RDB$CONSTRAINT_NAME"));
    const std::string index = Str(q, "FK_INDEX_NAME");
    ApplyIbUsingIndex(*key, index, static_cast<int>(q.FieldByName("FK_INDEX_TYPE").AsInteger()));

    columns->ParamByName("INDEX_NAME").SetAsString(index);
    columns->Open();
    for (; !columns->Eof(); columns->Next()) {
      const std::string column = Str(*columns, "RDB$FIELD_NAME");
      key->Flds.Add(column);
      Model().LinkDepend(key.get(), table, column);
    }
    columns->Close();
    // Both column lists are read in field position order, so they pair up by place: for (A, B)
    // references (X, Y), A goes with X and B with Y. Sorting either list in another way would
    // change the meaning of the key.
    referenced->ParamByName("INDEX_NAME").SetAsString(index);
    referenced->Open();
    for (; !referenced->Eof(); referenced->Next()) {
      const std::string column = Str(*referenced, "RDB$FIELD_NAME");
      key->RefFlds.Add(column);
      Model().LinkDepend(key.get(), ref_table, column);
    }
    referenced->Close();
    // Without the rule columns in the catalogue, the actions keep the values that a new TCtrData
    // has.
    if (probe_.fRdbUpdateRule) key->OnUpdate = IbReferentialAction(Str(q, "RDB$UPDATE_RULE"));
    if (probe_.fRdbDeleteRule) key->OnDelete = IbReferentialAction(Str(q, "RDB$DELETE_RULE"));

    DoProgressUpdateEx(true, key->Caption(), ++count, total);
    const std::string log_line = std::string(reader_text::kFullLogPrefix) + key->Def();
    KeepObject(std::move(key), log_line);
    if (NextObjectStops()) break;
  }
  CloseQuery();
}

void TIBDBExtract::ReadChecks() {
  LogExtracting("check constraints");
  // Each check is read from the before-insert trigger the server made for it.
  OpenQuery(Concat({{"select C.Rdb$Constraint_Name, C.Rdb$Trigger_Name, ", "T.Rdb$Trigger_Source, T.Rdb$Relation_Name ",
                     "from Rdb$Check_Constraints C, ", "Rdb$Triggers T ",
                     "where T.Rdb$Trigger_Name = C.Rdb$Trigger_Name ", "and T.Rdb$Trigger_Type = 1 ",
                     "and T.Rdb$Trigger_Name like 'CHECK_%' ", UserRelationLine("T.Rdb$Relation_Name")},
                    IBELine(" and C.rdb$constraint_name not like 'IBE$%' "),
                    IBELine(" and T.rdb$Relation_name not like 'IBE$%' "),
                    {"Order by C.Rdb$Constraint_Name "}}));
  // The server makes a second trigger, before update, for the same check. The filter on type 1 in
  // the query above is what keeps a check from being read twice.
  for (TQLNQuery& q = Query(); !q.Eof(); q.Next()) {
    auto check = std::make_unique<TCtrData>(&Model());
    check->SetctType(TConstraintType::ctCheck);
    check->SetTblName(Str(q, "RDB$RELATION_NAME"));
    check->Body = CheckConstraintText(q.FieldByName("RDB$TRIGGER_SOURCE").AsString());
    ApplyIbConstraintName(*check, Str(q, "RDB$CONSTRAINT_NAME"));
    const std::string def = check->Def();
    KeepObject(std::move(check), def);
    if (NextObjectStops()) break;
  }
  CloseQuery();
}

// ---- Roles and grants

void TIBDBExtract::ReadRoles() {
  // InterBase 4 has no roles.
  if (!probe_.fRdbRoles) return;
  LogExtracting("roles");
  // The whole where line is optional, as the flag is its sole condition. Where the column does not
  // exist, the roles are read without a filter.
  OpenQuery(Concat({{"Select R.* from RDB$Roles R"},
                    When(probe_.fRdbRolSysFlag, "where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null)"),
                    {"Order By R.Rdb$Role_Name"}}));
  for (TQLNQuery& q = Query(); !q.Eof(); q.Next()) {
    auto role = std::make_unique<TRolData>(&Model());
    role->SetObjName(Str(q, "RDB$ROLE_NAME"));
    role->OwnName = Str(q, "RDB$OWNER_NAME");
    role->UserType = TUserType::usrRol;
    if (probe_.fRdbRolDescription) role->Description = q.FieldByName("RDB$DESCRIPTION").AsString();
    const std::string log_line = std::string(reader_text::kFullLogPrefix) + " " + role->ObjName();
    KeepObject(std::move(role), log_line);
    if (NextObjectStops()) break;
  }
  CloseQuery();
}

void TIBDBExtract::ReadGrants() {
  LogExtracting("grants");
  // The parts of a union must give the same columns, so the three selects share this list. The
  // final ORDER BY names columns by position, so adding or moving one here changes the sort
  // without an error.
  const TLines columns = {" SELECT PRV.RDB$USER, PRV.RDB$GRANTOR, PRV.RDB$PRIVILEGE,",
                          " PRV.RDB$GRANT_OPTION, PRV.RDB$RELATION_NAME, PRV.RDB$FIELD_NAME,",
                          " PRV.RDB$USER_TYPE, PRV.RDB$OBJECT_TYPE, Cast(0 as integer) SRT"};
  const TLines ibe = IBELine(" and PRV.RDB$RELATION_NAME not like 'IBE$%' ");
  // UNION drops rows that are alike in every column, but the grantor is one of them, so the same
  // privilege given by two grantors arrives twice. The sort is by SRT, user, column and grant
  // option. The object is not part of it, so rows of one object may arrive apart.
  OpenQuery(Concat({// Role memberships given to users.
                    columns,
                    {" FROM RDB$USER_PRIVILEGES PRV", " WHERE ", "  PRV.RDB$OBJECT_TYPE = 13 AND ",
                     "  PRV.RDB$USER_TYPE = 8 AND ", "  PRV.RDB$PRIVILEGE = 'M' "},
                    ibe,
                    // Privileges on tables and views given to anyone but the
                    // owner; the server's own tables are not the user's.
                    {" UNION"},
                    columns,
                    {" FROM RDB$USER_PRIVILEGES PRV, RDB$RELATIONS REL", " WHERE",
                     "  PRV.RDB$RELATION_NAME = REL.RDB$RELATION_NAME and", "  PRV.RDB$PRIVILEGE <> 'M' AND",
                     "  REL.RDB$OWNER_NAME <> PRV.RDB$USER AND", "  REL.RDB$SECURITY_CLASS STARTING WITH 'SQL$' ",
                     "  and (REL.RDB$SYSTEM_FLAG = 0 or REL.RDB$SYSTEM_FLAG is null) "},
                    ibe,
                    // EXECUTE on procedures given to anyone but the owner.
                    {" UNION"},
                    columns,
                    {" FROM RDB$USER_PRIVILEGES PRV, RDB$PROCEDURES PRC", " WHERE", "  PRV.RDB$OBJECT_TYPE = 5 AND ",
                     "  PRV.RDB$RELATION_NAME = PRC.RDB$PROCEDURE_NAME AND ", "  PRV.RDB$PRIVILEGE = 'X' AND ",
                     "  PRC.RDB$OWNER_NAME <> PRV.RDB$USER ",
                     "  and (PRC.RDB$SYSTEM_FLAG = 0 or PRC.RDB$SYSTEM_FLAG is null) "},
                    ibe,
                    {" ORDER BY  9, 1, 6, 4"}}));

  // Rows of one grantee, object and option join one grant while walking; the
  // model joins what the order of the rows kept apart.
  std::unique_ptr<TGntData> in_hand;
  // Either way in_hand is null afterwards, so the next row starts a new grant. A grant without a
  // user is dropped. The local pointer has the base type because AddGrant takes a reference to it
  // and may leave an object in it.
  auto hand_over = [this, &in_hand] {
    if (in_hand == nullptr || in_hand->User.empty()) {
      in_hand.reset();
      return;
    }
    std::unique_ptr<TDbObj> grant = std::move(in_hand);
    Model().AddGrant(grant);  // what the model merged stays here and is freed
  };
  for (TQLNQuery& q = Query(); !q.Eof(); q.Next()) {
    const std::string user = Str(q, "RDB$USER"), object = Str(q, "RDB$RELATION_NAME"),
                      column = Str(q, "RDB$FIELD_NAME");
    // WITH ADMIN OPTION is kept as 2 by Firebird 2.5 on; the model knows one option.
    const int option = q.FieldByName("RDB$GRANT_OPTION").AsInteger() != 0 ? 1 : 0;
    const TGrantPrivilegeSet privilege = IbPrivilegeToSet(Str(q, "RDB$PRIVILEGE"));
    // The null test comes first, so the first row, with nothing in hand, is not compared and
    // starts a grant.
    const bool same = in_hand != nullptr && in_hand->User == user && in_hand->GntObjName == object &&
                      in_hand->Option == option;
    if (same && column.empty() && in_hand->Flds.empty()) {
      // Rows without a column add up their privileges: SELECT and then INSERT on one table for one
      // user and option become a single grant holding both.
      in_hand->Privilege += privilege;
    } else if (same && !column.empty() && in_hand->Privilege == privilege) {
      // A grant's privileges apply to its whole column list, so a column joins only when the
      // privilege is equal. SELECT on A, UPDATE on A and SELECT on B therefore make three grants
      // in this loop. The search keeps a column that came from two grantors from being listed
      // twice.
      if (std::find(in_hand->Flds.begin(), in_hand->Flds.end(), column) == in_hand->Flds.end())
        in_hand->Flds.push_back(column);
    } else {
      // The finished grant must be passed on before in_hand is replaced, or it would be freed and
      // lost.
      hand_over();
      in_hand = std::make_unique<TGntData>(&Model());
      in_hand->User = user;
      in_hand->GntObjName = object;
      in_hand->GntUserType = IbObjectTypeToDbObject(static_cast<int>(q.FieldByName("RDB$USER_TYPE").AsInteger()));
      in_hand->GntObjType = IbObjectTypeToDbObject(static_cast<int>(q.FieldByName("RDB$OBJECT_TYPE").AsInteger()));
      in_hand->Option = option;
      if (!column.empty()) in_hand->Flds.push_back(column);
      in_hand->Privilege = privilege;
    }
    if (NextObjectStops()) break;
  }
  // The last grant has no following row to push it out, so it is handed over here. A stop in the
  // middle of the loop comes this way too, and an empty result passes through because the lambda
  // accepts null.
  hand_over();
  CloseQuery();
  // Sorting waits until the last grant is in the model, since AddGrant may still have been adding
  // or merging until then.
  Model().SortGrants();
}

}  // namespace qln
