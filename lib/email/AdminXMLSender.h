// The administrative XML reports on their way out and in: the upload of a report as JSON to the
// provider's administration web service (directly over HTTPS, else through a proxied routing
// connection), and the checks and unpacking of the ADM^A01 message that carries a report.
#pragma once

#include <functional>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

inline constexpr const char* kAdminUploadPath = "/rest/admin/uploadJSONXML";
inline constexpr const char* kAccessDenied = "Access denied";

class IAdminXML : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{6E0E5B43-2C7B-4F0B-9A53-0E4B7C2D9A11}";
  // The report of an ADM^A01 message after every check, its digest included. False with
  // `errorMessage` "ERROR:" and the reason when a check fails.
  virtual bool ExtractXMLAdminMessage(const std::string& message, std::string& xml,
                                      std::string& errorMessage) = 0;
  // The structural checks and the digest's length only (15 to 50 characters).
  virtual bool CheckXMLAdminMessage(const std::string& message, std::string& errorMessage) = 0;
  // Uploads the report; true when suppressed by the "AdminNotification" setting or when a route
  // took it. An override address skips the direct post (both routes use the fixed address).
  virtual bool SendXMLAdminMessage(const std::string& xml, const std::string& overrideURL) = 0;
};

TRef<IAdminXML> CreateAdminXMLSender();

// The digest an ADM^A01 message carries for `xml`: lower-case hexadecimal MD5 of the configured
// prefix, the XML's UTF-8 bytes and the configured suffix.
std::string AdminXMLDigest(const std::string& xml);

// The address every upload goes to: "https://", the configured administration host and the path.
std::string AdminUploadURL();

// A proxied HTTP connection to the upload address, offered by the routing subsystem: posts
// `json` (UTF-8) and answers whether a connection was there to take it. Until the routing
// subsystem installs one, there is none.
using TAdminProxyPoster = std::function<bool(const std::string& url, const std::string& json)>;
void SetAdminProxyPoster(TAdminProxyPoster poster);

}  // namespace halyard
