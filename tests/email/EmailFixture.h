// A running test framework with a recording log and in-memory settings, the process's HTTPS
// client pool, and report identities that need no registrar: for the tests of the administrative
// mail.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "email/AdminXMLSender.h"
#include "email/WatcherXML.h"
#include "XML/RegisterXML.h"
#include "hl7/RegisterHL7.h"
#include "hl7/HL7RegistrarFake.h"
#include "platform/TempFiles.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "wlt/wltPKISource.h"

namespace halyard {

class EmailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterConfig();
    Global = MakeRef<TFakeStorage>();
    Log = MakeRef<TLinesLog>();
    RegisterXML();
    RegisterHL7();
    TTestServices services;
    services.Log = Log;
    services.GlobalStorage = Global;
    services.HL7Registrar = Registrar;
    services.BaseDirectory = BaseDirectory;
    StartTestFramework(services);
    // Attachments pass through the program's temporary folder: the test's own, not one in the
    // working folder.
    FinalizeTempFiles();
    RegisterTempBaseDirectoryFunction([this] { return TempBase.Path(); });
    ReleaseFrameworkConfig();
    CreateHTTPSClientPool();
  }
  void TearDown() override {
    SetReportIdentitySource(nullptr);
    SetAdminProxyPoster(nullptr);
    FreeHTTPSClientPool();
    SetPKICertificateSourceAccessor(nullptr);
    ReleaseFrameworkConfig();
    StopTestFramework();
    FinalizeTempFiles();
  }
  void SetSetting(const std::string& section, const std::string& key, const std::string& value) {
    Global->Set(section, key, value);
    ReleaseFrameworkConfig();
  }

  // The framework's data folder (empty: a folder of the framework's own); a subclass may set it
  // before SetUp.
  std::string BaseDirectory;
  TRef<TFakeStorage> Global;
  TRef<TFakeHL7Registrar> Registrar = MakeRef<TFakeHL7Registrar>();
  TRef<TLinesLog> Log;
  ScopedFolder TempBase{"email-temp"};
};

}  // namespace halyard
