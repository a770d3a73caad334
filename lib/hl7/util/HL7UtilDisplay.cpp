// Display texts of HL7 values.
#include "hl7/util/HL7UtilDisplay.h"

#include <iterator>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilValues.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr const char* kCXTypeDescriptions[] = {
#define HALYARD_CX_KIND(kind, description, authority, authorityText, facility, typeCode) \
  description,
#include "hl7/types/HL7CXKinds.def"
#undef HALYARD_CX_KIND
};
static_assert(std::size(kCXTypeDescriptions) == static_cast<std::size_t>(kEnumCount<TCXType>));

constexpr const char* kXTNTypeDescriptions[] = {
    "Unknown contact type",  "Unknown",           "Home phone number",
    "Home fax number",       "Private mobile number", "Other phone number",
    "Vacation phone number", "Work phone number", "Work fax number",
    "Work mobile number",    "Emergency phone number", "Beeper number",
    "Email address",         "X.400 address"};
static_assert(std::size(kXTNTypeDescriptions) == static_cast<std::size_t>(kEnumCount<TXTNType>));

std::string NameSpaceOf(const TRef<IHL7HD>& hd) {
  return hd ? hd->GetNameSpaceID() : std::string();
}

std::string UniversalIDOf(const TRef<IHL7HD>& hd) {
  return hd ? hd->GetUniversalID() : std::string();
}

std::string KindLabel(const TRef<IHL7CX>& cx, TCXType kind) {
  using enum TCXType;
  const std::string af = NameSpaceOf(cx->GetAssigningFacility());
  const TRef<IHL7HD> authority = cx->GetAssigningAuthority();
  const std::string aa = NameSpaceOf(authority);
  switch (kind) {
    case cxNone:
      return " " + LabelledValue("ID Type:", cx->GetIdentifierTypeCode()) +
             LabelledValue("Created by:", aa);
    case cxQuandrel: return " (Quandrel Provider ID)";
    case cxHomeQDPatientID: return " " + af + "(Our Quandrel ID)";
    case cxOtherQDPatientID: return " " + af + "(Other Practice Quandrel ID)";
    case cxMedicare: return " (Medicare Number)";
    case cxProviderNumber: return " (Australian provider Number)";
    case cxDVA: return " (DVA Number)";
    case cxDVAGold: return " (DVA Number - Gold)";
    case cxDVAOrange: return " (DVA Number - Orange)";
    case cxDVAWhite: return " (DVA Number - White)";
    case cxPension: return " (Pension Number)";
    case cxHCCard: return " (Health care card number)";
    case cxSafetyNet: return " (Safety net number)";
    case cxUnitRecord: return " (UR number " + af + ")";
    case cxExternal: return " (External Identifier)";
    case cxWorkersComp: return " (Workers Compensation Number)";
    case cxOtherSurgeryReference: return " (Surgery reference " + af + ")";
    case cxNATA: return " (" + HDToDisplayText(authority ? authority : NullHD()) + ")";
    case cxPKIKeyName: return " (PKI Token name)";
    case cxPKIFacilityKey: return " (PKI Facility Key)";
    case cxHealthFund: return aa + " (" + UniversalIDOf(authority) + ")" + " (Private Health Fund)";
    // The two record-number labels read the other way round from the kinds' descriptions;
    // they are shown as they always have been.
    case cxHomeMedicalRecordNumber: return " (Medical Record number " + af + ")";
    case cxOtherMedicalRecordNumber: return " (Our Medical Record number " + af + ")";
    case cxPrescriber: return " (Prescriber Number)";
    case cxPharmacist: return " (Pharmacy Board Number " + aa + ")";
    case cxAUNationalUniqueIndividualIdentifier:
      return " (Australian unique individual identifier (IHI) " + aa + ")";
    case cxAUNationalProviderIdentifier:
      return " (Australian Healthcare Provider Identifier (HPI-I) " + aa + ")";
    case cxAUNationalOrganisationIdentifier:
      return " (Australian Healthcare Organisation Identifier (HPI-O) " + aa + ")";
    case cxAUNationalProviderOrganisationIdentifier:
      return " (Australian Provider Organisation Identifier (HPI-I@HPI-O)" + aa + ")";
    case cxNewZealandHPIForCommonPersonNumber:
      return " (NZ Healthcare Provider Identifier for Common Person Number)";
    case cxNewZealandHPIForOrganisation:
      return " (NZ Healthcare Provider Identifier for Organisation)";
    case cxNewZealandHPIForFacility: return " (NZ Healthcare Provider Identifier for Facility)";
    case cxNewZealandHPIForRoutingIndividualAtOrgOrFacility:
      return " (NZ Individual Provider Routing Id)";
    case cxAHPRARegistrationNumber: return " (AHPRA Registration Number)";
    case cxMyPracticeID:
    case cxAUContractedServiceProvider:
    case cxAUGeneralSupportingOrganisations:
      return " Unknown CX Type";
  }
  ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7FailedMethod>(),
                                    "Implementation of CXToDisplayText needs updating");
}

std::string DateRangeEnd(const std::string& ts) {
  return FormatHL7TSSafe(ts, "d.m.yyyy hh:nn");
}

}  // namespace

std::string XPNToDisplayText(const TRef<IHL7XPN>& xpn) {
  HALYARD_ASSERT(xpn, "Assertion failure");
  return Trim(AppendBlank(ProperCaseName(xpn->GetPrefix())) +
              AppendBlank(ProperCaseName(xpn->GetGivenName())) +
              AppendBlank(ProperCaseName(xpn->GetMiddleName())) +
              AppendBlank(ProperCaseName(xpn->GetFamilyName())));
}

std::string CEToDisplayText(const TRef<IHL7CE>& ce, bool alternateTextFirst, bool withCode) {
  if (!ce) return {};
  std::string result;
  if (alternateTextFirst && !ce->GetAlternateText().empty()) {
    result = ce->GetAlternateText() + " ";
  } else {
    result = ce->GetText();
    if (result.empty()) result = ce->GetAlternateText();
    if (result.empty()) result = ce->GetIdentifier();
  }
  if (!withCode && !result.empty()) return result;
  const std::string codingSystem = ce->GetNameOfCodingSystem();
  const std::string alternateSystem = ce->GetNameOfAlternateCodingSystem();
  if (!codingSystem.empty() && !result.empty())
    result += " (" + codingSystem + ":" + ce->GetIdentifier() + ")";
  else if (!alternateSystem.empty())
    result += " (" + alternateSystem + ":" + ce->GetAlternateIdentifier() + ")";
  return result;
}

std::string CEToDisplayTextOrDefault(const TRef<IHL7CE>& ce, const std::string& defaultText) {
  for (const auto& [alternateTextFirst, withCode] :
       {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
    std::string text = CEToDisplayText(ce, alternateTextFirst, withCode);
    if (!Trim(text).empty()) return text;
  }
  return defaultText;
}

std::string XTNToDisplayText(const TRef<IHL7XTN>& xtn) {
  if (!xtn) return "Not assigned";
  if (xtn->GetTelecommunicationUseCode() == "NET")
    return AppendBlank(xtn->GetEmailAddress()) + AppendBlank(xtn->GetAnyText());
  return PhoneNumberText(xtn->GetCountryCode(), xtn->GetAreaCode(), xtn->GetPhoneNumber(),
                         xtn->GetExtension(), xtn->GetAnyText());
}

std::string PhoneNumberText(const std::string& countryCode, const std::string& areaCode,
                            const std::string& number, const std::string& extension,
                            const std::string& anyText) {
  return Trim(AppendBlank(countryCode) + ParenthesisedText(areaCode) + AppendBlank(number) +
              AppendBlank(extension) + AppendBlank(anyText));
}

std::string XTNTypeToDescription(TXTNType xtnType) {
  const auto index = static_cast<std::size_t>(xtnType);
  return index < std::size(kXTNTypeDescriptions) ? kXTNTypeDescriptions[index]
                                                 : kXTNTypeDescriptions[0];
}

std::string CXToDisplayText(const TRef<IHL7CX>& cx, TCXType& kind, bool includeID) {
  HALYARD_ASSERT(cx, "Assertion failure");
  const std::string id = includeID ? cx->GetIDNumber() : std::string();
  kind = GetCXType(cx);
  return id + KindLabel(cx, kind);
}

std::string LabelledValue(const std::string& label, const std::string& value) {
  return value.empty() ? std::string() : label + " " + value + " ";
}

std::string CXTypeToDescription(TCXType cxType) {
  const auto index = static_cast<std::size_t>(cxType);
  return index < std::size(kCXTypeDescriptions) ? kCXTypeDescriptions[index]
                                                : "Unknown identifier";
}

TCXType DescriptionToCXType(const std::string& description) {
  for (std::size_t index = 0; index < std::size(kCXTypeDescriptions); ++index)
    if (SameText(description, kCXTypeDescriptions[index])) return static_cast<TCXType>(index);
  return TCXType::cxNone;
}

std::string HDToDisplayText(const TRef<IHL7HD>& hd) {
  if (!hd) return {};
  return HL7RegistrarServices()->HD_DisplayName(hd, true);
}

std::string EIToDisplayText(const TRef<IHL7EI>& ei) {
  HALYARD_ASSERT(ei, "Nil EI passed in for display");
  return ei->GetEntityIdentifier() + " (" + HDToDisplayText(TRef<IHL7HD>(ei)) + ")";
}

std::string XADToAddressBlock(const TRef<IHL7XAD>& xad) {
  HALYARD_ASSERT(xad, "Assertion failure");
  std::string block;
  for (const std::string& line : {xad->GetOtherDesignation(), xad->GetStreetAddress()})
    if (!line.empty()) block += line + "\r\n";
  block += AppendBlank(xad->GetCity()) + AppendBlank(xad->GetState()) + xad->GetPostCode() + "\r\n";
  return block;
}

std::string DRToDisplayText(const TRef<IHL7DR>& dr) {
  if (!dr) return {};
  const std::string start = dr->GetRangeStartDate();
  const std::string end = dr->GetRangeEndDate();
  if (start.empty() && end.empty()) return "Unspecified date range";
  if (start.empty()) return "Ending: " + DateRangeEnd(end);
  if (end.empty()) return "Starting: " + DateRangeEnd(start);
  return DateRangeEnd(start) + " - " + DateRangeEnd(end);
}

std::string ResultStatusDescription(const std::string& status, bool decorate, bool reportMissing) {
  std::string text;
  if (Utf8Length(status) >= 2) {
    text = "invalid result status supplied";
  } else if (!status.empty() && (status.size() != 1 || status[0] < ' ' || status[0] > '~')) {
    text = "result status supplied as illegal character";
  } else if (status.empty()) {
    if (reportMissing) text = "no result status specified";
  } else {
    switch (AsciiToUpper(status[0])) {
      case 'C': text = "result has been updated since first viewed"; break;
      case 'P': text = "provisional result"; break;
      case 'R': text = "result has not been released"; break;
      case 'X': text = "order cancelled"; break;
      case 'D': text = "deleted"; break;
      case 'O': text = "order received; specimen not yet received"; break;
      case 'I': text = "no results available; specimen received, procedure incomplete"; break;
      case 'S': text = "no results available; procedure scheduled, but not done"; break;
      case 'A': text = "some, but not all, results available"; break;
      case 'Y': text = "no order on record for this test"; break;
      case 'Z': text = "no record of this patient"; break;
      case 'F': break;
      default: text = "unknown result status"; break;
    }
  }
  if (decorate && !text.empty()) DecorateStatusText(text);
  return text;
}

void DecorateStatusText(std::string& text) {
  if (!text.empty()) text[0] = AsciiToUpper(text[0]);
  text = "  (" + text + ")";
}

std::string DiagnosisTypeDescription(const std::string& code) {
  if (code == "A") return "Admitting";
  if (code == "W") return "Working";
  if (code == "F") return "Final";
  return code;
}

std::string AbnormalFlagFromSigns(const std::string& text) {
  const std::string signs = Trim(text);
  if (signs == "+") return "H";
  if (signs == "++" || signs == "+++" || signs == "+ +" || signs == "+ + +") return "HH";
  if (signs == "-") return "L";
  if (signs == "--" || signs == "---" || signs == "- -" || signs == "- - -") return "LL";
  return signs;
}

std::string LookupTableDescription(const std::string& tableName, const std::string& code) {
  HALYARD_ASSERT(!tableName.empty(), "Assertion failure");
  if (code.empty()) return {};
  std::string description;
  if (HL7TableLookup()->TryLookupDescription(tableName, code, description)) return description;
  return "(" + code + ")";
}

}  // namespace halyard
