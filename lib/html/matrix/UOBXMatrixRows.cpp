// The cumulative matrix's rows and columns: header rows, column order, row choice and cells.
#include "html/matrix/UOBXMatrixRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/registrar/HL7LOINCNameManager.h"
#include "hl7client/registrar/HL7RegistrarCodeSetsIntf.h"
#include "html/matrix/UUnitManager.h"
#include "html/obx/UOBXValueDisplay.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// These keys identify header rows for IsHeader. A key added in AddHeaderRows has to be listed here
// too, or its row would pass for a test.
constexpr std::array<const char*, 6> kMatrixHeaderRowKeys = {
    kMatrixYearRowKey,      kMatrixDateRowKey,     kMatrixTimeRowKey,
    kMatrixLabNumberRowKey, kMatrixTestNameRowKey, kMatrixTitlesRowKey};
constexpr const char* kMatrixDateHeaderType = "DATE_HEADER";
constexpr const char* kMatrixTimeHeaderType = "TIME_HEADER";
constexpr const char* kMatrixTitlesType = "TITLES";
constexpr const char* kMatrixLinkType = "LINK";
constexpr const char* kMatrixTextObservationID = "QD-TEXT";
// The report title the test-name row shows (in capitals) for its column.
constexpr const char* kMatrixShownReportTitle = "ZAVID";

std::string MatrixListIndexError(std::int32_t index) {
  return "List index out of bounds (" + std::to_string(index) + ")";
}

// Trimmed, then every trailing "-" removed.
std::string MatrixNormalisedRange(const std::string& range) {
  // Ranges are later compared as text to choose a row, so " 3.5-- " and "3.5" must become the same
  // string. A lone "-" becomes empty, which counts as having no range.
  std::string result = Trim(range);
  while (!result.empty() && result.back() == '-') result.pop_back();
  return result;
}

// SN and NM are interchangeable, so a test reported once as "<5" and once as 5 can share a row.
// Other types must be equal, case ignored.
bool MatrixSameValueType(const std::string& a, const std::string& b) {
  return SameText(a, b) || (a == "SN" && b == "NM") || (a == "NM" && b == "SN");
}

std::string MatrixUnitsOf(const TRef<IOBX>& obx) {
  TRef<IHL7CE> units = obx->GetUnits();
  return units ? units->GetIdentifier() : "";
}

// Null without a registrar or when it offers no code sets; the row list then falls back to the
// plain codes and its own name manager.
TRef<IHL7RegistrarCodeSets> MatrixCodeSets() {
  TRef<IHL7Registrar> registrar = Framework()->HL7Registrar();
  return registrar ? Supports<IHL7RegistrarCodeSets>(registrar) : nullptr;
}

}  // namespace

// ---- TDisplayRow ---------------------------------------------------------------------------

TDisplayRow::TDisplayRow(TOBXList* parent, const std::string& loincID)
    : FParent(parent), FLOINCID(loincID) {
  HALYARD_ASSERT(parent, "A display row needs its list");
}

TDisplayRow::~TDisplayRow() = default;

std::unique_ptr<TDisplayRow> TDisplayRow::CreateForOBX(TOBXList* parent, const TRef<IOBX>& obx,
                                                       std::int32_t resultNo,
                                                       const std::string& loincID,
                                                       const std::string& displayName,
                                                       bool isFirstInLOINCGroup,
                                                       TRenderFTStrategy strategy) {
  // Type, units and range have to be in place before Add_OBX is called at the end, because it
  // reads the type to choose the display and the range to work out the proportion.
  auto row = std::make_unique<TDisplayRow>(parent, loincID);
  row->FValue_Type = obx->GetValue_Type();
  row->FUnits = MatrixUnitsOf(obx);
  row->FRange = MatrixNormalisedRange(obx->GetReferences_Range());
  row->FTestName = displayName;
  row->FIsFirstInLOINCGroup = isFirstInLOINCGroup;
  row->Add_OBX(obx, resultNo, strategy);
  return row;
}

std::unique_ptr<TDisplayRow> TDisplayRow::CreateForTestName(TOBXList* parent,
                                                            const std::string& loincID,
                                                            const std::string& displayName,
                                                            bool isFirstInLOINCGroup,
                                                            bool isPartialTestName) {
  // No type, units, range or cells are set, so the row reads as blank in every column until
  // something is written to it.
  auto row = std::make_unique<TDisplayRow>(parent, loincID);
  row->FTestName = displayName;
  row->FIsFirstInLOINCGroup = isFirstInLOINCGroup;
  row->FIsPartialTestName = isPartialTestName;
  return row;
}

void TDisplayRow::Add_OBX(const TRef<IOBX>& obx, std::int32_t resultNo,
                          TRenderFTStrategy strategy) {
  // Created with the first observation, so header and name rows carry none; later observations of
  // the row reuse it.
  if (!FOBXValueDisplay) FOBXValueDisplay = std::make_unique<TOBXValueDisplay>(nullptr);
  // The number here is the column's result number, given when it was opened, not its place on
  // display.
  SetKeyID(resultNo, FParent->GetKeyID());
  TOBXValueDisplay& display = FOBXValueDisplay->ConnectTo(obx);
  if (display.GetIsAbnormal()) SetAbnormalFlag(resultNo, display.GetAbnormalFlagText());
  // Tests the type the row was created with. Under ftAsST an FT observation falls through to the
  // branches below and is shown by its display text.
  if (FValue_Type == "FT" && strategy == TRenderFTStrategy::ftDefault) {
    SetResult(resultNo, FormatFT(obx));
  } else if (obx->GetObservation_Identifier()->GetIdentifier() == kMatrixTextObservationID) {
    // Stored as text alone; no proportion is worked out, whatever the range says.
    SetResult(resultNo, display.GetDisplayText());
  } else {
    const std::string text = display.GetDisplayText();
    SetResult(resultNo, text);
    // The value display's number, without reading the value a second time.
    const double value = StrToFloatDef(text, 0);
    // NaN stays when the range has none of the parser's forms.
    double low = std::numeric_limits<double>::quiet_NaN();
    // Text that is no number counts as 0 in the value above. The limits start as NaN so that a
    // missing limit is not mistaken for a real 0.
    double high = low;
    ParseReferenceRange(FRange, low, high, 0);
    if (!std::isnan(low) && !std::isnan(high)) {
      // Below the range the result runs from 0.01 to 0.1, inside it from 0.1 to 1, above it beyond
      // 1. For limits 4 and 6, value 2 gives 2 / 4 * 0.09 + 0.01 = 0.055, value 5 gives 0.55 and
      // value 7 gives 1.45.
      double proportion;
      if (value < low)
        proportion = value / low * 0.09 + 0.01;
      else if (high == low)
        // A range of one value: the middle, rather than a division by zero.
        proportion = 0.5;
      else
        proportion = (value - low) / (high - low) * 0.9 + 0.1;
      // Below a low limit of 0 the quotient has no finite value; such a value is placed at 0.
      if (!std::isfinite(proportion)) proportion = 0;
      SetResultAsProportionOfReferenceRange(resultNo, proportion);
    }
  }
  FObservationSubID = obx->GetObservation_SubID();
  // Leaves the display without an observation between calls; everything needed has been copied
  // into the cells by now.
  display.ConnectTo(nullptr);
}

// Decides whether the observation may go into this row for the given column: type, range and units
// must agree, as one row shows a single range and unit for all its columns.
bool TDisplayRow::IsCompatible(const TRef<IOBX>& obx, std::int32_t resultNo) {
  if (!MatrixSameValueType(obx->GetValue_Type(), FValue_Type)) return false;
  if (MatrixNormalisedRange(obx->GetReferences_Range()) != FRange) return false;
  if (!FParent->Units().SameUnits(MatrixUnitsOf(obx), FUnits)) return false;
  if (!SameText(ObservationIdentifierKey(obx->GetObservation_Identifier()), FLOINCID))
    return true;
  // With the same key the cell must still be free. A second GLU in one column finds its result
  // filled, is refused, and Add_OBX then gives it a continuation row instead of overwriting the
  // first. An observation with another key has already been accepted above without this look.
  const TCells& cells = CellsOf(resultNo);
  return cells.Result.empty() && cells.AbnormalFlag.empty();
}

bool TDisplayRow::IsHeader() const {
  for (const char* key : kMatrixHeaderRowKeys)
    if (SameText(FLOINCID, key)) return true;
  return false;
}

std::int32_t TDisplayRow::ColumnCount() const { return FParent->ColumnCount(); }

bool TDisplayRow::ShowFlags() const { return FParent->GetShowFlags(); }

// A row's cells reach only as far as the last column written to it, so a test seen in column 0
// alone holds one entry. Reading column 7 gives the shared blank entry and does not grow the row.
const TDisplayRow::TCells& TDisplayRow::CellsOf(std::int32_t resultNo) const {
  static const TCells kNoCells;
  if (resultNo < 0 || static_cast<std::size_t>(resultNo) >= FDisplayColumns.size())
    return kNoCells;
  return FDisplayColumns[resultNo];
}

TDisplayRow::TCells& TDisplayRow::WritableCells(std::int32_t resultNo) {
  if (resultNo < 0) throw EListError(MatrixListIndexError(resultNo));
  // Writing column 4 of a row with two entries grows it to five, with 2 and 3 blank. Growing may
  // move the entries, so a reference to a cell must not be kept across a write.
  if (static_cast<std::size_t>(resultNo) >= FDisplayColumns.size())
    FDisplayColumns.resize(resultNo + 1);
  return FDisplayColumns[resultNo];
}

// Readers take a display position and setters a result number; this is where the one is turned
// into the other. A position outside the columns raises EListError.
const TDisplayRow::TCells& TDisplayRow::CellsAt(std::int32_t position) const {
  return CellsOf(FParent->ResultNumberAt(position));
}

std::string TDisplayRow::Result(std::int32_t position) {
  const TCells& cells = CellsAt(position);
  // The flag is part of the text when flags are shown. A caller that also appends AbnormalFlag
  // would print it twice.
  if (ShowFlags() && !cells.AbnormalFlag.empty()) return cells.Result + " " + cells.AbnormalFlag;
  return cells.Result;
}

std::string TDisplayRow::AbnormalFlag(std::int32_t position) {
  const TCells& cells = CellsAt(position);
  return cells.AbnormalFlag.empty() ? "" : " " + cells.AbnormalFlag;
}

std::string TDisplayRow::KeyID(std::int32_t position) { return CellsAt(position).KeyID; }

bool TDisplayRow::IsAbnormal(std::int32_t position) {
  return !CellsAt(position).AbnormalFlag.empty();
}

double TDisplayRow::ResultAsDouble(std::int32_t position) {
  // Comparison signs and blanks are dropped first, so "<5" counts as 5 and "> 200" as 200. Other
  // text that is no number counts as 0.
  return StrToFloatDef(StripChars(CellsAt(position).Result, "<> "), 0);
}

double TDisplayRow::ResultMin() {
  // Stays at the largest double when the row has no results, so the answer is meaningful just for
  // a row with at least one.
  double least = std::numeric_limits<double>::max();
  for (std::int32_t position = 0; position < ColumnCount(); ++position)
    if (!Result(position).empty()) least = std::min(least, ResultAsDouble(position));
  return least;
}

double TDisplayRow::ResultMax() {
  // Starting at 0 means the answer is not below 0, even when every result is negative or there is
  // none.
  double greatest = 0;
  for (std::int32_t position = 0; position < ColumnCount(); ++position)
    if (!Result(position).empty()) greatest = std::max(greatest, ResultAsDouble(position));
  return greatest;
}

double TDisplayRow::ResultAsProportionOfReferenceRange(std::int32_t position) {
  // With a range the figure stored by Add_OBX is used; a range that could not be read left it
  // blank, which gives 0.
  if (!FRange.empty()) return StrToFloatDef(CellsAt(position).Proportion, 0);
  const double least = ResultMin();
  const double span = ResultMax() - least;
  // Without a range the row is scaled by its own least and greatest value: results 2, 4 and 6 give
  // 0.1, 0.55 and 1. When they are all equal the span is 0, and the middle, 0.55, is given instead
  // of dividing.
  if (span > -0.0000001 && span < 0.0000001) return 0.55;
  return (ResultAsDouble(position) - least) / span * 0.9 + 0.1;
}

double TDisplayRow::DateTime(std::int32_t position) {
  return HL7TSToDateTime(FParent->ResultHL7DateTime(position));
}

std::string TDisplayRow::JSONDateTime(std::int32_t position) {
  const std::string& key = FParent->ResultHL7DateTime(position);
  // A key that carries a lab number is no date-time.
  return IsValidHL7TS(key) ? HL7TSToISO8601(key) : "";
}

void TDisplayRow::SetResult(std::int32_t resultNo, const std::string& value) {
  WritableCells(resultNo).Result = value;
}

void TDisplayRow::SetAbnormalFlag(std::int32_t resultNo, const std::string& value) {
  WritableCells(resultNo).AbnormalFlag = value;
}

void TDisplayRow::SetKeyID(std::int32_t resultNo, const std::string& value) {
  WritableCells(resultNo).KeyID = value;
}

void TDisplayRow::SetResultAsProportionOfReferenceRange(std::int32_t resultNo, double value) {
  // Held as text with six significant digits, so one third comes back as 0.333333.
  WritableCells(resultNo).Proportion = Format("%g", {value});
}

// ---- TOBXList ------------------------------------------------------------------------------

TOBXList::TOBXList() : FUnitManager(UnitManager()), FCodeSets(MatrixCodeSets()) {
  FLOINCNameManager = FCodeSets ? FCodeSets->LOINCNameManager() : nullptr;
  // ObservationName calls the manager without a null test, so there has to be one even without
  // code sets.
  if (!FLOINCNameManager) FLOINCNameManager = MakeRef<TLOINCNameManager>();
}

TOBXList::~TOBXList() = default;

// Rows go with their cells, so references to them end here. With no rows left, the next column
// builds the header rows anew, in the date format then set. Forgetting the last name lets the next
// observation start a group.
void TOBXList::Clear() {
  FLOINCList.clear();
  FResultOrder.clear();
  FLastOBXName.clear();
}

TDisplayRow& TOBXList::DisplayRow(std::int32_t index) const {
  if (index < 0 || index >= Count()) throw EListError(MatrixListIndexError(index));
  // Rows are held by pointer, so a reference stays good while others are inserted before or after
  // it; its index may not.
  return *FLOINCList[index];
}

TDisplayRow& TOBXList::LOINCDisplayRow(const std::string& loinc) const {
  // An unknown key is looked up as -1, and DisplayRow turns that into EListError.
  return DisplayRow(RowIndexForLOINC(loinc));
}

std::int32_t TOBXList::RowIndexForLOINC(const std::string& loinc) const {
  // Continuation rows repeat the key of the row they follow, so the first match is the top one.
  for (std::int32_t index = 0; index < Count(); ++index)
    if (SameText(FLOINCList[index]->GetLOINCID(), loinc)) return index;
  return -1;
}

std::int32_t TOBXList::FindRowByTestName(const std::string& name) const {
  for (std::int32_t index = 0; index < Count(); ++index)
    if (SameText(FLOINCList[index]->GetTestName(), name)) return index;
  return -1;
}

std::size_t TOBXList::OrderPosition(std::int32_t position) const {
  if (position < 0 || position >= ColumnCount()) throw EListError(MatrixListIndexError(position));
  if (FDisplayOrder == TDisplayOrder::doDateAscending) return position;
  // With four columns in descending order, position 0 reads entry 3 and position 3 entry 0.
  return FResultOrder.size() - 1 - position;
}

const std::string& TOBXList::ResultHL7DateTime(std::int32_t position) const {
  return FResultOrder[OrderPosition(position)].Key;
}

std::int32_t TOBXList::ResultNumberAt(std::int32_t position) const {
  return FResultOrder[OrderPosition(position)].ResultNo;
}

std::string TOBXList::ColumnKeyOf(const std::string& observationDate,
                                  const std::string& labNumber) const {
  // The offset is removed and not applied: 202401050930+0100 becomes 202401050930, so equal local
  // times with different offsets share a key.
  const std::string date = RemoveTrailingHL7TimeZone(observationDate);
  switch (FAggregationMode) {
    case TAggregationMode::amNone:
    case TAggregationMode::amResultsOnOrAboutTheSameTime:
      return date;
    case TAggregationMode::amResultsOnOrAboutTheSameTimeAndLabNumber:
      return date + "|" + labNumber;
  }
  // Reached just by a value outside the enumeration; the switch answers for every declared mode.
  throw Exception(kUnhandledAggregationMode);
}

bool TOBXList::Add_OBR(const std::string& observationDate, const std::string& reportTitle,
                       const std::string& labNumber) {
  const std::string key = ColumnKeyOf(observationDate, labNumber);
  const auto before = [](const TResultColumn& column, const std::string& k) {
    return CompareText(column.Key, k) < 0;
  };
  // The search relies on the list being sorted by this same comparison, and inserting at the place
  // found keeps it so. Key text is compared, which puts timestamps of equal length in order of
  // time.
  const auto place = std::lower_bound(FResultOrder.begin(), FResultOrder.end(), key, before);
  if (FAggregationMode != TAggregationMode::amNone && place != FResultOrder.end() &&
      SameText(place->Key, key)) {
    // Later observations go into the existing column. Its header cells are not rewritten, so its
    // lab number, title and key ID remain those of the result that opened it.
    FResultNo = place->ResultNo;
    return false;
  }
  // Has to come before the texts are made, because the format decides how many date texts there
  // are and how many date rows are built for them.
  if (FAPUTSDisplay) FDateLineFormat = TDateLineFormat::dlfSingleLine;
  // Formatted first: a date that cannot be read raises before anything changes.
  const THeaderTexts texts = HeaderTextsOf(observationDate);
  // Among equal keys the column opened last comes first.
  FResultNo = ColumnCount();
  // Cells stay where they are when a column slips in between. If February opens as number 0 and
  // January then as number 1, the list reads January/1, February/0, and both keep their numbers.
  FResultOrder.insert(place, TResultColumn{key, FResultNo});
  FillHeaderCells(texts, reportTitle, labNumber);
  return true;
}

// For 202401050930 the two-line form gives "2024", "05.01" and the time "09:30"; the one-line form
// gives "05.01.24" and the same time. There must be one date text for each date row AddHeaderRows
// builds.
TOBXList::THeaderTexts TOBXList::HeaderTextsOf(const std::string& observationDate) const {
  const std::string date = HL7TSDatePart(observationDate);
  THeaderTexts texts;
  if (FDateLineFormat == TDateLineFormat::dlfDoubleLine) {
    texts.Dates.push_back(FormatHL7Date(date, "yyyy"));
    texts.Dates.push_back(FormatHL7Date(date, "dd.mm"));
  } else {
    texts.Dates.push_back(FormatHL7Date(date, FAPUTSDisplay ? "dd-mmm-yy" : "dd.mm.yy"));
  }
  texts.Time = FormatHL7TM(HL7TSTimePart(observationDate), "hh:nn");
  return texts;
}

// FillHeaderCells writes by position, so the order here is binding: date rows, time, lab number,
// test name, titles. That makes six rows with the two-line heading and five with the one-line one.
void TOBXList::AddHeaderRows() {
  const bool doubleLine = FDateLineFormat == TDateLineFormat::dlfDoubleLine;
  const auto add = [this](const char* key, const char* valueType, const char* range) {
    auto row = std::make_unique<TDisplayRow>(this, key);
    row->SetValue_Type(valueType);
    row->SetRange(range);
    FLOINCList.push_back(std::move(row));
  };
  if (doubleLine) add(kMatrixYearRowKey, kMatrixDateHeaderType, "Year");
  add(kMatrixDateRowKey, kMatrixDateHeaderType, doubleLine ? "Day/Month" : "Date");
  add(kMatrixTimeRowKey, kMatrixTimeHeaderType, "Time");
  add(kMatrixLabNumberRowKey, kMatrixTimeHeaderType, "LabNumber");
  add(kMatrixTestNameRowKey,
      FAggregationMode != TAggregationMode::amNone ? kMatrixTitlesType : kMatrixLinkType, "");
  add(kMatrixTitlesRowKey, kMatrixTitlesType, FAPUTSDisplay ? "Reference" : "Ref Range");
  // Relies on the titles row being the one added last.
  FLOINCList.back()->SetUnits("Units");
}

void TOBXList::FillHeaderCells(const THeaderTexts& texts, const std::string& reportTitle,
                               const std::string& labNumber) {
  // Just the first column after construction or Clear builds the rows; later ones fill in their
  // own cells.
  if (FLOINCList.empty()) AddHeaderRows();
  const std::int32_t n = FResultNo;
  std::int32_t row = 0;
  for (const std::string& date : texts.Dates) {
    DisplayRow(row).SetResult(n, date);
    DisplayRow(row++).SetKeyID(n, FKeyID);
  }
  DisplayRow(row).SetResult(n, texts.Time);
  DisplayRow(row++).SetKeyID(n, FKeyID);
  DisplayRow(row).SetResult(n, labNumber);
  DisplayRow(row++).SetKeyID(n, FKeyID);
  // The test-name row gets the key ID for each new column, even when its text stays blank.
  DisplayRow(row).SetKeyID(n, FKeyID);
  // Kept as the PIT conversion reads it: only this title is shown in the test-name row.
  if (reportTitle == kMatrixShownReportTitle) DisplayRow(row).SetResult(n, UpperCase(reportTitle));
}

// A LOINC code is preferred wherever it stands, so that laboratories with local codes meet in one
// row: identifier GLU of a local system with alternate 2345-7 of LN gives 2345-7. Without LN the
// identifier comes first, then the alternate.
std::string TOBXList::ObservationKey(const TRef<IOBX>& obx) const {
  TRef<IHL7CE> id = obx->GetObservation_Identifier();
  std::string code;
  if (id->GetNameOfCodingSystem() == "LN")
    code = id->GetIdentifier();
  else if (id->GetNameOfAlternateCodingSystem() == "LN")
    code = id->GetAlternateIdentifier();
  else if (!id->GetIdentifier().empty())
    code = id->GetIdentifier();
  else
    code = id->GetAlternateIdentifier();
  if (code.empty()) return "";
  if (!FCodeSets) return UpperCase(code);
  std::string masterCode;
  std::string text;
  // Codes that share a master code get the same key and so the same row; without code sets they
  // would need equal text.
  FCodeSets->MasterCodeFromCode(code, id->GetText(), masterCode, text);
  return masterCode;
}

// The name also serves Add_OBX to find rows and mark groups. Changing the setting while the table
// is being filled could part observations that belong together.
std::string TOBXList::ObservationName(const TRef<IOBX>& obx) const {
  TRef<IHL7CE> id = obx->GetObservation_Identifier();
  if (FResolveLOINCNamesWithLOINCManager) return FLOINCNameManager->AlignLOINCName(id);
  return id->GetText();
}

// Writes into the column that the last Add_OBR chose, so a column must be opened first.
void TOBXList::Add_OBX(const TRef<IOBX>& obx, TRenderFTStrategy strategy) {
  const std::string key = ObservationKey(obx);
  const std::string name = ObservationName(obx);
  // Compared with the observation added just before, not with the row above, so a group starts
  // wherever the name changes.
  const bool firstInGroup = name != FLastOBXName;
  FLastOBXName = name;

  std::int32_t found = RowIndexForLOINC(key);
  // The key has priority and the name is a second chance. An empty name must not be searched for:
  // the header rows have no test name and would match.
  if (found < 0 && !name.empty()) found = FindRowByTestName(name);
  if (found < 0) {
    FLOINCList.push_back(TDisplayRow::CreateForOBX(this, obx, FResultNo, key, name, firstInGroup,
                                                   strategy));
    return;
  }
  if (DisplayRow(found).IsCompatible(obx, FResultNo)) {
    DisplayRow(found).Add_OBX(obx, FResultNo, strategy);
    return;
  }
  // The rows right after the found one that carry its very key.
  const std::string foundKey = DisplayRow(found).GetLOINCID();
  std::int32_t next = found + 1;
  // Stops at the first row with another key, leaving the index just behind the group. If rows 7
  // and 8 share the key and both refuse, the new row goes in at 9.
  for (; next < Count() && FLOINCList[next]->GetLOINCID() == foundKey; ++next) {
    if (FLOINCList[next]->IsCompatible(obx, FResultNo)) {
      FLOINCList[next]->Add_OBX(obx, FResultNo, TRenderFTStrategy::ftDefault);
      return;
    }
  }
  // Not marked as first in its group, so NextLOINCGroup gives it together with the rows above.
  // Rows further down move by one, and row numbers taken earlier no longer hold for them.
  FLOINCList.insert(FLOINCList.begin() + next,
                    TDisplayRow::CreateForOBX(this, obx, FResultNo, key, name, false,
                                              TRenderFTStrategy::ftDefault));
}

}  // namespace halyard
