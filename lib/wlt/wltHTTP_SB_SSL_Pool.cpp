#include "wlt/wltHTTP_SB_SSL_Pool.h"

#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltUtil.h"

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

}  // namespace halyard
