// The medicinal and trade products of a prescribable item: the record with its product
// information texts, pregnancy category and drugs in sport, its list, their JSON form, and the
// product-information page.
#pragma once

#include <cstdint>
#include <string>

#include "medication/URxLookups.h"

namespace halyard {

class IRxMTPItem : public virtual IRxBaseLookup {
 public:
  HALYARD_RX_PROPERTY(std::string, AdverseReactions)
  // The page: the heading, the pregnancy category, the drugs in sport, then HTMLBody.
  virtual std::string GetAsHTML() = 0;
  virtual TRef<IRxCMIList> GetCMIList() = 0;
  virtual void SetCMIList(const TRef<IRxCMIList>& value) = 0;
  HALYARD_RX_PROPERTY(std::string, ContraIndications)
  HALYARD_RX_PROPERTY(std::string, Description)
  HALYARD_RX_PROPERTY(std::string, AMT_TP_Description)
  HALYARD_RX_PROPERTY(std::string, DrugInteractions)
  // Created empty on first read.
  virtual TRef<IRxDrugsInSport> GetDrugsInSport() = 0;
  virtual void SetDrugsInSport(const TRef<IRxDrugsInSport>& value) = 0;
  // Another product linked as this one's generic; not counted.
  virtual IRxMTPItem* GetGeneric() = 0;
  virtual void SetGeneric(IRxMTPItem* value) = 0;
  // One section per product-information text that is not blank.
  virtual std::string GetHTMLBody() = 0;
  HALYARD_RX_PROPERTY(bool, IsGeneric)
  virtual TRef<IRxCodeMappings> GetMappings() = 0;
  virtual void SetMappings(const TRef<IRxCodeMappings>& value) = 0;
  // Writing a new identifier hands it to the mappings and the drugs in sport.
  HALYARD_RX_PROPERTY(std::int32_t, MTP_ID)
  HALYARD_RX_PROPERTY(std::string, Precautions)
  virtual TRef<IRxPregnancyCategory> GetPregnancyCategory() = 0;
  virtual void SetPregnancyCategory(const TRef<IRxPregnancyCategory>& value) = 0;
  HALYARD_RX_PROPERTY(bool, S11)
  HALYARD_RX_PROPERTY(std::string, UsesOrIndications)
  HALYARD_RX_PROPERTY(std::string, Warnings)
};

class IRxMedicinalTradeProducts : public virtual IRxBaseLookUpList {
 public:
  // The first product with that identifier; null for none.
  virtual TRef<IRxMTPItem> FindByID(std::int32_t ID) = 0;
  virtual std::string GetAsHTML() = 0;
  // {"MedicinalAndTradeProducts": [...]} as text; "{}" when empty.
  virtual std::string ToJSON() = 0;
};

inline constexpr const char* kMedicinalAndTradeProducts = "MedicinalAndTradeProducts";

class TRxMTPItem : public TRxBaseObject, public virtual IRxMTPItem {
 public:
  ~TRxMTPItem() override;
  // "Description" is required.
  static TRef<IRxMTPItem> FromJSON(const TRef<IJSONObject>& JSONObject);
  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  std::string GetAsHTML() override;
  std::string GetHTMLBody() override;
  TRef<IRxCMIList> GetCMIList() override { return FCMIList; }
  void SetCMIList(const TRef<IRxCMIList>& value) override { FCMIList = value; }
  TRef<IRxDrugsInSport> GetDrugsInSport() override;
  void SetDrugsInSport(const TRef<IRxDrugsInSport>& value) override { FDrugsInSport = value; }
  IRxMTPItem* GetGeneric() override { return FGeneric; }
  void SetGeneric(IRxMTPItem* value) override { FGeneric = value; }
  TRef<IRxCodeMappings> GetMappings() override;
  void SetMappings(const TRef<IRxCodeMappings>& value) override { FMappings = value; }
  std::int32_t GetMTP_ID() override { return FMTP_ID; }
  void SetMTP_ID(const std::int32_t& value) override;
  TRef<IRxPregnancyCategory> GetPregnancyCategory() override { return FPregnancyCategory; }
  void SetPregnancyCategory(const TRef<IRxPregnancyCategory>& value) override {
    FPregnancyCategory = value;
  }

  HALYARD_RX_FIELD(std::string, AdverseReactions, {})
  HALYARD_RX_FIELD(std::string, ContraIndications, {})
  HALYARD_RX_FIELD(std::string, Description, {})
  HALYARD_RX_FIELD(std::string, AMT_TP_Description, {})
  HALYARD_RX_FIELD(std::string, DrugInteractions, {})
  HALYARD_RX_FIELD(bool, IsGeneric, false)
  HALYARD_RX_FIELD(std::string, Precautions, {})
  HALYARD_RX_FIELD(bool, S11, false)
  HALYARD_RX_FIELD(std::string, UsesOrIndications, {})
  HALYARD_RX_FIELD(std::string, Warnings, {})

 private:
  TRef<IRxCMIList> FCMIList;
  TRef<IRxDrugsInSport> FDrugsInSport;
  IRxMTPItem* FGeneric = nullptr;
  TRef<IRxCodeMappings> FMappings;
  std::int32_t FMTP_ID = 0;
  TRef<IRxPregnancyCategory> FPregnancyCategory;
};

class TRxMedicinalTradeProducts : public TRxList<IRxMTPItem, IRxMedicinalTradeProducts> {
 public:
  // Each element is cast to an object: a non-object raises the interface-cast error.
  static TRef<IRxMedicinalTradeProducts> FromJSON(const TRef<IJSONArray>& AnArray);
  // The member "MedicinalAndTradeProducts" of the text's root object; an empty list without it.
  static TRef<IRxMedicinalTradeProducts> FromJSON(const std::string& AValue);
  TRef<IRxMTPItem> FindByID(std::int32_t ID) override;
  std::string GetAsHTML() override;
  std::string ToJSON() override;
};

}  // namespace halyard
