// The patient banner of referral pages.
#include "html/generators/ebhtmlREFPatientHeader.h"

#include "XML/XMLLite.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "ebobj/ebFrameUtil.h"
#include "hl7/IMSHGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilMessages.h"
#include "html/generators/UPatientBanner.h"
#include "html/obx/ebhtmlOBX.h"
#include "html/xhtml/UHTMLText.h"
#include "util/UDateTimeUtils.h"
#include "util/ebString.h"

namespace halyard {
namespace {

constexpr const char* kREFGeneratedDateFormat = "d.m.yyyy hh:nn";

std::string REFGenderText(const std::string& sex) {
  if (SameText(sex, "M")) return "Male";
  if (SameText(sex, "F")) return "Female";
  if (SameText(sex, "O")) return "Other";
  return "Sex unknown";
}

std::string REFLabNumber(const TRef<IRF1>& rf1) {
  TRef<IHL7EI> origin = rf1->getOriginating_Referral_Identifier();
  return origin ? origin->GetEntityIdentifier() : std::string();
}

}  // namespace

std::string TebREFHeaderHTMLGeneration::Reported() {
  const std::string processed = FRF1 ? FRF1->getProcess_Date() : std::string();
  if (!processed.empty()) return FormatHL7TSSafe(processed, HTMLDateFormatWithTime());
  return FMSH ? FormatHL7TSSafe(FMSH->GetDate_of_Message(), kREFGeneratedDateFormat) : "";
}

std::string TebREFHeaderHTMLGeneration::TestDate() {
  return FRF1 ? FormatHL7TSSafe(FRF1->getEffective_Date(), HTMLDateFormatWithTime()) : "";
}

void TebREFHeaderHTMLGeneration::GenerateHTML(TXMLNode* parentNode,
                                              const TRef<IHTMLDisplayParams>& displayParams) {
  HALYARD_ASSERT(displayParams, "Referral header without display options");
  HALYARD_ASSERT(FRF1, "Referral header without RF1");
  HALYARD_ASSERT(FPID, "Referral header without PID");
  if (FHeaderType != kREFBannerHeader) return;
  TXMLNode* table = BannerElement(parentNode, "table", "patientBanner");
  table->AttributeAdd("width", displayParams->ScalePixels(displayParams->GetRenderWidth()));
  TXMLNode* body = table->NodeNew("tbody");
  AddNameRow(body, displayParams, table);
  AddContactRow(body, displayParams);
  AddReferralRow(body, displayParams);
}

void TebREFHeaderHTMLGeneration::AddNameRow(TXMLNode* body, const TRef<IHTMLDisplayParams>& params,
                                            TXMLNode* table) {
  const bool deceased = BannerIsDeceased(FPID);
  const std::int32_t width = params->ScalePixels(params->GetRenderWidth());
  TXMLNode* row = body->NodeNew("tr");
  TXMLNode* nameCell = BannerElement(row, "th", "patientName");
  nameCell->AttributeAdd("colspan", "7");
  nameCell->AttributeAdd("width", static_cast<int>(Round(width * 0.7)));
  if (deceased) nameCell->AttributeAdd("style", kBannerDeceasedBorder);
  TXMLNode* span = AddBannerNameSpan(nameCell, FPID, params);
  std::string name = OBXRowText(BannerPersonName(BannerPatientName(FPID)));
  if (deceased) {
    name += " - Deceased " + OBXRowText(BannerDeathDate(FPID));
    table->AttributeAdd("style", "background-color: #C11B17");
  }
  if (params->GetForWeb()) {
    span->SetValueDirect(name);
  } else {
    TXMLNode* link = span->NodeNew("a");
    link->AttributeAdd("href", "action=PIDDetails&hint=Click+here+to+show+patient+details.");
    if (deceased) link->AttributeAdd("class", "deceased");
    link->SetValueDirect(name);
    link->SetHasCloseNode(true);
  }

  TXMLNode* demographics = BannerElement(row, "th", "demographicsLabel");
  demographics->AttributeAdd("colspan", "5");
  if (deceased) demographics->AttributeAdd("style", kBannerDeceasedBorder);
  TXMLNode* born = BannerElement(demographics, "span", "italicLabel");
  born->AttributeAdd("style", "white-space: nowrap");
  born->SetValueDirect("Born&nbsp;&nbsp;");
  if (BannerBirthRecorded(FPID)) {
    demographics->AddTextNode(OBXRowText(BannerBirthDate(FPID)) + "&nbsp;");
    demographics->AddTextNode(BannerAgeText(FPID));
  } else {
    demographics->AddTextNode("Not recorded&nbsp;&nbsp;");
  }
  BannerElement(demographics, "span", "italicLabel")->SetValueDirect("Gender&nbsp;&nbsp;");
  demographics->AddTextNode(REFGenderText(FPID->GetSex()));
}

void TebREFHeaderHTMLGeneration::AddContactRow(TXMLNode* body,
                                               const TRef<IHTMLDisplayParams>& params) {
  TXMLNode* row = BannerElement(body, "tr", "patientInfo");
  BannerLabelledCell(row, 7, "Address&nbsp;&nbsp;")
      ->AddTextNode(OBXRowText(BannerAddressText(BannerFirstAddress(FPID))));

  TXMLNode* phoneCell = row->NodeNew("td");
  BannerElement(phoneCell, "span", "italicLabel")->SetValueDirect("Phone&nbsp;&nbsp;");
  AddBannerTelephone(phoneCell, FPID, params);

  const std::string dva = BannerDVANumber(FPID);
  BannerLabelledCell(row, dva.empty() ? 4 : 2, "Medicare No&nbsp;&nbsp;")
      ->AddTextNode(OBXRowText(BannerMedicareNumber(FPID)));
  if (dva.empty()) return;
  TXMLNode* dvaCell = BannerLabelledCell(row, 2, "DVA No&nbsp;&nbsp;");
  dvaCell->AttributeAdd("class", BannerDVAClass(FPID));
  dvaCell->AddTextNode(OBXRowText(dva));
}

void TebREFHeaderHTMLGeneration::AddReferralRow(TXMLNode* body,
                                                const TRef<IHTMLDisplayParams>& params) {
  TXMLNode* row = BannerElement(body, "tr", "patientInfo");
  BannerLabelledCell(row, 2, "Specimen<br/>")->AddTextNode("&nbsp;");
  TXMLNode* labCell = BannerLabelledCell(row, 3, "Lab No<br/>");
  const std::string labNumber = REFLabNumber(FRF1);
  if (params->GetForWeb()) {
    labCell->AddTextNode(OBXRowText(labNumber));
  } else if (!labNumber.empty()) {
    std::string parameter = labNumber;
    if (HasDashNumberSuffix(labNumber)) parameter += "-";
    TXMLNode* link = labCell->NodeNew("a");
    link->AttributeAdd("href", "action=OrderByLabNumber&LabNumber=" + FormEncode(parameter) +
                                   "&hint=Click+here+to+show+order+details.");
    link->SetValueDirect(OBXRowText(labNumber));
  }
  const std::string testDate = OBXRowText(TestDate());
  BannerLabelledCell(row, 2, "Request Date<br/>")->AddTextNode(testDate);
  BannerLabelledCell(row, 3, "Effective Date<br/>")->AddTextNode(testDate);
  BannerLabelledCell(row, 2, "Generated Date<br/>")->AddTextNode(OBXRowText(Reported()));
}

TRef<IHTMLforREFPatientHeader> CreateREFHeaderGenerator(const TRef<IMSH>& msh,
                                                        const TRef<IRF1>& rf1,
                                                        const TRef<IPID>& pid,
                                                        const TRef<IHL7XCN>& addressee) {
  TRef<IHTMLforREFPatientHeader> header = MakeRef<TebREFHeaderHTMLGeneration>();
  header->SetMSH(msh);
  header->SetRF1(rf1);
  header->SetPID(pid);
  if (addressee) header->SetAddressee(addressee);
  return header;
}

}  // namespace halyard
