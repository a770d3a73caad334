// The cumulative table of a report and its line builders.
#include "pit/HL7SeriesFormatter.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "core/ebLogIntf.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7client/lookups/HL7HistoryQueries.h"
#include "html/matrix/UCumulativeSpecification.h"
#include "html/matrix/UOBXMatrix.h"
#include "html/matrix/UOBXMatrixIterator.h"
#include "html/matrix/UOBXMatrixRows.h"
#include "ocl/IOCLCollectionGen.h"
#include "ocl/OCLIntf.h"
#include "pit/PathUtil.h"

namespace halyard {

namespace {

constexpr int kBuilderSize = 4096;
constexpr int kMaximumSplits = 10;
constexpr std::int32_t kHistoryToken = 1;

std::int32_t TextLength(const std::string& text) {
  return static_cast<std::int32_t>(Utf8Length(text));
}

std::string PadRight(const std::string& text, std::int32_t width) {
  const std::int32_t length = TextLength(text);
  return length >= width ? text : text + std::string(width - length, ' ');
}

void Trace(const std::string& text) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(4, kSeriesWrappingSource, text);
}

TRef<IHL7CX> CopyOfCX(const TRef<IHL7CX>& cx) {
  TRef<IHL7CX> copy = MakeRef<TSpecificCX>(TCXType::cxNone);
  if (cx) AssignCX(cx, copy);
  return copy;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Line builders

TSeriesFormatterLineBuilder::TSeriesFormatterLineBuilder()
    : TStringBuffer(kBuilderSize, kBuilderSize) {}

TSeriesFormatterLineBuilder::~TSeriesFormatterLineBuilder() = default;

void TSeriesFormatterLineBuilder::AddFullLine(const std::string& text) {
  AddLine(text);
}

TRef<ICumulativeSpecification> TSeriesFormatterLineBuilder::CumulativeSpecification() const {
  return FCumulativeSpecification;
}

void TSeriesFormatterLineBuilder::SetCumulativeSpecification(
    const TRef<ICumulativeSpecification>& value) {
  FCumulativeSpecification = value;
}

bool TPITLineBuilder::UseBlue() const {
  const TRef<ICumulativeSpecification> specification = CumulativeSpecification();
  return specification && specification->GetUseBlueColourForCumulativeMatrixHeadings();
}

void TPITLineBuilder::AddFullLine(const std::string& text) {
  AddLine("301 " + text);
}
void TPITLineBuilder::BlueOff() {
  if (UseBlue()) AddString(kMarkerNormalColour);
}
void TPITLineBuilder::BlueOn() {
  if (UseBlue()) AddString(kMarkerBlue);
}
void TPITLineBuilder::BoldOn() {
  AddString(kMarkerStartBold);
}
void TPITLineBuilder::BoldOff() {
  AddString(kMarkerEndBold);
}
void TPITLineBuilder::HighLightOff() {
  AddString(kMarkerNormalColour);
}
void TPITLineBuilder::HighLightOn() {
  AddString(kMarkerHighlight);
}
void TPITLineBuilder::StartLine() {
  AddString("301 ");
}

// ---------------------------------------------------------------------------------------------
// THL7SeriesFormatter

THL7SeriesFormatter::THL7SeriesFormatter()
    : FCumulativeSpecification(MakeRef<TCumulativeSpecification>()),
      Fmatrix(std::make_unique<TOBXMatrix>()),
      FPID_ExternalID(MakeRef<TSpecificCX>(TCXType::cxNone)) {
  FCumulativeSpecification->SetServerName("DEFAULT");
  FCumulativeSpecification->SetDisplayOrder(TDisplayOrder::doDateAscending);
}

THL7SeriesFormatter::~THL7SeriesFormatter() = default;

TRef<ICumulativeSpecification> THL7SeriesFormatter::GetCumulativeSpecification() {
  return FCumulativeSpecification;
}

std::string THL7SeriesFormatter::ObservationCollectionToString(
    const TRef<IOCLCollection>& collection, const TObservationOBXView& view) {
  if (collection) {
    for (std::int32_t index = 0; index < collection->GetCount(); ++index) {
      const TRef<IOCLAny> element = collection->GetItems(index);
      if (!element) continue;
      TRef<IOBX> obx = view ? view(element) : Supports<IOBX>(element);
      if (obx) Fmatrix->AddDatedOBX(obx);
    }
  }
  // Without a specification of its own the table takes the default one.
  if (!FCumulativeSpecification)
    FCumulativeSpecification = TRef<ICumulativeSpecification>(MakeRef<TCumulativeSpecification>().get());
  TTextLineBuilder builder;
  WriteTable(builder);
  return builder.Data();
}

std::string THL7SeriesFormatter::CodelistToString(const TRef<IPID>& patient,
                                                  const TRef<IOCLCollection>& /*codes*/,
                                                  const std::string& /*beforeTS*/) {
  TTextLineBuilder builder;
  if (patient) BuildSeriesLinesForPID(patient, builder);
  return builder.Data();
}

void THL7SeriesFormatter::SetCumulativeSpecification(const TRef<ICumulativeSpecification>& value) {
  FCumulativeSpecification = value;
}

void THL7SeriesFormatter::SetConnection(const TRef<IHL7Connect>& connection) {
  FConnection = connection;
}

void THL7SeriesFormatter::Clear() {
  Fmatrix->Clear();
  FMessage.clear();
  FRowWidths.clear();
  FPID_ExternalID = MakeRef<TSpecificCX>(TCXType::cxNone);
}

void THL7SeriesFormatter::RetrieveData(const TRef<IPID>& pid) {
  FMessage.clear();
  try {
    TRef<TGraphDataRetrieve> query = TGraphDataRetrieve::CreateForCodesList(
        kHistoryToken, pid, FCumulativeSpecification->GetCumulativeCodes(),
        FCumulativeSpecification->GetNumberOfResults(), FCumulativeSpecification->GetStartDate(),
        FCumulativeSpecification->GetEndDate(),
        FCumulativeSpecification->GetMatchingPatientIdentifierCXType());
    query->SetServerName(FCumulativeSpecification->GetServerName());
    if (FConnection) query->SetConnection(FConnection);
    if (query->ExecuteInCallingThread(nullptr)) FMessage = query->GetResponse();
  } catch (const Exception& e) {
    // A history that cannot be fetched leaves the report without its table.
    if (TRef<IebLog> log = FrameworkLog())
      log->SendException(e, "THL7SeriesFormatter.RetrieveData", {}, false);
    FMessage.clear();
  }
  FPID_ExternalID = CopyOfCX(pid ? pid->GetExternal_PID() : nullptr);
}

bool THL7SeriesFormatter::LoadMatrix(const TRef<IMESSAGE_ORX>& orx) {
  bool added = false;
  Fmatrix->SetDateLineFormat(FCumulativeSpecification->GetDateLineFormat());
  Fmatrix->SetUseLOINCManagerNames(FCumulativeSpecification->GetUseTextForCodesFromLOINCManager());
  Fmatrix->SetAggregationMode(FCumulativeSpecification->GetAggregationMode());
  TRef<IORXAccess> reader = CreateORXAccess(FMessage);
  if (reader->MessageCount() > 0) {
    reader->SetMessageIndex(0);
    if (reader->GetPIDCount() > 0) reader->SetPIDIndex(0);
  }
  if (reader->MessageCount() > 0 && reader->GetOBRCount() >= 1) {
    TRef<IOBR> current;
    if (orx && orx->GetOBRCount() > 0) {
      orx->SetOBRIndex(0);
      current = orx->GetOBR();
    }
    if (orx) Fmatrix->AddResultFilteredByCE(orx, 0, FCumulativeSpecification);
    std::int32_t key = 0;
    THL7Translator& decoder = reader->GetHL7Decoder();
    const std::int32_t segments = decoder.Count();
    for (std::int32_t index = 0; index < segments; ++index) {
      if (decoder.GetSegmentName(index) != "OBR") continue;
      reader->SetOBRIndex(key);
      const TRef<IOBR> history = Supports<IOBR>(decoder.GetSegment(index));
      if (current && history &&
          SameEI(history->GetFiller_Order_No(), current->GetFiller_Order_No())) {
        ++key;
        continue;
      }
      added = true;
      Fmatrix->AddResultFilteredByCE(reader->ORX(0, 0, key), key, FCumulativeSpecification);
      ++key;
    }
    if (key <= 1) Fmatrix->Clear();
    Fmatrix->SetDisplayOrder(FCumulativeSpecification->GetDisplayOrder());
  }
  FLastORX = orx;
  return added;
}

void THL7SeriesFormatter::BuildSeriesLinesForORX(const TRef<IMESSAGE_ORX>& orx,
                                                 TSeriesFormatterLineBuilder& builder) {
  const TRef<IPID> pid = orx->GetPID();
  if (SameCX(pid->GetExternal_PID(), FPID_ExternalID) && orx == FLastORX) {
    if (!FMessage.empty()) WriteTable(builder);
    return;
  }
  Clear();
  RetrieveData(pid);
  if (!FMessage.empty() && LoadMatrix(orx)) WriteTable(builder);
}

void THL7SeriesFormatter::BuildSeriesLinesForPID(const TRef<IPID>& pid,
                                                 TSeriesFormatterLineBuilder& builder) {
  if (SameCX(pid->GetExternal_PID(), FPID_ExternalID) && !FLastORX) {
    if (!FMessage.empty()) WriteTable(builder);
    return;
  }
  Clear();
  RetrieveData(pid);
  if (!FMessage.empty() && LoadMatrix(nullptr)) WriteTable(builder);
}

void THL7SeriesFormatter::ComputeRowWidths() {
  const bool units = !FCumulativeSpecification->GetHideUnits();
  const bool ranges = !FCumulativeSpecification->GetHideRefRange();
  const std::int32_t columns = Fmatrix->OBR_Count();
  FRowWidths.assign(1 + columns + (units ? 1 : 0) + (ranges ? 1 : 0), 0);
  for (std::int32_t rowIndex = 0; rowIndex < Fmatrix->LOINC_Count(); ++rowIndex) {
    TDisplayRow& row = Fmatrix->Items(rowIndex);
    if (row.GetIsPartialTestName()) continue;
    FRowWidths[0] = std::max(FRowWidths[0], TextLength(row.GetTestName()));
    const std::int32_t cells = std::min(columns, row.ColumnCount());
    for (std::int32_t column = 0; column < cells; ++column)
      FRowWidths[column + 1] = std::max(FRowWidths[column + 1], TextLength(row.Result(column)));
    std::size_t next = static_cast<std::size_t>(columns) + 1;
    if (units) {
      FRowWidths[next] = std::max({FRowWidths[next], TextLength(row.GetUnits()), 5});
      ++next;
    }
    if (ranges) FRowWidths[next] = std::max({FRowWidths[next], TextLength(row.GetRange()), 10});
  }
}

bool THL7SeriesFormatter::CheckTestNameWrapping(std::int32_t testNameMaxLength) {
  bool changed = false;
  Trace("Entering. TestNameMaxLength=" + std::to_string(testNameMaxLength));
  Trace(Format("FMatrix.LOINC_Count=%d", {Fmatrix->LOINC_Count()}));
  TOBXList::TRows& rows = Fmatrix->OBXList().LOINCList();
  bool handling = false;
  std::int32_t index = -1;
  while (index < static_cast<std::int32_t>(rows.size()) - 1) {
    ++index;
    Trace(Format("i=%d", {index}));
    TDisplayRow* row = rows[index].get();
    if (!handling && row->GetIsFirstInLOINCGroup()) handling = true;
    if (!handling) {
      Trace("not (dataRow or ARow.IsFirstInLOINCGroup)");
      continue;
    }
    Trace("dataRow or ARow.IsFirstInLOINCGroup");
    if (row->GetIsPartialTestName()) {
      Trace("ARow.IsPartialTestName");
      continue;
    }
    Trace("not ARow.IsPartialTestName");
    const std::int32_t wrapRowIndex = index + 1;
    std::int32_t part = 1;
    int passes = 0;
    while (TextLength(row->GetTestName()) > testNameMaxLength) {
      ++passes;
      Trace(Format("loopCount=%d", {passes}));
      Trace("ARow.TestName=" + row->GetTestName());
      if (passes > kMaximumSplits) {
        // Logged, not raised: what is left of the name stays on its row, and the report that
        // asked for the table is still delivered.
        if (TRef<IebLog> log = FrameworkLog())
          log->SendString(2, kSeriesWrappingSource, kUnexpectedLoopRepetitions);
        break;
      }
      const std::string name = row->GetTestName();
      std::string left;
      std::string right;
      std::size_t at = std::string::npos;
      for (char separator : {' ', '-', '_'}) {
        at = name.rfind(separator);
        if (at != std::string::npos) break;
      }
      if (at != std::string::npos) {
        Trace("SplitRight");
        left = name.substr(0, at);
        right = name.substr(at + 1);
      } else {
        Trace("BreakString");
        const std::size_t keep = static_cast<std::size_t>(std::max(testNameMaxLength - 2, 0));
        left = Utf8Truncate(name, keep) + "-";
        right = name.substr(Utf8Advance(name, 0, keep));
      }
      Trace("s1=" + left);
      Trace("s2=" + right);
      row->SetTestName(left);
      Trace("ARow.TestName=" + row->GetTestName());
      const bool lastRow = index + 1 >= static_cast<std::int32_t>(rows.size());
      if (lastRow || rows[index + 1]->GetLOINCID() != row->GetLOINCID()) {
        Trace("Adding blank row.");
        Trace(Format("WrapRowIndex=%d", {wrapRowIndex}));
        Trace("ARow.LOINCID=" + row->GetLOINCID());
        Trace("DisplayName=" + right);
        // The row objects stay where they are; only the list of them moves.
        rows.insert(rows.begin() + wrapRowIndex,
                    TDisplayRow::CreateForTestName(&Fmatrix->OBXList(), row->GetLOINCID(),
                                                   " " + right, false, true));
        for (std::int32_t earlier = 1; earlier < part; ++earlier) {
          TDisplayRow& partRow = *rows[wrapRowIndex + earlier];
          Trace(Format("j=%d, partCnt=%d", {earlier, part}));
          partRow.SetTestName(" " + partRow.GetTestName());
          Trace(Format("FMatrix.Items[%d].TestName=%s",
                       {wrapRowIndex + earlier, partRow.GetTestName()}));
        }
        ++index;
      } else {
        ++index;
        rows[index]->SetTestName(" " + right);
        Trace(Format("FMatrix.Items[%d].TestName=%s", {index, rows[index]->GetTestName()}));
      }
      changed = true;
      ++part;
      Trace("End while Length(ARow.TestName) > TestNameMaxLength do");
    }
    Trace("End i < FMatrix.LOINC_Count -1");
  }
  Trace("Leaving");
  return changed;
}

void THL7SeriesFormatter::WriteTable(TSeriesFormatterLineBuilder& builder) {
  builder.SetCumulativeSpecification(FCumulativeSpecification);
  ComputeRowWidths();
  const std::int32_t columns = Fmatrix->OBR_Count();
  const std::int32_t wanted = FCumulativeSpecification->GetNumberOfResults();
  const bool units = !FCumulativeSpecification->GetHideUnits();
  const bool ranges = !FCumulativeSpecification->GetHideRefRange();
  const bool labNumbers = FCumulativeSpecification->GetIncLabNum();
  std::int32_t first = 0;
  std::int32_t shown = columns;
  if (wanted < columns) {
    shown = std::max(wanted, 0);
    if (Fmatrix->GetDisplayOrder() != TDisplayOrder::doDateDescending) first = columns - shown;
  }
  const std::int32_t maxRowWidth = FCumulativeSpecification->GetMaxRowWidth();
  if (maxRowWidth != 0) {
    std::int32_t width = maxRowWidth;
    for (std::int32_t column = first; column < first + shown; ++column)
      width -= FRowWidths[column + 1] + 2;
    std::size_t next = static_cast<std::size_t>(columns) + 1;
    if (units) width -= FRowWidths[next++] + 2;
    if (ranges) width -= FRowWidths[next] + 2;
    if (width > 0 && CheckTestNameWrapping(width)) FRowWidths[0] = width;
  }
  const std::size_t unitsIndex = static_cast<std::size_t>(columns) + 1;
  const std::size_t rangeIndex = unitsIndex + (units ? 1 : 0);
  TOBXMatrixGraphIterator rowsInOrder(*Fmatrix, nullptr, false);
  rowsInOrder.SetupList();
  bool started = false;
  TDisplayRow* row = nullptr;
  while (rowsInOrder.NextRow(row)) {
    if (!row) continue;
    const bool header = row->IsHeader();
    bool written = header || row->GetIsPartialTestName();
    const std::int32_t cells = std::min(shown, row->ColumnCount() - first);
    for (std::int32_t column = first;
         !written && column < first + std::min(columns, wanted) && column < row->ColumnCount();
         ++column)
      written = !Trim(row->Result(column)).empty();
    if (!written) continue;
    if (!started) {
      started = true;
      builder.AddFullLine(std::string());
      builder.StartLine();
      builder.BlueOn();
      builder.AddString("Cumulative results");
      builder.BlueOff();
      builder.AddLineBreak();
      builder.AddLineBreak();
    }
    builder.StartLine();
    builder.AddString(PadRight(OneLine(row->GetTestName()), FRowWidths[0] + 2));
    const bool labNumberRow = SameText(row->GetLOINCID(), "LABNUM") && !labNumbers;
    if (header) {
      if (!labNumberRow) {
        builder.BlueOn();
        for (std::int32_t column = first; column < first + cells; ++column)
          builder.AddString(PadRight(OneLine(row->Result(column)), FRowWidths[column + 1] + 2));
        builder.BlueOff();
      }
    } else {
      for (std::int32_t column = first; column < first + cells; ++column) {
        const bool abnormal = row->IsAbnormal(column);
        if (abnormal) builder.HighLightOn();
        builder.AddString(PadRight(OneLine(row->Result(column)), FRowWidths[column + 1] + 2));
        if (abnormal) builder.HighLightOff();
      }
    }
    if (units) builder.AddString(PadRight(OneLine(row->GetUnits()), FRowWidths[unitsIndex] + 2));
    if (ranges && !labNumberRow)
      builder.AddString(PadRight(OneLine(row->GetRange()), FRowWidths[rangeIndex] + 2));
    builder.AddLineBreak();
  }
}

}  // namespace halyard
