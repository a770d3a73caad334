// The framework the routing service tests run in: a fake global store, a log that keeps its
// lines, a recording administrator mailer and a fresh base directory.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/ebInterface.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/RecordingMailer.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {

class TRoutingServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    TTestServices services;
    services.HL7Registrar = FRegistrar;
    services.Log = FLog;
    services.GlobalStorage = FGlobal;
    services.BaseDirectory = Base();
    StartTestFramework(services);
    TRef<TRecordingMailer> mailer = FMailer;
    SetEMailSenderAccessor([mailer] { return TRef<IEMailSender>(mailer); });
  }
  void TearDown() override {
    SetEMailSenderAccessor(nullptr);
    StopTestFramework();
  }
  std::string Base() const { return FBase.Path() + "/"; }

  ScopedFolder FBase{"routing"};
  TRef<TFakeHL7Registrar> FRegistrar = MakeRef<TFakeHL7Registrar>();
  TRef<TLinesLog> FLog = MakeRef<TLinesLog>();
  TRef<TFakeGlobalStorage> FGlobal = MakeRef<TFakeGlobalStorage>();
  TRef<TRecordingMailer> FMailer = MakeRef<TRecordingMailer>();
};

}  // namespace halyard
