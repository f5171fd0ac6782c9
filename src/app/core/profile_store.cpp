/*
 * Loads and saves the profile list as a binary file whose layout depends on its version. On
 * loading, LoadStoreFile calls back for one profile at a time, and a TProfileReader takes the
 * fields in file order, passing over those the file's version lacks; these keep their defaults or
 * get a derived value. Saving writes the newest layout. The stream carries no field names, so
 * reads and writes must change together, and a new field needs its own starting version. Failed()
 * is asked before an item or profile is kept.
 */
#include "app/core/profile_store.h"

#include <memory>
#include <string>

#include "app/core/app_paths.h"
#include "app/core/binary_stream.h"
#include "app/core/store_file.h"
#include "app/core/stored_codes.h"
#include "rtl/hooks.h"

namespace qln {

namespace {

// The version from which each field is in the file; older files get a default.
constexpr std::int32_t kPumpItemsFrom = 2;  // the count; the item fields from version 3
constexpr std::int32_t kPumpFieldsFrom = 3;
constexpr std::int32_t kTableOptionsFrom = 4;  // empty tables, triggers, foreign keys, indexes
constexpr std::int32_t kScriptsFrom = 5;
constexpr std::int32_t kGeneratorValuesFrom = 6;
constexpr std::int32_t kCaseInsensitiveRefFrom = 7;
constexpr std::int32_t kVariablesFrom = 8;
constexpr std::int32_t kCommitAfterEachFrom = 9;
constexpr std::int32_t kIdentQuoteFrom = 10;
constexpr std::int32_t kAllowSystemTablesFrom = 11;
constexpr std::int32_t kInsertIntoSelectFrom = 12;
constexpr std::int32_t kWideNameFrom = 13;
constexpr std::int32_t kConnectionStringFrom = 14;
constexpr std::int32_t kRecomputeIndexesFrom = 15;
constexpr std::int32_t kInsertSqlFrom = 16;
constexpr std::int32_t kCompareOptionsFrom = 17;  // compare set, extract only compared, dialect options
constexpr std::int32_t kPumpItemTypeFrom = 18;
constexpr std::int32_t kCompareItemsFrom = 19;
constexpr std::int32_t kCompareObjTypeFrom = 20;
constexpr std::int32_t kNameMasksFrom = 21;
constexpr std::int32_t kDbCharSetFrom = 22;
constexpr std::int32_t kPrefixFrom = 23;
constexpr std::int32_t kCompareModeFrom = 24;
constexpr std::int32_t kUtf16StrFrom = 25;  // every str field as UTF-16

// Reads the fields of one version's layout.
class TProfileReader {
 public:
  TProfileReader(TBinaryReader& in, std::int32_t version) : in_(in), v_(version) {}

  // Picks the encoding by version for the ordinary texts. ProfileName and ConnectionString do not
  // follow it alone: a version 20 file holds both in UTF-16 while its HostName is still ANSI.
  std::string Str(std::string_view what) { return v_ >= kUtf16StrFrom ? in_.Utf16Str(what) : in_.AnsiStr(what); }

  // Called for the master and then the target, which lie one after the other. A field the version
  // lacks keeps the member's initial value, so a side from version 9 gets iqAutoQuote.
  void ReadSide(TDatabaseData& d) {
    d.DatabaseName = Str("DatabaseName");
    if (v_ >= kConnectionStringFrom) d.ConnectionString = in_.Utf16Str("ConnectionString");
    d.InternalDatabaseType = in_.Int32In("InternalDatabaseType", kStoredDatabaseTypeMin, kStoredDatabaseTypeMax);
    d.InternalServerVersion = in_.Int32("InternalServerVersion");
    d.InternalProtocol = in_.Int32In("InternalProtocol", 0, kStoredProtocolMax);
    d.HostName = Str("HostName");
    d.Port = in_.Int32("Port");
    d.ClientLibrary = Str("ClientLibrary");
    d.UserName = Str("UserName");
    d.Password = Str("Password");
    d.RoleName = Str("RoleName");
    d.InternalAuthType = in_.Int32In("InternalAuthType", 0, 1);
    if (v_ >= kIdentQuoteFrom)
      d.IdentQuote = static_cast<TIdentQuoteType>(in_.LowByteIn("IdentQuote", kIdentQuoteTypeCount - 1));
    if (v_ >= kAllowSystemTablesFrom) d.AllowSystemTables = in_.Bool("AllowSystemTables");
    if (v_ >= kNameMasksFrom) {
      d.InclObjsNames = Str("InclObjsNames");
      d.ExclObjsNames = Str("ExclObjsNames");
    }
    if (v_ >= kDbCharSetFrom) d.DbCharSet = Str("DbCharSet");
    if (v_ >= kPrefixFrom) d.db_prefix = Str("db_prefix");
  }

  std::unique_ptr<TPumpCfgItem> ReadPumpItem() {
    auto item = std::make_unique<TPumpCfgItem>();
    if (v_ >= kPumpItemTypeFrom)
      item->ItemType = static_cast<TPumpCfgType>(in_.LowByteIn("pump item type", kPumpCfgTypeCount - 1));
    if (v_ >= kPumpFieldsFrom) {
      item->Tbl1 = Str("Tbl1");
      item->Tbl2 = Str("Tbl2");
      item->Fld1 = Str("Fld1");
      item->Fld2 = Str("Fld2");
      item->SelectSql = Str("SelectSql");
    }
    if (v_ >= kInsertSqlFrom) item->InsertSql = Str("InsertSql");
    // Has to wait until the fields are read, as the type is worked out from them. In versions 3 to
    // 15 InsertSql is still empty here, so SelectSql alone marks a custom statement.
    if (v_ < kPumpItemTypeFrom) item->ItemType = DerivedPumpType(*item);
    return item;
  }

  std::unique_ptr<TCompCfgItem> ReadCompareItem() {
    auto item = std::make_unique<TCompCfgItem>();
    item->ItemType = static_cast<TCompCfgType>(in_.LowByteIn("compare item type", kCompCfgTypeCount - 1));
    // Compare items start with version 19, so that version alone takes the derived kind.
    if (v_ >= kCompareObjTypeFrom)
      item->ObjType = static_cast<TDbObject>(in_.LowByteIn("compare item ObjType", kDbObjectCount - 1));
    else
      item->ObjType = DerivedObjType(item->ItemType);
    item->Obj1 = Str("Obj1");
    item->Obj2 = Str("Obj2");
    item->Fld1 = Str("Fld1");
    item->Fld2 = Str("Fld2");
    return item;
  }

  std::unique_ptr<TVarData> ReadVariable() {
    auto var = std::make_unique<TVarData>();
    var->VarName = Str("VarName");
    var->VarType = in_.Int32("VarType");
    var->VarValue = Str("VarValue");
    return var;
  }

  // Returns an object even when a read fails midway; the caller must ask Failed() before using it.
  // The tests on the version follow file order, not version order: CompareMode, from version 24,
  // comes before the sides.
  std::unique_ptr<TProfileData> ReadProfile() {
    auto p = std::make_unique<TProfileData>();
    p->ProfileName = v_ >= kWideNameFrom ? in_.Utf16Str("ProfileName") : Str("ProfileName");
    if (v_ >= kCompareModeFrom) p->CompareMode = in_.Bool("CompareMode");
    ReadSide(p->MasterDB);
    ReadSide(p->TargetDB);
    if (v_ >= kTableOptionsFrom) {
      p->optEmptyTables = in_.Bool("optEmptyTables");
      p->optDisableTriggers = in_.Bool("optDisableTriggers");
      p->optDisableFk = in_.Bool("optDisableFk");
      // Read after optDisableFk, because the setter turns that flag on when indexes are disabled:
      // stored values false and true load as true and true. In the other order the stored false
      // would win.
      p->SetOptDisableIndexes(in_.Bool("optDisableIndexes"));
    }
    if (v_ >= kRecomputeIndexesFrom) p->optRecomputeIndexes = in_.Bool("optRecomputeIndexes");
    // Files before version 6 load as true, although a new profile starts with false.
    p->optUpdateGeneratorValues = v_ >= kGeneratorValuesFrom ? in_.Bool("optUpdateGeneratorValues") : true;
    if (v_ >= kCaseInsensitiveRefFrom) p->optCaseInsensitiveTblFldRef = in_.Bool("optCaseInsensitiveTblFldRef");
    if (v_ >= kScriptsFrom) {
      p->fnMasterScriptBefore = Str("fnMasterScriptBefore");
      p->fnMasterScriptAfter = Str("fnMasterScriptAfter");
      p->fnTargetScriptBefore = Str("fnTargetScriptBefore");
      p->fnTargetScriptAfter = Str("fnTargetScriptAfter");
    }
    if (v_ >= kCommitAfterEachFrom) p->CommitAfterEach = in_.Int32("CommitAfterEach");
    if (v_ >= kInsertIntoSelectFrom) p->AllowInsertIntoSelectFrom = in_.Bool("AllowInsertIntoSelectFrom");
    if (v_ >= kCompareOptionsFrom) {
      // The set travels as a bit mask; the casts between signed and unsigned here and in
      // WriteProfile keep the bits unchanged, the top one included.
      p->CompareObjects = TCmpObjSetType::FromMask(static_cast<std::uint32_t>(in_.Int32("CompareObjects")));
      p->ExtractOnlyComparedObjects = in_.Bool("ExtractOnlyComparedObjects");
      TIBCompareOptions& ib = p->IBCompareOptions;
      ib.DbCharsetCompare = in_.Bool("DbCharsetCompare");
      ib.FldCharsetCompare = in_.Bool("FldCharsetCompare");
      ib.UpdateDescriptionMode = static_cast<TUpdateDescriptionType>(
          in_.LowByteIn("UpdateDescriptionMode", kUpdateDescriptionTypeCount - 1));
      ib.AllowDataTypeConversion = in_.Bool("AllowDataTypeConversion");
      ib.UpdateFieldPosition = in_.Bool("UpdateFieldPosition");
      ib.IgnoreIBEObjects = in_.Bool("IgnoreIBEObjects");
      ib.GenerateCOMMIT = in_.Bool("GenerateCOMMIT");
      ib.UseRECONNECT = in_.Bool("UseRECONNECT");
      p->ASACompareOptions.CaseSensitiveIdentifiers = in_.Bool("ASA CaseSensitiveIdentifiers");
      TMSSQLCompareOptions& ms = p->MSSQLCompareOptions;
      ms.CaseSensitiveIdentifiers = in_.Bool("MS SQL CaseSensitiveIdentifiers");
      ms.IgnoreFileGroup = in_.Bool("IgnoreFileGroup");
      ms.IgnoreSysName = in_.Bool("IgnoreSysName");
      ms.UpdateColumnPosition = in_.Bool("UpdateColumnPosition");
      p->MySQLCompareOptions.CaseSensitiveIdentifiers = in_.Bool("MySQL CaseSensitiveIdentifiers");
    }
    // A count cannot exceed what the rest of the file could hold: every item
    // takes at least one byte.
    if (v_ >= kPumpFieldsFrom) {
      const std::int32_t n = in_.Count("the pump item count", 1);
      // Stops at the first failed read, and the item in hand is then discarded. Duplicates are
      // refused by AddPumpCfgItem, so the list can end shorter than n while the stream still
      // advances past each item.
      for (std::int32_t i = 0; i < n && !in_.Failed(); ++i) {
        auto item = ReadPumpItem();
        if (!in_.Failed()) p->AddPumpCfgItem(std::move(item));
      }
    } else if (v_ >= kPumpItemsFrom) {
      // Items without fields: all alike, so the first is the one kept.
      if (in_.Count("the pump item count", 0) > 0 && !in_.Failed()) p->AddPumpCfgItem(ReadPumpItem());
    }
    if (v_ >= kCompareItemsFrom) {
      const std::int32_t n = in_.Count("the compare item count", 1);
      for (std::int32_t i = 0; i < n && !in_.Failed(); ++i) {
        auto item = ReadCompareItem();
        if (!in_.Failed()) p->AddCompCfgItem(std::move(item));
      }
    }
    if (v_ >= kVariablesFrom) {
      const std::int32_t n = in_.Count("the variable count", 1);
      for (std::int32_t i = 0; i < n && !in_.Failed(); ++i) {
        auto var = ReadVariable();
        if (!in_.Failed()) {
          // Copied before the call, because the arguments of Add are evaluated in no fixed order:
          // var could already be empty when its name is read.
          const std::string name = var->VarName;
          p->VarList.Add(name, std::move(var));  // a second variable of one name is dropped
        }
      }
    }
    return p;
  }

 private:
  // Files before the type was stored: the type follows from the fields given.
  static TPumpCfgType DerivedPumpType(const TPumpCfgItem& item) {
    using enum TPumpCfgType;
    if (!item.SelectSql.empty() || !item.InsertSql.empty()) return cfpCustomSQL;
    const bool t1 = !item.Tbl1.empty(), t2 = !item.Tbl2.empty();
    const bool f1 = !item.Fld1.empty(), f2 = !item.Fld2.empty();
    // An empty first name beside a filled second one means an unlink: only Tbl2 gives
    // cfpUnlinkTable, and both tables with only Fld2 give cfpUnlinkField. A combination outside
    // these four, such as Tbl1 alone, falls through to cfpCustomSQL.
    if (!t1 && t2 && !f1 && !f2) return cfpUnlinkTable;
    if (t1 && t2 && !f1 && !f2) return cfpLinkTable;
    if (t1 && t2 && f1 && f2) return cfpLinkField;
    if (t1 && t2 && !f1 && f2) return cfpUnlinkField;
    return cfpCustomSQL;
  }

  static TDbObject DerivedObjType(TCompCfgType type) {
    using enum TCompCfgType;
    // Link and unlink rules tell their kind by themselves; an exclusion does not, so it stays
    // dboUnknown.
    switch (type) {
      case cfcLinkField:
      case cfcUnlinkField: return TDbObject::dboField;
      case cfcLinkTable:
      case cfcUnlinkTable: return TDbObject::dboTable;
      default: return TDbObject::dboUnknown;
    }
  }

  TBinaryReader& in_;
  std::int32_t v_;
};

// Must put out exactly what ReadSide takes at the newest version, in the same order and widths, or
// the rest of the profile is read from the wrong position.
void WriteSide(TBinaryWriter& out, const TDatabaseData& d) {
  out.Utf16Str(d.DatabaseName);
  out.Utf16Str(d.ConnectionString);
  out.Int32(d.InternalDatabaseType);
  out.Int32(d.InternalServerVersion);
  out.Int32(d.InternalProtocol);
  out.Utf16Str(d.HostName);
  out.Int32(d.Port);
  out.Utf16Str(d.ClientLibrary);
  out.Utf16Str(d.UserName);
  out.Utf16Str(d.Password);
  out.Utf16Str(d.RoleName);
  out.Int32(d.InternalAuthType);
  out.Int32(static_cast<std::int32_t>(d.IdentQuote));
  out.Bool(d.AllowSystemTables);
  out.Utf16Str(d.InclObjsNames);
  out.Utf16Str(d.ExclObjsNames);
  out.Utf16Str(d.DbCharSet);
  out.Utf16Str(d.db_prefix);
}

// Has no version tests: an older file is thus converted when it is saved, with the defaults and
// derived values from loading now stored as real ones.
void WriteProfile(TBinaryWriter& out, const TProfileData& p) {
  out.Utf16Str(p.ProfileName);
  out.Bool(p.CompareMode);
  WriteSide(out, p.MasterDB);
  WriteSide(out, p.TargetDB);
  out.Bool(p.optEmptyTables);
  out.Bool(p.optDisableTriggers);
  out.Bool(p.optDisableFk);
  out.Bool(p.optDisableIndexes());
  out.Bool(p.optRecomputeIndexes);
  out.Bool(p.optUpdateGeneratorValues);
  out.Bool(p.optCaseInsensitiveTblFldRef);
  out.Utf16Str(p.fnMasterScriptBefore);
  out.Utf16Str(p.fnMasterScriptAfter);
  out.Utf16Str(p.fnTargetScriptBefore);
  out.Utf16Str(p.fnTargetScriptAfter);
  out.Int32(p.CommitAfterEach);
  out.Bool(p.AllowInsertIntoSelectFrom);
  out.Int32(static_cast<std::int32_t>(p.CompareObjects.ToMask()));
  out.Bool(p.ExtractOnlyComparedObjects);
  const TIBCompareOptions& ib = p.IBCompareOptions;
  out.Bool(ib.DbCharsetCompare);
  out.Bool(ib.FldCharsetCompare);
  out.Int32(static_cast<std::int32_t>(ib.UpdateDescriptionMode));
  out.Bool(ib.AllowDataTypeConversion);
  out.Bool(ib.UpdateFieldPosition);
  out.Bool(ib.IgnoreIBEObjects);
  out.Bool(ib.GenerateCOMMIT);
  out.Bool(ib.UseRECONNECT);
  out.Bool(p.ASACompareOptions.CaseSensitiveIdentifiers);
  out.Bool(p.MSSQLCompareOptions.CaseSensitiveIdentifiers);
  out.Bool(p.MSSQLCompareOptions.IgnoreFileGroup);
  out.Bool(p.MSSQLCompareOptions.IgnoreSysName);
  out.Bool(p.MSSQLCompareOptions.UpdateColumnPosition);
  out.Bool(p.MySQLCompareOptions.CaseSensitiveIdentifiers);
  out.Int32(static_cast<std::int32_t>(p.PumpCfg.size()));
  for (const auto& item : p.PumpCfg) {
    out.Int32(static_cast<std::int32_t>(item->ItemType));
    out.Utf16Str(item->Tbl1);
    out.Utf16Str(item->Tbl2);
    out.Utf16Str(item->Fld1);
    out.Utf16Str(item->Fld2);
    out.Utf16Str(item->SelectSql);
    out.Utf16Str(item->InsertSql);
  }
  out.Int32(static_cast<std::int32_t>(p.CompCfg.size()));
  // Rules marked Invalid are written like the others and come back with the flag false.
  for (const auto& item : p.CompCfg) {
    out.Int32(static_cast<std::int32_t>(item->ItemType));
    out.Int32(static_cast<std::int32_t>(item->ObjType));
    out.Utf16Str(item->Obj1);
    out.Utf16Str(item->Obj2);
    out.Utf16Str(item->Fld1);
    out.Utf16Str(item->Fld2);
  }
  out.Int32(static_cast<std::int32_t>(p.VarList.Count()));
  // The entry's key is not written; ReadProfile takes it again from VarName, so a variable keeps
  // its key over a save and load only while the two agree.
  for (const auto& entry : p.VarList) {
    out.Utf16Str(entry.Object->VarName);
    out.Int32(entry.Object->VarType);
    out.Utf16Str(entry.Object->VarValue);
  }
}

}  // namespace

TProfileManager::TProfileManager() : FileName(ProgramFile("profile.cfg")) {}

void TProfileManager::DoErrorMessage(const std::string& text) {
  if (OnErrorMessage)
    OnErrorMessage(this, text);
  else
    DefaultShowMessage(text);
}

// Empties the list before reading, so pointers to earlier profiles become invalid and a failed
// load does not bring the old contents back.
bool TProfileManager::LoadData(TProfileList& list) {
  list.Clear();
  TStoreHeader header;
  const bool whole = LoadStoreFile(
      FileName, kVersion, "profile", [this](const std::string& text) { DoErrorMessage(text); }, header,
      [&list](TBinaryReader& in, std::int32_t version, std::int32_t) {
        std::unique_ptr<TProfileData> profile = TProfileReader(in, version).ReadProfile();
        if (in.Failed()) return;  // never half a profile
        // Copied for the same reason as a variable's name: the profile moves into the list in the
        // same call.
        const std::string name = profile->ProfileName;
        list.Add(name, std::move(profile));  // a second profile of one name is dropped
      });
  ReadVer = header.Version;
  return whole;
}

// Builds the whole file in memory, version and count first, before SaveStoreFile gets the bytes.
bool TProfileManager::SaveData(const TProfileList& list) {
  TBinaryWriter out;
  out.Int32(kVersion);
  out.Int32(static_cast<std::int32_t>(list.Count()));
  // As with variables, the key is not written: after loading, a profile is listed under its
  // ProfileName.
  for (const auto& entry : list) WriteProfile(out, *entry.Object);
  return SaveStoreFile(FileName, out.Bytes(), [this](const std::string& text) { DoErrorMessage(text); });
}

}  // namespace qln
