// Old user configuration files: random ini text imported into an empty user configuration
// database in either mode. An import either writes every row or leaves the tables empty.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "hl7db/ConvertibleDatabaseData.h"
#include "hl7db/UserConfigurationDatabase.h"
#include "store/SQLiteDB.h"

using namespace halyard;

namespace {

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string made = fuzz::ScratchFolder("userconfig-fuzz");
    made.pop_back();
    return made;
  }();
  return folder;
}

long long RowCount(TSQLiteDatabase& db) {
  TSQLiteStatement statement = db.Prepare(
      "SELECT (SELECT COUNT(*) FROM users) + (SELECT COUNT(*) FROM user_settings) + "
      "(SELECT COUNT(*) FROM user_2fa_devices_v2)");
  statement.Step();
  return statement.ColumnInt64(0);
}

}  // namespace

// One database for the whole run, emptied before each input; the file is not synced, since a
// crash of the fuzzer needs none of its rows.
TUserConfigurationDatabase& Database() {
  static TUserConfigurationDatabase* database = [] {
    auto* made = new TUserConfigurationDatabase(ScratchFolder() + "/settings.db3", false);
    made->Database().Execute("PRAGMA synchronous=OFF");
    made->Database().Execute("PRAGMA journal_mode=MEMORY");
    return made;
  }();
  return *database;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int mode = input.ConsumeBool() ? 1 : 0;
  const std::string text = input.ConsumeRemainingBytesAsString();
  TUserConfigurationDatabase& database = Database();
  database.ClearTables();
  bool failed = false;
  try {
    ImportConvertibleDatabase(database, kUserConfigurationSectionPrefix, text, mode,
                              [](const std::string&) {});
  } catch (const Exception&) {
    failed = true;
  }
  if (database.Database().TransactionDepth() != 0) std::abort();
  if (failed && RowCount(database.Database()) != 0) std::abort();
  return 0;
}
