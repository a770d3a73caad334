// A security token for tests: its label, serial number and log-in state are the test's; it logs
// in with "1234" only and keeps every PIN it was given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "PKI/PKIObjects.h"
#include "util/ebCommon.h"

namespace halyard::pkitest {

// Connect and Disconnect move LoggedIn, which Connected reports, and a test may also set that
// field directly. Label and serial number come from the fields of the same name. The remaining
// queries give fixed empty answers, so code under test can ask them without a real device.
class TScriptedToken : public TebInterfacedObject, public virtual IPKIToken {
 public:
  explicit TScriptedToken(std::string label = "Token Label", std::string serial = "1")
      : Label(std::move(label)), Serial(std::move(serial)) {}
  std::string Label;
  std::string Serial;
  bool LoggedIn = false;
  std::vector<std::string> PINs;
  void Connect(std::string_view pin) override {
    // Kept before the comparison, so refused PINs are recorded as well. The entry is a copy, as
    // the view may not outlive the call.
    PINs.emplace_back(pin);
    // A wrong PIN leaves LoggedIn as it was; a token that is already connected stays connected.
    if (pin != "1234") throw EPKIException("PIN incorrect");
    LoggedIn = true;
  }
  std::string ALabel() override { return Label; }
  bool Connected() override { return LoggedIn; }
  void Disconnect() override { LoggedIn = false; }
  void* PsiObject() override { return nullptr; }
  std::string SerialNumber() override { return Serial; }
  std::string Model() override { return ""; }
  std::string Vendor() override { return ""; }
  std::string SlotID() override { return ""; }
  // Empty in either state; the log-in state is visible through Connected only.
  std::string IsLoggedIn() override { return ""; }
  std::string IsHardwareToken() override { return ""; }
  std::string IsRemoveableToken() override { return ""; }
  std::string IsWriteProtected() override { return ""; }
  std::string IsUserLoginRequired() override { return ""; }
  std::string IsUserPINSet() override { return ""; }
  std::string IsProtected() override { return ""; }
  std::string MaximumSessions() override { return ""; }
  std::string OpenSessions() override { return ""; }
  std::string MaximumPINLength() override { return ""; }
  std::string MinimumPINLength() override { return ""; }
  std::string TotalPublicMemory() override { return ""; }
  std::string FreePublicMemory() override { return ""; }
  std::string HardwareVersion() override { return ""; }
  std::string FirmwareVersion() override { return ""; }
  // Adds nothing and leaves existing entries in the caller's list.
  void ValueList(TStringList&) override {}
  std::string FreePrivateMemory() override { return ""; }
  std::string TotalPrivateMemory() override { return ""; }
};

}  // namespace halyard::pkitest
