// The cumulative result matrix: the observations of one or several result messages of a patient
// laid out one row per test and one column per result, repeated observations dropped.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "html/matrix/UCumulativeSpecification.h"
#include "html/matrix/UOBXMatrixRows.h"

namespace halyard {

class ICumulativeSpecification;
class IMESSAGE_ORX;
class IOBR;
class IOBX;

// Owned by its creator; used by one thread at a time. Rows belong to the row list and must not
// be kept beyond Clear or the matrix's end.
class TCustomOBXMatrix {
 public:
  TCustomOBXMatrix() = default;
  virtual ~TCustomOBXMatrix();
  TCustomOBXMatrix(const TCustomOBXMatrix&) = delete;
  TCustomOBXMatrix& operator=(const TCustomOBXMatrix&) = delete;

  // Empties rows, columns and the duplicate keys; OBR_Count becomes 0; settings stay.
  void Clear();
  // A column of the OBX's own observation date, and the OBX; no filter, no duplicate test.
  void AddDatedOBX(const TRef<IOBX>& obx);
  // The current OBR's ST, NM and SN observations that are no comment, display, signature or
  // repeated observation (and, with `inclCodes`, listed); with `skipEmptyDates` a column only
  // when one is taken, and the answer whether one was. False when the service filter refuses
  // the OBR.
  bool AddResult(const TRef<IMESSAGE_ORX>& orx, std::int32_t keyID, const TStringList* inclCodes,
                 bool skipEmptyDates);
  // Every observation of the current OBR whose identifier or alternate identifier is listed,
  // in a column of their own; nothing when none is.
  void AddResultFiltered(const TRef<IMESSAGE_ORX>& orx, std::int32_t keyID,
                         const TStringList& obxCodeList);
  // The observations whose identifier is among the cumulative options' codes, repeated ones
  // dropped, in a column with the OBR's lab number; nothing when none matches.
  void AddResultFilteredByCE(const TRef<IMESSAGE_ORX>& orx, std::int32_t keyID,
                             const TRef<ICumulativeSpecification>& specification);
  // The "LN" entry of OBR-20, else the entity identifier of OBR-3.
  std::string GetLabNumber(const TRef<IOBR>& obr);
  // Whether an observation of the same identifier, type, date, lab number and value was taken
  // before (case ignored); remembers it when not.
  bool OBXisDuplicate(const TRef<IOBX>& obx, const std::string& obrDate,
                      const std::string& labNumber);
  std::int32_t RowIndexForLOINC(const std::string& loinc) const {
    return FOBXList.RowIndexForLOINC(loinc);
  }

  TAggregationMode GetAggregationMode() const { return FAggregationMode; }
  void SetAggregationMode(TAggregationMode value);
  TDateLineFormat GetDateLineFormat() const { return FOBXList.GetDateLineFormat(); }
  void SetDateLineFormat(TDateLineFormat value) { FOBXList.SetDateLineFormat(value); }
  TDisplayOrder GetDisplayOrder() const { return FOBXList.GetDisplayOrder(); }
  void SetDisplayOrder(TDisplayOrder value) { FOBXList.SetDisplayOrder(value); }
  bool GetShowFlags() const { return FOBXList.GetShowFlags(); }
  void SetShowFlags(bool value) { FOBXList.SetShowFlags(value); }
  bool GetUseLOINCManagerNames() const { return FOBXList.GetResolveLOINCNamesWithLOINCManager(); }
  void SetUseLOINCManagerNames(bool value) {
    FOBXList.SetResolveLOINCNamesWithLOINCManager(value);
  }
  bool GetAPUTSDisplay() const { return FAPUTSDisplay; }
  void SetAPUTSDisplay(bool value);
  // Lines "identifier-coding system"; empty accepts every OBR.
  const TStringList& GetServiceIDFilter() const { return FServiceIDFilter; }
  // Copies the lines (and the list's comparison); null clears the filter.
  void SetServiceIDFilter(const TStringList* filter);

  // Rows, header rows included.
  std::int32_t LOINC_Count() const { return FOBXList.Count(); }
  std::int32_t OBR_Count() const { return FOBR_Count; }
  // Rows 0, 1 and 2 where the list has them, else null.
  TDisplayRow* YearRow() const;
  TDisplayRow* MonthDayRow() const;
  TDisplayRow* TimeRow() const;
  // EListError outside 0..LOINC_Count-1 or for a key not in the list.
  const std::string& LOINC_ID(std::int32_t index) const { return FOBXList.LOINC_ID(index); }
  TDisplayRow& Items(std::int32_t index) const { return FOBXList.DisplayRow(index); }
  TDisplayRow& LOINCRow(const std::string& loinc) const { return FOBXList.LOINCDisplayRow(loinc); }
  // The row list itself, for callers that insert continuation rows.
  TOBXList& OBXList() { return FOBXList; }

 private:
  // Opens a column, counting it when it is new.
  void OpenColumn(const std::string& observationDate, const std::string& reportTitle,
                  const std::string& labNumber);
  bool ServiceAccepted(const TRef<IOBR>& obr) const;

  TOBXList FOBXList;
  std::int32_t FOBR_Count = 0;
  TStringList FServiceIDFilter;
  TAggregationMode FAggregationMode = TAggregationMode::amNone;
  // Upper-cased, so keys are found without regard to case.
  std::unordered_set<std::string> FDuplicateHashList;
  bool FAPUTSDisplay = false;
};

class TOBXMatrix : public TCustomOBXMatrix {};

}  // namespace halyard
