// The signing strategies' view of a machine with no token in it: no token counts, and the token
// wait prompt is answered as the test says (by default: closed without one).
#pragma once

#include <functional>
#include <string>

#include "PKI/SignatureStrategies.h"

namespace halyard {

class TNoTokenSigningServices : public TebInterfacedObject, public virtual IPKISigningServices {
 public:
  explicit TNoTokenSigningServices(std::function<bool()> waitForToken = [] { return false; })
      : FWaitForToken(std::move(waitForToken)) {}

  int TokenCount() override { return 0; }
  TRef<IPKIToken> Token(int) override { return nullptr; }
  std::string DefaultKeyName() override { return {}; }
  std::string TokenKeyName(const TRef<IPKIToken>&) override { return {}; }
  bool FindSigningCertificate(const std::string&, TRef<IPKICertificate>&) override {
    return false;
  }
  void LogIn(const TRef<IPKIToken>&, const std::string&) override {}
  void RefreshTokenKeys(const TRef<IPKIToken>&) override {}
  TPKISignatureBytes SignDetached(const TPKISignatureBytes&,
                                  const TRef<IPKICertificate>&) override {
    return {};
  }
  bool SignatureOK(const TPKISignatureBytes&, const TPKISignatureBytes&, std::string&,
                   std::string&) override {
    return false;
  }
  bool WaitForToken() override {
    ++Waits;
    return FWaitForToken();
  }
  int Waits = 0;

 private:
  std::function<bool()> FWaitForToken;
};

}  // namespace halyard
