// The attachment and link decorators: in place over the segments the translator shows, except
// the insecure-link replacement, which rebuilds.
#include "modifiers/AttachmentDecorators.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7client/calls/HL7Combo.h"
#include "html/obx/ebhtmlOBXRP.h"
#include "modifiers/DecoratorClasses.h"
#include "util/ebBase64.h"

namespace halyard {

namespace {

// Changes HL7 messages that carry embedded data (ED) or reference pointers (RP) in their OBX
// segments. The classes that override ModifyMessage edit or move segments of the translator they
// are given and return an empty string. The two that override DoProcessIndividualMessage walk the
// source and hand segments to CopySegmentAt one by one, so a segment they do not copy is left out
// of the result. Both kinds rely on the same helpers: URILinkURL decides what counts as a link,
// IsReportText what counts as report text, and SetOBXText turns an OBX into plain text.
constexpr std::int32_t kOBXValueTypeField = 2;

// The OBX segments the translator shows, with their positions.
std::vector<std::pair<std::int32_t, TRef<IOBX>>> AttachmentOBXs(THL7MsgTranslator& translator) {
  // The list is complete before the caller changes anything. Its positions stay right only while
  // callers edit segments in place; adding, moving or deleting a segment would make them stale.
  std::vector<std::pair<std::int32_t, TRef<IOBX>>> found;
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (translator.GetSegmentName(index) != "OBX") continue;
    if (TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index)))
      found.emplace_back(index, obx);
  }
  return found;
}

// Only the first observation value is looked at. The result is null for another value type, for an
// OBX without values and for a value that is not an ED object, so callers test it before use.
TRef<IHL7ED> OBXED(const TRef<IOBX>& obx) {
  if (obx->GetValue_Type() != "ED" || obx->GetObservation_Value_Count() == 0) return nullptr;
  return Supports<IHL7ED>(obx->GetObservation_Value(0));
}

// The URL of a URI link (the application's universal ID and the pointer, joined with nothing
// between them), or nothing when the OBX is no URI link.
std::optional<std::string> URILinkURL(const TRef<IOBX>& obx) {
  if (obx->GetValue_Type() != "RP" || obx->GetObservation_Value_Count() == 0) return std::nullopt;
  TRef<IHL7RP> rp = Supports<IHL7RP>(obx->GetObservation_Value(0));
  if (!rp) return std::nullopt;
  TRef<IHL7HD> application = rp->GetApplicationID();
  // The type is compared without regard to case, so "uri" counts as well. An RP whose application
  // has another type is no link for any decorator here.
  if (!application || !SameText(application->GetUniversalIDType(), "URI")) return std::nullopt;
  return application->GetUniversalID() + rp->GetPointer();
}

// The value type is set before the value is fetched, so that the value asked for belongs to the
// new type and can take simple text. Callers pass "FT" or "ST".
void SetOBXText(const TRef<IOBX>& obx, const std::string& type, const std::string& text) {
  obx->SetValue_Type(type);
  if (TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0)))
    value->SetSimpleTypeValue(text);
}

// A report text OBX: FT, and no AUSPDI or PIT display.
bool IsReportText(const TRef<IOBX>& obx) {
  if (obx->GetValue_Type() != "FT") return false;
  const std::string system = obx->GetObservation_Identifier()->GetNameOfCodingSystem();
  return system != "AUSPDI" && system != "PIT";
}

// An OBX with no value, or with one that is not a simple type, gives an empty string.
std::string SimpleValue(const TRef<IOBX>& obx) {
  if (obx->GetObservation_Value_Count() == 0) return {};
  TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return value ? value->GetSimpleTypeValue(false) : std::string();
}

}  // namespace

std::string TSetEDSubtypeToPDFIfEDPDFdetected::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  for (const auto& [index, obx] : AttachmentOBXs(*translator)) {
    try {
      TRef<IHL7CE> code = obx->GetObservation_Identifier();
      // Both parts of the code must match exactly, while the subtype and encoding below are
      // compared without regard to case. An ED already marked "PDF" is skipped before its data is
      // decoded.
      if (code->GetIdentifier() != "PDF" || code->GetNameOfCodingSystem() != "AUSPDI") continue;
      TRef<IHL7ED> ed = OBXED(obx);
      if (!ed || SameText(ed->GetDataSubType(), "PDF") || !SameText(ed->GetEncoding(), "Base64"))
        continue;
      const std::vector<std::uint8_t> bytes = Base64DecodeToBytes(ed->GetData());
      // The size test comes first because the comparison reads four bytes. Data of exactly "%PDF"
      // has size 4 and is not marked; one more byte is enough.
      if (bytes.size() > 4 && std::equal(bytes.begin(), bytes.begin() + 4, "%PDF"))
        ed->SetDataSubType("PDF");
    } catch (const Exception&) {
      // Data that does not decode is no PDF: the segment stays as it is.
    }
  }
  return {};
}

std::string TAppendOBX_RP_URLToReportFT::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  THL7MsgTranslator& source = *translator;
  TRef<IOBX> reportText;
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = source.GetSegmentName(index);
    if (name == "OBR") {
      // Each OBR starts a new report, so a link is never added to the text of the report before
      // it.
      reportText = nullptr;
      continue;
    }
    if (name != "OBX") continue;
    TRef<IOBX> obx = Supports<IOBX>(source.GetSegment(index));
    if (!obx) continue;
    if (!reportText) {
      // While no report text is known, an OBX can only become that text. A link met here is passed
      // over, and once a text is found a later FT OBX does not replace it.
      if (IsReportText(obx)) reportText = obx;
      continue;
    }
    std::optional<std::string> url = URILinkURL(obx);
    if (!url) continue;
    const std::string label = CEToDisplayText(obx->GetObservation_Identifier(), false, false);
    // The text is read back for every link, so links add up: with two links after the text
    // "Report", the second is appended to "Report" plus the first link's entry.
    std::string text = SimpleValue(reportText) + "\r\n\r\n";
    if (IsHTTPSLink(*url))
      text += "(Copy and paste the link below into your browser)\r\n\r\n" + label + ": " + *url;
    else
      text += label + ": " + kInsecureLinkNotice;
    SetOBXText(reportText, "FT", text);
  }
  return {};
}

void TRemoveURIRPLinkSegment::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  bool afterReportText = false;
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (source.GetSegmentName(index) == "OBX") {
      if (TRef<IOBX> obx = Supports<IOBX>(source.GetSegment(index))) {
        // Skipping the copy is what removes the link. The source itself keeps the segment.
        if (afterReportText && URILinkURL(obx)) continue;
        afterReportText = afterReportText || IsReportText(obx);
      }
    }
    CopySegmentAt(source, index);
  }
}

std::string TBase64EncodeOBXED::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  for (const auto& [index, obx] : AttachmentOBXs(*translator))
    if (TRef<IHL7ED> ed = OBXED(obx))
      if (ed->GetEncodingType() != THL7ED_Encoding::enBase64)
        ed->ReEncode(THL7ED_Encoding::enBase64);
  return {};
}

std::string TSetRTFEDSubtypeTXToAP::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  for (const auto& [index, obx] : AttachmentOBXs(*translator)) {
    TRef<IHL7CE> code = obx->GetObservation_Identifier();
    // The coded display type picks the segment; the ED is then changed only if its main type is
    // exactly "TX".
    if (code->GetIdentifier() != "RTF" || code->GetNameOfCodingSystem() != "AUSPDI") continue;
    if (TRef<IHL7ED> ed = OBXED(obx))
      if (ed->GetMainTypeData() == "TX") ed->SetMainTypeData("AP");
  }
  return {};
}

std::string TConvertOBX_RP_URLToFT::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  for (const auto& [index, obx] : AttachmentOBXs(*translator))
    if (std::optional<std::string> url = URILinkURL(obx)) SetOBXText(obx, "FT", *url);
  return {};
}

std::string TResequence_HTML_OBX_ToFirst::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  THL7MsgTranslator& source = *translator;
  const TRef<IHL7CE> html = TextToCE("HTML^^AUSPDI");
  std::int32_t first = -1;
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = source.GetSegmentName(index);
    if (name == "OBR") {
      first = -1;
    } else if (name == "OBX") {
      // The first OBX after an OBR marks the target place whatever it holds. It needs no move
      // itself, even when it is the HTML display.
      if (first < 0) {
        first = index;
        continue;
      }
      TRef<IOBX> obx = Supports<IOBX>(source.GetSegment(index));
      // A move towards the front leaves the count and the segments after index as they were, so
      // the walk can go on. The target place stays fixed: with HTML at 3 and 4 and first at 2,
      // segment 3 goes to 2, then segment 4 goes to 2 ahead of it.
      if (obx && CECodesMatch(obx->GetObservation_Identifier(), html))
        source.MoveSegment(index, first);
    }
  }
  return {};
}

void TReplaceInsecureOBXRPLinks::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    // Every segment is copied before any test, so those that are not links pass through unchanged.
    // Edits below go to the returned copy, not to the source.
    TRef<IInterface> copied = CopySegmentAt(source, index);
    // Only a link can be insecure, and the copy holds the value type (OBX-2) of its source,
    // read straight from the message: any other segment needs no object of its copy.
    if (source.FieldText(index, kOBXValueTypeField, 0, 0) != "RP") continue;
    TRef<IOBX> copy = Supports<IOBX>(copied);
    if (!copy) continue;
    std::optional<std::string> url = URILinkURL(copy);
    if (url && !IsHTTPSLink(*url)) SetOBXText(copy, "ST", kInsecureLinkNotice);
  }
}

// The string is spelled like the class in each line. A decorator added to this file needs its own
// line here to be registered.
void RegisterAttachmentDecorators() {
  RegisterDecoratorClass<TBase64EncodeOBXED>("TBase64EncodeOBXED");
  RegisterDecoratorClass<TSetRTFEDSubtypeTXToAP>("TSetRTFEDSubtypeTXToAP");
  RegisterDecoratorClass<TConvertOBX_RP_URLToFT>("TConvertOBX_RP_URLToFT");
  RegisterDecoratorClass<TResequence_HTML_OBX_ToFirst>("TResequence_HTML_OBX_ToFirst");
  RegisterDecoratorClass<TReplaceInsecureOBXRPLinks>("TReplaceInsecureOBXRPLinks");
  RegisterDecoratorClass<TSetEDSubtypeToPDFIfEDPDFdetected>("TSetEDSubtypeToPDFIfEDPDFdetected");
  RegisterDecoratorClass<TAppendOBX_RP_URLToReportFT>("TAppendOBX_RP_URLToReportFT");
  RegisterDecoratorClass<TRemoveURIRPLinkSegment>("TRemoveURIRPLinkSegment");
}

}  // namespace halyard
