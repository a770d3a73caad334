// The user configuration tables: definition and upgrade of the old device tables, users and
// settings matched without regard to ASCII case, and trusted devices whose codes are stored
// enciphered and found only among the named user's devices.
#include "hl7db/UserConfigurationDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "SQLFixture.h"
#include "core/DateUtils.h"
#include "core/SysUtils.h"
#include "hl7db/ebSQLQueryBase.h"
#include "platform/UData.h"
#include "store/SQLiteDB.h"
#include "support/TestHelpers.h"
#include "util/ebSecretCipher.h"

namespace halyard {
namespace {

class UserConfigurationDatabaseTest : public SQLTest {
 protected:
  std::string File() const { return (FRoot / "settings.db3").string(); }
  static std::vector<std::string> Column(TSQLiteDatabase& db, const std::string& sql) {
    return QueryColumn(db, sql);
  }
  // Builds a complete trusted device in which only the device name and code vary. The expiry lies
  // in 2030, so the purge tests can tell it from an expired one, and no candidate code is set.
  static TRef<IData> Device(const std::string& device, const std::string& code) {
    TRef<IData> data = NewData();
    data->SetProperty("device", device);
    data->SetProperty("operatingSystem", "Linux");
    data->SetProperty("browser", "Firefox");
    data->SetProperty("code", code);
    data->SetProperty("name", "desk");
    data->SetProperty("userAgent", "agent");
    data->SetPropertyDateTime("expiry", EncodeDate(2030, 1, 1));
    data->SetPropertyDateTime("addedDateTime", EncodeDate(2026, 1, 2) + EncodeTime(3, 4, 5, 0));
    return data;
  }
};

TEST_F(UserConfigurationDatabaseTest, DefinesTheThreeTables) {
  TUserConfigurationDatabase db(File());
  // SQLite keeps the statement without IF NOT EXISTS and without the closing semicolon, but with
  // the line breaks as sent, so this text differs from that of CreateTableStatement only there.
  EXPECT_EQ(Column(db.Database(), "SELECT sql FROM sqlite_master WHERE name = 'users'"),
            std::vector<std::string>{"CREATE TABLE users (\r\nid INTEGER NOT NULL,\r\n"
                                     "username TEXT NOT NULL,\r\n"
                                     "CONSTRAINT pk_id PRIMARY KEY (id))"});
  EXPECT_EQ(Column(db.Database(), "SELECT name FROM pragma_table_info('user_2fa_devices_v2')"),
            (std::vector<std::string>{"id", "device", "operatingsystem", "browser", "code",
                                      "candidatecode", "expiry", "addeddatetime", "name",
                                      "useragent", "user_id"}));
}

TEST_F(UserConfigurationDatabaseTest, UpgradeMovesOldDevicesIntoAnEmptyTable) {
  // The old layout splits a device over two tables joined by device_id, and it has no expiry. The
  // ids differ, 1 and 12, to show which one the moved row keeps.
  const char* oldTables[] = {
      "CREATE TABLE user_2fa_devices (id INTEGER, device TEXT, operatingsystem TEXT, "
      "browser TEXT, code TEXT)",
      "CREATE TABLE user_2fa_device_map (id INTEGER, device_id INTEGER, addeddatetime TEXT, "
      "name TEXT, useragent TEXT, user_id INTEGER)",
      "INSERT INTO user_2fa_devices VALUES (1, 'pc', 'Linux', 'Firefox', 'old-code')",
      "INSERT INTO user_2fa_device_map VALUES (12, 1, '2020-01-01 10:00:00', 'desk', 'ua', 3)"};
  // The second run puts a row into the new table first, which must stop the move but not the
  // removal of the old tables.
  for (bool v2HasRows : {false, true}) {
    SCOPED_TRACE(v2HasRows);
    std::filesystem::remove(File());
    {
      // The first open only makes the current tables. The old ones are added afterwards, so that
      // the upgrade of the second open is the one that finds them.
      TUserConfigurationDatabase fresh(File());
      for (const char* statement : oldTables) fresh.Database().Execute(statement);
      if (v2HasRows)
        fresh.Database().Execute(
            "INSERT INTO user_2fa_devices_v2 (id, operatingsystem, browser, code, expiry, "
            "addeddatetime, user_id) VALUES (5, 'o', 'b', 'c', 'e', 'a', 1)");
    }
    TUserConfigurationDatabase db(File());
    TStringList tables;
    db.RetrieveAllTables(tables);
    // The old tables go in both runs, even when their rows were not taken over.
    EXPECT_EQ(tables.IndexOf("user_2fa_devices"), -1);
    EXPECT_EQ(tables.IndexOf("user_2fa_device_map"), -1);
    const std::vector<std::string> ids = Column(db.Database(), "SELECT id FROM user_2fa_devices_v2");
    if (v2HasRows) {
      // Row 5 stands alone: nothing is merged into a table that already has devices.
      EXPECT_EQ(ids, std::vector<std::string>{"5"});
      continue;
    }
    // The moved row keeps the id of the map table, 12, not that of the device table.
    EXPECT_EQ(ids, std::vector<std::string>{"12"});
    // A moved device gets an expiry of about 30 days from the upgrade. The range of 29.9 to 30.1
    // allows for the time the test takes, and BETWEEN yields the 1 in the expected text.
    EXPECT_EQ(Column(db.Database(),
                     "SELECT (julianday(expiry) - julianday('now') BETWEEN 29.9 AND 30.1) || '/' "
                     "|| IFNULL(candidatecode, 'none') || '/' || user_id || '/' || code FROM "
                     "user_2fa_devices_v2"),
              std::vector<std::string>{"1/none/3/old-code"});
    // Purging reaches rows the upgrade wrote.
    db.PurgeAgedExpiredTrustedDevices(Now() + 31);
    EXPECT_TRUE(Column(db.Database(), "SELECT id FROM user_2fa_devices_v2").empty());
  }
}

TEST_F(UserConfigurationDatabaseTest, UsersAndSettingsFoldOnlyASCIICase) {
  TUserConfigurationDatabase db(File());
  db.AddUser("Zoë");
  db.AddUser("alice");
  db.AddUser("Ärger");
  EXPECT_TRUE(db.UserExists("ALICE"));
  // Z and O fold while the ë is the same in both spellings; Ä and ä below differ outside ASCII and
  // so name two users.
  EXPECT_TRUE(db.UserExists("ZOë"));
  EXPECT_FALSE(db.UserExists("ärger"));
  // Without a list the call only counts.
  EXPECT_EQ(db.UserList(nullptr), 3);
  TStringList users;
  EXPECT_EQ(db.UserList(&users), 3);
  EXPECT_EQ(users[0], "Zoë");

  db.AddSetting("ALICE", "Colour", "blue");
  db.AddSetting("alice", "empty", "");
  // NULL is written by direct SQL because AddSetting is given a text here and an empty one is
  // stored as empty, not as NULL.
  db.Database().Execute("INSERT INTO user_settings (user_id, name, value) "
                        "SELECT id, 'nothing', NULL FROM users WHERE username = 'alice'");
  // The starting text shows that a successful look-up really overwrites the variable, even with an
  // empty value.
  std::string value = "stale";
  EXPECT_TRUE(db.SettingExists("alice", "COLOUR", value));
  EXPECT_EQ(value, "blue");
  EXPECT_TRUE(db.SettingExists("alice", "empty", value));
  EXPECT_EQ(value, "");
  // The form without a value asks only whether the row exists. The form with one also needs a
  // value that is not NULL, so the same setting gives true here and false in the next check.
  EXPECT_TRUE(db.SettingExists("alice", "nothing"));
  EXPECT_FALSE(db.SettingExists("alice", "nothing", value));
  EXPECT_FALSE(db.SettingExists("Alice", "missing"));

  TStringList pairs;
  pairs.Add("kept");
  // The result counts the three settings found, but they are added after the entry already in the
  // list, which makes four.
  EXPECT_EQ(db.RetrieveNameValuePairs("alice", pairs), 3);
  EXPECT_EQ(pairs.Count(), 4);
  // The name comes back as it was first written, though it can be looked up in any case.
  EXPECT_EQ(pairs[1], "Colour=blue");

  db.UpdateSetting("alice", "colour", "red");
  EXPECT_TRUE(db.SettingExists("alice", "Colour", value));
  EXPECT_EQ(value, "red");
  // A missing setting is not created by an update; the call raises, and a caller has to add the
  // setting first.
  ExpectRaises<EUserConfigurationDatabase>(
      [&] { db.UpdateSetting("alice", "missing", "x"); },
      "Failed to update setting \"missing\" with value \"x\" for user \"alice\".");
  ExpectRaises<EUserConfigurationDatabase>(
      [&] { db.AddSetting("nobody", "a", "b"); },
      "Failed to add setting \"a\" with value \"b\" for user \"nobody\".");
  // The failed call left no row without an owner behind.
  EXPECT_TRUE(Column(db.Database(), "SELECT id FROM user_settings WHERE name = 'a'").empty());
  EXPECT_TRUE(db.DeleteSetting("ALICE", "colour"));
  // Deleting reports a missing setting by its result and does not raise, unlike updating.
  EXPECT_FALSE(db.DeleteSetting("alice", "colour"));
}

TEST_F(UserConfigurationDatabaseTest, DeviceCodesAreEncipheredAndStayWithTheirUser) {
  TUserConfigurationDatabase db(File());
  db.AddUser("alice");
  db.AddUser("bob");
  // The user is found as Alice although stored as alice, and the code is enciphered for that user
  // and device, so later look-ups must work with any spelling of the name.
  const std::int64_t aliceDevice = db.AddUser2FATrustedDevice(*Device("pc", "shared-code"), "Alice");
  const std::int64_t bobDevice = db.AddUser2FATrustedDevice(*Device("PC", "bob-code"), "bob");
  ExpectRaises<EUserConfigurationDatabase>(
      [&] { db.AddUser2FATrustedDevice(*Device("pc", "x"), "nobody"); },
      "Failed to add user MFA trusted device.");

  // Stored enciphered, bound to user and device.
  for (const std::string& stored : Column(db.Database(), "SELECT code FROM user_2fa_devices_v2"))
    EXPECT_TRUE(IsEncipheredSecret(stored)) << stored;

  TRef<IDataList> list = NewDataList();
  // Listing deciphers the codes again and returns the row's id as deviceIdentifier, the number
  // that the calls for renaming, expiry and deletion take.
  EXPECT_EQ(db.RetrieveUser2FADevices("alice", *list), 1);
  EXPECT_EQ(list->GetItem(0)->GetProperty("code"), "shared-code");
  EXPECT_EQ(list->GetItem(0)->GetPropertyInteger("deviceIdentifier"), aliceDevice);
  // The date passes through the database and must keep its seconds.
  EXPECT_EQ(list->GetItem(0)->GetPropertyDateTime("addedDateTime"),
            EncodeDate(2026, 1, 2) + EncodeTime(3, 4, 5, 0));

  // Candidate code set, found in every mode that covers it, then promoted.
  db.UpdateUser2FADeviceCandidateCode("alice", "shared-code", "next-code");
  struct Case {
    const char* User;
    const char* Code;
    TTrustedDeviceCodeQueryMode Mode;
    bool Found;
  };
  // The mode decides which of the two codes may match. The last three cases use codes that exist
  // but belong to the other user, and they must find nothing.
  const Case cases[] = {
      {"alice", "shared-code", dqmCode, true},
      {"alice", "next-code", dqmCode, false},
      {"alice", "next-code", dqmCandidateCode, true},
      {"alice", "shared-code", dqmCandidateCode, false},
      {"alice", "next-code", dqmBothCodeAndCandidateCode, true},
      {"alice", "shared-code", dqmBothCodeAndCandidateCode, true},
      {"alice", "bob-code", dqmBothCodeAndCandidateCode, false},
      {"bob", "shared-code", dqmBothCodeAndCandidateCode, false},
      {"bob", "next-code", dqmBothCodeAndCandidateCode, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.User) + "/" + c.Code + "/" + std::to_string(c.Mode));
    TRef<IData> found = NewData();
    EXPECT_EQ(db.RetrieveUser2FADevice(c.User, c.Code, *found, c.Mode), c.Found);
    if (c.Found) {
      // Both codes are returned whichever of them matched, so a caller cannot read from the result
      // which one was presented.
      EXPECT_EQ(found->GetProperty("code"), "shared-code");
      EXPECT_EQ(found->GetProperty("candidateCode"), "next-code");
    }
  }
  // A number outside the enum raises instead of being treated as one of the three modes.
  ExpectRaises<Exception>(
      [&] {
        TRef<IData> out = NewData();
        db.RetrieveUser2FADevice("alice", "x", *out, static_cast<TTrustedDeviceCodeQueryMode>(7));
      },
      "Unsupported Device Query Mode");

  // The candidate belongs to a device of alice, so bob cannot promote it, and the call raises when
  // no row changes. It must run before the real promotion, which uses the candidate up.
  ExpectRaises<EUserConfigurationDatabase>(
      [&] { db.UpdateUser2FADevicePromoteCandidateCode("bob", "next-code"); },
      "Failed to promote user MFA device candidate code.");
  db.UpdateUser2FADevicePromoteCandidateCode("alice", "next-code");
  TRef<IData> promoted = NewData();
  ASSERT_TRUE(db.RetrieveUser2FADevice("alice", "next-code", *promoted, dqmCode));
  // Promotion moves the candidate into the code and clears it, so the property is missing from the
  // result rather than empty.
  EXPECT_FALSE(promoted->Exists("candidateCode"));
  ExpectRaises<EUserConfigurationDatabase>(
      [&] { db.UpdateUser2FADeviceCandidateCode("bob", "next-code", "z"); },
      "Failed to update user MFA device candidate code.");

  // Look-up without a user: across users, but never a code.
  TRef<IData> input = Device("pc", "");
  TRef<IData> output = NewData();
  EXPECT_TRUE(db.User2FATrustedDeviceExists(*input, *output));
  // Here the id is returned as identifier, a different property name from the one used when
  // listing a user's devices.
  EXPECT_EQ(output->GetPropertyInteger("identifier"), aliceDevice);
  EXPECT_FALSE(output->Exists("code"));
  TRef<IData> partial = NewData();
  partial->SetProperty("device", "pc");
  // Device, operating system and browser are all needed for this look-up. A missing one raises and
  // is not taken as "matches anything".
  ExpectRaises<EData>([&] { db.User2FATrustedDeviceExists(*partial, *output); },
                      "Failed to retrieve string value with name \"operatingSystem\".");

  // The device exists but belongs to bob, so for alice it does not. The output may be null when
  // only the answer is wanted.
  EXPECT_FALSE(db.User2FADeviceExists("alice", bobDevice, nullptr));
  TRef<IData> exists = NewData();
  EXPECT_TRUE(db.User2FADeviceExists("ALICE", aliceDevice, exists.get()));
  EXPECT_EQ(exists->GetProperty("name"), "desk");

  // The new name is kept to the end of the failed calls below, where it proves that alice's
  // attempt changed nothing.
  db.UpdateUser2FADeviceName("BOB", bobDevice, "laptop");
  ExpectRaises<EUserConfigurationDatabase>(
      [&] { db.UpdateUser2FADeviceName("bob", 999, "x"); },
      "Failed to update user MFA device with identifier \"999\" with name \"x\".");
  // Another user's device is not renamed.
  ExpectRaises<EUserConfigurationDatabase>(
      [&] { db.UpdateUser2FADeviceName("alice", bobDevice, "mine now"); },
      "Failed to update user MFA device with identifier \"" + std::to_string(bobDevice) +
          "\" with name \"mine now\".");
  EXPECT_EQ(Column(db.Database(),
                   "SELECT name FROM user_2fa_devices_v2 WHERE id = " + std::to_string(bobDevice)),
            std::vector<std::string>{"laptop"});
  ExpectRaises<EUserConfigurationDatabase>(
      [&] { db.UpdateTrustedDeviceExpiry("alice", bobDevice, Now()); },
      "Failed to update user MFA device expiry.");
  // The date in 2000 lies before the purge limit of 2020 and alice's expiry in 2030 after it, so
  // exactly one of the two devices goes.
  db.UpdateTrustedDeviceExpiry("bob", bobDevice, EncodeDate(2000, 1, 1));
  db.PurgeAgedExpiredTrustedDevices(EncodeDate(2020, 1, 1));
  EXPECT_EQ(Column(db.Database(), "SELECT id FROM user_2fa_devices_v2"),
            std::vector<std::string>{std::to_string(aliceDevice)});

  TRef<IData> ids = NewData();
  ids->Add(std::int64_t{aliceDevice});
  // The result is the number of rows deleted. Bob names alice's device and deletes none, an empty
  // list deletes none, and the device is still there for the last call.
  EXPECT_EQ(db.DeleteUser2FADevices("bob", *ids), 0);
  EXPECT_EQ(db.DeleteUser2FADevices("alice", *NewData()), 0);
  EXPECT_EQ(db.DeleteUser2FADevices("alice", *ids), 1);
}

TEST_F(UserConfigurationDatabaseTest, AnEmptyCodeFindsNoDeviceNotEvenOneWithAnEmptyCode) {
  TUserConfigurationDatabase db(File());
  db.AddUser("alice");
  // Stored by the normal way with an empty code; the second device gets its empty codes by direct
  // SQL below, so both forms of an empty code are in the table.
  const std::int64_t enciphered = db.AddUser2FATrustedDevice(*Device("pc", ""), "alice");
  const std::int64_t clear = db.AddUser2FATrustedDevice(*Device("tablet", "t-code"), "alice");
  // A code stored empty in the clear, as an older version or an import may have left it.
  db.Database().Execute("UPDATE user_2fa_devices_v2 SET code = '', candidatecode = '' WHERE id = " +
                        std::to_string(clear));
  // An empty code has to be refused before any comparison, since comparing it would match both the
  // code and the candidate of the second device.
  for (TTrustedDeviceCodeQueryMode mode :
       {dqmCode, dqmCandidateCode, dqmBothCodeAndCandidateCode}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TRef<IData> found = NewData();
    EXPECT_FALSE(db.RetrieveUser2FADevice("alice", "", *found, mode));
  }
  // If an empty code could pick a device, the caller would be able to set a candidate of its own
  // choice on it and then promote that.
  ExpectRaises<EUserConfigurationDatabase>(
      [&] { db.UpdateUser2FADeviceCandidateCode("alice", "", "chosen"); },
      "Failed to update user MFA device candidate code.");
  ExpectRaises<EUserConfigurationDatabase>(
      [&] { db.UpdateUser2FADevicePromoteCandidateCode("alice", ""); },
      "Failed to promote user MFA device candidate code.");
  // The exceptions alone do not show that nothing was written, so the table is checked for a
  // candidate as well.
  EXPECT_EQ(Column(db.Database(),
                   "SELECT COUNT(*) FROM user_2fa_devices_v2 "
                   "WHERE candidatecode IS NOT NULL AND candidatecode <> ''"),
            std::vector<std::string>{"0"});
  EXPECT_GT(enciphered, 0);
}

// Both users own one setting and one device, so a deletion that forgot to limit itself to the user
// would show in bob's rows.
TEST_F(UserConfigurationDatabaseTest, RemoveUserTakesSettingsAndDevices) {
  TUserConfigurationDatabase db(File());
  db.AddUser("alice");
  db.AddUser("bob");
  db.AddSetting("alice", "a", "1");
  db.AddSetting("bob", "b", "2");
  db.AddUser2FATrustedDevice(*Device("pc", "c1"), "alice");
  db.AddUser2FATrustedDevice(*Device("pc", "c2"), "bob");
  db.RemoveUser("ALICE");
  // Removing an unknown user is no error, and it changes nothing.
  db.RemoveUser("nobody");
  EXPECT_EQ(Column(db.Database(), "SELECT username FROM users"), std::vector<std::string>{"bob"});
  EXPECT_EQ(Column(db.Database(), "SELECT name FROM user_settings"), std::vector<std::string>{"b"});
  EXPECT_EQ(Column(db.Database(), "SELECT COUNT(*) FROM user_2fa_devices_v2"),
            std::vector<std::string>{"1"});
}

TEST_F(UserConfigurationDatabaseTest, StatementLogMasksCodesAndMultiFactorValues) {
  // Logging is switched on before the database is opened, so the log covers its whole life.
  EnableSQLLogging();
  TUserConfigurationDatabase db(File());
  // Parameters are logged inside a transaction, as the brackets run every operation.
  db.StartTransaction(TConvertibleTransactionKind::Immediate);
  db.AddUser("alice");
  // This value is masked because of the setting's name; the value of plain goes through the same
  // call and stays readable.
  db.AddSetting("alice", "sms_hotptotpAuthenticationContact", "+61400000000");
  db.AddSetting("alice", "plain", "visible-value");
  db.AddUser2FATrustedDevice(*Device("pc", "secret-device-code"), "alice");
  db.UpdateUser2FADeviceCandidateCode("alice", "secret-device-code", "secret-candidate");
  db.Commit();
  std::string all;
  for (const auto& line : FLog->Lines()) all += line.Text + "\n";
  // The log must hold the statement and the harmless value first of all; with an empty log the
  // checks for absent secrets would pass without proving anything.
  EXPECT_NE(all.find("TUserConfigurationDatabase.AddSetting"), std::string::npos);
  EXPECT_NE(all.find("visible-value"), std::string::npos);
  for (const char* secret : {"+61400000000", "secret-device-code", "secret-candidate"})
    EXPECT_EQ(all.find(secret), std::string::npos) << secret;
}

TEST_F(UserConfigurationDatabaseTest, CodesAndKeysLeftInClearAreEncipheredByTheStartUpPass) {
  // Both ids are needed after the block, where the rows are read again through another connection.
  std::int64_t pc = 0, tablet = 0;
  {
    TUserConfigurationDatabase db(File());
    db.AddUser("Alice");
    db.AddSetting("Alice", "totpAuthenticationKey", "placeholder");
    db.AddSetting("Alice", "plain", "visible-value");
    // The rows are made through the normal calls and then overwritten by direct SQL, because the
    // calls themselves would encipher what they store.
    pc = db.AddUser2FATrustedDevice(*Device("pc", "placeholder"), "Alice");
    tablet = db.AddUser2FATrustedDevice(*Device("tablet", "placeholder"), "Alice");
    // What an older version left: the key and codes in the clear, an empty code beside them.
    db.Database().Execute("UPDATE user_settings SET value = 'clear-totp-key' "
                          "WHERE name = 'totpAuthenticationKey'");
    db.Database().Execute("UPDATE user_2fa_devices_v2 SET code = 'clear-code-1', "
                          "candidatecode = 'clear-candidate' WHERE id = " + std::to_string(pc));
    db.Database().Execute("UPDATE user_2fa_devices_v2 SET code = '' WHERE id = " +
                          std::to_string(tablet));
  }
  // Three values are enciphered: the setting's key and the code and candidate of pc. The empty
  // code of tablet and the setting plain do not count. The second pass finds nothing in the clear,
  // so running it at each start does not encipher a value twice.
  EXPECT_EQ(EncipherClearUserConfigurationSecrets(File()), 3);
  EXPECT_EQ(EncipherClearUserConfigurationSecrets(File()), 0);

  TUserConfigurationDatabase db(File());
  TRef<IData> found = NewData();
  // Finding the device proves that the pass enciphered for the right user and device; the name in
  // another case must still lead to the same row.
  ASSERT_TRUE(db.RetrieveUser2FADevice("alice", "clear-candidate", *found, dqmCandidateCode));
  EXPECT_EQ(found->GetPropertyInteger("trustedDeviceIdentifier"), pc);
  EXPECT_EQ(found->GetProperty("code"), "clear-code-1");
  EXPECT_FALSE(db.RetrieveUser2FADevice("alice", "", *found, dqmCode));
  std::string plain;
  ASSERT_TRUE(db.SettingExists("alice", "plain", plain));
  EXPECT_EQ(plain, "visible-value");
  // An empty code is left empty, not enciphered, and the look-up above still refuses it.
  EXPECT_EQ(Column(db.Database(), "SELECT code FROM user_2fa_devices_v2 WHERE id = " +
                                      std::to_string(tablet)),
            std::vector<std::string>{""});
  // These are read straight from the tables, past the calls that would decipher them.
  const std::string stored[] = {
      Column(db.Database(), "SELECT value FROM user_settings "
                            "WHERE name = 'totpAuthenticationKey'")[0],
      Column(db.Database(), "SELECT code FROM user_2fa_devices_v2 WHERE id = " +
                                std::to_string(pc))[0],
      Column(db.Database(), "SELECT candidatecode FROM user_2fa_devices_v2 WHERE id = " +
                                std::to_string(pc))[0]};
  // rfind with position 0 tests only the start of the text, so the marker has to be the prefix of
  // the stored value.
  for (const std::string& value : stored)
    EXPECT_EQ(value.rfind(kSecretCipherMarker, 0), 0u) << value;
  // Closed first, so that the files are read with no connection of this test still open on them.
  db.Database().Close();

  // No copy of the folder's files holds the clear texts.
  for (const auto& entry : std::filesystem::directory_iterator(FRoot)) {
    if (!entry.is_regular_file()) continue;
    // Binary mode keeps the bytes as they are on platforms that would otherwise translate line
    // ends or stop early.
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* secret : {"clear-totp-key", "clear-code-1", "clear-candidate"})
      EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path() << " holds " << secret;
  }
}

TEST_F(UserConfigurationDatabaseTest, TheStartUpPassLeavesAFileWithoutUserTablesAlone) {
  EXPECT_EQ(EncipherClearUserConfigurationSecrets(File()), 0);
  // The pass must not create the file it looks for; opening a TUserConfigurationDatabase would
  // have done so.
  EXPECT_FALSE(std::filesystem::exists(File()));
  TSQLiteDatabase other;
  // The file does not exist yet, so it is opened with the argument that allows creating it; the
  // reopening below passes false and relies on the file being there.
  other.Open(File(), true);
  other.Execute("CREATE TABLE unrelated (x TEXT)");
  other.Close();
  EXPECT_EQ(EncipherClearUserConfigurationSecrets(File()), 0);
  TSQLiteDatabase reopened;
  reopened.Open(File(), false);
  // The table of the other program is still the only entry, so the pass neither defined the user
  // tables here nor ran the upgrade.
  EXPECT_EQ(QueryColumn(reopened, "SELECT name FROM sqlite_master"),
            std::vector<std::string>{"unrelated"});
}

}  // namespace
}  // namespace halyard
