// Contact data (CTD) and clinical trial identification (CTI) segments: the one child that every
// repeat of a field shares, the identifiers (a generic CM) with a count and no list, the lists
// named with "Get", and the trial's three coded fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/HL7Fakes.h"
#include "hl7/HL7SegmentFixtures.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/THL7CTDGen.h"
#include "hl7/THL7CTIGen.h"

namespace halyard {
namespace {

// The identifiers have a count, indexed access, delete and swap, but no list.
template <class T>
concept HasIdentifierList = requires(T& segment) {
  segment.GetContact_Identifiers_List();
};
static_assert(!HasIdentifierList<ICTD>);
static_assert(!HasIdentifierList<THL7CTD>);
template <class T>
concept HasRoleList = requires(T& segment) {
  { segment.GetRole_List() } -> std::same_as<TRef<IHL7CEList>>;
};
static_assert(HasRoleList<ICTD>);

TEST(HL7ContactSegmentsTest, AReferenceKeptFromOneRepeatFollowsTheNextIndexedCall) {
  auto message =
      MessageWithSegments("CTD|EP^Emergency contact^HL70131|CITIZEN^JANE~SMITH^ANNE|1 TEST ST");
  auto ctd = LibrarySegment<ICTD>(message, "CTD", 1);
  TRef<IHL7XPN> first = ctd->getContact_Name(0);
  EXPECT_EQ(first->GetFamilyName(), "CITIZEN");
  TRef<IHL7XPN> second = ctd->getContact_Name(1);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->GetFamilyName(), "SMITH");
  first->SetGivenName("ANN");
  EXPECT_EQ(ctd->getRole(0)->GetText(), "Emergency contact");
  EXPECT_EQ(message->GetHL7SegmentString(1),
            "CTD|EP^Emergency contact^HL70131|CITIZEN^JANE~SMITH^ANN|1 TEST ST");
}

TEST(HL7ContactSegmentsTest, IdentifiersCountDeleteAndSwapWithoutAList) {
  auto message =
      MessageWithSegments("CTD|EP|||||PH^Phone^HL70185|2045311K^AUSHICPR~A77^HOSP^MR~B88^HOSP^MR");
  auto ctd = LibrarySegment<THL7CTD>(message, "CTD", 1);
  EXPECT_EQ(ctd->Contact_Identifiers_count(), 3);
  TRef<IHL7CM> identifier = ctd->getContact_Identifiers(1);
  EXPECT_EQ(identifier->getcomponent(0), "A77");
  EXPECT_EQ(identifier->getcomponentcount(), 3);
  ctd->Swap_Contact_Identifiers(0, 2);
  ctd->Delete_Contact_Identifiers(1);
  EXPECT_EQ(ctd->Contact_Identifiers_count(), 2);
  // A value is copied component by component into the repeat the child is moved to; the
  // child itself as the value is the same object, so nothing is copied.
  ctd->setContact_Identifiers(2, MakeRef<TFakeCM>(std::vector<std::string>{"C99", "", "MR"}));
  ctd->setContact_Identifiers(0, ctd->getContact_Identifiers(1));
  EXPECT_EQ(ctd->getPreferred_Method_of_Contact()->GetIdentifier(), "PH");
  EXPECT_EQ(message->GetHL7SegmentString(1),
            "CTD|EP|||||PH^Phone^HL70185|B88^HOSP^MR~2045311K^AUSHICPR~C99^^MR");
}

TEST(HL7ContactSegmentsTest, ListsOfRolesAndTelecomNumbers) {
  auto message = MessageWithSegments("CTD|EP~NK|||||||");
  auto ctd = LibrarySegment<ICTD>(message, "CTD", 1);
  TRef<IHL7CEList> roles = ctd->GetRole_List();
  EXPECT_EQ(roles->GetCount(), 2);
  roles->Swap(0, 1);
  auto role = MakeRef<TDefaultCE>();
  role->SetIdentifier("CP");
  role->SetText("Contact person");
  EXPECT_EQ(roles->Add(role), 2);
  EXPECT_EQ(ctd->Role_count(), 3);
  auto phone = MakeRef<TDefaultXTN>();
  phone->SetTelecommunicationUseCode("PRN");
  phone->SetTelecommunicationEquipmentType("PH");
  phone->SetAreaCode("02");
  phone->SetPhoneNumber("99990000");
  ctd->GetContact_Communication_Information_List()->SetItem(0, phone);
  EXPECT_EQ(ctd->Contact_Communication_Information_count(), 1);
  EXPECT_EQ(message->GetHL7SegmentString(1),
            "CTD|NK~EP~CP^Contact person||||^PRN^PH^^^02^99990000");
}

TEST(HL7ContactSegmentsTest, TrialIdentificationFields) {
  auto message =
      MessageWithSegments("CTI|TRIAL-7^SPONSOR^1.2.36.9^ISO|P3^Phase III^L|V2^Visit two^L\rCTI");
  auto source = LibrarySegment<ICTI>(message, "CTI", 1);
  EXPECT_EQ(source->getSponsor_Study_Identifier()->GetEntityIdentifier(), "TRIAL-7");
  EXPECT_EQ(source->getSponsor_Study_Identifier()->GetUniversalID(), "1.2.36.9");
  EXPECT_EQ(source->getStudy_Phase_Identifier()->GetText(), "Phase III");
  auto dest = LibrarySegment<ICTI>(message, "CTI", 2);
  dest->setSponsor_Study_Identifier(source->getSponsor_Study_Identifier());
  dest->setStudy_Phase_Identifier(source->getStudy_Phase_Identifier());
  dest->setStudy_Scheduled_Time_Point(source->getStudy_Scheduled_Time_Point());
  EXPECT_EQ(message->GetHL7SegmentString(2),
            "CTI|TRIAL-7^SPONSOR^1.2.36.9^ISO|P3^Phase III^L|V2^Visit two^L");
}

}  // namespace
}  // namespace halyard
