// The value-set combo: each entry's value by its data type (empty for one it does not know), the
// items with and without the values, the selected entry, and a provider change rebuilding.
#include "controls_ui/ebValueSetCombo.h"

#include <gtest/gtest.h>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/ebValueSet.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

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

}  // namespace

TEST(ValueSetComboTest, EntriesShowTheirValuesByType) {
  EnsureApplication();
  RegisterHL7();
  std::vector<std::string> asked;
  TebValueSetCombo combo;
  combo.SetValueSetSource([&](const std::string& set, const std::string& provider) {
    asked.push_back(set + "/" + provider);
    return std::vector<TRef<IebValueSet>>{
        ValueSetComboEntry("CE", "Peanut"), ValueSetComboEntry("PL", "Ward"),
        ValueSetComboEntry("HD", "Lab"), ValueSetComboEntry("XCN", "Doctor"),
        ValueSetComboEntry("ST", "Other")};
  });
  combo.SetShowValue(true);
  combo.BuildItemsList("ALERTS", "P1");
  EXPECT_EQ(combo.Values(), (QStringList{"ALG1", "WARD3", "LAB", "049960CT", ""}));
  EXPECT_EQ(combo.itemText(0), QStringLiteral("ALG1 Peanut"));
  EXPECT_EQ(combo.itemText(4), QStringLiteral(" Other"));
  EXPECT_EQ(combo.SelectedValueSet(), nullptr);
  combo.setCurrentIndex(3);
  EXPECT_EQ(combo.SelectedValueSet()->GetDescription(), "Doctor");
  combo.SetShowValue(false);
  combo.SetProviderID("P2");
  EXPECT_EQ(combo.itemText(0), QStringLiteral("Peanut"));
  EXPECT_EQ(asked, (std::vector<std::string>{"ALERTS/P1", "ALERTS/P2"}));
}

}  // namespace halyard
