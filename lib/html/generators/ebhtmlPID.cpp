// The patient details page and the datum names it resolves from the PID.
#include "html/generators/ebhtmlPID.h"

#include <functional>
#include <map>

#include "XML/XMLLite.h"
#include "XML/ebDOMObjects.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "ebobj/ebFrameUtil.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilMessages.h"
#include "html/style/DHTMLORXStyleSheet.h"

namespace halyard {
namespace {

// The non-empty components of a coded element joined by ", "; "" for null.
std::string PIDCEComponentsText(const TRef<IHL7CE>& ce) {
  if (!ce) return "";
  std::string text;
  // The order here is the order in the text: identifier "EN" and text "English" with the rest
  // empty give "EN, English". The braced list holds its own strings and lives until the loop ends,
  // so the reference stays valid.
  for (const std::string& part :
       {ce->GetIdentifier(), ce->GetText(), ce->GetNameOfCodingSystem(),
        ce->GetAlternateIdentifier(), ce->GetAlternateText(), ce->GetNameOfAlternateCodingSystem()})
    AppendWithSeparator(text, part, ", ");
  return text;
}

// Looks up the code in the numbered HL7 table and makes the description ready for the page.
std::string PIDTableText(const std::string& table, const std::string& code) {
  return PersonText(LookupTableDescription(table, code));
}

// Shows the first race only. A code without a coding system, or from "NHDD-1" in any case, is
// looked up in table 5. A code from another system would not fit that table, so the text sent with
// it is shown instead.
std::string PIDRaceText(const TRef<IPID>& pid) {
  TRef<IHL7CE> race = pid->Race_count() > 0 ? pid->GetRace(0) : nullptr;
  if (!race) return "";
  const std::string system = race->GetNameOfCodingSystem();
  if (system.empty() || SameText(system, "NHDD-1")) return PIDTableText("5", race->GetIdentifier());
  return PersonText(race->GetText());
}

// Unlike race, any named coding system leads to the message's own text; table 6 is used only when
// no system is given.
std::string PIDReligionText(const TRef<IPID>& pid) {
  TRef<IHL7CE> religion = pid->GetReligion();
  if (!religion) return "";
  if (!religion->GetNameOfCodingSystem().empty()) return PersonText(religion->GetText());
  return PIDTableText("6", religion->GetIdentifier());
}

// Either a missing identifier list or a list without a Medicare entry gives "".
std::string PIDMedicareNumber(const TRef<IPID>& pid) {
  TRef<IHL7CXList> identifiers = pid->GetInternal_ID_List();
  TRef<IHL7CX> medicare = identifiers ? identifiers->GetSpecificItem(TCXType::cxMedicare) : nullptr;
  return medicare ? PersonText(medicare->GetIDNumber()) : std::string();
}

std::string PIDLicenseExpiry(const TRef<IPID>& pid) {
  TRef<IHL7DLN> license = pid->GetDrivers_License_Number();
  if (!license) return "";
  return PersonText(FormatHL7Date(license->GetExpirationDate(), HTMLDateFormatWithTime()));
}

// Only the first citizenship is shown, by its text; the count is checked before index 0 is read.
std::string PIDCitizenship(const TRef<IPID>& pid) {
  TRef<IHL7CE> first = pid->Citizenship_count() > 0 ? pid->getCitizenship(0) : nullptr;
  return first ? PersonText(first->GetText()) : std::string();
}

std::string PIDMothersMaidenName(const TRef<IPID>& pid) {
  TRef<IHL7XPN> name = pid->GetMothers_Maiden_Name();
  return name ? PersonText(MakeRef<TXPNDisplay>(name)->DisplayName()) : std::string();
}

using TPIDDatum = std::function<std::string(const TRef<IPID>&)>;

// The datum names the page asks for, in upper case.
const std::map<std::string, TPIDDatum>& PIDDatumTable() {
  using G = TPersonHTMLReportGenerator;
  // Built once, on the first call, and shared from then on. The keys must be in upper case,
  // because ResolveDatum upper-cases the name before looking it up; a key with a small letter
  // would never be found.
  static const std::map<std::string, TPIDDatum> table = {
      {"DATEOFBIRTH",
       [](const TRef<IPID>& p) { return G::FormatDateOfBirth(p->GetDate_Of_Birth()); }},
      {"AGE", [](const TRef<IPID>& p) { return G::FormatAge(p->GetDate_Of_Birth()); }},
      {"SEX", [](const TRef<IPID>& p) { return G::SexText(p->GetSex()); }},
      {"RACE", PIDRaceText},
      {"MARITALSTATUS",
       [](const TRef<IPID>& p) {
         // The field may be missing; it is then passed on as an empty code.
         TRef<IHL7CE> status = p->GetMarital_Status();
         return G::MaritalStatusText(status ? status->GetIdentifier() : std::string());
       }},
      {"SPOUSENAME",
       [](const TRef<IPID>& p) { return G::SpouseNameText(p->GetPatient_Name_List()); }},
      {"RELIGION", PIDReligionText},
      {"NATIONALITY",
       [](const TRef<IPID>& p) {
         return PIDTableText("212", PIDCEComponentsText(p->GetNationality()));
       }},
      {"MEDICARE", PIDMedicareNumber},
      {"SSN", [](const TRef<IPID>& p) { return PersonText(p->GetSSN_Number()); }},
      {"VETERAN",
       [](const TRef<IPID>& p) {
         // Shows the joined components themselves, with no table lookup.
         return PersonText(PIDCEComponentsText(p->GetVeterans_Military_Status()));
       }},
      {"LICENSENUMBER",
       [](const TRef<IPID>& p) { return G::LicenseNumberText(p->GetDrivers_License_Number()); }},
      {"LICENSEEXPIRY", PIDLicenseExpiry},
      {"MULTIPLEBIRTH",
       [](const TRef<IPID>& p) {
         // Anything but a yes leaves the value blank; "No" is never written.
         return std::string(IsYes(p->GetMultiple_Birth_Indicator()) ? "Yes" : "");
       }},
      {"BIRTHORDER", [](const TRef<IPID>& p) { return G::BirthOrderText(p->GetBirth_Order()); }},
      {"LANGUAGE",
       [](const TRef<IPID>& p) {
         return PIDTableText("296", PIDCEComponentsText(p->GetPrimary_Language()));
       }},
      {"BIRTHPLACE", [](const TRef<IPID>& p) { return PersonText(p->GetBirth_Place()); }},
      {"CITIZENSHIP", PIDCitizenship},
      {"MOTHERSMAIDENNAME", PIDMothersMaidenName},
  };
  return table;
}

// Each row holds two pairs of label and datum name. The labels are markup, hence "&nbsp;" to keep
// words together. The names must match a key of PIDDatumTable apart from case, or the value comes
// out blank. An empty second pair leaves the right half without a label or value.
constexpr TPersonDatumRow kPIDDatumRows[] = {
    {"Date&nbsp;of&nbsp;birth:", "DateOfBirth", "Age:", "Age"},
    {"Sex:", "Sex", "Race:", "Race"},
    {"Marital&nbsp;Status:", "MaritalStatus", "Spouse's&nbsp;Name:", "SpouseName"},
    {"Religion:", "Religion", "", ""},
    {"Citizenship:", "Citizenship", "Nationality:", "Nationality"},
    {"Medicare No.:", "Medicare", "Veteran Status:", "Veteran"},
    {"Driver's License Number:", "LicenseNumber", "Expiry Date:", "LicenseExpiry"},
    {"Multiple Birth:", "MultipleBirth", "Birth Order:", "BirthOrder"},
    {"Primary Language:", "Language", "Place of Birth:", "BirthPlace"},
    {"Mother's Maiden Name:", "MothersMaidenName", "", ""},
};

}  // namespace

// `pid` may be null, as when TebPIDHtmlGeneration creates its generator; ResolveDatum then gives
// "" for every name until a PID is set.
TPIDHtmlReportGenerator::TPIDHtmlReportGenerator(const TRef<IPID>& pid) : FPID(pid) {
  SetWorkHomeBias(TWorkHomeBias::biasHome);
}

// Case does not matter: "MaritalStatus" becomes "MARITALSTATUS" and finds that entry. A missing
// PID, an empty name and an unknown name all give "" instead of an error, so a row can still be
// written.
std::string TPIDHtmlReportGenerator::ResolveDatum(const std::string& name) {
  if (!FPID || name.empty()) return "";
  const auto& table = PIDDatumTable();
  auto found = table.find(UpperCase(name));
  return found == table.end() ? std::string() : found->second(FPID);
}

// Starts without a PID. One must be set before RenderHTML is called, since BuildHTML asserts that
// it is there.
TebPIDHtmlGeneration::TebPIDHtmlGeneration()
    : FReportGenerator(std::make_unique<TPIDHtmlReportGenerator>(nullptr)),
      FStyleSheet(std::make_unique<TdmHTMLORXStyleSheet>(TpmsApplication::pmsUnknown)) {}

TebPIDHtmlGeneration::~TebPIDHtmlGeneration() = default;

std::string TebPIDHtmlGeneration::RenderHTML() {
  // A new document for each call, so repeated calls do not add to an earlier page.
  TRef<IebDOM> dom = MakeRef<TebDOM>();
  BuildHTML(dom, FReportGenerator->PID(), FIncludeAddresses, FIncludeContacts);
  return dom->GetasString();
}

// Writes the whole page into `dom`: the name heading, the datum rows, the optional address and
// contact sections, then the identifiers. It can be called directly with a PID of its own, which
// then replaces the one held by the report generator.
void TebPIDHtmlGeneration::BuildHTML(const TRef<IebDOM>& dom, const TRef<IPID>& pid,
                                     bool includeAddresses, bool includeContacts) {
  HALYARD_ASSERT(dom, "Assertion failure");
  HALYARD_ASSERT(pid, "Assertion failure");
  TPIDHtmlReportGenerator& rows = *FReportGenerator;
  // The generator is reused between pages, so its PID and link setting are brought up to date
  // before it produces any row.
  rows.SetPID(pid);
  rows.SetHideLinks(FHideLinks);
  FXPNListDisplay = MakeRef<TXPNListDisplay>(pid->GetPatient_Name_List());

  TXMLNode* body = StartPersonPage(*dom->GetDocumentObject(), "Patient information",
                                   FStyleSheet->asString(true));
  TXMLNode* table = body->NodeNew("table");
  table->AttributeAdd("width", "600");
  table->AttributeAdd("cellspacing", "0");

  TXMLNode* heading = table->NodeNew("tr");
  TXMLNode* nameCell = heading->NodeNew("th");
  nameCell->AttributeAdd("class", "underline");
  // The name spans three columns and the "Patient Details" label takes the fourth.
  nameCell->AttributeAdd("colspan", "3");
  TRef<IHL7XPN> preferred = FXPNListDisplay->PreferredName();
  // A patient without a preferred name gets an empty heading cell, and the page is still built.
  nameCell->SetValueDirect(
      preferred ? PersonText(MakeRef<TXPNDisplay>(preferred)->FullDisplayName(false)) : "");
  // Keeps the end tag even when the name is empty.
  nameCell->SetHasCloseNode(true);
  TXMLNode* label = heading->NodeNew("th");
  label->AttributeAdd("class", "underline");
  label->AttributeAdd("align", "right");
  label->SetValueDirect("Patient&nbsp;Details");

  // The values are resolved from the PID held by the generator, so SetPID must have run by now.
  rows.ProduceDatumRows(table, kPIDDatumRows);
  if (includeAddresses) rows.AddAddressSection(table, pid->GetPatient_Address_List());
  if (includeContacts)
    rows.AddContactSection(table, pid->GetPhone_Number_Home_List(),
                           pid->GetPhone_Number_Business_List());
  // The spacer sets the optional sections apart from the identifiers; with neither section there
  // is nothing to separate.
  if (includeAddresses || includeContacts) rows.AddSpacerRow(table);
  rows.AddIdentifierHeading(table, "");
  // The identifiers are written whatever the include flags say: first the internal list, then the
  // single external one.
  rows.AddIdentifierRows(table, pid->GetInternal_ID_List(), "");
  rows.AddIdentifierRow(table, pid->GetExternal_PID(), "");
}

}  // namespace halyard
