// Delivery settings: recipients of delivery reports added once per provider and kept by
// concurrent writers, lists of forwarding details, watched clients and persons.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "ConfigFixture.h"
#include "config/DeliveryConfig.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "config/ApptConfig.h"
#include "config/GeneralConfig.h"
#include "config/SpecificServerConfig.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7Validators.h"

namespace halyard {
namespace {

using DeliveryConfigTest = ConfigTest;
using DeliveryConfigStoreTest = ConfigStoreTest;

// A provider number with stem `stem` (six digits) whose check letter is found by trying them.
std::string ProviderNumber(int stem) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06d0", stem);
  for (char check = 'A'; check <= 'Z'; ++check) {
    const std::string candidate = std::string(digits) + check;
    if (IsProviderIdentifier(candidate)) return candidate;
  }
  ADD_FAILURE() << "no provider number for " << stem;
  return "";
}

TEST_F(DeliveryConfigTest, RecipientsAreAddedOncePerProviderInAnyCase) {
  TRef<IDeliveryConfig> delivery = Config()->DeliveryConfig();
  const std::string id = ProviderNumber(246);
  std::string lower = id;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(delivery->GetDeliveryReportsText(), "");
  delivery->AddXCNUserForDeliveryReport(id + "^Smith^John");
  delivery->AddXCNUserForDeliveryReport(lower + "^Smith^J");
  delivery->AddXCNUserForDeliveryReport("12345^Not^AProvider");
  EXPECT_EQ(delivery->GetDeliveryReportsText(), id + "^Smith^John");
  const std::string other = ProviderNumber(135);
  delivery->AddXCNUserForDeliveryReport(other + "^Jones");
  EXPECT_EQ(delivery->GetDeliveryReportsText(), id + "^Smith^John~" + other + "^Jones");
  EXPECT_EQ(delivery->GetRouteCopiesToNamespaces(), "CORRISH;HALYARD;QUANDREL;RURORIDIV;");
}

TEST_F(DeliveryConfigStoreTest, ConcurrentWritersKeepEveryRecipient) {
  Start();
  TRef<IDeliveryConfig> delivery = FrameworkConfig()->DeliveryConfig();
  constexpr int kEach = 15;
  std::vector<std::string> ids;
  for (int i = 0; i < 2 * kEach; ++i) ids.push_back(ProviderNumber(100 + i));
  auto add = [&](int first) {
    for (int i = first; i < first + kEach; ++i)
      delivery->AddXCNUserForDeliveryReport(ids[i] + "^Person^" + std::to_string(i));
  };
  std::thread one(add, 0);
  std::thread two(add, kEach);
  one.join();
  two.join();
  const std::string stored = delivery->GetDeliveryReportsText();
  for (const std::string& id : ids) EXPECT_NE(stored.find(id + "^"), std::string::npos) << id;
}

TEST_F(DeliveryConfigTest, ListsOfForwardingClientsAndPersons) {
  TRef<IDeliveryConfig> delivery = Config()->DeliveryConfig();
  StoreNamed("global").Set("DOCTORS", "12345", "Smith^John");
  StoreNamed("global").Set("DOCTORS", "678", "Brown");
  StoreNamed("global").Set("DOCTORS", "9", "A^B^C");
  EXPECT_EQ(delivery->GetUserListText("DOCTORS"), "12345^Smith^John~678^Brown~9^A^B\\S\\C");
  EXPECT_EQ(delivery->GetUserListText("NONE"), "");

  TStringList clients;
  clients.Add("alpha");
  clients.Add("beta");
  delivery->SetMonitoredBrannockClients(clients);
  EXPECT_TRUE(delivery->UserIsBrannockClient("alpha"));
  EXPECT_EQ(StoreNamed("global").ReadString("BRANNOCK_CLIENTS", "beta", ""), "CHECK");
  delivery->SetMonitoredBrannockClients(TStringList());
  EXPECT_FALSE(delivery->UserIsBrannockClient("alpha"));

  TStringList forwarding;
  forwarding.Add("HOST=a=b");
  delivery->SetTolvaneForwardingDetails(forwarding);
  EXPECT_EQ(StoreNamed("global").ReadString("TOLVANE_FORWARDING", "HOST", ""), "a=b");
  TStringList read;
  delivery->GetTolvaneForwardingDetails(read);
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(read[0], "HOST=a=b");
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

TRef<IHL7XCN> Person(const std::string& id, const std::string& family, const std::string& given) {
  auto xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber(id);
  xcn->SetFamilyName(family);
  xcn->SetGivenName(given);
  return TRef<IHL7XCN>(xcn.get());
}

// The XCN-valued settings of every configuration class, typed: lists decode from and encode to
// the stored repeating field; one XCN reads as null when nothing is stored.
TEST_F(DeliveryConfigTest, XCNSettingsReadAndWriteTypedValues) {
  struct ListCase {
    const char* Name;
    TFakeStorage& Store;
    const char* Section;
    const char* Key;
    std::function<TRef<IHL7XCNList>()> Get;
    std::function<void(const TRef<IHL7XCNList>&)> Set;
  };
  TRef<IFrameworkConfig> config = Config();
  TRef<ISpecificServerConfig> server = config->SpecificServerConfig();
  const ListCase lists[] = {
      {"DeliveryReports", StoreNamed("global"), "DELIVERY_REPORTS", "USERSFORREPORT",
       [&] { return config->DeliveryConfig()->GetDeliveryReports(); },
       [&](const TRef<IHL7XCNList>& v) { config->DeliveryConfig()->SetDeliveryReports(v); }},
      {"CancerRegistryXCNs", StoreNamed("global"), "SERVER", "CANCER_REG_XCN",
       [&] { return server->GetCancerRegistryXCNs(); },
       [&](const TRef<IHL7XCNList>& v) { server->SetCancerRegistryXCNs(v); }},
      {"UsersForSMSCancelMsg", StoreNamed("global"), "APPOINTMENTS",
       "USERS_FOR_SMS_CANCELLATION_MSG",
       [&] { return config->AppointmentConfig()->GetUsersForSMSCancelMsg(); },
       [&](const TRef<IHL7XCNList>& v) { config->AppointmentConfig()->SetUsersForSMSCancelMsg(v); }},
  };
  for (const ListCase& c : lists) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Get()->GetCount(), 0);
    c.Store.WriteString(c.Section, c.Key, "A1^Smith^John~B2^Jones^Mary");
    TRef<IHL7XCNList> read = c.Get();
    ASSERT_EQ(read->GetCount(), 2);
    EXPECT_EQ(read->GetItem(1)->GetFamilyName(), "Jones");
    read->GetItem(0)->SetGivenName("Jack");
    c.Set(read);
    EXPECT_EQ(c.Store.ReadString(c.Section, c.Key, ""), "A1^Smith^Jack~B2^Jones^Mary");
    c.Set(TRef<IHL7XCNList>());
    EXPECT_EQ(c.Store.ReadString(c.Section, c.Key, "?"), "");
  }

  struct OneCase {
    const char* Name;
    TFakeStorage& Store;
    const char* Section;
    const char* Key;
    std::function<TRef<IHL7XCN>()> Get;
    std::function<void(const TRef<IHL7XCN>&)> Set;
  };
  const OneCase ones[] = {
      {"NonRoutableDestination", StoreNamed("global"), "NON_ROUTABLE", "NON_ROUTABLE_XCN",
       [&] { return config->DeliveryConfig()->GetNonRoutableDestination(); },
       [&](const TRef<IHL7XCN>& v) { config->DeliveryConfig()->SetNonRoutableDestination(v); }},
      {"LastLoggedOnUserXCN", StoreNamed("state"), "GENERAL", "LAST_LOGGED_ON_USER_XCN",
       [&] { return config->GeneralConfig()->GetLastLoggedOnUserXCN(); },
       [&](const TRef<IHL7XCN>& v) { config->GeneralConfig()->SetLastLoggedOnUserXCN(v); }},
  };
  for (const OneCase& c : ones) {
    SCOPED_TRACE(c.Name);
    EXPECT_FALSE(c.Get());
    c.Set(Person("C3", "Brown", "Ann"));
    EXPECT_EQ(c.Store.ReadString(c.Section, c.Key, ""), "C3^Brown^Ann");
    ASSERT_TRUE(c.Get());
    EXPECT_EQ(c.Get()->GetGivenName(), "Ann");
    c.Set(TRef<IHL7XCN>());
    EXPECT_EQ(c.Store.ReadString(c.Section, c.Key, "?"), "");
    EXPECT_FALSE(c.Get());
  }

  // A typed recipient goes the same way as its text.
  const std::string id = ProviderNumber(246);
  config->DeliveryConfig()->AddXCNUserForDeliveryReport(Person(id, "Smith", "John"));
  config->DeliveryConfig()->AddXCNUserForDeliveryReport(Person("12345", "Not", "AProvider"));
  EXPECT_EQ(config->DeliveryConfig()->GetDeliveryReportsText(), id + "^Smith^John");
}

}  // namespace
}  // namespace halyard
