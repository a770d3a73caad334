// The people of a captured order form: the patient (PID), the ordering provider (ORC-12 with
// its address and numbers) and the copy-to doctors with their addresses.
#include "capture/MapMetafileFormFieldToORM.h"
#include "capture/OrderFormRoutines.h"
#include "core/SysUtils.h"
#include "editing/ExtractionEngines.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7Validators.h"
#include "util/ebRegEx.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr THL7Version kPeopleCopyVersion = THL7Version::hl7v2_3_1;
constexpr const char* kMedicareProviderAuthority = "AUSHICPR";
constexpr const char* kNZMedicalCouncilAuthority = "NZMC";
constexpr const char* kProviderIdentifierType = "UPIN";

bool PeopleStartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The trailing telephone and fax groups some practice systems print after each copy-to doctor.
std::string PeopleWithoutPhoneGroups(const std::string& text) {
  static const TRegEx pattern("(,\\s(Ph|Fx)\\s[\\s0-9]*)+$", roDollarEndOnly);
  std::string result;
  bool first = true;
  for (const std::string& line : TMetafileOrderFormORMMapper::TextLines(text)) {
    TRegExMatch match;
    std::string kept = pattern.Search(line, 0, match) ? line.substr(0, match.Start()) : line;
    result += (first ? "" : "\r\n") + kept;
    first = false;
  }
  return result;
}

// A line that ends in a comma continues on the next.
std::string PeopleJoinCommaContinuationLines(const std::string& text) {
  return ReplaceAll(ReplaceAll(text, ", \r\n", ", "), ",\r\n", ", ");
}

TRef<IHL7XCN> PeopleCopyToXCN(const std::string& name) {
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  TRef<TPIDExtractGeneric> extractor = MakeRef<TPIDExtractGeneric>(false);
  extractor->SetAllowNumbersInNames(true);
  extractor->SetAllowBracketsInNames(true);
  TRef<IHL7XPN> parts = extractor->DoNames(name);
  if (!parts) return xcn;
  xcn->SetFamilyName(Trim(parts->GetFamilyName()));
  xcn->SetGivenName(Trim(parts->GetGivenName()));
  xcn->SetMiddleName(Trim(parts->GetMiddleName()));
  xcn->SetPrefix(Trim(parts->GetPrefix()));
  xcn->SetSuffix(Trim(parts->GetSuffix()));
  return xcn;
}

void PeopleAddDoctor(const TRef<IHL7XCNList>& doctors, const TRef<IHL7XADList>& addresses,
                     const TRef<IHL7XCN>& xcn, const TRef<IHL7XAD>& address) {
  const std::int32_t index = doctors->GetCount();
  AssignXCN(xcn, doctors->GetItem(index), kPeopleCopyVersion);
  TRef<IHL7XAD> slot = addresses->GetItem(index);
  if (address) AssignXAD(address, slot, kPeopleCopyVersion);
}

// The address of a copy-to line, taking in the next line when only both give a postcode.
bool PeopleResolveCopyToAddress(const std::string& addressPart, const std::string& nextLine,
                                TRef<IHL7XAD>& address) {
  address = nullptr;
  if (addressPart.empty()) return false;
  TRef<IHL7XAD> first = ExtractXADFromText(addressPart, false);
  address = first;
  if (!first->GetPostCode().empty()) return false;
  TRef<IHL7XAD> second = ExtractXADFromText(addressPart + "\r\n" + nextLine, false);
  if (second->GetPostCode().empty()) return false;
  address = second;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Patient

std::string TMetafileOrderFormORMMapper::HL7Sex() const {
  struct TSexField {
    const char* Field;
    const char* Accepted;
  };
  static const TSexField kFields[] = {{"Patient Sex (BP)", "FMOU"},
                                      {"Patient Sex (MD)", "FMU"},
                                      {"Patient Sex (Genie)", "FMNI"},
                                      {"Patient Sex - M/F", "FM"}};
  std::string text;
  for (const TSexField& field : kFields) {
    if (!TryGetField(field.Field, text, true)) continue;
    text = Trim(text);
    if (text.size() != 1 || std::string(field.Accepted).find(text[0]) == std::string::npos)
      return {};
    return text == "I" ? "A" : text;
  }
  return {};
}

std::string TMetafileOrderFormORMMapper::GetFamilyName() const {
  if (FPatientXPN) return FPatientXPN->GetFamilyName();
  std::string text;
  if (TryGetField("Patient Family names", text, true)) return text;
  if (TryGetField("Patient - Surname, Given names", text, true)) return TextBeforeChar(',', text);
  return {};
}

std::string TMetafileOrderFormORMMapper::GetGivenNames() const {
  if (FPatientXPN) return FPatientXPN->GetGivenName();
  std::string text;
  if (TryGetField("Patient Given names", text, true)) return text;
  if (TryGetField("Patient - Surname, Given names", text, true)) return TextAfterChar(',', text);
  return {};
}

std::string TMetafileOrderFormORMMapper::GetGivenName() const {
  if (FPatientXPN) return FPatientXPN->GetGivenName();
  return TextBeforeChar(' ', Trim(GetGivenNames()));
}

std::string TMetafileOrderFormORMMapper::GetMiddleNames() const {
  if (FPatientXPN) return FPatientXPN->GetMiddleName();
  return Trim(TextAfterChar(' ', Trim(GetGivenNames())));
}

std::string TMetafileOrderFormORMMapper::GetNamePrefix() const {
  return FPatientXPN ? FPatientXPN->GetPrefix() : std::string();
}

std::string TMetafileOrderFormORMMapper::GetHL7PatientDateOfBirth() const {
  std::string text;
  TDateTime date = 0;
  if (TryGetField("Patient Date of Birth - dd/mm/yyyy", text, true))
    return TryParseDayMonthYear(text, date) ? DateTimeToHL7TS(date, 2, false) : std::string();
  if (TryGetField("Patient Date of Birth - dd mmm yyyy", text, true) &&
      TryParseDayMonthNameYear(text, date))
    return DateTimeToHL7TS(date, 2, false);
  return {};
}

std::string TMetafileOrderFormORMMapper::GetHL7MedicareNo() const {
  std::string text;
  if (!TryGetField("Patient Medicare No", text, true)) return {};
  const std::string digits = DigitsOnly(Trim(text));
  return IsValidMedicareNumber(digits) ? digits : std::string();
}

std::string TMetafileOrderFormORMMapper::GetHL7DVANo() const {
  std::string text;
  if (!TryGetField("Patient DVA No", text, true)) return {};
  text = Trim(text);
  if (IsValidDVANumber(text)) return text;
  int letters = 0;
  for (std::size_t index = 0; index < text.size() && index < 4; ++index) {
    const char ch = text[index];
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) ++letters;
  }
  if (letters != 1) return {};
  const std::string spaced = text.substr(0, 1) + " " + text.substr(1);
  return IsValidDVANumber(spaced) ? spaced : std::string();
}

std::string TMetafileOrderFormORMMapper::GetPatientReference() const {
  std::string text;
  return TryGetField("Patient Reference", text, true) ? Trim(text) : std::string();
}

std::string TMetafileOrderFormORMMapper::GetPatientAddressStreet() const {
  if (FPatientXAD) return FPatientXAD->GetStreetAddress();
  std::string text;
  if (!TryGetField("Patient Address", text, true)) return {};
  std::vector<std::string> lines = TextLines(text);
  if (!lines.empty()) lines.pop_back();
  std::string street;
  for (std::size_t index = 0; index < lines.size(); ++index)
    street += (index ? ", " : "") + lines[index];
  return Trim(TrimTrailingChars(Trim(street), "., "));
}

std::string TMetafileOrderFormORMMapper::GetPatientAddressOtherDesignation() const {
  return FPatientXAD ? FPatientXAD->GetOtherDesignation() : std::string();
}

std::string TMetafileOrderFormORMMapper::GetPatientAddressCity() const {
  if (FPatientXAD) return FPatientXAD->GetCity();
  std::string text;
  if (!TryGetField("Patient Address", text, true)) return {};
  const std::vector<std::string> lines = TextLines(text);
  const std::string last = lines.empty() ? std::string() : lines.back();
  const std::string postcode = GetPatientAddressPostcode();
  return Trim(postcode.empty() ? last : TextBeforeStr(postcode, last));
}

std::string TMetafileOrderFormORMMapper::GetPatientAddressState() const {
  return FPatientXAD ? FPatientXAD->GetState() : std::string();
}

std::string TMetafileOrderFormORMMapper::GetPatientAddressPostcode() const {
  if (FPatientXAD) return FPatientXAD->GetPostCode();
  std::string text;
  if (!TryGetField("Patient Address", text, true)) return {};
  const std::vector<std::string> lines = TextLines(text);
  const std::string last = lines.empty() ? std::string() : Trim(lines.back());
  if (last.size() < 4) return {};
  const std::string postcode = last.substr(last.size() - 4);
  return IsAllDigits(postcode) ? postcode : std::string();
}

std::string TMetafileOrderFormORMMapper::GetPatientAddressCountry() const {
  return FPatientXAD ? FPatientXAD->GetCountry() : std::string();
}

std::string TMetafileOrderFormORMMapper::GetPatientHomePhone() const {
  std::string text;
  if (TryGetField("Patient Phone (Home)", text, true)) return Trim(text);
  if (TryGetField("Patient Phone (hm or mobile)", text, true) &&
      !PeopleStartsWith(Trim(text), "04"))
    return Trim(text);
  return {};
}

std::string TMetafileOrderFormORMMapper::GetPatientHomeMobile() const {
  std::string text;
  if (TryGetField("Patient Phone (Mobile)", text, true)) return Trim(text);
  if (TryGetField("Patient Phone (hm or mobile)", text, true) && PeopleStartsWith(Trim(text), "04"))
    return Trim(text);
  return {};
}

std::string TMetafileOrderFormORMMapper::GetPatientWorkPhone() const {
  std::string text;
  if (TryGetField("Patient phone (Work)", text, true) && !PeopleStartsWith(Trim(text), "04"))
    return Trim(text);
  return {};
}

std::string TMetafileOrderFormORMMapper::GetPatientWorkMobile() const {
  std::string text;
  if (TryGetField("Patient phone (Work)", text, true) && PeopleStartsWith(Trim(text), "04"))
    return Trim(text);
  return {};
}

TRef<IHL7XAD> TMetafileOrderFormORMMapper::GetXADFromPatientAddress(
    const std::string& patientAddress) {
  return ExtractXADFromText(patientAddress, true);
}

void TMetafileOrderFormORMMapper::ReadPatientNames() {
  FPatientXPN = nullptr;
  FPatientAlias = nullptr;
  std::string text;
  bool withAlias = TryGetField("Patient Names - First \"Alias\" Last", text, true);
  if (!withAlias && !TryGetField("Patient Names - First Last", text, true)) return;
  TRef<TPIDExtractGeneric> extractor = MakeRef<TPIDExtractGeneric>(false);
  extractor->SetAllowNumbersInNames(true);
  if (withAlias) extractor->SetMiddleNames(false);
  FPatientXPN = extractor->DoNames(text);
  FPatientAlias = extractor->Alias();
}

void TMetafileOrderFormORMMapper::ReadPatientAddress() {
  std::string text;
  if (TryGetField("Patient Address (Comma Separated)", text, true))
    FPatientXAD = ExtractXADFromText(text, true);
  else if (TryGetField("Patient Address", text, true))
    FPatientXAD = GetXADFromPatientAddress(text);
  else
    FPatientXAD = nullptr;
}

void TMetafileOrderFormORMMapper::BuildPID() {
  TRef<IPID> pid = FHL7Model->PID();
  pid->SetSex(HL7Sex());
  ReadPatientNames();
  TRef<IHL7XPN> legal = pid->GetPatient_Name_List()->GetSpecificItem(TXPNType::xpnLegal);
  auto setWhenGiven = [](const std::string& value, auto setter) {
    if (!value.empty()) setter(value);
  };
  setWhenGiven(GetFamilyName(), [&](const std::string& v) { legal->SetFamilyName(v); });
  setWhenGiven(GetGivenName(), [&](const std::string& v) { legal->SetGivenName(v); });
  setWhenGiven(GetMiddleNames(), [&](const std::string& v) { legal->SetMiddleName(v); });
  setWhenGiven(GetNamePrefix(), [&](const std::string& v) { legal->SetPrefix(v); });
  if (FPatientAlias)
    AssignXPN(FPatientAlias, pid->GetPatient_Name_List()->GetSpecificItem(TXPNType::xpnAlias));
  pid->SetDate_Of_Birth(GetHL7PatientDateOfBirth());

  TRef<IHL7CXList> identifiers = pid->GetInternal_ID_List();
  auto setIdentifier = [&](TCXType kind, const std::string& number) {
    if (!number.empty()) identifiers->GetSpecificItem(kind)->SetIDNumber(number);
  };
  setIdentifier(TCXType::cxMedicare, GetHL7MedicareNo());
  setIdentifier(TCXType::cxDVA, GetHL7DVANo());
  setIdentifier(TCXType::cxHomeMedicalRecordNumber, GetPatientReference());

  ReadPatientAddress();
  TRef<IHL7XAD> address = MakeRef<TDefaultXAD>();
  address->SetAddressType("C");
  setWhenGiven(GetPatientAddressStreet(),
               [&](const std::string& v) { address->SetStreetAddress(v); });
  setWhenGiven(GetPatientAddressOtherDesignation(),
               [&](const std::string& v) { address->SetOtherDesignation(v); });
  setWhenGiven(GetPatientAddressCity(), [&](const std::string& v) { address->SetCity(v); });
  setWhenGiven(GetPatientAddressState(), [&](const std::string& v) { address->SetState(v); });
  setWhenGiven(GetPatientAddressPostcode(), [&](const std::string& v) { address->SetPostCode(v); });
  address->SetCountry(GetPatientAddressCountry());
  if (IsXADAssigned(address)) {
    TRef<IHL7XADList> addresses = pid->GetPatient_Address_List();
    AssignXAD(address, addresses->GetItem(addresses->GetCount()), kPeopleCopyVersion);
  }

  auto setPhone = [&](const TRef<IHL7XTNList>& list, TXTNType kind, const std::string& number) {
    if (number.empty()) return;
    TRef<IHL7XTN> xtn = list->GetSpecificItem(kind);
    xtn->SetAnyText(number);
    FillXTNParts(xtn);
  };
  setPhone(pid->GetPhone_Number_Home_List(), TXTNType::xtHomePhone, GetPatientHomePhone());
  setPhone(pid->GetPhone_Number_Home_List(), TXTNType::xtHomeMobile, GetPatientHomeMobile());
  setPhone(pid->GetPhone_Number_Business_List(), TXTNType::xtWorkPhone, GetPatientWorkPhone());
  setPhone(pid->GetPhone_Number_Business_List(), TXTNType::xtWorkMobile, GetPatientWorkMobile());
}

void TMetafileOrderFormORMMapper::FillXTNParts(const TRef<IHL7XTN>& xtn) const {
  bool split = false;
  std::string number;
  if (FDefaultCountryHL7Code == "AUS" && xtn->GetAreaCode().empty()) {
    std::string text = Trim(xtn->GetFullNumber());
    if (text.empty()) text = Trim(DialableCharsOnly(xtn->GetAnyText()));
    if (text.empty()) text = Trim(DialableCharsOnly(xtn->GetPhoneNumber()));
    if (text.size() == 10) {
      const std::string area = text.substr(0, 2);
      if (area == "02" || area == "03" || area == "07" || area == "08") {
        split = true;
        xtn->SetAreaCode(area);
        number = text.substr(2);
      }
    }
  }
  if (split) {
    const std::string area = xtn->GetAreaCode();
    const std::string local = number.substr(0, 8);
    const std::string extension = number.size() > 8 ? number.substr(8) : std::string();
    xtn->SetPhoneNumber(local);
    xtn->SetExtension(extension);
    if (xtn->GetFullNumber().empty())
      xtn->SetFullNumber((area.empty() ? "" : "(" + area + ")") + local +
                         (extension.empty() ? "" : "X" + extension));
    return;
  }
  if (xtn->GetPhoneNumber().empty() && xtn->GetAreaCode().empty())
    xtn->SetPhoneNumber(Trim(DigitsOnly(xtn->GetAnyText())));
  if (xtn->GetFullNumber().empty()) xtn->SetFullNumber(xtn->GetPhoneNumber());
}

// ---------------------------------------------------------------------------------------------
// Ordering provider

void TMetafileOrderFormORMMapper::DoPatchOrderingProviderNo(std::string& providerNo) const {
  if (FPatchOrderingProviderNo) FPatchOrderingProviderNo(providerNo);
}

TRef<IHL7XCN> TMetafileOrderFormORMMapper::GetOrderingProviderXCN() {
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  std::string number;
  bool accepted = false;
  if (TryGetField("Ordering Provider Number", number, true)) {
    if (IsProviderNumberOrQuandrelID(number)) {
      accepted = true;
    } else if (number == "*******") {
      DoPatchOrderingProviderNo(number);
      accepted = IsValidProviderNumber(number);
    } else if (number == "0000000Y") {
      accepted = FPermitDefaultProviderNo;
    }
  }
  if (accepted) {
    xcn->SetIDNumber(number);
    xcn->GetAssigningAuthority()->SetNameSpaceID(kMedicareProviderAuthority);
    xcn->SetIdentifierTypeCode(kProviderIdentifierType);
  } else if (TryGetField("Ordering Provider Number - NZMC No", number, true)) {
    xcn->SetIDNumber(number);
    xcn->GetAssigningAuthority()->SetNameSpaceID(kNZMedicalCouncilAuthority);
    xcn->SetIdentifierTypeCode(kProviderIdentifierType);
  }
  std::string name;
  if (TryGetField("Ordering Provider Name - Title Given Family", name, true)) {
    TRef<TPIDExtractGeneric> extractor = MakeRef<TPIDExtractGeneric>(false);
    if (TRef<IHL7XPN> parts = extractor->DoNames(name)) {
      xcn->SetFamilyName(parts->GetFamilyName());
      xcn->SetGivenName(parts->GetGivenName());
      xcn->SetMiddleName(parts->GetMiddleName());
      xcn->SetPrefix(parts->GetPrefix());
      xcn->SetSuffix(parts->GetSuffix());
    }
  }
  return xcn;
}

TRef<IHL7XAD> TMetafileOrderFormORMMapper::GetOrderingProviderAddress() const {
  std::string text;
  if (!TryGetField("Ordering Provider Address", text, true)) return MakeRef<TDefaultXAD>();
  text = Trim(text);
  for (char& ch : text)
    if (ch == '\r' || ch == '\n') ch = ',';
  return ExtractXADFromText(text, true);
}

namespace {

TRef<IHL7XTN> PeopleWorkNumber(const std::string& text, const char* equipment) {
  TRef<IHL7XTN> xtn = MakeRef<TDefaultXTN>();
  xtn->SetAnyText(text);
  xtn->SetTelecommunicationUseCode("WPN");
  xtn->SetTelecommunicationEquipmentType(equipment);
  return xtn;
}

}  // namespace

TRef<IHL7XTN> TMetafileOrderFormORMMapper::GetOrderingProviderPhone() const {
  std::string text;
  TryGetField("Ordering Provider Phone", text, true);
  text = Trim(text);
  if (text.empty()) return nullptr;
  TRef<IHL7XTN> xtn = TDefaultXTN::CreateSpecific(TXTNType::xtWorkPhone);
  xtn->SetAnyText(text);
  FillXTNParts(xtn);
  return xtn;
}

TRef<IHL7XTN> TMetafileOrderFormORMMapper::GetOrderingProviderPhone2() const {
  std::string text;
  TryGetField("Ordering Provider Phone 2", text, true);
  text = Trim(text);
  if (text.empty()) return nullptr;
  TRef<IHL7XTN> xtn = PeopleWorkNumber(text, "PH");
  FillXTNParts(xtn);
  return xtn;
}

TRef<IHL7XTN> TMetafileOrderFormORMMapper::GetOrderingProviderFax() const {
  std::string text;
  TryGetField("Ordering Provider Fax", text, true);
  text = Trim(text);
  if (text.empty()) return nullptr;
  TRef<IHL7XTN> xtn = PeopleWorkNumber(text, "FX");
  FillXTNParts(xtn);
  return xtn;
}

void TMetafileOrderFormORMMapper::SetOrderingProviderFields() {
  TRef<IORC> orc = FHL7Model->ORC();
  AssignXCN(GetOrderingProviderXCN(), orc->getOrdering_Provider(), kPeopleCopyVersion);
  AssignXAD(GetOrderingProviderAddress(), orc->getOrdering_Provider_Address(0), kPeopleCopyVersion);
  AssignXAD(orc->getOrdering_Provider_Address(0), orc->getOrdering_Facility_Address(0),
            kPeopleCopyVersion);
  TRef<IHL7XTNList> phones = orc->GetOrdering_Facility_Phone_Number_List();
  for (const TRef<IHL7XTN>& xtn :
       {GetOrderingProviderPhone(), GetOrderingProviderPhone2(), GetOrderingProviderFax()})
    if (xtn) AssignXTN(xtn, phones->GetItem(phones->GetCount()));
}

// ---------------------------------------------------------------------------------------------
// Copy-to doctors

TRef<IHL7XCNList> TMetafileOrderFormORMMapper::CopiesToField(TRef<IHL7XADList>& xadList) const {
  TRef<IHL7XCNList> doctors = MakeRef<TXCNDecoder>();
  xadList = MakeRef<TXADDecoder>();
  std::string text;
  const bool freeText = TryGetField("Order Copy Doctors", text, true) ||
                        TryGetField("Order Copy Doctor (MD Imaging Custom)", text, true);
  const bool mdPath = !freeText && TryGetField("Order Copy Doctor (MD Path)", text, true);
  if (freeText || mdPath) {
    if (mdPath) text = PeopleWithoutPhoneGroups(text);
    const std::vector<std::string> lines = TextLines(PeopleJoinCommaContinuationLines(text));
    for (std::size_t index = 0; index < lines.size(); ++index) {
      const std::string& line = lines[index];
      if (line.find(", ") != std::string::npos) {
        TRef<IHL7XCN> xcn = PeopleCopyToXCN(Trim(TextBeforeChar(',', line)));
        if (!XCNHasContent(xcn)) continue;
        const std::string next = index + 1 < lines.size() ? lines[index + 1] : std::string();
        TRef<IHL7XAD> address;
        if (PeopleResolveCopyToAddress(Trim(TextAfterChar(',', line)), next, address)) ++index;
        PeopleAddDoctor(doctors, xadList, xcn, address);
      } else if (line.find(',') == std::string::npos && !Trim(line).empty()) {
        // A blank line names nobody; any other line without a comma is a bare name.
        PeopleAddDoctor(doctors, xadList, PeopleCopyToXCN(Trim(line)), nullptr);
      }
    }
  } else if (TryGetField("Order Copy Doctors (Genie)", text, true)) {
    static const TRegEx providerNumber("([0-9]{4,6}[0-9A-HJ-NP-RT-Y][ABFHJKLTWXY])");
    for (const std::string& line : TextLines(CollapseWhitespace(text))) {
      TRef<IHL7XCN> xcn = PeopleCopyToXCN(TextBeforeChar(',', line));
      std::string addressText;
      TRegExMatch match;
      if (providerNumber.Search(line, 0, match)) {
        xcn->SetIDNumber(match.Group(0));
        xcn->GetAssigningAuthority()->SetNameSpaceID(kMedicareProviderAuthority);
        xcn->SetIdentifierTypeCode(kProviderIdentifierType);
        const std::size_t after = match.End() + 1;
        addressText = Trim(after < line.size() ? line.substr(after) : std::string());
      } else {
        addressText = Trim(TextAfterChar(',', line));
      }
      if (XCNHasContent(xcn))
        PeopleAddDoctor(doctors, xadList, xcn, ExtractXADFromText(addressText, true));
    }
  }
  for (int number = 1; number <= 3; ++number) {
    if (!TryGetField("Order Copy Doctor (MD) #" + IntToStr(number), text, true)) continue;
    const std::vector<std::string> lines = TextLines(CollapseWhitespace(text));
    if (lines.empty()) continue;
    std::string addressText;
    for (std::size_t index = 1; index < lines.size(); ++index)
      addressText += (index > 1 ? "\r\n" : "") + lines[index];
    TRef<IHL7XCN> xcn = PeopleCopyToXCN(lines.front());
    if (XCNHasContent(xcn))
      PeopleAddDoctor(doctors, xadList, xcn, ExtractXADFromText(addressText, true));
  }
  return doctors;
}

}  // namespace halyard
