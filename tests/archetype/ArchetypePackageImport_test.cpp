// The archetype as a GELLO class package: names made from terms, classes and properties of groups
// and elements, repeating items as sequences, look-up values and the value conversions.
#include "archetype/ArchetypePackageImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchetypeRuleSupport.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeDefinition.h"
#include "archetype/ArchetypeGroups.h"
#include "core/StringList.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiPackage.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiValues.h"

namespace halyard {
namespace {

TEST(ArchetypeGelloNames, MadeFromTexts) {
  struct Case {
    const char* Text;
    const char* Name;
  };
  const std::vector<Case> cases = {
      {"Blood pressure", "Blood_pressure"},
      {"Systolic (mmHg)", "Systolic_mmHg"},
      {"2nd reading", "\"2nd_reading\""},
      {" leading", "_leading"},
      {"trailing - ", "trailing"},
      {"a+b-c.d/e\\f_g", "a_b_c_d_e_f_g"},
      {"a  __ .b", "a_b"},
      {"a(b)c", "abc"},
      {"a (b", "a_b"},
      {"Gr\xC3\xB6\xC3\x9F"
       "e",
       "Gre"},
      {"()", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(MakeGelloName(c.Text), c.Name);
  }
}

TEST(ArchetypeGelloNames, AScopeNumbersNamesItHasAlready) {
  TRef<IRTTIClass> scope = MakeRef<TRTTIClass>("Reading");
  // Pulse2 is left out as a gap for the numbering to find, and 2nd is entered without quotes.
  for (const char* name : {"Pulse", "Pulse1", "Pulse3", "2nd"})
    scope->AddMember(MakeRef<TRTTIProperty>(name));
  const TRef<IRTTIScope> asScope(scope.get());
  // The exclamation mark is dropped, leaving Pulse. That and Pulse1 are taken, so the first free
  // number is 2, even though Pulse3 exists further on.
  EXPECT_EQ(MakeGelloName("Pulse!", asScope), "Pulse2");
  EXPECT_EQ(MakeGelloName("Rate", asScope), "Rate");
  // The number comes before the quotes.
  EXPECT_EQ(MakeGelloName("2nd", asScope), "\"2nd1\"");
  // A text with nothing usable stays empty and is not numbered, so a caller has to be ready for an
  // empty name.
  EXPECT_EQ(MakeGelloName("()", asScope), "");
}

TEST(ArchetypeGelloNames, HL7DataTypesToISO21090) {
  using T = THL7Datatype;
  struct Case {
    THL7Datatypes Types;
    const char* Name;
  };
  // Several types come down to one name, with ST for an empty set. Position in the list does not
  // decide: PQ wins from second place, ED from first.
  const std::vector<Case> cases = {{{}, "ST"},
                                   {{T::ST}, "ST"},
                                   {{T::ST, T::PQ}, "PQ"},
                                   {{T::TS, T::ANY}, "ANY"},
                                   {{T::TM, T::DT}, "DT"},
                                   {{T::ED, T::ST}, "ED"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TRTTIPackageImportArchetype::HL7DataType_To_ISO_21090(c.Types), c.Name);
  }
}

class ArchetypePackageImportTest : public ArchetypeRuleTest {
 protected:
  // A failed fatal assertion in SetUp keeps the test body from running, so the tests can count on
  // archetype 0 being there.
  void SetUp() override {
    ArchetypeRuleTest::SetUp();
    Doc = TArchetypeCollection::Create();
    Doc->LoadFromFile(ArchetypeFixture("package_import.xml"));
    ASSERT_EQ(Doc->count(), 1);
  }
  // Looks into Doc on each call, so after a test replaces Doc it gives the new archetype;
  // references taken before that must not be used any more.
  TArchetype& Pulse() { return *Doc->GetArchetype(0); }
  // The sub-ID must lead to an item, because the result is dereferenced at once and an empty
  // sub-ID yields null.
  TDataItem& Item(const std::string& subID) { return *Pulse().NodeFromSubID(subID); }

  // A missing class is recorded as a non-fatal failure and null is returned, so the test carries
  // on; the same happens when the member found is not a class.
  static TRef<IRTTIClass> ClassOf(const TRef<IRTTIPackage>& package, const std::string& name) {
    TRef<IRTTIClass> found = Supports<IRTTIClass>(package->GetMembers()->GetItemByName(name));
    EXPECT_TRUE(found) << name;
    return found;
  }
  // The class's own properties, in order, as "name: type".
  static std::vector<std::string> OwnProperties(const TRef<IRTTIClass>& aClass) {
    std::vector<std::string> properties;
    // Inherited properties are not in this member list, and members that are not properties, such
    // as conversion methods, are passed over by the cast.
    TRef<IRTTIElementList> members = aClass->GetMembers();
    for (int i = 0; i < members->GetCount(); ++i)
      if (TRef<IRTTIProperty> property = Supports<IRTTIProperty>(members->GetItems(i)))
        properties.push_back(property->GetName() + ": " + property->GetPropertyType()->GetName());
    return properties;
  }
  // Gives null when the class itself has no method of that name, which the tests use to show that
  // a conversion is absent.
  static TRef<IRTTIMethod> OwnMethod(const TRef<IRTTIClass>& aClass, const std::string& name) {
    return Supports<IRTTIMethod>(aClass->GetMembers()->GetItemByName(name));
  }
  // Accepts a null property. Null comes back for that, for a property without a value and for a
  // value that is not a method call.
  static TRef<IRTTIMethodCall> ValueCall(const TRef<IRTTIProperty>& property) {
    return property ? Supports<IRTTIMethodCall>(property->GetPropertyValue()) : nullptr;
  }

  TRef<IArchetypeCollection> Doc;
};

TEST_F(ArchetypePackageImportTest, ClassesAndPropertiesOfTheTree) {
  TRef<IRTTIPackage> package = Pulse().asPackage();
  EXPECT_EQ(package->GetName(), "openEHR_EHR_OBSERVATION_pulse_v1");
  ASSERT_TRUE(package->GetImports());
  ASSERT_EQ(package->GetImports()->GetCount(), 1);
  EXPECT_EQ(package->GetImports()->GetItems(0)->GetName(), "HL7_v2_VMR_V1");

  // Observation is reached through TemplateRoot's ancestor, and the group's class is later
  // compared with this same object.
  TRef<IRTTIClass> observation = ClassOf(package, "TemplateRoot")->GetAncestor();
  ASSERT_TRUE(observation);
  EXPECT_EQ(observation->GetName(), "Observation");
  // The synthetic root read from a file has no name: its group is the template's property.
  EXPECT_EQ(OwnProperties(ClassOf(package, "TemplateRoot")),
            std::vector<std::string>{"Pulse_reading: Pulse_reading"});
  EXPECT_FALSE(package->GetMembers()->GetItemByName("ROOT"));

  // Pulse and Pulse1 as properties and as classes; the last element's term is the group's, so its
  // class is numbered against the package while its property name is free in the group. The
  // nameless element counts the group's properties, inherited ones included; the nameless
  // group's element joins the group above.
  const int before = observation->GetPropertyCount() + 2;
  // The undefined number follows from the count: if Observation had 10 properties, Pulse and
  // Pulse1 would make 12 and the nameless element would be undefined_13. The list is in tree
  // order, and moving an item changes the numbers given after it.
  const std::vector<std::string> expected = {
      "Pulse: Pulse",
      "Pulse1: Pulse1",
      "undefined_" + std::to_string(before + 1) + ": undefined_" + std::to_string(before + 1),
      "Readings: Sequence(Readings)",
      "Taken_at: Taken_at",
      "Systolic_mmHg: Systolic_mmHg",
      "Pulse_reading: Pulse_reading1"};
  TRef<IRTTIClass> reading = ClassOf(package, "Pulse_reading");
  EXPECT_EQ(OwnProperties(reading), expected);
  EXPECT_EQ(reading->GetAncestor(), observation);
  // The quotes are part of the name and carry over into the sequence type, so look-ups by name
  // have to include them.
  EXPECT_EQ(OwnProperties(ClassOf(package, "Readings")),
            std::vector<std::string>{"\"2nd_reading\": Sequence(\"2nd_reading\")"});
  // The sequence is a class of the package in its own right, found under its full name, with the
  // item's class as element type and the generic sequence as ancestor.
  TRef<IRTTIClass> readings = ClassOf(package, "Sequence(Readings)");
  EXPECT_EQ(readings->GetElementType(), ClassOf(package, "Readings"));
  EXPECT_EQ(readings->GetAncestor()->GetName(), "Sequence(T)");

  TStringList outline;
  TRTTIPackageImportArchetype::PrintArchetype(Item("1.4"), 1, outline);
  // The outline shows the terms as they were written, not the names made from them. Indent 1 gives
  // four spaces, the child gets eight, and lines end in CR LF.
  EXPECT_EQ(outline.Text(),
            "    TDataGroup \"Readings\" openehr=\"CLUSTER\" occurrences 0..3 {\r\n"
            "        TDataElement \"2nd reading\" openehr=\"ELEMENT\" occurrences 1..3;\r\n"
            "    }\r\n");
}

TEST_F(ArchetypePackageImportTest, LookUpValuesOnlyForSingleItems) {
  TRef<IRTTIPackage> package = Pulse().asPackage();
  TRef<IRTTIClass> reading = ClassOf(package, "Pulse_reading");

  // A single group is cast from the data; an element is found by its sub-ID.
  TRef<IRTTIMethodCall> group =
      ValueCall(ClassOf(package, "TemplateRoot")->GetPropertyByName("Pulse_reading"));
  ASSERT_TRUE(group);
  EXPECT_EQ(group->GetName(), "oclAsType");
  // The parameter of the cast stands for the target type: its value type is the class that the
  // group is cast to.
  EXPECT_EQ(Supports<IRTTIValue>(group->Getparams()->GetItems(0))->GetValueType(), reading);

  TRef<IRTTIMethodCall> element = ValueCall(reading->GetPropertyByName("Pulse"));
  ASSERT_TRUE(element);
  EXPECT_EQ(element->GetName(), "findObservationByID");
  TRef<IRTTIValue> subID = Supports<IRTTIValue>(element->Getparams()->GetItems(0));
  EXPECT_EQ(subID->GetValueType(), TRef<IRTTIClass>(OCLRegistry().Globals()->Get_String()));
  auto* literal = dynamic_cast<TRTTIStringLiteral*>(subID.get());
  ASSERT_NE(literal, nullptr);
  // The first check ties the look-up to the item's own sub-ID, and the second pins the number
  // itself, so a change in numbering shows even when both sides move together.
  EXPECT_EQ(literal->GetasString(), Item("1.1").SubID());
  EXPECT_EQ(literal->GetasString(), "1.1");

  // Repeating items get none, even with look-ups on.
  EXPECT_FALSE(ValueCall(reading->GetPropertyByName("Readings")));
  EXPECT_FALSE(ValueCall(ClassOf(package, "Readings")->GetPropertyByName("\"2nd_reading\"")));

  // The globals' package has no look-ups at all.
  TRef<TArchetypeGlobals> globals = TArchetypeGlobals::CreateFromArchetype(Pulse());
  TRef<IRTTIPackage> plain = globals->ArchetypePackage();
  EXPECT_EQ(plain->GetName(), "openEHR_EHR_OBSERVATION_pulse_v1");
  EXPECT_FALSE(ValueCall(ClassOf(plain, "Pulse_reading")->GetPropertyByName("Pulse")));
  EXPECT_FALSE(ValueCall(ClassOf(plain, "TemplateRoot")->GetPropertyByName("Pulse_reading")));
  // Conversion methods do not depend on look-ups: they are present in this package too.
  EXPECT_TRUE(OwnMethod(ClassOf(plain, "Pulse"), "asPQ"));
}

TEST_F(ArchetypePackageImportTest, ConversionsByMatchType) {
  struct Case {
    const char* ElementType;
    const char* Method;
    const char* ResultClass;
  };
  // An empty method name means that the element's class must have none of the conversions listed
  // further down.
  const std::vector<Case> cases = {
      {"mtIntegerRange", "asInteger", "Integer"},
      {"mtIntegerList", "asInteger", "Integer"},
      {"mtExtendedrange", "asReal", "Real"},
      {"mtExtendedList", "asReal", "Real"},
      {"mtBoolean", "asBoolean", "Boolean"},
      {"mtAny", "asString", "String"},
      {"mtCharacter", "asString", "String"},
      {"mtStringlist", "asString", "String"},
      {"mtString", "asString", "String"},
      {"mtDate", "asTS", "TS"},
      {"mtDateTime", "asTS", "TS"},
      {"mtTimeRange", "asTS", "TS"},
      {"mtTime", "asIVL_TS", "IVL_TS"},
      {"mtDateRange", "asIVL_TS", "IVL_TS"},
      {"mtDateTimeRange", "asIVL_TS", "IVL_TS"},
      {"mtOrdinalChoice", "asCO", "CO"},
      {"mtReferenceSection", "asCD", "CD"},
      {"mtQuantity", "asPQ", "PQ"},
      {"mtCount", "", ""},
      {"mtMultimedia", "", ""},
      {"mtDuration", "", ""},
  };
  std::string elements;
  // The ID carries the index of the case, so that the property can be found again: case 0 becomes
  // at100 and case 20, mtDuration, becomes at120.
  for (std::size_t i = 0; i < cases.size(); ++i)
    elements += "<DataElement id=\"at" + std::to_string(100 + i) + "\" elementType=\"" +
                cases[i].ElementType + "\"/>";
  // Replaces the archetype loaded by SetUp, so Pulse() gives types.v1 from here on.
  Doc = FromArchetypes(
      "<archetype><concept><identifier>types.v1</identifier></concept><definition>"
      "<DataGroup openEHR=\"OBSERVATION\">" +
      elements + "</DataGroup></definition></archetype>");
  TRef<IRTTIPackage> package = Pulse().asPackage();
  // The group has no term, so its class takes the openEHR name as written, in capitals.
  TRef<IRTTIClass> group = ClassOf(package, "OBSERVATION");
  // Has to contain each method named in the table: the loop below compares only these names, so a
  // conversion missing here would go unchecked.
  const std::vector<std::string> methods = {"asInteger", "asReal", "asBoolean", "asString", "asTS",
                                            "asIVL_TS",  "asCO",   "asCD",      "asPQ"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.ElementType);
    // Without term or openEHR name the property is the local code, and so is the class.
    TRef<IRTTIProperty> property = group->GetPropertyByName("at" + std::to_string(100 + i));
    ASSERT_TRUE(property);
    TRef<IRTTIClass> elementClass = property->GetPropertyType();
    // Nine names are tried on each class. The one from the table must exist and the other eight
    // must not; for mtCount, with an empty method, all nine must be absent.
    for (const std::string& name : methods) {
      TRef<IRTTIMethod> method = OwnMethod(elementClass, name);
      if (name != c.Method) {
        EXPECT_FALSE(method) << name;
        continue;
      }
      ASSERT_TRUE(method);
      EXPECT_EQ(method->GetResultType()->GetName(), c.ResultClass);
      EXPECT_EQ(method->GetParams()->GetCount(), 0);
      // The element's class inherits "value" from Observation: the cast is made on Self.value.
      TRef<IRTTIMethodCall> cast = Supports<IRTTIMethodCall>(method->GetResultValue());
      ASSERT_TRUE(cast);
      EXPECT_EQ(cast->GetName(), "oclAsType");
      EXPECT_EQ(cast->GetValueType(), method->GetResultType());
      // The expression is unwrapped from the outside in: the cast's receiver is value, and the
      // receiver of value is Self, which together read as Self.value.oclAsType.
      TRef<IRTTIPropertyRef> receiver = Supports<IRTTIPropertyRef>(cast->Getclassref());
      ASSERT_TRUE(receiver);
      EXPECT_EQ(receiver->GetName(), "value");
      TRef<IRTTIPropertyRef> self = Supports<IRTTIPropertyRef>(receiver->Getclassref());
      ASSERT_TRUE(self);
      EXPECT_EQ(self->GetName(), "Self");
      // Self is typed as the element's class, not as Observation, although value is inherited from
      // there.
      EXPECT_EQ(self->GetValueType(), elementClass);
    }
  }
}

TEST_F(ArchetypePackageImportTest, RepeatingElementsGetNoConversion) {
  TRef<IRTTIPackage> package = Pulse().asPackage();
  // This element may occur up to three times, so its property is a sequence, while the class
  // looked at here is that of a single item.
  TRef<IRTTIClass> second = ClassOf(package, "\"2nd_reading\"");
  EXPECT_FALSE(OwnMethod(second, "asBoolean"));
  EXPECT_EQ(second->GetAncestor()->GetName(), "Observation");
  // Single items of the same package are the counter-check: they show that conversions were built,
  // so the absence above is due to the repetition.
  EXPECT_TRUE(OwnMethod(ClassOf(package, "Pulse1"), "asInteger"));
  EXPECT_TRUE(OwnMethod(ClassOf(package, "Taken_at"), "asTS"));
  // The count must be zero: this class has no members of its own, neither a property nor a
  // conversion.
  EXPECT_FALSE(ClassOf(package, "Pulse_reading1")->GetMembers()->GetCount());
}

TEST_F(ArchetypePackageImportTest, TheArchetypesGlobalsAreBuiltOnItsPackage) {
  TRef<IArchetypeGlobals> globals = Pulse().ArchetypeGlobals();
  // The archetype hands out an interface, while the checks below need methods of the concrete
  // class.
  auto* built = dynamic_cast<TArchetypeGlobals*>(globals.get());
  ASSERT_NE(built, nullptr);
  // The template's one property is the archetype's root group.
  ASSERT_TRUE(built->RootClass());
  EXPECT_EQ(built->RootClass()->GetName(), "Pulse_reading");
  // Both sides come from the same globals object, so this tests that its template class is the
  // very one held in its package.
  EXPECT_EQ(built->GetTemplateClass(), built->ArchetypePackage()->FindClass("TemplateRoot"));
  // ArchetypeRoot's template is the importer's TemplateRoot.
  TRef<IRTTIProperty> templateProperty = built->GetArchetypeRoot()->GetPropertyByName("template");
  ASSERT_TRUE(templateProperty);
  EXPECT_EQ(templateProperty->GetPropertyType(), built->GetTemplateClass());
}

TEST_F(ArchetypePackageImportTest, TermsNamingRegistryClassesGetClassesOfTheirOwn) {
  // The openEHR names clash with classes of the registry. String and Integer also repeat, so the
  // importer needs sequences of them, whose names the registry may hold as well.
  Doc = FromArchetypes(
      "<archetype><concept><identifier>names.v1</identifier></concept><definition>"
      "<DataGroup openEHR=\"Observation\"><DataElement openEHR=\"CD\" elementType=\"mtString\"/>"
      "<DataElement openEHR=\"String\" elementType=\"mtString\" maxOccur=\"2\"/>"
      "<DataElement openEHR=\"Integer\" elementType=\"mtString\" maxOccur=\"2\"/></DataGroup>"
      "</definition></archetype>");
  const TRef<IRTTIGlobals>& registry = OCLRegistry().Globals();
  // Records what the registry holds under a name before the import. Holding references keeps those
  // classes alive, so the later comparison of identity stays meaningful.
  struct Seen {
    std::string Name;
    TRef<IRTTIClass> Class;
    TRef<IRTTIClass> Ancestor;
    TRef<IRTTIClass> ElementType;
  };
  std::vector<Seen> before;
  for (const char* name :
       {"Observation", "CD", "String", "Integer", "Sequence(String)", "Sequence(Integer)"}) {
    TRef<IRTTIClass> found = registry->FindClass(name);
    // The registry need not know each of these names, the sequences for instance, and those it
    // lacks are left out.
    if (found) before.push_back({name, found, found->GetAncestor(), found->GetElementType()});
  }
  // The first entry is used below as Observation, which holds only if the registry knows that
  // name, since it is looked up first.
  ASSERT_GE(before.size(), 3u);

  TRef<IRTTIPackage> package = Pulse().asPackage();
  // The import must leave the registry as it was: the same object under each name, with the same
  // ancestor and element type.
  for (const Seen& seen : before) {
    SCOPED_TRACE(seen.Name);
    EXPECT_EQ(registry->FindClass(seen.Name), seen.Class);
    EXPECT_EQ(seen.Class->GetAncestor(), seen.Ancestor);
    EXPECT_EQ(seen.Class->GetElementType(), seen.ElementType);
  }
  // The archetype's own classes of those names derive from the registry's Observation.
  TRef<IRTTIClass> observation = before[0].Class;
  for (const char* name : {"Observation", "CD", "String", "Integer"}) {
    SCOPED_TRACE(name);
    TRef<IRTTIClass> own = ClassOf(package, name);
    ASSERT_TRUE(own);
    // The names are equal but the classes are not: the package's String is a class for an
    // archetype element, the registry's is the built-in type.
    EXPECT_NE(own, registry->FindClass(name));
    EXPECT_EQ(own->GetAncestor(), observation);
  }
  // The sequence has to refer to the package's String. Resolving the element type by name in the
  // registry would give the built-in one instead.
  EXPECT_EQ(ClassOf(package, "Sequence(String)")->GetElementType(), ClassOf(package, "String"));
}

}  // namespace
}  // namespace halyard
