// Secret settings at rest: enciphered with the installation's machine key, legacy clear values
// still read, failures raised without returning or changing the stored text, and masked in the
// configuration audit log from the moment the store exists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ConfigFixture.h"
#include "config/ApptConfig.h"
#include "config/ConfigExceptions.h"
#include "config/ConfigProtection.h"
#include "config/DataRepositoryConfig.h"
#include "config/EHealthConfig.h"
#include "config/ImageHandling.h"
#include "config/OnlineConfig.h"
#include "config/RegisterConfig.h"
#include "core/ebFrame.h"
#include "hl7/RegisterHL7.h"
#include "json/RegisterJSON.h"
#include "platform/MachineSecretKey.h"
#include "store/ebIniStore.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

constexpr const char* kSection = "IMAGE_HANDLING";
constexpr const char* kKey = "ENCRYPTION_KEY";

class SecretSettingTest : public ConfigTest {
 protected:
  TRef<IImageHandling> Images() { return Config()->ImageHandling(); }
  // Reads the text as it lies in the store, past the accessor that deciphers it. The default
  // "(none)" tells a missing key from an empty value.
  std::string Stored() { return FStore->Global()->ReadString(kSection, kKey, "(none)"); }
};

TEST_F(SecretSettingTest, RoundTripsWithTheMarkerAndTheKeyFileBesideTheSettings) {
  Images()->SetEncryptionKey("k3y value");
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(Stored().rfind("enc1:", 0), 0u) << Stored();
  EXPECT_EQ(Stored().find("k3y"), std::string::npos);
  EXPECT_EQ(Images()->GetEncryptionKey(), "k3y value");
  // The key file takes the name of the settings file with another extension: Halyard.db3 gives
  // Halyard.key in the same folder.
  struct stat info {};
  ASSERT_EQ(::stat((FRoot / "Halyard.key").c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type. What is left must allow the owner
  // to read and write, and nobody else anything.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Another process (a fresh key cache) reads it back with the same key file.
  ForgetMachineSecretKeys();
  EXPECT_EQ(Images()->GetEncryptionKey(), "k3y value");
}

TEST_F(SecretSettingTest, LegacyClearValueIsReadAndEncipheredAtItsNextWrite) {
  FStore->Global()->Set(kSection, kKey, "old clear");
  EXPECT_EQ(Images()->GetEncryptionKey(), "old clear");
  EXPECT_EQ(Stored(), "old clear") << "reading changes nothing";
  // Writing back the value just read is enough to convert it, because the setter enciphers
  // whatever it is given.
  Images()->SetEncryptionKey(Images()->GetEncryptionKey());
  EXPECT_EQ(Stored().rfind("enc1:", 0), 0u);
  EXPECT_EQ(Images()->GetEncryptionKey(), "old clear");
}

// An empty value is stored without the marker, so an unset secret can be told from a set one in
// the store itself.
TEST_F(SecretSettingTest, EmptyStaysEmpty) {
  Images()->SetEncryptionKey("");
  EXPECT_EQ(Stored(), "");
  EXPECT_EQ(Images()->GetEncryptionKey(), "");
}

TEST_F(SecretSettingTest, ATextThatDoesNotDecipherRaisesAndStaysAsItWas) {
  Images()->SetEncryptionKey("secret");
  const std::string good = Stored();
  std::string tampered = good;
  // The marker "enc1:" fills positions 0 to 4, so position 8 lies in the enciphered part. Choosing
  // B when an A is there, and A otherwise, makes sure that the text really changes.
  tampered[8] = tampered[8] == 'A' ? 'B' : 'A';
  // The same value enciphered for another key of the store.
  WriteSecretSetting(*FStore->Global(), "IMAGE_HANDLING", "OTHER_KEY", "secret",
                     MachineKeyFileOf(*FStore->Global()));
  // This text is valid under OTHER_KEY and holds the same secret, yet it must not decipher under
  // ENCRYPTION_KEY: an enciphered value belongs to its own setting and cannot be moved to another.
  const std::string copied = FStore->Global()->ReadString(kSection, "OTHER_KEY", "");
  // An altered text, one moved from another setting and one that is not base64 all give the same
  // error, which names the setting and not its content.
  for (const std::string& text : {tampered, copied, std::string("enc1:not base64!")}) {
    SCOPED_TRACE(text);
    FStore->Global()->Set(kSection, kKey, text);
    ExpectRaises<EConfigSecretError>([&] { Images()->GetEncryptionKey(); },
                                     "Cannot decipher setting [IMAGE_HANDLING] ENCRYPTION_KEY");
    // A failed read must not clear or rewrite the value, since it may become readable again.
    EXPECT_EQ(Stored(), text);
  }
}

TEST_F(SecretSettingTest, WithoutAUsableMachineKeyNothingIsWritten) {
  const std::string keyFile = (FRoot / "Halyard.key").string();
  // The unnamed stream closes at the end of this statement, so the content is on disk before the
  // mode changes. Mode 0644 lets others read the file, and that is what the setter refuses.
  std::ofstream(keyFile) << std::string(32, 'k');
  ::chmod(keyFile.c_str(), 0644);
  FStore->Global()->Set(kSection, kKey, "before");
  ExpectRaises<EConfigSecretError>(
      [&] { Images()->SetEncryptionKey("new"); },
      "No machine key for secret settings: " + keyFile + " can be read or changed by others");
  // The key is needed before anything is stored, so the failed write leaves the earlier value in
  // place. The secret is not stored in clear as a way out.
  EXPECT_EQ(Stored(), "before");

  // The place of the key file comes from the store's file name. Without one there is nowhere to
  // look, which has a message of its own.
  FStore->Global()->FileName = "";
  ExpectRaises<EConfigSecretError>([&] { Images()->SetEncryptionKey("new"); },
                                   "No machine key for secret settings: the store has no file");
  EXPECT_EQ(Stored(), "before");
}

TEST_F(SecretSettingTest, AMissingKeyIsMadeByTheFirstWriteNotByAReadAndTheMakingIsLogged) {
  auto log = MakeRef<TLinesLog>();
  // The log is swapped in before the first access, so it would also catch a key made too early.
  RunningTestFramework().FLog = log;
  const std::string keyFile = (FRoot / "Halyard.key").string();
  // Reading makes no key: there is nothing a new one could decipher.
  FStore->Global()->Set(kSection, kKey, "enc1:AAAA");
  ExpectRaises<EConfigSecretError>(
      [&] { Images()->GetEncryptionKey(); },
      "No machine key for secret settings: " + keyFile + " is missing");
  EXPECT_FALSE(std::filesystem::exists(keyFile));
  EXPECT_TRUE(log->Calls().empty());

  Images()->SetEncryptionKey("first");
  EXPECT_TRUE(std::filesystem::exists(keyFile));
  const std::vector<TLoggedCall> calls = log->Calls();
  // Two attempts have been made, a read and a write, and there is one log entry: the failed read
  // logged nothing. The entry gives the path of the key file and not the key.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Level, 2);
  EXPECT_EQ(calls[0].Message, "Machine key for secret settings made");
  EXPECT_EQ(calls[0].Value, keyFile);
  EXPECT_EQ(Images()->GetEncryptionKey(), "first");
}

// ---------------------------------------------------------------------------------------------
// On the SQLite store

using SecretStoreTest = ConfigStoreTest;

TEST_F(SecretStoreTest, SecretsAreMaskedFromTheFirstWriteAndEncipheredInTheFile) {
  // A start-up procedure that runs before the configuration's own writes the secret in clear
  // through the store; the protection registered when the store was made masks it all the same.
  FrameworkReg().RegisterStartupShutDownProcedure(500, "EarlyWriter", [] {
    Framework()->GlobalStorage()->WriteString(kSection, kKey, "early clear");
  }, nullptr);
  Start();
  FrameworkConfig()->ImageHandling()->SetEncryptionKey("later");
  const std::vector<std::string> records = CapturedRecords();
  // Keeps the records that name this setting, in their order. The first shows just a new value,
  // marked with a plus, because nothing was stored before. The other two also show an old value,
  // marked with a minus, and each value is masked.
  std::vector<std::string> secretRecords;
  for (const std::string& record : records)
    if (record.find(kKey) != std::string::npos) secretRecords.push_back(record);
  // The clear write, its enciphering at start-up, the later write.
  EXPECT_EQ(
      secretRecords,
      (std::vector<std::string>{
          "Global Storage [IMAGE_HANDLING] ENCRYPTION_KEY = '+\"<<masked>>\"'",
          "Global Storage [IMAGE_HANDLING] ENCRYPTION_KEY = '+\"<<masked>>\", -\"<<masked>>\"'",
          "Global Storage [IMAGE_HANDLING] ENCRYPTION_KEY = '+\"<<masked>>\", -\"<<masked>>\"'"}));
  const std::string stored = Framework()->GlobalStorage()->ReadString(kSection, kKey, "");
  EXPECT_EQ(stored.rfind("enc1:", 0), 0u);
  EXPECT_EQ(FrameworkConfig()->ImageHandling()->GetEncryptionKey(), "later");
  EXPECT_TRUE(std::filesystem::exists(Path("Halyard.key")));
  // The state store must know the setting as a secret as well, although the value was written
  // through the global one.
  EXPECT_TRUE(Framework()->Store()->StateStore()->IsSectionKeyProtected(kSection, kKey));
}

TEST_F(SecretStoreTest, CredentialsOfAppointmentsPrescribingCacheAndOnlineGatewaysAreSecret) {
  // Ties a place in the store to the setter and getter that use it, so one loop can compare the
  // raw text with what the accessors give.
  struct Case {
    const char* section;
    const char* key;
    std::function<void(IFrameworkConfig&, const std::string&)> write;
    std::function<std::string(IFrameworkConfig&)> read;
  };
  const Case cases[] = {
      {"APPOINTMENTS", "SMSPASSWORD",
       [](IFrameworkConfig& c, const std::string& v) { c.AppointmentConfig()->SetSMSPassword(v); },
       [](IFrameworkConfig& c) { return c.AppointmentConfig()->GetSMSPassword(); }},
      {"ELECTRONIC_PRESCRIBING", "AUTHORISATION_KEY",
       [](IFrameworkConfig& c, const std::string& v) {
         c.ElectronicPrescribing()->SetAuthorisationKey(v);
       },
       [](IFrameworkConfig& c) { return c.ElectronicPrescribing()->GetAuthorisationKey(); }},
      {"VMRCACHE", "CouchDbPassword",
       [](IFrameworkConfig& c, const std::string& v) { c.VMRCacheConfig()->SetCouchDbPassword(v); },
       [](IFrameworkConfig& c) { return c.VMRCacheConfig()->GetCouchDbPassword(); }},
      {"SERVER_ONLINE", "MFA_EmailGateway_SMTP_Password",
       [](IFrameworkConfig& c, const std::string& v) {
         c.OnlineConfig()->SetMFA_EmailGateway_SMTP_Password(v);
       },
       [](IFrameworkConfig& c) { return c.OnlineConfig()->GetMFA_EmailGateway_SMTP_Password(); }},
      {"SERVER_ONLINE_SMS_TELSTRA", "OAuth2_Secret",
       [](IFrameworkConfig& c, const std::string& v) {
         c.OnlineConfig()->SetMFA_SMS_Telstra_OAuth2_Secret(v);
       },
       [](IFrameworkConfig& c) { return c.OnlineConfig()->GetMFA_SMS_Telstra_OAuth2_Secret(); }},
  };
  Start();
  // The value has spaces at both ends, quotation marks and a two-byte UTF-8 character. Trimming,
  // unquoting or a change of encoding on the way would make the comparison fail.
  const std::string value = " s3cret \"quoted\" \xc3\xa9 ";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    // Dropped for each case, so that the records checked below come from this setting alone.
    ClearCapturedRecords();
    TRef<IFrameworkConfig> config = FrameworkConfig();
    // Written past the accessor, to stand for a value stored in clear before. The getter must
    // return it as it is, and the setter then replaces it with an enciphered one.
    Framework()->GlobalStorage()->WriteString(c.section, c.key, "legacy clear");
    EXPECT_EQ(c.read(*config), "legacy clear");
    c.write(*config, value);
    const std::string stored = Framework()->GlobalStorage()->ReadString(c.section, c.key, "");
    EXPECT_EQ(stored.rfind("enc1:", 0), 0u) << stored;
    EXPECT_EQ(c.read(*config), value);
    for (const std::string& record : CapturedRecords()) {
      EXPECT_EQ(record.find("s3cret"), std::string::npos) << record;
      EXPECT_EQ(record.find("legacy clear"), std::string::npos) << record;
    }
    // The loop above would also pass with no records at all, so this makes sure that the writes
    // were logged.
    EXPECT_FALSE(CapturedRecords().empty());
  }
}

TEST_F(SecretStoreTest, ALostKeyIsNotMadeAnewWhileTheSettingsHoldEncipheredValues) {
  Start();
  FrameworkConfig()->ImageHandling()->SetEncryptionKey("before the loss");
  const std::string keyFile = Path("Halyard.key");
  ASSERT_TRUE(std::filesystem::remove(keyFile));
  // Removing the file is not enough: a key still in the cache would keep working and hide the
  // loss.
  ForgetMachineSecretKeys();
  const std::string stored = Framework()->GlobalStorage()->ReadString(kSection, kKey, "");
  const std::string missing = "No machine key for secret settings: " + keyFile + " is missing";
  // A new key would leave the old value unreadable and write values that the old key, back
  // from a backup, would not read.
  ExpectRaises<EConfigSecretError>([&] { FrameworkConfig()->ImageHandling()->GetEncryptionKey(); },
                                   missing);
  // This setting has no value of its own yet. What forbids a new key is the enciphered value in
  // the other section, so the whole store is taken into account and not just the setting being
  // written.
  ExpectRaises<EConfigSecretError>(
      [&] { FrameworkConfig()->AppointmentConfig()->SetSMSPassword("after the loss"); }, missing);
  // Neither the read nor the write may have left a key file, and both settings must be as they
  // were before the two calls.
  EXPECT_FALSE(std::filesystem::exists(keyFile));
  EXPECT_EQ(Framework()->GlobalStorage()->ReadString(kSection, kKey, ""), stored);
  EXPECT_EQ(Framework()->GlobalStorage()->ReadString("APPOINTMENTS", "SMSPASSWORD", "(none)"),
            "(none)");
}

TEST_F(SecretStoreTest, ImportedAndOlderClearSecretsAreEncipheredAtStartUp) {
  // The one-time import of an older installation's ini file.
  WriteTextFile(Path("Halyard.ini"),
                "[IMAGE_HANDLING]\nENCRYPTION_KEY=imported-s3cret\n"
                "[APPOINTMENTS]\nSMSPASSWORD=sms-s3cret\nSMSUSER=kept-as-it-is\n");
  Start();
  TRef<IebStorage> global = Framework()->GlobalStorage();
  EXPECT_EQ(global->ReadString(kSection, kKey, "").rfind("enc1:", 0), 0u);
  EXPECT_EQ(global->ReadString("APPOINTMENTS", "SMSPASSWORD", "").rfind("enc1:", 0), 0u);
  // A setting that is not secret is imported unchanged, even though it stands in the same section
  // as one that is.
  EXPECT_EQ(global->ReadString("APPOINTMENTS", "SMSUSER", ""), "kept-as-it-is");
  EXPECT_EQ(FrameworkConfig()->ImageHandling()->GetEncryptionKey(), "imported-s3cret");
  EXPECT_EQ(FrameworkConfig()->AppointmentConfig()->GetSMSPassword(), "sms-s3cret");

  // A value an older version wrote in the clear, found at the next start.
  global->WriteString("VMRCACHE", "CouchDbPassword", "older-s3cret");
  // The reference must go before the framework stops, or this test would keep the old storage
  // alive into the next start.
  global = nullptr;
  StopAndRegisterAgain();
  Start();
  // The text is checked before the getter is used, so it was the start-up that enciphered it and
  // not a later access.
  EXPECT_EQ(
      Framework()->GlobalStorage()->ReadString("VMRCACHE", "CouchDbPassword", "").rfind("enc1:", 0),
      0u);
  EXPECT_EQ(FrameworkConfig()->VMRCacheConfig()->GetCouchDbPassword(), "older-s3cret");
  // The framework is stopped before the files are read, so what the search sees is what remains on
  // disk after a shutdown.
  ReleaseAllFrameworkConfigs();
  StopFramework();

  // A copy of the settings files reveals none of them.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(FRoot)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = ReadTextFile(entry.path().string());
    for (const char* secret : {"imported-s3cret", "sms-s3cret", "older-s3cret"})
      EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path() << " holds " << secret;
  }
}

// An installation of its own in the test's folder, beside the running framework's.
class TOtherInstallation : public TebIniStore {
 public:
  // The ini file name given here is the one the store reports as its own, which lets a second
  // installation live in the same folder under another name.
  explicit TOtherInstallation(std::string iniFile) : FIniFile(std::move(iniFile)) {}
  std::string GetGlobalIniFileName() override { return FIniFile; }

 private:
  std::string FIniFile;
};

TEST_F(SecretStoreTest, TheImportLeavesNoSecretInClearEvenBeforeTheFirstStartUpFinishes) {
  Start();
  const std::string oldIni = Path("Other.ini");
  WriteTextFile(oldIni, "[IMAGE_HANDLING]\nENCRYPTION_KEY=imported-s3cret\n"
                        "[APPOINTMENTS]\nSMSPASSWORD=sms-s3cret\nSMSUSER=kept-as-it-is\n");
  auto store = MakeRef<TOtherInstallation>(oldIni);
  // Opens the settings file directly and does not start a framework on it, so the enciphering seen
  // below must be part of the import itself.
  std::unique_ptr<TCustomIniFile> imported = store->OpenSettingsFile(oldIni);
  // What a kill right after the import leaves: nothing has opened the settings as a store yet.
  EXPECT_EQ(imported->ReadString("APPOINTMENTS", "SMSPASSWORD", "").rfind("enc1:", 0), 0u);
  EXPECT_EQ(imported->ReadString("APPOINTMENTS", "SMSUSER", ""), "kept-as-it-is");
  // Closes the settings before the files are examined, so their content is not still held by an
  // open database.
  imported.reset();
  // The old file does not stay under its own name. It remains as a copy ending in ".imported",
  // which keeps the ordinary settings but must not hold the secrets.
  EXPECT_FALSE(std::filesystem::exists(oldIni));
  const std::string copy = ReadTextFile(oldIni + ".imported");
  EXPECT_NE(copy.find("SMSUSER=kept-as-it-is"), std::string::npos) << copy;
  for (const auto& entry : std::filesystem::directory_iterator(FRoot)) {
    // Looks at files whose names begin with "Other", which takes in the copy and whatever else was
    // named after this ini file, and leaves out those of the running framework.
    if (!entry.is_regular_file() || entry.path().filename().string().rfind("Other", 0) != 0)
      continue;
    const std::string bytes = ReadTextFile(entry.path().string());
    for (const char* secret : {"imported-s3cret", "sms-s3cret"})
      EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path() << " holds " << secret;
  }
}

}  // namespace
}  // namespace halyard
