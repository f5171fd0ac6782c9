/*
 * Turns single catalogue values into what the model keeps, without running a query. One group of
 * functions takes a stored text and returns a cleaned copy; another writes into a column, table,
 * trigger or constraint that the caller has already made; the rest map a code or word to a model
 * value. No state is kept between calls. Some setters build on what the object already holds, such
 * as a column's plain type or a constraint's name, so the caller must set that first.
 */
#include "access/readers/ib_catalogue_rules.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "rtl/text.h"

namespace qln {

namespace {

// The text without its block comments; quoted literals are copied whole, so a
// comment marker inside one stays.
std::string WithoutBlockComments(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
      // A doubled quote inside the literal is part of it: the literal goes on.
      std::size_t end = i + 1;
      // For 'it''s' the search stops at index 3, sees the second quote and goes on from 5, then
      // stops at 6 and ends the literal at 7.
      for (;;) {
        end = s.find(c, end);
        // An unclosed literal takes in the rest of the text, so the outer loop still ends.
        if (end == std::string_view::npos) {
          end = s.size();
          break;
        }
        if (end + 1 < s.size() && s[end + 1] == c) {
          end += 2;
          continue;
        }
        ++end;
        break;
      }
      out.append(s.substr(i, end - i));
      i = end;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const std::size_t close = s.find("*/", i + 2);
      i = close == std::string_view::npos ? s.size() : close + 2;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// The storage types of NUMERIC and DECIMAL with the most digits each holds.
std::optional<int> StorageCap(int aFieldType, bool aOdsGe10) {
  switch (aFieldType) {
    case 7: return 4;    // SMALLINT
    case 8: return 9;    // INTEGER
    case 27: return 15;  // DOUBLE PRECISION (dialect 1 NUMERIC)
    case 16:             // the 64-bit integer, from ODS 10 on
      if (aOdsGe10) return 18;
      return std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace

std::string CleanDefaultSource(std::string_view aSource) {
  std::string text = Trim(WithoutBlockComments(aSource));
  // The word DEFAULT may be followed by any blank, a line break included.
  constexpr std::string_view kDefault = "DEFAULT";
  // The strict size test makes the character after the word readable. The cast keeps bytes above
  // 127 from counting as negative, and so as blanks.
  if (text.size() > kDefault.size() && StartsWithText(text, kDefault) &&
      static_cast<unsigned char>(text[kDefault.size()]) <= ' ')
    text.erase(0, kDefault.size());
  else if (!text.empty() && text.front() == '=')
    text.erase(0, 1);
  return Trim(text);
}

std::string StoredSourceText(std::string_view aSource) {
  return Trim(JoinLines(SplitLines(aSource)));
}

std::string DomainCheckText(std::string_view aSource) {
  std::string text = Trim(aSource);
  // The order matters: CONSTRAINT goes first so that CHECK then stands at the front. "CONSTRAINT
  // CHECK (VALUE > 0)" becomes "(VALUE > 0)".
  for (std::string_view word : {std::string_view("CONSTRAINT"), std::string_view("CHECK")})
    if (StartsWithText(text, word)) text = Trim(std::string_view(text).substr(word.size()));
  return text;
}

std::string CheckConstraintText(std::string_view aSource) {
  const std::string text = Trim(aSource);
  // The word is cut by its length, not compared: "CHECK (A > 0)" gives "(A > 0)", and five
  // characters or fewer give an empty text.
  return StoredSourceText(text.size() > 5 ? std::string_view(text).substr(5) : std::string_view());
}

std::string ViewBody(std::string_view aSource) {
  constexpr std::string_view kWithCheck = "WITH CHECK";
  std::string body = StoredSourceText(aSource);
  // A body that already ends in WITH CHECK OPTION does not match and stays as it is.
  if (EndsWithText(body, kWithCheck)) body = body.substr(0, body.size() - kWithCheck.size()) + "WITH CHECK OPTION";
  return body;
}

void ApplyRelationType(TTblData& aTable, std::string_view aRelationType) {
  const std::string type = Trim(aRelationType);
  // The type may come as words or as a number in text form. A value matched by no branch leaves
  // the table untouched.
  if (type == "GLOBAL TEMPORARY") {
    aTable.GlobalTemporary = true;
  } else if (type == "GLOBAL TEMPORARY DELETE" || type == "5") {
    aTable.GlobalTemporary = true;
    aTable.TblOnCommit = TTblOnCommit::tocDelete;
  } else if (type == "GLOBAL TEMPORARY PRESERVE" || type == "4") {
    aTable.GlobalTemporary = true;
    aTable.TblOnCommit = TTblOnCommit::tocPreserve;
  }
}

void SetNumericPrecision(TFldData& aFld, const TIbNumericValues& aValues, bool aOdsGe10) {
  const std::optional<int> cap = StorageCap(aValues.FieldType, aOdsGe10);
  if (aValues.Precision.has_value()) {
    const int precision = *aValues.Precision;
    aFld.Precision = precision;
    if (cap.has_value() && precision > 0) {
      // The storage type must be saved before FieldType is overwritten. Field type 8 with sub-type
      // 1, precision 12 and scale -2 becomes NUMERIC(9, 2) stored as an integer.
      aFld.NumericFieldType = aFld.FieldType;
      if (aValues.SubType == 1 || aValues.SubType == 2) {
        aFld.FieldType = aValues.SubType == 1 ? TDBFieldType::iftNumeric : TDBFieldType::iftDecimal;
        aFld.Precision = std::min(precision, *cap);
        aFld.Scale = -aValues.Scale;
        return;
      }
    }
  } else {
    aFld.Precision = 0;
  }
  // Without a stated kind the scale alone tells a scaled integer.
  if (aValues.Scale < 0) {
    if (cap.has_value()) aFld.Precision = *cap;
    aFld.Scale = -aValues.Scale;
    // Field type 8 with scale -2, sub-type 0 and no precision becomes NUMERIC(9, 2); with sub-type
    // 1 or 2 the plain type stays.
    if (aValues.SubType == 0) {
      aFld.NumericFieldType = aFld.FieldType;
      aFld.FieldType = TDBFieldType::iftNumeric;
    }
  }
}

void ApplyIbTriggerType(TTrgData& aTrg, int aTypeCode) {
  using enum TBefAftType;
  using enum TInsUpdDelType;
  static constexpr std::array<std::string_view, 5> kDatabaseEvents = {
      "CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT", "TRANSACTION ROLLBACK"};
  // 8192 is CONNECT and 8196 TRANSACTION ROLLBACK. DDL codes, from 16384 up, would pass this test
  // too, so they must be sorted out with IsIbDdlTriggerType before the call.
  if (aTypeCode > 8191) {
    aTrg.SetOwnName("DATABASE");
    const int event = aTypeCode - 8192;
    if (event >= 0 && event < static_cast<int>(kDatabaseEvents.size()))
      aTrg.EventType = kDatabaseEvents[static_cast<std::size_t>(event)];
    return;
  }
  static constexpr std::array<std::pair<TBefAftType, TInsUpdDelType>, 6> kSingleEvents = {{
      {baBefore, iudInsert},
      {baAfter, iudInsert},
      {baBefore, iudUpdate},
      {baAfter, iudUpdate},
      {baBefore, iudDelete},
      {baAfter, iudDelete},
  }};
  // Code 3 takes entry 2, before update. Code 17 is outside the table and leaves timing and event
  // unchanged.
  if (aTypeCode >= 1 && aTypeCode <= static_cast<int>(kSingleEvents.size())) {
    const auto& [timing, event] = kSingleEvents[static_cast<std::size_t>(aTypeCode - 1)];
    aTrg.BefAft = timing;
    aTrg.InsUpdDel = {event};
  }
}

bool IsIbDdlTriggerType(std::int64_t aTypeCode) {
  // The two bits above the event bits tell the trigger's class: 0 a table or
  // view trigger, 1 a database trigger, 2 a DDL trigger (whose events may
  // fill the bits up to the 64th).
  constexpr std::int64_t kClassMask = 0x6000;
  constexpr std::int64_t kDdlClass = 0x4000;
  // 8193 (0x2001) leaves 0x2000 under the mask and is no DDL trigger; 0x4002 leaves 0x4000 and is
  // one.
  return (aTypeCode & kClassMask) == kDdlClass;
}

void ApplyIbConstraintName(TCtrData& aConstraint, const std::string& aName) {
  if (aName.starts_with("INTEG_")) {
    aConstraint.SysName = aName;
    aConstraint.SetObjName("");
  } else {
    aConstraint.SetObjName(aName);
  }
}

void ApplyIbUsingIndex(TCtrData& aConstraint, const std::string& aIndexName, int aIndexType) {
  if (aIndexName.starts_with("RDB$")) return;
  const bool descending = aIndexType != 0;
  // The constraint's name must be set before this call. For a key PK_T an ascending index PK_T is
  // not recorded, a descending one is; an unnamed key records its index either way.
  if (aIndexName != aConstraint.ObjName() || descending) aConstraint.UsingIndex = aIndexName;
  aConstraint.UsingDescIndex = descending;
}

TUDAction IbReferentialAction(std::string_view aRule) {
  // Trimmed so that the padding of a fixed-length column does not defeat the exact comparisons.
  const std::string rule = Trim(aRule);
  if (rule == "CASCADE") return TUDAction::udaCascade;
  if (rule == "SET DEFAULT") return TUDAction::udaDefault;
  if (rule == "SET NULL") return TUDAction::udaNull;
  return TUDAction::udaNoAction;
}

TDbObject IbObjectTypeToDbObject(int aCode) {
  using enum TDbObject;
  // The code is the position in this table, so entries must keep their places: 5 is a procedure,
  // 13 a role.
  static constexpr std::array<TDbObject, 16> kKinds = {
      dboTable,     dboView,  dboTrigger, dboComputed, dboValidation, dboProcedure, dboExprIndex, dboException,
      dboUser,      dboField, dboIndex,   dboCount,    dboUserGroup,  dboRole,      dboGenerator, dboFunction};
  if (aCode < 0 || aCode >= static_cast<int>(kKinds.size())) return dboUnknown;
  return kKinds[static_cast<std::size_t>(aCode)];
}

TGrantPrivilegeSet IbPrivilegeToSet(std::string_view aPrivilege) {
  using enum TGrantPrivilege;
  if (aPrivilege.empty()) return {};
  // Just the first character counts, so trailing blanks do no harm.
  switch (AsciiUpper(aPrivilege.front())) {
    case 'S': return {gntSelect};
    case 'I': return {gntInsert};
    case 'U': return {gntUpdate};
    case 'D': return {gntDelete};
    case 'R': return {gntReferences};
    case 'X': return {gntExecute};
    default: return {};
  }
}

}  // namespace qln
