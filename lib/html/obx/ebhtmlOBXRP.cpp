// Reference-pointer rows of the result table.
#include "html/obx/ebhtmlOBXRP.h"

#include "XML/XMLLite.h"
#include "collections/HDValue.h"
#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/util/HL7UtilSegments.h"
#include "html/xhtml/UHTMLText.h"
#include "util/ebSHA1.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kRPInsecureLinkNotice =
    "This hyperlink has been removed for privacy and safety because the sender did not send a "
    "secure hyperlink (https://)";
constexpr const char* kRPBold = "font-weight:bold";
constexpr const char* kRPSpaces = "&nbsp; &nbsp;";

TXMLNode* RPCell(TXMLNode* row, int colSpan) {
  TXMLNode* cell = row->NodeNew("td");
  cell->AttributeAdd("colspan", colSpan);
  return cell;
}

TXMLNode* RPLink(TXMLNode* parent, const std::string& href, const std::string& text) {
  TXMLNode* link = parent->NodeNew("a");
  link->AttributeAdd("href", href);
  link->AttributeAdd("class", "Action");
  link->SetValueDirect(OBXRowText(text));
  return link;
}

bool RPIsImage(THL7ED_Type type) {
  return type == THL7ED_Type::edImage || type == THL7ED_Type::edNonScannedImage ||
         type == THL7ED_Type::edScannedDocument || type == THL7ED_Type::edScannedImage;
}

std::string RPObservationDate(TOBXValueDisplay& display, const TRef<IOBX>& obx) {
  return obx->GetDate_Of_Observation().empty() ? std::string() : display.GetDateofObservation();
}

}  // namespace

bool IsHTTPSLink(const std::string& link) {
  return link.size() >= 8 && SameText(std::string_view(link).substr(0, 8), "https://");
}

bool TebhtmlOBXRP::CanRender(const std::string& key) { return SameText(key, "RP"); }

void TebhtmlOBXRP::RenderHTML(TXMLNode* parentNode,
                              const TRef<IHTMLDisplayParams>& displayParams, std::int32_t&,
                              const TRef<IDisplaySegmentType>&) {
  TRef<IHL7RP> pointer = Supports<IHL7RP>(OBX()->GetObservation_Value(0));
  if (!pointer) throw EInvalidCast("Interface not supported");
  TRef<IHTMLConfig> config = FrameworkConfig()->HTMLConfig();
  TRef<IHL7HD> application = pointer->GetApplicationID();
  const std::string namespaceID = application->GetNameSpaceID();
  const std::string universalID = application->GetUniversalID();
  const std::string universalIDType = application->GetUniversalIDType();
  const std::string label = OBX()->GetObservation_Identifier()->GetText();
  THL7ED_Type type = THL7ED_Type::edNone;
  THL7ED_SubType subType = THL7ED_SubType::stNone;
  pointer->DataTypesPresent(type, subType);

  std::string caption = OBXRowText("Remote Data (" + pointer->GetTypeOfData() + " : " +
                                   pointer->GetSubType() + " : " + namespaceID + ")");
  if (displayParams->GetForPrinter() && !config->GetImageCapOnPrint()) caption.clear();

  if (SameText(universalIDType, "URI")) {
    std::string target = pointer->GetPointer();
    if (displayParams->GetForMedicalDirector()) target = ReplaceAll(target, "%", "%25");
    const std::string link = universalID + target;
    if (!IsHTTPSLink(link) && !displayParams->GetAllowInsecureRP_URI_Links()) {
      TXMLNode* cell = RPCell(parentNode->NodeNew("tr"), 6);
      cell->AttributeAdd("align", "left");
      cell->NodeNew("b")->SetValueDirect(
          OBXRowText(label + " {" + kRPInsecureLinkNotice + "}"));
      return;
    }
    if (displayParams->GetForTxTextControl()) {
      if (!displayParams->GetAdditionalLinksHeaderAdded()) {
        TXMLNode* span = RPCell(parentNode->NodeNew("tr"), 1)->NodeNew("span");
        span->AttributeAdd("style", kRPBold);
        span->SetValueDirect(OBXRowText("Additional Links"));
        displayParams->SetAdditionalLinksHeaderAdded(true);
      }
      TXMLNode* cell = RPCell(parentNode->NodeNew("tr"), 6);
      cell->AttributeAdd("align", "left");
      TXMLNode* anchor;
      if (displayParams->GetForBestPractice()) {
        if (!displayParams->GetInlineViewerAdded()) {
          TXMLNode* viewer = cell->NodeNew("A");
          viewer->AttributeAdd("HREF", link);
          viewer->SetValueAsString("VIEWINLINE");
          displayParams->SetInlineViewerAdded(true);
        }
        anchor = cell->NodeNew("a");
        anchor->AttributeAdd("href", universalID + FormEncode(pointer->GetPointer()));
      } else {
        anchor = cell->NodeNew("a");
        anchor->AttributeAdd("href", link);
      }
      anchor->AttributeAdd("target", "_blank");
      anchor->AttributeAdd("class", "Action");
      anchor->SetValueDirect(OBXRowText(label));
      if (displayParams->GetForPractix()) {
        cell->NodeNew("br");
        cell->AddTextNode(OBXRowText("(click and press enter to load link)"));
      }
      return;
    }
    if (displayParams->GetShowRPLinkAsText()) {
      TXMLNode* span = RPCell(parentNode->NodeNew("tr"), 1)->NodeNew("span");
      span->AttributeAdd("style", kRPBold);
      span->SetValueDirect(OBXRowText("Please see additional patient information below"));
      parentNode->NodeNew("tr")->NodeNew("td")->SetValueDirect(
          OBXRowText("(Copy and paste the link below into your browser)"));
      RPCell(parentNode->NodeNew("tr"), displayParams->GetColSpan())
          ->NodeNew("span")
          ->SetValueDirect(OBXRowText(label) + ":<br />" + OBXRowText(link));
      return;
    }
    TXMLNode* row = parentNode->NodeNew("tr");
    RPCell(row, 1)->SetValueDirect(OBXRowText("Referenced Document"));
    TXMLNode* cell = RPCell(row, 3);
    cell->AttributeAdd("align", "left");
    cell->AddTextNode(kRPSpaces);
    RPLink(cell, universalID + pointer->GetPointer(), label);
    TXMLNode* date = row->NodeNew("td");
    date->AttributeAdd("align", "left");
    if (!OBX()->GetDate_Of_Observation().empty()) {
      date->SetValueDirect(HTMLNonBlank(OBXRowText(OBXValueDisplay().GetDateofObservation())));
    }
    return;
  }

  if (SameText(namespaceID, "file") && universalID.empty() && universalIDType.empty()) {
    // The renderer never opens a file: the link asks the page for its warning.
    TXMLNode* row = parentNode->NodeNew("tr");
    if (!label.empty()) RPCell(row, 1)->SetValueDirect(OBXRowText(label));
    TXMLNode* cell = RPCell(row, 4);
    cell->AttributeAdd("align", "left");
    cell->AddTextNode(kRPSpaces);
    const std::string fileLink = "file://" + pointer->GetPointer();
    RPLink(cell, "action=BLOCK_FILE_SHELL_WARNING&FILENAME=" + FormEncode(fileLink), fileLink);
    return;
  }

  if (RPIsImage(type)) {
    if (!label.empty()) RPCell(parentNode->NodeNew("tr"), 5)->SetValueDirect(OBXRowText(label));
    FSRCValue = displayParams->GetForWeb() || displayParams->GetForWebOnline()
                    ? "/rest/online/RPimage?src=" + FormEncode(SHA1HexOfString(RPToText(pointer)))
                    : "hl7://" + FormEncode(THL7RPDecoder::RPToString(pointer));
    TXMLNode* cell = RPCell(AddRow(parentNode, displayParams), 5);
    cell->AttributeAdd("align", "left");
    TXMLNode* image = cell->NodeNew("img");
    image->AttributeAdd("src", FSRCValue);
    if (type == THL7ED_Type::edImage && !displayParams->GetShowExtraLinks()) {
      image->AttributeAdd("width",
                          std::to_string(config->GetProfessionalPrintImagePercent()) + "%");
    }
    cell->NodeNew("br");
    cell->AddTextNode(caption);
    if (displayParams->GetShowExtraLinks() && !displayParams->GetForPrinter()) {
      TXMLNode* saveCell = RPCell(AddRow(parentNode, displayParams), 5);
      saveCell->AttributeAdd("align", "left");
      saveCell->AddTextNode(kRPSpaces);
      // The suggested name is the patient's file name, the set ID and the subtype, made safe.
      const std::string fileName = MakeSafeFileName(displayParams->GetPatient_Filename() + "_" +
                                                    OBX()->GetSet_ID() + "." +
                                                    pointer->GetSubType());
      AddSaveAsLink(saveCell, "action=SAVE_RP_STREAM-" + FSRCValue + "|" + fileName, "Action",
                    "Save_as.gif");
    }
    return;
  }

  if (IsArchetypeObservation(OBX())) return;
  if (type == THL7ED_Type::edApplication && namespaceID == "Observation Result" &&
      universalID == "HL7ORU" && universalIDType == "L") {
    TRef<IHL7EI> entity = TextToEI(pointer->GetPointer());
    TXMLNode* row = parentNode->NodeNew("tr");
    RPCell(row, 1)->SetValueDirect(OBXRowText("Referenced Document"));
    TXMLNode* cell = RPCell(row, 3);
    cell->AttributeAdd("align", "left");
    cell->AddTextNode(kRPSpaces);
    std::string parts[4];
    if (entity) {
      parts[0] = entity->GetEntityIdentifier();
      parts[1] = entity->GetNameSpaceID();
      parts[2] = entity->GetUniversalID();
      parts[3] = entity->GetUniversalIDType();
    }
    const std::string href = "action=RETRIEVE_RESULT&EI=" + FormEncode(parts[0]) +
                             "&NamespaceID=" + FormEncode(parts[1]) +
                             "&UniversalID=" + FormEncode(parts[2]) +
                             "&UniversalIDType=" + FormEncode(parts[3]);
    RPLink(cell, href, label);
    const std::string date = RPObservationDate(OBXValueDisplay(), OBX());
    TXMLNode* last = row->NodeNew("td");
    last->AttributeAdd("align", "left");
    last->SetValueDirect(
        HTMLNonBlank(OBXRowText(date.empty() ? OBXValueDisplay().GetDisplayText() : date)));
    return;
  }
  TXMLNode* panel = RPCell(parentNode->NodeNew("tr"), 5)->NodeNew("panel");
  panel->AttributeAdd("name", "RP:" + pointer->GetTypeOfData() + ":" + pointer->GetSubType());
  panel->AttributeAdd("src", FSRCValue);
  panel->AttributeAdd("align", "left");
  panel->AttributeAdd("alt", "This is a RP value type that cannot be displayed");
  panel->AttributeAdd("height", 20);
}

bool TebhtmlOBXRP::GetImage(std::int32_t index, std::string& name, void*& imageObject,
                            TStringList* images) {
  imageObject = nullptr;
  name = FSRCValue;
  const std::size_t equals = name.find('=');
  if (equals != std::string::npos) name = "RP\\" + name.substr(equals + 1);
  if (index != 0 || name.empty() || !images || images->IndexOf(name) >= 0) return false;
  TRef<IHL7RP> pointer = Supports<IHL7RP>(OBX()->GetObservation_Value(0));
  if (!pointer) return false;
  auto stream = std::make_unique<TMemoryStream>();
  const std::string text = RPToText(pointer);
  stream->Write(text.data(), static_cast<std::int64_t>(text.size()));
  stream->SetPosition(0);
  imageObject = static_cast<TStream*>(stream.release());
  return true;
}

void RegisterOBXRPRenderer() {
  RegisterOBXLineRenderer(OBXLineRendererClassOf<TebhtmlOBXRP>("TebhtmlOBXRP", TOBXLinePlace::RP));
}

}  // namespace halyard
