// Server parameters whose reads or writes are more than one key with a fixed default.
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/ConfigValues.h"
#include "config/ServerParameters.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using ServerParametersTest = ConfigTest;

std::vector<std::string> ParameterItems(const TStringList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
  return items;
}

TStringList ListOf(const std::vector<std::string>& items) {
  TStringList list;
  for (const std::string& item : items) list.Add(item);
  return list;
}

TEST_F(ServerParametersTest, FoldersDefaultBelowTheBaseDirectoryUntilSet) {
  TRef<IServerParameters> server = Config()->ServerParameters();
  const std::string base = Framework()->Base_Directory();
  EXPECT_EQ(server->GetActiveDirectory(), base + "ACTIVE/");
  EXPECT_EQ(server->GetTolvaneOutputFolder(), base + "INCOMING/");
  EXPECT_EQ(server->GetUploadDirectory(), base + "UPLOADS/");
  EXPECT_FALSE(server->GetActiveDirectorySet());
  server->SetActiveDirectory("/srv/active/");
  EXPECT_TRUE(server->GetActiveDirectorySet());
  EXPECT_EQ(server->GetActiveDirectory(), "/srv/active/");
  EXPECT_FALSE(server->GetTolvaneOutputDirectorySet());
}

TEST_F(ServerParametersTest, ServerTypeSharesItsKeyWithTheNumber) {
  TRef<IServerParameters> server = Config()->ServerParameters();
  EXPECT_EQ(server->GetServerType(), THL7ServerType::stPractice);
  server->SetiServerType(6);
  EXPECT_EQ(server->GetServerType(), THL7ServerType::stGateway);
  server->SetServerType(THL7ServerType::stHistory);
  EXPECT_EQ(server->GetiServerType(), 8);
  for (int outside : {9, -1, 200}) {
    SCOPED_TRACE(outside);
    server->SetiServerType(outside);
    EXPECT_EQ(server->GetServerType(), THL7ServerType::stPractice);
  }
}

TEST_F(ServerParametersTest, MonitorServersIsReadAsBooleanText) {
  TRef<IServerParameters> server = Config()->ServerParameters();
  struct Case {
    const char* stored;
    bool expected;
  };
  const Case cases[] = {{"true", true}, {"TRUE", true}, {"1", true},  {"-3", true},
                        {"yes", false}, {"0", false},   {"", false},  {"False", false}};
  EXPECT_FALSE(server->GetMonitorUptime());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    StoreNamed("global").Set("SERVER", "MONITOR_SERVERS", c.stored);
    EXPECT_EQ(server->GetMonitorUptime(), c.expected);
  }
  server->SetMonitorUptime(true);
  EXPECT_EQ(StoreNamed("global").ReadString("SERVER", "MONITOR_SERVERS", ""), "True");
}

// A server parameters object whose clock the test sets.
class TClockedServerParameters : public TServerParameters {
 public:
  using TServerParameters::TServerParameters;
  TDateTime Clock = 45000.0;

 protected:
  TDateTime CurrentTime() override { return Clock; }
};

TEST_F(ServerParametersTest, TasksRunWhenTheirIntervalHasPassed) {
  constexpr double kMinute = 1.0 / (24 * 60);
  auto server = MakeRef<TClockedServerParameters>(Framework());
  struct Step {
    const char* what;
    double minutesLater;
    int interval;
    bool expected;
  };
  // Each step runs after the previous one on the same task.
  const Step steps[] = {
      {"first run of a daily task", 0, 1440, true},
      {"within the day", 600, 1440, false},
      {"a day after the first run", 840, 1440, true},
      {"interval 0 runs every time", 0, 0, true},
      {"again at once with interval 0", 0, 0, true},
      {"one minute short", 9, 10, false},
      {"the interval exactly", 1, 10, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    server->Clock += s.minutesLater * kMinute;
    const bool ran = server->OkToExecuteTaskNow("Daily", s.interval);
    EXPECT_EQ(ran, s.expected);
    const TDateTime stored = StoreNamed("state").ReadDateTime("TASKLIMIT", "Daily", 0);
    if (ran) {
      EXPECT_NEAR(stored, server->Clock, 1e-6);
    } else {
      EXPECT_LT(stored, server->Clock);
    }
  }
  // Another task has a time of its own: its first call runs even with a long interval.
  EXPECT_TRUE(server->OkToExecuteTaskNow("Weekly", 10080));
}

TEST_F(ServerParametersTest, ProxyServersRoundTripAndTheOlderBareFormIsOneEntry) {
  TRef<IServerParameters> server = Config()->ServerParameters();
  struct Case {
    std::vector<std::string> entries;
    const char* stored;
  };
  const Case cases[] = {
      {{"a", "b"}, "\"a\",\"b\""},
      {{"host:8080"}, "host:8080"},
      {{"with, comma", "x"}, "\"with, comma\",\"x\""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    server->UpdateProxyServers(ListOf(c.entries));
    EXPECT_EQ(StoreNamed("global").ReadString("SERVER", "CINDRAL_SERVER", "?"), c.stored);
    TStringList read;
    read.Add("old");
    server->ProxyServers(read);
    EXPECT_EQ(ParameterItems(read), c.entries);
  }
  // What older versions stored: one bare entry, even with a comma in it.
  StoreNamed("global").Set("SERVER", "CINDRAL_SERVER", "a,b");
  TStringList read;
  server->ProxyServers(read);
  EXPECT_EQ(ParameterItems(read), std::vector<std::string>{"a,b"});
}

TEST_F(ServerParametersTest, AddressListsAreCommaText) {
  TRef<IServerParameters> server = Config()->ServerParameters();
  StoreNamed("global").Set("NETWORK_HL7_LOCAL_NETWORK_DOMAIN_PLAIN_TEXT", "ALLOWED_IP",
                           "10.0.0.1,10.0.0.2");
  TStringList plain;
  server->HL7LocalNetworkDomainAccessIPList_PlainText(plain);
  EXPECT_EQ(ParameterItems(plain), (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
  server->SaveHL7LocalNetworkDomainAccessIPList_TLS(plain);
  EXPECT_EQ(StoreNamed("global").ReadString("NETWORK_HL7_LOCAL_NETWORK_DOMAIN_TLS", "ALLOWED_IP",
                                            ""),
            "10.0.0.1,10.0.0.2");
  server->SaveWebAccessIPList(ListOf({"192.168.1.0/24", "a b"}));
  TStringList web;
  server->WebAccessIPList(web);
  EXPECT_EQ(ParameterItems(web), (std::vector<std::string>{"192.168.1.0/24", "a b"}));
}

TEST_F(ServerParametersTest, CountryDecidesTheEscapingCheckUntilItIsStored) {
  TRef<IServerParameters> server = Config()->ServerParameters();
  struct Case {
    const char* country;  // null: none stored
    bool expected;
  };
  const Case cases[] = {{nullptr, true}, {"AUSTRALIA", true}, {"new zealand", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country ? c.country : "none");
    StoreNamed("global").Clear();
    if (c.country) server->SetServerCountry(c.country);
    EXPECT_EQ(server->GetCheckForBadEscaping(), c.expected);
    server->SetCheckForBadEscaping(!c.expected);
    EXPECT_EQ(server->GetCheckForBadEscaping(), !c.expected);
  }
}

TEST_F(ServerParametersTest, RESTAvailabilityTakesAMachineWideTrue) {
  TRef<IServerParameters> server = Config()->ServerParameters();
  struct Case {
    const char* shared;  // null: absent
    const char* global;
    bool expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, true}, {"1", "0", true}, {"0", "0", false},
      {"0", nullptr, true},     {nullptr, "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shared ? c.shared : "-") + "/" + (c.global ? c.global : "-"));
    StoreNamed("shared").Clear();
    StoreNamed("global").Clear();
    if (c.shared) StoreNamed("shared").Set("SERVER", "RESTHandling_Availability_Enabled", c.shared);
    if (c.global) StoreNamed("global").Set("SERVER", "RESTHandling_Availability_Enabled", c.global);
    EXPECT_EQ(server->GetRESTHandling_Availability_Enabled(), c.expected);
  }
  server->SetRESTHandling_Availability_Enabled(false);
  EXPECT_FALSE(StoreNamed("shared").ValueExists("SERVER", "RESTHandling_Availability_Enabled"));
}

// A server parameters object of the messaging-server product.
class TMessagingServerParameters : public TServerParameters {
 public:
  using TServerParameters::TServerParameters;

 protected:
  bool IsMessagingServerApplication() override { return true; }
};

TEST_F(ServerParametersTest, DeflateIsOffByDefaultForTheMessagingServerOnly) {
  EXPECT_TRUE(Config()->ServerParameters()->GetHTTPCompressionDEFLATE());
  auto server = MakeRef<TMessagingServerParameters>(Framework());
  EXPECT_FALSE(server->GetHTTPCompressionDEFLATE());
  server->SetHTTPCompressionDEFLATE(true);
  EXPECT_TRUE(server->GetHTTPCompressionDEFLATE());
}

TEST_F(ServerParametersTest, MaxSaveWorkListsBelowOneRaisesAndKeepsTheValue) {
  TRef<IServerParameters> server = Config()->ServerParameters();
  server->SetMaxSaveWorkLists(3);
  for (int value : {0, -1}) {
    SCOPED_TRACE(value);
    ExpectRaises<Exception>([&] { server->SetMaxSaveWorkLists(value); },
                            "MaxSaveWorkLists must be >= 1");
    EXPECT_EQ(server->GetMaxSaveWorkLists(), 3);
  }
  server->SetMaxSaveWorkLists(1);
  EXPECT_EQ(server->GetMaxSaveWorkLists(), 1);
}

TEST_F(ServerParametersTest, ResetsAndEncodingAndNewInstallationValues) {
  TRef<IServerParameters> server = Config()->ServerParameters();
  EXPECT_EQ(server->GetMessageExpirationInDays(), 180);
  EXPECT_EQ(server->GetMessageRoutingFailureWarningHours(), 120);
  EXPECT_EQ(server->GetMaxHttpHL7Handlers(), 400);
  EXPECT_DOUBLE_EQ(server->GetDiskSpaceSizeLimitGB(), 5.0);
  server->SetInlineHTMLImages(false);
  server->Reset_InlineHTMLImages();
  EXPECT_TRUE(server->GetInlineHTMLImages());
  server->SetXHTMLDisplayEncoding(THL7ED_Encoding::enBase64);
  EXPECT_EQ(StoreNamed("global").ReadString("SERVER", "XHTMLDisplayEncoding", ""), "2");
  server->Reset_XHTMLDisplayEncoding();
  EXPECT_EQ(server->GetXHTMLDisplayEncoding(), THL7ED_Encoding::enASCII);
  StoreNamed("global").Set("SERVER", "XHTMLDisplayEncoding", "7");
  EXPECT_EQ(server->GetXHTMLDisplayEncoding(), THL7ED_Encoding::enASCII);
  server->SetUpdatingSTFFromMaster(true);
  EXPECT_TRUE(server->GetUpdatingSTFFromMaster());
  EXPECT_TRUE(StoreNamed("global").Values().count("SERVER/XHTMLDisplayEncoding"));
}

TEST_F(ServerParametersTest, SubscriberListsRoundTripAsNewLists) {
  TRef<IServerParameters> server = Config()->ServerParameters();
  server->SetADTSubscribers(ConfigTextToHDList("A^1.2^ISO~B^3^L"));
  TRef<IHL7HDList> first = server->GetADTSubscribers();
  TRef<IHL7HDList> second = server->GetADTSubscribers();
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(ConfigHDListToText(second), "A^1.2^ISO~B^3^L");
  server->SetADTSubscribers(nullptr);
  EXPECT_EQ(server->GetADTSubscribers()->GetCount(), 0);
}

}  // namespace
}  // namespace halyard
