// The user configuration objects: users and typed settings through their interfaces, the
// one-time-code key kept enciphered, brackets that keep nothing of a failed operation, the
// connection pool's limits, and the object the registrar makes on the installation's file.
#include "hl7db/UserConfiguration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "SQLFixture.h"
#include "config/ConfigFixture.h"
#include "core/DateUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebRegistrar.h"
#include "core/ebStorageIntf.h"
#include "hl7db/RegisterHL7DB.h"
#include "hl7db/UserConfigurationDatabase.h"
#include "platform/MachineSecretKey.h"
#include "platform/UData.h"
#include "store/SQLiteDB.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebSecretCipher.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// Drives a user configuration object on a scratch SQLite file and checks each result from two
// sides: through the same interfaces, and in the stored rows over a separate connection. The
// fixture makes one object on that file and takes its settings, manager and two-factor parts,
// which all work on the same tables, so a user made through one is seen by the others. Stored and
// Execute open the file anew on each call, so they see committed data only and can change rows
// behind the object's back. The later store fixture instead starts the framework, which must find
// the HL7 database code registered before Start, and looks at the installation's own file.
class UserConfigurationTest : public SQLTest {
 protected:
  void SetUp() override {
    SQLTest::SetUp();
    FConfiguration = CreateUserConfiguration(File());
    FSettings = FConfiguration->GetSettings();
    FManager = FConfiguration->GetManager();
    F2FA = FConfiguration->GetData()->GetUser2FA();
  }
  std::string File() const { return (FRoot / "settings.db3").string(); }
  // The stored text of a setting, "<none>" when there is no row, "<null>" for NULL.
  std::string Stored(const std::string& user, const std::string& name) {
    TSQLiteDatabase db(File());
    TSQLiteStatement statement = db.Prepare(
        "SELECT s.value FROM user_settings s JOIN users u ON u.id = s.user_id "
        "WHERE u.username = ? AND s.name = ?");
    statement.BindText(1, user);
    statement.BindText(2, name);
    if (!statement.Step()) return "<none>";
    // 5 is SQLite's type code for NULL. It is tested before the text is taken, so that NULL and an
    // empty string give different answers.
    return statement.ColumnType(0) == 5 ? "<null>" : statement.ColumnText(0);
  }
  void Execute(const std::string& sql) {
    TSQLiteDatabase db(File());
    db.Execute(sql);
  }

  TRef<IUserConfiguration> FConfiguration;
  TRef<IUserConfigurationSettings> FSettings;
  TRef<IUserConfigurationManager> FManager;
  TRef<IUserConfigurationDataUser2FA> F2FA;
};

TEST_F(UserConfigurationTest, UsersAndTheirSettings) {
  EXPECT_TRUE(FManager->AddUser("alice"));
  // User names are compared without regard to case, so the second spelling is a duplicate: AddUser
  // answers false and does not raise.
  EXPECT_FALSE(FManager->AddUser("ALICE"));
  EXPECT_EQ(FSettings->Read("nobody", "x", "default"), "default");

  // Writing a setting makes its user.
  FSettings->Write("bob", "colour", "blue");
  EXPECT_TRUE(FManager->UserExists("Bob"));
  // Both the user and the setting name differ in case from the first write, and still the same row
  // is overwritten: "blue" becomes "red".
  FSettings->Write("BOB", "Colour", "red");
  EXPECT_EQ(FSettings->Read("bob", "colour", ""), "red");
  TStringList users;
  // The two are alice and bob. A third would mean that the read for "nobody" had made a user, or
  // that "ALICE" or "BOB" had got a row of its own.
  EXPECT_EQ(FManager->UserList(users), 2);

  // A NULL value is missing for a read and present for a write.
  Execute("INSERT INTO user_settings (user_id, name, value) SELECT id, 'gone', NULL FROM users "
          "WHERE username = 'bob'");
  EXPECT_EQ(FSettings->Read("bob", "gone", "default"), "default");
  FSettings->Write("bob", "gone", "back");
  EXPECT_EQ(Stored("bob", "gone"), "back");

  TRef<IData> device = NewData();
  for (const char* name : {"device", "operatingSystem", "browser", "code", "name", "userAgent"})
    device->SetProperty(name, std::string("v-") + name);
  device->SetPropertyDateTime("expiry", EncodeDate(2030, 1, 1));
  device->SetPropertyDateTime("addedDateTime", EncodeDate(2026, 1, 1));
  const std::int64_t id = F2FA->AddTrustedDevice(*device, "bob");
  EXPECT_TRUE(F2FA->DeviceExists("bob", id, nullptr));
  TRef<IData> found;
  // No device on file has these values, so the search fails. It still hands back an object, an
  // empty one, which a caller can use without a null check.
  TRef<IData> probe = NewData();
  probe->SetProperty("device", "other");
  probe->SetProperty("operatingSystem", "x");
  probe->SetProperty("browser", "y");
  EXPECT_FALSE(F2FA->TrustedDeviceExists(*probe, found));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetCount(), 0);

  // Removal takes the user's settings and trusted devices with it, and finds the user under either
  // case.
  FManager->RemoveUser("BOB");
  EXPECT_FALSE(FManager->UserExists("bob"));
  EXPECT_EQ(Stored("bob", "colour"), "<none>");
  TRef<IDataList> devices = NewDataList();
  EXPECT_FALSE(F2FA->RetrieveDevices("bob", *devices));
  EXPECT_FALSE(F2FA->DeviceExists("bob", id, nullptr));
}

// Settings read again are answered from memory, yet every commit to the file is seen at the next
// read: another object's writes, a bare SQL change, a removed user, each under either case.
TEST_F(UserConfigurationTest, RepeatedReadsSeeEveryCommitToTheFileAtOnce) {
  // A second object on the same file: what it writes does not pass through the first one, which
  // has to notice the commit by itself.
  TRef<IUserConfiguration> another = CreateUserConfiguration(File());
  TRef<IUserConfigurationSettings> other = another->GetSettings();
  // This first read finds nothing. If that absence is remembered, the write by the other object
  // must undo it, or the loop below would not see "dark".
  EXPECT_EQ(FSettings->Read("alice", "theme", std::string("none")), "none");
  other->Write("alice", "theme", std::string("dark"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FSettings->Read("alice", "theme", std::string()), "dark");
  EXPECT_EQ(FSettings->Read("ALICE", "Theme", std::string()), "dark");
  EXPECT_EQ(FSettings->Read("bob", "theme", std::string("none")), "none");

  other->Write("Alice", "THEME", std::string("light"));
  EXPECT_EQ(FSettings->Read("alice", "theme", std::string()), "light");
  // This update goes through neither object, so only a check against the file itself can reveal
  // it.
  Execute("UPDATE user_settings SET value = 'blue' WHERE name = 'theme'");
  EXPECT_EQ(FSettings->Read("alice", "theme", std::string()), "blue");

  EXPECT_EQ(FSettings->Read("alice", "count", std::int64_t{7}), 7);
  // The same read again, now possibly answered from memory. A remembered "no such setting" must
  // give way to the 8 written next, to this object's own 9, and return to the default 7 after the
  // delete.
  EXPECT_EQ(FSettings->Read("alice", "count", std::int64_t{7}), 7);
  other->Write("alice", "count", std::int64_t{8});
  EXPECT_EQ(FSettings->Read("alice", "count", std::int64_t{7}), 8);
  FSettings->Write("alice", "count", std::int64_t{9});
  EXPECT_EQ(FSettings->Read("alice", "count", std::int64_t{7}), 9);
  EXPECT_TRUE(other->Delete("alice", "count"));
  EXPECT_EQ(FSettings->Read("alice", "count", std::int64_t{7}), 7);

  // Removing the user takes the setting away as well: the remembered "blue" must not outlive its
  // row.
  another->GetManager()->RemoveUser("alice");
  EXPECT_EQ(FSettings->Read("alice", "theme", std::string("none")), "none");
}

TEST_F(UserConfigurationTest, TypedTextForms) {
  struct Case {
    const char* Stored;
    bool Boolean;  // read with default false
    std::int64_t Integer;  // read with default -7
  };
  // An integer may be decimal, "$1F" (16 + 15 = 31) or "0x10" (16). Text that is not wholly a
  // number gives the default, so "12abc" reads as -7 and not as 12. The Boolean column cannot tell
  // a stored false from a fallback, since the default is false too.
  const Case cases[] = {
      {"-1", true, -1},  {"1", true, 1},       {"0", false, 0},     {"TRUE", true, -7},
      {"true", true, -7}, {"False", false, -7}, {"yes", false, -7},  {"$1F", false, 31},
      {"0x10", false, 16}, {"", false, -7},      {"12abc", false, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored);
    FSettings->Write("u", "v", std::string(c.Stored));
    EXPECT_EQ(FSettings->Read("u", "v", false), c.Boolean);
    EXPECT_EQ(FSettings->Read("u", "v", std::int64_t{-7}), c.Integer);
  }
  // With true as the default, the answer can only come from the default, which the table above
  // could not show.
  EXPECT_TRUE(FSettings->Read("u", "missing", true));

  // True is stored as "-1" and false as "0". A reader of the raw table must expect these and not
  // "1" or "true".
  FSettings->Write("u", "flag", true);
  EXPECT_EQ(Stored("u", "flag"), "-1");
  FSettings->Write("u", "flag", false);
  EXPECT_EQ(Stored("u", "flag"), "0");
  FSettings->Write("u", "n", std::int64_t{-42});
  EXPECT_EQ(Stored("u", "n"), "-42");
  FSettings->Write("u", "f", 2.5);
  EXPECT_EQ(Stored("u", "f"), "2.5");
  EXPECT_DOUBLE_EQ(FSettings->Read("u", "f", 0.0), 2.5);
  EXPECT_DOUBLE_EQ(FSettings->Read("u", "flagged", 9.5), 9.5);

  // A moment at midnight is stored as the date alone, day before month, and reads back exactly.
  const TDateTime midnight = EncodeDate(2026, 3, 4);
  FSettings->WriteDateTime("u", "when", midnight);
  EXPECT_EQ(Stored("u", "when"), "04/03/2026");
  EXPECT_EQ(FSettings->ReadDateTime("u", "when", 0), midnight);
  const TDateTime afternoon = midnight + EncodeTime(15, 6, 7, 0);
  FSettings->WriteDateTime("u", "when", afternoon);
  EXPECT_EQ(Stored("u", "when"), "04/03/2026 15:06:07");
  // The text keeps whole seconds, and the sum of date and time is a floating-point number of days,
  // so equality is not asked for. 1e-8 of a day is just under a millisecond.
  EXPECT_NEAR(FSettings->ReadDateTime("u", "when", 0), afternoon, 1e-8);
  // WriteDate drops the time of day: an afternoon goes in and midnight comes back.
  FSettings->WriteDate("u", "day", afternoon);
  EXPECT_EQ(FSettings->ReadDate("u", "day", 0), midnight);
  FSettings->WriteTime("u", "time", afternoon);
  EXPECT_EQ(Stored("u", "time"), "15:06:07");
  // "f" holds "2.5", which is no date text. The default 5 is returned; the number is not taken as
  // a date.
  EXPECT_EQ(FSettings->ReadDateTime("u", "f", 5), 5);
}

TEST_F(UserConfigurationTest, ALostKeyIsNotMadeAnewWhileCodesAreEnciphered) {
  F2FA->SetTOTPAuthenticationKey("alice", mfa_sms_hotp, "JBSWY3DPEHPK3PXP");
  const std::string keyFile = (FRoot / "settings.key").string();
  // Removing the file succeeds only if it was there, which shows that storing the first code made
  // the key file.
  ASSERT_TRUE(std::filesystem::remove(keyFile));
  // The key is also held in memory. Without this call the next read could go on deciphering with
  // it and never miss the file.
  ForgetMachineSecretKeys();
  const std::string missing = "No machine key for secret settings: " + keyFile + " is missing";
  ExpectRaises<EUserConfigurationDatabase>(
      [&] { F2FA->GetTOTPAuthenticationKey("alice", mfa_sms_hotp); }, missing);
  // Bob has no code yet, but alice's enciphered one is still in the file. A fresh key made for bob
  // would leave hers undecipherable for good, so the write is refused as well.
  ExpectRaises<EUserConfigurationDatabase>(
      [&] { F2FA->SetTOTPAuthenticationKey("bob", mfa_totp, "GEZDGNBVGY3TQOJQ"); }, missing);
  // The refusal comes before anything is written: no row for bob, and no new key file.
  EXPECT_EQ(Stored("bob", "totpAuthenticationKey"), "<none>");
  EXPECT_FALSE(std::filesystem::exists(keyFile));
}

TEST_F(UserConfigurationTest, OneTimeCodeKeyIsKeptEnciphered) {
  F2FA->SetTOTPAuthenticationKey("alice", mfa_sms_hotp, "JBSWY3DPEHPK3PXP");
  // The setting name is the method's prefix followed by "totpAuthenticationKey". The method
  // mfa_totp has no prefix, as the clear key below shows.
  const std::string stored = Stored("alice", "sms_hotptotpAuthenticationKey");
  EXPECT_NE(stored, "JBSWY3DPEHPK3PXP");
  EXPECT_TRUE(IsEncipheredSecret(stored)) << stored;
  // The cipher text is tied to its user, yet it deciphers for "ALICE" after being written for
  // "alice", so that tie must not depend on the case a caller uses.
  EXPECT_EQ(F2FA->GetTOTPAuthenticationKey("ALICE", mfa_sms_hotp), "JBSWY3DPEHPK3PXP");
  // A method without a key gives an empty string, and alice's key for the other method is not used
  // in its place.
  EXPECT_EQ(F2FA->GetTOTPAuthenticationKey("alice", mfa_totp), "");

  // A key another version stored in the clear is read as it is.
  FSettings->Write("alice", "totpAuthenticationKey", "clear-key");
  EXPECT_EQ(F2FA->GetTOTPAuthenticationKey("alice", mfa_totp), "clear-key");

  // A stored key moved to another user does not decipher there.
  FSettings->Write("bob", "sms_hotptotpAuthenticationKey", stored);
  // Cipher text that does not fit its user raises an error; it is not mistaken for a clear key and
  // handed back.
  ExpectRaises<EUserConfigurationDatabase>(
      [&] { F2FA->GetTOTPAuthenticationKey("bob", mfa_sms_hotp); },
      "Cannot decipher setting \"sms_hotptotpAuthenticationKey\" of user \"bob\"");

  F2FA->ClearTOTPAuthenticationKey("alice", mfa_sms_hotp);
  EXPECT_EQ(Stored("alice", "sms_hotptotpAuthenticationKey"), "<none>");
  EXPECT_EQ(F2FA->GetTOTPAuthenticationKey("alice", mfa_sms_hotp), "");

  // Only the exemption is stored: true writes "-1", while false deletes the row. No row therefore
  // means not exempt.
  F2FA->SetExemptFrom2FARequirement("alice", true);
  EXPECT_EQ(Stored("alice", "exemptFrom2faRequirement"), "-1");
  EXPECT_TRUE(F2FA->GetExemptFrom2FARequirement("alice"));
  F2FA->SetExemptFrom2FARequirement("alice", false);
  EXPECT_EQ(Stored("alice", "exemptFrom2faRequirement"), "<none>");
  EXPECT_FALSE(F2FA->GetExemptFrom2FARequirement("alice"));

  F2FA->SetTOTPAuthenticationContact("alice", mfa_email_hotp, "a@example.org");
  EXPECT_EQ(Stored("alice", "email_hotptotpAuthenticationContact"), "a@example.org");
  // An empty contact deletes the setting, so no empty value is left behind.
  F2FA->SetTOTPAuthenticationContact("alice", mfa_email_hotp, "");
  EXPECT_EQ(Stored("alice", "email_hotptotpAuthenticationContact"), "<none>");

  // The preference is kept as a moment, with 0 for a method that was never preferred. The exact
  // time cannot be known here, so the later check only asks that it lies after 2020.
  EXPECT_EQ(F2FA->GetMFAPreference("alice", mfa_totp), 0);
  F2FA->MfaSetPreference("alice", mfa_totp);
  EXPECT_GT(F2FA->GetMFAPreference("alice", mfa_totp), EncodeDate(2020, 1, 1));
  F2FA->SetTOTPAuthenticationEnabledDate("alice", mfa_totp, EncodeDate(2026, 5, 6));
  EXPECT_EQ(F2FA->GetTOTPAuthenticationEnabledDate("alice", mfa_totp), EncodeDate(2026, 5, 6));
}

TEST_F(UserConfigurationTest, AFailedOperationLeavesNothingWritten) {
  // Both rows must be made before the triggers exist, since the first trigger refuses inserts of
  // settings.
  FManager->AddUser("keep");
  F2FA->SetTOTPAuthenticationState("keep", mfa_totp, "on");
  // Every insert of a setting now fails: writing one for a new user must not leave the user.
  Execute("CREATE TRIGGER no_settings BEFORE INSERT ON user_settings "
          "BEGIN SELECT RAISE(ABORT, 'settings refused'); END");
  // The write first adds the user and then the setting. The trigger stops the second step, and the
  // first must be rolled back with it.
  ExpectRaises<ESQLite3>([&] { FSettings->Write("newcomer", "a", "b"); }, "settings refused");
  EXPECT_FALSE(FManager->UserExists("newcomer"));

  // Removing a user fails at its last statement: its settings stay.
  Execute("CREATE TRIGGER keep_users BEFORE DELETE ON users "
          "BEGIN SELECT RAISE(ABORT, 'users refused'); END");
  ExpectRaises<ESQLite3>([&] { FManager->RemoveUser("keep"); }, "users refused");
  EXPECT_EQ(F2FA->GetTOTPAuthenticationState("keep", mfa_totp), "on");

  // A failing write of a duplicated user keeps neither of the rows it made.
  Execute("DROP TRIGGER no_settings");
  // Raw SQL makes two users that differ only in case, which AddUser would refuse. A write for
  // "twin" then meets both, and must fail and leave neither with a setting.
  Execute("INSERT INTO users (username) VALUES ('twin'), ('TWIN')");
  ExpectRaises<EUserConfigurationDatabase>(
      [&] { FSettings->Write("twin", "a", "b"); },
      "Failed to add setting \"a\" with value \"b\" for user \"twin\".");
  EXPECT_EQ(Stored("twin", "a"), "<none>");
  EXPECT_EQ(Stored("TWIN", "a"), "<none>");
}

TEST_F(UserConfigurationTest, PoolLimitsAndShutDown) {
  // The 50 ms is how long a caller waits for a free connection, kept short because the overflow
  // below has to wait it out.
  TRef<TUserConfigurationDatabasePool> pool =
      MakeRef<TUserConfigurationDatabasePool>(File(), std::chrono::milliseconds(50));
  EXPECT_EQ(pool->Queue().WriteLockName(), "QD_MUTEX_" + RemoveInvalidFileNameChars(File()));
  std::vector<TUserConfigurationDatabasePooledItem*> held;
  // Takes as many connections as the pool allows, so that the next request finds none free and
  // times out.
  for (int i = 0; i < kUserConfigurationPoolSize; ++i) held.push_back(pool->AcquireDatabase());
  ExpectRaises<EHL7PoolOverflow>([&] { pool->AcquireDatabase(); },
                                 "The time out was reached while waiting for a semaphore resource.");
  for (auto* item : held) pool->ReleaseDatabase(item);
  // Succeeds only if the releases really gave their places back.
  pool->ReleaseDatabase(pool->AcquireDatabase());
  // All connections are free again, so the error after this comes from the shutdown and not from a
  // full pool. It is of another class, which lets callers tell the two apart.
  pool->Queue().Shutdown();
  ExpectRaises<EHL7PoolShutdownError>([&] { pool->AcquireDatabase(); },
                                      "Server shutting down! - no new connections available");
}

// Four threads share one settings object, and the first write of each also creates its user, so
// user and setting inserts compete for the same file.
TEST_F(UserConfigurationTest, ThreadsWriteAtOnce) {
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // An exception that left the thread function would end the whole process, so it is counted
      // here and reported after the join.
      try {
        for (int i = 0; i < 10; ++i)
          FSettings->Write("user" + std::to_string(t), "n" + std::to_string(i), std::int64_t{i});
      } catch (...) {
        ++failures;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  TStringList pairs;
  EXPECT_EQ(FSettings->RetrieveNameValuePairs("user3", pairs), 10);

  TStringList tables;
  TRef<IUserConfigurationInternal> internal = Supports<IUserConfigurationInternal>(FConfiguration);
  ASSERT_TRUE(internal);
  internal->RetrieveKnownTables(tables);
  EXPECT_EQ(tables.Count(), 3);
  // Clearing empties the tables without dropping them, so the three names remain while user3 is
  // gone. The list already held three names, so a count of three also shows that they were not
  // appended a second time.
  internal->ClearTables()->RetrieveTables(tables);
  EXPECT_EQ(tables.Count(), 3);
  EXPECT_FALSE(FManager->UserExists("user3"));
}

// The framework's client over the SQLite settings store in a scratch folder.
class UserConfigurationStoreTest : public ConfigStoreTest {
 protected:
  // Registration has to come before Start, which each test calls for itself so that it can first
  // lay out files.
  void SetUp() override {
    ConfigStoreTest::SetUp();
    RegisterHL7DB();
  }
};

TEST_F(UserConfigurationStoreTest, TheFrameworkMakesOneObjectOnTheInstallationFile) {
  Start();
  TRef<IUserConfiguration> first = Framework()->UserConfiguration();
  ASSERT_TRUE(first);
  TRef<IUserConfiguration> second = Framework()->UserConfiguration();
  EXPECT_EQ(first.get(), second.get());
  // Asking the registrar by interface gives the object the framework already holds, so there is
  // one set of connections and remembered values for the file.
  TRef<IUserConfiguration> registered =
      Supports<IUserConfiguration>(Registrar().CreateObject(kUserConfigurationInterface, "ANY", true));
  EXPECT_EQ(first.get(), registered.get());
  EXPECT_EQ(first->GetFilename(), Framework()->Store()->Globalfilename());
  first->GetSettings()->Write("alice", "x", "y");
  EXPECT_EQ(second->GetSettings()->Read("alice", "x", ""), "y");
}

TEST_F(UserConfigurationStoreTest, AnOldFileBesideANewInstallationIsImportedOnce) {
  // The old file must be there before Start. Its user_id=1 refers to row[1], alice, and the
  // encoding[base64] mark means that the value is decoded on import, to the "secret" expected
  // below.
  WriteTextFile(Path("UserConfiguration.ini"),
                "[UserConfiguration.users]\nrow[1].username=alice\n"
                "[UserConfiguration.user_settings]\nrow[1].user_id=1\nrow[1].name=totpAuthenticationKey\n"
                "row[1].encoding[base64].value=c2VjcmV0\n");
  Start();
  TRef<IUserConfiguration> configuration =
      Supports<IUserConfiguration>(Registrar().CreateObject(kUserConfigurationInterface, "ANY", true));
  ASSERT_TRUE(configuration);
  TRef<IUserConfigurationDataUser2FA> mfa = configuration->GetData()->GetUser2FA();
  EXPECT_EQ(mfa->GetTOTPAuthenticationKey("alice", mfa_totp), "secret");
  // The plain interface shows what is stored: the import enciphered the code, although the old
  // file held it merely encoded.
  EXPECT_TRUE(IsEncipheredSecret(configuration->GetSettings()->Read("alice", "totpAuthenticationKey", "")));
  EXPECT_FALSE(std::filesystem::exists(Path("UserConfiguration.ini")));
  // The imported file is renamed, not deleted. Under its new name a later start does not take it
  // for an import still to be done.
  EXPECT_TRUE(std::filesystem::exists(Path("UserConfiguration.ini.imported")));
}

TEST_F(UserConfigurationStoreTest, AFailedImportWritesNothingAndKeepsTheFile) {
  // The first row is valid and the second is not, since "*" is no base64 character. The failure
  // thus comes after alice was accepted, and she must not be kept.
  WriteTextFile(Path("UserConfiguration.ini"),
                "[UserConfiguration.users]\nrow[1].username=alice\n"
                "row[2].encoding[base64].username=not*base64\n");
  // Whether Start raises is left open. What counts is the state on disk: the old file kept and no
  // new database left behind.
  try {
    Start();
  } catch (const Exception&) {
  }
  EXPECT_TRUE(std::filesystem::exists(Path("UserConfiguration.ini")));
  EXPECT_FALSE(std::filesystem::exists(Path("Halyard.db3")));
}

TEST_F(UserConfigurationStoreTest, ClearCodesOfAnOlderVersionAreEncipheredAtTheNextStart) {
  Start();
  const std::string file = Framework()->Store()->Globalfilename();
  {
    // This connection lives only inside the block, so it is closed before the framework is stopped
    // and started again.
    TUserConfigurationDatabase db(file, false);
    db.AddUser("alice");
    TRef<IData> device = NewData();
    device->SetProperty("device", "pc");
    device->SetProperty("operatingSystem", "Linux");
    device->SetProperty("browser", "Firefox");
    device->SetProperty("code", "enciphered-anyway");
    device->SetPropertyDateTime("expiry", EncodeDate(2030, 1, 1));
    device->SetPropertyDateTime("addedDateTime", EncodeDate(2026, 1, 1));
    device->SetProperty("name", "desk");
    device->SetProperty("userAgent", "agent");
    const std::int64_t id = db.AddUser2FATrustedDevice(*device, "alice");
    // Adding a device enciphers its code, so a clear one can be put in place only by SQL behind
    // the class's back.
    db.Database().Execute("UPDATE user_2fa_devices_v2 SET code = 'older-clear-code' WHERE id = " +
                          std::to_string(id));
  }
  StopAndRegisterAgain();
  RegisterHL7DB();
  // Forgets the records of the first start, so that the one looked for can only come from the
  // second.
  ClearCapturedRecords();
  Start();
  const std::vector<std::string> records = CapturedRecords();
  EXPECT_NE(std::find(records.begin(), records.end(),
                      "User configuration codes stored in clear were enciphered = '1'"),
            records.end());
  TSQLiteDatabase raw;
  raw.Open(file, false);
  const std::vector<std::string> codes = QueryColumn(raw, "SELECT code FROM user_2fa_devices_v2");
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_TRUE(IsEncipheredSecret(codes[0]));
  TRef<IData> found = NewData();
  // The caller passes the clear code and the device is still found, although the column now holds
  // cipher text.
  EXPECT_TRUE(Framework()->UserConfiguration()->GetData()->GetUser2FA()->RetrieveDevice(
      "alice", "older-clear-code", *found, dqmCode));
}

}  // namespace
}  // namespace halyard
