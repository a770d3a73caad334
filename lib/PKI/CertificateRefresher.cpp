/*
 * Walks the signing certificates of the key ring, skips those with a private key, and has the key
 * ring load each remaining one from the directory by common name.
 */
#include "PKI/CertificateRefresher.h"

#include <utility>

#include "PKI/LocalPKIKeys.h"
#include "core/Exception.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/SysUtils.h"
#include "core/ebStatusIntf.h"
#include "util/ebString.h"

namespace halyard {

namespace {

void ShowStatus(const std::string& text) {
  // Without a framework or status manager the text is dropped silently.
  if (TRef<IFramework> framework = Framework())
    if (TRef<IStatusManager> status = framework->StatusManager()) status->SetStatusText(text, 0);
}

}  // namespace

TCertificateRefresher::TCertificateRefresher() : FPKI(CreateLocalPKIKeys()) {}
TCertificateRefresher::TCertificateRefresher(TRef<IPKIKeys> keys) : FPKI(std::move(keys)) {}
TCertificateRefresher::~TCertificateRefresher() = default;

int TCertificateRefresher::Execute() {
  TRef<IPKICertificates> certificates = FPKI->GetCertificates(TCertificateType::ctSigning);
  int refreshed = 0;
  // A null list counts as empty, so the run returns 0.
  const int count = certificates ? certificates->Count() : 0;
  for (int i = 0; i < count; ++i) {
    TRef<IPKICertificate> certificate = certificates->GetCertificate(i);
    if (!certificate || certificate->IsPrivateKeyAvailable()) continue;
    const std::string commonName = certificate->CommonName();
    bool loaded = false;
    std::string failure;
    try {
      loaded = FPKI->LoadCertificatesFromLDAP(commonName);
    } catch (const Exception& e) {
      failure = e.ClassName() + ":" + e.Message();
    }
    if (loaded) {
      ShowStatus(Format(kRefreshedCertificateStatus, {commonName}));
      ++refreshed;
    } else {
      // When the look-up returns false without raising, failure is empty and the line ends after
      // the arrow.
      ShowStatus(Format(kRefreshFailedStatus, {commonName, failure}));
    }
  }
  return refreshed;
}

}  // namespace halyard
