// The content blocks of the printed prescription's boxes: prescriber, practice and patient,
// the medicine lines with quantity and repeats, the signature area and the authority details.
// Every data value goes in escaped; only the fixed fragments are markup.
#include <string>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "html/xhtml/UHTMLText.h"
#include "prescribing/PrescriptionImages.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing/UPrescriptionHTMLGenerator.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebMedicationItemStates.h"
#include "prescribing/ebPrescriptionIntf.h"
#include "util/ebBase64.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kRxLineBreak = "<br />";
constexpr const char* kRxRule = "<hr class=\"line\"/>";
// The empty date of medication items and HL7 date conversions.
constexpr TDateTime kRxEmptyDate = -30000;

std::string RxShortDate(TDateTime value) {
  return DateToStr(value);
}

// " value" for each non-empty value, in order.
std::string BlankJoinedNonEmpty(std::initializer_list<std::string> values) {
  std::string result;
  for (const std::string& value : values)
    if (!value.empty()) result += " " + TPrescriptionHTMLGenerator::Escaped(value);
  return result;
}

std::string RxNameAndAddress(const std::string& firstLine, IPrescriber& prescriber) {
  std::string result = TPrescriptionHTMLGenerator::Escaped(firstLine) + kRxLineBreak;
  if (!prescriber.GetAddress().empty())
    result += TPrescriptionHTMLGenerator::Escaped(prescriber.GetAddress());
  result += kRxLineBreak;
  result += BlankJoinedNonEmpty(
      {prescriber.GetSuburb(), prescriber.GetState(), prescriber.GetPostcode()});
  result += kRxLineBreak;
  if (!prescriber.GetPhoneNumber().empty())
    result += "Phone: " + TPrescriptionHTMLGenerator::Escaped(prescriber.GetPhoneNumber());
  return result;
}

// The number in words, capitals first, then the figure: 12 gives "TWELVE (12)".
std::string NumberInWordsAndFigure(int number, const std::string& figure, const char* failure) {
  try {
    return UpperCase(ConvertIntegerToWords(number)) + " (" + figure + ")";
  } catch (const Exception&) {
    throw EQDException(failure);
  }
}

}  // namespace

std::string TPrescriptionHTMLGenerator::Escaped(std::string_view text) {
  return WellFormedTextToHTML(Utf8Sanitize(text), false, true, nullptr);
}

std::string TPrescriptionHTMLGenerator::LineHTML(std::string_view text, bool rule, bool bold) {
  if (bold) return "<b>" + std::string(text) + "</b>" + kRxLineBreak;
  if (rule) return std::string(text) + kRxRule;
  return std::string(text) + kRxLineBreak;
}

std::string TPrescriptionHTMLGenerator::CrossHTML(bool value) {
  return value ? "<span class=\"cross\">X</span>" : "<span></span>";
}

std::string TPrescriptionHTMLGenerator::TickHTML(bool value) {
  if (!value) return "&nbsp;";
  static const std::string tick =
      "<img src=\"data:image/png;base64," +
      Base64EncodeAnsi(std::string(PrescriptionImage(kPrescriptionTickPNGImage))) + "\" />";
  return tick;
}

std::string TPrescriptionHTMLGenerator::UpperHTML(std::string_view text) {
  return ReplaceAll(UpperCase(text), "&NBSP;", "&nbsp;");
}

std::string TPrescriptionHTMLGenerator::PluralSuffix(int count) {
  return count == 1 ? "" : "s";
}

std::string TPrescriptionHTMLGenerator::PrescriberDetailsHTML() const {
  const TRef<IPrescriber> prescriber = FData->GetPrescriber();
  return RxNameAndAddress(prescriber->GetGivenName() + " " + prescriber->GetFamilyName(),
                          *prescriber);
}

std::string TPrescriptionHTMLGenerator::PracticeDetailsHTML() const {
  const TRef<IPrescriber> prescriber = FData->GetPrescriber();
  return RxNameAndAddress(prescriber->GetPracticeName(), *prescriber);
}

std::string TPrescriptionHTMLGenerator::PatientNameHTML() const {
  std::string result = Escaped(FData->GetPatientName());
  const TDateTime dob = FData->GetPatientDOB();
  if (FData->ShowPatientDOB()) result += "&nbsp;&nbsp;&nbsp;(DOB: " + RxShortDate(dob) + ")";
  if (FData->ShowPatientAge())
    result += "&nbsp;&nbsp;&nbsp;(Age: " + std::to_string(FData->PatientAge()) + ")";
  return result;
}

std::string TPrescriptionHTMLGenerator::PatientAddressHTML() const {
  std::string result;
  if (!FData->GetPatientAddress().empty()) result += Escaped(FData->GetPatientAddress());
  result += kRxLineBreak;
  result += BlankJoinedNonEmpty(
      {FData->GetPatientSuburb(), FData->GetPatientState(), FData->GetPatientPostcode()});
  return result;
}

std::string TPrescriptionHTMLGenerator::PatientDetailsHTML() const {
  std::string result =
      Escaped(FData->GetPatientFirstName() + " " + FData->GetPatientSurname()) + kRxLineBreak;
  if (!FData->GetPatientAddress().empty()) result += Escaped(FData->GetPatientAddress());
  result += kRxLineBreak;
  result += BlankJoinedNonEmpty(
      {FData->GetPatientSuburb(), FData->GetPatientState(), FData->GetPatientPostcode()});
  result += kRxLineBreak;
  return result;
}

std::string TPrescriptionHTMLGenerator::MedicationListHTML(bool quantityLines, bool directions,
                                                           bool quantities) const {
  std::string result;
  switch (FData->GetPrescriberType()) {
    case TPrescriberType::prescriberDentist:
      result += LineHTML("For dental treatment only", true, false);
      break;
    case TPrescriberType::prescriberOptometrist:
      result += LineHTML("For optometrical treatment only", true, false);
      break;
    case TPrescriberType::prescriberPodiatrist:
      result += LineHTML("For foot conditions only", true, false);
      break;
    case TPrescriberType::prescriberMidwife:
      if (UpperCase(FData->GetPrescriber()->GetState()) == "ACT")
        result += LineHTML("For midwifery use only", true, false);
      break;
    default:
      break;
  }
  const TRef<IQDMedicationItemList> list = FData->GetMedicationList();
  const int count = list ? list->GetCount() : 0;
  const bool paper = FData->GetPrescriptionSelection() == TPrescriptionSelectionType::psltPaper;
  for (int i = 0; i < count; ++i) {
    const TRef<IQDMedicationItem> item = list->GetMedication(i);
    if (!item) continue;
    std::string nameLine;
    if (FData->GetDisplayNumbered()) nameLine += std::to_string(i + 1) + ") ";
    if (!item->GetName().empty()) {
      // The name the order carries: a script and its order never name two medicines.
      const std::string name =
          PrintedMedicineName(FData->GetActiveIngredientPrescribingType(), item);
      nameLine += Escaped(UpperHTML(name)) + "&nbsp;&nbsp;";
    }
    result += LineHTML(nameLine, false, true);
    if (item->GetUnusualOfficalDose() && item->GetDisplayUnusualOfficalDose())
      result += LineHTML("This is an unusual dose.", false, false);
    if (item->GetMoreThanOfficalQuantity() && item->GetDisplayMoreThanOfficalQuantity())
      result += LineHTML("This is more than the official quantity.", false, false);
    else if (item->GetLessThanOfficalQuantity() && item->GetDisplayLessThanOfficalQuantity())
      result += LineHTML("This is less than the official quantity.", false, false);
    if (item->GetDisplayApproved()) result += LineHTML("Approved.", false, false);
    if (item->GetDisplaySpecifiedCondition())
      result += LineHTML("Specified condition.", false, false);
    if (directions) {
      std::string text;
      if (!item->GetInterval().empty()) text += Escaped(item->GetInterval()) + ". ";
      if (!item->GetInstructions().empty()) text += Escaped(item->GetInstructions());
      if (!text.empty()) result += LineHTML(text, false, false);
    }
    if (quantityLines) result += QuantityRepeatsHTML(item, quantities) + kRxRule;
    if (item->GetHandWrittenSectionRequired() && paper) {
      for (int line = 0; line < 4; ++line) result += LineHTML("", false, false);
      result += LineHTML("", true, false);
    }
  }
  return result;
}

std::string TPrescriptionHTMLGenerator::QuantityRepeatsHTML(const TRef<IQDMedicationItem>& item,
                                                            bool quantities) const {
  const std::string regulation24 =
      item->GetRegulation24() ? "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<b>REG 24</b>" : "";
  std::string quantity;
  if (quantities) {
    quantity = Escaped(item->GetQuantity());
    if (item->GetIncludeQuantityAsWords()) {
      // A text that is no whole number counts as 0 and stays as typed.
      const int number = StrToIntDef(item->GetQuantity(), 0);
      if (number != 0) quantity = NumberInWordsAndFigure(number, quantity, kInvalidQuantity);
    }
  }
  const int repeatsCount = item->GetRepeats();
  std::string repeats = std::to_string(repeatsCount);
  if (item->GetIncludeRepeatsAsWords())
    repeats = NumberInWordsAndFigure(repeatsCount, repeats, kInvalidRepeats);
  std::string result;
  if (!quantity.empty()) result += "Qty: " + quantity + "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
  const std::string suffix = PluralSuffix(repeatsCount);
  if (item->GetRepeatsInterval() < 1)
    result += "&nbsp;&nbsp;&nbsp;" + repeats + " repeat" + suffix + regulation24;
  else
    result += repeats + " repeat" + suffix + regulation24 + "  [" +
              std::to_string(item->GetRepeatsInterval()) + " interval days]";
  return result;
}

std::string TPrescriptionHTMLGenerator::ItemCountHTML() const {
  const TRef<IQDMedicationItemList> list = FData->GetMedicationList();
  const int count = list ? list->GetCount() : 0;
  return LineHTML(std::to_string(count) + " Item" + PluralSuffix(count), false, true);
}

std::string TPrescriptionHTMLGenerator::PrescribedDateHTML() const {
  return LineHTML(RxShortDate(FData->GetDate()), false, true);
}

std::string TPrescriptionHTMLGenerator::SignatureBlockHTML() const {
  const TRef<IPrescriber> prescriber = FData->GetPrescriber();
  const bool authority = FData->GetAuthorityRequired();
  std::string result = LineHTML("<br /><br /><br />", false, false);
  result += LineHTML(Escaped(prescriber->GetGivenName() + " " + prescriber->GetFamilyName()), false,
                     false);
  result += LineHTML(Escaped(prescriber->GetDegree()), authority, false);
  const TRef<IQDMedicationItem> first = Medication();
  if (authority && first) {
    const TAuthorityType type = first->GetAuthorityType();
    if (AuthorityCarriesApprovalNumbers(type))
      result += LineHTML("Authority Approval No: " + Escaped(first->GetAuthorityApprovalNumber()),
                         false, false);
    else if (type == TAuthorityType::authStreamlined)
      result += LineHTML(
          "Streamlined Authority Code: " + Escaped(first->GetStreamlinedAuthorityCode()), false,
          false);
    result += LineHTML(QuantityRepeatsHTML(first, true), false, false);
    result += LineHTML("Authorised:", false, false);
    result += LineHTML("Delegate:", false, false);
  }
  return result;
}

std::string TPrescriptionHTMLGenerator::OtherDetailsHTML() const {
  const TRef<IQDMedicationItem> first = Medication();
  if (!FData->GetAuthorityRequired() || !first) return {};
  const TRef<IPrescriber> prescriber = FData->GetPrescriber();
  const TAuthorityType type = first->GetAuthorityType();
  const bool approval = AuthorityCarriesApprovalNumbers(type);
  std::string buffer;
  const auto addLine = [&buffer](const std::string& text) { buffer += text + "<br />\r\n"; };
  addLine("<b>Doctor's copy</b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;" + RxShortDate(FData->GetDate()));
  if (approval) addLine("Authority Form No.: " + Escaped(FData->GetScriptNumber()));
  addLine("<b>" + Escaped(prescriber->GetGivenName()) + " " + Escaped(prescriber->GetFamilyName()) +
          "</b>");
  addLine(Escaped(prescriber->GetAddress()));
  addLine(Escaped(prescriber->GetSuburb()) + " " + Escaped(prescriber->GetState()) + " " +
          Escaped(prescriber->GetPostcode()));
  addLine("Prescriber No.: " + Escaped(prescriber->GetPrescriberNumber()) +
          " &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Phone: " + Escaped(prescriber->GetPhoneNumber()));
  const TDateTime dob = FData->GetPatientDOB();
  const std::string dobText =
      (dob == 0 || dob == kRxEmptyDate) ? std::string() : "DOB: " + RxShortDate(dob);
  addLine("<b>" + Escaped(FData->GetPatientName()) + " &nbsp;&nbsp;&nbsp;" + dobText + "</b>");
  if (!FData->GetPatientAddress().empty()) addLine(Escaped(FData->GetPatientAddress()));
  addLine(Escaped(FData->GetPatientSuburb()) + " " + Escaped(FData->GetPatientState()) + " " +
          Escaped(FData->GetPatientPostcode()));
  buffer += "<hr class=\"line\" />";
  addLine(MedicationListHTML(false, true, true));
  addLine("<hr class=\"line margin_bottom\" />");
  if (approval)
    addLine("<b>Authority Approval No.:</b> " + Escaped(first->GetAuthorityApprovalNumber()));
  if (type == TAuthorityType::authStreamlined)
    addLine("<b>Streamlined Authority Code:</b> " + Escaped(first->GetStreamlinedAuthorityCode()));
  if ((approval || type == TAuthorityType::authStreamlined ||
       type == TAuthorityType::authRestricted) &&
      !first->GetAuthorityIndication().empty())
    addLine("<b>Indication for Authority:</b> " + Escaped(first->GetAuthorityIndication()));
  if ((approval || type == TAuthorityType::authStreamlined) &&
      first->GetReceivedAuthorityPreviously())
    addLine("<b>Patient has received an authority for this medication previously</b>");
  return buffer;
}

}  // namespace halyard
