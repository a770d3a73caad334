// The encryption manager: the shut-down state around start-up, look-ups by kind and by name,
// registration order, the key listing that survives a failing engine, and the search for the
// kind that accepts a key name.
#include <gtest/gtest.h>

#include <set>

#include "core/Exception.h"
#include "core/ebFrame.h"
#include "encrypt/ebEncrypt.h"
#include "encrypt/NullEncryptionEngine.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// A stand-in for the PKI engines: kind and a tag to tell registrations apart, the key names it
// accepts and lists, and a key list that fails on demand.
class TFakeEngine : public TNullEncryptionEngine {
 public:
  TFakeEngine(TEncryptionType kind, std::string tag) : FKind(kind), FTag(std::move(tag)) {}
  TEncryptionType EncryptionType() override { return FKind; }
  // Returns the tag, not the name used at registration, so a test can see which registration made
  // the engine: "PKI2" is registered below with the tag "second".
  std::string EncryptionName() override { return FTag; }
  // Each fake accepts the same key name, so when several are registered the kind found for it
  // depends purely on the order in which the manager asks them.
  bool AcceptUser(const std::string& name, const std::string&) override {
    return name == "dr.known";
  }
  void KeyList(TKeyType, TStringList& list, const std::string&) override {
    // The key is added before the throw, so a failing engine leaves a partly filled list behind.
    list.Add(FTag + "-key");
    if (FTag == "broken") throw EHL7EncryptionError("key ring unreadable");
  }

 private:
  TEncryptionType FKind;
  std::string FTag;
};

// The manager calls the returned function later, on look-up, so kind and tag are captured by
// value. Each call makes a fresh engine.
TEncryptionEngineClass FakeClass(TEncryptionType kind, const std::string& tag) {
  return [kind, tag] { return TRef<IInterface>(MakeRef<TFakeEngine>(kind, tag)); };
}

// Starts the framework with a log and a status manager that record their lines, then the
// encryption manager on top of it; the teardown goes the other way round.
class EncryptionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.Log = FLog;
    services.StatusManager = FStatus;
    StartTestFramework(services);
    StartEncryptionManager();
  }
  void TearDown() override {
    ShutdownEncryptionManager();
    StopTestFramework();
  }
  // The registrations this system makes at start-up.
  TRef<IEncryptionManager> WithPKIEngines() {
    TRef<IEncryptionManager> manager = GetEncryptionManager();
    manager->RegisterEngine(etPKI, "PKI", FakeClass(etPKI, "pki"));
    manager->RegisterEngine(etPKICA, "PKICA", FakeClass(etPKICA, "pkica"));
    return manager;
  }

  TRef<TLinesLog> FLog = MakeRef<TLinesLog>();
  TRef<TStatusTexts> FStatus = MakeRef<TStatusTexts>();
};

// A plain TEST, since the fixture would already have started the manager and the first look-up
// could not raise.
TEST(EncryptionManagerLifetime, RaisesBeforeStartUpAndAfterShutDownWhileHeldReferencesLive) {
  StartTestFramework();
  ExpectRaises<EEncryptionManagerShutdown>([] { GetEncryptionManager(); },
                                           "Encryption manager is in shutdown state");
  RegisterEncryptionManager();  // already running: opened at once
  TRef<IEncryptionManager> held = GetEncryptionManager();
  EXPECT_EQ(GetEncryptionManager().get(), held.get()) << "one manager per process";
  ShutdownEncryptionManager();
  ExpectRaises<EEncryptionManagerShutdown>([] { GetEncryptionManager(); },
                                           "Encryption manager is in shutdown state");
  // The shut-down closes the access through GetEncryptionManager, while the reference held here
  // keeps the object alive. The one engine is the null engine, which is present without a
  // RegisterEngine call.
  EXPECT_EQ(held->EncryptionEngineCount(), 1) << "a held manager still answers";
  StopTestFramework();
}

TEST(EncryptionManagerLifetime, StartUpProcedureOpensTheManagerAtPriorityTwo) {
  RegisterEncryptionManager();
  bool found = false;
  // The unit name and the priority must belong to the same entry, as other start-up procedures may
  // be in the list.
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    found = found || (proc.UnitName == "ebEncrypt" && proc.Priority == 2);
  EXPECT_TRUE(found);
  // Nothing here calls StartEncryptionManager or ShutdownEncryptionManager: starting and stopping
  // the framework must do both through the registered procedure.
  StartTestFramework();
  EXPECT_NO_THROW(GetEncryptionManager());
  StopTestFramework();
  ExpectRaises<EEncryptionManagerShutdown>([] { GetEncryptionManager(); },
                                           "Encryption manager is in shutdown state");
}

TEST_F(EncryptionManagerTest, NamesKindsAndSupportedSetOfTheSystemsRegistrations) {
  TRef<IEncryptionManager> manager = WithPKIEngines();
  TStringList names;
  manager->EngineNames(names);
  ASSERT_EQ(names.Count(), 3);
  const struct {
    const char* name;
    TEncryptionType kind;
  } expected[] = {{"None", etNone}, {"PKI", etPKI}, {"PKICA", etPKICA}};
  // The names come in order of registration, with the null engine first because it was there
  // before WithPKIEngines added the other two.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(names[i], expected[i].name);
    // The object slot of each name carries the kind as a plain number in a pointer, so it must be
    // cast back and never dereferenced or freed.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(names.Objects(i)),
              static_cast<std::uintptr_t>(expected[i].kind));
  }
  // Starting with each bit set shows that SupportedTypes replaces the value and does not merely
  // add to it. The result has bits 0, 1 and 4, one for each of the three registered kinds.
  TEncryptionTypes types = 0xFF;
  manager->SupportedTypes(types);
  EXPECT_EQ(types, 0b10011);
  for (TEncryptionType kind : {etNone, etPKI, etPKICA}) EXPECT_TRUE(manager->Supports(kind));
  for (TEncryptionType kind : {etGNUPG, etUnknown}) EXPECT_FALSE(manager->Supports(kind));
  // A number outside the registered kinds must give a plain false and not raise.
  EXPECT_FALSE(manager->Supports(static_cast<TEncryptionType>(9)));
}

TEST_F(EncryptionManagerTest, FindsByNameWithLowerCaseEtDroppedAndLettersInAnyCase) {
  TRef<IEncryptionManager> manager = WithPKIEngines();
  // "etPKICA" loses its prefix and matches PKICA as a whole, not PKI as a beginning. "ETPKI" keeps
  // its capital letters in front and matches nothing, and "et" is left with an empty name, which
  // is reported as not available.
  const struct {
    const char* name;
    const char* found;  // the engine's tag; null: raises "<name> Encryption not available"
  } cases[] = {{"etPKICA", "pkica"}, {"pkica", "pkica"}, {"PKI", "pki"},  {"etPKI", "pki"},
               {"etNone", "None"},   {"NONE", "None"},   {"PKI CA", nullptr},
               {"ETPKI", nullptr},   {"GNUPG", nullptr}, {"et", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.found) {
      EXPECT_EQ(manager->EncryptionEnginebyName(c.name)->EncryptionName(), c.found);
    } else {
      // The message repeats the name as the caller gave it, before the prefix is dropped, as the
      // row "et" shows.
      ExpectRaises<EHL7EncryptionError>([&] { manager->EncryptionEnginebyName(c.name); },
                                        std::string(c.name) + " Encryption not available");
    }
  }
  // A name that is empty from the start is a caller's mistake and raises another exception type
  // than an unknown name.
  ExpectRaisesPrefix<EAssertionFailed>([&] { manager->EncryptionEnginebyName(""); },
                                       "No encryption type specified");
}

TEST_F(EncryptionManagerTest, EveryLookUpMakesANewInitialisedEngineAndTheFirstRegistrationWins) {
  TRef<IEncryptionManager> manager = WithPKIEngines();
  manager->RegisterEngine(etPKI, "PKI2", FakeClass(etPKI, "second"));
  // A second registration of the same kind is accepted and counted: the null engine, PKI, PKICA
  // and PKI2 make 4.
  EXPECT_EQ(manager->EncryptionEngineCount(), 4);
  TRef<IEncryptionEngine> a = manager->GetEncryptionEngine(etPKI);
  TRef<IEncryptionEngine> b = manager->GetEncryptionEngine(etPKI);
  // Both engines are still held here, so different addresses do mean different objects.
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->EncryptionName(), "pki");
  EXPECT_EQ(a->GetFramework().get(), Framework().get());
  // Both temporaries live until the end of the whole expression, so the second engine cannot reuse
  // the address of the first.
  EXPECT_NE(manager->GetEncryptionEngine(etNone).get(), manager->GetEncryptionEngine(etNone).get());
  // The later registration is hidden from a look-up by kind but can still be reached by its own
  // name.
  EXPECT_EQ(manager->EncryptionEnginebyName("PKI2")->EncryptionName(), "second");
  for (TEncryptionType kind : {etGNUPG, etUnknown}) {
    SCOPED_TRACE(kind);
    ExpectRaises<EHL7EncryptionError>([&] { manager->GetEncryptionEngine(kind); },
                                      EncryptionTypeValueName(kind) + " Encryption not available");
  }
}

TEST_F(EncryptionManagerTest, AClassWithoutTheEngineInterfaceFailsAsACast) {
  TRef<IEncryptionManager> manager = GetEncryptionManager();
  // Registration takes any factory that yields an IInterface; the missing engine interface shows
  // up at the look-up, when an object is made and cast.
  manager->RegisterEngine(etPKI, "PKI", [] { return TRef<IInterface>(MakeRef<TStatusTexts>()); });
  EXPECT_THROW(manager->GetEncryptionEngine(etPKI), EInvalidCast);
}

TEST_F(EncryptionManagerTest, KeyListingGoesOnPastAFailingEngineAndReportsItOnce) {
  TRef<IEncryptionManager> manager = GetEncryptionManager();
  manager->RegisterEngine(etPKI, "Broken", FakeClass(etPKI, "broken"));
  manager->RegisterEngine(etPKICA, "PKICA", FakeClass(etPKICA, "pkica"));
  TStringList keys;
  // A line already in the list must survive, since the manager appends to the caller's list. With
  // one key from each fake and none from the null engine the count is 3.
  keys.Add("kept");
  manager->AllRegisteredPublicKeys(keys);
  ASSERT_EQ(keys.Count(), 3);
  EXPECT_EQ(keys[0], "kept");
  EXPECT_EQ(keys[1], "broken-key") << "what the engine listed before failing is kept";
  EXPECT_EQ(keys[2], "pkica-key");
  // The failure does not reach the caller; it appears once in the log, together with the place it
  // came from, and once as a status text.
  EXPECT_EQ(FLog->LinesWith("key ring unreadable").size(), 1u);
  EXPECT_EQ(FLog->LinesWith("TEncryptionManager.AllRegisteredKeys").size(), 1u);
  EXPECT_EQ(FStatus->Texts(), std::vector<std::string>{"0: key ring unreadable"});
}

TEST_F(EncryptionManagerTest, KindForAKeyPassesOverKindsWithoutAnEngine) {
  TRef<IEncryptionManager> manager = GetEncryptionManager();
  // Only the null engine: no kind to ask, and no "etGNUPG Encryption not available".
  EXPECT_EQ(manager->FindEncryptionTypeForKey("dr.known"), etNone);
  WithPKIEngines();
  // PKI and PKICA would both accept this name, and PKI is asked before PKICA.
  EXPECT_EQ(manager->FindEncryptionTypeForKey("dr.known"), etPKI);
  // A name that no engine accepts gives etNone, the same answer as having no engine to ask.
  EXPECT_EQ(manager->FindEncryptionTypeForKey("dr.stranger"), etNone);
  // Registered last and yet found first: the search follows the manager's own order of kinds, not
  // the order of registration.
  manager->RegisterEngine(etGNUPG, "GNUPG", FakeClass(etGNUPG, "gnupg"));
  EXPECT_EQ(manager->FindEncryptionTypeForKey("dr.known"), etGNUPG) << "asked first";
}

}  // namespace
}  // namespace halyard
