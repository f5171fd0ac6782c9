// A column renamed inside an expression a model keeps as written (a check's
// condition): the servers that rename a column in such texts keep them by the
// column itself, so the text they give back names the new name.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qln {

// Each name of aText that stands alone and that aIsOld says is the renamed
// column, written as aNewText (the new name as the dialect writes it).
// aIsOld gets the name as written, without its double quotes (an inner
// doubled quote made one), and whether it was quoted. A name stands alone
// when no "." is next to it (a qualified name is another object's member)
// and no "(" follows it (a call). Strings, comments and a string's prefix
// (N'...') are text. Nothing when no name changes, or when a string, quoted
// name or comment is left open.
std::optional<std::string> RenameColumnInText(std::string_view aText,
                                              const std::function<bool(std::string_view, bool)>& aIsOld,
                                              std::string_view aNewText);

}  // namespace qln
