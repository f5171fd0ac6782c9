// Small text helpers that depend on the dialect: the statement terminator, the
// string literal, the schema-qualified name and a strict integer parse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/vocabulary/types.h"

namespace qln {

// The text appended after a statement when no terminator is given.
std::string_view DefaultTermStr(TDatabaseType aDatabaseType);

// The line break between the lines of a statement sent to the server and of a
// saved script. PostgreSQL keeps every character of a function body and of a
// string literal, so CR would become part of them: its lines end with LF alone.
std::string_view ScriptLineBreak(TDatabaseType aDatabaseType);

// A string literal of the dialect that reads back as exactly `text` (UTF-8).
//  MySQL:      'a\'b\\c'; quotes, backslash and control characters escaped with a backslash.
//  PostgreSQL: 'a''b' when no backslash, backspace, tab or NUL occurs; otherwise an
//              escape literal E'a''b\\c' (\b, \t; NUL as \x00, which the server refuses:
//              its text type cannot hold NUL).
//  Others:     'a''b'.
// Characters outside ASCII are copied unchanged.
std::string DBQuotedStr(std::string_view text, TDatabaseType aDatabaseType);

// A text carried inside a /* */ comment, with every "*/" broken up ("* /"): a
// definition read from a database must not end the comment early, or the rest
// of it would run as a statement.
std::string CommentSafe(std::string_view text);

// schema + "." + name, or the name alone when the schema is empty.
std::string JoinSchemaName(std::string_view schema, std::string_view name);

// True when the whole text is a 32-bit integer: an optional sign, then decimal
// digits or hexadecimal digits after "$" or "0x". No blanks, no overflow.
// `value` is meaningful only when the answer is true.
bool TryStrToInteger(std::string_view text, std::int32_t& value);

}  // namespace qln
