/*
 * Checks how an archetype's description is read from XML and JSON, changed and written back:
 * status and version, authors, key words, submission, the texts for each language and the coded
 * service identifier. Fragments are wrapped in a minimal document and loaded through a collection,
 * and the test then looks at the description of the first archetype. XML and JSON differ in some
 * defaults, so both readers are tried. The description is reached by reference, so its collection
 * has to stay alive while that reference is used.
 */
#include "archetype/ArchetypeDescription.h"

#include <gtest/gtest.h>

#include "ArchetypeTestSupport.h"
#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "json/JSONExceptions.h"
#include "json/JSONText.h"
#include "json/JSONValues.h"
#include "util/XMLDateTime.h"

namespace halyard {
namespace {

class ArchetypeDescriptionTest : public ArchetypeTest {
 protected:
  static TDescription& Of(const TRef<IArchetypeCollection>& doc) {
    return doc->GetArchetype(0)->Description();
  }
  // The argument is pasted in as it stands, so it must be a complete JSON value. Errors raised
  // while loading pass through to the caller, which the EXPECT_THROW checks below depend on.
  static TRef<IArchetypeCollection> FromJSON(const std::string& description) {
    TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
    doc->LoadFromJSON(TJSONText::CreateFromString("{\"archetypes\":[{\"archetype\":{"
                                                  "\"description\":" + description + "}}]}"),
                      TArchetypeJSONFormat::json_archetype, "");
    return doc;
  }
  static std::string Description(const TRef<IArchetypeCollection>& doc) {
    const std::string xml = doc->SaveToString();
    const std::size_t start = xml.find("<description>");
    // Language entries inside the description end with the same closing tag, so the search
    // includes the "<definition" that follows the outer one. The 14 added to the length is the
    // size of "</description>", which keeps that tag in the result.
    return xml.substr(start, xml.find("</description><definition") - start + 14);
  }
};

TEST_F(ArchetypeDescriptionTest, StatusesAndDefaults) {
  // Each row pairs a fragment with what it must read as. Status text is trimmed and matched
  // without regard to case, and a text that matches no status, such as "Unknown" or "asDraft",
  // gives Draft. A version of 0 or "x" becomes 1, while " 4 " is read as 4.
  struct Case {
    const char* description;
    TArchetypeStatus status;
    int version;
    const char* statusText;
    const char* revision;
  } cases[] = {
      {"", TArchetypeStatus::asDraft, 1, "Draft", ""},
      {"<status>PRODUCTION</status><version>0</version>", TArchetypeStatus::asProduction, 1,
       "Production", ""},
      {"<status> retired </status><version> 4 </version><revision>3</revision>",
       TArchetypeStatus::asRetired, 4, "Retired", "3"},
      {"<status>Replaced</status><version>x</version>", TArchetypeStatus::asReplaced, 1, "Replaced", ""},
      {"<status>asDraft</status>", TArchetypeStatus::asDraft, 1, "Draft", ""},
      {"<status>Unknown</status>", TArchetypeStatus::asDraft, 1, "Draft", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    TRef<IArchetypeCollection> doc =
        FromArchetypes(std::string("<archetype><description>") + c.description + "</description></archetype>");
    TDescription& d = Of(doc);
    EXPECT_EQ(d.Status(), c.status);
    EXPECT_EQ(d.Version(), c.version);
    EXPECT_EQ(d.Revision(), c.revision);
    EXPECT_EQ(d.ConfidentialityCode(), "U");
    const std::string written = Description(doc);
    EXPECT_NE(written.find(std::string("<status>") + c.statusText + "</status>"), std::string::npos)
        << written;
    EXPECT_NE(written.find("<version>" + std::to_string(c.version) + "</version>"), std::string::npos);
    EXPECT_NE(written.find("<confidentialityCode>U</confidentialityCode>"), std::string::npos);
    EXPECT_NE(written.find("<xslVersion>0.9</xslVersion>"), std::string::npos);
  }
  // JSON reads its own defaults: revision "1", version 1, "Draft".
  TRef<IArchetypeCollection> jsonDoc = FromJSON("{}");
  TDescription& fromJSON = Of(jsonDoc);
  EXPECT_EQ(fromJSON.Revision(), "1");
  EXPECT_EQ(fromJSON.Version(), 1);
  EXPECT_EQ(fromJSON.xslVersion(), "0.9");
  EXPECT_EQ(fromJSON.Status(), TArchetypeStatus::asDraft);
  // The temporary collection lives until the end of the full expression, which is long enough to
  // read one value from it. A reference kept for later lines needs a named collection, as above.
  EXPECT_EQ(Of(FromJSON("{\"status\":\" production \",\"version\":7}")).Version(), 7);
  EXPECT_EQ(Of(FromJSON("{\"status\":\" production \"}")).Status(), TArchetypeStatus::asProduction);
}

TEST_F(ArchetypeDescriptionTest, WrittenInItsOrder) {
  TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
  TDescription& d = doc->Add("a")->Description();
  // An author is one string, split at the colon into name and email, with blanks around both
  // removed. The empty entry is not written, and a name without a colon gets an empty email.
  d.Authors().Add("Ann Able: ann@example.org ");
  d.Authors().Add("");
  d.Authors().Add("Bob Baker");
  d.Submission().SetDate(EncodeDate(2024, 3, 1));
  d.Submission().SetNameSpaceID("QDLAB");
  // Zero is not written as such: the output has version 1, the same value the reader gives for 0.
  d.SetVersion(0);
  d.SetRights("Rights");
  d.SetxslVersion("1.1");
  // Key words are written as one comma-separated text, so an entry with a space is quoted. Without
  // the quotes "blood pressure" could come back as two entries, and the count of 2 below guards
  // against that.
  d.Keywords().Add("blood pressure");
  d.Keywords().Add("vital");
  d.ArchetypeDescription("en").SetPurpose("To record");
  d.UniversalServiceID().Identifier = "75367002";
  EXPECT_EQ(Description(doc),
            "<description><author><item name=\"Ann Able\" email=\"ann@example.org\" />"
            "<item name=\"Bob Baker\" email=\"\" /></author>"
            "<submission><organisation><namespaceID>QDLAB</namespaceID><universalID />"
            "<universalIDType /></organisation><date>2024-03-01</date></submission>"
            "<version>1</version><status>Draft</status><revision /><diagnosticServiceSection />"
            "<labNumberSuffix /><confidentialityCode>U</confidentialityCode>"
            "<description lang=\"EN\"><purpose>To record</purpose><use /><misuse /></description>"
            "<rights>Rights</rights><xslVersion>1.1</xslVersion>"
            "<keyWords>&quot;blood pressure&quot;,vital</keyWords>"
            "<universalServiceID identifier=\"75367002\" text=\"\" nameOfCodingSystem=\"\" "
            "alternateIdentifier=\"\" alternateText=\"\" nameOfAlternateCodingSystem=\"\" />"
            "<automatedProcesses><orderRequirementsManager><orderRequirements />"
            "</orderRequirementsManager></automatedProcesses></description>");
  TRef<IArchetypeCollection> back = TArchetypeCollection::Create();
  back->LoadFromString(doc->SaveToString(), "");
  // The list is not identical after the round trip: three authors became two, and "Bob Baker"
  // gained a colon. The XML written from it is still the same, as the last check shows.
  EXPECT_EQ(Of(back).Authors().Text(), "Ann Able:ann@example.org\r\nBob Baker:\r\n");
  EXPECT_EQ(Of(back).Keywords().Count(), 2);
  EXPECT_EQ(back->SaveToString(), doc->SaveToString());
}

TEST_F(ArchetypeDescriptionTest, LanguageDescriptions) {
  // An entry without "lang" counts as English, and "Description" with a capital is not recognised,
  // so the languages are EN, EN and there is no FR. Looking up English then finds the first of the
  // two, whose purpose is trimmed to "Record".
  TRef<IArchetypeCollection> doc = FromArchetypes(
      "<archetype><description>"
      "<description lang=\"en\"><purpose> Record </purpose><use>Always</use></description>"
      "<description><purpose>No language</purpose></description>"
      "<Description lang=\"fr\"/>"
      "</description></archetype>");
  TDescription& d = Of(doc);
  EXPECT_EQ(d.DescriptionLanguages().CommaText(), "EN,EN");
  EXPECT_EQ(d.ArchetypeDescription("en").Purpose(), "Record");
  EXPECT_EQ(d.EnglishDescription().Misuse(), "");
  EXPECT_EQ(d.EnglishDescription().DisplayString(), "Record");
  // Asking for a language that is not there adds an entry for it, so this look-up changes the
  // description. Later look-ups ignore case and give the same object.
  TArchetypeDescription& german = d.ArchetypeDescription("de");
  german.SetPurpose("Erfassen");
  EXPECT_EQ(d.DescriptionLanguages().CommaText(), "EN,EN,DE");
  EXPECT_EQ(&d.ArchetypeDescription("DE"), &german);
  // This destroys the German entry, so the reference to it is no longer usable. Deleting an
  // unknown language does nothing and, unlike a look-up, adds no entry.
  d.DeleteDescriptionItem("De");
  d.DeleteDescriptionItem("xx");
  EXPECT_EQ(d.DescriptionLanguages().CommaText(), "EN,EN");
  // Only the submission counts as a child here; the two language entries do not.
  EXPECT_EQ(d.Count(), 1);
  EXPECT_EQ(d.GetChild(0), &d.Submission());
  EXPECT_THROW(d.GetChild(1), Exception);
}

TEST_F(ArchetypeDescriptionTest, Submission) {
  // The name space sits directly under the submission and the universal ID inside the
  // organisation. Both places are read, and the type given in neither is empty.
  TRef<IArchetypeCollection> doc = FromArchetypes(
      "<archetype><description><submission><namespaceID> QD </namespaceID>"
      "<organisation><universalID>1.2.3</universalID></organisation>"
      "<date>2023-05-06T07:08:09.010Z</date></submission></description></archetype>");
  TSubmission& s = Of(doc).Submission();
  EXPECT_EQ(s.NameSpaceID(), "QD");
  EXPECT_EQ(s.UniversalID(), "1.2.3");
  EXPECT_EQ(s.UniversalIDType(), "");
  EXPECT_EQ(DateTimeToXMLText(s.Date()), "2023-05-06T07:08:09.010Z");
  // Without "date" the date stays; an unreadable date reads as now.
  const TDateTime before = Now();
  TRef<IArchetypeCollection> undated =
      FromArchetypes("<archetype><description><submission/></description></archetype>");
  EXPECT_GE(Of(undated).Submission().Date(), before - 1.0 / 86400);
  TRef<IArchetypeCollection> unreadable = FromArchetypes(
      "<archetype><description><submission><date>soon</date></submission></description></archetype>");
  EXPECT_GE(Of(unreadable).Submission().Date(), before - 1.0 / 86400);
  // The organisation is copied in, never adopted.
  TRef<IHL7HD> organisation = MakeRef<TDefaultHD>("NS", "UID", "ISO");
  s.SetOrganisation(organisation);
  // Changing the caller's object afterwards tells a copy from a shared reference: if it were
  // shared, the name space would now read "changed".
  organisation->SetNameSpaceID("changed");
  EXPECT_EQ(s.NameSpaceID(), "NS");
  EXPECT_EQ(s.Organisation()->GetUniversalIDType(), "ISO");
  // A JSON submission without its organisation reads an empty one; "date" is required.
  TRef<IArchetypeCollection> jsonDoc = FromJSON("{\"submission\":{\"date\":\"2024-01-02\"}}");
  TSubmission& fromJSON = Of(jsonDoc).Submission();
  EXPECT_EQ(fromJSON.NameSpaceID(), "");
  // A date given without a time is written back without one.
  EXPECT_EQ(DateTimeToXMLText(fromJSON.Date()), "2024-01-02");
  EXPECT_THROW(FromJSON("{\"submission\":{\"organisation\":{}}}"), EJSONError);
}

TEST_F(ArchetypeDescriptionTest, JSONGivesTheSameDescriptionBack) {
  TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
  doc->LoadFromFile(ArchetypeFixture("two_archetypes.xml"));
  TRef<IJSONObject> parent = MakeRef<TJSONObject>();
  // The description adds itself to the parent under the name "description", so the text to compare
  // is taken from that member. It is also the form that FromJSON expects.
  Of(doc).SaveToJSON(parent);
  const std::string json = TRef<IJSONValue>(parent->ObjectByName("description"))->GetcompactText();
  TRef<IArchetypeCollection> backDoc = FromJSON(json);
  TDescription& back = Of(backDoc);
  TRef<IJSONObject> again = MakeRef<TJSONObject>();
  back.SaveToJSON(again);
  EXPECT_EQ(TRef<IJSONValue>(again->ObjectByName("description"))->GetcompactText(), json);
  EXPECT_EQ(back.Authors()[0], "Ann Able:ann@example.org");
  EXPECT_EQ(back.UniversalServiceID().asHL7CE()->GetAlternateText(), "BP panel");
  // An author entry must have a name; one with just an email is refused.
  EXPECT_THROW(FromJSON("{\"author\":[{\"email\":\"x\"}]}"), EJSONError);
}

TEST_F(ArchetypeDescriptionTest, CodedValue) {
  TCEValue value(nullptr, nullptr);
  // The identifier is set first so that the effect of the null value can be seen: it clears the
  // field, and all six attributes are still written, each of them empty.
  value.Identifier = "1";
  value.SetasHL7CE(nullptr);
  TXMLNode node("universalServiceID");
  value.SaveToXML(&node);
  EXPECT_EQ(node.WriteToString(),
            "<universalServiceID identifier=\"\" text=\"\" nameOfCodingSystem=\"\" "
            "alternateIdentifier=\"\" alternateText=\"\" nameOfAlternateCodingSystem=\"\" />");
}

}  // namespace
}  // namespace halyard
