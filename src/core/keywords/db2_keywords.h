// DB2 keywords.
//
// Symbol numbers are what the DB2 parser switches on: never renumber a row;
// a new word takes a free number.
#pragma once

#include "core/keywords/res_word.h"

namespace qln {

// Synonyms: CHAR/CHARACTER.
inline constexpr TResWordSymb DB2ResWords[] = {
    {"ADD", 30},        {"AFTER", 31},         {"ALIAS", 32},       {"ALLOW", 33},      {"ALTER", 34},
    {"AS", 35},         {"AUTHORIZATION", 36}, {"BEFORE", 37},      {"BUFFERPOOL", 38}, {"BY", 39},
    {"CACHE", 40},      {"CAPTURE", 41},       {"CARDINALITY", 42}, {"CHAR", 43},       {"CHARACTER", 43},
    {"CHECK", 44},      {"CLUSTER", 45},       {"COMMIT", 46},      {"CONNECT", 47},    {"CONSTRAINT", 48},
    {"CREATE", 49},     {"CURRENT", 50},       {"DATA", 51},        {"DATABASE", 52},   {"DB2SQL", 53},
    {"DEFAULT", 54},    {"DELETE", 55},        {"DISALLOW", 56},    {"DOUBLE", 57},     {"EACH", 58},
    {"FILE", 59},       {"FOR", 60},           {"FOREIGN", 61},     {"GENERATED", 62},  {"GRANT", 63},
    {"GRAPHIC", 64},    {"GROUP", 65},         {"IDENTITY", 66},    {"IN", 67},         {"INCREMENT", 68},
    {"INDEX", 69},      {"INSERT", 70},        {"KEY", 71},         {"LONG", 72},       {"MODE", 73},
    {"NEW", 74},        {"NEW_TABLE", 75},     {"NO", 76},          {"NOT", 77},        {"NULL", 78},
    {"OF", 79},         {"OLD", 80},           {"OLD_TABLE", 81},   {"ON", 82},         {"OPTIMIZATION", 83},
    {"OPTION", 84},     {"PARTITION", 85},     {"PATH", 86},        {"PRIMARY", 87},    {"RECOVERY", 88},
    {"REFERENCES", 89}, {"REFERENCING", 90},   {"RESET", 91},       {"RESTRICT", 92},   {"ROW", 93},
    {"SCHEMA", 94},     {"SELECT", 95},        {"SET", 96},         {"START", 97},      {"SYSTEM", 98},
    {"TABLE", 99},      {"TABLESPACE", 100},   {"TO", 101},         {"TRIGGER", 102},   {"UNIQUE", 103},
    {"UPDATE", 104},    {"USER", 105},         {"USING", 106},      {"VIEW", 107},      {"WHEN", 108},
    {"WITH", 109},      {"YEARS", 110},
};
// DB2QuoteIdent searches these rows through FindSymbol, and DB2FindResWord builds its index from
// them, so a new word changes both what the parser sees and which names get double quotes. A table
// named ALIAS finds 32 and is quoted, though its letters alone would let it stay plain. A row out
// of order stops the build here.
static_assert(std::ranges::is_sorted(DB2ResWords, ResWordLess{}, &TResWordSymb::Ident));
// is_sorted lets equal neighbours pass, so repeated words need this second check. Both look at
// Ident alone: CHAR and CHARACTER may share 43, and a number reused by mistake goes unnoticed. The
// numbers in the table run from 30 to 110.
static_assert(IsStrictlySorted(DB2ResWords, &TResWordSymb::Ident));

}  // namespace qln
