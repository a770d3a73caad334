/*
 * Turns rows of the report title table into coded values paired with a title type, and keeps them
 * in a list that also serves as a plain list of coded values. LoadReportTitles fills a temporary
 * message with the rows a search finds, ReportTitleFromRow converts each one, and the list's New
 * stores a copy. A row names its code kinds, and a fixed table tells where each kind's code sits
 * and which coding system it belongs to. Sorting works through the list interface alone, so it
 * serves other lists too.
 */
#include "repository/ReportTitles.h"

#include <array>

#include "core/StrCase.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7UtilMessages.h"
#include "repository/DataRepositoryRDT.h"
#include "repository/DataRepositoryServices.h"

namespace halyard {
namespace {

struct TReportTitleKind {
  const char* Name;
  std::int32_t ValueIndex;
  const char* CodingSystem;
};

// Names that share a ValueIndex are aliases: LOINC and LN both read value 7 and give the system
// LN.
constexpr std::array<TReportTitleKind, 9> kReportTitleKinds = {{
    {"SCT", 5, "SCT"},
    {"SCT_AU", 6, "SCT"},
    {"LOINC", 7, "LN"},
    {"LN", 7, "LN"},
    {"SPIA_NDHA", 8, "SPIA"},
    {"ICD-10-AM_Code", 9, "ICD10AM"},
    {"ICD-10-AM_Map", 10, "ICD10AM"},
    {"ICD-O", 11, "ICDO"},
    {"AUSMBS", 12, "AUSMBS"},
}};

// The code the row holds for the kind named by value `kindIndex`, and that kind's coding system;
// false for an unknown kind or a missing or empty code.
bool ReportTitleCode(const TRef<IDataRepositoryRDT>& row, std::int32_t kindIndex,
                     std::string& code, std::string& codingSystem) {
  const std::string kind = row->GetValue(kindIndex);
  for (const TReportTitleKind& k : kReportTitleKinds) {
    if (!SameText(kind, k.Name)) continue;
    // A short row may name a kind whose column it lacks: AUSMBS reads value 12, so the row needs
    // at least 13 values.
    if (k.ValueIndex >= row->Count()) return false;
    code = row->GetValue(k.ValueIndex);
    codingSystem = k.CodingSystem;
    return !code.empty();
  }
  return false;
}

// Quicksort over the inclusive range low to high; titles with equal text may change their relative
// order. For C, A, B the pivot is A: the first pass swaps to A, C, B and the second, over the last
// two, gives A, B, C.
void SortCEsByText(const TRef<IHL7CEList>& list, std::int32_t low, std::int32_t high) {
  while (low < high) {
    // The pivot text is copied because the swaps below can move the item it came from.
    const std::string pivot = list->GetItem(low + (high - low) / 2)->GetText();
    std::int32_t i = low;
    std::int32_t j = high;
    while (i <= j) {
      while (list->GetItem(i)->GetText() < pivot) ++i;
      while (list->GetItem(j)->GetText() > pivot) --j;
      if (i <= j) {
        if (i != j) list->Swap(i, j);
        ++i;
        --j;
      }
    }
    // Recurse into the smaller side so that the depth stays logarithmic.
    if (j - low < high - i) {
      SortCEsByText(list, low, j);
      low = i;
    } else {
      SortCEsByText(list, i, high);
      high = j;
    }
  }
}

}  // namespace

TReportTitleCE::TReportTitleCE() : FCE(NewDefaultCE()) {}

TReportTitleCE::TReportTitleCE(const TRef<IHL7CE>& ce, const std::string& reportTitleType)
    : TReportTitleCE() {
  Load(ce, reportTitleType);
}

// A non-null value is copied into the existing FCE, so references from CE() see the change; a null
// one replaces FCE, and earlier references keep the old value.
void TReportTitleCE::Load(const TRef<IHL7CE>& ce, const std::string& reportTitleType) {
  if (ce)
    AssignCE(ce, FCE, THL7Version::hl7v_unknown);
  else
    FCE = NewDefaultCE();
  FReportTitleType = reportTitleType;
}

TRef<IReportTitleCE> NewReportTitleCE() { return MakeRef<TReportTitleCE>(); }

TRef<IReportTitleCE> NewReportTitleCE(const TRef<IHL7CE>& ce, const std::string& reportTitleType) {
  return MakeRef<TReportTitleCE>(ce, reportTitleType);
}

TReportTitleCEList::TReportTitleCEList(const TRef<IHL7CEList>& list) { Load(list); }

TRef<IReportTitleCE> TReportTitleCEList::GetReportTitleCE(std::int32_t index) {
  if (index < 0 || index >= Count()) return nullptr;
  return FList[static_cast<std::size_t>(index)];
}

// Reading past the end grows the list by one title however far off the index is: index 10 in a
// list of two returns the new third title.
TRef<IHL7CE> TReportTitleCEList::GetItem(std::int32_t index) {
  if (index < 0) return nullptr;
  if (index >= Count()) return New(nullptr, {})->CE();
  return FList[static_cast<std::size_t>(index)]->CE();
}

std::int32_t TReportTitleCEList::Load(const TRef<IHL7CEList>& list) {
  Clear();
  if (!list) return 0;
  const std::int32_t count = list->GetCount();
  for (std::int32_t i = 0; i < count; ++i) New(list->GetItem(i), {});
  return count;
}

std::int32_t TReportTitleCEList::Add(const TRef<IHL7CE>& ce) {
  New(ce, {});
  return Count() - 1;
}

TRef<IReportTitleCE> TReportTitleCEList::New(const TRef<IHL7CE>& ce,
                                             const std::string& reportTitleType) {
  FList.push_back(NewReportTitleCE(ce, reportTitleType));
  return FList.back();
}

// Swap exchanges whole titles, so each type stays with its text.
void TReportTitleCEList::Sort() { SortCEListByText(TRef<IHL7CEList>(this)); }

void TReportTitleCEList::Swap(std::int32_t index1, std::int32_t index2) {
  if (index1 < 0 || index2 < 0 || index1 >= Count() || index2 >= Count()) return;
  std::swap(FList[static_cast<std::size_t>(index1)], FList[static_cast<std::size_t>(index2)]);
}

void TReportTitleCEList::Delete(std::int32_t index) {
  if (index < 0 || index >= Count()) return;
  FList.erase(FList.begin() + index);
}

TRef<IReportTitleCEList> NewReportTitleCEList() { return MakeRef<TReportTitleCEList>(); }

bool ReportTitlesTableExists() { return RepositoryTableExists(kReportTitlesTable); }

bool ReportTitleFromRow(const TRef<IDataRepositoryRDT>& row, TRef<IHL7CE>& ce,
                        std::string& reportTitleType) {
  // Both outputs are reset first, so a rejected row leaves no value from an earlier one.
  ce = nullptr;
  reportTitleType.clear();
  if (!row || !row->Valid(4)) return false;
  std::string code;
  std::string codingSystem;
  if (!ReportTitleCode(row, 3, code, codingSystem)) return false;
  reportTitleType = row->GetValue(1);
  ce = NewCE(code, row->GetValue(0), codingSystem);
  std::string alternateCode;
  std::string alternateSystem;
  // An alternate equal to the primary in code and system is left out, as when the kinds are LOINC
  // and LN, which both read value 7. The row has one text, so both codes carry it.
  if (row->Count() > 4 && ReportTitleCode(row, 4, alternateCode, alternateSystem) &&
      !(alternateCode == code && alternateSystem == codingSystem)) {
    ce->SetAlternateIdentifier(alternateCode);
    ce->SetAlternateText(ce->GetText());
    ce->SetNameOfAlternateCodingSystem(alternateSystem);
  }
  return true;
}

std::int32_t LoadReportTitles(const TRef<IReportTitleCEList>& list, const std::string& search) {
  list->Clear();
  // Switched off or without the table the repository has no titles to give.
  if (!ReportTitlesTableExists()) return 0;
  // The rows are read through this message's decoder, so it must outlive them.
  THL7ComboBase holder;
  holder.AddMSH();
  if (!DataRepositoryTableToRDT(kReportTitlesTable, holder.HL7Decoder(), search)) return 0;
  TDataRepositoryRDTList rows(holder.HL7Decoder());
  std::int32_t added = 0;
  for (std::int32_t i = 0; i < rows.Count(); ++i) {
    TRef<IHL7CE> ce;
    std::string type;
    if (!ReportTitleFromRow(rows.GetRDT(i), ce, type)) continue;
    list->New(ce, type);
    ++added;
  }
  return added;
}

void SortCEListByText(const TRef<IHL7CEList>& list) {
  if (!list || list->GetCount() < 2) return;
  SortCEsByText(list, 0, list->GetCount() - 1);
}

}  // namespace halyard
