// The fixture of the routing tests: a test framework with a recording log, in-memory settings
// and the fake HL7 registrar, the encryption manager with the script engine under "PKI", and the
// process's HTTPS client pool, all made for the test and freed after.
#pragma once

#include <gtest/gtest.h>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "connection/ScriptEngine.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "routing/RoutingExceptions.h"
#include "support/FakeStore.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "wlt/wltPKISource.h"

namespace halyard {

class RoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterConfig();
    RegisterHL7();
    RegisterRouting();
    TTestServices services;
    services.Log = FLog;
    services.GlobalStorage = FGlobal;
    services.SharedStorage = FShared;
    services.StorageSync = FSync;
    services.HL7Registrar = Registrar;
    StartTestFramework(services);
    StartEncryptionManager();
    ReleaseFrameworkConfig();
    CreateHTTPSClientPool();
    GetEncryptionManager()->RegisterEngine(etPKI, "PKI", EncryptionEngineClass<TScriptEngine>());
  }
  void TearDown() override {
    FreeHTTPSClientPool();
    SetPKICertificateSourceAccessor(nullptr);
    ReleaseFrameworkConfig();
    ShutdownEncryptionManager();
    StopTestFramework();
  }

  TRef<TLinesLog> FLog = MakeRef<TLinesLog>();
  TRef<TFakeGlobalStorage> FGlobal = MakeRef<TFakeGlobalStorage>();
  TRef<TFakeSharedStorage> FShared = MakeRef<TFakeSharedStorage>();
  TRef<TCountingSync> FSync = MakeRef<TCountingSync>();
  TRef<TFakeHL7Registrar> Registrar = MakeRef<TFakeHL7Registrar>();
};

}  // namespace halyard
