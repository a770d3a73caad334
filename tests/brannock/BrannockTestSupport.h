// What the download client's tests share: a framework with the fake registrar, a settings store
// and a log the test reads, the base directory in a scratch folder, and ER7 helpers.
#pragma once

#include <string>
#include <vector>

#include "brannock/HL7BrannockProcessMessage.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "hl7client/registrar/HL7MessageSourceExceptions.h"
#include "hl7server/HL7MessageModifier.h"
#include "routing/EMailConnections.h"
#include "routing/TolvaneACKManager.h"
#include "routing/TolvaneArchiver.h"
#include "routing/ebRunNumber.h"
#include "support/FakeBrannockConfig.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {

// Gives each test a newly started framework whose registrar, storage, log and base directory are
// the fixture's own members, so a test can prepare them and read them back. SetUp makes its
// registrations before it starts the framework and creates Process after it. TearDown runs the
// other way: the process, the hooks and the managers go first and the framework stops last. Set
// and Load prepare a setting and a combo's current message.
class BrannockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterConfig();
    RegisterHL7();
    RegisterHL7Client();
    TTestServices services;
    services.HL7Registrar = Registrar;
    services.GlobalStorage = Storage;
    services.Log = Log;
    services.BaseDirectory = Base.Path() + "/";
    StartTestFramework(services);
    ReleaseFrameworkConfig();
    Process = MakeRef<TBrannockProcess>();
  }
  void TearDown() override {
    Process = nullptr;
    // These hooks are not members and would outlive the fixture; null takes out what a test put in
    // them, so the next test starts without it.
    SetHL72PITMaker(nullptr);
    SetBrannockReadBack(nullptr);
    SetMessageModifierFactory(nullptr);
    ReleaseACKManager();
    ReleaseTolvaneArchiver();
    ReleaseRunNumberManager();
    ReleaseMsgSrcExceptions();
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  // `text` loaded in individual-message mode with its first message current.
  static void Load(THL7ComboBase& combo, const std::string& text) {
    combo.LoadFromString(text);
    combo.HL7Decoder().SetIndividualMessages(true);
    combo.HL7Decoder().SetMessageIndex(0);
  }
  void Set(const std::string& section, const std::string& key, const std::string& value) {
    // The value is written before the configuration is released, so a configuration built
    // afterwards finds it in the store.
    Storage->Set(section, key, value);
    ReleaseFrameworkConfig();
  }

  ScopedFolder Base{"brannock"};
  TRef<TFakeStorage> Storage = MakeRef<TFakeStorage>();
  TRef<TFakeHL7Registrar> Registrar = MakeRef<TFakeHL7Registrar>();
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<TBrannockProcess> Process;
};

}  // namespace halyard
