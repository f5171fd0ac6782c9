// What the program says about itself: its version and the time of its file.
#pragma once

#include <string>

namespace qln {

// The program's version, as the build sets it ("6.4.0").
std::string GetFileVersionString();
// The program file's modification time as "dd/mm/yyyy hh:mm:ss"; empty when it
// cannot be read.
std::string GetFileDateString();

}  // namespace qln
