// The ticker's defaults, the country-dependent defaults of message options and editing, and the
// per-user keys of document notification.
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/MessageOptionsConfig.h"
#include "config/ServerParameters.h"
#include "core/StringList.h"

namespace halyard {
namespace {

using MessageOptionsTest = ConfigTest;

// Tests the ticker, message routing, document notification and editing defaults, mostly by reading
// a default, storing something and reading again. Several defaults depend on a country held in the
// configuration, so the table tests empty the global store before each row. The notification test
// follows users from adding to removal across the global and state stores, copying each name list
// into a vector with the helper here so that a whole list is compared in one assertion.
std::vector<std::string> Items(const TStringList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
  return items;
}

TEST_F(MessageOptionsTest, ANewUserStoreGivesTheTickerDefaults) {
  TRef<ITickerConfig> ticker = Config()->TickerConfig();
  EXPECT_TRUE(ticker->GetActive());
  EXPECT_TRUE(ticker->GetAutoHide());
  EXPECT_TRUE(ticker->GetCheckAwaitingApproval());
  EXPECT_EQ(ticker->GetInterval(), 4);
  EXPECT_EQ(ticker->GetNameFormat(), 0);
  EXPECT_EQ(ticker->GetSleep(), 5);
  EXPECT_EQ(ticker->GetSpeed(), 20);
  EXPECT_FALSE(ticker->GetRefreshPatientResults());
  // Reading a default must not store it; otherwise a later change of the default would not reach
  // this user.
  EXPECT_TRUE(StoreNamed("user").Values().empty());
}

TEST_F(MessageOptionsTest, TextToFormattedConversionFollowsTheServerCountryUntilStored) {
  TRef<IMessageOptionsConfig> options = Config()->MessageOptionsConfig();
  TRef<IServerParameters> server = Config()->ServerParameters();
  struct Case {
    const char* country;
    bool expected;
  };
  // The country is matched without regard to case here, unlike the editing prefixes tested further
  // down.
  const Case cases[] = {{"Australia", true}, {"AUSTRALIA", true}, {"australia", true},
                        {"New Zealand", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    // Each row ends by storing the flag, and a stored flag beats the country. Without this the
    // first row's false would answer for "AUSTRALIA", where true is expected.
    StoreNamed("global").Clear();
    server->SetServerCountry(c.country);
    EXPECT_EQ(options->GetConvertOBX_TX_To_FT(), c.expected);
    // Storing the opposite of the default proves that the answer now comes from the store.
    options->SetConvertOBX_TX_To_FT(!c.expected);
    EXPECT_EQ(options->GetConvertOBX_TX_To_FT(), !c.expected);
  }
  options->SetDuplicateValidationType(TDuplicateValidationType::dvIgnore);
  // The enumeration is stored as its number, so dvIgnore becomes "3"; reordering its values would
  // change the meaning of stored settings.
  EXPECT_EQ(StoreNamed("global").ReadString("ROUTING", "DUPLICATE_VALIDATION_TYPE", ""), "3");
  // A value of blanks alone counts as not configured, while " x " counts although it has blanks
  // around it.
  StoreNamed("global").Set("ROUTING", "DOCTOR_RECEIVING_NO_ADDRESS_REPORT", "   ");
  EXPECT_FALSE(options->GetDefaultReceivingDoctorsIsConfigured());
  StoreNamed("global").Set("ROUTING", "DOCTOR_RECEIVING_NO_ADDRESS_REPORT", " x ");
  EXPECT_TRUE(options->GetDefaultReceivingDoctorsIsConfigured());
}

TEST_F(MessageOptionsTest, DocumentNotificationListsUsersByTheirEnabledKeyAndRemovesAllTheirKeys) {
  TRef<IDocumentNotificationConfig> notes = Config()->DocumentNotificationConfig();
  notes->AddUser("Ann", "ann@site.example", "daily", "s1", true, 45000.5, 3);
  notes->AddUser("bob", "bob@site.example", "hourly", "s2", false, 0, 0);
  // An address alone does not make a user, so ghost must not be listed. The opposite case is bob,
  // who was added as not enabled and is listed all the same: the key's presence counts, not its
  // value.
  StoreNamed("global").Set("DocumentNotification", "email_ghost", "ghost@site.example");
  TStringList users;
  notes->RetrieveUsers(users);
  EXPECT_EQ(Items(users), (std::vector<std::string>{"Ann", "bob"}));
  EXPECT_TRUE(notes->UserExists("Ann"));
  EXPECT_FALSE(notes->UserExists("ghost"));
  EXPECT_FALSE(notes->UserExists(""));
  EXPECT_EQ(notes->GetSalt("Ann"), "s1");
  EXPECT_EQ(notes->GetCurrentDocumentCount("Ann"), 3);

  TStringList keep;
  // The list names the users to keep, not those to remove, and is matched without regard to case:
  // "ANN" saves Ann, and bob goes.
  keep.Add("ANN");
  notes->RemoveUsers(keep);
  users.Clear();
  notes->RetrieveUsers(users);
  EXPECT_EQ(Items(users), std::vector<std::string>{"Ann"});
  // A user's keys are split between two stores, three prefixes in each, so removal has to reach
  // both.
  for (const char* prefix : {"user_", "email_", "interval_"})
    EXPECT_FALSE(StoreNamed("global").ValueExists("DocumentNotification", prefix + std::string("bob")));
  for (const char* prefix : {"last_sent_", "current_document_count_", "salt_"})
    EXPECT_FALSE(StoreNamed("state").ValueExists("DocumentNotification", prefix + std::string("bob")));
  notes->RemoveUser("Ann");
  EXPECT_FALSE(StoreNamed("state").ValueExists("DocumentNotification", "salt_Ann"));
  notes->RemoveUsers(TStringList());
  users.Clear();
  notes->RetrieveUsers(users);
  EXPECT_EQ(users.Count(), 0);
}

TEST_F(MessageOptionsTest, EditingPrefixesFollowTheCountryWithCase) {
  TRef<IEditingDefaults> editing = Config()->EditingDefaults();
  struct Case {
    const char* country;  // null: none stored
    const char* area;
    const char* countryCode;
    const char* mobile;
  };
  // The codes are matched with case. "aus" is not "AUS" and gets area code "09" with the other two
  // empty, whereas no stored country at all gives the same answers as "AUS".
  const Case cases[] = {{nullptr, "07", "61", "04"},
                        {"AUS", "07", "61", "04"},
                        {"NZL", "09", "64", "2"},
                        {"aus", "09", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country ? c.country : "none");
    StoreNamed("global").Clear();
    if (c.country) editing->SetCountry(c.country);
    EXPECT_EQ(editing->GetAreaCode(), c.area);
    EXPECT_EQ(editing->GetCountryCode(), c.countryCode);
    EXPECT_EQ(editing->GetMobileAreaCode(), c.mobile);
  }
}

}  // namespace
}  // namespace halyard
