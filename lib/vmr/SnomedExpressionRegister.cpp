// The rule language's view of the SNOMED CT expression classes: the slot descriptions of their
// five interfaces (properties and the methods whose arguments and results are rule values) and
// the registration of the package "SNOMED_CT".
#include <span>

#include "ocl/ebOCLImpl.h"
#include "vmr/SnomedExpression.h"

namespace halyard {

namespace {

template <class I>
TRef<I> SnomedSlotArg(const TNativeValue& value) {
  return TRef<I>(InterfaceCast<I>(value.AsInterface()));
}

}  // namespace

namespace ISnomedUtteranceTable {

// The number at the end of a name ties the pieces of one slot together: kDescParamsN, kSlotParamsN
// where there are arguments, and InvokeN all belong to row N of kEntries and kOwnSlots. Inserting
// a slot in the middle means renumbering or breaking that pattern.
constexpr TNativeDescParam kDescParams0[] = {
    {0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc}};
// An invoker recovers the typed interface from self through the descriptor, calls the member and
// wraps the outcome in a TNativeValue. Unlike the constexpr tables, these functions have external
// linkage, so the enclosing namespace name must be unique in the program; it also lets the other
// interfaces reuse names such as Invoke0.
void Invoke0(const TNativeRef& self, std::span<const TNativeValue>, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedUtterance>(ISnomedUtteranceDesc)->Getattributes());
}

constexpr TNativeDescParam kDescParams1[] = {
    {0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc}};
void Invoke1(const TNativeRef& self, std::span<const TNativeValue>, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedUtterance>(ISnomedUtteranceDesc)->Getconcepts());
}

constexpr TNativeDescParam kDescParams2[] = {
    {0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc}};
void Invoke2(const TNativeRef& self, std::span<const TNativeValue>, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedUtterance>(ISnomedUtteranceDesc)->Getgroups());
}

constexpr TNativeDescParam kDescParams3[] = {
    {0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc}};
// Hands out the wrapped CD itself, so a rule that changes the returned object changes the one the
// expression holds.
void Invoke3(const TNativeRef& self, std::span<const TNativeValue>, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedUtterance>(ISnomedUtteranceDesc)->GetwrappedConcept());
}

// Self is listed here but not in kSlotParams4. This list has two rows and the slot list one, and
// args follows the slot list, so the concept id is args[0] and not args[1].
constexpr TNativeDescParam kDescParams4[] = {{0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc},
                                             {0, "conceptid", "IOCLString", &IOCLStringDesc}};
constexpr TNativeParam kSlotParams4[] = {
    {"conceptid", {TNativeKind::Interface, &InterfaceIdOf<IOCLString>, "IOCLString"}}};
// The explicit IOCLString selects the C++ overload. Invoke5 calls the same member name, and the
// cast type is the one thing that sends it to the other overload.
void Invoke4(const TNativeRef& self, std::span<const TNativeValue> args, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedUtterance>(ISnomedUtteranceDesc)
                            ->_IMPLIES_(SnomedSlotArg<IOCLString>(args[0])));
}

constexpr TNativeDescParam kDescParams5[] = {
    {0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc},
    {0, "other_concept", "ISnomedUtterance", &ISnomedUtteranceDesc}};
// The declared type is what distinguishes this slot from the one before it, since both carry the
// name "_IMPLIES_" and take one argument.
constexpr TNativeParam kSlotParams5[] = {
    {"other_concept",
     {TNativeKind::Interface, &InterfaceIdOf<ISnomedUtterance>, "ISnomedUtterance"}}};
// The argument is cast to the expression interface, so this slot needs an object that implements
// ISnomedUtterance; a plain CD has to be wrapped as an expression first.
void Invoke5(const TNativeRef& self, std::span<const TNativeValue> args, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedUtterance>(ISnomedUtteranceDesc)
                            ->_IMPLIES_(SnomedSlotArg<ISnomedUtterance>(args[0])));
}

constexpr TNativeDescParam kDescParams6[] = {{0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc},
                                             {0, "Verbose", "IOCLBoolean", &IOCLBooleanDesc}};
constexpr TNativeParam kSlotParams6[] = {
    {"Verbose", {TNativeKind::Interface, &InterfaceIdOf<IOCLBoolean>, "IOCLBoolean"}}};
// Binds canonical_form and not CanonicalForm: the flag arrives as an IOCLBoolean object and the
// result is a sequence of strings, both of which are rule values. CanonicalForm's native bool and
// IsmCanonicalList would not fit the interface-typed parameter and result rows.
void Invoke6(const TNativeRef& self, std::span<const TNativeValue> args, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedUtterance>(ISnomedUtteranceDesc)
                            ->canonical_form(SnomedSlotArg<IOCLBoolean>(args[0])));
}

constexpr TNativeDescParam kDescParams7[] = {
    {0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc}};
void Invoke7(const TNativeRef& self, std::span<const TNativeValue>, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedUtterance>(ISnomedUtteranceDesc)->preferred_name());
}

constexpr TNativeDescParam kDescParams8[] = {
    {0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc}};
// The result is declared as an expression again, so a rule can chain further calls, for instance
// sort followed by verbose_form.
void Invoke8(const TNativeRef& self, std::span<const TNativeValue>, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedUtterance>(ISnomedUtteranceDesc)->sort());
}

constexpr TNativeDescParam kDescParams9[] = {
    {0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc}};
// Returns a sequence of strings, the same result type as canonical_form, where preferred_name
// returns a single string.
void Invoke9(const TNativeRef& self, std::span<const TNativeValue>, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedUtterance>(ISnomedUtteranceDesc)->synonyms());
}

constexpr TNativeDescParam kDescParams10[] = {
    {0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc}};
void Invoke10(const TNativeRef& self, std::span<const TNativeValue>, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedUtterance>(ISnomedUtteranceDesc)->top_level_concept_id());
}

constexpr TNativeDescParam kDescParams11[] = {
    {0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc}};
// Takes no argument, unlike the slots of the attribute and the group, which need the id of a
// parent concept to validate against.
void Invoke11(const TNativeRef& self, std::span<const TNativeValue>, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedUtterance>(ISnomedUtteranceDesc)->validate());
}

constexpr TNativeDescParam kDescParams12[] = {
    {0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc}};
void Invoke12(const TNativeRef& self, std::span<const TNativeValue>, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedUtterance>(ISnomedUtteranceDesc)->verbose_form());
}

constexpr TNativeDescParam kDescParams13[] = {
    {0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc},
    {0, "Value", "ISequence_SnomedAttribute_", &ISequence_SnomedAttribute_Desc}};
// The parameter type repeats the getter's result type in row 0. Keep the two equal, or a rule
// could not assign back the value it has just read from the property.
constexpr TNativeParam kSlotParams13[] = {
    {"Value",
     {TNativeKind::Interface, &InterfaceIdOf<ISequence_SnomedAttribute_>,
      "ISequence_SnomedAttribute_"}}};
// Setters leave the result parameter unnamed and untouched, in line with the empty result type in
// their table rows.
void Invoke13(const TNativeRef& self, std::span<const TNativeValue> args, TNativeValue&) {
  self.As<ISnomedUtterance>(ISnomedUtteranceDesc)
      ->Setattributes(SnomedSlotArg<ISequence_SnomedAttribute_>(args[0]));
}

constexpr TNativeDescParam kDescParams14[] = {
    {0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc},
    {0, "Value", "ISequence_CD_", &ISequence_CD_Desc}};
constexpr TNativeParam kSlotParams14[] = {
    {"Value", {TNativeKind::Interface, &InterfaceIdOf<ISequence_CD_>, "ISequence_CD_"}}};
// Stores the sequence reference as it is given. Later changes to that sequence by the rule are
// therefore visible through the concepts property too.
void Invoke14(const TNativeRef& self, std::span<const TNativeValue> args, TNativeValue&) {
  self.As<ISnomedUtterance>(ISnomedUtteranceDesc)
      ->Setconcepts(SnomedSlotArg<ISequence_CD_>(args[0]));
}

constexpr TNativeDescParam kDescParams15[] = {
    {0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc},
    {0, "Value", "ISequence_SnomedAttributeGroup_", &ISequence_SnomedAttributeGroup_Desc}};
constexpr TNativeParam kSlotParams15[] = {
    {"Value",
     {TNativeKind::Interface, &InterfaceIdOf<ISequence_SnomedAttributeGroup_>,
      "ISequence_SnomedAttributeGroup_"}}};
void Invoke15(const TNativeRef& self, std::span<const TNativeValue> args, TNativeValue&) {
  self.As<ISnomedUtterance>(ISnomedUtteranceDesc)
      ->Setgroups(SnomedSlotArg<ISequence_SnomedAttributeGroup_>(args[0]));
}

constexpr TNativeDescParam kDescParams16[] = {
    {0, "Self", "ISnomedUtterance", &ISnomedUtteranceDesc}, {0, "Value", "ICD", &ICDDesc}};
constexpr TNativeParam kSlotParams16[] = {
    {"Value", {TNativeKind::Interface, &InterfaceIdOf<ICD>, "ICD"}}};
// Goes through SetwrappedConcept and so has whatever further effect that setter has on the
// sequences. A rule that assigns wrappedConcept along with the other properties should assign
// wrappedConcept first.
void Invoke16(const TNativeRef& self, std::span<const TNativeValue> args, TNativeValue&) {
  self.As<ISnomedUtterance>(ISnomedUtteranceDesc)->SetwrappedConcept(SnomedSlotArg<ICD>(args[0]));
}

// The descriptive view of the slots: names, parameter lists including Self, and result types. It
// has 17 rows in the same order as kOwnSlots, and row 6, for example, is canonical_form in both.
// The four setter rows at the end have an empty result name and a null result descriptor.
constexpr TNativeDescEntry kEntries[] = {
    {"Getattributes", 1, 0, kDescParams0, "ISequence_SnomedAttribute_",
     &ISequence_SnomedAttribute_Desc},
    {"Getconcepts", 1, 0, kDescParams1, "ISequence_CD_", &ISequence_CD_Desc},
    {"Getgroups", 1, 0, kDescParams2, "ISequence_SnomedAttributeGroup_",
     &ISequence_SnomedAttributeGroup_Desc},
    {"GetwrappedConcept", 1, 0, kDescParams3, "ICD", &ICDDesc},
    {"_IMPLIES_", 1, 0, kDescParams4, "IOCLBoolean", &IOCLBooleanDesc},
    {"_IMPLIES_", 1, 0, kDescParams5, "IOCLBoolean", &IOCLBooleanDesc},
    {"canonical_form", 1, 0, kDescParams6, "ISequence_String_", &ISequence_String_Desc},
    {"preferred_name", 1, 0, kDescParams7, "IOCLString", &IOCLStringDesc},
    {"sort", 1, 0, kDescParams8, "ISnomedUtterance", &ISnomedUtteranceDesc},
    {"synonyms", 1, 0, kDescParams9, "ISequence_String_", &ISequence_String_Desc},
    {"top_level_concept_id", 1, 0, kDescParams10, "IOCLString", &IOCLStringDesc},
    {"validate", 1, 0, kDescParams11, "IOCLBoolean", &IOCLBooleanDesc},
    {"verbose_form", 1, 0, kDescParams12, "IOCLString", &IOCLStringDesc},
    {"Setattributes", 0, 0, kDescParams13, "", nullptr},
    {"Setconcepts", 0, 0, kDescParams14, "", nullptr},
    {"Setgroups", 0, 0, kDescParams15, "", nullptr},
    {"SetwrappedConcept", 0, 0, kDescParams16, "", nullptr}};
// The callable view of the same 17 slots. A getter and its setter are joined by the property name
// in the second field: "attributes" appears in row 0 with Invoke0 and in row 13 with Invoke13.
// Methods leave that field empty. Slots without arguments pass an empty parameter list, and
// setters an empty result type. Members inherited from ICD are not repeated, as the descriptor
// names its parent.
constexpr TNativeSlot kOwnSlots[] = {
    {"Getattributes",
     "attributes",
     TNativeSlotKind::Getter,
     {},
     {TNativeKind::Interface, &InterfaceIdOf<ISequence_SnomedAttribute_>,
      "ISequence_SnomedAttribute_"},
     &Invoke0},
    {"Getconcepts",
     "concepts",
     TNativeSlotKind::Getter,
     {},
     {TNativeKind::Interface, &InterfaceIdOf<ISequence_CD_>, "ISequence_CD_"},
     &Invoke1},
    {"Getgroups",
     "groups",
     TNativeSlotKind::Getter,
     {},
     {TNativeKind::Interface, &InterfaceIdOf<ISequence_SnomedAttributeGroup_>,
      "ISequence_SnomedAttributeGroup_"},
     &Invoke2},
    {"GetwrappedConcept",
     "wrappedConcept",
     TNativeSlotKind::Getter,
     {},
     {TNativeKind::Interface, &InterfaceIdOf<ICD>, "ICD"},
     &Invoke3},
    {"_IMPLIES_",
     "",
     TNativeSlotKind::Method,
     kSlotParams4,
     {TNativeKind::Interface, &InterfaceIdOf<IOCLBoolean>, "IOCLBoolean"},
     &Invoke4},
    {"_IMPLIES_",
     "",
     TNativeSlotKind::Method,
     kSlotParams5,
     {TNativeKind::Interface, &InterfaceIdOf<IOCLBoolean>, "IOCLBoolean"},
     &Invoke5},
    {"canonical_form",
     "",
     TNativeSlotKind::Method,
     kSlotParams6,
     {TNativeKind::Interface, &InterfaceIdOf<ISequence_String_>, "ISequence_String_"},
     &Invoke6},
    {"preferred_name",
     "",
     TNativeSlotKind::Method,
     {},
     {TNativeKind::Interface, &InterfaceIdOf<IOCLString>, "IOCLString"},
     &Invoke7},
    {"sort",
     "",
     TNativeSlotKind::Method,
     {},
     {TNativeKind::Interface, &InterfaceIdOf<ISnomedUtterance>, "ISnomedUtterance"},
     &Invoke8},
    {"synonyms",
     "",
     TNativeSlotKind::Method,
     {},
     {TNativeKind::Interface, &InterfaceIdOf<ISequence_String_>, "ISequence_String_"},
     &Invoke9},
    {"top_level_concept_id",
     "",
     TNativeSlotKind::Method,
     {},
     {TNativeKind::Interface, &InterfaceIdOf<IOCLString>, "IOCLString"},
     &Invoke10},
    {"validate",
     "",
     TNativeSlotKind::Method,
     {},
     {TNativeKind::Interface, &InterfaceIdOf<IOCLBoolean>, "IOCLBoolean"},
     &Invoke11},
    {"verbose_form",
     "",
     TNativeSlotKind::Method,
     {},
     {TNativeKind::Interface, &InterfaceIdOf<IOCLString>, "IOCLString"},
     &Invoke12},
    {"Setattributes", "attributes", TNativeSlotKind::Setter, kSlotParams13, {}, &Invoke13},
    {"Setconcepts", "concepts", TNativeSlotKind::Setter, kSlotParams14, {}, &Invoke14},
    {"Setgroups", "groups", TNativeSlotKind::Setter, kSlotParams15, {}, &Invoke15},
    {"SetwrappedConcept", "wrappedConcept", TNativeSlotKind::Setter, kSlotParams16, {}, &Invoke16}};

// The conversion to ISnomedUtterance has to happen before the pointer becomes a void*. With
// virtual bases the interface can lie at another address than the IInterface pointer passed in, so
// the result may be read back as ISnomedUtterance* and as nothing else.
void* Cast(IInterface* object) {
  return InterfaceCast<ISnomedUtterance>(object);
}

// The table is built on the first call and kept for the rest of the program, so the returned
// reference stays valid. The language makes this first initialisation happen once even when
// several threads arrive together. Building it on demand also keeps the work out of the
// descriptor, which holds just this function's address.
const TNativeSlotTable& SlotTable() {
  static const TNativeSlotTable table = MakeSlotTable(ISnomedUtteranceDesc);
  return table;
}

}  // namespace ISnomedUtteranceTable

// The constinit requires initialisation at compile time, so other static objects can refer to the
// descriptor whatever the order in which source files are initialised. Both counts are written by
// hand and must match the 17 rows of the tables; adding a slot means changing them as well. The
// parent has to match the C++ base of the interface, here ICD.
constinit const TNativeInterfaceDesc ISnomedUtteranceDesc{
    .Name = "ISnomedUtterance",
    .Parent = &ICDDesc,
    .Guid = ISnomedUtterance::kIID,
    .UnitName = "SnomedExpression",
    .MethodCount = 17,
    .MethodInfoCount = 17,
    .Entries = ISnomedUtteranceTable::kEntries,
    .Id = &InterfaceIdOf<ISnomedUtterance>,
    .Cast = &ISnomedUtteranceTable::Cast,
    .OwnSlots = ISnomedUtteranceTable::kOwnSlots,
    .SlotTable = &ISnomedUtteranceTable::SlotTable,
};

namespace ISnomedAttributeTable {

// Numbering starts again at 0 in this namespace. Rows 0 and 1 are getters, 2 is the validation
// method, and 3 and 4 are the setters for the same two properties.
constexpr TNativeDescParam kDescParams0[] = {
    {0, "Self", "ISnomedAttribute", &ISnomedAttributeDesc}};
void Invoke0(const TNativeRef& self, std::span<const TNativeValue>, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedAttribute>(ISnomedAttributeDesc)->Getname());
}

constexpr TNativeDescParam kDescParams1[] = {
    {0, "Self", "ISnomedAttribute", &ISnomedAttributeDesc}};
// The result is a whole expression, so rules can descend step by step: an expression's attributes,
// one attribute's value, then the attributes of that value.
void Invoke1(const TNativeRef& self, std::span<const TNativeValue>, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedAttribute>(ISnomedAttributeDesc)->Getvalue());
}

// Names the argument as the parent concept's id. It is passed as an IOCLString, so a rule holding
// a CD must supply the code and not the CD itself.
constexpr TNativeDescParam kDescParams2[] = {{0, "Self", "ISnomedAttribute", &ISnomedAttributeDesc},
                                             {0, "ParentConceptID", "IOCLString", &IOCLStringDesc}};
constexpr TNativeParam kSlotParams2[] = {
    {"ParentConceptID", {TNativeKind::Interface, &InterfaceIdOf<IOCLString>, "IOCLString"}}};
void Invoke2(const TNativeRef& self, std::span<const TNativeValue> args, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedAttribute>(ISnomedAttributeDesc)
                            ->Validate(SnomedSlotArg<IOCLString>(args[0])));
}

constexpr TNativeDescParam kDescParams3[] = {{0, "Self", "ISnomedAttribute", &ISnomedAttributeDesc},
                                             {0, "Value", "ICD", &ICDDesc}};
constexpr TNativeParam kSlotParams3[] = {
    {"Value", {TNativeKind::Interface, &InterfaceIdOf<ICD>, "ICD"}}};
// Accepts any ICD as the name. That includes an expression, since ISnomedUtterance derives from
// ICD; the value setter below is narrower.
void Invoke3(const TNativeRef& self, std::span<const TNativeValue> args, TNativeValue&) {
  self.As<ISnomedAttribute>(ISnomedAttributeDesc)->Setname(SnomedSlotArg<ICD>(args[0]));
}

constexpr TNativeDescParam kDescParams4[] = {
    {0, "Self", "ISnomedAttribute", &ISnomedAttributeDesc},
    {0, "Value", "ISnomedUtterance", &ISnomedUtteranceDesc}};
// Requires the expression interface where the name needs just an ICD. A simple concept used as a
// value therefore still has to be given as an expression.
constexpr TNativeParam kSlotParams4[] = {
    {"Value", {TNativeKind::Interface, &InterfaceIdOf<ISnomedUtterance>, "ISnomedUtterance"}}};
void Invoke4(const TNativeRef& self, std::span<const TNativeValue> args, TNativeValue&) {
  self.As<ISnomedAttribute>(ISnomedAttributeDesc)
      ->Setvalue(SnomedSlotArg<ISnomedUtterance>(args[0]));
}

// Five rows in the order of the invokers. The other members that ISnomedAttribute declares,
// asSnomedGrammar and ParsedForm, are left out here and remain available to C++ alone.
constexpr TNativeDescEntry kEntries[] = {
    {"Getname", 1, 0, kDescParams0, "ICD", &ICDDesc},
    {"Getvalue", 1, 0, kDescParams1, "ISnomedUtterance", &ISnomedUtteranceDesc},
    {"Validate", 1, 0, kDescParams2, "IOCLBoolean", &IOCLBooleanDesc},
    {"Setname", 0, 0, kDescParams3, "", nullptr},
    {"Setvalue", 0, 0, kDescParams4, "", nullptr}};
// Rows 0 and 3 share the property "name", rows 1 and 4 the property "value". A mismatch in these
// strings would separate a getter from its setter even though both functions still worked.
constexpr TNativeSlot kOwnSlots[] = {
    {"Getname",
     "name",
     TNativeSlotKind::Getter,
     {},
     {TNativeKind::Interface, &InterfaceIdOf<ICD>, "ICD"},
     &Invoke0},
    {"Getvalue",
     "value",
     TNativeSlotKind::Getter,
     {},
     {TNativeKind::Interface, &InterfaceIdOf<ISnomedUtterance>, "ISnomedUtterance"},
     &Invoke1},
    {"Validate",
     "",
     TNativeSlotKind::Method,
     kSlotParams2,
     {TNativeKind::Interface, &InterfaceIdOf<IOCLBoolean>, "IOCLBoolean"},
     &Invoke2},
    {"Setname", "name", TNativeSlotKind::Setter, kSlotParams3, {}, &Invoke3},
    {"Setvalue", "value", TNativeSlotKind::Setter, kSlotParams4, {}, &Invoke4}};

// Does for the attribute what the expression's Cast does: the pointer has to be read back as
// ISnomedAttribute*. Each descriptor must carry the Cast of its own namespace, since the void*
// type cannot reveal a mix-up at compile time.
void* Cast(IInterface* object) {
  return InterfaceCast<ISnomedAttribute>(object);
}

const TNativeSlotTable& SlotTable() {
  static const TNativeSlotTable table = MakeSlotTable(ISnomedAttributeDesc);
  return table;
}

}  // namespace ISnomedAttributeTable

// Names ICDDesc as parent because an attribute is itself a CD, so the CD members are described
// there and the two counts cover just the five slots added here.
constinit const TNativeInterfaceDesc ISnomedAttributeDesc{
    .Name = "ISnomedAttribute",
    .Parent = &ICDDesc,
    .Guid = ISnomedAttribute::kIID,
    .UnitName = "SnomedExpression",
    .MethodCount = 5,
    .MethodInfoCount = 5,
    .Entries = ISnomedAttributeTable::kEntries,
    .Id = &InterfaceIdOf<ISnomedAttribute>,
    .Cast = &ISnomedAttributeTable::Cast,
    .OwnSlots = ISnomedAttributeTable::kOwnSlots,
    .SlotTable = &ISnomedAttributeTable::SlotTable,
};

namespace ISnomedAttributeGroupTable {

// The group's slots follow the attribute's layout: two getters, one validation method, two
// setters.
constexpr TNativeDescParam kDescParams0[] = {
    {0, "Self", "ISnomedAttributeGroup", &ISnomedAttributeGroupDesc}};
void Invoke0(const TNativeRef& self, std::span<const TNativeValue>, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedAttributeGroup>(ISnomedAttributeGroupDesc)->GetgroupID());
}

constexpr TNativeDescParam kDescParams1[] = {
    {0, "Self", "ISnomedAttributeGroup", &ISnomedAttributeGroupDesc}};
// Uses the same sequence interface as an expression's own attributes, so a rule can treat grouped
// and ungrouped attributes alike.
void Invoke1(const TNativeRef& self, std::span<const TNativeValue>, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedAttributeGroup>(ISnomedAttributeGroupDesc)->Getattributes());
}

constexpr TNativeDescParam kDescParams2[] = {
    {0, "Self", "ISnomedAttributeGroup", &ISnomedAttributeGroupDesc},
    {0, "ParentConceptID", "IOCLString", &IOCLStringDesc}};
constexpr TNativeParam kSlotParams2[] = {
    {"ParentConceptID", {TNativeKind::Interface, &InterfaceIdOf<IOCLString>, "IOCLString"}}};
// Calls the group's validate with the parent concept id. The group answers false when it has no
// parsed form, so a false result does not by itself show that an attribute was rejected.
void Invoke2(const TNativeRef& self, std::span<const TNativeValue> args, TNativeValue& result) {
  result = TNativeValue(self.As<ISnomedAttributeGroup>(ISnomedAttributeGroupDesc)
                            ->validate(SnomedSlotArg<IOCLString>(args[0])));
}

constexpr TNativeDescParam kDescParams3[] = {
    {0, "Self", "ISnomedAttributeGroup", &ISnomedAttributeGroupDesc},
    {0, "Value", "IOCLString", &IOCLStringDesc}};
constexpr TNativeParam kSlotParams3[] = {
    {"Value", {TNativeKind::Interface, &InterfaceIdOf<IOCLString>, "IOCLString"}}};
// The identifier is a rule string and not a number, so it is passed on without conversion.
void Invoke3(const TNativeRef& self, std::span<const TNativeValue> args, TNativeValue&) {
  self.As<ISnomedAttributeGroup>(ISnomedAttributeGroupDesc)
      ->SetgroupID(SnomedSlotArg<IOCLString>(args[0]));
}

constexpr TNativeDescParam kDescParams4[] = {
    {0, "Self", "ISnomedAttributeGroup", &ISnomedAttributeGroupDesc},
    {0, "Value", "ISequence_SnomedAttribute_", &ISequence_SnomedAttribute_Desc}};
constexpr TNativeParam kSlotParams4[] = {
    {"Value",
     {TNativeKind::Interface, &InterfaceIdOf<ISequence_SnomedAttribute_>,
      "ISequence_SnomedAttribute_"}}};
// Replaces the group's whole attribute sequence. To change a single attribute, a rule works on the
// sequence returned by the getter.
void Invoke4(const TNativeRef& self, std::span<const TNativeValue> args, TNativeValue&) {
  self.As<ISnomedAttributeGroup>(ISnomedAttributeGroupDesc)
      ->Setattributes(SnomedSlotArg<ISequence_SnomedAttribute_>(args[0]));
}

// The counts of 5 in the group's descriptor stand for these rows, and kOwnSlots below must keep
// the same order.
constexpr TNativeDescEntry kEntries[] = {
    {"GetgroupID", 1, 0, kDescParams0, "IOCLString", &IOCLStringDesc},
    {"Getattributes", 1, 0, kDescParams1, "ISequence_SnomedAttribute_",
     &ISequence_SnomedAttribute_Desc},
    {"validate", 1, 0, kDescParams2, "IOCLBoolean", &IOCLBooleanDesc},
    {"SetgroupID", 0, 0, kDescParams3, "", nullptr},
    {"Setattributes", 0, 0, kDescParams4, "", nullptr}};
// Row 2 is a method, so its property name is empty and its parameters come from kSlotParams2. Rows
// 0 and 1 take no arguments, and rows 3 and 4 return nothing.
constexpr TNativeSlot kOwnSlots[] = {
    {"GetgroupID",
     "groupID",
     TNativeSlotKind::Getter,
     {},
     {TNativeKind::Interface, &InterfaceIdOf<IOCLString>, "IOCLString"},
     &Invoke0},
    {"Getattributes",
     "attributes",
     TNativeSlotKind::Getter,
     {},
     {TNativeKind::Interface, &InterfaceIdOf<ISequence_SnomedAttribute_>,
      "ISequence_SnomedAttribute_"},
     &Invoke1},
    {"validate",
     "",
     TNativeSlotKind::Method,
     kSlotParams2,
     {TNativeKind::Interface, &InterfaceIdOf<IOCLBoolean>, "IOCLBoolean"},
     &Invoke2},
    {"SetgroupID", "groupID", TNativeSlotKind::Setter, kSlotParams3, {}, &Invoke3},
    {"Setattributes", "attributes", TNativeSlotKind::Setter, kSlotParams4, {}, &Invoke4}};

void* Cast(IInterface* object) {
  return InterfaceCast<ISnomedAttributeGroup>(object);
}

// Passes the group's own descriptor. The reference back to the descriptor that holds this
// function's address works because the descriptor is declared in the header and complete before
// any call.
const TNativeSlotTable& SlotTable() {
  static const TNativeSlotTable table = MakeSlotTable(ISnomedAttributeGroupDesc);
  return table;
}

}  // namespace ISnomedAttributeGroupTable

// The parent is IOCLAnyDesc and not ICDDesc, in step with the C++ interface: naming the CD
// descriptor here would describe members that a group does not implement.
constinit const TNativeInterfaceDesc ISnomedAttributeGroupDesc{
    .Name = "ISnomedAttributeGroup",
    .Parent = &IOCLAnyDesc,
    .Guid = ISnomedAttributeGroup::kIID,
    .UnitName = "SnomedExpression",
    .MethodCount = 5,
    .MethodInfoCount = 5,
    .Entries = ISnomedAttributeGroupTable::kEntries,
    .Id = &InterfaceIdOf<ISnomedAttributeGroup>,
    .Cast = &ISnomedAttributeGroupTable::Cast,
    .OwnSlots = ISnomedAttributeGroupTable::kOwnSlots,
    .SlotTable = &ISnomedAttributeGroupTable::SlotTable,
};

namespace ISequence_SnomedAttribute_Table {

// Needed even though the sequence adds no slots, because a typed pointer must still be obtained
// from a general interface, for example when a rule assigns an attributes property.
void* Cast(IInterface* object) {
  return InterfaceCast<ISequence_SnomedAttribute_>(object);
}

// Built from a descriptor without slots of its own, so what there is to describe comes through the
// parent sequence descriptor.
const TNativeSlotTable& SlotTable() {
  static const TNativeSlotTable table = MakeSlotTable(ISequence_SnomedAttribute_Desc);
  return table;
}

}  // namespace ISequence_SnomedAttribute_Table

// Entries and OwnSlots are left out, so they take their defaults, and both counts are 0 to match.
// Rules use the operations described by IOCLSequenceDesc; the item type is not given here but
// passed in when the class is registered.
constinit const TNativeInterfaceDesc ISequence_SnomedAttribute_Desc{
    .Name = "ISequence_SnomedAttribute_",
    .Parent = &IOCLSequenceDesc,
    .Guid = ISequence_SnomedAttribute_::kIID,
    .UnitName = "SnomedExpression",
    .MethodCount = 0,
    .MethodInfoCount = 0,
    .Id = &InterfaceIdOf<ISequence_SnomedAttribute_>,
    .Cast = &ISequence_SnomedAttribute_Table::Cast,
    .SlotTable = &ISequence_SnomedAttribute_Table::SlotTable,
};

namespace ISequence_SnomedAttributeGroup_Table {

// Yields an ISequence_SnomedAttributeGroup_ pointer. The two sequence interfaces share a base but
// are unrelated to each other, so a pointer from one Cast must not be read as the other type.
void* Cast(IInterface* object) {
  return InterfaceCast<ISequence_SnomedAttributeGroup_>(object);
}

const TNativeSlotTable& SlotTable() {
  static const TNativeSlotTable table = MakeSlotTable(ISequence_SnomedAttributeGroup_Desc);
  return table;
}

}  // namespace ISequence_SnomedAttributeGroup_Table

// Differs from the attribute sequence's descriptor in name, GUID, id and functions. When copying
// such a block for a new sequence, all of these have to change together.
constinit const TNativeInterfaceDesc ISequence_SnomedAttributeGroup_Desc{
    .Name = "ISequence_SnomedAttributeGroup_",
    .Parent = &IOCLSequenceDesc,
    .Guid = ISequence_SnomedAttributeGroup_::kIID,
    .UnitName = "SnomedExpression",
    .MethodCount = 0,
    .MethodInfoCount = 0,
    .Id = &InterfaceIdOf<ISequence_SnomedAttributeGroup_>,
    .Cast = &ISequence_SnomedAttributeGroup_Table::Cast,
    .SlotTable = &ISequence_SnomedAttributeGroup_Table::SlotTable,
};

// Works in three passes: the package with its import, then the five interfaces, then the five
// implementing classes, whose handles are stored for DoGetInstanceType. The package comes first
// because the later names are qualified with it, and its import covers the CD types that the
// descriptors refer to.
void RegisterSnomedExpressionPackage() {
  TOCLClassRegistry& registry = OCLRegistry();
  registry.RegisterPackage(kSnomedExpressionPackage, {"iso_21090_datatypes"});
  // The qualified name is written once here and again in the class registration below. The two
  // strings must be identical for the interface and its implementing class to be listed under one
  // name.
  registry.AddIntf("SNOMED_CT::SnomedUtterance", ISnomedUtteranceDesc);
  registry.AddIntf("SNOMED_CT::SnomedAttribute", ISnomedAttributeDesc);
  registry.AddIntf("SNOMED_CT::SnomedAttributeGroup", ISnomedAttributeGroupDesc);
  registry.AddIntf("SNOMED_CT::Sequence(SnomedAttribute)", ISequence_SnomedAttribute_Desc);
  registry.AddIntf("SNOMED_CT::Sequence(SnomedAttributeGroup)",
                   ISequence_SnomedAttributeGroup_Desc);
  // Stores the returned class through the reference that RegisteredClass gives. The last argument
  // is null because an expression is not a collection, and the same goes for the attribute and the
  // group.
  TSnomedUtterance::RegisteredClass() = registry.RegisterRTTIInterface(
      "SNOMED_CT::SnomedUtterance", ISnomedUtteranceDesc, &TSnomedUtterance::Factory(), nullptr);
  TSnomedAttribute::RegisteredClass() = registry.RegisterRTTIInterface(
      "SNOMED_CT::SnomedAttribute", ISnomedAttributeDesc, &TSnomedAttribute::Factory(), nullptr);
  TSnomedAttributeGroup::RegisteredClass() =
      registry.RegisterRTTIInterface("SNOMED_CT::SnomedAttributeGroup", ISnomedAttributeGroupDesc,
                                     &TSnomedAttributeGroup::Factory(), nullptr);
  // For a sequence the last argument is the descriptor of its items, here the attribute's. It has
  // to agree with the type that GetItemsAttribute returns.
  TSequence_SnomedAttribute_::RegisteredClass() = registry.RegisterRTTIInterface(
      "SNOMED_CT::Sequence(SnomedAttribute)", ISequence_SnomedAttribute_Desc,
      &TSequence_SnomedAttribute_::Factory(), &ISnomedAttributeDesc);
  // The item descriptor here is the group's. Swapping it with the one above would still compile,
  // as both are TNativeInterfaceDesc.
  TSequence_SnomedAttributeGroup_::RegisteredClass() = registry.RegisterRTTIInterface(
      "SNOMED_CT::Sequence(SnomedAttributeGroup)", ISequence_SnomedAttributeGroup_Desc,
      &TSequence_SnomedAttributeGroup_::Factory(), &ISnomedAttributeGroupDesc);
}

// The handles are reset before the package is removed, so none of them still holds a class of a
// package that is gone. All five assigned during registration are covered; a class added there
// needs a line here too.
void UnregisterSnomedExpressionPackage() {
  TSnomedUtterance::RegisteredClass() = nullptr;
  TSnomedAttribute::RegisteredClass() = nullptr;
  TSnomedAttributeGroup::RegisteredClass() = nullptr;
  TSequence_SnomedAttribute_::RegisteredClass() = nullptr;
  TSequence_SnomedAttributeGroup_::RegisteredClass() = nullptr;
  // Asks for the registry in the form that can return null, since unregistration may run after the
  // registry has been destroyed. In that case the handles are still cleared and there is no
  // package left to remove.
  if (TOCLClassRegistry* registry = OCLRegistryOrNull())
    registry->UnregisterPackage(kSnomedExpressionPackage);
}

}  // namespace halyard
