/*
 * Finds a patient through a message server and hands the caller the PID segment chosen. A search
 * becomes a TProducePatientLookup that runs on the request thread; its answer comes back through
 * RequestEnded to ProcessQuery, which decodes it into FReply and lists one row for each PID. Rows
 * hold only text: the chosen row's index, FPIDIndex, is turned back into a segment by counting the
 * PIDs in FReply again, so list and reply must change together. FHaveResults tells whether the
 * rows are real patients, and with the thread's activity it decides which buttons work. The dialog
 * can also search unseen, through SilentExecute.
 */
#include "dialogs_ui/lookups/FPatLKU.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/ScreenDates.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "dialogs_ui/DialogActions.h"
#include "dialogs_ui/DialogsUserStorage.h"
#include "dialogs_ui/EditingModelDialogsUI.h"
#include "dialogs_ui/lookups/FAdvancedPatientSearch.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IERRGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/metadata/HL7ProductKind.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/lookups/HL7LookupProducers.h"
#include "html_ui/PatientDetailsHTMLViewer.h"
#include "store/ebStorageBase.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/BringForward.h"
#include "ui/placement/FormGeometry.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {

namespace {


// The comparison is exact, case included. The pointer returned is into the static table of
// PatientSearchKinds and stays valid; it is null for a text not in the table, the empty text among
// them.
const TPatientSearchKind* FindPatientSearchKind(const std::string& text) {
  for (const TPatientSearchKind& kind : PatientSearchKinds())
    if (text == kind.Text) return &kind;
  return nullptr;
}

// An empty text is not a number here, so an empty "Partial" search stays a search by name.
bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsAsciiDigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The list's text of one patient: name, date of birth, sex, Medicare number and city.
QStringList PatientRowTexts(IPID& pid) {
  QStringList texts;
  std::string name;
  if (pid.GetPatient_Name_Count() > 0) {
    TRef<IHL7XPN> xpn = pid.GetPatient_Name(0);
    name = xpn->GetFamilyName() + ", " + xpn->GetGivenName();
  } else {
    // A patient without a name gets the same ", " that two empty name parts would give, so the
    // column reads alike in both cases.
    name = ", ";
  }
  texts << QString::fromStdString(name);
  texts << QString::fromStdString(FormatHL7TSSafe(pid.GetDate_Of_Birth(), ScreenDateFormat()));
  texts << QString::fromStdString(pid.GetSex());
  std::string medicare;
  if (TRef<IHL7CXList> ids = pid.GetInternal_ID_List())
    if (TRef<IHL7CX> cx = ids->FindCompatibleItem(TCXType::cxMedicare))
      medicare = cx->GetIDNumber();
  // Without a Medicare entry in the ID list, or with a blank one, the column falls back to the
  // segment's SSN number field.
  if (Trim(medicare).empty()) medicare = pid.GetSSN_Number();
  texts << QString::fromStdString(medicare);
  // This is the last column, so leaving its text out for a patient without an address shifts
  // nothing.
  if (pid.GetPatient_Address_Count() > 0)
    texts << QString::fromStdString(pid.GetPatient_Address(0)->GetCity());
  return texts;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Search kinds and requests

const std::vector<TPatientSearchKind>& PatientSearchKinds() {
  // The order here is the order of the list in the dialog, whose first entry is the preselected
  // one. The texts are also keys: HandleSearchKey names several of them literally and
  // FillPatientSearch gets the kind back from the text, so a text changed here must be changed
  // there too. The second value marks kinds offered only by the application server product.
  static const std::vector<TPatientSearchKind> kinds = {
      {"Partial", false, TLookupMatchType::mtPartial, TPatientSearchKind::NamesOrDigits},
      {"Exact", false, TLookupMatchType::mtExact, TPatientSearchKind::Names},
      {"Soundex", true, TLookupMatchType::mtSoundex, TPatientSearchKind::Names},
      {"Lab Number", true, TLookupMatchType::mtLabNumber, TPatientSearchKind::LabNumber},
      {"Exact ID", true, TLookupMatchType::mtExactPatientID, TPatientSearchKind::PatientID},
      {"Partial ID", true, TLookupMatchType::mtPartialPatientID, TPatientSearchKind::PatientID},
      {"Local QD ID", true, TLookupMatchType::mtQD_Local_ID, TPatientSearchKind::PatientID},
  };
  return kinds;
}

// Filters the table without reordering it. Other products are left with "Partial" and "Exact", so
// code that selects a kind by its text must cope with not finding it.
std::vector<const TPatientSearchKind*> OfferedPatientSearchKinds() {
  const bool all = IsApplicationServerProduct();
  std::vector<const TPatientSearchKind*> offered;
  for (const TPatientSearchKind& kind : PatientSearchKinds())
    if (all || !kind.ApplicationServerOnly) offered.push_back(&kind);
  return offered;
}

// The first blank divides the text: "Smith Mary Ann" gives surname "Smith" and first name "Mary
// Ann", and "Smith" alone gives an empty first name.
void SplitPatientSearchText(const std::string& searchText, std::string& surname,
                            std::string& firstname) {
  // A blank typed before the surname would otherwise leave the surname empty and search the
  // whole text as the first name.
  const std::string text = Trim(searchText);
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) {
    surname = Trim(text);
    firstname.clear();
    return;
  }
  surname = Trim(text.substr(0, blank));
  // Trimmed again because several blanks may stand between the two names.
  firstname = Trim(text.substr(blank + 1));
}

// Fills either the names or one number, never both. With "Partial", the text "12345" is sent as
// the patient ID with both names empty, while "12 34" is not all digits because of its blank and
// is sent as surname "12" and first name "34".
void FillPatientSearch(TProducePatientLookup& request, const std::string& kindText,
                       const std::string& searchText) {
  std::string surname;
  std::string firstname;
  SplitPatientSearchText(searchText, surname, firstname);
  const TPatientSearchKind* kind = FindPatientSearchKind(kindText);
  // Thrown before the request has been touched, and in Search before it is sent.
  if (!kind) throw EQDException(kInvalidSearchType);
  request.SetMatchType(kind->Match);
  bool byNumber = false;
  switch (kind->Use) {
    case TPatientSearchKind::Names:
      break;
    case TPatientSearchKind::NamesOrDigits:
      if (AllDigits(searchText)) {
        request.SetPatientID(searchText);
        byNumber = true;
      }
      break;
    case TPatientSearchKind::PatientID:
      request.SetPatientID(searchText);
      byNumber = true;
      break;
    case TPatientSearchKind::LabNumber:
      request.SetLabNumber(searchText);
      byNumber = true;
      break;
  }
  // The names are set in either case, to empty for a number, so the digits are not searched as a
  // surname as well.
  request.SetSurname(byNumber ? std::string() : surname);
  request.SetFirstname(byNumber ? std::string() : firstname);
}

// ---------------------------------------------------------------------------------------------
// The dialog

TfrmPatLKU::TfrmPatLKU(QWidget* parent)
    : QDialog(parent),
      FReply(std::make_unique<THL7ComboBase>()),
      FModel(std::make_unique<THL7EditingModel>()) {
  setWindowTitle(QString::fromLatin1(kPatLKUCaption));
  setObjectName(QString::fromLatin1(kPatLKUSection));
  auto* layout = new QVBoxLayout(this);
  lblInstructions = NewPlainLabel(this);
  layout->addWidget(lblInstructions);
  auto* searchRow = new QHBoxLayout;
  edSearch = new QLineEdit(this);
  edSearch->setObjectName(QStringLiteral("edSearch"));
  lblInstructions->setBuddy(edSearch);
  btnSearch = new QToolButton(this);
  btnSearch->setObjectName(QStringLiteral("btnSearch"));
  btnSearch->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
  btnSearch->setText(QStringLiteral("Search"));
  btnSearch->setToolTip(QStringLiteral("Search Patient"));
  btnAdvanced = new QToolButton(this);
  btnAdvanced->setText(QStringLiteral("..."));
  btnAdvanced->setToolTip(QStringLiteral("Search Patient with Advanced option"));
  btnStop = new QToolButton(this);
  btnStop->setIcon(QIcon::fromTheme(QStringLiteral("process-stop")));
  btnStop->setText(QStringLiteral("Stop"));
  btnStop->setToolTip(AsPlainText(QString::fromLatin1(kStopTransferHint)));
  cbxMatch = new QComboBox(this);
  cbxMatch->setObjectName(QStringLiteral("cbxMatch"));
  for (const TPatientSearchKind* kind : OfferedPatientSearchKinds())
    cbxMatch->addItem(QString::fromLatin1(kind->Text));
  // The handlers are connected further down, so filling the list and this first selection do not
  // count as a choice by the user.
  cbxMatch->setCurrentIndex(0);
  auto* maxLabel = NewPlainLabel(QStringLiteral("Max."), this);
  edMatches = new QLineEdit(QString::number(kPatientLookupMaxMatches), this);
  edMatches->setObjectName(QString::fromLatin1(kPatLKUMatchesKey));
  edMatches->setMaximumWidth(48);
  searchRow->addWidget(edSearch, 1);
  searchRow->addWidget(btnSearch);
  searchRow->addWidget(btnAdvanced);
  searchRow->addWidget(btnStop);
  searchRow->addWidget(cbxMatch);
  searchRow->addWidget(maxLabel);
  searchRow->addWidget(edMatches);
  layout->addLayout(searchRow);

  lvPatients = new QTreeWidget(this);
  lvPatients->setObjectName(QStringLiteral("lvPatients"));
  lvPatients->setRootIsDecorated(false);
  lvPatients->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvPatients->setSelectionMode(QAbstractItemView::SingleSelection);
  lvPatients->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvPatients->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("DOB"), QStringLiteral("Sex"),
                               QStringLiteral("Medicare No"), QStringLiteral("Address")});
  // The design's widths, widened where the font's date or number would not fit.
  const QFontMetrics metrics = lvPatients->fontMetrics();
  const int pad = 2 * metrics.horizontalAdvance(QLatin1Char(' '));
  // Each measured column takes the larger of its design width and its text plus two blanks. If the
  // sample date measures 80 pixels and a blank 4, the date column becomes 88 wide instead of 70.
  const int widths[] = {
      180, std::max(70, metrics.horizontalAdvance(QStringLiteral("31.12.2000")) + pad), 40,
      std::max(100, metrics.horizontalAdvance(QStringLiteral("Medicare No")) + pad), 212};
  for (int column = 0; column < 5; ++column) lvPatients->setColumnWidth(column, widths[column]);
  layout->addWidget(lvPatients, 1);

  Viewer = new TPatientDetailsHTMLViewer(this);
  Viewer->setMinimumHeight(160);
  Viewer->hide();
  layout->addWidget(Viewer);

  auto* bottom = new QHBoxLayout;
  btnMoreDetail = new QToolButton(this);
  btnMoreDetail->setText(QStringLiteral("&More Detail"));
  btnMoreDetail->setCheckable(true);
  btnAdd = new QPushButton(QStringLiteral("&Add..."), this);
  // Adding a patient needs the patient details editor.
  btnAdd->setVisible(static_cast<bool>(EditingModelDialogEntries().editPID));
  connect(btnAdd, &QPushButton::clicked, this, [this] { ReportedDialogAction([this] {
            AddPatient();
          }); });
  ebButtons = new TebButtons(this);
  ebButtons->SetOKButton(true);
  ebButtons->SetCancelButton(true);
  ebButtons->SetAddButton(false);
  ebButtons->SetDeleteButton(false);
  ebButtons->SetOnOKButtonClick([this](TebButtons*) { Acceptform(); });
  ebButtons->SetOnCancelButtonClick([this](TebButtons*) { reject(); });
  bottom->addWidget(btnMoreDetail);
  bottom->addWidget(btnAdd);
  bottom->addWidget(ebButtons, 1);
  layout->addLayout(bottom);
  resize(640, 360);

  connect(btnSearch, &QToolButton::clicked, this, [this] { Search(); });
  connect(btnAdvanced, &QToolButton::clicked, this, [this] { AdvancedSearch(); });
  connect(btnStop, &QToolButton::clicked, this, [this] { StopTransfer(); });
  connect(btnMoreDetail, &QToolButton::clicked, this, [this] { ToggleDetails(); });
  connect(edSearch, &QLineEdit::textChanged, this, [this] { ClearList(); });
  // Any change of kind empties the list, since its rows answer the former kind. Only a change made
  // while FSettingKind is off counts as the user's own and sets FMatchChanged, which stops typed
  // digits from switching the kind.
  connect(cbxMatch, &QComboBox::currentIndexChanged, this, [this] {
    ClearList();
    if (FSettingKind) return;
    FMatchChanged = true;
    UpdateInstructions();
  });
  connect(lvPatients, &QTreeWidget::itemSelectionChanged, this, [this] {
    UpdateActions();
    ShowSelectedDetails();
  });
  // One click on a patient is enough to choose it. The OK button's state is the test, so a click
  // on the "no matches" row or during a request does nothing.
  connect(lvPatients, &QTreeWidget::itemClicked, this, [this] {
    if (ebButtons->btnOKButton()->isEnabled()) Acceptform();
  });
  connect(lvPatients, &QTreeWidget::itemDoubleClicked, this, [this] { Acceptform(); });

  // UpdateActions asks this thread whether it is active, so it must exist before any of the
  // handlers above can run and before UpdateActions is called at the end of this constructor.
  FRequestThread = CreateHL7RequestThread();
  FRequestThread->SetOnReceiveServerResponse(
      [this](TObject*, bool success, std::int32_t token, const std::string& response) {
        RequestEnded(success, token, response);
      });

  if (TRef<IebStorage> user = DialogsUserStorage()) {
    if (!user->ReadBool(kOptionsSection, kPatLKUHotTrackKey, true))
      lvPatients->setMouseTracking(false);
    // Zero stands for no kept count; that or a negative number leaves the default in the field.
    const int saved = user->ReadInteger(kPatLKUSection, kPatLKUMatchesKey, 0);
    if (saved > 0) edMatches->setText(QString::number(saved));
  }
  // Made and restored only now that the controls exist and the default size is set, so that a kept
  // placement overrides resize above.
  FGeometry = std::make_unique<TQtFormGeometry>(*this, kPatLKUSection);
  try {
    if (TRef<IebSettings> settings = Framework()->Settings())
      settings->RestoreForm(*FGeometry);
  } catch (const Exception&) {
    // Without settings: the default placement.
  }
  // A kept place stays on its screen (a second one too), within the screen's area.
  ResizeWithinScreen(*this, size());

  // The form sees the keys before its controls.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  UpdateInstructions();
  UpdateActions();
  edSearch->setFocus();
}

// The handler holds a pointer to this dialog and is taken off first. SavePlacement follows while
// the controls it reads still exist.
TfrmPatLKU::~TfrmPatLKU() {
  // Answers still under way find nothing to tell.
  FRequestThread->SetOnReceiveServerResponse(nullptr);
  SavePlacement();
}

void TfrmPatLKU::SavePlacement() {
  if (FPlacementSaved) return;
  // Set before the attempt, so a save that failed is not tried again by a later call.
  FPlacementSaved = true;
  // The dialog may already be hidden here, and isVisible would then be false even for an open
  // details pane. isVisibleTo tells whether the pane would show along with the dialog.
  try {
    // The placement is kept without the details pane.
    if (Viewer->isVisibleTo(this)) ResizeWithinScreen(*this, QSize(width(), FHeightWithoutDetails));
    TRef<IFramework> framework = Framework();
    if (TRef<IebSettings> settings = framework->Settings()) settings->SaveForm(*FGeometry);
    if (TRef<IebStorage> user = framework->UserStorage()) {
      user->WriteInteger(kPatLKUSection, kPatLKUMatchesKey, MaxMatches());
      user->UpdateFile();
    }
  } catch (const Exception&) {
    // The placement and the count are conveniences; nothing else is lost without them.
  }
}

std::string TfrmPatLKU::MatchString() const {
  return cbxMatch->currentIndex() < 0 ? std::string() : cbxMatch->currentText().toStdString();
}

// A text that is not offered selects the first kind. FSettingKind keeps this from counting as the
// user's choice, and since the change handler then leaves the instructions alone, they are updated
// here.
void TfrmPatLKU::SetMatchString(const std::string& value) {
  const int index = cbxMatch->findText(QString::fromStdString(value), Qt::MatchExactly);
  FSettingKind = true;
  cbxMatch->setCurrentIndex(index >= 0 ? index : 0);
  FSettingKind = false;
  UpdateInstructions();
}

void TfrmPatLKU::SetSearchText(const std::string& value) {
  edSearch->setText(QString::fromStdString(value));
}

// With byUser true the change handler treats the selection like one made in the list:
// FMatchChanged is set and the instructions follow. An unknown text leaves the selection as it
// was.
void TfrmPatLKU::SelectKind(const std::string& text, bool byUser) {
  const int index = cbxMatch->findText(QString::fromStdString(text), Qt::MatchExactly);
  if (index < 0) return;
  FSettingKind = !byUser;
  cbxMatch->setCurrentIndex(index);
  FSettingKind = false;
}

void TfrmPatLKU::UpdateInstructions() {
  const TPatientSearchKind* kind = FindPatientSearchKind(MatchString());
  // Without a known kind the instructions for names are shown.
  const bool byName = !kind || kind->Use == TPatientSearchKind::Names ||
                      kind->Use == TPatientSearchKind::NamesOrDigits;
  lblInstructions->setText(QString::fromLatin1(byName ? kNameInstructions : kNumberInstructions));
  edSearch->setToolTip(
      AsPlainText(QString::fromLatin1(byName ? kNameSearchHint : kNumberSearchHint)));
}

// A text that is not a whole number, the empty one included, gives the default count.
int TfrmPatLKU::MaxMatches() const {
  bool ok = false;
  const int value = edMatches->text().toInt(&ok);
  return ok ? value : kPatientLookupMaxMatches;
}

bool TfrmPatLKU::Busy() const {
  return FRequestThread->Active();
}

// Works everything out anew from the thread, FHaveResults and the selection, so it can be called
// at any time and must be called after each change of one of them.
void TfrmPatLKU::UpdateActions() {
  const bool busy = Busy();
  btnSearch->setEnabled(!busy);
  btnAdvanced->setEnabled(!busy);
  btnAdd->setEnabled(!busy);
  btnStop->setEnabled(busy);
  ebButtons->btnCancel()->setEnabled(!busy);
  QTreeWidgetItem* item = lvPatients->currentItem();
  // The item must be selected as well as current, and hrResults keeps the "no matches" row, which
  // is an ordinary item, from being accepted.
  ebButtons->btnOKButton()->setEnabled(!busy && FHaveResults == hrResults && item &&
                                       item->isSelected());
  btnMoreDetail->setEnabled(FHaveResults == hrResults);
  setCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor);
}

// The buttons come last because they depend on both the emptied list and the new state.
void TfrmPatLKU::ClearList() {
  lvPatients->clear();
  FHaveResults = hrNone;
  UpdateActions();
}

void TfrmPatLKU::Clear() {
  edSearch->clear();
  ClearList();
}

// The index belongs to the reply now in FReply, so the segment has to be fetched before another
// search replaces that reply.
TRef<IPID> TfrmPatLKU::SelectedPID() {
  return PIDAt(FPIDIndex);
}

TRef<IPID> TfrmPatLKU::PIDAt(int row) {
  if (row < 0) return nullptr;
  // Counted as the list was filled: the PID segments, in order.
  THL7MsgTranslator& translator = FReply->HL7Decoder();
  int seen = 0;
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    if (translator.GetSegmentName(index) != "PID") continue;
    TRef<IPID> pid = Supports<IPID>(translator.GetSegment(index));
    // Only segments that give an IPID are counted, just as ProcessQuery makes rows only for those.
    // In a reply of MSH, PID, NK1, PID, row 1 is the segment at index 3. If one of the two loops
    // changes its test, the other must too, or a different patient is returned.
    if (pid && seen++ == row) return pid;
  }
  return nullptr;
}

// The buttons are updated after the start, so that Stop becomes available and the search buttons
// are blocked while the request runs.
void TfrmPatLKU::StartRequest(std::int32_t token, const TRef<TProducePatientLookup>& request) {
  FLastRequest = request;
  FRequestThread->ExecuteObject(token, request);
  UpdateActions();
}

void TfrmPatLKU::Search() {
  if (Busy()) return;
  FHaveResults = hrNone;
  auto request = MakeRef<TProducePatientLookup>(kPatientSearchToken, THL7MessageType::mtORU_R);
  request->SetConnection(FConnection);
  request->SetMaxMatches(MaxMatches());
  // Throws for an unknown kind, in which case no request has been started.
  FillPatientSearch(*request, MatchString(), edSearch->text().toStdString());
  StartRequest(kPatientSearchToken, request);
}

void TfrmPatLKU::AdvancedSearch() {
  if (Busy()) return;
  TfrmAdvancedPatientSearch advanced(this);
  // Emptied before the advanced dialog opens, so cancelling it leaves an empty list.
  ClearList();
  const int kindIndex = advanced.cbxMatch->findText(cbxMatch->currentText(), Qt::MatchExactly);
  if (cbxMatch->currentIndex() >= 0 && kindIndex >= 0)
    advanced.cbxMatch->setCurrentIndex(kindIndex);
  if (advanced.exec() != QDialog::Accepted) return;
  auto request = MakeRef<TProducePatientLookup>(kPatientSearchToken, THL7MessageType::mtORU_R);
  request->SetConnection(FConnection);
  request->SetPatientID(advanced.edPatientID->text().toStdString());
  request->SetSurname(advanced.edSurname->text().toStdString());
  request->SetFirstname(advanced.edFirstname->text().toStdString());
  request->SetMiddleName(advanced.edMiddlename->text().toStdString());
  request->SetMaxMatches(MaxMatches());
  // Chosen by position in the advanced dialog's own list, not by text, so a new order there must
  // be followed here.
  switch (advanced.cbxMatch->currentIndex()) {
    case 0:
      request->SetMatchType(TLookupMatchType::mtExact);
      break;
    case 1:
      request->SetMatchType(TLookupMatchType::mtSoundex);
      break;
    default:
      request->SetMatchType(TLookupMatchType::mtPartial);
      break;
  }
  request->SetDOB(advanced.HL7Date());
  request->SetSex(advanced.Sex());
  StartRequest(kPatientSearchToken, request);
}

void TfrmPatLKU::AddPatient() {
  if (Busy()) return;
  if (!FModel->AddPID()) {
    BringForward(*this);
    return;
  }
  {
    // The inner block lets go of the wait cursor object once the patient is saved and reloaded,
    // before the look-up begins.
    TRef<IInterface> wait = AutoWaitCursor();
    FModel->SaveCurrentPIDToServer(true, true);
    FModel->Load();
  }
  ClearList();
  // Must follow ClearList, which puts the state back to hrNone. It holds until ProcessQuery
  // handles the answer.
  FHaveResults = hrPatientAdded;
  const TRef<IPID> pid = FModel->PID();
  const TRef<IHL7XPN> name = pid->GetPatient_Name(0);
  // The new patient is searched for on the server by exact name, date of birth and sex. The token
  // of its own lets RequestEnded ask for a single match to be accepted at once.
  auto request = MakeRef<TProducePatientLookup>(kAddedPatientToken, THL7MessageType::mtORU_R);
  request->SetConnection(FConnection);
  request->SetSurname(name->GetFamilyName());
  request->SetFirstname(name->GetGivenName());
  request->SetMiddleName(name->GetMiddleName());
  request->SetMaxMatches(kPatientLookupMaxMatches);
  request->SetMatchType(TLookupMatchType::mtExact);
  request->SetDOB(pid->GetDate_Of_Birth());
  request->SetSex(pid->GetSex());
  StartRequest(kAddedPatientToken, request);
}

void TfrmPatLKU::StopTransfer() {
  FRequestThread->Disconnect();
  UpdateActions();
}

void TfrmPatLKU::RequestEnded(bool success, std::int32_t token, const std::string& response) {
  UpdateActions();
  // Answers to other tokens refresh the buttons and go no further; SearchDone is not emitted for
  // them.
  if (token != kPatientSearchToken && token != kAddedPatientToken) return;
  // A request that failed without any reply would otherwise look like a search without
  // matches: its reason is shown.
  if (!success && response.empty()) {
    std::string reason;
    try {
      // The thread gives up its error only by raising it, so it is raised and caught here for its
      // text.
      FRequestThread->RaiseLastError();
    } catch (const Exception& e) {
      reason = e.Message();
    }
    // The list is brought to its "no matches" state before the message appears, and SearchDone
    // follows after it, so a waiting SilentExecute goes on in this case too.
    ProcessQuery("", false);
    if (!reason.empty()) ShowMessageBox(TMsgDlgType::mtError, reason);
    emit SearchDone();
    return;
  }
  ProcessQuery(response, token == kAddedPatientToken);
  emit SearchDone();
}

// Replaces reply, list and state together. An ERR segment ends the reading with its text in a
// message, and then no "no matches" row is added; a reply that cannot be loaded is reported as
// well.
void TfrmPatLKU::ProcessQuery(const std::string& reply, bool autoSelectSinglePIDResult) {
  FHaveResults = hrNone;
  FReply->Clear();
  lvPatients->clear();
  if (!reply.empty()) {
    try {
      FReply->LoadFromString(reply);
    } catch (const Exception& e) {
      ShowMessageBox(TMsgDlgType::mtError, e.Message());
    }
  }
  THL7MsgTranslator& translator = FReply->HL7Decoder();
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "PID") {
      TRef<IPID> pid = Supports<IPID>(translator.GetSegment(index));
      if (!pid) continue;
      FHaveResults = hrResults;
      new QTreeWidgetItem(lvPatients, PatientRowTexts(*pid));
    } else if (name == "ERR") {
      TRef<IERR> err = Supports<IERR>(translator.GetSegment(index));
      std::string text;
      if (err && err->GetError_Code_Count() > 0)
        text = err->GetError_Code(0)->GetCodeIdentifyingError()->GetText();
      // Brought up to date before the message box, so the buttons behind it already match the new
      // state.
      UpdateActions();
      ShowMessageBox(TMsgDlgType::mtError, text);
      return;
    }
  }
  // One row at this point is a real patient, because the "no matches" row is added only below.
  if (autoSelectSinglePIDResult && lvPatients->topLevelItemCount() == 1) {
    lvPatients->setCurrentItem(lvPatients->topLevelItem(0));
    Acceptform();
    return;
  }
  if (lvPatients->topLevelItemCount() == 0) {
    // FHaveResults is still hrNone here, which is what sets this row apart from a patient.
    new QTreeWidgetItem(lvPatients, {QString::fromLatin1(kNoMatches)});
    ebButtons->SetDefaultButton(false);
  } else {
    // A search by SilentExecute may run with the dialog unshown, and the focus is then left alone.
    if (isVisible()) lvPatients->setFocus();
    lvPatients->setCurrentItem(lvPatients->topLevelItem(0));
    ebButtons->SetDefaultButton(true);
  }
  UpdateActions();
}

// The OK button, clicks on a row and the automatic choice all end here. The row index is kept
// rather than the segment, and it is valid because rows and PIDs were counted alike.
void TfrmPatLKU::Acceptform() {
  QTreeWidgetItem* item = lvPatients->currentItem();
  if (item && item->isSelected() && FHaveResults == hrResults) {
    FPIDIndex = lvPatients->indexOfTopLevelItem(item);
    accept();
  } else if (FHaveResults == hrPatientAdded) {
    reject();
  }
}

int TfrmPatLKU::SilentExecute() {
  QEventLoop wait;
  // Connected before the search starts, so an answer cannot arrive unheard.
  QMetaObject::Connection done = connect(this, &TfrmPatLKU::SearchDone, &wait, &QEventLoop::quit);
  Search();
  // The loop is entered only while a request is under way: a quit that came before exec would be
  // lost and the wait would not end. User input is held back meanwhile.
  if (Busy()) wait.exec(QEventLoop::ExcludeUserInputEvents);
  disconnect(done);
  // The state is tested because a search without matches still leaves one row in the list; it
  // returns 0, not 1. Only a single match sets FPIDIndex; with several, the caller gets just the
  // count.
  const int found = FHaveResults == hrResults ? lvPatients->topLevelItemCount() : 0;
  if (found == 1) FPIDIndex = 0;
  return found;
}

void TfrmPatLKU::ToggleDetails() {
  if (FHaveResults != hrResults && !Viewer->isVisible()) {
    // The button is checkable and a click has already checked it, so that is undone when there is
    // nothing to show. An open pane can still be closed without results.
    btnMoreDetail->setChecked(false);
    return;
  }
  const bool show = !Viewer->isVisible();
  // Remembered before the pane takes room. A dialog 360 high with a viewer hint of 200 asks for
  // 560 when opened and returns to 360 when closed.
  if (show) FHeightWithoutDetails = height();
  Viewer->setVisible(show);
  // Opened, cut to the screen's area with the title bar on it; closed, the height before.
  ResizeWithinScreen(*this, QSize(width(), show ? height() + Viewer->sizeHint().height()
                                                : FHeightWithoutDetails));
  btnMoreDetail->setChecked(show);
  if (show) ShowSelectedDetails();
  lvPatients->setFocus();
}

void TfrmPatLKU::ShowSelectedDetails() {
  // Nothing is loaded while the pane is hidden, which is why ToggleDetails calls this after
  // opening it.
  if (!Viewer->isVisible() || FHaveResults != hrResults) return;
  QTreeWidgetItem* item = lvPatients->currentItem();
  if (!item) return;
  if (TRef<IPID> pid = PIDAt(lvPatients->indexOfTopLevelItem(item))) Viewer->SetPID(pid);
}

void TfrmPatLKU::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first showing starts a search, for a text set beforehand by the caller; showing the
  // dialog again does not repeat it.
  if (FShownOnce) return;
  FShownOnce = true;
  if (!edSearch->text().isEmpty()) Search();
}

// Returns true when the key is used up and the edit field must not see it.
bool TfrmPatLKU::HandleSearchKey(QKeyEvent& key) {
  if (key.key() == Qt::Key_Escape) {
    reject();
    return true;
  }
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
    // Enter in an empty field is swallowed without a search.
    if (edSearch->text().isEmpty()) return true;
    // Masking drops other modifiers, such as the keypad's, so Enter on the keypad works like
    // Return. A combination not listed below, such as Ctrl+Shift, searches with the selected kind.
    const Qt::KeyboardModifiers held =
        key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const char* kind = nullptr;
    if (held == Qt::ShiftModifier)
      kind = "Lab Number";
    else if (held == Qt::ControlModifier)
      kind = "Partial ID";
    else if (held == (Qt::ControlModifier | Qt::AltModifier))
      kind = "Exact ID";
    else if (held == Qt::AltModifier)
      kind = "Soundex";
    else if (held == (Qt::ShiftModifier | Qt::AltModifier))
      kind = "Exact";
    // A kind the installation does not offer keeps the selected one.
    if (kind) SelectKind(kind, true);
    Search();
    return true;
  }
  const QString text = key.text();
  // A typed digit suggests a number, so the kind moves to "Partial ID" until the user has picked
  // one. Where that kind is not offered the selection stays, and "Partial" itself takes a text of
  // digits as an ID. False is returned below, so the digit still reaches the field.
  if (text.size() == 1 && text[0].isDigit() && !FMatchChanged) {
    FSettingKind = true;
    const int index = cbxMatch->findText(QStringLiteral("Partial ID"), Qt::MatchExactly);
    if (index >= 0) cbxMatch->setCurrentIndex(index);
    FSettingKind = false;
  }
  return false;
}

bool TfrmPatLKU::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto& key = *static_cast<QKeyEvent*>(event);
  if (watched == edSearch) return HandleSearchKey(key);
  // A key a control left unhandled reaches the dialog too: it was seen at the control.
  if (watched == this) return false;
  // Ctrl and Alt combinations are left to the controls and their shortcuts.
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  if (key.key() == Qt::Key_F5) {
    ToggleDetails();
    return true;
  }
  // The count field keeps its own letters and Backspace, which would otherwise change or clear the
  // search text.
  if (watched == edMatches) return false;
  if (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) {
    // A letter typed elsewhere is added to the search in lower case: Key_C lies two after Key_A
    // and gives "c". The change of text also empties the list.
    edSearch->setText(edSearch->text() + QChar(u'a' + (key.key() - Qt::Key_A)));
    edSearch->setFocus();
    edSearch->setCursorPosition(static_cast<int>(edSearch->text().size()));
    return true;
  }
  if (key.key() == Qt::Key_Backspace) {
    Clear();
    edSearch->setFocus();
    return true;
  }
  return false;
}

}  // namespace halyard
