// The patient data of the banners and their labelled cells.
#include "html/generators/UPatientBanner.h"

#include "XML/XMLLite.h"
#include "core/DateUtils.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "ebobj/ebFrameUtil.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7client/registrar/UHL7TypeDisplay.h"
#include "html/obx/ebhtmlOBX.h"
#include "util/UDateTimeUtils.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// Reads what a banner shows from the patient identification segment and writes its name and
// telephone cells. The readers answer absent data with an empty string, a fixed text, null or
// false, so a banner can be laid out without handling errors. Dates share one sentinel,
// kBannerNoDate, which HL7TSToDateTimeDef gives back for text that holds no date;
// BannerBirthRecorded, BirthDateWithAge and BannerDeathDate compare with it before a date is taken
// as present.
constexpr TDateTime kBannerNoDate = -30000;

// One of the two marks is enough to rule an entry out: a "NET" use code or an "FX" equipment type.
// Null entries are skipped, and a null list counts as having no number.
TRef<IHL7XTN> BannerFirstVoiceNumber(const TRef<IHL7XTNList>& list) {
  if (!list) return nullptr;
  for (std::int32_t i = 0; i < list->GetCount(); ++i) {
    TRef<IHL7XTN> xtn = list->GetItem(i);
    if (xtn && xtn->GetTelecommunicationUseCode() != "NET" &&
        xtn->GetTelecommunicationEquipmentType() != "FX")
      return xtn;
  }
  return nullptr;
}

}  // namespace

TXMLNode* BannerElement(TXMLNode* parent, std::string_view name, std::string_view cssClass) {
  TXMLNode* node = parent->NodeNew(name);
  if (!cssClass.empty()) node->AttributeAdd("class", cssClass);
  return node;
}

// The cell is returned with only its label in it; the caller appends the value behind the label.
TXMLNode* BannerLabelledCell(TXMLNode* row, int colSpan, std::string_view labelMarkup) {
  TXMLNode* cell = row->NodeNew("td");
  cell->AttributeAdd("colspan", colSpan);
  BannerElement(cell, "span", "italicLabel")->SetValueDirect(labelMarkup);
  return cell;
}

std::string BannerPersonName(const TRef<IHL7XXN>& person) {
  return person ? MakeRef<TXXNDisplay>(person)->FullDisplayName(false) : std::string();
}

std::string BannerAddressText(const TRef<IHL7XAD>& address) {
  // Only a null address reads "Not recorded"; an address whose four parts are all empty gives an
  // empty string.
  if (!address) return "Not recorded";
  std::string text;
  // Empty parts leave no double blank: "1 High St", no city, "VIC" and "3000" give "1 High St VIC
  // 3000".
  for (const std::string& part : {address->GetStreetAddress(), address->GetCity(),
                                  address->GetState(), address->GetPostCode()})
    if (!part.empty()) text += part + " ";
  return Trim(text);
}

TRef<IHL7XAD> BannerFirstAddress(const TRef<IPID>& pid) {
  // Null when there is no repetition, a result BannerAddressText accepts as it is.
  return pid->GetPatient_Address_Count() > 0 ? pid->GetPatient_Address(0) : nullptr;
}

TRef<IHL7XPN> BannerPatientName(const TRef<IPID>& pid) {
  return pid->GetPatient_Name_Count() > 0 ? pid->GetPatient_Name(0) : nullptr;
}

bool BannerBirthRecorded(const TRef<IPID>& pid) {
  return HL7TSToDateTimeDef(pid->GetDate_Of_Birth(), kBannerNoDate) != kBannerNoDate;
}

std::string BannerBirthDate(const TRef<IPID>& pid) {
  return FormatHL7TSSafe(pid->GetDate_Of_Birth(), HTMLDateTimeFormat());
}

std::string BannerAgeText(const TRef<IPID>& pid) {
  // Nothing here tests for the sentinel, so it would be counted as a real birth date. Ask
  // BannerBirthRecorded first.
  const TDateTime birth = HL7TSToDateTimeDef(pid->GetDate_Of_Birth(), kBannerNoDate);
  return "(" + BirthAgeText(birth, Now()) + ")&nbsp;&nbsp;";
}

std::string BirthAgeText(TDateTime birth, TDateTime atDate) {
  int years = 0;
  // Both moments are cut to their dates first: born on 12 March 1980 at 18:00 and asked on 12
  // March 2026 at 08:00, the answer is "46y", where full times would still count 45.
  return TryAgeInYears(DateOf(birth), DateOf(atDate), years) ? std::to_string(years) + "y"
                                                             : std::string("Invalid");
}

std::string BirthDateWithAge(const std::string& birthTS, TDateTime atDate) {
  const TDateTime birth = HL7TSToDateTimeDef(birthTS, kBannerNoDate);
  if (birth == kBannerNoDate) return {};
  return FormatHL7TSSafe(birthTS, HTMLDateTimeFormat()) + " (" + BirthAgeText(birth, atDate) + ")";
}

TXMLNode* AddBannerNameSpan(TXMLNode* nameCell, const TRef<IPID>& pid,
                            const TRef<IHTMLDisplayParams>& params) {
  TXMLNode* span = nameCell->NodeNew("span");
  if (params->GetDocumentAdapter()) {
    span->AttributeAdd("class", "highlightText patientDetails");
    TRef<IHL7CX> external = pid->GetExternal_PID();
    // The attribute is written even without an external identifier, then with an empty value, so
    // its presence depends on the document adapter alone.
    span->AttributeAdd("data-patient-id", external ? external->GetIDNumber() : std::string());
  } else {
    span->AttributeAdd("class", "highlightText");
  }
  return span;
}

bool BannerIsDeceased(const TRef<IPID>& pid) {
  // The indicator alone decides; a death date without "Y" does not make the patient deceased.
  return SameText(pid->GetPatient_Death_Indicator(), "Y");
}

std::string BannerDeathDate(const TRef<IPID>& pid) {
  if (HL7TSToDateTimeDef(pid->GetPatient_Death_Date(), kBannerNoDate) == kBannerNoDate) return "";
  return FormatHL7TSSafe(pid->GetPatient_Death_Date(), HTMLDateTimeFormat());
}

bool BannerTelephone(const TRef<IPID>& pid, std::string& text) {
  TRef<IHL7XTN> phone = BannerFirstVoiceNumber(pid->GetPhone_Number_Home_List());
  // The business list is tried when the home list has no voice number, which includes a home list
  // holding nothing but fax and e-mail entries.
  if (!phone) phone = BannerFirstVoiceNumber(pid->GetPhone_Number_Business_List());
  if (!phone) return false;
  // The number field decides, not the area code: "03" and "95551234" give "0395551234" with
  // nothing between them, while an empty number field leads to the full number even if an area
  // code is there. On false, `text` is left untouched.
  text = phone->GetPhoneNumber().empty() ? phone->GetFullNumber()
                                         : phone->GetAreaCode() + phone->GetPhoneNumber();
  return true;
}

void AddBannerTelephone(TXMLNode* cell, const TRef<IPID>& pid,
                        const TRef<IHTMLDisplayParams>& params) {
  std::string phone;
  if (!BannerTelephone(pid, phone)) {
    cell->AddTextNode("Not recorded");
  } else if (params->GetForPrinter()) {
    cell->AddTextNode(OBXRowText(phone));
  } else {
    TXMLNode* link = cell->NodeNew("a");
    // Taken from the raw number and not from the escaped text shown in the link, so escaping
    // cannot add characters to what is dialled.
    const std::string dialable = DialableCharsOnly(phone);
    link->AttributeAdd(
        "href", params->GetForWeb() || params->GetForWebOnline()
                    ? "tel:" + dialable
                    : "action=DIAL_NUMBER&hint=Click+here+to+make+a+call.&PHONENO=" + dialable);
    link->SetValueDirect(OBXRowText(phone));
  }
}

std::string BannerMedicareNumber(const TRef<IPID>& pid) {
  TRef<IHL7CX> medicare = pid->GetInternal_ID_List()->GetSpecificItem(TCXType::cxMedicare);
  return medicare ? medicare->GetIDNumber() : std::string();
}

std::string BannerDVANumber(const TRef<IPID>& pid) {
  TRef<IHL7CX> cx = FindPIDDVAIdentifier(pid);
  return cx ? cx->GetIDNumber() : std::string();
}

std::string BannerDVAClass(const TRef<IPID>& pid) {
  switch (PIDDVAIdentifierType(pid)) {
    case TCXType::cxDVAGold:
      return "goldDVA";
    case TCXType::cxDVAOrange:
      return "orangeDVA";
    case TCXType::cxDVAWhite:
      return "whiteDVA";
    default:
      // An empty name passed to BannerElement yields an element without a class attribute.
      return "";
  }
}

}  // namespace halyard
