// The printed prescription page: the document skeleton, the boxes of the paper form and of the
// evidence page, the right half copied from the left, font fitting and the embedded pictures.
#include "prescribing/UPrescriptionHTMLGenerator.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "XML/XMLLite.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "html/style/ebBarcode.h"
#include "html/xhtml/UCreateHTML.h"
#include "html/xhtml/UHTMLText.h"
#include "prescribing/PrescriptionImages.h"
#include "prescribing/PrescriptionTextFit.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionData.h"
#include "prescribing/ebPrescriptionIntf.h"
#include "util/ebBase64.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kPNGDataURIPrefix = "data:image/png;base64,";
constexpr const char* kDoctorsCopy = "Doctor's copy";
constexpr const char* kHICDVACopy = "HIC/DVA copy";
constexpr const char* kNotALegalPrescription =
    "This document is not a legal prescription. Do not sign this document.";

// The ids of the left half renamed with "Right" in its copy, in this order; the picture boxes
// only when the prescription has a token.
constexpr const char* kRightHalfIds[] = {
    "PrescriberDetail", "PrescriberNumber", "ScriptNumber", "PatientMedicareNumber",
    "PBENumber", "PatientSafetyNet", "PatientConcession", "PatientName", "PatientCTG",
    "PatientAddress", "PrescriptionDate", "PrescriptionScriptID", "PBS", "RPBS",
    "NonPBSHatch", "NonPBS", "NoBrandSubstitute", "MedicationList", "OtherDetails"};
constexpr const char* kRightHalfPictureIds[] = {"PDSLogo", "PDSTopLogo", "PDSBarcode"};

std::string RxDateText(TDateTime value) {
  return DateToStr(value);
}

std::string PNGDataURI(const std::string& pngBytes) {
  return kPNGDataURIPrefix + Base64EncodeAnsi(pngBytes);
}

std::string StreamBytes(TMemoryStream& stream) {
  return std::string(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

std::string BarcodeDataURI(std::string_view token, bool qrCode) {
  TMemoryStream stream;
  if (qrCode)
    RenderBarcodePNG(stream, token, 150, 150, kBarcodeTypeQRCode, 5, 5);
  else
    Code128ToPNGStream(token, stream, false, 250, 50);
  return PNGDataURI(StreamBytes(stream));
}

// A deep copy of the element: attributes, markup content and child elements, no comments and no
// layout text.
std::unique_ptr<TXMLNode> CopyRxElement(const TXMLNode& source) {
  auto copy = std::make_unique<TXMLNode>(source.Name());
  if (const TXMLAttributeList* attributes = source.Attributes()) {
    for (int i = 0; i < attributes->Count(); ++i) {
      const TXMLAttribute* attribute = attributes->Items(i);
      copy->AttributeAddDirect(attribute->Name(), attribute->ValueDirect());
    }
  }
  copy->SetValueDirect(source.ValueDirect());
  if (const TXMLNodeList* nodes = source.Nodes()) {
    for (int i = 0; i < nodes->Count(); ++i) {
      const TXMLNode* child = nodes->Items(i);
      if (child->IsElement()) copy->AddNode(CopyRxElement(*child));
    }
  }
  return copy;
}

TXMLNode* FindRxElementByID(TXMLNode* node, std::string_view id) {
  if (node->IsElement() && node->HasAttribute("id") && node->GetAttributeByName("id") == id)
    return node;
  if (const TXMLNodeList* nodes = node->Nodes()) {
    for (int i = 0; i < nodes->Count(); ++i) {
      TXMLNode* child = nodes->Items(i);
      if (!child->IsElement()) continue;
      if (TXMLNode* found = FindRxElementByID(child, id)) return found;
    }
  }
  return nullptr;
}

void LogRxLine(const std::string& line) {
  try {
    if (const TRef<IFramework> framework = Framework())
      if (const TRef<IebLog> log = framework->Log()) log->SendMsg(4, 0, line);
  } catch (const Exception&) {
    // No framework running (a tool or test): nothing to log to.
  }
}

// One box: name, parent, depth, class and content; the flags through the section's own calls.
struct TRxBox {
  const char* name;
  int indent;
  std::string nodeClass;
  std::string content;
  bool parent = false;
  bool lastChild = false;
};

TXMLNode* AddRxBox(TXMLNode* parentNode, const TRxBox& box, std::string_view id) {
  TPrescriptionSection section;
  section.Name = box.name;
  section.ParentNode = parentNode;
  section.Indent = box.indent;
  section.NodeClass = box.nodeClass;
  section.Content = box.content;
  if (box.parent) section.IsParent();
  if (box.lastChild) section.IsLastChild();
  return section.XMLNode(id);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPrescriptionSection

std::string TPrescriptionSection::GetContent() const {
  if (Content.empty() && !FIsParent) return "&nbsp;";
  return Content;
}

std::string TPrescriptionSection::Millimetres(double value) {
  return FormatFloat("#,##0.00", value) + "mm";
}

TXMLNode* TPrescriptionSection::XMLNode(std::string_view id) {
  if (!ParentNode) return nullptr;
  ParentNode->AddCommentNode(" " + Name + " ");
  ParentNode->AddTextNode("\n" + std::string(static_cast<std::size_t>(std::max(Indent, 0)), '\t'));
  TXMLNode* element = ParentNode->NodeNew("div");
  element->SetValueDirect(GetContent());
  element->AttributeAdd("class", Trim("abs " + NodeClass));
  if (!id.empty()) element->AttributeAdd("id", id);
  if (FIsParent) {
    element->AddTextNode("\n" + std::string(static_cast<std::size_t>(Indent + 1), '\t'));
  } else {
    const int tabs = std::max(FIsLastChild ? Indent - 1 : Indent, 0);
    ParentNode->AddTextNode("\n" + std::string(static_cast<std::size_t>(tabs), '\t'));
  }
  return element;
}

// ---------------------------------------------------------------------------------------------
// TPrescriptionHTMLGenerator

TPrescriptionHTMLGenerator::TPrescriptionHTMLGenerator(TRef<IQDPrescriptionData> data)
    : FData(std::move(data)) {
  if (!FData) throw EQDException("A prescription page needs a prescription");
  ShowPDSBarcode = !FData->GetPrescriptionToken()->GetToken().empty();
}

TPrescriptionHTMLGenerator::~TPrescriptionHTMLGenerator() = default;

TRef<IQDMedicationItem> TPrescriptionHTMLGenerator::Medication() const {
  const TRef<IQDMedicationItemList> list = FData->GetMedicationList();
  if (!list || list->GetCount() == 0) return nullptr;
  return list->GetMedication(0);
}

std::string TPrescriptionHTMLGenerator::AsString() {
  TXMLDoc document;
  TNativeHTML::SetupRoot(document);
  TXMLNode* root = document.Root();
  const bool paper = FData->GetPrescriptionSelection() == TPrescriptionSelectionType::psltPaper;
  root->AddTextNode("\n");
  TXMLNode* head = root->NodeNew("head");
  head->NodeNew("title")->SetValueAsString(paper ? kPaperPageTitle : kEvidencePageTitle);
  TXMLNode* style = head->NodeNew("style");
  style->AttributeAdd("type", "text/css");
  style->SetValueAsString("\n" + (paper ? PaperStyleSheet() : EvidenceStyleSheet()));
  root->AddTextNode("\n");
  TXMLNode* body = root->NodeNew("body");
  body->AttributeAdd("class", "prescriptionBody");
  body->AddTextNode("\n");
  if (paper)
    BuildPaperPage(body);
  else
    BuildEvidencePage(body);
  root->AddTextNode("\n");
  return document.WriteToString();
}

void TPrescriptionHTMLGenerator::BuildPaperPage(TXMLNode* body) {
  if (ShowDebug) {
    const char* guides[] = {"1cm Fixed Guide Lines: Top", "1cm Fixed Guide Lines: Left",
                            "1cm Fixed Guide Lines: Bottom", "1cm Fixed Guide Lines: Right"};
    for (int i = 0; i < 4; ++i)
      AddRxBox(body, {guides[i], 1, "", "&nbsp;", false, i == 3}, "");
  }
  BuildPaperHalf(body);
  // The left half is the last element added to the body.
  TXMLNode* leftHalf = nullptr;
  const TXMLNodeList* nodes = body->Nodes();
  for (int i = nodes->Count() - 1; i >= 0 && !leftHalf; --i)
    if (nodes->Items(i)->IsElement()) leftHalf = nodes->Items(i);
  body->AddCommentNode(" Right Side of the Prescription ");
  body->AddTextNode("\n");
  std::unique_ptr<TXMLNode> right = CopyRxElement(*leftHalf);
  right->SetAttributeByName("class", "abs right_side");
  for (const char* id : kRightHalfIds)
    if (TXMLNode* found = FindRxElementByID(right.get(), id))
      found->SetAttributeByName("id", std::string(id) + "Right");
  if (ShowPDSBarcode) {
    for (const char* id : kRightHalfPictureIds)
      if (TXMLNode* found = FindRxElementByID(right.get(), id))
        found->SetAttributeByName("id", std::string(id) + "Right");
  }
  TXMLNode* rightHalf = right.get();
  body->AddNode(std::move(right));
  body->AddTextNode("\n");
  if (FData->GetAuthorityRequired()) {
    if (TXMLNode* details = FindRxElementByID(rightHalf, "OtherDetailsRight")) {
      std::string content = details->ValueDirect();
      const std::size_t at = content.find(kDoctorsCopy);
      if (at != std::string::npos) {
        content.replace(at, std::string_view(kDoctorsCopy).size(), kHICDVACopy);
        details->SetValueDirect(content);
      }
    }
  }
}

void TPrescriptionHTMLGenerator::BuildPaperHalf(TXMLNode* body) {
  const TRef<IPrescriber> prescriber = FData->GetPrescriber();
  const TRef<IQDMedicationItem> first = Medication();
  const TPrescriptionType firstType =
      first ? first->GetPrescriptionType() : TPrescriptionType::ptPrivate;
  const bool pbsScheme =
      first && (firstType == TPrescriptionType::ptPBS || firstType == TPrescriptionType::ptRPBS);
  const bool privateScheme = first && firstType == TPrescriptionType::ptPrivate;

  TXMLNode* half = AddRxBox(body, {"Left Side of the Prescription", 0, "left_side", "", true}, "");
  TXMLNode* top = AddRxBox(half, {"Top Section", 1, "top_section", "", true}, "");
  TXMLNode* topBox = AddRxBox(top, {"Top Box", 2, "top_box", "", true}, "");
  AddRxBox(topBox, {"Prescriber Details", 3, "prescriber_detail", PrescriberDetailsHTML(), false,
                    true},
           "PrescriberDetail");
  if (ShowPDSBarcode) {
    AddRxBox(top,
             {"PDS Top Logo Section", 3, "",
              "<img id=\"PDSLogoImg\" src=\"" + LogoDataURI() + "\" alt=\"ePrescribing Top Logo\" />"},
             "PDSTopLogo");
  }
  TXMLNode* numbers = AddRxBox(top, {"Numbers", 2, "numbers", "", true}, "");
  AddRxBox(numbers,
           {"Prescriber No.", 3, "prescriber_number", Escaped(prescriber->GetPrescriberNumber())},
           "PrescriberNumber");
  TXMLNode* authority = AddRxBox(top, {"Authority Number", 2, "authority_number", "", true}, "");
  if (!Trim(FData->GetScriptNumber()).empty()) {
    AddRxBox(authority,
             {"Script Number", 3, "script_number",
              "PBS/DVA AUTHORITY SCRIPT No.: " + Escaped(FData->GetScriptNumber()), false, true},
             "ScriptNumber");
  }

  TXMLNode* patient = AddRxBox(half, {"Patient Info Section", 1, "patient_info", "", true}, "");
  AddRxBox(patient,
           {"Patient's Medicare No.", 2, "patient_medicare",
            Escaped(FData->GetPatientMedicareNumber())},
           "PatientMedicareNumber");
  AddRxBox(patient, {"PBE Number", 2, "pbe_number", Escaped(FData->GetPBENumber())}, "PBENumber");
  AddRxBox(patient,
           {"Safety Net Tick Box", 2, "patient_safetynet", CrossHTML(FData->GetSafetyNet())},
           "PatientSafetyNet");
  AddRxBox(patient,
           {"Concessional Tick Box", 2, "patient_concession", CrossHTML(FData->GetConcessional())},
           "PatientConcession");
  AddRxBox(patient, {"Patients Name", 2, "patient_name", PatientNameHTML()}, "PatientName");
  if (first && first->GetClosingTheGap()) {
    AddRxBox(patient, {"Patients CTG", 2, "patient_ctg", Escaped(first->GetCTGAnnotation())},
             "PatientCTG");
  }
  AddRxBox(patient, {"Patient Address", 2, "patient_address", PatientAddressHTML()},
           "PatientAddress");
  AddRxBox(patient, {"Date", 2, "prescription_date", Escaped(RxDateText(FData->GetDate()))},
           "PrescriptionDate");
  AddRxBox(patient,
           {"ScriptID", 2, "prescription_scriptID",
            "Script ID: " + Escaped(FData->GetPrescriptionPlacerOrderNumberID())},
           "PrescriptionScriptID");
  if (pbsScheme) {
    AddRxBox(patient, {"PBS", 2, "prescription_pbs", TickHTML(firstType == TPrescriptionType::ptPBS)},
             "PBS");
    AddRxBox(patient,
             {"RPBS", 2, "prescription_rpbs", TickHTML(firstType == TPrescriptionType::ptRPBS)},
             "RPBS");
  }
  if (privateScheme) {
    AddRxBox(patient,
             {"PBS Strike-Out", 2, "prescription_pbs_strike", std::string(27, 'X')},
             "NonPBSHatch");
    AddRxBox(patient, {"Non-PBS", 2, "prescription_non_pbs", "non PBS"}, "NonPBS");
  }
  AddRxBox(patient,
           {"No Brand Substitute Tick Box", 2, "prescription_nobrandsubstitue",
            CrossHTML(first && !first->GetAllowBrandSubstitution()), false, true},
           "NoBrandSubstitute");

  TXMLNode* section =
      AddRxBox(half, {"Prescription Section", 1, "prescription_section", "", true}, "");
  TXMLNode* outer = AddRxBox(section, {"Right Box Container Outer", 2, "prescription_rb", "", true}, "");
  TXMLNode* inner =
      AddRxBox(outer, {"Right Box Container Inner", 3, "prescription_rb_inner", "", true}, "");
  const std::string medicationText = MedicationListHTML(true, true, true) + ItemCountHTML();
  AddRxBox(inner,
           {"Right Box", 4, MedicationBoxClass(FitFontSize(medicationText, 10, 250, 250)),
            medicationText},
           "MedicationList");
  AddRxBox(inner, {"That bottom bit", 4, "prescription_rb_inner_bottom", SignatureBlockHTML()}, "");
  AddRxBox(inner, {"Hatched Box", 4, "hatched_pattern", "&nbsp;", false, true}, "");

  TXMLNode* signature = AddRxBox(half, {"Signature Section", 1, "signature", "", true}, "");
  if (ShowPDSBarcode) {
    const std::string token = FData->GetPrescriptionToken()->GetToken();
    AddRxBox(signature,
             {"ePrescribing Logo Section", 2, "",
              "<img id=\"PDSLogoImg\" src=\"" + LogoDataURI() + "\" alt=\"ePrescribing Logo\" />"},
             "PDSLogo");
    AddRxBox(signature,
             {"PDS Barcode Section", 2, "",
              "<img src=\"" + BarcodeDataURI(token, false) +
                  "\" alt=\"SCID Barcode\" class=\"SCIDBarcode\" /><div class=\"SCIDBarcodeText\">" +
                  Escaped(token) + "</div>"},
             "PDSBarcode");
  }
  TXMLNode* other = AddRxBox(half, {"Other Details Section", 1, "other_section", "", true}, "");
  AddRxBox(other, {"Free Text", 2, "other_detail", OtherDetailsHTML(), false, true}, "OtherDetails");
}

void TPrescriptionHTMLGenerator::BuildEvidencePage(TXMLNode* body) {
  TXMLNode* full = AddRxBox(body, {"Full width of the Prescription", 0, "both_side", "", true}, "");
  TXMLNode* top = AddRxBox(full, {"Top Section", 1, "top_section", "", true}, "");
  TXMLNode* topBox = AddRxBox(top, {"Top Box", 2, "top_box", "", true}, "");
  AddRxBox(topBox, {"Practice Header", 3, "practice_header", "Practice"}, "PracticeHeader");
  AddRxBox(topBox, {"Practice Details", 3, "practice_detail", PracticeDetailsHTML()},
           "PracticeDetail");
  AddRxBox(topBox, {"Prescriber Header", 3, "prescriber_header", "Prescriber"}, "PrescriberHeader");
  AddRxBox(topBox, {"Prescriber Details", 3, "prescriber_detail", PrescriberDetailsHTML()},
           "PrescriberDetail");
  AddRxBox(topBox, {"Patient Header", 3, "patient_header", "Patient"}, "PatientHeader");
  AddRxBox(topBox, {"Patient Details", 3, "patient_detail", PatientDetailsHTML(), false, true},
           "PatientDetail");
  TXMLNode* title = AddRxBox(top, {"Document Title", 2, "document_title", "", true}, "");
  AddRxBox(title, {"Script Title", 3, "script_title", kEvidencePageTitle, false, true},
           "ScriptTitle");
  AddRxBox(title,
           {"Script Title Emergency", 3, "script_title_emergency",
            FData->GetEmergencySupply() ? "(Emergency Supply)" : "", false, true},
           "ScriptTitle");
  TXMLNode* section =
      AddRxBox(full, {"Prescription Section", 1, "prescription_section", "", true}, "");
  AddRxBox(section,
           {"Medication Box", 2, "prescription_evidence_rb_inner_box_large",
            PrescribedDateHTML() + MedicationListHTML(true, false, false) + ItemCountHTML()},
           "MedicationList");
  TXMLNode* pds = AddRxBox(full, {"PDS Section", 1, "PDSsection", "", true}, "");
  if (ShowPDSBarcode) {
    const std::string token = FData->GetPrescriptionToken()->GetToken();
    AddRxBox(pds,
             {"ePrescribing QR Code Section", 2, "",
              "<img src=\"" + BarcodeDataURI(token, true) + "\" alt=\"SCID QRcode\" />"},
             "PDSQRcode");
    AddRxBox(pds, {"PDS Show Code", 2, "", Escaped(token)}, "PDSShowcode");
    AddRxBox(pds, {"ePrescribing Privacy Statement", 2, "", PrivacyNotice()}, "PDSPrivacy");
    AddRxBox(pds,
             {"ePrescribing No Signature Required", 2, "",
              LineHTML(kNotALegalPrescription, true, false), false, true},
             "PDSNoSign");
  }
}

std::string TPrescriptionHTMLGenerator::LogoDataURI() const {
  return PNGDataURI(std::string(PrescriptionImage(kERXLogoImage)));
}

std::string TPrescriptionHTMLGenerator::PrivacyNotice() const {
  std::vector<std::string> lines = {
      "Privacy notice: Your personal information is protected by law, including the Privacy Act "
      "1988, and is",
      "collected by the Australian Government Department of Human Services for the assessment "
      "and administration of",
      "payments and services. This information is required to process your application or "
      "claim. Your information may be used by",
      "the department or given to other parties for the purpose of research, investigation or "
      "where you have agreed, or it is",
      "required or authorised by law. You can get more information about the way in which the "
      "Department of Human Services"};
  if (PrivacyPolicyAddress.empty()) {
    LogRxLine(kPrivacyPolicyAddressUnset);
  } else {
    lines.push_back(
        "will manage your personal information, including our privacy policy at " +
        Escaped(PrivacyPolicyAddress) + " or by requesting a");
  }
  lines.push_back("copy from the department.");
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// Font fitting

int TPrescriptionHTMLGenerator::FitFontSize(std::string_view html, int startSize, int widthPixels,
                                            int heightPixels) {
  constexpr int kSmallestSize = 6;
  if (startSize <= kSmallestSize) return kSmallestSize;
  const TRef<IPrescriptionTextFit> textFit = PrescriptionTextFit();
  if (!textFit) return startSize;
  std::string text(html);
  text = ReplaceAll(text, "</b><br />", "</b>");
  text = ReplaceAll(text, "</b><hr />", "</b>");
  text = ReplaceAll(text, "&nbsp;", " ");
  text = ReplaceAll(text, "<br />", "\r\n");
  text = ReplaceAll(text, "<hr />", "\r\n\r\n");
  const auto measure = [&](int size) {
    int height = 0;
    std::string_view rest = text;
    for (;;) {
      const std::size_t open = rest.find("<b>");
      if (open == std::string_view::npos) break;
      const std::size_t close = rest.find("</b>", open + 3);
      if (close == std::string_view::npos) break;
      if (open > 0)
        height += textFit->WrappedTextHeight(rest.substr(0, open), "Arial", size, false,
                                             widthPixels, 999);
      height += textFit->WrappedTextHeight(rest.substr(open + 3, close - open - 3), "Arial", size,
                                           true, widthPixels, 999);
      rest.remove_prefix(close + 4);
    }
    std::string tail = ReplaceAll(ReplaceAll(rest, "<b>", ""), "</b>", "");
    if (!tail.empty())
      height += textFit->WrappedTextHeight(tail, "Arial", size, false, widthPixels, 999);
    return height;
  };
  int size = startSize;
  while (measure(size) > heightPixels && size > kSmallestSize) --size;
  return size;
}

std::string TPrescriptionHTMLGenerator::MedicationBoxClass(int pointSize) {
  if (pointSize >= 11) return kMedicationBoxLarge;
  if (pointSize >= 10) return kMedicationBoxNormal;
  if (pointSize >= 8) return kMedicationBoxSmall;
  return kMedicationBoxSmallest;
}

// ---------------------------------------------------------------------------------------------
// Settings

std::string ReadPrivacyPolicyAddress() {
  try {
    if (const TRef<IFramework> framework = Framework())
      if (const TRef<IebStorage> storage = framework->UserStorage())
        return Trim(storage->ReadString(kPrescribingSettingsSection, kPrivacyPolicyAddressKey, ""));
  } catch (const Exception&) {
    // No framework or settings store: the address is unset.
  }
  return {};
}

}  // namespace halyard
