// The framework the editing model's tests run in: a registrar with fixed home identifiers and
// counted order numbers, settings in memory, a logged-in user with a provider identity, the HL7
// segment classes registered; and small helpers that read the model's segments as ER7 text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/ConfigObjects.h"
#include "core/Exception.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/registrar/HL7RegistrarDirectory.h"
#include "support/FakeLogin.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "util/UtilExceptions.h"

namespace halyard {

// Order identifiers "ORDER1", "ORDER2" ... or, with FailOrderIDs, the registrar's failure. The
// providers of FProviders count as cached; the practice's doctors are FPracticeDoctors.
class TEditingRegistrar : public TFakeHL7Registrar, public virtual IHL7RegistrarDirectory {
 public:
  bool HaveProviderinCache(const std::string& idNumber) override {
    return FProviders.count(idNumber) > 0;
  }
  void ForceMyServerZDL(const TRef<IZDL>&) override {}
  TRef<IZDL> GetServerZDL(const TRef<IHL7HD>&) override { return nullptr; }
  TRef<IHL7HDList> KnownServers() override { return nullptr; }
  std::string UniversalServiceID_Name(const std::string& id) override { return id; }
  TRef<IHL7XCNList> PracticeDoctors() override { return FPracticeDoctors; }
  TRef<IHL7XCNList> PracticeDoctorsAbbreviated() override { return FPracticeDoctors; }
  TRef<IHL7XCN> UserXCN() override { return nullptr; }
  TRef<IHL7XCNList> FPracticeDoctors;
  std::string NewOrderID() override {
    if (FailOrderIDs) throw EHL7Exception("No GUID could be made");
    return "ORDER" + std::to_string(++FOrderIDs);
  }
  // The referral conversion completes its providers from the cache; nothing to add here.
  void CompletePRD(const TRef<IPRD>&) override {}
  bool FailOrderIDs = false;
  int FOrderIDs = 0;
};

// A logged-in user whose provider identity is Dr Jane CITIZEN, 0499999A.
class TEditingLogin : public TFakeLogin {
 public:
  TRef<IHL7XCN> UserXCN() override {
    TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
    xcn->SetIDNumber("0499999A");
    xcn->SetFamilyName("CITIZEN");
    xcn->SetGivenName("Jane");
    return xcn;
  }
};

// The editing library's assertion failure `text`, with where it failed after it.
inline void ExpectEditingAssertion(const std::function<void()>& call, const std::string& text) {
  try {
    call();
    ADD_FAILURE() << "no assertion failure, expected \"" << text << "\"";
  } catch (const EAssertionFailed& e) {
    EXPECT_TRUE(e.Message().starts_with(text + " (lib/editing/")) << e.Message();
  }
}

// A failure of any class of the program's hierarchy with exactly `message`.
inline void ExpectEditingFailure(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "nothing raised, expected \"" << message << "\"";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

class TEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.HL7Registrar = Registrar;
    services.GlobalStorage = Storage;
    StartTestFramework(services);
    RunningTestFramework().FSecurity = MakeRef<TEditingLogin>();
    RegisterHL7();
  }
  void TearDown() override {
    ReleaseFrameworkConfig();
    StopTestFramework();
  }

  // The container's segments, each followed by "\r".
  static std::string Text(THL7ComboBase& combo) { return combo.AsString(); }
  // The names of the container's segments joined with " ".
  static std::string Names(THL7ComboBase& combo);

  TRef<TEditingRegistrar> Registrar = MakeRef<TEditingRegistrar>();
  TRef<TFakeStorage> Storage = MakeRef<TFakeStorage>();
};

}  // namespace halyard
