// The one-time import of an old ini file under failing I/O: whichever SQLite read, write, sync or
// file operation fails, the store afterwards opens and holds all of the old file or none of it,
// and a store that holds none imports it whole on the next open.
#include "store/SQLiteIoFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "store/DISQLite3IniFile.h"
#include "store/StoreFixture.h"
#include "store/ebIniStore.h"
#include "support/IoFaultLoop.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

constexpr int kSections = 4;
constexpr int kKeysPerSection = 25;

std::string OldIniText() {
  std::string text;
  for (int section = 0; section < kSections; ++section) {
    text += "[Section" + std::to_string(section) + "]\r\n";
    for (int key = 0; key < kKeysPerSection; ++key)
      text += "Key" + std::to_string(key) + "=value " + std::to_string(section * 100 + key) +
              "\r\n";
  }
  return text;
}

// The number of the old file's values the store holds; every value it holds must be right.
int ImportedValues(TCustomIniFile& store) {
  int found = 0;
  for (int section = 0; section < kSections; ++section) {
    for (int key = 0; key < kKeysPerSection; ++key) {
      const std::string name = "Section" + std::to_string(section);
      const std::string ident = "Key" + std::to_string(key);
      if (!store.ValueExists(name, ident)) continue;
      EXPECT_EQ(store.ReadString(name, ident, ""), "value " + std::to_string(section * 100 + key));
      ++found;
    }
  }
  return found;
}

class SQLiteIoFaultsTest : public StoreFrameworkTest {
 protected:
  std::vector<std::string> FolderEntries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FRoot))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(SQLiteIoFaultsTest, ImportOfAnOldIniIsAllOrNothingWhateverIOCallFails) {
  Start();
  InstallSQLiteIoFaults();
  const std::string oldIni = Path("Halyard.ini");
  const std::string database = Path("Halyard.db3");
  TRef<TebIniStore> store = MakeRef<TebIniStore>();

  for (bool persistent : {false, true}) {
    SCOPED_TRACE(persistent ? "every call after the failing one fails too" : "one call fails");
    auto prepare = [&] {
      fs::remove(database);
      fs::remove(database + "-journal");
      fs::remove(oldIni + ".imported");
      WriteTextFile(oldIni, OldIniText());
    };
    prepare();
    const int faults = ForEachIoFault(
        [&] { store->OpenSettingsFile(oldIni); },
        [&](int) {
          if (fs::exists(database)) {
            // All: the database holds every value, and opens again.
            TDISQLite3IniFile opened(database);
            EXPECT_EQ(ImportedValues(opened), kSections * kKeysPerSection);
          } else {
            // None: the old file is untouched and nothing half-made is left beside it.
            EXPECT_EQ(ReadTextFile(oldIni), OldIniText());
            for (const std::string& name : FolderEntries())
              EXPECT_TRUE(name == "Halyard.ini" || name == "QDAppClusterID.guid") << name;
            // The next open imports it whole.
            std::unique_ptr<TCustomIniFile> reopened = store->OpenSettingsFile(oldIni);
            EXPECT_EQ(ImportedValues(*reopened), kSections * kKeysPerSection);
          }
          prepare();
        },
        persistent);
    // Many SQLite calls take part: opening, reading the schema, the journal, page writes, syncs.
    EXPECT_GT(faults, 10);
  }
}

}  // namespace
}  // namespace halyard
