// The value-set combo: each entry's value by its data type (empty for one it does not know), the
// items with and without the values, the selected entry, a provider change rebuilding, and the
// set asked for through the threaded look-up with the answer of a replaced request dropped.
#include "controls_ui/ebValueSetCombo.h"

#include <gtest/gtest.h>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/lookups/DThreadedLookup.h"
#include "hl7client/lookups/HL7InThreadIntf.h"
#include "hl7client/masterfiles/ebValueSet.h"
#include "support/RecordingRequestThread.h"
#include "support/TestFramework.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Each type fills a different component, so the value the combo shows tells which accessor it
// used. ST gets text in field 6, yet the tests expect an empty value for it: the data type
// decides, not the presence of data.
TRef<IebValueSet> ValueSetComboEntry(const std::string& type, const std::string& description) {
  TRef<TebValueSet> entry = TebValueSet::CreateForRDT(nullptr);
  entry->SetDataType(type);
  entry->SetDescription(description);
  if (type == "CE") entry->asCE()->SetIdentifier("ALG1");
  if (type == "PL") entry->asPL()->SetPointOfCare("WARD3");
  if (type == "HD") entry->asHD()->SetNameSpaceID("LAB");
  if (type == "XCN") entry->asXCN()->SetIDNumber("049960CT");
  if (type == "ST") entry->SetFieldValue(6, "text");
  return entry;
}

// A reply row of the value set: description, data type and, for CE, the identifier.
std::string ValueSetComboRow(const std::string& description, const std::string& identifier) {
  // The description is field 4 and CE field 5; sixteen separators then put the identifier in field
  // 21, with fields 6 to 20 empty.
  return "RDT|ALERTS|1|0|" + description + "|CE" + std::string(16, '|') + identifier + "\r";
}

}  // namespace

TEST(ValueSetComboTest, AsksThroughTheThreadedLookupAndDropsAReplacedRequestsAnswer) {
  EnsureApplication();
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  StartTestFramework(services);
  RegisterHL7();
  auto requests = MakeRef<TRecordingRequestThread>();
  // The lambda holds its own reference and hands out the same recorder at each call, so requests
  // from successive look-ups collect in one list.
  SetHL7RequestThreadFactory([requests] { return TRef<IHL7RequestThread>(requests); });
  {
    TebValueSetCombo combo;
    // No value set source is given here, so the combo asks through the look-up and stays empty and
    // waiting until the test calls Answer.
    combo.BuildItemsList("ALERTS", "P1");
    ASSERT_EQ(requests->Requests.size(), 1u);
    // This refers into the request list, so it is read before SetProviderID adds a second entry.
    const std::string& asked = requests->Requests[0].Message;
    EXPECT_NE(asked.find("|VALUESET|"), std::string::npos) << asked;
    EXPECT_NE(asked.find("ALERTS"), std::string::npos) << asked;
    EXPECT_NE(asked.find("P1"), std::string::npos) << asked;
    EXPECT_TRUE(combo.Waiting());
    EXPECT_EQ(combo.count(), 0);

    // A new provider while an answer is still awaited asks again at once; the request at index 0
    // is then the replaced one.
    combo.SetProviderID("P2");
    ASSERT_EQ(requests->Requests.size(), 2u);
    EXPECT_NE(requests->Requests[1].Message.find("P2"), std::string::npos);
    const std::string header = "MSH|^~\\&|S|F||C|20240601||MFR^M05|R1|P|2.3.1\rMSA|AA|1\r";
    // The late answer carries a well-formed row, so a count of 0 means it was dropped and not that
    // it was empty.
    requests->Answer(requests->Requests[0], header + ValueSetComboRow("Old", "OLD"));
    EXPECT_EQ(combo.count(), 0);
    requests->Answer(requests->Requests[1], header + ValueSetComboRow("Peanut", "ALG1") +
                                                ValueSetComboRow("Latex", "ALG2"));
    EXPECT_FALSE(combo.Waiting());
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("Latex"));
    EXPECT_EQ(combo.Values(), (QStringList{"ALG1", "ALG2"}));
    // Filling the list selects nothing; the user's choice has to set the index.
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.setCurrentIndex(0);
    EXPECT_EQ(combo.SelectedValueSet()->GetDescription(), "Peanut");
    // Leaves a third request, index 2, unanswered when the block destroys the combo.
    combo.BuildItemsList();
  }
  // The combo is gone: the answer to its last request finds no one.
  requests->Answer(requests->Requests[2], "MSH|^~\\&|S|F||C|20240601||MFR^M05|R1|P|2.3.1\r");
  ReleaseThreadedLookup();
  // The factory is set for the whole process; clearing it keeps later tests from being handed this
  // recorder.
  SetHL7RequestThreadFactory(nullptr);
  StopTestFramework();
}

TEST(ValueSetComboTest, EntriesShowTheirValuesByType) {
  EnsureApplication();
  RegisterHL7();
  std::vector<std::string> asked;
  TebValueSetCombo combo;
  // The source answers within the call, so the items are there when BuildItemsList returns. It
  // writes to a local declared before the combo, which therefore outlives it.
  combo.SetValueSetSource([&](const std::string& set, const std::string& provider) {
    asked.push_back(set + "/" + provider);
    return std::vector<TRef<IebValueSet>>{
        ValueSetComboEntry("CE", "Peanut"), ValueSetComboEntry("PL", "Ward"),
        ValueSetComboEntry("HD", "Lab"), ValueSetComboEntry("XCN", "Doctor"),
        ValueSetComboEntry("ST", "Other")};
  });
  // With values shown, an item is the value, a blank and the description; the blank stays when the
  // value is empty, hence " Other" below.
  combo.SetShowValue(true);
  combo.BuildItemsList("ALERTS", "P1");
  EXPECT_EQ(combo.Values(), (QStringList{"ALG1", "WARD3", "LAB", "049960CT", ""}));
  EXPECT_EQ(combo.itemText(0), QStringLiteral("ALG1 Peanut"));
  EXPECT_EQ(combo.itemText(4), QStringLiteral(" Other"));
  EXPECT_EQ(combo.SelectedValueSet(), nullptr);
  combo.setCurrentIndex(3);
  EXPECT_EQ(combo.SelectedValueSet()->GetDescription(), "Doctor");
  // Only two look-ups are expected in the end, so switching the values off must not ask the
  // source; the provider change does.
  combo.SetShowValue(false);
  combo.SetProviderID("P2");
  EXPECT_EQ(combo.itemText(0), QStringLiteral("Peanut"));
  EXPECT_EQ(asked, (std::vector<std::string>{"ALERTS/P1", "ALERTS/P2"}));
}

}  // namespace halyard
