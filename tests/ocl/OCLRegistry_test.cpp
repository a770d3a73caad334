// The class registry, the instance base and GELLO classes from slot tables.
#include <gtest/gtest.h>

#include "core/Exception.h"
#include "core/StringList.h"
#include "ocl/IOCLBase64Gen.h"
#include "ocl/IOCLIntegerGen.h"
#include "ocl/IOCLStringGen.h"
#include "ocl/OCLExceptions.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLRegisterIntf.h"
#include "ocl/ebOCLString.h"
#include "platform/DebuggerPresent.h"
#include "rtti/RttiExceptions.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/values/RttiStatements.h"

namespace halyard {
namespace {

// A value interface described as a generated table would describe it, with rows the class
// builder must turn into properties, methods, operators and collection operations; `kinds`
// gives each row's slot kind so a row of the wrong kind can be tried.
struct TSampleInterface {
  // OCLRegistry_.SystemClassesAreTheGlobalsBuiltIns looks this GUID up and expects "<unknown>", so
  // it must differ from the GUID of any interface the registry fills itself with.
  static constexpr TGUID kGuid = GUIDLiteral("5B0C8E9A-1D2E-4F30-9A41-0B2C3D4E5F60");
  // Shared by all rows and does nothing: the tests read the members built from the slots but call
  // none of them.
  static void Invoke(const TNativeRef&, std::span<const TNativeValue>, TNativeValue&) {}
  static const TInterfaceID& Id() {
    // The cast answers false for any object, so nothing can pass as an ISampleValue; the class is
    // examined but not instantiated.
    static const TInterfaceID id{kGuid, "ISampleValue", [](IInterface*) { return false; }};
    return id;
  }

  // Indexed by row, so twelve is the limit. The constructor uses eleven; a thirteenth call of Row
  // would write past the array.
  std::vector<TNativeDescParam> Params[12];
  std::vector<TNativeDescEntry> Entries;
  std::vector<TNativeSlot> Slots;
  // The Self parameter of each row stores the address of this member, so the struct has to stay
  // where it was constructed. A copy would carry rows that still point at the original's Desc.
  TNativeInterfaceDesc Desc;

  // Adds one line to Params, Entries and Slots together. The three stay in step, so the row number
  // is also the slot's offset from the first slot the interface adds itself: SetName is row 1 and
  // lands at base + 1.
  void Row(const char* name, bool function, std::vector<TNativeDescParam> args, const char* result,
           const TNativeInterfaceDesc* resultDesc, TNativeSlotKind kind) {
    // Read before the push, while the size still equals the number of the row being made.
    std::size_t index = Entries.size();
    Params[index] = {{0, "Self", "ISampleValue", &Desc}};
    for (auto& arg : args) Params[index].push_back(arg);
    Entries.push_back({name, static_cast<std::uint8_t>(function ? 1 : 0), 0, Params[index],
                       result, resultDesc});
    Slots.push_back({name, "", kind, {}, {}, &Invoke});
  }

  // The argument changes the kind of the first row alone. With Setter, GetName is a function with
  // a result in a setter's slot, the contradiction RegisterRTTIInterface must refuse.
  explicit TSampleInterface(TNativeSlotKind nameGetterKind = TNativeSlotKind::Getter) {
    Entries.reserve(12);
    TNativeDescParam str{0, "Value", "IOCLString", &IOCLStringDesc};
    TNativeDescParam index{0, "index", "IOCLInteger", &IOCLIntegerDesc};
    Row("GetName", true, {}, "IOCLString", &IOCLStringDesc, nameGetterKind);
    Row("SetName", false, {str}, "", nullptr, TNativeSlotKind::Setter);
    // A getter without a setter whose name is wrapped in underscores: the property is expected as
    // "value", at row 2.
    Row("Get_value_", true, {}, "IOCLString", &IOCLStringDesc, TNativeSlotKind::Getter);
    Row("_select_", true, {str}, "IOCLAny", &IOCLAnyDesc, TNativeSlotKind::Method);
    // This row and the next differ by one trailing underscore. Here the prefix marks a collection
    // operation named forAll; in the next the outer underscores count as a pair, leaving an
    // ordinary method named COLLECTOP_forAll.
    Row("_COLLECTOP_forAll", true, {str}, "IOCLAny", &IOCLAnyDesc, TNativeSlotKind::Method);
    Row("_COLLECTOP_forAll_", true, {str}, "IOCLAny", &IOCLAnyDesc, TNativeSlotKind::Method);
    Row("_EQ_", true, {str}, "IOCLBoolean", &IOCLBooleanDesc, TNativeSlotKind::Method);
    Row("_NEGATE_", true, {}, "IOCLString", &IOCLStringDesc, TNativeSlotKind::Method);
    Row("_IMPLIES_", true, {str}, "IOCLBoolean", &IOCLBooleanDesc, TNativeSlotKind::Method);
    Row("GetItem", true, {index}, "IOCLAny", &IOCLAnyDesc, TNativeSlotKind::Method);
    // The parameter is a plain Integer with no description, so there is no class to give it and
    // the builder makes no method for the row.
    Row("Weigh", true, {{0, "n", "Integer", nullptr}}, "IOCLAny", &IOCLAnyDesc,
        TNativeSlotKind::Method);
    Desc.Name = "ISampleValue";
    Desc.Parent = &IOCLAnyDesc;
    Desc.Guid = kGuid;
    Desc.Id = &Id;
    Desc.UnitName = "ocl_test";
    Desc.MethodCount = static_cast<std::uint16_t>(Entries.size());
    Desc.MethodInfoCount = Desc.MethodCount;
    // Desc views the two vectors, so they are assigned after the last row. A row pushed later
    // could move their storage and would not be in MethodCount either.
    Desc.Entries = Entries;
    Desc.OwnSlots = Slots;
  }
};

// An enumeration interface as a model unit declares one: a String with no operations of its own.
const TInterfaceID& ColourId() {
  // The cast accepts whatever answers IOCLString, so an enumeration value needs no C++ interface
  // of its own to count as an IColour.
  static const TInterfaceID id{GUIDLiteral("0C1D2E3F-4A5B-4C6D-8E9F-A0B1C2D3E4F5"), "IColour",
                               [](IInterface* o) { return InterfaceCast<IOCLString>(o) != nullptr; }};
  return id;
}
const TNativeInterfaceDesc& ColourDesc() {
  // Static, because the registry keeps the address of a description it is given. No entries or
  // slots are set; what the class can do comes from the String parent.
  static const TNativeInterfaceDesc desc{.Name = "IColour", .Parent = &IOCLStringDesc,
                                         .Guid = ColourId().Guid, .UnitName = "test",
                                         .Id = &ColourId};
  return desc;
}

class OCLRegistry_ : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterOCL();
    CreateOCLRegistry();
  }
  // gtest runs TearDown before it destroys the fixture, so Sample and Wrong are still alive while
  // the registry lets go of their descriptions.
  void TearDown() override { ReleaseOCLRegistry(); }
  TOCLClassRegistry& Registry() { return OCLRegistry(); }
  // The registry keeps the descriptions until it is released.
  TSampleInterface Sample;
  TSampleInterface Wrong{TNativeSlotKind::Setter};
};

TEST(OCLRegistryLifetime, AccessorRaisesBeforeCreationAndAnswersOneObjectAfter) {
  RegisterOCL();
  // Releasing empties the registry but leaves the object in place, so when another test has
  // already created it in this process there is nothing to raise and the check is skipped.
  if (!OCLRegistryOrNull()) {
    try {
      OCLRegistry();
      FAIL();
    } catch (const EOCLException& e) {
      EXPECT_STREQ(e.what(), "Internal Error: OCL Registry has not been initialized.");
    }
  }
  CreateOCLRegistry();
  TOCLClassRegistry* first = &OCLRegistry();
  EXPECT_EQ(&OCLRegistry(), first);
  ReleaseOCLRegistry();
  EXPECT_EQ(&OCLRegistry(), first);  // the emptied registry stays
}

TEST_F(OCLRegistry_, SystemClassesAreTheGlobalsBuiltIns) {
  TRef<IRTTIClass> any = Registry().FindClassByTypeInfo(&IOCLAnyDesc);
  EXPECT_EQ(any.get(), Registry().Globals()->Get_Any().get());
  EXPECT_EQ(any->GetName(), "Any");
  // Registering a built-in name again with the same description answers the existing class instead
  // of a second one.
  EXPECT_EQ(Registry().AddIntf("System::Any", IOCLAnyDesc).get(), any.get());
  // The short-name look-up binds Base64 to the built-in class, not a second one.
  EXPECT_EQ(Registry().FindClassByTypeInfo(&IOCLBase64Desc).get(),
            Registry().Globals()->Get_Base64().get());
  // Integer descends from Real, which is what lets an Integer count as a kind of Real.
  EXPECT_EQ(Registry().FindClassByTypeInfo(&IOCLIntegerDesc)->GetAncestor().get(),
            Registry().FindClassByTypeInfo(&IOCLRealDesc).get());
  EXPECT_EQ(Registry().FindInterfaceNameByGUID(IOCLStringDesc.Guid), "IOCLString");
  EXPECT_EQ(Registry().FindInterfaceNameByGUID(TSampleInterface::kGuid), "<unknown>");
  EXPECT_EQ(Registry().FindIntfTypeByName("IOCLReal"), &IOCLRealDesc);
}

TEST_F(OCLRegistry_, AddIntfRefusesUnqualifiedAndUnknownPackageNames) {
  TSampleInterface& sample = Sample;
  struct Case {
    // The names fail for different reasons: no package part at all, a package nobody registered,
    // and an empty package part before the colons.
    std::string name, message;
  } cases[] = {
      {"Sample", "AddIntf names must be qualified with package name (Name=Sample,Intf=ISampleValue)"},
      {"Nowhere::Sample", "package Nowhere must be registered first."},
      {"::Sample", "Class Name in OCL Registry must specify package Name (::Sample)"},
  };
  for (const Case& c : cases) {
    try {
      Registry().AddIntf(c.name, sample.Desc);
      // Records the failure without leaving the test, so the remaining names are still tried.
      ADD_FAILURE() << c.name;
    } catch (const EOCLException& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST_F(OCLRegistry_, AnonymousClassIsNamedLaterAndRegisteredOnce) {
  TSampleInterface& sample = Sample;
  // The built-in classes are in the count already, so the check below is relative to this number.
  int before = Registry().Count();
  TRef<IRTTIClass> anonymous = Registry().AddIntf("", sample.Desc);
  EXPECT_EQ(anonymous->GetName(), "");
  // With no name to go by, the description identifies the class: the same one gives the same
  // object and the count rises by one, not two.
  EXPECT_EQ(Registry().AddIntf("", sample.Desc).get(), anonymous.get());
  EXPECT_EQ(Registry().Count(), before + 1);
  std::string warned;
  SetOCLValidationWarning([&](const std::string& text, const std::string&) { warned = text; });
  Registry().ValidateRegistry();
  EXPECT_EQ(warned, "OCLRegistry Validation failed. See codesite for details.");
  // The callback holds a reference to the local text, so it has to be taken out before this test
  // returns.
  SetOCLValidationWarning(nullptr);
  Registry().RegisterPackage("Sample", {});
  // Naming does not replace the class. The object handed out earlier receives the name and joins
  // the package, so references taken while it was anonymous stay good.
  TRef<IRTTIClass> named = Registry().AddIntf("Sample::Value", sample.Desc);
  EXPECT_EQ(named.get(), anonymous.get());
  EXPECT_EQ(named->GetName(), "Value");
  EXPECT_EQ(Registry().GetPackage("Sample")->FindClass("Value").get(), named.get());
}

TEST_F(OCLRegistry_, PackagesCountTheirUsersAndUnregisterInOrder) {
  TSampleInterface& sample = Sample;
  Registry().RegisterPackage("Base", {});
  // The import counts as one use of Base, which is the usecount=1 in the message below.
  Registry().RegisterPackage("User", {"Base"});
  EXPECT_THROW(Registry().RegisterPackage("Other", {"Missing"}), EOCLException);
  TRef<IRTTIClass> value = Registry().AddIntf("Base::Value", sample.Desc);
  try {
    Registry().UnregisterPackage("Base");
    FAIL();
  } catch (const EOCLException& e) {
    EXPECT_STREQ(e.what(), "unable to unregister package Base because it's usecount is > 0 (usecount=1)");
  }
  // The refusal comes before anything is removed: the class of Base is still found.
  EXPECT_EQ(Registry().FindClassByTypeInfo(&sample.Desc).get(), value.get());
  // An unknown package name is ignored rather than raised.
  Registry().UnregisterPackage("Nowhere");
  // User has to go first. Removing it gives back its use of Base, which drops from 1 to 0 and can
  // then be unregistered.
  Registry().UnregisterPackage("User");
  Registry().UnregisterPackage("Base");
  EXPECT_FALSE(Registry().GetPackage("Base"));
  EXPECT_EQ(Registry().FindClassByTypeInfo(&sample.Desc), nullptr);
  EXPECT_EQ(Registry().GetItemByClass(value), nullptr);
  // The key lists follow the removal.
  EXPECT_EQ(Registry().FindIntfTypeByName("IOCLString"), &IOCLStringDesc);
  // Removing an item shifts the ones behind it, so a name or GUID list still holding old positions
  // would answer a wrong item here.
  EXPECT_EQ(Registry().GetItemByGUID(IOCLStringDesc.Guid)->IntfType, &IOCLStringDesc);
}

TEST_F(OCLRegistry_, RegisteringAPackageAgainUsesItsImportsAgain) {
  Registry().RegisterPackage("Lib", {});
  Registry().RegisterPackage("App", {"Lib"});
  // The repeated call succeeds and takes a second use of Lib, so the count is 2 and Lib cannot be
  // unregistered.
  Registry().RegisterPackage("App", {"Lib"});
  EXPECT_EQ(Registry().GetPackage("Lib")->GetUseCount(), 2);
  EXPECT_THROW(Registry().UnregisterPackage("Lib"), EOCLException);
}

TEST_F(OCLRegistry_, DependenciesComeFromPropertyTypesAndEachPackageGetsAHash) {
  Registry().RegisterPackage("Base", {});
  Registry().RegisterPackage("User", {});
  TRef<IRTTIClass> value = Registry().AddIntf("Base::Value", Sample.Desc);
  auto holder = MakeRef<TRTTIClass>("Holder");
  // Two properties of the same foreign type: BuildDependencies must record Base as one import and
  // one use, not one per property.
  for (const char* name : {"first", "second"}) {
    auto prop = MakeRef<TRTTIProperty>(name, value);
    holder->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(prop.get())));
  }
  Registry().GetPackage("User")->AddMember(TRef<IRTTIElement>(static_cast<IRTTIClass*>(holder.get())));
  Registry().BuildDependencies();
  TRef<IRTTIElementList> imports = Registry().GetPackage("User")->GetImports();
  ASSERT_TRUE(imports);
  EXPECT_EQ(imports->GetCount(), 1);
  EXPECT_EQ(Registry().GetPackage("Base")->GetUseCount(), 1);
  Registry().BuildHashes();
  // Searching backwards from position 0 can match at the very start alone, so this is a prefix
  // check.
  EXPECT_EQ(Registry().GetPackage("User")->GetSourceHash().rfind("sha1:", 0), 0u);
}

TEST(OCLKeyList, KeysAddedTwiceAnswerTheFirstFirst) {
  TOCLKeyList list;
  EXPECT_EQ(list.ValueOf("k"), -1);
  list.Add("k", 1);
  list.Add("k", 2);
  EXPECT_EQ(list.ValueOf("k"), 1);
  // Removes one entry, the first added, which uncovers the 2 behind it. Keys are compared with
  // case, so "K" is still missing.
  list.Remove("k");
  EXPECT_EQ(list.ValueOf("k"), 2);
  EXPECT_EQ(list.ValueOf("K"), -1);
}

TEST_F(OCLRegistry_, HelpersOfTheRegistryUnit) {
  EXPECT_TRUE(OCLValuesEqual(nullptr, nullptr));
  EXPECT_FALSE(OCLValuesEqual(TRef<IOCLAny>(OCLNewString("a").get()), nullptr));
  std::string text = "abc";
  // The text to remove is longer than the text itself, so the call answers false and must leave it
  // untouched.
  EXPECT_FALSE(RemoveLeadingText(text, "abcd"));
  EXPECT_EQ(text, "abc");
  EXPECT_TRUE(RemoveLeadingText(text, "ab"));
  EXPECT_EQ(text, "c");
  EXPECT_EQ(DescribeInterface(nullptr), "<nil>");
  auto base64 = MakeRef<TRTTIClass>("Blob");
  base64->SetClassKind(rtti_base64);
  const TInterfaceID* guid = &InterfaceIdOf<IOCLAny>();
  // The interface id is passed by reference and may be replaced; for a base64 class with no
  // implementation it must come back as it was.
  EXPECT_EQ(GetOCLImplementationClass(TRef<IRTTIClass>(base64.get()), guid), nullptr);
  EXPECT_EQ(guid, &InterfaceIdOf<IOCLAny>());
  // Linux writes the id of the tracing process in this field and 0 when there is none, so the
  // line's presence alone must not count.
  EXPECT_FALSE(StatusShowsTracer("Name:\tx\nTracerPid:\t0\n"));
  EXPECT_TRUE(StatusShowsTracer("Name:\tx\nTracerPid:\t4711\n"));
}

TEST_F(OCLRegistry_, SlotTablesBecomeClassMembers) {
  TSampleInterface& sample = Sample;
  Registry().RegisterPackage("Sample", {});
  TRef<IRTTIClass> c = Registry().RegisterRTTIInterface("Sample::Value", sample.Desc,
                                                       &TOCLString::Factory(), nullptr);
  // Slots the interface adds are numbered after the inherited ones. The base is 63, so GetName is
  // 63, SetName 64 and GetItem, row 9, is 72.
  int base = IOCLAnyDesc.FullSlotCount();
  EXPECT_EQ(base, 3 + 43 + 17);
  auto prop = [&](const char* name) {
    // Find is given the wanted interface, so a property and a method are told apart; a missing
    // member gives an empty reference.
    return TRef<IRTTIProperty>(InterfaceCast<IRTTIProperty>(c->Find(name, InterfaceIdOf<IRTTIProperty>()).get()));
  };
  auto method = [&](const char* name) {
    return TRef<IRTTIMethod>(InterfaceCast<IRTTIMethod>(c->Find(name, InterfaceIdOf<IRTTIMethod>()).get()));
  };
  ASSERT_TRUE(prop("Name"));
  EXPECT_EQ(prop("Name")->GetGetterVMTIndex(), base);
  EXPECT_EQ(prop("Name")->GetSetterVMTIndex(), base + 1);
  EXPECT_EQ(prop("Name")->GetPropertyType().get(), Registry().FindClassByTypeInfo(&IOCLStringDesc).get());
  ASSERT_TRUE(prop("value"));
  EXPECT_EQ(prop("value")->GetGetterVMTIndex(), base + 2);
  struct Case {
    // The name is the one expected after operator words and underscores are translated, and the
    // slot is the row number in TSampleInterface.
    const char* name;
    int slot;
    bool collectionOp;
  } methods[] = {{"select", 3, false}, {"forAll", 4, true}, {"COLLECTOP_forAll", 5, false},
                 {"=", 6, false},     {"-", 7, false},     {"implies", 8, false},
                 {"GetItem", 9, false}};
  for (const Case& m : methods) {
    TRef<IRTTIMethod> found = method(m.name);
    ASSERT_TRUE(found) << m.name;
    EXPECT_EQ(found->GetVmtIndex(), base + m.slot) << m.name;
    EXPECT_EQ(found->GetCollectionOp(), m.collectionOp) << m.name;
  }
  EXPECT_FALSE(method("Weigh"));  // a plain integer parameter: not made
  EXPECT_EQ(c->GetAncestor().get(), Registry().Globals()->Get_Any().get());

  TSampleInterface& wrong = Wrong;
  try {
    // The first row already breaks the rule, so the message names GetName. The class name is
    // empty, so no package is needed to reach the check.
    Registry().RegisterRTTIInterface("", wrong.Desc, nullptr, nullptr);
    FAIL();
  } catch (const EOCLException& e) {
    EXPECT_STREQ(e.what(), "bad calling convention for method ISampleValue.GetName");
  }
}

TEST_F(OCLRegistry_, EnumerationsCheckTheirLiterals) {
  TRef<IRTTIClass> c = Registry().RegisterRTTIEnumeration(
      "System::Colour", ColourDesc(), &TOCLEnumerationValue::Factory(), {"A", "B", "C"});
  ASSERT_TRUE(c->GetEnums());
  EXPECT_EQ(c->GetAncestor().get(), Registry().Globals()->Get_String().get());
  for (int k = 0; k < 3; ++k) {
    // Literals keep the order of the list given at registration: index 0 is A, 1 is B and 2 is C.
    auto literal = InterfaceCast<TRTTIEnumLiteral>(c->GetEnums()->GetItems(k).get());
    ASSERT_TRUE(literal);
    EXPECT_EQ(literal->GetName(), std::string(1, static_cast<char>('A' + k)));
  }
  TRef<IRTTIClassInstance> made = c->CreateInstance();
  auto* value = dynamic_cast<TOCLEnumerationValue*>(made.get());
  ASSERT_TRUE(value);
  value->SetasString("B");
  EXPECT_EQ(value->GetasString(), "B");
  try {
    value->SetasString("Z");
    FAIL();
  } catch (const EOCLException& e) {
    EXPECT_STREQ(e.what(), "OCL: assigning bad enumeration value to Colour: Z");
  }
  // The text is checked before it is stored, so the refused Z leaves B in place.
  EXPECT_EQ(value->GetasString(), "B");
  EXPECT_TRUE(value->isEqual(TRef<IOCLAny>(OCLNewString("B").get())));
}

TEST(OCLNames, StripUnderscorePairs) {
  // Underscores come off in pairs, one from each end: "__a__" loses two pairs, while "a_" has no
  // leading one and stays whole.
  EXPECT_EQ(StripUnderscorePairs("__a__"), "a");
  EXPECT_EQ(StripUnderscorePairs("_"), "");
  EXPECT_EQ(StripUnderscorePairs("a_"), "a_");
  EXPECT_EQ(OCLOperatorName("_IMPLIES_"), "implies");
  EXPECT_EQ(OCLOperatorName("_PLUS_"), "+");
}

// A model class with two properties held in added fields.
class OCLInstance : public OCLRegistry_ {
 protected:
  void SetUp() override {
    // The base fixture goes first, since the package and the built-in types used below live in the
    // registry it creates.
    OCLRegistry_::SetUp();
    Registry().RegisterPackage("Model", {});
    auto person = MakeRef<TRTTIClass>("Person", Registry().Globals()->Get_Any());
    person->SetClassKind(rtti_class);
    // Set before the loop because the type of the friend property is Person itself.
    Person = TRef<IRTTIClass>(person.get());
    Registry().GetPackage("Model")->AddMember(TRef<IRTTIElement>(Person.get()));
    for (const char* name : {"name", "friend"}) {
      auto prop = MakeRef<TRTTIProperty>(name, std::string(name) == "name"
                                                   ? Registry().Globals()->Get_String()
                                                   : Person);
      prop->SetPropertyAddress(std::string(name) == "name" ? 1 : 2);
      Person->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(prop.get())));
    }
    // The members were added straight to the class, so the property list is rebuilt once both are
    // in and before an instance is made.
    Person->RebuildPropertyList();
  }
  TRef<IOCLAny> NewPerson() {
    TRef<IRTTIClassInstance> made = Person->CreateInstance();
    return TRef<IOCLAny>(InterfaceCast<IOCLAny>(made.get()));
  }
  TRef<IRTTIClass> Person;
};

TEST_F(OCLInstance, PathsReadStoreAndMakeIntermediateInstances) {
  TRef<IOCLAny> a = NewPerson();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Lookup("").get(), static_cast<IRTTIClassInstance*>(a.get()));
  // An empty step inside a path answers null; just a name the class does not have raises, as with
  // age below.
  EXPECT_EQ(a->Lookup("friend.name"), nullptr);
  // friend is still empty, so storing creates a Person there and sets its name. The later read of
  // friend.friend depends on that instance.
  a->LookupStore("friend.name", TRef<IRTTIClassInstance>(OCLNewString("Bo").get()));
  EXPECT_EQ(a->Lookup("friend.name")->GetasString(), "Bo");
  try {
    a->Lookup("age");
    FAIL();
  } catch (const EOCLException& e) {
    EXPECT_STREQ(e.what(), "unknown property Person.age");
  }
  EXPECT_THROW(a->Lookup("friend[0]"), EOCLException);
  // A number that belongs to no property gets a made-up name instead of raising.
  EXPECT_EQ(a->GetPropertyName(7), "property_7");
  auto nil = a->GetLookupNilCheck("friend.friend");
  EXPECT_TRUE(InterfaceCast<IOCLAny>(nil.get())->unDefined());
  EXPECT_EQ(nil->GetasString(), "null< Any: TOCLAny> ");
}

TEST_F(OCLInstance, LiteralsEqualityErrorsAndCycles) {
  TRef<IOCLAny> a = NewPerson(), b = NewPerson();
  EXPECT_EQ(a->GetasLiteral(), "Person{}");
  EXPECT_EQ(a->impliedLiteral(nullptr), "{}");
  // Both are empty Persons, yet they differ: instances of a model class are not equal just because
  // their contents are.
  EXPECT_FALSE(a->isEqual(b));
  EXPECT_EQ(a->_NE_(a)->GetasString(), "false");
  a->SetPropertyByName("name", TRef<IRTTIClassInstance>(OCLNewString("Al").get()));
  a->SetPropertyByName("friend", TRef<IRTTIClassInstance>(b.get()));
  b->SetPropertyByName("friend", TRef<IRTTIClassInstance>(a.get()));
  // a and b now refer to each other. Writing b meets a, which is already being written, and puts
  // null there, which ends the recursion.
  EXPECT_EQ(a->GetasLiteral(), "Person{name='Al',friend=Person{friend=null}}");
  TStringList lines;
  a->DebugOutput(lines);
  EXPECT_EQ(lines.Count(), 2);
  b->SetPropertyByName("friend", nullptr);  // break the cycle so both are released
  TRef<IOCLAny> clone = TOCLAny::Clone(a);
  EXPECT_EQ(clone->GetInstanceType().get(), Person.get());
  // a has a name and a friend, but the clone has neither: Clone makes a fresh instance of the same
  // class without copying property values.
  EXPECT_EQ(clone->GetasLiteral(), "Person{}");

  auto value = TOCLAny::CreateNull("older");
  value->AddException("newer");
  EXPECT_EQ(value->GetExceptionMessage(), "newer | older");
  EXPECT_EQ(value->oclIsInState(nullptr)->GetasString(), "false");
}

TEST_F(OCLInstance, CreationByClassKind) {
  // This class has no ancestor and no implementation, so nothing tells CreateFromClass which
  // object to make.
  auto lambda = MakeRef<TRTTIClass>("Fn");
  lambda->SetClassKind(rtti_class);
  try {
    TOCLAny::CreateFromClass(TRef<IRTTIClass>(lambda.get()));
    FAIL();
  } catch (const EOCLException& e) {
    EXPECT_STREQ(e.what(), "Internal error: Unable to determine class instance implementation type (Fn)");
  }
  EXPECT_THROW(TOCLAny::CreateFromClass(nullptr), EOCLException);
  TRef<IRTTIClassInstance> text = TOCLAny::CreateFromClass(Registry().Globals()->Get_String());
  ASSERT_TRUE(InterfaceCast<IOCLString>(text.get()));
  TRef<IRTTIClassInstance> number = TOCLAny::CreateFromClass(Registry().Globals()->Get_Integer());
  EXPECT_EQ(number->GetasString(), "NAN");
}

// Answers every property with one text and counts what it was asked.
class TCountingLoader : public TebInterfacedObject, public virtual IRTTILazyLoader {
 public:
  int Loads = 0, PropertyLoads = 0;
  TRef<IInterface> GetContext() override { return nullptr; }
  TRef<IRTTIIterator> LoadIterator(const TRef<IRTTIClass>&) override { return nullptr; }
  int GetElementCount() override { return 0; }
  void Load(const TRef<IRTTIClassInstance>& instance) override {
    ++Loads;
    // The text differs from the one LoadProperty gives, so a test can tell which way a value came
    // in.
    instance->SetPropertyByName("name", TRef<IRTTIClassInstance>(OCLNewString("loaded").get()));
  }
  TRef<IRTTIClassInstance> LoadProperty(const TRef<IRTTIClassInstance>&,
                                        const TRef<IRTTIProperty>&) override {
    ++PropertyLoads;
    return TRef<IRTTIClassInstance>(OCLNewString("lazy").get());
  }
  TRef<IRTTIClassInstance> LoadElement(int, const TRef<IRTTIClass>&) override { return nullptr; }
  TRef<IRTTIClassInstance> LoadPath(const std::vector<std::string>&, const TRef<IRTTIClass>&) override {
    return nullptr;
  }
  TRef<IRTTIClassInstance> LoadPathIndexed(const std::vector<std::string>&, const TRef<IRTTIClass>&,
                                           int) override {
    return nullptr;
  }
  void FlushCache() override {}
};

TEST_F(OCLInstance, LazyValuesReadThroughTheLoaderUntilLoadedOnce) {
  TRef<IOCLAny> a = NewPerson();
  auto loader = MakeRef<TCountingLoader>();
  a->SetLazyLoader(TRef<IRTTILazyLoader>(loader.get()));
  auto* any = AsOCLAny(a.get());
  EXPECT_FALSE(any->Loaded());
  EXPECT_EQ(a->Lookup("name")->GetasString(), "lazy");
  EXPECT_EQ(loader->PropertyLoads, 1);
  any->EnsureLoaded();
  // The second call finds the value loaded and must not ask the loader again, so Loads stays at 1.
  any->EnsureLoaded();
  EXPECT_EQ(loader->Loads, 1);
  EXPECT_TRUE(any->Loaded());
  // The value drops its loader once loaded, and later reads come from its own fields:
  // PropertyLoads stays at 1. The counters remain readable because the test holds its own
  // reference.
  EXPECT_FALSE(a->GetLazyLoader());
  EXPECT_EQ(a->Lookup("name")->GetasString(), "loaded");
  EXPECT_EQ(loader->PropertyLoads, 1);
}

}  // namespace
}  // namespace halyard
