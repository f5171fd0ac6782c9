// The profile file "profile.cfg" of any version, damaged or not, loaded as the
// program loads it.
#include "app/core/profile_store.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/stored_files_fuzz.h"

using namespace qln;

QLN_FUZZ_TARGET(profile_file) {
  TProfileManager manager;
  manager.FileName = fuzz::DataFile("profile.cfg");
  manager.OnErrorMessage = [](TObject*, const std::string&) {};
  fuzz::WriteDataFile(manager.FileName, input);
  TProfileList profiles;
  manager.LoadData(profiles);
}
