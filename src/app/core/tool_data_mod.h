// The tool data module: the two InterBase/Firebird databases the data tools
// work on, MDB (master) and TDB (target), each a connection of its own on the
// FIB bridge, apart from the one connection the comparisons share. Opening one
// for an alias settles its character set and SQL dialect against the
// database's own (the bridge's connect does that).
#pragma once

#include <string>

#include "access/connection/connection.h"

namespace qln {

class TDBInfoData;
class TQLNFIBDatabase;

class TDataMod {
 public:
  TDataMod();
  ~TDataMod();
  TDataMod(const TDataMod&) = delete;
  TDataMod& operator=(const TDataMod&) = delete;

  TQLNConnection TDB;  // target
  TQLNConnection MDB;  // master

  // Opens MDB (TDB) for the alias; null: false. A failure is shown in a
  // message box and answers false; success logs "Master database: " ("Target
  // database: ") + the database + " connected... Ok.".
  bool MDbConnect(const TDBInfoData* alias);
  bool TDbConnect(const TDBInfoData* alias);

  // The bridge's database object of a connected side, with what only a
  // Firebird session has (commit retaining, a prepared statement); raises
  // EDatabaseError when the side is not connected.
  static TQLNFIBDatabase& Fib(TQLNConnection& side);

 private:
  bool Connect(TQLNConnection& side, const TDBInfoData* alias, std::string_view title);
};

}  // namespace qln
