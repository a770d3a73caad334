/*
 * Parses a small archetype with two order requirements and checks how its automated-processes
 * section reads them from XML, merges their order codes, writes them to XML and JSON and shows
 * itself as a tree node. The fixture turns the XML into a collection, and a helper walks from its
 * first archetype down to the requirement list. The XML and JSON tests share one input constant,
 * so a change to it alters the expected text in both.
 */
#include "archetype/ArchetypeOrderRequirements.h"

#include <gtest/gtest.h>

#include "ArchetypeTestSupport.h"
#include "XML/XMLLite.h"
#include "archetype/ArchetypeDescription.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "json/JSONText.h"
#include "json/JSONValues.h"

namespace halyard {
namespace {

// The second requirement sits in an element called anyName and has no atCodes. It is still read as
// a requirement and is written back under the name orderRequirement.
constexpr const char* kRequirements =
    "<archetype><description><automatedProcesses><orderRequirementsManager><orderRequirements>"
    "<orderRequirement><orderCodes>"
    "<orderCode identifier=\"GLU\" text=\"Glucose\" nameOfCodingSystem=\"L\"/>"
    "<orderCode identifier=\"HBA1C\"/></orderCodes>"
    "<atCodes><atCode>at0003</atCode><atCode>at0001</atCode><atCode>AT0003</atCode></atCodes>"
    "</orderRequirement>"
    "<anyName><orderCodes><orderCode identifier=\"LIP\" alternateIdentifier=\"x\"/></orderCodes>"
    "</anyName>"
    "</orderRequirements></orderRequirementsManager></automatedProcesses></description>"
    "</archetype>";

class OrderRequirementsTest : public ArchetypeTest {
 protected:
  // The reference points into the collection, so the caller must hold the collection for as long
  // as it uses the list.
  static TOrderRequirements& Of(const TRef<IArchetypeCollection>& doc) {
    return doc->GetArchetype(0)->Description().AutomatedProcesses().OrderRequirementsManager()
        .OrderRequirements();
  }
  // Ending each identifier with a semicolon makes order, count and repeats visible in one string;
  // an empty list gives an empty string.
  static std::string Identifiers(const std::vector<TRef<IHL7CE>>& codes) {
    std::string text;
    for (const TRef<IHL7CE>& code : codes) text += code->GetIdentifier() + ";";
    return text;
  }
};

TEST_F(OrderRequirementsTest, XMLKeepsRequirementsAndSortsATCodes) {
  TRef<IArchetypeCollection> doc = FromArchetypes(kRequirements);
  TOrderRequirements& requirements = Of(doc);
  ASSERT_EQ(requirements.Count(), 2);
  // Three codes go in and two come out: AT0003 counts as a repeat of at0003 despite its letter
  // case, the first spelling stays, and the result is sorted.
  EXPECT_EQ(requirements.GetOrderRequirement(0).ATCodes().CommaText(), "at0001,at0003");
  EXPECT_EQ(Identifiers(requirements.CurrentUsedOrderCodes()), "GLU;HBA1C;LIP;");
  // Compares addresses, not contents: the merged list hands out the same code objects that the
  // requirements hold.
  EXPECT_EQ(requirements.CurrentUsedOrderCodes()[0].get(),
            requirements.GetOrderRequirement(0).OrderCodes()[0].get());
  EXPECT_TRUE(doc->GetArchetype(0)->Description().AutomatedProcesses().OrderRequirementsManager().Valid());

  const std::string xml = doc->SaveToString();
  const std::size_t start = xml.find("<automatedProcesses>");
  // The cut stops before the closing automatedProcesses tag. Attributes absent from the input come
  // back as empty ones, and a requirement without codes still gets an empty atCodes element.
  EXPECT_EQ(xml.substr(start, xml.find("</automatedProcesses>") - start),
            "<automatedProcesses><orderRequirementsManager><orderRequirements><orderRequirement>"
            "<orderCodes><orderCode identifier=\"GLU\" text=\"Glucose\" nameOfCodingSystem=\"L\" "
            "alternateIdentifier=\"\" alternateText=\"\" nameOfAlternateCodingSystem=\"\" />"
            "<orderCode identifier=\"HBA1C\" text=\"\" nameOfCodingSystem=\"\" "
            "alternateIdentifier=\"\" alternateText=\"\" nameOfAlternateCodingSystem=\"\" />"
            "</orderCodes><atCodes><atCode>at0001</atCode><atCode>at0003</atCode></atCodes>"
            "</orderRequirement><orderRequirement><orderCodes><orderCode identifier=\"LIP\" "
            "text=\"\" nameOfCodingSystem=\"\" alternateIdentifier=\"x\" alternateText=\"\" "
            "nameOfAlternateCodingSystem=\"\" /></orderCodes><atCodes /></orderRequirement>"
            "</orderRequirements></orderRequirementsManager>");

  // Reading appends to the requirements held.
  TRef<IArchetypeCollection> twice = FromArchetypes(kRequirements);
  TXMLDoc again;
  again.ReadFromString(kRequirements);
  // The call is given the description node, one level above the section, and finds
  // automatedProcesses below it. Two requirements held plus two read make four.
  twice->GetArchetype(0)->Description().AutomatedProcesses().LoadFromXML(
      again.Root()->NodeByName("description"));
  EXPECT_EQ(Of(twice).Count(), 4);

  // Deleting index 0 moves LIP down into its place, so index 1 is now past the end. The merged
  // codes follow the deletion.
  requirements.Delete(0);
  EXPECT_EQ(Identifiers(requirements.CurrentUsedOrderCodes()), "LIP;");
  EXPECT_THROW(requirements.GetOrderRequirement(1), EListError);
}

TEST_F(OrderRequirementsTest, JSONRoundTripKeepsRequirements) {
  TRef<IArchetypeCollection> doc = FromArchetypes(kRequirements);
  TRef<IJSONText> json = TJSONText::Create();
  doc->SaveToJSON(json, TArchetypeJSONFormat::json_archetype);
  const std::string text = json->GetcompactText();
  // The array of requirements stands beside the manager inside automatedProcesses, while the
  // orderRequirements object within the manager stays empty.
  EXPECT_NE(text.find("\"automatedProcesses\":{\"orderRequirementsManager\":{\"orderRequirements\""
                      ":{}},\"orderRequirements\":[{\"atCodes\":[\"at0001\",\"at0003\"],"
                      "\"orderCodes\":[{\"identifier\":\"GLU\",\"text\":\"Glucose\","
                      "\"nameOfCodingSystem\":\"L\",\"alternateIdentifier\":\"\","
                      "\"alternateText\":\"\",\"nameOfAlternateCodingSystem\":\"\"},"),
            std::string::npos)
      << text;
  TRef<IArchetypeCollection> back = TArchetypeCollection::Create();
  back->LoadFromJSON(TJSONText::CreateFromString(json->GetasText()),
                     TArchetypeJSONFormat::json_archetype, "");
  // Comparing the full XML of both collections also catches losses outside the requirements.
  EXPECT_EQ(back->SaveToString(), doc->SaveToString());

  // JSON of the older form, containers only, reads no requirement.
  TRef<IArchetypeCollection> older = TArchetypeCollection::Create();
  // Only the empty container within the manager is present here, without the array beside it, and
  // loading must accept that.
  older->LoadFromJSON(
      TJSONText::CreateFromString("{\"archetypes\":[{\"archetype\":{\"description\":{"
                                  "\"automatedProcesses\":{\"orderRequirementsManager\":{"
                                  "\"orderRequirements\":{}}}}}}]}"),
      TArchetypeJSONFormat::json_archetype, "");
  EXPECT_EQ(Of(older).Count(), 0);
}

TEST_F(OrderRequirementsTest, SectionShowsNoChildren) {
  TAutomatedProcesses section(nullptr, nullptr);
  EXPECT_EQ(section.DisplayString(), "Automated Processes");
  EXPECT_EQ(section.Count(), 0);
  // Although the count is 0, index 0 gives null and only index 1 throws, so a null child is a
  // result callers have to expect.
  EXPECT_EQ(section.GetChild(0), nullptr);
  EXPECT_THROW(section.GetChild(1), Exception);
  // A manager without requirements is not valid, whereas the one with two loaded requirements is.
  EXPECT_FALSE(section.OrderRequirementsManager().Valid());
}

}  // namespace
}  // namespace halyard
