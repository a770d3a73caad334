#include "PKI/PKICalls.h"

#include "PKI/PKIGlobal.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "wlt/wltX509.h"

namespace halyard {

namespace {

constexpr const char* kCACopyFailed = "Failed to load X.509 cert subject = %s";

}  // namespace

void AddDERCertificateToStorage(const std::vector<std::uint8_t>& der,
                                const TRef<IwltCertStorage>& storage) {
  std::unique_ptr<TX509Cert> certificate = storage->CreateCertificate();
  if (!certificate->LoadFromBuffer(
          std::string_view(reinterpret_cast<const char*>(der.data()), der.size())))
    throw Exception("The certificate's data cannot be read");
  storage->Add(*certificate, false);
}

void AddPKICACertificatesToStorage(const TRef<IwltCertStorage>& storage,
                                   const TRef<IPKICertificatesAccess>& source) {
  TRef<IPKICertificatesAccess> access = source ? source : TRef<IPKICertificatesAccess>(GetPKI());
  TRef<IPKICertificates> certificates = access->GetCertificates(TCertificateType::ctCA);
  const int count = certificates ? certificates->Count() : 0;
  for (int index = 0; index < count; ++index) {
    TRef<IPKICertificate> certificate = certificates->GetCertificate(index);
    if (!certificate || certificate->IsCACertificate() != "Yes") continue;
    try {
      AddDERCertificateToStorage(access->ExportCertificate(certificate), storage);
    } catch (const Exception& e) {
      if (TRef<IebLog> log = FrameworkLog())
        log->SendString(llError, kCACopyFailed, {certificate->Subject()}, e.Message());
    }
  }
}

}  // namespace halyard
