// SNOMED CT compositional expressions as rule values: an expression value is a CD whose code is
// the expression text, mirrored as focus concepts, refinement attributes and attribute groups
// read from the terminology's parsed expression; canonical form, validation and subsumption
// (`implies`) ask the terminology's concept cache.
#pragma once

#include <string>

#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLCollections.h"
#include "terminology/ebSnomedGrammar.h"

namespace halyard {

// Handed to both RegisterPackage and UnregisterPackage, so the two calls name the same package.
// The qualified class names used at registration spell out the prefix "SNOMED_CT::" as literals
// and do not follow a change made here.
inline constexpr const char* kSnomedExpressionPackage = "SNOMED_CT";
inline constexpr const char* kNoParsedExpression = "No parsed SNOMED CT expression object in place";
inline constexpr const char* kCanonicalFormAssertion = "Assertion failure";
inline constexpr const char* kSnomedCreateFromConceptLocation =
    "TSnomedUtterance.CreateFromConcept";
inline constexpr const char* kSnomedLocalCodeSystemName = "LOCAL";

// Declared ahead because the sequence interfaces below use the attribute and the group as item
// types, and because expression and attribute refer to each other: an expression holds attributes,
// and an attribute's value is again an expression.
class ISnomedUtterance;
class ISnomedAttribute;
class ISnomedAttributeGroup;

// The rule language's view of the five classes (SnomedExpressionRegister.cpp).
extern const TNativeInterfaceDesc ISnomedUtteranceDesc;
// The descriptors' tables point at one another by address, so all five are declared before any is
// defined. The extern also gives these const objects external linkage, which a const at namespace
// scope would otherwise not have.
extern const TNativeInterfaceDesc ISnomedAttributeDesc;
extern const TNativeInterfaceDesc ISnomedAttributeGroupDesc;
extern const TNativeInterfaceDesc ISequence_SnomedAttribute_Desc;
extern const TNativeInterfaceDesc ISequence_SnomedAttributeGroup_Desc;

// Registers the package "SNOMED_CT" (importing "iso_21090_datatypes") and its five classes with
// the OCL class registry; run after the VMR package's registration.
void RegisterSnomedExpressionPackage();
// Resets the five class handles, then removes the package if a class registry still exists. It may
// therefore run after the registry is gone, whereas registration needs a live one.
void UnregisterSnomedExpressionPackage();

// Sequence(SnomedAttribute): the attributes of an expression or a group.
class ISequence_SnomedAttribute_ : public virtual IOCLSequence {
 public:
  // Published as the Guid of the interface's descriptor, so no two interfaces may share a value.
  static constexpr TGUID kIID = GUIDLiteral("B6A1F0C2-7D34-4E8B-9C51-2A7E4D903F16");
  static constexpr std::string_view kInterfaceName = "ISequence_SnomedAttribute_";
  // Item access typed to the attribute interface, which spares C++ callers a cast from a general
  // item. Neither this pair nor sortAttributes is a slot: ISequence_SnomedAttribute_Desc has a
  // method count of 0.
  virtual TRef<ISnomedAttribute> GetItemsAttribute(std::int32_t index) = 0;
  virtual void SetItemsAttribute(std::int32_t index, const TRef<ISnomedAttribute>& value) = 0;
  virtual TRef<ISequence_SnomedAttribute_> sortAttributes() = 0;
};

// Sequence(SnomedAttributeGroup): the attribute groups of an expression.
class ISequence_SnomedAttributeGroup_ : public virtual IOCLSequence {
 public:
  static constexpr TGUID kIID = GUIDLiteral("4C8E2B71-95D0-4A3F-B6E2-7F1D08C5A942");
  static constexpr std::string_view kInterfaceName = "ISequence_SnomedAttributeGroup_";
  // Mirrors the attribute sequence's accessors under another name, with the group as item type.
  // These too can be called from C++ but are not listed in the descriptor.
  virtual TRef<ISnomedAttributeGroup> GetItemsGroup(std::int32_t index) = 0;
  virtual void SetItemsGroup(std::int32_t index, const TRef<ISnomedAttributeGroup>& value) = 0;
  virtual TRef<ISequence_SnomedAttributeGroup_> sortGroups() = 0;
};

// Extends ICD, so an expression can be passed wherever a CD is expected. Of the members declared
// here, 17 have a slot in the rule language; asSnomedGrammar, CanonicalForm, isComplex and
// ParsedForm do not, as they use native or terminology types. A new member that rules should see
// needs a row in both tables of the registration source as well.
class ISnomedUtterance : public virtual ICD {
 public:
  static constexpr TGUID kIID = GUIDLiteral("E2D47A95-3B16-4C0E-8F7A-91C6B5D2E038");
  static constexpr std::string_view kInterfaceName = "ISnomedUtterance";
  virtual TRef<ISequence_SnomedAttribute_> Getattributes() = 0;
  virtual TRef<ISequence_CD_> Getconcepts() = 0;
  virtual TRef<ISequence_SnomedAttributeGroup_> Getgroups() = 0;
  virtual TRef<ICD> GetwrappedConcept() = 0;
  virtual void Setattributes(const TRef<ISequence_SnomedAttribute_>& value) = 0;
  virtual void Setconcepts(const TRef<ISequence_CD_>& value) = 0;
  virtual void Setgroups(const TRef<ISequence_SnomedAttributeGroup_>& value) = 0;
  virtual void SetwrappedConcept(const TRef<ICD>& value) = 0;
  virtual std::string asSnomedGrammar(bool verbose) = 0;
  // The C++ counterpart of canonical_form below: this one takes a native bool and returns the
  // terminology's list, while the other takes and returns rule values. The names differ just in
  // case and underscore, so check which one a call means.
  virtual TRef<IsmCanonicalList> CanonicalForm(bool verbose) = 0;
  virtual bool isComplex() = 0;
  // The two overloads are registered as two slots of the same name, told apart by parameter type:
  // a concept id as a string, or a whole expression.
  virtual TRef<IOCLBoolean> _IMPLIES_(const TRef<IOCLString>& conceptid) = 0;
  virtual TRef<IOCLBoolean> _IMPLIES_(const TRef<ISnomedUtterance>& otherConcept) = 0;
  virtual TRef<ISequence_String_> canonical_form(const TRef<IOCLBoolean>& verbose) = 0;
  virtual TRef<IOCLString> preferred_name() = 0;
  virtual TRef<ISnomedUtterance> sort() = 0;
  virtual TRef<ISequence_String_> synonyms() = 0;
  virtual TRef<IOCLString> top_level_concept_id() = 0;
  virtual TRef<IOCLBoolean> validate() = 0;
  virtual TRef<IOCLString> verbose_form() = 0;
  // The parsed expression, null while unparsed.
  virtual TRef<IebSnomedUtterance> ParsedForm() = 0;
};

// One refinement, a name paired with a value. The value is a full expression with attributes and
// groups of its own, so code that walks expressions has to recurse through Getvalue.
class ISnomedAttribute : public virtual ICD {
 public:
  static constexpr TGUID kIID = GUIDLiteral("7F03C8D4-A1E9-4B52-9D6C-5E8B2F47A1C3");
  static constexpr std::string_view kInterfaceName = "ISnomedAttribute";
  virtual TRef<ICD> Getname() = 0;
  virtual TRef<ISnomedUtterance> Getvalue() = 0;
  virtual void Setname(const TRef<ICD>& value) = 0;
  virtual void Setvalue(const TRef<ISnomedUtterance>& value) = 0;
  // Spelled with a capital V here, but in lower case on the expression and the group. The slot
  // names keep the same spelling, so a rename changes what rules must write.
  virtual TRef<IOCLBoolean> Validate(const TRef<IOCLString>& parentConceptID) = 0;
  virtual std::string asSnomedGrammar(bool verbose) = 0;
  virtual TRef<IebSnomedAttribute> ParsedForm() = 0;
};

// Derives from IOCLAny and not from ICD as the other two do: a group has an identifier and
// attributes but no code properties, and cannot stand in for a CD.
class ISnomedAttributeGroup : public virtual IOCLAny {
 public:
  static constexpr TGUID kIID = GUIDLiteral("93B5E1A7-2C48-4F6D-A0B9-6D7E3C1F8524");
  static constexpr std::string_view kInterfaceName = "ISnomedAttributeGroup";
  virtual TRef<IOCLString> GetgroupID() = 0;
  virtual TRef<ISequence_SnomedAttribute_> Getattributes() = 0;
  virtual void SetgroupID(const TRef<IOCLString>& value) = 0;
  virtual void Setattributes(const TRef<ISequence_SnomedAttribute_>& value) = 0;
  virtual TRef<IOCLBoolean> validate(const TRef<IOCLString>& parentConceptID) = 0;
  virtual std::string asSnomedGrammar(bool verbose) = 0;
  virtual TRef<IebSnomedAttributeGroup> ParsedForm() = 0;
};

// ---------------------------------------------------------------------------------------------
// The two typed sequences

class TSequence_SnomedAttribute_ : public TOCLSequence, public virtual ISequence_SnomedAttribute_ {
 public:
  // Pairs the implementation class with its interface descriptor. RegisterSnomedExpressionPackage
  // hands the result to the registry; the other implementation classes below follow the same
  // pattern.
  static const TOCLFactory& Factory() {
    return OCLFactoryOf<TSequence_SnomedAttribute_>("TSequence_SnomedAttribute_",
                                                    &ISequence_SnomedAttribute_Desc);
  }
  // Returns a reference so that registration can assign the class handle through it and
  // unregistration can set it to null. DoGetInstanceType reads the same handle, so an object that
  // outlives the package reports a null type.
  static TRef<IRTTIClass>& RegisteredClass();
  // Keeps the concrete type: a collection started through this override is again a typed attribute
  // sequence, and GetItemsAttribute remains available on it.
  TRef<TOCLCollection> NewEmpty() override { return MakeRef<TSequence_SnomedAttribute_>(); }
  TRef<ISnomedAttribute> GetItemsAttribute(std::int32_t index) override;
  void SetItemsAttribute(std::int32_t index, const TRef<ISnomedAttribute>& value) override;
  TRef<ISequence_SnomedAttribute_> sortAttributes() override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override { return RegisteredClass(); }
};

// The group counterpart of TSequence_SnomedAttribute_. It has its own descriptor and class handle,
// so the registry treats the two as separate classes although both build on TOCLSequence.
class TSequence_SnomedAttributeGroup_ : public TOCLSequence,
                                        public virtual ISequence_SnomedAttributeGroup_ {
 public:
  static const TOCLFactory& Factory() {
    return OCLFactoryOf<TSequence_SnomedAttributeGroup_>("TSequence_SnomedAttributeGroup_",
                                                         &ISequence_SnomedAttributeGroup_Desc);
  }
  static TRef<IRTTIClass>& RegisteredClass();
  TRef<TOCLCollection> NewEmpty() override { return MakeRef<TSequence_SnomedAttributeGroup_>(); }
  TRef<ISnomedAttributeGroup> GetItemsGroup(std::int32_t index) override;
  void SetItemsGroup(std::int32_t index, const TRef<ISnomedAttributeGroup>& value) override;
  TRef<ISequence_SnomedAttributeGroup_> sortGroups() override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override { return RegisteredClass(); }
};

// ---------------------------------------------------------------------------------------------
// The expression value

class TSnomedUtterance : public TCD, public virtual ISnomedUtterance {
 public:
  static const TOCLFactory& Factory() {
    return OCLFactoryOf<TSnomedUtterance>("TSnomedUtterance", &ISnomedUtteranceDesc);
  }
  static TRef<IRTTIClass>& RegisteredClass();

  // The forms' entry point: a SNOMED CT CD of the text, parsed; `atCode` becomes a "LOCAL"
  // translation, `displayName` the display name (empty: none).
  static TRef<TSnomedUtterance> CreateFromSnomedGrammer(const std::string& codeOrGrammar,
                                                        const std::string& atCode,
                                                        const std::string& displayName);
  // Wraps any CD; a code the grammar rejects is logged and leaves the value unparsed.
  static TRef<TSnomedUtterance> CreateFromConcept(const TRef<ICD>& aConcept);
  // Takes the parsed form alone. CreateFromUtterance is the variant for callers that also hold the
  // CD the expression belongs to.
  static TRef<TSnomedUtterance> CreateFromParsed(const TRef<IebSnomedUtterance>& parsed);
  static TRef<TSnomedUtterance> CreateFromUtterance(const TRef<IebSnomedUtterance>& parsed,
                                                    const TRef<ICD>& wrappedConcept);
  // The sequences are stored, then cleared again by the wrapped concept's assignment.
  static TRef<TSnomedUtterance> CreateValued(const TRef<ISequence_SnomedAttribute_>& attributes,
                                             const TRef<ISequence_CD_>& concepts,
                                             const TRef<ISequence_SnomedAttributeGroup_>& groups,
                                             const TRef<ICD>& wrappedConcept);

  // The getters return the stored reference and not a copy, so a change made to the returned
  // sequence shows in this expression. The reference can be null, which is why ConceptCount tests
  // for it.
  TRef<ISequence_SnomedAttribute_> Getattributes() override { return Fattributes; }
  TRef<ISequence_CD_> Getconcepts() override { return Fconcepts; }
  TRef<ISequence_SnomedAttributeGroup_> Getgroups() override { return Fgroups; }
  TRef<ICD> GetwrappedConcept() override { return FwrappedConcept; }
  // Replaces this one reference. The parsed form stays as it was, so ParsedForm does not reflect a
  // sequence assigned here; the same holds for the next two setters.
  void Setattributes(const TRef<ISequence_SnomedAttribute_>& value) override {
    Fattributes = value;
  }
  void Setconcepts(const TRef<ISequence_CD_>& value) override { Fconcepts = value; }
  void Setgroups(const TRef<ISequence_SnomedAttributeGroup_>& value) override { Fgroups = value; }
  // Not a plain store like the three setters above. Going by the note on CreateValued, sequences
  // that have to survive must be assigned after this call.
  void SetwrappedConcept(const TRef<ICD>& value) override;

  // Among the code, code system and display name, the code alone has its setter overridden too;
  // this class declares none for the other two.
  TRef<IOCLString> Getcode() override;
  TRef<IOCLString> GetcodeSystem() override;
  TRef<IST> GetdisplayName() override;
  void Setcode(const TRef<IOCLString>& value) override;

  // Text access is overridden in both directions here, while the attribute and the group override
  // the getter alone.
  std::string GetasString() override;
  void SetasString(const std::string& value) override;
  bool _LessThan(const TRef<IOCLAny>& other) override;

  std::string asSnomedGrammar(bool verbose) override;
  TRef<IsmCanonicalList> CanonicalForm(bool verbose) override;
  bool isComplex() override;
  // Declaring _IMPLIES_ in this class hides the overloads inherited from TCD. The
  // using-declaration after the pair brings them back; without it, a call on a TSnomedUtterance
  // with another argument type would not find them.
  TRef<IOCLBoolean> _IMPLIES_(const TRef<IOCLString>& conceptid) override;
  TRef<IOCLBoolean> _IMPLIES_(const TRef<ISnomedUtterance>& otherConcept) override;
  using TCD::_IMPLIES_;
  TRef<ISequence_String_> canonical_form(const TRef<IOCLBoolean>& verbose) override;
  TRef<IOCLString> preferred_name() override;
  TRef<ISnomedUtterance> sort() override;
  TRef<ISequence_String_> synonyms() override;
  TRef<IOCLString> top_level_concept_id() override;
  TRef<IOCLBoolean> validate() override;
  TRef<IOCLString> verbose_form() override;
  TRef<IebSnomedUtterance> ParsedForm() override { return FParsed; }

  // Empties all five references, the wrapped concept included.
  void Clear();

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override { return RegisteredClass(); }

 private:
  void ParseWrappedConcept();
  void LoadParsed(const TRef<IebSnomedUtterance>& parsed);
  // The code of focus concept `index`.
  std::string ConceptCode(std::int32_t index);
  // Treats a missing sequence as empty, so a loop from 0 up to this count needs no null test: null
  // gives 0, and two focus concepts give 2.
  std::int32_t ConceptCount() { return Fconcepts ? Fconcepts->GetCount() : 0; }
  bool AnyFocusIsChildOf(const std::string& conceptID);

  // The three sequences are the view that rules read and assign. Each is a separate reference that
  // can be replaced without the others.
  TRef<ISequence_SnomedAttribute_> Fattributes;
  TRef<ISequence_CD_> Fconcepts;
  TRef<ISequence_SnomedAttributeGroup_> Fgroups;
  // Returned unchanged by ParsedForm. It has no public setter, so callers outside the class cannot
  // replace it directly.
  TRef<IebSnomedUtterance> FParsed;
  // A separate CD object held by reference, although this class is itself a TCD. GetwrappedConcept
  // returns this object and not the expression.
  TRef<ICD> FwrappedConcept;
};

// ---------------------------------------------------------------------------------------------
// Refinements

class TSnomedAttribute : public TCD, public virtual ISnomedAttribute {
 public:
  static const TOCLFactory& Factory() {
    return OCLFactoryOf<TSnomedAttribute>("TSnomedAttribute", &ISnomedAttributeDesc);
  }
  static TRef<IRTTIClass>& RegisteredClass();
  static TRef<TSnomedAttribute> CreateValued(const TRef<ICD>& name,
                                             const TRef<ISnomedUtterance>& value);
  static TRef<TSnomedAttribute> CreateFromParsed(const TRef<IebSnomedAttribute>& parsed);

  TRef<ICD> Getname() override { return Fname; }
  TRef<ISnomedUtterance> Getvalue() override { return Fvalue; }
  // Both setters store the reference and leave FParsed alone, so ParsedForm can describe an
  // earlier name or value.
  void Setname(const TRef<ICD>& value) override { Fname = value; }
  void Setvalue(const TRef<ISnomedUtterance>& value) override { Fvalue = value; }
  // False without a parsed form.
  TRef<IOCLBoolean> Validate(const TRef<IOCLString>& parentConceptID) override;
  std::string asSnomedGrammar(bool verbose) override;
  // The text of an attribute as a rule value is its non-verbose grammar form. The group does the
  // same.
  std::string GetasString() override { return asSnomedGrammar(false); }
  bool _LessThan(const TRef<IOCLAny>& other) override;
  TRef<IebSnomedAttribute> ParsedForm() override { return FParsed; }

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override { return RegisteredClass(); }

 private:
  TRef<ICD> Fname;
  TRef<ISnomedUtterance> Fvalue;
  TRef<IebSnomedAttribute> FParsed;
};

// Built on TOCLAny, matching the interface's IOCLAny parent. The three fields are independent:
// assigning the identifier or the attributes does not touch the parsed form.
class TSnomedAttributeGroup : public TOCLAny, public virtual ISnomedAttributeGroup {
 public:
  static const TOCLFactory& Factory() {
    return OCLFactoryOf<TSnomedAttributeGroup>("TSnomedAttributeGroup", &ISnomedAttributeGroupDesc);
  }
  static TRef<IRTTIClass>& RegisteredClass();
  // An empty attribute sequence.
  static TRef<TSnomedAttributeGroup> Create();
  static TRef<TSnomedAttributeGroup> CreateValued(
      const TRef<IOCLString>& groupID, const TRef<ISequence_SnomedAttribute_>& attributes);
  static TRef<TSnomedAttributeGroup> CreateFromParsed(const TRef<IebSnomedAttributeGroup>& parsed);

  TRef<IOCLString> GetgroupID() override { return FgroupID; }
  TRef<ISequence_SnomedAttribute_> Getattributes() override { return Fattributes; }
  void SetgroupID(const TRef<IOCLString>& value) override { FgroupID = value; }
  void Setattributes(const TRef<ISequence_SnomedAttribute_>& value) override {
    Fattributes = value;
  }
  // False without a parsed form.
  TRef<IOCLBoolean> validate(const TRef<IOCLString>& parentConceptID) override;
  std::string asSnomedGrammar(bool verbose) override;
  std::string GetasString() override { return asSnomedGrammar(false); }
  bool _LessThan(const TRef<IOCLAny>& other) override;
  TRef<IebSnomedAttributeGroup> ParsedForm() override { return FParsed; }

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override { return RegisteredClass(); }

 private:
  TRef<IOCLString> FgroupID;
  TRef<ISequence_SnomedAttribute_> Fattributes;
  TRef<IebSnomedAttributeGroup> FParsed;
};

}  // namespace halyard
