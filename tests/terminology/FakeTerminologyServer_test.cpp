// The fake terminology server's answers that the later terminology units rely on: the SNOMED
// Lite query and the virtual-table searches, over the synthetic concept set.
#include "support/FakeTerminologyServer.h"

#include <gtest/gtest.h>

#include <string>

#include "TerminologyTestSupport.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "hl7client/calls/HL7Combo.h"
#include "terminology/ebSMTypes.h"

namespace halyard {

class FakeTerminologyServerTest : public TTerminologyServerTest {
 protected:
  // The first RDT's first field of the SNOMED Lite reply.
  std::string LiteSearch(const std::string& text, const std::string& scope, bool childOf) {
    // The search text goes in the text of the subject filter and the scope in the code value
    // qualifier. CHILD_OF is set as the identifier of the same filter, so it must not replace the
    // text.
    THL7Combo combo;
    combo.AddMSH("MFQ", "Z06");
    TRef<IQRD> qrd = combo.AddQRD();
    qrd->SetQuery_ID("SNOMED_LITE");
    qrd->getWhat_Subject_Filter(0)->SetText(text);
    if (childOf) qrd->getWhat_Subject_Filter(0)->SetIdentifier("CHILD_OF");
    qrd->setWhat_Data_Code_Value_Qual(0, scope);
    combo.Execute(THL7MessageType::mtMASTER, "");
    // The reply also holds segments of other kinds; Supports gives null for those and the loop
    // moves on. An empty return value therefore means no RDT at all, unlike a search without hits,
    // which still returns "<Concepts></Concepts>".
    for (std::int32_t index = 0; index < combo.HL7Decoder().GetCount(); ++index)
      if (TRef<IRDT> rdt = Supports<IRDT>(combo.HL7Decoder().GetSegment(index)))
        return rdt->GetField_Value(0);
    return {};
  }
};

TEST_F(FakeTerminologyServerTest, TheConceptSetPassesTheCheckAndHangsFromTheRoot) {
  TStringList codes;
  GetTopLevelConceptCodes(codes);
  for (const std::string& code : codes) {
    SCOPED_TRACE(code);
    const TFakeConcept* hierarchy = Server->Find(code);
    ASSERT_TRUE(hierarchy);
    EXPECT_EQ(Server->TopLevel(code), code);
  }
  for (const char* id : {"90013008", "22298006", "90017009", "15220000"}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(Server->Find(id));
    EXPECT_TRUE(IsValidSCTID(id));
    const std::vector<std::string> ancestors = Server->Ancestors(id);
    // Ancestors runs from the concept upwards, so the root comes last. back() needs a non-empty
    // list.
    EXPECT_EQ(ancestors.back(), TFakeTerminologyServer::kRootConcept);
  }
  // The top level is the hierarchy below the root, not the root itself.
  EXPECT_EQ(Server->TopLevel("90017009"), "71388002");
}

TEST_F(FakeTerminologyServerTest, SnomedLiteSearchAnswersAnXMLDocument) {
  EXPECT_EQ(LiteSearch("asthma", "404684003", false),
            "<Concepts><Concept><ConceptID>90009001</ConceptID><Title>Test asthma</Title>"
            "</Concept><Concept><ConceptID>90010006</ConceptID><Title>Test severe asthma</Title>"
            "</Concept></Concepts>");
  // The "*" does not tie the match to the start of the title: "blood count*" also finds "Test full
  // blood count".
  EXPECT_EQ(LiteSearch("blood count*", "15220000", true),
            "<Concepts><Concept><ConceptID>90016000</ConceptID><Title>Test blood count</Title>"
            "</Concept><Concept><ConceptID>90017009</ConceptID><Title>Test full blood count"
            "</Title></Concept></Concepts>");
  // The text matches, but the scope is another hierarchy, so the document comes back empty. The
  // call still counts towards the three below.
  EXPECT_EQ(LiteSearch("asthma", "71388002", false), "<Concepts></Concepts>");
  EXPECT_EQ(Server->Calls("SNOMED_LITE"), 3);
}

TEST_F(FakeTerminologyServerTest, VirtualTableSearches) {
  TdmVQQ loinc;
  loinc.BuildLOINCSearch("imaging", 500);
  loinc.Execute(THL7MessageType::mtMASTER, "");
  // RDTStart and RDTEnd are both inclusive, so a single row has equal indexes and the count needs
  // the + 1.
  ASSERT_EQ(loinc.RDTEnd() - loinc.RDTStart() + 1, 1);
  TRef<IRDT> row = loinc.GetRDT(loinc.RDTStart());
  EXPECT_EQ(row->GetField_Value(0), "18748-4");
  EXPECT_EQ(row->GetField_Value(5), "Doc");
  EXPECT_EQ(Server->Calls("LOINC_SEARCH"), 1);

  TdmVQQ ce;
  // The search text is the second argument, the text of the coded element; the identifier stays
  // empty and the third argument limits the search to one coding system.
  ce.BuildCESearch(MakeRef<TDefaultCE>("", "femur", "SCT", "", "", ""), 500);
  ce.Execute(THL7MessageType::mtMASTER, "");
  // Stops the test before a negative start is used as a row index below.
  ASSERT_GE(ce.RDTStart(), 0);
  EXPECT_EQ(ce.RDTEnd() - ce.RDTStart() + 1, 2);
  EXPECT_EQ(ce.GetRDT(ce.RDTStart())->GetField_Value(1), "Test femur structure");
  EXPECT_EQ(Server->Calls("CE_SEARCH"), 1);
}

}  // namespace halyard
