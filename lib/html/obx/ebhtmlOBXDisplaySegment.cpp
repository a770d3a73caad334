// The display segments of the observation section: report text, RTF as formatted text, HTML
// documents carried as formatted text or encapsulated data (CDA packages among them), single
// values. HTML from a message is cleaned and sanitised before it joins a page; a full document
// for the screen is saved to a file of its own that the display parameters remove.
#include <chrono>
#include <memory>
#include <string>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7TypesCodes.h"
#include "hl7/util/HL7UtilFiles.h"
#include "hl7/util/HL7UtilValues.h"
#include "html/UUserMessages.h"
#include "html/cda/HL7CDAToHTML.h"
#include "html/obx/UOBXValueDisplay.h"
#include "html/obx/ebhtmlOBX.h"
#include "html/obx/ebhtmlOBXSection.h"
#include "html/obx/ebhtmlOBXValues.h"
#include "html/seams/RTFToFTIntf.h"
#include "html/xhtml/UHTMLImageInjector.h"
#include "html/xhtml/UHTMLText.h"
#include "html/xhtml/UHTMLToXHTML.h"
#include "html/xhtml/UXHTMLDocument.h"
#include "html/xhtml/UXHTMLDocumentImplementation.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kSegmentNoDisplayData = "No display data to show";
constexpr const char* kSegmentRTFNotAvailable = "RTF display not available";
constexpr const char* kSegmentUnableToLoadHTML = "Unable to load html from OBX of value type ";
constexpr const char* kSegmentUnsupportedValue = "Unsupported OBX Obervation Value.";
constexpr const char* kSegmentUnexpectedED = "Unexpected OBX Observation Value of type ED.";
constexpr const char* kSegmentFullHTMLTitle = "Full HTML";
// The panel sits below the viewer's own bar.
constexpr std::int32_t kSegmentFullHTMLPanelInset = 28;
constexpr auto kSegmentStaleFileAge = std::chrono::hours(24);

// The display segment being rendered, with what it is rendered from.
struct TSegmentCall {
  TRef<IDisplaySegmentType> Segment;
  TRef<IOBXSequence> OBXList;
  TRef<IHTMLDisplayParams> Params;
  TRef<IOBX> OBX;

  bool IsFullHTML() const { return Segment->GetDisplayType() == TDisplaySegmentType::dstHTMLFull; }
};

// One row of the segment: the running row class and one cell over every column.
TXMLNode* SegmentCell(TXMLNode* table, const TRef<IHTMLDisplayParams>& params) {
  TXMLNode* row = table->NodeNew("tr");
  row->AttributeAdd("class", params->GetOBXProperties()->GetRowclass());
  TXMLNode* cell = row->NodeNew("td");
  cell->AttributeAdd("colspan", params->GetColSpan());
  return cell;
}

std::string SegmentFirstValueText(const TRef<IOBX>& obx) {
  TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return value ? value->GetSimpleTypeValue(false) : std::string();
}

// Received HTML through Tidy and the sanitiser, in the form the XML reader takes; refused or
// unreadable input raises.
std::string SanitisedXHTML(std::string_view html) {
  return HTMLToXHTML(html);
}

// A page's text as a cell's content: its prolog (declaration, document type) cannot stand
// inside another element.
std::string SegmentCellMarkup(const std::string& html) {
  return StripBeforeHTMLTag(html);
}

std::string FullHTMLPanel(const std::string& fileName) {
  TRef<IXHTMLDocument> document = CreateXHTMLDocument(kSegmentFullHTMLTitle);
  TXMLNode* panel = document->Body()->NodeNew("panel");
  panel->AttributeAdd("width", "100%");
  panel->AttributeAdd(
      "height", std::to_string(UserMessages()->GetViewerHeight() - kSegmentFullHTMLPanelInset));
  panel->AttributeAdd("name", "htmlfull");
  panel->AttributeAdd("src", fileName);
  return document->AsString();
}

// The OBX images of the result put into the page.
std::string WithOBXImages(const TSegmentCall& call, std::string_view html) {
  TRef<IHTMLImageInjector> injector = MakeRef<THTMLImageInjector>();
  injector->Load(html);
  return injector->InjectOBXImages(call.OBXList);
}

// Saved for the screen under a new GUID name in the program's own temporary folder, which the
// page's viewer reads it from; the display parameters remove it when they go.
std::string SaveFullHTML(const TSegmentCall& call, const std::string& xhtml) {
  const std::string path = MakeGUIDTempFileName();
  call.Params->AddTemporaryFile(path);
  SaveStringToFile(path, xhtml);
  call.Params->SetTemporaryDirectory(ExtractFilePath(path));
  return ExtractFileName(path);
}

std::string PrepareDisplayHTML(const TSegmentCall& call, const std::string& html) {
  if (call.Params->GetForWeb()) {
    const std::string injected = WithOBXImages(call, html);
    if (call.IsFullHTML()) return SanitisedXHTML(injected);
    return ReportDisplayHTML(SanitisedXHTML(injected));
  }
  if (call.IsFullHTML()) {
    return FullHTMLPanel(SaveFullHTML(call, SanitisedXHTML(WithOBXImages(call, html))));
  }
  return MessageBodyHTML(SanitisedXHTML(html), call.Params->GetCurrentMessageIndex());
}

std::string FTValueToHTML(const TSegmentCall& call) {
  TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(call.OBX->GetObservation_Value(0));
  if (!value) return kSegmentUnsupportedValue;
  const std::string html = value->GetSimpleTypeValue(false);
  try {
    return PrepareDisplayHTML(call, html);
  } catch (const Exception&) {
    return ReceivedHTMLCellMarkup(html);
  }
}

std::string EDValueToHTML(const TSegmentCall& call) {
  TRef<IHL7ED> value = Supports<IHL7ED>(call.OBX->GetObservation_Value(0));
  if (!value) return kSegmentUnexpectedED;
  std::string decoded;
  try {
    decoded = value->LoadDataString();
    std::string html = decoded;
    if (StrToEDSubType(value->GetDataSubType()) == THL7ED_SubType::stCDA) {
      html = OBXCDAToHTML(value, !call.Params->GetForWeb() && !call.IsFullHTML());
    }
    // For a PDF the document is used as it was decoded, only sanitised.
    if (call.Params->GetForPDFOutput()) return SanitisedXHTML(html);
    return PrepareDisplayHTML(call, html);
  } catch (const Exception&) {
    return ReceivedHTMLCellMarkup(decoded);
  }
}

// The save link of an RTF segment shown without its conversion; the RTF goes into the page's
// list under the link's reference.
void AddRTFSaveLink(TXMLNode* cell, const TSegmentCall& call, const std::string& rtf) {
  TStringList* images = call.Params->GetImages();
  if (!images || !call.Params->GetShowSaveAsLink()) return;
  const std::string reference = "OBX-" + std::to_string(call.Segment->GetIndex()) + ".rtf";
  if (images->IndexOf(reference) < 0) {
    auto stream = std::make_unique<TMemoryStream>();
    stream->Write(rtf.data(), static_cast<std::int64_t>(rtf.size()));
    stream->SetPosition(0);
    images->AddObject(reference, stream.release());
  }
  const std::string fileName =
      MakeSafeFileName(call.Params->GetPatient_Filename() + "_" + call.OBX->GetSet_ID() + ".rtf");
  cell->AddTextNode("&nbsp; &nbsp;");
  AddSaveAsLink(cell, "action=SAVE_STREAM-" + reference + "|" + fileName, "action", "Save_as.gif");
}

void RenderPITSegment(TXMLNode* table, const TSegmentCall& call) {
  const std::string text = PITTextToDisplayText(SegmentFirstValueText(call.OBX));
  TXMLNode* cell = SegmentCell(table, call.Params);
  cell->AttributeAdd("class", "freeText");
  cell->SetValueDirect(OBXRowText(text, call.Params->GetPITBoldisRed(), false, nullptr));
  if (TRef<IHTMLDocumentAdapter> adapter = call.Params->GetDocumentAdapter())
    adapter->AddDisplaySegment(call.Segment, false, OBXRowText(text, false, true, nullptr));
}

void RenderRTFSegment(TXMLNode* table, const TSegmentCall& call) {
  const std::string rtf = SegmentFirstValueText(call.OBX);
  TXMLNode* cell = SegmentCell(table, call.Params);
  cell->AttributeAdd("class", "freeText");
  TRef<IRTFToFT> converter = RTFToFT();
  if (!converter) {
    cell->AddTextNode(OBXRowText(kSegmentRTFNotAvailable));
    AddRTFSaveLink(cell, call, rtf);
    return;
  }
  const std::string formattedText = converter->ConvertRTFToFT(rtf);
  cell->SetValueDirect(OBXRowText(formattedText, false, false, nullptr));
  if (TRef<IHTMLDocumentAdapter> adapter = call.Params->GetDocumentAdapter())
    adapter->AddDisplaySegment(call.Segment, true, formattedText);
}

void RenderHTMLSegment(TXMLNode* table, const TSegmentCall& call) {
  TXMLNode* row = table->NodeNew("tr");
  row->AttributeAdd("class", call.Params->GetOBXProperties()->GetRowclass());
  TXMLNode* cell = row->NodeNew("td");
  cell->AttributeAdd("colspan", call.Params->GetColSpan());
  const std::string valueType = call.OBX->GetValue_Type();
  std::string html;
  if (valueType == "FT") {
    html = FTValueToHTML(call);
  } else if (valueType == "ED") {
    html = EDValueToHTML(call);
  } else {
    cell->SetValueDirect(OBXRowText(kSegmentUnableToLoadHTML + valueType));
    return;
  }
  cell->SetValueDirect(SegmentCellMarkup(html));
  if (TRef<IHTMLDocumentAdapter> adapter = call.Params->GetDocumentAdapter())
    adapter->AddDisplaySegment(call.Segment, false, html);
}

void RenderSingleValue(TXMLNode* table, const TSegmentCall& call, std::int32_t index) {
  if (call.Params->GetOBXProperties()->NeedHeader(index)) RenderOBXHeaderRow(table, call.Params);
  TRef<IHtmlOBXLine> line =
      CreateOBXLineRenderer(call.OBX->GetImmutable_Value_Type(), call.OBXList);
  line->RenderHTML(table, call.Params, index, call.Segment);
  line->AddImages(call.Params->GetImages());
  TRef<IOBXDisplayParams> properties = call.Params->GetOBXProperties();
  if (line->IsModified()) properties->SetAnyModified(true);
  if (line->IsAbnormal()) properties->SetAnyAbnormal(true);
}

}  // namespace

void TebOBXhtmlGeneration::RenderDisplaySegment(TXMLNode* table,
                                                const TRef<IDisplaySegmentType>& segment,
                                                const TRef<IOBXSequence>& obxList,
                                                const TRef<IHTMLDisplayParams>& displayParams) {
  std::int32_t index = segment->GetIndex();
  if (index < 0) {
    SegmentCell(table, displayParams)->SetValueAsString(kSegmentNoDisplayData);
    return;
  }
  obxList->SetOBXIndex(index);
  const TSegmentCall call{segment, obxList, displayParams, obxList->GetOBX()};
  TRef<IHL7CE> identifier = call.OBX->GetObservation_Identifier();
  if (IsPITCode(identifier)) {
    RenderPITSegment(table, call);
  } else if (identifier->GetIdentifier() == "RTF" && call.OBX->GetValue_Type() == "FT") {
    RenderRTFSegment(table, call);
  } else if (identifier->GetIdentifier() == "HTML" &&
             identifier->GetNameOfCodingSystem() == "AUSPDI") {
    RenderHTMLSegment(table, call);
  } else {
    RenderSingleValue(table, call, index);
  }
}

void RemoveStaleFullHTMLFiles() {
  RemoveStaleGUIDTempFiles(kSegmentStaleFileAge);
}

}  // namespace halyard
