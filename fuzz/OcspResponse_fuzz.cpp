// Stapled OCSP responses into the HTTPS client's status check: random bytes, and responses of the
// test PKI (as made, freshly signed about a chosen certificate, or with bytes flipped and cut). The
// check passes or raises EElSSLError with one of its four texts; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/SysUtils.h"
#include "support/net/TestPKI.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltHTTP_SB_SSL.h"

namespace {

using halyard::testnet::TOcspCase;
using halyard::testnet::TTestCert;
using halyard::testnet::TTestPKI;

struct TOcspFixture {
  const TTestPKI& PKI = TTestPKI::Shared();
  halyard::TRef<halyard::IwltCertStorage> Trust = [this] {
    halyard::TRef<halyard::IwltCertStorage> store =
        halyard::MakeRef<halyard::TwltMemoryCertStorage>();
    store->Add(halyard::TX509Cert(PKI.Root().Cert.get(), nullptr), false);
    return store;
  }();
  halyard::TX509Cert Server{PKI.Server().Cert.get(), nullptr};
  halyard::TX509Cert Revoked{PKI.Revoked().Cert.get(), nullptr};
};

bool IsStatusText(const std::string& text) {
  return text == halyard::kStatusBadResponse || text == halyard::kStatusInvalidSignature ||
         text == halyard::kStatusRevoked || text == halyard::kStatusUnknown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  static TOcspFixture* fixture = new TOcspFixture;
  FuzzedDataProvider input(data, size);
  const int subjectChoice = input.ConsumeIntegralInRange(0, 2);
  const int mode = input.ConsumeIntegralInRange(0, 2);
  std::string der;
  if (mode == 0) {
    der = input.ConsumeRemainingBytesAsString();
  } else {
    const auto which = static_cast<TOcspCase>(input.ConsumeIntegralInRange(0, 4));
    if (mode == 1) {
      der = fixture->PKI.OcspResponse(which);
    } else {
      const TTestCert& subject =
          input.ConsumeBool() ? fixture->PKI.Server() : fixture->PKI.Revoked();
      const TTestCert& signer =
          input.ConsumeBool() ? fixture->PKI.OcspResponder() : fixture->PKI.Server();
      der = fixture->PKI.OcspResponseFor(subject, which, signer);
    }
    const int flips = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < flips && !der.empty(); ++i) {
      const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, der.size() - 1);
      der[at] = static_cast<char>(der[at] ^ input.ConsumeIntegral<std::uint8_t>());
    }
    der.resize(input.ConsumeIntegralInRange<std::size_t>(0, der.size()));
  }
  const TX509Cert* subject = subjectChoice == 0   ? nullptr
                             : subjectChoice == 1 ? &fixture->Server
                                                  : &fixture->Revoked;
  std::size_t lines = 0;
  fuzz::Guarded([&] {
    try {
      CheckStapledOCSPResponse(der, subject, *fixture->Trust,
                               [&](const std::string& fmt, const TArgs& args) {
                                 lines += Format(fmt, args).size();
                               });
    } catch (const EElSSLError& e) {
      if (!IsStatusText(e.Message())) __builtin_trap();
    }
  });
  return 0;
}
