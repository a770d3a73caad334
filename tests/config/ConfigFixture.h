// Test support for the configuration objects: a test framework over in-memory stores (the key
// file of secret settings in a scratch folder), and a client framework over the SQLite store.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "config/ConfigObjects.h"
#include "config/ConfigPropertyCase.h"
#include "store/StoreFixture.h"
#include "support/FakeStore.h"
#include "support/TestFramework.h"

namespace halyard {

// The process framework is a TTestFramework whose global, user, state and shared stores are fakes
// with protection objects; the global and state fakes name a settings file in a scratch folder,
// so that secret settings find a machine key beside it.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The fake behind a store name of the case tables ("global", "user", "state", "shared").
  TFakeStorage& StoreNamed(const std::string& store);
  TRef<IFrameworkConfig> Config() { return FrameworkConfig(); }

  // Replaces the global store by an empty TSlowReadStorage of the same file name (so under the
  // same exclusive lock), then runs `write(prefix, index)` for index 0 to perWriter - 1 on two threads
  // at once, with the prefixes "first." and "second.".
  void RunTwoSlowWriters(const std::string& slowSection, int perWriter,
                         const std::function<void(const std::string&, int)>& write);

  // Runs the checks of a class's case table on `object`; `fields` fills "{Field}" placeholders.
  template <class I>
  void RunCases(I& object, const std::vector<TConfigPropertyCase<I>>& cases,
                const std::map<std::string, std::string>& fields = {});

  std::filesystem::path FRoot;
  TRef<TFakeStore> FStore;
  TRef<TFakeSharedStorage> FShared;
};

// A fake store that pauses after each read of one section, so that the read-modify-write
// sequences of two threads overlap unless something keeps them apart.
class TSlowReadStorage : public TFakeStorage {
 public:
  std::string SlowSection;
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) override;
};

// The section of a case with its placeholders filled.
std::string FillPlaceholders(std::string text, const std::map<std::string, std::string>& fields);

template <class I>
void ConfigTest::RunCases(I& object, const std::vector<TConfigPropertyCase<I>>& cases,
                          const std::map<std::string, std::string>& fields) {
  ASSERT_FALSE(cases.empty());
  for (const TConfigPropertyCase<I>& c : cases) {
    SCOPED_TRACE(c.Property);
    TFakeStorage& store = StoreNamed(c.Store);
    const std::string section = FillPlaceholders(c.Section, fields);
    store.Clear();
    if (c.Read && c.HasDefault) {
      EXPECT_EQ(c.Read(object), c.DefaultText) << "default";
    }
    if (c.Write) {
      const int updates = store.UpdateCount;
      c.Write(object);
      ASSERT_TRUE(store.ValueExists(section, c.Key)) << section << "/" << c.Key;
      const std::string raw = store.ReadString(section, c.Key, "");
      if (c.HasRaw) {
        EXPECT_EQ(raw, c.Raw) << "stored text";
      }
      if (c.Read) {
        EXPECT_EQ(c.Read(object), c.ReadBack) << "read back";
      }
      EXPECT_EQ(store.UpdateCount - updates, c.Flushed ? 1 : 0) << "flush";
      if (c.Secret) {
        EXPECT_EQ(raw.rfind(kSecretSettingMarker, 0), 0u) << raw;
        EXPECT_TRUE(store.GetProtection()->IsSectionKeyProtected(section, c.Key, &store));
      }
    }
    if (c.Reset) {
      c.Reset(object);
      EXPECT_FALSE(store.ValueExists(section, c.Key)) << "reset";
      if (c.Read && c.HasDefault) {
        EXPECT_EQ(c.Read(object), c.DefaultText) << "after reset";
      }
    }
  }
}

// The client framework over the SQLite settings store in a scratch folder (the store tests'
// fixture), with the configuration registered.
class ConfigStoreTest : public StoreFrameworkTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Stops and finalises the framework and registers the libraries of SetUp again, as the next
  // start of the program would; the caller registers any further ones and starts.
  void StopAndRegisterAgain();
};

}  // namespace halyard
