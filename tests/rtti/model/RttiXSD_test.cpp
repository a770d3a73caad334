#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "core/StringList.h"
#include "rtti/RegisterRtti.h"
#include "rtti/RttiExceptions.h"
#include "rtti/RttiModelTestSupport.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/values/RttiStatements.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> lines;
  for (int index = 0; index < list.Count(); ++index) lines.push_back(list[index]);
  return lines;
}

class RttiXSD : public ::testing::Test {
 public:
  void SetUp() override {
    RegisterXML();
    RegisterRtti();
    for (const char* name : {"lab.xsd", "common.xsd", "units.xsd"}) {
      std::filesystem::copy_file(RttiData(name), FFolder.File(name));
    }
  }
  void TearDown() override {
    for (const TRef<IRTTIPackage>& package : FCleared) package->Clear();
    FGlobals->Clear();
  }
  TRef<TRTTIPackage> Load(const std::string& file, bool asSinglePackage = true, bool includesAsPackages = false) {
    TRef<TRTTIPackage> package = TRTTIPackage::CreateFromXSD(FFolder.File(file), FGlobals, asSinglePackage, true,
                                                             &FMessages, includesAsPackages);
    FCleared.push_back(package);
    return package;
  }
  bool Said(const std::string& message) {
    std::vector<std::string> lines = Lines(FMessages);
    return std::find(lines.begin(), lines.end(), message) != lines.end();
  }

  ScopedFolder FFolder{"rttixsd"};
  TRef<TRTTIGlobals> FGlobals = TRTTIGlobals::Create("Globals");
  TStringList FMessages;
  std::vector<TRef<IRTTIPackage>> FCleared;
};

TEST_F(RttiXSD, TypesElementsAttributesAndDerivationsBecomeTheModel) {
  TRef<TRTTIPackage> lab = Load("lab.xsd");
  const std::string folder = FFolder.Path() + "/";
  EXPECT_EQ(lab->GetName(), "lab");
  EXPECT_EQ(lab->GetXMLNamespaceURI(), "urn:lab");
  EXPECT_EQ(lab->GetAnnotation().rfind("Imported from " + folder + "common.xsd ", 0), 0u) << lab->GetAnnotation();
  for (const std::string& message :
       {"Info: Importing XSD from " + folder + "lab.xsd", "Info: lab includes " + folder + "common.xsd",
        "Info: already imported XSD from " + folder + "common.xsd - ignoring",
        std::string("Error: remote schema location http://example.invalid/remote.xsd not loaded"),
        "Info: lab imports " + folder + "units.xsd", std::string("lab imports package units"),
        "processing XSD include file " + folder + "units.xsd", std::string("Info: Created anonymous class Report.author"),
        std::string("Error: XML ref node missing xs:element, ref=tns:nowhere"),
        std::string("Error: XSD TypeName \"decimal\" unrecognized.  defaulting to String"),
        std::string("Warning: XML node xs:notation ignored."), std::string("Info: Unresolved class reference. Missing"),
        "Info: End of Import XSD from " + folder + "lab.xsd"}) {
    EXPECT_TRUE(Said(message)) << message;
  }
  EXPECT_EQ(Lines(FMessages).back(), "Info: Unresolved class reference. Missing");

  // A global element is a property of InfrastructureRoot; a type used before its declaration is
  // the declared class.
  TRef<IRTTIClass> root = lab->FindClass("InfrastructureRoot");
  TRef<IRTTIClass> report = lab->FindClass("Report");
  ASSERT_NE(root, nullptr);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(PropertyOf(root, "report")->GetPropertyType(), report);
  EXPECT_TRUE(report->GetResolved());
  EXPECT_EQ(report->GetXMLOptions(), (TXML_Options{xml_Element, xml_Text}));

  TRef<IRTTIClass> notes = PropertyOf(report, "note")->GetPropertyType();
  EXPECT_EQ(notes->GetName(), "Sequence(String)");
  EXPECT_EQ(notes->GetImmediateElementType(), FGlobals->Get_String());
  EXPECT_EQ(PropertyOf(report, "count")->GetPropertyType(), FGlobals->Get_Integer());
  EXPECT_EQ(PropertyOf(report, "count")->GetXMLOptions(), (TXML_Options{xml_Element}));
  TRef<IRTTIClass> author = PropertyOf(report, "author")->GetPropertyType();
  EXPECT_EQ(author->GetName(), "Report.author");
  EXPECT_EQ(PropertyOf(author, "id")->GetPropertyType(), FGlobals->Get_String());
  TRef<IRTTIClass> readings = PropertyOf(report, "reading")->GetPropertyType();
  EXPECT_EQ(readings->GetName(), "Sequence(Report.reading)");
  EXPECT_EQ(readings->GetImmediateElementType(), lab->FindClass("Report.reading"));
  // A reference is the referenced declaration, read where it is referred to.
  TRef<IRTTIClass> status = lab->FindClass("Status");
  EXPECT_EQ(PropertyOf(report, "status")->GetPropertyType(), status);
  EXPECT_EQ(PropertyOf(report, "nowhere"), nullptr);
  EXPECT_EQ(PropertyOf(report, "extra")->GetPropertyType()->GetName(), "Missing");
  EXPECT_FALSE(PropertyOf(report, "extra")->GetPropertyType()->GetResolved());
  EXPECT_EQ(PropertyOf(report, "either")->GetXMLOptions(), (TXML_Options{xml_Element, xml_Ordered}));
  EXPECT_EQ(PropertyOf(report, "plain")->GetPropertyType(), FGlobals->Get_String());
  EXPECT_EQ(PropertyOf(report, "version")->GetPropertyType(), FGlobals->Get_String());
  EXPECT_EQ(PropertyOf(report, "version")->GetXMLOptions(), TXML_Options());

  // Enumerations, and no property from an element inside a restriction.
  EXPECT_EQ(Names(status->GetEnums()), "final,amended");
  EXPECT_EQ(status->GetAncestor(), FGlobals->Get_String());
  EXPECT_EQ(PropertyOf(status, "ignored"), nullptr);
  TRef<IRTTIClass> codes = lab->FindClass("Codes");
  EXPECT_EQ(codes->GetAncestor()->GetName(), "Set(String)");
  EXPECT_EQ(codes->GetAncestor()->GetImmediateElementType(), FGlobals->Get_String());
  // The include is read into this package, the import into a package of its own.
  EXPECT_EQ(lab->FindClass("Special")->GetAncestor(), lab->FindClass("Base"));
  TRef<IRTTIPackage> units = FGlobals->FindPackage("units");
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(units->GetXMLNamespaceURI(), "urn:units");
  EXPECT_EQ(PropertyOf(report, "unit")->GetPropertyType(), units->FindClass("Unit"));
  EXPECT_EQ(Names(lab->GetImports()), "units");
  EXPECT_TRUE(std::filesystem::exists(FFolder.File("units.gello_model")));
}

TEST_F(RttiXSD, IncludesAsPackagesMakeAPackagePerFile) {
  TRef<TRTTIPackage> lab = Load("lab.xsd", true, true);
  EXPECT_TRUE(Said("Info: lab includes package common"));
  EXPECT_EQ(Names(lab->GetImports()), "common,units");
  TRef<IRTTIPackage> common = FGlobals->FindPackage("common");
  ASSERT_NE(common, nullptr);
  EXPECT_NE(common->FindClass("Base"), nullptr);
  EXPECT_EQ(lab->GetMembers()->GetItemByName("Base"), nullptr);
  EXPECT_TRUE(std::filesystem::exists(FFolder.File("common.gello_model")));
}

TEST_F(RttiXSD, EdgeCases) {
  struct Case {
    const char* name;
    const char* schema;
    std::function<void(RttiXSD&, const TRef<TRTTIPackage>&)> check;
  };
  const char* const head = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:tns=\"urn:o\" targetNamespace=\"urn:o\">";
  const Case cases[] = {
      {"default namespace",
       "<schema xmlns=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:d\"><complexType name=\"Thing\">"
       "<sequence><element name=\"s\" type=\"string\"/></sequence></complexType></schema>",
       [](RttiXSD& test, const TRef<TRTTIPackage>& package) {
         TRef<IRTTIProperty> property = PropertyOf(package->FindClass("Thing"), "s");
         ASSERT_NE(property, nullptr);
         TRef<IRTTIClass> type = property->GetPropertyType();
         EXPECT_EQ(type->GetName(), "string");
         EXPECT_NE(type, test.FGlobals->Get_String());
       }},
      {"prefix not bound to the schema namespace", "<xs:schema xmlns:xs=\"urn:other\"><xs:complexType name=\"T\"/></xs:schema>",
       [](RttiXSD&, const TRef<TRTTIPackage>& package) { EXPECT_EQ(package->GetMembers()->GetCount(), 0); }},
      {"the same base written alike passes",
       "<xs:complexType name=\"C\"><xs:complexContent><xs:extension base=\"Base\"/></xs:complexContent></xs:complexType>"
       "<xs:complexType name=\"C\"><xs:complexContent><xs:extension base=\"Base\"/></xs:complexContent></xs:complexType>",
       [](RttiXSD&, const TRef<TRTTIPackage>& package) {
         EXPECT_EQ(package->FindClass("C")->GetAncestor()->GetName(), "Base");
       }},
      {"an enumeration outside a type",
       "<xs:restriction base=\"xs:string\"><xs:enumeration value=\"lost\"/></xs:restriction>"
       "<xs:enumeration value=\"stray\"/>",
       [](RttiXSD& test, const TRef<TRTTIPackage>&) {
         EXPECT_TRUE(test.Said("Warning: enumeration stray outside a type ignored."));
       }},
      {"references nest at most five deep",
       "<xs:element name=\"loop\"><xs:complexType><xs:sequence><xs:element ref=\"tns:loop\"/></xs:sequence>"
       "</xs:complexType></xs:element>",
       [](RttiXSD&, const TRef<TRTTIPackage>& package) {
         EXPECT_NE(PropertyOf(package->FindClass("InfrastructureRoot"), "loop"), nullptr);
         // Each reference followed makes the next anonymous class inside the last one.
         std::string name = "InfrastructureRoot.loop";
         for (int depth = 0; depth < 6; ++depth, name += ".loop") EXPECT_NE(package->FindClass(name), nullptr) << name;
         EXPECT_EQ(package->FindClass(name), nullptr) << name;
       }},
      {"a derivation outside every type acts on a class nothing keeps",
       "<xs:simpleType><xs:restriction base=\"xs:string\"><xs:enumeration value=\"lost\"/></xs:restriction>"
       "</xs:simpleType><xs:complexType name=\"Kept\"/>",
       [](RttiXSD&, const TRef<TRTTIPackage>& package) { EXPECT_EQ(Names(package->GetMembers()), "Kept"); }},
      {"an empty type name", "<xs:attribute name=\"a\"/>",
       [](RttiXSD& test, const TRef<TRTTIPackage>& package) {
         EXPECT_TRUE(test.Said("Warning: TypeName is empty .  defaulting to String"));
         EXPECT_EQ(PropertyOf(package->FindClass("InfrastructureRoot"), "a")->GetPropertyType(), test.FGlobals->Get_String());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.schema;
    if (text.rfind("<schema", 0) != 0 && text.rfind("<xs:schema", 0) != 0) text = std::string(head) + text + "</xs:schema>";
    FFolder.Write("edge.xsd", text);
    FMessages.Clear();
    c.check(*this, Load("edge.xsd"));
  }
}

TEST_F(RttiXSD, AnAncestorReplacedByABaseOfAnotherTextStopsTheLoad) {
  FFolder.Write("override.xsd",
                "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:tns=\"urn:o\" targetNamespace=\"urn:o\">"
                "<xs:complexType name=\"C\"><xs:complexContent><xs:extension base=\"Base\"/></xs:complexContent>"
                "</xs:complexType><xs:complexType name=\"C\"><xs:complexContent><xs:extension base=\"tns:Base\"/>"
                "</xs:complexContent></xs:complexType></xs:schema>");
  const std::string text = "XSD import overrides Class C Ancestor=Base, New Ancestor=tns:Base";
  ExpectRaises<EebRTTIException>([&] { Load("override.xsd"); }, text);
  EXPECT_TRUE(Said(text));
  EXPECT_EQ(Lines(FMessages).back(), "Info: End of Import XSD from " + FFolder.File("override.xsd"));
  FFolder.Write("broken.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">");
  EXPECT_THROW(Load("broken.xsd"), Exception);
}

TEST_F(RttiXSD, ExportWritesTypesAsComplexAndSimpleTypes) {
  auto model = MakeRef<TRTTIPackage>("Model");
  FCleared.push_back(model);
  auto person = MakeRef<TRTTIClass>("Person");
  person->SetAnnotation("someone");
  person->AddMember(MakeRef<TRTTIProperty>("name", FGlobals->Get_String()));
  person->AddMember(MakeRef<TRTTIProperty>("age", FGlobals->Get_Integer()));
  auto status = MakeRef<TRTTIClass>("Status", FGlobals->Get_String());
  status->SetEnums(NewElementList());
  status->GetEnums()->Add(MakeRef<TRTTIEnumLiteral>("final", status, 0));
  auto patient = MakeRef<TRTTIClass>("Patient", person);
  patient->AddMember(MakeRef<TRTTIProperty>("carer", person));
  patient->AddMember(MakeRef<TRTTIProperty>("notes", FGlobals->BuildCollection("Sequence", "String")));
  patient->AddMember(MakeRef<TRTTIProperty>("weight", FGlobals->Get_Real()));
  auto code = MakeRef<TRTTIClass>("Code", FGlobals->Get_String());
  for (const TRef<TRTTIClass>& aClass : {person, status, patient, code}) model->AddMember(aClass);
  model->AddMember(FGlobals->BuildCollection("Sequence", "Person"));
  model->SaveToXSD(FFolder.File("model.xsd"));
  TXMLDoc document;
  document.LoadFromFile(FFolder.File("model.xsd"));
  TXMLNode* root = document.Root();
  EXPECT_EQ(root->Name(), "xsd:schema");
  EXPECT_EQ(root->GetAttributeByName("xmlns:xsd"), "http://www.w3.org/2001/XMLSchema");
  ASSERT_EQ(root->NodeCount(), 4);
  TXMLNode* personNode = root->Nodes()->GetElement(0);
  EXPECT_EQ(personNode->Name(), "xsd:complexType");
  EXPECT_EQ(personNode->GetAttributeByName("name"), "Person");
  EXPECT_EQ(FindNodeByPath(personNode, "xsd:annotation/xsd:documentation")->ValueAsString(), "someone");
  ASSERT_EQ(personNode->NodeCount(), 3);
  EXPECT_EQ(personNode->Nodes()->GetElement(1)->Name(), "xsd:attribute");
  EXPECT_EQ(personNode->Nodes()->GetElement(1)->GetAttributeByName("type"), "xsd:string");
  EXPECT_EQ(personNode->Nodes()->GetElement(2)->GetAttributeByName("type"), "xsd:integer");
  TXMLNode* statusNode = root->Nodes()->GetElement(1);
  EXPECT_EQ(statusNode->Name(), "xsd:simpleType");
  EXPECT_EQ(FindNodeByPath(statusNode, "xsd:restriction")->GetAttributeByName("base"), "xsd:string");
  EXPECT_EQ(FindNodeByPath(statusNode, "xsd:restriction/xsd:enumeration")->GetAttributeByName("value"), "final");
  TXMLNode* extension = FindNodeByPath(root->Nodes()->GetElement(2), "xsd:complexContent/xsd:extension");
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(extension->GetAttributeByName("base"), "Person");
  TXMLNode* sequence = extension->NodeByName("xsd:sequence");
  ASSERT_NE(sequence, nullptr);
  ASSERT_EQ(sequence->NodeCount(), 2);
  EXPECT_EQ(sequence->Nodes()->GetElement(0)->GetAttributeByName("type"), "Person");
  TXMLNode* notes = sequence->Nodes()->GetElement(1);
  EXPECT_EQ(notes->GetAttributeByName("type"), "xsd:string");
  EXPECT_EQ(notes->GetAttributeByName("minOccurs"), "0");
  EXPECT_EQ(notes->GetAttributeByName("maxOccurs"), "unbounded");
  EXPECT_EQ(extension->NodeByName("xsd:attribute")->GetAttributeByName("type"), "xsd:double");
  TXMLNode* codeNode = root->Nodes()->GetElement(3);
  EXPECT_EQ(codeNode->Name(), "xsd:simpleType");
  EXPECT_EQ(FindNodeByPath(codeNode, "xsd:restriction")->GetAttributeByName("base"), "xsd:string");
}

}  // namespace
}  // namespace halyard
