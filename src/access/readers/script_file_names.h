// The file-name text of the script readers: one name, or several names each in
// double quotes, separated by blanks ("a.sql" "sub/b.sql" "/scripts/*.sql").
// A name may be a glob mask in its last part ("*", "?", "[...]"); names are
// case-sensitive, as the file system is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qln {

// A file a script can be read from: it exists and is no folder.
bool IsScriptFile(const std::string& aFileName);

// Each name in double quotes, joined by one blank (none after the last).
std::string JoinQuotedFileNames(const std::vector<std::string>& aList);

// Appends to aList every file that matches aMask, as the mask's folder followed
// by the file's name, in name order; hidden files count, folders do not.
// Appends nothing when nothing matches.
void ExpandFileMask(std::string_view aMask, std::vector<std::string>& aList);

// Empties aList and fills it with the files the text names, each name expanded
// with ExpandFileMask. When the text (blanks at both ends aside) begins with a
// double quote and holds a blank, every double-quoted run is a name (one whose
// closing quote is missing runs to the end) and what lies between them is
// ignored; otherwise the whole text is one name, its surrounding quotes
// removed. A name or mask that matches no file adds nothing to aList; when
// aUnmatched is given it receives each such name as written.
void SplitQuotedFileNames(std::string_view aText, std::vector<std::string>& aList,
                          std::vector<std::string>* aUnmatched = nullptr);

}  // namespace qln
