/*
 * Looks up a provider's HPI-I at the HI service, either by registration number or known HPI-I or
 * by address, together with the provider's personal details. The read-only result edit is the
 * state the dialog turns on: while it is empty the main button runs a lookup, once it is filled
 * the same button accepts, and a change to an input empties it again. A lookup goes from
 * acOKExecute through LookupHPII and BuildLookupRequest to the exchange, and ReadLookupReply turns
 * the reply into a status line and a result. The street type table and the post code service
 * helpers are plain functions that can be used without the dialog.
 */
#include "dialogs_ui/lookups/FLookupHPIIFromHI.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls_ui/ebButtons.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebPostCodeIntf.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/NehtaIdentifiers.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"
#include "util/ebRegEx.h"

namespace halyard {

namespace {

// Compared with the size of the trimmed UTF-8 text, so it counts bytes: 39 plain letters and one
// "é" make 41 and are refused.
constexpr std::size_t kHPIIMaxNameLength = 40;
// Limits for a date of birth handed in by code, in months from today: 1560 is 130 years back, and
// the 12 below is one year ahead.
constexpr int kOldestMonths = 1560;
constexpr int kLatestMonths = 12;

const char* const kHPIISuburbLabel = "&Suburb";

std::string HPIIText(const QLineEdit* edit) {
  return edit->text().toStdString();
}
std::string HPIIText(const QComboBox* combo) {
  return combo->currentText().toStdString();
}
std::string HPIITrimmed(const QLineEdit* edit) {
  return Trim(HPIIText(edit));
}
std::string HPIITrimmed(const QComboBox* combo) {
  return Trim(HPIIText(combo));
}

void HPIISetText(QLineEdit* edit, const std::string& value) {
  edit->setText(QString::fromStdString(value));
}

// The match ignores case, so "nsw" selects "NSW". In a combo that is not editable an unknown
// value, such as "X" for the sex, selects nothing, and the combo then reads back as empty.
void HPIISetComboText(QComboBox* combo, const std::string& value) {
  const int index = combo->findText(QString::fromStdString(value), Qt::MatchFixedString);
  if (index >= 0) {
    combo->setCurrentIndex(index);
  } else if (combo->isEditable()) {
    combo->setEditText(QString::fromStdString(value));
  } else {
    combo->setCurrentIndex(value.empty() ? combo->findText(QString()) : -1);
  }
}

QDate HPIIToQDate(TDateTime value) {
  int year = 0;
  int month = 0;
  int day = 0;
  DecodeDate(value, year, month, day);
  return QDate(year, month, day);
}

TDateTime HPIIFromQDate(const QDate& date) {
  return EncodeDate(date.year(), date.month(), date.day());
}

// "(([0-9]+)/)?([0-9]+)? (.+) (<name>|<abbreviation>|...)", caseless.
const TRegEx& UnstructuredAddressPattern() {
  // Built on first use and kept, since the alternation covers the whole street type table. In
  // "2/14 High Street" group 2 is "2", group 3 "14", group 4 "High" and group 5 "Street".
  static const TRegEx pattern = [] {
    std::string alternatives;
    for (const auto& [name, abbreviation] : HPIIStreetTypes()) {
      if (!alternatives.empty()) alternatives += '|';
      // The full name goes before its abbreviation so that it is tried first; with "ST" in front,
      // "Street" would be cut to "St".
      alternatives += std::string(name) + "|" + abbreviation;
    }
    return TRegEx("(([0-9]+)\\/)?([0-9]+)? (.+) (" + alternatives + ")", TRegExModifiers("i"));
  }();
  return pattern;
}

QLabel* HPIIBuddyLabel(const char* caption, QWidget* buddy, QWidget* parent) {
  auto* label = NewPlainLabel(QString::fromUtf8(caption), parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

namespace {

// Holds the service set by SetFormsPostCodeService, null until then. It is returned by reference
// so that the setter can replace it.
TRef<IPostCode>& FormsPostCodeService() {
  static TRef<IPostCode> service;
  return service;
}

}  // namespace

// A service set here takes precedence over the framework's; setting null goes back to the
// framework's.
void SetFormsPostCodeService(TRef<IPostCode> service) {
  FormsPostCodeService() = std::move(service);
}

// Returns false, without having made the call, when no service can be had. An exception thrown by
// the call itself is not turned into false: it reaches the caller after the service is unlocked.
bool WithPostCodeService(const std::function<void(IPostCode& service)>& call) {
  // A reference of its own keeps the service alive and makes sure the same object is locked and
  // unlocked, even if another one is set during the call.
  TRef<IPostCode> service = FormsPostCodeService();
  try {
    if (!service) service = Framework()->PostCode();
  } catch (const Exception&) {
    return false;
  }
  if (!service) return false;
  service->Lock();
  try {
    // Each way out of the call must pass one Unlock, or the service would stay locked for its
    // other users.
    call(*service);
  } catch (...) {
    service->Unlock();
    throw;
  }
  service->Unlock();
  return true;
}

// Returns an empty string both when there is no post code service and when the user picks nothing,
// so callers need just one test to leave their edit alone.
std::string PickMatchingCity(const std::string& country, const std::string& typed,
                             const std::string& caption) {
  TStringList cities;
  if (!WithPostCodeService(
          [&](IPostCode& service) { service.GetMatchingCities(country, "", typed, cities); }))
    return {};
  std::vector<std::string> items(cities.begin(), cities.end());
  // Sorted before the list is shown, because the index that comes back refers to the order the
  // user saw.
  std::sort(items.begin(), items.end());
  const int chosen = PickFromList(caption, items);
  return chosen < 0 ? std::string() : items[static_cast<std::size_t>(chosen)];
}

// Feeds both the street type combo, which shows the names in this order, and the address pattern.
// The texts go into that pattern unescaped, so an entry containing a regular expression character
// would change what it matches.
const std::vector<std::pair<const char*, const char*>>& HPIIStreetTypes() {
  // clang-format off
  static const std::vector<std::pair<const char*, const char*>> types = {
      {"Access", "ACCS"}, {"Alley", "ALLY"}, {"Alleyway", "ALWY"}, {"Amble", "AMBL"},
      {"Anchorage", "ANCG"}, {"Approach", "APP"}, {"Arcade", "ARC"}, {"Artery", "ART"},
      {"Avenue", "AVE"}, {"Basin", "BASN"}, {"Beach", "BCH"}, {"Bend", "BEND"}, {"Block", "BLK"},
      {"Boardwalk", "BWLK"}, {"Boulevard", "BVD"}, {"Brace", "BRCE"}, {"Brae", "BRAE"},
      {"Break", "BRK"}, {"Bridge", "BDGE"}, {"Broadway", "BDWY"}, {"Brow", "BROW"},
      {"Bypass", "BYPA"}, {"Byway", "BYWY"}, {"Causeway", "CAUS"}, {"Centre", "CTR"},
      {"Centreway", "CNWY"}, {"Chase", "CH"}, {"Circle", "CIR"}, {"Circlet", "CLT"},
      {"Circuit", "CCT"}, {"Circus", "CRCS"}, {"Close", "CL"}, {"Colonnade", "CLDE"},
      {"Common", "CMMN"}, {"Concourse", "CON"}, {"Copse", "CPS"}, {"Corner", "CNR"},
      {"Corso", "CSO"}, {"Court", "CT"}, {"Courtyard", "CTYD"}, {"Cove", "COVE"},
      {"Crescent", "CRES"}, {"Crest", "CRST"}, {"Cross", "CRSS"}, {"Crossing", "CRSG"},
      {"Crossroad", "CRD"}, {"Crossway", "COWY"}, {"Cruiseway", "CUWY"}, {"Cul-de-sac", "CDS"},
      {"Cutting", "CTTG"}, {"Dale", "DALE"}, {"Dell", "DELL"}, {"Deviation", "DEVN"},
      {"Dip", "DIP"}, {"Distributor", "DSTR"}, {"Drive", "DR"}, {"Driveway", "DRWY"},
      {"Edge", "EDGE"}, {"Elbow", "ELB"}, {"End", "END"}, {"Entrance", "ENT"},
      {"Esplanade", "ESP"}, {"Estate", "EST"}, {"Expressway", "EXP"}, {"Extension", "EXTN"},
      {"Fairway", "FAWY"}, {"Fire track", "FTRK"}, {"Firetrail", "FITR"}, {"Flat", "FLAT"},
      {"Follow", "FOLW"}, {"Footway", "FTWY"}, {"Foreshore", "FSHR"}, {"Formation", "FORM"},
      {"Freeway", "FWY"}, {"Front", "FRNT"}, {"Frontage", "FRTG"}, {"Gap", "GAP"},
      {"Garden", "GDN"}, {"Gardens", "GDNS"}, {"Gate", "GTE"}, {"Gates", "GTES"}, {"Glade", "GLD"},
      {"Glen", "GLEN"}, {"Grange", "GRA"}, {"Green", "GRN"}, {"Ground", "GRND"}, {"Grove", "GR"},
      {"Gully", "GLY"}, {"Heights", "HTS"}, {"Highroad", "HRD"}, {"Highway", "HWY"},
      {"Hill", "HILL"}, {"Interchange", "INTG"}, {"Intersection", "INTN"}, {"Junction", "JNC"},
      {"Key", "KEY"}, {"Landing", "LDG"}, {"Lane", "LANE"}, {"Laneway", "LNWY"}, {"Lees", "LEES"},
      {"Line", "LINE"}, {"Link", "LINK"}, {"Little", "LT"}, {"Lookout", "LKT"}, {"Loop", "LOOP"},
      {"Lower", "LWR"}, {"Mall", "MALL"}, {"Meander", "MNDR"}, {"Mew", "MEW"}, {"Mews", "MEWS"},
      {"Motorway", "MWY"}, {"Mount", "MT"}, {"Nook", "NOOK"}, {"Outlook", "OTLK"},
      {"Parade", "PDE"}, {"Park", "PARK"}, {"Parklands", "PKLD"}, {"Parkway", "PKWY"},
      {"Part", "PART"}, {"Pass", "PASS"}, {"Path", "PATH"}, {"Pathway", "PHWY"},
      {"Piazza", "PIAZ"}, {"Place", "PL"}, {"Plateau", "PLAT"}, {"Plaza", "PLZA"},
      {"Pocket", "PKT"}, {"Point", "PNT"}, {"Port", "PORT"}, {"Promenade", "PROM"},
      {"Quad", "QUAD"}, {"Quadrangle", "QDGL"}, {"Quadrant", "QDRT"}, {"Quay", "QY"},
      {"Quays", "QYS"}, {"Ramble", "RMBL"}, {"Ramp", "RAMP"}, {"Range", "RNGE"}, {"Reach", "RCH"},
      {"Reserve", "RES"}, {"Rest", "REST"}, {"Retreat", "RTT"}, {"Ride", "RIDE"},
      {"Ridge", "RDGE"}, {"Ridgeway", "RGWY"}, {"Right of Way", "ROWY"}, {"Ring", "RING"},
      {"Rise", "RISE"}, {"River", "RVR"}, {"Riverway", "RVWY"}, {"Riviera", "RVRA"},
      {"Road", "RD"}, {"Roads", "RDS"}, {"Roadside", "RDSD"}, {"Roadway", "RDWY"},
      {"Ronde", "RNDE"}, {"Rosebowl", "RSBL"}, {"Rotary", "RTY"}, {"Round", "RND"},
      {"Route", "RTE"}, {"Row", "ROW"}, {"Rue", "RUE"}, {"Run", "RUN"}, {"Way Service", "SWY"},
      {"Shunt", "SHUN"}, {"Siding", "SDNG"}, {"Slope", "SLPE"}, {"Sound", "SND"}, {"Spur", "SPUR"},
      {"Square", "SQ"}, {"Stairs", "STRS"}, {"Highway State", "SHWY"}, {"Steps", "STPS"},
      {"Strand", "STRA"}, {"Street", "ST"}, {"Strip", "STRP"}, {"Subway", "SBWY"},
      {"Tarn", "TARN"}, {"Terrace", "TCE"}, {"Thoroughfare", "THOR"}, {"Tollway", "TLWY"},
      {"Top", "TOP"}, {"Tor", "TOR"}, {"Towers", "TWRS"}, {"Track", "TRK"}, {"Trail", "TRL"},
      {"Trailer", "TRLR"}, {"Triangle", "TRI"}, {"Trunkway", "TKWY"}, {"Turn", "TURN"},
      {"Underpass", "UPAS"}, {"Upper", "UPR"}, {"Vale", "VALE"}, {"Viaduct", "VDCT"},
      {"View", "VIEW"}, {"Villas", "VLLS"}, {"Vista", "VSTA"}, {"Wade", "WADE"}, {"Walk", "WALK"},
      {"Walkway", "WKWY"}, {"Way", "WAY"}, {"Wharf", "WHRF"}, {"Wynd", "WYND"}, {"Yard", "YARD"},
  };
  // clang-format on
  return types;
}

// Widgets are created and given their starting values first and connected last, so that the set-up
// does not run the change handlers.
TfrmLookupHPIIFromHI::TfrmLookupHPIIFromHI(QWidget* parent) : QDialog(parent) {
  setObjectName("frmLookupHPIIFromHI");
  setWindowTitle(kLookupHPIICaption);
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  RzErrorHandler = new TRzErrorHandler(this);
  RzErrorHandler->SetOKCaption("OK");
  RzErrorHandler->SetCancelCaption("Cancel");
  RzErrorHandler->SetProceedCaption("Proceed");

  pcLookupType = new QTabWidget(this);
  tsLookupByID = new QWidget(pcLookupType);
  edAHPRARegisterNo = new QLineEdit(tsLookupByID);
  edAHPRARegisterNo->setObjectName("edAHPRARegisterNo");
  edHPIILookup = new QLineEdit(tsLookupByID);
  edHPIILookup->setObjectName("edHPIILookup");
  auto* byID = new QFormLayout(tsLookupByID);
  byID->addRow(HPIIBuddyLabel("&AHPRA Registration Number", edAHPRARegisterNo, tsLookupByID),
               edAHPRARegisterNo);
  byID->addRow(NewPlainLabel("OR", tsLookupByID));
  byID->addRow(HPIIBuddyLabel("HPI-&I (Individual)", edHPIILookup, tsLookupByID), edHPIILookup);
  pcLookupType->addTab(tsLookupByID, "Lookup By ID");

  tsLookupByAddress = new QWidget(pcLookupType);
  edStreetNo = new QLineEdit(tsLookupByAddress);
  edStreetName = new QLineEdit(tsLookupByAddress);
  edStreetType = new QComboBox(tsLookupByAddress);
  // Editable, so that a type missing from the table can be typed or set from an address; the blank
  // entry below lets it be left out.
  edStreetType->setEditable(true);
  edStreetType->addItem(QString());
  // The abbreviation is kept only as item data; a lookup sends the text shown in the combo.
  for (const auto& [name, abbreviation] : HPIIStreetTypes())
    edStreetType->addItem(QString::fromUtf8(name), QString::fromUtf8(abbreviation));
  edCity = new QLineEdit(tsLookupByAddress);
  btnCity = new QToolButton(tsLookupByAddress);
  btnCity->setText("...");
  btnCity->setToolTip("Choose City");
  edState = new QComboBox(tsLookupByAddress);
  // The leading blank stands for "no state", which a lookup by address refuses.
  for (const char* state : {"", "ACT", "NSW", "NT", "QLD", "SA", "TAS", "VIC", "WA"})
    edState->addItem(state);
  edPostCode = new QLineEdit(tsLookupByAddress);
  auto* cityRow = new QHBoxLayout;
  cityRow->setContentsMargins(0, 0, 0, 0);
  cityRow->addWidget(edCity);
  cityRow->addWidget(btnCity);
  auto* byAddress = new QFormLayout(tsLookupByAddress);
  byAddress->addRow(HPIIBuddyLabel("Street N&o", edStreetNo, tsLookupByAddress), edStreetNo);
  byAddress->addRow(HPIIBuddyLabel("Street N&ame", edStreetName, tsLookupByAddress), edStreetName);
  byAddress->addRow(HPIIBuddyLabel("Street &Type", edStreetType, tsLookupByAddress), edStreetType);
  byAddress->addRow(HPIIBuddyLabel(kHPIISuburbLabel, edCity, tsLookupByAddress), cityRow);
  byAddress->addRow(HPIIBuddyLabel("&State", edState, tsLookupByAddress), edState);
  byAddress->addRow(HPIIBuddyLabel("&Postcode", edPostCode, tsLookupByAddress), edPostCode);
  pcLookupType->addTab(tsLookupByAddress, "Lookup By Address");

  auto* details = new QGroupBox("Provider Details", this);
  edFamilyName = new QLineEdit(details);
  edFamilyName->setObjectName("edFamilyName");
  edGivenName = new QLineEdit(details);
  // A date edit cannot be empty, so this box tells whether the date counts. Until it is ticked the
  // edit is disabled and its starting date, today, is not sent.
  cbDateOfBirth = new QCheckBox(details);
  cbDateOfBirth->setChecked(false);
  edDateOfBirth = new QDateEdit(details);
  edDateOfBirth->setDisplayFormat("dd/MM/yyyy");
  edDateOfBirth->setCalendarPopup(true);
  edDateOfBirth->setDate(QDate::currentDate());
  edDateOfBirth->setEnabled(false);
  edSex = new QComboBox(details);
  edSex->addItems({QString(), "M", "F"});
  lblDateOfBirth = HPIIBuddyLabel("Date of &Birth", cbDateOfBirth, details);
  lblSex = HPIIBuddyLabel("Se&x", edSex, details);
  auto* dateRow = new QHBoxLayout;
  dateRow->setContentsMargins(0, 0, 0, 0);
  dateRow->addWidget(cbDateOfBirth);
  dateRow->addWidget(edDateOfBirth, 1);
  auto* detailsLayout = new QFormLayout(details);
  detailsLayout->addRow(HPIIBuddyLabel("S&urname", edFamilyName, details), edFamilyName);
  detailsLayout->addRow(HPIIBuddyLabel("&First Name (Optional)", edGivenName, details),
                        edGivenName);
  detailsLayout->addRow(lblDateOfBirth, dateRow);
  detailsLayout->addRow(lblSex, edSex);

  auto* result = new QGroupBox("Lookup Result", this);
  edHPIIResult = new QLineEdit(result);
  edHPIIResult->setObjectName("edHPIIResult");
  edHPIIResult->setReadOnly(true);
  QPalette info = edHPIIResult->palette();
  info.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
  edHPIIResult->setPalette(info);
  imgIcon = NewPlainLabel(result);
  imgIcon->setFixedSize(32, 32);
  imgIcon->hide();
  pnlMessage = NewPlainLabel(result);
  // The message can be text from the server's reply or from an exception; as plain text it is
  // shown literally and never read as markup.
  pnlMessage->setTextFormat(Qt::PlainText);
  pnlMessage->setWordWrap(true);
  pnlMessage->setMinimumHeight(40);
  auto* status = new QHBoxLayout;
  status->addWidget(imgIcon, 0, Qt::AlignTop);
  status->addWidget(pnlMessage, 1);
  auto* resultLayout = new QVBoxLayout(result);
  resultLayout->addWidget(
      NewPlainLabel("Individual Health Care Provider Identifier (HPI-I)", result));
  resultLayout->addWidget(edHPIIResult);
  resultLayout->addLayout(status);

  acOK = new QAction("L&ookup", this);
  // The panel's OK button leads to acOKExecute, which decides between a lookup and closing; it
  // does not close the dialog by itself.
  ebButtons1 = NewOKCancelPanel(this, [this] { acOKExecute(); });
  ebButtons1->SetOK_Caption(acOK->text());

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pcLookupType);
  layout->addWidget(details);
  layout->addWidget(result);
  layout->addWidget(ebButtons1);
  setMinimumWidth(460);

  // The result edit is left out on purpose: connected to EditChange, it would empty itself as soon
  // as a result was written.
  for (QLineEdit* edit : {edAHPRARegisterNo, edHPIILookup, edStreetNo, edStreetName, edCity,
                          edPostCode, edFamilyName, edGivenName})
    connect(edit, &QLineEdit::textChanged, this, [this] { EditChange(); });
  for (QComboBox* combo : {edStreetType, edState, edSex})
    connect(combo, &QComboBox::currentTextChanged, this, [this] { EditChange(); });
  connect(cbDateOfBirth, &QCheckBox::toggled, this, [this](bool on) {
    edDateOfBirth->setEnabled(on);
    EditChange();
  });
  connect(edDateOfBirth, &QDateEdit::dateChanged, this, [this] { EditChange(); });
  connect(pcLookupType, &QTabWidget::currentChanged, this, [this] { pcLookupTypeChange(); });
  connect(btnCity, &QToolButton::clicked, this, [this] { edCityButtonClick(); });
  // Whoever fills or empties the result, the button's caption follows through this connection.
  connect(edHPIIResult, &QLineEdit::textChanged, this, [this] { acOKUpdate(); });
  pcLookupType->setCurrentWidget(tsLookupByID);
}

TfrmLookupHPIIFromHI::~TfrmLookupHPIIFromHI() = default;

bool TfrmLookupHPIIFromHI::Execute() {
  BelongToWindow(*this, ShownOwnerWindow(parentWidget()));
  return exec() == QDialog::Accepted;
}

// The button panel is asked first; QDialog's own handling of Enter and Escape sees only keys the
// panel did not take.
void TfrmLookupHPIIFromHI::keyPressEvent(QKeyEvent* event) {
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

// A result belongs to the inputs it was looked up with, so a change to one of them discards it,
// and the button turns back to Lookup through acOKUpdate. Code that writes to the inputs sets this
// off as well.
void TfrmLookupHPIIFromHI::EditChange() {
  edHPIIResult->clear();
}

// The type is ' ' for no icon, 'E' for an error and 'W' for a warning; other characters show the
// information icon. The message is replaced in each case, so a blank type with empty text clears
// the line.
void TfrmLookupHPIIFromHI::SetStatus(char type, const std::string& message) {
  if (type == ' ') {
    imgIcon->hide();
  } else {
    const QStyle::StandardPixmap kind = type == 'E'   ? QStyle::SP_MessageBoxCritical
                                        : type == 'W' ? QStyle::SP_MessageBoxWarning
                                                      : QStyle::SP_MessageBoxInformation;
    imgIcon->setPixmap(style()->standardIcon(kind).pixmap(32, 32));
    imgIcon->show();
  }
  pnlMessage->setText(QString::fromStdString(message));
}

// ---------------------------------------------------------------------------------------------
// Properties

TDateTime TfrmLookupHPIIFromHI::DateOfBirth() const {
  // Gives the edit's date whether or not the box is ticked; BuildLookupRequest tests the box
  // before it uses this.
  return HPIIFromQDate(edDateOfBirth->date());
}

// A date outside the window is ignored without a message, and both the edit and the box keep their
// state. Both limits are inclusive and the time of day is cut off first, so a time on the last
// allowed day still passes.
void TfrmLookupHPIIFromHI::SetDateOfBirth(TDateTime value) {
  const TDateTime today = Date();
  const TDateTime day = DateOf(value);
  if (day < IncMonth(today, -kOldestMonths) || day > IncMonth(today, kLatestMonths)) return;
  edDateOfBirth->setDate(HPIIToQDate(day));
  // Ticking the box makes the date part of the lookup; through its toggled signal it also enables
  // the edit.
  cbDateOfBirth->setChecked(true);
}

// These getters return the text as it stands in the control, blanks included; trimming is done
// where the request is built.
std::string TfrmLookupHPIIFromHI::FamilyName() const {
  return HPIIText(edFamilyName);
}
// The setters write through the controls, so a value that differs from the present one also
// discards a result already shown.
void TfrmLookupHPIIFromHI::SetFamilyName(const std::string& value) {
  HPIISetText(edFamilyName, value);
}
std::string TfrmLookupHPIIFromHI::GivenName() const {
  return HPIIText(edGivenName);
}
void TfrmLookupHPIIFromHI::SetGivenName(const std::string& value) {
  HPIISetText(edGivenName, value);
}
std::string TfrmLookupHPIIFromHI::StreetNo() const {
  return HPIIText(edStreetNo);
}
void TfrmLookupHPIIFromHI::SetStreetNo(const std::string& value) {
  HPIISetText(edStreetNo, value);
}
std::string TfrmLookupHPIIFromHI::StreetName() const {
  return HPIIText(edStreetName);
}
void TfrmLookupHPIIFromHI::SetStreetName(const std::string& value) {
  HPIISetText(edStreetName, value);
}
std::string TfrmLookupHPIIFromHI::Sex() const {
  return HPIIText(edSex);
}
// Accepts "m" or "f" in either case; other text leaves the sex unselected.
void TfrmLookupHPIIFromHI::SetSex(const std::string& value) {
  HPIISetComboText(edSex, value);
}
std::string TfrmLookupHPIIFromHI::State() const {
  return HPIIText(edState);
}
void TfrmLookupHPIIFromHI::SetState(const std::string& value) {
  HPIISetComboText(edState, value);
}
std::string TfrmLookupHPIIFromHI::PostCode() const {
  return HPIIText(edPostCode);
}
void TfrmLookupHPIIFromHI::SetPostCode(const std::string& value) {
  HPIISetText(edPostCode, value);
}
std::string TfrmLookupHPIIFromHI::City() const {
  return HPIIText(edCity);
}
void TfrmLookupHPIIFromHI::SetCity(const std::string& value) {
  HPIISetText(edCity, value);
}

// Before a lookup has succeeded this is the identifier from the input edit, which has not been
// checked for validity at that point.
std::string TfrmLookupHPIIFromHI::HPII() const {
  return edHPIIResult->text().isEmpty() ? HPIIText(edHPIILookup) : HPIIText(edHPIIResult);
}

// Fills the identifier to query with, not the result; a lookup is still needed before the dialog
// can be accepted.
void TfrmLookupHPIIFromHI::SetHPII(const std::string& value) {
  HPIISetText(edHPIILookup, value);
}

// Splits an address line such as "2/14 High Street" into number 14, name "High" and type "Street";
// the unit in front of the slash is not carried over. Empty text or a line that does not match
// leaves the edits as they were.
void TfrmLookupHPIIFromHI::SetUnstructuredAddress(const std::string& value) {
  if (value.empty()) return;
  TRegExMatch match;
  if (!UnstructuredAddressPattern().Search(value, 0, match)) return;
  HPIISetText(edStreetNo, match.Group(3));
  HPIISetText(edStreetName, match.Group(4));
  // Set as edit text rather than by searching the items, so an abbreviation such as "St" is kept
  // as written.
  edStreetType->setEditText(QString::fromStdString(match.Group(5)));
}

// ---------------------------------------------------------------------------------------------
// Actions

void TfrmLookupHPIIFromHI::acOKUpdate() {
  ebButtons1->SetOK_Caption(edHPIIResult->text().isEmpty() ? "L&ookup" : "&OK");
}

// The result edit alone decides what the button does, so the dialog is not accepted from here
// without a result.
void TfrmLookupHPIIFromHI::acOKExecute() {
  if (!edHPIIResult->text().isEmpty()) {
    accept();
    return;
  }
  LookupHPII();
}

// Date of birth and sex are optional by ID and required by address, matching the checks in
// BuildLookupRequest. The suffix is removed before it is added, so changing tabs repeatedly does
// not pile it up.
void TfrmLookupHPIIFromHI::pcLookupTypeChange() {
  const bool byID = pcLookupType->currentWidget() == tsLookupByID;
  for (QLabel* label : {lblDateOfBirth, lblSex}) {
    QString caption = label->text();
    caption.remove(kOptionalSuffix);
    if (byID) caption += kOptionalSuffix;
    label->setText(caption);
  }
}

// With no text there is nothing to match and no list is opened; a cancelled choice leaves the
// typed suburb in place.
void TfrmLookupHPIIFromHI::edCityButtonClick() {
  const std::string typed = HPIIText(edCity);
  if (typed.empty()) return;
  const std::string chosen = PickMatchingCity("", typed, "Choose City");
  if (!chosen.empty()) HPIISetText(edCity, chosen);
}

// Goes on after a problem so that the user sees all of them at once. The return value rests on the
// handler's error count, so the handler must be cleared beforehand, as LookupHPII does. After
// false the request is incomplete and must not be sent.
bool TfrmLookupHPIIFromHI::BuildLookupRequest(THL7SPRCreate& request) {
  const bool byID = pcLookupType->currentWidget() == tsLookupByID;
  const auto critical = [this](const char* message) { RzErrorHandler->Add(message, etCritical); };
  if (byID) {
    request.BuildSPRMessage("Z21", "HI_SERVICE", "LOOKUP_HPII_BY_ID");
    request.AddInputParam("LOCAL_ID", FQuandrelID);
    const std::string registration = HPIITrimmed(edAHPRARegisterNo);
    const std::string hpii = HPIITrimmed(edHPIILookup);
    // The registration number wins: when both edits are filled the HPI-I is neither sent nor
    // checked.
    if (!registration.empty()) {
      request.AddInputParam("REGISTRATION_ID", registration);
    } else if (!hpii.empty()) {
      if (IsValidHPII(hpii))
        request.AddInputParam("HPII", hpii);
      else
        critical(kInvalidHPIIEntered);
    } else {
      critical(kAHPRAOrHPIIRequired);
    }
  } else {
    request.BuildSPRMessage("Z21", "HI_SERVICE", "LOOKUP_HPII_BY_ADDRESS");
    // An empty optional value is left out of the request instead of being sent as an empty
    // parameter.
    const auto optional = [&request](const char* name, const std::string& value) {
      if (!value.empty()) request.AddInputParam(name, value);
    };
    // A missing value is recorded and the remaining fields are still checked.
    const auto required = [&](const char* name, const std::string& value, const char* missing) {
      if (value.empty())
        critical(missing);
      else
        request.AddInputParam(name, value);
    };
    optional("STREET_NO", HPIITrimmed(edStreetNo));
    required("CITY", HPIITrimmed(edCity), kSuburbRequired);
    required("STATE", HPIITrimmed(edState), kStateRequired);
    required("POSTCODE", HPIITrimmed(edPostCode), kPostcodeRequired);
    optional("STREET_NAME", HPIITrimmed(edStreetName));
    optional("STREET_TYPE", HPIITrimmed(edStreetType));
  }
  const std::string family = HPIITrimmed(edFamilyName);
  if (family.empty())
    critical(kFamilyNameBlank);
  else if (family.size() > kHPIIMaxNameLength)
    critical(kFamilyNameTooLong);
  else
    request.AddInputParam("FAMILY_NAME", HPIIText(edFamilyName));
  const std::string given = HPIITrimmed(edGivenName);
  if (given.size() > kHPIIMaxNameLength)
    critical(kGivenNameTooLong);
  else if (!given.empty())
    request.AddInputParam("GIVEN_NAME", HPIIText(edGivenName));
  // The ticked box decides, not the date in the edit. Without it a lookup by ID simply omits the
  // date, while one by address is refused.
  if (cbDateOfBirth->isChecked())
    request.AddInputParam("DOB", DateTimeToHL7Date(DateOfBirth()));
  else if (!byID)
    critical(kDOBRequired);
  const std::string sex = HPIITrimmed(edSex);
  if (!sex.empty())
    request.AddInputParam("SEX", sex);
  else if (!byID)
    critical(kSexRequired);
  return RzErrorHandler->ErrorCount() == 0;
}

void TfrmLookupHPIIFromHI::LookupHPII() {
  // Status and errors of the previous attempt go first; errors left in the handler would make
  // BuildLookupRequest fail again after the user had corrected the inputs.
  SetStatus(' ', {});
  RzErrorHandler->Clear();
  THL7SPRCreate request;
  if (!BuildLookupRequest(request)) {
    // The answer is not used: with critical errors recorded the lookup stops here whatever it is.
    RzErrorHandler->CanProceed();
    return;
  }
  request.SetForceSync(true);
  // Keeps the inputs from changing and a second lookup from starting while the exchange runs,
  // since the reply is read together with the identifier in the edit.
  setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    FExchange.Exchange(request, THL7MessageType::mtORU_W, "RDT", "DEFAULT");
    // Cursor and window are restored before the reply is read, because ReadLookupReply may open a
    // message box the user has to answer. The reply is read from the same object that carried the
    // request.
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    ReadLookupReply(request);
  } catch (const std::exception& e) {
    // The exception may come from the exchange, with the wait cursor still set, or from reading
    // the reply, after it was restored.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    setEnabled(true);
    SetStatus('E', e.what());
  }
}

// Shared by a live lookup and by ProcessReplyText. The outcome is taken from row 0 of the reply,
// and the texts are compared without regard to case.
void TfrmLookupHPIIFromHI::ReadLookupReply(THL7SPRCreate& reply) {
  const std::string lookedUp = HPIITrimmed(edHPIILookup);
  // A failure leaves the result edit untouched; after a live lookup it is empty, so the button
  // still offers Lookup.
  if (SameText(reply.GetFieldValue(0, "RESULT"), "FAIL")) {
    SetStatus('E', reply.GetFieldValue(0, "MESSAGE"));
    ShowMessageBox(TMsgDlgType::mtError, kUnableToLookupHPII);
    return;
  }
  const std::string status = reply.GetFieldValue(0, "STATUS");
  // If the reply carries no identifier the result stays empty, and the dialog cannot be accepted
  // even when the status reads as a success.
  const std::string found = reply.GetFieldValue(0, "HPII");
  // Retired and deactivated identifiers are still written to the result, so the user is warned but
  // can accept them. A status not named here, an empty one included, counts as a success.
  if (SameText(status, "Retired")) {
    SetStatus('W', kHPIIRetired);
  } else if (SameText(status, "Deactivated")) {
    SetStatus('W', kHPIIDeactivated);
  } else if (SameText(status, "Resolved")) {
    SetStatus('E', Format(kHPIIResolved, {lookedUp, found}));
  } else {
    SetStatus('I', kHPIISuccess);
  }
  // A resolved HPI-I is a new one to query with, not a result: the user looks it up again.
  if (SameText(status, "Resolved")) {
    const QString message = pnlMessage->text();
    // Writing the new identifier runs EditChange, so the button stays on Lookup and the next press
    // queries with this identifier.
    HPIISetText(edHPIILookup, found);
    edHPIIResult->clear();
    pnlMessage->setText(message);
  } else {
    // The edits' change handler empties the result; it is set last.
    HPIISetText(edHPIIResult, found);
  }
}

// Takes a reply already at hand as text and shows it as a live lookup would, without building a
// request or contacting the server. A reply that cannot be loaded or that reports errors ends up
// in the status line.
void TfrmLookupHPIIFromHI::ProcessReplyText(const std::string& reply) {
  SetStatus(' ', {});
  try {
    THL7SPRCreate request;
    request.LoadFromString(reply);
    request.CheckForErrors();
    ReadLookupReply(request);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    SetStatus('E', e.what());
  }
}

}  // namespace halyard
