/*
 * Runs each HTTP request on a client borrowed from a shared pool. Post and both Get forms go
 * through Exchange, which borrows and fills in the client, runs the request, restores the
 * time-out, copies the reply's status and headers out, then returns or discards the client.
 * FClient is set only for the length of a loan, and FClientLock lets Disconnect break off the
 * exchange from another thread. The TLS variant adds certificates and logging to the borrowed
 * client and detaches the logging before release. The remaining functions choose a transport and
 * register a start-up notice.
 */
#include "connection/HL7HTTPClient.h"

#include <atomic>
#include <mutex>

#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "core/LibraryRegistration.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "wlt/wltConnection.h"
#include "wlt/wltSocks.h"
#include "wlt/wltTextConnection.h"

namespace halyard {

namespace {

constexpr const char* kWinInetUnit = "HL7HTTPClient_WININET";
constexpr std::int32_t kWinInetPriority = 99;
constexpr const char* kTLSClientMessage = "TLS Client Message %s";

void TLSClientLog(TObject& sender, const std::string& message) {
  if (TRef<IebLog> log = FrameworkLog()) {
    log->SendString(llDebug, Format(kTLSClientMessage, {sender.ClassName()}), message);
  }
}

void TLSClientLogFmt(TObject& sender, const std::string& fmt, const TArgs& args) {
  TLSClientLog(sender, Format(fmt, args));
}

// Each time a borrowed client opens its TCP connection: keep-alive probes after 30 idle seconds.
// A free function, so that a pooled client never calls back into a transport that may be gone.
void ClientConnected(TComponent& sender) {
  // A sender of another type, or a session without a transport, is passed over and keeps its
  // keep-alive setting.
  auto* session = dynamic_cast<TwltTCPClientSession*>(&sender);
  if (session && session->Sess() && session->Sess()->HasTransport()) {
    session->Sess()->Transport().SetKeepaliveTimeout(kPooledKeepaliveSeconds);
  }
}

}  // namespace

void TBaseComsObject::SetExceptOnError(bool) { throw Exception(kNotImplemented); }

// ---- Pooled HTTP --------------------------------------------------------------------------------

TwltPooledHTTPComs::TwltPooledHTTPComs(const std::string& className)
    : FResponseProperties(MakeRef<TConnectionProperties>()) {
  FHTTPSClientPool = GetHTTPSClientPool();
  if (!FHTTPSClientPool) throw EQDException(Format(kPoolSingletonNil, {className}));
}

TwltPooledHTTPComs::~TwltPooledHTTPComs() {
  if (FClient) {
    try {
      ReleaseClient(false);
    } catch (...) {
      // Nothing is to leave a destructor.
    }
  }
}

void TwltPooledHTTPComs::Disconnect() {
  // The lock keeps ReleaseClient from taking the client away between the test and AbortSession.
  // With no request under way nothing happens, and the next request is unaffected.
  std::lock_guard<std::mutex> lock(FClientLock);
  if (FClient) {
    // Makes ReleaseClient discard the client even if the exchange still managed to finish
    // normally.
    FAborted = true;
    FClient->http().AbortSession();
  }
}

TRef<IHTTPSClient> TwltPooledHTTPComs::AllocClient(const std::string& url) {
  return FHTTPSClientPool->AcquireClient(url, nullptr);
}

// The client and the abort flag are taken together under the lock, and the pool is called outside
// it. A Disconnect therefore either comes first and is counted, or finds FClient null and cannot
// abort a client that another borrower already has. A second call finds nothing to release.
void TwltPooledHTTPComs::ReleaseClient(bool reusable) {
  TRef<IHTTPSClient> client;
  bool aborted;
  {
    std::lock_guard<std::mutex> lock(FClientLock);
    client = std::move(FClient);
    FClient = nullptr;
    aborted = FAborted;
  }
  if (!client) return;
  BeforeReleaseClient(client);
  if (reusable && !aborted) {
    FHTTPSClientPool->ReturnClient(client);
  } else {
    FHTTPSClientPool->DiscardClient(client);
  }
}

void TwltPooledHTTPComs::PrepareClient(const std::string& url) {
  // Acquired before the lock is taken, so a slow pool does not hold up Disconnect.
  TRef<IHTTPSClient> client = AllocClient(url);
  {
    std::lock_guard<std::mutex> lock(FClientLock);
    FClient = client;
    FAborted = false;
  }
  TwltHTTP_SB_SSL& http = client->http();
  http.OnConnected = ClientConnected;
  http.SetKeepAlive(true);
  TwltHTTPRequestInfo& request = http.Request();
  // The client may have served another borrower, so the request is cleared before this transport's
  // headers go in; the other order would wipe them. Without connection properties it stays
  // cleared.
  request.Clear();
  if (TRef<IConnectionProperties> p = FConnectionProperties) {
    request.ContentType = p->ContentType();
    request.SetBasicAuthentication(p->BasicAuthentication());
    request.SetAuthUsername(p->Username());
    request.SetAuthPassword(p->Password());
    request.Accept = p->Accept();
    request.Connection = p->Connection();
    request.AcceptEncoding = p->AcceptEncoding();
    request.AcceptCharset = p->AcceptCharset();
    request.ContentEncoding = p->ContentEncoding();
    request.ClearTextAllowance = p->ClearTextAllowance();
    const TStringList& raw = p->RawHeadersList();
    for (int i = 0; i < raw.Count(); ++i) request.CustomHeaders().Add(raw[i]);
  }
}

// The result is held in a local variable so that the clean-up runs before it is returned;
// `exchange` must therefore return a value, even where the caller drops it.
template <class F>
auto TwltPooledHTTPComs::Exchange(const std::string& url, std::int32_t timeout, F exchange) {
  PrepareClient(url);
  TwltHTTP_SB_SSL& http = FClient->http();
  // The client outlives this loan, so its own time-out is put back on both paths. Otherwise a
  // later borrower passing 0 would inherit this request's limit.
  const int keptTimeout = http.Timeout();
  http.SetExceptOnError(FExceptOnError);
  // Seconds to milliseconds: 30 becomes 30000, and 0 leaves the client's setting alone.
  if (timeout != 0) http.SetTimeout(timeout * 1000);
  try {
    auto result = exchange(http);
    http.SetTimeout(keptTimeout);
    // Has to come before ReleaseClient, which clears the FClient that this reads.
    UpdateResponseProperties();
    // An exchange that gave no usable response, or whose connection is gone, leaves nothing
    // worth keeping for the next request.
    ReleaseClient(http.ResponseCode() != kHTTPFailedExchange && http.Connected());
    return result;
  } catch (...) {
    http.SetTimeout(keptTimeout);
    // Done after a failure too, so that a caller catching the exception can still look at the
    // status and content type.
    UpdateResponseProperties();
    // A client whose exchange raised may hold a half-read connection: it is closed, never
    // pooled.
    ReleaseClient(false);
    throw;
  }
}

void TwltPooledHTTPComs::Post(const std::string& url, TStream& source, TStream& responseContent,
                              std::int32_t timeout) {
  TRef<IInterface> trace;
  if (TRef<IebLog> log = FrameworkLog()) trace = log->EnterMethodAutoExit(this, "Post(%s)", {url});
  Exchange(url, timeout, [&](TwltHTTP_SB_SSL& http) {
    return http.Post(url, source, responseContent);
  });
}

std::int32_t TwltPooledHTTPComs::Get(const std::string& url, TStream& responseContent,
                                     std::int32_t timeout) {
  // The client's own return value is dropped; callers find the status in ResponseProperties.
  Exchange(url, timeout, [&](TwltHTTP_SB_SSL& http) { return http.Get(url, responseContent); });
  return static_cast<std::int32_t>(responseContent.Size());
}

std::string TwltPooledHTTPComs::Get(const std::string& url) {
  return Exchange(url, 0, [&](TwltHTTP_SB_SSL& http) { return http.Get(url); });
}

// Rewrites the one FResponseProperties object, so a reference obtained earlier shows the latest
// exchange; values needed longer must be copied before the next request.
void TwltPooledHTTPComs::UpdateResponseProperties() {
  HALYARD_ASSERT(FClient, kClientShouldBeAssigned);
  TwltHTTP_SB_SSL& http = FClient->http();
  FResponseProperties->SetContentEncoding(http.Response().ContentEncoding);
  FResponseProperties->SetContentType(http.Response().ContentType);
  FResponseProperties->SetErrorCode(http.ResponseCode());
}

// ---- Pooled HTTPS -------------------------------------------------------------------------------

TwltPooledHTTPSComs::TwltPooledHTTPSComs()
    : TwltPooledHTTPComs("TwltPooledHTTPSComs"), FCACertStorage(MakeRef<TwltMemoryCertStorage>()) {
  AddPKICACertificatesTo(FCACertStorage);
}

TRef<IHTTPSClient> TwltPooledHTTPSComs::AllocClient(const std::string& url) {
  // The certificate is handed over when the client is acquired, so SetClientCertificate affects
  // the next request, not one under way.
  TRef<IHTTPSClient> client = FHTTPSClientPool->AcquireClient(url, FClientCertificate);
  TwltHTTP_SB_SSL& http = client->http();
  http.SetCACertStorage(FCACertStorage);
  http.SetOnLog(TLSClientLog);
  http.SetOnLogFmt(TLSClientLogFmt);
  http.SetEnableTLSResume(FUseSessionResumption);
  return client;
}

// The log callbacks were attached for this loan only; they are removed before the client goes back
// to the pool or is dropped.
void TwltPooledHTTPSComs::BeforeReleaseClient(const TRef<IHTTPSClient>& client) {
  TwltHTTP_SB_SSL& http = client->http();
  http.SetOnLog(nullptr);
  http.SetOnLogFmt(nullptr);
  http.OnLogErrorEvent = nullptr;
  http.OnLogErrorFmtEvent = nullptr;
}

// ---- Creation -----------------------------------------------------------------------------------

TRef<IHttpComs> CreatePooledHTTPSComs() {
  auto comms = MakeRef<TwltPooledHTTPSComs>();
  // Without an installed PKI source the client certificate stays null and the transport is
  // returned all the same.
  if (TRef<IPKICertificateSource> source = InstalledPKICertificateSource()) {
    comms->SetClientCertificate(LoadTLSCertificateBySubject(source->DefaultKeyName(), source));
  }
  return TRef<IHttpComs>(comms);
}

TRef<IHttpComs> CreateHttpComsOfType(const std::string& clientType, bool tls) {
  // "WININET" names a client this platform does not have; the pooled transports stand in.
  (void)clientType;
  if (tls) return CreatePooledHTTPSComs();
  return TRef<IHttpComs>(MakeRef<TwltPooledHTTPComs>());
}

TRef<IHttpComs> CreateHttpComs(bool tls) {
  return CreateHttpComsOfType(FrameworkConfig()->GeneralConfig()->GetHttpClientType(), tls);
}

TRef<IHttpComs> CreateHttpsComs() { return CreatePooledHTTPSComs(); }

void ConfigureWinInetConnections() {
  static std::atomic<bool> said{false};
  if (FrameworkConfig()->GeneralConfig()->GetHttpClientType() != kWinInetClientType) return;
  // exchange returns the previous value, so of several concurrent callers just one gets past. The
  // type test comes first, so that a call under another client type does not use up the single
  // notice.
  if (said.exchange(true)) return;
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(llInfo, kWinInetNotAvailable, std::string());
}

void RegisterHL7HTTPClient() {
  // Once a registration round, so that a framework finalised and started again has it again.
  static TLibraryRegistration registration;
  registration.Register([] {
    try {
      FrameworkReg().RegisterStartupShutDownProcedure(kWinInetPriority, kWinInetUnit,
                                                      ConfigureWinInetConnections, nullptr);
    } catch (const EFrameworkAlreadyRunning&) {
      // Too late for a start-up procedure once the framework runs, so its work is done at once.
      ConfigureWinInetConnections();
    }
  });
}

}  // namespace halyard
