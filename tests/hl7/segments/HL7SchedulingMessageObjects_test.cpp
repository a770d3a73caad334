// The scheduling segments and the appointment resources: fields by their numbers and spellings,
// repeats, the copy with its fixed arguments, and the resource view (kind and equality).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "hl7/segments/HL7SchedulingMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

template <class I>
TRef<I> SchSeg(const TRef<THL7_Message>& message, const std::string& id, std::int32_t index = 1) {
  return LibrarySegment<I>(message, id, index);
}

template <class I>
concept HasTimeSelectionList = requires(I& segment) { segment.GetTime_Selection_Criteria_List(); };

// ---------------------------------------------------------------------------------------------
// Fields

TEST(HL7SchedulingSegmentsTest, FieldsSitAtTheirNumbersUnderTheirSpellings) {
  struct Case {
    const char* Segment;
    std::function<std::string(const TRef<THL7_Message>&)> Read;
    const char* Expected;
  };
  const Case cases[] = {
      {"SCH|P1|F2|3|G4|DRX^Dr X^L|||||MIN|^^^20240301|||||||||0471234A^Smith",
       [](const TRef<THL7_Message>& m) {
         auto s = SchSeg<ISCH>(m, "SCH");
         return s->GetOccurrence_Number() + "," + s->GetSchedule_ID()->GetIdentifier() + "," +
                s->GetAppointment_Duration_Units()->GetIdentifier() + "," +
                s->GetEntered_by_Person()->GetIDNumber() + "," +
                s->GetPlacer_Group_Number()->GetEntityIdentifier();
       },
       "3,DRX,MIN,0471234A,G4"},
      {"ARQ|P1|F2|3|G4|DRX|||||MIN|20240301^20240302|ROUTINE|Q1W^0800|4|||||0471234A^Smith",
       [](const TRef<THL7_Message>& m) {
         auto a = SchSeg<IARQ>(m, "ARQ");
         return a->GetPriority_ARQ() + "," + a->GetRepeating_Interval_Duration() + "," +
                a->GetEntered_By_Person()->GetIDNumber() + "," +
                a->getRequested_Start_Date_Time_Range(0)->GetRangeEndDate();
       },
       "ROUTINE,4,0471234A,20240302"},
      {"APR|MORNING^Y|||15|",
       [](const TRef<THL7_Message>& m) {
         auto a = SchSeg<IAPR>(m, "APR");
         return a->GetSlot_Spacing_Criteria() + "," +
                a->getTime_Selection_Criteria(0)->GetParameterClass();
       },
       "15,MORNING"},
      {"RGS|1|A|G1^Group one^L",
       [](const TRef<THL7_Message>& m) {
         auto r = SchSeg<IRGS>(m, "RGS");
         return r->GetSet_ID_RGS() + "," + r->GetSegment_Action_Code() + "," +
                r->GetResource_Group_ID()->GetText();
       },
       "1,A,Group one"},
      {"AIS|1|A|CONS^Consult^L|20240301093000|0|MIN|15|MIN|Y|BOOKED",
       [](const TRef<THL7_Message>& m) {
         auto a = SchSeg<IAIS>(m, "AIS");
         return a->GetStart_Date_Time() + "," + a->GetDuration() + "," +
                a->GetAllow_Substitution_Code() + "," + a->GetFiller_Status_Code()->GetIdentifier();
       },
       "20240301093000,15,Y,BOOKED"},
      {"AIG|1|A|S1^Session^QD_Session|ROOM|G1~G2|2|EA|20240301|0|MIN|30|MIN|N|OK",
       [](const TRef<THL7_Message>& m) {
         auto a = SchSeg<IAIG>(m, "AIG");
         return a->GetResource_Quantity() + "," + a->getResource_Group(1)->GetIdentifier() + "," +
                std::to_string(a->Resource_Group_count()) + "," +
                a->GetFiller_Status_Code()->GetIdentifier();
       },
       "2,G2,2,OK"},
      {"AIL|1|A|Room1^^^CLINIC|EXAM|CORE^^10.5.3|20240301|||30",
       [](const TRef<THL7_Message>& m) {
         auto a = SchSeg<IAIL>(m, "AIL");
         return a->GetLocation_Resource_ID()->GetPointOfCare() + "," +
                a->GetLocation_Group()->GetNameOfCodingSystem() + "," + a->GetDuration();
       },
       "Room1,10.5.3,30"},
      {"AIP|1|U|0471234A^Smith^Jane|DR|G1|20240301|||20",
       [](const TRef<THL7_Message>& m) {
         auto a = SchSeg<IAIP>(m, "AIP");
         return a->GetSegment_Action_code() + "," + a->GetPersonnel_Resource_ID()->GetGivenName() +
                "," + a->GetResource_Group()->GetIdentifier() + "," + a->GetDuration();
       },
       "U,Jane,G1,20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    EXPECT_EQ(c.Read(MessageWithSegments(c.Segment)), c.Expected);
  }
}

TEST(HL7SchedulingSegmentsTest, IndexedTimingReadLeavesPlainFieldsAtTheirFirstRepeat) {
  auto message = MessageWithSegments("SCH|||||||||15~45||^^^20240301093000~^^^20240308100000");
  auto sch = SchSeg<ISCH>(message, "SCH");
  EXPECT_EQ(sch->Appointment_Timing_Quantity_count(), 2);
  EXPECT_EQ(sch->getAppointment_Timing_Quantity(1)->GetStartDate(), "20240308100000");
  EXPECT_EQ(sch->GetAppointment_Duration(), "15");
}

TEST(HL7SchedulingSegmentsTest, SCHPhoneIsItsFirstRepeatWhileARQPhonesRepeat) {
  const std::string phones = "^WPN^PH^^^02^90000000~^WPN^PH^^^02^90000001";
  auto message = MessageWithSegments("SCH|||||||||||||" + phones + "\rARQ||||||||||||||||" + phones);
  auto sch = SchSeg<ISCH>(message, "SCH", 1);
  auto arq = SchSeg<IARQ>(message, "ARQ", 2);
  EXPECT_EQ(sch->GetPlacer_Contact_Phone_Number()->GetPhoneNumber(), "90000000");
  EXPECT_EQ(arq->Placer_Contact_Phone_Number_count(), 2);
  EXPECT_EQ(arq->getPlacer_Contact_Phone_Number(1)->GetPhoneNumber(), "90000001");
  EXPECT_EQ(arq->GetPlacer_Contact_Phone_Number_List()->GetCount(), 2);
  // Writing SCH-13 replaces its first repeat only.
  sch->SetPlacer_Contact_Phone_Number(arq->getPlacer_Contact_Phone_Number(1));
  EXPECT_EQ(message->GetHL7SegmentString(1),
            "SCH|||||||||||||^WPN^PH^^^02^90000001~^WPN^PH^^^02^90000001");
}

TEST(HL7SchedulingSegmentsTest, RepeatsAreDeletedAndSwappedByIndex) {
  auto message = MessageWithSegments(
      "ARQ|||||||||||20240301^20240302~20240401^20240402\rAPR|A^1~B^2|R^1||15|O^1");
  TRef<IARQ> arqSegment = SchSeg<IARQ>(message, "ARQ", 1);
  auto* arq = dynamic_cast<THL7ARQ*>(arqSegment.get());
  ASSERT_NE(arq, nullptr);
  EXPECT_EQ(arq->Requested_Start_Date_Time_Range_count(), 2);
  arq->Delete_Requested_Start_Date_Time_Range(0);
  EXPECT_EQ(arq->Requested_Start_Date_Time_Range_count(), 1);
  EXPECT_EQ(arq->getRequested_Start_Date_Time_Range(0)->GetRangeStartDate(), "20240401");

  // APR's criteria repeat with counts, indexed access, delete and swap, but have no lists.
  TRef<IAPR> aprSegment = SchSeg<IAPR>(message, "APR", 2);
  auto* apr = dynamic_cast<THL7APR*>(aprSegment.get());
  ASSERT_NE(apr, nullptr);
  apr->Swap_Time_Selection_Criteria(0, 1);
  EXPECT_EQ(apr->getTime_Selection_Criteria(0)->GetParameterClass(), "B");
  apr->Delete_Filler_Override_Criteria(0);
  EXPECT_EQ(apr->Filler_Override_Criteria_count(), 0);
  EXPECT_EQ(apr->Resource_Selection_Criteria_count(), 1);
  EXPECT_EQ(apr->Location_Selection_Criteria_count(), 0);
  static_assert(!HasTimeSelectionList<IAPR>);
}

// ---------------------------------------------------------------------------------------------
// Copies

TEST(HL7SchedulingSegmentsTest, HL7AssignCopiesTheWholeTextWhateverTheCallerAsks) {
  struct Case {
    const char* Id;
    const char* Source;  // with a field beyond those the class knows
    const char* Dest;
  };
  const Case cases[] = {
      {"SCH", "SCH|P1|F2|||DRX^Dr X^L||||15|MIN|^^^20240301||||||||||||||BOOKED|EXTRA26",
       "SCH|OLD"},
      {"ARQ", "ARQ|P1|||||||||||R||||||||||P23|EXTRA24", "ARQ|OLD"},
      {"APR", "APR|A^1~B^2||||O^1|EXTRA6", "APR|OLD"},
      {"RGS", "RGS|1|A|G1|EXTRA4", "RGS|OLD"},
      {"AIS", "AIS|1|A|CONS^Consult^L|||||||OK|EXTRA11", "AIS|OLD"},
      {"AIG", "AIG|1|A|R1^^L||G1~G2|||||||||OK|EXTRA15", "AIG|OLD"},
      {"AIL", "AIL|1|A|Room1||CORE^^10.5.3|||||||OK|EXTRA13", "AIL|OLD"},
      {"AIP", "AIP|1|A|0471234A^Smith||G1|||||||OK|EXTRA13", "AIP|OLD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    auto source = MessageWithSegments(c.Source);
    for (bool customWrite : {false, true}) {
      for (THL7Version version : {THL7Version::hl7v2_3_1, THL7Version::hl7v2_5}) {
        auto dest = MessageWithSegments(c.Dest);
        auto target = SchSeg<IHL7Assign>(dest, c.Id);
        target->HL7Assign(TRef<IInterface>(SchSeg<IInterface>(source, c.Id)), customWrite, version);
        EXPECT_EQ(dest->GetHL7SegmentString(1), c.Source);
      }
    }
    // A source of another kind, or none, is refused and nothing changes.
    auto dest = MessageWithSegments(c.Dest);
    auto target = SchSeg<IHL7Assign>(dest, c.Id);
    auto other = MessageWithSegments("NTE|1|L|x");
    const std::string refusal = std::string("Source should support I") + c.Id;
    ExpectRaisesClass([&] { target->HL7Assign(SchSeg<IInterface>(other, "NTE"), false,
                                              THL7Version::hl7v2_3_1); },
                      "Exception", refusal);
    ExpectRaisesClass([&] { target->HL7Assign(TRef<IInterface>(), true, THL7Version::hl7v2_3_1); },
                      "Exception", refusal);
    EXPECT_EQ(dest->GetHL7SegmentString(1), c.Dest);
  }
}

TEST(HL7SchedulingSegmentsTest, FieldPathCopiesListsWholeAndTimingRepeatByRepeat) {
  auto source = MessageWithSegments(
      "SCH|P1||||DRX^Dr X^L||||15||^^^20240301~^^^20240302|0471234A^Smith|||||||||||||OK|X26");
  auto dest = MessageWithSegments(
      "SCH|OLD||||||||||^^^1~^^^2~^^^3|A^One~B^Two~C^Three||||||||||||||D26");
  AssignSCH(SchSeg<ISCH>(source, "SCH"), SchSeg<ISCH>(dest, "SCH"), true,
            THL7Version::hl7v2_3_1);
  // SCH-11 goes repeat by repeat (the third stays), SCH-12 as a list (exactly the source's), and
  // fields past SCH-25 are not copied.
  EXPECT_EQ(dest->GetHL7SegmentString(1),
            "SCH|P1||||DRX^Dr X^L||||15||^^^20240301~^^^20240302~^^^3|0471234A^Smith|||||||||||||OK|"
            "D26");

  // Copying a segment onto itself changes nothing, also on the field path.
  auto same = MessageWithSegments("SCH|P1|||||||||||A^One~B^Two");
  AssignSCH(SchSeg<ISCH>(same, "SCH"), SchSeg<ISCH>(same, "SCH"), true, THL7Version::hl7v2_3_1);
  EXPECT_EQ(same->GetHL7SegmentString(1), "SCH|P1|||||||||||A^One~B^Two");
}

TEST(HL7SchedulingSegmentsTest, FieldPathOfTheResourcesCopiesEveryField) {
  struct Case {
    const char* Id;
    const char* Source;
    std::function<void(const TRef<IInterface>&, const TRef<IInterface>&)> Copy;
  };
  const Case cases[] = {
      {"AIS", "AIS|1|A|CONS^Consult^L|20240301|5|MIN|15|MIN|Y|OK",
       [](const TRef<IInterface>& s, const TRef<IInterface>& d) {
         AssignAIS(Supports<IAIS>(s), Supports<IAIS>(d), true, THL7Version::hl7v2_3_1);
       }},
      {"AIG", "AIG|1|A|R1^^L|ROOM|G1|2|EA|20240301|5|MIN|15|MIN|Y|OK",
       [](const TRef<IInterface>& s, const TRef<IInterface>& d) {
         AssignAIG(Supports<IAIG>(s), Supports<IAIG>(d), true, THL7Version::hl7v2_3_1);
       }},
      {"AIL", "AIL|1|A|Room1|EXAM|CORE^^10.5.3|20240301|5|MIN|15|MIN|Y|OK",
       [](const TRef<IInterface>& s, const TRef<IInterface>& d) {
         AssignAIL(Supports<IAIL>(s), Supports<IAIL>(d), true, THL7Version::hl7v2_3_1);
       }},
      {"AIP", "AIP|1|A|0471234A^Smith|DR|G1|20240301|5|MIN|15|MIN|Y|OK",
       [](const TRef<IInterface>& s, const TRef<IInterface>& d) {
         AssignAIP(Supports<IAIP>(s), Supports<IAIP>(d), true, THL7Version::hl7v2_3_1);
       }},
      {"RGS", "RGS|1|A|G1^Group^L",
       [](const TRef<IInterface>& s, const TRef<IInterface>& d) {
         AssignRGS(Supports<IRGS>(s), Supports<IRGS>(d), true, THL7Version::hl7v2_3_1);
       }},
      {"APR", "APR|A^1~B^2|R^1|L^1|15|O^1",
       [](const TRef<IInterface>& s, const TRef<IInterface>& d) {
         AssignAPR(Supports<IAPR>(s), Supports<IAPR>(d), true, THL7Version::hl7v2_3_1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    auto source = MessageWithSegments(c.Source);
    auto dest = MessageWithSegments(std::string(c.Id) + "|OLD|OLD|OLD");
    c.Copy(SchSeg<IInterface>(source, c.Id), SchSeg<IInterface>(dest, c.Id));
    EXPECT_EQ(dest->GetHL7SegmentString(1), c.Source);
  }
}

// ---------------------------------------------------------------------------------------------
// Resource view

TEST(HL7SchedulingSegmentsTest, EachResourceKnowsItsKindAndIsItsOwnView) {
  struct Case {
    const char* Id;
    TAIXType Kind;
    int Ordinal;
  };
  const Case cases[] = {{"AIS", TAIXType::rAIS, 2},
                        {"AIG", TAIXType::rAIG, 4},
                        {"AIL", TAIXType::rAIL, 3},
                        {"AIP", TAIXType::rAIP, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    auto message = MessageWithSegments(std::string(c.Id) + "|7");
    auto aix = SchSeg<IAIX>(message, c.Id);
    ASSERT_TRUE(aix);
    EXPECT_EQ(aix->AIXType(), c.Kind);
    EXPECT_EQ(static_cast<int>(aix->AIXType()), c.Ordinal);
  }
  auto message = MessageWithSegments("AIP|7|A|0471234A");
  auto aip = SchSeg<IAIP>(message, "AIP");
  TRef<IAIX> view = aip->AIX();
  EXPECT_EQ(dynamic_cast<void*>(view.get()), dynamic_cast<void*>(aip.get()));
  EXPECT_EQ(Supports<IAIP>(view)->GetSet_ID(), "7");
}

TEST(HL7SchedulingSegmentsTest, EqualsComparesEachKindByItsOwnRule) {
  struct Case {
    const char* Name;
    const char* Self;
    const char* Other;  // null: the segment compared with itself
    bool Equal;
  };
  const Case cases[] = {
      {"AIS same service", "AIS|1||CONS^Consult^L", "AIS|2|A|CONS^Consult^L", true},
      {"AIS service text differs", "AIS|1||CONS^Consult^L", "AIS|1||CONS^Consultation^L", false},
      {"AIS itself", "AIS|1||CONS^Consult^L", nullptr, true},
      {"AIG group and ID codes", "AIG|1||R1^Room^L||G1^^L", "AIG|2||R1^^L||G1^Group^L", true},
      {"AIG IDs differ", "AIG|1||R1^^L||G1^^L", "AIG|1||R2^^L||G1^^L", false},
      {"AIG first group only", "AIG|1||R1^^L||G1^^L~G2^^L", "AIG|1||R1^^L||G1^^L~G9^^L", true},
      {"AIG second group no match", "AIG|1||R1^^L||G2^^L~G1^^L", "AIG|1||R1^^L||G1^^L~G2^^L",
       false},
      {"AIL same place and group", "AIL|1||Room1||CORE^^10.5.3", "AIL|2||Room1||CORE^^10.5.3",
       true},
      {"AIL points of care differ in case", "AIL|1||Room1||CORE^^10.5.3",
       "AIL|1||ROOM1||CORE^^10.5.3", false},
      {"AIL empty location groups", "AIL|1||Room1", "AIL|1||Room1", false},
      {"AIP same ID and group", "AIP|1||0471234A^Smith||G1^^L", "AIP|1||0471234A^Jones||G1^^L",
       true},
      {"AIP group text differs", "AIP|1||0471234A||G1^Group^L", "AIP|1||0471234A||G1^^L", false},
      {"AIP itself", "AIP|1||0471234A||G1^^L", nullptr, true},
      {"AIP against AIG of the same group", "AIP|1||R1||G1^^L", "AIG|1||R1^^L||G1^^L", false},
      {"AIG against AIP", "AIG|1||R1^^L||G1^^L", "AIP|1||R1||G1^^L", false},
      {"AIS against a note", "AIS|1||CONS", "NTE|1||CONS", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string selfText = c.Self;
    const std::string otherText = c.Other ? c.Other : c.Self;
    auto message = MessageWithSegments(selfText + "\r" + otherText);
    auto self = SchSeg<IAIX>(message, selfText.substr(0, 3), 1);
    TRef<IInterface> other = c.Other ? SchSeg<IInterface>(message, otherText.substr(0, 3), 2)
                                     : TRef<IInterface>(self);
    EXPECT_EQ(self->Equals(other), c.Equal);
  }
  auto message = MessageWithSegments("AIS|1||CONS");
  EXPECT_FALSE(SchSeg<IAIX>(message, "AIS")->Equals(TRef<IInterface>()));
}

}  // namespace
}  // namespace halyard
