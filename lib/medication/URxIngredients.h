// The compound contents of a catalogue pack (its physical component items) and their active
// ingredients: the records, their lists, their JSON form, and the strength and name texts the
// prescription writer shows.
#pragma once

#include <cstdint>
#include <string>

#include "medication/URxLookups.h"

namespace halyard {

class IRxPack;
class TStringList;

class IRxIngredientItem : public virtual IRxBaseLookup {
 public:
  HALYARD_RX_PROPERTY(std::int32_t, ActiveCompositionSort)
  HALYARD_RX_PROPERTY(std::string, AdditionalInformation)
  // The generic name and the strength, trimmed.
  virtual std::string GetAsString() = 0;
  HALYARD_RX_PROPERTY(std::string, Description)
  HALYARD_RX_PROPERTY(std::string, Generic)
  HALYARD_RX_PROPERTY(std::int32_t, Ingredient_ID)
  // Created empty on first read.
  virtual TRef<IRxCodeMappings> GetMappings() = 0;
  virtual void SetMappings(const TRef<IRxCodeMappings>& value) = 0;
  HALYARD_RX_PROPERTY(std::string, MaximumStrength)
  HALYARD_RX_PROPERTY(std::string, NominalStrength)
  HALYARD_RX_PROPERTY(std::int32_t, CompoundContentID)
  // The plain generic name with the strength after it unless the name holds it already.
  virtual std::string GetDisplayName() = 0;
  virtual std::string GetDisplayOnlyStrength() = 0;
  virtual std::string GetDisplayNameWithoutStrengthForm() = 0;
  HALYARD_RX_PROPERTY(std::int32_t, GenericCode)
  HALYARD_RX_PROPERTY(std::string, PerVolume)
  HALYARD_RX_PROPERTY(std::string, PerVolumeUnitCode)
  // The code of the one "PK" mapping; "" for none or several.
  virtual std::string GetSourcePrimaryKey() = 0;
  // The amount (nominal, else maximum) and unit, then "/" and the volume it refers to.
  virtual std::string GetStrength() = 0;
  HALYARD_RX_PROPERTY(std::string, StrengthQualifier)
  HALYARD_RX_PROPERTY(std::string, StrengthUnitCode)
};

class IRxIngredients : public virtual IRxBaseLookUpList {
 public:
  // The entries' texts joined by "/" (an empty text after the first still adds its "/").
  virtual std::string AsString() = 0;
  virtual void AssignSourceID(std::int32_t ID) = 0;
  // Shares the other list's records; a list appended to itself doubles once.
  virtual void Append(const TRef<IRxIngredients>& Ingredients) = 0;
  virtual TRef<IRxIngredients> WithGeneric(const std::string& GenericName) = 0;
  virtual bool ContainsGeneric(const std::string& GenericName) = 0;
  virtual std::string GetDescription() = 0;
  // "Ingredients:", then per ingredient a carriage return and its name and strength.
  virtual std::string GetAsTextHint() = 0;
  virtual std::string GetStrengthMultiple() = 0;
  virtual std::string GetDescriptionWithoutStrengthForm() = 0;
  // Fill the caller's list, sorted, without duplicates that differ only in letter case.
  virtual void GetGenericNames(TStringList& Names) = 0;
  virtual void GetGenericCompositionNames(TStringList& Names) = 0;
  virtual void GetSNOMEDCTCodes(TStringList& SCTCodes) = 0;
  // Null for an index outside the list.
  virtual TRef<IRxIngredientItem> GetIngredient(int index) = 0;
};

class IRxCompoundContentItem : public virtual IRxBaseLookup {
 public:
  HALYARD_RX_PROPERTY(std::int32_t, GDDBFormID)
  // Writing the identifier hands it to every ingredient as its CompoundContentID.
  HALYARD_RX_PROPERTY(std::int32_t, ID)
  virtual TRef<IRxIngredients> GetIngredients() = 0;
  virtual void SetIngredients(const TRef<IRxIngredients>& value) = 0;
  HALYARD_RX_PROPERTY(std::int32_t, ItemCode)
  HALYARD_RX_PROPERTY(std::string, ItemName)
  HALYARD_RX_PROPERTY(std::string, ItemQuantity)
  HALYARD_RX_PROPERTY(std::string, ItemQuantityUnit)
  HALYARD_RX_PROPERTY(std::int32_t, ItemsPerPack)
  HALYARD_RX_PROPERTY(std::int32_t, ItemsPerSubPackage)
  virtual TRef<IRxCodeMappings> GetMappings() = 0;
  virtual void SetMappings(const TRef<IRxCodeMappings>& value) = 0;
  // The owning pack, not counted.
  virtual IRxPack* GetPack() = 0;
  virtual void SetPack(IRxPack* value) = 0;
  HALYARD_RX_PROPERTY(std::int32_t, Pack_ID)
  virtual TRef<IRxRouteList> GetRoutes() = 0;
  virtual void SetRoutes(const TRef<IRxRouteList>& value) = 0;
  HALYARD_RX_PROPERTY(std::int32_t, SubPackagePerPack)
};

class IRxCompoundContents : public virtual IRxBaseLookUpList {
 public:
  // Takes the owner's identifier and keeps nothing of it.
  virtual void AssignSourceID(std::int32_t ID) = 0;
  // An index outside the list raises the list's index error.
  virtual TRef<IRxCompoundContentItem> GetCompoundContentItem(int index) = 0;
  // {"Title": "PackCompounds", "CompoundContents": [...]} as text; no array when empty.
  virtual std::string ToJSON() = 0;
};

class TRxIngredientItem : public TRxBaseObject, public virtual IRxIngredientItem {
 public:
  ~TRxIngredientItem() override;
  static TRef<IRxIngredientItem> FromJSON(const TRef<IJSONObject>& JSONObject);
  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  std::string GetAsString() override;
  TRef<IRxCodeMappings> GetMappings() override;
  void SetMappings(const TRef<IRxCodeMappings>& value) override { FMappings = value; }
  std::string GetDisplayName() override;
  std::string GetDisplayOnlyStrength() override { return GetStrength(); }
  std::string GetDisplayNameWithoutStrengthForm() override;
  std::string GetSourcePrimaryKey() override;
  std::string GetStrength() override;

  HALYARD_RX_FIELD(std::int32_t, ActiveCompositionSort, 0)
  HALYARD_RX_FIELD(std::string, AdditionalInformation, {})
  HALYARD_RX_FIELD(std::string, Description, {})
  HALYARD_RX_FIELD(std::string, Generic, {})
  HALYARD_RX_FIELD(std::int32_t, Ingredient_ID, 0)
  HALYARD_RX_FIELD(std::string, MaximumStrength, {})
  HALYARD_RX_FIELD(std::string, NominalStrength, {})
  HALYARD_RX_FIELD(std::int32_t, CompoundContentID, 0)
  HALYARD_RX_FIELD(std::int32_t, GenericCode, 0)
  HALYARD_RX_FIELD(std::string, PerVolume, {})
  HALYARD_RX_FIELD(std::string, PerVolumeUnitCode, {})
  HALYARD_RX_FIELD(std::string, StrengthQualifier, {})
  HALYARD_RX_FIELD(std::string, StrengthUnitCode, {})

 private:
  TRef<IRxCodeMappings> FMappings;
};

class TRxIngredients : public TRxList<IRxIngredientItem, IRxIngredients> {
 public:
  static TRef<IRxIngredients> FromJSON(const TRef<IJSONArray>& AnArray);
  std::string AsString() override;
  void AssignSourceID(std::int32_t ID) override;
  void Append(const TRef<IRxIngredients>& Ingredients) override;
  TRef<IRxIngredients> WithGeneric(const std::string& GenericName) override;
  bool ContainsGeneric(const std::string& GenericName) override;
  std::string GetDescription() override;
  std::string GetAsTextHint() override;
  std::string GetStrengthMultiple() override;
  std::string GetDescriptionWithoutStrengthForm() override;
  void GetGenericNames(TStringList& Names) override;
  void GetGenericCompositionNames(TStringList& Names) override;
  void GetSNOMEDCTCodes(TStringList& SCTCodes) override;
  TRef<IRxIngredientItem> GetIngredient(int index) override;

 private:
  template <class Text>
  std::string Joined(Text text);
};

class TRxCompoundContentItem : public TRxBaseObject, public virtual IRxCompoundContentItem {
 public:
  ~TRxCompoundContentItem() override;
  static TRef<IRxCompoundContentItem> FromJSON(const TRef<IJSONObject>& JSONObject);
  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  std::int32_t GetID() override { return FID; }
  void SetID(const std::int32_t& value) override;
  TRef<IRxIngredients> GetIngredients() override;
  void SetIngredients(const TRef<IRxIngredients>& value) override { FIngredients = value; }
  TRef<IRxCodeMappings> GetMappings() override;
  void SetMappings(const TRef<IRxCodeMappings>& value) override { FMappings = value; }
  IRxPack* GetPack() override { return FPack; }
  void SetPack(IRxPack* value) override { FPack = value; }
  TRef<IRxRouteList> GetRoutes() override;
  void SetRoutes(const TRef<IRxRouteList>& value) override { FRoutes = value; }

  HALYARD_RX_FIELD(std::int32_t, GDDBFormID, 0)
  HALYARD_RX_FIELD(std::int32_t, ItemCode, 0)
  HALYARD_RX_FIELD(std::string, ItemName, {})
  HALYARD_RX_FIELD(std::string, ItemQuantity, {})
  HALYARD_RX_FIELD(std::string, ItemQuantityUnit, {})
  HALYARD_RX_FIELD(std::int32_t, ItemsPerPack, 0)
  HALYARD_RX_FIELD(std::int32_t, ItemsPerSubPackage, 0)
  HALYARD_RX_FIELD(std::int32_t, Pack_ID, 0)
  HALYARD_RX_FIELD(std::int32_t, SubPackagePerPack, 0)

 private:
  std::int32_t FID = 0;
  TRef<IRxIngredients> FIngredients;
  TRef<IRxCodeMappings> FMappings;
  IRxPack* FPack = nullptr;
  TRef<IRxRouteList> FRoutes;
};

class TRxCompoundContents : public TRxList<IRxCompoundContentItem, IRxCompoundContents> {
 public:
  static TRef<IRxCompoundContents> FromJSON(const TRef<IJSONArray>& AnArray);
  void AssignSourceID(std::int32_t) override {}
  TRef<IRxCompoundContentItem> GetCompoundContentItem(int index) override;
  std::string ToJSON() override;
};

}  // namespace halyard
