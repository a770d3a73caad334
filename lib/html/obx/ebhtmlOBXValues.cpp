// The value renderers of the result table and the renderer key.
#include "html/obx/ebhtmlOBXValues.h"

#include "XML/XMLLite.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7client/registrar/HL7RegistrarCodeSetsIntf.h"
#include "html/obx/UAlignNumberDecimals.h"
#include "html/obx/ebhtmlOBXED.h"
#include "html/seams/RTFMeasurementIntf.h"
#include "html/xhtml/UHTMLText.h"
#include "util/ebMD5.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Each key sits between a space and a bar because CanRender searches for the key wrapped in the
// same two characters. So "NM" is found as " NM|", while a fragment such as "M" builds " M|" and
// matches nothing. The bare " |" entry lets an empty key match, and TXE and STE are the keys
// OBXLineRendererKey builds for named TX and ST values. A new entry needs both delimiters.
constexpr const char* kValueSimpleKeys = " SN| NM| TM| DT| TS| \"\"| | TXE| STE|";
constexpr const char* kValueBold = "font-weight: bold";
constexpr const char* kValueGelloOrderCode = "370858005:363702006=108252007";
constexpr std::size_t kValueSTWrapColumns = 60;

std::string ValueEscaped(const std::string& text) { return OBXRowText(text); }

std::string ValueCellText(const std::string& text) { return HTMLNonBlank(ValueEscaped(text)); }

// The markup goes into the cell as it stands, which is how a literal "&nbsp;" can be passed.
// Message text has to go through ValueEscaped or ValueCellText before it gets here.
TXMLNode* ValueCell(TXMLNode* row, const std::string& markup) {
  TXMLNode* cell = row->NodeNew("td");
  cell->SetValueDirect(markup);
  return cell;
}

// Both the code and the text must be present for an observation to count as named. Without a
// registrar or its code sets the comment check cannot be made, and a named observation then counts
// as a non-comment.
bool ValueIsNamedNonComment(const TRef<IHL7CE>& identifier) {
  if (identifier->GetIdentifier().empty() || identifier->GetText().empty()) return false;
  TRef<IHL7Registrar> registrar = Framework()->HL7Registrar();
  TRef<IHL7RegistrarCodeSets> codeSets =
      registrar ? Supports<IHL7RegistrarCodeSets>(registrar) : nullptr;
  return !(codeSets && codeSets->IsLOINCCodeComment(identifier));
}

// How a renderer writes its label cell.
struct TValueLabelStyle {
  // The formatted text row turns this off because it puts the label classes on its value cell
  // instead.
  bool WithClasses = true;
  // Changes only the order in which the two attributes are added. The link carries the same class
  // and href either way.
  bool ClassBeforeHref = false;
  bool LinkStyleUnlessAPUTS = false;
};

void ValueLabelCell(TebOBXHtmlLine& line, TXMLNode* row, const TRef<IHTMLDisplayParams>& params,
                    const std::string& label, const TValueLabelStyle& style) {
  TXMLNode* cell = row->NodeNew("td");
  if (style.WithClasses) TebOBXHtmlLine::AddClass(line.LabelClasses(params), cell);
  // Plain text ends the cell here, so the abnormal style further down reaches linked labels only.
  if (params->GetAPUTSDisplay() || !params->GetShowObservationIdentifierAsLink()) {
    cell->SetValueDirect(HTMLNonBlank(label));
    return;
  }
  TXMLNode* link = cell->NodeNew("a");
  if (style.ClassBeforeHref) link->AttributeAdd("class", "hint");
  link->AttributeAdd("href", ObservationHintHref(line.Reads().Identifier()));
  if (!style.ClassBeforeHref) link->AttributeAdd("class", "hint");
  const std::string abnormalStyle = line.AbnormalStyle();
  if (!abnormalStyle.empty() && !(style.LinkStyleUnlessAPUTS && params->GetAPUTSDisplay())) {
    link->AttributeAdd("style", abnormalStyle);
  }
  link->SetValueDirect(HTMLNonBlank(label));
}

// The flag text comes from the value display and is adapted to the parameters before it is
// escaped. The cell is returned so that a caller can add to it, as the coded row does with its
// vertical alignment.
TXMLNode* ValueFlagCell(TebOBXHtmlLine& line, TXMLNode* row,
                        const TRef<IHTMLDisplayParams>& params, bool bold) {
  TXMLNode* cell = ValueCell(row, ValueCellText(TebOBXHtmlLine::AbnormalFlagForDisplay(
                                      line.OBXValueDisplay().GetAbnormalFlagText(), params)));
  if (bold) cell->AttributeAdd("style", kValueBold);
  return cell;
}

TXMLNode* ValueReferenceCell(TebOBXHtmlLine& line, TXMLNode* row,
                             const TRef<IHTMLDisplayParams>& params) {
  const std::string& range = line.Reads().ReferencesRange();
  if (!params->GetAPUTSDisplay()) return ValueCell(row, ValueCellText(range));
  // A range of nothing but spaces is caught here, since the bracketed form below would otherwise
  // show it as "()".
  if (Trim(range).empty()) return ValueCell(row, "&nbsp;");
  // The range's decimals are aligned against the displayed value first, and the spaces are removed
  // afterwards. If the alignment leaves "3.5 - 5.0" as it is, the cell reads "(3.5-5.0)".
  const std::string aligned =
      AlignNumberDecimals(line.OBXValueDisplay().GetDisplayText(), range);
  return ValueCell(row, ValueEscaped("(" + RemoveSpaces(aligned) + ")"));
}

// Gives the bare identifier of the units, or an empty string when the OBX has none. The simple row
// does not use this and takes its units from CEToDisplayText.
std::string ValueUnitsIdentifier(TebOBXHtmlLine& line) {
  const TRef<IHL7CE>& units = line.Reads().Units();
  return units ? units->GetIdentifier() : std::string();
}

std::string ValueLabel(TebOBXHtmlLine& line, const TRef<IHTMLDisplayParams>& params) {
  return line.OBXValueDisplay().DisplayLabel(params->GetOBXProperties()->GetFirstInGroup());
}

// ".5" reads "0.5" in the standard's layout.
std::string ValueWithLeadingZero(const std::string& text) {
  int unused = 0;
  // Everything after the point must parse as a whole number. ".5" leaves "5" and gains its zero,
  // whereas "." is too short, "-.5" does not start with the point and ".5 mg" does not parse, so
  // those three stay as they are.
  if (text.size() > 1 && text[0] == '.' && TryStrToInt(text.substr(1), unused)) return "0" + text;
  return text;
}

TXMLNode* ValueDateCell(TebOBXHtmlLine& line, TXMLNode* row,
                        const TRef<IHTMLDisplayParams>& params) {
  TXMLNode* cell =
      ValueCell(row, ValueCellText(line.DateObservationIfNotSameAsOBRReported(params)));
  cell->AttributeAdd("style", "font-weight:normal;");
  return cell;
}

// The cells after the value of the simple and string rows: the flag next to the value (bold in
// the standard's layout), units and range in the configured order, the separate flag and the
// observation date.
void ValueTrailingCells(TebOBXHtmlLine& line, TXMLNode* row,
                        const TRef<IHTMLDisplayParams>& params, const std::string& units,
                        bool separateFlagBold) {
  const bool aputs = params->GetAPUTSDisplay();
  const TAbnormalFlagDisplay flags = params->GetAbnormalFlagDisplay();
  // The flag has at most one place in a row: here, or after the units and range. Under any other
  // setting neither test holds and no flag cell is written.
  if (flags == TAbnormalFlagDisplay::afNextToValueColumn) ValueFlagCell(line, row, params, aputs);
  // Any column in the configured order that is not the units is written as the reference range. A
  // new TResultColumn value would therefore show the range again until it gets a branch here and
  // in the coded and date range rows, which repeat this loop.
  for (TResultColumn column : params->GetResultColumnOrder()) {
    if (column == TResultColumn::rcUnits) {
      ValueCell(row, ValueCellText(units));
    } else {
      ValueReferenceCell(line, row, params);
    }
  }
  if (flags == TAbnormalFlagDisplay::afSeparateColumn) {
    ValueFlagCell(line, row, params, separateFlagBold);
  }
  if (!aputs) ValueDateCell(line, row, params);
}

}  // namespace

// ---- Keys ---------------------------------------------------------------------------------------

std::string OBXLineRendererKey(const std::string& valueType, const TRef<IOBXSequence>& sequence) {
  // These reads serve this one call. A caller that already holds reads of the OBX can use the
  // other overload.
  TOBXRowReads reads(sequence->GetOBX());
  return OBXLineRendererKey(valueType, reads);
}

std::string OBXLineRendererKey(const std::string& valueType, TOBXRowReads& reads) {
  std::string key = valueType;
  // The added E moves a named value to another renderer. A named TX becomes "TXE" and gets a
  // simple row with label, units and range, while an unnamed or comment TX stays "TX" and is
  // written as formatted text.
  if ((key == "ST" || key == "TX") && ValueIsNamedNonComment(reads.Identifier())) key += "E";
  // This test comes last and replaces whatever was built above. An OBX whose own type is ST gets
  // "STDATE" even if another value type was passed in. "STE" therefore results only when "ST" is
  // passed for an OBX of a different type.
  if (reads.ValueType() == "ST") key = "STDATE";
  return key;
}

TRef<IHtmlOBXLine> CreateOBXLineRenderer(const std::string& valueType,
                                         const TRef<IOBXSequence>& sequence) {
  return CreateOBXLineRendererForKey(OBXLineRendererKey(valueType, sequence), sequence);
}

// Breaks at spaces, and each break replaces its space with a CR LF pair. With 7 columns, "aaa bbb
// ccc" breaks at the space at index 7 and gives "aaa bbb" and "ccc". Line breaks already in the
// text are not recognised, so the column count runs on across them.
std::string WrapText(const std::string& text, std::size_t maxColumns) {
  std::string wrapped;
  std::size_t lineStart = 0;
  // lineStart never passes the end of the text, because it is set to one past a space that was
  // found. The unsigned subtraction therefore cannot wrap around.
  while (text.size() - lineStart > maxColumns) {
    std::size_t breakAt = text.rfind(' ', lineStart + maxColumns);
    // The backward search can land on a space at the line's start or in an earlier line, which
    // means the current word is longer than the limit. The break then moves forward to the next
    // space and the word stays whole: with 4 columns, "abcdefgh ij" gives "abcdefgh" and "ij".
    // Without this test the length passed to append could underflow.
    if (breakAt == std::string::npos || breakAt <= lineStart) {
      breakAt = text.find(' ', lineStart + maxColumns);
      // No space is left, so the final append takes the rest as one overlong line.
      if (breakAt == std::string::npos) break;
    }
    wrapped.append(text, lineStart, breakAt - lineStart).append("\r\n");
    lineStart = breakAt + 1;
  }
  return wrapped.append(text, lineStart, std::string::npos);
}

// ---- Simple values ------------------------------------------------------------------------------

bool TebHtmlOBXSimple::CanRender(const std::string& key) {
  return std::string_view(kValueSimpleKeys).find(" " + key + "|") != std::string_view::npos;
}

void TebHtmlOBXSimple::RenderHTML(TXMLNode* parentNode,
                                  const TRef<IHTMLDisplayParams>& displayParams, std::int32_t&,
                                  const TRef<IDisplaySegmentType>&) {
  const bool aputs = displayParams->GetAPUTSDisplay();
  TRef<IOBXDisplayParams> properties = displayParams->GetOBXProperties();
  TXMLNode* row = AddRow(parentNode, displayParams);
  ValueLabelCell(*this, row, displayParams, ValueLabel(*this, displayParams), {});
  const std::string displayText = OBXValueDisplay().GetDisplayText();
  TXMLNode* value;
  if (aputs) {
    // The zero is added before the appended text is joined on. ".5" followed by other text would
    // no longer parse as a number and would stay without its zero.
    value = ValueCell(row, ValueEscaped(ValueWithLeadingZero(displayText) +
                                        properties->GetAppendedText()));
    value->AttributeAdd("align", "right");
    if (IsAbnormal()) value->AttributeAdd("style", kValueBold);
  } else {
    value = ValueCell(row, ValueEscaped(displayText + properties->GetAppendedText()));
    value->AttributeAdd("align", "left");
  }
  const TRef<IHL7CE>& units = Reads().Units();
  ValueTrailingCells(*this, row, displayParams,
                     units ? CEToDisplayText(units, false, false) : std::string(), false);
}

// ---- Formatted text -----------------------------------------------------------------------------

namespace {

// One pair that marks a formatted text OBX as a whole document. Both parts must match, compared
// without case, so an identifier "REPORT" is RTF or HTML depending on its coding system.
struct TFTReportKind {
  const char* Identifier;
  const char* CodingSystem;
};

constexpr TFTReportKind kFTRTFReports[] = {{"Document", "RTF"}, {"RTF", "AUSPDI"},
                                           {"REPORT", "RTF"}};
constexpr TFTReportKind kFTHTMLReports[] = {{"HTML", "AUSPDI"}, {"REPORT", "HTML"}};

template <std::size_t N>
bool FTIsReport(const TFTReportKind (&kinds)[N], const TRef<IHL7CE>& identifier) {
  for (const TFTReportKind& kind : kinds) {
    if (SameText(identifier->GetIdentifier(), kind.Identifier) &&
        SameText(identifier->GetNameOfCodingSystem(), kind.CodingSystem)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// A TX arrives here only when it has no full name or is a comment, because OBXLineRendererKey
// turns the other ones into "TXE".
bool TebHtmlOBXFT::CanRender(const std::string& key) { return key == "TX" || key == "FT"; }

void TebHtmlOBXFT::RTFPanel(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams,
                            const std::string& rtf) {
  // The hash names the document in the panel's source, in the save link and in GetImage. Both
  // fields are set before the measurement because the save link needs the hash even when no panel
  // is written. Equal documents get equal names, which lets GetImage recognise one that is already
  // listed.
  FSRCValue = MD5HexOfString(rtf);
  FRTF = rtf;
  // No guessed height: a document the measurement cannot lay out is offered to save instead.
  std::int32_t height = 0;
  bool measured = false;
  if (TRef<IRTFMeasurement> measurement = RTFMeasurement()) {
    try {
      TStringStream stream(rtf);
      height = measurement->GetRTFHeightMeasurement(stream);
      // Set only after the measurement has returned. A missing measurement service and a thrown
      // Exception therefore both lead to the save row below.
      measured = true;
    } catch (const Exception&) {
    }
  }
  if (!measured) {
    TXMLNode* linkCell = AddBinaryDataRow(*this, parentNode, displayParams,
                                          ValueEscaped("Binary Data (" + OBX()->GetValue_Type() +
                                                       " : RTF)"));
    // With save links turned off, the row still tells the reader that there is RTF data but offers
    // no action.
    if (!displayParams->GetShowSaveAsLink()) return;
    // The action carries the document's hash and, after the bar, a suggested file name. A patient
    // file name "Doc" and set ID 3 give "Doc_3.rtf" before MakeSafeFileName is applied.
    AddSaveAsLink(linkCell,
                  "action=SAVE_STREAM-" + FSRCValue + "|" +
                      MakeSafeFileName(displayParams->GetPatient_Filename() + "_" +
                                       OBX()->GetSet_ID() + ".rtf"),
                  "Action", "Save_As.gif");
    return;
  }
  TXMLNode* cell = parentNode->NodeNew("tr")->NodeNew("td");
  cell->AttributeAdd("colspan", displayParams->GetColSpan());
  TXMLNode* panel = cell->NodeNew("panel");
  panel->AttributeAdd("name", "wptools");
  panel->AttributeAdd("src", FSRCValue);
  panel->AttributeAdd("align", "left");
  panel->AttributeAdd("alt", "This is an RTF display panel");
  panel->AttributeAdd("height", height);
  panel->AttributeAdd("width", "100%");
  panel->AttributeAdd("border", 0);
  panel->AttributeAdd("hspace", 0);
}

void TebHtmlOBXFT::RenderHTML(TXMLNode* parentNode,
                              const TRef<IHTMLDisplayParams>& displayParams, std::int32_t&,
                              const TRef<IDisplaySegmentType>& displaySegmentType) {
  TRef<IOBXDisplayParams> properties = displayParams->GetOBXProperties();
  TOBXValueDisplay& display = OBXValueDisplay();
  // Wrapping has to be set before the display text is fetched, as the text is produced under the
  // current setting. Professional print turns it off whatever the properties allow.
  display.SetWordwrapText(properties->GetAllowWordWrapFT() &&
                          !displayParams->GetProfessionalPrint());
  std::string text = display.GetDisplayText();
  const TRef<IHL7CE>& identifier = Reads().Identifier();
  const std::string code = identifier->GetIdentifier();
  std::string adapterText;
  const bool boldIsRed = displayParams->GetPITBoldisRed();
  const TRef<IHTMLLinkEvaluator> evaluator = displayParams->GetLinkEvaluator();
  // The branches go from specific to general: RTF report, signature, HTML report, then free text.
  // Each one leaves in adapterText what the document adapter receives at the end, which is the
  // unescaped source for the two report kinds and the row text for the others.
  if (FTIsReport(kFTRTFReports, identifier)) {
    // RTF has to reach the panel and the hash as it was sent, without line breaks from wrapping.
    // The text is therefore fetched a second time with wrapping off.
    display.SetWordwrapText(false);
    text = display.GetDisplayText();
    RTFPanel(parentNode, displayParams, text);
    adapterText = text;
  } else if (code == "QD_SIGNATURE_V1" || code == "AUSETAV1") {
    TXMLNode* row = parentNode->NodeNew("tr");
    row->AttributeAdd("class", "evenFT");
    const std::string style = AbnormalStyle();
    if (!style.empty()) row->AttributeAdd("style", style);
    TXMLNode* cell = row->NodeNew("td");
    cell->AttributeAdd("colspan", displayParams->GetColSpan());
    cell->AttributeAdd("align", "centre");
    cell->NodeNew("img")->AttributeAdd("src", displayParams->GetForWeb()
                                                  ? "resources/images/pki_logo.gif"
                                                  : "pki_logo.gif");
    cell->NodeNew("br");
    adapterText = OBXRowText(text, boldIsRed, false, evaluator);
    cell->AddTextNode(adapterText);
  } else if (FTIsReport(kFTHTMLReports, identifier)) {
    TXMLNode* cell = AddRow(parentNode, displayParams)->NodeNew("td");
    cell->AttributeAdd("colspan", displayParams->GetColSpan());
    // The report is already markup, so it does not go through OBXRowText as the other values do.
    cell->SetValueDirect(ReceivedHTMLCellMarkup(text));
    adapterText = text;
  } else {
    const std::string label = ValueLabel(*this, displayParams);
    adapterText = OBXRowText(text, boldIsRed, displayParams->GetProfessionalPrint(), evaluator);
    TXMLNode* cell;
    // A label gets its own cell only for a short value outside strict mode, and only if the label
    // does not contain "comment" in any case. Everything else takes the full width and shows no
    // label.
    if (!displayParams->GetStrictMode() && IsShortInlineOBXValue(OBX(), 80) && !label.empty() &&
        LowerCase(label).find("comment") == std::string::npos) {
      TXMLNode* row = AddRow(parentNode, displayParams);
      TValueLabelStyle labelStyle;
      labelStyle.WithClasses = false;
      ValueLabelCell(*this, row, displayParams, label, labelStyle);
      cell = row->NodeNew("td");
      // The label cell uses one column of the row, so the value spans one fewer than the full
      // width.
      cell->AttributeAdd("colspan", displayParams->GetColSpan() - 1);
    } else {
      TXMLNode* row = parentNode->NodeNew("tr");
      row->AttributeAdd("class", "evenFT");
      cell = row->NodeNew("td");
      cell->AttributeAdd("colspan", displayParams->GetColSpan());
    }
    AddClass("freeText", cell);
    AddClass(LabelClasses(displayParams), cell);
    cell->SetValueDirect(FreeTextCellMarkup(adapterText));
  }
  TRef<IHTMLDocumentAdapter> adapter = displayParams->GetDocumentAdapter();
  // Both the adapter and the display segment are optional. Rows rendered without a segment add
  // nothing to the document.
  if (adapter && displaySegmentType) adapter->AddDisplaySegment(displaySegmentType, 1, adapterText);
}

// Offers at most one image, at index 0, and only after RTFPanel has run, since the name is empty
// until then. A name already in the list gives false, so a document shown twice is handed over
// once. The name is filled in even when the result is false, but imageObject is then null.
bool TebHtmlOBXFT::GetImage(std::int32_t index, std::string& name, void*& imageObject,
                            TStringList* images) {
  imageObject = nullptr;
  name = FSRCValue;
  if (name.empty() || index != 0 || !images || images->IndexOf(name) >= 0) return false;
  auto stream = std::make_unique<TMemoryStream>();
  stream->WriteBuffer(FRTF.data(), static_cast<std::int64_t>(FRTF.size()));
  // Writing leaves the position at the end, so without this a reader would start there and get no
  // data.
  stream->SetPosition(0);
  // The caller takes ownership of the stream. It is converted to TStream* before it becomes a
  // void*, so the receiver has to cast it back to TStream* and not to TMemoryStream*.
  imageObject = static_cast<TStream*>(stream.release());
  return true;
}

// ---- String values ------------------------------------------------------------------------------

bool TebhtmlOBXST::CanRender(const std::string& key) { return key == "STDATE" || key == "ST"; }

void TebhtmlOBXST::RenderHTML(TXMLNode* parentNode,
                              const TRef<IHTMLDisplayParams>& displayParams, std::int32_t&,
                              const TRef<IDisplaySegmentType>&) {
  TXMLNode* row = AddRow(parentNode, displayParams);
  const std::string label = ValueLabel(*this, displayParams);
  if (!label.empty()) ValueLabelCell(*this, row, displayParams, label, {});
  // The text is wrapped before it is escaped, so the 60 columns count characters as the reader
  // sees them and a break cannot fall inside an entity.
  TXMLNode* value = ValueCell(
      row, ValueCellText(WrapText(OBXValueDisplay().GetDisplayText(), kValueSTWrapColumns)));
  // An empty label gets no cell of its own here, and the value spans that column as well to keep
  // the later columns in line.
  if (label.empty()) value->AttributeAdd("colspan", 2);
  value->AttributeAdd("align", "left");
  ValueTrailingCells(*this, row, displayParams, ValueUnitsIdentifier(*this),
                     displayParams->GetAPUTSDisplay());
}

// ---- Coded values -------------------------------------------------------------------------------

bool TebhtmlOBXCE::CanRender(const std::string& key) { return IsCodedDataType(key); }

void TebhtmlOBXCE::RenderHTML(TXMLNode* parentNode,
                              const TRef<IHTMLDisplayParams>& displayParams, std::int32_t&,
                              const TRef<IDisplaySegmentType>&) {
  const bool aputs = displayParams->GetAPUTSDisplay();
  TOBXValueDisplay& display = OBXValueDisplay();
  TXMLNode* row = AddRow(parentNode, displayParams);
  const std::string label = ValueLabel(*this, displayParams);
  ValueLabelCell(*this, row, displayParams, label, {});
  const bool observed = !Reads().DateOfObservation().empty();
  if (!label.empty()) {
    // Only a labelled row needs the value as a coded element. If the first value is of another
    // kind, the row stops with EInvalidCast.
    TRef<IHL7CE> coded = Supports<IHL7CE>(OBX()->GetObservation_Value(0));
    if (!coded) throw EInvalidCast("Interface not supported");
    TXMLNode* value = row->NodeNew("td");
    value->AttributeAdd("align", "left");
    value->AttributeAdd("valign", "top");
    if (aputs && IsAbnormal()) value->AttributeAdd("style", AbnormalStyle());
    AddClass(CodedValueClass(), value);
    // The whole identifier must equal the order code. The cell then shows the label as an order
    // link in place of the value and its observation date.
    if (coded->GetIdentifier() == kValueGelloOrderCode) {
      TXMLNode* link = value->NodeNew("a");
      link->AttributeAdd("href", "action=GELLO_ORDER&refresh=true");
      link->AttributeAdd("class", "SmallAction");
      link->SetValueDirect(HTMLNonBlank(label));
    } else {
      // In a labelled row the observation date follows the value in the same cell, after " - ". A
      // row without a label gives the date a cell of its own.
      value->SetValueDirect(ValueCellText(
          display.GetDisplayText() + (observed ? " - " + display.GetDateofObservation() : "")));
    }
  } else {
    TXMLNode* value = ValueCell(row, ValueCellText(ValueDisplayText()));
    AddClass(LabelClasses(displayParams), value);
    if (observed) {
      TXMLNode* date = ValueCell(row, ValueCellText(display.GetDateofObservation()));
      date->AttributeAdd("align", "left");
      date->AttributeAdd("valign", "top");
      AddClass(LabelClasses(displayParams), date);
    } else {
      value->AttributeAdd("colspan", 2);
    }
  }
  const TAbnormalFlagDisplay flags = displayParams->GetAbnormalFlagDisplay();
  if (flags == TAbnormalFlagDisplay::afNextToValueColumn) {
    ValueFlagCell(*this, row, displayParams, aputs)->AttributeAdd("valign", "top");
  }
  for (TResultColumn column : displayParams->GetResultColumnOrder()) {
    TXMLNode* cell;
    if (column == TResultColumn::rcUnits) {
      const std::string units = ValueUnitsIdentifier(*this);
      // Missing units still get a cell, so the range keeps its column, but the cell stays empty
      // instead of going through ValueCellText.
      cell = ValueCell(row, units.empty() ? std::string() : ValueCellText(units));
    } else {
      cell = ValueReferenceCell(*this, row, displayParams);
    }
    cell->AttributeAdd("valign", "top");
  }
  if (flags == TAbnormalFlagDisplay::afSeparateColumn) {
    ValueFlagCell(*this, row, displayParams, false)->AttributeAdd("valign", "top");
  }
  if (!aputs) ValueDateCell(*this, row, displayParams)->AttributeAdd("valign", "top");
}

// ---- Date ranges --------------------------------------------------------------------------------

bool TebhtmlOBXDR::CanRender(const std::string& key) { return key == "DR"; }

void TebhtmlOBXDR::RenderHTML(TXMLNode* parentNode,
                              const TRef<IHTMLDisplayParams>& displayParams, std::int32_t&,
                              const TRef<IDisplaySegmentType>&) {
  const bool aputs = displayParams->GetAPUTSDisplay();
  // Bold marks an abnormal range only in the standard's layout. In the other layout the value cell
  // gets no bold style.
  const bool boldValue = aputs && IsAbnormal();
  TOBXValueDisplay& display = OBXValueDisplay();
  TXMLNode* row = AddRow(parentNode, displayParams);
  const std::string label = ValueLabel(*this, displayParams);
  TValueLabelStyle labelStyle;
  labelStyle.ClassBeforeHref = true;
  labelStyle.LinkStyleUnlessAPUTS = true;
  ValueLabelCell(*this, row, displayParams, label, labelStyle);
  // Units get a cell of their own; without units the range spans the units column.
  const std::string units = ValueUnitsIdentifier(*this);
  if (!label.empty()) {
    TXMLNode* value = ValueCell(row, ValueCellText(display.GetDisplayText()));
    if (units.empty()) value->AttributeAdd("colspan", 2);
    value->AttributeAdd("align", "left");
    if (boldValue) value->AttributeAdd("style", kValueBold);
    AddClass(CodedValueClass(), value);
  } else if (!Reads().DateOfObservation().empty()) {
    TXMLNode* value = ValueCell(row, ValueCellText(ValueDisplayText()));
    value->AttributeAdd("align", "left");
    if (boldValue) value->AttributeAdd("style", kValueBold);
    AddClass(LabelClasses(displayParams), value);
    TXMLNode* date = ValueCell(row, ValueCellText(display.GetDateofObservation()));
    date->AttributeAdd("align", "left");
    AddClass(LabelClasses(displayParams), date);
  } else {
    TXMLNode* value = ValueCell(row, ValueCellText(ValueDisplayText()));
    value->AttributeAdd("colspan", 2);
  }
  const TAbnormalFlagDisplay flags = displayParams->GetAbnormalFlagDisplay();
  if (flags == TAbnormalFlagDisplay::afNextToValueColumn) {
    ValueFlagCell(*this, row, displayParams, aputs);
  }
  for (TResultColumn column : displayParams->GetResultColumnOrder()) {
    if (column == TResultColumn::rcUnits) {
      // No units cell is written when there are no units, because a labelled value has then taken
      // that column with its colspan of 2. The two tests belong together: changing only one would
      // shift the columns after it.
      if (!units.empty()) ValueCell(row, ValueCellText(units));
    } else {
      ValueReferenceCell(*this, row, displayParams);
    }
  }
  if (flags == TAbnormalFlagDisplay::afSeparateColumn) {
    ValueFlagCell(*this, row, displayParams, false);
  }
  ValueCell(row, "&nbsp;");
  ValueCell(row, "&nbsp;");
}

// The keys accepted by the simple, FT, ST and DR renderers do not overlap. A key added to one of
// them should stay out of the others, so that the choice does not depend on the order of
// registration.
void RegisterOBXValueRenderers() {
  RegisterOBXLineRenderer(OBXLineRendererClassOf<TebHtmlOBXSimple>("TebHtmlOBXSimple",
                                                               TOBXLinePlace::Simple));
  RegisterOBXLineRenderer(OBXLineRendererClassOf<TebHtmlOBXFT>("TebHtmlOBXFT", TOBXLinePlace::FT));
  RegisterOBXLineRenderer(OBXLineRendererClassOf<TebhtmlOBXST>("TebhtmlOBXST", TOBXLinePlace::ST));
  RegisterOBXLineRenderer(OBXLineRendererClassOf<TebhtmlOBXCE>("TebhtmlOBXCE", TOBXLinePlace::CE));
  RegisterOBXLineRenderer(OBXLineRendererClassOf<TebhtmlOBXDR>("TebhtmlOBXDR", TOBXLinePlace::DR));
}

}  // namespace halyard
