// Connection strings of the ADO bridge: the provider string as users know it
// (stored and shown), and its translation into an ODBC string for unixODBC.
#pragma once

#include <string>
#include <string_view>

#include "core/vocabulary/types.h"

namespace qln {

// The provider string of a dialect's settings. A value holding ";" or a double
// quote, or one with blanks at its ends, is written in double quotes (inner ones
// doubled), so that it stays one value when the string is read back.
std::string BuildADOConnectionString(TDatabaseType aDatabaseType, const std::string& aHostName,
                                     const std::string& aDatabaseName, const std::string& aUserName,
                                     const std::string& aPassword, bool aUseWindowsAuthentication,
                                     bool aMaskPassword, int aPort, TQLNProtocol aProtocol);

// One ODBC attribute "Key=value;". A value holding ";", "{" or "}" (or blanks at
// its ends) goes in braces with "}" doubled, so it neither breaks the string nor
// adds attributes.
std::string ODBCAttribute(std::string_view aKey, std::string_view aValue);

// True when the text is already an ODBC connection string (it names a driver,
// a DSN or a file DSN).
bool IsODBCConnectionString(std::string_view aConnectionString);

// The ODBC string for an ADO provider string. An ODBC string passes through
// unchanged. A provider without a driver on this platform gives "" and the
// reason in aError. aPort is added where the provider string has no port.
std::string ADOToODBCConnectionString(std::string_view aConnectionString, int aPort, std::string& aError);

// The MS Access file a connection string names: the Data Source of a Jet or
// ACE provider string, or the DBQ of an MDBTools driver string; "" for any
// other source.
std::string AccessFileName(std::string_view aConnectionString);

// The FreeTDS driver's string for a TDS server (MS SQL: TDS 7.4, Sybase: 5.0).
std::string FreeTDSConnectionString(bool aSybase, const std::string& aHost, int aPort,
                                    const std::string& aDatabase, const std::string& aUser,
                                    const std::string& aPassword);

}  // namespace qln
