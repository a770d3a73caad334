// Model instances written to XML and read back following the class model.
#include <gtest/gtest.h>

#include "XML/LibxmlXMLIOFactory.h"
#include "XML/XMLIOFactory.h"
#include "json/JSONParser.h"
#include "ocl/OCLExceptions.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLJSON.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebRTTIXML_IO.h"
#include "ocl/ebXMLAny.h"
#include "rtti/RttiExceptions.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace modelxml {

// Person: name (String), nick (String, xml_Element), any (Any), tags (Set(String)),
// friends (Sequence(Person)), note (XMLAny::xmlNode); Patient derives from Person.
class ModelXML : public ::testing::Test {
 protected:
  // Builds a fresh class model for each test. The registry has to exist before its packages and
  // system classes can be fetched, Person has to exist before Patient, which derives from it, and
  // the property lists are rebuilt once all the properties have been added.
  void SetUp() override {
    RegisterOCL();
    RegisterLibxmlXMLIOFactory();
    CreateOCLRegistry();
    TOCLClassRegistry& registry = OCLRegistry();
    registry.RegisterPackage("Model", {});
    TRef<IRTTIPackage> model = registry.GetPackage("Model");
    Person = NewClass("Person", registry.Globals()->Get_Any(), model);
    Patient = NewClass("Patient", Person, model);
    // NewClass gives Patient its ancestor; this call adds the link from Person down to Patient.
    // The tests accept xsi:type="Patient" where Person is declared and report "Other is not a
    // descendant of Person" for Other.
    Person->AddDescendant(Patient);
    Other = NewClass("Other", registry.Globals()->Get_Any(), model);
    // Collection classes are put together by hand: the generic class as ancestor, the element
    // class as third argument, and the kind set separately. They are not added to the Model
    // package; the property that uses one gets the class itself.
    auto tags = MakeRef<TRTTIClass>("Set(String)", registry.SystemClasses.Set, registry.SystemClasses.String);
    tags->SetClassKind(rtti_set);
    auto friends = MakeRef<TRTTIClass>("Sequence(Person)", registry.SystemClasses.Sequence, Person);
    friends->SetClassKind(rtti_sequence);
    TRef<IRTTIClass> node = registry.GetPackage("XMLAny")->FindClass("xmlNode");
    // Each property takes the next address, so name gets 1 and note gets 6. A property added in
    // between moves the later ones up without two sharing an address.
    int address = 1;
    AddProperty("name", registry.Globals()->Get_String(), {}, address++);
    // The one property with xml_Element. It makes the value "abc" come out as <nick>abc</nick>,
    // while name, a String without the option, becomes the attribute name="abc".
    AddProperty("nick", registry.Globals()->Get_String(), {xml_Element}, address++);
    AddProperty("any", registry.Globals()->Get_Any(), {}, address++);
    AddProperty("tags", TRef<IRTTIClass>(tags.get()), {}, address++);
    AddProperty("friends", TRef<IRTTIClass>(friends.get()), {}, address++);
    AddProperty("note", node, {}, address++);
    // Both lists are rebuilt after the last AddProperty. Patient has no properties of its own, yet
    // the tests read and write name on it, so it needs its list too.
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
  void AddProperty(const char* name, const TRef<IRTTIClass>& type, TXML_Options options, int address) {
    auto prop = MakeRef<TRTTIProperty>(name, type);
    prop->SetPropertyAddress(address);
    prop->SetXMLOptions(options);
    // The cast goes to IRTTIProperty first, so that the element reference is reached through the
    // property interface. All properties land on Person; Patient gets them by inheritance.
    Person->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(prop.get())));
  }
  TRef<IRTTIClassInstance> FromJSON(const std::string& json) {
    return OCLCreateFromJSON(ParseJSONText(json), Person);
  }
  // The document's body: the root element without the XML declaration and line breaks.
  static std::string Body(std::string xml) {
    size_t decl = xml.find("?>");
    // Moves past the two characters of "?>". Text without a declaration is kept whole.
    if (decl != std::string::npos) xml = xml.substr(decl + 2);
    std::string out;
    for (char c : xml)
      if (c != '\n' && c != '\r') out += c;
    // Erased as one piece, with its leading space and with xs before xsi, so that expected strings
    // can start with a bare <Person>. Text that went through here has lost the xsi declaration and
    // must get it back before it is parsed again.
    const std::string ns = R"( xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")";
    size_t at = out.find(ns);
    if (at != std::string::npos) out.erase(at, ns.size());
    return out;
  }
  // The writer fills the local string out, which therefore has to outlive it, and out is read
  // after Close. The canonical flag is handed on to WriteToXMLWriter.
  static std::string Write(const TRef<IRTTIClassInstance>& value, bool canonical = false) {
    std::string out;
    TRef<IXMLTextWriter> writer = TXMLTextWriter::CreateForString(out, false, false);
    WriteToXMLWriter("", value, *writer, false, canonical);
    writer->Close();
    return Body(out);
  }
  // Fills a new Person and collects problems in errors instead of raising for them. The list is
  // not cleared here, so a caller that passes the same list twice sees the problems of both reads
  // together.
  TRef<IRTTIClassInstance> Read(const std::string& xml, TStringList* errors) {
    TRef<IRTTIClassInstance> person = Person->CreateInstance();
    TRef<IXMLTextReader> reader = TXMLTextReader::CreateForString(xml);
    ReadFromXMLReader(person, *reader, false, errors);
    return person;
  }
  // The JSON text names the class of each instance, so comparing it checks the classes chosen
  // while reading as well as the values. A null value must not be passed, as it is dereferenced.
  static std::string Compact(const TRef<IRTTIClassInstance>& value) {
    return value->GetasCompactJSON()->GetcompactText();
  }

  TRef<IRTTIClass> Person, Patient, Other;
};

// Compares the whole text, so attribute order and short end tags count too. An empty friends list
// leaves no trace in the XML: it is written as <Person/>, just like a Person without friends.
TEST_F(ModelXML, WrittenForms) {
  struct Case {
    const char* json;
    const char* xml;
  } cases[] = {
      {R"({"name":"abc"})", R"(<Person name="abc"/>)"},
      {R"({"nick":"abc"})", R"(<Person><nick>abc</nick></Person>)"},
      {R"({"any":{"#type:String":"abc"}})", R"(<Person><any xsi:type="xs:string" value="abc"/></Person>)"},
      {R"({"tags":["a","b","c"]})", R"(<Person tags="a b c"/>)"},
      {R"({"friends":[{"name":"x"},{"#type:Patient":{"name":"y"}}]})",
       R"(<Person><friends name="x"/><friends xsi:type="Patient" name="y"/></Person>)"},
      {R"({"friends":[]})", R"(<Person/>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(Write(FromJSON(c.json)), c.xml);
  }
  // Canonical: full end tags below the root.
  EXPECT_EQ(Write(FromJSON(R"({"friends":[{"name":"x"}]})"), true),
            R"(<Person><friends name="x"></friends></Person>)");
}

// A problem does not end the read. The unknown element zzz is skipped together with the name
// inside it, and the nick after it still arrives. The double space in tags="a  b c" yields three
// tags and no empty one.
TEST_F(ModelXML, ReadBackAndProblems) {
  struct Case {
    const char* xml;
    const char* compact;
    const char* problem;  // "" for none
  } cases[] = {
      {R"(<Person name="abc"><nick>n</nick></Person>)", R"({"#type":"Person","name":"abc","nick":"n"})", ""},
      {R"(<Person tags="a  b c"/>)", R"({"#type":"Person","tags":["a","b","c"]})", ""},
      {R"(<Person><any xsi:type="xs:int" value="7" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"/></Person>)",
       R"({"#type":"Person","any":7})", ""},
      {R"(<Person><any><name>q</name></any></Person>)", R"({"#type":"Person","any":{"#type":"Tuple"}})",
       "/Person/any/name: name is not a property of Tuple"},
      {R"(<Person xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><friends name="x"/><friends xsi:nil="true"/><friends xsi:nil="false"/></Person>)",
       R"({"#type":"Person","friends":[{"#type":"Person","name":"x"},null,{"#type":"Person"}]})", ""},
      {R"(<Person xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><friends xsi:type="Patient" name="y"/></Person>)",
       R"({"#type":"Person","friends":[{"#type":"Patient","name":"y"}]})", ""},
      {R"(<Person xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><friends xsi:type="Other" name="y"/></Person>)",
       R"({"#type":"Person","friends":[{"#type":"Person","name":"y"}]})", "Other is not a descendant of Person"},
      // An XML Schema name without a class: reported, and the declared class is read.
      {R"(<Person xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><friends xsi:type="xs:date" name="y"/></Person>)",
       R"({"#type":"Person","friends":[{"#type":"Person","name":"y"}]})", "date is not a descendant of Person"},
      {R"(<Person><zzz><name>deep</name></zzz><nick>n</nick></Person>)", R"({"#type":"Person","nick":"n"})",
       "zzz is not a property of Person"},
      {R"(<Person><any>stray</any></Person>)", R"({"#type":"Person","any":{"#type":"Tuple"}})",
       "property any:Any does not have xml_Element option set."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    TStringList errors;
    TRef<IRTTIClassInstance> person = Read(c.xml, &errors);
    EXPECT_EQ(Compact(person), c.compact);
    if (*c.problem) {
      // ASSERT rather than EXPECT, because errors[0] on the next line needs an entry to exist.
      ASSERT_EQ(errors.Count(), 1);
      // The rows give just a part of the message, so this searches for it instead of comparing the
      // whole text.
      EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
    } else {
      EXPECT_EQ(errors.Count(), 0) << (errors.Count() ? errors[0] : "");
    }
  }
}

TEST_F(ModelXML, XMLAnyPartsAndRoundTrip) {
  // Written without namespace declarations, so it can be compared directly with what Write
  // returns. The note mixes text and elements (x, b, y, c, z), whose order has to survive.
  const std::string xml =
      R"(<Person name="Ann"><friends name="Bo"/><friends xsi:type="Patient" name="Cy"/>)"
      R"(<note a="1">x<b>in</b>y<c/>z</note></Person>)";
  TStringList errors;
  // The first 7 characters are "<Person"; they are replaced by the same tag start with the xsi
  // declaration, which the parser needs for xsi:type.
  TRef<IRTTIClassInstance> person =
      Read(R"(<Person xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")" + xml.substr(7), &errors);
  EXPECT_EQ(errors.Count(), 0);
  auto* note = InterfaceCast<IxmlNode>(person->GetPropertyByName("note").get());
  ASSERT_TRUE(note);
  EXPECT_EQ(Write(person), xml);
  // Load, save, load: the same instance again.
  TRef<IRTTIClassInstance> again = Read(Write(person).insert(7, R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")"), &errors);
  EXPECT_EQ(Write(again), xml);
  EXPECT_EQ(errors.Count(), 0);
  EXPECT_EQ(Compact(again->Lookup("friends")), Compact(person->Lookup("friends")));
  // asXML: every element below the root with a full end tag, mixed content kept as it is.
  TRef<IXMLTextReader> reader = TXMLTextReader::CreateForString(person->asXML(""));
  // Here the reading function makes the instance itself from the class, whereas Read fills one
  // made beforehand.
  TRef<IRTTIClassInstance> third = OCLCreateFromXML(*reader, Person, false, &errors);
  EXPECT_EQ(Write(third), xml);
  EXPECT_NE(person->asXML("").find("\"Bo\"></friends>"), std::string::npos) << person->asXML("");
}

TEST_F(ModelXML, WriterErrorsAndCycles) {
  std::string out;
  TRef<IXMLTextWriter> writer = TXMLTextWriter::CreateForString(out, false, false);
  ExpectRaises<EebRTTIException>([&] { WriteToXMLWriter("", nullptr, *writer, false, false); },
                                 "WriteToXMLWriter cannot build nil xml node");
  // The instance holds no values, so the refusal comes from its class, which declares six
  // properties, and not from what is set.
  ExpectRaises<EebRTTIException>([&] { WriteToXMLWriter("", FromJSON("{}"), *writer, true, false); },
                                 "XML writer: Class must have only one property");
  // A back reference is an empty element with xsi:nil.
  TRef<IRTTIClassInstance> ann = FromJSON(R"({"name":"Ann","friends":[{"name":"Bo"}]})");
  auto* friends = InterfaceCast<IRTTICollectionInstance>(ann->GetPropertyByName("friends").get());
  // From here ann is held by her own friends list, at index 1 after Bo. The cycle is taken apart
  // again below, or the reference counts would keep both alive after the test.
  friends->Add(ann);
  EXPECT_EQ(Write(ann), R"(<Person name="Ann"><friends name="Bo"/><friends xsi:nil="true"/></Person>)");
  // The back reference goes before the count: a lowered count keeps the places above it.
  friends->SetElements(1, nullptr);
  friends->SetCount(1);
  // A reader failure keeps what was read and names the place.
  TStringList errors;
  // Made outside the lambda, so that what was read before the failure can still be examined. The
  // input breaks off inside the tag <bad.
  TRef<IRTTIClassInstance> person = Person->CreateInstance();
  TRef<IXMLTextReader> reader = TXMLTextReader::CreateForString(R"(<Person name="x"><nick>n</nick><bad)");
  ExpectRaisesPrefix<EebRTTIException>([&] { ReadFromXMLReader(person, *reader, false, &errors); },
                                       "XML reader exception ");
  // rfind with position 0 is a test for the start of the text. How much followed the name is left
  // open.
  EXPECT_EQ(Compact(person).rfind(R"({"#type":"Person","name":"x")", 0), 0u) << Compact(person);
  EXPECT_EQ(errors.Count(), 1);
}

}  // namespace modelxml
}  // namespace halyard
