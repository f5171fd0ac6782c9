// A database client library, opened when the first connection of its kind is
// made instead of when the program starts: a script compare needs no client,
// the program starts faster and smaller without them, and a machine that
// lacks one client still works with every other kind of database.
//
// A session lists the client functions it calls once, and calls them through
// a table of the same names:
//
//   #define QLN_PQ_FUNCTIONS(F) F(PQexec) F(PQclear)
//   struct TPqClient {
//     QLN_PQ_FUNCTIONS(QLN_CLIENT_FUNCTION)
//     explicit TPqClient(TClientLibrary& library) { QLN_PQ_FUNCTIONS(QLN_CLIENT_BIND) }
//   };
//   ... Pq().PQexec(conn, sql) ...
#pragma once

#include <string>
#include <vector>

namespace qln {

class TClientLibrary {
 public:
  // kind names the client in messages ("PostgreSQL"); files are the names
  // the loader tries, in order.
  TClientLibrary(std::string kind, std::vector<std::string> files);
  // The library stays loaded: clients keep threads and exit handlers of
  // their own that must not outlive its code.
  ~TClientLibrary() = default;
  TClientLibrary(const TClientLibrary&) = delete;
  TClientLibrary& operator=(const TClientLibrary&) = delete;

  // The function `name` of the library, loading the library first. Throws
  // EDatabaseError naming the client and what the loader said when the
  // library or the function cannot be found.
  template <typename TFunction>
  TFunction Function(const char* name) {
    return reinterpret_cast<TFunction>(Symbol(name));
  }

 private:
  void* Symbol(const char* name);

  std::string kind_;
  std::vector<std::string> files_;
  void* handle_ = nullptr;
  std::string loaded_file_;  // the file of files_ that loaded
};

}  // namespace qln

// A member of a client's function table: the C function's own name and type.
#define QLN_CLIENT_FUNCTION(name) decltype(&::name) name = nullptr;
// Fills that member from `library` (a TClientLibrary&).
#define QLN_CLIENT_BIND(name) name = library.Function<decltype(&::name)>(#name);
