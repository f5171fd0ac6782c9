/*
 * Loads and saves the comparison options and converts between the check boxes and the set of
 * object kinds to compare. Tables of member pointers tie a section and key to a field, and loading
 * and saving walk the same tables, so one new row serves both directions. Loading passes the
 * field's current value as the fallback, and list indexes must also pass a range check before they
 * replace it. The master and target sides share one pair of helpers and differ only in their key
 * names.
 */
#include "app/core/main_state.h"

#include <array>
#include <string_view>

#include "app/core/app_paths.h"
#include "app/core/settings_store.h"

namespace qln {

namespace {

using enum TCmpObjType;

// One "DB-objects" box: its settings key and the kinds it stands for.
struct TCompareBox {
  std::string_view Key;
  bool TCompareBoxes::*Box;
  TCmpObjSetType Kinds;
};

// In the order the settings list them. "Generator" is stored under "CmpCnr".
const std::array<TCompareBox, 19> kCompareBoxes{{
    {"CmpAll", &TCompareBoxes::All, {}},
    {"CmpDmn", &TCompareBoxes::Domain, {coDomain}},
    {"CmpFnc", &TCompareBoxes::Function, {coFunction}},
    {"CmpCnr", &TCompareBoxes::Generator, {coGenerator}},
    {"CmpExc", &TCompareBoxes::Exception, {coException}},
    {"CmpTbl", &TCompareBoxes::Table, {coTable}},
    {"CmpViw", &TCompareBoxes::View, {coView}},
    {"CmpPrc", &TCompareBoxes::Procedure, {coProcedure}},
    {"CmpTrg", &TCompareBoxes::Trigger, {coTrigger}},
    {"CmpIdx", &TCompareBoxes::Index, {coIndex}},
    {"CmpRol", &TCompareBoxes::Role, {coRole}},
    {"CmpGnt", &TCompareBoxes::Grant, {coGrant, coObjGrant}},
    {"CmpRoleGnt", &TCompareBoxes::RoleGrant, {coRoleGrant}},
    {"CmpUserGnt", &TCompareBoxes::UserGrant, {coUserGrant}},
    {"CmpDsc", &TCompareBoxes::Description, {coDescription}},
    {"CmpPrk", &TCompareBoxes::PrimaryKey, {coPrimaryKey}},
    {"CmpFrk", &TCompareBoxes::ForeignKey, {coForeignKey}},
    {"CmpUnq", &TCompareBoxes::Unique, {coUnique}},
    {"CmpChk", &TCompareBoxes::Check, {coCheck}},
}};

// A Boolean of the state and where the settings keep it.
struct TBoolKey {
  std::string_view Section, Key;
  bool TMainState::*Value;
};

// The array size must equal the number of rows. A larger size still compiles, but the surplus rows
// would hold null member pointers, which LoadSettings and SaveSettings would then use. The same
// goes for the other tables.
const std::array<TBoolKey, 17> kBoolKeys{{
    {"Common", "LogDate", &TMainState::LogDate},
    {"Common", "LogTime", &TMainState::LogTime},
    {"Common", "FullLog", &TMainState::FullLog},
    {"Common", "BreakOnError", &TMainState::BreakOnError},
    {"Compare", "DbCharSet", &TMainState::DbCharSet},
    {"Compare", "FldCharSet", &TMainState::FldCharSet},
    {"Compare", "UpdateFieldPosition", &TMainState::UpdateFieldPosition},
    {"Compare", "ExtractOnlyComparedObjects", &TMainState::ExtractOnlyComparedObjects},
    {"Compare", "IgnoreIBEObjects", &TMainState::IgnoreIBEObjects},
    {"Compare", "DatatypeConversion", &TMainState::DatatypeConversion},
    {"Compare", "GenerateCommit", &TMainState::GenerateCommit},
    {"Compare", "ShowDbTree", &TMainState::ShowDbTree},
    {"Compare", "ShowMetadata", &TMainState::ShowMetadata},
    {"Compare", "RepeatCompareUpdate", &TMainState::RepeatCompareUpdate},
    {"CompareMSSQL", "IgnoreFileGroup", &TMainState::MS_IgnoreFileGroup},
    {"CompareMSSQL", "CaseSensitiveIdentifiers", &TMainState::MS_CaseSensitiveIdents},
    {"CompareMSSQL", "UpdateColumnPosition", &TMainState::MS_UpdColPos},
}};

// An item index of a list: kept only when the list has that item.
struct TItemKey {
  std::string_view Section, Key;
  int TMainState::*Value;
  int Count;  // items of the list; 0: any number is taken
};

const std::array<TItemKey, 6> kItemKeys{{
    {"Common", "IBServerVersionItem", &TMainState::IBServerVersionItem, 12},
    {"Common", "ASAServerVersionItem", &TMainState::ASAServerVersionItem, 5},
    {"Common", "MSSQLServerVersionItem", &TMainState::MSSQLServerVersionItem, 3},
    {"Common", "Encode", &TMainState::Encode, static_cast<int>(kQlnEncodeCount)},
    {"Compare", "RepeatCount", &TMainState::RepeatCount, 0},
    {"Compare", "UpdateDescriptionMode", &TMainState::UpdateDescriptionMode, 3},
}};

// The keys of one side.
struct TSideKeys {
  std::string_view Alias, Script, DBType, ExtractFrom;
};
constexpr TSideKeys kMasterKeys{"MasterAlias", "MasterScript", "DatabaseTypeM", "ExtractFrom_M"};
constexpr TSideKeys kTargetKeys{"TargetAlias", "TargetScript", "DatabaseTypeT", "ExtractFrom_T"};

// With a count of 3, the values 0 to 2 pass while 3 and -1 fail. A count of 0 switches the check
// off, so even negative numbers pass.
bool InRange(int value, int count) {
  return count == 0 || (value >= 0 && value < count);
}

// Section and key names must stay paired with those in SaveSide, including the two spellings
// "DataBase" and "Database".
void LoadSide(const SettingsStore& store, const TSideKeys& keys, TSideChoice& side) {
  side.Alias = store.ReadString("DataBase", keys.Alias, side.Alias);
  side.ScriptFiles = store.ReadString("DataBase", keys.Script, side.ScriptFiles);
  if (int item = store.ReadInteger("Database", keys.DBType, side.DBTypeItem); InRange(item, kDBTypeItemCount))
    side.DBTypeItem = item;
  // Only 0 and 1 are accepted; another number leaves the current source in place.
  if (int item = store.ReadInteger("Database", keys.ExtractFrom, side.Source); InRange(item, 2))
    side.Source = item;
}

void SaveSide(SettingsStore& store, const TSideKeys& keys, const TSideChoice& side) {
  store.WriteString("DataBase", keys.Alias, side.Alias);
  store.WriteString("DataBase", keys.Script, side.ScriptFiles);
  store.WriteInteger("Database", keys.DBType, side.DBTypeItem);
  store.WriteInteger("Database", keys.ExtractFrom, side.Source);
}

}  // namespace

// Indexes 9 and 10 are mapped by name. Elsewhere the index is the ordinal minus one, so index 0
// gives ordinal 1 and index -1 gives ordinal 0. DatabaseTypeToComboIndex mirrors this and must
// change along with it.
TDatabaseType ComboIndexToDatabaseType(int index) {
  if (index == 9) return TDatabaseType::dbMSAccess;
  if (index == 10) return TDatabaseType::dbCustomOLEDB;
  return static_cast<TDatabaseType>(static_cast<std::uint8_t>(index + 1));
}

int DatabaseTypeToComboIndex(TDatabaseType type) {
  if (type == TDatabaseType::dbMSAccess) return 9;
  if (type == TDatabaseType::dbCustomOLEDB) return 10;
  return static_cast<int>(type) - 1;
}

TMainState::TMainState() : UpdateScript(ProgramFile("Result.SQL").toStdString()) {}

void TMainState::CheckAllObjects(bool checked) {
  // The table has a row for the All box too, so it changes together with the others.
  for (const TCompareBox& box : kCompareBoxes) Cmp.*box.Box = checked;
}

void TMainState::CheckGrant(bool checked) {
  Cmp.Grant = checked;
  Cmp.RoleGrant = checked;
  Cmp.UserGrant = checked;
}

TCmpObjSetType CompareBoxesToSet(const TCompareBoxes& boxes) {
  // These four kinds have no box, so they are in the set whatever is checked: with Table alone
  // checked, the result holds five kinds.
  TCmpObjSetType kinds{coRule, coDefault, coCtrDefault, coPackage};
  // The All row carries no kinds and adds nothing here; checking every kind takes the individual
  // boxes, as CheckAllObjects sets them.
  for (const TCompareBox& box : kCompareBoxes)
    if (boxes.*box.Box) kinds += box.Kinds;
  return kinds;
}

// Not an exact inverse of CompareBoxesToSet: kinds without a box affect only All, and a set with
// coObjGrant but without coGrant leaves Grant unchecked.
TCompareBoxes CompareBoxesFromSet(TCmpObjSetType kinds) {
  TCompareBoxes boxes;
  for (const TCompareBox& box : kCompareBoxes) {
    // A box stands for its first kind: "Grant" for coGrant, not the object grants.
    bool first = true, checked = false;
    box.Kinds.ForEach([&](TCmpObjType kind) {
      if (first) checked = kinds.Contains(kind);
      first = false;
    });
    boxes.*box.Box = checked;
  }
  // Must follow the loop, which sets All to false because its row has no kinds. The comparison is
  // with the complete set, so a set lacking only coRule leaves All off although the other boxes
  // are checked.
  boxes.All = kinds == TCmpObjSetType::All();
  return boxes;
}

TCmpObjSetType TMainState::CompareObjects() const {
  return CompareBoxesToSet(Cmp);
}

TqlnEncode TMainState::EncodeValue() const {
  // Encode is a plain int that can be assigned without the check in LoadSettings, so the cast is
  // guarded here as well.
  return InRange(Encode, static_cast<int>(kQlnEncodeCount)) ? static_cast<TqlnEncode>(Encode)
                                                           : TqlnEncode::encDefault;
}

void TMainState::LoadSettings(const SettingsStore& store) {
  for (const TBoolKey& k : kBoolKeys) this->*k.Value = store.ReadBool(k.Section, k.Key, this->*k.Value);
  for (const TItemKey& k : kItemKeys)
    if (int item = store.ReadInteger(k.Section, k.Key, this->*k.Value); InRange(item, k.Count)) this->*k.Value = item;
  for (const TCompareBox& box : kCompareBoxes) Cmp.*box.Box = store.ReadBool("Compare", box.Key, Cmp.*box.Box);
  LoadSide(store, kMasterKeys, Master);
  LoadSide(store, kTargetKeys, Target);
  LogFileNameCmp = store.ReadString("Common", "LogFileNameCmp", LogFileNameCmp);
  UpdateScript = store.ReadString("DataBase", "UpdateScript", UpdateScript);
}

void TMainState::SaveSettings(SettingsStore& store) const {
  // Values are written as they stand; the range check happens on loading.
  for (const TBoolKey& k : kBoolKeys) store.WriteBool(k.Section, k.Key, this->*k.Value);
  for (const TItemKey& k : kItemKeys) store.WriteInteger(k.Section, k.Key, this->*k.Value);
  for (const TCompareBox& box : kCompareBoxes) store.WriteBool("Compare", box.Key, Cmp.*box.Box);
  SaveSide(store, kMasterKeys, Master);
  SaveSide(store, kTargetKeys, Target);
  store.WriteString("Common", "LogFileNameCmp", LogFileNameCmp);
  store.WriteString("DataBase", "UpdateScript", UpdateScript);
}

}  // namespace qln
