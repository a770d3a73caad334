// Instances converted into the classes of the same names in another package.
#include <gtest/gtest.h>

#include "core/StringList.h"
#include "json/JSONParser.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLJSON.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"

namespace halyard {
namespace convertclass {

// V1::Person (name, code: String, note: String, friend: Person, friends: Sequence(Person));
// V2::Person (name: String, code: Code, friend: Person, friends: Sequence(Person)), V2::Code (value).
class ConvertClass : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterOCL();
    CreateOCLRegistry();
    TOCLClassRegistry& registry = OCLRegistry();
    TRef<IRTTIClass> str = registry.Globals()->Get_String();
    registry.RegisterPackage("V1", {});
    registry.RegisterPackage("V2", {"System"});
    registry.RegisterPackage("Empty", {});
    V1 = registry.GetPackage("V1");
    V2 = registry.GetPackage("V2");
    // Both Person classes must exist before properties are added, because friend and friends refer
    // to the class itself.
    Person1 = NewClass("Person", V1);
    Person2 = NewClass("Person", V2);
    TRef<IRTTIClass> code = NewClass("Code", V2);
    Add(code, "value", str, 1);
    code->RebuildPropertyList();
    // Addresses count from 1 within each class and differ between the two: friend is 4 here and 3
    // in V2, since V2 has no note. A conversion that paired properties by address would mix them
    // up.
    Add(Person1, "name", str, 1);
    Add(Person1, "code", str, 2);
    Add(Person1, "note", str, 3);
    Add(Person1, "friend", Person1, 4);
    Add(Person1, "friends", SequenceOf(Person1, V1), 5);
    Add(Person2, "name", str, 1);
    Add(Person2, "code", code, 2);
    Add(Person2, "friend", Person2, 3);
    Add(Person2, "friends", SequenceOf(Person2, V2), 4);
    // Rebuilt after the last Add of each class, so that the list covers all its properties.
    Person1->RebuildPropertyList();
    Person2->RebuildPropertyList();
  }
  // The fixture's own references to packages and classes are still held here; they go with the
  // fixture object, after TearDown.
  void TearDown() override { ReleaseOCLRegistry(); }

  // Makes a class below Any and enters it in the package, where a conversion can find it by name.
  static TRef<IRTTIClass> NewClass(const std::string& name, const TRef<IRTTIPackage>& package) {
    auto made = MakeRef<TRTTIClass>(name, OCLRegistry().Globals()->Get_Any());
    made->SetClassKind(rtti_class);
    TRef<IRTTIClass> type(made.get());
    package->AddMember(TRef<IRTTIElement>(type.get()));
    return type;
  }
  // The sequence type is named after its element, so both packages hold a Sequence(Person), each
  // with its own Person as the element type.
  static TRef<IRTTIClass> SequenceOf(const TRef<IRTTIClass>& element, const TRef<IRTTIPackage>& package) {
    auto made = MakeRef<TRTTIClass>("Sequence(" + element->GetName() + ")",
                                    OCLRegistry().SystemClasses.Sequence, element);
    made->SetClassKind(rtti_sequence);
    package->AddMember(TRef<IRTTIElement>(static_cast<IRTTIClass*>(made.get())));
    return TRef<IRTTIClass>(made.get());
  }
  static void Add(const TRef<IRTTIClass>& owner, const char* name, const TRef<IRTTIClass>& type, int address) {
    auto prop = MakeRef<TRTTIProperty>(name, type);
    prop->SetPropertyAddress(address);
    owner->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(prop.get())));
  }
  // An absent instance gives a fixed text instead of being dereferenced, so a failed comparison
  // can still print it.
  static std::string Compact(const TRef<IRTTIClassInstance>& value) {
    return value ? value->GetasCompactJSON()->GetcompactText() : "<none>";
  }

  TRef<IRTTIPackage> V1, V2;
  TRef<IRTTIClass> Person1, Person2;
};

TEST_F(ConvertClass, PropertiesWrappersAndReports) {
  // The input leaves friend unset and puts a null between two friends. The result has neither:
  // friend is absent from the JSON and the list holds Bo and Cy only. The plain string C1 ends up
  // in the value property of a new Code.
  TRef<IRTTIClassInstance> ann = OCLCreateFromJSON(
      ParseJSONText(R"({"name":"Ann","code":"C1","note":"n","friends":[{"name":"Bo"},null,{"name":"Cy"}]})"), Person1);
  TStringList errors;
  TRef<IRTTIClassInstance> converted = ann->ConvertClass(V2, &errors);
  ASSERT_TRUE(converted);
  // Compared by pointer, because both classes are called Person and the type name in the JSON
  // cannot tell them apart.
  EXPECT_EQ(converted->GetInstanceType().get(), Person2.get());
  EXPECT_EQ(Compact(converted),
            R"({"#type":"Person","name":"Ann","code":{"#type":"Code","value":"C1"},)"
            R"("friends":[{"#type":"Person","name":"Bo"},{"#type":"Person","name":"Cy"}]})");
  // Three persons are converted, but only Ann has a note, and one line is reported. The missing
  // property does not stop the conversion.
  ASSERT_EQ(errors.Count(), 1) << errors.Text();
  EXPECT_EQ(errors[0], "class Person does not have a matching property note");

  TStringList missing;
  // Without a class of the same name there is nothing to convert into: the result is null and the
  // report names package and class.
  EXPECT_EQ(ann->ConvertClass(OCLRegistry().GetPackage("Empty"), &missing), nullptr);
  ASSERT_EQ(missing.Count(), 1);
  EXPECT_EQ(missing[0], "package Empty does not have a matching class Person");
}

TEST_F(ConvertClass, CyclicPairConvertsToTheSameShape) {
  TRef<IRTTIClassInstance> a = Person1->CreateInstance();
  TRef<IRTTIClassInstance> b = Person1->CreateInstance();
  a->SetPropertyByName("friend", b);
  b->SetPropertyByName("friend", a);
  // The conversion has to remember which instances it has already converted, or following friend
  // from a to b and back would never end. The error list may be null.
  TRef<IRTTIClassInstance> converted = a->ConvertClass(V2, nullptr);
  ASSERT_TRUE(converted);
  TRef<IRTTIClassInstance> other = converted->GetPropertyByName("friend");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->GetInstanceType().get(), Person2.get());
  // Identity, not equality: the way back must lead to the very instance returned, not to a second
  // copy of it.
  EXPECT_EQ(other->GetPropertyByName("friend").get(), converted.get());
  // Both graphs hold themselves: break the cycles.
  other->SetPropertyByName("friend", nullptr);
  // One cut in each pair is enough: a still holds b, but b no longer holds a, so both are freed
  // with the local references.
  b->SetPropertyByName("friend", nullptr);
}

}  // namespace convertclass
}  // namespace halyard
