// The patient-care segments: fields by their numbers, the copy routines (lists end with exactly
// the source's repeats, single persons take one), null composites, and the source check.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "hl7/segments/HL7PatientCareMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The type parameter chooses the interface through which the segment is seen: the tests ask for
// the same segment as its own type, as IHL7Assign or as plain IInterface. The index is the
// position after MSH.
template <class I>
TRef<I> CareSeg(const TRef<THL7_Message>& message, const std::string& id, std::int32_t index = 1) {
  return LibrarySegment<I>(message, id, index);
}

TEST(HL7PatientCareSegmentsTest, FieldsSitAtTheirNumbers) {
  // Read joins several fields into one comma-separated string, so a single comparison shows which
  // of them came from the wrong place.
  struct Case {
    const char* Segment;
    std::function<std::string(const TRef<THL7_Message>&)> Read;
    const char* Expected;
  };
  // Many values carry their own field number, such as 6, 12 or 14 in GOL and 17 in PRB, so a
  // getter that is off by one returns a visibly different value.
  const Case cases[] = {
      {"GOL|AD|20240301|G1^Walk^L|I4|E5|6|7|8||||12|13|14|^^^20240401|EV^Good|c1~c2|ACT||T1~T2|"
       "Smith^Ann~Jones^Bo",
       [](const TRef<THL7_Message>& m) {
         // Indexes start at 0: comment 1 is c2 and target name 1 is Jones. The start date is
         // component 4 of GOL-15.
         auto g = CareSeg<IGOL>(m, "GOL");
         return g->GetGoal_ID()->GetText() + "," + g->GetMaster_Goal_List_Number() + "," +
                g->GetPrevious_Goal_Review_Date_Time() + "," +
                g->GetGoal_Review_Interval()->GetStartDate() + "," + g->getGoal_Evaluation_Comment(1) +
                "," + std::to_string(g->Goal_Target_Type_count()) + "," +
                g->getGoal_Target_Name(1)->GetFamilyName();
       },
       "Walk,6,14,20240401,c2,2,Jones"},
      {"PRB|AD||P1|I4|E5||||||D1~D2~D3||||||17|||||||24 text|SEC",
       [](const TRef<THL7_Message>& m) {
         // Discipline 2 is the third repeat of PRB-11, D3. The runs of separators leave the fields
         // between empty, so the later values prove the numbering up to PRB-25.
         auto p = CareSeg<IPRB>(m, "PRB");
         return p->GetProblem_ID()->GetIdentifier() + "," + p->getProblem_Management_Discipline(2)->GetIdentifier() +
                "," + p->GetProblem_Onset_Text() + "," +
                p->GetFamily_Significant_Other_Awareness_of_Problem_Prognosis() + "," +
                p->GetSecurity_Sensitivity()->GetIdentifier();
       },
       "P1,D3,17,24 text,SEC"},
      {"PTH|AD|PW1^Path|PI3|20240301|ACT|20240305",
       [](const TRef<THL7_Message>& m) {
         auto p = CareSeg<IPTH>(m, "PTH");
         return p->GetPathway_Instance_ID()->GetEntityIdentifier() + "," +
                p->GetPathway_Lifecycle_Status()->GetIdentifier() + "," +
                p->GetChange_Pathway_Lifecycle_Status_Date_Time();
       },
       "PI3,ACT,20240305"},
      {"ROL|R1|AD|PP^Primary|0471234A^Smith^Jane|20240301|20241231|D7|R8",
       [](const TRef<THL7_Message>& m) {
         auto r = CareSeg<IROL>(m, "ROL");
         return r->GetRole_Instance_ID()->GetEntityIdentifier() + "," +
                r->GetRole_Person()->GetGivenName() + "," + r->GetRole_End_Date_Time() + "," +
                r->GetRole_Action_Reason()->GetIdentifier();
       },
       "R1,Jane,20241231,R8"},
      {"VAR|V1|20240301|20240302|0471234A^Smith|CL|first~second",
       [](const TRef<THL7_Message>& m) {
         // The count and the list both look at VAR-6, so two descriptions give a count of 2 and
         // item 1 is the second one.
         auto v = CareSeg<IVAR>(m, "VAR");
         return v->GetVariance_Originator()->GetIDNumber() + "," +
                v->GetVariance_Classification()->GetIdentifier() + "," +
                std::to_string(v->Variance_Description_count()) + "," +
                v->GetVariance_Description_List()->GetItem(1);
       },
       "0471234A,CL,2,second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    EXPECT_EQ(c.Read(MessageWithSegments(c.Segment)), c.Expected);
  }
}

// Unlike ORC, where false copies the whole text, these segments give the same result for both
// values of the flag.
TEST(HL7PatientCareSegmentsTest, HL7AssignCopiesFieldByFieldWhateverTheCallerAsks) {
  struct Case {
    const char* Id;
    const char* Source;
    const char* Dest;
    const char* Expected;
  };
  // Empty source fields are copied too: PRB-12 holds PERS in the destination and nothing in the
  // source, so it ends up empty. A list must also lose its surplus repeats, or D1 would be
  // followed by X2 and X3.
  const Case cases[] = {
      // One discipline over three leaves exactly one.
      {"PRB", "PRB|AD||P1|||||||CL|D1", "PRB|UP||P0|||||||CL|X1~X2~X3|PERS",
       "PRB|AD||P1|||||||CL|D1"},
      // No target names over two leaves none; comments and types are lists too.
      {"GOL", "GOL|AD||G1||||||||||||||c1", "GOL|UP||G0||||||||||||||o1~o2|||T1~T2|A^B~C^D",
       "GOL|AD||G1||||||||||||||c1"},
      // A repeating ROL-4 or VAR-4 gives its first person only; fields past the last one the
      // class knows are not copied.
      {"ROL", "ROL|R1|AD|PP|0471234A^Smith~0471235B^Jones|||D7|R8|X9", "ROL|R0|UP||OLD^Old",
       "ROL|R1|AD|PP|0471234A^Smith|||D7|R8"},
      {"VAR", "VAR|V1|||0471234A^Smith~0471235B^Jones|CL|d1~d2", "VAR|V0|||OLD|OC|o1",
       "VAR|V1|||0471234A^Smith|CL|d1~d2"},
      {"PTH", "PTH|AD|PW1^Path|PI3|20240301|ACT|20240305|X7", "PTH|UP|PW0",
       "PTH|AD|PW1^Path|PI3|20240301|ACT|20240305"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    auto source = MessageWithSegments(c.Source);
    for (bool customWrite : {false, true}) {
      // The destination is built anew for each flag; otherwise the second pass would start from
      // text that already equals the expected result.
      auto dest = MessageWithSegments(c.Dest);
      CareSeg<IHL7Assign>(dest, c.Id)->HL7Assign(CareSeg<IInterface>(source, c.Id), customWrite,
                                                 THL7Version::hl7v2_5);
      EXPECT_EQ(dest->GetHL7SegmentString(1), c.Expected);
    }
    // A copy onto the same segment changes nothing.
    auto same = MessageWithSegments(c.Dest);
    // Here source and destination are one segment. A routine that cleared a list before reading
    // its source would lose X1~X2~X3, so the unchanged text also guards the order of reading and
    // deleting.
    CareSeg<IHL7Assign>(same, c.Id)->HL7Assign(CareSeg<IInterface>(same, c.Id), true,
                                               THL7Version::hl7v2_3_1);
    EXPECT_EQ(same->GetHL7SegmentString(1), c.Dest);
  }
}

TEST(HL7PatientCareSegmentsTest, SourcesOfAnotherKindOrNoneAreRefused) {
  auto message = MessageWithSegments("PRB|AD||P1\rGOL|AD||G1");
  auto prb = CareSeg<IHL7Assign>(message, "PRB", 1);
  ExpectRaisesClass([&] { prb->HL7Assign(CareSeg<IInterface>(message, "GOL", 2), false,
                                         THL7Version::hl7v2_3_1); },
                    "Exception", "Source should support IPRB");
  // A null source is refused with the same text as a segment of the wrong kind.
  ExpectRaisesClass([&] { prb->HL7Assign(nullptr, false, THL7Version::hl7v2_3_1); }, "Exception",
                    "Source should support IPRB");
  // Both refusals must come before the first write, so the PRB still has its original text.
  EXPECT_EQ(message->GetHL7SegmentString(1), "PRB|AD||P1");
  // The routines themselves let a null side through.
  CopyGOLFields(nullptr, CareSeg<IGOL>(message, "GOL", 2));
  EXPECT_EQ(message->GetHL7SegmentString(2), "GOL|AD||G1");
}

TEST(HL7PatientCareSegmentsTest, NullCompositesClearTheirFields) {
  // GOL is at position 1 and VAR at position 2, which is why the two are fetched and compared by
  // different indexes.
  auto message = MessageWithSegments(
      "GOL|AD||G1^Walk^L||||||||||||^^^20240401^20240501^R|EV\rVAR|V1|||0471234A^Smith|CL");
  auto gol = CareSeg<IGOL>(message, "GOL", 1);
  gol->SetGoal_Review_Interval(nullptr);
  gol->SetGoal_ID(nullptr);
  // Both composites are gone with all their components, but their separators remain, so EV is
  // still GOL-16.
  EXPECT_EQ(message->GetHL7SegmentString(1), "GOL|AD|||||||||||||||EV");
  auto var = CareSeg<IVAR>(message, "VAR", 2);
  var->SetVariance_Originator(nullptr);
  // Clearing VAR-4 in the same way must not shift CL out of VAR-5.
  EXPECT_EQ(message->GetHL7SegmentString(2), "VAR|V1||||CL");
}

}  // namespace
}  // namespace halyard
