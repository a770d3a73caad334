// The drug product, its formulations, packs and components.
#include "medication/ebQDMedication.h"

#include <cstdint>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

namespace {

// Turns the replies of the drug database into an in-memory tree of drug, formulations, packs and
// components, and offers its packs for choice by display text or by code. Reading runs top down:
// ReadMimsDrug sets a row index on the shared reply object, and ReadFormulation and ReadMimsPack
// read whatever row is then current, so the index must be set before each read. Each level owns
// its children and hands them a plain pointer back to itself, which HL7Code follows upwards. After
// reading, the tree is flattened into FDosesPickList, with one entry per distinct text, and
// FPackChoices, with one entry per pack; selections are resolved against these.
constexpr const char* kMimsCodingSystem = "MIMS";
constexpr const char* kMimsGenericCodingSystem = "MIMS-GENERIC";
constexpr const char* kSnomedCodingSystem = "SCT";

// An empty or non-numeric count is one.
std::int32_t CountOf(const std::string& text) {
  // Only text that fails to parse becomes one; a count of "0" parses and stays 0.
  int value = 0;
  return TryStrToInt(Trim(text), value) ? value : 1;
}

// Tests the characters only, so "1-2" passes, and so does empty text, which ReadMimsPack relies on
// to leave an empty Dose empty.
bool IsPlainNumber(const std::string& text) {
  return text.find_first_not_of("0123456789+-.") == std::string::npos;
}

// "<SUP>" as "^", "</SUP>" dropped, in any case.
std::string Exponents(std::string text) {
  // The closing tag goes first, then the opening one: "10<SUP>6</SUP>" becomes "10<SUP>6" and then
  // "10^6". The search runs on a lower-cased copy but the replacement on the original, so both
  // must keep the same length for the position to fit. Neither replacement contains a tag, so the
  // loop ends.
  for (const auto& [tag, mark] : {std::pair<const char*, const char*>{"</sup>", ""}, {"<sup>", "^"}}) {
    const std::string tagText = tag;
    for (std::size_t at = 0; (at = LowerCase(text).find(tagText, at)) != std::string::npos;) {
      text.replace(at, tagText.size(), mark);
    }
  }
  return text;
}

TRef<IHL7CE> NewCE() {
  return MakeRef<TDefaultCE>();
}

// The packs behind one pick-list entry. The list borrows its pack pointers from the drug's
// formulations, so they are valid only while the drug keeps those formulations.
class TebPackMatches : public TebInterfacedObject, public virtual IebPackMatches {
 public:
  explicit TebPackMatches(TRef<IebDrug> drug) : FDrug(std::move(drug)) {}
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FPacks.size()); }
  void AddPack(TebPack* pack) override { FPacks.push_back(pack); }
  // A negative index turns into a huge unsigned one, so it raises std::out_of_range just as an
  // index past the end does.
  TebPack* GetPack(std::int32_t index) override { return FPacks.at(static_cast<std::size_t>(index)); }

 private:
  // The drug whose packs these are, kept alive while the list is.
  TRef<IebDrug> FDrug;
  std::vector<TebPack*> FPacks;
};

}  // namespace

// ---- TebFormStrength ----

std::string TebFormStrength::GetText(const std::string& form, const std::string& dose) {
  // Without a dose the text is the bare form with no colon, so GetDose gives an empty string for
  // it. Otherwise the units are passed as empty, because the dose from DoseDisplayString already
  // holds them.
  if (dose.empty()) return Trim(form);
  return GetText(form, dose, "");
}

// "Tablet", "500" and "mg" give "Tablet:500 mg". The colon comes with the strength, so units
// without a strength follow the form directly, as in "Tablet mg".
std::string TebFormStrength::GetText(const std::string& form, const std::string& strength,
                                     const std::string& units) {
  std::string text = Trim(form);
  if (!strength.empty()) text += ":" + Trim(strength);
  if (!units.empty()) text += " " + Trim(units);
  return text;
}

// Returns the part before the first colon, or the whole text when there is none: "Tablet:500 mg"
// gives "Tablet".
std::string TebFormStrength::GetRoute(const std::string& text) {
  const std::size_t colon = text.find(':');
  return Trim(colon == std::string::npos ? text : text.substr(0, colon));
}

// Cuts at the same first colon as GetRoute, so a later colon stays within the dose.
std::string TebFormStrength::GetDose(const std::string& text) {
  const std::size_t colon = text.find(':');
  return colon == std::string::npos ? std::string() : Trim(text.substr(colon + 1));
}

// ---- TebComponent ----

TebComponent::TebComponent() : FGenericDrug(NewCE()) {}

void TebComponent::CopyFrom(const TebComponent& AComponent) {
  AssignCE(AComponent.FGenericDrug, FGenericDrug, THL7Version::hl7v_unknown);
  Units = AComponent.Units;
  Strength = AComponent.Strength;
}

// ---- TebPack ----

std::string TebPack::DoseDisplayString() const {
  return Units.empty() ? Dose : Dose + " " + Units;
}

// Built from the parents at each call, so the formulation and drug must still exist and the
// product code must be set. Product "12", form "3" and pack "1" give "12:3:1", the shape
// SetSelectedpackByCode takes apart.
std::string TebPack::HL7Code() const {
  return FFormulation->Drug()->GetMIMSProdCode() + ":" + FFormulation->MIMSFormulationCode + ":" +
         MIMSPackCode;
}

// Reads the pack row the caller has made current with SetPACKDAT_Index. Without a row the pack
// keeps its defaults, counts of one included, and gets no components.
void TebPack::ReadMimsPack(IMIMS_ABBREV_DRUG& ADrug) {
  const TRef<IMims_AB_PACKDAT> pack = ADrug.GetPACKDAT();
  if (!pack) return;
  PBSCode = pack->pbs_code();
  MIMSPackCode = pack->packcode();
  UnitVolume = pack->unit_volume();
  UnitVolUnits = pack->unit_vol_units();
  const std::string perVolume = pack->per_volume();
  // A liquid's strength is given per volume: "mg", "5" and "mL" give "mg/5 mL", so a dose of "250"
  // displays as "250 mg/5 mL".
  Units = perVolume.empty() ? pack->active_units()
                            : pack->active_units() + "/" + perVolume + " " + pack->per_vol_units();
  const std::string active = pack->active();
  Dose = IsPlainNumber(active) ? active : Exponents(active);
  Units_per_Pack = CountOf(pack->units_per_pack());
  Number_of_Packs = CountOf(pack->no_of_packs());
  Repeats = CountOf(pack->rp());
  PBSStatus = pack->pbs();
  Brand_Substitution = SameText(pack->equiv(), "Yes");
  const std::int32_t components = ADrug.GetACTIVECOMPOSITION_Count();
  for (std::int32_t index = 0; index < components; ++index) {
    ADrug.SetACTIVECOMPOSITION_Index(index);
    const TRef<IMims_AB_ACTIVECOMPOSITION> row = ADrug.GetACTIVECOMPOSITION();
    if (!row) continue;
    auto component = std::make_unique<TebComponent>();
    component->Units = row->asStrengthUnitCode();
    component->Strength = row->asNominalStrength();
    const TRef<IHL7CE> generic = component->GenericDrug();
    generic->SetIdentifier(row->GenericCode());
    generic->SetText(row->GenericName());
    generic->SetNameOfCodingSystem(kMimsGenericCodingSystem);
    // The alternate coding system is named only along with a code, so a component without one
    // doesn't carry an empty alternate.
    if (!row->SnomedCTCode().empty()) {
      generic->SetAlternateIdentifier(row->SnomedCTCode());
      generic->SetNameOfAlternateCodingSystem(kSnomedCodingSystem);
    }
    FComponents.push_back(std::move(component));
  }
  // A pack without a strength of its own is described by its components, which is why they are
  // read first. Two of them give, for example, "Paracetamol 500 mg,Codeine 30 mg". The text ends
  // up in Dose and so in the pick list.
  if (Dose.empty()) {
    for (std::size_t index = 0; index < FComponents.size(); ++index) {
      const TebComponent& component = *FComponents[index];
      if (index > 0) Dose += ",";
      Dose += component.GenericDrug()->GetText() + " " + component.Strength + " " + component.Units;
    }
  }
}

// FFormulation is left alone: the copy belongs to the formulation it was created for, and its
// HL7Code follows that parent.
void TebPack::CopyFrom(const TebPack& APack) {
  PBSStatus = APack.PBSStatus;
  PBSCode = APack.PBSCode;
  MIMSPackCode = APack.MIMSPackCode;
  Brand_Substitution = APack.Brand_Substitution;
  Dose = APack.Dose;
  Indications = APack.Indications;
  Number_of_Packs = APack.Number_of_Packs;
  Repeats = APack.Repeats;
  StreamlinedAuthority = APack.StreamlinedAuthority;
  Units = APack.Units;
  Units_per_Pack = APack.Units_per_Pack;
  FComponents.clear();
  for (const auto& component : APack.FComponents) {
    // Components are owned through unique_ptr, so each is built anew and filled rather than shared
    // with the source pack.
    auto copy = std::make_unique<TebComponent>();
    copy->CopyFrom(*component);
    FComponents.push_back(std::move(copy));
  }
}

// ---- TebFormulation ----

void TebFormulation::ReadFormulation(IMIMS_ABBREV_DRUG& ADrug) {
  const TRef<IMims_AB_FORMDAT> form = ADrug.GetFORMDAT();
  if (!form) return;
  Form = form->form();
  MIMSFormulationCode = form->formcode();
  GlutenFree = SameText(form->gf(), "Yes");
  Drowsiness = SameText(form->drowsy(), "Yes");
  const std::int32_t generics = ADrug.GetGENDAT_Count();
  for (std::int32_t index = 0; index < generics; ++index) {
    ADrug.SetGENDAT_Index(index);
    const TRef<IMims_AB_GENDAT> row = ADrug.GetGENDAT();
    if (!row) continue;
    TRef<IHL7CE> generic = NewCE();
    generic->SetIdentifier(row->gencode());
    generic->SetText(row->tfgeneric());
    generic->SetNameOfCodingSystem(kMimsGenericCodingSystem);
    FGenericComponents.push_back(generic);
  }
  const std::int32_t packs = ADrug.GetPACKDAT_Count();
  for (std::int32_t index = 0; index < packs; ++index) {
    // The index moves before anything else in the loop, since ReadMimsPack and the two inner loops
    // read from the same reply object. A pack whose row is missing is still added, with default
    // values.
    ADrug.SetPACKDAT_Index(index);
    auto pack = std::make_unique<TebPack>(this);
    pack->ReadMimsPack(ADrug);
    // The number of authorities, like that of indications below, is asked again for each pack,
    // once that pack's row is current.
    const std::int32_t authorities = ADrug.GetStreamlinedAuthority_Count();
    for (std::int32_t row = 0; row < authorities; ++row) {
      ADrug.SetStreamlinedAuthority_Index(row);
      if (const TRef<IMims_StreamlinedAuthority> authority = ADrug.GetStreamlinedAuthority()) {
        pack->StreamlinedAuthority.Add(authority->GetPBSCode() + "=" + authority->GetIndication());
      }
    }
    const std::int32_t indications = ADrug.GetINDDAT_Count();
    for (std::int32_t row = 0; row < indications; ++row) {
      ADrug.SetINDDAT_Index(row);
      if (const TRef<IMims_AB_INDDAT> indication = ADrug.GetINDDAT()) {
        // A note is joined to its indication in one entry, as in "Pain Note: short term"; without
        // a note the indication stands alone.
        pack->Indications.Add(indication->note().empty()
                                  ? indication->indication()
                                  : indication->indication() + " Note: " + indication->note());
      }
    }
    FPacks.push_back(std::move(pack));
  }
}

void TebFormulation::CopyFrom(const TebFormulation& AForm) {
  FPacks.clear();
  MIMSFormulationCode = AForm.MIMSFormulationCode;
  Drowsiness = AForm.Drowsiness;
  Form = AForm.Form;
  GlutenFree = AForm.GlutenFree;
  for (const auto& pack : AForm.FPacks) {
    // The new pack gets this formulation as parent, so its HL7Code is built from the copy's codes
    // and not from the source's.
    auto copy = std::make_unique<TebPack>(this);
    copy->CopyFrom(*pack);
    FPacks.push_back(std::move(copy));
  }
}

void TebFormulation::AddDosesDisplayData(TStringList& Alist, TStringList& Allpacks) {
  int code = 0;
  // A formulation code that isn't a number is listed as -1.
  if (!TryStrToInt(MIMSFormulationCode, code)) code = -1;
  for (const auto& pack : FPacks) {
    const std::string text = TebFormStrength::GetText(Form, pack->DoseDisplayString());
    // The object slot here carries the code itself as an integer and must never be dereferenced.
    // In `Allpacks` the slot holds a real pointer to a pack this formulation still owns.
    Alist.AddObject(text, reinterpret_cast<void*>(static_cast<std::intptr_t>(code)));
    Allpacks.AddObject(text, pack.get());
  }
}

TebPack* TebFormulation::PackByCode(const std::string& packcode) const {
  for (const auto& pack : FPacks) {
    if (pack->MIMSPackCode == packcode) return pack.get();
  }
  return nullptr;
}

// ---- TebDrug ----

TebDrug::TebDrug() : FDrug(NewCE()) {
  // These settings must be in place before the first entry goes in. They fold packs with the same
  // text, whatever its case, into one entry, while FPackChoices still holds every pack.
  FDosesPickList.SetSorted(true);
  FDosesPickList.SetCaseSensitive(false);
  FDosesPickList.SetDuplicates(dupIgnore);
}

TebDrug::~TebDrug() = default;

// Meant for a fresh drug: formulations are appended to those present, and the pick list is built
// only once.
void TebDrug::ReadMimsDrug(const TRef<IMIMS_ABBREV_DRUG>& ADrug) {
  // A missing reply and a reply without products are treated alike: the drug is only marked as
  // having no data.
  if (!ADrug || ADrug->GetAbbrevDrug_Count() < 1) {
    FNoMIMSData = true;
    return;
  }
  if (const TRef<IMims_AB_PRODDAT> product = ADrug->GetPRODDAT()) {
    FMIMSProdCode = product->prodcode();
    FDrug->SetIdentifier(product->prodcode());
    FDrug->SetNameOfCodingSystem(kMimsCodingSystem);
    FDrug->SetText(product->tfproduct());
    FSnomedExpression = product->SnomedExpression();
    if (!FSnomedExpression.empty()) {
      FDrug->SetAlternateIdentifier(FSnomedExpression);
      FDrug->SetNameOfAlternateCodingSystem(kSnomedCodingSystem);
    }
    FMIMSManCode = product->mancode();
    FPregnancyCategory = product->pc();
    FSportCode = product->sportcode();
  }
  const std::int32_t forms = ADrug->GetFORMDAT_Count();
  for (std::int32_t index = 0; index < forms; ++index) {
    ADrug->SetFORMDAT_Index(index);
    auto formulation = std::make_unique<TebFormulation>(this);
    formulation->ReadFormulation(*ADrug);
    FFormulations.push_back(std::move(formulation));
  }
  // Has to follow the loop, since packs added after the list is built would not appear in it.
  BuildDosesPickList();
  // This counts packs, not texts, so a drug with two pack sizes of one strength gets no selection
  // here; GetSelectedpack decides that case later.
  if (FPackChoices.size() == 1) FSelectedpack = FPackChoices.front().second;
}

// Runs once, on the first call from any of the lookups. Both lists are filled in one pass, so
// their texts agree.
void TebDrug::BuildDosesPickList() {
  if (FDosesBuilt) return;
  FDosesBuilt = true;
  TStringList choices;
  for (const auto& formulation : FFormulations) {
    formulation->AddDosesDisplayData(FDosesPickList, choices);
  }
  for (int index = 0; index < choices.Count(); ++index) {
    // The cast back is valid because AddDosesDisplayData stored a TebPack pointer in this list's
    // object slots.
    FPackChoices.emplace_back(choices[index], static_cast<TebPack*>(choices.Objects(index)));
  }
}

const std::vector<std::pair<std::string, TebPack*>>& TebDrug::PackChoices() {
  BuildDosesPickList();
  return FPackChoices;
}

const TStringList& TebDrug::GetDosesPickList() {
  BuildDosesPickList();
  return FDosesPickList;
}

// Pack size isn't part of the text, so packs of 20 and of 50 that both read "Tablet:500 mg" are
// one pick-list entry but two matches here. An unknown text gives an empty list, not null.
TRef<IebPackMatches> TebDrug::PackMatchesForSelection(const std::string& ASelection) {
  BuildDosesPickList();
  auto matches = MakeRef<TebPackMatches>(TRef<IebDrug>(this));
  for (const auto& [text, pack] : FPackChoices) {
    if (SameText(text, ASelection)) matches->AddPack(pack);
  }
  return matches;
}

// When several packs share the text, the first in formulation and pack order decides which
// formulation is returned.
TebFormulation* TebDrug::FormForDisplayString(const std::string& DoseString) {
  BuildDosesPickList();
  for (const auto& [text, pack] : FPackChoices) {
    if (SameText(text, DoseString)) return pack->Formulation();
  }
  return nullptr;
}

TebPack* TebDrug::GetSelectedpack() {
  // Falls back on a default when nothing is chosen and the pick list has a single text, even if
  // several packs stand behind it; the first is taken and remembered. GetDosesPickList must be
  // evaluated before FPackChoices is tested, because that call fills it.
  if (!FSelectedpack && GetDosesPickList().Count() == 1 && !FPackChoices.empty()) {
    FSelectedpack = FPackChoices.front().second;
  }
  return FSelectedpack;
}

// Drops the previous choice first, so a code that isn't found leaves none. "12:3:1" looks for form
// "3" and pack "1"; the product part isn't compared. "12:3" has an empty pack code, which matches
// only a pack whose own code is empty.
TebPack* TebDrug::SetSelectedpackByCode(const std::string& ACode) {
  FSelectedpack = nullptr;
  const std::size_t first = ACode.find(':');
  if (first == std::string::npos) return nullptr;
  const std::string rest = ACode.substr(first + 1);
  const std::size_t second = rest.find(':');
  const std::string formCode = second == std::string::npos ? rest : rest.substr(0, second);
  const std::string packCode = second == std::string::npos ? std::string() : rest.substr(second + 1);
  for (const auto& formulation : FFormulations) {
    if (formulation->MIMSFormulationCode != formCode) continue;
    FSelectedpack = formulation->PackByCode(packCode);
    // Only the first formulation with this code is searched, even when it lacks the pack.
    break;
  }
  return FSelectedpack;
}

// Uses the three-part pack code when a pack is chosen or can be defaulted, otherwise the product
// code alone.
std::string TebDrug::MIMSInteractionCode() {
  TebPack* pack = GetSelectedpack();
  return pack ? pack->HL7Code() : FMIMSProdCode;
}

// The source must not be null. Its formulations are rebuilt here with this drug as parent, so no
// pack is shared between the two.
void TebDrug::CopyFrom(const TRef<IebDrug>& ADrug) {
  FMIMSProdCode = ADrug->GetMIMSProdCode();
  FMIMSFormCode = ADrug->GetMIMSFormCode();
  FMIMSManCode = ADrug->GetMIMSManCode();
  FPregnancyCategory = ADrug->GetPregnancyCategory();
  FSportCode = ADrug->GetSportCode();
  FNoMIMSData = ADrug->GetNoMIMSData();
  AssignCE(ADrug->GetDrug(), FDrug, THL7Version::hl7v_unknown);
  FFormulations.clear();
  // The old selection pointed into the formulations just destroyed, so it has to go with them.
  FSelectedpack = nullptr;
  for (int index = 0; index < ADrug->GetFormulationCount(); ++index) {
    auto formulation = std::make_unique<TebFormulation>(this);
    formulation->CopyFrom(ADrug->GetFormulation(index));
    FFormulations.push_back(std::move(formulation));
  }
  // The source's selected pack can't be taken over as a pointer, as it belongs to the source. Its
  // code is looked up among the copied packs instead, which therefore must exist by now.
  if (TebPack* chosen = ADrug->GetSelectedpack()) SetSelectedpackByCode(chosen->HL7Code());
}

}  // namespace halyard
