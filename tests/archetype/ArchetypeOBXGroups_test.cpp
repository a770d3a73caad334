/*
 * Adds archetype groups to HL7 messages and compares the resulting segments. A group is a header
 * OBX that holds a root sub-ID, followed by item OBXs whose sub-IDs extend that root. The main
 * test loads a message, ensures the group, outlines the segments and ensures it again to show that
 * nothing changes. Other tests check the full text of new groups, the ordering of sub-IDs, and a
 * notification group that is appended directly.
 */
#include "archetype/ArchetypeOBXGroups.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "archetype/RegisterArchetype.h"
#include "core/Exception.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7UtilCompare.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

const TArchetypeDefinition kGroupTestDefinition{"TEST-Group.v1", "Test Group"};

// The first value is the item's sub-ID below the group's root: under root 4, item "2" becomes 4.2.
// The last is the value type written to OBX-2.
const std::array<TArchetypeItemDefinition, 4> kGroupTestItems = {{
    {"1", "i1", "Item one", "SCT", "CE"},
    {"2", "i2", "Item two", "SCT", "ST"},
    {"3", "i3", "Item three", "SCT", "CE"},
    {"4", "i4", "Item four", "SCT", "ST"},
}};

class ArchetypeOBXGroups : public ::testing::Test {
 protected:
  void SetUp() override { RegisterArchetype(); }
};

constexpr const char* kGroupTestMSH = "MSH|^~\\&|HALYARD|TEST|||20260101||ORM^O01|1|P|2.3.1\r";

// Ends each segment with a carriage return, including the last, so the result can be compared
// directly with AsString.
std::string GroupTestMessage(const std::vector<std::string>& segments) {
  std::string text = kGroupTestMSH;
  for (const std::string& segment : segments) text += segment + "\r";
  return text;
}

// The message after MSH, one line per segment: the name, and for an OBX its OBX-1, OBX-4 and
// the identifier of OBX-3.
std::vector<std::string> GroupTestOutline(THL7ComboBase& combo) {
  std::vector<std::string> outline;
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  // Starts at 1 because segment 0 is MSH.
  for (std::int32_t index = 1; index < decoder.GetCount(); ++index) {
    TRef<IOBX> obx;
    if (decoder.RetrieveSegment<IOBX>(index, obx))
      outline.push_back("OBX " + obx->GetSet_ID() + " " + obx->GetObservation_SubID() + " " +
                        obx->GetObservation_Identifier()->GetIdentifier());
    else
      outline.push_back(decoder.GetSegmentName(index));
  }
  return outline;
}

// A group header with root 2, used by the cases where a group exists but lacks items. Its set ID
// is also 2, so it must follow exactly one OBX.
const std::string kGroupTestHeader =
    "OBX|2|RP|60572-5^^LN^ENTRY^^EN 13606|2|TEST-Group.v1^Test Group&99A-0&L^TEXT^Octet-stream"
    "||||||O";

TEST_F(ArchetypeOBXGroups, EnsureGivesEveryOrderOneCompleteGroup) {
  // A new group goes at the end of its order and takes the next free root: after sub-IDs 1 to 3 it
  // gets 4, and its set IDs carry on from the last OBX. Both counts start again with each order.
  // In an incomplete group the missing items are inserted at their place and only set IDs shift:
  // with item 2 added as OBX 4, i3 moves from 4 to 5 and Z from 6 to 7, while Z keeps sub-ID 3.
  struct Case {
    const char* name;
    std::vector<std::string> segments;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"three OBX, the group at 4",
       {"ORC|NW|1", "OBR|1|1", "OBX|1|ST|A|1|a", "OBX|2|ST|B|2|b", "OBX|3|ST|C|3|c"},
       {"ORC", "OBR", "OBX 1 1 A", "OBX 2 2 B", "OBX 3 3 C", "OBX 4 4 60572-5", "OBX 5 4.1 i1",
        "OBX 6 4.2 i2", "OBX 7 4.3 i3", "OBX 8 4.4 i4"}},
      {"an OBR only",
       {"PID|1||123", "ORC|NW|1", "OBR|1|1"},
       {"PID", "ORC", "OBR", "OBX 1 1 60572-5", "OBX 2 1.1 i1", "OBX 3 1.2 i2", "OBX 4 1.3 i3",
        "OBX 5 1.4 i4"}},
      {"two orders, set IDs and roots counted per order",
       {"ORC|NW|1", "OBR|1|1", "OBX|1|ST|A|1|a", "ORC|NW|2", "OBR|2|2", "OBX|1|ST|B|1|b",
        "OBX|2|ST|C|2|c"},
       {"ORC", "OBR", "OBX 1 1 A", "OBX 2 2 60572-5", "OBX 3 2.1 i1", "OBX 4 2.2 i2",
        "OBX 5 2.3 i3", "OBX 6 2.4 i4", "ORC", "OBR", "OBX 1 1 B", "OBX 2 2 C", "OBX 3 3 60572-5",
        "OBX 4 3.1 i1", "OBX 5 3.2 i2", "OBX 6 3.3 i3", "OBX 7 3.4 i4"}},
      {"an order of only an OBR before another order",
       {"ORC|NW|1", "OBR|1|1", "ORC|NW|2", "OBR|2|2", "OBX|1|ST|B|1|b"},
       {"ORC", "OBR", "OBX 1 1 60572-5", "OBX 2 1.1 i1", "OBX 3 1.2 i2", "OBX 4 1.3 i3",
        "OBX 5 1.4 i4", "ORC", "OBR", "OBX 1 1 B", "OBX 2 2 60572-5", "OBX 3 2.1 i1",
        "OBX 4 2.2 i2", "OBX 5 2.3 i3", "OBX 6 2.4 i4"}},
      {"an OBR directly after an OBR-only order opens the next order",
       {"OBR|1|1", "OBR|2|2"},
       {"OBR", "OBX 1 1 60572-5", "OBX 2 1.1 i1", "OBX 3 1.2 i2", "OBX 4 1.3 i3", "OBX 5 1.4 i4",
        "OBR", "OBX 1 1 60572-5", "OBX 2 1.1 i1", "OBX 3 1.2 i2", "OBX 4 1.3 i3",
        "OBX 5 1.4 i4"}},
      {"a group lacking item 2, the OBX after it renumbered",
       {"ORC|NW|1", "OBR|1|1", "OBX|1|ST|A|1|a", kGroupTestHeader, "OBX|3|CE|i1|2.1",
        "OBX|4|CE|i3|2.3", "OBX|5|ST|i4|2.4", "OBX|6|ST|Z|3|z"},
       {"ORC", "OBR", "OBX 1 1 A", "OBX 2 2 60572-5", "OBX 3 2.1 i1", "OBX 4 2.2 i2",
        "OBX 5 2.3 i3", "OBX 6 2.4 i4", "OBX 7 3 Z"}},
      {"a group lacking items 2 and 3",
       {"ORC|NW|1", "OBR|1|1", "OBX|1|ST|A|1|a", kGroupTestHeader, "OBX|3|CE|i1|2.1",
        "OBX|4|ST|i4|2.4", "OBX|5|ST|Z|3|z", "OBX|6|ST|Y|4|y"},
       {"ORC", "OBR", "OBX 1 1 A", "OBX 2 2 60572-5", "OBX 3 2.1 i1", "OBX 4 2.2 i2",
        "OBX 5 2.3 i3", "OBX 6 2.4 i4", "OBX 7 3 Z", "OBX 8 4 Y"}},
      {"an existing group named in other letter case",
       {"OBR|1|1",
        "OBX|1|RP|60572-5^^LN^ENTRY^^EN 13606|1|test-GROUP.v1^Test Group&99A-0&L^TEXT^Octet-stream"},
       {"OBR", "OBX 1 1 60572-5", "OBX 2 1.1 i1", "OBX 3 1.2 i2", "OBX 4 1.3 i3",
        "OBX 5 1.4 i4"}},
      {"no order", {"PID|1||123", "PV1|1|O"}, {"PID", "PV1"}},
      // Item sub-IDs written after such a root read back otherwise than the root, so the header
      // addresses no group and the order gets one of its own.
      {"a header whose root is no number",
       {"OBX|0|RP|60572-5^^LN^ENTRY^^EN 13606|\x01\xc9q1|TEST-Group.v1"},
       {"OBX 0 \x01\xc9q1 60572-5", "OBX 1 1 60572-5", "OBX 2 1.1 i1", "OBX 3 1.2 i2",
        "OBX 4 1.3 i3", "OBX 5 1.4 i4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THL7ComboBase combo;
    combo.LoadFromString(GroupTestMessage(c.segments));
    EnsureArchetypeOBXGroup(combo, kGroupTestDefinition, kGroupTestItems);
    EXPECT_EQ(GroupTestOutline(combo), c.expected);
    // Ensuring must be repeatable: a second run has to find the group just written, or each pass
    // would add another one.
    const std::string once = combo.AsString();
    EnsureArchetypeOBXGroup(combo, kGroupTestDefinition, kGroupTestItems);
    EXPECT_EQ(combo.AsString(), once) << "the second run changed the message";
  }
}

TEST_F(ArchetypeOBXGroups, NewGroupsAreWrittenInFull) {
  THL7ComboBase combo;
  combo.LoadFromString(GroupTestMessage({"ORC|NW|1", "OBR|1|1", "OBX|1|ST|A|1|a"}));
  // A different definition from the shared one, so that the identifier, name and hash in the
  // header can be seen to come from the argument.
  const TArchetypeDefinition consent{"CEN-OrderHubConsent.v1", "Order Hub Consent"};
  EnsureArchetypeOBXGroup(combo, consent, kGroupTestItems);
  // The hash depends on the archetype identifier alone and reappears in OBX-5 of the header below,
  // so renaming an archetype changes its header too.
  EXPECT_EQ(TextToHashCode(consent.ArchetypeId), "99A-734D26CC5FA7EB3D");
  // Header and items carry O in OBX-11, and the items have an empty OBX-5, since the group is only
  // a frame for values still to be filled in.
  EXPECT_EQ(combo.AsString(),
            GroupTestMessage(
                {"ORC|NW|1", "OBR|1|1", "OBX|1|ST|A|1|a",
                 "OBX|2|RP|60572-5^^LN^ENTRY^^EN 13606|2|CEN-OrderHubConsent.v1^Order Hub "
                 "Consent&99A-734D26CC5FA7EB3D&L^TEXT^Octet-stream||||||O",
                 "OBX|3|CE|i1^Item one^SCT|2.1|||||||O", "OBX|4|ST|i2^Item two^SCT|2.2|||||||O",
                 "OBX|5|CE|i3^Item three^SCT|2.3|||||||O",
                 "OBX|6|ST|i4^Item four^SCT|2.4|||||||O"}));
}

TEST_F(ArchetypeOBXGroups, CompareSubIDsIsNumericPerComponent) {
  // The result is the difference at the first component that differs, not just a sign: 2 against
  // 10 gives -8, where comparing as text would put "10" first. A missing or non-numeric component
  // counts as 0, so "1" against "1.3" gives -3 and "x" equals "0". Leading zeros and surrounding
  // spaces do not matter.
  struct Case {
    const char* a;
    const char* b;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"2", "2", 0},     {"2", "10", -8},  {"10", "2", 8},   {"1.10", "1.2", 8},
      {"01", "1", 0},    {"x", "0", 0},    {"1", "1.3", -3}, {"1.3", "1", 3},
      {"", "", 0},       {"4", "", 4},     {" 3 ", "3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(CompareSubIDs(c.a, c.b), c.expected);
  }
}

TEST_F(ArchetypeOBXGroups, SendOrderNotificationAppendsSixOBX) {
  THL7ComboBase combo;
  combo.LoadFromString(GroupTestMessage({"ORC|NW|1", "RXO|A^Drug^L"}));
  // Here the header takes set ID 0 and the items 1 to 5, under root 1. The empty access key still
  // gets its OBX, with OBX-5 blank, so the sub-IDs after it do not move. The order kind decides
  // the coded value of the last item.
  AddSendOrderNotificationOBXs(combo.HL7Decoder(), okMedicinalPrescriptionRecord, "0400 000 000",
                               "pat@example.org", "", "RK-1");
  EXPECT_EQ(combo.AsString(),
            GroupTestMessage(
                {"ORC|NW|1", "RXO|A^Drug^L",
                 "OBX|0|RP|ENTRY^^EN 13606|1|CEN-SendOrderNotification.v1^Send Order "
                 "Notification&99A-2C1CFB9208470058&L^TEXT^Octet-stream||||||F",
                 "OBX|1|ST|428481002^Telephone Number^SCT|1.1|0400 000 000||||||F",
                 "OBX|2|ST|424966008^Email Address^SCT|1.2|pat@example.org||||||F",
                 "OBX|3|ST|at0004^Data Access Key^99A-2C1CFB9208470058|1.3|||||||F",
                 "OBX|4|ST|at0005^Retrieval Key^99A-2C1CFB9208470058|1.4|RK-1||||||F",
                 "OBX|5|CE|at0006^Order Type^99A-2C1CFB9208470058|1.5|761938008^Medicinal "
                 "Prescription Record^SCT||||||F"}));
  // The hash is also kept as a constant, so this check fails if the identifier changes without it.
  EXPECT_EQ(TextToHashCode(kSendOrderNotificationArchetype), kSendOrderNotificationHash);
}

TEST_F(ArchetypeOBXGroups, SendOrderNotificationRefusesAnUnknownOrderKind) {
  THL7ComboBase combo;
  combo.LoadFromString(GroupTestMessage({"ORC|NW|1"}));
  const std::string before = combo.AsString();
  // These are the values just outside the accepted range, one on each side.
  for (std::int32_t kind : {-1, 4}) {
    ExpectRaises<EQDException>(
        [&] { AddSendOrderNotificationOBXs(combo.HL7Decoder(), kind, "", "", "", ""); },
        "Order kind " + std::to_string(kind) + " is not one of 0 to 3");
  }
  // A refused kind must leave no partial group behind, so the message is compared with its text
  // from before the calls.
  EXPECT_EQ(combo.AsString(), before);
}

}  // namespace
}  // namespace halyard
