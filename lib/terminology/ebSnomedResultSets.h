// The rows behind the SNOMED CT selection combos: a search of the whole terminology (the local
// SNOMED Lite database when it holds data, else the server's "SNOMED_LITE" query), and a filter
// over one of the program's built-in value sets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"
#include "terminology/ebCETreeStore.h"
#include "terminology/ebSMTypes.h"

namespace halyard {

class TXMLDoc;

// Search texts shorter than this find nothing unless forced.
inline constexpr std::size_t kResultSetMinimumFilter = 2;
inline constexpr const char* kInvalidFragmentName = "Invalid Fragment name";
inline constexpr const char* kFragmentsNoChildOf = "Fragments do not support child of";

class ISnomedResultSet : public virtual IInterface {
 public:
  // The row as a new CE: identifier = concept id, text = display text, coding system "SCT".
  virtual TRef<IHL7CE> GetConcept(std::int32_t index) = 0;
  virtual std::string GetChildOf() = 0;
  virtual std::string GetConceptID(std::int32_t index) = 0;
  virtual std::int32_t Count() = 0;
  virtual std::string GetDisplayText(std::int32_t index) = 0;
  virtual std::string GetFilter() = 0;
  virtual TsmTopLevelConcept GetTopLevelConcept() = 0;
  // A text as wide as the widest row.
  virtual std::string MaxTextExample() = 0;
  // Runs the search again, even for a short filter.
  virtual void Refresh() = 0;
  virtual void SetChildOf(const std::string& value) = 0;
  // A different filter is stored and searched; an equal one does nothing.
  virtual void SetFilter(const std::string& value) = 0;
  virtual void SetTopLevelConcept(TsmTopLevelConcept value) = 0;
};

// The search text of a filter: with "*" after it when it holds a space or is longer than five
// characters.
std::string SnomedLiteSearchText(const std::string& filter);

class TSnomedLiteResultSet : public TebInterfacedObject, public virtual ISnomedResultSet {
 public:
  TSnomedLiteResultSet();
  ~TSnomedLiteResultSet() override;
  TRef<IHL7CE> GetConcept(std::int32_t index) override;
  std::string GetChildOf() override { return FChildOf; }
  // "-1" for a row without "ConceptID".
  std::string GetConceptID(std::int32_t index) override;
  std::int32_t Count() override;
  // "error!" for a row without "Title".
  std::string GetDisplayText(std::int32_t index) override;
  std::string GetFilter() override { return FFilter; }
  TsmTopLevelConcept GetTopLevelConcept() override { return FTopLevelConcept; }
  std::string MaxTextExample() override;
  void Refresh() override { Search(true); }
  void SetChildOf(const std::string& value) override { FChildOf = value; }
  void SetFilter(const std::string& value) override;
  void SetTopLevelConcept(TsmTopLevelConcept value) override { FTopLevelConcept = value; }

 private:
  // Clears the rows, then (unless too short and not forced) searches locally or on the server.
  // The rows stay empty when the search raises.
  void Search(bool force);
  std::string ServerQuery(const std::string& searchText, bool childOf);

  std::string FChildOf;
  std::string FFilter;
  TsmTopLevelConcept FTopLevelConcept = TsmTopLevelConcept::tlNull;
  std::unique_ptr<TXMLDoc> FXML;
  std::string FMaxTextExample;
};

// Rows from a built-in value set (ReadSnomedBinaryResource); its class name keeps its spelling.
class TSnomedFramentResultSet : public TebInterfacedObject, public virtual ISnomedResultSet {
 public:
  // Raises "Invalid Fragment name" (an assertion) for a name without value set.
  TSnomedFramentResultSet(const std::string& fragmentName, const std::string& treeRoot);
  void ReadNamedFragment(const std::string& fragmentName, const std::string& treeRoot);
  TRef<IHL7CE> GetConcept(std::int32_t index) override;
  std::string GetChildOf() override { return {}; }
  std::string GetConceptID(std::int32_t index) override;
  std::int32_t Count() override { return static_cast<std::int32_t>(FFilteredList.size()); }
  std::string GetDisplayText(std::int32_t index) override;
  std::string GetFilter() override { return FFilter; }
  TsmTopLevelConcept GetTopLevelConcept() override { return FTopLevelConcept; }
  // As many "X" as the longest row has characters.
  std::string MaxTextExample() override;
  void Refresh() override { DoFilter(true); }
  // "" is accepted; anything else raises EHL7ParameterError "Fragments do not support child of".
  void SetChildOf(const std::string& value) override;
  void SetFilter(const std::string& value) override;
  void SetTopLevelConcept(TsmTopLevelConcept value) override { FTopLevelConcept = value; }
  TCETreeStore& TreeStore() { return FTreeStore; }

 private:
  void DoFilter(bool force);
  const TCETermEntry& Row(std::int32_t index) const;

  std::string FFilter;
  TsmTopLevelConcept FTopLevelConcept = TsmTopLevelConcept::tlNull;
  TCETreeStore FTreeStore;
  TCETermList FFilteredList;
  std::int32_t FMaxTextLength = 0;
};

}  // namespace halyard
