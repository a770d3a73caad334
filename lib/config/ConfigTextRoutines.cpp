// The configuration's text routines.
#include "config/ConfigTextRoutines.h"

#include "config/SpecificServerConfig.h"
#include "core/CharClass.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "ebobj/ebFrameUtil.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "util/ebRegEx.h"

namespace halyard {

TTLSCipherSuiteSecurityLevel StrToTLSCipherSuiteSecurityLevel(const std::string& text) {
  static const char* const kNames[] = {"INSECURE", "LOW", "ACCEPTABLE", "NORMAL", "HIGH",
                                       "HIGHEST"};
  for (std::int32_t ordinal = 0; ordinal < kTTLSCipherSuiteSecurityLevelCount; ++ordinal)
    if (SameText(text, kNames[ordinal])) return static_cast<TTLSCipherSuiteSecurityLevel>(ordinal);
  return TTLSCipherSuiteSecurityLevel::tlsCSSL_Normal;
}

bool IsSupportedTLSProtocolName(const std::string& name) {
  return name == "TLS1_2" || name == "TLS1_3";
}

std::string CommonNameFromSubject(const std::string& subject) {
  static const TRegEx pattern("CN=([^,]*)");
  std::vector<std::string> groups;
  if (pattern.Match(subject, groups)) return groups.empty() ? std::string() : groups[0];
  return subject;
}

bool IsValidEmailAddress(const std::string& s) {
  // The check's pattern, anchored at both ends of the whole text.
  static const TRegEx pattern(
      R"(\A(?:[_a-zA-Z0-9\d\-\.]+@([_a-zA-Z\d\-]+(\.[_a-zA-Z\d\-]+)+))\z)");
  return !s.empty() && pattern.IsMatch(s);
}

std::string DefaultEmailAddressFor(const std::string& facilityNamespaceID,
                                   const std::string& applicationNamespaceID) {
  auto keep = [](const std::string& text) {
    std::string out;
    for (char c : text)
      if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_') out += c;
    return out;
  };
  const std::string address = keep(facilityNamespaceID) + "@" + keep(applicationNamespaceID) +
                              "." + kDefaultEmailDomain;
  if (IsValidEmailAddress(address)) return address;
  return std::string(kDefaultEmailFallbackLocalPart) + "@" + kDefaultEmailDomain;
}

std::string DefaultEmailAddress() {
  TRef<IHL7RegistrarServices> registrar = HL7RegistrarServices();
  TRef<IHL7HD> facility = registrar->MyAssigningFacility();
  TRef<IHL7HD> application = registrar->MySendingApplication();
  return DefaultEmailAddressFor(facility ? facility->GetNameSpaceID() : "",
                                application ? application->GetNameSpaceID() : "");
}

TRef<IHL7HD> HDFromRecord(const THDRecord& record) {
  return MakeRef<TDefaultHD>(record.NameSpaceID, record.UniversalID, record.UniversalIDType);
}

void SplitDatabaseConnection(const std::string& text, std::string& server, std::string& port,
                             std::string& path) {
  server.clear();
  path.clear();
  port = "3050";
  auto splitAt = [](std::string& head, char separator, std::string& tail) {
    const std::size_t at = head.find(separator);
    if (at == std::string::npos) return;
    tail = head.substr(at + 1);
    head.resize(at);
  };
  if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
    const std::size_t end = text.find('\\', 2);
    if (end == std::string::npos) {
      path = text;
      return;
    }
    server = text.substr(2, end - 2);
    path = text.substr(end + 1);
    splitAt(server, '@', port);
    return;
  }
  const std::size_t scheme = text.find("://");
  if (scheme != std::string::npos) {
    const std::size_t start = scheme + 3;
    const std::size_t end = text.find('/', start);
    if (end == std::string::npos) {
      path = text;
      return;
    }
    server = text.substr(start, end - start);
    path = text.substr(end + 1);
    splitAt(server, ':', port);
    return;
  }
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon <= 1) {  // no colon, or a drive letter's
    port = "0";
    path = text;
    return;
  }
  server = text.substr(0, colon);
  path = text.substr(colon + 1);
  splitAt(server, '/', port);
}

std::string DatabaseConnectionServer(const std::string& text) {
  std::string server, port, path;
  SplitDatabaseConnection(text, server, port, path);
  return server;
}

std::string DatabaseConnectionDirectory(const std::string& text) {
  std::string server, port, path;
  SplitDatabaseConnection(text, server, port, path);
  if (Trim(path).empty()) return "";
  const std::size_t last = path.find_last_of("\\:");
  std::string folder = last == std::string::npos ? std::string() : path.substr(0, last + 1);
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

std::string DatabaseConnectionFileName(const std::string& text) {
  std::string server, port, path;
  SplitDatabaseConnection(text, server, port, path);
  const std::size_t last = path.find_last_of("\\:");
  return last == std::string::npos ? path : path.substr(last + 1);
}

bool IsDefaultPrinterName(const std::string& name) {
  static const char* const kNames[] = {"Default Printer", "Windows Default Printer",
                                       "Default Session Printer", "Default Windows Printer"};
  for (const char* placeholder : kNames)
    if (name == placeholder) return true;
  return false;
}

std::string FormatDisplayDate(TDateTime value) {
  return FormatDateTime(HTMLDateFormat(), value);
}

std::string FormatDisplayTime(TDateTime value) {
  return FormatDateTime(HTMLTimeFormat(), value);
}

}  // namespace halyard
