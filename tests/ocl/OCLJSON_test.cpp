// The JSON forms of values (compact, full, implied) and the readers over parsed JSON and cursors.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Streams.h"
#include "json/BJSONCursor.h"
#include "json/BJSONWriter.h"
#include "json/JSONExceptions.h"
#include "json/JSONParser.h"
#include "ocl/OCLExceptions.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLJSON.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace ocljson {

// A plain factory for a defined String. Giving it back as the general instance interface lets the
// case tables mix it with Integers, Reals and Booleans.
TRef<IRTTIClassInstance> Str(const std::string& text) {
  return TRef<IRTTIClassInstance>(static_cast<IOCLString*>(TOCLString::CreateValued(text).get()));
}
TRef<IRTTIClassInstance> Int(std::int64_t value) {
  return TRef<IRTTIClassInstance>(static_cast<IOCLReal*>(MakeRef<TOCLInteger>(value).get()));
}
TRef<IRTTIClassInstance> Real(double value) {
  return TRef<IRTTIClassInstance>(static_cast<IOCLReal*>(MakeRef<TOCLReal>(value, -1).get()));
}
// Takes the extended Boolean, not a C++ bool, so that a case can ask for rtti_unknown as well as
// rtti_true.
TRef<IRTTIClassInstance> Bool(TRTTIExtendedBoolean value) {
  return TRef<IRTTIClassInstance>(TOCLBoolean::BooleanValue(value).get());
}
std::string Text(const TRef<IJSONValue>& json) { return json ? json->GetcompactText() : "<none>"; }
std::string Text(const TRef<IJSONObject>& json) { return Text(TRef<IJSONValue>(json.get())); }
std::string Compact(const TRef<IRTTIClassInstance>& value) {
  return value ? Text(value->GetasCompactJSON()) : "<none>";
}
TRef<IJSONCursor> Cursor(const std::string& text) { return ParseJSONText(text)->GetasCursor(); }
// Takes the same text through the binary form: it is parsed, written by the binary writer and
// opened as a cursor on the bytes. LoadFromJSON has to come before asBytes, since it supplies the
// content.
TRef<IJSONCursor> BinaryCursor(const std::string& text) {
  TBytesStream out;
  TJSONBinaryDictionary writer(out, false, 0);
  writer.LoadFromJSON(ParseJSONText(text));
  return TRef<IJSONCursor>(MakeRef<TBJSONCursor>(writer.asBytes(), 0).get());
}

// Person (name: String, friend: Person, tags: Sequence(String)) and its descendant Patient,
// registered in a package "Model".
class OCLJSON : public ::testing::Test {
 protected:
  // Each test builds its own registry, so classes one test adds to Model cannot be seen by the
  // next. Registration and creation come before the first OCLRegistry() call, and Person exists
  // before its "friend" property because that property has Person itself as its type.
  void SetUp() override {
    RegisterOCL();
    CreateOCLRegistry();
    TOCLClassRegistry& registry = OCLRegistry();
    registry.RegisterPackage("Model", {});
    Model = registry.GetPackage("Model");
    Person = AddClass("Person", registry.Globals()->Get_Any());
    // The collection type is built by hand: Sequence is its ancestor and String its element type.
    // It is not added to Model, so tests that want it pass Tags directly.
    auto tags = MakeRef<TRTTIClass>("Sequence(String)", registry.SystemClasses.Sequence,
                                    registry.SystemClasses.String);
    tags->SetClassKind(rtti_sequence);
    Tags = TRef<IRTTIClass>(tags.get());
    // The expected texts of the tests list the members in this order: name, friend, tags.
    // Reordering these calls or their addresses puts those literals at risk.
    AddProperty(Person, "name", registry.Globals()->Get_String(), 1);
    AddProperty(Person, "friend", Person, 2);
    AddProperty(Person, "tags", Tags, 3);
    // The list is rebuilt once all three properties are in place and before Patient is derived
    // from Person.
    Person->RebuildPropertyList();
    Patient = AddClass("Patient", Person);
    // Patient declares no property of its own, yet tests set its "name" and read it where a Person
    // is expected. That needs the descendant link as well as the ancestor passed to AddClass.
    Person->AddDescendant(Patient);
    Patient->RebuildPropertyList();
  }
  // Runs before gtest destroys the fixture, so the class references held in its fields are let go
  // only after the registry has been released.
  void TearDown() override { ReleaseOCLRegistry(); }

  // Makes the class and puts it in Model, but does not tell the ancestor about it; a caller that
  // needs the downward link adds it with AddDescendant.
  TRef<IRTTIClass> AddClass(const std::string& name, const TRef<IRTTIClass>& ancestor) {
    auto made = MakeRef<TRTTIClass>(name, ancestor);
    made->SetClassKind(rtti_class);
    TRef<IRTTIClass> type(made.get());
    Model->AddMember(TRef<IRTTIElement>(type.get()));
    return type;
  }
  // Only adds the member. Callers rebuild the owner's property list after the last one.
  static void AddProperty(const TRef<IRTTIClass>& owner, const char* name,
                          const TRef<IRTTIClass>& type, int address) {
    auto prop = MakeRef<TRTTIProperty>(name, type);
    prop->SetPropertyAddress(address);
    owner->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(prop.get())));
  }
  // An empty name leaves the property unset instead of storing an empty String, so the compact
  // form of such a person has no "name" at all.
  TRef<IRTTIClassInstance> NewPerson(const std::string& name) {
    TRef<IRTTIClassInstance> person = Person->CreateInstance();
    if (!name.empty()) person->SetPropertyByName("name", Str(name));
    return person;
  }

  TRef<IRTTIPackage> Model;
  // Kept so that tests can compare class objects by address, which is stricter than comparing
  // names.
  TRef<IRTTIClass> Person, Patient, Tags;
};

TEST_F(OCLJSON, ModelInstanceInCompactFullAndImpliedForm) {
  TRef<IRTTIClassInstance> ann = NewPerson("Ann");
  // The compact form leaves out the unset friend and tags and writes the String as bare text.
  EXPECT_EQ(Compact(ann), R"({"#type":"Person","name":"Ann"})");
  // The full form types each set value and keeps unset properties as {"#value":null}, so all three
  // properties appear.
  EXPECT_EQ(Text(ann->GetasJSON()),
            R"({"#type":"Person","name":{"#type":"String","#value":"Ann"},"friend":{"#value":null},)"
            R"("tags":{"#value":null}})");
  // The argument decides whether the root names its type. With false the reader must already know
  // it is a Person; with true the object is wrapped under "#type:Person".
  EXPECT_EQ(Text(ann->impliedJSON(false)), R"({"name":"Ann"})");
  EXPECT_EQ(Text(ann->impliedJSON(true)), R"({"#type:Person":{"name":"Ann"}})");

  // A descendant in a property is named in the implied form, not one of the formal type.
  TRef<IRTTIClassInstance> bo = Patient->CreateInstance();
  bo->SetPropertyByName("name", Str("Bo"));
  ann->SetPropertyByName("friend", bo);
  EXPECT_EQ(Text(ann->impliedJSON(false)), R"({"name":"Ann","friend":{"#type:Patient":{"name":"Bo"}}})");
  // The compact form names the type with a "#type" member inside the object, where the implied
  // form wraps the object in a "#type:Patient" key.
  EXPECT_EQ(Compact(ann), R"({"#type":"Person","name":"Ann","friend":{"#type":"Patient","name":"Bo"}})");
}

TEST_F(OCLJSON, ScalarForms) {
  TRef<IRTTIClassInstance> undefinedString = Str("x");
  // Adding an exception makes the value undefined: the expected JSON carries the message, and the
  // former text "x" is gone.
  AsOCLAny(undefinedString.get())->AddException("no text");
  TRef<IRTTIClassInstance> undefinedReal = Real(1);
  AsOCLAny(undefinedReal.get())->AddException("no number");
  // One row per value, with the texts expected of its compact and full forms.
  struct Case {
    const char* name;
    TRef<IRTTIClassInstance> value;
    const char* compact;
    const char* full;  // nullptr: writing the full form raises
  } cases[] = {
      {"true", Bool(rtti_true), "true", R"({"#type":"Boolean","#value":true})"},
      {"unknown Boolean", Bool(rtti_unknown), R"({"#type":"Boolean","#value":"unknown"})", nullptr},
      {"Integer", Int(42), "42", R"({"#type":"Integer","#value":42})"},
      {"Real", Real(2.5), "2.5", R"({"#type":"Real","#value":2.5})"},
      {"NaN", Real(std::nan("")), R"({"#type":"Real","#value":"NAN"})",
       R"({"#type":"Real","#value":"NAN"})"},
      {"String", Str("a\"b"), R"("a\"b")", R"({"#type":"String","#value":"a\"b"})"},
      {"undefined String", undefinedString,
       R"({"#type":"String","#undefined":true,"#message":"no text"})",
       R"({"#type":"String","#undefined":true,"#message":"no text"})"},
  };
  for (const Case& c : cases) {
    // Adds the row's name to a failure message, since the checks of all rows share the same source
    // lines.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Compact(c.value), c.compact);
    if (c.full)
      EXPECT_EQ(Text(c.value->GetasJSON()), c.full);
    else
      EXPECT_THROW(c.value->GetasJSON(), Exception);
    // Defined primitives are their compact form in the implied form, with or without the type.
    if (AsOCLAny(c.value.get())->IsDefined()) {
      // Even when the type is asked for, the Integer 42 stays 42 and is not wrapped under
      // "#type:Integer".
      EXPECT_EQ(Text(c.value->impliedJSON(true)), c.compact);
    }
  }
  // An undefined value is wrapped with its type although false was passed, and its "#value" is the
  // marker text "null:Real".
  EXPECT_EQ(Text(undefinedReal->impliedJSON(false)),
            R"({"#type:Real":{"#undefined":true,"#message":"no number","#value":"null:Real"}})");
}

// No expected class is passed, so the reader has to take the type from the JSON itself: from the
// kind of value, or from "#type" where there is one.
TEST_F(OCLJSON, ReadingWithoutClass) {
  struct Case {
    // An object without "#type" becomes a Tuple, and its member "#skip" is dropped:
    // {"a":1,"#skip":2,"b":[true]} keeps only a and b.
    const char* json;
    // The bare class name, without its package: "Model::Visit" is reported as "Visit".
    const char* className;
    const char* compact;
  } cases[] = {
      {"true", "Boolean", "true"},
      {"7", "Integer", "7"},
      {"2.5", "Real", "2.5"},
      {R"("s")", "String", R"("s")"},
      {"[1, 2.5]", "Sequence(Integer)", "[1,2.5]"},
      {R"({"a":1,"#skip":2,"b":[true]})", "Tuple", R"({"#type":"Tuple","a":1,"b":[true]})"},
      {R"({"#type":"Real","#value":"NAN"})", "Real", R"({"#type":"Real","#value":"NAN"})"},
      {R"({"#type":"Boolean","#value":"unknown"})", "Boolean", R"({"#type":"Boolean","#value":"unknown"})"},
      {R"({"#type":"Visit","when":"today"})", "Visit", R"({"#type":"Visit","when":"today"})"},
      {R"({"#type":"Model::Visit"})", "Visit", R"({"#type":"Visit"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Parsed JSON and cursors have separate entry points, and both must give the same class and
    // the same compact text.
    for (bool cursor : {false, true}) {
      TRef<IRTTIClassInstance> made = cursor ? OCLCreateFromJSONCursor(Cursor(c.json))
                                             : OCLCreateFromJSON(ParseJSONText(c.json));
      // Stops the test on a null result, because the next lines dereference it.
      ASSERT_TRUE(made);
      EXPECT_EQ(made->GetInstanceType()->GetName(), c.className);
      EXPECT_EQ(Compact(made), c.compact);
    }
  }
  TRef<IRTTIClassInstance> seq = OCLCreateFromJSON(ParseJSONText("[1, 2.5]"));
  auto* collection = InterfaceCast<IRTTICollectionInstance>(seq.get());
  ASSERT_TRUE(collection);
  // The elements keep their own types, while the sequence is typed by its first one: [1, 2.5] is a
  // Sequence(Integer) that holds an Integer and a Real.
  EXPECT_EQ(collection->GetElements(0)->GetInstanceType()->GetName(), "Integer");
  EXPECT_EQ(collection->GetElements(1)->GetInstanceType()->GetName(), "Real");
  EXPECT_EQ(seq->GetInstanceType()->GetElementType()->GetName(), "Integer");
  // With no instance to fill, a JSON null gives a null reference. Loading null into an existing
  // String instead makes that String undefined.
  EXPECT_EQ(OCLCreateFromJSON(ParseJSONText("null")), nullptr);
  // A qualified name cannot name a tuple's property.
  ExpectRaises<EOCLException>([&] { OCLCreateFromJSON(ParseJSONText(R"({"a::b":"x"})")); },
                              "a::b is not a property of Tuple");
  ExpectRaises<EOCLException>([&] { OCLCreateFromJSONCursor(Cursor(R"({"a::b":"x"})")); },
                              "a::b is not a property of Tuple");
  // A class named with a package is the package's own, made once.
  TRef<IRTTIClassInstance> a = OCLCreateFromJSON(ParseJSONText(R"({"#type":"Visit"})"), nullptr, Model);
  TRef<IRTTIClassInstance> b = OCLCreateFromJSON(ParseJSONText(R"({"#type":"Visit"})"), nullptr, Model);
  // Compares addresses: two separately made classes could both be called "Visit", but only a
  // reused one is the same object.
  EXPECT_EQ(a->GetInstanceType().get(), b->GetInstanceType().get());
  EXPECT_EQ(Model->FindClass("Visit").get(), a->GetInstanceType().get());
}

TEST_F(OCLJSON, TypeWrappersAndClasses) {
  // The object wrapper around the array wrapper is unwrapped twice.
  TRef<IRTTIClassInstance> made = OCLCreateFromJSON(
      ParseJSONText(R"({"#type:Person":["#type:Patient",{"name":"Bo"}]})"), Person);
  // The outer wrapper says Person and the inner one Patient; the innermost name decides the class
  // of the instance.
  EXPECT_EQ(made->GetInstanceType().get(), Patient.get());
  EXPECT_EQ(Compact(made), R"({"#type":"Patient","name":"Bo"})");
  // Through the class-model package as the globals.
  TRef<IRTTIGlobals> globals = OCLRegistry().Globals();
  // With globals to search, the failure is about the name, which is not found.
  ExpectRaises<EOCLException>([&] { OCLCreateFromJSON(ParseJSONText(R"({"#type:Nobody":{}})"), nullptr, nullptr, globals); },
                              "missing class in JSON deserialization. got Nobody");
  // Patient does exist, but with neither an expected class nor globals there is nowhere to look it
  // up, so the message differs from the one for an unknown name.
  ExpectRaises<EOCLException>([&] { OCLCreateFromJSON(ParseJSONText(R"({"#type:Patient":{}})")); },
                              "missing Globals class factory or root class for JSON deserialization. target class Patient");
  // The cursor reader raises the same error, but its expected text stops before the target class.
  ExpectRaises<EOCLException>([&] { OCLCreateFromJSONCursor(Cursor(R"({"#type:Patient":{}})")); },
                              "missing Globals class factory or root class for JSON deserialization.");
  // Once a formal class is given, a wrapper's name is checked against it and its descendants,
  // hence another message than for a missing class.
  ExpectRaises<EOCLException>([&] { OCLCreateFromJSON(ParseJSONText(R"({"#type:Tags":{}})"), Person); },
                              "class is not a valid descendant in JSON deserialization. formal class Person, got Tags");
  // A name in a "#type" member fails with its own text, unlike a name in a "#type:" wrapper.
  ExpectRaises<EOCLException>([&] { OCLCreateFromJSON(ParseJSONText(R"({"#type":"Nobody"})"), nullptr, nullptr, globals); },
                              "class Nobody not found when reading JSON");
  // A model class accepts only its declared properties, whereas a plain tuple takes new names as
  // they come.
  ExpectRaises<EOCLException>([&] { OCLCreateFromJSON(ParseJSONText(R"({"#type":"Person","age":3})"), Person); },
                              "age is not a property of Person");
  // The check also holds below the root: the formal type of "friend" is Person, so a String there
  // is refused.
  ExpectRaises<EOCLException>(
      [&] { OCLCreateFromJSON(ParseJSONText(R"({"friend":{"#type":"String"}})"), Person); },
      "GetJSONType: String is not a descendant of Person");
  // The instance keeps what was read before the failure.
  TRef<IRTTIClassInstance> partial = NewPerson("");
  // Members are applied in the order of the text: "name" is stored before "age" raises, and
  // nothing is rolled back.
  EXPECT_THROW(partial->SetasCompactJSON(ParseJSONText(R"({"name":"Cy","age":3})")), EOCLException);
  EXPECT_EQ(Compact(partial), R"({"#type":"Person","name":"Cy"})");
  auto tuple = MakeRef<TOCLTuple>();
  ExpectRaises<EOCLException>([&] { tuple->SetasCompactJSON(ParseJSONText(R"({"a::b":1})")); },
                              "a::b is not a property of Tuple");
  // The full form can be written but not loaded into an existing instance, not even from an empty
  // object.
  ExpectRaises<EOCLException>([&] { partial->SetasJSON(ParseJSONText("{}")->GetasObject()); },
                              "TOCLAny.SetasJSONCursor not implemented.  use CreateFromJSON instead.");
}

TEST_F(OCLJSON, UndefinedMarker) {
  TRef<IRTTIClassInstance> s = Str("x");
  // A null keeps the String instance but makes it undefined, with an empty message.
  s->SetasCompactJSON(ParseJSONText("null"));
  EXPECT_FALSE(AsOCLAny(s.get())->IsDefined());
  EXPECT_EQ(AsOCLAny(s.get())->GetExceptionMessage(), "");

  TRef<IRTTIClassInstance> m = Str("x");
  // The marker that the compact form writes can be read back, message included.
  m->SetasCompactJSON(ParseJSONText(R"({"#type":"String","#undefined":true,"#message":"no text"})"));
  EXPECT_EQ(Compact(m), R"({"#type":"String","#undefined":true,"#message":"no text"})");

  // Without "#message" parsed JSON raises its missing-member error; a cursor reads it as empty.
  TRef<IRTTIClassInstance> j = Str("x");
  EXPECT_THROW(j->SetasCompactJSON(ParseJSONText(R"({"#undefined":true})")), Exception);
  TRef<IRTTIClassInstance> c = Str("x");
  c->SetasJSONCursor(Cursor(R"({"#undefined":true})"));
  EXPECT_FALSE(AsOCLAny(c.get())->IsDefined());
  EXPECT_EQ(AsOCLAny(c.get())->GetExceptionMessage(), "");
}

TEST_F(OCLJSON, CyclesWriteTheBackReferenceAsNull) {
  TRef<IRTTIClassInstance> ann = NewPerson("Ann");
  ann->SetPropertyByName("friend", ann);
  // The back reference appears as an explicit null, while an unset friend would be left out of the
  // compact form.
  EXPECT_EQ(Compact(ann), R"({"#type":"Person","name":"Ann","friend":null})");
  EXPECT_EQ(Text(ann->impliedJSON(false)), R"({"name":"Ann","friend":null})");
  // In the full form the back reference looks just like an unset property: both are
  // {"#value":null}.
  EXPECT_EQ(Text(ann->GetasJSON()),
            R"({"#type":"Person","name":{"#type":"String","#value":"Ann"},"friend":{"#value":null},)"
            R"("tags":{"#value":null}})");
  ann->SetPropertyByName("friend", nullptr);  // the cycle would keep both alive
}

TEST_F(OCLJSON, ImpliedTuplesCollectionsAndBase64) {
  auto tuple = MakeRef<TOCLTuple>();
  tuple->SetPropertyByName("n", Int(1));
  tuple->SetPropertyByName("who", NewPerson("Ann"));
  // A plain tuple has no declared class for "who", so the person is wrapped with its type even
  // with false; the Integer needs no wrapper.
  EXPECT_EQ(Text(tuple->impliedJSON(false)), R"({"n":1,"who":{"#type:Person":{"name":"Ann"}}})");

  TRef<IRTTIClassInstance> ann = NewPerson("Ann");
  // Tags is passed as the expected class, so the array is read as the property's declared type and
  // not as one worked out from its elements.
  ann->SetPropertyByName("tags", OCLCreateFromJSON(ParseJSONText(R"(["a","b"])"), Tags));
  EXPECT_EQ(Text(ann->impliedJSON(false)), R"({"name":"Ann","tags":["a","b"]})");
  EXPECT_EQ(Compact(ann), R"({"#type":"Person","name":"Ann","tags":["a","b"]})");

  TRef<IRTTIClassInstance> blob(static_cast<IOCLBase64*>(TOCLBase64::CreateValuedBinary("hi").get()));
  // For a Base64 the compact and full forms give only the type; of the three, only the implied
  // form holds the content. The two bytes of "hi" encode to three characters and one "=" of
  // padding, "aGk=".
  EXPECT_EQ(Compact(blob), R"({"#type":"Base64"})");
  EXPECT_EQ(Text(blob->GetasJSON()), R"({"#type":"Base64"})");
  EXPECT_EQ(Text(blob->impliedJSON(false)), R"({"#value":"aGk="})");
}

TEST_F(OCLJSON, ModelRoundTripsThroughJSONAndBinaryCursor) {
  TRef<IRTTIClassInstance> ann = NewPerson("Ann");
  TRef<IRTTIClassInstance> bo = Patient->CreateInstance();
  bo->SetPropertyByName("name", Str("Bo"));
  ann->SetPropertyByName("friend", bo);
  // The repeated "a" shows that a sequence keeps duplicates and their order on the way through.
  ann->SetPropertyByName("tags", OCLCreateFromJSON(ParseJSONText(R"(["a","b","a"])"), Tags));
  const std::string compact = Compact(ann);
  const std::string implied = Text(ann->impliedJSON(false));

  TRef<IRTTIClassInstance> fromCompact = OCLCreateFromJSON(ParseJSONText(compact), Person);
  EXPECT_EQ(Compact(fromCompact), compact);
  // Checks the class itself: the friend must come back as a Patient, not as the Person its
  // property declares.
  EXPECT_EQ(fromCompact->Lookup("friend")->GetInstanceType().get(), Patient.get());
  // The implied text does not name the root's type, so Person has to be passed.
  TRef<IRTTIClassInstance> fromImplied = OCLCreateFromJSON(ParseJSONText(implied), Person);
  EXPECT_EQ(Compact(fromImplied), compact);
  // Whichever form was read, the result is compared by its compact text, so both forms must lead
  // to equal instances through the text cursor and the binary one.
  for (const std::string& text : {compact, implied}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Compact(OCLCreateFromJSONCursor(Cursor(text), Person)), compact);
    EXPECT_EQ(Compact(OCLCreateFromJSONCursor(BinaryCursor(text), Person)), compact);
  }
}

// A tuple read from JSON keeps a text, and a number written in the Real's own form, in its place
// as a record's load does; every member reads as the value made from its text would, whether the
// tuple's class names the property (a model's tuple) or the reader makes it (a plain tuple).
TEST_F(OCLJSON, ATupleKeepsItsNumbersAndTextsAndReadsThemAsTheirValues) {
  TOCLClassRegistry& registry = OCLRegistry();
  // The class is named with its package but registered in Model, and the JSON below refers to it
  // simply as "Sample".
  auto sample = MakeRef<TRTTIClass>("Model::Sample", registry.SystemClasses.Tuple);
  sample->SetIsTuple(true);
  sample->SetInstanceIntf(&InterfaceIdOf<IOCLTuple>());
  sample->SetResolved(true);
  sample->AddMember(MakeRef<TRTTIProperty>("value", registry.SystemClasses.Real));
  sample->AddMember(MakeRef<TRTTIProperty>("code", registry.SystemClasses.String));
  // The index by which a member's place is looked up below comes from this class's properties, so
  // the list is rebuilt before any tuple is read.
  sample->RebuildPropertyList();
  Model->AddMember(TRef<IRTTIElement>(static_cast<IRTTIClass*>(sample.get())));
  // Among the numbers, 12.5 and -3.75 are exact in binary and written plainly, and are kept. 12.3
  // and 0.1 have no exact double, and 12.30, 1e2 and 1.0 are other spellings of a value; none of
  // these is kept.
  const struct Case {
    const char* member;  // a JSON value
    bool number;
    bool kept;  // kept by a model's tuple (a text of up to six bytes)
    bool keptPlain;  // kept by a tuple the reader makes (an integer there is an Integer)
  } cases[] = {
      {"12.5", true, true, true},     {"50", true, true, false},     {"0", true, true, false},
      {"-3.75", true, true, true},    {"12.3", true, false, false},  {"12.30", true, false, false},
      {"1e2", true, false, false},    {"-0", true, false, false},    {"0.1", true, false, false},
      {"1.0", true, false, false},    {"1e-7", true, false, false},  {R"("kg")", false, true, true},
      {R"("")", false, true, true},   {R"("a longer text")", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    // The kind of the member picks the property: numbers go to the Real "value", texts to the
    // String "code".
    const std::string name = c.number ? "value" : "code";
    // The member is spliced in unchanged, so that spellings such as 12.30 or 1e2 reach the reader
    // as they stand in the table.
    const std::string json = "{\"#type\":\"Sample\",\"" + name + "\":" + c.member + "}";
    const std::string plainJson = "{\"" + name + "\":" + c.member + "}";
    // The value as the reader makes it of the member's own text.
    const std::string text = ParseJSONText(c.member)->GetasString();
    for (bool cursor : {false, true}) {
      for (bool plain : {false, true}) {
        SCOPED_TRACE(std::string(cursor ? "cursor" : "parsed") + (plain ? ", plain tuple" : ", model's tuple"));
        TRef<IRTTIClassInstance> made =
            cursor ? OCLCreateFromJSONCursor(Cursor(plain ? plainJson : json), nullptr, registry.Globals())
                   : OCLCreateFromJSON(ParseJSONText(plain ? plainJson : json), nullptr, nullptr,
                                       registry.Globals());
        auto* tuple = dynamic_cast<TOCLTuple*>(made.get());
        ASSERT_TRUE(tuple);
        // Looked up in the class of the tuple just made, because a plain tuple does not share
        // Sample's properties.
        TRef<IRTTIProperty> prop = made->GetInstanceType()->GetPropertyByName(name);
        ASSERT_TRUE(prop);
        // The place is inspected before the member is read through GetPropertyByName, so the check
        // sees what loading left there.
        const TOCLItemPlace& place = tuple->HeldItemsIfLoaded()->Place(prop->GetPropertyIndex());
        double number = 0;
        std::string held;
        // Only the returned flag matters here; the number and the text handed out are not
        // compared.
        EXPECT_EQ(c.number ? place.HeldNumber(number) : place.HeldText(held), plain ? c.keptPlain : c.kept);
        TRef<IRTTIClassInstance> value = made->GetPropertyByName(name);
        ASSERT_TRUE(value);
        if (!c.number) {
          EXPECT_EQ(value->GetInstanceType()->GetName(), "String");
          EXPECT_EQ(value->GetasString(), text);
          continue;
        }
        // In a plain tuple a number without ".", "e" or "E" becomes an Integer: 50, 0 and -0 do,
        // 1e2 does not. The model's tuple declares a Real, so there even 50 reads as a Real.
        const bool integer = plain && text.find_first_of(".eE") == std::string::npos;
        EXPECT_EQ(value->GetInstanceType()->GetName(), integer ? "Integer" : "Real");
        if (integer) continue;
        // The expected value is a Real built directly from the member's text, so both the text and
        // the number read must match it.
        auto reference = MakeRef<TOCLReal>(text);
        EXPECT_EQ(value->GetasString(), reference->GetasString());
        const double read = Supports<IOCLReal>(TRef<IInterface>(value.get()))->GetasExtended();
        // The sign is compared on its own because -0 == 0 holds in floating point, and the next
        // check would miss a lost minus sign.
        EXPECT_EQ(std::signbit(read), std::signbit(reference->GetasExtended()));
        EXPECT_TRUE(read == reference->GetasExtended() || (std::isnan(read) && std::isnan(reference->GetasExtended())));
      }
    }
  }
}

TEST_F(OCLJSON, DeepInputIsRefused) {
  // The brackets match, so the text is well-formed JSON and only its depth of 600 is at issue.
  std::string deep = std::string(600, '[') + std::string(600, ']');
  // Only the start of the message is compared, since the path goes on with further steps; the test
  // does not fix the exact limit.
  ExpectRaisesPrefix<EOCLException>([&] { OCLCreateFromJSON(ParseJSONText(deep)); },
                                    "nesting too deep at $[0][0]");
  std::string object;
  // Builds 600 nested objects, each the "friend" of the one around it, with null innermost. This
  // covers the limit for properties as the brackets do for elements.
  for (int i = 0; i < 600; ++i) object += R"({"friend":)";
  object += "null" + std::string(600, '}');
  ExpectRaisesPrefix<EOCLException>([&] { OCLCreateFromJSON(ParseJSONText(object), Person); },
                                    "nesting too deep at $.friend.friend");
}

}  // namespace ocljson
}  // namespace halyard
