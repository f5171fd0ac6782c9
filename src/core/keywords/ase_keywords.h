// Sybase ASE keywords: the SQL Server table plus DUMMY.
//
// Symbol numbers are what the ASE parser switches on: never renumber a row;
// a new word takes a free number.
//
// The words both servers reserve (what decides bracketing) are exactly the words of
// this table.
#pragma once

#include "core/keywords/mssql_keywords.h"
#include "core/keywords/res_word.h"

namespace qln {

// Same words and symbols as SQL Server, so the two parsers share their grammar;
// DUMMY takes 207, which no SQL Server word uses.
inline constexpr auto ASEResWords = WithResWord(MSSQLResWords, {"DUMMY", 207});
static_assert(std::ranges::is_sorted(ASEResWords, ResWordLess{}, &TResWordSymb::Ident));
static_assert(IsStrictlySorted(ASEResWords, &TResWordSymb::Ident));

}  // namespace qln
