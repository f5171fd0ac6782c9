// Where the program keeps the files that live "beside the program": the alias
// file, the profile file, the default log files and the default result script.
// An installed program may not write next to its executable, so these go to one
// folder of the user's, which an environment variable can move (the tests give
// each run a folder of its own).
#pragma once

#include <QString>

namespace qln {

// The variable that, when set and not empty, names the folder.
inline constexpr char kProgramFolderVariable[] = "QLN_DATA_DIR";

// The folder, without a trailing separator: $QLN_DATA_DIR, else the user's data
// folder for Tessaly/Quillon (on Linux ~/.local/share/Tessaly/Quillon). It is not
// created here; writers create it when they first save.
QString ProgramFolder();

// ProgramFolder() + "/" + name, for example ProgramFile("Qlnsetup.cfg").
QString ProgramFile(const QString& name);

}  // namespace qln
