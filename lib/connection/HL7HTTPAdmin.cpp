#include "connection/HL7HTTPAdmin.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "config/ConfigObjects.h"
#include "config/ServerParameters.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "util/ebCommon.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltIdHL7.h"

namespace halyard {

namespace {

constexpr const char* kNoBody = "ALL";
constexpr const char* kDummyBody = "DUMMY";
constexpr const char* kOK = "OK";
constexpr const char* kUtf8 = "utf-8";
constexpr int kAliveWaitRounds = 100;
constexpr auto kAliveWaitStep = std::chrono::milliseconds(20);

struct TAdminReply {
  std::string Body;
  std::string ContentType;
  bool IsError = false;
};

int RoutingPingTimeout() {
  return FrameworkConfig()->ServerParameters()->GetRoutingPingTimeout();
}

// One request: Initialise, the request properties when asked, Post, the reply read, and always
// Finalise.
TAdminReply AdminExchange(const std::string& ip, int port, const std::string& path,
                          const std::string& query, const std::string& body, std::int32_t timeout,
                          bool acceptUtf8, const TRef<IHttpComs>& http) {
  TStringStream request(EncodeText(body, teANSI));
  TStringStream response;
  http->Initialise();
  try {
    if (acceptUtf8) {
      TRef<IConnectionProperties> properties = MakeRef<TConnectionProperties>();
      properties->SetAcceptCharset(kUtf8);
      http->SetConnectionProperties(properties);
    }
    const std::string url =
        http->GetURLPrefix() + ip + ":" + IntToStr(port) + path + kAdminPath + query;
    http->Post(url, request, response, timeout);
    TAdminReply reply;
    reply.Body = DecodeBufferText(response.DataString(), teANSI);
    TRef<IConnectionProperties> props = http->ResponseProperties();
    // The HTTP client reports an exchange that never got a response (refused, dropped, timed
    // out) as a status instead of raising; here it is the failure it is.
    if (props->ErrorCode() == kHTTPFailedExchange) throw EwltException(kAdminNoResponse);
    reply.ContentType = props->ContentType();
    reply.IsError = props->ContentTypeMediaType() == kAdminErrorMediaType;
    http->Finalise();
    return reply;
  } catch (...) {
    http->Finalise();
    throw;
  }
}

void RaiseIfError(const TAdminReply& reply) {
  if (reply.IsError) ExceptionFactory().RaiseFromMemento(reply.Body);
}

std::string MessageOf(const std::shared_ptr<const Exception>& e) {
  return e ? e->Message() : std::string();
}

// Failure rule of most methods: EAbort ends quietly; anything else becomes
// EHL7ServerNotAccessible with `heading` and the failure's message.
template <class F>
void GuardedAdmin(const char* heading, F body) {
  try {
    body();
  } catch (const EAbort&) {
  } catch (const EAssertionFailed&) {
    throw;
  } catch (...) {
    PassOnOutOfMemory();
    const std::string message = heading + MessageOf(CurrentException());
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ServerNotAccessible>(),
                                      message);
  }
}

void LogCurrentException(const std::string& location) {
  std::shared_ptr<const Exception> e = CurrentException();
  TRef<IebLog> log = FrameworkLog();
  if (e && log) log->SendException(*e, location, true);
}

bool CharsetIsUtf8(const std::string& contentType) {
  return SameText(ContentTypeCharset(contentType), kUtf8);
}

void CheckTarget(const std::string& ip, int port, bool positivePort) {
  HALYARD_ASSERT(!ip.empty(), kAssertionFailure);
  HALYARD_ASSERT(positivePort ? port >= 1 : port != 0, kAssertionFailure);
}

// The reply of a key-name request: an error reply raises, else the body.
void KeyNameRequest(const char* heading, const char* method, const std::string& ip, int port,
                    const std::string& path, std::string& keyName, const TRef<IHttpComs>& http) {
  CheckTarget(ip, port, false);
  keyName.clear();
  GuardedAdmin(heading, [&] {
    TAdminReply reply = AdminExchange(ip, port, path, method, kNoBody, 0, false, http);
    RaiseIfError(reply);
    keyName = reply.Body;
  });
}

// The reply of a key request: the body is kept first, then an error reply raises.
void KeyRequest(const char* method, const std::string& ip, int port, const std::string& path,
                std::string& key, const TRef<IHttpComs>& http) {
  CheckTarget(ip, port, false);
  key.clear();
  GuardedAdmin(kErrorContactingServer, [&] {
    TAdminReply reply = AdminExchange(ip, port, path, method, kNoBody, 0, false, http);
    key = reply.Body;
    RaiseIfError(reply);
  });
}

}  // namespace

std::string URLEncode(const std::string& value) {
  std::string out;
  out.reserve(value.size() * 3);
  for (char16_t unit : Utf8ToUtf16(value)) {
    const bool plain = (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
                       (unit >= u'0' && unit <= u'9') || unit == u'-' || unit == u'.' ||
                       unit == u'_';
    if (plain) {
      out += static_cast<char>(unit);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned>(unit));
      out += hex;
    }
  }
  return out;
}

std::string ContentTypeCharset(const std::string& contentType) {
  std::size_t start = contentType.find(';');
  while (start != std::string::npos) {
    const std::size_t end = contentType.find(';', start + 1);
    const std::string part = contentType.substr(
        start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    const std::size_t eq = part.find('=');
    if (eq != std::string::npos && SameText(Trim(part.substr(0, eq)), "charset")) {
      return Trim(part.substr(eq + 1));
    }
    start = end;
  }
  return {};
}

std::string THL7HTTPAdminClient::GenericAdminMethod(const std::string& IP, int Port,
                                                    const std::string& Path,
                                                    const std::string& URLString,
                                                    const std::string& PostData,
                                                    const TRef<IHttpComs>& HTTP) {
  CheckTarget(IP, Port, true);
  std::string result;
  GuardedAdmin(kErrorContactingServer, [&] {
    TAdminReply reply = AdminExchange(IP, Port, Path, URLString,
                                      PostData.empty() ? kDummyBody : PostData, 0, false, HTTP);
    result = reply.Body;
    RaiseIfError(reply);
  });
  return result;
}

bool THL7HTTPAdminClient::HTTPServerAlive(const std::string& ServerName, const std::string& IP,
                                          int Port, const std::string& Path,
                                          const TRef<IHttpComs>& HTTP, bool& UnicodeAware) {
  CheckTarget(IP, Port, false);
  bool alive = false;
  try {
    TAdminReply reply = AdminExchange(IP, Port, Path, "METHOD=ALIVE", kNoBody,
                                      RoutingPingTimeout(), true, HTTP);
    alive = reply.Body == kOK;
    UnicodeAware = CharsetIsUtf8(reply.ContentType);
  } catch (...) {
    PassOnOutOfMemory();
    LogCurrentException("THL7HTTPAdminClient.HTTPServerAlive");
    alive = false;
  }
  if (TRef<IebLog> log = FrameworkLog()) {
    log->SendString(llInfo, Format("%s-%s-%d%s (Is alive?)", {ServerName, IP, Port, Path}),
                    alive ? "True" : "False");
  }
  return alive;
}

std::string THL7HTTPAdminClient::TLS_Hostname(const std::string& IP, int Port,
                                              const std::string& Path,
                                              const TRef<IHttpComs>& HTTP,
                                              TTLSServerInstance PortInstance) {
  CheckTarget(IP, Port, false);
  const std::string instance = TLSServerInstanceName(PortInstance);
  std::string result;
  try {
    TAdminReply reply =
        AdminExchange(IP, Port, Path, "METHOD=TLS_HOSTNAME&PORT_INSTANCE=" + instance, kNoBody,
                      RoutingPingTimeout(), false, HTTP);
    RaiseIfError(reply);
    result = reply.Body;
  } catch (...) {
    LogCurrentException("THL7HTTPAdminClient.TLS_Hostname");
    throw;
  }
  if (TRef<IebLog> log = FrameworkLog()) {
    log->SendString(llInfo,
                    Format("%s-%d%s METHOD=TLS_HOSTNAME&PORT_INSTANCE=%s",
                           {IP, Port, Path, instance}),
                    result);
  }
  return result;
}

bool THL7HTTPAdminClient::HTTPServerDBAlive(const std::string& ServerName, const std::string& IP,
                                            int Port, const std::string& Path,
                                            std::string& ErrorMessage,
                                            const TRef<IHttpComs>& HTTP) {
  (void)ServerName;
  CheckTarget(IP, Port, false);
  try {
    TAdminReply reply = AdminExchange(IP, Port, Path, "METHOD=DBALIVE", kNoBody, 0, false, HTTP);
    if (reply.Body == kOK) return true;
    ErrorMessage = reply.Body;
    ExceptionFactory().RaiseFromMemento(reply.Body);
  } catch (...) {
    PassOnOutOfMemory();
    LogCurrentException("THL7HTTPAdminClient.HTTPServerDBAlive");
  }
  return false;
}

void THL7HTTPAdminClient::RetrieveHTTPServerGNUPGKey(const std::string& IP, int Port,
                                                     const std::string& Path,
                                                     std::string& ServerPGPKey,
                                                     const TRef<IHttpComs>& HTTP) {
  KeyRequest("METHOD=SERVER_GNUPG_KEY", IP, Port, Path, ServerPGPKey, HTTP);
}

void THL7HTTPAdminClient::RetrieveHTTPServerGNUPGKeyname(const std::string& IP, int Port,
                                                         const std::string& Path,
                                                         std::string& KeyName,
                                                         const TRef<IHttpComs>& HTTP) {
  KeyNameRequest(kErrorContactingServer, "METHOD=SERVER_GNUPG_KEY_NAME", IP, Port, Path, KeyName,
                 HTTP);
}

void THL7HTTPAdminClient::RetrieveHTTPServerKey(const std::string& IP, int Port,
                                                const std::string& Path,
                                                std::string& ServerPGPKey,
                                                const TRef<IHttpComs>& HTTP) {
  KeyRequest("METHOD=SERVER_PGP_KEY", IP, Port, Path, ServerPGPKey, HTTP);
}

void THL7HTTPAdminClient::RetrieveHTTPServerKeyname(const std::string& IP, int Port,
                                                    const std::string& Path,
                                                    std::string& KeyName,
                                                    const TRef<IHttpComs>& HTTP) {
  KeyNameRequest(kErrorContactingServer, "METHOD=SERVER_KEY_NAME", IP, Port, Path, KeyName, HTTP);
}

void THL7HTTPAdminClient::RetrieveHTTPServerPKIKeyname(const std::string& IP, int Port,
                                                       const std::string& Path,
                                                       std::string& KeyName,
                                                       const TRef<IHttpComs>& HTTP) {
  KeyNameRequest(kErrorContactingPKIServer, "METHOD=SERVER_PKI_KEY_NAME", IP, Port, Path, KeyName,
                 HTTP);
}

std::string THL7HTTPAdminClient::RetrieveHTTPServerZDLMessage(const std::string& IP, int Port,
                                                              const std::string& Path,
                                                              const TRef<IHttpComs>& HTTP,
                                                              bool& UnicodeAware,
                                                              std::int32_t Timeout) {
  CheckTarget(IP, Port, false);
  std::string result;
  GuardedAdmin(kErrorContactingServer, [&] {
    TAdminReply reply =
        AdminExchange(IP, Port, Path, "METHOD=SERVER_ZDL_MESSAGE", kNoBody, Timeout, true, HTTP);
    UnicodeAware = CharsetIsUtf8(reply.ContentType);
    result = reply.Body;
    RaiseIfError(reply);
  });
  return result;
}

std::string THL7HTTPAdminClient::UploadClientKey(const std::string& IP, int Port,
                                                 const std::string& Path,
                                                 const std::string& URLString,
                                                 const std::string& PGPKey,
                                                 const TRef<IHttpComs>& HTTP) {
  CheckTarget(IP, Port, true);
  std::string result;
  GuardedAdmin(kErrorContactingServer, [&] {
    TAdminReply reply = AdminExchange(IP, Port, Path, URLString, PGPKey, 0, false, HTTP);
    result = reply.Body;
    RaiseIfError(reply);
  });
  return result;
}

std::string THL7HTTPAdminClient::RegisterPKIKey(const std::string& AHostName, int APort,
                                                const std::string& APath,
                                                const std::string& APKIKeyName,
                                                const std::string& AContactName,
                                                const std::string& AContactNumber,
                                                const TRef<IHttpComs>& AHTTP) {
  CheckTarget(AHostName, APort, true);
  const std::string query = "METHOD=REGISTER_PKI_KEY&KeyName=" + URLEncode(APKIKeyName) +
                            "&PhoneNumber=" + URLEncode(AContactNumber) +
                            "&Clientname=" + URLEncode(AContactName);
  std::string result;
  GuardedAdmin(kErrorContactingServer, [&] {
    TAdminReply reply = AdminExchange(AHostName, APort, APath, query, {}, 0, false, AHTTP);
    result = reply.Body;
    RaiseIfError(reply);
  });
  return result;
}

bool AdminServerAlive(const std::string& ServerName, const std::string& IP, int Port,
                      const std::string& Path, const TRef<IHttpComs>& HTTP, bool& UnicodeAware) {
  return THL7HTTPAdminClient::HTTPServerAlive(ServerName, IP, Port, Path, HTTP, UnicodeAware);
}

std::string AdminUploadClientKey(const std::string& IP, int Port, const std::string& Path,
                                 const std::string& URLString, const std::string& PGPKey,
                                 const TRef<IHttpComs>& HTTP) {
  return THL7HTTPAdminClient::UploadClientKey(IP, Port, Path, URLString, PGPKey, HTTP);
}

std::string AdminGenericMethod(const std::string& IP, int Port, const std::string& Path,
                               const std::string& URLString, const std::string& PostData,
                               const TRef<IHttpComs>& HTTP) {
  return THL7HTTPAdminClient::GenericAdminMethod(IP, Port, Path, URLString, PostData, HTTP);
}

bool LLPServerAlive(const std::string& Address, int Port) {
  HALYARD_ASSERT(!Address.empty(), kAssertionFailure);
  HALYARD_ASSERT(Port != 0, kAssertionFailure);
  std::unique_ptr<TidHL7> client;
  try {
    client = std::make_unique<TidHL7>();
  } catch (...) {
    PassOnOutOfMemory();
    LogCurrentException("LLPServerAlive");
    return false;
  }
  try {
    client->SetIsListener(false);
    client->SetCommunicationMode(THL7CommunicationMode::cmSynchronous);
    client->SetPort(Port);
    client->SetAddress(Address);
    client->Start();
    for (int i = 0; i < kAliveWaitRounds; ++i) {
      const THL7ClientStatus status = client->Status();
      if (status != THL7ClientStatus::isConnecting && status != THL7ClientStatus::isWaitReconnect) {
        break;
      }
      std::this_thread::sleep_for(kAliveWaitStep);
    }
    const bool alive = client->Status() == THL7ClientStatus::isConnected;
    client->Stop();
    return alive;
  } catch (...) {
    PassOnOutOfMemory();
    return false;
  }
}

}  // namespace halyard
