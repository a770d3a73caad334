// Report titles: a coded value with its report title type, read from the repository table
// "Report Titles" (or given by the registrar's procedure codes), and lists of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class IDataRepositoryRDT;

inline constexpr const char* kReportTitlesTable = "Report Titles";

class IReportTitleCE : public virtual IInterface {
 public:
  // The title's own coded value, never shared with a caller.
  virtual TRef<IHL7CE> CE() = 0;
  virtual std::string ReportTitleType() = 0;
  virtual void SetReportTitleType(const std::string& value) = 0;
  // Copies every component of `ce` (empties the value for a null one) and sets the type.
  virtual void Load(const TRef<IHL7CE>& ce, const std::string& reportTitleType) = 0;
};

class TReportTitleCE : public TebInterfacedObject, public virtual IReportTitleCE {
 public:
  TReportTitleCE();
  TReportTitleCE(const TRef<IHL7CE>& ce, const std::string& reportTitleType);
  TRef<IHL7CE> CE() override { return FCE; }
  std::string ReportTitleType() override { return FReportTitleType; }
  void SetReportTitleType(const std::string& value) override { FReportTitleType = value; }
  void Load(const TRef<IHL7CE>& ce, const std::string& reportTitleType) override;

 private:
  TRef<IHL7CE> FCE;
  std::string FReportTitleType;
};

TRef<IReportTitleCE> NewReportTitleCE();
TRef<IReportTitleCE> NewReportTitleCE(const TRef<IHL7CE>& ce, const std::string& reportTitleType);

class IReportTitleCEList : public virtual IInterface {
 public:
  virtual std::int32_t Count() = 0;
  virtual TRef<IReportTitleCE> GetReportTitleCE(std::int32_t index) = 0;
  // Past the end a new empty title is appended and its value returned.
  virtual TRef<IHL7CE> GetItem(std::int32_t index) = 0;
  // Clears, then takes a copy of each value with an empty type; the number taken.
  virtual std::int32_t Load(const TRef<IHL7CEList>& list) = 0;
  virtual void Clear() = 0;
  // Appends a copy with an empty type; its index.
  virtual std::int32_t Add(const TRef<IHL7CE>& ce) = 0;
  virtual TRef<IReportTitleCE> New(const TRef<IHL7CE>& ce, const std::string& reportTitleType) = 0;
  // Ascending by text, compared by character code.
  virtual void Sort() = 0;
  virtual void Swap(std::int32_t index1, std::int32_t index2) = 0;
  virtual void Delete(std::int32_t index) = 0;
};

class TReportTitleCEList : public TebInterfacedObject,
                           public virtual IHL7CEList,
                           public virtual IReportTitleCEList {
 public:
  TReportTitleCEList() = default;
  explicit TReportTitleCEList(const TRef<IHL7CEList>& list);
  std::int32_t GetCount() override { return Count(); }
  std::int32_t Count() override { return static_cast<std::int32_t>(FList.size()); }
  TRef<IReportTitleCE> GetReportTitleCE(std::int32_t index) override;
  TRef<IHL7CE> GetItem(std::int32_t index) override;
  std::int32_t Load(const TRef<IHL7CEList>& list) override;
  void Clear() override { FList.clear(); }
  std::int32_t Add(const TRef<IHL7CE>& ce) override;
  TRef<IReportTitleCE> New(const TRef<IHL7CE>& ce, const std::string& reportTitleType) override;
  void Sort() override;
  void Swap(std::int32_t index1, std::int32_t index2) override;
  void Delete(std::int32_t index) override;

 private:
  std::vector<TRef<IReportTitleCE>> FList;
};

TRef<IReportTitleCEList> NewReportTitleCEList();

// The local data repository has the table "Report Titles".
bool ReportTitlesTableExists();
// Clears `list` and fills it with the rows of "Report Titles" that `search` finds (every row for
// an empty search); rows that are not titles are skipped. The number added.
std::int32_t LoadReportTitles(const TRef<IReportTitleCEList>& list, const std::string& search);
// Value 0 the text, 1 the type, 3 and 4 the kinds of the primary and alternate codes, 5 to 12
// the codes. False for a row that is not a title.
bool ReportTitleFromRow(const TRef<IDataRepositoryRDT>& row, TRef<IHL7CE>& ce,
                        std::string& reportTitleType);
// Orders any list of coded values by text, by character code, through its Swap.
void SortCEListByText(const TRef<IHL7CEList>& list);

}  // namespace halyard
