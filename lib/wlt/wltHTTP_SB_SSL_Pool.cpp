#include "wlt/wltHTTP_SB_SSL_Pool.h"

#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltURI.h"
#include "wlt/wltUtil.h"
#include "core/Exception.h"

namespace halyard {

namespace {

constexpr const char* kLoadFailed = "Failed to load X.509 cert subject = %s";

void LogLoadFailure(const std::string& name, const std::string& message) {
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(llError, Format(kLoadFailed, {name}), message);
}

std::string IssuerCommonName(const TX509Cert& cert) {
  if (cert.Empty()) return {};
  const X509_NAME* issuer = X509_get_issuer_name(cert.Handle());
  const int index = X509_NAME_get_index_by_NID(issuer, NID_commonName, -1);
  if (index < 0) return {};
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(issuer, index));
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, data);
  if (length < 0) return {};
  std::string text(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
  OPENSSL_free(utf8);
  return text;
}

struct TCandidate {
  std::unique_ptr<TX509Cert> Cert;
  TRef<IPKICertificateEntry> Entry;
  std::size_t Position = 0;
  bool ServiceCA = false;
  TDateTime NotBefore = 0;
  TDateTime NotAfter = 0;
};

// The service's own CAs first; then the later start, then the later end.
bool Preferred(const TCandidate& a, const TCandidate& b) {
  if (a.ServiceCA != b.ServiceCA) return a.ServiceCA;
  if (a.NotBefore != b.NotBefore) return a.NotBefore > b.NotBefore;
  return a.NotAfter > b.NotAfter;
}

}  // namespace

bool FindCertificateBySubject(const std::string& subject, TX509Cert& target,
                              bool privateKeyRequired, const TRef<IPKICertificateSource>& source) {
  TRef<IPKICertificateSource> used =
      PKICertificateSourceFor(source, "no TLS client certificate can be found");
  if (!used) return false;
  const std::string wanted = AsciiLowerCase(subject);
  std::vector<TCandidate> candidates;
  const std::vector<TRef<IPKICertificateEntry>> entries =
      used->GetCertificates(TPKICertificateType::ctSigning);
  for (std::size_t position = 0; position < entries.size(); ++position) {
    const TRef<IPKICertificateEntry>& entry = entries[position];
    if (!entry) continue;
    std::string name;
    try {
      name = entry->CommonName();
      if (privateKeyRequired && !entry->HasPrivateKey()) continue;
      if (entry->IsCACertificate() == "Yes") continue;
      TCandidate candidate;
      candidate.Cert = std::make_unique<TX509Cert>();
      if (!candidate.Cert->LoadFromBuffer(entry->DER()))
        throw EwltException("The certificate's data cannot be read");
      if (AsciiLowerCase(name) != wanted) continue;
      candidate.Entry = entry;
      candidate.Position = position;
      candidate.ServiceCA =
          IssuerCommonName(*candidate.Cert).find(kServiceCAIssuerMark) != std::string::npos;
      candidate.NotBefore = candidate.Cert->ValidFrom();
      candidate.NotAfter = candidate.Cert->ValidTo();
      candidates.push_back(std::move(candidate));
    } catch (const Exception& e) {
      LogLoadFailure(name, e.Message());
    }
  }
  if (candidates.empty()) return false;
  std::stable_sort(candidates.begin(), candidates.end(), Preferred);
  const TCandidate& chosen = candidates.front();
  if (!privateKeyRequired) {
    target.Assign(*chosen.Cert, false);
    return true;
  }
  TRef<IwltX509Certificate> withKey = chosen.Entry->CertificateWithKey();
  if (!withKey || withKey->asX509Certificate().Empty() ||
      withKey->asX509Certificate().PrivateKey() == nullptr) {
    throw EwltException(
        Format("The private key of the certificate for \"%s\" cannot be had", {subject}));
  }
  target.Assign(withKey->asX509Certificate(), true);
  return true;
}

TRef<IwltX509Certificate> LoadTLSCertificateBySubject(const std::string& subject,
                                                      const TRef<IPKICertificateSource>& source) {
  try {
    TX509Cert found;
    if (!FindCertificateBySubject(subject, found, true, source)) return nullptr;
    return MakeRef<TwltX509Certificate>(&found);
  } catch (const Exception& e) {
    LogLoadFailure(subject, e.Message());
    throw;
  }
}

// ---- Pool ---------------------------------------------------------------------------------------

THTTPSClient::THTTPSClient(const std::string& url,
                           const TRef<IwltX509Certificate>& clientCertificate,
                           const TSBErrorEvent& errorHandler)
    : Fhttp(std::make_unique<TwltHTTP_SB_SSL>()), Furl(url) {
  Fhttp->SetExceptOnError(false);
  Fhttp->SetKeepAlive(false);
  Fhttp->SetClientCertificate(clientCertificate);
  Fhttp->SetOnError(errorHandler);
}

THTTPSClientPool::THTTPSClientPool(int poolSize, const TRef<IwltTunnelManager>& tunnelManager,
                                   bool fullURLMatching)
    : FFullURLMatching(fullURLMatching), FPoolSize(poolSize), FTunnelManager(tunnelManager) {}

THTTPSClientPool::~THTTPSClientPool() = default;

namespace {

bool SameCertificate(const TRef<IwltX509Certificate>& a, const TRef<IwltX509Certificate>& b) {
  if (a.get() == b.get()) return true;
  return a && b && a->Equals(b);
}

}  // namespace

void THTTPSClientPool::PurgeExpiredClients() {
  for (std::size_t i = FClients.size(); i-- > 0;) {
    if (TickPassed(FClients[i]->pool_expiry())) FClients.erase(FClients.begin() + i);
  }
}

TRef<IHTTPSClient> THTTPSClientPool::AcquireClient(const std::string& url,
                                                   const TRef<IwltX509Certificate>& certificate) {
  std::lock_guard<std::mutex> lock(CS);
  PurgeExpiredClients();
  const std::string key = FFullURLMatching ? url : URLServerPart(url);
  for (auto it = FClients.begin(); it != FClients.end(); ++it) {
    TRef<IHTTPSClient> client = *it;
    if (client->url() == key && SameCertificate(client->http().ClientCertificate(), certificate)) {
      FClients.erase(it);
      client->http().SetMaxResponseSize(FMaxResponseSize);
      return client;
    }
  }
  auto made = MakeRef<THTTPSClient>(key, certificate, FDefaultSBErrorHandler);
  made->http().SetCACertStorage(FCACertStorage);
  made->http().SetTunnelManager(FTunnelManager);
  made->http().SetMaxResponseSize(FMaxResponseSize);
  return TRef<IHTTPSClient>(made);
}

void THTTPSClientPool::ReturnClient(const TRef<IHTTPSClient>& client) {
  if (!client) return;
  // A client whose exchange produced no usable response may hold a half-read connection: it is
  // closed and dropped, never handed to the next request.
  if (client->http().ResponseCode() == kHTTPFailedExchange) {
    DiscardClient(client);
    return;
  }
  std::lock_guard<std::mutex> lock(CS);
  PurgeExpiredClients();
  client->Setpool_expiry(TickDeadline(FPoolTimeout));
  FClients.insert(FClients.begin(), client);
  while (static_cast<int>(FClients.size()) > std::max(FPoolSize, 0)) FClients.pop_back();
}

void THTTPSClientPool::DiscardClient(const TRef<IHTTPSClient>& client) {
  if (!client) return;
  try {
    client->http().Disconnect();
  } catch (...) {
    PassOnOutOfMemory();
    // The client goes anyway; a failing close changes nothing for the caller.
  }
}

TRef<IwltCertStorage> THTTPSClientPool::CACertStorage() {
  std::lock_guard<std::mutex> lock(CS);
  return FCACertStorage;
}
TSBErrorEvent THTTPSClientPool::DefaultSBErrorHandler() {
  std::lock_guard<std::mutex> lock(CS);
  return FDefaultSBErrorHandler;
}
int THTTPSClientPool::PoolSize() {
  std::lock_guard<std::mutex> lock(CS);
  return FPoolSize;
}
int THTTPSClientPool::PoolTimeout() {
  std::lock_guard<std::mutex> lock(CS);
  return FPoolTimeout;
}
TRef<IwltTunnelManager> THTTPSClientPool::TunnelManager() {
  std::lock_guard<std::mutex> lock(CS);
  return FTunnelManager;
}
void THTTPSClientPool::SetCACertStorage(const TRef<IwltCertStorage>& value) {
  std::lock_guard<std::mutex> lock(CS);
  FCACertStorage = value;
}
void THTTPSClientPool::SetDefaultSBErrorHandler(const TSBErrorEvent& value) {
  std::lock_guard<std::mutex> lock(CS);
  FDefaultSBErrorHandler = value;
}
void THTTPSClientPool::SetPoolSize(int value) {
  std::lock_guard<std::mutex> lock(CS);
  FPoolSize = value;
}
void THTTPSClientPool::SetPoolTimeout(int value) {
  std::lock_guard<std::mutex> lock(CS);
  FPoolTimeout = value;
}
void THTTPSClientPool::SetTunnelManager(const TRef<IwltTunnelManager>& value) {
  TRef<IwltTunnelManager> previous;
  std::lock_guard<std::mutex> lock(CS);
  previous = FTunnelManager;  // released after the lock, by the guard's order
  FTunnelManager = value;
}
std::int64_t THTTPSClientPool::MaxResponseSize() {
  std::lock_guard<std::mutex> lock(CS);
  return FMaxResponseSize;
}
void THTTPSClientPool::SetMaxResponseSize(std::int64_t bytes) {
  std::lock_guard<std::mutex> lock(CS);
  FMaxResponseSize = bytes;
}
int THTTPSClientPool::Count() {
  std::lock_guard<std::mutex> lock(CS);
  return static_cast<int>(FClients.size());
}
TRef<IHTTPSClient> THTTPSClientPool::GetClient(int index) {
  std::lock_guard<std::mutex> lock(CS);
  if (index < 0 || index >= static_cast<int>(FClients.size())) return nullptr;
  return FClients[static_cast<std::size_t>(index)];
}

}  // namespace halyard
