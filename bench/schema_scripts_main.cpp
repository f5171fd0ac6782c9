// Writes the generated master and target scripts of the end-to-end benchmark,
// for loading them into a database by hand:
//   schema_scripts <folder> <tables>
// gives <folder>/firebird-master-<tables>.sql, firebird-target-..., and the
// same for postgresql, asa, mssql and ase.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "schema_generator.h"

int main(int argc, char** argv) {
  using namespace qln::bench;
  if (argc != 3 || std::atoi(argv[2]) <= 0) {
    std::fprintf(stderr, "usage: schema_scripts <folder> <tables>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const int tables = std::atoi(argv[2]);
  std::filesystem::create_directories(folder);
  for (TScriptDialect dialect : kScriptDialects) {
    for (TSchemaSide side : {TSchemaSide::Master, TSchemaSide::Target}) {
      const std::string name = std::string(DialectName(dialect)) + (side == TSchemaSide::Master ? "-master-" : "-target-") +
                               std::to_string(tables) + ".sql";
      std::ofstream out(folder / name, std::ios::binary);
      out << GenerateSchemaScript(dialect, tables, side);
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
        return 1;
      }
      std::printf("%s\n", (folder / name).c_str());
    }
  }
  return 0;
}
