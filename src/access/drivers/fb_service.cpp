/*
 * Drives a Firebird service manager through parameter blocks sent out and tagged byte buffers read
 * back. Attach stores the service handle in Impl, and ServerVersion, ServerImplementation and Run
 * need it, raising EDatabaseError without it. Run starts one request and then polls for its output
 * until an answer holds neither a line nor a sign that more is coming. The calls on one object
 * share a single status wrapper, and client exceptions are turned into EDatabaseError with the
 * status text.
 */
#include "access/drivers/fb_service.h"

#include <firebird/Interface.h>

#include <vector>

#include "access/connection/data_set.h"
#include "access/drivers/fb_client.h"

namespace qln {

using namespace Firebird;

// Run passes Options to the server bit for bit, so a constant that differed from the client's
// would silently select another option; these checks stop the build instead.
static_assert(fb_spb::bkp_ignore_checksums == isc_spb_bkp_ignore_checksums);
static_assert(fb_spb::bkp_ignore_limbo == isc_spb_bkp_ignore_limbo);
static_assert(fb_spb::bkp_metadata_only == isc_spb_bkp_metadata_only);
static_assert(fb_spb::bkp_no_garbage_collect == isc_spb_bkp_no_garbage_collect);
static_assert(fb_spb::bkp_old_descriptions == isc_spb_bkp_old_descriptions);
static_assert(fb_spb::bkp_non_transportable == isc_spb_bkp_non_transportable);
static_assert(fb_spb::bkp_convert == isc_spb_bkp_convert);
static_assert(fb_spb::res_deactivate_idx == isc_spb_res_deactivate_idx);
static_assert(fb_spb::res_no_shadow == isc_spb_res_no_shadow);
static_assert(fb_spb::res_no_validity == isc_spb_res_no_validity);
static_assert(fb_spb::res_one_at_a_time == isc_spb_res_one_at_a_time);
static_assert(fb_spb::res_replace == isc_spb_res_replace);
static_assert(fb_spb::res_create == isc_spb_res_create);
static_assert(fb_spb::res_use_all_space == isc_spb_res_use_all_space);
static_assert(fb_spb::rpr_validate_db == isc_spb_rpr_validate_db);
static_assert(fb_spb::rpr_sweep_db == isc_spb_rpr_sweep_db);
static_assert(fb_spb::rpr_mend_db == isc_spb_rpr_mend_db);
static_assert(fb_spb::rpr_list_limbo_trans == isc_spb_rpr_list_limbo_trans);
static_assert(fb_spb::rpr_check_db == isc_spb_rpr_check_db);
static_assert(fb_spb::rpr_ignore_checksum == isc_spb_rpr_ignore_checksum);
static_assert(fb_spb::rpr_kill_shadows == isc_spb_rpr_kill_shadows);
static_assert(fb_spb::rpr_full == isc_spb_rpr_full);

namespace {

std::string StatusText(const IStatus* status) {
  return FbStatusText(status);
}

// The parameter block of one kind, disposed of whatever happens.
class Xpb {
 public:
  // Keeps a reference to the caller's status wrapper and hands it to the client on later calls, so
  // the wrapper must outlive this block.
  Xpb(ThrowStatusWrapper& st, unsigned kind) : st_(st) {
    b_ = FbMaster()->getUtilInterface()->getXpbBuilder(&st_, kind, nullptr, 0);
  }
  ~Xpb() { b_->dispose(); }
  IXpbBuilder* operator->() const { return b_; }
  unsigned Length() const { return b_->getBufferLength(&st_); }
  const unsigned char* Buffer() const { return b_->getBuffer(&st_); }

 private:
  ThrowStatusWrapper& st_;
  IXpbBuilder* b_ = nullptr;
};

// Low byte first: the bytes 0x2C 0x01 give 0x012C, a length of 300.
unsigned InfoLength(const unsigned char* p) {
  return p[0] | (p[1] << 8);
}

}  // namespace

// A null svc means not attached. The destructor releases a service that is still held before it
// disposes of the status.
struct FbService::Impl {
  ThrowStatusWrapper status{FbMaster()->getStatus()};
  IService* svc = nullptr;

  ~Impl() {
    if (svc) svc->release();
    status.dispose();
  }

  // One text item of the service manager's information.
  std::string QueryText(unsigned char item) {
    if (!svc) throw EDatabaseError("Service manager not attached");
    const unsigned char items[] = {item};
    unsigned char buf[1024] = {};
    try {
      svc->query(&status, 0, nullptr, sizeof items, items, sizeof buf, buf);
    } catch (const FbException& e) {
      throw EDatabaseError(StatusText(e.getStatus()));
    }
    // The answer is the item's tag, a two-byte length and the text, so the text starts at byte 3.
    // Another tag, or a length above the 1021 bytes left, gives an empty string.
    if (buf[0] != item) return {};
    const unsigned len = InfoLength(buf + 1);
    if (len > sizeof buf - 3) return {};
    return std::string(reinterpret_cast<const char*>(buf + 3), len);
  }
};

FbService::FbService() : impl_(std::make_unique<Impl>()) {}

FbService::~FbService() {
  // A virtual call made in a destructor reaches this class's own Detach, not an override in a
  // derived class.
  try {
    Detach();
  } catch (...) {
    // Released regardless; nobody is left to hear the error.
  }
}

std::string ServiceManagerName(const std::string& server) {
  return server.empty() ? "service_mgr" : server + ":service_mgr";
}

void FbService::Attach(const FbServiceLogin& login) {
  // Ends an earlier attachment first, as its handle would otherwise be overwritten. If that detach
  // throws, no new attachment is made.
  Detach();
  auto& st = impl_->status;
  IProvider* prov = FbMaster()->getDispatcher();
  try {
    Xpb spb(st, IXpbBuilder::SPB_ATTACH);
    // An empty name or password is left out of the block altogether instead of being sent as an
    // empty string.
    if (!login.UserName.empty()) spb->insertString(&st, isc_spb_user_name, login.UserName.c_str());
    if (!login.Password.empty()) spb->insertString(&st, isc_spb_password, login.Password.c_str());
    const std::string name = ServiceManagerName(login.Server);
    impl_->svc = prov->attachServiceManager(&st, name.c_str(), spb.Length(), spb.Buffer());
  } catch (const FbException& e) {
    prov->release();
    throw EDatabaseError(StatusText(e.getStatus()));
  }
  prov->release();
}

std::string FbService::ServerVersion() {
  return impl_->QueryText(isc_info_svc_server_version);
}

std::string FbService::ServerImplementation() {
  return impl_->QueryText(isc_info_svc_implementation);
}

void FbService::Run(const FbServiceRequest& request, const FbServiceLineHandler& onLine) {
  if (!impl_->svc) throw EDatabaseError("Service manager not attached");
  auto& st = impl_->status;
  try {
    Xpb spb(st, IXpbBuilder::SPB_START);
    switch (request.Action) {
      case FbServiceAction::Backup:
        // The action tag opens the block, because the server reads the parameters that follow
        // according to it.
        spb->insertTag(&st, isc_action_svc_backup);
        spb->insertString(&st, isc_spb_dbname, request.Database.c_str());
        spb->insertString(&st, isc_spb_bkp_file, request.BackupFile.c_str());
        break;
      case FbServiceAction::Restore:
        spb->insertTag(&st, isc_action_svc_restore);
        spb->insertString(&st, isc_spb_bkp_file, request.BackupFile.c_str());
        spb->insertString(&st, isc_spb_dbname, request.Database.c_str());
        if (request.PageSize > 0) spb->insertInt(&st, isc_spb_res_page_size, request.PageSize);
        break;
      case FbServiceAction::Repair:
        spb->insertTag(&st, isc_action_svc_repair);
        spb->insertString(&st, isc_spb_dbname, request.Database.c_str());
        break;
    }
    spb->insertInt(&st, isc_spb_options, static_cast<int>(request.Options));
    // Repair has no verbose parameter, so the flag is ignored for that action.
    if (request.Verbose && request.Action != FbServiceAction::Repair) spb->insertTag(&st, isc_spb_verbose);
    impl_->svc->start(&st, spb.Length(), spb.Buffer());

    // One line per query: each reaches the caller as soon as the service wrote
    // it. An empty answer that is not "not ready yet" is the end of the output;
    // a service that failed raises its status on that last query.
    const unsigned char items[] = {isc_info_svc_line};
    // The answer's length is 16-bit: a larger buffer comes back as truncated.
    std::vector<unsigned char> buf(16 * 1024);
    for (;;) {
      impl_->svc->query(&st, 0, nullptr, sizeof items, items, static_cast<unsigned>(buf.size()), buf.data());
      const unsigned char* p = buf.data();
      const unsigned char* end = p + buf.size();
      bool got_line = false, not_ready = false;
      // One answer can hold several tagged items. The walk stops at the end tag, at an unknown tag
      // or where a length would run past the buffer.
      while (p < end && *p != isc_info_end) {
        const unsigned char item = *p++;
        if (item == isc_info_svc_line) {
          if (p + 2 > end) break;
          const unsigned len = InfoLength(p);
          p += 2;
          if (p + len > end) break;
          if (len > 0) {
            // Zero-length lines are not handed over and do not count as output, so an answer with
            // nothing but one of them ends the loop below.
            got_line = true;
            if (onLine) onLine(std::string(reinterpret_cast<const char*>(p), len));
          }
          p += len;
        } else if (item == isc_info_data_not_ready || item == isc_info_svc_timeout) {
          // Keeps the outer loop polling although this answer brought no line: the service is
          // still working.
          not_ready = true;
        } else if (item == isc_info_truncated) {
          // A line larger than the buffer would be asked for again forever.
          if (!got_line) throw EDatabaseError("Service output line longer than " + std::to_string(buf.size()));
          break;  // the rest comes with the next query
        } else {
          break;
        }
      }
      if (!got_line && !not_ready) break;
    }
  } catch (const FbException& e) {
    throw EDatabaseError(StatusText(e.getStatus()));
  }
}

void FbService::Detach() {
  if (!impl_->svc) return;
  IService* svc = impl_->svc;
  // Cleared before the call, so a detach that throws still leaves this object unattached and the
  // handle is not released a second time by Impl.
  impl_->svc = nullptr;
  try {
    svc->detach(&impl_->status);
  } catch (const FbException& e) {
    svc->release();
    throw EDatabaseError(StatusText(e.getStatus()));
  }
}

}  // namespace qln
