// Fetches the certificates of every correspondent whose signing certificate is in the key ring
// again from the certificate directory, so the key ring holds what the directory holds now. The
// practice's own keys (those with a private key) are left alone. Each look-up reports one status
// line in panel 0; a failed look-up does not stop the run.
#pragma once

#include "PKI/IPKIKeys.h"

namespace halyard {

inline constexpr const char* kRefreshedCertificateStatus = "Updated %s PKI certificate";
inline constexpr const char* kRefreshFailedStatus = "Failed LDAP Update for %s -> %s";

class TCertificateRefresher {
 public:
  // On the local key ring (CreateLocalPKIKeys), or on `keys`.
  TCertificateRefresher();
  explicit TCertificateRefresher(TRef<IPKIKeys> keys);
  virtual ~TCertificateRefresher();
  TCertificateRefresher(const TCertificateRefresher&) = delete;
  TCertificateRefresher& operator=(const TCertificateRefresher&) = delete;

  // The number of certificates refreshed. A common name on two certificates is looked up and
  // counted twice. A failure to read the key ring passes out.
  int Execute();

 private:
  TRef<IPKIKeys> FPKI;
};

}  // namespace halyard
