// SNOMED CT compositional expressions as objects: an utterance holds its focus concepts, its
// ungrouped attributes and its attribute groups, and each attribute pairs a coded attribute name
// with a value that is itself an utterance. The model prints itself back in the grammar, sorts
// itself, computes canonical forms, checks attributes against those allowed for the focus
// concept's hierarchy and answers subsumption (`implies`) through the concept cache.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7client/datasets/SortIntf.h"
#include "terminology/ebSMTypes.h"

namespace halyard {

inline constexpr const char* kOnlySimpleCode = "Can only create from a simple code";
inline constexpr const char* kConceptCountZero = "Concept count is zero";
inline constexpr const char* kNoConcepts = "No Concepts";
inline constexpr const char* kNoParentConcepts = "No Parent Concepts";
inline constexpr const char* kFailedAttributeValidation =
    "Failed Attribute validation for Parent: %s : %s";
inline constexpr const char* kIsARelationship = "116680003";

class IebCodedValue : public virtual IInterface {
 public:
  virtual std::string Getcode() = 0;
  // "SCT" while none was set.
  virtual std::string GetCodeSystem() = 0;
  virtual std::string GetName() = 0;
  virtual void Setcode(const std::string& value) = 0;
  virtual void SetCodeSystem(const std::string& value) = 0;
  virtual void SetName(const std::string& value) = 0;
};

class IebSnomedUtterance;

class IebSnomedAttribute : public virtual IInterface {
 public:
  // The name code (with the name between bars when verbose), "=", the value (in parentheses
  // when complex).
  virtual std::string asSnomedGrammar(bool verbose) = 0;
  virtual std::string asString() = 0;
  virtual bool GetDefining() = 0;
  virtual TRef<IebCodedValue> GetName() = 0;
  virtual TRef<IebSnomedUtterance> GetValue() = 0;
  virtual void SetDefining(bool value) = 0;
  virtual void SetName(const TRef<IebCodedValue>& value) = 0;
  virtual void SetValue(const TRef<IebSnomedUtterance>& value) = 0;
  // Whether the attribute may refine `parentConceptID` and its value is valid.
  virtual bool Validate(const std::string& parentConceptID) = 0;
};

class IebSnomedAttributeGroup : public virtual IInterface {
 public:
  virtual std::string asSnomedGrammar(bool verbose) = 0;
  virtual std::string asString() = 0;
  virtual TInterfaceList& Attributes() = 0;
  virtual std::int32_t Count() = 0;
  virtual TRef<IebSnomedAttribute> GetAttribute(std::int32_t index) = 0;
  virtual std::string GetGroupID() = 0;
  virtual void SetAttribute(std::int32_t index, const TRef<IebSnomedAttribute>& value) = 0;
  virtual void SetGroupID(const std::string& value) = 0;
  virtual bool Validate(const std::string& parentConceptID) = 0;
};

class IebSnomedAttributeList : public virtual IInterface {
 public:
  // With inheritance, one attribute per name is kept where one value implies the other, the
  // more specific value winning.
  virtual void AddAttribute(const TRef<IebSnomedAttribute>& attribute,
                            bool inheritanceEvaluation) = 0;
  virtual TRef<IebSnomedAttribute> GetAttribute(std::int32_t index) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual void SetAttribute(std::int32_t index, const TRef<IebSnomedAttribute>& value) = 0;
};

class IebSnomedUtterance : public virtual IebCodedValue {
 public:
  // Files each entry as a group (IebSnomedAttributeGroup) or an ungrouped attribute, in order.
  virtual void AddRefinements(const TInterfaceList& sequence) = 0;
  virtual std::string asSnomedGrammar(bool verbose) = 0;
  virtual TInterfaceList& Attributes() = 0;
  // A new list at every call: the focus concepts' short canonical forms and the attributes.
  virtual TRef<IsmCanonicalList> CanonicalForm(bool verbose) = 0;
  virtual std::int32_t Count() = 0;
  virtual TRef<IebSnomedAttribute> GetAttribute(std::int32_t index) = 0;
  virtual TRef<IebCodedValue> GetConcept(std::int32_t index) = 0;
  virtual TInterfaceList& GetConcepts() = 0;
  virtual TRef<IebSnomedAttributeGroup> GetGroup(std::int32_t index) = 0;
  virtual TRef<IebCodedValue> GetWrappedConcept() = 0;
  virtual TInterfaceList& Groups() = 0;
  // Whether every instance of this expression is an instance of the other.
  virtual bool implies(const TRef<IebSnomedUtterance>& other) = 0;
  virtual bool impliesConceptID(const std::string& conceptID) = 0;
  virtual bool impliesCodedValue(const TRef<IebCodedValue>& other) = 0;
  // At least one group, one ungrouped attribute, or more than one focus concept.
  virtual bool isComplex() = 0;
  virtual void SetAttribute(std::int32_t index, const TRef<IebSnomedAttribute>& value) = 0;
  virtual void SetConcept(std::int32_t index, const TRef<IebCodedValue>& value) = 0;
  virtual void SetGroup(std::int32_t index, const TRef<IebSnomedAttributeGroup>& value) = 0;
  virtual void SetWrappedConcept(const TRef<IebCodedValue>& value) = 0;
  // Orders focus concepts, groups and ungrouped attributes by code, as text.
  virtual void Sort() = 0;
  virtual const TStringList& Synonyms() = 0;
  // False for an unknown concept anywhere in the expression.
  virtual bool Validate() = 0;
  // "116680003": a focus concept is exactly `otherConceptCode`; otherwise an attribute of that
  // name whose value implies the other (parsed as an expression).
  virtual bool HasRelationship(const std::string& otherConceptCode,
                               const std::string& relationShipID) = 0;
  virtual TRef<IebSnomedAttributeList> Defining_attributes() = 0;
  virtual std::string PreferredName() = 0;
  virtual std::string TopLevelConceptId() = 0;
  // Computed once, merging more specific attributes into the focus concepts' forms.
  virtual TRef<IsmCanonicalList> CanononicalForm() = 0;
};

class TebCodedValue : public TebInterfacedObject,
                      public virtual IebCompare,
                      public virtual IebCodedValue {
 public:
  TebCodedValue(std::string code = {}, std::string name = {}, std::string codeSystem = {});
  std::int32_t Compare(const TRef<IInterface>& other) override;
  std::string Getcode() override { return Fcode; }
  std::string GetCodeSystem() override { return FCodeSystem.empty() ? "SCT" : FCodeSystem; }
  std::string GetName() override { return FName; }
  void Setcode(const std::string& value) override { Fcode = value; }
  void SetCodeSystem(const std::string& value) override { FCodeSystem = value; }
  void SetName(const std::string& value) override { FName = value; }

 private:
  std::string Fcode;
  std::string FCodeSystem;
  std::string FName;
};

class TebSnomedAttribute : public TebInterfacedObject,
                           public virtual IebCompare,
                           public virtual IebSnomedAttribute {
 public:
  // Not defining.
  TebSnomedAttribute(TRef<IebCodedValue> name, TRef<IebSnomedUtterance> value);
  // `relationShip` is a code (all digits) or a registered name ("-1" as code when unknown).
  static TRef<TebSnomedAttribute> CreateValued(const std::string& relationShip,
                                               const TRef<IebSnomedUtterance>& value,
                                               bool isDefining);
  std::int32_t Compare(const TRef<IInterface>& other) override;
  std::string asSnomedGrammar(bool verbose) override;
  std::string asString() override { return asSnomedGrammar(false); }
  bool GetDefining() override { return FDefining; }
  TRef<IebCodedValue> GetName() override { return FNameConcept; }
  TRef<IebSnomedUtterance> GetValue() override { return FValueConcept; }
  void SetDefining(bool value) override { FDefining = value; }
  void SetName(const TRef<IebCodedValue>& value) override { FNameConcept = value; }
  void SetValue(const TRef<IebSnomedUtterance>& value) override { FValueConcept = value; }
  bool Validate(const std::string& parentConceptID) override;

 private:
  bool FDefining = false;
  TRef<IebCodedValue> FNameConcept;
  TRef<IebSnomedUtterance> FValueConcept;
};

class TebSnomedAttributeGroup : public TebInterfacedObject,
                                public virtual IebCompare,
                                public virtual IebSnomedAttributeGroup {
 public:
  std::int32_t Compare(const TRef<IInterface>& other) override;
  std::string asSnomedGrammar(bool verbose) override;
  std::string asString() override { return asSnomedGrammar(false); }
  TInterfaceList& Attributes() override { return FAttributes; }
  std::int32_t Count() override { return static_cast<std::int32_t>(FAttributes.size()); }
  TRef<IebSnomedAttribute> GetAttribute(std::int32_t index) override;
  std::string GetGroupID() override { return FGroupID; }
  void SetAttribute(std::int32_t index, const TRef<IebSnomedAttribute>& value) override;
  void SetGroupID(const std::string& value) override { FGroupID = value; }
  bool Validate(const std::string& parentConceptID) override;

 private:
  TInterfaceList FAttributes;
  std::string FGroupID;
};

class TebSnomedAttributeList : public TebInterfacedObject, public virtual IebSnomedAttributeList {
 public:
  void AddAttribute(const TRef<IebSnomedAttribute>& attribute, bool inheritanceEvaluation) override;
  TRef<IebSnomedAttribute> GetAttribute(std::int32_t index) override;
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FAttributes.size()); }
  void SetAttribute(std::int32_t index, const TRef<IebSnomedAttribute>& value) override;

 private:
  TInterfaceList FAttributes;
};

class TebSnomedUtterance : public TebInterfacedObject,
                           public virtual IebCompare,
                           public virtual IebSnomedUtterance {
 public:
  TebSnomedUtterance();
  // `code` must be digits only ("Can only create from a simple code"): the one focus concept,
  // also the wrapped concept, in "SNOMED-CT".
  static TRef<TebSnomedUtterance> CreateFromCode(const std::string& code,
                                                 const std::string& displayName);

  std::int32_t Compare(const TRef<IInterface>& other) override;
  // The coded-value view: the single focus concept's code when simple, else the wrapped one's.
  std::string Getcode() override;
  std::string GetCodeSystem() override { return GetWrappedConcept()->GetCodeSystem(); }
  // The wrapped concept's name, fetched through the concept cache while empty.
  std::string GetName() override;
  void Setcode(const std::string& value) override { GetWrappedConcept()->Setcode(value); }
  void SetCodeSystem(const std::string& value) override {
    GetWrappedConcept()->SetCodeSystem(value);
  }
  void SetName(const std::string& value) override { GetWrappedConcept()->SetName(value); }

  void AddRefinements(const TInterfaceList& sequence) override;
  std::string asSnomedGrammar(bool verbose) override;
  std::string VerboseForm() { return asSnomedGrammar(true); }
  TInterfaceList& Attributes() override { return FAttributes; }
  TRef<IsmCanonicalList> CanonicalForm(bool verbose) override;
  std::int32_t Count() override { return static_cast<std::int32_t>(Fconcepts.size()); }
  TRef<IebSnomedAttribute> GetAttribute(std::int32_t index) override;
  TRef<IebCodedValue> GetConcept(std::int32_t index) override;
  TInterfaceList& GetConcepts() override { return Fconcepts; }
  TRef<IebSnomedAttributeGroup> GetGroup(std::int32_t index) override;
  TRef<IebCodedValue> GetWrappedConcept() override;
  TInterfaceList& Groups() override { return FGroups; }
  bool implies(const TRef<IebSnomedUtterance>& other) override;
  bool impliesConceptID(const std::string& conceptID) override;
  bool impliesCodedValue(const TRef<IebCodedValue>& other) override;
  bool isComplex() override;
  void SetAttribute(std::int32_t index, const TRef<IebSnomedAttribute>& value) override;
  void SetConcept(std::int32_t index, const TRef<IebCodedValue>& value) override;
  void SetGroup(std::int32_t index, const TRef<IebSnomedAttributeGroup>& value) override;
  void SetWrappedConcept(const TRef<IebCodedValue>& value) override { FWrappedConcept = value; }
  void Sort() override;
  const TStringList& Synonyms() override;
  bool Validate() override;
  bool HasRelationship(const std::string& otherConceptCode,
                       const std::string& relationShipID) override;
  TRef<IebSnomedAttributeList> Defining_attributes() override;
  std::string PreferredName() override;
  std::string TopLevelConceptId() override;
  TRef<IsmCanonicalList> CanononicalForm() override;

 private:
  bool SameExpression(const TRef<IInterface>& other);
  // Whether a focus concept is `conceptID` or descends from it.
  bool FocusIsOrDescendsFrom(const std::string& conceptID);
  // The ungrouped attributes, then every group's, in order.
  std::vector<TRef<IebSnomedAttribute>> AllAttributes();

  TInterfaceList Fconcepts;
  TInterfaceList FAttributes;
  TInterfaceList FGroups;
  TRef<IebCodedValue> FWrappedConcept;
  std::unique_ptr<TStringList> FSynonyms;
  TRef<IsmCanonicalList> FCanononicalForm;
};

// The expression in `text` with `displayName` as its name, or null when the text is not an
// expression (a syntax error included).
TRef<IebSnomedUtterance> ParseSnomedExpression(const std::string& text,
                                               const std::string& displayName);

}  // namespace halyard
