// The captured order form mapper's frame: reading fields, the requests and the editing model,
// and the ORM^O01 assembly.
#include "capture/MapMetafileFormFieldToORM.h"

#include "capture/OrderFormRoutines.h"
#include "capture/UOBXItems.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/model/HL7TypesSegmentAssign.h"
#include "hl7/structures/HL7Fixers.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/calls/HL7RepositoryConsent.h"
#include "hl7client/handlers/ORMHandler.h"
#include "repository/ebAUSPathListRequests.h"
#include "util/ebBase32.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr THL7Version kOrderMapCopyVersion = THL7Version::hl7v2_3_1;

// The request of a form that names no test.
constexpr const char* kOrderMapUnspecifiedCode = "10003008";
constexpr const char* kOrderMapUnspecifiedText = "Unspecified";
constexpr const char* kOrderMapUnspecifiedScheme = "SCT";

const char* const kOrderMapMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Tick characters the recogniser returns for the consent boxes (symbol-font private use codes
// among them), as UTF-8.
constexpr const char* kOrderMapTickCheckedBP = "\xEF\x83\xBE";     // U+F0FE
constexpr const char* kOrderMapTickEmptyBP = "\xEF\x81\xAF";       // U+F06F
constexpr const char* kOrderMapTickCrossSymbol = "\xEF\x81\xB8";   // U+F078
constexpr const char* kOrderMapTickWhiteSquare = "\xE2\x96\xA1";   // U+25A1
constexpr const char* kOrderMapTickEmptySymbol = "\xEF\x82\xA8";   // U+F0A8
constexpr const char* kOrderMapTickCheckedGenie = "\xE4\xBE\x8B";  // U+4F8B
constexpr const char* kOrderMapTickEmptyGenie = "\xE4\xBE\x8A";    // U+4F8A

TRef<IHL7CE> OrderMapCE(const std::string& identifier, const std::string& text,
                        const std::string& codingSystem) {
  return MakeRef<TDefaultCE>(identifier, text, codingSystem, "", "", "");
}

void OrderMapAddCWE(IMSH& msh, const std::string& identifier, const std::string& codingSystem) {
  msh.GetSecurity_Handling_Instructions_List()->Add(
      MakeRef<TDefaultCWE>(identifier, "", codingSystem, "", "", ""));
}

void OrderMapCopyHD(const TRef<IHL7HD>& hd, const TRef<IHL7EI>& ei) {
  ei->SetNameSpaceID(hd->GetNameSpaceID());
  ei->SetUniversalID(hd->GetUniversalID());
  ei->SetUniversalIDType(hd->GetUniversalIDType());
}

// Splits at `delimiter` only; every piece kept, the empty ones too.
std::vector<std::string> OrderMapSplit(const std::string& text, char delimiter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(delimiter, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// A printed list on one line: its line breaks become blanks, its blank runs one blank.
std::string OrderMapOneLine(const std::string& text) {
  return CollapseWhitespace(ReplaceAll(text, "\r\n", " "));
}

// The first character of a UTF-8 text and the number of characters it holds.
std::string OrderMapFirstCharacter(const std::string& text, std::size_t& count) {
  count = 0;
  std::string first;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const bool lead = (static_cast<unsigned char>(text[index]) & 0xC0) != 0x80;
    if (lead) ++count;
    if (count == 1) first += text[index];
  }
  return first;
}

std::string OrderMapNow() {
  return NowAsHL7TS(4, true);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

TMetafileOrderFormORMMapper::TMetafileOrderFormORMMapper()
    : FHL7Model(std::make_unique<THL7EditingModelBase>()),
      FOwnCombo(std::make_unique<THL7ComboBase>()),
      FHL7Combo(FOwnCombo.get()),
      FSelected(MakeRef<TRequestList>()) {
  FHL7Model->SetBeforeSave([this](TObject&) { ModelBeforeSave(); });
  FGUID = MakeGUID();
}

TMetafileOrderFormORMMapper::~TMetafileOrderFormORMMapper() = default;

void TMetafileOrderFormORMMapper::SetHL7Combo(THL7ComboBase& combo) {
  if (&combo == FHL7Combo) return;
  FHL7Combo = &combo;
  FOwnCombo.reset();
}

TGUID TMetafileOrderFormORMMapper::MakeGUID() const {
  return FGUIDSource ? FGUIDSource() : NewGUID();
}

void TMetafileOrderFormORMMapper::Clear() {
  FHL7Model->ClearAll();
  FHL7Combo->Clear();
  FLoading = false;
  FOrderMessage.clear();
  FGUID = MakeGUID();
  FSelected = MakeRef<TRequestList>();
}

// ---------------------------------------------------------------------------------------------
// Field readers

std::vector<std::string> TMetafileOrderFormORMMapper::TextLines(const std::string& text) {
  TStringList list;
  list.SetText(text);
  std::vector<std::string> lines;
  for (int index = 0; index < list.Count(); ++index) lines.push_back(list.Get(index));
  return lines;
}

bool TMetafileOrderFormORMMapper::TryGetField(const std::string& fieldName, std::string& value,
                                              bool justAscii) const {
  value.clear();
  HALYARD_ASSERT(FFieldsDict != nullptr, kFieldsDictNotAssigned);
  const auto found = FFieldsDict->find(fieldName);
  if (found == FFieldsDict->end() || found->second.empty()) return false;
  const TImageTextList& texts = found->second;
  if (texts.size() == 1) {
    value = texts.front().Text();
    return !value.empty();
  }
  bool first = true;
  for (const TImageText& piece : texts) {
    std::string line;
    if (justAscii) {
      for (char ch : piece.Text())
        if (ch >= ' ' && ch <= '~') line += ch;
    } else {
      line = piece.Text();
    }
    if (Trim(line).empty()) continue;
    if (!first) value += "\r\n";
    value += line;
    first = false;
  }
  return !value.empty();
}

bool TMetafileOrderFormORMMapper::TryGetYesNoField(const std::string& fieldName,
                                                   bool& value) const {
  std::string text;
  if (!TryGetField(fieldName, text, true)) return false;
  text = Trim(text);
  if (text.empty()) return false;
  if (text[0] == '-' || text[0] == 'N') {
    value = false;
    return true;
  }
  if (text[0] == 'Y') {
    value = true;
    return true;
  }
  return false;
}

bool TMetafileOrderFormORMMapper::YesNoField(const std::string& fieldName) const {
  bool value = false;
  TryGetYesNoField(fieldName, value);
  return value;
}

bool TMetafileOrderFormORMMapper::TryParseDayMonthNameYear(const std::string& text,
                                                           TDateTime& date) {
  std::vector<std::string> parts = OrderMapSplit(CollapseWhitespace(text), ' ');
  parts.resize(std::max<std::size_t>(parts.size(), 3));
  int day = 0;
  int year = 0;
  if (!TryStrToInt(parts[0], day) || !TryStrToInt(parts[2], year)) return false;
  int month = 0;
  for (int index = 0; index < 12 && month == 0; ++index)
    if (CompareText(parts[1], kOrderMapMonthNames[index]) == 0) month = index + 1;
  if (month == 0) return false;
  return TryEncodeDate(year, month, day, date);
}

bool TMetafileOrderFormORMMapper::TryParseDayMonthYear(const std::string& text, TDateTime& date) {
  // The field's name fixes the order; the process's date settings must not reorder it.
  std::vector<std::string> parts;
  std::string part;
  for (char ch : CollapseWhitespace(text) + " ") {
    if (ch == '/' || ch == '-' || ch == '.' || ch == ' ' || ch == '\t') {
      parts.push_back(part);
      part.clear();
    } else {
      part += ch;
    }
  }
  if (parts.size() != 3) return false;
  for (const std::string& piece : parts)
    if (!IsAllDigits(piece)) return false;
  if (parts[0].size() > 2 || parts[1].size() > 2 || parts[2].size() != 4) return false;
  return TryEncodeDate(std::stoi(parts[2]), std::stoi(parts[1]), std::stoi(parts[0]), date);
}

bool TMetafileOrderFormORMMapper::IsFasting() const {
  std::string text;
  return TryGetField("Patient Fasting YN-", text, true) && text == "Fasting.";
}

// ---------------------------------------------------------------------------------------------
// Requests and the order

std::string TMetafileOrderFormORMMapper::PlacerGroupNumberField() const {
  std::string text;
  if (TryGetField("MD Barcode Text", text, true) || TryGetField("BP Barcode Text", text, true))
    return TextAfterChar('-', text);
  return GUIDToBase32ID(FGUID);
}

TRef<IHL7HD> TMetafileOrderFormORMMapper::PlacerHD_Field() const {
  TRef<IHL7HD> hd = MakeRef<TDefaultHD>();
  std::string text;
  if (TryGetField("MD Barcode Text", text, true) || TryGetField("BP Barcode Text", text, true))
    hd->SetNameSpaceID(TextBeforeChar('-', text));
  return hd;
}

std::string TMetafileOrderFormORMMapper::BarcodeField() const {
  std::string text;
  if (TryGetField("MD Barcode Text", text, true) || TryGetField("BP Barcode Text", text, true))
    return text;
  return GUIDToBase32ID(FGUID);
}

std::string TMetafileOrderFormORMMapper::OrderdateField() const {
  std::string text;
  TDateTime date = 0;
  if (TryGetField("Order Request Date", text, true)) {
    for (const std::string& line : TextLines(text))
      if (TryStrToDateTime(line, date)) return DateTimeToHL7TS(date, 2, false);
  } else if (TryGetField("Order Request Date - dd mmm yyyy", text, true) &&
             TryParseDayMonthNameYear(text, date)) {
    return DateTimeToHL7TS(date, 2, false);
  }
  return FNowSource ? FNowSource() : OrderMapNow();
}

std::string TMetafileOrderFormORMMapper::ClinicalNotes() const {
  std::string text;
  return TryGetField("Order Clinical Notes", text, true) ? Trim(text) : std::string();
}

std::string TMetafileOrderFormORMMapper::RequestToProviderName() const {
  std::string text;
  if (TryGetField("Request to Provider Name", text, true) && !Trim(text).empty()) return text;
  return {};
}

std::string TMetafileOrderFormORMMapper::FUrgentPhoneNumber() const {
  std::string text;
  if (TryGetField("Urgent Phone/Fax no", text, true)) return Trim(TextBeforeChar('/', text));
  TryGetField("Urgent Phone No", text, true);
  return text;
}

std::string TMetafileOrderFormORMMapper::FUrgentFaxNumber() const {
  std::string text;
  if (TryGetField("Urgent Phone/Fax no", text, true)) return Trim(TextAfterChar('/', text));
  TryGetField("Urgent Fax No", text, true);
  return text;
}

TDateTime TMetafileOrderFormORMMapper::FUrgentByTimeTime() const {
  std::string text;
  TDateTime value = 0;
  if (TryGetField("Urgent By Time", text, true) && TryStrToDateTime(text, value)) return value;
  return 0;
}

std::string TMetafileOrderFormORMMapper::GetCountry() const {
  std::string text;
  return TryGetField("Country", text, true) ? text : std::string("AUS");
}

std::string TMetafileOrderFormORMMapper::GetVIPStatus() const {
  std::string text;
  return TryGetField("Confidential", text, true) && text == "CONFIDENTIAL" ? "V1" : "";
}

TPEHRConsentIndicationStatus TMetafileOrderFormORMMapper::PCEHRWithdrawConsent() const {
  using enum TPEHRConsentIndicationStatus;
  struct TConsentBox {
    const char* Field;
    bool FirstCharacterDecides;
    std::vector<std::string> Withdrawn;
    std::vector<std::string> NotWithdrawn;
  };
  static const TConsentBox kBoxes[] = {
      {"Do not send reports to My Health Record (BP)",
       false,
       {kOrderMapTickCheckedBP},
       {kOrderMapTickEmptyBP}},
      {"Do not send reports to My Health Record (MD)",
       false,
       {"x", kOrderMapTickCrossSymbol},
       {kOrderMapTickWhiteSquare, kOrderMapTickEmptySymbol}},
      {"MyHealthRecord Consent Withdrawal (MD)",
       false,
       {kOrderMapTickCrossSymbol},
       {kOrderMapTickEmptySymbol}},
      {"Do not send reports to My Health Record (Genie)",
       true,
       {kOrderMapTickCheckedGenie},
       {kOrderMapTickEmptyGenie}},
  };
  std::string text;
  for (const TConsentBox& box : kBoxes) {
    if (!TryGetField(box.Field, text, true)) continue;
    std::size_t count = 0;
    const std::string first = OrderMapFirstCharacter(text, count);
    if (box.FirstCharacterDecides ? count < 1 : count != 1) continue;
    for (const std::string& tick : box.Withdrawn)
      if (first == tick) return withdrawn;
    for (const std::string& tick : box.NotWithdrawn)
      if (first == tick) return notWithdrawn;
    return unstated;
  }
  if (TryGetField("MyHealthRecord Consent Withdrawal", text, true) && Trim(text) == "x")
    return withdrawn;
  return unstated;
}

void TMetafileOrderFormORMMapper::MapCode(const TRef<IHL7CE>& ce) const {
  if (!FOrderedTestsTermMap) return;
  const auto found = FOrderedTestsTermMap->find(UpperCase(Trim(ce->GetText())));
  if (found == FOrderedTestsTermMap->end() || !found->second) return;
  ce->SetAlternateIdentifier(found->second->GetIdentifier());
  ce->SetAlternateText(found->second->GetText());
  ce->SetNameOfAlternateCodingSystem(found->second->GetNameOfCodingSystem());
}

void TMetafileOrderFormORMMapper::AddRequests(const std::string& placerGroup,
                                              const std::string& orderDate) {
  std::vector<std::string> entries;
  std::string text;
  bool found = true;
  if (TryGetField("Ordered Tests (Newline separated)", text, true)) {
    entries = TextLines(text);
  } else if (TryGetField("Ordered Tests (Comma separated) - (Best Practice)", text, true)) {
    std::vector<std::string> names;
    SplitOrderNames(OrderMapOneLine(text), names);
    std::string joined;
    for (std::size_t index = 0; index < names.size(); ++index)
      joined += (index ? ";" : "") + names[index];
    entries = OrderMapSplit(joined, ';');
  } else if (TryGetField("Ordered Tests (Comma separated)", text, true)) {
    entries = OrderMapSplit(OrderMapOneLine(text), ',');
  } else if (TryGetField("Ordered Tests", text, true)) {
    entries = OrderMapSplit(OrderMapOneLine(text), ';');
  } else {
    found = false;
  }
  FTestsOriginal = found ? text : std::string();

  const TRef<IHL7HD> placerHD = PlacerHD_Field();
  auto add = [&](TRef<TRequestItem> item, int number) {
    item->SetExisting(true);
    item->SetRequestDate(orderDate);
    item->SetPlacerOrderHD(CloneHD(placerHD));
    item->SetPlacerOrderID(placerGroup + "-" + IntToStr(number));
    FSelected->AddRequest(item);
  };
  if (FTestsOriginal.empty()) {
    add(TRequestItem::CreateValued(kOrderMapUnspecifiedCode, kOrderMapUnspecifiedText,
                                   kOrderMapUnspecifiedScheme, ""),
        1);
    return;
  }
  int number = 0;
  for (const std::string& entry : entries) {
    ++number;
    const std::string name = Trim(entry);
    if (name.empty()) continue;
    add(TRequestItem::CreateValued("", name, "", name), number);
  }
}

void TMetafileOrderFormORMMapper::UpdateModel() {
  Clear();
  THL7EditingModelBase& model = *FHL7Model;
  model.MSH()->GetReceiving_Facility()->SetNameSpaceID(RequestToProviderName());
  BuildPID();
  SetOrderingProviderFields();
  const std::string placerGroup = PlacerGroupNumberField();
  FSelected->SetPlacerOrderID(Trim(placerGroup));
  FSelected->SetExistingOrder(!FSelected->PlacerOrderID().empty());
  AddRequests(placerGroup, AddLocalTimeZone(OrderdateField()));

  TRef<IHL7XADList> addresses;
  AssignXCNList(CopiesToField(addresses), model.OBR()->GetResult_Copies_To_List());
  TRef<IOBX> notes = model.OBX_Simple();
  notes->SetValue_Type("FT");
  if (TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(notes->GetObservation_Value(0)))
    value->SetSimpleTypeValue(ClinicalNotes());
}

void TMetafileOrderFormORMMapper::ModelBeforeSave() {
  if (FLoading) return;
  THL7EditingModelBase& model = *FHL7Model;
  TRef<IOBROrders> flags = model.Order_Interface();
  flags->BeginUpdate();
  try {
    const bool cervicalSmear = cbCervicalSmearChecked();
    flags->SetCervical_Smear(cervicalSmear);
    if (cervicalSmear) {
      flags->SetCervical_Smear_Site(FCervicalSmearCytologySite());
      flags->SetCervical_Smear_Appearance(FCervicalSmearCytologyAppearance());
      flags->SetCervical_Smear_IUCD(FCervicalSmeariucd());
      flags->SetCervical_Smear_Abnormal_Bleeding(FCervicalSmearAbnormalBleeding());
      flags->SetCervical_Smear_Postnatal(FCervicalSmearPostNatal());
      flags->SetCervical_Smear_Post_Menopausal(FCervicalSmearPostMonopausal());
    }
  } catch (...) {
    flags->EndUpdate();
    throw;
  }
  flags->EndUpdate();

  TRef<IOBR> obr = model.OBR();
  auto clear = [](const auto& list) {
    for (std::int32_t index = list->GetCount() - 1; index >= 0; --index) list->Delete(index);
  };
  clear(obr->GetOrder_Callback_Phone_No_List());
  if (!FUrgent()) {
    clear(obr->GetOrdering_Provider_List());
    clear(obr->GetOrder_Callback_Phone_No_List());
    return;
  }
  auto addCallback = [&](TXTNType kind, const std::string& number) {
    TRef<IHL7XTN> xtn = TDefaultXTN::CreateSpecific(kind);
    xtn->SetAnyText(number);
    FillXTNParts(xtn);
    TRef<IHL7XTNList> list = obr->GetOrder_Callback_Phone_No_List();
    AssignXTN(xtn, list->GetItem(list->GetCount()));
  };
  const std::string phone = Trim(FUrgentPhoneNumber());
  if (FUrgentPhone() && !phone.empty()) addCallback(TXTNType::xtWorkPhone, phone);
  const std::string fax = Trim(FUrgentFaxNumber());
  if (FUrgentFax() && !fax.empty()) addCallback(TXTNType::xtWorkFax, fax);
}

// ---------------------------------------------------------------------------------------------
// Assembly

void TMetafileOrderFormORMMapper::AppendFormObservations(TStream* pdf, TOBXItemList& obxList,
                                                         int& setID, int& subID,
                                                         const TRef<IHL7XADList>& copyAddresses) {
  THL7ComboBase& combo = *FHL7Combo;
  auto append = [&](const char* valueType, const TRef<IHL7CE>& identifier) {
    TRef<IOBX> obx = Supports<IOBX>(combo.AddSegment("OBX"));
    obx->SetSet_ID(IntToStr(setID++));
    obx->SetValue_Type(valueType);
    if (identifier)
      AssignCE(identifier, obx->GetObservation_Identifier(), THL7Version::hl7v_unknown);
    obx->SetObserv_Results_Status("F");
    return obx;
  };
  auto setText = [](const TRef<IOBX>& obx, const std::string& text) {
    if (TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0)))
      value->SetSimpleTypeValue(text);
  };

  {
    TRef<IOBX> notes = Supports<IOBX>(combo.AddSegment("OBX"));
    AssignOBX(FHL7Model->OBX_Simple(), notes, false, kOrderMapCopyVersion);
    notes->SetSet_ID(IntToStr(setID++));
    AssignCE(OrderMapCE("11492-6", "History and Physical Notes", "LN"),
             notes->GetObservation_Identifier(), THL7Version::hl7v_unknown);
    notes->SetValue_Type("FT");
    notes->SetObserv_Results_Status("F");
  }
  AddOBXItemsToCombo(combo, obxList, setID, subID);
  if (!FTestsOriginal.empty()) {
    TRef<IOBX> obx =
        append("FT", MakeRef<TDefaultCE>("394838008", "Test request", "SCT",
                                         "CAPTURED_TESTS_REQUEST", "Captured test request", "L"));
    setText(obx, FTestsOriginal);
  }
  if (pdf && pdf->Size() > 0) {
    TRef<IOBX> obx = append("ED", OrderMapCE("PDF", "", "AUSPDI"));
    pdf->SetPosition(0);
    Supports<IHL7ED>(obx->GetObservation_Value(0))
        ->AddStream(*pdf, THL7ED_Type::edMimeApplication, THL7ED_SubType::stPDF,
                    THL7ED_Encoding::enBase64);
  }
  const std::string facility = RequestToProviderName();
  if (!facility.empty()) {
    TRef<IOBX> obx = append(
        "ST", OrderMapCE("Request_To_Provider_Facility", "Request To Provider Facility", "L"));
    setText(obx, facility);
  }
  TRef<IOBX> copies =
      append("XAD", OrderMapCE("OBR28_XAD_LIST", "Result copies to Addresses", "L"));
  for (std::int32_t index = 0; index < copyAddresses->GetCount(); ++index)
    AssignXAD(copyAddresses->GetItem(index), Supports<IHL7XAD>(copies->GetObservation_Value(index)),
              kOrderMapCopyVersion);
}

bool TMetafileOrderFormORMMapper::FieldsAndModelToHL7(const std::string& nonce, TStream* pdf,
                                                      TOBXItemList& obxList) {
  bool result = false;
  FHL7Combo->Clear();
  UpdateModel();
  THL7EditingModelBase& model = *FHL7Model;
  model.Save();
  model.PID()->GetInternal_ID_List()->Delete_Invalid_Items();

  THL7ComboBase& combo = *FHL7Combo;
  TRef<IMSH> msh = Supports<IMSH>(combo.AddSegment("MSH"));
  TRef<IHL7HD> sendingApplication = msh->GetSending_Application();
  sendingApplication->SetUniversalID(sendingApplication->GetUniversalID() + "; QDPRN");
  AssignHD(model.MSH()->GetReceiving_Facility(), msh->GetReceiving_Facility(),
           THL7Version::hl7v_unknown);
  TRef<IHL7MSG> messageType = msh->GetMessage_Type();
  messageType->SetMessageType("ORM");
  messageType->SetTriggerEvent("O01");
  messageType->SetMessageStructureID("ORM_O01");
  TRef<IHL7VID> version = msh->GetVersionID();
  version->SetVersionID("2.4");
  const std::string country = GetCountry();
  if (country == "NZL") {
    AssignCE(OrderMapCE("NZL", "New Zealand", "ISO3166_1"), version->GetInternationalization_Code(),
             THL7Version::hl7v_unknown);
    version->GetInternational_VersionID()->SetIdentifier("HISO 10008.2:2015");
  } else if (country == "AUS") {
    AssignCE(OrderMapCE("AUS", "Australia", "ISO3166_1"), version->GetInternationalization_Code(),
             THL7Version::hl7v_unknown);
    version->GetInternational_VersionID()->SetIdentifier("HL7AU-OO-ORM-201701");
    msh->GetMessage_Profile_Identifier(0)->SetEntityIdentifier("HL7AUSD-STD-OO-ADRM-2021.1");
  }
  msh->SetSecurity(nonce.empty() ? model.MSH()->GetSecurity() : nonce);
  if (!nonce.empty()) OrderMapAddCWE(*msh, nonce, "QD_NONCE");

  AssignPID(model.PID(), Supports<IPID>(combo.AddSegment("PID")), false, kOrderMapCopyVersion);
  TRef<IPV1> pv1 = model.PV1();
  pv1->GetFinancial_Class(0)->SetFinancialClass(FinancialClassHL7Code());
  pv1->SetVIP_Indicator(GetVIPStatus());
  if (model.PV1_Text().size() > 4)
    AssignPV1(pv1, Supports<IPV1>(combo.AddSegment("PV1")), false, kOrderMapCopyVersion);

  if (!FSelected->ExistingOrder()) FSelected->SetPlacerOrderID(HL7RegistrarCalls()->NewOrderID());
  const TRef<IHL7HD> siteFacility = HL7RegistrarServices()->MyAssigningFacility();
  TRef<IHL7HD> placerHD = PlacerHD_Field();
  if (!IsValidHD(placerHD)) placerHD = CloneHD(siteFacility);
  const std::string transactionTime = AddLocalTimeZone(OrderdateField());
  FixXCN(model.ORC()->getOrdering_Provider(), "L", false, FPermitDefaultProviderNo, false);
  TRef<IHL7XADList> copyAddresses;
  CopiesToField(copyAddresses);

  for (std::int32_t index = 0; index < FSelected->Count(); ++index) {
    const TRef<TRequestItem> request = FSelected->Item(index);
    result = true;
    TRef<IORC> orc = Supports<IORC>(combo.AddSegment("ORC"));
    TRef<IOBR> obr = Supports<IOBR>(combo.AddSegment("OBR"));
    int setID = 1;
    int subID = 1;
    if (index == 0) AppendFormObservations(pdf, obxList, setID, subID, copyAddresses);

    AssignORC(model.ORC(), orc, false, kOrderMapCopyVersion);
    orc->setOrder_Control(request->Cancelled() ? "CA" : "NW");
    TRef<IHL7EI> placer = orc->getPlacer_Order_Number();
    placer->SetEntityIdentifier(request->PlacerOrderID());
    OrderMapCopyHD(placerHD, placer);
    TRef<IHL7EI> group = orc->getPlacer_Group_Number();
    group->SetEntityIdentifier(FSelected->PlacerOrderID());
    OrderMapCopyHD(placerHD, group);
    orc->setDate_Of_Transaction(transactionTime);
    orc->setOrder_Effective_Date(request->RequestDate());
    orc->getOrdering_Facility_Name()->SetOrganisationName(
        siteFacility ? siteFacility->GetNameSpaceID() : std::string());

    AssignOBR(model.OBR(), obr, false, kOrderMapCopyVersion);
    AssignXCN(model.ORC()->getOrdering_Provider(), obr->GetOrdering_Provider(0),
              kOrderMapCopyVersion);
    obr->SetSet_ID(IntToStr(index + 1));
    TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
    service->SetIdentifier(request->Code());
    service->SetText(request->Description());
    service->SetNameOfCodingSystem(request->CodingScheme());
    MapCode(service);

    const bool taken = request->SpecimenTaken();
    TRef<IHL7CM_OBR15> specimen = obr->GetSpecimen_Source();
    TRef<IHL7CE> sourceName = specimen->GetSpecimenSourceName();
    sourceName->SetIdentifier(taken ? request->SpecimenSourceHL7Code() : "");
    sourceName->SetText(taken ? request->SpecimenSource() : "");
    sourceName->SetNameOfCodingSystem(taken ? "HL70070" : "");
    TRef<IHL7CE> bodySite = specimen->GetBodySite();
    bodySite->SetText(taken ? request->SpecimenBodySite() : "");
    bodySite->SetIdentifier(taken ? request->SpecimenBodySiteHL7Code() : "");
    obr->SetNo_Sample_Containers(taken ? IntToStr(request->SpecimenNoContainers()) : "");
    obr->GetTransport_Logistic(0)->SetText(taken ? request->SpecimenTransport() : "");
    obr->SetSpecimen_Received_Date(taken ? request->SpecimenTakenDate() : "");

    AssignEI(placer, obr->GetPlacer_Order_No(), kOrderMapCopyVersion);
    obr->GetQuantityTiming(0)->SetPriority(PriorityString());
    if (index == 0) {
      const TPEHRConsentIndicationStatus consent = PCEHRWithdrawConsent();
      if (consent != TPEHRConsentIndicationStatus::unstated)
        AddRepositoryConsentOBXs(combo, subID, consent == TPEHRConsentIndicationStatus::withdrawn,
                                 setID, PCEHRExists());
    }
  }

  const TRef<IORMAccess> handler = CreateORMHandlerAccess(combo.AsString());
  OrderMapAddCWE(*msh, MessageKeyHash(handler->ORM()), "QD_DATA_ACCESS_KEY");
  const std::string barcode = BarcodeField();
  if (!barcode.empty()) OrderMapAddCWE(*msh, barcode, "BARCODE");
  FOrderMessage = combo.AsString();
  return result;
}

// A date of birth is shared by too many people to name one: it counts only beside a family
// name or an identifier, which decide alone.
bool TMetafileOrderFormORMMapper::HasPatientIdentity() {
  TRef<IPID> pid = FHL7Model->PID();
  TRef<IHL7XPNList> names = pid->GetPatient_Name_List();
  for (std::int32_t index = 0; index < names->GetCount(); ++index)
    if (!Trim(names->GetItem(index)->GetFamilyName()).empty()) return true;
  TRef<IHL7CXList> identifiers = pid->GetInternal_ID_List();
  for (std::int32_t index = 0; index < identifiers->GetCount(); ++index)
    if (!Trim(identifiers->GetItem(index)->GetIDNumber()).empty()) return true;
  return false;
}

bool MapMetafileFormFieldToORM(const TCapturedOrderInput& input, TCapturedOrder& order) {
  TMetafileOrderFormORMMapper mapper;
  mapper.SetFieldsDict(input.Fields);
  mapper.SetDefaultCountryHL7Code(input.DefaultCountryHL7Code);
  mapper.SetPatchOrderingProviderNo(input.PatchOrderingProviderNo);
  TOBXItemList none;
  if (!mapper.FieldsAndModelToHL7(input.Nonce, input.PDF, input.OBXItems ? *input.OBXItems : none))
    return false;
  // Sending a clinical order for nobody in particular would let a laboratory act on the wrong
  // patient; the page then prints as it came.
  if (!mapper.HasPatientIdentity()) {
    if (TRef<IebLog> log = Framework()->Log()) log->Send(2, 0, kNoPatientIdentity);
    return false;
  }
  order.OrderMessage = mapper.OrderMessage();
  order.PlacerGroupNumber = mapper.Selected().PlacerOrderID();
  order.Barcode = mapper.BarcodeField();
  return true;
}

}  // namespace halyard
