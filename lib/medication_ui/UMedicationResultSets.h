// The rows behind the medicine and allergen search boxes: two drug-database look-ups sent as
// virtual-table queries and two searches of the prescribable catalogue sent as REST calls inside
// HL7. Each holds the last filter and the rows its search answered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "core/Exception.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPackList.h"

namespace halyard {

class IClientREST;
class IHL7CE;
class IRDT;
class TdmVQQ;

enum class TPrescribingMedicationSearchType { mstCustom, mstProduct, mstGeneric, mstBoth };

inline constexpr const char* kMIMSCodingSystem = "MIMS";
inline constexpr const char* kSCTCodingSystem = "SCT";
inline constexpr const char* kMIMSAllergyCodingSystemPrefix = "MIMS_";
inline constexpr const char* kCustomDrugCodingSystem = "CUSTOM-DRUG";
inline constexpr const char* kMIMSProductRowTag = "DR";
inline constexpr const char* kMIMSHeaderRowTag = "MIMS";
inline constexpr const char* kProductPackSearchURL = "prescribable/lookup/search/productpacks";
inline constexpr const char* kPrescribableSearchURL = "prescribable/lookup/search";
inline constexpr const char* kPrescribableItemURL = "prescribable/lookup/prescribable";
inline constexpr const char* kPackLookupURL = "prescribable/lookup/pack";
inline constexpr const char* kJSONResponseType = "application/json";
inline constexpr const char* kUnableToPerformLookup =
    "Unable to perform lookup. REST \"%s\" returned %d.";
inline constexpr const char* kServerReturnedOnREST = "Server returned %d on REST call \"%s\".";
inline constexpr const char* kPackNotFoundInMIMSVersion =
    "[%s] pack(%s) is not found in this MIMS version";
inline constexpr std::int32_t kDefaultMaxMatches = 100;

class IMIMSResultSet : public virtual IInterface {
 public:
  virtual TRef<IHL7CE> GetConcept(int index) = 0;
  virtual void Clear() = 0;
  virtual std::string GetConceptID(int index) = 0;
  virtual int GetCount() = 0;
  virtual std::string GetDisplayText(int index) = 0;
  virtual std::string GetFilter() = 0;
  virtual void SetFilterType(const std::string& value) = 0;
  virtual TPrescribingMedicationSearchType GetSearchType() = 0;
  virtual void SetSearchType(TPrescribingMedicationSearchType value) = 0;
  // The first of the longest row texts; cached per filter.
  virtual std::string MaxTextExample() = 0;
  // Some row's display text equals `text`, letter case ignored.
  virtual bool HasDisplayText(const std::string& text) = 0;
  // Searches again whatever the filter's length.
  virtual void Refresh() = 0;
  // A filter different from the last (case-sensitive) searches.
  virtual void SetFilter(const std::string& value) = 0;
  // The next SetFilter searches even with the same text.
  virtual void ForceRefilter() = 0;
  // The row limit sent with the drug-database look-ups (not above 0: none).
  virtual void SetMaxMatches(std::int32_t value) = 0;
};

// The filter and its search, shared by the four: a changed filter searches without force.
class TMedicationResultSetBase : public TebInterfacedObject, public virtual IMIMSResultSet {
 public:
  std::string GetFilter() override { return FFilter; }
  void SetFilter(const std::string& value) override;
  void ForceRefilter() override { FFilter.clear(); }
  void Refresh() override { RunSearch(true); }
  bool HasDisplayText(const std::string& text) override;
  TPrescribingMedicationSearchType GetSearchType() override { return FSearchType; }
  void SetSearchType(TPrescribingMedicationSearchType value) override { FSearchType = value; }
  std::string MaxTextExample() override;
  void SetMaxMatches(std::int32_t value) override { FMaxMatches = value; }

 protected:
  virtual void RunSearch(bool force) = 0;
  std::string FFilter;
  std::string FMaxTextExample;
  TPrescribingMedicationSearchType FSearchType = TPrescribingMedicationSearchType::mstCustom;
  std::int32_t FMaxMatches = kDefaultMaxMatches;
};

// The drug-database look-ups: the rows are the reply's rows of the look-up's own kind.
class TMIMSResultSet : public TMedicationResultSetBase {
 public:
  TMIMSResultSet();
  ~TMIMSResultSet() override;
  void Clear() override;
  std::string GetConceptID(int index) override;
  int GetCount() override { return static_cast<int>(FRows.size()); }
  std::string GetDisplayText(int index) override;
  void SetFilterType(const std::string& value) override { FFilterType = value; }
  // Adds the rows of the look-up's own kind from a reply the query holds (its rows marked); the
  // number added.
  int ReadLookupReply(TdmVQQ& query);

 protected:
  // Builds nothing; runs the request built in FVQQ and reads its reply.
  void ExecuteLookup();
  virtual bool WantedRow(const std::vector<std::string>& row) const = 0;
  std::string Column(int index, int column);
  virtual int DisplayColumn() const = 0;
  virtual int IDColumn() const = 0;

  std::unique_ptr<TdmVQQ> FVQQ;
  std::string FFilterType;
  std::vector<std::vector<std::string>> FRows;
};

class TMIMSResultSetDrug : public TMIMSResultSet {
 public:
  TRef<IHL7CE> GetConcept(int index) override;

 protected:
  void RunSearch(bool force) override;
  bool WantedRow(const std::vector<std::string>& row) const override;
  int DisplayColumn() const override { return 2; }
  int IDColumn() const override { return 5; }
};

class TMIMSResultSetAllergy : public TMIMSResultSet {
 public:
  TRef<IHL7CE> GetConcept(int index) override;

 protected:
  void RunSearch(bool force) override;
  bool WantedRow(const std::vector<std::string>& row) const override;
  int DisplayColumn() const override { return 3; }
  int IDColumn() const override { return 2; }
};

// The prescribable catalogue's product packs.
class TMedicationResultSet : public TMedicationResultSetBase {
 public:
  TRef<IHL7CE> GetConcept(int index) override;
  void Clear() override { FProductPacks = nullptr; }
  std::string GetConceptID(int index) override;
  int GetCount() override;
  std::string GetDisplayText(int index) override;
  void SetFilterType(const std::string&) override {}

 private:
  void RunSearch(bool force) override;
  TRef<TRxPackList> FProductPacks;
};

// The prescribable catalogue's items, by product, generic or either.
class TPrescribingMedicationResultSet : public TMedicationResultSetBase {
 public:
  TRef<IHL7CE> GetConcept(int index) override;
  void Clear() override { FPrescribableList = nullptr; }
  std::string GetConceptID(int index) override;
  int GetCount() override;
  std::string GetDisplayText(int index) override;
  void SetFilterType(const std::string&) override {}

 private:
  void RunSearch(bool force) override;
  TRef<IPrescribableList> FPrescribableList;
};

// The error of a failed catalogue call: the JSON "error" member's text when the reply has one,
// else "Server returned %d on REST call "%s".".
EQDException CreateRESTException(IClientREST& call);

}  // namespace halyard
