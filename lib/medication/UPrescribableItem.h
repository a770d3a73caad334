// A prescribable item of the catalogue: one entry of a catalogue search with its display text,
// term type, validity, drug source, codes, trade products and packs; the list of a search
// answer ("PrescribableItems"); the search text look-up controls match against.
#pragma once

#include <cstdint>
#include <string>

#include "core/StringList.h"
#include "medication/URxMTP.h"
#include "medication/URxPackList.h"

namespace halyard {

class IPrescribableItem : public virtual IRxBaseLookup {
 public:
  virtual TRef<IRxCodeMappings> GetCodeMappings() = 0;
  virtual std::string GetDisplayField() = 0;
  virtual TRef<IRxDrugSource> GetDrugSource() = 0;
  virtual TDateTime GetEffectiveDate() = 0;
  virtual std::int32_t GetID() = 0;
  virtual TRef<IRxMedicinalTradeProducts> GetMedicinalTradeProducts() = 0;
  virtual TDateTime GetNonEffectiveDate() = 0;
  // The display text, then per pack its PBS code, SNOMED CT codes, status words, PBS product,
  // ingredient generics and the item's trade-product names, each only when not yet held
  // (ignoring case).
  virtual std::string GetSearchField() = 0;
  virtual std::string GetTermType() = 0;
  virtual void SetCodeMappings(const TRef<IRxCodeMappings>& value) = 0;
  // Stored flattened ("<sub>12</sub>" as "(12)").
  virtual void SetDisplayField(const std::string& value) = 0;
  virtual void SetDrugSource(const TRef<IRxDrugSource>& value) = 0;
  virtual void SetEffectiveDate(const TDateTime& value) = 0;
  // A new identifier also makes the pack list.
  virtual void SetID(const std::int32_t& value) = 0;
  virtual void SetMedicinalTradeProducts(const TRef<IRxMedicinalTradeProducts>& value) = 0;
  virtual void SetNonEffectiveDate(const TDateTime& value) = 0;
  virtual void SetTermType(const std::string& value) = 0;
  // Releases the drug source and empties the code mappings, trade products and packs.
  virtual void Clear() = 0;
  // The Strength of every pack.
  virtual void Doses(TStringList& List) = 0;
  // Made empty on first read.
  virtual TRef<TRxPackList> GetPacks() = 0;
  virtual void SetPacks(const TRef<TRxPackList>& value) = 0;
  virtual std::string ToJSON() = 0;
  // Strips in place what a look-up list does not need; the item itself.
  virtual IPrescribableItem* ForLookup() = 0;
  virtual TRef<TRxPack> PackByID(std::int32_t PackID) = 0;
  virtual TRef<TRxPack> FindPack(std::int32_t Prodcode, std::int32_t Formcode,
                                 std::int32_t Packcode) = 0;
  // The packs' generic names, sorted, joined by Delimiter (names holding blanks quoted with
  // blanks).
  virtual std::string GenericNames(char Delimiter) = 0;
  virtual std::string GenericComposition(char Delimiter) = 0;
  virtual std::string GetComposition() = 0;
  virtual void SetComposition(const std::string& value) = 0;
};

class IPrescribableList : public virtual IRxBaseLookUpList {
 public:
  // An index outside the list raises the list's index error.
  virtual TRef<IPrescribableItem> GetPrescribableItem(int index) = 0;
  virtual TRef<TRxPack> FindPack(std::int32_t Prodcode, std::int32_t Formcode,
                                 std::int32_t Packcode) = 0;
  // An item with exactly that display text; AIndex gets the first one's index.
  virtual bool DuplicateItemExist(const std::string& ADisplayField, int& AIndex) = 0;
  virtual TRef<TRxPackList> GetAllPacks() = 0;
  // Packs of equal product pack name (ASCII case ignored) once.
  virtual TRef<TRxPackList> GetProductPacks() = 0;
  // {"Title": "Prescribables", "PrescribableItems": [...]}; no array when empty.
  virtual std::string ToJSON() = 0;
};

class TPrescribableItem : public TRxBaseObject, public virtual IPrescribableItem {
 public:
  ~TPrescribableItem() override;
  static TRef<IPrescribableItem> FromJSON(const TRef<IJSONObject>& AValue);
  static TRef<IPrescribableItem> FromJSON(const std::string& AValue);

  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  TRef<IRxCodeMappings> GetCodeMappings() override;
  std::string GetDisplayField() override { return FDisplayField; }
  TRef<IRxDrugSource> GetDrugSource() override { return FDrugSource; }
  TDateTime GetEffectiveDate() override { return FEffectiveDate; }
  std::int32_t GetID() override { return FID; }
  TRef<IRxMedicinalTradeProducts> GetMedicinalTradeProducts() override;
  TDateTime GetNonEffectiveDate() override { return FNonEffectiveDate; }
  std::string GetSearchField() override;
  std::string GetTermType() override { return FTermType; }
  void SetCodeMappings(const TRef<IRxCodeMappings>& value) override { FCodeMappings = value; }
  void SetDisplayField(const std::string& value) override;
  void SetDrugSource(const TRef<IRxDrugSource>& value) override { FDrugSource = value; }
  void SetEffectiveDate(const TDateTime& value) override { FEffectiveDate = value; }
  void SetID(const std::int32_t& value) override;
  void SetMedicinalTradeProducts(const TRef<IRxMedicinalTradeProducts>& value) override {
    FMedicinalTradeProducts = value;
  }
  void SetNonEffectiveDate(const TDateTime& value) override { FNonEffectiveDate = value; }
  void SetTermType(const std::string& value) override { FTermType = value; }
  void Clear() override;
  void Doses(TStringList& List) override;
  TRef<TRxPackList> GetPacks() override;
  void SetPacks(const TRef<TRxPackList>& value) override { FPacks = value; }
  std::string ToJSON() override;
  IPrescribableItem* ForLookup() override;
  TRef<TRxPack> PackByID(std::int32_t PackID) override;
  TRef<TRxPack> FindPack(std::int32_t Prodcode, std::int32_t Formcode,
                         std::int32_t Packcode) override;
  std::string GenericNames(char Delimiter) override;
  std::string GenericComposition(char Delimiter) override;
  std::string GetComposition() override { return FComposition; }
  void SetComposition(const std::string& value) override { FComposition = value; }
  // Not part of the JSON form.
  std::int32_t GetRouteId() const { return FRouteId; }
  void SetRouteId(std::int32_t value) { FRouteId = value; }

 private:
  TRef<IRxCodeMappings> FCodeMappings;
  std::string FComposition;
  std::string FDisplayField;
  TRef<IRxDrugSource> FDrugSource;
  TDateTime FEffectiveDate = kRxMinDate;
  std::int32_t FID = 0;
  TRef<IRxMedicinalTradeProducts> FMedicinalTradeProducts;
  TDateTime FNonEffectiveDate = kRxMaxDate;
  TRef<TRxPackList> FPacks;
  std::int32_t FRouteId = 0;
  std::string FTermType;
};

class TPrescribableList : public TRxList<IPrescribableItem, IPrescribableList> {
 public:
  // The object's "PrescribableItems"; absent or not an array gives an empty list.
  static TRef<IPrescribableList> FromJSON(const TRef<IJSONValue>& AValue);
  static TRef<IPrescribableList> FromJSON(const std::string& AValue);
  TRef<IPrescribableItem> GetPrescribableItem(int index) override;
  TRef<TRxPack> FindPack(std::int32_t Prodcode, std::int32_t Formcode,
                         std::int32_t Packcode) override;
  bool DuplicateItemExist(const std::string& ADisplayField, int& AIndex) override;
  TRef<TRxPackList> GetAllPacks() override;
  TRef<TRxPackList> GetProductPacks() override;
  std::string ToJSON() override;
};

}  // namespace halyard
