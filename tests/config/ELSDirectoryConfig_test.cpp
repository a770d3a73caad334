// The secure-messaging checklist and the endpoint location service's lists and maps.
#include "config/ELSDirectoryConfig.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "core/StringList.h"

namespace halyard {
namespace {

// Gives the lists a form that EXPECT_EQ can compare and print, with order and duplicates kept.
std::vector<std::string> DirectoryItems(const TStringList& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

// Builds a list in place from literals. Several tests use it to fill a list with a leftover item
// before a read.
TStringList ListOf(std::initializer_list<const char*> items) {
  TStringList list;
  for (const char* item : items) list.Add(item);
  return list;
}

using ELSDirectoryTest = ConfigTest;

TEST_F(ELSDirectoryTest, FullyCommissionedNeedsAllThirteenSteps) {
  TRef<ISMDRequirementsChecklist> checklist = Config()->SMDRequirementsChecklist();
  EXPECT_FALSE(checklist->GetFullyCommissioned());
  // These are the stored key names of the thirteen steps. A step added to the checklist must be
  // added here too, or the expectation after the loop fails.
  const char* const steps[] = {"Installed",
                               "UsesPKI",
                               "SecurePayload",
                               "UseEndpointLocationService",
                               "SendReceiveOperational",
                               "HPIOPublished",
                               "HISRegistered",
                               "EndpointOperational",
                               "SendReceiveConfigured",
                               "ClinicalSystemIntegrated",
                               "IsDefaultSendMethod",
                               "EndpointInstanceHandlesPayloads",
                               "AuditOn"};
  for (const char* step : steps) {
    // The check comes before the step is stored, so the last pass proves that twelve of thirteen
    // steps are not enough.
    EXPECT_FALSE(checklist->GetFullyCommissioned()) << "before " << step;
    FStore->Global()->Set("SMD_REQUIREMENTS_CHECKLIST", step, "1");
  }
  EXPECT_TRUE(checklist->GetFullyCommissioned());
  // Turning off one step takes the result back to false while the other steps keep their values,
  // as the Installed check shows.
  checklist->SetAuditOn(false);
  EXPECT_FALSE(checklist->GetFullyCommissioned());
  EXPECT_TRUE(checklist->GetInstalled());
  // The result is worked out from the steps on each call and never stored, so it can't go stale
  // when a step changes.
  EXPECT_FALSE(FStore->Global()->ValueExists("SMD_REQUIREMENTS_CHECKLIST", "FullyCommissioned"));
}

TEST_F(ELSDirectoryTest, ListsAreTheValuesOfTheirSection) {
  TRef<IELSInternalConfig> internal = Config()->ELSInternalConfig();
  internal->SetInternalElsUrls(ListOf({"https://a.example/els", "https://b.example/els"}));
  // Each item gets a key made of the section name and its index from 0. The fake store lists its
  // values as "section/key".
  EXPECT_EQ(
      FStore->Global()->Values(),
      (std::map<std::string, std::string>{
          {"Internal_ELS_InternalElsUrls/Internal_ELS_InternalElsUrls_0", "https://a.example/els"},
          {"Internal_ELS_InternalElsUrls/Internal_ELS_InternalElsUrls_1",
           "https://b.example/els"}}));
  // The leftover item must vanish, because a read replaces the caller's list.
  TStringList read = ListOf({"left over"});
  internal->GetInternalElsUrls(read);
  EXPECT_EQ(DirectoryItems(read),
            (std::vector<std::string>{"https://a.example/els", "https://b.example/els"}));

  // Key names play no part in reading a list: any key in the section adds its value. The result
  // follows the order of writing, since "anything" would come before "first" if the keys were
  // sorted.
  FStore->Global()->Set("External_ELS_AllowedServiceCategories", "first", "referral");
  FStore->Global()->Set("External_ELS_AllowedServiceCategories", "anything", "discharge");
  TRef<IELSExternalConfig> external = Config()->ELSExternalConfig();
  external->GetAllowedServiceCategories(read);
  EXPECT_EQ(DirectoryItems(read), (std::vector<std::string>{"referral", "discharge"}));

  // Saving an empty list removes the whole section, including the keys written by hand above,
  // which do not follow the setter's naming.
  external->SetAllowedServiceCategories(TStringList());
  EXPECT_FALSE(FStore->Global()->SectionExists("External_ELS_AllowedServiceCategories"));
  read = ListOf({"left over"});
  external->GetAllowedServiceCategories(read);
  EXPECT_EQ(read.Count(), 0);
}

TEST_F(ELSDirectoryTest, MapsKeepOneKeyPerNameTheLaterLineWinning) {
  TRef<IELSInternalConfig> internal = Config()->ELSInternalConfig();
  // A line is split at its first "=", so "hpio:2=hop=b" maps hpio:2 to "hop=b". The second line
  // for hpio:1 replaces hop-a with hop-c. A line without "=" or with nothing before it is dropped
  // without an error.
  internal->SetNextHopMapOutbound(
      ListOf({"hpio:1=hop-a", "hpio:2=hop=b", "hpio:1=hop-c", "no separator", "=empty name"}));
  EXPECT_EQ(FStore->Global()->Values(), (std::map<std::string, std::string>{
                                            {"Internal_ELS_NextHopMapOutbound/hpio:1", "hop-c"},
                                            {"Internal_ELS_NextHopMapOutbound/hpio:2", "hop=b"}}));
  TStringList read = ListOf({"left=over"});
  // The inbound map has its own section, still empty here, so the outbound entries must not appear
  // and the leftover line must go.
  internal->GetNextHopMapInbound(read);
  EXPECT_EQ(read.Count(), 0) << "another map's section";
  internal->GetNextHopMapOutbound(read);
  // A replaced value keeps the place of its name, so hpio:1 stays first although its last line
  // came after hpio:2.
  EXPECT_EQ(DirectoryItems(read), (std::vector<std::string>{"hpio:1=hop-c", "hpio:2=hop=b"}));

  // As with the lists, an empty map removes its section instead of leaving it without keys.
  internal->SetNextHopMapOutbound(TStringList());
  EXPECT_FALSE(FStore->Global()->SectionExists("Internal_ELS_NextHopMapOutbound"));
}

}  // namespace
}  // namespace halyard
