// Delivery settings: recipients of delivery reports added once per provider and kept by
// concurrent writers, lists of forwarding details, watched clients and persons.
#include <gtest/gtest.h>

#include <thread>

#include "ConfigFixture.h"
#include "config/DeliveryConfig.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "hl7/HL7Validators.h"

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
