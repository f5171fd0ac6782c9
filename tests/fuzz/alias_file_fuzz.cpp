// The alias file "Qlnsetup.cfg" of any version, damaged or not, loaded as the
// program loads it.
#include "app/core/alias_store.h"
#include "app/core/alias_tree.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/stored_files_fuzz.h"

using namespace qln;

QLN_FUZZ_TARGET(alias_file) {
  const QString file = fuzz::DataFile("Qlnsetup.cfg");
  TDbManager manager;
  manager.OnErrorMessage = [](TObject*, const std::string&) {};
  if (manager.CfgFileName() != file) std::abort();  // the program's own path
  fuzz::WriteDataFile(file, input);
  TAliasTree tree;
  manager.LoadAliases(tree);
}
