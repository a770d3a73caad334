// One drug product of the drug database in memory: its formulations, their packs and the packs'
// active components, read from an abbreviated-product reply or copied from another drug. The
// pick list of form:strength entries a prescriber chooses from, the packs behind one entry, the
// choice of a pack by its three-part code and the code interaction checks use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "html/seams/MimsDisplayDataIntf.h"

namespace halyard {

class TebDrug;
class TebFormulation;

class TebComponent {
 public:
  TebComponent();
  void CopyFrom(const TebComponent& AComponent);

  TRef<IHL7CE> GenericDrug() const { return FGenericDrug; }
  std::string Strength;
  std::string Units;

 private:
  TRef<IHL7CE> FGenericDrug;
};

class TebPack {
 public:
  explicit TebPack(TebFormulation* formulation) : FFormulation(formulation) {}

  void ReadMimsPack(IMIMS_ABBREV_DRUG& ADrug);
  void CopyFrom(const TebPack& APack);

  int Component_Count() const { return static_cast<int>(FComponents.size()); }
  // Raises std::out_of_range outside the list.
  TebComponent& GetComponent(int Index) const { return *FComponents.at(Index); }
  TebFormulation* Formulation() const { return FFormulation; }
  // The strength, a blank and the units when there are units.
  std::string DoseDisplayString() const;
  // Product, form and pack code joined by ":", the pack's identity.
  std::string HL7Code() const;

  bool Brand_Substitution = false;
  std::string Dose;
  TStringList Indications;
  std::string MIMSPackCode;
  std::int32_t Number_of_Packs = 1;
  std::string PBSCode;
  std::string PBSStatus;
  std::int32_t Repeats = 1;
  // "<PBS code>=<indication>" per entry.
  TStringList StreamlinedAuthority;
  std::string Units;
  std::int32_t Units_per_Pack = 1;
  std::string UnitVolume;
  std::string UnitVolUnits;

 private:
  TebFormulation* FFormulation;
  std::vector<std::unique_ptr<TebComponent>> FComponents;
};

class TebFormulation {
 public:
  explicit TebFormulation(TebDrug* drug) : FDrug(drug) {}

  void ReadFormulation(IMIMS_ABBREV_DRUG& ADrug);
  void CopyFrom(const TebFormulation& AForm);
  // The pick-list text of each pack into `Alist` (with the formulation code) and `Allpacks`.
  void AddDosesDisplayData(TStringList& Alist, TStringList& Allpacks);
  // The first pack with exactly this code; null when none.
  TebPack* PackByCode(const std::string& packcode) const;

  int PackCount() const { return static_cast<int>(FPacks.size()); }
  TebPack& GetPack(int Index) const { return *FPacks.at(Index); }
  int GenericComponentsCount() const { return static_cast<int>(FGenericComponents.size()); }
  TRef<IHL7CE> GetGenericComponents(int Index) const { return FGenericComponents.at(Index); }
  TebDrug* Drug() const { return FDrug; }

  bool Drowsiness = false;
  std::string Form;
  bool GlutenFree = false;
  std::string MIMSFormulationCode;

 private:
  TebDrug* FDrug;
  std::vector<std::unique_ptr<TebPack>> FPacks;
  std::vector<TRef<IHL7CE>> FGenericComponents;
};

class IebPackMatches : public virtual IInterface {
 public:
  virtual std::int32_t GetCount() = 0;
  virtual void AddPack(TebPack* pack) = 0;
  virtual TebPack* GetPack(std::int32_t index) = 0;
};

class IebDrug : public virtual IInterface {
 public:
  virtual TRef<IHL7CE> GetDrug() = 0;
  virtual void CopyFrom(const TRef<IebDrug>& ADrug) = 0;
  virtual TebFormulation* FormForDisplayString(const std::string& DoseString) = 0;
  virtual const TStringList& GetDosesPickList() = 0;
  virtual std::string GetMIMSManCode() = 0;
  virtual TebFormulation& GetFormulation(int index) = 0;
  virtual int GetFormulationCount() = 0;
  virtual std::string GetMIMSProdCode() = 0;
  virtual std::string GetMIMSFormCode() = 0;
  virtual void SetMIMSFormCode(const std::string& value) = 0;
  virtual bool GetNoMIMSData() = 0;
  virtual std::string GetPregnancyCategory() = 0;
  virtual TebPack* GetSelectedpack() = 0;
  virtual std::string GetSnomedExpression() = 0;
  virtual std::string GetSportCode() = 0;
  virtual void LoadDrugFromCode() = 0;
  virtual std::string MIMSInteractionCode() = 0;
  virtual TRef<IebPackMatches> PackMatchesForSelection(const std::string& ASelection) = 0;
  virtual void ReadMimsDrug(const TRef<IMIMS_ABBREV_DRUG>& ADrug) = 0;
  virtual void SetSelectedpack(TebPack* Value) = 0;
  virtual TebPack* SetSelectedpackByCode(const std::string& ACode) = 0;
};

class TebDrug : public TebInterfacedObject, public virtual IebDrug {
 public:
  TebDrug();
  ~TebDrug() override;

  TRef<IHL7CE> GetDrug() override { return FDrug; }
  void CopyFrom(const TRef<IebDrug>& ADrug) override;
  TebFormulation* FormForDisplayString(const std::string& DoseString) override;
  const TStringList& GetDosesPickList() override;
  std::string GetMIMSManCode() override { return FMIMSManCode; }
  TebFormulation& GetFormulation(int index) override { return *FFormulations.at(index); }
  int GetFormulationCount() override { return static_cast<int>(FFormulations.size()); }
  std::string GetMIMSProdCode() override { return FMIMSProdCode; }
  std::string GetMIMSFormCode() override { return FMIMSFormCode; }
  void SetMIMSFormCode(const std::string& value) override { FMIMSFormCode = value; }
  bool GetNoMIMSData() override { return FNoMIMSData; }
  std::string GetPregnancyCategory() override { return FPregnancyCategory; }
  TebPack* GetSelectedpack() override;
  std::string GetSnomedExpression() override { return FSnomedExpression; }
  std::string GetSportCode() override { return FSportCode; }
  void LoadDrugFromCode() override {}
  std::string MIMSInteractionCode() override;
  TRef<IebPackMatches> PackMatchesForSelection(const std::string& ASelection) override;
  void ReadMimsDrug(const TRef<IMIMS_ABBREV_DRUG>& ADrug) override;
  void SetSelectedpack(TebPack* Value) override { FSelectedpack = Value; }
  TebPack* SetSelectedpackByCode(const std::string& ACode) override;

  // The packs behind the pick list, one per pack in formulation and pack order.
  const std::vector<std::pair<std::string, TebPack*>>& PackChoices();

 private:
  void BuildDosesPickList();

  TStringList FDosesPickList;
  std::vector<std::pair<std::string, TebPack*>> FPackChoices;
  bool FDosesBuilt = false;
  TRef<IHL7CE> FDrug;
  std::string FMIMSManCode;
  std::string FPregnancyCategory;
  std::string FSportCode;
  std::vector<std::unique_ptr<TebFormulation>> FFormulations;
  std::string FMIMSProdCode;
  std::string FMIMSFormCode;
  bool FNoMIMSData = false;
  TebPack* FSelectedpack = nullptr;
  std::string FSnomedExpression;
};

// Pick-list texts: a form, ":" and a strength with its units.
class TebFormStrength {
 public:
  static std::string GetText(const std::string& form, const std::string& dose);
  static std::string GetText(const std::string& form, const std::string& strength,
                             const std::string& units);
  static std::string GetRoute(const std::string& text);
  static std::string GetDose(const std::string& text);
};

}  // namespace halyard
