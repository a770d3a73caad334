// The pharmacy order segments: one moving child per repeating field, the deliver-to location
// with its facility and address inside components, and the copies.
#include <gtest/gtest.h>

#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/segments/HL7RXMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

std::string RXText(const TRef<THL7_Message>& message, const std::string& id, std::int32_t index) {
  return LibrarySegment<IHL7Segment>(message, id, index)->GetSegmentString();
}

TEST(HL7RXTest, IndicationsShareOneChildAndListTheirRepeats) {
  auto message = ParsedMessage("MSH|^~\\&|A\rRXO" + std::string(20, '|') + "A^First~B^Second\r");
  auto rxo = LibrarySegment<IRXO>(message, "RXO", 1);
  ASSERT_TRUE(rxo);
  TRef<IHL7CE> first = rxo->GetIndication(0);
  EXPECT_EQ(first->GetIdentifier(), "A");
  TRef<IHL7CE> third = rxo->GetIndication(2);
  EXPECT_EQ(first.get(), third.get());
  EXPECT_EQ(first->GetIdentifier(), "") << "the child now stands on repeat 3";
  TRef<IHL7CEList> list = rxo->GetIndication_List();
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetItem(1)->GetIdentifier(), "B");
  EXPECT_EQ(rxo->Indication_count(), 2);
}

TEST(HL7RXTest, DeliverToLocationKeepsItsFacilityAndAddressInsideComponents) {
  auto message = ParsedMessage("MSH|^~\\&|A\rRXO|||||||||\r");
  auto rxo = LibrarySegment<IRXO>(message, "RXO", 1);
  TRef<IHL7CM_RXO8> location = rxo->GetDeliver_to_Location();
  location->SetPointOfCare("WARD");
  location->SetFacility(MakeRef<TDefaultHD>("N", "U", "T"));
  location->GetAddress()->SetCity("Sydney");
  location->SetFloor("3");
  EXPECT_EQ(RXText(message, "RXO", 1), "RXO||||||||WARD^^^N&U&T^^^^3^&&Sydney");
  EXPECT_EQ(location->GetFacility()->GetUniversalIDType(), "T");

  auto copy = ParsedMessage("MSH|^~\\&|A\rRXO||||||||OLD^^^F\r");
  auto other = LibrarySegment<IRXO>(copy, "RXO", 1);
  other->SetDeliver_to_Location(location);
  EXPECT_EQ(RXText(copy, "RXO", 1), "RXO||||||||WARD^^^N&U&T^^^^3^&&Sydney");
}

TEST(HL7RXTest, ANullDeliverToLocationEmptiesOnlyARewritableMessage) {
  for (bool rewritable : {true, false}) {
    SCOPED_TRACE(rewritable);
    auto message = ParsedMessage("MSH|^~\\&|A\rRXO||||||||WARD^1^2^N&U&T^S^P^B^3^&&Sydney\r");
    message->SetRewritable(rewritable);
    LibrarySegment<IRXO>(message, "RXO", 1)->SetDeliver_to_Location(nullptr);
    EXPECT_EQ(RXText(message, "RXO", 1),
              rewritable ? "RXO|" : "RXO||||||||WARD^1^2^N&U&T^S^P^B^3^&&Sydney");
  }
}

TEST(HL7RXTest, AssignCopiesFieldsButNotSupplementaryCodes) {
  auto message = ParsedMessage("MSH|^~\\&|A\rRXO|AMOX^Amoxicillin|250||MG|||||Y" +
                               std::string(15, '|') + "SUP\rRXO" + std::string(24, '|') +
                               "KEEP\rRXC|B|X\rRXR|PO\r");
  auto from = LibrarySegment<IRXO>(message, "RXO", 1);
  auto dest = LibrarySegment<IHL7Assign>(message, "RXO", 2);
  IHL7Assign& to = *dest;
  to.HL7Assign(from, true, THL7Version::hl7v2_4);
  EXPECT_EQ(RXText(message, "RXO", 2),
            "RXO|AMOX^Amoxicillin|250||MG|||||Y" + std::string(15, '|') + "KEEP");
  auto routeSegment = LibrarySegment<IHL7Assign>(message, "RXR", 4);
  IHL7Assign& route = *routeSegment;
  ExpectRaisesClass(
      [&] { route.HL7Assign(LibrarySegment<IRXC>(message, "RXC", 3), true, THL7Version::hl7v2_4); },
      "Exception", "Source should support IRXR");
  auto rxc = LibrarySegment<IRXC>(message, "RXC", 3);
  EXPECT_EQ(rxc->getRX_Component_Type(), "B");
  EXPECT_EQ(rxc->getComponent_Code()->GetIdentifier(), "X");
  EXPECT_EQ(LibrarySegment<IRXR>(message, "RXR", 4)->getRoute()->GetIdentifier(), "PO");
}

}  // namespace
}  // namespace halyard
