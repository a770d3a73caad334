#include "hl7/metadata/HL7PIDMessageObjects_MD.h"

#include "core/SysUtils.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/metadata/HL7ProductKind.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7/util/HL7UtilValues.h"
#include "util/ebString.h"
#include "util/ebTable.h"

namespace halyard {

namespace {

// Indexes of the branches written here (tables/metadata/pid.tsv).
enum TPIDSpecialPath {
  kLegalNameDisplayOnly = 76,
  kPhoneMobileCombined = 93,
  kMedicareNumber = 97,
  kVeteransDVANumber = 98,
  kTitledPrivateHealthFund = 100,
  kMedicareIRN = 102,
  kMedicareExpirationDate = 103,
  kHeOrShe = 104,
  kPastHistory = 105,
  kDisplayDOB = 106,
  kDisplayPatientname = 107,
  kDisplayAddress = 108,
  kDisplayAddressLabel = 109,
  kDisplayAddressLine1 = 110,
  kDisplayAddressLine2 = 111,
  kTitledNationality = 112,
  kTitledPrimaryLanguage = 113,
  kTitledGender = 114,
  kTitledMedicareNo = 115,
  kTitledSocialSecurityNo = 116,
  kTitledDVANo = 117,
  kTitledDOB = 118,
  kTitledHomePhone = 119,
  kTitledMobilePhone = 120,
  kTitledEmail = 121,
  kTitledWorkPhone = 122,
  // Registered from the list filter's marker, after the table's paths.
  kListFilter = 123,
};

constexpr const char* kPIDLineBreak = "\r\n";
constexpr const char* kDisplayDateFormat = "d?m?yyyy";
constexpr const char* kListFilterField = "Internal_ID_List";
constexpr const char* kListFilterDisplayName = "UserDefinedID";

TRef<IInterface> Titled(const std::string& value, const std::string& heading) {
  return TSimpleHL7DataType::CreateValued(value, heading);
}

TRef<IHL7XAD> CurrentAddress(IPID& segment) {
  return segment.GetPatient_Address_List()->GetSpecificItem(TXADType::xadCurrent);
}

TRef<IHL7XTN> HomeEntry(IPID& segment, TXTNType kind) {
  return segment.GetPhone_Number_Home_List()->GetSpecificItem(kind);
}

std::string IdentifierNumber(IPID& segment, TCXType kind) {
  TRef<IHL7CX> cx = segment.GetInternal_ID_List()->GetSpecificItem(kind);
  return cx ? cx->GetIDNumber() : std::string();
}

std::string FirstNameText(IPID& segment) {
  TRef<IHL7XPN> name = segment.GetPatient_Name(0);
  return name ? XPNToDisplayText(name) : std::string();
}

std::string DisplayDOB(IPID& segment) {
  return FormatHL7Date(segment.GetDate_Of_Birth(), kDisplayDateFormat);
}

}  // namespace

std::string PIDMedicareNumber(IPID& pid) {
  TRef<IHL7CXList> ids = pid.GetInternal_ID_List();
  for (std::int32_t i = 0; i < ids->GetCount(); ++i) {
    TRef<IHL7CX> cx = ids->GetItem(i);
    if (cx && IsMedicare(cx)) return cx->GetIDNumber();
  }
  return {};
}

TPIDMetaData::TPIDMetaData(IHL7MetadataModel* editingModel)
    : TCatalogueMetadata(editingModel, "PID", kPIDMetadataPaths, kPIDMetadataPathCount,
                         ReadPIDMetadataPath, WritePIDMetadataPath),
      FHL7ListFilter(MakeRef<THL7ListFilter>()) {
  FHL7ListFilter->SetSegmentType("PID");
  const std::string key =
      DataTypeName(THL7DataType::dtHL7ListFilter) + ":" +
      FHL7ListFilter->InitMarker(kListFilterField, THL7DataType::dtHL7CX, kListFilterDisplayName);
  const TMetadataPathEntry entry{key.c_str(), kListFilter};
  RegisterPaths(&entry, 1);
}

std::string TPIDMetaData::AddressLine1Text(const TRef<IHL7XAD>& xad) {
  HALYARD_ASSERT(xad, "Assertion failure");
  const std::string street = xad->GetStreetAddress();
  return street.empty() ? std::string() : street + kPIDLineBreak;
}

std::string TPIDMetaData::AddressLine2Text(const TRef<IHL7XAD>& xad) {
  HALYARD_ASSERT(xad, "Assertion failure");
  std::string text;
  if (!xad->GetCity().empty()) text += xad->GetCity() + " ";
  if (!xad->GetState().empty()) text += xad->GetState() + " ";
  return text + xad->GetPostCode() + kPIDLineBreak;
}

TRef<IInterface> TPIDMetaData::ReadSpecial(IPID& segment, int index) {
  switch (index) {
    case kLegalNameDisplayOnly:
      return MetadataText(
          XPNToDisplayText(segment.GetPatient_Name_List()->GetSpecificItem(TXPNType::xpnLegal)));
    case kPhoneMobileCombined: {
      TRef<IHL7XTN> mobile = HomeEntry(segment, TXTNType::xtHomeMobile);
      const std::string number = mobile->GetPhoneNumber();
      return MetadataText(number.empty() ? std::string() : mobile->GetAreaCode() + number);
    }
    case kMedicareNumber:
      return MetadataText(PIDMedicareNumber(segment));
    case kVeteransDVANumber: {
      TRef<IPID> pid(&segment);
      if (PIDDVAIdentifierType(pid) == TCXType::cxNone) return MetadataText({});
      TRef<IHL7CX> card = FindPIDDVAIdentifier(pid);
      return MetadataText(card ? card->GetIDNumber() : std::string());
    }
    case kTitledPrivateHealthFund: {
      TRef<IHL7CX> fund = segment.GetInternal_ID_List()->GetSpecificItem(TCXType::cxHealthFund);
      const std::string number = fund->GetIDNumber();
      if (number.empty()) return MetadataText(number);
      TRef<IHL7HD> authority = fund->GetAssigningAuthority();
      const std::string fundID = authority ? authority->GetUniversalID() : std::string();
      return MetadataText(fundID + " (" + number + ")");
    }
    case kMedicareIRN:
    case kMedicareExpirationDate:
      return nullptr;
    case kHeOrShe:
      return MetadataText(GenderWord(segment.GetSex(), "he", "she"));
    case kPastHistory: {
      if (IsApplicationServerProduct()) {
        TRef<ITextTable> table = Supports<ITextTable>(Model().EHRPastHistory());
        if (table) return table;
      }
      return TRef<ITextTable>(MakeRef<TebTextTable>());
    }
    case kDisplayDOB:
      return MetadataText(DisplayDOB(segment));
    case kDisplayPatientname:
      return MetadataText(FirstNameText(segment));
    case kDisplayAddress:
      return MetadataText(XADToDisplayText(CurrentAddress(segment), false));
    case kDisplayAddressLabel: {
      const std::string name = FirstNameText(segment);
      return MetadataText(name + kPIDLineBreak + XADToAddressBlock(CurrentAddress(segment)));
    }
    case kDisplayAddressLine1:
      return MetadataText(AddressLine1Text(CurrentAddress(segment)));
    case kDisplayAddressLine2:
      return MetadataText(AddressLine2Text(CurrentAddress(segment)));
    case kTitledNationality:
      return Titled(segment.GetNationality()->GetText(), "Nationality :");
    case kTitledPrimaryLanguage:
      return Titled(segment.GetPrimary_Language()->GetText(), "Primary Language :");
    case kTitledGender:
      return Titled(GenderWord(segment.GetSex(), "Male", "Female"), "Gender :");
    case kTitledMedicareNo:
      return Titled(PIDMedicareNumber(segment), "Medicare :");
    case kTitledSocialSecurityNo:
      return Titled(IdentifierNumber(segment, TCXType::cxPension), "Pension :");
    case kTitledDVANo:
      return Titled(IdentifierNumber(segment, TCXType::cxDVA), "DVA :");
    case kTitledDOB:
      return Titled(DisplayDOB(segment), "Date Of Birth :");
    case kTitledHomePhone:
      return Titled(HomeEntry(segment, TXTNType::xtHomePhone)->GetPhoneNumber(), "Home Phone :");
    case kTitledMobilePhone:
      return Titled(HomeEntry(segment, TXTNType::xtHomeMobile)->GetPhoneNumber(), "Mobile Phone :");
    case kTitledEmail:
      return Titled(HomeEntry(segment, TXTNType::xtEMail)->GetEmailAddress(), "Email :");
    case kTitledWorkPhone:
      return Titled(segment.GetPhone_Number_Business_List()
                        ->GetSpecificItem(TXTNType::xtWorkPhone)
                        ->GetPhoneNumber(),
                    "Work Phone :");
    case kListFilter:
      return segment.GetInternal_ID_List();
    default:
      return nullptr;
  }
}

void TPIDMetaData::WriteSpecial(IPID& segment, int index, const TRef<IInterface>& value) {
  switch (index) {
    case kPhoneMobileCombined: {
      const std::string digits = DigitsOnly(MetadataTextOf(value));
      TRef<IHL7XTN> mobile = HomeEntry(segment, TXTNType::xtHomeMobile);
      if (digits.size() == 10) {
        mobile->SetAreaCode(digits.substr(0, 2));
        mobile->SetPhoneNumber(digits.substr(2));
      } else {
        mobile->SetAreaCode({});
        mobile->SetPhoneNumber(digits);
      }
      return;
    }
    case kMedicareNumber:
      WriteMedicareNumber(segment, value);
      return;
    case kVeteransDVANumber:
      WriteDVANumber(segment, value);
      return;
    default:
      // The list-filter path and the paths without a writer ignore writes.
      return;
  }
}

void TPIDMetaData::WriteMedicareNumber(IPID& segment, const TRef<IInterface>& value) {
  TRef<TSpecificCX> made = MakeRef<TSpecificCX>(TCXType::cxMedicare);
  made->SetIDNumber(MetadataTextOf(value));
  TRef<IHL7CXList> ids = segment.GetInternal_ID_List();
  if (IsValidMedicareNumber(made->GetIDNumber()))
    AssignCX(TRef<IHL7CX>(made), ids->GetSpecificItem(TCXType::cxMedicare));
  else
    ids->DeleteSpecificItem(TCXType::cxMedicare);
  segment.SetSSN_Number({});
}

void TPIDMetaData::WriteDVANumber(IPID& segment, const TRef<IInterface>& value) {
  const std::string number = MetadataTextOf(value);
  TCXType kind = PIDDVAIdentifierType(TRef<IPID>(&segment));
  if (kind == TCXType::cxNone) kind = TCXType::cxDVAWhite;
  TRef<TSpecificCX> made = MakeRef<TSpecificCX>(kind);
  made->SetIDNumber(number);
  AssignCX(TRef<IHL7CX>(made), segment.GetInternal_ID_List()->GetSpecificItem(kind));
}

}  // namespace halyard
