#include "access/drivers/fb_client.h"

#include <firebird/Interface.h>

#include "access/drivers/client_library.h"

namespace qln {

namespace {

// The client's one entry point (declared in the Firebird namespace); the rest
// of the API is reached through the interfaces it returns.
struct TFbClient {
  using TMasterFunction = decltype(&Firebird::fb_get_master_interface);
  TMasterFunction fb_get_master_interface;
  explicit TFbClient(TClientLibrary& library)
      : fb_get_master_interface(library.Function<TMasterFunction>("fb_get_master_interface")) {}
};

const TFbClient& Fb() {
  static TClientLibrary library("Firebird", {"libfbclient.so.2", "libfbclient.so"});
  static const TFbClient client(library);
  return client;
}

}  // namespace

Firebird::IMaster* FbMaster() {
  return Fb().fb_get_master_interface();
}

std::string FbStatusText(const Firebird::IStatus* status) {
  char buf[4096];
  FbMaster()->getUtilInterface()->formatStatus(buf, sizeof buf, const_cast<Firebird::IStatus*>(status));
  return buf;
}

}  // namespace qln
