/*
 * Runs a staff search dialog: the controls are gathered into a TStaffSearch, the query goes out
 * through FMFQCreate, and the records of the reply become list rows that remember their segment
 * index in that reply. FHaveResults steers what can be accepted: 0 for nothing, 1 for a listed
 * reply, 2 for a record made by the add handler. FisSocketActive marks a running query, during
 * which Lookup, Add and OK are off and Cancel ends the query, not the dialog. A change of search
 * text or type empties the list, since its rows belong to the old query.
 */
#include "dialogs_ui/lookups/frmStaffLookup.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/MessageOptionsConfig.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "controls_ui/SnomedFragmentChooser.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "core/Component.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebSecurityIntf.h"
#include "core/ebStorageIntf.h"
#include "dialogs_ui/DialogActions.h"
#include "dialogs_ui/lookups/ThreadedExchange.h"
#include "hl7/IPIDGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7client/caches/ebSTFList.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "html/pages/UHTMLPageEvent.h"
#include "html/pages/UHTMLPageIntf.h"
#include "html/pages/UPersonHTMLPages.h"
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"
#include "htmlview_ui/HTMLView.h"
#include "security/HL7SecurityIntf.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/FormGeometry.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {

namespace {

constexpr const char* kMatchesName = "edMatches";
constexpr const char* kStaffEditHint =
    "Type in 'Surname' , a space and 'Firstname' then press Enter to lookup provider";
constexpr const char* kMatchesHint =
    "Maximum values to return, set this low if working via a modem connection or want fast "
    "lookups";
constexpr const char* kSpecialtyHint =
    "Enter specialty and then select the appropriate item from the list";
constexpr const char* kProvidersFragment = "Providers";
constexpr int kCountryTable = 399;
// Column 0 of a row holds the record's segment index under this role. AppendStaffRows writes it
// and RowSTF reads it back, so the two must use the same role and column.
constexpr int kSegmentRole = Qt::UserRole + 1;
constexpr int kMinimumWidth = 814;
constexpr int kMinimumHeight = 280;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// A static inside the function is built on first use, so another unit may install a handler during
// its own start-up without depending on the order in which statics are built.
TAddStaffRecordHandler& AddHandlerSlot() {
  static TAddStaffRecordHandler handler;
  return handler;
}

TAddressBookWriter& WriterSlot() {
  static TAddressBookWriter writer;
  return writer;
}

// The country list of the search: all countries first, then Australia and New Zealand.
class TStaffCountryCombo : public THL7LookupComboBox {
 public:
  explicit TStaffCountryCombo(QWidget* parent) : THL7LookupComboBox(parent) {
    // A default country the table lacks leaves the search on all countries, never on none.
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
      // The nested call raises the signal again with index 0, which fails this test, so it ends
      // after one step. The count check keeps an empty list from asking for a row it does not
      // have.
      if (index < 0 && count() > 0) setCurrentIndex(0);
    });
  }

 protected:
  // Each move puts its line at the top, so the codes are handled in reverse of the wanted order:
  // NZL goes to 0, AUS then goes above it, and the all-countries line is inserted last. The result
  // is all countries, AUS, NZL, then the rest as they came. A code the table lacks is skipped.
  void FilterList(TStringList& list) override {
    for (const char* code : {"NZL", "AUS"}) {
      for (int line = list.Count() - 1; line >= 0; --line) {
        if (list.Names(line) != code) continue;
        list.Move(line, 0);
        break;
      }
    }
    list.Insert(0, std::string(kAllCountriesCode) + "=" + kAllCountries);
  }
};

// Without a login, or with one that is not active, editing is allowed. An active login must give a
// rights object that grants it; a null rights object refuses.
bool UserMayEditStaff() {
  try {
    const TRef<IebLogin> login = Framework()->Security();
    if (!login || !login->GetActive()) return true;
    const TRef<IHL7Security> rights = login->UserRights();
    return rights && rights->CanEdit_STF_Records();
  } catch (const Exception&) {
    return true;  // no login service: nobody to refuse
  }
}

}  // namespace

// Installs or replaces the handler for the whole program, not for one dialog. UpdateAddPanel reads
// it in the constructor and hides the panel if it is empty, so install it before a dialog is
// created.
void SetAddStaffRecordHandler(TAddStaffRecordHandler handler) {
  AddHandlerSlot() = std::move(handler);
}

const TAddStaffRecordHandler& AddStaffRecordHandler() {
  return AddHandlerSlot();
}

void SetAddressBookWriter(TAddressBookWriter writer) {
  WriterSlot() = std::move(writer);
}

// The order matters. The controls must exist before the settings and the default country are
// written to them, and SetupDisplay with UpdateActions comes last because they read the state of
// nearly all controls.
TFrmStaffLookup::TFrmStaffLookup(QWidget* parent)
    : QDialog(parent),
      FMFQCreate(std::make_unique<TMFQCreate>()),
      FExchange(std::make_unique<TThreadedExchange>()),
      FErrorHandler(std::make_unique<TRzErrorHandler>()) {
  setObjectName(kStaffLookupFormName);
  setWindowTitle(kStaffLookupCaption);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  FExchange->Attach(*FMFQCreate);
  BuildControls();

  FGeometry = std::make_unique<TQtFormGeometry>(*this, kStaffLookupFormName);
  // The settings calls take a component, and the edit is a plain Qt widget. These two named
  // components stand for the form and its field, and the destructor saves through the same pair.
  FSettingsForm = std::make_unique<TComponent>();
  FSettingsForm->SetName(kStaffLookupFormName);
  FMatchesSetting = new TComponent(FSettingsForm.get());
  FMatchesSetting->SetName(kMatchesName);
  try {
    if (TRef<IebSettings> settings = Framework()->Settings()) {
      settings->RestoreForm(*FGeometry);
      const int matches = settings->RetrieveComponentSetting(*FMatchesSetting);
      // A stored value of 0 or less counts as none and leaves the "50" that BuildControls put in
      // the edit.
      if (matches > 0) FedMatches->setText(QString::number(matches));
    }
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // No settings: the default placement and values
  }
  // A kept place stays on its screen (a second one too), within the screen's area.
  ResizeWithinScreen(*this, size());

  // The combo has no country table yet, so the code is parked in a property of the combo until
  // showEvent loads the table and can select it.
  try {
    FcomboCountry->setProperty("defaultCountry",
                               Q(FrameworkConfig()->EditingDefaults()->GetCountry()));
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    FcomboCountry->setProperty("defaultCountry", "AUS");
  }
  SetupDisplay();
  UpdateAddPanel();
  UpdateActions();
}

// The child widgets still exist here, as Qt deletes them after this body, so the edit can still be
// read. SavePlacement does nothing if closing already saved. A maximum that is not a number is
// stored as kStaffLookupMaxMatches.
TFrmStaffLookup::~TFrmStaffLookup() {
  FExchange->Abandon();
  SavePlacement();
  try {
    if (TRef<IebSettings> settings = Framework()->Settings()) {
      settings->SaveComponentSetting(
          *FMatchesSetting, StrToIntDef(FedMatches->text().toStdString(), kStaffLookupMaxMatches));
      if (TRef<IebStorage> user = Framework()->UserStorage()) user->UpdateFile();
    }
  } catch (const std::exception&) {
    // A per-user convenience; nothing else is lost without it.
  }
}

// Builds widgets and layouts first and connects the signals last. Adding the first search type
// already changes the combo's current index, and an earlier connection would run SetupDisplay on
// controls that do not exist yet.
void TFrmStaffLookup::BuildControls() {
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  // Search area.
  FpnlRegularSearches = new QWidget(this);
  auto* regular = new QVBoxLayout(FpnlRegularSearches);
  regular->setContentsMargins(0, 0, 0, 0);
  FlbSearchType = NewPlainLabel(FpnlRegularSearches);
  FEdit1 = new QLineEdit(FpnlRegularSearches);
  FEdit1->setObjectName("Edit1");
  FEdit1->setToolTip(AsPlainText(kStaffEditHint));
  regular->addWidget(FlbSearchType);
  regular->addWidget(FEdit1);

  // Takes the same place as the regular search panel; SetupDisplay shows one of the two and hides
  // the other.
  FpnlSpecialtyLookup = new QWidget(this);
  auto* specialty = new QGridLayout(FpnlSpecialtyLookup);
  specialty->setContentsMargins(0, 0, 0, 0);
  FedJobTitle = CreateSnomedFragmentChooser(kProvidersFragment, FpnlSpecialtyLookup);
  FedJobTitle->Widget()->setToolTip(AsPlainText(kSpecialtyHint));
  FedJobTitle->Widget()->setMinimumWidth(220);
  FedtPostCode = new QLineEdit(FpnlSpecialtyLookup);
  FedtDistance = new QLineEdit("10", FpnlSpecialtyLookup);
  specialty->addWidget(NewPlainLabel("Specialty", FpnlSpecialtyLookup), 0, 0);
  specialty->addWidget(NewPlainLabel("Post Code", FpnlSpecialtyLookup), 0, 1);
  specialty->addWidget(NewPlainLabel("Distance (km)", FpnlSpecialtyLookup), 0, 2);
  specialty->addWidget(FedJobTitle->Widget(), 1, 0);
  specialty->addWidget(FedtPostCode, 1, 1);
  specialty->addWidget(FedtDistance, 1, 2);

  auto* selection = new QWidget(this);
  auto* selectionGrid = new QGridLayout(selection);
  selectionGrid->setContentsMargins(0, 0, 0, 0);
  FedMatches = new QLineEdit("50", selection);
  FedMatches->setToolTip(AsPlainText(kMatchesHint));
  FedMatches->setMaximumWidth(48);
  FbtnLookup = new QPushButton("Lookup", selection);
  // Keeps focus on Lookup from making it the dialog's default; FillList gives that role to OK when
  // there are rows.
  FbtnLookup->setAutoDefault(false);
  FcbxIdentifier = new QComboBox(selection);
  for (int type = 0; type < kStaffSearchTypeCount; ++type)
    FcbxIdentifier->addItem(StaffSearchTypeRow(type).Text);
  selectionGrid->addWidget(NewPlainLabel("Max", selection), 0, 0);
  selectionGrid->addWidget(NewPlainLabel("Search Type", selection), 0, 2);
  selectionGrid->addWidget(FedMatches, 1, 0);
  selectionGrid->addWidget(FbtnLookup, 1, 1);
  selectionGrid->addWidget(FcbxIdentifier, 1, 2);

  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(FpnlRegularSearches, 1);
  searchRow->addWidget(FpnlSpecialtyLookup, 1);
  searchRow->addWidget(selection);

  // Source options.
  auto* options = new QGridLayout;
  auto* country = new TStaffCountryCombo(this);
  country->setObjectName("comboCountry");
  // Until the country table arrives the search goes to all countries.
  country->SetAllowBlankItem(false);
  country->addItem(kAllCountries);
  country->setMinimumWidth(150);
  FcomboCountry = country;
  // Radio buttons exclude each other among siblings of one parent. If one moved into another
  // widget, both could be checked.
  FUseLocalRadio = new QRadioButton("Local Providers", this);
  FUseCentralRadio = new QRadioButton("Master Directory", this);
  FUseLocalRadio->setChecked(true);
  FcbxInactive = new QCheckBox("Show Inactive Providers", this);
  FcbOnlineOnly = new QCheckBox("Online Providers Only", this);
  FcbxSiteOnly = new QCheckBox("Show Site Only", this);
  FpnlAdd = new QWidget(this);
  auto* addRow = new QHBoxLayout(FpnlAdd);
  addRow->setContentsMargins(0, 0, 0, 0);
  FbtnAdd = new QPushButton("&Add...", FpnlAdd);
  FbtnAdd->setAutoDefault(false);
  addRow->addWidget(FbtnAdd);
  options->addWidget(NewPlainLabel("Country", this), 0, 0);
  options->addWidget(FcomboCountry, 0, 1);
  options->addWidget(FUseLocalRadio, 0, 2);
  options->addWidget(FUseCentralRadio, 0, 3);
  options->addWidget(FcbxInactive, 1, 0, 1, 2);
  options->addWidget(FcbOnlineOnly, 1, 2);
  options->addWidget(FcbxSiteOnly, 1, 3);
  options->addWidget(FpnlAdd, 0, 4, 2, 1);
  options->setColumnStretch(5, 1);

  // Result list and the buttons under it.
  FUpperPane = new QWidget(this);
  auto* upper = new QVBoxLayout(FUpperPane);
  upper->setContentsMargins(0, 0, 0, 0);
  FStaffListView = new QTreeView(FUpperPane);
  FStaffListView->setObjectName("StaffListView");
  // The sixth column, Provider ID, gets no starting width from the table below. The column order
  // here must match the items AppendStaffRows builds for a row.
  FModel = new QStandardItemModel(0, 6, this);
  FModel->setHorizontalHeaderLabels(
      {"Name", "Job Title", "Practice Name", "Phone", "Address", "Provider ID"});
  FStaffListView->setModel(FModel);
  FStaffListView->setRootIsDecorated(false);
  FStaffListView->setItemsExpandable(false);
  FStaffListView->setUniformRowHeights(true);
  FStaffListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FStaffListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FStaffListView->setSelectionMode(QAbstractItemView::SingleSelection);
  FStaffListView->setMouseTracking(true);
  FStaffListView->setCursor(Qt::PointingHandCursor);
  FStaffListView->header()->setSectionsClickable(true);
  const int widths[] = {180, 93, 200, 100, 188};
  for (int column = 0; column < 5; ++column) FStaffListView->setColumnWidth(column, widths[column]);
  upper->addWidget(FStaffListView, 1);

  auto* bottom = new QHBoxLayout;
  FpnlMoreDetail = new QWidget(FUpperPane);
  auto* moreRow = new QHBoxLayout(FpnlMoreDetail);
  moreRow->setContentsMargins(0, 0, 0, 0);
  FbtnMoreDetail = new QPushButton("&More Detail", FpnlMoreDetail);
  FbtnMoreDetail->setCheckable(true);
  FbtnMoreDetail->setAutoDefault(false);
  moreRow->addWidget(FbtnMoreDetail);
  FpnlLegend = new QWidget(FUpperPane);
  auto* legend = new QHBoxLayout(FpnlLegend);
  legend->setContentsMargins(0, 0, 0, 0);
  auto* icon = NewPlainLabel(FpnlLegend);
  icon->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
  legend->addWidget(NewPlainLabel("Legend: ", FpnlLegend));
  legend->addWidget(icon);
  legend->addWidget(NewPlainLabel("Provider is online", FpnlLegend));
  FlbStatus = NewPlainLabel(FUpperPane);
  FlbStatus->setTextFormat(Qt::PlainText);
  FlbStatus->setObjectName("lbStatus");
  FButtons = new TebButtons(FUpperPane);
  FButtons->SetOKButton(true);
  FButtons->SetCancelButton(true);
  FButtons->setMinimumWidth(170);
  bottom->addWidget(FpnlMoreDetail);
  bottom->addWidget(FpnlLegend);
  bottom->addWidget(FlbStatus, 1);
  bottom->addWidget(FButtons);
  upper->addLayout(bottom);

  FHtmlSplitter = new QSplitter(Qt::Vertical, this);
  FHtmlSplitter->addWidget(FUpperPane);
  FHTMLViewer = new THTMLView(FHtmlSplitter);
  FHTMLViewer->SetDefaultFontFamily("Tahoma");
  FHtmlSplitter->addWidget(FHTMLViewer);
  FHTMLViewer->setVisible(false);
  // Extra height is shared 31 to 69, the same ratio MoreDetailActionExecute uses to work out how
  // far the window grows.
  FHtmlSplitter->setStretchFactor(0, 31);
  FHtmlSplitter->setStretchFactor(1, 69);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addLayout(searchRow);
  layout->addLayout(options);
  layout->addWidget(FHtmlSplitter, 1);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  // Wide enough for every column, the provider ID included.
  resize(900, 420);

  connect(FEdit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  connect(FedtPostCode, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  connect(FedtDistance, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  FedJobTitle->SetOnChange([this] { Edit1Change(); });
  connect(FcbxIdentifier, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this] { ReportedDialogAction([this] { SetupDisplay(); }); });
  connect(FbtnLookup, &QPushButton::clicked, this,
          [this] { ReportedDialogAction([this] { LookupActionExecute(); }); });
  connect(FbtnAdd, &QPushButton::clicked, this,
          [this] { ReportedDialogAction([this] { AddStaffActionExecute(); }); });
  connect(FbtnMoreDetail, &QPushButton::clicked, this,
          [this] { ReportedDialogAction([this] { MoreDetailActionExecute(); }); });
  // One click on a row is enough to accept it and close the dialog.
  connect(FStaffListView, &QTreeView::clicked, this, [this] { AcceptFormActionExecute(); });
  connect(FStaffListView, &QTreeView::doubleClicked, this, [this] { AcceptFormActionExecute(); });
  // The selection model belongs to the model set above. Another setModel call would give the view
  // a new one and this connection would be lost.
  connect(FStaffListView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    if (P1Visible()) ReportedDialogAction([this] { ShowSelectedRow(); });
  });
  connect(FStaffListView->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { StaffListViewColumnClick(column); });
  FButtons->SetOnOKButtonClick([this](TebButtons*) { AcceptFormActionExecute(); });
  FButtons->SetOnCancelButtonClick([this](TebButtons*) { CancelActionExecute(); });
  // The viewer can ask for a hint before any record was shown, and then gets an empty one. An
  // empty hint from the page also hides a tooltip left from the previous link.
  FHTMLViewer->SetHintProvider([this](const std::string& link) {
    std::string hint;
    if (!FSTFPage) return hint;
    FSTFPage->GetHint(MakeRef<THTMLPageEvent>(nullptr, nullptr, link), hint);
    if (hint.empty()) QToolTip::hideText();
    return hint;
  });
  FHTMLViewer->SetLinkHandler([this](const std::string& link) {
    if (!FSTFPage) return;
    ReportedDialogAction([&] {
      bool handled = false;
      FSTFPage->HandleLink(MakeRef<THTMLPageEvent>(nullptr, nullptr, link), handled);
      // A handled link with a "refresh" parameter may have changed what the page shows, so the
      // current page is rendered again; null means keep the page.
      if (handled && !GetLinkParameter(link, "refresh", "").empty()) ShowSTF(nullptr);
    });
  });
  // Must come after the last widget is created: the filter is put on the children that exist now,
  // at any depth, and a widget added later would miss the shortcuts in HandleKey.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

std::string TFrmStaffLookup::ServerName() const {
  return FMFQCreate->ServerName();
}
void TFrmStaffLookup::SetServerName(const std::string& value) {
  FMFQCreate->SetServerName(value);
}

// Asks for visibility relative to the dialog, so the answer is right even while the dialog itself
// is hidden, as when the destructor saves the placement.
bool TFrmStaffLookup::P1Visible() const {
  return FHTMLViewer->isVisibleTo(this);
}

std::string TFrmStaffLookup::StatusText() const {
  return FlbStatus->text().toStdString();
}

void TFrmStaffLookup::SetStatus(const std::string& text) {
  FlbStatus->setText(Q(text));
}

void TFrmStaffLookup::SetAddStaffOffered(bool value) {
  FAddOffered = value;
  UpdateActions();
}

// Fits the controls to the chosen search type, then empties the list through Edit1Change because
// its rows came from another kind of search. A type without a hint of its own leaves the previous
// tooltip in place.
void TFrmStaffLookup::SetupDisplay() {
  const int type = FcbxIdentifier->currentIndex();
  const TStaffSearchTypeRow& row = StaffSearchTypeRow(type);
  FpnlSpecialtyLookup->setVisible(type == stSpecialty);
  FpnlRegularSearches->setVisible(type != stSpecialty);
  FcbxInactive->setVisible(type == stName || type == stOrganisationName);
  FcbxSiteOnly->setVisible(type == stName);
  FlbSearchType->setText(row.Label);
  if (row.Hint) FEdit1->setToolTip(AsPlainText(row.Hint));
  Edit1Change();
}

bool TFrmStaffLookup::UserOnline(const TRef<ISTF>& stf) {
  return StaffUserOnline(stf);
}

// Removing the rows also drops their segment indexes, so none is left to be looked up in a later
// reply. The state goes back to 0, which turns OK off.
void TFrmStaffLookup::ClearList() {
  FModel->removeRows(0, FModel->rowCount());
  FHaveResults = 0;
  UpdateActions();
}

// Clears the edit in view and leaves the post code and distance alone. ClearList is called as well
// because an edit that was already empty sends no change signal.
void TFrmStaffLookup::Clear() {
  if (FpnlSpecialtyLookup->isVisibleTo(this))
    FedJobTitle->SetText("");
  else
    FEdit1->clear();
  ClearList();
}

void TFrmStaffLookup::Edit1Change() {
  ClearList();
  SetStatus("");
}

// The specialty search needs a specialty: a post code or distance alone does not enable it. The
// text is not trimmed, so a single space counts as text.
bool TFrmStaffLookup::LookupActionEnabled() const {
  if (FisSocketActive) return false;
  const std::string text =
      FpnlSpecialtyLookup->isVisibleTo(this) ? FedJobTitle->Text() : FEdit1->text().toStdString();
  return !text.empty();
}

bool TFrmStaffLookup::AcceptFormActionEnabled() const {
  return !FisSocketActive && FHaveResults != 0;
}

// Hides and does not show again, so a handler installed later does not bring the panel back in
// this dialog.
void TFrmStaffLookup::UpdateAddPanel() {
  // Adding needs the staff record editor; until one is installed the button is not offered.
  if (!AddStaffRecordHandler()) FpnlAdd->setVisible(false);
}

// The rights are asked last, after the cheaper tests, because UserMayEditStaff goes to the login
// service.
bool TFrmStaffLookup::AddStaffActionEnabled() const {
  return !FisSocketActive && FAddOffered && AddStaffRecordHandler() && UserMayEditStaff();
}

// The flags behind these states are plain fields and send no signal, so a method that changes
// FisSocketActive, FHaveResults or FAddOffered has to call this, or the buttons show the old
// state.
void TFrmStaffLookup::UpdateActions() {
  FbtnLookup->setEnabled(LookupActionEnabled());
  FbtnAdd->setEnabled(AddStaffActionEnabled());
  FButtons->btnOKButton()->setEnabled(AcceptFormActionEnabled());
  FbtnMoreDetail->setEnabled(MoreDetailActionEnabled());
}

// Takes a snapshot of the controls. The maximum and distance go along as typed, with no number
// check here. The cast holds because BuildControls puts a TStaffCountryCombo in FcomboCountry.
TStaffSearch TFrmStaffLookup::CurrentSearch() const {
  TStaffSearch search;
  search.Text = FEdit1->text().toStdString();
  search.SearchType = FcbxIdentifier->currentIndex();
  auto* country = static_cast<THL7LookupComboBox*>(FcomboCountry);
  const int index = country->currentIndex();
  search.Country =
      country->count() == 0
          ? std::string(kAllCountriesCode)
          : StaffSearchCountry(index, country->currentText().toStdString(), country->HL7Code());
  search.MaxMatches = FedMatches->text().toStdString();
  search.ShowInactive = FcbxInactive->isChecked();
  search.SiteOnly = FcbxSiteOnly->isChecked();
  // Being visible to the dialog is what counts, not being on screen, so a search started before
  // the dialog is shown sees the same value.
  search.LocalVisible = FUseLocalRadio->isVisibleTo(this);
  search.MasterChecked = FUseCentralRadio->isChecked();
  search.Specialty = FedJobTitle->Text();
  search.PostCode = FedtPostCode->text().toStdString();
  search.Distance = FedtDistance->text().toStdString();
  return search;
}

// The first test stops a second search from starting inside a running one. If WithRoutingRetries
// reports failure, the list is cleared again, because a pass may have listed rows before it
// failed, and the status says why the list is empty. Other errors pass to the caller.
void TFrmStaffLookup::LookupActionExecute() {
  if (FisSocketActive) return;
  FHaveResults = 0;
  SetStatus("");
  ClearList();
  if (!WithRoutingRetries([this] { RunSearch(); })) {
    ClearList();
    SetStatus(kStaffRoutingFailed);
  }
}

// One pass of the search. It resets FHaveResults itself because LookupActionExecute hands it over
// as a callback and does not control how often it is run.
void TFrmStaffLookup::RunSearch() {
  FHaveResults = 0;
  // Set before the query and reset on both ways out. If it stayed true after an error, Lookup and
  // OK would remain off and the next Cancel would not close the dialog.
  FisSocketActive = true;
  UpdateActions();
  const TRef<IInterface> wait = AutoWaitCursor();
  std::int32_t first = -1;
  try {
    TStaffSearch search = CurrentSearch();
    first = RunStaffSearch(*FMFQCreate, search, FErrorHandler.get());
    // RunStaffSearch can change the search type in the record it is given, and the combo then
    // follows. Its signal is blocked because SetupDisplay would wipe the status and list, so the
    // label and tooltip are set by hand.
    if (search.SearchType != FcbxIdentifier->currentIndex()) {
      const QSignalBlocker blocker(FcbxIdentifier);
      FcbxIdentifier->setCurrentIndex(search.SearchType);
      const TStaffSearchTypeRow& row = StaffSearchTypeRow(search.SearchType);
      FlbSearchType->setText(row.Label);
      if (row.Hint) FEdit1->setToolTip(AsPlainText(row.Hint));
    }
  } catch (...) {
    FisSocketActive = false;
    UpdateActions();
    throw;
  }
  // Reset before the rows are listed, so that the UpdateActions at the end can enable OK.
  FisSocketActive = false;
  if (FDownloadData)
    DownloadResults(first);
  else
    FillList(first);
  UpdateActions();
}

// Used in place of FillList when FDownloadData is set: the reply goes to the clipboard as XML, no
// row is listed and FHaveResults stays 0. An installed writer replaces the built-in one, and
// either reports failure through its return value and the error text. The clipboard is left
// untouched on failure.
void TFrmStaffLookup::DownloadResults(std::int32_t first) {
  if (first < 0) {
    ShowMessageBox(TMsgDlgType::mtInformation, kStaffNoResults);
    return;
  }
  std::string xml, error;
  const TAddressBookWriter& writer = WriterSlot();
  const bool written = writer ? writer(FMFQCreate->HL7Decoder(), xml, error)
                              : TryWriteSTFToXMLGenie(FMFQCreate->HL7Decoder(), xml, error);
  if (!written) {
    ShowMessageBox(TMsgDlgType::mtError, Format(kStaffAddressBookFailed, {error}));
    return;
  }
  QGuiApplication::clipboard()->setText(Q(xml));
  ShowMessageBox(TMsgDlgType::mtInformation, kStaffXMLCopied);
}

// A negative first means that the reply has no staff record. The finish step is shared by the
// normal path and the error path, so rows that arrived before an error get the same widths, focus
// and selection as a full list.
void TFrmStaffLookup::FillList(std::int32_t first) {
  auto finish = [this] {
    TebButton* ok = FButtons->btnOKButton();
    if (FModel->rowCount() == 0) {
      // This row has no segment index, so RowSTF answers null for it. OK gives up the default role
      // since there is no record to take.
      FModel->appendRow(new QStandardItem(kStaffNoMatches));
      ok->setDefault(false);
      return;
    }
    // Each column at least as wide as its longest text: a job title or an address shows whole.
    for (int column = 0; column < FModel->columnCount(); ++column) {
      // Columns grow but do not shrink. A column at 93 whose content needs 140 becomes 140, while
      // one whose content needs 60 is put back to 93.
      const int width = FStaffListView->columnWidth(column);
      FStaffListView->resizeColumnToContents(column);
      if (FStaffListView->columnWidth(column) < width) FStaffListView->setColumnWidth(column, width);
    }
    if (isVisible()) FStaffListView->setFocus();
    // Selecting the first row lets Enter or OK take it without a click, and fills the details pane
    // if that is open.
    FStaffListView->selectionModel()->setCurrentIndex(
        FModel->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ok->setDefault(true);
  };
  if (first >= 0) {
    const int rowsBefore = FModel->rowCount();
    try {
      AppendStaffRows(*FModel, FMFQCreate->HL7Decoder(), first, FcbOnlineOnly->isChecked(),
                      style()->standardIcon(QStyle::SP_DialogApplyButton));
    } catch (...) {
      if (FModel->rowCount() > rowsBefore) FHaveResults = 1;
      // With no rows at all the "no matches" row is left out, because the search failed and did
      // not come back empty.
      if (FModel->rowCount() > 0) finish();
      throw;
    }
    if (FModel->rowCount() > rowsBefore) FHaveResults = 1;
    // Offline records only, with the online filter on: the reply had records all the same.
    if (FModel->rowCount() == 0 && FMFQCreate->FindFirst("STF", first) >= 0) FHaveResults = 1;
  }
  finish();
}

namespace {

// Appends whole rows at once: the rows are inserted empty in one step and their items set
// without a signal each (every single setItem would announce a layout change), then the view is
// told of the new rows' data in one dataChanged.
void AppendModelRows(QStandardItemModel& model, std::vector<QList<QStandardItem*>>& rows) {
  if (rows.empty()) return;
  // New rows start after the existing ones: with 3 rows in the model and 2 to add, start is 3 and
  // the final signal covers rows 3 and 4.
  const int start = model.rowCount();
  const int count = static_cast<int>(rows.size());
  int columns = model.columnCount();
  for (const QList<QStandardItem*>& row : rows) columns = std::max(columns, int(row.size()));
  if (columns > model.columnCount()) model.setColumnCount(columns);
  // Must stay outside the signal blocker. The view learns of new rows from this call, and with it
  // blocked the view's row count would no longer match the model's.
  model.insertRows(start, count);
  {
    const QSignalBlocker blocker(&model);
    for (int row = 0; row < count; ++row)
      for (int column = 0; column < rows[row].size(); ++column)
        model.setItem(start + row, column, rows[row][column]);
  }
  // The model owns the items from setItem on; the list drops its pointers so that the caller
  // cannot hand them over a second time.
  rows.clear();
  emit model.dataChanged(model.index(start, 0), model.index(start + count - 1, columns - 1));
}

}  // namespace

// Collects the rows from the reply and adds them to the model in one step. The result tells
// whether a staff record was seen, which can be true with no row added, as when onlineOnly leaves
// out each record.
bool AppendStaffRows(QStandardItemModel& model, THL7MsgTranslator& reply, std::int32_t first,
                     bool onlineOnly, const QIcon& onlineIcon, const TRef<ISTFCache>& cache) {
  std::vector<QList<QStandardItem*>> rows;
  const auto addRow = [&](std::int32_t segment, const TStaffRow& row) {
    auto* caption = new QStandardItem(Q(row.Caption));
    // The row keeps an index, not the record, so it is valid for as long as the decoder holds this
    // reply. LookupActionExecute empties the list before it asks for another.
    caption->setData(segment, kSegmentRole);
    if (row.Online) caption->setIcon(onlineIcon);
    rows.push_back({caption, new QStandardItem(Q(row.JobTitle)),
                    new QStandardItem(Q(row.PracticeName)), new QStandardItem(Q(row.Phone)),
                    new QStandardItem(Q(row.Address)), new QStandardItem(Q(row.ProviderID))});
  };
  bool sawSTF = false;
  try {
    sawSTF = VisitStaffReply(reply, first, onlineOnly, addRow, cache);
  } catch (...) {
    // The rows before a server error are listed all the same.
    AppendModelRows(model, rows);
    throw;
  }
  AppendModelRows(model, rows);
  return sawSTF;
}

// Answers null for a row outside the list and for the "no matches" row. The index goes to
// FMFQCreate, whose reply must still be the one the list was filled from.
TRef<ISTF> TFrmStaffLookup::RowSTF(int row) {
  if (row < 0 || row >= FModel->rowCount()) return nullptr;
  const QVariant segment = FModel->item(row, 0)->data(kSegmentRole);
  if (!segment.isValid()) return nullptr;
  return FMFQCreate->GetSTF(segment.toInt());
}

// Returns a record written by a separate decoder, not the one in the dialog's reply, so the caller
// does not share it with the list. A record from the add handler is copied in the same way. Null
// means that nothing is selected or there are no results.
TRef<ISTF> TFrmStaffLookup::SelectedSTF() {
  TRef<ISTF> stf;
  if (FHaveResults == 1) {
    const QModelIndexList rows = FStaffListView->selectionModel()->selectedRows();
    if (!rows.isEmpty()) stf = RowSTF(rows.first().row());
  } else if (FHaveResults == 2) {
    stf = FAddedSTF;
  }
  if (!stf) return nullptr;
  THL7Combo copy;
  return Supports<ISTF>(copy.HL7Decoder().WriteSegment("STF", stf, false, THL7Version::hl7v2_3_1));
}

// Unlike SelectedSTF, this hands out the records themselves, without a copy. Selected rows can
// come in any order, so they are sorted to match the list. A row without a record is skipped,
// which can leave an empty list that is not null.
TRef<ISTFList> TFrmStaffLookup::SelectedSTFList() {
  if (FHaveResults == 2 && FAddedSTF) {
    auto list = MakeRef<TSTFList>();
    list->Add(FAddedSTF);
    return list;
  }
  if (FHaveResults != 1) return nullptr;
  QModelIndexList rows = FStaffListView->selectionModel()->selectedRows();
  if (rows.isEmpty()) return nullptr;
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  auto list = MakeRef<TSTFList>();
  for (const QModelIndex& index : rows)
    if (TRef<ISTF> stf = RowSTF(index.row())) list->Add(stf);
  return list;
}

// Works for a listed reply alone: an added record closes the dialog from AddStaffActionExecute.
// FPRAIndex is the row as displayed, after any sorting, not the record's place in the reply.
void TFrmStaffLookup::AcceptFormActionExecute() {
  if (FHaveResults != 1 || FisSocketActive) return;
  const QModelIndexList rows = FStaffListView->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  FPRAIndex = rows.first().row();
  accept();
}

// While a query runs, the first Cancel gives it up and keeps the dialog open with its search text;
// the next one closes the dialog.
void TFrmStaffLookup::CancelActionExecute() {
  if (FisSocketActive) {
    FExchange->Abandon();
    FisSocketActive = false;
    UpdateActions();
    return;
  }
  reject();
}

// The dialog is hidden while the handler runs and shown again if the handler throws or returns no
// record. With a record the state becomes 2 before accept, because SelectedSTF and SelectedSTFList
// use it to choose FAddedSTF over the list.
void TFrmStaffLookup::AddStaffActionExecute() {
  if (!AddStaffActionEnabled()) return;
  hide();
  TRef<ISTF> added;
  try {
    added = AddStaffRecordHandler()();
  } catch (...) {
    show();
    throw;
  }
  if (added) {
    FAddedSTF = added;
    FHaveResults = 2;
    accept();
  } else {
    show();
  }
}

void TFrmStaffLookup::MoreDetailActionExecute() {
  // An open pane can be closed even when the action is off, for example after the list was
  // cleared.
  if (!MoreDetailActionEnabled() && !P1Visible()) return;
  const TRef<IInterface> wait = AutoWaitCursor();
  if (!P1Visible()) {
    // The height before growing is kept for two uses: closing the pane goes back to it, and
    // SavePlacement stores the window at that height.
    FOldHeight = height();
    // Gives the pane 69 parts for 31 of the list, but at least 240. A list pane of 310 grows the
    // window by 690; one of 100 would give 222, so 240 is used.
    const int grow = std::max(FUpperPane->height() * 69 / 31, 240);
    FHTMLViewer->setVisible(true);
    // Cut to the screen's area, the title bar on it: on a small screen the pane gets less.
    ResizeWithinScreen(*this, QSize(width(), FOldHeight + grow));
    // Comes after the resize because the page is laid out for the size of the viewer at that
    // moment.
    ShowSelectedRow();
  } else {
    FHTMLViewer->setVisible(false);
    ResizeWithinScreen(*this, QSize(width(), FOldHeight));
  }
  // A click flips a checkable button by itself, but F5 and closing the dialog do not, so the mark
  // is set from the pane's real state.
  FbtnMoreDetail->setChecked(P1Visible());
  FStaffListView->setFocus();
}

void TFrmStaffLookup::ShowSelectedRow() {
  const QModelIndexList rows = FStaffListView->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  if (TRef<ISTF> stf = RowSTF(rows.first().row())) ShowSTF(stf);
}

// A record builds a new page; null renders the current page again, and does nothing if there is
// none yet. FSTFPage is kept because the hint and link handlers answer from it.
void TFrmStaffLookup::ShowSTF(const TRef<ISTF>& stf) {
  const TRef<IInterface> wait = AutoWaitCursor();
  if (stf) FSTFPage = MakeRef<TSTFHTMLPage>(stf, false);
  if (!FSTFPage) return;
  const std::string html =
      FSTFPage->GetHTML(FHTMLViewer->viewport()->width(), FHTMLViewer->viewport()->height());
  FHTMLViewer->LoadFromString(html);
}

// A click on the same column turns the direction round, and another column starts ascending.
// Values compare as text, so a Provider ID of "10" comes before "9".
void TFrmStaffLookup::StaffListViewColumnClick(int column) {
  if (FHaveResults != 1) return;
  if (column == FSortedColumn)
    FDescending = !FDescending;
  else
    FDescending = false;
  FSortedColumn = column;
  // Whole rows are taken out of the model and put back, so the segment index moves with its row
  // and RowSTF still finds the right record.
  std::vector<QList<QStandardItem*>> rows;
  while (FModel->rowCount() > 0) rows.push_back(FModel->takeRow(0));
  std::stable_sort(rows.begin(), rows.end(), [this, column](const auto& a, const auto& b) {
    const int order = CompareText(a[column]->text().toStdString(), b[column]->text().toStdString());
    // Descending swaps the comparison and does not reverse the result, so equal rows keep their
    // order. Sorting by Name and then by Practice Name leaves the names sorted within each
    // practice.
    return FDescending ? order > 0 : order < 0;
  });
  AppendModelRows(*FModel, rows);
}

// Called from closeEvent, done and the destructor; the flag lets the first call save and makes the
// rest do nothing. A dialog used for downloading does not store its placement.
void TFrmStaffLookup::SavePlacement() {
  if (FPlacementSaved || FDownloadData) return;
  FPlacementSaved = true;
  // The placement is a convenience.
  RunWithoutRaising("TFrmStaffLookup.SavePlacement", [&] {
    // The placement is kept without the details pane: the height it had before the pane opened.
    if (P1Visible()) ResizeWithinScreen(*this, QSize(width(), FOldHeight));
    if (TRef<IebSettings> settings = Framework()->Settings()) settings->SaveForm(*FGeometry);
  });
}

void TFrmStaffLookup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FitLastListColumn(*FStaffListView, -1, 50);
  auto* country = static_cast<THL7LookupComboBox*>(FcomboCountry);
  // The table is loaded on the first show, not in the constructor, and a later show skips this
  // block once the table is set, which keeps the country the user picked.
  if (country->HL7Table() == 0) {
    try {
      country->SetHL7Table(kCountryTable);
    } catch (const Exception& e) {
      // Without the table the search goes to all countries; the log says why.
      if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, "TFrmStaffLookup", false);
    }
    country->SetHL7Code(country->property("defaultCountry").toString().toStdString());
    // The default country applies when the table comes; until then all countries show.
    if (country->currentIndex() < 0 && country->count() > 0) country->setCurrentIndex(0);
  }
  // The offer can be withdrawn here but not given: a refused user stays refused on later shows
  // until SetAddStaffOffered is called again.
  FAddOffered = FAddOffered && UserMayEditStaff();
  UpdateActions();
  // Text put in before the dialog opens starts a search by itself. The call is queued so that this
  // event ends first and the search does not run in the middle of showing the window.
  if (!FEdit1->text().isEmpty())
    QMetaObject::invokeMethod(
        this, [this] { ReportedDialogAction([this] { LookupActionExecute(); }); },
        Qt::QueuedConnection);
}

void TFrmStaffLookup::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitLastListColumn(*FStaffListView, -1, 50);
}

// The pane is closed first to get back the height without it, then the placement is saved.
// QDialog::closeEvent goes on to reject a visible dialog, which leads to done, and there both
// steps find nothing left to do.
void TFrmStaffLookup::closeEvent(QCloseEvent* event) {
  if (P1Visible()) MoreDetailActionExecute();
  SavePlacement();
  QDialog::closeEvent(event);
}

// Accept and reject both end here, so this is the common place for clean-up. QDialog::done comes
// last because it hides the window and reports the result.
void TFrmStaffLookup::done(int result) {
  // Closing abandons a running query: the exchange's loop ends before the window goes.
  FExchange->Abandon();
  if (P1Visible()) MoreDetailActionExecute();
  SavePlacement();
  QDialog::done(result);
}

// Returns true when the key was used, and the widget then does not see it. The search edits keep
// ordinary typing, with Enter and Escape taken from them; elsewhere, as in the list, keys act as
// shortcuts.
bool TFrmStaffLookup::HandleKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers) {
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  const bool searchEdit = watched == FEdit1 || watched == FedJobTitle->Widget() ||
                          watched == FedtPostCode || watched == FedtDistance ||
                          (FedJobTitle->Widget()->isAncestorOf(qobject_cast<QWidget*>(watched)));
  if (searchEdit) {
    if (enter) {
      if (FpnlRegularSearches->isVisibleTo(this) && !FEdit1->text().isEmpty()) {
        // Shift, Ctrl and Alt held with Enter can choose another search type for the text already
        // typed. This applies to the regular search panel, not to the specialty fields.
        const int switched =
            SearchTypeForModifiers(FcbxIdentifier->currentIndex(), modifiers & Qt::ShiftModifier,
                                   modifiers & Qt::ControlModifier, modifiers & Qt::AltModifier);
        if (switched != FcbxIdentifier->currentIndex()) {
          const QString text = FEdit1->text();
          FcbxIdentifier->setCurrentIndex(switched);
          const QSignalBlocker blocker(FEdit1);
          FEdit1->setText(text);
        }
      }
      if (LookupActionEnabled()) ReportedDialogAction([this] { LookupActionExecute(); });
      // Enter is used up even when no lookup can start; otherwise the dialog would press its
      // default button and might accept a row.
      return true;
    }
    if (key == Qt::Key_Escape) {
      CancelActionExecute();
      return true;
    }
    return false;
  }
  // The maximum is typed like any other number.
  if (key == Qt::Key_Backspace && watched != FedMatches) {
    Clear();
    return true;
  }
  // Leaves shortcuts such as Ctrl+C to the widget. Without this test the letter C would be added
  // to the search text.
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false;
  if (key == Qt::Key_F5) {
    ReportedDialogAction([this] { MoreDetailActionExecute(); });
    return true;
  }
  // Typing a letter in the list carries on the search text without a click into the edit. The
  // maximum field is left out, and so is the specialty search, where FEdit1 is hidden.
  if (key >= Qt::Key_A && key <= Qt::Key_Z && FpnlRegularSearches->isVisibleTo(this) &&
      watched != FedMatches) {
    AppendSearchLetter(*FEdit1, key);
    return true;
  }
  return false;
}

// Sees the events of the child widgets before they do. The country combo and its parts are passed
// over, so that letters, Backspace and Enter keep their usual meaning there.
bool TFrmStaffLookup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  if (watched == FcomboCountry || FcomboCountry->isAncestorOf(qobject_cast<QWidget*>(watched)))
    return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_F6) return QDialog::eventFilter(watched, event);
  if (HandleKey(watched, key->key(), key->modifiers())) return true;
  return QDialog::eventFilter(watched, event);
}

}  // namespace halyard
