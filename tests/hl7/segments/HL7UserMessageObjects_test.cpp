// The user segments ZUA and ZUS: the user level in field 21 with field 20 untouched, server
// contact details without a list, nil written to repeats, masked secrets, and the copies that keep
// what they do not name.
#include <gtest/gtest.h>

#include "hl7/HL7SegmentFixtures.h"
#include "collections/HDValue.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/HL7ClassesGen.h"
#include "hl7/segments/HL7UserMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A read ZUA with every field filled, field 20 and a field past 22 included.
const char* kFullZUA =
    "ZUA|3|P1^Smith~P2^Jones|pgp|tok-123|SRV^1.2^ISO|20240101|20250101|App|Style|gpg|pki|"
    "PRAC^9^L|a@example.org~b@example.org|X1~X2|c^Link^Name^host^/p^443^1^https|ini|f1~f2|d1~d2|"
    "ALT|twenty|v1=3,v2=7|admin~clerk|twenty-three";

TEST(HL7UserSegmentsTest, UserLevelIsFieldTwentyOneAndFieldTwentyStays) {
  auto message = ParsedMessage(std::string(kTestHeader) + kFullZUA + "\r");
  auto zua = LibrarySegment<IZUA>(message, "ZUA", 1);
  EXPECT_EQ(zua->GetUserLevel(), "v1=3,v2=7");
  // The legacy level is the plain 3 in field 1, a value separate from the versioned list in field
  // 21. A change to one must not show up in the other.
  EXPECT_EQ(zua->GetUserLevelLegacy(), "3");
  EXPECT_EQ(zua->GetRoles(1), "clerk");
  EXPECT_EQ(zua->Roles_count(), 2);
  EXPECT_EQ(zua->getExcluded_Practices(1)->GetNameSpaceID(), "X2");
  zua->SetUserLevel("v1=1");
  // The list works on the segment itself, so deleting item 0 leaves field 22 as "clerk" with no
  // separate step to store it back.
  zua->GetRoles_List()->Delete(0);
  const std::string expected = std::string(kFullZUA);
  // Cutting the original text just before "|v1=3" keeps fields 1 to 20 as they were read, "twenty"
  // included. The comparison therefore fails if either change touches an earlier field or loses
  // field 23.
  EXPECT_EQ(LibrarySegmentText(message, 1),
            expected.substr(0, expected.find("|v1=3")) + "|v1=1|clerk|twenty-three");
}

// The requires-expressions depend on T, so a missing member makes the concept false instead of
// stopping the build. That lets the test below assert that a method does not exist.
template <class T>
concept HasContactList = requires(T& zua) { zua.GetServer_Contact_Details_List(); };
template <class T>
concept DeletesContacts = requires(T& zua) { zua.Delete_Server_Contact_Details(0); };
template <class T>
concept SwapsContacts = requires(T& zua) { zua.Swap_Server_Contact_Details(0, 1); };

TEST(HL7UserSegmentsTest, ServerContactDetailsHaveCountAndIndexOnly) {
  auto from = ParsedMessage(std::string(kTestHeader) + kFullZUA + "\r");
  auto message = ParsedMessage(std::string(kTestHeader) + "ZUA\r");
  auto zua = LibrarySegment<IZUA>(message, "ZUA", 1);
  EXPECT_EQ(zua->Server_Contact_Details_count(), 0);
  // Index 1 is set while the field is still empty, so an empty repeat 0 is put in front of it. The
  // count goes from 0 to 2, and the text of field 15 begins with "~".
  zua->setServer_Contact_Details(1, LibrarySegment<IZUA>(from, "ZUA", 1)->getServer_Contact_Details(0));
  EXPECT_EQ(zua->Server_Contact_Details_count(), 2);
  EXPECT_EQ(zua->getServer_Contact_Details(1)->GetHost(), "host");
  EXPECT_EQ(LibrarySegmentText(message, 1), "ZUA|||||||||||||||~c^Link^Name^host^/p^443^1^https");
  // These checks run at compile time on the class, not on the interface. Giving THL7ZUA a contact
  // list, a delete or a swap under these names breaks the build here.
  static_assert(!HasContactList<THL7ZUA> && !DeletesContacts<THL7ZUA> && !SwapsContacts<THL7ZUA>);
}

TEST(HL7UserSegmentsTest, NilClearsTheComponentsOfSinglesAndRepeats) {
  auto message = ParsedMessage(std::string(kTestHeader) + kFullZUA + "\r" +
                               "ZUS|k|1|pub|2024|2025|7|A^a~B^b|3|hash|P1^Smith|me|ZDL^1^L|K^k|n\r");
  message->SetRewritable(true);
  auto zua = LibrarySegment<IZUA>(message, "ZUA", 1);
  zua->SetServer_ID(nullptr);
  zua->SetLocal_Practice_ID(nullptr);
  // Clearing a repeat depends on its place. The emptied first repeat of field 14 keeps its
  // separator, giving "~X2", so X2 is still repeat 1 when counted from zero. The emptied last
  // repeat of field 2 leaves no separator behind, giving just "P1^Smith".
  zua->setExcluded_Practices(0, nullptr);
  zua->setAlternative_HDs(0, nullptr);
  zua->setPractitioners(1, nullptr);
  zua->setServer_Contact_Details(0, nullptr);
  auto zus = LibrarySegment<IZUS>(message, "ZUS", 2);
  zus->setUser_ZDL_ID(nullptr);
  zus->setApplications(1, nullptr);
  zus->setKey_Properties(0, nullptr);
  zus->setProviders(0, nullptr);
  EXPECT_EQ(LibrarySegmentText(message, 1),
            "ZUA|3|P1^Smith|pgp|tok-123||20240101|20250101|App|Style|gpg|pki||"
            "a@example.org~b@example.org|~X2||ini|f1~f2|d1~d2||twenty|v1=3,v2=7|"
            "admin~clerk|twenty-three");
  EXPECT_EQ(LibrarySegmentText(message, 2), "ZUS|k|1|pub|2024|2025|7|A^a|3|hash||me|||n");
}

TEST(HL7UserSegmentsTest, DebugTextsMaskTheTokenAndTheHash) {
  auto message = ParsedMessage(std::string(kTestHeader) + kFullZUA + "\r" +
                               "ZUS|k|1|pub|2024|2025|7||3|s3cret-hash\r");
  auto zua = LibrarySegment<THL7ZUA>(message, "ZUA", 1);
  auto zus = LibrarySegment<THL7ZUS>(message, "ZUS", 2);
  const std::string text = zua->DebugText() + zus->DebugText();
  EXPECT_NE(text.find("ZUA.Security_Token=<<masked>>\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ZUS.Password_hash=<<masked>>\n"), std::string::npos) << text;
  // The public key must still appear in clear, which shows that masking is chosen per property and
  // does not simply hide the whole segment.
  EXPECT_NE(text.find("ZUA.PGP_Public_Key=pgp\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("tok-123"), std::string::npos) << text;
  EXPECT_EQ(text.find("s3cret-hash"), std::string::npos) << text;
  // The property table must agree with the debug texts: an entry for either of these two names has
  // to carry the Secret flag.
  for (const THL7PropertyPlace& place : HL7ClassesPropertyPlaces()) {
    const std::string name = std::string(place.Segment) + "." + place.Property;
    if (name == "ZUA.Security_Token" || name == "ZUS.Password_hash") {
      EXPECT_TRUE(place.Secret) << name;
    }
  }
}

TEST(HL7UserSegmentsTest, ZUAIsAlwaysCopiedFieldByField) {
  auto from = ParsedMessage(std::string(kTestHeader) + kFullZUA + "\r");
  auto message = ParsedMessage(std::string(kTestHeader) +
                               "ZUA|0|||||||||||||||||||mine|||own-23|own-24\r");
  auto zua = LibrarySegment<IHL7Assign>(message, "ZUA", 1);
  // The flag is false, which for a ZUS means copying the whole segment text, as the next test
  // shows. A ZUA must still go field by field: it takes fields 1 to 19, 21 and 22 from the source
  // and keeps its own "mine", own-23 and own-24. The source's "twenty-three" is not copied.
  zua->HL7Assign(LibrarySegment<IInterface>(from, "ZUA", 1), false, THL7Version::hl7v2_3_1);
  const std::string full = kFullZUA;
  EXPECT_EQ(LibrarySegmentText(message, 1),
            full.substr(0, full.find("|twenty|")) + "|mine|v1=3,v2=7|admin~clerk|own-23|own-24");
  // Onto the same segment, through another object over it, nothing changes.
  zua->HL7Assign(LibrarySegment<IInterface>(message, "ZUA", 1), true, THL7Version::hl7v2_3_1);
  EXPECT_EQ(LibrarySegmentText(message, 1),
            full.substr(0, full.find("|twenty|")) + "|mine|v1=3,v2=7|admin~clerk|own-23|own-24");
}

TEST(HL7UserSegmentsTest, ZUSKeepsItsLegacyUserLevelOnTheFieldPath) {
  const std::string source = "ZUS|k|1|pub|2024|2025|7|A^a|3|hash|P1^Smith|me|ZDL^1^L|K^k|n";
  auto from = ParsedMessage(std::string(kTestHeader) + source + "\r");
  // Both targets start with 9 in field 8 while the source holds 3 there, so that field alone tells
  // which path was taken: it stays 9 with the flag true and becomes 3 with it false.
  auto message = ParsedMessage(std::string(kTestHeader) + "ZUS||||||||9\rZUS||||||||9\r");
  auto custom = LibrarySegment<IHL7Assign>(message, "ZUS", 1);
  custom->HL7Assign(LibrarySegment<IInterface>(from, "ZUS", 1), true, THL7Version::hl7v2_3_1);
  EXPECT_EQ(LibrarySegmentText(message, 1), "ZUS|k|1|pub|2024|2025|7|A^a|9|hash|P1^Smith|me|ZDL^1^L|K^k|n");
  auto text = LibrarySegment<IHL7Assign>(message, "ZUS", 2);
  text->HL7Assign(LibrarySegment<IInterface>(from, "ZUS", 1), false, THL7Version::hl7v2_3_1);
  EXPECT_EQ(LibrarySegmentText(message, 2), source) << "the text path copies the whole segment";
}

TEST(HL7UserSegmentsTest, CopyFromNilOrAnotherKindRaises) {
  auto message = ParsedMessage(std::string(kTestHeader) + "ZUA|1\rZUS|2\r");
  struct Case {
    const char* Segment;
    std::int32_t Index;
    std::int32_t Other;
    const char* Message;
  };
  // Each row points at the other segment as its wrong source: the ZUA at index 1 is offered the
  // ZUS at index 2, and the other way round.
  const Case cases[] = {{"ZUA", 1, 2, "Source should support IZUA"},
                        {"ZUS", 2, 1, "Source should support IZUS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    auto target = LibrarySegment<IHL7Assign>(message, c.Segment, c.Index);
    ExpectRaisesClass([&] { target->HL7Assign(nullptr, false, THL7Version::hl7v2_3_1); },
                      "Exception", c.Message);
    auto other = LibrarySegment<IInterface>(message, message->GetSegmentName(c.Other), c.Other);
    ExpectRaisesClass([&] { target->HL7Assign(other, true, THL7Version::hl7v2_3_1); },
                      "Exception", c.Message);
  }
  // Four refused copies have run by now, and the whole message must still read as it was parsed,
  // so the source check has to come before anything is written.
  EXPECT_EQ(message->GetHL7MessageString(), std::string(kTestHeader) + "ZUA|1\rZUS|2\r");
}

}  // namespace
}  // namespace halyard
