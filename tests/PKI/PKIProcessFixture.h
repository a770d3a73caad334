// The ground of tests that use the process-wide PKI: a test framework over in-memory settings in
// a scoped folder (the data folder), a recording log, key stores of their own, and the PKI of
// GetPKI made by the test's factory. The directory address is a loopback one, so the LDAP
// tests' fake directory answers.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "PKI/IPKI.h"
#include "PKI/PKIGlobal.h"
#include "PKI/RegisterPKI.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "hl7/RegisterHL7.h"
#include "json/RegisterJSON.h"
#include "platform/KeyStore.h"
#include "platform/MachineSecretKey.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard::pkitest {

// The process PKI with the PKI lock held while the handle lives: LockedPKI()->Call(...) holds it
// for the one statement, as the process instance asks of every caller.
class LockedPKI {
 public:
  IPKI* operator->() const { return FPKI.get(); }

 private:
  TPKILockBracket FLock;
  TRef<IPKI> FPKI = GetPKI();
};

class PKIProcessFixture : public ::testing::Test {
 protected:
  explicit PKIProcessFixture(const char* folder) : FFolder(folder) {}

  // Starts the framework with `status` as its status manager and `registrar` as its HL7 registrar
  // (either may be null) and `factory` as the maker of the PKI instance.
  void StartPKIFramework(std::function<TRef<IPKI>()> factory,
                         const TRef<IStatusManager>& status = nullptr,
                         const TRef<IHL7Registrar>& registrar = nullptr) {
    RegisterJSON();
    RegisterHL7();
    RegisterConfig();
    RegisterPKI();
    SetKeyStoreFiles(FFolder.File("user-registry"), FFolder.File("machine-registry"));
    FStorage->FileName = FFolder.File("Halyard.db3");
    FStorage->Set("LDAP", "HIC_DIRECTORY_ADDRESS", "127.0.0.1");
    TTestServices services;
    services.GlobalStorage = FStorage;
    services.UserStorage = MakeRef<TFakeStorage>();
    services.BaseDirectory = FFolder.Path() + "/";
    services.Log = FLog;
    services.StatusManager = status;
    services.HL7Registrar = registrar;
    StartTestFramework(services);
    SetPKIFactory(std::move(factory));
  }
  void StopPKIFramework() {
    ReleasePKIGlobals();
    SetPKIFactory(nullptr);
    ReleaseAllFrameworkConfigs();
    StopTestFramework();
    SetKeyStoreFiles("", "");
    ForgetMachineSecretKeys();
  }

  ScopedFolder FFolder;
  TRef<TFakeStorage> FStorage = MakeRef<TFakeStorage>();
  TRef<TLinesLog> FLog = MakeRef<TLinesLog>();
};

}  // namespace halyard::pkitest
