// The request form's boxes: laboratory, title, Medicare card, office use, the patient, the tests
// requested with specimens and clinical notes, urgency and billing, the doctor's signature and
// request date, test details, copy-to doctors, the referring doctor, the Medicare assignment and
// the barcodes. Every box is a division placed by the style sheets; its caption paragraph is
// hidden on pre-printed stationery.
#include <cstdint>
#include <string>

#include "PKI/PKISignORU.h"
#include "config/ConfigObjects.h"
#include "config/OrderConfig.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/calls/HL7RepositoryConsent.h"
#include "html/generators/ebhtmlORM.h"
#include "html/generators/ebhtmlORMText.h"
#include "html/style/ebBarcode.h"
#include "html/xhtml/UHTMLText.h"
#include "util/ebBase64.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// The length of the UTF-8 sequence starting at `at` when it is well formed, else 0.
std::size_t RequestFormUTF8Length(std::string_view text, std::size_t at) {
  // Starting two-byte leads at 0xC2 keeps out 0xC0 and 0xC1, which could merely spell ASCII in two
  // bytes, so the overlong check further down need not look at length 2.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed; this test also keeps the loop
  // below from reading past the end.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0u) != 0x80u) return 0;
    // Each continuation byte adds six bits. For E2 82 AC the lead leaves 0x02, the second byte
    // makes it 0x82 and the third 0x20AC, the euro sign.
    code = (code << 6) | (next & 0x3Fu);
  }
  // The lead byte alone does not rule out a long spelling of a small code: E0 80 80 passes the
  // loop with code 0 and is refused here as overlong.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  // Surrogates, 0xFFFE and 0xFFFF are not characters of XML 1.0, so they are refused even when
  // their bytes are formed correctly. F4 90 80 80 gives 0x110000 and fails the upper bound.
  const bool outside =
      code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF;
  return overlong || outside ? 0 : length;
}

// The first character of a text (a whole UTF-8 sequence).
std::string RequestFormInitial(const std::string& text) {
  if (text.empty()) return "";
  // A malformed start still yields its one byte. The caller passes the result through
  // RequestFormText, which turns that byte into "?".
  const std::size_t length = RequestFormUTF8Length(text, 0);
  return text.substr(0, length == 0 ? 1 : length);
}

// A caption paragraph with its text.
TXMLNode* RequestFormCaption(TXMLNode* parent, const std::string& text) {
  // The text goes into the node as given. Callers pass fixed captions here; variable text has to
  // go through RequestFormText first, since entities such as "&nbsp;" are written by the same
  // route.
  TXMLNode* caption = RequestFormElement(parent, "p");
  caption->AttributeAdd("id", "id_LabelText");
  if (!text.empty()) caption->AddTextNode(text);
  return caption;
}

TXMLNode* RequestFormDiv(TXMLNode* parent, const char* id) {
  TXMLNode* div = RequestFormElement(parent, "div");
  div->AttributeAdd("id", id);
  return div;
}

// A box: a division with its caption.
TXMLNode* RequestFormBox(TXMLNode* parent, const char* id, const std::string& caption) {
  // The box itself is returned, not its caption, so that the data division the caller adds becomes
  // a sibling of the caption and stays visible when captions are hidden.
  TXMLNode* box = RequestFormDiv(parent, id);
  RequestFormCaption(box, caption);
  return box;
}

void RequestFormBreaks(TXMLNode* parent, int count) {
  for (int i = 0; i < count; ++i) parent->NodeNew("br");
}

// The escaped text, "&nbsp;" when it is blank.
std::string RequestFormNonBlank(const std::string& text) {
  // Escaping comes first. In the other order the "&" of "&nbsp;" would itself be escaped and the
  // entity would show as text.
  return HTMLNonBlank(RequestFormText(text));
}

// The caption paragraph of the tests box: its text in the label font.
void RequestFormTestsCaption(TXMLNode* box, const char* text) {
  // The caption paragraph is made empty because its text belongs inside the font element; passing
  // the text to RequestFormCaption would place it outside.
  TXMLNode* font = RequestFormElement(RequestFormCaption(box, ""), "font");
  font->AttributeAdd("id", "id_LabelTestDescription");
  font->AddTextNode(text);
}

TRef<IHL7XCN> FirstOrderingProvider(const TRef<IOBR>& obr) {
  // Null stands for both a missing OBR and an OBR without a provider, so callers test the result
  // once before reading names or numbers from it.
  return obr && obr->Ordering_Provider_Count() > 0 ? obr->GetOrdering_Provider(0) : nullptr;
}

// The page row of pre-printed stationery.
void RequestFormPageRow(TXMLNode* row, std::int32_t page) {
  // The span of 3 matches the three columns RenderTestsRequested uses on pre-printed stationery.
  // The total is written as a placeholder because the number of pages is not known while an
  // earlier page is being rendered; it holds no character that RequestFormText would change.
  TXMLNode* cell = RequestFormElement(row, "td");
  cell->AttributeAdd("align", "center");
  cell->AttributeAdd("colspan", "3");
  cell->AddTextNode(RequestFormText("->>>>>>>>>> Page " + std::to_string(page) +
                                    " of ###TOTALPAGES### <<<<<<<<<<-"));
}

constexpr const char* kRequestFormEntryDots =
    "...............................................................................";

// One barcode of the bottom row: its caption, picture id, content, how it is drawn and the file
// name the viewing page answers.
struct TRequestFormBarcode {
  const char* Caption;
  const char* Id;
  // Raw, unescaped text: the drawing functions need the exact characters, and RenderBarcodeCell
  // escapes it when it has to print it instead.
  std::string Content;
  // A plain function pointer, so the three drawing functions below share this signature and keep
  // their sizes and barcode types to themselves.
  void (*Draw)(TStream& stream, const std::string& content);
  const char* FileName;
};

void DrawOrderNumberBarcode(TStream& stream, const std::string& content) {
  Code128ToPNGStream(content, stream, false, 250, 70);
}
void DrawRetrievalKeyCode128(TStream& stream, const std::string& content) {
  RenderBarcodePNG(stream, content, 500, 70, kBarcodeTypeCode128, 1, 5);
}
void DrawRetrievalKeyQR(TStream& stream, const std::string& content) {
  RenderBarcodePNG(stream, content, 70, 70, kBarcodeTypeQRCode, 5, 5);
}

// The picture cell of a barcode: an embedded picture, the text alone when it cannot be drawn,
// nothing for an empty text; or the file name the viewing page draws.
void RenderBarcodeCell(TXMLNode* row, const TRequestFormBarcode& barcode, bool embed) {
  // The cell is added before anything is decided, so a barcode without a picture still takes up
  // its column and the later pictures stay under their captions.
  TXMLNode* cell = RequestFormElement(row, "td");
  // Without embedding, the content is not looked at: the picture element is written even for an
  // empty order number or key.
  if (!embed) {
    TXMLNode* image = cell->NodeNew("img");
    image->AttributeAdd("id", barcode.Id);
    image->AttributeAdd("src", barcode.FileName);
    return;
  }
  if (barcode.Content.empty()) return;
  TMemoryStream stream;
  // Drawing into the stream comes before the img element is created, so a failure leaves no broken
  // picture in the cell, just the escaped text. One barcode that cannot be drawn therefore does
  // not stop the form.
  try {
    barcode.Draw(stream, barcode.Content);
  } catch (const Exception&) {
    cell->AddTextNode(RequestFormText(barcode.Content));
    return;
  }
  // Drawing leaves the stream positioned after the PNG data; rewinding makes the encoding start at
  // its first byte.
  stream.Seek(0, soBeginning);
  TXMLNode* image = cell->NodeNew("img");
  image->AttributeAdd("id", barcode.Id);
  image->AttributeAdd("src", "data:image/png;base64, " + StreamToBase64(stream));
  image->AttributeAdd("style", "vertical-align: bottom;");
}

}  // namespace

// Escapes markup characters and makes the text fit for XML. Apply it exactly once, to raw text: a
// second pass would turn "&amp;" into "&amp;amp;". Joined strings are therefore built from parts
// that were escaped separately.
std::string RequestFormText(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char ch = text[i];
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x80) {
      const std::size_t length = RequestFormUTF8Length(text, i);
      // One bad byte costs one "?" and the scan resumes at the very next byte, so valid text after
      // it survives. The bytes E9 74 give "?t": E9 announces three bytes, two are there, and the
      // "t" is then read by itself.
      if (length == 0) {
        result += '?';
        ++i;
      } else {
        result.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    ++i;
    switch (ch) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      case '"':
        result += "&quot;";
        break;
      default:
        // Control characters other than tab, line feed and carriage return are dropped without a
        // substitute, because XML 1.0 does not allow them.
        if (byte >= 32 || ch == '\t' || ch == '\n' || ch == '\r') result += ch;
    }
  }
  return result;
}

// The boxes share one piece of state, the selected order group, and several helpers move it or
// read whatever is selected. Changing the order of the calls below can therefore change which
// group a box shows.
void TebHTMLGenerationForORM::RenderRequestForm(TXMLNode* outline,
                                                const TRef<IORMDisplayParams>& params) {
  // UpdateRequestDate only ever raises this value, so a date left from an earlier page would
  // otherwise win over the dates of this order.
  FRequestDate = 0;
  // Laboratory.
  TXMLNode* lab = RequestFormBox(outline, "id_RequestLab", "TO: ");
  SelectGroup(0);
  const TRef<IMSH> msh = FORM->MSH();
  const std::string laboratory = msh ? HDToDisplayText(msh->GetReceiving_Facility()) : "";
  const TRef<IOBR> firstOBR = CurrentOBR();
  const TRef<IHL7XCN> interpreter =
      firstOBR ? firstOBR->GetPrincipal_Result_Interpreter()->GetName() : nullptr;
  const bool hasInterpreter = interpreter && !interpreter->GetFamilyName().empty();
  // The data division is written when either the laboratory or the interpreter is known. With an
  // interpreter alone the first text is empty and the name follows in its own division.
  if (!laboratory.empty() || hasInterpreter) {
    TXMLNode* data = RequestFormDiv(lab, "id_DataLab");
    data->AddTextNode(RequestFormText(laboratory));
    SelectFirstGroupWhenNone();
    if (hasInterpreter)
      RequestFormElement(data, "div")
          ->AddTextNode(
              RequestFormText(XCNToDisplayText(interpreter, false, true, false, false, false)));
  }
  RequestFormBox(outline, "id_RequestFormTitle", "REQUEST FORM");
  TXMLNode* medicare = RequestFormBox(outline, "id_MedicareCardNumber", "MEDICARE CARD NUMBER");
  const TRef<IPID> pid = OrderPID();
  RequestFormDiv(medicare, "id_DataMedicareCardNumber")
      ->SetValueDirect(RequestFormNonBlank(
          pid ? pid->GetInternal_ID_List()->GetSpecificItem(TCXType::cxMedicare)->GetIDNumber()
              : ""));
  TXMLNode* office = RequestFormBox(outline, "id_OfficeUseOnly", "OFFICE USE ONLY");
  RenderLabNumbers(RequestFormDiv(office, "id_DataLabNumber"));
  RenderPatientBoxes(outline);

  // Tests requested, specimens taken and clinical notes.
  TXMLNode* tests = RequestFormDiv(outline, "id_RowTestsRequested");
  RequestFormTestsCaption(tests, "TESTS REQUESTED");
  TXMLNode* testsText = RequestFormElement(tests, "p");
  testsText->AttributeAdd("id", "id_TestsRequestedText");
  RenderTestsRequested(testsText);
  tests->NodeNew("br");
  RequestFormTestsCaption(tests, "SPECIMEN TAKEN");
  TXMLNode* specimens = RequestFormElement(tests, "p");
  specimens->AttributeAdd("id", "id_SpecimenTakenText");
  // This loop has two jobs: it prints the specimen lines and gathers the latest transaction date.
  // The date is updated before the empty-line test so that groups without a specimen still count.
  for (std::int32_t group = 0; group < GroupCount(); ++group) {
    SelectGroup(group);
    UpdateRequestDate();
    const std::string line = SpecimenLine(group);
    if (line.empty()) continue;
    // SpecimenLine has already escaped its parts, so the line goes in unchanged.
    specimens->AddTextNode(line);
    specimens->NodeNew("br");
  }
  // This has to wait until the loop has seen the groups. The clock is read once and the result
  // kept, so the signature box and the Medicare assignment print the same date and time.
  if (FRequestDate <= 0) FRequestDate = FClock ? FClock() : Now();
  RequestFormBreaks(tests, 2);
  RequestFormTestsCaption(tests, "CLINICAL NOTES");
  TXMLNode* notes = RequestFormElement(tests, "p");
  notes->AttributeAdd("id", "id_ClinicalNotesText");
  RenderClinicalNotes(notes);
  RenderMyHealthRecordFlag(notes);

  TXMLNode* details = RequestFormDiv(outline, "id_TestRequestedDetails");
  RenderUrgency(details);
  RenderFinancialClass(details);

  // The doctor's signature and the request date.
  TXMLNode* signature = RequestFormDiv(outline, "id_TestRequestedDoctorSignature");
  RequestFormBreaks(RequestFormCaption(signature, "DOCTORS SIGNATURE AND REQUEST DATE"), 6);
  TXMLNode* signedOn = RequestFormDiv(signature, "id_TestRequestedDocSignDateTime");
  // The paper form has its own signature line, so the dots are left out there and the date alone
  // is printed.
  if (FPathStylesheetType != PrePrinted)
    signedOn->AddTextNode(".................................................................. .");
  signedOn->AddTextNode(RequestFormText(DateTimeToStr(FRequestDate)));

  // The details are written into a caption paragraph, so the style sheets treat them as a caption,
  // including hiding them where captions are hidden.
  RenderTestDetails(RequestFormCaption(RequestFormDiv(outline, "id_TestDetails"), ""));

  TXMLNode* copyTo = RequestFormBox(outline, "id_CopyTo", "COPY REPORTS TO:");
  TXMLNode* copyDoctors = RequestFormDiv(copyTo, "id_DataCopyDoctor");
  RenderCopyToTable(copyDoctors);
  RequestFormCaption(copyDoctors, "HOSPITAL/WARD");

  TXMLNode* referring = RequestFormBox(outline, "id_ReferringDoctor",
                                       "REFERRING DOCTOR (PROVIDER NUMBER, NAME ADDRESS) ");
  RenderReferringDoctor(RequestFormDiv(referring, "id_DataReferringDoctor"));

  RequestFormDiv(outline, "id_DoctorExtra")->SetValueDirect(" ");
  RequestFormBox(outline, "id_PatientSpecimen", "more patient collection details");

  // The patient's Medicare assignment.
  TXMLNode* assignment = RequestFormCaption(RequestFormDiv(outline, "id_PatientSignature"), "");
  assignment->AddTextNode("MEDICARE ASSIGNMENT (Section 20A of the Health Insurance Act 1973)");
  assignment->NodeNew("br");
  assignment->AddTextNode("I assign my right to benefits to the approved pathology");
  assignment->NodeNew("br");
  assignment->AddTextNode("practitioner who will render the requested pathology service (s)");
  RequestFormBreaks(assignment, 5);
  assignment->AddTextNode(std::string("I, ") + kRequestFormEntryDots);
  assignment->AddTextNode(RequestFormText(DateTimeToStr(FRequestDate)));
  assignment->AddTextNode("&emsp; &emsp;");

  RenderBarcodeRow(outline, params);
}

void TebHTMLGenerationForORM::RenderPatientBoxes(TXMLNode* outline) {
  // An order without a patient or without any order group shows the boxes empty.
  const TRef<IPID> pid = GroupCount() > 0 ? OrderPID() : nullptr;
  // Both the name and the address are null when there is no patient, so the boxes below can test
  // them without testing the patient again.
  const TRef<IHL7XPN> name =
      pid && pid->GetPatient_Name_Count() > 0 ? pid->GetPatient_Name(0) : nullptr;
  const TRef<IHL7XAD> address =
      pid && pid->GetPatient_Address_Count() > 0 ? pid->GetPatient_Address(0) : nullptr;
  // The emptiness test looks at the phone number itself, before formatting: an entry with other
  // parts filled in but no number is shown as blank.
  auto phone = [&](const TRef<IHL7XTNList>& list, TXTNType kind) {
    const TRef<IHL7XTN> item = list->GetSpecificItem(kind);
    return item->GetPhoneNumber().empty() ? std::string(" ")
                                          : RequestFormNonBlank(XTNToDisplayText(item));
  };
  auto box = [&](const char* id, const char* caption, const char* dataId) {
    return RequestFormDiv(RequestFormBox(outline, id, caption), dataId);
  };

  // Three outcomes: no patient or no order group gives the notice, a patient without a name gives
  // "&nbsp;", and otherwise the family name is shown.
  box("id_PatientLastName", "PATIENT LAST NAME", "id_DataPatientLastName")
      ->SetValueDirect(!pid   ? std::string(kNotRecordedNotice)
                       : name ? RequestFormNonBlank(name->GetFamilyName())
                              : RequestFormNonBlank(""));
  // The parts are escaped separately and then joined, so HTMLNonBlank is called directly;
  // RequestFormNonBlank would escape them twice. Given name "Mary" with middle name "Ann" prints
  // "Mary A".
  box("id_PatientGivenName", "PATIENT GIVEN NAME (INCLUDING MIDDLE INITIAL)",
      "id_DataPatientGivenName")
      ->SetValueDirect(
          HTMLNonBlank(name ? RequestFormText(name->GetGivenName()) + " " +
                                  RequestFormText(RequestFormInitial(name->GetMiddleName()))
                            : ""));
  box("id_PatientSex", "SEX", "id_DataSex")
      ->SetValueDirect(RequestFormNonBlank(pid ? pid->GetSex() : ""));
  box("id_PatientDateOfBirth", "DATE OF BIRTH", "id_DataPatientDateOfBirth")
      ->SetValueDirect(
          RequestFormNonBlank(pid ? FormatHL7Date(pid->GetDate_Of_Birth(), "d?m?yyyy") : ""));
  // RenderLabNumbers has walked through the groups and left the last one selected. This puts the
  // selection back on the first group before RenderTestsRequested reads the main order number from
  // the current ORC.
  SelectGroup(0);
  box("id_PatientYourReference", "YOUR FILE NO.", "id_DataPatientYourReference")
      ->SetValueDirect(
          RequestFormNonBlank(pid ? pid->GetInternal_ID_List()
                                        ->GetSpecificItem(TCXType::cxHomeMedicalRecordNumber)
                                        ->GetIDNumber()
                                  : ""));
  TXMLNode* addressData = box("id_PatientAddress", "PATIENT ADDRESS", "id_DataPatientAddress");
  if (address) {
    addressData->AddTextNode(RequestFormText(address->GetStreetAddress()));
    addressData->NodeNew("br");
    addressData->AddTextNode(RequestFormText(address->GetCity()) + " " +
                             RequestFormText(address->GetState()));
  } else {
    addressData->SetValueDirect("&nbsp;");
  }
  TXMLNode* email = box("id_PatientEmailAddress", "EMAIL ADDRESS", "id_DataPatientEmailAddress");
  email->SetValueDirect(" ");
  // The first home phone entry with an email address wins. Each blank entry writes "&nbsp;" and
  // the loop goes on; if there are no entries at all, the single space set above remains.
  for (std::int32_t index = 0; pid && index < pid->GetPhone_Number_Home_Count(); ++index) {
    // Inside the loop this name hides the postal address of the same name, which the post code box
    // below uses again.
    const std::string address = pid->GetPhone_Number_Home(index)->GetEmailAddress();
    email->SetValueDirect(RequestFormNonBlank(address));
    if (!address.empty()) break;
  }
  box("id_PatientPostCode", "POST CODE", "id_DataPatientPostCode")
      ->SetValueDirect(RequestFormNonBlank(address ? address->GetPostCode() : ""));
  box("id_PatientTelHome", "TEL (HOME)", "id_DataPatientTelHome")
      ->SetValueDirect(pid ? phone(pid->GetPhone_Number_Home_List(), TXTNType::xtHomeMobile)
                           : std::string(" "));
  box("id_PatientTelBus", "TEL (BUS)", "id_DataPatientTelBus")
      ->SetValueDirect(pid ? phone(pid->GetPhone_Number_Business_List(), TXTNType::xtWorkPhone)
                           : std::string(" "));
}

void TebHTMLGenerationForORM::RenderLabNumbers(TXMLNode* data) {
  TStringList numbers;
  for (std::int32_t group = 0; group < GroupCount(); ++group) {
    SelectGroup(group);
    const TRef<IORC> orc = CurrentORC();
    if (!orc) continue;
    // Groups whose filler numbers differ only after the last "-" share one laboratory number:
    // "24-1001-1" and "24-1001-2" both give "24-1001", which is then listed once.
    const std::string number =
        TextBeforeLastChar('-', orc->getFiller_Order_Number()->GetEntityIdentifier());
    // An empty number starts out as already listed, which skips both the search and the adding.
    // The comparison ignores case, so "a12" and "A12" count as one number.
    bool listed = number.empty();
    for (int index = 0; !listed && index < numbers.Count(); ++index)
      listed = SameText(numbers[index], number);
    if (!listed) numbers.Add(number);
  }
  if (numbers.Count() == 0) {
    data->SetValueDirect(" ");
    return;
  }
  std::string text = " LabNo ";
  for (int index = 0; index < numbers.Count(); ++index) {
    // The slash between numbers is written as an entity and must not pass through RequestFormText,
    // so the numbers are escaped one by one as they are appended.
    if (index > 0) text += "&#047;";
    text += RequestFormText(numbers[index]);
  }
  RequestFormElement(data, "p")->AddTextNode(text);
}

// Writes one page of the tests table, starting at FStartIndexForTestRequested. On pre-printed
// stationery it may stop early, leaving the next start index behind and FFinishedTestRequested
// untouched; the next call then continues from there. With the other style sheets one call writes
// the list to its end.
void TebHTMLGenerationForORM::RenderTestsRequested(TXMLNode* p) {
  SelectFirstGroupWhenNone();
  TXMLNode* table = RequestFormElement(p, "table");
  const TRef<IOrderConfig> config = FrameworkConfig()->OrderConfig();
  auto sizeClass = [](TFontSizeDefault size) {
    switch (size) {
      case TFontSizeDefault::fsdMedium:
        return "id_TestsRequestedTextMedium";
      case TFontSizeDefault::fsdSmall:
        return "id_TestsRequestedTextSmall";
      default:
        return "id_TestsRequestedTextLarge";
    }
  };
  std::int32_t columns = 2;
  switch (FPathStylesheetType) {
    case QDStretchScreen:
      columns = 3;
      table->AttributeAdd("class", sizeClass(config->GetOrderTestFontSizeDefault()));
      break;
    case PrePrinted: {
      columns = 3;
      // Integer division sets the steps: up to 8 groups give at most 2 and the large font, 9 to 14
      // give 3 or 4 and the medium one, 15 or more the small one. The count is that of the whole
      // order, so continued pages keep the same font.
      const std::int32_t thirds = GroupCount() / 3;
      table->AttributeAdd("class", sizeClass(thirds <= 2   ? TFontSizeDefault::fsdLarge
                                             : thirds <= 4 ? TFontSizeDefault::fsdMedium
                                                           : TFontSizeDefault::fsdSmall));
      RequestFormBreaks(table, 2);
      break;
    }
    case QDPrintFullPage:
    case QDPrintFullPageToPDF:
      table->AttributeAdd("class", sizeClass(config->GetOrderTestFontSizeDefault()));
      break;
    default:
      break;
  }
  if (config->GetShowOrderGroupNumber()) {
    const TRef<IORC> orc = CurrentORC();
    table->AddTextNode(
        "Main Order/ID Number: " +
        RequestFormText(orc ? orc->getPlacer_Group_Number()->GetEntityIdentifier() : ""));
  }
  table->NodeNew("br");
  TXMLNode* row = RequestFormElement(table, "tr");
  std::int32_t column = 0;
  std::int32_t fullRows = 0;
  // Without groups this is -1: the loop is skipped, the table keeps one empty row and the list
  // still counts as finished.
  const std::int32_t last = GroupCount() - 1;
  for (std::int32_t group = FStartIndexForTestRequested; group <= last; ++group) {
    RenderTestCell(table, row, group);
    if (column + 1 == columns) {
      // The next row is opened as soon as one is full, so a list that exactly fills its rows ends
      // with an empty row. On a page break this fresh row takes the page text.
      row = RequestFormElement(table, "tr");
      ++fullRows;
      column = 0;
      // A page holds six full rows of three, 18 tests. With 20 groups the first page writes groups
      // 0 to 17, stores 18 as the next start and returns; the second page writes 18 and 19. With
      // exactly 18 groups the last test has been reached, so no further page is started.
      if (FPathStylesheetType == PrePrinted && fullRows > 5 && group != last) {
        RequestFormPageRow(row, FPageIndexForPrePrint);
        FStartIndexForTestRequested = group + 1;
        return;
      }
    } else if (group != last) {
      ++column;
    }
  }
  // A start index other than 0 means that this page continues an earlier one, so a list that fits
  // one page gets no page row. The test has to come before the index is reset below.
  if (FPathStylesheetType == PrePrinted && FStartIndexForTestRequested != 0)
    RequestFormPageRow(RequestFormElement(table, "tr"), FPageIndexForPrePrint);
  FStartIndexForTestRequested = 0;
  FFinishedTestRequested = true;
}

void TebHTMLGenerationForORM::RenderTestCell(TXMLNode* table, TXMLNode* row, std::int32_t group) {
  SelectGroup(group);
  const TRef<IORC> orc = CurrentORC();
  const TRef<IOBR> obr = CurrentOBR();
  // Cancellation takes precedence over completion, both in the colour and in the text: a cancelled
  // test returns early, without the completed mark or a signature picture.
  const bool cancelled = orc && orc->getOrder_Control() == "CA";
  const bool completed = orc && orc->getOrder_Status() == "CM";
  TXMLNode* cell = RequestFormElement(row, "td");
  if (cancelled)
    cell->AttributeAdd("style", "color:red");
  else if (completed && obr &&
           !HasDashNumberSuffix(obr->GetFiller_Order_No()->GetEntityIdentifier()))
    cell->AttributeAdd("style", "color:purple");
  if (obr) {
    // The site modifier gets a red cell of its own, which stands to the right of the test because
    // the test's cell has already been added to the row.
    const std::string modifier = obr->GetSpecimen_Source()->GetSiteModifier()->GetText();
    if (!modifier.empty()) {
      TXMLNode* site = RequestFormElement(row, "td");
      site->AttributeAdd("style", "color:red");
      site->SetValueDirect(RequestFormText(modifier));
      cell->AddTextNode("  ");
    }
    const TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
    // The test is shown as its text with the code in brackets, for example "Full Blood Count (FBC)
    // ".
    cell->AddTextNode(RequestFormText(service->GetText()) + " (" +
                      RequestFormText(service->GetIdentifier()) + ") ");
  }
  if (cancelled) {
    cell->AddTextNode(" Cancelled ");
    return;
  }
  if (!orc) return;
  if (completed) cell->AddTextNode(" Completed");
  // Signature checking works on the whole message and is skipped once this group's ORC is marked
  // as processed, so drawing many cells does not repeat it needlessly.
  if (!orc->GetPKIProcessed()) {
    GetPKISigner()->ProcessORM(FORM);
    // The selected group belongs to the message that was just handed over, so it is set again
    // rather than assumed unchanged.
    SelectGroup(group);
  }
  // Statuses other than "OK" and "BAD", such as an empty one, add no picture.
  const std::string status = orc->GetDigitalSignatureStatus();
  if (status == "OK") {
    TXMLNode* logo = table->NodeNew("img");
    logo->AttributeAdd("Style", "align: bottom; border:0");
    logo->AttributeAdd("src", "pki_logo.gif");
  } else if (status == "BAD") {
    TXMLNode* bad = RequestFormElement(table, "img");
    bad->AttributeAdd("Style", "height: 24; border:0");
    bad->AttributeAdd("src", "share_remove.gif");
    bad->AddTextNode("Bad Signature");
  }
}

// Returns one finished, escaped line, or an empty text when the group has nothing to show. It also
// leaves `group` selected, which callers have to allow for.
std::string TebHTMLGenerationForORM::SpecimenLine(std::int32_t group) {
  SelectGroup(group);
  const TRef<IOBR> obr = CurrentOBR();
  if (!obr) return "";
  const std::string containers = obr->GetNo_Sample_Containers();
  // The container count decides whether a specimen was taken. Text that is not a number counts as
  // 0, so "", "0" and "two" give no line, while "2" does.
  if (StrToIntDef(Trim(containers), 0) <= 0) return "";
  std::string line = RequestFormText(obr->GetUniversal_Service_ID()->GetText()) + " - ";
  const std::string received = obr->GetSpecimen_Received_Date();
  if (!received.empty())
    line += " date: " + RequestFormText(FormatHL7TSSafe(received, "d.m.yyyy hh:nn"));
  line += " containers: " + RequestFormText(containers);
  const TRef<IHL7CM_OBR15> source = obr->GetSpecimen_Source();
  auto coded = [&](const char* label, const TRef<IHL7CE>& ce) {
    // A source or body site is judged by its code: one with text but no identifier is left out.
    // With both, the result reads like ", source: Blood(BLD)".
    if (ce->GetIdentifier().empty()) return;
    line +=
        label + RequestFormText(ce->GetText()) + "(" + RequestFormText(ce->GetIdentifier()) + ")";
  };
  coded(", source: ", source->GetSpecimenSourceName());
  coded(", body site: ", source->GetBodySite());
  if (obr->Transport_Logistics_Count() > 0) {
    const std::string transport = obr->GetTransport_Logistic(0)->GetText();
    if (!transport.empty()) line += ", transport: " + RequestFormText(transport);
  }
  return line;
}

bool TebHTMLGenerationForORM::AnySpecimenLine() {
  bool any = false;
  // The search stops at the first group with a line and leaves that group selected, or the last
  // one when there is none.
  for (std::int32_t group = 0; group < GroupCount() && !any; ++group)
    any = !SpecimenLine(group).empty();
  return any;
}

void TebHTMLGenerationForORM::UpdateRequestDate() {
  const TRef<IORC> orc = CurrentORC();
  if (!orc) return;
  // A transaction time that cannot be used comes back as 0 and so never replaces a date. Groups
  // dated the 3rd, 5th and 4th of a month leave the 5th, whatever their order.
  const TDateTime transaction = HL7TSToDateTime(orc->getDate_Of_Transaction(), 0);
  if (transaction > FRequestDate) FRequestDate = transaction;
}

void TebHTMLGenerationForORM::RenderClinicalNotes(TXMLNode* p) {
  TRef<IOBX> notes;
  // Both the value type and the observation code must match, and the walk ends at the first such
  // OBX. Its group stays selected; without a match the last group does.
  WalkOBX([&](const TRef<IOBX>& obx) {
    if (obx->GetValue_Type() == "FT" &&
        obx->GetObservation_Identifier()->GetIdentifier() == "11492-6")
      notes = obx;
    return static_cast<bool>(notes);
  });
  // The note is printed when its first value is of a simple type; a value of another kind adds
  // nothing.
  if (notes)
    if (const TRef<IHL7SimpleTypes> value =
            Supports<IHL7SimpleTypes>(notes->GetObservation_Value(0)))
      p->AddTextNode(RequestFormText(value->GetSimpleTypeValue(true)));
  // This is the OBR of the group the walk stopped at, not necessarily the first one. Its clinical
  // information is added after the note, so both can appear.
  const TRef<IOBR> obr = CurrentOBR();
  if (obr && !obr->GetRelevent_Clinical_Info().empty()) {
    p->NodeNew("br");
    p->AddTextNode(RequestFormText(obr->GetRelevent_Clinical_Info()));
  }
}

void TebHTMLGenerationForORM::RenderMyHealthRecordFlag(TXMLNode* p) {
  TXMLNode* flag = RequestFormDiv(p, "id_MyHealthRecord");
  flag->AddTextNode("&nbsp;Do not send reports to My Health Record  ");
  TXMLNode* box = RequestFormElement(flag, "span");
  box->AttributeAdd("style", "font-size: 12px");
  box->AddTextNode(ORMHasRepositoryConsent(FORM) ? "&#9745;" : "&#9744;");
}

void TebHTMLGenerationForORM::RenderUrgency(TXMLNode* div) {
  SelectFirstGroupWhenNone();
  const TRef<IOBR> obr = CurrentOBR();
  // Urgency is derived from the callback phone numbers of the selected group's OBR: one or more
  // makes the request urgent. A group without an OBR counts as having none.
  const std::int32_t count = obr ? obr->Order_Callback_Phone_No_Count() : 0;
  if (count == 0) {
    div->AddTextNode("NON URGENT");
    div->NodeNew("br");
    return;
  }
  div->AddTextNode("URGENT ");
  div->NodeNew("br");
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IHL7XTN> phone = obr->GetOrder_Callback_Phone_No(index);
    const std::string equipment = phone->GetTelecommunicationEquipmentType();
    // Entries of another equipment type print no number, but they still take up a line and still
    // make the request urgent.
    const char* label = equipment == "FX" ? "FAX: " : equipment == "PH" ? "PH: " : nullptr;
    if (label)
      div->AddTextNode(label + RequestFormText(phone->GetPhoneNumber()) + " " +
                       RequestFormText(phone->GetAnyText()));
    div->NodeNew("br");
  }
}

void TebHTMLGenerationForORM::RenderFinancialClass(TXMLNode* div) {
  // The label is written before the checks, so it stays on the form with nothing after it when the
  // order has no visit segment or no class.
  div->AddTextNode("Financial Class: ");
  if (FORM->PV1Count() == 0) return;
  const TRef<IPV1> pv1 = FORM->PV1();
  if (!pv1) return;
  const std::string code =
      pv1->GetFinancial_Class_Count() > 0 ? pv1->GetFinancial_Class(0)->GetFinancialClass() : "";
  div->AddTextNode(RequestFormText(code));
  const TRef<IPID> pid = OrderPID();
  // The veteran's number is printed for the class "DVA" alone, and needs a patient with that field
  // filled in.
  if (code != "DVA" || !pid) return;
  const std::string veteran = pid->GetVeterans_Military_Status()->GetIdentifier();
  if (veteran.empty()) return;
  div->NodeNew("br");
  div->AddTextNode("DVA number: " + RequestFormText(veteran));
}

void TebHTMLGenerationForORM::RenderTestDetails(TXMLNode* p) {
  p->AttributeAdd("style", "font-style: italic; margin-top:0px");
  const TRef<IOBR> obr = CurrentOBR();
  if (!obr) return;
  const TRef<IOBROrders> orders = obr->GetOBR_Orders();
  if (!orders) return;
  orders->BeginUpdate();
  // The destructor ends the update on each way out, including the early return for an empty danger
  // list and an exception. Being declared after `orders`, it runs before that reference is
  // released.
  struct TEndUpdate {
    IOBROrders& Orders;
    ~TEndUpdate() { Orders.EndUpdate(); }
  } endUpdate{*orders};
  // The text is written as given because the bullets are entities, so values from the order are
  // escaped by the caller.
  auto line = [&](const std::string& text, int breaks = 1) {
    p->AddTextNode(text);
    RequestFormBreaks(p, breaks);
  };
  if (orders->GetCervical_Smear()) {
    line("Cervical Smear ");
    line(" &#149;Site: " + RequestFormText(orders->GetCervical_Smear_Site()) + " ");
    line(" &#149;Appearance: " + RequestFormText(orders->GetCervical_Smear_Appearance()) + " ");
    if (orders->GetCervical_Smear_IUCD()) line(" &#149;IUCD Present ");
    if (orders->GetCervical_Smear_Abnormal_Bleeding()) line(" &#149;Abnormal bleeding ");
    if (orders->GetCervical_Smear_Postnatal()) line(" &#149;Postnatal ");
    if (orders->GetCervical_Smear_Post_Menopausal()) line(" &#149;Post menopausal ");
    p->NodeNew("br");
  }
  if (orders->GetPregnant()) {
    line("Pregnant ");
    const std::string lnmp = orders->GetPregnant_LNMP();
    if (!lnmp.empty()) line(" &#149;LNMP: " + RequestFormText(FormatHL7Date(lnmp, "d?m?yyyy")));
    const std::int32_t weeks = orders->GetPregnant_Gestational_Age_Weeks();
    // A gestational age of 0 weeks is taken as not given and leaves no line.
    if (weeks != 0) line(" &#149;Gestational Age(w): " + std::to_string(weeks));
    p->NodeNew("br");
  }
  // This line is printed either way, unlike the therapies below, which appear when set.
  line(orders->GetFasting() ? "Fasting " : "Non Fasting ", 2);
  if (orders->GetRadioTherapy()) line("Radiotherapy ", 2);
  if (orders->GetHormonal_Therapy()) line("Hormone Therapy ", 2);
  const TStringList dangers = orders->GetDanger_Code_List();
  // Returning here keeps the red "Caution" heading off forms without danger codes.
  if (dangers.Count() == 0) return;
  TXMLNode* caution = RequestFormElement(p, "p");
  caution->AttributeAdd("id", "id_LabelText");
  caution->AttributeAdd("style", "color:red; font-weight: bold; font-style: italic");
  caution->AddTextNode("Caution ");
  caution->NodeNew("br");
  for (int index = 0; index < dangers.Count(); ++index) {
    caution->AddTextNode(" &#149;" + RequestFormText(dangers[index]));
    caution->NodeNew("br");
  }
}

void TebHTMLGenerationForORM::RenderCopyToTable(TXMLNode* data) {
  TXMLNode* table = RequestFormElement(data, "table");
  table->AttributeAdd("class", "id_CopyToDoctorTable");
  TXMLNode* row = RequestFormElement(table, "tr");
  const TRef<IOBR> obr = CurrentOBR();
  // Without an OBR, as in a medication order, the table remains with a single empty row.
  if (!obr) return;
  // Two doctors per row on pre-printed stationery and on the printed full page, three with the
  // other style sheets, the full page for PDF output included.
  const std::int32_t columns =
      FPathStylesheetType == PrePrinted || FPathStylesheetType == QDPrintFullPage ? 2 : 3;
  const std::int32_t count = obr->Result_Copies_To_Count();
  std::int32_t column = 0;
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IHL7XCN> doctor = obr->GetResult_Copies_To(index);
    RequestFormElement(row, "td")->AddTextNode(RequestFormText(doctor->GetFamilyName()) + " " +
                                               RequestFormText(doctor->GetGivenName()) + " " +
                                               RequestFormText(doctor->GetMiddleName()) + " (" +
                                               RequestFormText(doctor->GetIDNumber()) + ") ");
    // Five doctors in two columns give rows of two, two and one; four give two full rows and an
    // empty one, since a new row is opened whenever one fills up.
    if (column + 1 == columns) {
      row = RequestFormElement(table, "tr");
      column = 0;
    } else if (index != count - 1) {
      ++column;
    }
  }
}

void TebHTMLGenerationForORM::RenderReferringDoctor(TXMLNode* data) {
  // The name and provider number come from the selected group's OBR, whereas the address, phone
  // and facility come from its ORC. The labels are printed even when their values are missing.
  const TRef<IHL7XCN> provider = FirstOrderingProvider(CurrentOBR());
  data->AddTextNode(provider ? RequestFormText(provider->GetGivenName()) + " " +
                                   RequestFormText(provider->GetMiddleName())
                             : " ");
  data->AddTextNode(" " + (provider ? RequestFormText(provider->GetFamilyName()) : ""));
  data->NodeNew("br");
  RenderReferringDoctorAddress(data);
  data->NodeNew("br");
  RenderReferringDoctorPhone(data);
  data->NodeNew("br");
  data->AddTextNode("Provider ID: " + (provider ? RequestFormText(provider->GetIDNumber()) : ""));
  data->NodeNew("br");
  const TRef<IORC> orc = CurrentORC();
  data->AddTextNode(
      "Ordering Facility: " +
      (orc ? RequestFormText(orc->getOrdering_Facility_Name()->GetOrganisationName()) : ""));
}

void TebHTMLGenerationForORM::RenderReferringDoctorAddress(TXMLNode* data) {
  SelectFirstGroupWhenNone();
  const TRef<IORC> orc = CurrentORC();
  if (!orc) return;
  const std::string number = orc->getOrdering_Provider()->GetIDNumber();
  if (number.empty()) return;
  // When the lookup finds no doctor, ReferringDoctorSTF supplies a newly made STF segment instead,
  // so it is the address count that tells whether there is something to print.
  const TRef<ISTF> stf = ReferringDoctorSTF(number);
  if (stf->Office_Home_Address_count() == 0) return;
  const TRef<IHL7XAD> address = stf->getOffice_Home_Address(0);
  data->AddTextNode(RequestFormText(address->GetStreetAddress()) + " " +
                    RequestFormText(address->GetCity()));
  data->AddTextNode(" " + RequestFormText(address->GetPostCode()) + " " +
                    RequestFormText(address->GetState()));
}

void TebHTMLGenerationForORM::RenderReferringDoctorPhone(TXMLNode* data) {
  SelectFirstGroupWhenNone();
  const TRef<IORC> orc = CurrentORC();
  if (!orc) return;
  TRef<IHL7XTN> phone;
  // The order's call-back number comes first, then the ordering facility's, and last the work
  // phone of the doctor looked up by provider number. The first list with an entry decides, even
  // if that entry is blank; with no source at all, nothing is printed.
  if (orc->Call_Back_Phone_Number_count() > 0) {
    phone = orc->getCall_Back_Phone_Number(0);
  } else if (orc->Ordering_Facility_Phone_Number_count() > 0) {
    phone = orc->getOrdering_Facility_Phone_Number(0);
  } else {
    const std::string number = orc->getOrdering_Provider()->GetIDNumber();
    if (!number.empty())
      phone = ReferringDoctorSTF(number)->GetPhone_List()->GetSpecificItem(TXTNType::xtWorkPhone);
  }
  if (phone) data->AddTextNode(RequestFormText(XTNToDisplayText(phone)));
}

// Keeps the last doctor found, so that the address and the phone of one form share a single
// lookup.
TRef<ISTF> TebHTMLGenerationForORM::ReferringDoctorSTF(const std::string& providerNumber) {
  if (FReferringDoctor) {
    const std::string own = FReferringDoctor->GetAsXCN()->GetIDNumber();
    // A kept doctor is dropped when its own ID number differs from the one asked for. A segment
    // without an ID number is kept, which avoids repeating a lookup that found nothing.
    if (!own.empty() && own != providerNumber) FReferringDoctor = nullptr;
  }
  if (!FReferringDoctor) {
    const TRef<ISTFCache> cache = Supports<ISTFCache>(Framework()->HL7Registrar());
    TRef<ISTF> found;
    if (cache)
      found = Supports<ISTF>(cache->STFFromProviderNo(providerNumber, "UPIN", false, true));
    if (!found) found = Supports<ISTF>(THL7ComboBase::SegmentHolder("STF"));
    FReferringDoctor = found;
  }
  return FReferringDoctor;
}

void TebHTMLGenerationForORM::RenderBarcodeRow(TXMLNode* outline,
                                               const TRef<IORMDisplayParams>& params) {
  // The order number is read from the group the earlier boxes left selected, so this has to come
  // before the selection moves to the first group below.
  const TRef<IORC> orc = CurrentORC();
  const std::string orderNumber =
      orc ? orc->getPlacer_Group_Number()->GetEntityIdentifier() : std::string();
  SelectGroup(0);
  // The key is computed from the message when it has at least one group. Otherwise it is empty,
  // and with embedding on, both key cells stay blank.
  const std::string key = GroupCount() > 0 ? MessageKeyHash(FORM) : std::string();
  // The same key is drawn twice, as Code 128 and as a QR code, so either picture leads to the same
  // order.
  const TRequestFormBarcode barcodes[] = {
      {"lab use", "id_LabUse", orderNumber, DrawOrderNumberBarcode, kOrderNumberBarcodeName},
      {"Quandrel Order Hub retrieval key: ", "id_QDKey", key, DrawRetrievalKeyCode128,
       kRetrievalKeyCode128Name},
      {"QR", "id_QRCode", key, DrawRetrievalKeyQR, kRetrievalKeyQRName},
  };
  TXMLNode* table = RequestFormElement(RequestFormDiv(outline, "id_RowLabUse"), "table");
  // Both rows are filled in step by the one loop below, which keeps each caption above its
  // picture.
  TXMLNode* captions = RequestFormElement(table, "tr");
  TXMLNode* pictures = RequestFormElement(table, "tr");
  for (const TRequestFormBarcode& barcode : barcodes) {
    RequestFormCaption(RequestFormElement(captions, "td"), barcode.Caption);
    RenderBarcodeCell(pictures, barcode, params->GetEmbedBarcodeImages());
  }
}

}  // namespace halyard
