// The HL7 registrar: the built-in identity, re-reading it with one notification per change, the
// counter blocks (their ends near the largest number and at multiples of 100), control IDs that
// differ within a millisecond, the time zone and the settings it reads.
#include <gtest/gtest.h>

#include <set>

#include "config/ConfigObjects.h"
#include "core/ebObserverPattern.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "support/FakeStore.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// A plain global, because the observer list is given a bare function that can carry no state. It
// outlives a test, so a test that counts has to reset it before adding the function.
int gNotifications = 0;
void CountNotification() {
  ++gNotifications;
}

class THL7RegistrarClassTest : public ::testing::Test {
 protected:
  // The framework gets the same fake store twice, once as the store and once through its global
  // storage, so a value a test writes with FStore->Global() is the one the registrar reads.
  void SetUp() override {
    RegisterHL7();
    TTestServices services;
    services.Store = FStore;
    services.GlobalStorage = FStore->Global();
    StartTestFramework(services);
  }
  // Runs in the reverse direction of SetUp: the configuration is released while the framework is
  // still running.
  void TearDown() override {
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  // The cast to a reference throws std::bad_cast if the counter store is another type, so a wrong
  // store fails at once. The concrete type is needed for UpdateCount, which the block test
  // compares.
  TFakeStorage& Counters() { return dynamic_cast<TFakeStorage&>(*FStore->CounterStore()); }

  TRef<TFakeStore> FStore = MakeRef<TFakeStore>();
};

// Joins the three parts with bars, so one comparison covers them together and an empty part still
// shows as its place between the bars.
std::string HDText(const TRef<IHL7HD>& hd) {
  return hd->GetNameSpaceID() + "|" + hd->GetUniversalID() + "|" + hd->GetUniversalIDType();
}

TEST_F(THL7RegistrarClassTest, BuiltInIdentityAndOneNotificationPerChange) {
  auto registrar = MakeRef<THL7Registrar>();
  EXPECT_EQ(HDText(registrar->MyAssigningAuthority()),
            "Quandrel|7C3E3682-91F6-11D2-8F2C-444553540000|GUID");
  EXPECT_EQ(HDText(registrar->MyAssigningFacility()),
            "Unassigned|8D9FE669-4710-455D-8B97-811508B616E7|GUID");
  // The identity object handed out is immutable: a caller cannot change the registrar's facility
  // through it, and trying raises instead of being ignored.
  EXPECT_THROW(registrar->MyAssigningFacility()->SetNameSpaceID("x"), EHL7ImmutableViolationAttempt);

  gNotifications = 0;
  registrar->Observers()->Add(&CountNotification);
  registrar->ReReadIdentity();
  EXPECT_EQ(gNotifications, 0) << "nothing changed";
  // Three keys change before one re-read, and the count goes from 0 to 1: the notification is for
  // the re-read as a whole, not for each key. The second re-read finds nothing new and leaves it
  // at 1.
  FStore->Global()->Set("MASTER IDENTIFIERS", "AF_NAMESPACEID", "Clinic");
  FStore->Global()->Set("MASTER IDENTIFIERS", "AF_UNIVERSALID", "1.2.3");
  FStore->Global()->Set("MASTER IDENTIFIERS", "AF_UNIVERSALID_TYPE", "ISO");
  registrar->ReReadIdentity();
  EXPECT_EQ(gNotifications, 1);
  EXPECT_EQ(HDText(registrar->MyAssigningFacility()), "Clinic|1.2.3|ISO");
  registrar->ReReadIdentity();
  EXPECT_EQ(gNotifications, 1);
  EXPECT_TRUE(registrar->IsInMyServerHDGroup(MakeRef<TDefaultHD>("Clinic", "1.2.3", "ISO")));
  // The type is compared with its letter case: "iso" does not match the stored "ISO", though the
  // other two parts are equal.
  EXPECT_FALSE(registrar->IsInMyServerHDGroup(MakeRef<TDefaultHD>("Clinic", "1.2.3", "iso")));
}

TEST_F(THL7RegistrarClassTest, BlocksAreStoredBeforeTheyAreUsed) {
  constexpr std::int32_t kLargest = 2147483647;
  struct Case {
    std::int32_t Stored;
    std::int32_t First;
    std::int32_t Last;       // the last number of the block
    std::int32_t StoredNow;  // what the reservation stored
  };
  // A block runs from the stored number to the next multiple of 100. In the third case 2147483501
  // is stored, the block ends at 2147483600 and 2147483601 is stored for the next. In the fourth,
  // the block from 2147483601 would end at 2147483700, past the largest 32-bit number, so it stops
  // at 2147483647 and 1 is stored.
  const Case cases[] = {
      {1, 1, 100, 101},
      {101, 101, 200, 201},
      {kLargest - 146, kLargest - 146, kLargest - 47, kLargest - 46},
      // Less than a block below the largest: the block ends there, the next starts at 1.
      {kLargest - 46, kLargest - 46, kLargest, 1},
      // A multiple of 100 is a block of one number.
      {300, 300, 300, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored);
    Counters().Set("GENERAL", "CDSSEQUENCENO", std::to_string(c.Stored));
    // A new registrar for each case holds no block yet, so its first number must come from the
    // value just stored.
    auto registrar = MakeRef<THL7Registrar>();
    const int flushesBefore = Counters().UpdateCount;
    EXPECT_EQ(registrar->cdsID(), c.First);
    // Stored and flushed by the time the first number is out: a process killed now loses the
    // rest of its block and never hands out one of its numbers again.
    EXPECT_EQ(Counters().ReadInteger("GENERAL", "CDSSEQUENCENO", 0), c.StoredNow);
    EXPECT_EQ(Counters().UpdateCount, flushesBefore + 1);
    std::int64_t last = c.First;
    // The counter is 64 bits wide because one block ends at the largest 32-bit number: a 32-bit
    // counter would overflow on the step after it. For a block of one number the loop does not
    // run.
    for (std::int64_t expected = c.First + 1; expected <= c.Last; ++expected) {
      last = registrar->cdsID();
      // An assertion that ends the test, since one wrong number would make the rest of the block
      // fail as well.
      ASSERT_EQ(last, expected);
    }
    EXPECT_EQ(Counters().ReadInteger("GENERAL", "CDSSEQUENCENO", 0), c.StoredNow)
        << "no second reservation inside the block";
    EXPECT_EQ(registrar->cdsID(), c.StoredNow) << "the next block starts where the store says";
  }
}

TEST_F(THL7RegistrarClassTest, ControlIDsDifferAndCarryThePrefix) {
  auto registrar = MakeRef<THL7Registrar>();
  std::set<std::string> ids;
  for (int i = 0; i < 250; ++i) ids.insert(registrar->NextControlID());
  EXPECT_EQ(ids.size(), 250u);
  const std::string id = *ids.begin();
  EXPECT_EQ(id.rfind("REF", 0), 0u) << id;
  // An ID is the prefix, 11 characters, one more character and then the number from position 15.
  // Converting the tail to a number and back drops leading zeros, so the sizes agree only when the
  // number is not padded: number 7 gives 16 characters, number 250 gives 18.
  EXPECT_EQ(id.size(), 3u + 11u + 1u + std::to_string(std::stoi(id.substr(15))).size()) << id;
  // 250 IDs use up two blocks of 100 and part of a third, so 301 is stored as the start of the
  // fourth.
  EXPECT_EQ(Counters().ReadInteger("GENERAL", "SEQUENCENO", 0), 301);
  FStore->Global()->Set("SERVER", "FILE_PREFIX", "ABC");
  EXPECT_EQ(registrar->NextControlID().rfind("ABC", 0), 0u);
}

TEST_F(THL7RegistrarClassTest, TimeZoneAndSettings) {
  struct Case {
    const char* Stored;  // null: none
    const char* Expected;
  };
  // The case without a stored value must come first, because the store is kept from one case to
  // the next. It ends with "+1000" in the store, so a missing zone is written there. "1000" gains
  // its sign when read and "+05300" gives way to the default, but neither is rewritten.
  for (const Case& c : {Case{nullptr, "+1000"}, Case{"1000", "+1000"}, Case{"-0330", "-0330"},
                        Case{"+05300", "+1000"}}) {
    SCOPED_TRACE(c.Stored ? c.Stored : "none");
    if (c.Stored) FStore->Global()->Set("GENERAL", "TIMEZONE", c.Stored);
    auto registrar = MakeRef<THL7Registrar>();
    EXPECT_EQ(registrar->TimeZone(), c.Expected);
    EXPECT_EQ(FStore->Global()->ReadString("GENERAL", "TIMEZONE", ""), c.Stored ? c.Stored : "+1000")
        << "the stored value is left as it is";
  }
  auto registrar = MakeRef<THL7Registrar>();
  EXPECT_EQ(registrar->MessageBatchSize(), 40);
  EXPECT_EQ(registrar->ORUFilePrefix(), "REF");
  // Set after the registrar was built: the server type must follow the store without a new
  // registrar.
  FStore->Global()->Set("SERVER", "SERVER_TYPE", "1");
  EXPECT_EQ(static_cast<int>(registrar->ServerType()), 1);
  EXPECT_NE(registrar->NewOrderID(), registrar->NewOrderID());
  EXPECT_EQ(registrar->NewOrderID().find('='), std::string::npos);
  TRef<IHL7HD> sa = registrar->MySendingApplication();
  // Compares addresses, not text: repeated calls give the same object.
  EXPECT_EQ(sa.get(), registrar->MySendingApplication().get());
  EXPECT_EQ(sa->GetUniversalIDType(), "L");
  EXPECT_EQ(sa->GetUniversalID().rfind(sa->GetNameSpaceID() + ":", 0), 0u);
  EXPECT_EQ(registrar->SecurityToken().UserList, "ALL") << "no server: no restriction";
}

TEST_F(THL7RegistrarClassTest, TheFrameworksRegistrarServesTheCalls) {
  // The registrar has to be in the running framework before the calls below, which take no
  // registrar and are expected to end up at this one.
  RunningTestFramework().FHL7Registrar = MakeRef<THL7Registrar>();
  TRef<IHL7RegistrarCalls> calls = HL7RegistrarCalls();
  EXPECT_EQ(calls->TimeZone(), "+1000");
  EXPECT_EQ(calls->ORUFilePrefix(), "REF");
  EXPECT_FALSE(calls->OnLan()) << "no connection manager";
  calls->SetReloadAFandAAonConfigChanges(false);
  EXPECT_FALSE(calls->ReloadAFandAAonConfigChanges());
  calls->SetMyServerSendingApplication(MakeRef<TDefaultHD>("SRVAPP", "", ""));
  EXPECT_EQ(calls->MyServerSendingApplication()->GetNameSpaceID(), "SRVAPP");
  calls->Lock();
  // With a lock that is not re-entrant the test would hang here. Each Lock needs its own UnLock.
  calls->Lock();  // re-entrant
  calls->UnLock();
  calls->UnLock();
  EXPECT_EQ(HL7RegistrarServices()->MyAssigningAuthority()->GetNameSpaceID(), "Quandrel");
  RunningTestFramework().FHL7Registrar = nullptr;
}

// A global store that tells its observers when a test says it changed.
class TObservedStorage : public TFakeStorage {
 public:
  // Hands out the same list on each call, so whoever registers here is reached by Changed().
  TRef<IebObservers> GetObservers() override { return FObservers; }
  void Changed() { FObservers->Notify(); }

 private:
  TRef<IebObservers> FObservers = MakeRef<TebObservers>();
};

TEST(THL7RegistrarSettingsTest, ChangedSettingsAreReadUnlessTheIdentityCameFromTheServer) {
  RegisterHL7();
  TRef<TObservedStorage> global = MakeRef<TObservedStorage>();
  TTestServices services;
  services.Store = MakeRef<TFakeStore>();
  services.GlobalStorage = global;
  StartTestFramework(services);
  {
    // The inner scope ends the registrar's life before the configuration is released and the
    // framework stops.
    auto registrar = MakeRef<THL7Registrar>();
    global->Set("MASTER IDENTIFIERS", "AA_NAMESPACEID", "Auth");
    global->Changed();
    EXPECT_EQ(registrar->MyAssigningAuthority()->GetNameSpaceID(), "Auth");
    // From here the second change is announced just like the first, yet the authority stays
    // "Auth": with the flag off, a notification no longer replaces the identity.
    registrar->SetReloadAFandAAonConfigChanges(false);
    global->Set("MASTER IDENTIFIERS", "AA_NAMESPACEID", "Other");
    global->Changed();
    EXPECT_EQ(registrar->MyAssigningAuthority()->GetNameSpaceID(), "Auth");
  }
  ReleaseFrameworkConfig();
  StopTestFramework();
}

}  // namespace
}  // namespace halyard
