// The HTTP server kinds and their enciphered exchange.
#include "connection/HTTPServers.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "connection/ConnectionManager.h"
#include "connection/ConnectionProperties.h"
#include "connection/HL7HTTPAdmin.h"
#include "connection/HL7HTTPClient.h"
#include "connection/HL7MonitorIntf.h"
#include "connection/HttpAdminObject.h"
#include "connection/ReplySigner.h"
#include "connection/ServerReachability.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebLogDataThreadElements.h"
#include "core/ebLogIntf.h"
#include "core/ebSecurityIntf.h"
#include "core/ebStatusIntf.h"
#include "core/ebStorageIntf.h"
#include "encrypt/EncryptionEngineIntf.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/types/HL7DateTime.h"
#include "snmp/ebInetMib1.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"
#include "util/ebString.h"
#include "wlt/wltHTTP_SB_SSL_Pool.h"
#include "wlt/wltPKISource.h"
#include "wlt/WltExceptions.h"

namespace halyard {

namespace {

// Spelled as installations store it.
constexpr const char* kUseSystemClientCertificatesKey = "USE_SYSTEM_CLIENT_CERITIFICATES";
constexpr const char* kUseSessionResumptionKey = "USE_TLS_SESSION_RESUMPTION";
constexpr const char* kContentTypeKey = "CONTENT_TYPE";
constexpr const char* kContentEncodingOnKey = "CONTENT_ENCODING_ON";
constexpr const char* kRawHeaderStringKey = "RAW_HEADER_STRING";
constexpr const char* kRawParameterStringKey = "RAW_PARAMETER_STRING";
constexpr const char* kCorrelationIdHeader = "Correlation-ID";

constexpr const char* kEncryptedStatus = "%s Encrypted";
constexpr const char* kInitiatingRemote = "User %s initiating Remote %s Connection";
constexpr const char* kConnectionTo = "Connection to: %s";
constexpr const char* kClearTextToLAN =
    "Unencrypted connection to LAN server %s: credentials sent in clear";
constexpr const char* kErrorResponse = "Error Response from Server: %s";
constexpr const char* kSignedResponse = "Non Error Server Response to Connection signed by %s";
constexpr const char* kInitiatingLAN = "User %s initiating LAN Connection";
constexpr const char* kNoCredentialsOverHTTP =
    "User %s: credentials not sent over plain HTTP to %s";
constexpr const char* kAdminConnectionTo = "Admin Connection to: %s";
// Two blanks before "Response", as the servers' logs have always shown it.
constexpr const char* kAdminResponse = "Non Error Server Admin  Response to Connection";
constexpr const char* kNoSystemClientCertificates =
    "System client certificates are not available; no client certificate for %s";
constexpr int kStatusTarget = 3;

// Rewinds first, so the result is the whole stream wherever an earlier reader left the position;
// the stream is left at its end. An empty stream gives an empty string without a read.
std::string ReadWhole(TStream& stream) {
  stream.SetPosition(0);
  std::string text(static_cast<std::size_t>(stream.Size()), '\0');
  if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  return text;
}

// Writes at the stream's current position and neither rewinds nor truncates, so text already
// written ahead of it stays.
void WriteWhole(TStream& stream, const std::string& text) {
  if (!text.empty()) stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

// The key must open the line and match in case: "MESSAGE=x" counts, " MESSAGE=x" and "message=x"
// do not.
bool IsMementoLine(std::string_view line) {
  return line.rfind("CLASSNAME=", 0) == 0 || line.rfind("MESSAGE=", 0) == 0;
}

// Makes '&' the separator of a list, so stored text such as "a=1&b=2" becomes the entries a=1 and
// b=2. It has to run before LoadConfig of a derived kind assigns the delimited text, which is why
// the constructor calls it.
void InitRawList(TStringList& list) {
  list.SetDelimiter('&');
  list.SetStrictDelimiter(true);
}

// Gives null when there is no framework, so callers test the result before logging.
TRef<IebLog> LogOf(const TRef<IFramework>& framework) {
  return framework ? framework->Log() : nullptr;
}

}  // namespace

// Turns the body of an error reply into an exception. One line that looks like a memento is enough
// to have the text rebuilt by the exception factory; otherwise the text itself, even when empty,
// becomes the message of an EHL7ResponseException.
void RaiseServerErrorReply(const std::string& replyText) {
  bool memento = false;
  std::size_t start = 0;
  // CR and LF each end a line, so a CRLF pair only adds an empty line in between. For
  // "Busy\r\nMESSAGE=x" the lines start at 0, 5 and 6, and the third one matches. At the end of
  // the text stop is the size and start becomes size + 1, which ends the loop.
  while (start <= replyText.size() && !memento) {
    std::size_t stop = replyText.find_first_of("\r\n", start);
    if (stop == std::string::npos) stop = replyText.size();
    memento = IsMementoLine(std::string_view(replyText).substr(start, stop - start));
    start = stop + 1;
  }
  if (!memento) throw EHL7ResponseException(replyText);
  // The whole reply is passed on, not just the line that matched, because a memento spans several
  // lines.
  ExceptionFactory().RaiseFromMemento(replyText);
}

// Raises when a header name or value holds CR, LF or NUL. A line break inside either would end the
// header early and let the remainder be read as a further header or as the body.
void CheckRawHeaderText(const std::string& name, const std::string& value) {
  auto unsafe = [](const std::string& text) {
    // The length 3 is spelled out because the set contains a NUL; built from the bare literal, the
    // view would end after "\r\n" and NUL would go unnoticed.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
  };
  if (unsafe(name) || unsafe(value)) {
    // The error names the header with each forbidden character shown as '?', so the message stays
    // on one line. The value is left out of it.
    std::string shown = name;
    std::replace_if(
        shown.begin(), shown.end(), [](char ch) { return ch == '\r' || ch == '\n' || ch == '\0'; },
        '?');
    throw EHL7ParameterError(kInvalidRawHeader, {shown});
  }
}

// ---------------------------------------------------------------------------------------------
// TBaseHTTPServer

TBaseHTTPServer::TBaseHTTPServer(std::string serverName, TRef<IFramework> framework)
    : TCommonServer(std::move(serverName), std::move(framework)),
      FConnectionProperties(MakeRef<TConnectionProperties>()) {
  InitRawList(FRawHeaderList);
  InitRawList(FRawParameterList);
}

TBaseHTTPServer::~TBaseHTTPServer() = default;

std::string TBaseHTTPServer::SendHL7Message(const std::string& inMessage,
                                            THL7MessageType messageType) {
  // The text is converted to the encoding the receiver can take before it is sent, and the reply
  // bytes are turned back into a string afterwards, so everything between these two calls works on
  // encoded bytes.
  const THL7EncodedData encoded =
      THL7Message::ConvertForReceiver(inMessage, FForcedEncoding, UnicodeAware());
  const THL7EncodedData reply = SendHL7MessageByteString(encoded, messageType);
  return THL7Message::ConvertFromTHL7EncodedDataToString(reply, std::nullopt, false);
}

// Wraps one enciphered exchange in monitor reports: the message before it, then either the reply
// or the exception. The exception is passed on to the caller unchanged.
std::string TBaseHTTPServer::SendHL7MessageByteString(const std::string& inMessage,
                                                      THL7MessageType messageType) {
  FCurrentMessageType = messageType;
  // Set anew for every message because the properties object is shared with the answer:
  // PostAndReadReply overwrites the content type with that of the reply.
  FConnectionProperties->SetContentType(FHL7ContentType.empty() ? kHL7ContentType
                                                                : FHL7ContentType);
  TRef<IHL7Monitor> monitor = GetHL7Monitor();
  THL7MonitorToken token = 0;
  // The token stays 0 when there is no monitor or it is inactive. The later reports test only the
  // token, which also guards the use of the monitor pointer.
  if (monitor && monitor->Active()) token = monitor->SendingMessageEncoded(inMessage);
  std::string reply;
  try {
    // HL7URL reads this flag to choose the path, so it must be set before the exchange starts; an
    // earlier SendPITMessage leaves it true.
    FisPIT = false;
    reply = SendEncryptedString(inMessage);
  } catch (const Exception& e) {
    // The assignment to reply did not take place if the exchange threw, so the monitor receives an
    // empty reply together with the exception.
    if (token) monitor->AddingResponse(token, reply, &e);
    throw;
  }
  if (token) monitor->AddingResponseEncoded(token, reply, nullptr);
  return reply;
}

// The stream counterpart of SendHL7MessageByteString. It sets FisPIT so that the same exchange
// goes to the "/hl7/pit/" path.
void TBaseHTTPServer::SendPITMessage(TStream& inMessage, TStream& outMessage) {
  TRef<IHL7Monitor> monitor = GetHL7Monitor();
  THL7MonitorToken token = 0;
  if (monitor && monitor->Active()) {
    // The monitor is given the message from its start, and the position is put back afterwards so
    // that its reading does not show to the code that follows.
    inMessage.SetPosition(0);
    token = monitor->SendingMessage(inMessage);
    inMessage.SetPosition(0);
  }
  try {
    FisPIT = true;
    ExchangeEncrypted(inMessage, outMessage);
  } catch (const Exception& e) {
    if (token) monitor->AddingResponse(token, outMessage, &e);
    throw;
  }
  if (token) monitor->AddingResponse(token, outMessage, nullptr);
}

std::string TBaseHTTPServer::SendEncryptedString(const std::string& message) {
  TStringStream request(message);
  TStringStream reply;
  ExchangeEncrypted(request, reply);
  return reply.DataString();
}

// The base answer is no, so SendAdminMessage leaves out the user name and password unless a
// derived kind overrides this.
bool TBaseHTTPServer::CredentialsAllowed() {
  return false;
}

// The prefixes are worked out when the check is made and captured by value, so the returned
// function does not refer back to this server and is not affected by a later change of the mask.
TClearTextAllowance TBaseHTTPServer::LANPeerCheck() {
  return [prefixes = LANPrefixes(FLocalLANMask)](const std::string& address) {
    return AddressHasLANPrefix(address, prefixes);
  };
}

// The shared path of ordinary and PIT messages: check, fill the connection properties, encipher,
// post through the virtual InternalSendMessage, then decipher and check the signer. The reply is
// written only as the last step, so a failure on the way leaves the caller's stream as it was. An
// encryption engine must be set beforehand.
void TBaseHTTPServer::ExchangeEncrypted(TStream& request, TStream& reply) {
  // Nothing is sent for an empty request; the reply is emptied and no error is raised.
  if (request.Size() == 0) {
    reply.SetSize(0);
    return;
  }
  IEncryptionEngine& engine = *FEncryption;
  // True only when neither layer enciphers. A secure server with the null engine is not clear
  // text, nor is plain HTTP with a real engine; only plain HTTP with the null engine has to pass
  // the LAN test.
  const bool clearText = !FSecureServer && engine.EncryptionType() == etNone;
  if (clearText && !OnLAN()) throw EHL7EncryptionError(kMustEncryptOffLAN, {FHost});

  // Every header is checked before the status line or the security log says anything is sent.
  for (int i = 0; i < FRawHeaderList.Count(); ++i)
    CheckRawHeaderText(FRawHeaderList.Names(i), FRawHeaderList.ValueFromIndex(i));
  const std::string correlationId = TLoggingThreadVars::GetCorrelationId();
  CheckRawHeaderText(kCorrelationIdHeader, correlationId);

  if (TRef<IStatusManager> status = FFramework->StatusManager())
    status->SetStatusGylph(kEncryptedStatus, {engine.EncryptionName()}, kStatusTarget, 0);

  IConnectionProperties& properties = *FConnectionProperties;
  // The configured signing key wins over the engine's default key. The name serves twice: as the
  // user of basic authentication and, below, as the key name given to EncryptString.
  properties.SetUsername(FSigningEncryptionKey.empty() ? engine.DefaultKeyName()
                                                       : FSigningEncryptionKey);
  properties.SetBasicAuthentication(true);
  properties.SetPassword(engine.Password());
  properties.SetAccept(engine.Accept());
  properties.SetAcceptCharset("UTF-8");
  properties.SetConnection("keep-alive");
  properties.SetAcceptEncoding(engine.AcceptEncoding());
  if (FHL7ContentEncodingOn) properties.SetContentEncoding(engine.ContentEncoding());
  // Each exchange starts again from the definition's headers, so a reused object never piles
  // up headers of earlier exchanges.
  TStringList& rawHeaders = properties.RawHeadersList();
  rawHeaders.Clear();
  for (int i = 0; i < FRawHeaderList.Count(); ++i)
    rawHeaders.Add(FRawHeaderList.Names(i) + ":" + FRawHeaderList.ValueFromIndex(i));
  // The correlation id belongs to the current thread rather than to the server definition, so it
  // is added after the configured headers. An empty id adds no header.
  if (!correlationId.empty()) rawHeaders.Add(std::string(kCorrelationIdHeader) + ":" + correlationId);

  const std::string user = properties.Username();
  FFramework->SendSecurityMessage(kInitiatingRemote, {user, engine.EncryptionName()});

  const std::string enciphered = engine.EncryptString(ReadWhole(request), FServerEncryptionKey, user);
  // Stops before the transport is touched, so an engine that yields nothing never leads to a post
  // with an empty body.
  if (enciphered.empty()) throw EHL7EncryptionError(kEmptyEncipheredMessage);

  std::string url = HL7URL();
  // Entries a=1 and b=2 extend the URL by "?a=1&b=2". Names and values are joined as stored, so
  // any escaping a URL needs must already be in the configured text.
  if (FRawParameterList.Count() > 0) {
    url += "?";
    for (int i = 0; i < FRawParameterList.Count(); ++i) {
      if (i > 0) url += "&";
      url += FRawParameterList.Names(i) + "=" + FRawParameterList.ValueFromIndex(i);
    }
  }
  FFramework->SendSecurityMessage(kConnectionTo, {url});

  // The engine gives text; the body carries its 8-bit bytes, and the reply's bytes are read back
  // as 8-bit text for the engine, so that each byte of the message and of its answer goes as it
  // is, whatever encoding the message names.
  TStringStream body(EncodeText(enciphered, teANSI));
  TStringStream answer;
  if (clearText) {
    // The null engine's password goes in clear: the transport lets only this request carry it,
    // and only to a connected peer on the LAN.
    FFramework->SendSecurityMessage(kClearTextToLAN, {FHost});
    properties.SetClearTextAllowance(LANPeerCheck());
  }
  try {
    InternalSendMessage(url, body, answer);
  } catch (...) {
    // The allowance sits in the properties object, which later exchanges reuse, so it is withdrawn
    // on failure as well as on success. Left in place, it would also cover the next request.
    properties.SetClearTextAllowance(nullptr);
    throw;
  }
  properties.SetClearTextAllowance(nullptr);

  // After the exchange the properties describe the answer, not the request, so this test must
  // follow InternalSendMessage. An error reply is read as plain text and is not put through the
  // engine.
  if (properties.ContentTypeMediaType() == kErrorContentType) {
    FFramework->SendSecurityMessage(kErrorResponse, {answer.DataString()});
    RaiseServerErrorReply(answer.DataString());
  }
  std::string signer;
  std::string encryptionKey;
  const std::string plain = engine.DecryptToRawByteString(DecodeText(answer.DataString(), teANSI),
                                                         signer, encryptionKey, true);
  // The signer is known only after deciphering. The check stands before WriteWhole so that an
  // exception from it keeps the deciphered text out of the caller's stream.
  CheckReplySigner(engine, signer, FServerEncryptionKey, FFramework);
  WriteWhole(reply, plain);
  FFramework->SendSecurityMessage(kSignedResponse, {signer});
}

// The ending follows the last kind of message sent: "/hl7/pit/" while FisPIT is true, otherwise
// "/hl7/". SendAdminMessage appends "admin?" to this, so the closing slash matters.
std::string TBaseHTTPServer::HL7URL() {
  return BaseURL() + (FisPIT ? "/hl7/pit/" : "/hl7/");
}

std::string TBaseHTTPServer::BaseURL() {
  return URLPrefix() + FHost + ":" + std::to_string(FPort) + NormalizeURLPath(FPath);
}

// Makes the transport on first use and then returns the same one until ReleaseHttpComs drops it.
TRef<IHttpComs> TBaseHTTPServer::Http() {
  if (!FHTTP) FHTTP = CreateHttpComs(false);
  return FHTTP;
}

void TBaseHTTPServer::ReleaseHttpComs() {
  FHTTP = nullptr;
}

// Posts the body without the encryption engine, unlike ExchangeEncrypted, and the reply goes
// straight into outMessage. Whether the user's credentials travel along is decided by
// CredentialsAllowed.
void TBaseHTTPServer::SendAdminMessage(const std::string& queryString, TStream& inMessage,
                                       THL7MessageType messageType, TStream& outMessage) {
  FCurrentMessageType = messageType;
  if (queryString.empty()) throw EHL7ParameterError(kBlankQueryRequest);
  IConnectionProperties& properties = *FConnectionProperties;
  TRef<IebLogin> login = FFramework->Security();
  if (login && login->GetActive()) {
    const std::string user = login->CurrentUser();
    if (CredentialsAllowed()) {
      properties.SetBasicAuthentication(true);
      properties.SetUsername(user);
      properties.SetPassword(login->CurrentPassword());
      FFramework->SendSecurityMessage(kInitiatingLAN, {user});
    } else {
      // A user's password never crosses the network in clear.
      properties.SetBasicAuthentication(false);
      // The properties may still hold the name and password of an earlier exchange, so they are
      // blanked as well as switched off.
      properties.SetUsername("");
      properties.SetPassword("");
      FFramework->SendSecurityMessage(kNoCredentialsOverHTTP, {user, FHost});
    }
  }
  TStringStream placeholder(kAdminPlaceholderBody);
  TStream* body = &inMessage;
  // An empty message is replaced by the placeholder, so the request always has a body; the
  // caller's own stream is not written to.
  if (inMessage.Size() == 0) body = &placeholder;
  body->SetPosition(0);
  // Without this, a preceding PIT message would turn the address into "/hl7/pit/admin?".
  FisPIT = false;
  const std::string url = HL7URL() + "admin?" + queryString;
  FFramework->SendSecurityMessage(kAdminConnectionTo, {url});
  InternalSendMessage(url, *body, outMessage);
  if (properties.ContentTypeMediaType() == kErrorContentType) {
    // The stream is read from its start for the log and the exception; the error text also remains
    // in outMessage for the caller.
    const std::string text = ReadWhole(outMessage);
    FFramework->SendSecurityMessage(kErrorResponse, {text});
    RaiseServerErrorReply(text);
  }
  FFramework->SendSecurityMessage(kAdminResponse);
}

std::string TBaseHTTPServer::SendAdminMessage(const std::string& queryString,
                                              const std::string& inMessage,
                                              THL7MessageType messageType) {
  // The placeholder is chosen here already, so the stream overload finds a body that is not empty
  // and sends it unchanged.
  TStringStream request(inMessage.empty() ? std::string(kAdminPlaceholderBody) : inMessage);
  TStringStream reply;
  SendAdminMessage(queryString, request, messageType, reply);
  return reply.DataString();
}

void TBaseHTTPServer::GetUnspecifiedData(const std::string&, TStream&, std::string& contentType,
                                         THL7MessageType) {
  // Cleared before the throw, so a caller that catches the exception does not see a content type
  // from earlier.
  contentType.clear();
  throw Exception(kNotImplemented);
}

bool TBaseHTTPServer::ServerAlive() {
  // An inactive server is reported as not alive without its contactability being looked up.
  return GetActive() && IsServerContactable(FServerName);
}

// ---------------------------------------------------------------------------------------------
// THTTPServer

THTTPServer::THTTPServer(std::string serverName, TRef<IFramework> framework)
    : TBaseHTTPServer(std::move(serverName), std::move(framework)) {
  FSummaryFrame = "TfraHTTPServerSummary";
}

// Posts the request from its start and copies the answer's content type and encoding into
// FConnectionProperties, where ExchangeEncrypted and SendAdminMessage look to tell an error reply
// from a normal one.
void THTTPServer::PostAndReadReply(IHttpComs& http, const std::string& url, TStream& request,
                                   TStream& reply) {
  request.SetPosition(0);
  try {
    http.Post(url, request, reply, 0);
  } catch (const EwltHTTPProtocolException&) {
    // Servers report their exceptions as an error status carrying a memento: that reply is the
    // answer to read, not a transport failure.
    TRef<IConnectionProperties> response = http.ResponseProperties();
    // Only a protocol error whose answer has the error content type is swallowed. An error page
    // from something in between, with another type, or an answer without properties goes on as the
    // original exception.
    if (!response || response->ContentTypeMediaType() != kErrorContentType) throw;
  }
  // Also reached after an error reply: a server that answers with an exception has still been
  // contacted.
  MarkServerContacted(FServerName, NowAsHL7TS());
  if (TRef<IConnectionProperties> response = http.ResponseProperties()) {
    FConnectionProperties->SetContentEncoding(response->ContentEncoding());
    FConnectionProperties->SetContentType(response->ContentType());
  }
}

void THTTPServer::InternalSendMessage(const std::string& url, TStream& request, TStream& reply) {
  TRef<IebLog> log = LogOf(FFramework);
  if (log) log->SendMsg(llInfo, 0, Format("InternalSendMessage(%s)", {url}));
  // Stands outside the try block, so a connection that could not be taken is not returned either.
  TakeHttpConnection();
  try {
    TRef<IHttpComs> http = Http();
    HALYARD_ASSERT(http, "No HTTP transport");
    // Makes an error status arrive as the exception that PostAndReadReply sorts out.
    http->SetExceptOnError(true);
    http->SetConnectionProperties(FConnectionProperties);
    PostAndReadReply(*http, url, request, reply);
  } catch (const Exception& e) {
    if (log) log->SendException(e, Format("%s.%s(%s)", {ClassName(), "InternalSendMessage", url}), true);
    // The connection goes back before the exception leaves, after it has been logged; the normal
    // path returns it below, so each path returns it once.
    ReturnHttpConnection();
    throw;
  }
  ReturnHttpConnection();
}

bool THTTPServer::Internal_IsServerContactable() {
  // Starts from the current setting and is handed to the probe, which may change it.
  bool unicodeAware = UnicodeAware();
  const bool alive =
      THL7HTTPAdminClient::HTTPServerAlive(FServerName, FHost, FPort, FPath, Http(), unicodeAware);
  // Stored and saved only when detection is on and the probe found something different, so
  // repeated checks do not rewrite the configuration each time.
  if (FDetectUnicodeAware && unicodeAware != UnicodeAware()) {
    SetUnicodeAware(unicodeAware);
    Save();
  }
  return alive;
}

bool THTTPServer::ServerAliveNow() {
  return CheckServerContactable(FServerName);
}

TRef<IAdminInterface> THTTPServer::AdminInterface() {
  // The port is narrowed to 16 bits, so FPort has to lie between 0 and 65535 here.
  return MakeRef<THttpAdminObject>(FHost, FPath, static_cast<std::uint16_t>(FPort), FServerName,
                                   Http());
}

void THTTPServer::TakeHttpConnection() {
  Http()->Pop(FServerName);
}

void THTTPServer::ReturnHttpConnection() {
  // Tests the field instead of calling Http(), which would create a transport just to hand it
  // back.
  if (FHTTP) FHTTP->Push(FServerName);
}

// ---------------------------------------------------------------------------------------------
// THTTPS_Server

THTTPS_Server::THTTPS_Server(std::string serverName, TRef<IFramework> framework)
    : THTTPServer(std::move(serverName), std::move(framework)) {
  // Marks the transport as enciphering, so ExchangeEncrypted does not demand a LAN peer even with
  // the null engine.
  FSecureServer = true;
  FHL7ContentEncodingOn = true;
  FSummaryFrame = "TfraHTTPSServerSummary";
}

void THTTPS_Server::LoadConfig(IebStorage& store) {
  THTTPServer::LoadConfig(store);
  const std::string section = RegistryKey();
  FClientCertificateCommonName = store.ReadString(section, kClientCertificateKey, "");
  FTrustSystemCAs = store.ReadBool(section, kTrustSystemCAsKey, false);
  FUseSystemClientCertificates = store.ReadBool(section, kUseSystemClientCertificatesKey, false);
  FUseSessionResumption = store.ReadBool(section, kUseSessionResumptionKey, true);
  FHL7ContentType = store.ReadString(section, kContentTypeKey, "");
  FHL7ContentEncodingOn = store.ReadBool(section, kContentEncodingOnKey, true);
  // The '&' separator set by InitRawList applies: "X-Site=A&X-Unit=7" gives two entries, which
  // ExchangeEncrypted sends as "X-Site:A" and "X-Unit:7".
  FRawHeaderList.SetDelimitedText(store.ReadString(section, kRawHeaderStringKey, ""));
  FRawParameterList.SetDelimitedText(store.ReadString(section, kRawParameterStringKey, ""));
}

// Writes the same keys that LoadConfig reads, and the lists go back as '&'-joined text; a new
// setting needs a line in both methods.
void THTTPS_Server::SaveConfig(IebStorage& store) {
  THTTPServer::SaveConfig(store);
  const std::string section = RegistryKey();
  store.WriteString(section, kClientCertificateKey, FClientCertificateCommonName);
  store.WriteBool(section, kTrustSystemCAsKey, FTrustSystemCAs);
  store.WriteBool(section, kUseSystemClientCertificatesKey, FUseSystemClientCertificates);
  store.WriteBool(section, kUseSessionResumptionKey, FUseSessionResumption);
  store.WriteString(section, kContentTypeKey, FHL7ContentType);
  store.WriteBool(section, kContentEncodingOnKey, FHL7ContentEncodingOn);
  store.WriteString(section, kRawHeaderStringKey, FRawHeaderList.DelimitedText());
  store.WriteString(section, kRawParameterStringKey, FRawParameterList.DelimitedText());
}

// Applies the trust and certificate settings on every call, not just when the transport is made,
// so a changed setting takes effect at the next use.
TRef<IHttpComs> THTTPS_Server::Http() {
  if (!FHTTP) FHTTP = CreateHttpsComs();
  TRef<IHttpsComs> https = dynamic_cast<IHttpsComs*>(FHTTP.get());
  if (!https) return FHTTP;
  https->SetTrustSystemStores(FTrustSystemCAs);
  if (FClientCertificateCommonName.empty()) {
    // Set to null explicitly, because the transport may still carry the certificate of an earlier
    // setting.
    https->SetClientCertificate(nullptr);
  } else if (FUseSystemClientCertificates) {
    // The system's personal certificate store has no counterpart here: it is always empty.
    static std::atomic<bool> logged{false};
    // The flag is static and exchanged atomically, so among all servers and threads of the process
    // only the first to get here logs the message.
    if (!logged.exchange(true))
      if (TRef<IebLog> log = LogOf(FFramework))
        log->SendString(llError, Format(kNoSystemClientCertificates, {FClientCertificateCommonName}),
                        std::string());
    https->SetClientCertificate(nullptr);
  } else {
    https->SetClientCertificate(LoadTLSCertificateBySubject(
        FClientCertificateCommonName,
        PKICertificateSourceFor(nullptr, "HTTPS client certificate")));
  }
  return FHTTP;
}

// ---------------------------------------------------------------------------------------------
// THTTPTolvaneServer

THTTPTolvaneServer::THTTPTolvaneServer(std::string serverName, TRef<IFramework> framework)
    : THTTPServer(std::move(serverName), std::move(framework)) {}

THTTPTolvaneServer::~THTTPTolvaneServer() {
  ReleaseHttpComs();
}

TRef<THTTPTolvaneServer> THTTPTolvaneServer::CreateForTolvane(const std::string& serverName,
                                                             bool internalSocket,
                                                             TRef<IFramework> framework) {
  TRef<THTTPTolvaneServer> server =
      TCommonServer::CreateForServer<THTTPTolvaneServer>(serverName, std::move(framework));
  // Set only after the server has been created, and it must be in place before the first send,
  // because it decides whether TakeHttpConnection uses the pool.
  server->FInternalSocket = internalSocket;
  return server;
}

// Every address of the host must be on a local subnet: one local and one remote address give No.
// The outcome is kept in FOnLAN, so the name is resolved only while that is Undefined.
bool THTTPTolvaneServer::OnLAN() {
  if (FOnLAN == TLANCheck::Undefined) {
    const std::vector<std::string> addresses = ResolveHostIPv4(FHost);
    // The test for emptiness is needed because all_of is true for an empty range; without it a
    // host that does not resolve would count as local.
    const bool local = !addresses.empty() &&
                       std::all_of(addresses.begin(), addresses.end(),
                                   [](const std::string& address) { return IsOnLocalSubnet(address); });
    FOnLAN = local ? TLANCheck::Yes : TLANCheck::No;
  }
  return FOnLAN == TLANCheck::Yes;
}

TClearTextAllowance THTTPTolvaneServer::LANPeerCheck() {
  // Judges the address actually connected to, in addition to the kept answer of OnLAN, which rests
  // on an earlier name lookup.
  return [](const std::string& address) { return IsOnLocalSubnet(address); };
}

void THTTPTolvaneServer::TakeHttpConnection() {
  // With an internal socket the server keeps a transport of its own between sends and leaves the
  // pool alone; ReturnHttpConnection has the matching test.
  if (FInternalSocket) {
    if (!FHTTP) FHTTP = CreateHttpComs(false);
    return;
  }
  THTTPServer::TakeHttpConnection();
}

void THTTPTolvaneServer::ReturnHttpConnection() {
  if (FInternalSocket) return;
  THTTPServer::ReturnHttpConnection();
  // Must follow the return, which needs FHTTP to push the connection. The next send then starts
  // with a new transport object.
  ReleaseHttpComs();
}

// ---------------------------------------------------------------------------------------------
// TSOAPServer and TCindralServer

TSOAPServer::TSOAPServer(std::string serverName, TRef<IFramework> framework)
    : TBaseHTTPServer(std::move(serverName), std::move(framework)) {
  FSummaryFrame = "TfraSOAPServerSummary";
}

void TSOAPServer::InternalSendMessage(const std::string&, TStream&, TStream&) {
  throw EHL7UnknownMethod(kSOAPNotImplemented);
}

std::string TSOAPServer::HL7URL() {
  // Takes the place of the base address entirely: the scheme is fixed and FisPIT has no influence,
  // so PIT and ordinary messages share one URL.
  return "http://" + FHost + ":" + std::to_string(FPort) + NormalizeURLPath(FPath) + "/SOAP/";
}

void TSOAPServer::SendPITMessage(TStream& inMessage, TStream& outMessage) {
  // Written ahead of the exchange, so that when the send throws, the caller's stream and the
  // monitor's report hold this text. An empty request sends nothing and the exchange empties the
  // stream again.
  WriteWhole(outMessage, kDisconnectedDuringSend);
  TBaseHTTPServer::SendPITMessage(inMessage, outMessage);
}

bool TSOAPServer::Internal_IsServerContactable() {
  bool unicodeAware = UnicodeAware();
  const bool alive =
      THL7HTTPAdminClient::HTTPServerAlive(FServerName, FHost, FPort, FPath, Http(), unicodeAware);
  // Takes over the probe's finding without asking FDetectUnicodeAware and without saving it,
  // unlike THTTPServer.
  SetUnicodeAware(unicodeAware);
  return alive;
}

TRef<IAdminInterface> TSOAPServer::AdminInterface() {
  // There is no administration for this kind, so callers must be ready for null.
  return nullptr;
}

TRef<IAdminInterface> TCindralServer::AdminInterface() {
  return nullptr;
}

TCindralServer::TCindralServer(std::string serverName, TRef<IFramework> framework)
    : TBaseHTTPServer(std::move(serverName), std::move(framework)) {
  FSummaryFrame = "TfraCindralServerSummary";
}

void TCindralServer::InternalSendMessage(const std::string&, TStream&, TStream&) {
  throw EHL7UnknownMethod(kCindralNotImplemented);
}

// Replaces the whole exchange, so an ordinary or PIT message fails here before any status,
// security log entry or enciphering, even when the request is empty.
void TCindralServer::ExchangeEncrypted(TStream&, TStream&) {
  throw EHL7UnknownMethod(kCindralNotImplemented);
}

void TCindralServer::SendPITMessage(TStream& inMessage, TStream& outMessage) {
  // The overridden ExchangeEncrypted always throws, so this text is what remains in the stream and
  // what an active monitor is given with the exception.
  WriteWhole(outMessage, kDisconnectedDuringSend);
  TBaseHTTPServer::SendPITMessage(inMessage, outMessage);
}

std::string TCindralServer::SendAdminMessage(const std::string&, const std::string&,
                                             THL7MessageType) {
  throw EHL7UnknownMethod(kCindralNotImplemented);
}

// Both overloads are overridden, so neither form of admin message reaches the base code that would
// set credentials and post.
void TCindralServer::SendAdminMessage(const std::string&, TStream&, THL7MessageType, TStream&) {
  throw EHL7UnknownMethod(kCindralNotImplemented);
}

// ---------------------------------------------------------------------------------------------

void RegisterHTTPServerKinds() {
  // The kind's name is given as text beside the type, so renaming a class does not change the name
  // it is registered under.
  RegisterServerKind<THTTPServer>("THTTPServer");
  RegisterServerKind<THTTPS_Server>("THTTPS_Server");
  RegisterServerKind<THTTPTolvaneServer>("THTTPTolvaneServer");
  RegisterServerKind<TSOAPServer>("TSOAPServer");
  RegisterServerKind<TCindralServer>("TCindralServer");
}

}  // namespace halyard
