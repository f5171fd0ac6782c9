/*
 * Opens a client library on the first request for one of its functions and looks each name up in
 * it; the handle is kept, so later requests go straight to the lookup.
 */
#include "access/drivers/client_library.h"

#include <dlfcn.h>

#include <utility>

#include "access/connection/data_set.h"

namespace qln {

TClientLibrary::TClientLibrary(std::string kind, std::vector<std::string> files)
    : kind_(std::move(kind)), files_(std::move(files)) {}

void* TClientLibrary::Symbol(const char* name) {
  if (handle_ == nullptr) {
    std::string failures;
    for (const std::string& file : files_) {
      // RTLD_NOW resolves the library's symbols at load time, so a file with an unmet dependency
      // fails here and the next name is tried.
      handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle_ != nullptr) {
        loaded_file_ = file;
        break;
      }
      if (const char* why = dlerror()) failures += std::string(failures.empty() ? "" : "; ") + why;
    }
    if (handle_ == nullptr)
      throw EDatabaseError("The " + kind_ + " client library cannot be loaded: " + failures);
  }
  dlerror();
  void* function = dlsym(handle_, name);
  if (function == nullptr)
    throw EDatabaseError("The " + kind_ + " client library has no function " + name + " (" + loaded_file_ +
                         " of another version?)");
  return function;
}

}  // namespace qln
