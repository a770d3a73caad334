// The layouts of the built-in report templates. A marker is a merge field named by its marker
// text ("segment;data type;field", or a ZFD segment line) and captioned until it is merged.
#include "hl7client/templates/ebCreateTemplates.h"

#include <string_view>

#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"

namespace halyard {

namespace {

// Both members are bare pointers, so a marker must be built from string literals or from text that
// outlives it. The name is what the merge looks for, the caption only what the reader sees before
// it.
struct TTemplateMarker {
  const char* Name;
  const char* Caption;
};

// The markers with the captions the layouts give them.
constexpr TTemplateMarker kMarkObservationDate{"sOBR;dtDisplay;Display_Observation_Date",
                                               "Observation Date"};
// The medical certificate uses this marker as the end of its period, next to the fixed words "02
// days".
constexpr TTemplateMarker kMarkObservationDatePlus2{
    "sOBR;dtDisplay;Display_Observation_Date_Plus2", "Observation Date Plus2"};
constexpr TTemplateMarker kMarkOrderingProvider{"sOBR;dtDisplay;Display_Ordering_Provider",
                                                "Provider Name"};
constexpr TTemplateMarker kMarkOrderingPractice{
    "sOBR;dtDisplay;Display_Ordering_Provider_Practice", "Provider Practice"};
constexpr TTemplateMarker kMarkOrderingAddressLine1{
    "sOBR;dtDisplay;Display_Ordering_Provider_Address_Line1", "Provider Address Line1"};
constexpr TTemplateMarker kMarkOrderingAddressLine2{
    "sOBR;dtDisplay;Display_Ordering_Provider_Address_Line2", "Provider Address Line2"};
// Kept as a bare name because its caption depends on the layout: "Copies To" in the specialist
// letter, "Copies to Doctors" in the patient letter and "Copies to" in the details document.
constexpr const char* kMarkCopyDoctors = "sOBR;dtDisplay;Display_Copy_Doctors";
constexpr TTemplateMarker kMarkSalut{"sOBR;dtDisplay;Display_Ordering_Salut", "Salut"};
constexpr TTemplateMarker kMarkFillerOrderNo{"sOBR;dtHL7ST;Filler_Order_No.EntityIdentifier",
                                             "Identifier"};
// Also without a fixed caption, since the histology report and the details document each give
// their own.
constexpr const char* kMarkInterpreter = "sOBR;dtHL7XCN;Principle_Result_Interpeter_Name";
constexpr TTemplateMarker kMarkPatientName{"sPID;dtDisplay;Display_Patientname", "Patient Name"};
constexpr TTemplateMarker kMarkDOB{"sPID;dtDisplay;Display_DOB", "DOB"};
constexpr const char* kMarkPatientAddress = "sPID;dtDisplay;Display_Address";
constexpr const char* kMarkAddressLabel = "sPID;dtDisplay;Display_Address_Label";
constexpr TTemplateMarker kMarkAddressLine1{"sPID;dtDisplay;Display_Address_Line1", "Address"};
constexpr TTemplateMarker kMarkAddressLine2{"sPID;dtDisplay;Display_Address_Line2", "Address"};
constexpr TTemplateMarker kMarkLegalGivenName{"sPID;dtHL7ST;Patients_Legal_Name.GivenName",
                                              "Given Name"};
// Reads the same PID field as kMarkLegalGivenName but through the data type dtDisplay. The
// certificate uses this one; the patient letter's greeting and the details document use the other.
constexpr TTemplateMarker kMarkDisplayGivenName{"sPID;dtDisplay;Patients_Legal_Name.GivenName",
                                                "Patient Demographics:First Name"};
// Written in the ZFD form, where pipes divide the parts and the segment, data type and field come
// third, fourth and fifth.
constexpr TTemplateMarker kMarkPastHistory{"ZFD|SIMPLE^^L|sPID|dtTextTable|Past_History",
                                           "Past History"};
constexpr TTemplateMarker kMarkStaffPrefix{"ZFD|SIMPLE^^L|sSTF|dtHL7ST|Staff_Name.Prefix",
                                           "Prefix"};
constexpr TTemplateMarker kMarkStaffGivenName{"ZFD|SIMPLE^^L|sSTF|dtHL7ST|Staff_Name.GivenName",
                                              "Given Name"};
constexpr TTemplateMarker kMarkStaffFamilyName{
    "ZFD|SIMPLE^^L|sSTF|dtHL7ST|Staff_Name.FamilyName", "Family Name"};
constexpr TTemplateMarker kMarkPracticeName{"sSTF;dtHL7ST;Practice_Address.OtherDesignation",
                                            "Practice Name"};
constexpr TTemplateMarker kMarkPracticeStreet{"sSTF;dtHL7ST;Practice_Address.StreetAddress",
                                              "Practice Street"};
constexpr TTemplateMarker kMarkPracticeCity{"sSTF;dtHL7ST;Practice_Address.City",
                                            "Practice City"};
constexpr TTemplateMarker kMarkPracticeState{"sSTF;dtHL7ST;Practice_Address.State",
                                             "Practice State"};
constexpr TTemplateMarker kMarkPracticePostCode{"sSTF;dtHL7ST;Practice_Address.PostCode",
                                                "Practice PostCode"};
constexpr TTemplateMarker kMarkPracticeAreaCode{"sSTF;dtHL7ST;Phone_Work_Area_Code",
                                                "Practice Area Code"};
constexpr TTemplateMarker kMarkPracticePhone{"sSTF;dtHL7ST;Phone_Work", "Practice Phone"};
constexpr TTemplateMarker kMarkDoctorDetails{"ZFD|SIMPLE^^L|sSTF|dtHL7XPN|Staff_Name",
                                             "Doctor:Full Details"};
constexpr TTemplateMarker kMarkPracticeAddress{"ZFD|SIMPLE^^L|sSTF|dtHL7XAD|Practice_Address",
                                               "Practice Address"};

// The markers of the clinical history's details document, in order.
constexpr TTemplateMarker kDetailMarkers[] = {
    {kMarkAddressLabel, "Address"},
    kMarkObservationDate,
    kMarkDOB,
    {kMarkPatientAddress, "Address"},
    {kMarkCopyDoctors, "Copies to"},
    kMarkLegalGivenName,
    {kMarkInterpreter, "Interpeter"},
    {"sOBR;dtDisplay;Display_Ordering_Provider_Address", "Provider Address"},
    kMarkSalut,
    kMarkFillerOrderNo,
    kMarkPatientName,
};

// The body of a specialist letter when the caller gives none; the patient letter has no such
// default.
constexpr const char* kThankYouBody = "Thank you ";
constexpr const char* kKindRegards = "Kind regards,";
// 1.2 cm in twips (centimetres times 566.929, rounded).
constexpr int kTemplateTabStop = 680;
// Goes to NewParagraph as its second argument, for the recipient's block of the specialist letter
// only; the next paragraph is started without it.
constexpr int kTemplateAddressIndent = 400;
constexpr const char* kTemplateFont = "Times New Roman";

// For markers with one fixed caption. Where the caption varies by layout, the code calls Field
// directly with the bare marker name.
void AddField(TRTFTemplateWriter& document, const TTemplateMarker& marker) {
  document.Field(marker.Name, marker.Caption);
}

// A CE has six components; the last three, the alternate identifier, text and coding system, are
// left empty. The GUID coding system marks the identifier as one of the template identifiers from
// the header.
TRef<IHL7CE> TemplateID(const char* identifier, const char* text) {
  return MakeRef<TDefaultCE>(identifier, text, kTemplateIDCodingSystem, "", "", "");
}

// The doctor's name in bold, then the practice's address and phone.
void AddSignatureBlock(TRTFTemplateWriter& document) {
  document.Text(kKindRegards);
  // These breaks leave room to sign between the closing words and the printed name.
  document.Text("\r\r\r\r");
  document.SetBold(true);
  AddField(document, kMarkStaffPrefix);
  AddField(document, kMarkStaffGivenName);
  AddField(document, kMarkStaffFamilyName);
  // Bold stays on in the writer until it is switched off, so without this the practice's address
  // and phone would be bold too.
  document.SetBold(false);
  document.Text("\r");
  AddField(document, kMarkPracticeName);
  document.Text("\r");
  AddField(document, kMarkPracticeStreet);
  document.Text("\r");
  AddField(document, kMarkPracticeCity);
  AddField(document, kMarkPracticeState);
  AddField(document, kMarkPracticePostCode);
  document.Text("\r");
  AddField(document, kMarkPracticeAreaCode);
  AddField(document, kMarkPracticePhone);
}

// Shared by both specialist letters. An empty bodyText falls back to kThankYouBody, and a true
// blockSignature leaves the signature block out. For example, (false, "", true) gives a letter
// that says "Thank you " and ends without "Kind regards,".
std::string LetterBody(bool pastHistory, const std::string& bodyText, bool blockSignature) {
  TRTFTemplateWriter document(kTemplateFont);
  document.NewParagraph(TRTFParagraphAlign::Right);
  AddField(document, kMarkObservationDate);
  document.NewParagraph(TRTFParagraphAlign::Left);
  document.NewParagraph(TRTFParagraphAlign::Left, kTemplateAddressIndent);
  document.SetBold(false);
  // Each recipient line brings its own line break and two tabs in front, so adding a marker to
  // this list adds a complete line to the block.
  for (const TTemplateMarker& marker : {kMarkOrderingProvider, kMarkOrderingPractice,
                                        kMarkOrderingAddressLine1, kMarkOrderingAddressLine2}) {
    document.Text("\r\n");
    document.Text("\t\t");
    AddField(document, marker);
  }
  document.Text("\r\n\r\n");
  document.NewParagraph(TRTFParagraphAlign::Left);
  document.Field(kMarkCopyDoctors, "Copies To");
  document.Text("\r\r");
  // The single tab stop serves two lines: the tab after "Re:" and the tab that opens the following
  // line both run to it, so the patient's address starts under the patient's name.
  document.NewParagraph(TRTFParagraphAlign::Left, 0, {kTemplateTabStop});
  document.SetBold(true);
  document.Text("Re:\t");
  AddField(document, kMarkPatientName);
  document.Text(" DOB: ");
  AddField(document, kMarkDOB);
  document.Text("\r");
  // Only the "Re:" line with the name and date of birth is bold; the address and the rest of the
  // letter are plain.
  document.SetBold(false);
  document.Text("\t");
  document.Field(kMarkPatientAddress, "Patient Address");
  document.Text("\r\n\r\nDear ");
  AddField(document, kMarkSalut);
  document.Text(",\r\r\r");
  document.Text(bodyText.empty() ? kThankYouBody : bodyText);
  document.Text("\r\r");
  // The history follows the body and comes before the signature block, with one extra break of its
  // own.
  if (pastHistory) {
    document.Text("\r");
    AddField(document, kMarkPastHistory);
  }
  document.Text("\r");
  // The flag is negative: true suppresses the block, false writes it.
  if (!blockSignature) AddSignatureBlock(document);
  return document.Document();
}

}  // namespace

// The out values are emptied before any work, so a failure while the letter is built leaves no
// stale text or identifier behind. For the same reason bodyText must not be the same string as
// templateText: it would be empty by the time it is read.
void TTemplateCreate::CreateLetterTemplate(std::string& templateText, TRef<IHL7CE>& templateID,
                                           const std::string& bodyText, bool blockSignature) {
  templateText.clear();
  templateID = nullptr;
  templateText = LetterBody(false, bodyText, blockSignature);
  templateID = TemplateID(kSpecialistLetterTemplateID, "Specialist Letter");
}

// Offers no choice of body or signature: it takes the default sentence and includes the signature
// block.
void TTemplateCreate::CreateLetterWithPastHistoryTemplate(std::string& templateText,
                                                          TRef<IHL7CE>& templateID) {
  templateText.clear();
  templateID = nullptr;
  templateText = LetterBody(true, "", false);
  templateID = TemplateID(kLetterWithPastHistoryTemplateID, "Specialist Letter with Past History");
}

// Differs from the specialist letter in that it is addressed to the patient, greets by given name
// and has no "Re:" line. As there, templateText must not also be passed as bodyText, because it is
// cleared first.
void TTemplateCreate::CreatePatientLetterTemplate(std::string& templateText,
                                                  TRef<IHL7CE>& templateID,
                                                  const std::string& bodyText,
                                                  bool blockSignature) {
  templateText.clear();
  templateID = nullptr;
  TRTFTemplateWriter document(kTemplateFont);
  document.NewParagraph(TRTFParagraphAlign::Right);
  AddField(document, kMarkObservationDate);
  // The first two of these paragraphs stay empty and space the date from the address; the third
  // holds the patient's name and address lines.
  for (int paragraph = 0; paragraph < 3; ++paragraph)
    document.NewParagraph(TRTFParagraphAlign::Left);
  document.Text("\r\n\r\n\t\t");
  AddField(document, kMarkPatientName);
  document.Text("\n\t\t");
  AddField(document, kMarkAddressLine1);
  document.Text("\t\t");
  AddField(document, kMarkAddressLine2);
  document.Text("\r\n\r\n");
  document.NewParagraph(TRTFParagraphAlign::Left);
  document.Field(kMarkCopyDoctors, "Copies to Doctors");
  document.NewParagraph(TRTFParagraphAlign::Left, 0, {kTemplateTabStop});
  document.Text("\r\nDear ");
  AddField(document, kMarkLegalGivenName);
  document.Text(",\r");
  document.Text("\r\r");
  // With no body the greeting is followed directly by the signature block, if that is wanted, and
  // no filler sentence is written.
  if (!bodyText.empty()) {
    document.Text(bodyText);
    document.Text("\r\r\r");
  }
  if (!blockSignature) AddSignatureBlock(document);
  templateText = document.Document();
  templateID = TemplateID(kPatientLetterTemplateID, "Patient Letter");
}

// Besides the text and identifier this gives the list of report types the template is for, here a
// single entry.
void TTemplateCreate::CreateHistologyTemplate(std::string& templateText, TRef<IHL7CE>& templateID,
                                              TRef<IHL7CEList>& reportTypes) {
  templateText.clear();
  templateID = nullptr;
  reportTypes = nullptr;
  auto types = MakeRef<TCEDecoder>();
  // Item 0 is requested from a list that was only just made, so the code relies on GetItem to
  // supply it. Filling that item fills the list handed out at the end.
  TRef<IHL7CE> histology = types->GetItem(0);
  histology->SetIdentifier("22036-8");
  histology->SetText("Histology Report");
  // LN is HL7's name for LOINC, which tells a reader how to interpret the identifier above.
  histology->SetNameOfCodingSystem("LN");

  TRTFTemplateWriter document(kTemplateFont, 12);
  // Bold and size are set again for each body paragraph because a heading may have come before it
  // and changed both.
  auto plain = [&document](TRTFParagraphAlign align) {
    document.NewParagraph(align);
    document.SetBold(false);
    document.SetFontSize(12);
  };
  // The counterpart of plain: bold at size 14 against size 12. Use one of the two for every new
  // paragraph so that neither inherits the other's format.
  auto heading = [&document]() {
    document.NewParagraph(TRTFParagraphAlign::Left);
    document.SetBold(true);
    document.SetFontSize(14);
  };
  plain(TRTFParagraphAlign::Right);
  AddField(document, kMarkObservationDate);
  plain(TRTFParagraphAlign::Left);
  plain(TRTFParagraphAlign::Left);
  document.Text("Lab No:");
  AddField(document, kMarkFillerOrderNo);
  plain(TRTFParagraphAlign::Left);
  plain(TRTFParagraphAlign::Left);
  // Every section is a heading with three empty body paragraphs to type in, so the four sections
  // give four headings and twelve blank paragraphs.
  for (const char* section : {"Specimen:", "Macroscopic:", "Microscopic:", "Summary:"}) {
    heading();
    document.Text(section);
    for (int line = 0; line < 3; ++line) plain(TRTFParagraphAlign::Left);
  }
  // The interpreter's name is written in the heading format and closes the report.
  heading();
  document.Field(kMarkInterpreter, "Interpeter Name");
  document.Text("\r");
  templateText = document.Document();
  templateID = TemplateID(kHistologyReportTemplateID, "Histology Report");
  // Handed out last, so reportTypes stays null if building the document throws.
  reportTypes = types;
}

// The wording and the length of the period are fixed. The text "02 days" and the marker
// kMarkObservationDatePlus2 state the same period, so a change to one needs a change to the other.
void TTemplateCreate::CreateMedicalCertificateTemplate(std::string& templateText,
                                                       TRef<IHL7CE>& templateID) {
  templateText.clear();
  templateID = nullptr;
  TRTFTemplateWriter document(kTemplateFont);
  document.NewParagraph(TRTFParagraphAlign::Left);
  document.SetFontSize(12);
  document.Text("PATIENT DETAILS:\r\r");
  // Section titles are size 12 and the details below them size 9, so the size is switched around
  // each title.
  document.SetFontSize(9);
  document.Field(kMarkAddressLabel, "Display Address Label");
  document.Text("\rExamination Date: ");
  AddField(document, kMarkObservationDate);
  document.Text("\rDate of Issue: ");
  // The examination date, the date of issue and the start of the period are all the observation
  // date, so they merge to the same value.
  AddField(document, kMarkObservationDate);
  document.Text("\r");
  document.SetFontSize(12);
  document.NewParagraph(TRTFParagraphAlign::Left);
  document.Text("MEDICAL CERTIFICATE:\r\r");
  document.SetFontSize(9);
  document.Text("This is to certify that ");
  AddField(document, kMarkDisplayGivenName);
  document.Text(
      " is suffering from a medical condition and that they are unfit for work/study for 02 "
      "days from ");
  AddField(document, kMarkObservationDate);
  document.Text(" up until ");
  AddField(document, kMarkObservationDatePlus2);
  document.Text(".\r\r\r\r");
  // A row of 63 dots, made with the count and character constructor, is the line to sign on.
  document.Text(std::string(63, '.'));
  document.Text("\r");
  // Takes the doctor's name as one whole XPN field, unlike the signature block of the letters,
  // which places prefix, given name and family name separately.
  AddField(document, kMarkDoctorDetails);
  document.Text("\r");
  AddField(document, kMarkPracticeAddress);
  document.Text("\r");
  templateText = document.Document();
  templateID = TemplateID(kMedicalCertificateTemplateID, "Medical Certificate");
}

// TTemplateCreate keeps no data between calls, so one creator can make the templates in any order
// and as often as needed.
TRef<ITemplates> NewTemplateCreator() { return MakeRef<TTemplateCreate>(); }

void InsertTemplateFieldMarkers(TRTFTemplateWriter& document, int fieldsSet) {
  document.Clear();
  // Since insert starts a paragraph for each marker, this one stays empty ahead of the first.
  document.NewParagraph(TRTFParagraphAlign::Left);
  auto insert = [&document](const TTemplateMarker& marker) {
    document.NewParagraph(TRTFParagraphAlign::Left);
    AddField(document, marker);
  };
  // The history is tested against both bits in one condition so that it is written once. A set of
  // 1 or 3 gives the eleven detail markers and then the history, 2 gives the history alone, and 0
  // leaves only the empty paragraph.
  if (fieldsSet & kTemplateFieldsDetails)
    for (const TTemplateMarker& marker : kDetailMarkers) insert(marker);
  if (fieldsSet & (kTemplateFieldsDetails | kTemplateFieldsPastHistory)) insert(kMarkPastHistory);
}

}  // namespace halyard
