// The HTTP routing connections.
#include "routing/HTTPConnections.h"

#include <utility>

#include "connection/ConnectionProperties.h"
#include "connection/HL7HTTPAdmin.h"
#include "connection/HL7HTTPClient.h"
#include "connection/HTTPServers.h"
#include "connection/LLPServers.h"
#include "connection/ReplySigner.h"
#include "core/Encoding.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogDataThreadElements.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "encrypt/EncryptionEngineIntf.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "routing/ConnectionMonitor.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"
#include "util/ebString.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltHTTP_SB_SSL_Pool.h"
#include "core/Exception.h"

namespace halyard {

namespace {

// Carries HL7 messages to a routing destination over HTTP or HTTPS, either directly or through a
// proxy server. A direct send converts the message to an encoding the receiver reads, enciphers it
// for the destination's key, posts it, and then either raises the error the server sent back or
// deciphers the reply and checks its signer. The HTTPS class reuses that path and changes the
// transport, the URL scheme and which replies it accepts. The proxy class shares none of it: it
// sets the request headers while enciphering, so that step comes before the hand-over to the proxy
// call. Connection properties live as long as the connection object and are filled again for each
// message.
constexpr const char* kAboutToEncrypt = "About to encrypt for \"%s\"";
constexpr const char* kEncodingForced = "Receiver encoding forced. Converting message to codepage";
constexpr const char* kNotUnicodeAware =
    "Receiver is not UNICODE aware - Converting message to \"ANSI\" codepage";
constexpr const char* kRawResponse = "Raw routing response ContentEncoding: \"%s\"";
constexpr const char* kErrorRawResponse = "Error Message Raw routing response ContentEncoding: \"%s\"";
constexpr const char* kRoutingResponseError = "Routing Response error from \"%s\" :%s";
constexpr const char* kErrorWith = "Error with \"%s\" -> %s";
constexpr const char* kSecurityErrorResponse = "Routing error response for \"%s\": %s from %s";
constexpr const char* kRoutingSuccess = "Routing: Success - ContentType Response From Connection %s";
constexpr const char* kAdminConnectionTo = "Admin Connection to: %s";
constexpr const char* kErrorResponseFromServer = "Error Response from Server: %s";
// Two blanks before "Response", as the servers' logs have always shown it.
constexpr const char* kAdminResponse = "Non Error Server Admin  Response to Connection";
constexpr const char* kRESTConnectionTo = "REST Connection to: %s";
constexpr const char* kCorrelationIdHeader = "Correlation-ID";
// Compared with the reply's Content-Encoding, not with its Content-Type.
constexpr const char* kPlainHL7Encoding = "application/hl7";

// May give null, so each caller here tests the result before using it.
TRef<IFramework> RunningFramework() {
  return Framework();
}

// Without a framework or a log the entry is dropped and the caller carries on. A non-empty value
// travels as separate data beside the message; an empty one, such as an empty reply body, leaves
// just the formatted message.
void Log(int level, const std::string& fmt, const TArgs& args, const std::string& value = {}) {
  TRef<IFramework> framework = RunningFramework();
  TRef<IebLog> log = framework ? framework->Log() : nullptr;
  if (!log) return;
  if (value.empty())
    log->SendMsg(level, 0, Format(fmt, args));
  else
    log->SendString(level, fmt, args, value);
}

void Security(const std::string& fmt, const TArgs& args) {
  if (TRef<IFramework> framework = RunningFramework()) framework->SendSecurityMessage(fmt, args);
}

// Needs both a framework and a status manager; if either is absent the text is dropped.
void Status(const std::string& fmt, const TArgs& args) {
  TRef<IFramework> framework = RunningFramework();
  if (!framework) return;
  if (TRef<IStatusManager> status = framework->StatusManager()) status->SetStatusText(fmt, args, 0);
}

// No encoding from ResponseEncoding means the bytes are UTF-8 already and pass through unchanged.
// An unknown charset raises from here, before the caller has looked at the body.
std::string Decode(const std::string& bytes, const std::string& contentType) {
  const std::optional<TTextEncoding> encoding = ResponseEncoding(contentType);
  return encoding ? DecodeText(bytes, *encoding) : bytes;
}

// Runs `work` with `http` initialised, finalised after whatever happens.
template <class F>
auto WithTransport(const TRef<IHttpComs>& http, F work) {
  // Stands outside the try block, so a transport that fails to initialise is not finalised here.
  http->Initialise();
  try {
    // The result is held in a variable so that the transport can be finalised before returning.
    // The work must therefore return a value and must not hand out anything that depends on the
    // open transport.
    auto result = work();
    http->Finalise();
    return result;
  } catch (...) {
    // A second failure while finalising is swallowed, because the caller needs the exception that
    // stopped the work, which is rethrown below.
    try {
      http->Finalise();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace

int RoutingPostTimeout(std::size_t bodyLength, int configured) {
  // Whole-number division drops the fraction: 10485760 bytes give 10485760 / 49152 = 213. A body
  // of exactly 5242880 bytes still takes the configured value, and the first size above it gives
  // 106. Above the limit the configured value plays no part.
  if (bodyLength > kLargeBodyBytes) return static_cast<int>(bodyLength / kLargeBodyBytesPerSecond);
  return configured;
}

std::optional<TTextEncoding> ResponseEncoding(const std::string& contentType) {
  std::string charset;
  std::size_t start = 0;
  // Cuts the header at semicolons and blanks. For text/plain; charset="utf-8" the items are
  // text/plain, an empty one between the semicolon and the blank, and charset="utf-8". The last
  // pass sets start to one past the size, which ends the loop; an empty header makes a single pass
  // with an empty item.
  while (start <= contentType.size()) {
    std::size_t stop = contentType.find_first_of("; ", start);
    if (stop == std::string::npos) stop = contentType.size();
    const std::string item = contentType.substr(start, stop - start);
    const std::size_t equals = item.find('=');
    // The name is matched without regard to case and the value is put in upper case for the
    // comparisons below. If charset occurs twice, the later one wins.
    if (equals != std::string::npos && SameText(Trim(item.substr(0, equals)), "charset"))
      charset = UpperCase(Trim(item.substr(equals + 1)));
    start = stop + 1;
  }
  // The size test keeps a lone quote from being taken as both the opening and the closing one.
  // "UTF-8" in quotes becomes UTF-8 here and so matches below.
  if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"')
    charset = charset.substr(1, charset.size() - 2);
  if (charset == "WINDOWS-1252") return teWindows1252;
  if (charset == "ASCII") return teASCII;
  if (charset == "ISO-8859-1") return teLatin1;
  // A missing charset is read as UTF-8, so a reply without a Content-Type raises nothing.
  if (charset.empty() || charset == "UTF8" || charset == "UTF-8") return std::nullopt;
  throw EQDException(kUnknownResponseCharset, {charset});
}

bool IsExceptionMemento(const std::string& text) {
  // Cheap test first: 8 is the length of MESSAGE=, and a shorter or empty text simply fails to
  // match. An HL7 message starts with MSH and so leaves here without being split into lines.
  if (text.compare(0, 8, "MESSAGE=") != 0) return false;
  TStringList lines;
  lines.SetText(text);
  // Both values must be filled in. The lines MESSAGE=Busy and CLASSNAME=EFoo count as an error,
  // while MESSAGE=Busy alone is an ordinary reply.
  return !lines.Values("CLASSNAME").empty() && !lines.Values("MESSAGE").empty();
}

// ---------------------------------------------------------------------------------------------
// THTTPConnection

THTTPConnection::THTTPConnection(const TTCPConnectionArgs& args)
    : TTCPConnection(args), FConnectionProperties(MakeRef<TConnectionProperties>()) {}

THTTPConnection::~THTTPConnection() = default;

// Creates the transport on first use and keeps it in FHttp. Virtual, so that the shared send and
// alive code gets the HTTPS transport in the subclass.
TRef<IHttpComs> THTTPConnection::GetHttp() {
  if (!FHttp) FHttp = CreateHttpComs(false);
  return FHttp;
}

std::string THTTPConnection::BaseURL(bool tls) {
  // Passing true forces https; passing false asks Scheme(), which is still https in the HTTPS
  // subclass. The port is written out even when it is the scheme's usual one.
  return (tls ? std::string("https") : Scheme()) + "://" + FIPAddress + ":" +
         std::to_string(FPort) + NormalizeURLPath(FPath);
}

std::string THTTPConnection::URL() {
  return BaseURL(false) + "/hl7/";
}

std::string THTTPConnection::SendHL7Message(const std::string& message) {
  if (message.empty()) return {};
  TRef<IHttpComs> http = GetHttp();
  // The send takes the transport out of the cache, so it serves this message alone and the next
  // GetHttp() creates another. The local reference keeps it alive until the send ends.
  FHttp = nullptr;
  IEncryptionEngine& engine = *FEncryption;
  IConnectionProperties& properties = *FConnectionProperties;
  const std::string correlationId = TLoggingThreadVars::GetCorrelationId();
  // The id goes into a raw header line below, so its text is checked first, before the transport
  // is initialised or anything is sent.
  CheckRawHeaderText(kCorrelationIdHeader, correlationId);
  return WithTransport(http, [&] {
    // Makes a failed HTTP status arrive as EwltHTTPProtocolException, which the handler around the
    // post relies on.
    http->SetExceptOnError(true);
    properties.SetUsername(FServerKeyName);
    properties.SetBasicAuthentication(true);
    properties.SetAccept(engine.AcceptEncoding());
    properties.SetAcceptEncoding(engine.AcceptEncoding());
    properties.SetContentEncoding(engine.ContentEncoding());
    properties.SetAcceptCharset("UTF-8");
    properties.SetConnection("keep-alive");
    // The properties object outlives the call. Without this the Correlation-ID of an earlier
    // message would stay in the list and go out with this one.
    properties.RawHeadersList().Clear();
    if (!correlationId.empty())
      properties.RawHeadersList().Add(std::string(kCorrelationIdHeader) + ":" + correlationId);
    http->SetConnectionProperties(FConnectionProperties);
    Log(llDebug, kAboutToEncrypt, {FServerKeyName});

    // Same precedence in the log as in the fields' use: a forced encoding is reported first, and
    // the receiver's Unicode ability matters only when nothing is forced.
    if (FForcedEncoding)
      Log(llDebug, kEncodingForced, {}, EncodingName(*FForcedEncoding));
    else if (!FUnicodeAware)
      Log(llDebug, kNotUnicodeAware, {}, EncodingName(teWindows1252));
    const THL7EncodedData bytes =
        THL7Message::ConvertForReceiver(message, FForcedEncoding, FUnicodeAware);
    // Logged after conversion and before enciphering, so the log gets the bytes in the receiver's
    // encoding.
    LogPayloadSent(bytes);
    // The engine gives text; the body carries its 8-bit bytes.
    const std::string body =
        EncodeText(engine.EncryptString(bytes, FServerKeyName, kRoutingSigningKey), teANSI);
    const std::string url = URL();
    Security(kRoutingConnectionTo, {url, FServerKeyName});
    // Worked out from the enciphered body, whose length is what travels, so it has to follow the
    // encryption.
    const int timeout = RoutingPostTimeout(body.size(), FTimeOut);

    TStringStream source(body);
    TStringStream answer;
    // The monitor watches this post's socket. It is told of completion on every way out, success
    // or exception, and before the reply is handled, so that deciphering is not counted as
    // connection time.
    TRef<IConnectionMonitor> monitor = GuardThreadSocket(http, timeout, url, FSendEMail);
    try {
      http->Post(url, source, answer, timeout);
    } catch (const EwltHTTPProtocolException&) {
      monitor->SocketCompletedConnectionNormally();
      TRef<IConnectionProperties> response = http->ResponseProperties();
      // A failed status may still carry the server's own error in its body. This call raises that
      // more telling error if there is one; if it returns normally, the rethrow below still
      // reports the failed post.
      HandleRoutingResponse(answer.DataString(), url, response.get());
      throw;
    } catch (...) {
      monitor->SocketCompletedConnectionNormally();
      throw;
    }
    monitor->SocketCompletedConnectionNormally();
    TRef<IConnectionProperties> response = http->ResponseProperties();
    const std::string result = HandleRoutingResponse(answer.DataString(), url, response.get());
    LogPayloadReceived(result);
    return result;
  });
}

std::string THTTPConnection::HandleRoutingResponse(const std::string& body,
                                                   const std::string& url,
                                                   IConnectionProperties* response) {
  // Two forms of the reply are kept: this one, decoded by charset, for the error test and the
  // logs, and the untouched body, which the encryption engine needs. Without response properties
  // the body is read as UTF-8.
  std::string reply = Decode(body, response ? response->ContentType() : std::string());
  const std::string contentEncoding = response ? response->ContentEncoding() : std::string();
  const std::string mediaType = response ? response->ContentTypeMediaType() : std::string();
  Log(llDebug, kRawResponse, {contentEncoding}, reply);
  // Either sign is enough: the error media type, or a body that reads as an exception memento
  // whatever its type. The test comes before deciphering, so errors are expected as readable text.
  if (mediaType == kErrorContentType || IsExceptionMemento(reply)) {
    Security(kSecurityErrorResponse, {FServerKeyName, reply, url});
    Status(kRoutingResponseError, {FServerKeyName, reply});
    Log(llError, kErrorRawResponse, {contentEncoding}, reply);
    Status(kErrorWith, {FServerKeyName, reply});
    // Raises the error described by the reply, so the success entry and the deciphering below are
    // for ordinary replies.
    ExceptionFactory().RaiseFromMemento(reply);
  }
  Log(llInfo, kRoutingSuccess, {url, response ? response->ContentType() : std::string()});
  std::string signer;
  if (!DecryptReply(reply, signer, contentEncoding, body))
    throw EQDException(kUnableToHandleResponse, {url});
  return reply;
}

bool THTTPConnection::DecryptReply(std::string& reply, std::string& signer,
                                   const std::string& contentEncoding, const std::string& body) {
  // An empty Content-Encoding is treated as enciphered, so a server that omits the header still
  // has its reply deciphered. Any other unlisted value returns false with the reply unchanged,
  // which lets the HTTPS override decide.
  if (contentEncoding != "pgp-encrypted" && contentEncoding != "base64-pki-encrypted" &&
      !contentEncoding.empty())
    return false;
  // The engine reads the body's bytes as 8-bit text and gives back the plain bytes, every one as
  // it came; the message's own encoding is read from them.
  std::string key;
  const std::string plain =
      FEncryption->DecryptToRawByteString(DecodeText(body, teANSI), signer, key, true);
  // Comes before the assignment to reply, so when the signer is refused with an exception the
  // caller's text has not been replaced.
  CheckReplySigner(*FEncryption, signer, FServerKeyName, RunningFramework());
  reply = THL7Message::ConvertFromTHL7EncodedDataToString(plain, std::nullopt, false);
  return true;
}

std::string THTTPConnection::SendAdminMessage(const std::string& queryString,
                                              const std::string& inMessage) {
  if (queryString.empty())
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ParameterError>(),
                                      kBlankQueryRequest);
  TRef<IHttpComs> http = CreateHttpComs(false);
  FHttp = nullptr;
  return WithTransport(http, [&] {
    http->SetExceptOnError(true);
    // The post always has a body: an empty message is replaced by the placeholder.
    TStringStream source(inMessage.empty() ? std::string(kAdminPlaceholderBody) : inMessage);
    TStringStream answer;
    const std::string url = URL() + "admin?" + queryString;
    Security(kAdminConnectionTo, {url});
    bool failed = false;
    try {
      http->Post(url, source, answer, 0);
    } catch (const EwltHTTPProtocolException&) {
      TRef<IConnectionProperties> response = http->ResponseProperties();
      // Only a reply marked with the error content type is known to hold a memento; any other
      // protocol failure goes on to the caller as it is.
      if (!response || response->ContentTypeMediaType() != kErrorContentType) throw;
      failed = true;
    }
    TRef<IConnectionProperties> response = http->ResponseProperties();
    const std::string reply = answer.DataString();
    // The error type is tested on a successful status too, since a server may report an error that
    // way. Both cases end in the same security entry and the same raised error.
    if (failed || (response && response->ContentTypeMediaType() == kErrorContentType)) {
      Security(kErrorResponseFromServer, {reply});
      ExceptionFactory().RaiseFromMemento(reply);
    }
    Security(kAdminResponse, {});
    return reply;
  });
}

std::string THTTPConnection::RESTMethod(const std::string& restPath, std::string& contentType,
                                        bool tls) {
  // Cleared before any traffic, so a failed call leaves no content type from an earlier one.
  contentType.clear();
  TRef<IHttpComs> http = CreateHttpComs(tls);
  // Uses a transport of its own and leaves the cached FHttp alone. The body is returned as
  // received, without charset decoding; the caller gets the content type to interpret it.
  return WithTransport(http, [&] {
    http->SetExceptOnError(true);
    const std::string url = BaseURL(tls) + "/rest" + NormalizeURLPath(restPath);
    Security(kRESTConnectionTo, {url});
    const std::string body = http->Get(url);
    if (TRef<IConnectionProperties> response = http->ResponseProperties())
      contentType = response->ContentType();
    return body;
  });
}

bool THTTPConnection::ServerAlive() {
  // The probe writes its finding into this copy. The field changes only when the server answered
  // and detection is switched on, so a dead server or a fixed setting keeps the present value.
  bool unicodeAware = FUnicodeAware;
  const bool alive = THL7HTTPAdminClient::HTTPServerAlive(
      FIPAddress + ":" + std::to_string(FPort), FIPAddress, FPort, FPath, GetHttp(), unicodeAware);
  if (alive && FDetectUnicodeAware) FUnicodeAware = unicodeAware;
  return alive;
}

// ---------------------------------------------------------------------------------------------
// THTTPSConnection

THTTPSConnection::THTTPSConnection(const TTCPConnectionArgs& args) : THTTPConnection(args) {}

// The certificate is looked up when the transport is created, so a common name set later takes
// effect only with the next transport. As each HL7 send empties the cache, that is at the latest
// the send after next.
TRef<IHttpComs> THTTPSConnection::GetHttp() {
  if (!FHttp) {
    FHttp = CreateHttpsComs();
    if (!FClientCertificateCN.empty())
      if (auto* https = dynamic_cast<IHttpsComs*>(FHttp.get()))
        https->SetClientCertificate(LoadTLSCertificateBySubject(FClientCertificateCN));
  }
  return FHttp;
}

bool THTTPSConnection::DecryptReply(std::string& reply, std::string& signer,
                                    const std::string& contentEncoding, const std::string& body) {
  // The enciphered forms are tried first. If the base class declines, the reply still holds the
  // charset-decoded text, which is what a plain HL7 answer returns.
  if (THTTPConnection::DecryptReply(reply, signer, contentEncoding, body)) return true;
  return contentEncoding == kPlainHL7Encoding;  // plain HL7 over TLS, taken as it came
}

// ---------------------------------------------------------------------------------------------
// TProxyHTTPConnection

namespace {

// A function, because the base class needs its arguments before the constructor body runs. Address
// and port are not set here: the proxy's own are read from its server entry.
TTCPConnectionArgs ProxyArgs(const std::string& encryptionType, bool unicodeAware,
                             bool detectUnicodeAware, std::optional<TTextEncoding> forced) {
  TTCPConnectionArgs args;
  args.EncryptionType = encryptionType;
  args.ForcedEncoding = forced;
  args.TimeoutSeconds = kProxyTimeoutSeconds;
  args.UnicodeAware = unicodeAware;
  args.DetectUnicodeAware = detectUnicodeAware;
  args.HL7BatchesAllowed = true;
  return args;
}

}  // namespace

TProxyHTTPConnection::TProxyHTTPConnection(const std::string& serverName, const std::string& url,
                                           const std::string& serverEncryptionKey,
                                           const std::string& serverEncryptionType,
                                           bool unicodeAware, bool detectUnicodeAware,
                                           std::optional<TTextEncoding> forcedEncoding)
    : TTCPConnection(
          ProxyArgs(serverEncryptionType, unicodeAware, detectUnicodeAware, forcedEncoding)),
      FConnectionProperties(MakeRef<TConnectionProperties>()),
      FServerName(serverName),
      FTargetURL(url) {
  // The server's settings are copied once, at construction; later changes to that entry do not
  // reach this object.
  TRef<THTTPServer> server = TCommonServer::CreateForServer<THTTPServer>(serverName, nullptr);
  FHTTPServer.Host = server->GetHost();
  FHTTPServer.Port = server->GetPort();
  FHTTPServer.Path = server->Path();
  FHTTPServer.EncryptionType = EncryptionTypeValueName(server->GetEncryptionType());
  FHTTPServer.ServerEncryptionKey = server->GetServerEncryptionKey();
  // Two keys are in play: this one belongs to the destination and enciphers the message, while
  // FHTTPServer.ServerEncryptionKey belongs to the proxy and is sent as the user name.
  FServerKeyName = serverEncryptionKey;
}

TProxyHTTPConnection::~TProxyHTTPConnection() = default;

std::string TProxyHTTPConnection::EncryptForTarget(const std::string& bytes) {
  // Returns before the properties are touched, so an empty message leaves them as they were.
  if (bytes.empty()) return {};
  IEncryptionEngine& engine = *FEncryption;
  IConnectionProperties& properties = *FConnectionProperties;
  properties.SetUsername(FHTTPServer.ServerEncryptionKey);
  properties.SetBasicAuthentication(true);
  properties.SetAccept(engine.AcceptEncoding());
  properties.SetAcceptEncoding(engine.AcceptEncoding());
  properties.SetContentEncoding(engine.ContentEncoding());
  properties.SetConnection("keep-alive");
  Log(llDebug, kAboutToEncrypt, {FServerKeyName});
  return engine.EncryptString(bytes, FServerKeyName, kRoutingSigningKey);
}

std::string TProxyHTTPConnection::DecryptFromTarget(const std::string& reply) {
  std::string signer;
  std::string key;
  // The destination's reply is read by its own MSH-18, as an MLLP reply is.
  std::string plain =
      MLLPMessageText(FEncryption->DecryptToRawByteString(reply, signer, key, true));
  // The signer must match the destination's key, not the proxy's, and is checked before the text
  // is handed back.
  CheckReplySigner(*FEncryption, signer, FServerKeyName, RunningFramework());
  return plain;
}

std::string TProxyHTTPConnection::SendHL7Message(const std::string& message) {
  // The proxy's road carries Windows-1252, as to a server that reads no UTF-8.
  const std::string bytes = THL7Message::ConvertForReceiver(message, std::nullopt, false);
  LogPayloadSent(bytes);
  // Also fills FConnectionProperties, which the proxy call below sends along, so the two must stay
  // in this order.
  const std::string body = EncryptForTarget(bytes);
  THL7SPQConnection connection;
  const std::string reply =
      connection.SendUsingHTTPProxy(body, FTargetURL, FHTTPServer, FConnectionProperties.get());
  const std::string result = DecryptFromTarget(reply);
  LogPayloadReceived(result);
  return result;
}

std::string TProxyHTTPConnection::SendAdminMessage(const std::string& queryString,
                                                   const std::string&) {
  THL7SPQConnection connection;
  // The query is appended directly, so the target URL has to end with a slash: a target ending in
  // /hl7/ gives /hl7/admin?METHOD=ALIVE.
  return connection.SendUsingHTTPProxy("ALL", FTargetURL + "admin?" + queryString, FHTTPServer,
                                       FConnectionProperties.get());
}

bool TProxyHTTPConnection::ServerAlive() {
  try {
    return SendAdminMessage("METHOD=ALIVE", "ALL") == "OK";
  } catch (...) {
    PassOnOutOfMemory();
    return false;
  }
}

}  // namespace halyard
