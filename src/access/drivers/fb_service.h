// The Firebird service manager over the client library's object interface:
// the server's version and implementation, and the backup, restore and repair
// services with every line of their output as the service writes it. No
// server-side program is started from here: the server runs its own gbak and
// gfix code. A plain "service_mgr" reaches the embedded engine; a host (with
// "/port") reaches a server.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qln {

// The option flags of the three services, as the service parameter block takes
// them (checked against the client library's header where they are used).
namespace fb_spb {
inline constexpr std::uint32_t bkp_ignore_checksums = 0x01;
inline constexpr std::uint32_t bkp_ignore_limbo = 0x02;
inline constexpr std::uint32_t bkp_metadata_only = 0x04;
inline constexpr std::uint32_t bkp_no_garbage_collect = 0x08;
inline constexpr std::uint32_t bkp_old_descriptions = 0x10;
inline constexpr std::uint32_t bkp_non_transportable = 0x20;
inline constexpr std::uint32_t bkp_convert = 0x40;
inline constexpr std::uint32_t res_deactivate_idx = 0x0100;
inline constexpr std::uint32_t res_no_shadow = 0x0200;
inline constexpr std::uint32_t res_no_validity = 0x0400;
inline constexpr std::uint32_t res_one_at_a_time = 0x0800;
inline constexpr std::uint32_t res_replace = 0x1000;
inline constexpr std::uint32_t res_create = 0x2000;
inline constexpr std::uint32_t res_use_all_space = 0x4000;
inline constexpr std::uint32_t rpr_validate_db = 0x01;
inline constexpr std::uint32_t rpr_sweep_db = 0x02;
inline constexpr std::uint32_t rpr_mend_db = 0x04;
inline constexpr std::uint32_t rpr_list_limbo_trans = 0x08;
inline constexpr std::uint32_t rpr_check_db = 0x10;
inline constexpr std::uint32_t rpr_ignore_checksum = 0x20;
inline constexpr std::uint32_t rpr_kill_shadows = 0x40;
inline constexpr std::uint32_t rpr_full = 0x80;
}  // namespace fb_spb

struct FbServiceLogin {
  std::string Server;  // "" for the local service manager, else "host" or "host/port"
  std::string UserName;
  std::string Password;
};

enum class FbServiceAction : std::uint8_t { Backup = 0, Restore = 1, Repair = 2 };

struct FbServiceRequest {
  FbServiceAction Action = FbServiceAction::Backup;
  std::string Database;    // the database file as the server names it
  std::string BackupFile;  // backup: the file written; restore: the file read
  std::uint32_t Options = 0;  // the action's fb_spb flags
  bool Verbose = false;       // backup and restore
  int PageSize = 0;           // restore; 0: the backup's own
};

using FbServiceLineHandler = std::function<void(const std::string& line)>;

// One attachment to a service manager. Every failure raises EDatabaseError with
// all the lines of the server's status. The calls are virtual so that a test
// can script a service manager's answers.
class FbService {
 public:
  FbService();
  virtual ~FbService();
  FbService(const FbService&) = delete;
  FbService& operator=(const FbService&) = delete;

  // Attaches "service_mgr" (or "host[/port]:service_mgr").
  virtual void Attach(const FbServiceLogin& login);
  // isc_info_svc_server_version and isc_info_svc_implementation.
  virtual std::string ServerVersion();
  virtual std::string ServerImplementation();
  // Starts the request and hands over each line of its output as the service
  // gives it (one isc_info_svc_line at a time); returns when the service has
  // ended. A service that ends with an error raises it after its last line.
  virtual void Run(const FbServiceRequest& request, const FbServiceLineHandler& onLine);
  // Detaches; nothing when not attached.
  virtual void Detach();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;  // owned; the client library's objects
};

// The service manager's name for a server: "service_mgr" for the local one.
std::string ServiceManagerName(const std::string& server);

}  // namespace qln
