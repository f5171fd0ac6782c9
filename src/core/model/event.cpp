/*
 * Builds the SQL Anywhere statements that create and drop an event. An event owns its schedules
 * and gives each one a pointer back to itself, through which the schedule quotes its own name. The
 * event's definition joins the texts of its schedules with the type, condition, state and handler,
 * while two local helpers turn the day masks into the lists of the ON clause.
 */
#include "core/model/event.h"

#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

namespace {

// Times and dates of a schedule are string literals of SQL Anywhere.
std::string Quoted(std::string_view value) {
  return DBQuotedStr(value, TDatabaseType::dbSybaseASA);
}

std::string DaysOfMonthList(std::uint32_t mask) {
  std::string list;
  auto add = [&list](int day) { list += (list.empty() ? "" : ", ") + std::to_string(day); };
  // The last day is written first, as 0; the loop stops at bit 30 and so cannot meet this bit
  // again. Mask 0x80000005 gives "0, 1, 3".
  if ((mask & kLastDayOfMonthBit) != 0) add(0);
  for (int day = 1; day <= 31; ++day)
    if ((mask & (1u << (day - 1))) != 0) add(day);
  return list;
}

// Without the days of the week a weekly schedule would run every day.
std::string DaysOfWeekList(std::uint32_t mask) {
  std::string list;
  for (const TEventWeekDay& day : kEventWeekDays)
    if ((mask & day.Bit) != 0) list += (list.empty() ? "" : ", ") + Quoted(day.Name);
  return list;
}

}  // namespace

// ---- TEvtSdlData

std::string TEvtSdlData::Def() const {
  std::string s = "SCHEDULE";
  if (!ObjName.empty()) s += " " + (owner_ != nullptr ? owner_->QuoteIdent(ObjName) : ObjName);
  // An end time counts only together with a start time; alone it writes nothing.
  if (!StartTime.empty() && !EndTime.empty())
    s += " BETWEEN " + Quoted(StartTime) + " AND " + Quoted(EndTime);
  else if (!StartTime.empty())
    s += " START TIME " + Quoted(StartTime);
  // One unit at most is written: hours win over minutes, and minutes over seconds.
  if (EveryHours != 0)
    s += " EVERY " + std::to_string(EveryHours) + " HOURS";
  else if (EveryMinutes != 0)
    s += " EVERY " + std::to_string(EveryMinutes) + " MINUTES";
  else if (EverySeconds != 0)
    s += " EVERY " + std::to_string(EverySeconds) + " SECONDS";
  // The ON clause takes days of the month or days of the week, not both.
  if (DaysOfMonth != 0)
    s += " ON(" + DaysOfMonthList(DaysOfMonth) + ")";
  else if (const std::string week_days = DaysOfWeekList(DaysOfWeek); !week_days.empty())
    s += " ON(" + week_days + ")";
  if (!StartDate.empty()) s += " START DATE " + Quoted(StartDate);
  return s;
}

// ---- TEvtData

TEvtData::TEvtData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboEvent;
}

TEvtData::~TEvtData() = default;

TEvtSdlData& TEvtData::AddSchedule(std::string_view name) {
  // Each schedule has its own heap object, so the returned reference stays valid when the vector
  // grows.
  Schedules.push_back(std::make_unique<TEvtSdlData>(this));
  Schedules.back()->ObjName = name;
  return *Schedules.back();
}

std::string TEvtData::Def() const {
  std::string s = "CREATE EVENT " + QuoteIdent(ObjName());
  if (!EventType.empty()) s += std::string(kCrLf) + " TYPE " + EventType;
  if (!WhereCondition.empty()) s += std::string(kCrLf) + " WHERE " + WhereCondition;
  for (std::size_t i = 0; i < Schedules.size(); ++i)
    s += (i == 0 ? "" : ",") + std::string(kCrLf) + " " + Schedules[i]->Def();
  s += std::string(kCrLf) + " " + (Enabled ? "ENABLE" : "DISABLE");
  if (!EnableAt.empty()) s += " AT " + EnableAt;
  if (!Body.empty()) s += std::string(kCrLf) + "HANDLER" + std::string(kCrLf) + Body;
  return s;
}

std::string TEvtData::DropDef() const {
  return "DROP EVENT " + QuoteIdent(ObjName());
}

}  // namespace qln
