// The observation section: the display-kind choice, the result rows with their headings,
// groups, merged percentages, archetype groups and comments, and the comment row.
#include "html/obx/ebhtmlOBXSection.h"

#include <string>

#include "XML/XMLLite.h"
#include "collections/TInt.h"
#include "collections/UIntegerListUtilities.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/INTEGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7TypesCodes.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/HL7UtilSegments.h"
#include "html/obx/ebhtmlOBX.h"
#include "html/obx/ebhtmlOBXValues.h"
#include "html/seams/SpecificFormattingIntf.h"
#include "html/vmr/UHL7V2VMRRenderer.h"

namespace halyard {

namespace {

constexpr const char* kSectionReportDisplayClass = "reportDisplay";
constexpr const char* kSectionNoDataText =
    "No atomic data or display segment found in message to display";
constexpr const char* kSectionRTFInMultipleText =
    "RTF printing should be separately printed, Please use Format-Print for single RTF printing";
constexpr const char* kSectionErrorPrefix = "Error during display generation: ";
constexpr const char* kSectionErrorDisplay = "Error";
constexpr const char* kSectionAtomicCode = "ATOMIC";
constexpr const char* kSectionAtomicCaption = "Basic";

// A `table` of the section: full width unless a practice system's layout fixes it.
TXMLNode* SectionTable(TXMLNode* parent, const char* width) {
  TXMLNode* table = parent->NodeNew("table");
  table->AttributeAdd("width", width);
  table->AttributeAdd("style", "border-spacing: 0px;");
  table->AttributeAdd("cellspacing", 0);
  return table;
}

TXMLNode* SectionHeadingCell(TXMLNode* row, const char* text) {
  TXMLNode* cell = row->NodeNew("td");
  cell->AttributeAdd("class", "dataheading");
  cell->SetValueDirect(text);
  return cell;
}

// The position of the first entry of `list` of that code, or -1.
std::int32_t FindDisplayTypeIndex(const TRef<IDisplaySegmentTypeList>& list,
                                  const std::string& code) {
  for (std::int32_t index = 0; index < list->GetCount(); ++index) {
    if (SameText(list->GetDisplaySegmentType(index)->GetName(), code)) return index;
  }
  return -1;
}

// The entries a web page shows: the first preferred kind present, or all (less those the
// printer does not take), each once.
TRef<IIntegerList> WebDisplaySegmentIndices(const TRef<IDisplaySegmentTypeList>& list,
                                            const TRef<IHTMLDisplayParams>& params) {
  TRef<IIntegerList> indices = CreateIntegerList();
  const TStringList& precedence = params->GetDisplaySegmentTypePrecedence();
  if (params->GetUseDisplaySegmentPreferenceList() && precedence.Count() > 0) {
    for (int entry = 0; entry < precedence.Count() && indices->GetCount() == 0; ++entry) {
      TDisplaySegmentType known{};
      if (!TryStrToDisplaySegmentType(precedence[entry], known)) continue;
      const std::int32_t found = FindDisplayTypeIndex(list, precedence[entry]);
      if (found >= 0) indices->Add(found);
    }
    if (indices->GetCount() == 0 && list->GetCount() > 0) indices->Add(0);
  } else {
    const TDisplaySegmentTypes printing = params->GetDisplaySegmentTypesForPrinting();
    const bool limited = params->GetForPrinter() && !printing.Empty();
    for (std::int32_t index = 0; index < list->GetCount(); ++index) {
      if (limited && !printing.Contains(list->GetDisplaySegmentType(index)->GetDisplayType()))
        continue;
      indices->Add(index);
    }
  }
  TIntegerListUtilities::RemoveDuplicates(indices);
  return indices;
}

// What the section walks and the report it belongs to.
class TAtomicRowsWalk {
 public:
  TAtomicRowsWalk(TXMLNode* table, const TRef<IOBXSequence>& obxList,
                  const TRef<IHTMLDisplayParams>& params)
      : FTable(table),
        FOBXList(obxList),
        FParams(params),
        FProperties(params->GetOBXProperties()) {}

  void Render(std::int32_t start, std::int32_t stop);

 private:
  void MoveTo(std::int32_t index) {
    FOBXList->SetOBXIndex(index);
    FProperties->SetOBXIndex(index);
  }
  bool OnlyTextDisplayData(std::int32_t start, std::int32_t stop);
  // The reads of the OBX at `index`, the current one: those LookAhead made when it was the next.
  TOBXRowReads ReadsAt(std::int32_t index);
  // The next OBX's reads (none past `stop`), its presence and sub-ID set in the properties.
  TOBXRowReads* LookAhead(std::int32_t index, std::int32_t stop);
  std::int32_t RenderArchetypeGroup(const std::string& archetypeID, std::int32_t index);
  void AddBlankLine();
  void RenderComments(std::int32_t index);

  TXMLNode* FTable;
  TRef<IOBXSequence> FOBXList;
  TRef<IHTMLDisplayParams> FParams;
  TRef<IOBXDisplayParams> FProperties;
  TOBXRowReads FNext;
  std::int32_t FNextIndex = -1;
};

// Text display data shows as atomic rows only where the range holds nothing else: display
// data, text codes and URI pointers.
bool TAtomicRowsWalk::OnlyTextDisplayData(std::int32_t start, std::int32_t stop) {
  bool anyText = false;
  for (std::int32_t index = start; index <= stop; ++index) {
    MoveTo(index);
    TRef<IOBX> obx = FOBXList->GetOBX();
    TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
    if (IsTextDisplayCode(identifier)) {
      anyText = true;
      continue;
    }
    if (IsDisplayObservationCode(identifier, FParams->GetReportID())) continue;
    if (!SameText(obx->GetValue_Type(), "RP")) return false;
    TRef<IHL7RP> pointer = Supports<IHL7RP>(obx->GetObservation_Value(0));
    if (!pointer || !SameText(pointer->GetApplicationID()->GetUniversalIDType(), "URI"))
      return false;
  }
  return anyText;
}

TOBXRowReads TAtomicRowsWalk::ReadsAt(std::int32_t index) {
  if (FNextIndex == index && FNext.OBX()) {
    FNextIndex = -1;
    return std::move(FNext);
  }
  return TOBXRowReads(FOBXList->GetOBX(), true);
}

TOBXRowReads* TAtomicRowsWalk::LookAhead(std::int32_t index, std::int32_t stop) {
  if (index + 1 > stop) {
    FProperties->SetNextOBXPresent(false);
    FProperties->SetNextOBXSubID("");
    FNextIndex = -1;
    FNext = TOBXRowReads();
    return nullptr;
  }
  FOBXList->SetOBXIndex(index + 1);
  FNext = TOBXRowReads(FOBXList->GetOBX(), true);
  FNextIndex = index + 1;
  FOBXList->SetOBXIndex(index);
  FProperties->SetNextOBXPresent(true);
  FProperties->SetNextOBXSubID(FNext.SubID());
  return &FNext;
}

// The group's renderer leaves the position past the group; one that would not move it on is
// passed by one OBX, so the walk always ends.
std::int32_t TAtomicRowsWalk::RenderArchetypeGroup(const std::string& archetypeID,
                                                   std::int32_t index) {
  TRef<IRenderArchetypeData> renderer;
  if (archetypeID == kFollowupArchetypeID) {
    renderer = MakeRef<TFollowupRenderer>();
  } else if (archetypeID == kHL7V2VMRArchetypeID) {
    renderer = MakeRef<THL7V2VMRRenderer>();
  }
  if (!renderer) return index + 1;
  std::int32_t next = index;
  renderer->RenderHTML(FTable, FOBXList, FParams, next);
  return next > index ? next : index + 1;
}

void TAtomicRowsWalk::AddBlankLine() {
  TXMLNode* row = FTable->NodeNew("tr");
  row->AttributeAdd("class", FProperties->GetRowclass());
  row->NodeNew("td")->SetValueDirect("&nbsp;");
  row->NodeNew("td")->AttributeAdd("colspan", FParams->GetColSpan() - 1);
  FProperties->ToggleRowClass();
}

void TAtomicRowsWalk::RenderComments(std::int32_t index) {
  TRef<IOBX_NTESequence> notes = Supports<IOBX_NTESequence>(FOBXList);
  if (!notes) return;
  notes->SetOBXIndex(index);
  const std::int32_t count = notes->GetOBX_NTECount();
  for (std::int32_t note = 0; note < count; ++note) {
    RenderNTECommentRow(FTable, FParams, notes->GetOBX_NTE(note));
  }
}

void TAtomicRowsWalk::Render(std::int32_t start, std::int32_t stop) {
  const TOBXRowsDateMemo dates;
  FProperties->SetAppending(false);
  std::string previousName;
  FProperties->GetIndentCalculator()->ParseOBXList(FOBXList);
  // Without OBX both ends are -1.
  if (start < 0) return;
  const bool onlyTextDisplayData = OnlyTextDisplayData(start, stop);
  const bool showTextDisplay = onlyTextDisplayData && FParams->GetShowRPLinkAsText();
  for (std::int32_t index = start; index <= stop;) {
    MoveTo(index);
    TOBXRowReads reads = ReadsAt(index);
    const TRef<IOBX> obx = reads.OBX();
    const TRef<IHL7CE> identifier = reads.Identifier();
    if (IsDisplayObservationCode(identifier, FParams->GetReportID()) &&
        !(showTextDisplay && IsTextDisplayCode(identifier))) {
      ++index;
      continue;
    }
    TOBXRowReads* next = LookAhead(index, stop);
    std::string archetypeID;
    if (IsArchetypeIdentifier(identifier)) GetArchetypeObservationValue(obx, archetypeID);
    if (archetypeID == kFollowupArchetypeID || archetypeID == kHL7V2VMRArchetypeID) {
      index = RenderArchetypeGroup(archetypeID, index);
      continue;
    }
    if (FProperties->NeedHeader(index)) RenderOBXHeaderRow(FTable, FParams);

    bool suppressObservationID = false;
    bool addBlankLineBefore = false;
    bool createHeader = false;
    SpecificFormatting()->DisplayProperties(identifier, archetypeID, suppressObservationID,
                                            addBlankLineBefore, createHeader);
    if (addBlankLineBefore) AddBlankLine();
    FProperties->SetCreateHeader(createHeader);

    const std::string name = identifier->GetText();
    bool firstInGroup = false;
    if (FProperties->GetAppending()) {
      firstInGroup = true;
    } else if (!suppressObservationID) {
      firstInGroup = index == 0 || name.empty() || name != previousName;
    }
    FProperties->SetFirstInGroup(firstInGroup);
    previousName = name;

    TRef<IHtmlOBXLine> line = CreateOBXLineRendererForKey(
        OBXLineRendererKey(reads.ImmutableValueType(), reads), FOBXList);
    // The renderer's OBX is this segment: it goes on from what the walk has read.
    auto* base = dynamic_cast<TebOBXHtmlLine*>(line.get());
    if (base) base->OBXValueDisplay().AdoptReads(std::move(reads));
    TOBXRowReads& row = base ? base->Reads() : reads;
    if (!FProperties->GetAppending() && next && IsPercentWithCount(row, *next)) {
      FProperties->SetAppendedText("(" + obx->ValueAsString() + " %)");
      FProperties->SetAppending(true);
    } else {
      line->RenderHTML(FTable, FParams, index, nullptr);
      line->AddImages(FParams->GetImages());
      FProperties->SetAppendedText("");
      FProperties->SetAppending(false);
    }
    if (line->IsModified()) FProperties->SetAnyModified(true);
    if (line->IsAbnormal()) FProperties->SetAnyAbnormal(true);
    if (!FProperties->GetAppending()) FProperties->ToggleRowClass();
    // A renderer that took the OBX after its own (a waveform's samples) has moved the index to
    // the last it used; the comments are that OBX's.
    const std::int32_t rendered = index;
    ++index;
    RenderComments(rendered);
  }
}

void RenderAtomicRows(TXMLNode* table, const TRef<IOBXSequence>& obxList,
                      const TRef<IHTMLDisplayParams>& params, std::int32_t start,
                      std::int32_t stop) {
  TAtomicRowsWalk(table, obxList, params).Render(start, stop);
}

bool IsAtomicSegment(const TRef<IDisplaySegmentType>& segment) {
  return SameText(segment->GetName(), kSectionAtomicCode);
}

}  // namespace

// ---- TebOBXhtmlGeneration -----------------------------------------------------------------------

void TebOBXhtmlGeneration::RenderCDSHTML(TXMLNode* parentNode, const TRef<IOBXSequence>& obxList,
                                         const TRef<IHTMLDisplayParams>& displayParams) {
  if (!obxList || obxList->GetOBXCount() < 1) return;
  TXMLNode* table = SectionTable(parentNode, "100%");
  RenderAtomicRows(table, obxList, displayParams, 0, obxList->GetOBXCount() - 1);
}

void TebOBXhtmlGeneration::RenderHTML(TXMLNode* parentNode, const TRef<IOBXSequence>& obxList,
                                      const TRef<IHTMLDisplayParams>& displayParams,
                                      std::int32_t startCoreOBXIndex, std::int32_t stopCoreOBXIndex,
                                      std::int32_t activeMessageIndex) {
  TRef<IDisplaySegmentTypeList> list =
      displayParams->GetDisplaySegmentTypeListContainer()->GetDisplaySegmentTypeList(
          activeMessageIndex);
  TRef<IHTMLDocumentAdapter> adapter = displayParams->GetDocumentAdapter();

  if (list->GetCount() == 0) {
    TXMLNode* div = parentNode->NodeNew("div");
    div->AttributeAdd("class", kSectionReportDisplayClass);
    TXMLNode* table = SectionTable(div, "100%");
    div->AttributeAdd("data-display-type", kSectionErrorDisplay);
    div->AttributeAdd("data-display-name", kSectionErrorDisplay);
    table->SetValueAsString(displayParams->GetForRTFPrintInMult()
                                ? std::string(kSectionRTFInMultipleText)
                                : std::string(kSectionErrorPrefix) + kSectionNoDataText);
    if (displayParams->GetForWeb() && adapter) {
      adapter->AddDisplaySegment(
          MakeRef<TDisplaySegmentTypeData>(kSectionAtomicCode, kSectionAtomicCaption, 0, false),
          true, div->innerHTML());
    }
    return;
  }

  if (displayParams->GetForWeb()) {
    TRef<IIntegerList> indices = WebDisplaySegmentIndices(list, displayParams);
    const bool separated = displayParams->GetForPrinter() && indices->GetCount() > 1;
    for (std::int32_t position = 0; position < indices->GetCount(); ++position) {
      TRef<IDisplaySegmentType> segment = list->GetDisplaySegmentType(indices->GetItem(position));
      if (separated) {
        TXMLNode* separator = parentNode->NodeNew("div");
        separator->AttributeAdd("class", "displaySegmentSeparator");
        separator->SetValueAsString(segment->GetDisplayName() + " Display Segment");
      }
      TXMLNode* div = parentNode->NodeNew("div");
      div->AttributeAdd("class", kSectionReportDisplayClass);
      div->AttributeAdd("data-display-type", segment->GetName());
      div->AttributeAdd("data-display-name", segment->GetDisplayName());
      TXMLNode* table = SectionTable(div, "100%");
      if (IsAtomicSegment(segment)) {
        RenderAtomicRows(table, obxList, displayParams, startCoreOBXIndex, stopCoreOBXIndex);
        if (adapter) adapter->AddDisplaySegment(segment, false, div->innerHTML());
      } else {
        RenderDisplaySegment(table, segment, obxList, displayParams);
      }
    }
    return;
  }

  TXMLNode* div = parentNode->NodeNew("div");
  div->AttributeAdd("class", kSectionReportDisplayClass);
  const char* width = displayParams->GetForBestPractice()      ? "650px"
                      : displayParams->GetForMedicalDirector() ? "720px"
                                                               : "100%";
  TXMLNode* table = SectionTable(div, width);
  TRef<IDisplaySegmentType> active = list->ActiveDisplaySegmentType();
  if (IsAtomicSegment(active)) {
    RenderAtomicRows(table, obxList, displayParams, startCoreOBXIndex, stopCoreOBXIndex);
  } else {
    RenderDisplaySegment(table, active, obxList, displayParams);
  }
}

TRef<IHtmlForOBX> CreateOBXHTMLGenerator() {
  return MakeRef<TebOBXhtmlGeneration>();
}

// ---- Rows of the section ------------------------------------------------------------------------

void RenderOBXHeaderRow(TXMLNode* table, const TRef<IHTMLDisplayParams>& displayParams) {
  TRef<IOBXDisplayParams> properties = displayParams->GetOBXProperties();
  TXMLNode* row = table->NodeNew("tr");
  if (displayParams->GetForDashboard()) {
    SectionHeadingCell(row, "Document");
    SectionHeadingCell(row, "Organisation");
  } else {
    row->NodeNew("td")->SetValueDirect(" ");
    row->NodeNew("td")->SetValueDirect(" ");
  }
  if (displayParams->GetAbnormalFlagDisplay() == TAbnormalFlagDisplay::afNextToValueColumn)
    SectionHeadingCell(row, " ");
  const bool aputs = displayParams->GetAPUTSDisplay();
  for (TResultColumn column : displayParams->GetResultColumnOrder()) {
    if (column == TResultColumn::rcUnits) {
      SectionHeadingCell(row, properties->GetHaveUnits() ? "Units" : " ");
    } else {
      const char* reference = aputs ? "Reference" : "Ref.&nbsp;Range";
      SectionHeadingCell(row, properties->GetHaveReferenceRange() ? reference : " ");
    }
  }
  if (displayParams->GetAbnormalFlagDisplay() == TAbnormalFlagDisplay::afSeparateColumn)
    SectionHeadingCell(row, properties->GetHaveFlags() ? "Flag" : " ");
  if (!aputs) SectionHeadingCell(row, properties->GetHaveObservationDateTime() ? "Time" : " ");
}

void RenderNTECommentRow(TXMLNode* table, const TRef<IHTMLDisplayParams>& displayParams,
                         const TRef<INTE>& nte) {
  TXMLNode* row = table->NodeNew("tr");
  row->AttributeAdd("class", "even");
  const std::string source = nte->getSource_of_Comment();
  bool heading = true;
  if (SameText(source, "P")) {
    SectionHeadingCell(row, "Comment by recipient");
  } else if (SameText(source, "O")) {
    SectionHeadingCell(row, "Comment by another system");
  } else {
    heading = false;
  }
  std::string text;
  const std::int32_t count = nte->Comment_count();
  for (std::int32_t comment = 0; comment < count; ++comment) {
    text += OBXRowText(comment == 0 ? nte->getComment(0) : "\n" + nte->getComment(comment));
  }
  TXMLNode* cell = row->NodeNew("td");
  cell->AttributeAdd("class", "freeText");
  cell->SetValueDirect(text);
  cell->AttributeAdd("colspan", displayParams->GetColSpan() - (heading ? 1 : 0));
}

bool IsPercentWithCount(const TRef<IOBX>& obx, const TRef<IOBX>& nextOBX) {
  if (!obx || !nextOBX) return false;
  TOBXRowReads reads(obx), nextReads(nextOBX);
  return IsPercentWithCount(reads, nextReads);
}

bool IsPercentWithCount(TOBXRowReads& obx, TOBXRowReads& next) {
  const TRef<IHL7CE>& units = obx.Units();
  if (!units || units->GetIdentifier() != "%" || obx.ValueType() != "NM") return false;
  const std::string name = obx.Identifier()->GetText();
  const std::string nextName = next.Identifier()->GetText();
  const std::string nextType = next.ValueType();
  if (name.empty() || nextName.empty() || (nextType != "NM" && nextType != "SN")) return false;
  return SameText(name, nextName) || SameText(nextName, name.substr(0, name.size() - 1) + " Count");
}

}  // namespace halyard
