// How the table-data comparer orders and matches the values of two columns.
// Columns compare within one family of types (an INTEGER key against a BIGINT
// one compares their numbers); two columns of different families cannot be
// compared at all, since pairing their rows would pair unrelated rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "access/connection/data_set.h"

namespace qln {

enum class TValueFamily : std::uint8_t {
  vfNone = 0,  // a type the comparer knows nothing of: compared by its text
  vfInteger = 1,
  vfDecimal = 2,  // exact digits
  vfFloat = 3,
  vfText = 4,  // ordered by code point (UTF-8 bytes)
  vfDateTime = 5,
  vfBoolean = 6,
  vfBytes = 7,  // ordered byte by byte
};

TValueFamily FamilyOf(TFieldType type);
// "integer", "decimal", ... as messages name a family.
std::string_view FamilyName(TValueFamily family);

// Below 0, 0 or above 0: the order of two non-null values of one family.
// Text is trimmed first when trim_text is set.
int CompareFamilyValues(TValueFamily family, const TQLNValue& a, const TQLNValue& b, bool trim_text);

// An exact decimal ("-12.340", "+5", ".5") in its shortest form ("-12.34",
// "5", "0.5"); false when the text is no plain decimal number.
bool NormalizeDecimal(std::string_view text, std::string& normal);
// The order of two decimal texts by their exact values; texts that are no plain
// decimals compare as floating-point numbers.
int CompareDecimalText(std::string_view a, std::string_view b);

// The order of two date, time or date-time texts as the sessions give them
// ("YYYY-MM-DD", "HH:MM:SS[.f...]" or both): a date alone is its midnight, and
// fractions of a second compare by value whatever their number of digits.
int CompareDateTimeText(std::string_view a, std::string_view b);

}  // namespace qln
