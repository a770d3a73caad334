// The PIT and RTF display decorators.
#include "modifiers/PITRTFDisplayDecorators.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/GeneralConfig.h"
#include "config/ServerParameters.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/calls/HL7Combo.h"
#include "modifiers/DecoratorClasses.h"
#include "pit/HL72PIT.h"
#include "routing/EMailConnections.h"

namespace halyard {

namespace {

// The lines of a text, each ended by CR LF, CR or LF; a line break at the end opens no line.
std::vector<std::string> PITLines(std::string_view text) {
  // A blank line inside the text is kept as an empty entry, so "301 A\r\n\r\n301 B" gives three
  // lines, and an empty text gives none.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // CR LF has to count as one break, or each would add an empty line: in "301 A\r\n301 B" the
    // break is found at 5 and the next line starts at 7. A CR alone moves on by one.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

// The last line gets a CR LF too. Splitting and joining therefore evens out mixed line breaks:
// "A\rB" comes back as "A\r\nB\r\n", while an empty list stays an empty text.
std::string JoinPITLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The number of a PIT line's code: its first three characters as digits, else -1.
int PITLineNumber(const std::string& line) {
  // A line too short for a code answers -1, which is below any real code, so the callers' "above
  // 110" test passes over it as it does over plain text.
  if (line.size() < 3) return -1;
  int number = 0;
  for (std::size_t index = 0; index < 3; ++index) {
    if (line[index] < '0' || line[index] > '9') return -1;
    // The digits are gathered from the left: "110" runs through 1 and 11 to 110. What follows the
    // third character is not looked at.
    number = number * 10 + (line[index] - '0');
  }
  return number;
}

// Only the first repetition of the value counts. The answer is null when the OBX has no value or
// its first value is not a simple type, so callers test it before use.
TRef<IHL7SimpleTypes> OBXSimpleValue(const TRef<IOBX>& obx) {
  if (obx->GetObservation_Value_Count() == 0) return nullptr;
  return Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
}

// "MSH-9.1^MSH-9.2" of an MSH segment, empty for any other.
std::string MSHMessageType(const TRef<IInterface>& segment) {
  TRef<IMSH> msh = Supports<IMSH>(segment);
  if (!msh) return {};
  return msh->GetMessage_Type()->GetMessageType() + "^" + msh->GetMessage_Type()->GetTriggerEvent();
}

// An RTF display: identifier "RTF" in coding system "AUSPDI" (ignoring case). Narrower than the
// display-code test of the message library, which also takes the HTML, PDF and text displays.
bool IsRTFDisplayOnly(const TRef<IHL7CE>& code) {
  return SameText(code->GetIdentifier(), "RTF") &&
         SameText(code->GetNameOfCodingSystem(), "AUSPDI");
}

// The RTF text of an RTF display OBX: the decoded ED data, else the simple value. Data that
// cannot be decoded counts as no text.
std::string RTFDisplayText(const TRef<IOBX>& obx) {
  try {
    if (obx->GetValue_Type() == "ED") {
      TRef<IHL7ED> ed = obx->GetObservation_Value_Count() == 0
                            ? nullptr
                            : Supports<IHL7ED>(obx->GetObservation_Value(0));
      return ed ? ed->LoadDataString() : std::string();
    }
    // Reached for every value type other than "ED"; the display text then stands directly in the
    // observation value.
    TRef<IHL7SimpleTypes> value = OBXSimpleValue(obx);
    return value ? value->GetSimpleTypeValue(false) : std::string();
  } catch (const Exception&) {
    // An undecodable display must not stop the whole message. The empty answer makes
    // TUseRTFDisplaySegment look on for another RTF display in the same report.
    return {};
  }
}

}  // namespace

// The value is written back even when no line was changed, so the line breaks become CR LF in any
// case. A matching line is replaced whole: "309 abc" becomes "301 " and its text goes.
void TFixMDEncapsulatedPITBlankLines::FixBlankLinesForMDPITDisplay(const TRef<IOBX>& obx) {
  TRef<IHL7SimpleTypes> value = OBXSimpleValue(obx);
  if (!value) return;
  std::vector<std::string> lines = PITLines(value->GetSimpleTypeValue(false));
  for (std::string& line : lines)
    if (line.starts_with("309") || line.starts_with("319")) line = "301 ";
  value->SetSimpleTypeValue(JoinPITLines(lines));
}

// The single-message flag is not consulted: the walk covers every segment the translator shows and
// changes the OBX in place, without building an output.
std::string TFixMDEncapsulatedPITBlankLines::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  if (FrameworkConfig()->ServerParameters()->GetConvertOutputToPIT()) return {};
  THL7MsgTranslator& source = *translator;
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (source.GetSegmentName(index) != "OBX") continue;
    TRef<IOBX> obx = Supports<IOBX>(source.GetSegment(index));
    if (obx && IsPITCode(obx->GetObservation_Identifier())) FixBlankLinesForMDPITDisplay(obx);
  }
  return {};
}

// Finds the display to change and leaves the change itself to EditPITDisplay. Derived classes can
// rely on segment 0 being an MSH, on the OBX being the message's last segment and on a value that
// is not null.
std::string TPITDisplayEdit::ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) {
  // The text raised is the one the derived class gave its constructor, so the message tells which
  // decorator had no source.
  if (!translator) throw EAssertionFailed(FNoSourceText);
  THL7MsgTranslator& source = *translator;
  const auto editCurrent = [&] {
    const std::int32_t count = source.GetCount();
    // The count is tested first because segment 0 is read next; an empty message is simply left
    // alone.
    if (count == 0 || MSHMessageType(source.GetSegment(0)) != "ORU^R01") return;
    // A PIT display with any segment after it, such as an NTE, does not close the message and
    // stays as it is.
    if (source.GetSegmentName(count - 1) != "OBX") return;
    TRef<IOBX> obx = Supports<IOBX>(source.GetSegment(count - 1));
    if (!obx || !IsPITCode(obx->GetObservation_Identifier())) return;
    if (TRef<IHL7SimpleTypes> value = OBXSimpleValue(obx)) EditPITDisplay(source, obx, value);
  };
  // The message the translator stands on is edited without changing its view or position.
  if (singleMessageOnly) {
    editCurrent();
    return {};
  }
  // editCurrent takes segment 0 as the MSH and the last segment as the display, which holds only
  // when one message is shown at a time. The view must be switched before the index is set, and
  // the translator is left in it, on the last message.
  source.SetIndividualMessages(true);
  const std::int32_t messages = source.MessageCount();
  for (std::int32_t index = 0; index < messages; ++index) {
    source.SetMessageIndex(index);
    editCurrent();
  }
  return {};
}

void TExpandPITDisplayToFullPIT::EditPITDisplay(THL7MsgTranslator& translator, const TRef<IOBX>&,
                                                const TRef<IHL7SimpleTypes>& value) {
  // A text that already opens with "001" counts as full PIT and is kept, which also spares the
  // conversion.
  if (value->GetSimpleTypeValue(false).starts_with("001")) return;
  // No null test is needed: ModifyMessage has read the type ORU^R01 from this very segment, which
  // only an MSH can give.
  TRef<IMSH> msh = Supports<IMSH>(translator.GetSegment(0));
  const std::string laboratory = HDToDisplayText(msh->GetSending_Facility());
  std::string fileName;
  // The converter is given the whole current message, with the short display still in it, as the
  // value is replaced only afterwards. The file name is there for the call alone and is not used
  // again.
  const std::string pit =
      CreateHL72PITConverter(laboratory, -1)
          ->ConvertHL72PIT(translator.ExtractCurrentMessage(), fileName, TRef<IHL7ToPITConfig>());
  value->SetSimpleTypeValue(pit);
}

void TAddLine110ToPIT::EditPITDisplay(THL7MsgTranslator&, const TRef<IOBX>&,
                                      const TRef<IHL7SimpleTypes>& value) {
  const std::string text = value->GetSimpleTypeValue(false);
  // The quick way out: a 110 line after a CR LF leaves the text untouched, line breaks included. A
  // 110 line that opens the text or follows another kind of break is caught by the loop below.
  if (text.find("\r\n110 ") != std::string::npos) return;
  std::vector<std::string> lines = PITLines(text);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const int number = PITLineNumber(lines[index]);
    if (number == 110) break;
    if (number > 110) {
      // The insertion moves the lines behind it, so the loop ends at once; going on would meet the
      // new line next.
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), kPITLine110);
      break;
    }
  }
  value->SetSimpleTypeValue(JoinPITLines(lines));
}

std::string TRemoveRTFDisplaySegment::ModifyMessage(THL7MsgTranslator*& translator,
                                                    bool singleMessageOnly) {
  if (!FrameworkConfig()->GeneralConfig()->GetStripRTFDisplaySegments()) return {};
  return TDecoratorOf::ModifyMessage(translator, singleMessageOnly);
}

void TRemoveRTFDisplaySegment::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  // Set at an MSH and kept until the next one; before any MSH nothing is dropped.
  bool stripping = false;
  std::int32_t copiedOBX = 0;
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = source.GetSegmentName(index);
    if (name == "MSH") {
      const std::string type = MSHMessageType(source.GetSegment(index));
      stripping = type == "ORU^R01" || type == "REF^I12";
    }
    // The first OBX is kept even if it is an RTF display, so a message that had OBX does not lose
    // them all. For RTF, FT, RTF the first two are copied and the third is dropped.
    if (stripping && name == "OBX" && copiedOBX > 0) {
      TRef<IOBX> obx = Supports<IOBX>(source.GetSegment(index));
      if (obx && IsRTFDisplayOnly(obx->GetObservation_Identifier())) continue;
    }
    // Counted only past the skip above, so the number is of OBX written, not of OBX seen.
    if (name == "OBX") ++copiedOBX;
    CopySegmentAt(source, index);
  }
}

std::string TUseRTFDisplaySegment::ModifyMessage(THL7MsgTranslator*& translator,
                                                 bool singleMessageOnly) {
  // Cleared before the switches are tested, so the early return leaves the output empty as well.
  Output().Clear();
  TRef<IGeneralConfig> general = FrameworkConfig()->GeneralConfig();
  if (!general->GetUseRTFDisplaySegments() ||
      FrameworkConfig()->ServerParameters()->GetConvertOutputToPIT())
    return {};
  // Read here once for the run; AddRTFDisplay goes by it for each report.
  FBadlyEscaped = general->GetUseBadlyEscapedRTF();
  return TDecoratorOf::ModifyMessage(translator, singleMessageOnly);
}

void TUseRTFDisplaySegment::AddRTFDisplay(const std::string& rtf) {
  TRef<IOBX> obx = Output().AddOBX(1);
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  code->SetIdentifier("RTF");
  code->SetNameOfCodingSystem("AUSPDI");
  // In HL7 this field names the type of the observation value, so it is set before the value is
  // asked for below.
  obx->SetValue_Type("FT");
  obx->SetObserv_Results_Status("F");
  TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  if (!value) return;
  if (!FBadlyEscaped) {
    value->SetSimpleTypeValue(rtf);
    return;
  }
  // The receivers that ask for it read the RTF as it is, without formatted-text escapes.
  TRef<IHL7Message> message = Output().HL7Decoder().GetHL7Message();
  // The raw flag is on the whole output message, not on this OBX. It is therefore on for one
  // assignment only and switched off on both ways out, or later segments would be written raw too.
  message->SetRaw(true);
  try {
    value->SetSimpleTypeValue(rtf);
  } catch (...) {
    message->SetRaw(false);
    throw;
  }
  message->SetRaw(false);
}

void TUseRTFDisplaySegment::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  const std::int32_t count = source.GetCount();
  bool target = false;
  // Whether an OBR or TXA came before in this message: OBX before the first report belong to
  // no report and are copied where they stand.
  bool inReport = false;
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = source.GetSegmentName(index);
    // Both flags start afresh with each MSH, which is then copied by the general branch below.
    if (name == "MSH") {
      TRef<IMSH> msh = Supports<IMSH>(source.GetSegment(index));
      const std::string type = msh ? msh->GetMessage_Type()->GetMessageType() : std::string();
      target = type == "ORU" || type == "REF" || type == "MDM";
      inReport = false;
    }
    if (!target || (name != "OBX" && name != "OBR" && name != "TXA")) {
      CopySegmentAt(source, index);
      continue;
    }
    // The OBX of a report were dealt with when its OBR or TXA was met; copying them here would
    // write them twice.
    if (name == "OBX") {
      if (!inReport) CopySegmentAt(source, index);
      continue;
    }
    inReport = true;
    CopySegmentAt(source, index);
    // The report runs to the next OBR or TXA: each OBX belongs to one report only.
    std::int32_t end = index + 1;
    // For OBR, NTE, OBX, OBX, OBR at 0 to 4 the end is 4. The OBX at 2 and 3 are written straight
    // after the OBR, and the NTE follows them when the outer loop reaches it.
    while (end < count && source.GetSegmentName(end) != "OBR" &&
           source.GetSegmentName(end) != "TXA")
      ++end;
    std::optional<std::string> rtf;
    // The first RTF display with text wins and ends the scan; one with no text is passed over, so
    // an empty display does not cost the report its other OBX.
    for (std::int32_t scan = index + 1; scan < end && !rtf; ++scan) {
      if (source.GetSegmentName(scan) != "OBX") continue;
      TRef<IOBX> obx = Supports<IOBX>(source.GetSegment(scan));
      if (!obx || !IsRTFDisplayOnly(obx->GetObservation_Identifier())) continue;
      std::string text = RTFDisplayText(obx);
      if (!text.empty()) rtf = std::move(text);
    }
    if (rtf) {
      AddRTFDisplay(*rtf);
      continue;
    }
    for (std::int32_t scan = index + 1; scan < end; ++scan)
      if (source.GetSegmentName(scan) == "OBX") CopySegmentAt(source, scan);
  }
}

std::string TConvertTXTAUSPDItoREPORTLN::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  THL7MsgTranslator& source = *translator;
  // The components cleared by the copy are written back as empty.
  source.GetHL7Message()->SetRewritable(true);
  // One code serves as the source for every OBX, as the copies only read it.
  const TRef<IHL7CE> report = TextToCE("REPORT^^LN");
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (source.GetSegmentName(index) != "OBX") continue;
    TRef<IOBX> obx = Supports<IOBX>(source.GetSegment(index));
    if (!obx || !SameText(obx->GetValue_Type(), "FT")) continue;
    TRef<IHL7CE> code = obx->GetObservation_Identifier();
    if (!SameText(code->GetIdentifier(), "TXT") ||
        !SameText(code->GetNameOfCodingSystem(), "AUSPDI"))
      continue;
    AssignCE(report, code, THL7Version::hl7v_unknown);
  }
  return {};
}

std::string TIfHTMLDisplaySegmentIfPresentDontUseREPORTLN_InOBX3::ModifyMessage(
    THL7MsgTranslator*& translator, bool) {
  THL7MsgTranslator& source = *translator;
  const TRef<IHL7CE> report = TextToCE("REPORT^^LN");
  const TRef<IHL7CE> html = TextToCE("HTML^^AUSPDI");
  // The latest REPORT^^LN seen under the current OBR. An HTML display standing before it therefore
  // has no effect on it.
  TRef<IOBX> reportOBX;
  bool haveOBR = false;
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = source.GetSegmentName(index);
    // Either segment ends the reach of a remembered report, so an HTML display cannot recode a
    // text from another order or message. After an MSH nothing is recoded until an OBR comes.
    if (name == "MSH" || name == "OBR") {
      haveOBR = name == "OBR";
      reportOBX = nullptr;
      continue;
    }
    if (name != "OBX") continue;
    TRef<IOBX> obx = Supports<IOBX>(source.GetSegment(index));
    if (!obx) continue;
    TRef<IHL7CE> code = obx->GetObservation_Identifier();
    if (SameCE(code, report, true)) {
      reportOBX = obx;
    } else if (reportOBX && haveOBR && CECodesMatch(code, html)) {
      // Only the coding system changes, through the remembered OBX itself: REPORT^^LN becomes
      // REPORT^^L. A second HTML display just sets the same "L" again.
      reportOBX->GetObservation_Identifier()->SetNameOfCodingSystem("L");
    }
  }
  return {};
}

// The registered names are plain strings, so renaming a class does not change its name here.
// TPITDisplayEdit is absent because it is abstract.
void RegisterPITRTFDisplayDecorators() {
  RegisterDecoratorClass<TFixMDEncapsulatedPITBlankLines>("TFixMDEncapsulatedPITBlankLines");
  RegisterDecoratorClass<TExpandPITDisplayToFullPIT>("TExpandPITDisplayToFullPIT");
  RegisterDecoratorClass<TAddLine110ToPIT>("TAddLine110ToPIT");
  RegisterDecoratorClass<TRemoveRTFDisplaySegment>("TRemoveRTFDisplaySegment");
  RegisterDecoratorClass<TUseRTFDisplaySegment>("TUseRTFDisplaySegment");
  RegisterDecoratorClass<TConvertTXTAUSPDItoREPORTLN>("TConvertTXTAUSPDItoREPORTLN");
  RegisterDecoratorClass<TIfHTMLDisplaySegmentIfPresentDontUseREPORTLN_InOBX3>(
      "TIfHTMLDisplaySegmentIfPresentDontUseREPORTLN_InOBX3");
}

}  // namespace halyard
