// For PKI tests: the stand-in trusted CA hierarchy in a scoped folder, put in place of the
// installed trusted folder for the object's lifetime. A key-ring test declares one before it runs
// InitializeKeyRing.
#pragma once

#include "PKI/PKITrustedCerts.h"
#include "support/net/TestPKITrusted.h"

namespace halyard {

class TTrustedStandInFolder {
 public:
  TTrustedStandInFolder() : FStandIns(TrustedCertificateFileNames()) {
    SetTrustedCertificatesFolder(FStandIns.Folder());
  }
  ~TTrustedStandInFolder() { SetTrustedCertificatesFolder(""); }
  TTrustedStandInFolder(const TTrustedStandInFolder&) = delete;
  TTrustedStandInFolder& operator=(const TTrustedStandInFolder&) = delete;

  const testnet::TTrustedStandIns& StandIns() const { return FStandIns; }

 private:
  testnet::TTrustedStandIns FStandIns;
};

}  // namespace halyard
