// The rows and columns of the cumulative result matrix: one row per test, keyed by observation
// code, one column per result, keyed by its observation date-time; the header rows that carry
// each column's date, time and lab number, the columns kept in date order, and each row's cells.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "html/matrix/UCumulativeSpecification.h"

namespace halyard {

class IHL7RegistrarCodeSets;
class ILOINCNameManager;
class IOBX;
class IUnitManager;
class TOBXList;
class TOBXValueDisplay;

// Keys and value types of the header rows.
inline constexpr const char* kMatrixYearRowKey = "YEAR";
inline constexpr const char* kMatrixDateRowKey = "DATE";
inline constexpr const char* kMatrixTimeRowKey = "TIME";
inline constexpr const char* kMatrixLabNumberRowKey = "LABNUM";
inline constexpr const char* kMatrixTestNameRowKey = "TESTNAME";
inline constexpr const char* kMatrixTitlesRowKey = "TITLES";
inline constexpr const char* kUnhandledAggregationMode = "Unhandled AggregationMode";

// One row: its test name, value type, units and range, and per result number the cells (value
// text, abnormal flag, place against the reference range, key of the message). Cells are written
// per result number and read per display position. Owned by its list.
class TDisplayRow {
 public:
  TDisplayRow(TOBXList* parent, const std::string& loincID);
  // A row set up from the OBX, which it takes into column `resultNo`.
  static std::unique_ptr<TDisplayRow> CreateForOBX(TOBXList* parent, const TRef<IOBX>& obx,
                                                   std::int32_t resultNo,
                                                   const std::string& loincID,
                                                   const std::string& displayName,
                                                   bool isFirstInLOINCGroup,
                                                   TRenderFTStrategy strategy);
  // A row with only a test name (a continuation row of a long name).
  static std::unique_ptr<TDisplayRow> CreateForTestName(TOBXList* parent,
                                                        const std::string& loincID,
                                                        const std::string& displayName,
                                                        bool isFirstInLOINCGroup,
                                                        bool isPartialTestName);
  virtual ~TDisplayRow();

  // Writes the OBX's cells of column `resultNo`.
  void Add_OBX(const TRef<IOBX>& obx, std::int32_t resultNo, TRenderFTStrategy strategy);
  // Same value type (SN and NM agree), range and units; and, for the row's own test, an empty
  // cell in that column.
  bool IsCompatible(const TRef<IOBX>& obx, std::int32_t resultNo);
  // The cell of an FT value under ftDefault: empty.
  std::string FormatFT(const TRef<IOBX>& obx) { return ""; }

  const std::string& GetTestName() const { return FTestName; }
  void SetTestName(const std::string& value) { FTestName = value; }
  const std::string& GetRange() const { return FRange; }
  void SetRange(const std::string& value) { FRange = value; }
  const std::string& GetUnits() const { return FUnits; }
  void SetUnits(const std::string& value) { FUnits = value; }
  const std::string& GetValue_Type() const { return FValue_Type; }
  void SetValue_Type(const std::string& value) { FValue_Type = value; }
  bool GetIsPartialTestName() const { return FIsPartialTestName; }
  void SetIsPartialTestName(bool value) { FIsPartialTestName = value; }
  bool GetIsFirstInLOINCGroup() const { return FIsFirstInLOINCGroup; }
  const std::string& GetLOINCID() const { return FLOINCID; }
  const std::string& GetObservationSubID() const { return FObservationSubID; }
  // The key is one of the header rows' (case ignored).
  bool IsHeader() const;
  std::int32_t ColumnCount() const;
  bool ShowFlags() const;

  // Readers by display position; a position outside the columns raises EListError.
  // The value, with a blank and the flag when ShowFlags and there is one.
  std::string Result(std::int32_t position);
  // "" or a blank and the flag.
  std::string AbnormalFlag(std::int32_t position);
  std::string KeyID(std::int32_t position);
  bool IsAbnormal(std::int32_t position);
  // The value without "<", ">" and blanks as a number; 0 when it is none.
  double ResultAsDouble(std::int32_t position);
  // Against the reference range when the row has one; else against the row's own least and
  // greatest values (0.55 when they are the same).
  double ResultAsProportionOfReferenceRange(std::int32_t position);
  // Over the positions with a result; the least starts at the greatest double, the greatest at 0.
  double ResultMin();
  double ResultMax();
  // The column key as a date-time (zone ignored); raises for a key with a lab number.
  double DateTime(std::int32_t position);
  // The column key as ISO 8601, "" when it is no date-time.
  std::string JSONDateTime(std::int32_t position);

  // Writers by result number.
  void SetResult(std::int32_t resultNo, const std::string& value);
  void SetAbnormalFlag(std::int32_t resultNo, const std::string& value);
  void SetKeyID(std::int32_t resultNo, const std::string& value);
  void SetResultAsProportionOfReferenceRange(std::int32_t resultNo, double value);

 private:
  struct TCells {
    std::string Result;
    std::string AbnormalFlag;
    std::string Proportion;
    std::string KeyID;
  };
  // The cells of a result number; an empty set for one never written.
  const TCells& CellsOf(std::int32_t resultNo) const;
  TCells& WritableCells(std::int32_t resultNo);
  const TCells& CellsAt(std::int32_t position) const;

  std::vector<TCells> FDisplayColumns;
  bool FIsFirstInLOINCGroup = false;
  bool FIsPartialTestName = false;
  std::string FRange;
  std::string FTestName;
  std::string FUnits;
  std::string FValue_Type;
  std::string FObservationSubID;
  TOBXList* FParent;
  std::unique_ptr<TOBXValueDisplay> FOBXValueDisplay;
  std::string FLOINCID;
};

// The rows (owned, in display order) and the columns (keys in ascending order with their result
// numbers) of one matrix.
class TOBXList {
 public:
  using TRows = std::vector<std::unique_ptr<TDisplayRow>>;

  TOBXList();
  ~TOBXList();
  TOBXList(const TOBXList&) = delete;
  TOBXList& operator=(const TOBXList&) = delete;

  // Frees every row, empties rows and columns and forgets the last name; settings stay.
  void Clear();
  std::int32_t Count() const { return static_cast<std::int32_t>(FLOINCList.size()); }
  // True when a new column was opened, false when the result merged into an existing one.
  bool Add_OBR(const std::string& observationDate, const std::string& reportTitle,
               const std::string& labNumber);
  // Takes the OBX into the column opened or found last.
  void Add_OBX(const TRef<IOBX>& obx, TRenderFTStrategy strategy);
  // The first row with that key (case ignored), or -1.
  std::int32_t RowIndexForLOINC(const std::string& loinc) const;

  // Row readers raise EListError outside 0..Count-1 or for an unknown key.
  TDisplayRow& DisplayRow(std::int32_t index) const;
  const std::string& LOINC_ID(std::int32_t index) const { return DisplayRow(index).GetLOINCID(); }
  TDisplayRow& LOINCDisplayRow(const std::string& loinc) const;
  // The rows themselves, for callers that insert continuation rows.
  TRows& LOINCList() { return FLOINCList; }

  std::int32_t ColumnCount() const { return static_cast<std::int32_t>(FResultOrder.size()); }
  // The column key and the result number at a display position; EListError outside the columns.
  const std::string& ResultHL7DateTime(std::int32_t position) const;
  std::int32_t ResultNumberAt(std::int32_t position) const;

  TAggregationMode GetAggregationMode() const { return FAggregationMode; }
  void SetAggregationMode(TAggregationMode value) { FAggregationMode = value; }
  TDateLineFormat GetDateLineFormat() const { return FDateLineFormat; }
  void SetDateLineFormat(TDateLineFormat value) { FDateLineFormat = value; }
  TDisplayOrder GetDisplayOrder() const { return FDisplayOrder; }
  void SetDisplayOrder(TDisplayOrder value) { FDisplayOrder = value; }
  bool GetShowFlags() const { return FShowFlags; }
  void SetShowFlags(bool value) { FShowFlags = value; }
  const std::string& GetKeyID() const { return FKeyID; }
  void SetKeyID(const std::string& value) { FKeyID = value; }
  bool GetResolveLOINCNamesWithLOINCManager() const { return FResolveLOINCNamesWithLOINCManager; }
  void SetResolveLOINCNamesWithLOINCManager(bool value) {
    FResolveLOINCNamesWithLOINCManager = value;
  }
  bool GetAPUTSDisplay() const { return FAPUTSDisplay; }
  void SetAPUTSDisplay(bool value) { FAPUTSDisplay = value; }

  IUnitManager& Units() const { return *FUnitManager; }

 private:
  struct TResultColumn {
    std::string Key;
    std::int32_t ResultNo;
  };
  // The date rows' and the time row's texts of a new column.
  struct THeaderTexts {
    std::vector<std::string> Dates;
    std::string Time;
  };
  std::string ColumnKeyOf(const std::string& observationDate, const std::string& labNumber) const;
  THeaderTexts HeaderTextsOf(const std::string& observationDate) const;
  void AddHeaderRows();
  void FillHeaderCells(const THeaderTexts& texts, const std::string& reportTitle,
                       const std::string& labNumber);
  std::string ObservationKey(const TRef<IOBX>& obx) const;
  std::string ObservationName(const TRef<IOBX>& obx) const;
  std::int32_t FindRowByTestName(const std::string& name) const;
  // The line of the column order shown at a display position.
  std::size_t OrderPosition(std::int32_t position) const;

  TRef<ILOINCNameManager> FLOINCNameManager;
  TDisplayOrder FDisplayOrder = TDisplayOrder::doDateDescending;
  std::string FLastOBXName;
  TRows FLOINCList;
  std::int32_t FResultNo = 0;
  std::vector<TResultColumn> FResultOrder;
  bool FShowFlags = true;
  std::string FKeyID;
  TAggregationMode FAggregationMode = TAggregationMode::amNone;
  TDateLineFormat FDateLineFormat = TDateLineFormat::dlfDoubleLine;
  bool FResolveLOINCNamesWithLOINCManager = true;
  bool FAPUTSDisplay = false;
  TRef<IUnitManager> FUnitManager;
  // The registrar's code sets when it has them (made with the list).
  TRef<IHL7RegistrarCodeSets> FCodeSets;
};

}  // namespace halyard
