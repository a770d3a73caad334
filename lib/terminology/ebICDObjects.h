// ICD-10-AM codes over the terminology server's reply rows: a code (TICDConcept, also a coded
// element with coding system "ICD10-AM"), a list of codes as the root of a tree, and the process's
// cache front (ICDCache) that runs the ICD-10-AM queries and fetches a code's children once, on
// first use.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/model/HL7SegmentViews.h"
#include "terminology/ebSMObjects.h"
#include "terminology/ReadOnlyCE.h"
#include "terminology/ebSMTypes.h"

namespace halyard {

inline constexpr const char* kICDCodingSystem = "ICD10-AM";
inline constexpr const char* kChildOfLeaf = "Adding a child to a node with no children";
inline constexpr std::int32_t kICDSearchMaxMatches = 100;

// The text of an ICD-10-AM age edit code ("3 Days", "1 Year"; "" for 0 and unknown codes) and
// its length in days.
std::string ICDAgeText(std::int32_t code);
std::int32_t ICDAgeDays(std::int32_t code);

class IICDConcept;

class IICDTreeData : public virtual IInterface {
 public:
  virtual std::int32_t ChildCount() = 0;
  virtual std::string ConceptID() = 0;
  virtual std::string DisplayString(bool nonTechnical) = 0;
  virtual TRef<IICDConcept> GetChildConcept(std::int32_t index) = 0;
  virtual bool isLeaf() = 0;
};

class IICDConcept : public virtual IICDTreeData {
 public:
  virtual std::int32_t AddChild(const TRef<IICDConcept>& child) = 0;
  virtual std::string AgeDisplayString() = 0;
  virtual std::int32_t AgeHigh() = 0;
  virtual std::int32_t AgeLow() = 0;
  virtual bool AustralianCode() = 0;
  virtual TTermSearchType ConceptType() = 0;
  virtual std::string FullySpecifiedName() = 0;
  virtual bool IsAetiology() = 0;
  virtual bool IsManifestation() = 0;
  virtual std::int32_t Level() = 0;
  virtual std::string ParentConcept() = 0;
  virtual bool RareDiagnosis() = 0;
  virtual bool Valid() = 0;
  // Whether the code has a children list (the row said so).
  virtual bool HasChildList() = 0;
};

class IICDConceptList : public virtual IICDTreeData {
 public:
  // The index of the member with the same code, else of the code added.
  virtual std::int32_t AddConcept(const TRef<IICDConcept>& code) = 0;
};

class TICDConceptList;

// One code over one reply row; the row's fields are copied when it is made.
class TICDConcept : public TebInterfacedObject,
                    public virtual IICDConcept,
                    public TReadOnlyCE {
 public:
  TICDConcept(const TRef<IRDT>& rdt, bool forceHasChildren);
  // From the fields themselves (index i is RDT field i+1).
  TICDConcept(std::vector<std::string> fields, bool forceHasChildren);
  ~TICDConcept() override;

  // Children are fetched through ICDCache on the first ChildCount of a code that has them.
  std::int32_t ChildCount() override;
  std::string ConceptID() override { return Field(0); }
  // "No matching items found!" for the placeholder; the description; or description, code in
  // parentheses, the age limits and " Males only"/" Females only".
  std::string DisplayString(bool nonTechnical) override;
  TRef<IICDConcept> GetChildConcept(std::int32_t index) override;
  bool isLeaf() override { return Field(18) != "Y"; }
  // Raises the assertion "Adding a child to a node with no children" for a code without list.
  std::int32_t AddChild(const TRef<IICDConcept>& child) override;
  std::string AgeDisplayString() override;
  std::int32_t AgeHigh() override;
  std::int32_t AgeLow() override;
  bool AustralianCode() override { return Field(4) == "1"; }
  TTermSearchType ConceptType() override;
  std::string FullySpecifiedName() override { return Field(1); }
  bool IsAetiology() override { return Field(10) == "1"; }
  bool IsManifestation() override { return Field(11) == "1"; }
  std::int32_t Level() override;
  std::string ParentConcept() override { return Field(17); }
  bool RareDiagnosis() override { return Field(14) == "1"; }
  bool Valid() override { return Field(12) == "1"; }
  bool HasChildList() override { return FChildren != nullptr; }
  // 1 January 1900 when empty or not a date.
  TDateTime EffectiveFrom();
  TSexMatch SexMatch();

  // The coded element: code, description, "ICD10-AM"; everything else empty, setters ignored.
  std::string GetIdentifier() override { return Field(0); }
  std::string GetText() override { return Field(1); }
  std::string GetNameOfCodingSystem() override { return kICDCodingSystem; }

 private:
  const std::string& Field(std::size_t index) const;

  TRef<TICDConceptList> FChildren;
  std::vector<std::string> FFields;
  bool FChildrenFetched = false;
};

// Codes keyed by code, in the order added.
class TICDConceptList : public TebInterfacedObject, public virtual IICDConceptList {
 public:
  explicit TICDConceptList(std::string hashValue = {}) : FHashvalue(std::move(hashValue)) {}

  std::int32_t ChildCount() override { return static_cast<std::int32_t>(FMembers.size()); }
  std::string ConceptID() override { return "-1"; }
  // The hash, or "Root" for a list of top-level codes.
  std::string DisplayString(bool) override { return FHashvalue.empty() ? "Root" : FHashvalue; }
  TRef<IICDConcept> GetChildConcept(std::int32_t index) override;
  bool isLeaf() override { return FMembers.empty(); }
  std::int32_t AddConcept(const TRef<IICDConcept>& code) override;
  // -1 when no member has the code.
  std::int32_t Indexof(const std::string& conceptID) const;
  const std::string& Hashvalue() const { return FHashvalue; }

 private:
  std::string FHashvalue;
  std::vector<TRef<IICDConcept>> FMembers;
  std::map<std::string, std::int32_t> FIndex;
};

class IICDCache : public virtual IInterface {
 public:
  virtual void RetrieveChildNodes(const TRef<IICDConcept>& code) = 0;
  // The matches as a tree; the "Not Found" placeholder when there are none.
  virtual TRef<IICDConceptList> ICDQuery(const TRef<ISMQuery>& queryObject) = 0;
  virtual TRef<ISMQuery> QueryObject() = 0;
  virtual TRef<IICDConceptList> TopLevelConcepts() = 0;
  virtual TRef<IICDConceptList> TopLevelProcedures() = 0;
};

class TICDCache : public TebInterfacedObject, public virtual IICDCache {
 public:
  void RetrieveChildNodes(const TRef<IICDConcept>& code) override;
  // A code that follows its parent is placed under it when the parent has a children list;
  // otherwise it stays at the top level.
  TRef<IICDConceptList> ICDQuery(const TRef<ISMQuery>& queryObject) override;
  TRef<ISMQuery> QueryObject() override;
  TRef<IICDConceptList> TopLevelConcepts() override;
  TRef<IICDConceptList> TopLevelProcedures() override;
};

// The process's cache, made on first use; released by ReleaseICDCache.
TRef<IICDCache> ICDCache();
void ReleaseICDCache();

}  // namespace halyard
