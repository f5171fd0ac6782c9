// The SQL literals of the table-data comparer's statements. Every literal reads
// back as the value it was written from, and none depends on the process's
// locale: numbers go through std::to_chars and dates through explicit patterns.
#pragma once

#include <string>
#include <string_view>

#include "access/connection/data_set.h"
#include "core/options/script_options.h"
#include "core/vocabulary/types.h"

namespace qln {

// A floating-point value as a literal:
// - the script options' FloatFormat when set;
// - a whole value below 2147483647 (and not below the 64-bit range) as an integer;
// - with LocalSQL, the pattern "0.###########";
// - else the scientific form with 15 significant digits, reduced (" 1.5",
//   "-2.5E-1", " 2.147483647E9": a blank stands for the sign of a value that
//   is not negative) when the reduced text reads back as the same value, else
//   the shortest scientific text that does (" 3.0000000000000004E-1").
// A single-precision value (single_precision) is first taken as the shortest
// decimal that reads back as the same single, so 0.1f writes " 1E-1".
std::string FloatValueSQL(double value, const TScriptOptions& options, bool single_precision = false);

// A number in a pattern of digit places: "0" always writes a digit, "#" only a
// significant one, "." places the decimal point (always written as "."), text
// in quotes and other characters stand as they are. "0.###########" writes
// 0.1 as "0.1".
std::string FormatFloatPattern(double value, std::string_view pattern);

// A date, time or date-time text ("YYYY-MM-DD", "HH:MM:SS[.f...]" or both) in a
// pattern of yyyy, yy, m, mm, mmm, mmmm, d, dd, h, hh, n, nn, s, ss, z, zzz (m
// right after an hour is the minute); "/" writes ".", ":" writes ":", quoted
// text and other characters stand as they are.
std::string FormatDateTimePattern(std::string_view iso, std::string_view pattern);

// The dialect's literal of binary data: x'0A1B' (InterBase/Firebird),
// decode('0a1b', 'hex') (PostgreSQL), X'0A1B' (MySQL and others), 0x0A1B (MS
// SQL, Sybase), HEXTORAW('0A1B') (Oracle).
std::string BytesLiteral(std::string_view bytes, TDatabaseType db);
// TRUE and FALSE where the dialect has a Boolean type of that spelling
// (PostgreSQL, InterBase/Firebird, MySQL), -1 and 0 elsewhere.
std::string BooleanLiteral(bool value, TDatabaseType db);
// The dialect's name of a single-precision type, which a condition casts a
// literal to: "= 0.1" compares a double with the stored single and finds nothing.
std::string_view SingleTypeName(TDatabaseType db);

// How the comparer writes the values of one run.
struct TLiteralStyle {
  TDatabaseType Db = TDatabaseType::dbAbstract;
  const TScriptOptions* Options = nullptr;  // not owned
  bool TrimText = false;                    // TrimCharFields
};

// The literal of a value that is neither NULL nor a BLOB, by its column's type;
// false when the type has no literal (nothing written to `text`).
bool ValueLiteral(const TQLNValue& value, TFieldType type, const TLiteralStyle& style, std::string& text);

}  // namespace qln
