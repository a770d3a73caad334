// The in-memory installation store: scopes, case rules and typed values.
#include "store/ebMemoryStore.h"

#include <gtest/gtest.h>

#include "core/StringList.h"

namespace halyard {
namespace {

// The second write finds the key under another spelling and replaces its value without adding a
// key. Hence the listing shows "LogLevel=5": the first name with the last value.
TEST(MemoryStore, SectionsAndKeysIgnoreCaseAndKeepFirstSpelling) {
  TRef<IebStorage> storage(new TebMemoryGlobalStorage("g"));
  storage->WriteString("General", "LogLevel", "4");
  storage->WriteString("GENERAL", "LOGLEVEL", "5");
  EXPECT_EQ(storage->ReadString("general", "loglevel", ""), "5");
  TStringList sections, values;
  storage->ReadSections(sections);
  storage->ReadSectionValues("general", values);
  EXPECT_EQ(sections.CommaText(), "General");
  EXPECT_EQ(values.Text(), "LogLevel=5\r\n");
  storage->DeleteKey("General", "LogLevel");
  EXPECT_FALSE(storage->ValueExists("General", "LogLevel"));
  // Deleting the only key takes the section with it; no empty section stays behind.
  EXPECT_FALSE(storage->SectionExists("General"));
}

TEST(MemoryStore, TypedReadsFollowIniConventions) {
  TRef<IebStorage> storage(new TebMemoryGlobalStorage("g"));
  // The reads below pass -7 and true as defaults, which is how a fallback shows. "0x1F" is read as
  // hexadecimal, 31. "abc" and the empty text are no numbers, so both reads return their defaults,
  // while "0" is a real value and gives false.
  struct Case {
    const char* stored;
    int asInteger;
    bool asBool;
  } cases[] = {
      {"12", 12, true}, {"0x1F", 31, true}, {"0", 0, false}, {"abc", -7, true}, {"", -7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    storage->WriteString("S", "K", c.stored);
    EXPECT_EQ(storage->ReadInteger("S", "K", -7), c.asInteger);
    EXPECT_EQ(storage->ReadBool("S", "K", true), c.asBool);
  }
  storage->WriteBool("S", "B", true);
  EXPECT_EQ(storage->ReadString("S", "B", ""), "1");
  EXPECT_EQ(storage->ReadInteger("S", "Missing", 9), 9);
}

TEST(MemoryStore, StoreHandsOutDistinctScopes) {
  TRef<IebStore> store(new TebIniStore);
  store->GlobalStore()->WriteString("S", "K", "global");
  store->UserStore()->WriteString("S", "K", "user");
  EXPECT_EQ(store->GlobalStore()->ReadString("S", "K", ""), "global");
  EXPECT_EQ(store->UserStore()->ReadString("S", "K", ""), "user");
  // The scopes differ in their interfaces too: the user's store does not pass for the global one.
  EXPECT_FALSE(Supports<IebGlobalStorage>(TRef<IebStorage>(store->UserStore())));
  EXPECT_TRUE(Supports<ISync>(store));
}

TEST(MemoryStore, RegisteredAsTheInstallationStore) {
  RegisterStoreClasses();
  TRef<IebStore> store = Supports<IebStore>(Registrar().CreateObject("IebStore", "ANY", false));
  ASSERT_TRUE(store);
  // Takes the registration back, so it does not stay in the shared registrar for later tests.
  UnregisterStoreClasses();
  EXPECT_FALSE(Registrar().HaveObject("IebStore", "ANY"));
}

}  // namespace
}  // namespace halyard
