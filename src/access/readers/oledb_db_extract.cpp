#include "access/readers/oledb_db_extract.h"

#include <utility>

#include "access/ado/ado_bridge.h"
#include "access/ado/adox_catalog.h"
#include "access/connection/connection.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/model/view.h"
#include "rtl/hooks.h"

namespace qln {

namespace {

using enum TCmpObjType;

constexpr std::string_view kNotADO = "Connection.ConnectionType must be: cnADO.";
constexpr std::string_view kNoADOConnection = "ADOConnection not assigned.";
constexpr std::string_view kUnknownDatatype = "Unknown datatype: ";
constexpr std::string_view kNoViewText = "The source keeps no text of the view ";
// The name MS Access gives every primary key: no name of the key's own.
constexpr std::string_view kAccessKeyName = "PrimaryKey";

// The model's type of an ADO data type; iftUnknown for a code outside the map.
TDBFieldType FieldTypeOf(int aAdoType) {
  using enum TDBFieldType;
  switch (aAdoType) {
    case adSmallInt: return iftSmallInt;
    case adInteger: return iftInteger;
    case adSingle: return iftReal;
    case adDouble: return iftDouble;
    case adCurrency: return iftMoney;
    case adDate:
    case adDBDate: return iftDate;
    case adBoolean: return iftBoolean;
    case adDecimal: return iftDecimal;
    // MS Access's Byte is unsigned; a tiny integer is the nearest the model has.
    case adTinyInt:
    case adUnsignedTinyInt: return iftTinyInt;
    case adGUID: return iftGuid;
    case adBinary: return iftBinary;
    case adChar: return iftChar;
    case adWChar: return iftNChar;
    case adNumeric: return iftNumeric;
    case adDBTime: return iftTime;
    case adDBTimeStamp: return iftTimeStamp;
    case adVarChar: return iftVarchar;
    case adLongVarChar: return iftLongVarchar;
    case adVarWChar:
    case adLongVarWChar: return iftNVarChar;
    case adLongVarBinary: return iftVarBinary;
    default: return iftUnknown;
  }
}

}  // namespace

TOLEDBExtract::TOLEDBExtract() : TOLEDBExtract(TDatabaseType::dbAbstract) {}

TOLEDBExtract::TOLEDBExtract(TDatabaseType aOLEDBDatabaseType)
    : TCustomDBExtract(TDatabaseType::dbCustomOLEDB), oledb_database_type_(aOLEDBDatabaseType) {}

TOLEDBExtract::~TOLEDBExtract() = default;

TMSAccessDBExtract::TMSAccessDBExtract() : TOLEDBExtract(TDatabaseType::dbMSAccess) {}

std::string TOLEDBExtract::ConnectionRefusal() const {
  return Connection().ConnectionType() == TconnectionType::cnADO ? std::string() : std::string(kNotADO);
}

std::unique_ptr<TAdoxCatalog> TOLEDBExtract::OpenCatalog() {
  const auto* connection = dynamic_cast<const TQLNConnection*>(&Connection());
  const auto* ado = connection ? dynamic_cast<const TQLNADODatabase*>(connection->QLNDatabase()) : nullptr;
  return ado ? ado->Catalog() : nullptr;
}

void TOLEDBExtract::ReadCatalogue() {
  const std::unique_ptr<TAdoxCatalog> catalog = OpenCatalog();
  if (catalog == nullptr) {
    // An error, not an empty model: an empty master would drop the whole target.
    DoErrorMessage(std::string(kNoADOConnection));
    return;
  }
  // Keys and indexes come with the tables, whatever coIndex and coPrimaryKey say.
  const TCatalogueStep steps[] = {
      {"Tables", coTable, 1, [&] { ReadTables(*catalog); }},
      {"Views", coView, 2, [&] { ReadViews(*catalog); }},
      {"", std::nullopt, 3, [] {}},
      {"", std::nullopt, 4, [] {}},
      {"", std::nullopt, 5, [] {}},
      {"", std::nullopt, 6, [] {}},
      {"", std::nullopt, kProgressSteps, [] {}},
  };
  RunSteps(steps);
}

void TOLEDBExtract::ReadTables(TAdoxCatalog& aCatalog) {
  for (const TAdoxTable& source : aCatalog.Tables()) {
    // System tables, views, linked tables and the rest are no tables of the model.
    if (source.Type != "TABLE") continue;
    auto table = std::make_unique<TTblData>(&Model());
    table->SetObjName(source.Name);
    for (const TAdoxColumn& column : aCatalog.Columns(source)) {
      auto fld = std::make_unique<TFldData>(&Model());
      fld->SetObjName(column.Name);
      fld->FieldType = FieldTypeOf(column.Type);
      if (fld->FieldType == TDBFieldType::iftUnknown)
        DoLogNextLine(std::string(kUnknownDatatype) + source.Name + " / " + column.Name + ": " +
                      std::to_string(column.Type));
      if (column.DefinedSize != 0) fld->CharLength = column.DefinedSize;
      if (column.Precision != 0) {
        fld->Precision = column.Precision;
        fld->Scale = column.NumericScale;
      }
      table->AddFld(std::move(fld));
    }
    // The table goes first: keys and indexes of a table the masks refuse
    // must not reach the model, which would create them on a missing table.
    if (auto* filed = dynamic_cast<TTblData*>(AddReadObj(std::move(table))))
      ReadTableIndexes(aCatalog, source, *filed);
    DoProcessMessages();
    if (StopRequested()) return;
  }
}

void TOLEDBExtract::ReadTableIndexes(TAdoxCatalog& aCatalog, const TAdoxTable& aSource, TTblData& aTable) {
  for (const TAdoxIndex& index : aCatalog.Indexes(aSource)) {
    std::unique_ptr<TDbObj> obj;
    if (index.PrimaryKey) {
      auto key = std::make_unique<TCtrData>(&Model());
      key->SetctType(TConstraintType::ctPKey);
      if (index.Name == kAccessKeyName)
        key->SysName = index.Name;
      else
        key->SetObjName(index.Name);
      key->SetTblName(aTable.ObjName());
      for (const std::string& c : index.Columns) {
        key->Flds.Add(c);
        // A key over nullable columns is no key a server accepts.
        if (TFldData* fld = aTable.FindFld(c)) fld->Nullable = false;
      }
      key->Clustered = index.Clustered;
      obj = std::move(key);
    } else {
      // A unique constraint of the source comes as a unique index.
      auto idx = std::make_unique<TIdxData>(&Model());
      idx->SetObjName(index.Name);
      idx->TblName = aTable.ObjName();
      for (const std::string& c : index.Columns) idx->Flds.Add(c);
      idx->Unique = index.Unique;
      idx->Clustered = index.Clustered;
      obj = std::move(idx);
    }
    if (ShowFullLog) DoLogNextLine("--- " + aTable.ObjName() + ": " + obj->Def());
    AddObj(std::move(obj));
    DoProcessMessages();
    if (StopRequested()) return;
  }
}

void TOLEDBExtract::WarnNoViewText(const std::string& aView) {
  const std::string text = std::string(kNoViewText) + aView + ": its body stays empty.";
  MsgManager().AddMsg(text, TMsgType::mt_Wrn);
  DoLogNextLine("Warning: " + text);
}

void TOLEDBExtract::ReadViews(TAdoxCatalog& aCatalog) {
  for (TAdoxView& source : aCatalog.Views()) {
    auto view = std::make_unique<TViwData>(&Model());
    view->SetObjName(source.Name);
    if (source.Command)
      view->Body = std::move(*source.Command);
    else
      WarnNoViewText(source.Name);
    AddReadObj(std::move(view));
    DoProcessMessages();
    if (StopRequested()) return;
  }
}

}  // namespace qln
