// Where the transport finds the program's certificates: the PKI installs a certificate source
// here (the PKI sits above the transport, so it calls in, not the other way round). The TLS
// client certificate loader and the TLS stores read it; with nothing installed nothing is found
// and no CA certificate is added, each said once at level 2 in the program log.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "wlt/wltCertStorage.h"

namespace halyard {

// Which certificates of a source are asked for.
enum class TPKICertificateType {
  ctAll,
  ctSigning,
  ctEncryption,
  ctCA,
  ctIntermediate,
  ctSelfSigned,
  ctRoot
};

// One certificate of a source.
class IPKICertificateEntry : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{580BEC01-3E14-4440-AD97-DA2008BDFA62}";
  // The subject's common name.
  virtual std::string CommonName() = 0;
  // "Yes" for a CA certificate, else "No".
  virtual std::string IsCACertificate() = 0;
  virtual bool HasPrivateKey() = 0;
  // The certificate alone, DER.
  virtual std::string DER() = 0;
  // The certificate with its private key (null when the key cannot be had). The caller gets its
  // own object.
  virtual TRef<IwltX509Certificate> CertificateWithKey() = 0;
};

class IPKICertificateSource : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{F1A3C92F-C264-4C88-BD5D-55625ED59E22}";
  // The source's certificates of that kind, in the source's order.
  virtual std::vector<TRef<IPKICertificateEntry>> GetCertificates(TPKICertificateType type) = 0;
  // The common name of the default key (the client certificate for TLS).
  virtual std::string DefaultKeyName() = 0;
  // Adds every certificate of the source marked as a CA certificate to `storage`; one that cannot
  // be added is logged and skipped.
  virtual void AddCACertificatesTo(const TRef<IwltCertStorage>& storage) = 0;
};

using TPKICertificateSourceAccessor = std::function<TRef<IPKICertificateSource>()>;

// The PKI installs its accessor; an empty accessor removes it.
void SetPKICertificateSourceAccessor(TPKICertificateSourceAccessor accessor);
// The installed source, or null.
TRef<IPKICertificateSource> InstalledPKICertificateSource();
// `source`, or the installed one when `source` is null; null when there is neither. Then, once for
// each `purpose` until a source is installed, "No PKI certificate source installed: %s" is logged
// at level 2 with the purpose.
TRef<IPKICertificateSource> PKICertificateSourceFor(const TRef<IPKICertificateSource>& source,
                                                    const std::string& purpose);
// The CA certificates of `source` (null: the installed source) into `storage`; with no source
// nothing is added.
void AddPKICACertificatesTo(const TRef<IwltCertStorage>& storage,
                            const TRef<IPKICertificateSource>& source = nullptr);

}  // namespace halyard
