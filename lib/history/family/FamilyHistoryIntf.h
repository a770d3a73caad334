// The interfaces of the family-history model: the persons (the proband and the relatives), their
// lists, the couples of the genogram, the relationship determiner and calculator, the clinical
// genomic choices of a person and the genetic risks of the family.
#pragma once

#include <functional>
#include <string>

#include "collections/LockedInterfaceList.h"
#include "core/ebInterfaceBase.h"
#include "history/family/FamilyHistoryTypes.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class IJSONArray;
class TStringList;
class IBiologicalParentsList;
class IClinicalGenomicChoices;
class IDiseaseProbabilities;
class IGeneticRisks;
class IInputParameters;
class IRelationshipDeterminer;
class IRelative;
class IRelatives;

// ---------------------------------------------------------------------------------------------
// Clinical genomic choices

// One condition recorded for a person.
class IClinicalGenomicChoice : public virtual IInterface {
 public:
  virtual std::string GetAsString() = 0;
  virtual std::string GetAsHTML() = 0;
  virtual bool GetCauseOfDeath() = 0;
  // Made empty on the first read.
  virtual TRef<IHL7CE> GetClinicalObservation() = 0;
  virtual double GetDataEstimatedAge() = 0;
  // One locus a line; made empty on the first read.
  virtual TStringList& GetGeneticLoci() = 0;
  virtual int GetKey() = 0;
  virtual bool GetNegationIndicator() = 0;
  virtual void SetCauseOfDeath(bool value) = 0;
  virtual void SetClinicalObservation(const TRef<IHL7CE>& value) = 0;
  virtual void SetDataEstimatedAge(double value) = 0;
  // The choice takes the lines of `value`.
  virtual void SetGeneticLoci(const TStringList& value) = 0;
  virtual void SetKey(int value) = 0;
  virtual void SetNegationIndicator(bool value) = 0;
  // Takes every property of `source` into this choice's own coded element and loci.
  virtual void Copy(const TRef<IClinicalGenomicChoice>& source) = 0;
};

class IClinicalGenomicChoices : public virtual IInterfaceList {
 public:
  virtual int NextKey() = 0;
  virtual TRef<IClinicalGenomicChoice> ByKey(int key) = 0;
  virtual TRef<IClinicalGenomicChoice> NewClinicalGenomicChoice() = 0;
  virtual TRef<IClinicalGenomicChoice> CauseOfDeath() = 0;
  virtual bool HasCauseOfDeath() = 0;
  virtual bool HasCondition(const std::string& snomedCode) = 0;
  virtual TRef<IClinicalGenomicChoice> ByCondition(const std::string& snomedCode) = 0;
  virtual void CreateFromJSON(const TRef<IJSONArray>& choices) = 0;
  virtual TRef<IClinicalGenomicChoice> GetChoice(int index) = 0;
};

// ---------------------------------------------------------------------------------------------
// Genetic risks

class IInputParameter : public virtual IInterface {
 public:
  virtual TRef<IHL7CE> GetAlgorithmUsed() = 0;
  virtual double GetSensitivity() = 0;
  virtual void SetAlgorithmUsed(const TRef<IHL7CE>& value) = 0;
  virtual void SetSensitivity(double value) = 0;
  virtual bool Validate() = 0;
};

class IDiseaseProbability : public virtual IInterface {
 public:
  virtual TRef<IHL7CE> GetAgeRange() = 0;
  virtual TProbabilityType GetProbabilityType() = 0;
  virtual TRef<IHL7CE> GetProbabilityUnits() = 0;
  virtual double GetRisk() = 0;
  virtual double MinimumRisk() = 0;
  virtual double MaximumRisk() = 0;
  virtual void SetAgeRange(const TRef<IHL7CE>& value) = 0;
  virtual void SetProbabilityType(TProbabilityType value) = 0;
  virtual void SetProbabilityUnits(const TRef<IHL7CE>& value) = 0;
  virtual void SetRisk(double value) = 0;
  virtual bool Validate() = 0;
};

class IGeneticRisk : public virtual IInterface {
 public:
  virtual TRef<IHL7CE> GetGeneticDiseaseAssessed() = 0;
  virtual TRef<IGeneticRisks> GetGeneticRisks() = 0;
  virtual TRef<IInputParameters> GetInputParameters() = 0;
  virtual TRef<IDiseaseProbabilities> GetProbabilityOfDisease() = 0;
  virtual void SetGeneticDiseaseAssessed(const TRef<IHL7CE>& value) = 0;
  // The list that holds this risk; not owned.
  virtual void SetGeneticRisks(const TRef<IGeneticRisks>& value) = 0;
  virtual void SetInputParameters(const TRef<IInputParameters>& value) = 0;
  virtual void SetProbabilityOfDisease(const TRef<IDiseaseProbabilities>& value) = 0;
  virtual void RemoveFromGeneticRisksList() = 0;
  virtual bool Validate() = 0;
  virtual TRef<IInputParameter> FirstInputParameter() = 0;
  virtual TRef<IDiseaseProbability> FirstProbabilityOfDisease() = 0;
};

class IInputParameters : public virtual IInterfaceList {
 public:
  virtual TRef<IInputParameter> NewInputParameter() = 0;
  virtual bool Validate() = 0;
  virtual TRef<IInputParameter> GetInputParameter(int index) = 0;
};

class IDiseaseProbabilities : public virtual IInterfaceList {
 public:
  virtual TRef<IDiseaseProbability> NewDiseaseProbability() = 0;
  virtual bool Validate() = 0;
  virtual TRef<IDiseaseProbability> GetDiseaseProbability(int index) = 0;
};

class IGeneticRisks : public virtual IInterfaceList {
 public:
  virtual TRef<IGeneticRisk> AddNewGeneticRisk() = 0;
  // Clears the risk's list reference, removes it; the index it had, or -1.
  virtual int DeleteExistingGenericRisk(const TRef<IGeneticRisk>& geneticRisk) = 0;
  virtual TRef<IGeneticRisk> GetGeneticRisk(int index) = 0;
  // Inserts at `index`; does not replace.
  virtual void SetGeneticRisk(int index, const TRef<IGeneticRisk>& value) = 0;
};

// ---------------------------------------------------------------------------------------------
// Persons

// What the genogram draws of a person.
class IGenogramEntity : public virtual IInterface {
 public:
  virtual bool GetDeceased() = 0;
  virtual TRelativeGender GetGender() = 0;
  virtual int GetGenoGramLevel() = 0;
  virtual bool GetIsProband() = 0;
  virtual std::string GetRelativeName() = 0;
  virtual TSiblingType GetSiblingType() = 0;
  virtual void SetGender(TRelativeGender value) = 0;
  virtual void SetGenoGramLevel(int value) = 0;
  virtual void SetIsProband(bool value) = 0;
  virtual void SetRelativeName(const std::string& value) = 0;
  virtual void SetSiblingType(TSiblingType value) = 0;
};

// One person of a family history.
class IRelative : public virtual IGenogramEntity {
 public:
  virtual TRef<IClinicalGenomicChoices> GetClinicalGenomicChoices() = 0;
  virtual double GetDeceasedEstimatedAge() = 0;
  virtual double GetLivingEstimatedAge() = 0;
  // The resolved parent links; not owned, null once the parent is gone.
  virtual TRef<IRelative> GetNaturalFather() = 0;
  virtual std::string GetNaturalFatherID() = 0;
  virtual TRef<IRelative> GetNaturalMother() = 0;
  virtual std::string GetNaturalMotherID() = 0;
  virtual TRef<IHL7CE> GetRelationship() = 0;
  virtual std::string GetRelativeID() = 0;
  virtual void SetClinicalGenomicChoices(const TRef<IClinicalGenomicChoices>& value) = 0;
  virtual void SetDeceasedEstimatedAge(double value) = 0;
  virtual void SetLivingEstimatedAge(double value) = 0;
  virtual void SetNaturalFather(const TRef<IRelative>& value) = 0;
  virtual void SetNaturalMother(const TRef<IRelative>& value) = 0;
  virtual void SetRelationship(const TRef<IHL7CE>& value) = 0;
  virtual void SetRelativeID(const std::string& value) = 0;
  virtual bool RelationshipRoleTypeExists() = 0;
  // Raises Exception "TRelative.AddRelationshipRoleType: Unable to set identifier and text" when
  // both codings of the relationship belong to other coding systems.
  virtual void AddRelationshipRoleType(const std::string& identifier,
                                       const std::string& displayName) = 0;
  virtual bool IsRelationshipRoleType(const std::string& identifier) = 0;
  virtual void ClearRelationshipRoleType() = 0;
  virtual void RemoveFromRelativesList() = 0;
  virtual void SetNaturalFatherID(const std::string& value) = 0;
  virtual void SetNaturalMotherID(const std::string& value) = 0;
  virtual void AssignGenoGramLevel(int genogramLevel,
                                   const TRef<IBiologicalParentsList>& parentsList) = 0;
  virtual double GetGenoGramX() = 0;
  virtual bool GetInUnion() = 0;
  virtual std::string GetRelationshipRoleIdentifier() = 0;
  virtual void SetGenoGramX(double value) = 0;
  virtual bool HasParents() = 0;
  virtual bool HasCondition(const std::string& snomedCTCode) = 0;
  virtual bool HasProbandRelationship() = 0;
  virtual void SetInUnion(bool value) = 0;
  // The two identifiers are equal, case counting.
  virtual bool IsRelative(const TRef<IRelative>& relative) = 0;
};

// Sender, then the relative added or about to be removed.
using TOnAfterAddRelative = std::function<void(IRelatives&, const TRef<IRelative>&)>;
using TOnBeforeRemoveRelative = std::function<void(IRelatives&, const TRef<IRelative>&)>;

class IRelatives : public virtual IInterfaceList {
 public:
  virtual void CreateFromJSON(const TRef<IJSONArray>& relatives) = 0;
  virtual TRef<IRelative> AddNewRelative() = 0;
  virtual TRef<IRelative> AddNewRelative(const std::string& relativeID) = 0;
  virtual int DeleteExistingRelative(const TRef<IRelative>& relative) = 0;
  virtual TOnAfterAddRelative GetOnAddRelative() = 0;
  virtual TOnBeforeRemoveRelative GetOnDeleteRelative() = 0;
  virtual TRef<IRelative> GetRelative(int index) = 0;
  virtual TRef<IRelative> CurrentPatient() = 0;
  virtual TRef<IRelative> RelativeWithID(const std::string& id) = 0;
  virtual TRef<IRelatives> RelativesWithRelationshipRoleType(const std::string& identifier) = 0;
  virtual void SortByGenogramLevelDescending() = 0;
  virtual void AddMissingRelatives(const TRef<IInterfaceList>& list) = 0;
  virtual void ResetGenogramLevels() = 0;
  virtual void AssignNaturalParents(const TRef<IRelative>& patient) = 0;
  virtual void SetOnAddRelative(TOnAfterAddRelative handler) = 0;
  virtual void SetOnDeleteRelative(TOnBeforeRemoveRelative handler) = 0;
  // Inserts at `index`; does not replace.
  virtual void SetRelative(int index, const TRef<IRelative>& value) = 0;
};

// ---------------------------------------------------------------------------------------------
// Couples of the genogram

class IBiologicalParents : public virtual IInterface {
 public:
  virtual TRef<IRelative> GetBiologicalMother() = 0;
  virtual TRef<IRelative> GetBiologicalFather() = 0;
  virtual TRef<IRelatives> GetOffSpring() = 0;
  // Also makes the person female (the mother) or male (the father).
  virtual void SetBiologicalMother(const TRef<IRelative>& value) = 0;
  virtual void SetBiologicalFather(const TRef<IRelative>& value) = 0;
  virtual void SetOffSpring(const TRef<IRelatives>& value) = 0;
};

class IBiologicalParentsList : public virtual IInterfaceList {
 public:
  virtual TRef<IBiologicalParentsList> PartnerShipsOf(const TRef<IRelative>& relative) = 0;
  virtual TRef<IRelatives> PartnersOf(const TRef<IRelative>& relative) = 0;
  virtual TRef<IRelatives> OffSpringOf(const TRef<IRelative>& relative) = 0;
  virtual TRef<IBiologicalParents> FindBiologicalParents(const TRef<IRelative>& naturalFather,
                                                         const TRef<IRelative>& naturalMother) = 0;
  virtual void MergeRelatives(const TRef<IRelatives>& relatives) = 0;
  virtual TRef<IBiologicalParents> GetBiologicalParents(int index) = 0;
};

// ---------------------------------------------------------------------------------------------
// The family history: the proband with its relatives

class IFamilyHistory : public virtual IRelative {
 public:
  virtual TRef<IBiologicalParentsList> BiologicalParentsList() = 0;
  virtual TRef<IGeneticRisks> GetGeneticRisks() = 0;
  virtual int GetMaxGenogramLevel() = 0;
  virtual int GetMinGenogramLevel() = 0;
  virtual std::string NextRelativeID() = 0;
  virtual void FixRelativeIDs() = 0;
  virtual void CalculateGenogramLevels() = 0;
  virtual TRef<IRelatives> GetRelatives() = 0;
  virtual TRef<IRelationshipDeterminer> GetRelationshipDeterminer() = 0;
  virtual int NumRelativesAtGenogramLevel(int level) = 0;
  virtual TRef<IRelatives> RelativesAtGenogramLevel(int level) = 0;
  virtual void CreateDescendentsList(const TRef<IRelatives>& relativeList,
                                     const TRef<IRelative>& relative) = 0;
  virtual TRef<IRelatives> Descendents(const TRef<IRelative>& relative) = 0;
  virtual bool IsDescendent(const TRef<IRelative>& ancestor, const TRef<IRelative>& relative,
                            TAncestorSearchType searchType) = 0;
  virtual int MostRelativesAtLevel() = 0;
  virtual TRef<IRelatives> SiblingsOf(const TRef<IRelative>& relative) = 0;
  virtual bool HasNaturalFather(const TRef<IRelative>& relative) = 0;
  virtual bool HasNaturalMother(const TRef<IRelative>& relative) = 0;
  virtual TRef<IRelative> NaturalFatherOf(const TRef<IRelative>& relative) = 0;
  virtual TRef<IRelative> NaturalMotherOf(const TRef<IRelative>& relative) = 0;
  virtual TRef<IRelatives> OffspringOf(const TRef<IRelative>& relative) = 0;
  virtual TRef<IRelatives> OffspringOf(const std::string& fatherID,
                                       const std::string& motherID) = 0;
  virtual TRef<IRelative> RelativeWithID(const std::string& id) = 0;
  virtual TRef<IRelatives> RelativesWithRelationshipRoleType(const std::string& identifier) = 0;
  virtual void DeleteParentAndAllOffSpring(const TRef<IRelative>& relative) = 0;
  virtual void DeleteRelative(const TRef<IRelative>& relative) = 0;
  virtual void DeleteRelativesWithIDs(const TStringList& selectedRelativeIDs) = 0;
  virtual TRef<IHL7CEList> AllConditionsList() = 0;
  virtual bool LocalRootOf(const TRef<IRelative>& relative, std::string& naturalFatherID,
                           std::string& naturalMotherID) = 0;
  virtual TRef<IRelatives> PartnersOf(const TRef<IRelative>& relative) = 0;
  virtual void SetGeneticRisks(const TRef<IGeneticRisks>& value) = 0;
  virtual void SetRelatives(const TRef<IRelatives>& value) = 0;
};

// ---------------------------------------------------------------------------------------------
// Relationships

// Yes-or-no questions about a relative and the proband, answered from the family tree.
class IRelationshipDeterminer : public virtual IInterface {
 public:
  virtual bool IsPartnerOf(const TRef<IRelative>& proband, const TRef<IRelative>& relative) = 0;
  virtual bool IsSiblingOf(const TRef<IRelative>& proband, const TRef<IRelative>& relative) = 0;
  virtual bool IsOffspringOf(const TRef<IRelative>& proband, const TRef<IRelative>& relative) = 0;
  virtual bool IsNiblingOf(const TRef<IRelative>& proband, const TRef<IRelative>& relative) = 0;
};

class IRelationshipCalculator : public virtual IInterface {
 public:
  // Fills `relationship` in place (a null one is made first); true when it is set.
  virtual bool CalculateRelationship(const TRef<IRelative>& proband,
                                     const TRef<IRelative>& relative,
                                     TRef<IHL7CE>& relationship) = 0;
  virtual std::string IdentifierFromSnomedCode(const std::string& code,
                                               bool isMaternalAncestor) = 0;
  virtual TRef<IRelative> CommonAncestor(const TRef<IRelative>& first,
                                         const TRef<IRelative>& second) = 0;
};

}  // namespace halyard
