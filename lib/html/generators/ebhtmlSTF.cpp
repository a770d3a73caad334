// The staff details page and the datum names it resolves from the STF.
#include "html/generators/ebhtmlSTF.h"

#include <functional>
#include <map>

#include "XML/XMLLite.h"
#include "XML/ebDOMObjects.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "ebobj/ebFrameUtil.h"
#include "hl7/ISTFGen.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7client/caches/USTFCache.h"
#include "html/style/DHTMLORXStyleSheet.h"
#include "security/HL7SecurityIntf.h"

namespace halyard {
namespace {

// Descriptions go through PersonText after the lookup, so callers hand over the raw code from the
// STF and get text ready for a cell.
std::string STFTableText(const std::string& table, const std::string& code) {
  return PersonText(LookupTableDescription(table, code));
}

// Dates of the license and its reviews; "Invalid date" for text that is no HL7 date.
std::string STFDateText(const std::string& value) {
  return PersonText(FormatHL7TSSafe(value, HTMLDateFormatWithTime()));
}

// One flag picks both the field and its code table, so the two cannot be mixed up by a caller. An
// STF without a job entry gives an empty string and no lookup is made.
std::string STFJobPart(const TRef<ISTF>& stf, bool jobClass) {
  TRef<IHL7JCC> job = stf->GetJob_Code_Class();
  if (!job) return "";
  return jobClass ? STFTableText("327", job->GetJobClass())
                  : STFTableText("3271", job->GetJobCode());
}

// The signature is that of TSTFDatum, so the function stands in the datum table directly, without
// a lambda around it.
std::string STFLicenseExpiry(const TRef<ISTF>& stf) {
  TRef<IHL7DLN> license = stf->GetDrivers_License_Staff();
  return license ? STFDateText(license->GetExpirationDate()) : std::string();
}

using TSTFDatum = std::function<std::string(const TRef<ISTF>&)>;

// The datum names the page asks for, in upper case.
const std::map<std::string, TSTFDatum>& STFDatumTable() {
  using G = TPersonHTMLReportGenerator;
  // Built once, on the first call, and shared by all generators. That works because the entries
  // hold no state: each gets the STF to read as its argument. ResolveDatum searches with an
  // upper-case name, so a key containing a lower-case letter would never be found.
  static const std::map<std::string, TSTFDatum> table = {
      {"EMPLOYMENTSTATUS",
       [](const TRef<ISTF>& s) { return STFTableText("66", s->GetEmployment_Status()); }},
      {"STAFFTYPE",
       [](const TRef<ISTF>& s) {
         // Staff type repeats; the first entry is shown, and an STF with none looks up an empty
         // code instead of reading index 0.
         return STFTableText("182", s->Staff_Type_count() > 0 ? s->getStaff_Type(0) : "");
       }},
      {"JOBCODE", [](const TRef<ISTF>& s) { return STFJobPart(s, false); }},
      {"JOBCLASS", [](const TRef<ISTF>& s) { return STFJobPart(s, true); }},
      {"DATEOFBIRTH",
       [](const TRef<ISTF>& s) { return G::FormatDateOfBirth(s->GetDate_Time_of_Birth()); }},
      {"AGE", [](const TRef<ISTF>& s) { return G::FormatAge(s->GetDate_Time_of_Birth()); }},
      {"SEX", [](const TRef<ISTF>& s) { return G::SexText(s->GetSex()); }},
      {"MARITALSTATUS",
       [](const TRef<ISTF>& s) { return G::MaritalStatusText(s->GetMarital_Status()); }},
      {"DRIVERSLICENSENUMBER",
       [](const TRef<ISTF>& s) { return G::LicenseNumberText(s->GetDrivers_License_Staff()); }},
      {"DRIVERSLICENSEEXPIRY", STFLicenseExpiry},
      {"LASTLICENSEREVIEW",
       [](const TRef<ISTF>& s) { return STFDateText(s->GetDate_Last_DMV_Review()); }},
      {"NEXTLICENSEREVIEW",
       [](const TRef<ISTF>& s) { return STFDateText(s->GetDate_Next_DMV_Review()); }},
  };
  return table;
}

// Each entry is one table row of two label and datum name pairs. The names are matched to
// STFDatumTable without regard to case, so "JobCode" here finds "JOBCODE" there; a name missing
// from that table resolves to empty text. Rows with a single datum leave the second pair empty.
constexpr TPersonDatumRow kSTFDatumRows[] = {
    {"Employment&nbsp;Status:", "EmploymentStatus", "Staff&nbsp;Type:", "StaffType"},
    {"Job&nbsp;Code:", "JobCode", "Job&nbsp;Class:", "JobClass"},
    {"Date&nbsp;of&nbsp;birth:", "DateOfBirth", "Age:", "Age"},
    {"Sex:", "Sex", "", ""},
    {"Marital&nbsp;Status:", "MaritalStatus", "", ""},
    {"Driver's&nbsp;License&nbsp;Number:", "DriversLicenseNumber",
     "License&nbsp;Expiry:", "DriversLicenseExpiry"},
    {"Last&nbsp;License&nbsp;Review:", "LastLicenseReview",
     "Next&nbsp;License&nbsp;Review:", "NextLicenseReview"},
};

// The provider identifier of STF-2, else the identifier of the primary key value (STF-1).
std::string STFStaffIdentifier(const TRef<ISTF>& stf) {
  TRef<IHL7CXList> codes = stf->GetStaff_ID_Code_List();
  std::string idNumber;
  TCXType idType = TCXType::cxNone;
  // GetProviderID reports success through its result and fills both variables; the type is
  // required by the call but not used here. The primary key is read when there is no list or it
  // holds no provider identifier.
  if (codes && codes->GetProviderID(idNumber, idType)) return idNumber;
  TRef<IHL7CE> key = stf->GetPrimary_Key_Value_STF();
  return key ? key->GetIdentifier() : std::string();
}

// The site mark is an entry among the services, with "IsSite" as its coding system and "Y" as its
// identifier. Both must stand in the same entry. One match is enough, so the backward direction of
// the loop does not affect the result.
bool STFIsSite(const TRef<ISTF>& stf) {
  for (std::int32_t i = stf->Service_count() - 1; i >= 0; --i) {
    TRef<IHL7CE> service = stf->getService(i);
    if (service && SameText(service->GetNameOfCodingSystem(), "IsSite") &&
        SameText(service->GetIdentifier(), "Y"))
      return true;
  }
  return false;
}

// Takes the text of the first backup person; further repetitions are not shown, and none at all
// gives an empty string.
std::string STFBackupPerson(const TRef<ISTF>& stf) {
  TRef<IHL7CE> backup = stf->Backup_Person_ID_count() > 0 ? stf->getBackup_Person_ID(0) : nullptr;
  return backup ? PersonText(backup->GetText()) : std::string();
}

}  // namespace

// The work bias is set once here and holds for every page this generator produces, as BuildHTML
// keeps the object and only exchanges its STF.
TSTFHtmlReportGenerator::TSTFHtmlReportGenerator(const TRef<ISTF>& stf) : FSTF(stf) {
  SetWorkHomeBias(TWorkHomeBias::biasWork);
}

// Without an STF, as after a finished build, every name resolves to empty text. An unknown name
// gives the same result instead of an error, so a misspelt name in kSTFDatumRows shows up only as
// a blank value.
std::string TSTFHtmlReportGenerator::ResolveDatum(const std::string& name) {
  if (!FSTF || name.empty()) return "";
  const auto& table = STFDatumTable();
  auto found = table.find(UpperCase(name));
  return found == table.end() ? std::string() : found->second(FSTF);
}

TebSTFhtmlGeneration::TebSTFhtmlGeneration(const TRef<IHL7Security>& rights)
    : FStyleSheet(std::make_unique<TdmHTMLORXStyleSheet>(TpmsApplication::pmsUnknown)),
      FRights(rights) {}

// Defined here and not in the header, because the header only forward-declares
// TdmHTMLORXStyleSheet and the unique_ptr needs the complete type to delete it.
TebSTFhtmlGeneration::~TebSTFhtmlGeneration() = default;

// A null value clears the segment held here but is not passed on to the row generator; BuildHTML
// sets the generator's STF again before using it.
void TebSTFhtmlGeneration::SetSTF(const TRef<ISTF>& value) {
  FSTF = value;
  if (value && FReportGenerator) FReportGenerator->SetSTF(value);
}

// Needs an STF set beforehand, because BuildHTML asserts one. The build also releases it, so a
// second call without a new SetSTF fails that assertion.
std::string TebSTFhtmlGeneration::RenderHTML() {
  TRef<IebDOM> dom = MakeRef<TebDOM>();
  BuildHTML(dom, FSTF);
  return dom->GetasString();
}

void TebSTFhtmlGeneration::BuildHTML(const TRef<IebDOM>& dom, const TRef<ISTF>& stf) {
  HALYARD_ASSERT(dom, "Assertion failure");
  HALYARD_ASSERT(stf, "Assertion failure");
  FSTF = stf;
  // The row generator is created by the first build and reused by later ones, so its STF and the
  // link setting have to be handed over again each time.
  if (!FReportGenerator)
    FReportGenerator = std::make_unique<TSTFHtmlReportGenerator>(FSTF);
  else
    FReportGenerator->SetSTF(FSTF);
  TSTFHtmlReportGenerator& rows = *FReportGenerator;
  rows.SetHideLinks(FHideLinks);

  TXMLDoc& doc = *dom->GetDocumentObject();
  TXMLNode* container = nullptr;
  // For content only, the document's own root becomes the "div", and neither page frame nor style
  // sheet is written; the surrounding page must supply the styles.
  if (FContentOnly) {
    container = doc.Root();
    container->SetName("div");
  } else {
    container = StartPersonPage(doc, "Provider information", FStyleSheet->asString(true));
  }
  TXMLNode* table = container->NodeNew("table");
  table->AttributeAdd("width", "520");
  table->AttributeAdd("cellspacing", "0");
  AddHeadingRows(table);
  rows.ProduceDatumRows(table, kSTFDatumRows);
  rows.AddAddressSection(table, FSTF->GetOffice_Home_Address_List());
  rows.AddContactSection(table, FSTF->GetPhone_List(), nullptr);

  TXMLNode* backupRow = table->NodeNew("tr");
  backupRow->AttributeAdd("class", "odd");
  TXMLNode* backupCell = backupRow->NodeNew("td");
  backupCell->AttributeAdd("colspan", "4");
  backupCell->NodeNew("b")->SetValueDirect("Backup Persons: ");
  backupCell->AddTextNode("&nbsp;" + STFBackupPerson(FSTF));

  // The identifier heading is written only when identifiers follow, so no empty section appears.
  if (FSTF->Staff_ID_Code_count() > 0) {
    rows.AddIdentifierHeading(table, "");
    rows.AddIdentifierRows(table, FSTF->GetStaff_ID_Code_List(), "");
  }
  rows.AddSpacerRow(table);
  // The links go into the container after the table, not into a table row.
  if (!FHideLinks) AddLinks(container);
  // Both references are dropped together, so neither this object nor its row generator keeps the
  // segment alive after the page is written. From here on GetSTF returns null.
  FSTF = nullptr;
  rows.SetSTF(nullptr);
}

// Reads FSTF directly, so it must run before BuildHTML releases the segment. The name row spans
// the table's four columns; in the state row, three columns for the state and one for the job
// title add up to the same four.
void TebSTFhtmlGeneration::AddHeadingRows(TXMLNode* table) {
  TXMLNode* nameCell = table->NodeNew("tr")->NodeNew("th");
  nameCell->AttributeAdd("width", "100%");
  nameCell->AttributeAdd("colspan", "4");
  TRef<IHL7XPN> name = FSTF->GetStaff_Name();
  nameCell->AddTextNode(name ? PersonText(MakeRef<TXPNDisplay>(name)->FullDisplayName(true))
                             : std::string());
  nameCell->AddTextNode("  (" + PersonText(STFStaffIdentifier(FSTF)) + ")  ");
  if (STFIsSite(FSTF)) nameCell->AddTextNode("(Site ID)");

  TXMLNode* stateRow = table->NodeNew("tr");
  TXMLNode* state = stateRow->NodeNew("th");
  state->AttributeAdd("width", "100%");
  state->AttributeAdd("colspan", "3");
  state->AttributeAdd("class", "underline");
  const std::string flag = FSTF->GetActive_Inactive_Flag();
  state->AddTextNode(
      PersonText(HL7TableLookup()->LookupDescription("183", flag.empty() ? "I" : flag)));
  state->AddTextNode(STFIsRoutable(FSTF) ? " &amp; Online" : " (Not Online)");
  TXMLNode* jobTitle = stateRow->NodeNew("th");
  jobTitle->AttributeAdd("align", "right");
  jobTitle->AttributeAdd("class", "underline");
  jobTitle->SetValueDirect(PersonText(FSTF->GetJob_Title()));
  jobTitle->SetHasCloseNode(true);
}

// The link addresses are attribute values, escaped once when the page is written, so the
// viewing page reads their "hint" and "refresh" parameters back.
void TebSTFhtmlGeneration::AddLinks(TXMLNode* container) {
  // Without a rights object the edit link is left out, the same as for a user who may not edit.
  // The view link below needs no right.
  if (FRights && FRights->CanEdit_STF_Records()) {
    TXMLNode* edit = container->NodeNew("a");
    edit->AttributeAdd("href", kSTFEditLink);
    edit->SetValueDirect("Edit");
    container->AddTextNode(" ");
  }
  TXMLNode* view = container->NodeNew("a");
  view->AttributeAdd("href", kSTFViewLink);
  view->SetValueDirect("View");
}

TRef<IHTMLForSTF> CreateSTFHTMLGenerator(const TRef<IHL7Security>& rights) {
  return MakeRef<TebSTFhtmlGeneration>(rights);
}

}  // namespace halyard
