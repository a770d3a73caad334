/*
 * Shows one medication as a row of editors and turns what they hold into validation results,
 * medication items and list entries. Loading goes through setters that put a value both into the
 * presenter and into its editor. Later typing stays in the editors until CollectControls copies it
 * into the presenter's current values, so the methods that save or validate collect first. The
 * const variants do the same work on a copy of the presenter and leave the held one alone. The
 * panel at the end hosts the row in a control grid and answers false, null or empty until
 * Initialise has created it.
 */
#include "medication_ui/fraMedication.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "collections/LockedInterfaceList.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebLogIntf.h"
#include "ebobj/ebFrameUtil.h"
#include "history_ui/grid/HistoryRowWidgets.h"
#include "history_ui/grid/TypedTermGuard.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/calls/RxPackIntf.h"
#include "html/pages/UORXHTMLPage.h"
#include "medication/URxIngredients.h"
#include "medication/URxPack.h"
#include "medication_ui/MedicationSelectionCombos.h"
#include "medication_ui/UCMIDisplayManager.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing/UPrescribingCodes.h"
#include "prescribing/ebMedicationItem.h"
#include "security/HL7SecurityIntf.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

// Serves as both the minimum and the maximum mask of the two date boxes, which ties them to a full
// date such as 20240131.
constexpr const char* kMedicationDateMask = "YYYYMMDD";
constexpr int kRouteTableNumber = 162;
constexpr int kMedicationMaxMatches = 100;
const char* const kFrequencies[] = {"BD",  "TDS", "QID", "mane", "nocte",
                                    "Q4H", "Q6H", "prn", "BID"};

QString MedQ(const std::string& text) {
  return QString::fromStdString(text);
}

// A null pack or one without ingredients leaves the present tooltip untouched, so a caller
// changing the medicine must clear the old one first, as edMedicationNewSelected does.
void SetMedicationHint(TMedicationSelectionCombo* combo, const TRef<TRxPack>& pack) {
  if (!pack) return;
  const TRef<IRxIngredients> ingredients = pack->GetAllIngredients();
  if (ingredients && ingredients->GetCount() > 0)
    combo->setToolTip(AsPlainText(MedQ(ingredients->GetAsTextHint())));
}

}  // namespace

// The editors, captions and menu are children of this frame, so Qt deletes them with it. The row
// is put into its collapsed form last, once the widgets it shows and hides are set up and laid
// out.
TfrMedication::TfrMedication(QWidget* parent)
    : QFrame(parent),
      lbMedication(NewPlainLabel(QStringLiteral("Medication"), this)),
      edMedication(new TMedicationSelectionCombo(this)),
      lbDose(NewPlainLabel(QStringLiteral("Unit Dose"), this)),
      edDose(new QLineEdit(this)),
      lbRepeatPattern(NewPlainLabel(QStringLiteral("Frequency"), this)),
      edRepeatPattern(new QComboBox(this)),
      lbStartdate(NewPlainLabel(QStringLiteral("Start Date"), this)),
      edStartdate(new THL7DateEdit(this)),
      lbEnddate(NewPlainLabel(QStringLiteral("End Date"), this)),
      edEnddate(new THL7DateEdit(this)),
      lbRoute(NewPlainLabel(QStringLiteral("Route"), this)),
      edRoute(new THL7LookupComboBox(this)),
      lbIndication(NewPlainLabel(QStringLiteral("Indication:"), this)),
      edIndication(new TSnomedControl(this)),
      lbNotes(NewPlainLabel(QStringLiteral("Notes"), this)),
      edNotes(new QLineEdit(this)),
      lbERXBarcode(NewPlainLabel(QStringLiteral("eRx"), this)),
      edERXBarcode(new QLineEdit(this)),
      imgCollapsed(new QToolButton(this)),
      imgExpanded(new QToolButton(this)),
      PopupMenu1(new QMenu(this)) {
  setObjectName(QStringLiteral("frMedication"));
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(11);
  setFont(tahoma);
  // A click on the frame's bare area gives it the focus, which FocusMoved then counts as entering
  // the row.
  setFocusPolicy(Qt::ClickFocus);

  edMedication->setObjectName(QStringLiteral("edMedication"));
  edMedication->SetMaxMatches(kMedicationMaxMatches);
  edDose->setObjectName(QStringLiteral("edDose"));
  edRepeatPattern->setObjectName(QStringLiteral("edRepeatPattern"));
  edRepeatPattern->setEditable(true);
  for (const char* frequency : kFrequencies)
    edRepeatPattern->addItem(QString::fromLatin1(frequency));
  // A combo box selects its first item when items are added to an empty one. Without these two
  // lines a new row would start with "BD" as its frequency.
  edRepeatPattern->setCurrentIndex(-1);
  edRepeatPattern->setEditText(QString());
  // Room for a written-out frequency ("twice a day", as a prescription gives it), not only for
  // the list's abbreviations.
  edRepeatPattern->setMinimumContentsLength(14);
  // This policy makes the minimum contents length above decide the width, whatever the list's
  // items measure.
  edRepeatPattern->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  for (THL7DateEdit* date : {edStartdate, edEnddate}) {
    date->SetHL7MinimumMask(kMedicationDateMask);
    date->SetHL7MaximumMask(kMedicationDateMask);
  }
  edStartdate->setObjectName(QStringLiteral("edStartdate"));
  edEnddate->setObjectName(QStringLiteral("edEnddate"));
  edRoute->setObjectName(QStringLiteral("edRoute"));
  edRoute->SetAllowBlankItem(true);
  edRoute->SetDisplayHL7Code(false);
  edRoute->SetHL7Table(kRouteTableNumber);
  edIndication->setObjectName(QStringLiteral("edIndication"));
  edIndication->SetMIMSDrug(false);
  edIndication->SetMIMSAllergy(false);
  edIndication->SetTopLevelConcept(TsmTopLevelConcept::tlClinicalFinding);
  // What was typed and not chosen stays in the box, for OK to name.
  FTypedIndication = new TTypedTermGuard(edIndication, nullptr);
  edNotes->setObjectName(QStringLiteral("edNotes"));
  edERXBarcode->setObjectName(QStringLiteral("edERXBarcode"));
  SetUpExpandButtons(imgCollapsed, imgExpanded);
  imgCollapsed->setFixedSize(20, 20);
  imgExpanded->setFixedSize(20, 20);


  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(2);
  // Each logical row takes two grid rows, the caption above its editor: row 0 uses grid rows 0 and
  // 1. The second line is therefore added at grid row 2, across the six editor columns.
  auto addColumn = [grid](int row, int column, QLabel* label, QWidget* editor) {
    grid->addWidget(label, row * 2, column);
    grid->addWidget(editor, row * 2 + 1, column);
  };
  addColumn(0, 0, lbMedication, edMedication);
  addColumn(0, 1, lbDose, edDose);
  addColumn(0, 2, lbRepeatPattern, edRepeatPattern);
  addColumn(0, 3, lbStartdate, edStartdate);
  addColumn(0, 4, lbEnddate, edEnddate);
  addColumn(0, 5, lbRoute, edRoute);
  auto* second = new QHBoxLayout;
  second->addWidget(lbIndication);
  second->addWidget(edIndication, 3);
  second->addWidget(lbNotes);
  second->addWidget(edNotes, 4);
  second->addWidget(lbERXBarcode);
  second->addWidget(edERXBarcode, 2);
  grid->addLayout(second, 2, 0, 1, 6);
  grid->setColumnStretch(0, 4);
  grid->setColumnStretch(2, 1);
  // Both buttons share one narrow column beside all three grid rows. ResizeDisplay shows one of
  // them at a time, and the stretch keeps it at the top.
  auto* strip = new QVBoxLayout;
  strip->setContentsMargins(11, 0, 11, 0);
  strip->addWidget(imgCollapsed);
  strip->addWidget(imgExpanded);
  strip->addStretch(1);
  grid->addLayout(strip, 0, 6, 3, 1);

  WritePrescription1 = PopupMenu1->addAction(QStringLiteral("Represcribe"));
  WritePrescription1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  OpenMIMSmedinfo1 = PopupMenu1->addAction(QStringLiteral("Show Information"));
  OpenMIMSmedinfo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  PopupMenu1->addSeparator();
  mniDisplayCMI = PopupMenu1->addAction(QStringLiteral("Display CMI"));
  mniDisplayCMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  PrescriptionTypedevmode1 = PopupMenu1->addAction(QStringLiteral("Prescription Type (dev mode)"));
  connect(WritePrescription1, &QAction::triggered, this, [this] { WritePrescription1Click(); });
  connect(OpenMIMSmedinfo1, &QAction::triggered, this, [this] { OpenMIMSmedinfo1Click(); });
  connect(mniDisplayCMI, &QAction::triggered, this, [this] { mniDisplayCMIClick(); });
  connect(PrescriptionTypedevmode1, &QAction::triggered, this,
          [this] { PrescriptionTypedevmode1Click(); });
  // The actions are enabled afresh each time the menu is about to show, because they depend on the
  // medicine and rights of that moment.
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  // The signal gives the position in the frame's coordinates, while popup expects global ones.
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

  edMedication->OnNewSelected = [this](QObject*) { edMedicationNewSelected(); };
  connect(imgCollapsed, &QToolButton::clicked, this, [this] { imgCollapsedClick(); });
  connect(imgExpanded, &QToolButton::clicked, this, [this] { imgExpandedClick(); });
  // The signal covers the whole application, so FocusMoved has to work out whether this row is
  // concerned. The connection is kept so that the destructor can end it early.
  FFocusConnection = connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget* from, QWidget* to) { FocusMoved(from, to); });
  ResizeDisplay(true);
}

TfrMedication::~TfrMedication() {
  // The child widgets are deleted later, in the base class's destructor, and losing a focused
  // child can move the focus. Disconnecting first keeps FocusMoved from running on a frame whose
  // own part is already destroyed.
  disconnect(FFocusConnection);
  // An exception leaving a destructor ends the program, so a failure of the log is swallowed.
  try {
    if (TRef<IebLog> log = FrameworkLog()) log->SendString(4, kMedicationDying, "");
  } catch (...) {
  }
}

// The concept is fetched before the pack in statements of its own, since C++ leaves the order of
// evaluating call arguments open. All of the presenter's current values are replaced, so anything
// put there earlier and not shown in an editor is lost.
void TfrMedication::CollectControls() {
  TRef<IHL7CE> medicine = edMedication->SelectedConcept();
  TRef<TRxPack> pack = SelectedPack();
  FPresenter.Current = ControlValues(std::move(medicine), std::move(pack),
                                     edIndication->SelectedConcept());
}

// Serves the const callers. It asks the medicine box for the concept as shown and the pack it
// holds, where CollectControls asks for the selected ones, and it puts the result into a copy, so
// FPresenter stays as it was.
TMedicationEntryPresenter TfrMedication::PresenterAsShown() const {
  TMedicationEntryPresenter presenter = FPresenter;
  presenter.Current = ControlValues(edMedication->ConceptAsShown(), edMedication->HeldPack(),
                                    edIndication->ConceptAsShown());
  return presenter;
}

// Shared by the collecting and the as-shown path. The medicine, pack and indication come in as
// arguments because the two paths obtain them differently; the rest is read from the editors here.
TMedicationEntryValues TfrMedication::ControlValues(TRef<IHL7CE> medicine, TRef<TRxPack> pack,
                                                    TRef<IHL7CE> indication) const {
  TMedicationEntryValues values;
  values.Concept = std::move(medicine);
  values.MedicationText = edMedication->text().toStdString();
  values.Pack = std::move(pack);
  values.Dose = edDose->text().toStdString();
  values.Repeats = edRepeatPattern->currentText().toStdString();
  values.StartDate = edStartdate->HL7DateTime();
  values.EndDate = edEnddate->HL7DateTime();
  // A date the edit cannot read is kept as typed, so validation can name it.
  values.EndDateTyped =
      values.EndDate.empty() ? edEnddate->text().trimmed().toStdString() : std::string();
  // The route's text is taken only along with a code, so a blank route yields no text whatever the
  // box displays.
  values.RouteCode = edRoute->HL7Code();
  values.RouteText =
      values.RouteCode.empty() ? std::string() : edRoute->currentText().toStdString();
  // Suppose the row was given "chest infection" without an identifier. While the box still shows
  // that, the given concept is used and the typed text stays empty. Once the person changes it to
  // "chest pain" without choosing a term, the control's concept is used and "chest pain" is passed
  // on as typed text.
  const std::string typed = FTypedIndication->UnchosenText();
  const bool given = ShowsGivenIndication(typed);
  values.Indication = given ? FGivenIndication : std::move(indication);
  values.IndicationTyped = given ? std::string() : typed;
  values.Notes = edNotes->text().toStdString();
  values.ERXBarcode = edERXBarcode->text().toStdString();
  return values;
}

// A failed look-up is logged and then reads the same as no pack, so callers need just a null test
// and cannot tell the two cases apart.
TRef<TRxPack> TfrMedication::SelectedPack() {
  try {
    return edMedication->SelectedPack();
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendException(e, "TfrMedication.SelectedPack", false);
    return nullptr;
  }
}

// With a pack, the medicine's concept is made from the pack's key and source but carries the
// item's own name; without one it becomes a custom drug under that name. The item must not be
// null, since it is used at once.
void TfrMedication::ReadCurrentMedication(const TRef<IQDMedicationItem>& medicationItem) {
  const TRef<TRxPack> pack = medicationItem->GetPack();
  TRef<IHL7CE> drugConcept;
  if (pack) {
    std::string source;
    DrugSourceName(pack->GetDrugSourceID(), source);
    drugConcept = TRef<IHL7CE>(
        new TDefaultCE(pack->SourcePrimaryKey(), medicationItem->GetName(), source, "", "", ""));
  } else {
    drugConcept = CustomDrugCE(medicationItem->GetName());
  }
  edMedication->SetNewCE(drugConcept);
  // The presenter must read the item before the setters run, because their arguments are the
  // current values this call fills. The setters then store them as loaded values and show them.
  FPresenter.ReadCurrentMedication(medicationItem);
  SetRepeats(FPresenter.Current.Repeats);
  SetNotes(FPresenter.Current.Notes);
  SetDose(FPresenter.Current.Dose);
  SetRoute(FPresenter.Current.RouteCode);
  SetStartDate(FPresenter.Current.StartDate);
  SetEndDate(FPresenter.Current.EndDate);
  SetIndication(FPresenter.Current.Indication);
  SetMedicationHint(edMedication, pack);
  SetERXBarcode(FPresenter.Current.ERXBarcode);
}

// The medicine comes from the order's requested give code. The box must have it before
// SelectedPack is asked, as the pack for the tooltip belongs to the new concept.
void TfrMedication::ReadCurrentMedication(const TRef<IMESSAGE_REF>& AMessage) {
  edMedication->SetNewCE(AMessage->GetRXO()->GetRequested_Give_Code());
  SetMedicationHint(edMedication, SelectedPack());
  FPresenter.SetErrorString(edMedication->ErrorString());
  FPresenter.ReadReferralDetails(AMessage);
  SetRepeats(FPresenter.Current.Repeats);
  SetERXBarcode(FPresenter.Current.ERXBarcode);
  SetNotes(FPresenter.Current.Notes);
  SetDose(FPresenter.Current.Dose);
  SetRoute(FPresenter.Current.RouteCode);
  SetStartDate(FPresenter.Current.StartDate);
  SetEndDate(FPresenter.Current.EndDate);
  // A message without an indication leaves the present one standing, whereas the item overload
  // above sets it even when it is null.
  if (FPresenter.Current.Indication) SetIndication(FPresenter.Current.Indication);
}

void TfrMedication::SaveDetailsToMedicationList(const TRef<IQDMedications>& MedicationList,
                                                bool SavingOriginalToPast) {
  CollectControls();
  FPresenter.SaveDetailsToMedicationList(MedicationList, SavingOriginalToPast);
}

// Whether the details changed is asked before the write, and the start date is shown after it, as
// the presenter then holds it. A past medication, or one without changes, leaves the start date
// box alone.
void TfrMedication::FormToMedication(const TRef<IQDMedications>& MedicationList,
                                     bool IsPastMedication) {
  CollectControls();
  const bool changed = !IsPastMedication && FPresenter.DetailsChanged();
  FPresenter.FormToMedication(MedicationList, IsPastMedication);
  if (changed) edStartdate->SetHL7DateTime(FPresenter.Current.StartDate);
}

void TfrMedication::WriteHeldMedication(const TRef<IQDMedications>& MedicationList,
                                        bool IsPastMedication) const {
  PresenterAsShown().WriteHeldMedication(MedicationList, IsPastMedication);
}

bool TfrMedication::IsValid() {
  CollectControls();
  return FPresenter.IsValid();
}

bool TfrMedication::IsValidAsShown() const { return PresenterAsShown().IsValid(); }

// The dose is normalised after collecting, since it works on the current values, and before
// validating, so that the check sees the normalised form. The box is rewritten only when
// NormaliseDose reports true.
bool TfrMedication::IsValidated(bool IsPastMedication, std::string& ErrorMessage) {
  CollectControls();
  // The dose is shown as it will be sent.
  if (FPresenter.NormaliseDose()) edDose->setText(MedQ(FPresenter.Current.Dose));
  return FPresenter.IsValidated(IsPastMedication, ErrorMessage);
}

// The comparison respects letter case and trims only the given text: a given " asthma " without an
// identifier matches a shown "asthma" but not "Asthma". A concept with an identifier never counts,
// nor does an empty box.
bool TfrMedication::ShowsGivenIndication(const std::string& shown) const {
  // An indication the row was given as text alone (a prescription's own words, a peer's) is
  // kept as it came while the box still shows it; only a text the person typed is named at OK.
  return !shown.empty() && FGivenIndication && FGivenIndication->GetIdentifier().empty() &&
         Trim(FGivenIndication->GetText()) == shown;
}

// Applies the same test as ControlValues, so a text accepted there as the given indication is not
// reported here as unchosen.
std::string TfrMedication::UnchosenIndication() const {
  const std::string typed = FTypedIndication->UnchosenText();
  return ShowsGivenIndication(typed) ? std::string() : typed;
}

TRef<IQDMedicationItem> TfrMedication::GetMedicationItem() {
  CollectControls();
  return FPresenter.GetMedicationItem();
}

// When the list does not offer IInterfaceList, nothing is added. Otherwise exactly one entry is
// added per call, and a failed pack look-up gives a null entry as well.
void TfrMedication::WriteToQDDrugList(const TRef<IRxPackList>& AList) {
  const TRef<TRxPack> pack = SelectedPack();
  // An entry without a pack keeps the rows aligned; the checkers skip it.
  if (const TRef<IInterfaceList> list = Supports<IInterfaceList>(AList))
    list->Add(pack ? TRef<IInterface>(TRef<IRxPack>(pack)) : nullptr);
}

void TfrMedication::DisplayCMI() {
  if (const TRef<TRxPack> pack = SelectedPack()) TCMIDisplayManager::ExecuteForPack(this, pack);
}

bool TfrMedication::CanDisplayCMI() {
  return SelectedPack() != nullptr;
}

std::string TfrMedication::SelectedDrug() {
  const TRef<TRxPack> pack = SelectedPack();
  return pack ? pack->SourcePrimaryKey() : std::string();
}

// Returns the selected concept's text, not what is typed in the box; with no selection it is empty
// even if the box shows something.
std::string TfrMedication::SelectMedicationName() {
  const TRef<IHL7CE> selected = edMedication->SelectedConcept();
  return selected ? selected->GetText() : std::string();
}

// The button visible in a state is the one that leaves it: imgCollapsed shows while the row is
// collapsed and its click expands it. The height is fixed before OnHeightChanged runs, so the host
// reads the new height when it follows the frame.
void TfrMedication::ResizeDisplay(bool Collapsed) {
  imgCollapsed->setVisible(Collapsed);
  imgExpanded->setVisible(!Collapsed);
  for (QWidget* widget : {static_cast<QWidget*>(edIndication), static_cast<QWidget*>(edNotes),
                          static_cast<QWidget*>(edERXBarcode)})
    widget->setVisible(!Collapsed);
  for (QLabel* label : {lbIndication, lbNotes, lbERXBarcode}) label->setVisible(!Collapsed);
  setFixedHeight(Collapsed ? kHeightSmall : kHeightLarge);
  if (OnHeightChanged) OnHeightChanged();
}

void TfrMedication::SetAuthorityVisible(bool value) {
  FAuthorityVisible = value;
  if (FExpanded) ResizeDisplay(false);
}

// FExpanded and the argument of ResizeDisplay have opposite senses, hence the negation. The resize
// runs even when the state is unchanged, so the host is told again.
void TfrMedication::SetExpanded(bool value) {
  FExpanded = value;
  ResizeDisplay(!value);
}

// Like the other value setters, this hands the value to the presenter's load method and shows it.
// Writing to the box alone, as edMedicationNewSelected does, leaves the loaded value as it was.
void TfrMedication::SetDose(const std::string& value) {
  FPresenter.LoadDose(value);
  edDose->setText(MedQ(value));
}

void TfrMedication::SetEndDate(const std::string& value) {
  FPresenter.LoadEndDate(value);
  edEnddate->SetHL7DateTime(value);
}

// The concept is also kept in FGivenIndication, which ShowsGivenIndication needs to recognise a
// given text that has no identifier. Passing null drops the earlier one.
void TfrMedication::SetIndication(const TRef<IHL7CE>& value) {
  FPresenter.LoadIndication(value);
  FGivenIndication = value;
  edIndication->SetSelectedConcept(value);
}

void TfrMedication::SetNotes(const std::string& value) {
  FPresenter.LoadNotes(value);
  edNotes->setText(MedQ(value));
}

void TfrMedication::SetRepeats(const std::string& value) {
  FPresenter.LoadRepeats(value);
  edRepeatPattern->setEditText(MedQ(value));
}

// The order matters: the box must have the code before its text can be read for the presenter. An
// empty code loads an empty text, whatever the box then shows.
void TfrMedication::SetRoute(const std::string& code) {
  edRoute->SetHL7Code(code);
  FPresenter.LoadRoute(code, code.empty() ? std::string() : edRoute->currentText().toStdString());
}

void TfrMedication::SetStartDate(const std::string& value) {
  FPresenter.LoadStartDate(value);
  edStartdate->SetHL7DateTime(value);
}

// The medicine itself can be changed only in a new row; the remaining editors are not touched
// here. A new row takes its background from the frame's own palette, which undoes the grey of an
// earlier call.
void TfrMedication::SetIsNew(bool value) {
  FPresenter.SetIsNew(value);
  edMedication->setReadOnly(!value);
  QPalette colours = edMedication->palette();
  colours.setColor(QPalette::Base, value ? palette().color(QPalette::Base) : QColor(Qt::lightGray));
  edMedication->setPalette(colours);
}

void TfrMedication::SetERXBarcode(const std::string& value) {
  FPresenter.LoadERXBarcode(value);
  edERXBarcode->setText(MedQ(value));
}

// The tooltip is cleared first, so the previous medicine's ingredients do not linger when the new
// one has no pack or no ingredients.
void TfrMedication::edMedicationNewSelected() {
  edMedication->setToolTip(QString());
  if (const TRef<TRxPack> pack = SelectedPack()) {
    // The likely dose replaces what was in the box even when it is empty, but an empty likely
    // route keeps the route already chosen. Both go to the editors alone and reach the presenter
    // at the next collection.
    edDose->setText(MedQ(pack->LikelyDose()));
    const std::string route = pack->LikelyRoute();
    if (!route.empty()) edRoute->SetHL7Code(route);
    SetMedicationHint(edMedication, pack);
  }
  // Runs with or without a pack and after the boxes are filled, so a listener that reads the row
  // finds the new dose and route.
  if (OnMedicationChanged) OnMedicationChanged(this);
}

// A row with an eRx barcode is locked when the focus enters it, including one whose barcode was
// typed on an earlier visit. The medicine box is not among the locked editors, its state being set
// by SetIsNew. The combo boxes and the indication are disabled instead of made read-only.
void TfrMedication::FrameEnter() {
  if (!edERXBarcode->text().isEmpty()) {
    for (QLineEdit* edit : {edDose, edNotes, edERXBarcode}) edit->setReadOnly(true);
    edStartdate->setReadOnly(true);
    edEnddate->setReadOnly(true);
    edRepeatPattern->setEnabled(false);
    edRoute->setEnabled(false);
    edIndication->setEnabled(false);
  }
}


// Moving between two editors of the row is no entry, because both ends are inside. Qt passes null
// when the focus comes from or goes to another application; null counts as outside, so returning
// to the row from there is an entry. The frame is tested by itself since isAncestorOf does not
// count a widget as its own ancestor.
void TfrMedication::FocusMoved(QWidget* from, QWidget* to) {
  const auto inside = [this](const QWidget* widget) {
    return widget && (widget == this || isAncestorOf(widget));
  };
  // The row's captions stay whether or not it has the focus: a filled row still says what each
  // of its fields holds.
  if (inside(to) && !inside(from)) FrameEnter();
}

// Collapsing hides the button just clicked and possibly the editor in use, so the focus is moved
// to the medicine box. Failing that it goes to the dose, which stays visible in both forms.
void TfrMedication::imgExpandedClick() {
  SetExpanded(false);
  if (edMedication->isVisible() && edMedication->isEnabled())
    edMedication->setFocus(Qt::OtherFocusReason);
  else if (edDose->isEnabled())
    edDose->setFocus(Qt::OtherFocusReason);
}

// The counterpart of imgExpandedClick, with the same choice of where the focus goes.
void TfrMedication::imgCollapsedClick() {
  SetExpanded(true);
  if (edMedication->isVisible() && edMedication->isEnabled())
    edMedication->setFocus(Qt::OtherFocusReason);
  else if (edDose->isEnabled())
    edDose->setFocus(Qt::OtherFocusReason);
}

// Represcribing and showing information need a text, a pack, a right and a callback. The CMI entry
// needs just the pack and the viewing right, as the row displays it itself.
void TfrMedication::PopupMenu1Popup() {
  const bool hasValue = !edMedication->text().isEmpty();
  const bool hasPack = SelectedPack() != nullptr;
  // Without a security service (or when it fails) the user has no rights here.
  TRef<IHL7Security> rights;
  // The failure is logged and caught here so that the menu still opens, with the entries that need
  // a right disabled.
  try {
    rights = PageUserRights();
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendException(e, "TfrMedication.PopupMenu1Popup", false);
  }
  const bool canView = HasPageRight(rights, &IHL7Security::CanViewMIMS);
  WritePrescription1->setEnabled(hasValue && hasPack &&
                                 HasPageRight(rights, &IHL7Security::CanPrescribe) &&
                                 WritePrescriptionCallBack != nullptr);
  OpenMIMSmedinfo1->setEnabled(hasValue && hasPack && FMIMSDrugInfoCallback != nullptr && canView);
  mniDisplayCMI->setEnabled(hasPack && canView);
  PrescriptionTypedevmode1->setVisible(IsDeveloperMode());
}

// The item is built from the editors at the moment of the click, since GetMedicationItem collects
// them first, so unsaved typing is included.
void TfrMedication::WritePrescription1Click() {
  if (WritePrescriptionCallBack)
    WritePrescriptionCallBack(GetMedicationItem(), TPrescriptionStatusType::pstNew);
}

// The callback receives the pack's key, which is empty when there is no pack; the menu disables
// the action in that case.
void TfrMedication::OpenMIMSmedinfo1Click() {
  if (FMIMSDrugInfoCallback) FMIMSDrugInfoCallback(SelectedDrug());
}

void TfrMedication::mniDisplayCMIClick() {
  DisplayCMI();
}

// Shows the type for the presenter's present state; nothing is collected first, so the latest
// typing may not be reflected.
void TfrMedication::PrescriptionTypedevmode1Click() {
  ShowMessageBox(TMsgDlgType::mtInformation,
                 PrescriptionTypeToStr(static_cast<std::int32_t>(FPresenter.PrescriptionType())));
}

// --- the row ---------------------------------------------------------------------------------

TebMedicationPanel::TebMedicationPanel(QWidget* parent) : TebFramePanel(parent) {}

// The row is created here and not in the constructor, which is why the methods below test FFrame.
// A second call keeps the existing row and what was entered in it.
void TebMedicationPanel::Initialise() {
  if (FFrame) return;
  FFrame = new TfrMedication(this);
  FFrame->setPalette(palette());
  FFrame->SetExpanded(false);
  // Today is shown; the loaded start date stays empty.
  FFrame->edStartdate->SetHL7DateTime(DateTimeToHL7Date(Now()));
  HostFrame(FFrame);
  // Connected after the frame is collapsed and hosted, so FollowFrame is not called during that
  // set-up but from the first later change of height.
  FFrame->OnHeightChanged = [this] { FollowFrame(); };
  FFrame->OnMedicationChanged = [this](TfrMedication*) { MedicationHasChanged(); };
}

void TebMedicationPanel::MedicationHasChanged() {
  if (OnMedicationChanged) OnMedicationChanged(this);
}

// A panel without its row is not valid, so calling this before Initialise gives false and not an
// error.
bool TebMedicationPanel::isValid() {
  return FFrame && FFrame->IsValid();
}

std::string TebMedicationPanel::UnchosenIndication() const {
  return FFrame ? FFrame->UnchosenIndication() : std::string();
}

bool TebMedicationPanel::IsValidAsShown() const { return FFrame && FFrame->IsValidAsShown(); }

// The message is cleared first so that no text of an earlier check survives. False with an empty
// message is also the answer when there is no row yet.
bool TebMedicationPanel::IsValidated(std::string& ErrorMessage) {
  ErrorMessage.clear();
  return FFrame && FFrame->IsValidated(FIsPastMedication, ErrorMessage);
}

// The medicine box is preferred and the dose is the fallback; if neither is visible and enabled,
// the focus stays where it is. A row on a hidden page therefore takes no focus.
void TebMedicationPanel::ManualFocus() {
  if (!FFrame) return;
  if (FFrame->edMedication->isVisible() && FFrame->edMedication->isEnabled())
    FFrame->edMedication->setFocus(Qt::OtherFocusReason);
  else if (FFrame->edDose->isVisible() && FFrame->edDose->isEnabled())
    FFrame->edDose->setFocus(Qt::OtherFocusReason);
}

bool TebMedicationPanel::IsNew() const {
  return FFrame && FFrame->IsNew();
}

// Has no effect before Initialise, and the value is not remembered for the row created later.
void TebMedicationPanel::SetIsNew(bool value) {
  if (FFrame) FFrame->SetIsNew(value);
}

TRef<TRxPack> TebMedicationPanel::SelectedMedication() {
  return FFrame ? FFrame->SelectedPack() : nullptr;
}

std::string TebMedicationPanel::SelectedMedicationName() {
  return FFrame ? FFrame->SelectMedicationName() : std::string();
}

bool TebMedicationPanel::CanDisplayCMI() {
  return FFrame && FFrame->CanDisplayCMI();
}

void TebMedicationPanel::DisplayCMI() {
  if (FFrame) FFrame->DisplayCMI();
}

// The panel supplies the past-medication flag, so one kind of row serves both current and past
// lists. This path collects the editors into the presenter and may update the start date shown.
void TebMedicationPanel::WriteToMedicationList(const TRef<IQDMedications>& MedicationList) {
  if (FFrame) FFrame->FormToMedication(MedicationList, FIsPastMedication);
}

// Writes from a copy of the presenter, so unlike WriteToMedicationList it changes neither the
// row's state nor its editors.
void TebMedicationPanel::WriteHeldMedication(const TRef<IQDMedications>& MedicationList) const {
  if (FFrame) FFrame->WriteHeldMedication(MedicationList, FIsPastMedication);
}

// Before Initialise nothing is added, not even the null entry that a row without a pack
// contributes, so the list is then one shorter than the number of panels.
void TebMedicationPanel::WriteToQDDrugList(const TRef<IRxPackList>& AList) {
  if (FFrame) FFrame->WriteToQDDrugList(AList);
}

// Must run before a grid is asked for this panel class by name. The factory makes just the panel;
// the row inside appears when Initialise is called.
void RegisterMedicationPanel() {
  TebControlGrid::RegisterControlPanelClass(
      kMedicationPanelClass, [](QWidget* owner) { return new TebMedicationPanel(owner); });
}

}  // namespace halyard
