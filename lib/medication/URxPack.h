// The prescribable pack of the catalogue: one pack of one medicine as the drug database gives
// it, read from and written to JSON, with its rules (PBS and authority kind, codes,
// supplementary flags, Schedule 8 by state, equivalence, likely dose and route, in
// URxPackRules.cpp) and its names, quantities and page (URxPackNames.cpp).
//
// A pack carries no lock: its lists are made on first read without synchronisation, so a pack
// is used by one thread at a time (the thread that read it).
#pragma once

#include <cstdint>
#include <string>

#include "core/DateUtils.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/URxIngredients.h"
#include "medication/URxLookups.h"

namespace halyard {

// The kinds of authority a prescription may need; a pack itself gives only authTelephone,
// authStreamlined, authRestricted, authNone and authSec100.
enum class TAuthorityType : std::int32_t {
  authAll,
  authInWriting,
  authTelephone,
  authEmergency,
  authElectronic,
  authStreamlined,
  authRestricted,
  authNone,
  authNotSpecified,
  authIncreaseMaximumQuantity,
  authIncreaseNumberRepeats,
  authSec100,
  authRPBSUnlistedforRepat,
};

// "yyyymmdd" as a date (time 0); a part that is no number, a short text or an impossible date
// raises EConvertError.
TDateTime DateFromYYYYMMDD(const std::string& text);

class IRxEquivalentPacks;
class IPrescribableItem;
class TRxPack;

// The three-state flag's "not given" values as the reader sets them.
inline constexpr std::uint8_t kRxBrandNotGiven = 255;
inline constexpr std::uint8_t kRxFlagNotGiven = 254;

#define HALYARD_RX_PACK_FIELD(Type, Name, Default) \
 public:                                           \
  Type Get##Name() const {                         \
    return F##Name;                                \
  }                                                \
  void Set##Name(const Type& value) {              \
    F##Name = value;                               \
  }                                                \
                                                   \
 private:                                          \
  Type F##Name = Default;

class TRxPack : public TRxBaseObject, public virtual IRxPack, public virtual IRxBaseLookup {
 public:
  ~TRxPack() override;

  // A new pack read from the object; what the members hold wrongly raises the JSON model's
  // errors, a bad "yyyymmdd" date EConvertError.
  static TRef<TRxPack> FromJSON(const TRef<IJSONObject>& JSONObject);
  // The text's root taken as an object ("type mismatch - read object" otherwise).
  static TRef<TRxPack> FromJSON(const std::string& AValue);

  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  std::string ToJSON();

  // ---- Stored fields
  HALYARD_RX_PACK_FIELD(std::string, ActiveAmount, {})
  HALYARD_RX_PACK_FIELD(std::string, ActiveUnits, {})
  HALYARD_RX_PACK_FIELD(std::string, AdditionalInformation, {})
  HALYARD_RX_PACK_FIELD(std::uint8_t, AllowBrandSubstitution, 0)
  HALYARD_RX_PACK_FIELD(std::int32_t, Amount, 0)
  HALYARD_RX_PACK_FIELD(TRef<IRxIndication>, AuthorityIndication, {})
  HALYARD_RX_PACK_FIELD(std::string, BrandPremiumPrice, {})
  HALYARD_RX_PACK_FIELD(std::uint8_t, CausesDrowsiness, 0)
  HALYARD_RX_PACK_FIELD(std::string, DirectionsForUse, {})
  HALYARD_RX_PACK_FIELD(std::int32_t, DisplayOrder, 0)
  HALYARD_RX_PACK_FIELD(std::int32_t, DrugSourceID, 0)
  HALYARD_RX_PACK_FIELD(std::string, DrugTypeCode, {})
  HALYARD_RX_PACK_FIELD(TDateTime, EffectiveDate, 0.0)
  HALYARD_RX_PACK_FIELD(std::int32_t, FormCode, 0)
  HALYARD_RX_PACK_FIELD(std::string, ManuCode, {})
  HALYARD_RX_PACK_FIELD(std::uint8_t, GlutenFree, 0)
  HALYARD_RX_PACK_FIELD(std::uint8_t, IncludesDangerousDrugFee, 0)
  HALYARD_RX_PACK_FIELD(std::uint8_t, IncludesDispFee, 0)
  HALYARD_RX_PACK_FIELD(std::uint8_t, IncludesS3RecordableFee, 0)
  HALYARD_RX_PACK_FIELD(bool, IsShortTermMedication, false)
  HALYARD_RX_PACK_FIELD(std::int32_t, MaximumQuantity, 0)
  HALYARD_RX_PACK_FIELD(double, MaximumQuantityPack, 0.0)
  HALYARD_RX_PACK_FIELD(std::int32_t, MaximumRepeats, 0)
  HALYARD_RX_PACK_FIELD(std::int32_t, MPP_ID, 0)
  HALYARD_RX_PACK_FIELD(TDateTime, NonEffectiveDate, 0.0)
  HALYARD_RX_PACK_FIELD(bool, NotToBeBroken, false)
  HALYARD_RX_PACK_FIELD(std::int32_t, NumberOfPacks, 0)
  HALYARD_RX_PACK_FIELD(std::int32_t, NumberRepeats, 0)
  HALYARD_RX_PACK_FIELD(std::int32_t, PackCode, 0)
  HALYARD_RX_PACK_FIELD(std::string, PackUnitVolume, {})
  HALYARD_RX_PACK_FIELD(std::string, PackUnitVolUnits, {})
  HALYARD_RX_PACK_FIELD(std::string, PBSMedicinalProduct, {})
  HALYARD_RX_PACK_FIELD(std::string, PBSPrice, {})
  HALYARD_RX_PACK_FIELD(std::string, FormPBSCode, {})
  HALYARD_RX_PACK_FIELD(std::string, PerVolume, {})
  HALYARD_RX_PACK_FIELD(std::string, PerVolUnits, {})
  HALYARD_RX_PACK_FIELD(std::int32_t, PrescribableID, 0)
  HALYARD_RX_PACK_FIELD(std::string, PrescribingStatus, {})
  HALYARD_RX_PACK_FIELD(std::string, PrivatePrice, {})
  HALYARD_RX_PACK_FIELD(std::int32_t, ProdCode, 0)
  HALYARD_RX_PACK_FIELD(TRef<IRxIndication>, RestrictedBenefitsIndication, {})
  HALYARD_RX_PACK_FIELD(std::string, RestrictionFlag, {})
  HALYARD_RX_PACK_FIELD(std::string, RxInfo, {})
  HALYARD_RX_PACK_FIELD(bool, RxOnly, false)
  HALYARD_RX_PACK_FIELD(TRef<IRxIndication>, S100Indication, {})
  HALYARD_RX_PACK_FIELD(std::string, Solvent, {})
  HALYARD_RX_PACK_FIELD(std::string, SpecialContribution, {})
  HALYARD_RX_PACK_FIELD(std::int32_t, Tag, 0)
  HALYARD_RX_PACK_FIELD(std::string, TGP_PremiumPrice, {})
  HALYARD_RX_PACK_FIELD(std::string, UnitOfMeasure, {})
  HALYARD_RX_PACK_FIELD(std::int32_t, UnitsPerPack, 0)

 public:
  // Normalising writers: the description trimmed then flattened; the composition flattened;
  // the form trimmed; "No PPPA Defined" (any case) as food advice stored empty.
  std::string GetDescription() const { return FDescription; }
  void SetDescription(const std::string& value);
  std::string GetComposition() const { return FComposition; }
  void SetComposition(const std::string& value);
  std::string GetForm() const { return FForm; }
  void SetForm(const std::string& value);
  std::string GetFoodAdvice() const { return FFoodAdvice; }
  void SetFoodAdvice(const std::string& value);
  // Writing the identifier stamps it on the streamlined authorities, the poison schedule and
  // the mappings (the compound contents and equivalent packs keep nothing of it).
  std::int32_t GetID() const { return FID; }
  void SetID(const std::int32_t& value);
  std::string TermType() override { return FTermType; }
  std::string GetTermType() const { return FTermType; }
  void SetTermType(const std::string& value) { FTermType = value; }

  // The lists, each made empty on first read.
  TRef<IRxCMIList> GetCMIList();
  void SetCMIList(const TRef<IRxCMIList>& value) { FCMIList = value; }
  TRef<IRxCompoundContents> GetCompoundContents();
  void SetCompoundContents(const TRef<IRxCompoundContents>& value) { FCompoundContents = value; }
  TRef<IRxEquivalentPacks> GetEquivalentPacks();
  void SetEquivalentPacks(const TRef<IRxEquivalentPacks>& value);
  TRef<IRxGenericList> GetGenerics();
  void SetGenerics(const TRef<IRxGenericList>& value) { FGenerics = value; }
  TRef<IRxCodeMappings> GetMappings();
  void SetMappings(const TRef<IRxCodeMappings>& value) { FMappings = value; }
  TRef<IRxPoisonSchedule> GetPoisonSchedule();
  void SetPoisonSchedule(const TRef<IRxPoisonSchedule>& value) { FPoisonSchedule = value; }
  TRef<IRxStreamlinedAuthorityList> GetStreamlinedAuthorities();
  void SetStreamlinedAuthorities(const TRef<IRxStreamlinedAuthorityList>& value) {
    FStreamlinedAuthorities = value;
  }
  TRef<IRxSupplementaryFlags> GetSupplementaryFlags();
  void SetSupplementaryFlags(const TRef<IRxSupplementaryFlags>& value) {
    FSupplementaryFlags = value;
  }
  // The item holding the pack; not counted (the item owns its packs).
  IPrescribableItem* GetPrescribableItem() const { return FPrescribableItem; }
  void SetPrescribableItem(IPrescribableItem* value) { FPrescribableItem = value; }

  // Every ingredient of every compound content, in order, shared with the contents.
  TRef<IRxIngredients> GetAllIngredients();

  // ---- Rules
  bool HasCMI();
  bool IsMPUU();
  bool IsTPUU();
  bool IsSection100();
  TAuthorityType AuthorityType();
  bool IsRPBSOnly();
  bool IsNonPBS();
  bool IsExtemporaneous();
  std::string PBSRepeats();
  std::string PBSCode();
  std::string SourcePrimaryKey() override;
  std::string SCTProductCode();
  std::string SCTSubstanceCode();
  std::string GenericCode();
  // A non-TPUU pack answers with the flags of its equivalent pack of the same primary key.
  TRef<IRxSupplementaryFlag> FindSupplementaryFlag(std::uint8_t FlagId);
  bool RetrievePackSuppFlag(std::uint8_t FlagId);
  bool RetrievePackSuppFlag(std::uint8_t FlagId, std::string& Value);
  bool IsMinIntervalRequired(const std::string& location);
  bool IsControlledSubstance(const std::string& location);
  bool IsControlledSubstance(TRxRegion location);
  // Appends an S8 entry for anywhere and the minimum-interval flag (Id 5); every call again.
  void AddControlDrugPoisonSchedule();
  bool IsGenericEquivalent(const TRef<TRxPack>& Source);
  bool IsIndicatorIDEquivalent(const TRef<TRxPack>& Source);
  std::string LikelyDose();
  std::string LikelyRoute();
  // The derived members of the JSON form.
  TRef<IJSONObject> PrescriptionTypeJSON();
  TRef<IJSONObject> PrintBrandNameOnScriptJSON();
  TRef<IJSONArray> ControlledSubstanceJSON();

  // ---- Names and quantities (made from the fields on every call)
  std::string Strength();
  std::string PackSize();
  std::string PrescribableQuantity();
  std::string TotalUnits();
  std::string DisplayableQuantity();
  std::string DefaultScriptQuantity();
  std::string DefaultScriptQuantityExtended();
  std::string DescriptionWithoutStrengthForm();
  std::string IngredientDescription();
  std::string IngredientDescriptionWithoutStrengthForm();
  std::string IngredientStrength();
  std::string ProductPackName();
  std::string ProductPackNameExtended();
  std::string IngredientPackName();
  std::string IngredientPackNameExtended();
  std::string PackNameWithActiveIngredientNBrand();
  std::string PackNameWithActiveIngredientNBrandExtended();
  std::string PackNameWithBrand();
  // What each extended name above is built on, the words that name the medicine: the AMT
  // description, the pack's description, its ingredients' generic names (blank when it lists
  // none or one has none) or its brand decoration. Blank where the pack has nothing to name the
  // medicine by; the extended name is then only strength, form and size.
  std::string ProductPackNameBase();
  std::string IngredientPackNameBase();
  std::string PackNameWithActiveIngredientNBrandBase();
  // The pack lists ingredients and each has a generic name.
  bool IngredientsNamed();
  std::string ScriptPackDetails();
  // The pack's XHTML page, lines ending in CR LF; texts go in as they are.
  std::string AsHTML();

 private:
  std::string BrandDecoration();
  // The AMT description a product name is built on: blank unless the maximum quantity is the
  // number of packs.
  std::string ProductAMTName();

  std::string FComposition;
  std::string FDescription;
  std::string FForm;
  std::string FFoodAdvice;
  std::int32_t FID = 0;
  std::string FTermType;
  TRef<IRxCMIList> FCMIList;
  TRef<IRxCompoundContents> FCompoundContents;
  TRef<IRxEquivalentPacks> FEquivalentPacks;
  TRef<IRxGenericList> FGenerics;
  TRef<IRxCodeMappings> FMappings;
  TRef<IRxPoisonSchedule> FPoisonSchedule;
  TRef<IRxStreamlinedAuthorityList> FStreamlinedAuthorities;
  TRef<IRxSupplementaryFlags> FSupplementaryFlags;
  IPrescribableItem* FPrescribableItem = nullptr;
};

#undef HALYARD_RX_PACK_FIELD

}  // namespace halyard
