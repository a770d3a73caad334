// My Health Record's medicines: the SPQ^Z20 request and its reply on a fake "DEFAULT"
// connection, and a hand-made CDA medication section read into items.
#include "prescribing/UMyHealthRecordMedications.h"

#include <gtest/gtest.h>

#include "XML/XMLExceptions.h"
#include "medication/DrugServerConnection.h"
#include "prescribing/PrescriptionOrderTestSupport.h"
#include "support/FakeHL7Connection.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// An accepted reply (AA in MSA-1) up to the end of its second segment. It ends with a carriage
// return, so a test can append its RDT segment directly.
constexpr const char* kReplyHeader = "MSH|^~\\&|SRV||||20240101||TBR^Z20|1|P|2.3.1\rMSA|AA|1\r";

class MyHealthRecordQueryTest : public TPrescriptionOrderTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first; this one then adds its fake under the name "DEFAULT" and
    // makes it reachable through the connection manager accessor.
    TPrescriptionOrderTest::SetUp();
    Connections->Servers["DEFAULT"] = Connection;
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Connections); });
  }
  void TearDown() override {
    // The accessor's lambda holds a pointer to this fixture, so it is removed before the fixture
    // goes away; left in place, it would point at a destroyed object in the next test.
    SetConnectionManagerAccessor(nullptr);
    TPrescriptionOrderTest::TearDown();
  }
  TRef<TDrugConnections> Connections = MakeRef<TDrugConnections>();
  TRef<TFakeHL7Connection> Connection = MakeRef<TFakeHL7Connection>("DEFAULT");
};

TEST_F(MyHealthRecordQueryTest, AsksForThePatientsMedicinesAndDecodesTheDocument) {
  // The last two bytes are one UTF-8 character outside ASCII, so the comparison also shows that
  // decoding keeps bytes as they are.
  const std::string document = "<section><entry/></section> \xC3\xA9";
  Connection->QueueReply(std::string(kReplyHeader) + "RDT|" + Base64EncodeString(document));
  // A non-empty start proves that the call replaces the text and does not append to it.
  std::string received = "stale";
  ASSERT_TRUE(RetrieveMyHRMedicationData("8003608166690503", "2426621B", received));
  EXPECT_EQ(received, document);
  const auto requests = Connection->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Type, THL7MessageType::mtORU_R);
  const std::string& request = requests[0].Body;
  // The first seven characters are compared, which leaves room for a further component after the
  // event.
  EXPECT_EQ(ER7Field(request, "MSH", 9).substr(0, 7), "SPQ^Z20");
  // yyyymmddhhnnss and the local offset.
  EXPECT_EQ(ER7Field(request, "MSH", 7).size(), 19u);
  // SPR-4 carries the two arguments as name^value repetitions, the patient's identifier first and
  // the provider number second.
  EXPECT_EQ(ER7Field(request, "SPR", 1), "MY_HEALTH_RECORD");
  EXPECT_EQ(ER7Field(request, "SPR", 3), "RetrievePatientMedications");
  EXPECT_EQ(ER7Field(request, "SPR", 4),
            "PatientIHI^8003608166690503~ProviderNumber^2426621B");
}

TEST_F(MyHealthRecordQueryTest, AReplyWithoutADocumentIsFalse) {
  // The document is looked for in RDT-1. A reply may lack the RDT, have that field empty, or, as
  // in "RDT||other", have text in the second field, which does not count.
  const char* replies[] = {"", "RDT|", "RDT|" /* empty base64 */, "RDT||other"};
  for (const char* rest : replies) {
    SCOPED_TRACE(rest);
    Connection->QueueReply(std::string(kReplyHeader) + rest);
    std::string received = "stale";
    EXPECT_FALSE(RetrieveMyHRMedicationData("1", "2", received));
    // The output is emptied as well as the result being false, so a document from an earlier call
    // cannot be mistaken for this reply's.
    EXPECT_EQ(received, "");
  }
  // A document that decodes to nothing.
  Connection->QueueReply(std::string(kReplyHeader) + "RDT|" + Base64EncodeString(""));
  std::string received;
  EXPECT_FALSE(RetrieveMyHRMedicationData("1", "2", received));
}

// A missing document gives false, but a reply that cannot be decoded, a refusal and a lost
// connection raise.
TEST_F(MyHealthRecordQueryTest, FailuresRaise) {
  std::string received;
  Connection->QueueReply(std::string(kReplyHeader) + "RDT|not*base64!");
  EXPECT_THROW(RetrieveMyHRMedicationData("1", "2", received), Exception);
  EXPECT_EQ(received, "");
  // AE in MSA-1 is an application error, so the refusal raises even though the exchange itself
  // worked.
  Connection->QueueReply("MSH|^~\\&|SRV||||20240101||ACK|1|P|2.3.1\rMSA|AE|1|No such patient");
  EXPECT_THROW(RetrieveMyHRMedicationData("1", "2", received), Exception);
  Connection->QueueFailure([] { throw EHL7ConnectException("Connection refused"); });
  // The connection's own exception type reaches the caller, which can therefore tell a failed
  // connection from a bad reply.
  EXPECT_THROW(RetrieveMyHRMedicationData("1", "2", received), EHL7ConnectException);
}

// A CDA medication section as the national record answers it, made by hand.
constexpr const char* kSection = R"(<?xml version="1.0" encoding="UTF-8"?>
<component xmlns="urn:hl7-org:v3">
  <section>
    <title>Medications</title>
    <entry>
      <substanceAdministration classCode="SBADM" moodCode="INT">
        <text>Take one tablet twice daily &amp; with food</text>
        <consumable><manufacturedProduct><manufacturedMaterial>
          <code code="7001" codeSystemName="mims"><originalText>Widgetol 500 mg tablet</originalText></code>
        </manufacturedMaterial></manufacturedProduct></consumable>
        <entryRelationship><act><text>Hypertension</text></act></entryRelationship>
      </substanceAdministration>
    </entry>
    <ENTRY>
      <substanceAdministration>
        <consumable><manufacturedProduct><manufacturedMaterial>
          <code code="X9" codeSystemName="Local Formulary"/>
        </manufacturedMaterial></manufacturedProduct></consumable>
      </substanceAdministration>
    </ENTRY>
    <entry><SubstanceAdministration><text>skipped</text></SubstanceAdministration></entry>
    <entry><substanceAdministration/></entry>
    <observation><substanceAdministration><text>not an entry</text></substanceAdministration></observation>
  </section>
  <section><entry><substanceAdministration><text>second section</text></substanceAdministration></entry></section>
</component>)";

class MyHealthRecordMedications : public TPrescriptionOrderTest {};

TEST_F(MyHealthRecordMedications, ReadsTheEntriesOfTheFirstSection) {
  const TRef<IQDMedicationItemList> items = MedicationsFromCDA(kSection, "");
  // Three items come from the first section: the full entry, the upper-case ENTRY and the entry
  // with an empty substanceAdministration. The element name "entry" is matched in any case, but
  // "SubstanceAdministration" with a capital S is skipped. The observation is no entry, and the
  // second section is not read.
  ASSERT_EQ(items->GetCount(), 3);
  struct Expected {
    const char* name;
    const char* instructions;
    const char* indication;
    const char* drugID;
    int drugSource;
  };
  // The code system decides the drug source: "mims" gives 2 and the unknown "Local Formulary"
  // gives -1. With no code element the source stays 0. The name comes from originalText, so the
  // second item has an ID but no name.
  const Expected expected[] = {
      {"Widgetol 500 mg tablet", "Take one tablet twice daily & with food", "Hypertension",
       "7001", 2},
      {"", "", "", "X9", -1},
      {"", "", "", "", 0},  // nothing read: the item's own defaults
  };
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    const TRef<IQDMedicationItem> item = items->GetMedication(index);
    EXPECT_EQ(item->GetName(), expected[index].name);
    EXPECT_EQ(item->GetInstructions(), expected[index].instructions);
    EXPECT_EQ(item->GetIndication(), expected[index].indication);
    EXPECT_EQ(item->GetDrugID(), expected[index].drugID);
    EXPECT_EQ(item->GetDrugSourceID(), expected[index].drugSource);
    // An empty date text leaves the item's start date at its empty value.
    EXPECT_EQ(item->GetStartDate(), kEmptyItemDate);
  }
}

TEST_F(MyHealthRecordMedications, TheDateStartsEveryItem) {
  // The date is given once for the whole document and put on each item. 10:15 is 615 of 1440
  // minutes, added as a fraction of the day; the +1000 offset does not move the time.
  const TRef<IQDMedicationItemList> items = MedicationsFromCDA(kSection, "20240304101500+1000");
  ASSERT_EQ(items->GetCount(), 3);
  for (int index = 0; index < 3; ++index)
    EXPECT_EQ(items->GetMedication(index)->GetStartDate(),
              EncodeDate(2024, 3, 4) + (10 * 60 + 15) / (24.0 * 60));
}

TEST_F(MyHealthRecordMedications, MissingPartsGiveFewerItemsAndBadTextRaises) {
  struct Case {
    const char* name;
    const char* text;
    int count;
  };
  // The section is looked for below the root, so a document whose root is the section gives no
  // items. Well-formed XML with the wrong structure is an empty list, not an error; the checks
  // after the loop cover text that is not well formed.
  const Case cases[] = {
      {"no section", "<component><title>none</title></component>", 0},
      {"an empty section", "<component><section/></component>", 0},
      {"the root is the section", "<section><entry><substanceAdministration/></entry></section>", 0},
      {"an entry without substance", "<c><section><entry><act/></entry></section></c>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MedicationsFromCDA(c.text, "")->GetCount(), c.count);
  }
  EXPECT_THROW(MedicationsFromCDA("not xml at all <", ""), EXMLParseError);
  EXPECT_THROW(MedicationsFromCDA("<c><section><entry></section></c>", ""), EXMLParseError);
  EXPECT_THROW(MedicationsFromCDA("", ""), Exception);
}

TEST_F(MyHealthRecordMedications, EntitiesAreNotExpandedAndLargeDocumentsRefused) {
  // A declared entity is no text of the document: the reader either refuses it or keeps it.
  const std::string withEntity =
      "<!DOCTYPE c [<!ENTITY boom \"EXPANDED\">]><c><section><entry><substanceAdministration>"
      "<text>&boom;</text></substanceAdministration></entry></section></c>";
  // Either outcome passes: a parse error, or an item whose instructions lack the entity's
  // replacement text. The count is checked first because the reader may also give no item.
  try {
    const TRef<IQDMedicationItemList> items = MedicationsFromCDA(withEntity, "");
    if (items->GetCount() > 0) {
      EXPECT_EQ(items->GetMedication(0)->GetInstructions().find("EXPANDED"), std::string::npos);
    }
  } catch (const EXMLParseError&) {
  }
  // The padding alone equals the limit and the tags add 26 characters, so the text is just over
  // it. It is well formed, which leaves its size as the reason for the refusal.
  std::string large = "<c><section>";
  large.append(kLargestMedicationDocument, ' ');
  large += "</section></c>";
  ExpectRaises<EQDException>([&] { MedicationsFromCDA(large, ""); },
                             "The medication document is larger than 16 MiB and was not read.");
}

}  // namespace
}  // namespace halyard
