// Stand-alone routines of the configuration: TLS level and protocol names, certificate common
// names, e-mail addresses, HDs from records, database connection texts, placeholder printer names
// and display formats of dates and times.
#pragma once

#include <string>

#include "collections/HDValue.h"
#include "config/ConfigEnumsGen.h"
#include "core/DateUtils.h"

namespace halyard {

struct THDRecord;

// "INSECURE", "LOW", "ACCEPTABLE", "NORMAL", "HIGH", "HIGHEST" (case ignored); else
// tlsCSSL_Normal.
TTLSCipherSuiteSecurityLevel StrToTLSCipherSuiteSecurityLevel(const std::string& text);
// True exactly for "TLS1_2" and "TLS1_3" (case counts).
bool IsSupportedTLSProtocolName(const std::string& name);
// The first group of "CN=([^,]*)" in `subject`; `subject` unchanged without a match.
std::string CommonNameFromSubject(const std::string& subject);
// True when the whole of `s` is an address: letters, digits, "_", "-" and "." before "@", then
// two or more dot-separated labels of letters, digits, "_" and "-".
bool IsValidEmailAddress(const std::string& s);

// The program's mail domain for its own sender addresses, and the local part of the fallback.
inline constexpr const char* kDefaultEmailDomain = "halyard.quandrel.invalid";
inline constexpr const char* kDefaultEmailFallbackLocalPart = "unknown";
// "<facility>@<application>." and the mail domain, each namespace ID reduced to letters, digits,
// "-", "." and "_"; "unknown@" and the domain when that is no valid address.
std::string DefaultEmailAddressFor(const std::string& facilityNamespaceID,
                                   const std::string& applicationNamespaceID);

// DefaultEmailAddressFor the namespace IDs of the process framework registrar's own assigning
// facility and sending application.
std::string DefaultEmailAddress();

// A new HD of the record's three strings.
TRef<IHL7HD> HDFromRecord(const THDRecord& record);

// Splits a database connection text into server, port ("3050" unless given; "0" for a local
// path) and path: "\\server[@port]\path", "proto://server[:port]/path", "server[/port]:path" or
// a local path.
void SplitDatabaseConnection(const std::string& text, std::string& server, std::string& port,
                             std::string& path);
std::string DatabaseConnectionServer(const std::string& text);
// The folder part of the path (up to the last "\" or ":") with a "\" appended unless it ends with
// one; "" for a blank path.
std::string DatabaseConnectionDirectory(const std::string& text);
// The path after its last "\" or ":".
std::string DatabaseConnectionFileName(const std::string& text);

// True for "Default Printer", "Windows Default Printer", "Default Session Printer" and "Default
// Windows Printer" exactly.
bool IsDefaultPrinterName(const std::string& name);
// The value with the display date (time) format of the HTML display settings.
std::string FormatDisplayDate(TDateTime value);
std::string FormatDisplayTime(TDateTime value);

}  // namespace halyard
