// The intended recipient of a referral: the preference of PRD roles, the IR-only switch, the
// provider cache for the sending system that names its addressee in MSH-6, and the notices.
#include "hl7/util/HL7REF2ORU.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

std::string Referral(const std::string& sender, const std::string& receiver,
                     const std::vector<std::string>& prds) {
  std::string text = "MSH|^~\\&|" + sender + "|Clinic A|Recv|" + receiver +
                     "|20240301||REF^I12|R1|P|2.3.1\r";
  for (std::size_t index = 0; index < prds.size(); ++index) {
    const std::string number = std::to_string(index + 1);
    text += "PRD|" + prds[index] + "|Name" + number + "^P|||||ID" + number + "\r";
  }
  return text;
}

class IntendedRecipientTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    TTestServices services;
    services.HL7Registrar = Registrar;
    services.Log = Log;
    services.StatusManager = Status;
    StartTestFramework(services);
    RegisterHL7();
  }
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<TStatusTexts> Status = MakeRef<TStatusTexts>();
};

TEST_F(IntendedRecipientTest, PrefersTheLastIRThenTheLastRTThenTheLastCP) {
  struct Case {
    std::vector<std::string> prds;
    bool intendedOnly;
    const char* expectedFamily;  // empty: none
    bool noticed;                // "No IR present" logged and shown
  };
  const Case cases[] = {
      {{"RP", "CP", "IR~CP"}, false, "Name3", false},
      {{"RP", "CP", "IR~CP"}, true, "Name3", false},
      {{"CP~IR", "RP"}, false, "Name1", false},
      {{"IR", "RP", "IR"}, false, "Name3", false},
      {{"CP", "RT", "CP"}, false, "Name2", true},
      {{"RT", "CP", "RT"}, false, "Name3", true},
      {{"RP", "CP"}, false, "Name2", true},
      {{"RT", "CP"}, true, "", true},
      {{"RP"}, false, "", true},
      // Roles compare exactly: "ir" is no IR, "rt" no RT.
      {{"ir", "CP"}, false, "Name2", true},
      {{"rt", "ir"}, false, "", true},
      // A provider without roles is passed over.
      {{"", "CP"}, false, "Name2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.prds) + (c.intendedOnly ? " IR only" : ""));
    Log->Clear();
    const TRef<IHL7XCN> found =
        FindIntendedRecipientInText(Referral("PMS", "Dest", c.prds), c.intendedOnly);
    EXPECT_EQ(found ? found->GetFamilyName() : std::string(), c.expectedFamily);
    EXPECT_EQ(Log->CallsWith(2, "No IR present in PRDs from ").size(), c.noticed ? 1u : 0u);
  }
  EXPECT_EQ(Status->Texts().back(), "0: No IR present in PRDs from Clinic A");
}

TEST_F(IntendedRecipientTest, TheGenieSenderNamesTheRecipientInMSH6FromTheProviderCache) {
  Registrar->FProviderNames["0001234W"] = {"SMITH", "John"};
  TRef<IHL7XCN> found =
      FindIntendedRecipientInText(Referral("Genie 9", "0001234W", {"IR"}), false);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetIDNumber(), "0001234W");
  EXPECT_EQ(found->GetFamilyName(), "SMITH");
  EXPECT_EQ(Registrar->FCompletedXCNs, std::vector<std::string>{"0001234W/replace"});
  // Not an IR: the IR-only switch drops it.
  EXPECT_FALSE(FindIntendedRecipientInText(Referral("Genie 9", "0001234W", {"IR"}), true));
  // Not a provider identifier, or another sender ("genie" is not "Genie"): the PRDs decide.
  for (const char* sender : {"Genie", "genie"}) {
    const std::string receiver = std::string(sender) == "Genie" ? "Dest" : "0001234W";
    found = FindIntendedRecipientInText(Referral(sender, receiver, {"IR"}), false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetIDNumber(), "ID1");
  }
}

TEST_F(IntendedRecipientTest, TheGenieSenderIsNoIntendedRecipientAndIsNoticed) {
  Log->Clear();
  const TRef<IHL7XCN> found =
      FindIntendedRecipientInText(Referral("Genie 9", "0001234W", {"IR"}), false);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetIDNumber(), "0001234W");
  EXPECT_EQ(Log->CallsWith(2, "No IR present in PRDs from ").size(), 1u);
  EXPECT_EQ(Status->Texts().back(), "0: No IR present in PRDs from Clinic A");
}

// A provider cache that fails: the failure is logged and the bare identifier kept.
class IntendedRecipientFailingCache : public TFakeHL7Registrar {
 public:
  bool CompleteXCN(const TRef<IHL7XCN>&, bool) override { throw Exception("cache down"); }
};

TEST_F(IntendedRecipientTest, AProviderCacheFailureIsLoggedAndTheBareIdentifierKept) {
  StopTestFramework();
  TTestServices services;
  services.HL7Registrar = MakeRef<IntendedRecipientFailingCache>();
  services.Log = Log;
  services.StatusManager = Status;
  StartTestFramework(services);
  Log->Clear();
  const TRef<IHL7XCN> found =
      FindIntendedRecipientInText(Referral("Genie 9", "0001234W", {"IR"}), false);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetIDNumber(), "0001234W");
  EXPECT_EQ(found->GetFamilyName(), "");
  EXPECT_EQ(Log->LinesWith("Tolvane Router Unable to resolve names for ID from STFCache").size(),
            1u);
}

TEST_F(IntendedRecipientTest, OnlyTheFirstReferralOfATextCounts) {
  const std::string text = Referral("PMS", "Dest", {"RP"}) + Referral("PMS", "Dest", {"IR"});
  EXPECT_FALSE(FindIntendedRecipientInText(text, false));
}

TEST_F(IntendedRecipientTest, CallersErrorsFailTheirAssertions) {
  // An envelope without messages.
  ExpectRaisesPrefix<Exception>(
      [] {
        FindIntendedRecipientInText(
            "FHS|^~\\&|PMS|CLINIC|||20240301||||F1\rBHS|^~\\&|PMS|CLINIC|||20240301||||B1\r"
            "BTS|0\rFTS|1\r",
            false);
      },
      "Expecting at least 1 ref message");
  // A position that holds no header is no referral.
  THL7ComboBase combo;
  combo.LoadFromString(Referral("PMS", "Dest", {"IR"}));
  ExpectRaisesPrefix<Exception>(
      [&] { FindIntendedRecipient(combo.HL7Decoder(), 1, false); }, "Assertion failure");
}

}  // namespace
}  // namespace halyard
