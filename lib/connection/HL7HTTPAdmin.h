// The administration requests of a messaging server ("/hl7/admin?METHOD=..."), sent over an
// IHttpComs transport the caller made: aliveness of the server and its database, its TLS host
// name, its keys and key names, its server-directory message, uploading and registering the
// client's keys, and any other request a caller composes. Also the aliveness test of an MLLP
// server and the encoder of query values that those servers read.
#pragma once

#include <cstdint>
#include <string>

#include "config/ServerTransportTLS.h"
#include "connection/HL7HTTPClient.h"

namespace halyard {

inline constexpr const char* kAdminPath = "/hl7/admin?";
inline constexpr const char* kAdminErrorMediaType = "application/error";
inline constexpr const char* kErrorContactingServer = "Error contacting Server\r\n";
inline constexpr const char* kErrorContactingPKIServer = "Error contacting PKI Server\r\n";
// An exchange that never got a response (refused, dropped, timed out).
inline constexpr const char* kAdminNoResponse = "No response from the server";

// Each UTF-16 code unit of `value`: "A"-"Z", "a"-"z", "0"-"9", "-", "." and "_" as they are,
// every other one as "%" and its value in upper-case hexadecimal, at least two digits (so "%7E"
// for "~" and "%20AC" for the euro sign). The servers read exactly this form.
std::string URLEncode(const std::string& value);

// The value of the "charset" parameter of a Content-Type (blanks trimmed); empty when none.
std::string ContentTypeCharset(const std::string& contentType);

// Every request is a POST to prefix + IP + ":" + Port + Path + "/hl7/admin?" + query. A reply
// whose media type is "application/error" carries an exception memento and raises the exception
// it describes. Unless a method says otherwise, a failure (other than EAbort, which ends the
// method quietly) is raised as EHL7ServerNotAccessible "Error contacting Server\r\n" followed by
// the failure's message. Empty IP or port 0 fails the assertion "Assertion failure".
class THL7HTTPAdminClient {
 public:
  static std::string GenericAdminMethod(const std::string& IP, int Port, const std::string& Path,
                                        const std::string& URLString, const std::string& PostData,
                                        const TRef<IHttpComs>& HTTP);
  // True when the server answers "OK"; unicodeAware := the reply's charset is "utf-8" (any
  // case). Never raises for a server or network failure: it is logged and the result is false.
  // The outcome is logged at level 3 as "<name>-<ip>-<port><path> (Is alive?)".
  static bool HTTPServerAlive(const std::string& ServerName, const std::string& IP, int Port,
                              const std::string& Path, const TRef<IHttpComs>& HTTP,
                              bool& UnicodeAware);
  // The server's TLS host name for that port instance; a failure is logged and raised as it is.
  static std::string TLS_Hostname(const std::string& IP, int Port, const std::string& Path,
                                  const TRef<IHttpComs>& HTTP, TTLSServerInstance PortInstance);
  // True when the database answers "OK"; otherwise ErrorMessage holds the reply and the result
  // is false (the failure is logged).
  static bool HTTPServerDBAlive(const std::string& ServerName, const std::string& IP, int Port,
                                const std::string& Path, std::string& ErrorMessage,
                                const TRef<IHttpComs>& HTTP);
  static void RetrieveHTTPServerGNUPGKey(const std::string& IP, int Port, const std::string& Path,
                                         std::string& ServerPGPKey, const TRef<IHttpComs>& HTTP);
  static void RetrieveHTTPServerGNUPGKeyname(const std::string& IP, int Port,
                                             const std::string& Path, std::string& KeyName,
                                             const TRef<IHttpComs>& HTTP);
  static void RetrieveHTTPServerKey(const std::string& IP, int Port, const std::string& Path,
                                    std::string& ServerPGPKey, const TRef<IHttpComs>& HTTP);
  static void RetrieveHTTPServerKeyname(const std::string& IP, int Port, const std::string& Path,
                                        std::string& KeyName, const TRef<IHttpComs>& HTTP);
  // Failures say "Error contacting PKI Server\r\n".
  static void RetrieveHTTPServerPKIKeyname(const std::string& IP, int Port,
                                           const std::string& Path, std::string& KeyName,
                                           const TRef<IHttpComs>& HTTP);
  static std::string RetrieveHTTPServerZDLMessage(const std::string& IP, int Port,
                                                  const std::string& Path,
                                                  const TRef<IHttpComs>& HTTP, bool& UnicodeAware,
                                                  std::int32_t Timeout);
  static std::string UploadClientKey(const std::string& IP, int Port, const std::string& Path,
                                     const std::string& URLString, const std::string& PGPKey,
                                     const TRef<IHttpComs>& HTTP);
  static std::string RegisterPKIKey(const std::string& AHostName, int APort,
                                    const std::string& APath, const std::string& APKIKeyName,
                                    const std::string& AContactName,
                                    const std::string& AContactNumber,
                                    const TRef<IHttpComs>& AHTTP);
};

bool AdminServerAlive(const std::string& ServerName, const std::string& IP, int Port,
                      const std::string& Path, const TRef<IHttpComs>& HTTP, bool& UnicodeAware);
std::string AdminUploadClientKey(const std::string& IP, int Port, const std::string& Path,
                                 const std::string& URLString, const std::string& PGPKey,
                                 const TRef<IHttpComs>& HTTP);
std::string AdminGenericMethod(const std::string& IP, int Port, const std::string& Path,
                               const std::string& URLString, const std::string& PostData,
                               const TRef<IHttpComs>& HTTP);

// An MLLP server at Address:Port accepts a connection (waiting at most about 2 seconds after the
// connect). Never raises for a server or network failure.
bool LLPServerAlive(const std::string& Address, int Port);

}  // namespace halyard
