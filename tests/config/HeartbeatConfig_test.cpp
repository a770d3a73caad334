// Heartbeat monitors and their sections, the last-contact times, capture texts, the OpenPGP
// pass-phrase cache that never reaches a store, and the compliance settings.
#include "config/HeartbeatConfig.h"

#include <gtest/gtest.h>

#include <thread>

#include "ConfigFixture.h"
#include "config/CaptureMessageCasesGen.h"
#include "config/ComplianceConfigCasesGen.h"
#include "config/GNUPGConfigCasesGen.h"
#include "config/HeartBeatCasesGen.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using HeartbeatConfigTest = ConfigTest;
using HeartbeatConfigStoreTest = ConfigStoreTest;

// Copies the items in order so that whole lists can be compared at once.
std::vector<std::string> HeartbeatItems(const TStringList& list) {
  std::vector<std::string> items;
  for (int index = 0; index < list.Count(); ++index) items.push_back(list[index]);
  return items;
}

TEST_F(HeartbeatConfigTest, TableProperties) {
  // The default heartbeat and a keyed one: the same keys in their own sections.
  struct Case {
    std::string KeyName;
    std::string Section;
  };
  // The empty key name stands for the default heartbeat, whose section has no suffix. A keyed one
  // adds "-" and its key to the same base name.
  for (const Case& c : {Case{"", "HEARTBEAT"}, Case{"Site1", "HEARTBEAT-Site1"}}) {
    SCOPED_TRACE(c.Section);
    // The default heartbeat comes straight from the configuration, a keyed one through the
    // monitors.
    TRef<IHeartbeat> heartbeat = c.KeyName.empty()
                                     ? Config()->Heartbeat()
                                     : Config()->HeartbeatMonitors()->GetHeartbeat(c.KeyName);
    EXPECT_EQ(heartbeat->SectionName(), c.Section);
    // The section is passed in as a value for the generated cases, so one table serves both
    // heartbeats.
    RunCases<IHeartbeatGen>(*heartbeat, HeartBeatCases(), {{"Section", c.Section}});
  }
  RunCases<ICaptureMessageGen>(*Config()->CaptureMessage(), CaptureMessageCases());
  RunCases<IGNUPGConfigGen>(*Config()->GNUPGConfig(), GNUPGConfigCases());
  RunCases<IComplianceConfigGen>(*Config()->ComplianceConfig(), ComplianceConfigCases());
}

TEST_F(HeartbeatConfigTest, MonitorsAreKeysOfTheirSectionAndKeepTheirSettingsWhenRemoved) {
  TRef<IHeartbeatMonitors> monitors = Config()->HeartbeatMonitors();
  TFakeStorage& global = StoreNamed("global");
  EXPECT_EQ(monitors->GetCount(), 0);

  // AddNew does two things: it lists the key in HEARTBEAT-MONITORS with an empty value, and it
  // stores the name as KEY_NAME in the heartbeat's own section.
  TRef<IHeartbeat> site1 = monitors->AddNew("Site1");
  monitors->AddNew("Site2");
  EXPECT_EQ(monitors->GetCount(), 2);
  TStringList names;
  monitors->GetMonitors(names);
  EXPECT_EQ(HeartbeatItems(names), (std::vector<std::string>{"Site1", "Site2"}));
  EXPECT_EQ(global.ReadString("HEARTBEAT-MONITORS", "Site1", "absent"), "");
  EXPECT_EQ(global.ReadString("HEARTBEAT-Site1", "KEY_NAME", ""), "Site1");
  EXPECT_EQ(site1->GetKeyname(), "Site1");
  // The index counts from 0 in the order of adding, so 1 is Site2.
  EXPECT_EQ(monitors->GetList(1)->SectionName(), "HEARTBEAT-Site2");
  // With two monitors, 2 is the first index past the end. An index outside the range raises an
  // error that names it, and does not yield a null reference.
  ExpectRaises<EListError>([&] { monitors->GetList(2); }, "List index out of bounds (2)");
  ExpectRaises<EListError>([&] { monitors->GetList(-1); }, "List index out of bounds (-1)");

  // This value is the witness for the next steps: it must survive the removal from the list.
  site1->SetServer("hb.example");
  // Removal takes the key off the list only. The later monitors move up, so Site2 is now at index
  // 0, and an index kept from before no longer fits.
  monitors->Remove("Site1");
  EXPECT_EQ(monitors->GetCount(), 1);
  EXPECT_EQ(monitors->GetList(0)->GetKeyname(), "Site2");
  // The settings of a removed monitor can still be reached by name, so adding it again would find
  // its old server.
  EXPECT_EQ(monitors->GetHeartbeat("Site1")->GetServer(), "hb.example");

  // Erasing is the separate step that drops the section. Code that wants a monitor gone for good
  // needs both Remove and EraseSettings.
  monitors->GetHeartbeat("Site1")->EraseSettings();
  EXPECT_FALSE(global.SectionExists("HEARTBEAT-Site1"));
  // Every call makes a new object; two objects for one key share its section.
  EXPECT_NE(monitors->GetHeartbeat("Site2").get(), monitors->GetHeartbeat("Site2").get());
}

TEST_F(HeartbeatConfigTest, TheStoredKeyNameIsRewrittenOnlyWhenItDiffersBeyondCase) {
  struct Case {
    const char* Stored;  // null: no key stored
    const char* Asked;
    std::string Expected;
  };
  // A missing or different name is replaced by the one asked for. SITE1 differs from site1 only in
  // case, so the stored spelling stays.
  const Case cases[] = {
      {nullptr, "site1", "site1"},
      {"SITE1", "site1", "SITE1"},
      {"Other", "site1", "site1"},
  };
  TFakeStorage& global = StoreNamed("global");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Asked + std::string(" over ") + (c.Stored ? c.Stored : "nothing"));
    global.Clear();
    if (c.Stored) global.Set("HEARTBEAT-site1", "KEY_NAME", c.Stored);
    // Merely asking for a heartbeat may write KEY_NAME to its section, so this lookup is not a
    // pure read.
    TRef<IHeartbeat> heartbeat = Config()->HeartbeatMonitors()->GetHeartbeat(c.Asked);
    EXPECT_EQ(global.ReadString("HEARTBEAT-site1", "KEY_NAME", ""), c.Expected);
    // Not listed by asking for it.
    EXPECT_FALSE(global.SectionExists("HEARTBEAT-MONITORS"));
  }
  // The default heartbeat writes nothing at all.
  global.Clear();
  // Even with a getter called, nothing may be written, since the default heartbeat has no key name
  // to record.
  Config()->Heartbeat()->GetActive();
  EXPECT_TRUE(global.Values().empty());
}

TEST_F(HeartbeatConfigTest, LastContactAlsoSetsTheLastEmailTimeOneMonthEarlier) {
  struct Case {
    TDateTime Contact;
    TDateTime EmailTime;
  };
  // Going back one month keeps the time of day and cuts the day to the length of the shorter
  // month: 31 March becomes 28 February, or 29 in the leap year 2024. From January the year goes
  // back too.
  const Case cases[] = {
      {EncodeDateTime(2026, 3, 31, 10, 0, 0, 0), EncodeDateTime(2026, 2, 28, 10, 0, 0, 0)},
      {EncodeDateTime(2024, 3, 31, 10, 0, 0, 0), EncodeDateTime(2024, 2, 29, 10, 0, 0, 0)},
      {EncodeDateTime(2026, 1, 15, 23, 59, 59, 0), EncodeDateTime(2025, 12, 15, 23, 59, 59, 0)},
  };
  // The store keeps date-times to the second or so; compare them as text.
  auto text = [](TDateTime value) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", value); };
  TRef<IHeartbeat> heartbeat = Config()->HeartbeatMonitors()->GetHeartbeat("Lab");
  for (const Case& c : cases) {
    SCOPED_TRACE(text(c.Contact));
    // One call writes both times. Code that needs a particular e-mail time must set it after the
    // contact time, or it is overwritten.
    heartbeat->SetLastContact(c.Contact);
    EXPECT_EQ(text(heartbeat->GetLastContact()), text(c.Contact));
    EXPECT_EQ(text(heartbeat->GetLastEmailSent()), text(c.EmailTime));
  }
  // Both times belong to the state store, while settings such as the server go to the global one.
  EXPECT_TRUE(StoreNamed("state").ValueExists("HEARTBEAT-Lab", "LAST_EMAIL_TIME"));
  EXPECT_FALSE(StoreNamed("global").ValueExists("HEARTBEAT-Lab", "LAST_CONNECTION"));
  EXPECT_FALSE(StoreNamed("global").ValueExists("HEARTBEAT-Lab", "LAST_EMAIL_TIME"));

  // The e-mail time alone leaves the contact time.
  const TDateTime contact = heartbeat->GetLastContact();
  // The link runs one way: setting the e-mail time must not move the contact time.
  heartbeat->SetLastEmailSent(EncodeDateTime(2020, 1, 1, 0, 0, 0, 0));
  EXPECT_EQ(text(heartbeat->GetLastContact()), text(contact));
}

TEST_F(HeartbeatConfigTest, ContactListIsCommaTextAndReplacesTheCallersList) {
  TRef<IHeartbeat> heartbeat = Config()->Heartbeat();
  TStringList contacts;
  contacts.Add("a@example.org");
  contacts.Add("Jo Bloggs <jo@example.org>");
  contacts.Add("say \"hi\"");
  heartbeat->SetEmailList(contacts);
  // Items with blanks or quotes are put in quotes and inner quotes are doubled, so say "hi" ends
  // in three quote characters: two for the inner quote and one that closes the item.
  EXPECT_EQ(StoreNamed("global").ReadString("HEARTBEAT", "CONTACT_LIST", ""),
            "a@example.org,\"Jo Bloggs <jo@example.org>\",\"say \"\"hi\"\"\"");
  TStringList read;
  read.Add("stale");
  heartbeat->GetEmailList(&read);
  EXPECT_EQ(HeartbeatItems(read), HeartbeatItems(contacts));
  // A null list is a caller's error and raises an assertion. Only the start of the message is
  // compared, because the rest of it is not fixed here.
  ExpectRaisesPrefix<EAssertionFailed>([&] { heartbeat->GetEmailList(nullptr); },
                                       "Assertion failure (");
}

TEST_F(HeartbeatConfigTest, SearchStringIsLowerCasedBothWays) {
  TRef<ICaptureMessage> capture = Config()->CaptureMessage();
  TFakeStorage& global = StoreNamed("global");
  EXPECT_EQ(capture->GetHalyardSearchString(), "re:");
  // Text that reached the store in capitals by another way must still read in lower case, so the
  // getter can't rely on the setter having converted it.
  global.Set("CAPTURE SETTINGS", "SEARCH_STRING", "REF:");
  EXPECT_EQ(capture->GetHalyardSearchString(), "ref:");
  // The setter converts as well, so the stored text is already in lower case.
  capture->SetHalyardSearchString("Referral FOR:");
  EXPECT_EQ(global.ReadString("CAPTURE SETTINGS", "SEARCH_STRING", ""), "referral for:");
}

TEST_F(HeartbeatConfigTest, IgnoredProviderIDsAreDelimitedText) {
  TRef<ICaptureMessage> capture = Config()->CaptureMessage();
  TFakeStorage& global = StoreNamed("global");
  TStringList ids;
  ids.Add("old");
  // With no key stored the result is an empty list, and the old item is cleared rather than left
  // in place.
  capture->GetIgnoredProviderIDs(ids);
  EXPECT_EQ(ids.Count(), 0);

  // An unquoted blank separates items as the comma does.
  global.Set("CAPTURE_MESSAGE", "IGNORED_PROV_IDs", "123456A 234567B,\"345 678C\"");
  capture->GetIgnoredProviderIDs(ids);
  EXPECT_EQ(HeartbeatItems(ids), (std::vector<std::string>{"123456A", "234567B", "345 678C"}));

  TStringList written;
  written.Add("111111A");
  written.Add("with blank");
  capture->SetIgnoredProviderIDs(written);
  // The setter quotes the item with a blank, which is what lets the round trip below return two
  // items and not three.
  EXPECT_EQ(global.ReadString("CAPTURE_MESSAGE", "IGNORED_PROV_IDs", ""), "111111A,\"with blank\"");
  capture->GetIgnoredProviderIDs(ids);
  EXPECT_EQ(HeartbeatItems(ids), HeartbeatItems(written));
}

TEST_F(HeartbeatConfigTest, PassPhrasesStayInMemoryAndAnEmptyValueRemovesThem) {
  TRef<IGNUPGConfig> gnupg = Config()->GNUPGConfig();
  // An unknown key gives an empty string and no error, so a caller can't tell "not set" from
  // "removed".
  EXPECT_EQ(gnupg->GetPassphrase("never set"), "");
  gnupg->SetPassphrase("Practice Key", "correct horse");
  // Key names are matched without regard to case. The next call, spelled differently again,
  // therefore replaces this entry and does not add a second one.
  EXPECT_EQ(gnupg->GetPassphrase("PRACTICE KEY"), "correct horse");
  gnupg->SetPassphrase("practice key", "battery staple");
  EXPECT_EQ(gnupg->GetPassphrase("Practice Key"), "battery staple");
  gnupg->SetPassphrase("Other", "x");
  // An empty value deletes the entry for that key only; the one for "Other" must remain.
  gnupg->SetPassphrase("PRACTICE key", "");
  EXPECT_EQ(gnupg->GetPassphrase("Practice Key"), "");
  EXPECT_EQ(gnupg->GetPassphrase("Other"), "x");
  // After all the calls above, none of the four stores may hold a single value, so the
  // pass-phrases can't have been written under some other key either.
  for (const char* store : {"global", "user", "state", "shared"}) {
    SCOPED_TRACE(store);
    EXPECT_TRUE(StoreNamed(store).Values().empty());
  }
  // The cache lives as long as the framework configuration.
  EXPECT_EQ(Config()->GNUPGConfig()->GetPassphrase("other"), "x");
}

TEST_F(HeartbeatConfigTest, PassPhraseCacheServesSeveralThreads) {
  // All threads share this object, so its cache has to guard its own access.
  TRef<IGNUPGConfig> gnupg = Config()->GNUPGConfig();
  std::vector<std::thread> threads;
  for (int thread = 0; thread < 4; ++thread)
    threads.emplace_back([gnupg, thread] {
      // Every thread has its own key. No other thread can change the value between the set and the
      // get, so each read must return exactly what was just written.
      const std::string key = "key" + std::to_string(thread);
      for (int round = 0; round < 200; ++round) {
        const std::string value = key + "-" + std::to_string(round);
        gnupg->SetPassphrase(key, value);
        EXPECT_EQ(gnupg->GetPassphrase(key), value);
      }
    });
  // The threads must be joined before the test ends, because destroying a joinable std::thread
  // terminates the program.
  for (std::thread& thread : threads) thread.join();
}

TEST_F(HeartbeatConfigTest, CompliancePasswordIsEncipheredAndProfileKeysKeepTheirSpelling) {
  TRef<IComplianceConfig> compliance = Config()->ComplianceConfig();
  TFakeStorage& global = StoreNamed("global");
  // A clear value written before is still read, and enciphered at the next write.
  global.Set("COMPLIANCE", "AHML_Password", "plain old");
  // A stored value without the marker is returned as it stands, so settings written before
  // enciphering keep working.
  EXPECT_EQ(compliance->GetAHML_Password(), "plain old");
  compliance->SetAHML_Password("s3cret");
  const std::string stored = global.ReadString("COMPLIANCE", "AHML_Password", "");
  // A position of 0 means that the text starts with the marker, which tells an enciphered value
  // from a clear one. The next check makes sure the clear text does not appear anywhere after it.
  EXPECT_EQ(stored.rfind(kSecretSettingMarker, 0), 0u);
  EXPECT_EQ(stored.find("s3cret"), std::string::npos);
  EXPECT_EQ(compliance->GetAHML_Password(), "s3cret");
  // The key is registered as protected as well as enciphered. The state store knows it too, and
  // there the names are given in lower case, so the match ignores case.
  EXPECT_TRUE(
      global.GetProtection()->IsSectionKeyProtected("COMPLIANCE", "AHML_Password", &global));
  EXPECT_TRUE(StoreNamed("state").GetProtection()->IsSectionKeyProtected(
      "compliance", "ahml_password", &StoreNamed("state")));

  // A value under a key spelled like the property is not seen.
  global.Set("COMPLIANCE", "AHML_TestProfile_refhelk", "1");
  // The getter's name ends in refhelk but the key it reads ends in refhelnk, so the value stored
  // just above has no effect. Changing the key to match the getter would lose settings already
  // stored.
  EXPECT_FALSE(compliance->GetAHML_TestProfile_refhelk());
  global.Set("COMPLIANCE", "AHML_TestProfile_refhelnk", "1");
  EXPECT_TRUE(compliance->GetAHML_TestProfile_refhelk());
  // The similarly named refhelk2 has a value of its own and must not pick up this one.
  EXPECT_FALSE(compliance->GetAHML_TestProfile_refhelk2());
}

TEST_F(HeartbeatConfigStoreTest, NeitherTheCompliancePasswordNorAPassPhraseReachesTheLog) {
  // This test uses the started framework and not the fake stores, because it is about what the
  // real write path records.
  Start();
  FrameworkConfig()->ComplianceConfig()->SetAHML_Password("s3cret-pw");
  FrameworkConfig()->GNUPGConfig()->SetPassphrase("Practice", "pass-phrase-1");
  EXPECT_EQ(FrameworkConfig()->ComplianceConfig()->GetAHML_Password(), "s3cret-pw");
  std::vector<std::string> passwordRecords;
  // Every captured record is searched, not just those that name the setting, so a secret copied
  // into some other message would be caught too.
  for (const std::string& record : CapturedRecords()) {
    EXPECT_EQ(record.find("s3cret-pw"), std::string::npos) << record;
    EXPECT_EQ(record.find("pass-phrase-1"), std::string::npos) << record;
    if (record.find("AHML_Password") != std::string::npos) passwordRecords.push_back(record);
  }
  // Exactly one record may name the password: the write, with its value masked. The read before it
  // must add none, and the record must not vanish either, since it shows that the setting was
  // changed.
  EXPECT_EQ(
      passwordRecords,
      (std::vector<std::string>{"Global Storage [COMPLIANCE] AHML_Password = '+\"<<masked>>\"'"}));
}

TEST_F(HeartbeatConfigTest, MembersMadeOnFirstUseAreOneObjectAcrossThreads) {
  for (int round = 0; round < 10; ++round) {
    // Releasing the configuration at the start of each round makes its members unmade again.
    // Without it only the first of the ten rounds could catch two threads creating the same
    // member.
    ReleaseFrameworkConfig();
    TRef<IFrameworkConfig> config = FrameworkConfig();
    // Each thread writes only its own slot and the vector never grows, so the slots need no lock.
    // They are read after the threads have been joined.
    std::vector<const void*> seen(12);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < seen.size(); ++index)
      threads.emplace_back([&, index] {
        // Twelve threads over three members give four racing for each: indexes 0, 3, 6 and 9 all
        // ask for CaptureMessage().
        switch (index % 3) {
          case 0:
            seen[index] = config->CaptureMessage().get();
            break;
          case 1:
            seen[index] = config->ComplianceConfig().get();
            break;
          default:
            seen[index] = config->HeartbeatMonitors().get();
            break;
        }
      });
    for (std::thread& thread : threads) thread.join();
    // The first three slots serve as the reference for the rest, so slot 10 is compared with slot
    // 1.
    for (std::size_t index = 3; index < seen.size(); ++index)
      EXPECT_EQ(seen[index], seen[index % 3]);
  }
  TRef<IFrameworkConfig> config = FrameworkConfig();
  // These two members are checked from one thread only: repeated calls must return the same
  // object, unlike GetHeartbeat on the monitors, which makes a new one each time.
  EXPECT_EQ(config->Heartbeat().get(), config->Heartbeat().get());
  EXPECT_EQ(config->GNUPGConfig().get(), config->GNUPGConfig().get());
}

}  // namespace
}  // namespace halyard
