// SNOMED CT expression values: the CD view, the mirror of the parsed expression, the
// terminology look-ups, canonical form, validation and subsumption.
#include "vmr/SnomedExpression.h"

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StringList.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7Exceptions.h"
#include "iso21090/isoCast.h"
#include "iso21090/isoText.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLImpl.h"
#include "terminology/ebSMObjects.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

// Null and undefined both become empty text, so callers that compare or look up the result cannot
// tell a missing code from an empty one.
std::string SnomedTextOf(const TRef<IOCLString>& value) {
  return value && !value->unDefined() ? value->GetasString() : std::string();
}

TRef<IOCLBoolean> SnomedBool(bool value) {
  return TOCLBoolean::BooleanValue(value);
}

// A SNOMED CT CD of `code` with `term` as its display text (an ST in "en", present when empty).
TRef<ICD> SnomedCDOf(const std::string& code, const std::string& term) {
  return TRef<ICD>(TCD::CreateSNOMED_CD(OCLNewString(code), OCLNewString(term)).get());
}

// The CD fields' own order, for values that do not compare by their parsed expression: the code
// texts when the code systems agree, else the code systems.
bool CodedLessThan(TCD& self, const TRef<IOCLAny>& other) {
  if (!other) return false;
  // The result is dereferenced without a null check, so `other` has to be a CD by this point; both
  // callers in this file make the same cast before they get here.
  TRef<ICD> otherCD = IsoCast<ICD>(other.get());
  // The qualified call reads the code system stored in the CD itself and bypasses the override
  // that TSnomedUtterance answers from its wrapped concept.
  const std::string ownSystem = SnomedTextOf(self.TCD::GetcodeSystem());
  const std::string otherSystem = SnomedTextOf(otherCD->GetcodeSystem());
  // Codes compare as text, not as numbers: within one code system "100" sorts before "99", because
  // '1' precedes '9'. With different systems the codes are not looked at.
  if (ownSystem == otherSystem)
    return SnomedTextOf(self.Getcode()) < SnomedTextOf(otherCD->Getcode());
  return ownSystem < otherSystem;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Sequences

TRef<IRTTIClass>& TSequence_SnomedAttribute_::RegisteredClass() {
  // One slot per class, created empty on the first call. It is returned by reference so that a
  // caller can both read the registered class and replace or clear it.
  static TRef<IRTTIClass> registered;
  return registered;
}

TRef<ISnomedAttribute> TSequence_SnomedAttribute_::GetItemsAttribute(std::int32_t index) {
  // An empty element is answered as null rather than passed to the cast, so callers must be ready
  // for null as well as for a typed attribute.
  TRef<IOCLAny> element = GetItems(index);
  return element ? IsoCast<ISnomedAttribute>(element.get()) : nullptr;
}

void TSequence_SnomedAttribute_::SetItemsAttribute(std::int32_t index,
                                                   const TRef<ISnomedAttribute>& value) {
  SetItems(index, TRef<IOCLAny>(value.get()));
}

TRef<ISequence_SnomedAttribute_> TSequence_SnomedAttribute_::sortAttributes() {
  // The base sort answers a collection under its general interface; the cast brings it back under
  // the typed one, which TSnomedUtterance::sort needs to store it in Fattributes.
  return IsoCast<ISequence_SnomedAttribute_>(TOCLSequence::sort().get());
}

TRef<IRTTIClass>& TSequence_SnomedAttributeGroup_::RegisteredClass() {
  static TRef<IRTTIClass> registered;
  return registered;
}

TRef<ISnomedAttributeGroup> TSequence_SnomedAttributeGroup_::GetItemsGroup(std::int32_t index) {
  TRef<IOCLAny> element = GetItems(index);
  return element ? IsoCast<ISnomedAttributeGroup>(element.get()) : nullptr;
}

void TSequence_SnomedAttributeGroup_::SetItemsGroup(std::int32_t index,
                                                    const TRef<ISnomedAttributeGroup>& value) {
  SetItems(index, TRef<IOCLAny>(value.get()));
}

TRef<ISequence_SnomedAttributeGroup_> TSequence_SnomedAttributeGroup_::sortGroups() {
  return IsoCast<ISequence_SnomedAttributeGroup_>(TOCLSequence::sort().get());
}

// ---------------------------------------------------------------------------------------------
// Construction and the parsed mirror

TRef<IRTTIClass>& TSnomedUtterance::RegisteredClass() {
  static TRef<IRTTIClass> registered;
  return registered;
}

TRef<TSnomedUtterance> TSnomedUtterance::CreateFromSnomedGrammer(const std::string& codeOrGrammar,
                                                                 const std::string& atCode,
                                                                 const std::string& displayName) {
  TRef<TSnomedUtterance> value =
      TCD::CreateFromSNOMED_CT<TSnomedUtterance>(OCLNewString(codeOrGrammar));
  // Wraps the text in a SNOMED CT concept and parses it. Text the parser rejects still yields a
  // value, but one without a parsed form or focus concepts.
  value->SetasString(codeOrGrammar);
  // A non-empty atCode becomes the single entry of a new translation list, coded in the local code
  // system. Translations are what the observation sequence's findObservationByID compares with an
  // archetype node's code, so the code has to be stored there and not in the mirror.
  if (!atCode.empty()) {
    auto translations = MakeRef<TSequence_CD_>();
    translations->Add(TRef<IOCLAny>(
        TCD::CreateLOCAL(OCLNewString(atCode), OCLNewString(kSnomedLocalCodeSystemName)).get()));
    value->Settranslation(TRef<ISequence_CD_>(translations.get()));
  }
  // A name given here is found first by GetdisplayName, before the wrapped concept's name and
  // before any terminology look-up.
  if (!displayName.empty())
    value->SetdisplayName(
        TRef<IST>(TST::CreateValued(nullptr, nullptr, OCLNewString(displayName)).get()));
  return value;
}

TRef<TSnomedUtterance> TSnomedUtterance::CreateFromConcept(const TRef<ICD>& aConcept) {
  auto value = MakeRef<TSnomedUtterance>();
  // Stored before the try block, so the concept is kept whatever happens while its code is parsed.
  value->FwrappedConcept = aConcept;
  try {
    TRef<IOCLString> code = aConcept ? aConcept->Getcode() : nullptr;
    // Thrown inside the try so that a null concept, a null code and an undefined code all take the
    // same path as a parser failure: the reason is logged and the caller still gets a value.
    if (!code || code->unDefined()) throw EOCLException("no code to parse");
    std::string name;
    if (TRef<IST> display = aConcept->GetdisplayName(); display && !display->unDefined())
      name = display->GetasString();
    if (TRef<IebSnomedUtterance> parsed = ParseSnomedExpression(code->GetasString(), name))
      value->LoadParsed(parsed);
  } catch (const Exception& e) {
    // The value still wraps the concept; the reason goes to the framework log.
    if (TRef<IebLog> log = FrameworkLog())
      log->SendException(e, kSnomedCreateFromConceptLocation, true);
  }
  return value;
}

TRef<TSnomedUtterance> TSnomedUtterance::CreateFromParsed(const TRef<IebSnomedUtterance>& parsed) {
  auto value = MakeRef<TSnomedUtterance>();
  // The value has no wrapped concept. A single plain focus concept still gives its code through
  // Getcode, but for a complex expression Getcode answers null, as GetcodeSystem does for both.
  value->LoadParsed(parsed);
  return value;
}

TRef<TSnomedUtterance> TSnomedUtterance::CreateFromUtterance(const TRef<IebSnomedUtterance>& parsed,
                                                             const TRef<ICD>& wrappedConcept) {
  auto value = MakeRef<TSnomedUtterance>();
  // Shares the parsed form without building the mirror: the three sequences stay null, and Getcode
  // answers null, until a caller fills them as sort() does.
  value->FParsed = parsed;
  value->FwrappedConcept = wrappedConcept;
  return value;
}

TRef<TSnomedUtterance> TSnomedUtterance::CreateValued(
    const TRef<ISequence_SnomedAttribute_>& attributes, const TRef<ISequence_CD_>& concepts,
    const TRef<ISequence_SnomedAttributeGroup_>& groups, const TRef<ICD>& wrappedConcept) {
  auto value = MakeRef<TSnomedUtterance>();
  value->Fattributes = attributes;
  value->Fconcepts = concepts;
  value->Fgroups = groups;
  value->SetwrappedConcept(wrappedConcept);
  return value;
}

// Drops the wrapped concept, the parsed form and the three sequences built from it together, so
// none outlives the others. Inherited CD fields, such as translations and the value's own display
// name, are not touched.
void TSnomedUtterance::Clear() {
  Fattributes = nullptr;
  Fconcepts = nullptr;
  Fgroups = nullptr;
  FParsed = nullptr;
  FwrappedConcept = nullptr;
}

void TSnomedUtterance::SetwrappedConcept(const TRef<ICD>& value) {
  // Must come before the parse: a rejected text loads nothing, and without this step the new
  // concept would stand beside the sequences parsed from the old one.
  Clear();
  FwrappedConcept = value;
  if (value) ParseWrappedConcept();
}

// Needs FwrappedConcept to be set, since it is dereferenced unchecked; both callers assign it just
// before. The text to parse is taken from that concept's code, not from an argument.
void TSnomedUtterance::ParseWrappedConcept() {
  // A fresh parser per call (ParseSnomedExpression makes one); a rejected text leaves the value
  // as it was, the parser run time having logged the error.
  const std::string text = SnomedTextOf(FwrappedConcept->Getcode());
  if (TRef<IebSnomedUtterance> parsed = ParseSnomedExpression(text, "")) LoadParsed(parsed);
}

// Builds the GELLO view of a parsed expression, which must not be null. "11:22=33,{44=55}" gives
// one focus concept (11), one loose attribute (22=33) and one group holding 44=55. Each attribute
// value is itself an utterance loaded here, so the recursion goes as deep as the expression nests.
// Afterwards the sequences are non-null, though perhaps empty; a null Fconcepts elsewhere
// therefore means that nothing was loaded.
void TSnomedUtterance::LoadParsed(const TRef<IebSnomedUtterance>& parsed) {
  FParsed = parsed;
  auto concepts = MakeRef<TSequence_CD_>();
  for (std::int32_t index = 0; index < parsed->Count(); ++index) {
    TRef<IebCodedValue> focus = parsed->GetConcept(index);
    concepts->Add(TRef<IOCLAny>(SnomedCDOf(focus->Getcode(), focus->GetName()).get()));
  }
  Fconcepts = TRef<ISequence_CD_>(concepts.get());
  auto attributes = MakeRef<TSequence_SnomedAttribute_>();
  for (const TRef<IInterface>& entry : parsed->Attributes())
    attributes->Add(TRef<IOCLAny>(
        TSnomedAttribute::CreateFromParsed(Supports<IebSnomedAttribute>(entry)).get()));
  Fattributes = TRef<ISequence_SnomedAttribute_>(attributes.get());
  auto groups = MakeRef<TSequence_SnomedAttributeGroup_>();
  for (const TRef<IInterface>& entry : parsed->Groups())
    groups->Add(TRef<IOCLAny>(
        TSnomedAttributeGroup::CreateFromParsed(Supports<IebSnomedAttributeGroup>(entry)).get()));
  Fgroups = TRef<ISequence_SnomedAttributeGroup_>(groups.get());
}

// The index counts from 0 and Fconcepts must be non-null; callers check that, or ConceptCount,
// beforehand. A focus concept without a code gives empty text.
std::string TSnomedUtterance::ConceptCode(std::int32_t index) {
  TRef<ICD> focus = IsoCast<ICD>(Fconcepts->GetItems(index).get());
  return SnomedTextOf(focus->Getcode());
}

// ---------------------------------------------------------------------------------------------
// Text and the CD view

std::string TSnomedUtterance::asSnomedGrammar(bool verbose) {
  // The text is produced by the parsed form, not from the mirror sequences, so a value without one
  // fails the assertion. GetasString and verbose_form test FParsed first and never reach it in
  // that state.
  HALYARD_ASSERT(FParsed, kNoParsedExpression);
  return FParsed->asSnomedGrammar(verbose);
}

std::string TSnomedUtterance::GetasString() {
  return FParsed ? asSnomedGrammar(false) : std::string();
}

void TSnomedUtterance::SetasString(const std::string& value) {
  // Empty text means "no value" and resets the mirror instead of being handed to the parser.
  if (value.empty()) {
    Clear();
    return;
  }
  // The text has to be wrapped first because ParseWrappedConcept reads it from there. It also
  // keeps the whole expression available as the wrapped concept's code, which Getcode answers for
  // complex values.
  FwrappedConcept = SnomedCDOf(value, "");
  ParseWrappedConcept();
}

TRef<IOCLString> TSnomedUtterance::verbose_form() {
  // Without a parsed form the answer is null, where GetasString gives empty text.
  return FParsed ? OCLNewString(asSnomedGrammar(true)) : nullptr;
}

TRef<IOCLString> TSnomedUtterance::Getcode() {
  if (!Fconcepts) return nullptr;
  // One unrefined focus concept answers its own code. Otherwise the wrapped concept's code stands
  // for the whole: a value set from "11+22" has two focus concepts and so answers "11+22", not
  // "11".
  if (!isComplex() && Fconcepts->GetCount() == 1) return OCLNewString(ConceptCode(0));
  return FwrappedConcept ? FwrappedConcept->Getcode() : nullptr;
}

TRef<IOCLString> TSnomedUtterance::GetcodeSystem() {
  return FwrappedConcept ? FwrappedConcept->GetcodeSystem() : nullptr;
}

TRef<IST> TSnomedUtterance::GetdisplayName() {
  // The value's own name wins, then the wrapped concept's, and the terminology's preferred name
  // comes last. The tests are for null, so a name that is present but empty counts as an answer
  // and ends the search.
  if (TRef<IST> own = TCD::GetdisplayName()) return own;
  if (!FwrappedConcept) return nullptr;
  if (TRef<IST> wrapped = FwrappedConcept->GetdisplayName()) return wrapped;
  const std::string code = SnomedTextOf(FwrappedConcept->Getcode());
  return TRef<IST>(
      TST::CreateValued(nullptr, nullptr,
                        OCLNewString(SMCache()->RetrieveConcept(code)->PreferredName()))
          .get());
}

void TSnomedUtterance::Setcode(const TRef<IOCLString>& value) {
  TCD::Setcode(value);
  // Clearing between the base setter and the parse makes sure that a null, empty or rejected code
  // leaves no focus concepts or refinements of the previous code behind.
  Clear();
  if (value) SetasString(value->GetasString());
}

bool TSnomedUtterance::isComplex() {
  return FParsed && FParsed->isComplex();
}

bool TSnomedUtterance::_LessThan(const TRef<IOCLAny>& other) {
  if (!other) return false;
  TRef<ICD> otherCD = IsoCast<ICD>(other.get());
  // Values read from text compare as their parsed expressions do: by the first focus concept's
  // code, as text.
  TRef<ISnomedUtterance> otherValue = IsoQuery<ISnomedUtterance>(other.get());
  // Both sides need a parsed form for this order; if either lacks one, the CD fields decide.
  // Strictly below 0 is required, so two values with the same first code are not less in either
  // direction.
  if (FParsed && otherValue && otherValue->ParsedForm())
    return Supports<IebCompare>(FParsed)->Compare(otherValue->ParsedForm()) < 0;
  return CodedLessThan(*this, other);
}

// ---------------------------------------------------------------------------------------------
// Terminology look-ups

TRef<IOCLString> TSnomedUtterance::preferred_name() {
  // The first focus concept speaks for the whole expression: for "11+22" this is the preferred
  // name of 11. top_level_concept_id picks its concept the same way.
  if (!Fconcepts) return nullptr;
  return OCLNewString(SMCache()->RetrieveConcept(ConceptCode(0))->PreferredName());
}

TRef<IOCLString> TSnomedUtterance::top_level_concept_id() {
  if (!Fconcepts) return nullptr;
  return OCLNewString(SMCache()->RetrieveConcept(ConceptCode(0))->TopLevelConcept());
}

TRef<ISequence_String_> TSnomedUtterance::synonyms() {
  if (!FParsed) return nullptr;
  auto list = MakeRef<TSequence_String_>();
  for (const std::string& synonym : FParsed->Synonyms()) list->Add(synonym);
  return TRef<ISequence_String_>(list.get());
}

TRef<ISnomedUtterance> TSnomedUtterance::sort() {
  if (!Fconcepts) return nullptr;
  // The sorted copy shares this value's parsed form, and its text comes from that form. Its
  // sequences are in the new order while GetasString still gives the expression in the order it
  // was read.
  TRef<TSnomedUtterance> sorted = CreateFromUtterance(FParsed, FwrappedConcept);
  // A plain CD has no order: two focus concepts raise "Data type can't be sorted.".
  sorted->Fconcepts = IsoCast<ISequence_CD_>(Fconcepts->sort().get());
  // Orders the groups among themselves; the attributes inside each group are not sorted here. An
  // absent sequence stays null in the copy.
  if (Fgroups) sorted->Fgroups = Fgroups->sortGroups();
  if (Fattributes) sorted->Fattributes = Fattributes->sortAttributes();
  return TRef<ISnomedUtterance>(sorted.get());
}

// ---------------------------------------------------------------------------------------------
// Canonical form, validation and subsumption

TRef<IsmCanonicalList> TSnomedUtterance::CanonicalForm(bool verbose) {
  // Callers must make sure there is a focus concept: canonical_form and both _IMPLIES_ overloads
  // answer null or undefined before calling when there is none.
  HALYARD_ASSERT(ConceptCount() > 0, kCanonicalFormAssertion);
  // An unknown focus concept is an error ("SNomed ID %s not found"), not an empty form.
  for (std::int32_t index = 0; index < ConceptCount(); ++index)
    SMCache()->RetrieveConcept(ConceptCode(index));
  // The first concept's form is the base, and everything else is added to it: the forms of the
  // other focus concepts, then the loose attributes, then the grouped ones. "11+22:33=44,{55=66}"
  // gives the forms of 11 and 22 plus the items 33=44 and 55=66.
  TRef<IsmCanonicalList> form = SMCache()->ShortCanonicalForm(ConceptCode(0), verbose);
  for (std::int32_t index = 1; index < ConceptCount(); ++index)
    form->AddList(SMCache()->ShortCanonicalForm(ConceptCode(index), verbose), false);
  // Reduces an attribute to one relationship and one target code, the first focus concept of its
  // value; refinements nested in that value do not enter the form. A value without focus concepts
  // fails the assertion. Loose and grouped attributes go through the same step, so the items do
  // not show which group they came from.
  const auto addAttribute = [&](const TRef<ISnomedAttribute>& attribute) {
    TRef<ISnomedUtterance> value = attribute->Getvalue();
    TRef<ISequence_CD_> valueConcepts = value ? value->Getconcepts() : nullptr;
    HALYARD_ASSERT(valueConcepts && valueConcepts->GetCount() > 0, kCanonicalFormAssertion);
    const std::string valueCode =
        SnomedTextOf(IsoCast<ICD>(valueConcepts->GetItems(0).get())->Getcode());
    const std::string nameCode = SnomedTextOf(attribute->Getname()->Getcode());
    form->AddItem(TsmCanonicalItem::CreateValued(RelationshipFromCode(nameCode), valueCode), false);
  };
  if (Fattributes)
    for (std::int32_t index = 0; index < Fattributes->GetCount(); ++index)
      addAttribute(Fattributes->GetItemsAttribute(index));
  if (Fgroups)
    for (std::int32_t index = 0; index < Fgroups->GetCount(); ++index) {
      TRef<ISequence_SnomedAttribute_> members = Fgroups->GetItemsGroup(index)->Getattributes();
      // A group without an attribute list adds nothing and does not stop the groups after it.
      if (!members) continue;
      for (std::int32_t member = 0; member < members->GetCount(); ++member)
        addAttribute(members->GetItemsAttribute(member));
    }
  return form;
}

TRef<ISequence_String_> TSnomedUtterance::canonical_form(const TRef<IOCLBoolean>& verbose) {
  // Answered as null here because CanonicalForm would fail its assertion on a value without focus
  // concepts.
  if (ConceptCount() == 0) return nullptr;
  // An undefined Verbose reads as false.
  const bool verboseForm = verbose && !verbose->unDefined() && verbose->GetasBoolean();
  TStringList lines;
  CanonicalForm(verboseForm)->DisplayForm(lines);
  auto list = MakeRef<TSequence_String_>();
  for (const std::string& line : lines) list->Add(line);
  return TRef<ISequence_String_>(list.get());
}

TRef<IOCLBoolean> TSnomedUtterance::validate() {
  // There are three answers: null when nothing was loaded, false when a check fails or cannot be
  // made, and true when every loose and grouped attribute passes.
  if (!Fconcepts) return nullptr;
  HALYARD_ASSERT(Fconcepts->GetCount() > 0, kNoParentConcepts);
  // Without the parsed refinements nothing can be checked against the concept model.
  if (!FParsed) return SnomedBool(false);
  // An EHL7FailedMethod from a look-up or a check counts as "not valid" and becomes false; other
  // exceptions reach the caller.
  try {
    // Refinements are checked against the first focus concept alone: in "11+22:33=44" the
    // attribute 33 is validated with 11 as its parent. The first failure ends the check, and
    // groups are reached once all loose attributes have passed.
    const std::string parent = ConceptCode(0);
    SMCache()->RetrieveConcept(parent);
    TRef<IOCLString> parentID = OCLNewString(parent);
    if (Fattributes)
      for (std::int32_t index = 0; index < Fattributes->GetCount(); ++index)
        if (!Fattributes->GetItemsAttribute(index)->Validate(parentID)->GetasBoolean())
          return SnomedBool(false);
    if (Fgroups)
      for (std::int32_t index = 0; index < Fgroups->GetCount(); ++index)
        if (!Fgroups->GetItemsGroup(index)->validate(parentID)->GetasBoolean())
          return SnomedBool(false);
    return SnomedBool(true);
  } catch (const EHL7FailedMethod&) {
    return SnomedBool(false);
  }
}

// One matching focus concept is enough, since "11+22" means something that is both 11 and 22.
// Without focus concepts the loop does not run and the answer is false.
bool TSnomedUtterance::AnyFocusIsChildOf(const std::string& conceptID) {
  for (std::int32_t index = 0; index < ConceptCount(); ++index)
    if (SMCache()->RetrieveConcept(ConceptCode(index))->IsChildOf(conceptID)) return true;
  return false;
}

TRef<IOCLBoolean> TSnomedUtterance::_IMPLIES_(const TRef<IOCLString>& conceptid) {
  // Without focus concepts there is nothing to compare: the answer is undefined.
  if (unDefined() || !conceptid || conceptid->unDefined() || ConceptCount() == 0)
    return OCLBooleanNull();
  const std::string id = conceptid->GetasString();
  // A concept implies itself: the patient coded exactly with it is the first one a rule means.
  for (std::int32_t index = 0; index < ConceptCount(); ++index)
    if (ConceptCode(index) == id) {
      // The result is not used. The look-up is there so that an id the terminology does not know
      // raises an error even when it equals a focus code, instead of answering true.
      SMCache()->RetrieveConcept(id);
      return SnomedBool(true);
    }
  bool result = AnyFocusIsChildOf(id);
  // Refinements can place an expression under a concept that none of its focus concepts descends
  // from, so a complex value gets a second test by canonical form. For a plain value the child
  // test is final.
  if (!result && isComplex()) {
    SMCache()->RetrieveConcept(id);
    // The direction matters: the form of the more general side, here `id`, is asked whether it
    // includes the form of this value.
    result = SMCache()->ShortCanonicalForm(id, false)->IncludesConcept(CanonicalForm(false), true);
  }
  return SnomedBool(result);
}

TRef<IOCLBoolean> TSnomedUtterance::_IMPLIES_(const TRef<ISnomedUtterance>& otherConcept) {
  if (unDefined() || !otherConcept || otherConcept->unDefined()) return OCLBooleanNull();
  // Equality comes before the focus concept counts are tested, so two equal values imply each
  // other even if neither has a focus concept to compare.
  if (isEqual(TRef<IOCLAny>(otherConcept.get()))) return SnomedBool(true);
  TRef<ISequence_CD_> otherConcepts = otherConcept->Getconcepts();
  if (ConceptCount() == 0 || !otherConcepts || otherConcepts->GetCount() == 0)
    return OCLBooleanNull();
  // A refined expression on the other side is compared by canonical form alone. If it is
  // "11:22=33", being a child of 11 would not show that this value also meets 22=33.
  if (otherConcept->isComplex())
    return SnomedBool(
        otherConcept->CanonicalForm(false)->IncludesConcept(CanonicalForm(false), true));
  const std::string otherCode =
      SnomedTextOf(IsoCast<ICD>(otherConcepts->GetItems(0).get())->Getcode());
  // The other value carries no refinement here, so descent from its first focus concept settles
  // the question; the canonical forms are compared if that fails and this value is complex.
  bool result = AnyFocusIsChildOf(otherCode);
  if (!result && isComplex())
    result = otherConcept->CanonicalForm(false)->IncludesConcept(CanonicalForm(false), true);
  return SnomedBool(result);
}

// ---------------------------------------------------------------------------------------------
// Attributes

TRef<IRTTIClass>& TSnomedAttribute::RegisteredClass() {
  static TRef<IRTTIClass> registered;
  return registered;
}

TRef<TSnomedAttribute> TSnomedAttribute::CreateValued(const TRef<ICD>& name,
                                                      const TRef<ISnomedUtterance>& value) {
  auto attribute = MakeRef<TSnomedAttribute>();
  attribute->Fname = name;
  attribute->Fvalue = value;
  return attribute;
}

// The attribute's value becomes a full TSnomedUtterance through LoadParsed, which calls back here
// for any attributes nested in that value.
TRef<TSnomedAttribute> TSnomedAttribute::CreateFromParsed(const TRef<IebSnomedAttribute>& parsed) {
  TRef<IebCodedValue> name = parsed->GetName();
  TRef<TSnomedAttribute> attribute = CreateValued(
      SnomedCDOf(name->Getcode(), name->GetName()),
      TRef<ISnomedUtterance>(TSnomedUtterance::CreateFromParsed(parsed->GetValue()).get()));
  // Kept because Validate and asSnomedGrammar work from the parsed attribute. One made by
  // CreateValued alone lacks it: Validate then answers false, and asking for its grammar text
  // fails the assertion.
  attribute->FParsed = parsed;
  return attribute;
}

std::string TSnomedAttribute::asSnomedGrammar(bool verbose) {
  HALYARD_ASSERT(FParsed, kNoParsedExpression);
  return FParsed->asSnomedGrammar(verbose);
}

TRef<IOCLBoolean> TSnomedAttribute::Validate(const TRef<IOCLString>& parentConceptID) {
  if (!FParsed) return SnomedBool(false);
  return SnomedBool(FParsed->Validate(SnomedTextOf(parentConceptID)));
}

bool TSnomedAttribute::_LessThan(const TRef<IOCLAny>& other) {
  if (!other) return false;
  // The result is discarded; the cast stands for its check that `other` is a CD, made before
  // either way of comparing.
  IsoCast<ICD>(other.get());
  // Attributes read from text order by the text of their name codes.
  TRef<ISnomedAttribute> otherAttribute = IsoQuery<ISnomedAttribute>(other.get());
  // Only the names decide, as text: 100=5 sorts before 99=1, and two attributes with the same name
  // are equal in order whatever their values.
  if (Fname && otherAttribute && otherAttribute->Getname())
    return SnomedTextOf(Fname->Getcode()) < SnomedTextOf(otherAttribute->Getname()->Getcode());
  return CodedLessThan(*this, other);
}

// ---------------------------------------------------------------------------------------------
// Attribute groups

TRef<IRTTIClass>& TSnomedAttributeGroup::RegisteredClass() {
  static TRef<IRTTIClass> registered;
  return registered;
}

TRef<TSnomedAttributeGroup> TSnomedAttributeGroup::Create() {
  auto group = MakeRef<TSnomedAttributeGroup>();
  // Starts with an empty sequence rather than null, so CreateFromParsed can add to it at once.
  // CreateValued stores the sequence it is given, null included.
  group->Fattributes =
      TRef<ISequence_SnomedAttribute_>(MakeRef<TSequence_SnomedAttribute_>().get());
  return group;
}

TRef<TSnomedAttributeGroup> TSnomedAttributeGroup::CreateValued(
    const TRef<IOCLString>& groupID, const TRef<ISequence_SnomedAttribute_>& attributes) {
  auto group = MakeRef<TSnomedAttributeGroup>();
  group->FgroupID = groupID;
  group->Fattributes = attributes;
  return group;
}

TRef<TSnomedAttributeGroup> TSnomedAttributeGroup::CreateFromParsed(
    const TRef<IebSnomedAttributeGroup>& parsed) {
  // The group ID is left unset: groups read from an expression are told apart by their attributes,
  // not by an ID.
  TRef<TSnomedAttributeGroup> group = Create();
  group->FParsed = parsed;
  for (const TRef<IInterface>& entry : parsed->Attributes())
    group->Fattributes->Add(TRef<IOCLAny>(
        TSnomedAttribute::CreateFromParsed(Supports<IebSnomedAttribute>(entry)).get()));
  return group;
}

std::string TSnomedAttributeGroup::asSnomedGrammar(bool verbose) {
  HALYARD_ASSERT(FParsed, kNoParsedExpression);
  return FParsed->asSnomedGrammar(verbose);
}

TRef<IOCLBoolean> TSnomedAttributeGroup::validate(const TRef<IOCLString>& parentConceptID) {
  // A group put together by Create or CreateValued has no parsed form to check, so it answers
  // false instead of failing an assertion as asSnomedGrammar does.
  if (!FParsed) return SnomedBool(false);
  return SnomedBool(FParsed->Validate(SnomedTextOf(parentConceptID)));
}

bool TSnomedAttributeGroup::_LessThan(const TRef<IOCLAny>& other) {
  TRef<ISnomedAttributeGroup> otherGroup =
      other ? IsoQuery<ISnomedAttributeGroup>(other.get()) : nullptr;
  // A null, a value of another type, or a group without attributes on either side has no order
  // here: the answer is false rather than an error.
  if (!otherGroup || !Fattributes || Fattributes->GetCount() == 0) return false;
  TRef<ISequence_SnomedAttribute_> otherAttributes = otherGroup->Getattributes();
  if (!otherAttributes || otherAttributes->GetCount() == 0) return false;
  // The first attribute of each group decides and the rest are not read: {11=5,90=1} sorts before
  // {22=5} because "11" is less than "22".
  TRef<ISnomedAttribute> first = Fattributes->GetItemsAttribute(0);
  return first && first->_LessThan(otherAttributes->GetItems(0));
}

}  // namespace halyard
