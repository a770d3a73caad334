// The patient and provider finders with the fake request thread and a fake provider cache: one
// search per Clear, the PID and STF readings, the choice among several patients, and the cache
// answering (or being filled) before the provider event.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "hl7/IPIDGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/FakeRequestThread.h"
#include "hl7client/HL7ClientServicesFixture.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/lookups/HL7Finders.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "hl7client/caches/USTFCache.h"
#include "config/ConfigObjects.h"
#include "support/FakeStore.h"

namespace halyard {
namespace {

constexpr const char* kFinderReplyHeader = "MSH|^~\\&|SRV|FAC||C|20240601||ADR^A19|R1|P|2.3.1\rMSA|AA\r";

// The fake registrar with a provider cache that the finders can ask and fill.
class TFinderRegistrar : public TFakeHL7Registrar {
 public:
  bool HaveProviderinCache(const std::string& idNumber) override {
    return FProviders.count(idNumber) > 0;
  }
  void AddSTF(const TRef<ISTF>& stf) override {
    Added.push_back(stf->GetPrimary_Key_Value_STF()->GetIdentifier());
  }
  std::vector<std::string> Added;
};

TRef<ISTF> STFSegment(const std::string& text) {
  TRef<ISTF> stf;
  EXPECT_TRUE(THL7ComboBase::SegmentFromString("STF", text, stf));
  return stf;
}

class HL7FindersTest : public THL7ClientServicesTest {
 protected:
  void SetUp() override {
    THL7ClientServicesTest::SetUp();
    RunningTestFramework().FHL7Registrar = FRegistrar;
    Fakes.Install();
  }
  void TearDown() override {
    Fakes.Remove();
    RunningTestFramework().FHL7Registrar = Registrar;
    THL7ClientServicesTest::TearDown();
  }

  TRef<TFinderRegistrar> FRegistrar = MakeRef<TFinderRegistrar>();
  TFakeRequestSubsystem Fakes;
};

TEST_F(HL7FindersTest, APatientFinderSearchesOnceUntilCleared) {
  THL7PatientFinder finder;
  std::vector<std::string> found;
  finder.OnHaveFoundPatient = [&](TObject* sender, const TRef<IPID>& pid) {
    EXPECT_EQ(sender, &finder);
    found.push_back(pid->GetPatient_Name(0)->GetFamilyName());
  };
  finder.SetServerConnection(Main);
  finder.SetEnabled(false);
  finder.FindPatient("Smith", "Jo", "19700101");
  EXPECT_TRUE(Fakes.Producers->Made().empty());
  finder.SetEnabled(true);
  Fakes.Producers->Queue(std::string(kFinderReplyHeader) + "PID|1||42||Smith^Jo\r");
  finder.FindPatient("Smith", "Jo", "19700101");
  finder.FindPatient("Other", "Al", "19800101");
  ASSERT_TRUE(Fakes.MainThread.PumpUntil([&] { return found.size() == 1; }));
  EXPECT_EQ(found, (std::vector<std::string>{"Smith"}));
  const auto made = Fakes.Producers->Made();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->Surname + "|" + made[0]->Firstname + "|" + made[0]->DOB,
            "Smith|Jo|19700101");
  EXPECT_EQ(made[0]->MaxMatches, 100);
  EXPECT_EQ(made[0]->MatchType, TLookupMatchType::mtExact);
  EXPECT_EQ(made[0]->Token, 1);
  EXPECT_EQ(made[0]->MessageType, THL7MessageType::mtORU_R);
  EXPECT_EQ(made[0]->Connection.get(), static_cast<IHL7Connect*>(Main.get()));
  finder.Clear();
  Fakes.Producers->Queue(std::string(kFinderReplyHeader) + "PID|1||43||Other^Al\r");
  finder.FindPatient("Other", "Al", "19800101");
  ASSERT_TRUE(Fakes.MainThread.PumpUntil([&] { return found.size() == 2; }));
  EXPECT_EQ(found[1], "Other");
}

TEST_F(HL7FindersTest, SeveralPatientsAreOfferedToTheReceiverAndLogged) {
  const std::string reply = std::string(kFinderReplyHeader) +
                            "PID|1||1||Ames\rPV1|1\rPID|2||2||Bell\rPID|3||3||Cole\r";
  THL7PatientFinder finder;
  int raised = 0;
  finder.OnHaveFoundPatient = [&](TObject*, const TRef<IPID>&) { ++raised; };
  finder.ProcessResponse(reply);
  EXPECT_EQ(raised, 0);
  ASSERT_EQ(FLog->CallsWith(3, kManyPatientsFound).size(), 1u);
  EXPECT_EQ(FLog->CallsWith(3, kManyPatientsFound)[0].Value, reply);

  std::string chosen;
  finder.OnHaveFoundMultiplePatients = [](TObject*, THL7Combo& combo, TRef<IPID>& pid) {
    return combo.HL7Decoder().FirstOfSegmentType("PID", pid);
  };
  finder.OnHaveFoundPatient = [&](TObject*, const TRef<IPID>& pid) {
    ++raised;
    chosen = pid->GetPatient_Name(0)->GetFamilyName();
  };
  finder.ProcessResponse(reply);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(chosen, "Ames");
  // No patient, no text: nothing.
  finder.ProcessResponse(std::string(kFinderReplyHeader));
  finder.ProcessResponse("");
  EXPECT_EQ(raised, 1);
}

TEST_F(HL7FindersTest, ACachedProviderIsAnsweredBeforeFindProviderReturns) {
  FRegistrar->FProviders["P1"] = STFSegment("STF|P1^Q||Cached^Doc");
  THL7ProviderFinder finder;
  std::vector<std::string> found;
  finder.OnHaveFoundProvider = [&](TObject* sender, const TRef<ISTF>& stf) {
    EXPECT_EQ(sender, &finder);
    found.push_back(stf->GetPrimary_Key_Value_STF()->GetIdentifier());
  };
  finder.FindProvider("P1", true);
  EXPECT_EQ(found, (std::vector<std::string>{"P1"}));
  EXPECT_EQ(FRegistrar->FProviderQueries, (std::vector<std::string>{"P1/UPIN"}));
  EXPECT_TRUE(FRegistrar->Added.empty());
  EXPECT_TRUE(Fakes.Producers->Made().empty());
}

TEST_F(HL7FindersTest, AProviderFromTheServerIsCachedBeforeTheEvent) {
  THL7ProviderFinder finder;
  std::vector<std::string> found;
  finder.OnHaveFoundProvider = [&](TObject*, const TRef<ISTF>& stf) {
    EXPECT_EQ(FRegistrar->Added.size(), found.size() + 1);
    found.push_back(stf->GetPrimary_Key_Value_STF()->GetIdentifier());
  };
  // On the calling thread.
  Fakes.Producers->Queue(std::string(kFinderReplyHeader) + "STF|P2^Q||Server^Doc\r");
  finder.FindProvider("P2", false);
  EXPECT_EQ(found, (std::vector<std::string>{"P2"}));
  // Through the broker; the search count is the token.
  Fakes.Producers->Queue(std::string(kFinderReplyHeader) + "STF|P3^Q||Server^Doc\r");
  finder.FindProvider("P3", true);
  EXPECT_EQ(found.size(), 1u);
  ASSERT_TRUE(Fakes.MainThread.PumpUntil([&] { return found.size() == 2; }));
  EXPECT_EQ(FRegistrar->Added, (std::vector<std::string>{"P2", "P3"}));
  const auto made = Fakes.Producers->Made();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->IDNumber + "/" + std::to_string(made[0]->Token), "P2/1");
  EXPECT_EQ(made[1]->IDNumber + "/" + std::to_string(made[1]->Token), "P3/2");
  EXPECT_EQ(made[1]->MessageType, THL7MessageType::mtSTF);
}

TEST_F(HL7FindersTest, TwoOrNoProvidersInAReplyRaiseNothing) {
  THL7ProviderFinder finder;
  int raised = 0;
  finder.OnHaveFoundProvider = [&](TObject*, const TRef<ISTF>&) { ++raised; };
  finder.ProcessResponse(std::string(kFinderReplyHeader) + "STF|P4\rSTF|P5\r");
  finder.ProcessResponse(std::string(kFinderReplyHeader));
  // A failed synchronous look-up gives nothing to read.
  Fakes.Producers->Queue(std::string(kFinderReplyHeader) + "STF|P6\r", false);
  finder.FindProvider("P6", false);
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(FRegistrar->Added.empty());
}

// The finder against the real provider cache, which the real registrar hands to the HL7 layer.
class HL7FindersRealCacheTest : public THL7ClientServicesTest {
 protected:
  void SetUp() override {
    THL7ClientServicesTest::SetUp();
    RunningTestFramework().FStore = FStore;
    RunningTestFramework().FGlobalStorage = FStore->Global();
    RunningTestFramework().FHL7Registrar = MakeRef<THL7Registrar>();
    SetSTFCacheDispatcher([](const TRef<IPxaThreadHandler>&) { return false; });
    OpenSTFCache();
    Fakes.Install();
  }
  void TearDown() override {
    Fakes.Remove();
    CloseSTFCache();
    SetSTFCacheDispatcher(nullptr);
    RunningTestFramework().FHL7Registrar = Registrar;
    ReleaseFrameworkConfig();
    THL7ClientServicesTest::TearDown();
  }

  TRef<TFakeStore> FStore = MakeRef<TFakeStore>();
  TFakeRequestSubsystem Fakes;
};

TEST_F(HL7FindersRealCacheTest, AProviderFoundOnceIsThenAnsweredFromTheCache) {
  THL7ProviderFinder finder;
  std::vector<std::string> found;
  finder.OnHaveFoundProvider = [&](TObject*, const TRef<ISTF>& stf) {
    found.push_back(stf->GetPrimary_Key_Value_STF()->GetIdentifier());
  };
  Fakes.Producers->Queue(std::string(kFinderReplyHeader) +
                         "STF|PK7|0001234W^^^AUSHICPR^UPIN|Family^Given^^^Dr\r");
  finder.FindProvider("0001234W", false);
  EXPECT_EQ(found, (std::vector<std::string>{"PK7"}));
  EXPECT_TRUE(GetSTFCache()->HaveProviderinCache("0001234W"));
  finder.FindProvider("0001234W", true);
  EXPECT_EQ(found, (std::vector<std::string>{"PK7", "PK7"}));
  EXPECT_EQ(Fakes.Producers->Made().size(), 1u);
}

}  // namespace
}  // namespace halyard
