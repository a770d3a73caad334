// Instances written onto and read from light XML nodes.
#include <gtest/gtest.h>

#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "json/JSONParser.h"
#include "ocl/OCLExceptions.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLJSON.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"

namespace halyard {
namespace lightxml {

// Person: name (String), age (Integer), any (Any), friend (Person), friends (Sequence(Person));
// Patient derives from Person; Other is unrelated.
class LightXML : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterXML();
    RegisterOCL();
    CreateOCLRegistry();
    TOCLClassRegistry& registry = OCLRegistry();
    registry.RegisterPackage("Model", {});
    TRef<IRTTIPackage> model = registry.GetPackage("Model");
    Person = NewClass("Person", registry.Globals()->Get_Any(), model);
    Patient = NewClass("Patient", Person, model);
    Person->AddDescendant(Patient);
    Other = NewClass("Other", registry.Globals()->Get_Any(), model);
    auto friends = MakeRef<TRTTIClass>("Sequence(Person)", registry.SystemClasses.Sequence, Person);
    friends->SetClassKind(rtti_sequence);
    int address = 1;
    AddProperty("name", registry.Globals()->Get_String(), address++);
    AddProperty("age", registry.Globals()->Get_Integer(), address++);
    AddProperty("any", registry.Globals()->Get_Any(), address++);
    AddProperty("friend", Person, address++);
    AddProperty("friends", TRef<IRTTIClass>(friends.get()), address++);
    Person->RebuildPropertyList();
    Patient->RebuildPropertyList();
  }
  void TearDown() override { ReleaseOCLRegistry(); }

  static TRef<IRTTIClass> NewClass(const std::string& name, const TRef<IRTTIClass>& ancestor,
                                   const TRef<IRTTIPackage>& package) {
    auto made = MakeRef<TRTTIClass>(name, ancestor);
    made->SetClassKind(rtti_class);
    TRef<IRTTIClass> type(made.get());
    package->AddMember(TRef<IRTTIElement>(type.get()));
    return type;
  }
  void AddProperty(const char* name, const TRef<IRTTIClass>& type, int address) {
    auto prop = MakeRef<TRTTIProperty>(name, type);
    prop->SetPropertyAddress(address);
    Person->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(prop.get())));
  }
  TRef<IRTTIClassInstance> FromJSON(const std::string& json) {
    return OCLCreateFromJSON(ParseJSONText(json), Person);
  }
  // The instance written onto a root element "Person", as text without declaration or breaks.
  static std::string Write(const TRef<IRTTIClassInstance>& value) {
    TXMLDoc document("Person");
    Supports<IXMLAdapter>(value)->WriteXML(document.Root());
    std::string xml = document.WriteToString(), out;
    size_t decl = xml.find("?>");
    if (decl != std::string::npos) xml = xml.substr(decl + 2);
    for (char c : xml)
      if (c != '\n' && c != '\r') out += c;
    return out;
  }
  TRef<IRTTIClassInstance> Read(const std::string& xml) {
    TXMLDoc document;
    document.ReadFromString(xml);
    TRef<IRTTIClassInstance> person = Person->CreateInstance();
    Supports<IXMLAdapter>(person)->ReadXML(document.Root(), nullptr);
    return person;
  }
  static std::string Compact(const TRef<IRTTIClassInstance>& value) {
    return value->GetasCompactJSON()->GetcompactText();
  }

  TRef<IRTTIClass> Person, Patient, Other;
};

TEST_F(LightXML, WritesAttributesAndChildren) {
  struct Case {
    const char* json;
    const char* xml;
  } cases[] = {
      // Simple values of exactly their property's type become attributes.
      {R"({"name":"Ann","age":7})", R"(<Person name="Ann" age="7" />)"},
      // A value of another class than declared: a child element with xsi:type and its text.
      {R"({"any":{"#type:String":"abc"}})", R"(<Person><any xsi:type="String">abc</any></Person>)"},
      // A nested instance of the declared class, and one of a descendant.
      {R"({"friend":{"name":"Bo"}})", R"(<Person><friend name="Bo" /></Person>)"},
      {R"({"friend":{"#type":"Patient","name":"Bo"}})",
       R"(<Person><friend xsi:type="Patient" name="Bo" /></Person>)"},
      // Collection members as siblings named after the property, in order.
      {R"({"friends":[{"name":"x"},{"#type":"Patient","name":"y"}]})",
       R"(<Person><friends name="x" /><friends xsi:type="Patient" name="y" /></Person>)"},
      {R"({})", R"(<Person />)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(Write(FromJSON(c.json)), c.xml);
  }
}

TEST_F(LightXML, ReadsAttributesAndChildren) {
  struct Case {
    const char* xml;
    const char* compact;
  } cases[] = {
      {R"(<Person name="Ann" age="7"/>)", R"({"#type":"Person","name":"Ann","age":7})"},
      // Unknown attributes and elements are skipped without error.
      {R"(<Person zzz="1" name="Ann"><zzz><name>deep</name></zzz></Person>)", R"({"#type":"Person","name":"Ann"})"},
      // Repeated children of one collection property accumulate in document order.
      {R"(<Person><friends name="x"/><friends xsi:type="Patient" name="y"/></Person>)",
       R"({"#type":"Person","friends":[{"#type":"Person","name":"x"},{"#type":"Patient","name":"y"}]})"},
      {R"(<Person><friend xsi:type="Patient" name="Bo"/></Person>)",
       R"({"#type":"Person","friend":{"#type":"Patient","name":"Bo"}})"},
      {R"(<Person><any xsi:type="String">abc</any></Person>)", R"({"#type":"Person","any":"abc"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(Compact(Read(c.xml)), c.compact);
  }
}

TEST_F(LightXML, XsiTypeChoosesTheClass) {
  TXMLDoc document;
  document.ReadFromString(R"(<a xsi:type="Patient"/>)");
  EXPECT_EQ(TOCLAny::GetXMLType(Person, document.Root()).get(), Patient.get());
  document.ReadFromString(R"(<a/>)");
  EXPECT_EQ(TOCLAny::GetXMLType(Person, document.Root()).get(), Person.get());
  document.ReadFromString(R"(<a xsi:type="Other"/>)");
  try {
    TOCLAny::GetXMLType(Person, document.Root());
    ADD_FAILURE() << "no failure";
  } catch (const EOCLException& e) {
    EXPECT_EQ(e.Message(), "GetXMLType: Other is not a descendant of Person");
  }
  EXPECT_THROW(TOCLAny::GetXMLType(nullptr, document.Root()), EAssertionFailed);
  // Through the reader: the failure ends the read, what was read before stays.
  TRef<IRTTIClassInstance> person = Person->CreateInstance();
  document.ReadFromString(R"(<Person name="Ann"><friend xsi:type="Other"/></Person>)");
  EXPECT_THROW(Supports<IXMLAdapter>(person)->ReadXML(document.Root(), nullptr), EOCLException);
  EXPECT_EQ(Compact(person), R"({"#type":"Person","name":"Ann"})");
}

TEST_F(LightXML, RoundTripAndCycles) {
  TRef<IRTTIClassInstance> person = FromJSON(
      R"({"name":"Ann","age":41,"any":{"#type:Integer":3},"friend":{"#type":"Patient","name":"Bo",)"
      R"("friends":[{"name":"Cy"}]},"friends":[{"name":"Di","age":2},{"#type":"Patient"}]})");
  std::string xml = Write(person);
  TRef<IRTTIClassInstance> back = Read(xml);
  EXPECT_EQ(Compact(back), Compact(person));
  EXPECT_EQ(Write(back), xml);

  // A back reference is written as an empty element marked nil, so writing ends.
  TRef<IRTTIClassInstance> self = FromJSON(R"({"name":"Ann"})");
  self->SetPropertyByName("friend", self);
  EXPECT_EQ(Write(self), R"(<Person name="Ann"><friend xsi:nil="true" /></Person>)");
  self->SetPropertyByName("friend", nullptr);  // or the cycle outlives the test
}

TEST_F(LightXML, DeepNestingIsRefused) {
  std::string xml;
  for (int i = 0; i < 600; ++i) xml += "<friend>";
  for (int i = 0; i < 600; ++i) xml += "</friend>";
  TXMLDoc document;
  document.ReadFromString(xml);
  TRef<IRTTIClassInstance> person = Person->CreateInstance();
  try {
    Supports<IXMLAdapter>(person)->ReadXML(document.Root(), nullptr);
    FAIL() << "no failure";
  } catch (const EOCLException& e) {
    EXPECT_EQ(e.Message().rfind("nesting too deep at /friend/friend/", 0), 0u) << e.Message();
  }
}

}  // namespace lightxml
}  // namespace halyard
