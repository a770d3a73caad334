/*
 * Builds, prints, orders and tests SNOMED CT expressions kept as trees: the value of an attribute
 * is an utterance again, so printing, validation and implication recurse through the values. Text
 * enters through ParseSnomedExpression, a lone code through CreateFromCode. What the tree doesn't
 * hold, such as preferred names, the hierarchy and short canonical forms, is asked of the shared
 * SMCache(). Implication tries equal text, then the hierarchy, then canonical forms, and attribute
 * lists use it to keep the more specific value. Synonyms and CanononicalForm store their results,
 * so an expression should be complete before either is called.
 */
#include "terminology/ebSnomedGrammar.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7Exceptions.h"
#include "terminology/ebSMObjects.h"
#include "terminology/ebSMQueries.h"
#include "terminology/ebSnomedCTParser.h"
#include "util/UtilExceptions.h"
#include "util/ebConst.h"

namespace halyard {

namespace {

// Concepts built here carry this system name while attribute names from CreateValued carry "SCT",
// so test a system with IsSnomedCodingSystem rather than against one literal.
constexpr const char* kSnomedCodingSystem = "SNOMED-CT";

// Decides between a code and a name. Empty text, signs and blanks all fail, and the text is never
// converted to a number, so a long code can't overflow.
bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// Valid indexes run from 0 to size - 1; others raise EListError. An entry in range that doesn't
// support the wanted interface comes back as null.
template <class I>
TRef<I> At(const TInterfaceList& list, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return Supports<I>(list[static_cast<std::size_t>(index)]);
}

// Replaces an existing entry only: an index equal to the size raises EListError instead of
// appending.
void Put(TInterfaceList& list, std::int32_t index, const TRef<IInterface>& value) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  list[static_cast<std::size_t>(index)] = value;
}

// Orders codes as text, not by numeric value: "100" comes before "99" because '1' is less than
// '9'.
std::int32_t CompareText(const std::string& a, const std::string& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

std::string PreferredNameOf(const std::string& code) {
  return SMCache()->RetrieveConcept(code)->PreferredName();
}

std::string Joined(const TInterfaceList& attributes, bool verbose) {
  std::string text;
  for (const TRef<IInterface>& entry : attributes) {
    if (!text.empty()) text += ",";
    text += Supports<IebSnomedAttribute>(entry)->asSnomedGrammar(verbose);
  }
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Coded values, attributes, groups and attribute lists

TebCodedValue::TebCodedValue(std::string code, std::string name, std::string codeSystem)
    : Fcode(std::move(code)), FCodeSystem(std::move(codeSystem)), FName(std::move(name)) {}

// An object that is not a coded value compares as equal, which leaves it where it stands in a
// stable sort.
std::int32_t TebCodedValue::Compare(const TRef<IInterface>& other) {
  TRef<IebCodedValue> value = Supports<IebCodedValue>(other);
  return value ? CompareText(Fcode, value->Getcode()) : 0;
}

TebSnomedAttribute::TebSnomedAttribute(TRef<IebCodedValue> name, TRef<IebSnomedUtterance> value)
    : FNameConcept(std::move(name)), FValueConcept(std::move(value)) {}

// The digits test picks the direction of the lookup: a code is kept and its name looked up, a name
// is kept and its code looked up.
TRef<TebSnomedAttribute> TebSnomedAttribute::CreateValued(const std::string& relationShip,
                                                          const TRef<IebSnomedUtterance>& value,
                                                          bool isDefining) {
  std::string code = relationShip;
  std::string name;
  if (AllDigits(relationShip)) {
    name = RelationshipNameFromCode(relationShip);
  } else {
    name = relationShip;
    code = RelationshipCodeFromName(relationShip);
    // An unknown name still gives a usable attribute: "-1" is not all digits, so it can't be
    // mistaken for a real concept code.
    if (code.empty()) code = "-1";
  }
  TRef<TebSnomedAttribute> attribute =
      MakeRef<TebSnomedAttribute>(MakeRef<TebCodedValue>(code, name, "SCT"), value);
  attribute->SetDefining(isDefining);
  return attribute;
}

std::int32_t TebSnomedAttribute::Compare(const TRef<IInterface>& other) {
  TRef<IebSnomedAttribute> attribute = Supports<IebSnomedAttribute>(other);
  if (!attribute || !FNameConcept || !attribute->GetName()) return 0;
  return CompareText(FNameConcept->Getcode(), attribute->GetName()->Getcode());
}

// Parentheses keep the refinements of a nested value apart from those of the outer expression: a
// plain value prints as 30=40, a refined one as 30=(40:50=60).
std::string TebSnomedAttribute::asSnomedGrammar(bool verbose) {
  std::string text = FNameConcept->Getcode();
  if (verbose) text += "|" + PreferredNameOf(FNameConcept->Getcode()) + "|";
  text += "=";
  const std::string value = FValueConcept->asSnomedGrammar(verbose);
  return text + (FValueConcept->isComplex() ? "(" + value + ")" : value);
}

// The allowed names depend on the top-level concept above the parent, not on the parent itself, so
// parents in the same hierarchy accept the same attributes. The value is then validated as an
// expression of its own, with its own first focus concept as parent.
bool TebSnomedAttribute::Validate(const std::string& parentConceptID) {
  TRef<ISMConcept> parent = SMCache()->RetrieveConcept(parentConceptID);
  TStringList allowed;
  GetAllowedRelationshipsForCode(parent->TopLevelConcept(), allowed);
  const std::string code = FNameConcept->Getcode();
  if (allowed.IndexOf(code) < 0) {
    QDLogger().SendMsg(Format(kFailedAttributeValidation, {parentConceptID, code}));
    return false;
  }
  return FValueConcept->Validate();
}

// Groups are ordered by their first attribute alone, so the order inside a group affects where it
// sorts. An empty group compares as equal.
std::int32_t TebSnomedAttributeGroup::Compare(const TRef<IInterface>& other) {
  TRef<IebSnomedAttributeGroup> group = Supports<IebSnomedAttributeGroup>(other);
  if (!group || FAttributes.empty() || group->Count() == 0) return 0;
  return Supports<IebCompare>(FAttributes.front())->Compare(group->Attributes().front());
}

std::string TebSnomedAttributeGroup::asSnomedGrammar(bool verbose) {
  return "{" + Joined(FAttributes, verbose) + "}";
}

TRef<IebSnomedAttribute> TebSnomedAttributeGroup::GetAttribute(std::int32_t index) {
  return At<IebSnomedAttribute>(FAttributes, index);
}

void TebSnomedAttributeGroup::SetAttribute(std::int32_t index,
                                           const TRef<IebSnomedAttribute>& value) {
  Put(FAttributes, index, value);
}

// Stops at the first attribute that fails; an empty group is valid.
bool TebSnomedAttributeGroup::Validate(const std::string& parentConceptID) {
  for (const TRef<IInterface>& entry : FAttributes)
    if (!Supports<IebSnomedAttribute>(entry)->Validate(parentConceptID)) return false;
  return true;
}

// Without inheritance evaluation the attribute is simply appended, duplicates included. With it,
// the values of entries having the same name code are compared through implies, which may consult
// the concept cache.
void TebSnomedAttributeList::AddAttribute(const TRef<IebSnomedAttribute>& attribute,
                                          bool inheritanceEvaluation) {
  if (!inheritanceEvaluation) {
    FAttributes.push_back(attribute);
    return;
  }
  const std::string code = attribute->GetName()->Getcode();
  // Fixed before the loop, so entries appended inside it are not compared with the attribute they
  // came from.
  const std::size_t present = FAttributes.size();
  bool sameName = false;
  for (std::size_t index = 0; index < present; ++index) {
    TRef<IebSnomedAttribute> existing = Supports<IebSnomedAttribute>(FAttributes[index]);
    if (existing->GetName()->Getcode() != code) continue;
    sameName = true;
    // The existing value is equal or more specific, so the new one adds nothing. With 41 a
    // descendant of 40, an existing 30=41 absorbs a new 30=40; in the reverse case the next test
    // replaces 40 by 41. The replacement happens inside the existing attribute object, so other
    // holders of that object see the new value too.
    if (existing->GetValue()->implies(attribute->GetValue())) continue;
    if (attribute->GetValue()->implies(existing->GetValue()))
      existing->SetValue(attribute->GetValue());
    else
      FAttributes.push_back(attribute);
  }
  if (!sameName) FAttributes.push_back(attribute);
}

TRef<IebSnomedAttribute> TebSnomedAttributeList::GetAttribute(std::int32_t index) {
  return At<IebSnomedAttribute>(FAttributes, index);
}

void TebSnomedAttributeList::SetAttribute(std::int32_t index,
                                          const TRef<IebSnomedAttribute>& value) {
  Put(FAttributes, index, value);
}

// ---------------------------------------------------------------------------------------------
// Utterances

TebSnomedUtterance::TebSnomedUtterance() : FCanononicalForm(MakeRef<TsmCanonicalList>()) {}

TRef<TebSnomedUtterance> TebSnomedUtterance::CreateFromCode(const std::string& code,
                                                            const std::string& displayName) {
  HALYARD_ASSERT(AllDigits(code), kOnlySimpleCode);
  TRef<TebSnomedUtterance> utterance = MakeRef<TebSnomedUtterance>();
  TRef<IebCodedValue> focus = MakeRef<TebCodedValue>(code, displayName, kSnomedCodingSystem);
  // The same object serves as wrapped concept and as focus, so a later Setcode or SetName on the
  // utterance changes the focus concept as well.
  utterance->FWrappedConcept = focus;
  utterance->Fconcepts.push_back(focus);
  return utterance;
}

// Only the first focus concepts are compared; refinements play no part in the order.
std::int32_t TebSnomedUtterance::Compare(const TRef<IInterface>& other) {
  TRef<IebSnomedUtterance> utterance = Supports<IebSnomedUtterance>(other);
  if (!utterance || Fconcepts.empty() || utterance->Count() == 0) return 0;
  return CompareText(GetConcept(0)->Getcode(), utterance->GetConcept(0)->Getcode());
}

// Created on first use, so the coded-value getters and setters work on an utterance that was never
// given a wrapped concept.
TRef<IebCodedValue> TebSnomedUtterance::GetWrappedConcept() {
  if (!FWrappedConcept) FWrappedConcept = MakeRef<TebCodedValue>();
  return FWrappedConcept;
}

// A complex expression has no single code of its own, hence the wrapped concept. Setcode writes to
// the wrapped concept, so for a simple expression the new code shows here only when that object is
// also the focus.
std::string TebSnomedUtterance::Getcode() {
  if (!isComplex() && Fconcepts.size() == 1) return GetConcept(0)->Getcode();
  return GetWrappedConcept()->Getcode();
}

std::string TebSnomedUtterance::GetName() {
  TRef<IebCodedValue> wrapped = GetWrappedConcept();
  // The fetched name is stored in the wrapped concept, which spares later calls the lookup.
  if (wrapped->GetName().empty()) wrapped->SetName(PreferredNameOf(wrapped->Getcode()));
  return wrapped->GetName();
}

bool TebSnomedUtterance::isComplex() {
  return !FGroups.empty() || !FAttributes.empty() || Fconcepts.size() > 1;
}

// Appends to what is already there. An entry that is not a group is filed as an attribute without
// a further check.
void TebSnomedUtterance::AddRefinements(const TInterfaceList& sequence) {
  for (const TRef<IInterface>& entry : sequence)
    (Supports<IebSnomedAttributeGroup>(entry) ? FGroups : FAttributes).push_back(entry);
}

// Foci 10 and 20 with attribute 30=40 and a group of 50=60 and 70=80 print as
// 10+20:30=40{50=60,70=80}. With a group only, the result is 10:{50=60}. SameExpression relies on
// this text, so a change of format must keep equal expressions equal.
std::string TebSnomedUtterance::asSnomedGrammar(bool verbose) {
  std::string text;
  for (const TRef<IInterface>& entry : Fconcepts) {
    if (!text.empty()) text += "+";
    const std::string code = Supports<IebCodedValue>(entry)->Getcode();
    text += code;
    if (verbose) text += "|" + PreferredNameOf(code) + "|";
  }
  if (FAttributes.empty() && FGroups.empty()) return text;
  text += ":" + Joined(FAttributes, verbose);
  for (const TRef<IInterface>& group : FGroups)
    text += Supports<IebSnomedAttributeGroup>(group)->asSnomedGrammar(verbose);
  return text;
}

TRef<IebSnomedAttribute> TebSnomedUtterance::GetAttribute(std::int32_t index) {
  return At<IebSnomedAttribute>(FAttributes, index);
}
TRef<IebCodedValue> TebSnomedUtterance::GetConcept(std::int32_t index) {
  return At<IebCodedValue>(Fconcepts, index);
}
TRef<IebSnomedAttributeGroup> TebSnomedUtterance::GetGroup(std::int32_t index) {
  return At<IebSnomedAttributeGroup>(FGroups, index);
}
void TebSnomedUtterance::SetAttribute(std::int32_t index, const TRef<IebSnomedAttribute>& value) {
  Put(FAttributes, index, value);
}
void TebSnomedUtterance::SetConcept(std::int32_t index, const TRef<IebCodedValue>& value) {
  Put(Fconcepts, index, value);
}
void TebSnomedUtterance::SetGroup(std::int32_t index, const TRef<IebSnomedAttributeGroup>& value) {
  Put(FGroups, index, value);
}

void TebSnomedUtterance::Sort() {
  // Stable, so that sorting a printed and re-read expression changes nothing.
  const auto before = [](const TRef<IInterface>& a, const TRef<IInterface>& b) {
    // Each stored entry has to support IebCompare, since the result of Supports is used at once.
    return Supports<IebCompare>(a)->Compare(b) < 0;
  };
  // Sorting stays at this level: attributes inside a group and the expressions used as values keep
  // their order.
  std::stable_sort(Fconcepts.begin(), Fconcepts.end(), before);
  std::stable_sort(FGroups.begin(), FGroups.end(), before);
  std::stable_sort(FAttributes.begin(), FAttributes.end(), before);
}

const TStringList& TebSnomedUtterance::Synonyms() {
  if (!FSynonyms) {
    // Filled locally and stored last, so a lookup that throws leaves the member unset and the next
    // call tries again. No focus or several foci give an empty list, which is stored too.
    auto synonyms = std::make_unique<TStringList>();
    if (Fconcepts.size() == 1) SMCache()->SynonymOf(GetConcept(0)->Getcode(), *synonyms);
    FSynonyms = std::move(synonyms);
  }
  return *FSynonyms;
}

// Takes the name of the first focus concept from the cache, whereas GetName prefers a name already
// set on the wrapped concept.
std::string TebSnomedUtterance::PreferredName() {
  return Fconcepts.empty() ? std::string() : PreferredNameOf(GetConcept(0)->Getcode());
}

std::string TebSnomedUtterance::TopLevelConceptId() {
  HALYARD_ASSERT(!Fconcepts.empty(), kNoConcepts);
  return SMCache()->RetrieveConcept(GetConcept(0)->Getcode())->TopLevelConcept();
}

// Group boundaries are lost here, so the canonical forms, HasRelationship and Defining_attributes
// treat grouped and ungrouped attributes alike.
std::vector<TRef<IebSnomedAttribute>> TebSnomedUtterance::AllAttributes() {
  std::vector<TRef<IebSnomedAttribute>> all;
  for (const TRef<IInterface>& entry : FAttributes)
    all.push_back(Supports<IebSnomedAttribute>(entry));
  for (const TRef<IInterface>& group : FGroups)
    for (const TRef<IInterface>& entry : Supports<IebSnomedAttributeGroup>(group)->Attributes())
      all.push_back(Supports<IebSnomedAttribute>(entry));
  return all;
}

TRef<IsmCanonicalList> TebSnomedUtterance::CanonicalForm(bool verbose) {
  HALYARD_ASSERT(!Fconcepts.empty(), kConceptCountZero);
  // This list is extended below and then returned, so it has to be one the caller may change.
  TRef<IsmCanonicalList> form = SMCache()->ShortCanonicalForm(GetConcept(0)->Getcode(), verbose);
  for (std::size_t index = 1; index < Fconcepts.size(); ++index)
    form->AddList(SMCache()->ShortCanonicalForm(
                      Supports<IebCodedValue>(Fconcepts[index])->Getcode(), verbose),
                  false);
  // Each attribute value is reduced to the code of its first focus concept: 30=(40:50=60)
  // contributes 30 with 40. CanononicalForm keeps the whole value text instead. A value without
  // focus concepts raises EListError.
  for (const TRef<IebSnomedAttribute>& attribute : AllAttributes())
    form->AddItem(
        TsmCanonicalItem::CreateValued(RelationshipFromCode(attribute->GetName()->Getcode()),
                                       attribute->GetValue()->GetConcept(0)->Getcode()),
        false);
  return form;
}

TRef<IsmCanonicalList> TebSnomedUtterance::CanononicalForm() {
  // A filled list is returned as it stands, so changes to the expression after that don't reach
  // it. An empty one is computed again at the next call.
  if (FCanononicalForm->GetCount() > 0) return FCanononicalForm;
  for (const TRef<IInterface>& entry : Fconcepts)
    FCanononicalForm->AddList(
        SMCache()->ShortCanonicalForm(Supports<IebCodedValue>(entry)->Getcode(), false), true);
  for (const TRef<IebSnomedAttribute>& attribute : AllAttributes())
    FCanononicalForm->AddItem(
        TsmCanonicalItem::CreateValued(RelationshipFromCode(attribute->GetName()->Getcode()),
                                       attribute->GetValue()->asSnomedGrammar(false)),
        true);
  return FCanononicalForm;
}

// Equality is that of the printed text without names, so order counts: 10+20 and 20+10 differ
// here.
bool TebSnomedUtterance::SameExpression(const TRef<IInterface>& other) {
  if (!other) return false;
  // This test has to come first: an utterance is also a coded value, and treating it as one would
  // reduce a refined expression to a bare code.
  if (TRef<IebSnomedUtterance> utterance = Supports<IebSnomedUtterance>(other))
    return utterance->asSnomedGrammar(false) == asSnomedGrammar(false);
  if (TRef<IebCodedValue> value = Supports<IebCodedValue>(other)) {
    // The digits test protects the call below, because CreateFromCode asserts on anything else.
    if (!IsSnomedCodingSystem(value->GetCodeSystem()) || !AllDigits(value->Getcode())) return false;
    return TebSnomedUtterance::CreateFromCode(value->Getcode(), value->GetName())
               ->asSnomedGrammar(false) == asSnomedGrammar(false);
  }
  return false;
}

// One matching focus is enough, since a combination such as 10+20 is at once a kind of 10 and a
// kind of 20.
bool TebSnomedUtterance::FocusIsOrDescendsFrom(const std::string& conceptID) {
  for (const TRef<IInterface>& entry : Fconcepts) {
    TRef<ISMConcept> focus = SMCache()->RetrieveConcept(Supports<IebCodedValue>(entry)->Getcode());
    if (focus->ConceptID() == conceptID || focus->IsChildOf(conceptID)) return true;
  }
  return false;
}

// For a simple expression the hierarchy alone decides. Canonical forms are compared only when
// refinements or further foci could make the expression fit a concept that none of its foci
// descends from.
bool TebSnomedUtterance::impliesConceptID(const std::string& conceptID) {
  if (FocusIsOrDescendsFrom(conceptID)) return true;
  if (!isComplex()) return false;
  SMCache()->RetrieveConcept(conceptID);
  // The direction matters: the more general side is the receiver and the form of this expression
  // is the argument. Swapping them would reverse the implication.
  return SMCache()
      ->ShortCanonicalForm(conceptID, false)
      ->IncludesConcept(CanonicalForm(false), true);
}

// Runs from the cheapest test to the dearest, and null is never implied.
bool TebSnomedUtterance::implies(const TRef<IebSnomedUtterance>& other) {
  if (!other) return false;
  if (SameExpression(other)) return true;
  // Refinements on this side don't matter here, as they only narrow the focus: 10:30=40 implies 10
  // and each ancestor of 10.
  if (!other->isComplex() && other->Count() > 0 &&
      FocusIsOrDescendsFrom(other->GetConcept(0)->Getcode()))
    return true;
  // Between two simple expressions the hierarchy test above has already given the answer.
  if (!other->isComplex() && !isComplex()) return false;
  return other->CanonicalForm(false)->IncludesConcept(CanonicalForm(false), true);
}

// A coded value from another coding system is never implied, and neither is null.
bool TebSnomedUtterance::impliesCodedValue(const TRef<IebCodedValue>& other) {
  if (SameExpression(other)) return true;
  if (other && IsSnomedCodingSystem(other->GetCodeSystem()))
    return impliesConceptID(other->Getcode());
  return false;
}

bool TebSnomedUtterance::HasRelationship(const std::string& otherConceptCode,
                                         const std::string& relationShipID) {
  // The is-a case compares codes directly, without the hierarchy: a focus that merely descends
  // from the other concept gives false. Use impliesConceptID for that question.
  if (relationShipID == kIsARelationship) {
    return std::any_of(Fconcepts.begin(), Fconcepts.end(), [&](const TRef<IInterface>& entry) {
      return Supports<IebCodedValue>(entry)->Getcode() == otherConceptCode;
    });
  }
  // The other side may be a full expression here, and text that doesn't parse gives false. For
  // 10:30=40, asking for 50 under relationship 30 is true when 40 implies 50.
  TRef<IebSnomedUtterance> other = ParseSnomedExpression(otherConceptCode, "");
  if (!other) return false;
  for (const TRef<IebSnomedAttribute>& attribute : AllAttributes())
    if (attribute->GetName()->Getcode() == relationShipID && attribute->GetValue()->implies(other))
      return true;
  return false;
}

// Combines what the terminology defines for each focus concept with what the expression itself
// states, merging entries of the same name by specificity.
TRef<IebSnomedAttributeList> TebSnomedUtterance::Defining_attributes() {
  TRef<IebSnomedAttributeList> list = MakeRef<TebSnomedAttributeList>();
  for (const TRef<IInterface>& entry : Fconcepts) {
    TRef<ISMAttributeQuery> query =
        SMCache()->AttributesQueryObject(Supports<IebCodedValue>(entry)->Getcode());
    // Has to be set before the query runs, so that it restricts the rows to defining
    // relationships.
    query->SetDefiningRelationShip(true);
    TRef<ISMConceptList> rows = SMCache()->SnomedAttributeQuery(query);
    for (std::int32_t index = 0; index < rows->ChildCount(); ++index) {
      TRef<ISMConcept> row = rows->GetChildConcept(index);
      // A row has two roles: as a concept it is the value of the attribute, as a relationship it
      // tells which attribute it belongs to.
      TRef<ISMRelationShip> relationship = Supports<ISMRelationShip>(row);
      TRef<ISMConcept> attributeConcept =
          SMCache()->RetrieveConcept(relationship->GetRelationShipID());
      TRef<IebCodedValue> name = MakeRef<TebCodedValue>(
          attributeConcept->ConceptID(), attributeConcept->PreferredName(), kSnomedCodingSystem);
      list->AddAttribute(
          MakeRef<TebSnomedAttribute>(name, TebSnomedUtterance::CreateFromCode(
                                                row->ConceptID(), row->FullySpecifiedName())),
          true);
    }
  }
  // Added after the inherited ones so that they can refine them: an inherited 30=40 and a stated
  // 30=41, with 41 below 40, leave the single entry 30=41.
  for (const TRef<IebSnomedAttribute>& attribute : AllAttributes())
    list->AddAttribute(attribute, true);
  return list;
}

// The first focus concept is the parent against which each attribute and group is checked. An
// utterance without focus concepts trips the assertion, which lies outside the try and so is not
// turned into false by this call.
bool TebSnomedUtterance::Validate() {
  HALYARD_ASSERT(!Fconcepts.empty(), kNoParentConcepts);
  try {
    const std::string parent = GetConcept(0)->Getcode();
    // Looked up even when there are no refinements, so that a bare code is checked as well.
    SMCache()->RetrieveConcept(parent);
    for (const TRef<IInterface>& entry : FAttributes)
      if (!Supports<IebSnomedAttribute>(entry)->Validate(parent)) return false;
    for (const TRef<IInterface>& group : FGroups)
      if (!Supports<IebSnomedAttributeGroup>(group)->Validate(parent)) return false;
    return true;
  } catch (const EHL7FailedMethod&) {
    return false;
  }
}

TRef<IebSnomedUtterance> ParseSnomedExpression(const std::string& text,
                                               const std::string& displayName) {
  TRef<ISnomedCTParser> parser = CreateSnomedCTParser();
  if (!parser->Parse(text)) return nullptr;
  TRef<IebSnomedUtterance> result = parser->GetSnomedYacc()->FParseResult;
  // Replaces a name set during parsing. With an empty display name, GetName later fetches the
  // preferred name.
  if (result) result->SetName(displayName);
  return result;
}

}  // namespace halyard
