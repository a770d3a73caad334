// The patient header of result reports: banner, compact header and multi-report line.
#include "html/generators/ebhtmlPatientHeader.h"

#include <cmath>
#include <vector>

#include "XML/XMLLite.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "ebobj/ebFrameUtil.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7client/registrar/UHL7TypeDisplay.h"
#include "html/generators/UPatientBanner.h"
#include "html/obx/ebhtmlOBX.h"
#include "html/xhtml/UHTMLText.h"
#include "util/UDateTimeUtils.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// Stands in for a birth date that cannot be read. BannerNameRow decides by BannerBirthRecorded,
// not by this value, whether to show an age.
constexpr TDateTime kHeaderNoDate = -30000;

// Message text as markup: escaped, line feeds as breaks, blanks kept, formatting markers
// balanced and the control characters XML cannot carry left out.
std::string HeaderEscaped(std::string_view text) {
  // AddTextNode and SetValueDirect are also handed ready markup such as "&nbsp;" in this code, so
  // message text has to pass through here before it reaches them, and just once, or its entities
  // would be escaped again.
  return OBXRowText(std::string(text));
}

// Ignores case, so "m" gives "Male". Every other code, an empty one included, ends as "Unknown".
std::string HeaderSexText(const std::string& sex) {
  if (SameText(sex, "M")) return "Male";
  if (SameText(sex, "F")) return "Female";
  if (SameText(sex, "O")) return "Other";
  return "Unknown";
}

// Writes all four spans even for a null address, so the structure stays the same. A separator
// follows a part that has text: street "1 High St", no city and state "NSW" give the street, a
// blank, an empty locality, the region, a blank and the postcode.
void AddAddressSpans(TXMLNode* parent, const TRef<IHL7XAD>& address) {
  TXMLNode* adr = BannerElement(parent, "span", "adr");
  const std::string street = address ? address->GetStreetAddress() : std::string();
  const std::string city = address ? address->GetCity() : std::string();
  const std::string state = address ? address->GetState() : std::string();
  const std::string postCode = address ? address->GetPostCode() : std::string();
  BannerElement(adr, "span", "street-address")->SetValueDirect(HeaderEscaped(street));
  if (!Trim(street).empty()) adr->AddTextNode("&nbsp;");
  BannerElement(adr, "span", "locality")->SetValueDirect(HeaderEscaped(city));
  if (!city.empty()) adr->AddTextNode("&nbsp;");
  BannerElement(adr, "span", "region")->SetValueDirect(HeaderEscaped(state));
  if (!state.empty()) adr->AddTextNode("&nbsp;");
  BannerElement(adr, "span", "postal-code")->SetValueDirect(HeaderEscaped(postCode));
}

std::string HeaderDateWithTime(const std::string& ts) {
  return FormatHL7TSSafe(ts, HTMLDateFormatWithTime());
}

// Tries three sources in turn: the start date of the first quantity/timing, the requested date,
// then the observation date. The step to the next source depends on the raw value being empty, so
// a date that is present but malformed is kept and no later source is tried.
std::string HeaderRequestDate(const TRef<IOBR>& obr) {
  if (!obr) return "";
  std::string date;
  if (obr->QuantityTiming_Count() > 0) {
    TRef<IHL7TQ> timing = obr->GetQuantityTiming(0);
    if (timing) date = timing->GetStartDate();
  }
  if (date.empty()) date = obr->GetRequested_Date();
  if (date.empty()) date = obr->GetObservation_Date();
  return HeaderDateWithTime(date);
}

std::string HeaderSpecimenText(const TRef<IOBR>& obr) {
  TRef<IHL7CM_OBR15> source = obr->GetSpecimen_Source();
  TRef<IHL7CE> name = source ? source->GetSpecimenSourceName() : nullptr;
  // A source name with neither identifier nor text counts as no specimen, which lets
  // BannerOrderRow put a non-breaking blank in the cell.
  if (!name || (name->GetIdentifier().empty() && name->GetText().empty())) return "";
  return CEToDisplayText(name, false, false);
}

std::string HeaderFillerNumber(const TRef<IOBR>& obr) {
  TRef<IHL7EI> filler = obr ? obr->GetFiller_Order_No() : nullptr;
  return filler ? filler->GetEntityIdentifier() : std::string();
}

// Prefers the value named "LN" in the OBR's QLD data and falls back to the filler order number
// when the data or that value is absent. The OBR must be given here, though HeaderFillerNumber
// itself accepts null.
std::string HeaderLabNumber(const TRef<IOBR>& obr) {
  TRef<IHL7OBR20QLD> data = obr->GetHL7QLDData();
  std::string number = data ? data->GetValues().Values("LN") : std::string();
  if (number.empty()) number = HeaderFillerNumber(obr);
  return number;
}

TRef<IHL7XCN> HeaderOrderingProvider(const TRef<IOBR>& obr) {
  // Just the first ordering provider counts. Callers have to expect null when the OBR names none.
  return obr->Ordering_Provider_Count() > 0 ? obr->GetOrdering_Provider(0) : nullptr;
}

// The ordering provider's ID number; "0000000Y" counts as none.
std::string HeaderOrderingIdentifier(const TRef<IOBR>& obr) {
  // An empty result has two effects elsewhere: HeaderCopyRecipients then filters nobody out, and
  // CompactHeader leaves out the referrer.
  TRef<IHL7XCN> provider = HeaderOrderingProvider(obr);
  const std::string id = provider ? provider->GetIDNumber() : std::string();
  return id == "0000000Y" ? std::string() : id;
}

// A repetition accessor hands out a view on the asked repetition, so the recipients are read
// out one by one rather than kept as views.
struct THeaderDoctor {
  std::string Id;
  std::string Name;
};

std::vector<THeaderDoctor> HeaderCopyRecipients(const TRef<IOBR>& obr) {
  const std::string ordering = HeaderOrderingIdentifier(obr);
  std::vector<THeaderDoctor> recipients;
  for (std::int32_t i = 0; i < obr->Result_Copies_To_Count(); ++i) {
    TRef<IHL7XCN> copy = obr->GetResult_Copies_To(i);
    // Leaves out the ordering provider, who is shown separately. The test for an empty ordering ID
    // matters: without it, recipients lacking an ID number would equal the empty ID and vanish.
    // With ordering "111", copies "111", "222" and one without ID leave the last two. Repeated
    // recipients are kept.
    if (copy && (ordering.empty() || copy->GetIDNumber() != ordering))
      recipients.push_back({copy->GetIDNumber(), BannerPersonName(copy)});
  }
  return recipients;
}

bool HeaderHasCopiesTo(const TRef<IOBR>& obr) {
  return !HeaderCopyRecipients(obr).empty();
}

std::string HeaderPlacerNumberText(const TRef<IOBR>& obr) {
  if (!obr) return "";
  TRef<IHL7EI> placer = obr->GetPlacer_Order_No();
  TRef<IHL7EI> filler = obr->GetFiller_Order_No();
  const std::string p = placer ? placer->GetEntityIdentifier() : std::string();
  const std::string f = filler ? filler->GetEntityIdentifier() : std::string();
  // A placer number is worth showing just when it tells more than the filler number, so an equal
  // one, ignoring case, yields nothing.
  if (p.empty() || SameText(p, f)) return "";
  const std::size_t dash = f.find('-');
  // Compares with the part of the filler number before its first dash too: filler "4711-2" and
  // placer "4711" yield nothing, while placer "A99" is shown.
  if (SameText(dash == std::string::npos ? f : f.substr(0, dash), p)) return "";
  std::string text = p;
  const std::string facility = HDToDisplayText(placer);
  // The facility is added in brackets unless placer and filler carry the same one. Without a
  // filler there is nothing to compare, so a facility that has text is shown.
  if (!facility.empty() && !(filler && SameHDComponents(placer, filler)))
    text += " (" + facility + ")";
  return text;
}

std::string FormatMedicareNumber(const std::string& number) {
  std::string digits = ExtractSignedDigits(number);
  // Sets the last of eleven digits apart: "12345678901" becomes "1234567890/1". Any other length
  // is returned as extracted, without a slash.
  if (digits.size() == 11) digits.insert(10, "/");
  return digits;
}

}  // namespace

std::string TebHeaderHTMLGeneration::Reported() {
  // Reads the OBR without a test, as TestDate does, so the OBR has to be set before either is
  // called.
  return HeaderDateWithTime(FOBR->GetResult_Status_Date());
}

std::string TebHeaderHTMLGeneration::TestDate() {
  return HeaderDateWithTime(FOBR->GetObservation_Date());
}

void TebHeaderHTMLGeneration::GenerateHTML(TXMLNode* parentNode,
                                           const TRef<IHTMLDisplayParams>& displayParams) {
  HALYARD_ASSERT(displayParams, "Patient header without display options");
  // The helpers below use the PID and OBR without testing them, so both are checked before
  // anything is written. The PV1 and the addressee may be missing; AddresseeLine copes with that.
  HALYARD_ASSERT(FPID, "Patient header without PID");
  HALYARD_ASSERT(FOBR, "Patient header without OBR");
  // The display options are held just for the length of this call. The private steps read them
  // from FParams, so they work only when reached through here.
  FParams = displayParams;
  try {
    switch (FHeaderType) {
      case TebReportHeaderType::rhSimpleReport:
        CompactHeader(parentNode);
        break;
      case TebReportHeaderType::rhSingleReport:
        PatientBanner(parentNode);
        break;
      case TebReportHeaderType::rhMultireport:
        MultiReportLine(parentNode);
        break;
      // This type writes nothing, and the parent node stays as it was.
      case TebReportHeaderType::rhMultiNHSReport:
        break;
    }
  } catch (...) {
    // Drops the options before passing the exception on, so a failed run leaves the generator in
    // the same state as a finished one.
    FParams = nullptr;
    throw;
  }
  FParams = nullptr;
}

void TebHeaderHTMLGeneration::AddProviderLink(TXMLNode* parent, const std::string& id,
                                              const std::string& fullName) {
  const std::string name = HeaderEscaped(fullName);
  // Web pages get a span instead of an action link. The provider details attributes need both a
  // document adapter and a valid identifier; otherwise the span is merely highlighted.
  if (FParams->GetForWeb()) {
    TXMLNode* span = parent->NodeNew("span");
    if (FParams->GetDocumentAdapter() && IsValidProviderIdentifier(id)) {
      span->AttributeAdd("class", "highlightText providerDetails");
      span->AttributeAdd("title", id);
      span->AttributeAdd("data-provider-id", id);
    } else {
      span->AttributeAdd("class", "highlightText");
    }
    span->SetValueDirect(name);
    return;
  }
  TXMLNode* link = parent->NodeNew("a");
  link->AttributeAdd("href", "action=LookupSTF&hint=Show+details+for+provider+" + FormEncode(id) +
                                 "&provider=" + FormEncode(id));
  link->SetValueDirect(name);
}

void TebHeaderHTMLGeneration::AddCopiesToList(TXMLNode* parent) {
  bool first = true;
  for (const THeaderDoctor& copy : HeaderCopyRecipients(FOBR)) {
    if (!first) parent->AddTextNode(", ");
    first = false;
    AddProviderLink(parent, copy.Id, copy.Name);
  }
}

// For the web the number is plain text, and an empty one still adds a text node. Elsewhere an
// empty number writes nothing, so no link without a target arises.
void TebHeaderHTMLGeneration::AddLabNumber(TXMLNode* parent) {
  const std::string number = HeaderLabNumber(FOBR);
  if (FParams->GetForWeb()) {
    parent->AddTextNode(HeaderEscaped(number));
    return;
  }
  if (number.empty()) return;
  std::string parameter = number;
  // The dash goes into the link parameter alone, not into the visible text. It depends on the
  // filler number even when the number shown comes from the "LN" value: number "4711" with a
  // suffixed filler links to "4711-" and reads "4711".
  if (HasDashNumberSuffix(HeaderFillerNumber(FOBR))) parameter += "-";
  TXMLNode* link = parent->NodeNew("a");
  link->AttributeAdd("href", "action=OrderByLabNumber&LabNumber=" + FormEncode(parameter) +
                                 "&hint=Click+here+to+show+order+details.");
  link->SetValueDirect(HeaderEscaped(number));
}

// An addressee set explicitly wins over the first consulting doctor of the PV1. "Not available"
// appears only when both addressee and PV1 are missing; a PV1 without a consulting doctor still
// takes the second branch.
std::string TebHeaderHTMLGeneration::AddresseeLine() {
  if (FAddressee) return "Addressee: " + BannerPersonName(FAddressee);
  if (FPV1) {
    TRef<IHL7XCN> consulting =
        FPV1->GetConsulting_Doctor_Count() > 0 ? FPV1->GetConsulting_Doctor(0) : nullptr;
    return "Addressee: " + BannerPersonName(consulting);
  }
  return "Addressee: Not available";
}

// ---- The patient banner -------------------------------------------------------------------------

void TebHeaderHTMLGeneration::PatientBanner(TXMLNode* parentNode) {
  TXMLNode* table = BannerElement(parentNode, "table", "patientBanner");
  table->AttributeAdd("width", FParams->ScalePixels(FParams->GetRenderWidth()));
  TXMLNode* body = table->NodeNew("tbody");
  // The rows are appended in display order to one shared body. The name, contact and order rows
  // are laid out on five columns, so a cell added to one of them needs its spans adjusted.
  BannerNameRow(body);
  BannerContactRow(body);
  BannerOrderRow(body);
  BannerRequestRow(body);
}

void TebHeaderHTMLGeneration::BannerNameRow(TXMLNode* body) {
  const bool deceased = BannerIsDeceased(FPID);
  // The colour is set on the table body rather than on this row, so it also lies behind the
  // contact, order and request rows.
  if (deceased) body->AttributeAdd("style", "background-color: #C11B17");
  TXMLNode* row = body->NodeNew("tr");
  TXMLNode* nameCell = row->NodeNew("th");
  nameCell->AttributeAdd("colspan", "4");
  nameCell->AttributeAdd("class", "patientName");
  // The name takes 70 percent of the scaled width, rounded to a whole pixel: a width of 654 gives
  // 457.8 and so 458, where a plain cast would cut it to 457.
  nameCell->AttributeAdd(
      "width",
      static_cast<int>(std::lround(0.7 * FParams->ScalePixels(FParams->GetRenderWidth()))));
  if (deceased) nameCell->AttributeAdd("style", kBannerDeceasedBorder);
  TXMLNode* span = AddBannerNameSpan(nameCell, FPID, FParams);
  const std::string name = HeaderEscaped(BannerPersonName(BannerPatientName(FPID)));
  if (FParams->GetForWeb()) {
    span->SetValueDirect(name);
  } else {
    TXMLNode* link = span->NodeNew("a");
    link->AttributeAdd("href", "action=PIDDetails&hint=Click+here+to+show+patient+details.");
    if (deceased) link->AttributeAdd("class", "deceased");
    link->SetValueDirect(name);
  }
  // Added to the span after the name, so the text stands outside the patient details link.
  if (deceased) span->AddTextNode(" - Deceased " + HeaderEscaped(BannerDeathDate(FPID)));

  TXMLNode* demographics = row->NodeNew("th");
  demographics->AttributeAdd("colspan", "1");
  demographics->AttributeAdd("class", "demographicsLabel");
  if (deceased) demographics->AttributeAdd("style", kBannerDeceasedBorder);
  TXMLNode* born = BannerElement(demographics, "span", "italicLabel");
  born->AttributeAdd("style", "white-space: nowrap");
  born->SetValueDirect("Born&nbsp;&nbsp;");
  // Governs both ages in this cell. Without a recorded birth date the cell says "Not recorded" and
  // the method returns after the gender, so the fallback date does not reach the age calculation.
  const bool recorded = BannerBirthRecorded(FPID);
  const TDateTime birth = HL7TSToDateTimeDef(FPID->GetDate_Of_Birth(), kHeaderNoDate);
  int years = 0;
  if (recorded) {
    demographics->AddTextNode(HeaderEscaped(BannerBirthDate(FPID)) + "&nbsp;");
    demographics->AddTextNode(BannerAgeText(FPID));
  } else {
    demographics->AddTextNode("Not recorded&nbsp;&nbsp;");
  }
  BannerElement(demographics, "span", "italicLabel")->SetValueDirect("Gender&nbsp;&nbsp;");
  demographics->AddTextNode(HeaderEscaped(HeaderSexText(FPID->GetSex())));
  if (!recorded) return;
  demographics->NodeNew("br");
  TXMLNode* atObservation = BannerElement(demographics, "span", "italicBoldLabel");
  // The second age is measured at the observation date, so it does not grow as the report gets
  // older. When no age can be worked out from the two dates, "(Invalid)" takes its place.
  if (TryAgeInYears(birth, HL7TSToDateTime(FOBR->GetObservation_Date()), years)) {
    atObservation->SetValueDirect(std::to_string(years) + "y&nbsp;&nbsp;");
    BannerElement(demographics, "span", "italicLabel")
        ->SetValueDirect("at the time of observation");
  } else {
    atObservation->SetValueDirect("(Invalid)&nbsp;&nbsp;");
  }
}

void TebHeaderHTMLGeneration::BannerContactRow(TXMLNode* body) {
  TXMLNode* row = BannerElement(body, "tr", "patientInfo");
  // Read first because it settles the layout: without a DVA number the spans are 3 + 1 + 1, with
  // one they are 2 + 1 + 1 + 1, five columns either way.
  const std::string dva = BannerDVANumber(FPID);
  BannerLabelledCell(row, dva.empty() ? 3 : 2, "Address&nbsp;&nbsp;")
      ->AddTextNode(HeaderEscaped(BannerAddressText(BannerFirstAddress(FPID))));

  TXMLNode* phoneCell = BannerLabelledCell(row, 1, "Phone&nbsp;&nbsp;");
  AddBannerTelephone(phoneCell, FPID, FParams);

  std::string medicare = BannerMedicareNumber(FPID);
  // The number is regrouped just for a document adapter or a printer; on other output it appears
  // as BannerMedicareNumber returns it.
  if (FParams->GetDocumentAdapter() || FParams->GetForPrinter())
    medicare = FormatMedicareNumber(medicare);
  BannerLabelledCell(row, 1, "Medicare No &nbsp;")->AddTextNode(HeaderEscaped(medicare));

  if (dva.empty()) return;
  TXMLNode* dvaCell = row->NodeNew("td");
  dvaCell->AttributeAdd("class", BannerDVAClass(FPID));
  dvaCell->AttributeAdd("colspan", 1);
  BannerElement(dvaCell, "span", "italicLabel")->SetValueDirect("DVA No &nbsp;");
  dvaCell->AddTextNode(HeaderEscaped(dva));
}

void TebHeaderHTMLGeneration::BannerOrderRow(TXMLNode* body) {
  TXMLNode* row = BannerElement(body, "tr", "patientInfo");
  // The emptiness test is made on the unescaped text, and an empty specimen becomes a non-breaking
  // blank so that the cell still has content below its label.
  const std::string specimen = HeaderSpecimenText(FOBR);
  BannerLabelledCell(row, 1, "Specimen<br/>")
      ->AddTextNode(specimen.empty() ? std::string("&nbsp;") : HeaderEscaped(specimen));
  AddLabNumber(BannerLabelledCell(row, 1, "Lab No<br/>"));
  BannerLabelledCell(row, 1, "Request Date<br/>")
      ->AddTextNode(HTMLNonBlank(HeaderEscaped(HeaderRequestDate(FOBR))));
  BannerLabelledCell(row, 1, "Effective Date<br/>")
      ->AddTextNode(HTMLNonBlank(HeaderEscaped(TestDate())));
  BannerLabelledCell(row, 1, "Generated Date<br/>")
      ->AddTextNode(HTMLNonBlank(HeaderEscaped(Reported())));
}

void TebHeaderHTMLGeneration::BannerRequestRow(TXMLNode* body) {
  // With the option off the placer number is treated as missing, so the layout and the test for an
  // empty row need no second look at the option.
  const std::string placer = FParams->GetDisplayPlacerNumber() ? HeaderPlacerNumberText(FOBR) : "";
  const bool shown = !placer.empty();
  const bool copies = HeaderHasCopiesTo(FOBR);
  TRef<IHL7XCN> ordering = HeaderOrderingProvider(FOBR);
  // Leaves the row out when there is no placer number, no copy recipient and no name for the
  // ordering provider. The identification option alone does not bring the row up.
  if (!shown && !copies && Trim(BannerPersonName(ordering)).empty()) return;
  const bool identification = FParams->GetDisplayPatientIdentification();
  TXMLNode* row = BannerElement(body, "tr", "patientInfo");
  if (shown)
    BannerLabelledCell(row, identification ? 1 : 2, "Placer No<br/>")
        ->AddTextNode(HTMLNonBlank(HeaderEscaped(placer)));
  const int requestedSpan = shown ? (identification ? 1 : 2) : (identification ? 2 : 3);
  TXMLNode* requested = BannerLabelledCell(row, requestedSpan, "Requested By<br/>");
  if (ordering)
    AddProviderLink(requested, ordering->GetIDNumber(), BannerPersonName(ordering));
  else
    requested->AddTextNode("&nbsp;");
  TXMLNode* cc = BannerLabelledCell(row, 2, "CC<br/>");
  if (copies)
    AddCopiesToList(cc);
  else
    cc->AddTextNode("&nbsp;");
  if (!identification) return;
  // The label is passed on together with its "<br/>" markup, so the configured text in it has to
  // be escaped here.
  const std::string kind = FParams->GetPatientIdentification();
  TXMLNode* idCell =
      BannerLabelledCell(row, shown ? 1 : 2, "Identification: " + HeaderEscaped(kind) + "<br/>");
  // The configured description selects the identifier type. If it matches no type, or the patient
  // has no identifier of that type, the cell keeps its label and shows an empty value.
  const TCXType cxType = DescriptionToCXType(kind);
  TRef<IHL7CX> cx =
      cxType == TCXType::cxNone ? nullptr : FPID->GetInternal_ID_List()->GetSpecificItem(cxType);
  idCell->AddTextNode(HeaderEscaped(cx ? cx->GetIDNumber() : std::string()));
}

// ---- The compact header and the multi-report line ----------------------------------------------

void TebHeaderHTMLGeneration::CompactHeader(TXMLNode* parentNode) {
  // The name is escaped here, once for both layouts. The other texts gathered below are still raw
  // and are escaped where they are written, so the two kinds must not be mixed up.
  const std::string name = HeaderEscaped(BannerPersonName(BannerPatientName(FPID)));
  const std::string filler = HeaderFillerNumber(FOBR);
  TRef<IHL7EI> fillerEI = FOBR->GetFiller_Order_No();
  const std::string fillerNamespace = fillerEI ? fillerEI->GetNameSpaceID() : std::string();
  const std::string orderingId = HeaderOrderingIdentifier(FOBR);
  TRef<IHL7XCN> ordering = HeaderOrderingProvider(FOBR);
  // Built in any case but written only if the ordering ID is not empty. A provider known by name
  // alone, or with the placeholder ID, is therefore not shown as referrer.
  const std::string referrer = "Referrer: " + BannerPersonName(ordering);
  TXMLNode* table = parentNode->NodeNew("table");
  if (FParams->GetForBestPractice() || FParams->GetForMedicalDirector()) {
    // The width is fixed in this layout and ignores the render width. If both flags are set, the
    // first one decides and the table is 650px wide.
    table->AttributeAdd("width", FParams->GetForBestPractice() ? "650px" : "720px");
    table->AttributeAdd("border", DefaultTableBorder());
    TXMLNode* row = table->NodeNew("tbody")->NodeNew("tr");
    TXMLNode* first = BannerElement(row, "td", "headerCol1");
    first->AttributeAdd("colspan", 3);
    BannerElement(first, "span", "highlightText")->SetValueDirect(name);
    first->NodeNew("br");
    AddAddressSpans(first->NodeNew("span"), BannerFirstAddress(FPID));
    // Each entry has to be a std::string, since the type of the braced list is deduced from its
    // elements; a bare literal among them would not compile.
    for (const std::string& line :
         {"Ref: " + filler, AddresseeLine(), "Requested: " + HeaderRequestDate(FOBR),
          "Reported: " + Reported()}) {
      first->NodeNew("br");
      first->AddTextNode(HeaderEscaped(line));
    }
    TXMLNode* second = BannerElement(row, "td", "headerCol2");
    second->AttributeAdd("colspan", 3);
    second->AddTextNode(HeaderEscaped("DOB: " + BannerBirthDate(FPID)));
    second->NodeNew("br");
    second->AddTextNode(HeaderEscaped("Sex: " + HeaderSexText(FPID->GetSex())));
    second->NodeNew("br");
    second->AddTextNode(HeaderEscaped(fillerNamespace));
    second->NodeNew("br");
    // The line break belongs to the referrer, so leaving the referrer out does not leave a blank
    // line.
    if (!orderingId.empty()) {
      second->AddTextNode(HeaderEscaped(referrer));
      second->NodeNew("br");
    }
    second->AddTextNode(HeaderEscaped("Collected: " + TestDate()));
    return;
  }
  table->AttributeAdd("class", "oddcolor");
  table->AttributeAdd("width", FParams->ScalePixels(FParams->GetRenderWidth()));
  table->AttributeAdd("border", DefaultTableBorder());
  TXMLNode* body = table->NodeNew("tbody");
  // Escapes its text itself, so callers pass raw text. The name and address cells are built by
  // hand because they hold nested spans and, for the name, text that is already escaped.
  const auto cell = [](TXMLNode* row, int colSpan, const std::string& text) {
    TXMLNode* td = row->NodeNew("td");
    td->AttributeAdd("colspan", colSpan);
    td->SetValueDirect(HeaderEscaped(text));
    return td;
  };
  TXMLNode* row = body->NodeNew("tr");
  TXMLNode* nameCell = row->NodeNew("td");
  nameCell->AttributeAdd("colspan", 3);
  BannerElement(nameCell, "span", "highlightText")->SetValueDirect(name);
  cell(row, 1, "DOB: " + BannerBirthDate(FPID));
  row = body->NodeNew("tr");
  TXMLNode* addressCell = row->NodeNew("td");
  addressCell->AttributeAdd("colspan", 3);
  AddAddressSpans(addressCell, BannerFirstAddress(FPID));
  cell(row, 1, "Sex: " + HeaderSexText(FPID->GetSex()));
  const std::string medicare = BannerMedicareNumber(FPID);
  if (!medicare.empty()) cell(body->NodeNew("tr"), 6, "MedicareNo: " + medicare);
  row = body->NodeNew("tr");
  cell(row, 3, "Ref: " + filler);
  cell(row, 3, fillerNamespace);
  const std::vector<THeaderDoctor> copies = HeaderCopyRecipients(FOBR);
  if (!copies.empty()) {
    std::string names;
    // The separator depends on the names collected so far, so a first recipient without a name
    // leaves no leading comma: "", "Lee" and "Ng" give "Lee, Ng". The names are plain text here,
    // without the provider links of the banner.
    for (const THeaderDoctor& copy : copies) names += (names.empty() ? "" : ", ") + copy.Name;
    cell(body->NodeNew("tr"), 6, "CC: " + names);
  }
  row = body->NodeNew("tr");
  cell(row, 3, AddresseeLine());
  if (!orderingId.empty()) cell(row, 3, referrer);
  row = body->NodeNew("tr");
  cell(row, 3, "Requested: " + HeaderRequestDate(FOBR));
  cell(row, 3, "Collected: " + TestDate());
  cell(body->NodeNew("tr"), 6, "Reported: " + Reported());
}

void TebHeaderHTMLGeneration::MultiReportLine(TXMLNode* parentNode) {
  TXMLNode* table = BannerElement(parentNode, "table", "QDR oddcolor");
  table->AttributeAdd("border", 0);
  table->AttributeAdd("width", "100%");
  TRef<IHL7XPN> nameField = BannerPatientName(FPID);
  // A patient without a name field gives an empty string, which HTMLNonBlank fills below so that
  // the link keeps something to click on.
  const std::string shortName =
      nameField ? MakeRef<TXXNDisplay>(TRef<IHL7XXN>(nameField))->DisplayName() : std::string();
  TXMLNode* cell = table->NodeNew("tr")->NodeNew("td");
  cell->AttributeAdd("colspan", 4);
  cell->AddTextNode(HeaderEscaped("Patient: "));
  TXMLNode* link = BannerElement(BannerElement(cell, "span", "highlightText"), "a", "Action");
  link->AttributeAdd("href", "action=PIDDetails&hint=Click+here+to+show+patient+details.");
  link->SetValueDirect(HTMLNonBlank(HeaderEscaped(shortName)));
  cell->NodeNew("span")->SetValueDirect(
      "&nbsp;&nbsp;&nbsp;" +
      HTMLNonBlank(HeaderEscaped(BannerAddressText(BannerFirstAddress(FPID)))));
  TXMLNode* row = table->NodeNew("tr");
  TXMLNode* sex = row->NodeNew("td");
  // A width of one pixel makes the browser shrink the cell to its content, which leaves the rest
  // of the line to the date of birth.
  sex->AttributeAdd("width", 1);
  sex->SetValueDirect(HeaderEscaped(HeaderSexText(FPID->GetSex())));
  row->NodeNew("td")->SetValueDirect(HeaderEscaped("DOB: " + BannerBirthDate(FPID)));
}

TRef<IHTMLforPatientHeader> CreatePatientHeader(const TRef<IPID>& pid, const TRef<IOBR>& obr,
                                                const TRef<IPV1>& pv1) {
  // Nothing is checked here: a missing PID or OBR shows up in GenerateHTML, and the PV1 may be
  // null. The header type and addressee are not set here, so a caller that needs particular ones
  // sets them before generating.
  TRef<TebHeaderHTMLGeneration> header = MakeRef<TebHeaderHTMLGeneration>();
  header->SetPID(pid);
  header->SetOBR(obr);
  header->SetPV1(pv1);
  return header;
}

}  // namespace halyard
