// The key-ring service tests' shared ground: a service over a key ring in a scoped folder, a
// trace logger that keeps its lines, a log that keeps the audit records, and a small hierarchy
// made once per process.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PKI/PKIExceptions.h"
#include "PKI/PKIService.h"
#include "PKI/PKIX509Certificate.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKIKeyring.h"

namespace halyard::pkitest {

using testnet::IssueKeyringCert;
using testnet::TKeyringCertRequest;
using testnet::TTestCert;

// Keeps every trace line (formatted) instead of writing it.
class TTraceLines : public TQDLoggerStub {
 public:
  void SendFmtMsg(const std::string& fmt, const TArgs& args) override {
    Lines.push_back(Format(fmt, args));
  }
  void SendMsg(const std::string& msg) override { Lines.push_back(msg); }
  void SendString(const std::string& msg, const std::string& value) override {
    Lines.push_back(msg + " " + value);
  }
  int CountWith(const std::string& part) const {
    int count = 0;
    for (const std::string& line : Lines) count += line.find(part) != std::string::npos;
    return count;
  }
  std::vector<std::string> Lines;
};

// Root CA -> "Alice" (signing and encryption), made once.
struct TKeyringWorld {
  std::unique_ptr<TTestCert> Root =
      IssueKeyringCert({.CommonName = "Keyring Test Root", .NotAfterDays = 3650, .IsCA = true},
                       nullptr);
  std::unique_ptr<TTestCert> Alice = IssueKeyringCert({.CommonName = "Alice"}, Root.get());
  std::unique_ptr<TTestCert> OtherRoot = IssueKeyringCert(
      {.CommonName = "Keyring Other Root", .NotAfterDays = 3650, .IsCA = true}, nullptr);

  static const TKeyringWorld& Get() {
    static const TKeyringWorld* world = new TKeyringWorld;
    return *world;
  }
};

inline TPKIBytes Bytes(const std::string& text) {
  return TPKIBytes(text.begin(), text.end());
}

constexpr TPKI_KeyringSecurity_Options kRootCA =
    PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA);
constexpr TPKI_KeyringSecurity_Options kUnknownCA =
    PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowUnknownCA);
constexpr TPKI_KeyringSecurity_Options kExpired =
    PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_allowExpired);

class KeyRingFixture : public ::testing::Test {
 protected:
  static constexpr const char* kPassword = "ring-Pass-7781";

  KeyRingFixture() {
    FTrace = MakeRef<TTraceLines>();
    SetQDLogger(FTrace);
    FLog = MakeRef<TLinesLog>();
    FService = MakeRef<TPKIService>();
    FService->SetLog(FLog);
  }
  ~KeyRingFixture() override { SetQDLogger(nullptr); }

  const TKeyringWorld& World() const { return TKeyringWorld::Get(); }
  std::string Ring() const { return FFolder.File("PKIKeyring.pfx"); }
  // A new service over the ring with the root in it.
  void CreateWithRoot() {
    FService->CreateKeyRing(Ring(), kPassword);
    FService->ImportCertificateintoStore(Bytes(World().Root->Der()), kRootCA);
  }
  TRef<TPKIService> Reopened(const std::string& file, const std::string& password = kPassword) {
    auto service = MakeRef<TPKIService>();
    service->OpenKeyRing(file, password);
    return service;
  }
  int AuditCount(const std::string& action) const {
    return static_cast<int>(FLog->CallsWith(1, "PKI Keyring " + action).size());
  }

  ScopedFolder FFolder{"pki-keyring"};
  TRef<TTraceLines> FTrace;
  TRef<TLinesLog> FLog;
  TRef<TPKIService> FService;
};

// Runs `call` and expects EPKIException (or a subclass) with `code` and `message`.
inline void ExpectPKIError(const std::function<void()>& call, std::int32_t code,
                           const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "nothing raised, expected \"" << message << "\"";
  } catch (const EPKIException& e) {
    EXPECT_EQ(e.Errorcode(), code) << e.Message();
    EXPECT_EQ(e.Message(), message);
  }
}

}  // namespace halyard::pkitest
