// The fixed coded values: the table, writing one into a coded element, recognising one (text
// included, ASCII case ignored) and the order kinds by index.
#include "hl7/util/StaticCodedValues.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

namespace {

// Pins the fixed coded values and the functions that write, recognise and select them. The helper
// builds a coded element whose first three components are chosen by the test while the alternate
// ones hold fixed marker texts, so a test can see whether those were touched. Expected codes and
// texts are written out as literals, so a change to the table fails here.
TRef<IHL7CE> StaticTestCE(const std::string& id, const std::string& text,
                          const std::string& system) {
  return MakeRef<TDefaultCE>(id, text, system, "ALT", "Alt text", "ALTSYS");
}

TEST(StaticCodedValuesTest, TheTableHoldsTheNineValuesInOrder) {
  struct Row {
    const char* Code;
    const char* Text;
    const char* System;
  } const rows[] = {
      {"428481002", "Telephone Number", "SCT"},
      {"424966008", "Email Address", "SCT"},
      {"at0004", "Data Access Key", "99A-2C1CFB9208470058"},
      {"at0005", "Retrieval Key", "99A-2C1CFB9208470058"},
      {"at0006", "Order Type", "99A-2C1CFB9208470058"},
      {"721966001", "Pathology Order", "SCT"},
      {"721964003", "Radiology Order", "SCT"},
      {"761938008", "Medicinal Prescription Record", "SCT"},
      {"721963009", "Order", "SCT"},
  };
  // Stops the test when the sizes differ, because the loop below indexes the table by the number
  // of expected rows.
  ASSERT_EQ(kStaticCodedValues.size(), std::size(rows));
  for (std::size_t index = 0; index < std::size(rows); ++index) {
    SCOPED_TRACE(index);
    EXPECT_STREQ(kStaticCodedValues[index].Code, rows[index].Code);
    EXPECT_STREQ(kStaticCodedValues[index].Text, rows[index].Text);
    EXPECT_STREQ(kStaticCodedValues[index].CodingSystem, rows[index].System);
  }
}

TEST(StaticCodedValuesTest, AssigningSetsThreeComponentsAndLeavesTheAlternates) {
  TRef<IHL7CE> ce = StaticTestCE("old", "Old", "OLD");
  AssignStaticCE(kEmailAddressCE, ce);
  EXPECT_EQ(ce->GetIdentifier(), "424966008");
  EXPECT_EQ(ce->GetText(), "Email Address");
  EXPECT_EQ(ce->GetNameOfCodingSystem(), "SCT");
  // The markers set by the helper must survive: only the main coding is overwritten.
  EXPECT_EQ(ce->GetAlternateIdentifier(), "ALT");
  EXPECT_EQ(ce->GetAlternateText(), "Alt text");
  EXPECT_EQ(ce->GetNameOfAlternateCodingSystem(), "ALTSYS");
  // The element still counts as the same value with foreign alternates, so the comparison leaves
  // them out.
  EXPECT_TRUE(SameStaticCE(kEmailAddressCE, ce));
}

TEST(StaticCodedValuesTest, TheTextIsComparedAndCaseIsIgnored) {
  // Each failing row departs from the first in one component. A missing text is enough to fail,
  // and so is a single trailing blank, since nothing is trimmed.
  struct Case {
    const char* Id;
    const char* Text;
    const char* System;
    bool Same;
  } const cases[] = {
      {"428481002", "Telephone Number", "SCT", true},
      {"428481002", "telephone number", "sct", true},
      {"428481002", "TELEPHONE NUMBER", "Sct", true},
      {"428481002", "Phone", "SCT", false},
      {"428481002", "", "SCT", false},
      {"428481003", "Telephone Number", "SCT", false},
      {"428481002", "Telephone Number", "LN", false},
      {"428481002", "Telephone Number ", "SCT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Id) + "^" + c.Text + "^" + c.System);
    EXPECT_EQ(SameStaticCE(kTelephoneNumberCE, StaticTestCE(c.Id, c.Text, c.System)), c.Same);
  }
  // Null is simply not a match and raises nothing.
  EXPECT_FALSE(SameStaticCE(kTelephoneNumberCE, nullptr));
  // Letters in the code and the coding system are compared without regard to case too.
  EXPECT_TRUE(SameStaticCE(kDataAccessKeyCE,
                           StaticTestCE("AT0004", "data access key", "99a-2c1cfb9208470058")));
}

TEST(StaticCodedValuesTest, TheOrderKindsFollowTheOrderType) {
  // These are the last four of the nine table entries, so kind 0 is index 5 and kind 2 is index 7,
  // the prescription record.
  const char* expected[] = {"721966001", "721964003", "761938008", "721963009"};
  for (std::int32_t kind = 0; kind < kOrderKindCECount; ++kind)
    EXPECT_STREQ(OrderKindCE(kind).Code, expected[kind]) << kind;
  // Comparing addresses shows that a reference into the table is returned and not a copy.
  EXPECT_EQ(&OrderKindCE(2), &kStaticCodedValues[kFirstOrderKindCE + 2]);
  // The nearest values outside the range on either side; both must throw and not read beyond the
  // order kinds.
  for (std::int32_t kind : {-1, 4}) {
    try {
      OrderKindCE(kind);
      // Reached only when nothing was thrown.
      ADD_FAILURE() << kind;
    } catch (const EQDException& error) {
      EXPECT_EQ(std::string(error.what()),
                "Order kind " + std::to_string(kind) + " is not one of 0 to 3");
    }
  }
}

}  // namespace

}  // namespace halyard
