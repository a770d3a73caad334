// The XHTML display decorators.
#include "modifiers/HTMLDisplayDecorators.h"

#include <functional>
#include <utility>
#include <vector>

#include "XML/XMLLite.h"
#include "convert/HL7MDM2ORU.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/util/HL7REF2ORU.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7server/HL7MessageModifier.h"
#include "html/generators/ebhtmlPatientHeader.h"
#include "html/style/UHTMLDisplayParams.h"
#include "html/xhtml/UXHTMLDocumentImplementation.h"
#include "modifiers/DecoratorClasses.h"

namespace halyard {

namespace {

// A segment that does not support IOBX arrives here as null and answers false, so callers may pass
// the result of Supports unchecked.
bool IsHTMLDisplay(const TRef<IOBX>& obx, const TRef<IHL7CE>& html) {
  return obx && CECodesMatch(obx->GetObservation_Identifier(), html);
}

// Only the first repeat of OBX-5 is looked at. Null means that there is no value or that the first
// one is not an ED, and callers must test for it.
TRef<IHL7ED> DisplayED(const TRef<IOBX>& obx) {
  return obx->GetObservation_Value_Count() == 0 ? nullptr
                                                : Supports<IHL7ED>(obx->GetObservation_Value(0));
}

TRef<IHL7SimpleTypes> DisplayValue(const TRef<IOBX>& obx) {
  return Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
}

// OBX-3 identifier "HTML" and coding system "AUSPDI", ignoring case.
bool NamesHTMLDisplay(const TRef<IOBX>& obx) {
  // The callers have already passed the CECodesMatch test of the walk; this compares the two
  // components directly, as an extra condition before an FT display is changed.
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  return SameText(code->GetIdentifier(), "HTML") &&
         SameText(code->GetNameOfCodingSystem(), "AUSPDI");
}

// The document of an ED or FT display (OBX-2 in any case) through `edit`, stored back in the
// ED's own type, subtype and encoding.
void EditDisplayText(const TRef<IOBX>& obx,
                     const std::function<std::string(const std::string&)>& edit) {
  // A value type other than ED or FT falls through both branches and leaves the segment untouched.
  const std::string type = obx->GetValue_Type();
  if (SameText(type, "ED")) {
    TRef<IHL7ED> ed = DisplayED(obx);
    if (!ed) return;
    THL7ED_Type dataType = THL7ED_Type::edNone;
    THL7ED_SubType subType = THL7ED_SubType::stNone;
    // The call fills dataType and subType, which go back unchanged into AddString below. Because
    // `edit` runs before AddString is entered, an exception from it leaves the stored document as
    // it was.
    const std::string text = ed->LoadDataString(dataType, subType);
    const THL7ED_Encoding encoding = ed->GetEncodingType();
    ed->AddString(edit(text), dataType, subType, encoding);
  } else if (SameText(type, "FT")) {
    if (TRef<IHL7SimpleTypes> value = DisplayValue(obx))
      value->SetSimpleTypeValue(edit(value->GetSimpleTypeValue(false)));
  }
}

// Text holding "<?xml" read into a document, changed by `edit` and written back; other text
// as it is.
std::string EditXHTMLText(const std::string& xml, const std::function<void(TXMLDoc&)>& edit) {
  // The marker may stand anywhere in the text, not just at its start. Without it nothing is
  // parsed, so plain HTML and empty text come back byte for byte.
  if (xml.find("<?xml") == std::string::npos) return xml;
  TXMLDoc doc;
  doc.ReadFromString(xml);
  edit(doc);
  std::string result = doc.WriteToString();
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(4, kProcessXHTMLResultCaption, result);
  return result;
}

// Visits the element children of every element from the root down, each element's children
// from the last to the first. `handle` is given the parent and the child; when it answers true
// it has dealt with the child (it may have removed it), which is then not descended into.
void WalkXHTMLElements(TXMLDoc& doc,
                       const std::function<bool(TXMLNode& parent, TXMLNode& child)>& handle) {
  // A document without a root has nothing to visit, and the dereference of Root() below relies on
  // this test.
  if (!doc.HasRoot()) return;
  // Children are pushed first to last, so they come off last first; a child's own children
  // are pushed when it comes off, so each subtree is walked before its earlier siblings.
  std::vector<std::pair<TXMLNode*, TXMLNode*>> pending;
  // The list holds raw node pointers, so `handle` may remove the child it is given but no other
  // node still waiting, such as an earlier sibling. Nodes it adds to the parent are not visited,
  // because the parent's children were listed beforehand.
  const auto pushChildren = [&pending](TXMLNode& parent) {
    TXMLNodeList* nodes = parent.Nodes();
    if (!nodes) return;
    for (int index = 0; index < nodes->ElementCount(); ++index)
      pending.emplace_back(&parent, nodes->GetElement(index));
  };
  // The root serves only as a parent and is never handed to `handle`, so a root element that
  // matches is neither removed nor edited.
  pushChildren(*doc.Root());
  while (!pending.empty()) {
    // The pair is copied out before pop_back destroys its slot. For a root with children A and B,
    // where A holds a1 and a2, the visits run B, A, a2, a1.
    auto [parent, child] = pending.back();
    pending.pop_back();
    // After a true answer the child may be gone, so it must not be touched again.
    if (!handle(*parent, *child)) pushChildren(*child);
  }
}

// Removes every div whose whole class value is `className`, with its subtree.
void RemoveDivsOfClass(TXMLDoc& doc, const char* className) {
  WalkXHTMLElements(doc, [className](TXMLNode& parent, TXMLNode& child) {
    // The element name is compared exactly, so "DIV" does not match. A div of another class
    // answers false and is searched further, which finds matching divs nested in it.
    if (child.Name() != "div" || !XMLNodeHasClass(child, className)) return false;
    parent.NodeRemove(&child);
    return true;
  });
}

// At most one of the two flags comes out true; for any other configured application both are
// false.
TRef<IHTMLDisplayParams> HeaderDisplayParams() {
  TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
  const TpmsApplication application = MessageModifierFactory()->ConfiguredApplication();
  params->SetForBestPractice(application == TpmsApplication::pmsBP);
  params->SetForMedicalDirector(application == TpmsApplication::pmsMD);
  return params;
}

}  // namespace

// Edits the segments in place and leaves the translator pointer as it is. The flag for a single
// message is ignored, so the displays of every message shown are processed.
std::string THTMLDisplayManipulation::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  THL7MsgTranslator& source = *translator;
  source.GetHL7Message()->SetRewritable(true);
  const TRef<IHL7CE> html = TextToCE("HTML^^AUSPDI");
  // The count is read once, so an override of ProcessHTMLDisplaySegment may change fields but must
  // not add or remove segments.
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (source.GetSegmentName(index) != "OBX") continue;
    TRef<IOBX> obx = Supports<IOBX>(source.GetSegment(index));
    if (IsHTMLDisplay(obx, html)) ProcessHTMLDisplaySegment(obx);
  }
  return {};
}

void TXHTMLDocManipulation::ProcessHTMLDisplaySegment(const TRef<IOBX>& obx) {
  EditDisplayText(obx, [this](const std::string& html) { return ProcessHTML(html); });
}

// Subclasses that need the parsed tree override ProcessXHTML and inherit the parsing and writing;
// those that work on the raw text derive from TXHTMLDocManipulation and override ProcessHTML
// instead.
std::string TXHTMLManip::ProcessHTML(const std::string& html) {
  return EditXHTMLText(html, [this](TXMLDoc& doc) { ProcessXHTML(doc); });
}

void TConvertHTMLDisplayEDToFT::ProcessHTMLDisplaySegment(const TRef<IOBX>& obx) {
  if (obx->GetValue_Type() != "ED") return;
  TRef<IHL7ED> ed = DisplayED(obx);
  if (!ed) return;
  // The document is taken out as a string while OBX-2 still says ED; after the switch to FT the
  // value is fetched again as a simple type to receive it.
  const std::string text = ed->LoadDataString();
  obx->SetValue_Type("FT");
  if (TRef<IHL7SimpleTypes> value = DisplayValue(obx)) value->SetSimpleTypeValue(text);
}

void TConvertHTMLDisplayFTToED::ProcessHTMLDisplaySegment(const TRef<IOBX>& obx) {
  if (obx->GetValue_Type() != "FT" || !NamesHTMLDisplay(obx)) return;
  TRef<IHL7SimpleTypes> value = DisplayValue(obx);
  // The text is read while the value is still an FT. A missing value counts as empty text, and
  // OBX-2 is changed all the same.
  const std::string text = value ? value->GetSimpleTypeValue(false) : std::string();
  obx->SetValue_Type("ED");
  if (TRef<IHL7ED> ed = DisplayED(obx))
    ed->AddString(text, THL7ED_Type::edMachineReadableText, THL7ED_SubType::stHTML,
                  THL7ED_Encoding::enBase64);
}

void THTMLDisplaySegmentDeleteOBR3TextComponent::ProcessHTMLDisplaySegment(const TRef<IOBX>& obx) {
  // "HTML^Display^AUSPDI" becomes "HTML^^AUSPDI". The identifier and coding system stay, so later
  // decorators still recognise the segment.
  obx->GetObservation_Identifier()->SetText("");
}

std::string TXHTMLToHTML::ProcessHTML(const std::string& html) {
  // No XML is parsed. The cut also drops an XML declaration standing before the html element,
  // after which EditXHTMLText finds no "<?xml" there and skips the document, so decorators that
  // edit the tree have to run earlier in a chain.
  return StripBeforeHTMLTag(html);
}

void TXHTMLStripPatientHeader::ProcessXHTML(TXMLDoc& doc) {
  // This class value differs from the "patientHeader" that TXHTMLReplacePatientHeader looks for,
  // so the two decorators act on different divs.
  RemoveDivsOfClass(doc, "sendingAuthorityHeader");
}

void TXHTMLStripResultsHeader::ProcessXHTML(TXMLDoc& doc) {
  RemoveDivsOfClass(doc, "resultsHeaderContainer");
}

void TXHTMLRemoveHyperlinkTarget::ProcessXHTML(TXMLDoc& doc) {
  WalkXHTMLElements(doc, [](TXMLNode&, TXMLNode& child) {
    if (child.Name() != "a" || !child.HasAttribute("target")) return false;
    child.Attributes()->DeleteAttributeByName("target");
    // The content of a changed link is not searched, which suits XHTML, where a link may not
    // contain another link.
    return true;
  });
}

void TXHTMLRemoveHTMLParentNodeAttributes::ProcessXHTML(TXMLDoc& doc) {
  // WalkXHTMLElements never passes the root to its handler, hence the separate helper.
  ClearRootAttributes(doc);
}

std::string TConvertHTMLUnicodeCharsToDecimalEntities::EncodeHTMLText(const std::string& text) {
  // The false asks for decimal references; the hexadecimal subclass passes true. That subclass
  // overrides just this method and inherits the loading and storing of the display.
  return EncodeNonASCIIAsHTMLEntities(text, false);
}

std::string TConvertHTMLUnicodeCharsToHexEntities::EncodeHTMLText(const std::string& text) {
  // The references in upper-case hexadecimal: each run of non-ASCII bytes is encoded on its own
  // (it becomes references only) and its digits raised; the ASCII text between is kept as it is.
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // In UTF-8 every byte of a multi-byte character is 0x80 or above, so a run never splits a
    // character.
    std::size_t end = at;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
    if (end == at) {
      while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
      out.append(text, at, end - at);
    } else {
      // For "café" the run C3 A9 gives "&#xe9;" and is appended as "&#xE9;"; the "x" lies outside
      // a to f and stays lower case. Raising the whole text instead would also alter its ordinary
      // letters.
      for (char ch :
           EncodeNonASCIIAsHTMLEntities(std::string_view(text).substr(at, end - at), true))
        out += ch >= 'a' && ch <= 'f' ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    // One of the two loops has moved `end` past `at`, so each pass makes progress and the walk
    // ends.
    at = end;
  }
  return out;
}

void TConvertHTMLUnicodeCharsToDecimalEntities::ProcessHTMLDisplaySegment(const TRef<IOBX>& obx) {
  const std::string type = obx->GetValue_Type();
  // The type is compared exactly here, unlike in EditDisplayText, and the text needs no "<?xml" to
  // be converted.
  if (type == "ED") {
    TRef<IHL7ED> ed = DisplayED(obx);
    if (!ed) return;
    THL7ED_Type dataType = THL7ED_Type::edNone;
    THL7ED_SubType subType = THL7ED_SubType::stNone;
    const std::string text = ed->LoadDataString(dataType, subType);
    const THL7ED_Encoding encoding = ed->GetEncodingType();
    // Stored over the old document without clearing the ED first: clearing would also drop its
    // source application, and a refused encoding would leave the display empty.
    ed->AddString(EncodeHTMLText(text), dataType, subType, encoding);
  } else if (type == "FT" && NamesHTMLDisplay(obx)) {
    if (TRef<IHL7SimpleTypes> value = DisplayValue(obx))
      value->SetSimpleTypeValue(EncodeHTMLText(value->GetSimpleTypeValue(false)));
  }
}

// Defined here, where HL7Combo.h is included, because destroying the unique_ptr needs the complete
// THL7Combo.
TXHTMLReplacePatientHeader::~TXHTMLReplacePatientHeader() = default;

void TXHTMLReplacePatientHeader::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  source.GetHL7Message()->SetRewritable(true);
  // The object keeps these between messages, so they are cleared first; otherwise one patient's
  // segments could end up in the header of another message.
  FPID = nullptr;
  FOBR = nullptr;
  FPV1 = nullptr;
  TRef<IMSH> msh;
  const std::int32_t mshIndex = source.IndexOfFirst("MSH");
  if (mshIndex >= 0) source.RetrieveSegment<IMSH>(mshIndex, msh);
  const std::string type = msh ? msh->GetMessage_Type()->GetMessageType() : std::string();
  // A message without an MSH has an empty type and is copied whole here too, before the check for
  // PID and OBR can throw.
  if (type != "ORU" && type != "REF") {
    CopyCurrentMessage(source);
    return;
  }
  source.FirstOfSegmentType<IPID>("PID", FPID);
  source.FirstOfSegmentType<IOBR>("OBR", FOBR);
  if (type == "REF") {
    // The scratch message is created at the first referral and reused; Clear drops the previous
    // referral's visit. FPV1 then points to a new PV1, not to the one the referral may carry, and
    // without a recipient its consulting doctor stays unset.
    if (!FScratch) FScratch = std::make_unique<THL7Combo>();
    FScratch->Clear();
    FPV1 = FScratch->AddPV1();
    if (TRef<IHL7XCN> recipient = FindIntendedRecipient(source, mshIndex, false))
      FPV1->SetConsulting_Doctor(0, recipient);
  } else {
    source.FirstOfSegmentType<IPV1>("PV1", FPV1);
  }
  // Checked before any segment is copied, and even when the message has no HTML display. A missing
  // PV1 is accepted.
  if (!FPID || !FOBR) throw EAssertionFailed(kReplacePatientHeaderNeedsPIDAndOBR);
  const TRef<IHL7CE> html = TextToCE("HTML^^AUSPDI");
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (source.GetSegmentName(index) == "OBX") {
      TRef<IOBX> obx = Supports<IOBX>(source.GetSegment(index));
      if (IsHTMLDisplay(obx, html)) ProcessHTMLDisplaySegment(obx);
    }
    // Every segment is copied, and an edited OBX only after its edit, so that the output carries
    // the new header.
    CopySegmentAt(source, index);
  }
}

void TXHTMLReplacePatientHeader::ProcessHTMLDisplaySegment(const TRef<IOBX>& obx) {
  EditDisplayText(obx, [this](const std::string& xml) {
    return EditXHTMLText(xml, [this](TXMLDoc& doc) { ProcessXHTML(doc); });
  });
}

void TXHTMLReplacePatientHeader::ProcessXHTML(TXMLDoc& doc) {
  const TRef<IHTMLDisplayParams> params = HeaderDisplayParams();
  WalkXHTMLElements(doc, [this, &params](TXMLNode& parent, TXMLNode& child) {
    if (child.Name() != "div" || !XMLNodeHasClass(child, "patientHeader")) return false;
    // From here on only `parent` is used. The replacement is not on the walk's list, so it is not
    // matched again although it has the same class; two matching divs under one parent yield two
    // new ones at its end.
    parent.NodeRemove(&child);
    TXMLNode* header = parent.NodeNew("div");
    header->AttributeAdd("class", "patientHeader");
    TRef<IHTMLforPatientHeader> generator = MakeRef<TebHeaderHTMLGeneration>();
    generator->SetHeaderType(TebReportHeaderType::rhSimpleReport);
    generator->SetPID(FPID);
    generator->SetOBR(FOBR);
    generator->SetPV1(FPV1);
    generator->GenerateHTML(header, params);
    return true;
  });
}

// The abstract bases are left out, since they cannot be instantiated. Each name repeats its class
// name exactly.
void RegisterHTMLDisplayDecorators() {
  RegisterDecoratorClass<TConvertHTMLDisplayEDToFT>("TConvertHTMLDisplayEDToFT");
  RegisterDecoratorClass<TConvertHTMLDisplayFTToED>("TConvertHTMLDisplayFTToED");
  RegisterDecoratorClass<THTMLDisplaySegmentDeleteOBR3TextComponent>(
      "THTMLDisplaySegmentDeleteOBR3TextComponent");
  RegisterDecoratorClass<TXHTMLToHTML>("TXHTMLToHTML");
  RegisterDecoratorClass<TXHTMLStripPatientHeader>("TXHTMLStripPatientHeader");
  RegisterDecoratorClass<TXHTMLStripResultsHeader>("TXHTMLStripResultsHeader");
  RegisterDecoratorClass<TXHTMLRemoveHyperlinkTarget>("TXHTMLRemoveHyperlinkTarget");
  RegisterDecoratorClass<TXHTMLRemoveHTMLParentNodeAttributes>(
      "TXHTMLRemoveHTMLParentNodeAttributes");
  RegisterDecoratorClass<TConvertHTMLUnicodeCharsToDecimalEntities>(
      "TConvertHTMLUnicodeCharsToDecimalEntities");
  RegisterDecoratorClass<TConvertHTMLUnicodeCharsToHexEntities>(
      "TConvertHTMLUnicodeCharsToHexEntities");
  RegisterDecoratorClass<TXHTMLReplacePatientHeader>("TXHTMLReplacePatientHeader");
}

}  // namespace halyard
