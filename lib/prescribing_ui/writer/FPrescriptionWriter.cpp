/*
 * Builds the prescription dialog from Qt widgets and keeps them in step with the control states
 * that the presenter owns. Bind ties a control to its widget; from then on Connect carries the
 * user's input from widget to control, and ApplyState carries the presenter's changes from control
 * to widget. The shared FApplying flag marks the second direction, so that a change made by the
 * presenter is not handed back as if the user had typed it. The order of construction matters: the
 * presenter comes first, then the layout that binds to its controls, then ApplyAll, which copies
 * over whatever was set before the widgets existed.
 */
#include "prescribing_ui/writer/FPrescriptionWriter.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "htmlview_ui/HTMLView.h"
#include "medication_ui/MedicationSelectionCombos.h"
#include "medication_ui/UInteractionsDisplay.h"
#include "medication_ui/fraMedicationLookup.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"
#include "ui/ebStatusClient.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {

namespace {

constexpr int kWriterRouteTable = 162;
// The left pane's share of the width, out of 100; the right pane's stretch factor is the
// remainder, 44.
constexpr int kWriterSplitterPercent = 56;
constexpr int kWriterSplitterBar = 7;
constexpr int kWriterCloseImageIndex = 12;
constexpr const char* kWriterDateMask = "YYYYMMDD";  // dates only

QString WriterQ(const std::string& text) {
  return QString::fromStdString(text);
}

// The route list over HL7 table 0162. A table that cannot be read (the table service down) is
// logged and leaves the list empty: the writer still opens, and validation asks for a route.
class TWriterRouteCombo : public THL7LookupComboBox {
 public:
  using THL7LookupComboBox::THL7LookupComboBox;

 protected:
  // Only Exception is caught, so other failures still leave this method. The logging runs inside
  // LogWithoutRaising and tests for a missing log, because a second failure while reporting the
  // first would otherwise stop the window from opening.
  void ReadTable(TStringList& list) override {
    try {
      THL7LookupComboBox::ReadTable(list);
    } catch (const Exception& e) {
      LogWithoutRaising([&] {
        if (const TRef<IebLog> log = FrameworkLog()) {
          log->SendException(e, "TfrmPrescriptionWriter.edtRoute", false);
        }
      });
    }
  }
};

// Reports key presses and releases of a control's widget to the control.
class TWriterKeyFilter : public QObject {
 public:
  // The filter keeps plain references and owns neither the dialog nor the control. Connect passes
  // the watched widget as parent, so Qt deletes the filter together with that widget.
  TWriterKeyFilter(TfrmPrescriptionWriter& owner, TWriterControl& control, QObject* parent)
      : QObject(parent), FOwner(owner), FControl(control) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // An event filter runs before the widget handles the event, so at KeyDown the field still
    // holds the text from before the key. The base class returns false at the end, so the widget
    // still receives the key whatever KeyDown or KeyUp did with it.
    if (event->type() == QEvent::KeyRelease) FOwner.Run([this] { FControl.KeyUp(); });
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      FOwner.Run([this, key] { FControl.KeyDown(key); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TfrmPrescriptionWriter& FOwner;
  TWriterControl& FControl;
};

// Typed letters become capitals.
void WriterUpperCase(QLineEdit* edit) {
  // textEdited is emitted for the user's edits and not for setText, so the setText below does not
  // run this handler again. For the same reason, text that the presenter puts into the field is
  // not capitalised here.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    // setText moves the cursor to the end, so its place is kept and put back. With x typed after
    // the A of ABC the cursor stands at 2, and it stays at 2 in AXBC instead of jumping to 4.
    const int cursor = edit->cursorPosition();
    edit->setText(text.toUpper());
    edit->setCursorPosition(cursor);
  });
}

// A caption's carriage return breaks the line, as on the desktop.
QLabel* WriterLabel(const char* text, QWidget* parent) {
  QString caption = QString::fromUtf8(text);
  caption.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return NewPlainLabel(caption, parent);
}

// Gives back two widgets: the frame through the panel parameter, for showing and hiding the whole
// warning, and the message label as the result, for a caller that wants to change the wording. The
// frame is the parent of both labels, so deleting it deletes them.
QLabel* WriterWarningPanel(QWidget* parent, const char* text, QFrame*& panel) {
  panel = new QFrame(parent);
  panel->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QHBoxLayout(panel);
  auto* title = NewPlainLabel(QStringLiteral("Warning:"), panel);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  auto* message = NewPlainLabel(QString::fromUtf8(text), panel);
  message->setWordWrap(true);
  layout->addWidget(title);
  layout->addWidget(message, 1);
  return message;
}

}  // namespace

// ---- Construction

TfrmPrescriptionWriter::TfrmPrescriptionWriter(QWidget* AOwner) : QDialog(AOwner) {
  // BuildLayout binds widgets to the controls inside the presenter, so the presenter has to exist
  // before it. The presenter gets a reference to a dialog that has no widgets yet; what it sets on
  // its controls at this point waits there until ApplyAll. The timer and the log-in watch come
  // last because both call into the presenter.
  FPresenter = std::make_unique<TPrescriptionWriterPresenter>(*this);
  BuildLayout();
  ApplyAll();
  BindCheckEvents();
  BindDrugInformationViews();
  StartActionUpdates();
  WatchLogins();
}

TfrmPrescriptionWriter::TfrmPrescriptionWriter(QWidget* AOwner,
                                               const TRef<IRxPackList>& ACurrentMedications,
                                               const TRef<IQDAllergies>& Allergies,
                                               const TRef<IQDPrescriptionData>& prescriptionItem)
    : QDialog(AOwner) {
  // Differs from the other constructor only in what the presenter is given. The steps after it are
  // the same and in the same order, so a step added to one constructor is needed in the other too.
  FPresenter = std::make_unique<TPrescriptionWriterPresenter>(*this, ACurrentMedications, Allergies,
                                                              prescriptionItem);
  BuildLayout();
  ApplyAll();
  BindCheckEvents();
  BindDrugInformationViews();
  StartActionUpdates();
  WatchLogins();
}

TfrmPrescriptionWriter::~TfrmPrescriptionWriter() {
  // The status client's callback uses FPresenter, so the client goes before the presenter does.
  FStatusClient.reset();
  // The presenter goes first, while the widgets it may still report to exist; nothing is
  // mirrored any more.
  if (FPresenter) FPresenter->Controls().OnStateChanged = nullptr;
  FPresenter.reset();
}

void TfrmPrescriptionWriter::BuildLayout() {
  setObjectName(QStringLiteral("frmPrescriptionWriter"));
  setModal(true);
  FErrorHandler = new TRzErrorHandler(this);
  FErrorHandler->SetOKCaption(QStringLiteral("OK"));
  FErrorHandler->SetCancelCaption(QStringLiteral("Cancel"));
  FErrorHandler->SetProceedCaption(QStringLiteral("Proceed"));

  auto* layout = new QVBoxLayout(this);
  FSplitter = new QSplitter(Qt::Horizontal, this);
  // With the splitter standing for pnlMain, disabling or hiding that control acts on both panes at
  // once. The button strip is outside the splitter and is not affected.
  Bind(FPresenter->Controls().pnlMain, static_cast<QWidget*>(FSplitter));
  FSplitter->setHandleWidth(kWriterSplitterBar);
  FSplitter->setChildrenCollapsible(false);
  FSplitter->addWidget(BuildLeftPane());
  FSplitter->addWidget(BuildRightPane());
  // Stretch factors only share out the space when the window is resized later; the widths at
  // opening come from setSizes at the end of this method.
  FSplitter->setStretchFactor(0, kWriterSplitterPercent);
  FSplitter->setStretchFactor(1, 100 - kWriterSplitterPercent);
  layout->addWidget(FSplitter, 1);
  layout->addWidget(BuildButtonStrip());
  // The interaction pop-up leaves the dose and the buttons that end the item where they can be
  // read and pressed.
  {
    TWriterControls& c = FPresenter->Controls();
    std::vector<QPointer<QWidget>> keepClear;
    // This has to follow the building of the panes and the strip, which fill FWidgets. A control
    // without a widget yields null and is left out. The QPointer entries turn null by themselves
    // if a widget is deleted, so the display is not left with a dangling pointer.
    for (TWriterControl* control : {&c.edtDose, &c.btnPrintPreview, &c.btnSaveAndPrint, &c.btnCancel})
      if (QWidget* widget = FWidgets[control]) keepClear.emplace_back(widget);
    FInteractions->SetPopUpKeepClear(std::move(keepClear));
  }

  ResizeWithinScreen(*this, QSize(1460, 980));
  // 56 percent for the left pane, more where its controls need it and the screen is narrow.
  const int width = this->width();
  // The cast relies on BuildLeftPane returning its scroll area and on that being the first widget
  // added to the splitter. Changing either means changing this line.
  auto* leftScroll = static_cast<QScrollArea*>(FSplitter->widget(0));
  const int content =
      std::max(leftScroll->widget()->minimumSizeHint().width(), FInteractions->sizeHint().width());
  // The left pane has no horizontal scroll bar, so controls that do not fit would be cut off at
  // the side. The width needed is therefore the wider of the pane's minimum and the interactions
  // display, plus the vertical scroll bar and a margin.
  const int needed = content + leftScroll->verticalScrollBar()->sizeHint().width() + 24;
  // The right pane keeps at least 360 pixels, and that limit wins over the left pane's needs. At
  // width 1460 with 700 needed, 56 percent gives 817 and the right pane gets 643. At width 1000
  // with 700 needed, the left pane is held to 640 and the right gets 360.
  const int left = std::min(width - 360, std::max(width * kWriterSplitterPercent / 100, needed));
  FSplitter->setSizes({left, width - left});
}

// Stacks the sections from top to bottom in the order they are added and returns the scroll area
// around them. Sections that the presenter shows or hides are bound as a whole, so their labels
// and fields come and go together.
QWidget* TfrmPrescriptionWriter::BuildLeftPane() {
  TWriterControls& c = FPresenter->Controls();
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* pane = new QWidget(scroll);
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);

  // The patient banner.
  auto* banner = new QFrame(pane);
  banner->setObjectName(QStringLiteral("pnlPatientMain"));
  banner->setFrameShape(QFrame::StyledPanel);
  auto* bannerLayout = new QGridLayout(banner);
  auto* name = Bind(c.lblPatientName, NewPlainLabel(banner));
  QFont bold = name->font();
  bold.setBold(true);
  bold.setPointSize(bold.pointSize() + 2);
  name->setFont(bold);
  name->setWordWrap(true);
  bannerLayout->addWidget(name, 0, 0, 1, 4);
  bannerLayout->addWidget(WriterLabel("DOB", banner), 1, 0);
  bannerLayout->addWidget(Bind(c.lblPatientDOBData, NewPlainLabel(banner)), 1, 1);
  auto* medicare = Bind(c.pnlPatientMedicare, new QWidget(banner));
  auto* medicareLayout = new QHBoxLayout(medicare);
  medicareLayout->setContentsMargins(0, 0, 0, 0);
  medicareLayout->addWidget(WriterLabel("MEDICARE", medicare));
  medicareLayout->addWidget(Bind(c.lblPatientMedicareData, NewPlainLabel(medicare)), 1);
  bannerLayout->addWidget(medicare, 1, 2, 1, 2);
  bannerLayout->addWidget(WriterLabel("ADDRESS", banner), 2, 0);
  auto* address = Bind(c.lblPatientAddressData, NewPlainLabel(banner));
  address->setWordWrap(true);
  bannerLayout->addWidget(address, 2, 1, 1, 3);
  bannerLayout->setColumnStretch(3, 1);
  layout->addWidget(banner);

  // The medicine.
  auto* medication = Bind(c.gbMedication, new QGroupBox(QStringLiteral("Medication"), pane));
  auto* medicationLayout = new QVBoxLayout(medication);
  FLookup = new TfrMedicationLookup(medication);
  Bind(c.frMedicationLookup, static_cast<QWidget*>(FLookup));
  // The lookup reports through callbacks instead of Qt signals, but they still go through Run so
  // that a failure in the presenter becomes a message. Capturing by reference is fine here because
  // Run makes the call before it returns.
  FLookup->OnNewSelected = [this](const TRef<TRxPack>& pack) {
    Run([&] { FPresenter->frMedicationLookupNewSelected(pack); });
  };
  FLookup->OnPrescribableSelected = [this](const TRef<IPrescribableItem>& prescribable) {
    Run([&] { FPresenter->frMedicationLookupPrescribableSelected(prescribable); });
  };
  FLookup->OnCustomDrugEntered = [this](QObject*) {
    Run([&] { FPresenter->frMedicationLookupCustomDrugEntered(); });
  };
  medicationLayout->addWidget(FLookup);
  auto* info = Bind(c.lblPrescribingInfo, NewPlainLabel(medication));
  // Reuses the font made for the patient's name, so this text is bold and two points larger than
  // the default as well.
  info->setFont(bold);
  info->setWordWrap(true);
  medicationLayout->addWidget(info);
  layout->addWidget(medication);

  // The interactions.
  FInteractions = new TInteractionsDisplay(pane);
  FInteractions->SetAcknowledgeRequired(true);
  FInteractions->SetCloseImageIndex(kWriterCloseImageIndex);
  Bind(c.InteractionsDisplay, static_cast<QWidget*>(FInteractions));
  // The display may have no severity box. cbSeverity then stays unbound, and ApplyState passes
  // over its changes.
  if (QComboBox* severity = FInteractions->SeverityCombo()) Bind(c.cbSeverity, severity);
  layout->addWidget(FInteractions);
  QFrame* interactionsPanel = nullptr;
  // The returned label is not kept because this wording is fixed; only the frame is bound, for
  // showing and hiding.
  WriterWarningPanel(pane, kWriterInteractionsWarning, interactionsPanel);
  Bind(c.pnlInteractions, static_cast<QWidget*>(interactionsPanel));
  layout->addWidget(interactionsPanel);

  // The item: fields, script type and options, authority.
  auto* main = new QWidget(pane);
  auto* mainLayout = new QVBoxLayout(main);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  mainLayout->addWidget(BuildItemFields());
  mainLayout->addWidget(BuildScriptOptions());
  mainLayout->addWidget(BuildAuthority());
  layout->addWidget(main);

  // The information panel.
  auto* information = Bind(c.gbInformation, new QGroupBox(QStringLiteral(" Information "), pane));
  auto* informationLayout = new QHBoxLayout(information);
  FHtmlInformation = Bind(c.htmlInformation, new THTMLView(information));
  FHtmlInformation->SetDefaultFontFamily("Times New Roman");
  FHtmlInformation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FHtmlInformation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FHtmlInformation->setMinimumHeight(110);
  informationLayout->addWidget(FHtmlInformation, 1);
  FImages = Bind(c.sbImages, new QScrollArea(information));
  FImages->setFixedWidth(112);
  FImages->setMinimumHeight(110);
  informationLayout->addWidget(FImages);
  layout->addWidget(information);

  // The e-prescribing warning.
  QFrame* ePrescribing = nullptr;
  QLabel* ePrescribingText = WriterWarningPanel(pane, kWriterEPrescribingWarning, ePrescribing);
  Bind(c.pnlEPrescribing, static_cast<QWidget*>(ePrescribing));
  // Unlike the interactions warning, this message label is bound too, so a Caption set on
  // lblEPrescribing2 replaces the wording given above.
  Bind(c.lblEPrescribing2, ePrescribingText);
  layout->addWidget(ePrescribing);
  // Takes up the spare height, so that the sections stay together at the top when some of them are
  // hidden.
  layout->addStretch(1);

  scroll->setWidget(pane);
  return scroll;
}

QWidget* TfrmPrescriptionWriter::BuildItemFields() {
  TWriterControls& c = FPresenter->Controls();
  auto* panel = Bind(c.pnlMedication, new QWidget(this));
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  // The row number moves on with the last widget of each line, where row++ stands. A field added
  // to an existing line goes before that widget; otherwise it lands one row too low.
  int row = 0;
  grid->addWidget(WriterLabel("Instructions:", panel), row, 0);
  auto* instructions = Bind(c.memoInstructions, new QPlainTextEdit(panel));
  instructions->setFixedHeight(52);
  grid->addWidget(instructions, row++, 1, 1, 3);

  grid->addWidget(WriterLabel("Indication:", panel), row, 0);
  auto* indication = new QHBoxLayout();
  indication->addWidget(Bind(c.edtIndicationCustom, new QLineEdit(panel)), 1);
  auto* snomed = Bind(c.rbbSnomedSearch, new QToolButton(panel));
  snomed->setText(QStringLiteral("..."));
  indication->addWidget(snomed);
  grid->addLayout(indication, row++, 1, 1, 3);

  grid->addWidget(WriterLabel("Frequency:", panel), row, 0);
  auto* frequency = new QComboBox(panel);
  // The box must be editable before Bind, because Connect looks at isEditable once, while binding,
  // to decide whether typed text is passed on.
  frequency->setEditable(true);
  Bind(c.edtFrequency, frequency);
  grid->addWidget(frequency, row, 1);
  grid->addWidget(WriterLabel("Dose:", panel), row, 2);
  grid->addWidget(Bind(c.edtDose, new QLineEdit(panel)), row++, 3);

  grid->addWidget(WriterLabel("Route:", panel), row, 0);
  FRoute = Bind(c.edtRoute, static_cast<THL7LookupComboBox*>(new TWriterRouteCombo(panel)));
  FRoute->SetAllowBlankItem(true);
  FRoute->SetDisplayHL7Code(false);
  FRoute->SetHL7Table(kWriterRouteTable);
  grid->addWidget(FRoute, row++, 1);

  grid->addWidget(WriterLabel("Start Date:", panel), row, 0);
  auto* startDate = Bind(c.dtStartDate, new THL7DateEdit(panel));
  auto* endDate = Bind(c.dtEndDate, new THL7DateEdit(panel));
  for (THL7DateEdit* date : {startDate, endDate}) date->SetHL7MaximumMask(kWriterDateMask);
  grid->addWidget(startDate, row, 1);
  // The end date's label is bound so that the presenter can change it along with its field; the
  // start date's label is fixed.
  grid->addWidget(Bind(c.lblEndDate, WriterLabel("End Date:", panel)), row, 2);
  grid->addWidget(endDate, row++, 3);

  grid->addWidget(WriterLabel("Repeats:", panel), row, 0);
  grid->addWidget(Bind(c.edtRepeats, new QLineEdit(panel)), row, 1);
  grid->addWidget(WriterLabel("Quantity:", panel), row, 2);
  grid->addWidget(Bind(c.edtQuantity, new QLineEdit(panel)), row++, 3);

  grid->addWidget(WriterLabel("Repeats Interval (Days):", panel), row, 0);
  grid->addWidget(Bind(c.edtRepeatsInterval, new QLineEdit(panel)), row++, 1);

  grid->addWidget(WriterLabel("Annotation:", panel), row, 0);
  auto* annotation = Bind(c.memoAnnotation, new QPlainTextEdit(panel));
  annotation->setFixedHeight(44);
  grid->addWidget(annotation, row++, 1, 1, 3);

  grid->addWidget(WriterLabel("Treatment \r   Type:", panel), row, 0);
  auto* treatment = new QComboBox(panel);
  // Editable before Bind, as for the frequency. Connect also recognises this control by its
  // address and treats its typed text differently.
  treatment->setEditable(true);
  Bind(c.edtTreatmentType, treatment);
  grid->addWidget(treatment, row, 1);
  grid->addWidget(WriterLabel("Pharmacy to Dispense", panel), row, 2);
  grid->addWidget(Bind(c.edtPharmacyName, new QLineEdit(panel)), row++, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  return panel;
}

QWidget* TfrmPrescriptionWriter::BuildScriptOptions() {
  TWriterControls& c = FPresenter->Controls();
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* types = new QHBoxLayout();
  // The group makes the three script types exclude each other: checking one unchecks the one
  // before it. The buttons join it only after Bind, so each already reports its own changes.
  auto* group = new QButtonGroup(panel);
  for (auto [control, text] : {std::pair{&c.rbPBS, "PBS"}, std::pair{&c.rbPrivate, "Private"},
                               std::pair{&c.rbRPBS, "RPBS"}}) {
    auto* button = Bind(*control, new QRadioButton(QString::fromUtf8(text), panel));
    group->addButton(button);
    types->addWidget(button);
  }
  types->addStretch(1);
  layout->addLayout(types);

  auto* options = new QGridLayout();
  const std::pair<TWriterControl*, const char*> boxes[] = {
      {&c.cbBrandSubstitutionNotPermitted, "Brand Substitution Not Permitted"},
      {&c.cbPrintBrandName, "Print Brand Name On Script"},
      {&c.cbOnGoing, "Ongoing Medication"},
      {&c.cbRegulation24, "Regulation 24"},
      {&c.cbCTG, "CTG"},
      {&c.cbEmergencySupply, "Emergency Supply"},
      {&c.cbUnusualDosage, "Unusual Dosage"},
      {&c.cbExcludeASL, "Exclude from Active Script List"},
      {&c.cbSendToPharmacy, "Send To Pharmacy"}};
  int index = 0;
  for (const auto& [control, text] : boxes) {
    // Fills the grid three to a row. Index 4 (CTG) lands in row 1, column 1, and the nine boxes
    // take rows 0 to 2. The pharmacy list that follows gets index 9, which is row 3, column 0.
    options->addWidget(Bind(*control, new QCheckBox(QString::fromUtf8(text), panel)), index / 3,
                       index % 3);
    ++index;
  }
  options->addWidget(Bind(c.edtSendToPharmacy, new QComboBox(panel)), index / 3, index % 3);
  layout->addLayout(options);
  return panel;
}

// The authority pages, the earlier-authority box and the controlled drug number sit side by side
// under one holder. Each has a bound panel of its own, so the presenter can show one without the
// others.
QWidget* TfrmPrescriptionWriter::BuildAuthority() {
  TWriterControls& c = FPresenter->Controls();
  auto* holder = new QWidget(this);
  auto* holderLayout = new QVBoxLayout(holder);
  holderLayout->setContentsMargins(0, 0, 0, 0);

  auto* panel = Bind(c.pnlAuthority, new QWidget(holder));
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  // ApplyState passes the control's ItemIndex straight to the stack, so the order in which the
  // pages are added below is their meaning: 0 authority, 1 streamlined codes, 2 restricted
  // benefit, 3 hand-written, 4 Section 100. A page inserted between them would shift those after
  // it.
  auto* pages = Bind(c.pcAuthority, new QStackedWidget(panel));

  // The authority page: indications and justification, the numbers.
  auto* authority = new QWidget(pages);
  auto* authorityLayout = new QVBoxLayout(authority);
  // The same rule holds for these tabs: index 0 is the indications, 1 the clinical justification.
  auto* inner = Bind(c.pcAuthorityInner, new QTabWidget(authority));
  auto* indications = new QWidget(inner);
  auto* indicationsLayout = new QVBoxLayout(indications);
  auto* webAuthority = Bind(c.webAuthority, new THTMLView(indications));
  webAuthority->setMinimumHeight(90);
  indicationsLayout->addWidget(webAuthority, 1);
  auto* copy =
      Bind(c.RzURLLabel1,
           new QPushButton(QStringLiteral("Copy selection to Patient's Clinical Justification"),
                           indications));
  copy->setFlat(true);
  indicationsLayout->addWidget(copy, 0, Qt::AlignLeft);
  inner->addTab(indications, QStringLiteral("PBS Indications"));
  auto* justification = Bind(c.RzPanel2, new QWidget(inner));
  auto* justificationLayout = new QVBoxLayout(justification);
  justificationLayout->addWidget(
      Bind(c.mmoClinicalJustification, new QPlainTextEdit(justification)));
  inner->addTab(justification, QStringLiteral("Patient's Clinical Justification"));
  authorityLayout->addWidget(inner, 1);
  auto* numbers = Bind(c.pnlAuthorityNumber, new QWidget(authority));
  auto* numbersLayout = new QHBoxLayout(numbers);
  numbersLayout->setContentsMargins(0, 0, 0, 0);
  numbersLayout->addWidget(WriterLabel("Authority Number:", numbers));
  auto* approval = Bind(c.edtAuthorityNumber, new QLineEdit(numbers));
  WriterUpperCase(approval);
  numbersLayout->addWidget(approval, 1);
  numbersLayout->addWidget(WriterLabel("Authority Phone: 1800 888 333", numbers));
  numbersLayout->addWidget(WriterLabel("Autthority Script No:", numbers));
  auto* scriptNumber = Bind(c.lblAuthorityScriptNumber, NewPlainLabel(numbers));
  QFont bold = scriptNumber->font();
  bold.setBold(true);
  scriptNumber->setFont(bold);
  numbersLayout->addWidget(scriptNumber);
  authorityLayout->addWidget(numbers);
  pages->addWidget(authority);

  // Streamlined authority codes.
  auto* streamlined = Bind(c.grdStreamlinedAuthority, new QTableWidget(0, 2, pages));
  streamlined->setHorizontalHeaderLabels(
      {QStringLiteral("Authority code"), QStringLiteral("Indication")});
  // Whole rows and a single selection let Connect take the row of the first selected item as the
  // chosen code.
  streamlined->setSelectionBehavior(QAbstractItemView::SelectRows);
  streamlined->setSelectionMode(QAbstractItemView::SingleSelection);
  streamlined->setEditTriggers(QAbstractItemView::NoEditTriggers);
  streamlined->horizontalHeader()->setStretchLastSection(true);
  streamlined->verticalHeader()->setVisible(false);
  streamlined->setWordWrap(true);
  // The code column and every row follow their contents, also when the grid is resized and the
  // indications wrap anew.
  streamlined->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  streamlined->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  pages->addWidget(streamlined);

  // Restricted benefit indication.
  auto* restricted = new QWidget(pages);
  auto* restrictedLayout = new QVBoxLayout(restricted);
  restrictedLayout->addWidget(WriterLabel("Indication:", restricted));
  restrictedLayout->addWidget(Bind(c.webIndications, new THTMLView(restricted)), 1);
  pages->addWidget(restricted);

  // Hand-written authority: a placeholder.
  auto* handwritten = new QWidget(pages);
  auto* handwrittenLayout = new QVBoxLayout(handwritten);
  handwrittenLayout->addWidget(NewPlainLabel(QString(), handwritten));
  pages->addWidget(handwritten);

  // Section 100.
  auto* section100 = new QWidget(pages);
  auto* section100Layout = new QVBoxLayout(section100);
  section100Layout->addWidget(WriterLabel("Section 100 Indication:", section100));
  section100Layout->addWidget(Bind(c.webSection100, new THTMLView(section100)), 1);
  pages->addWidget(section100);
  pages->setMinimumHeight(170);
  panelLayout->addWidget(pages);
  holderLayout->addWidget(panel);

  auto* received = Bind(c.pnlReceivedAuthority, new QWidget(holder));
  auto* receivedLayout = new QHBoxLayout(received);
  receivedLayout->setContentsMargins(0, 0, 0, 0);
  receivedLayout->addWidget(
      Bind(c.chkReceivedAuthorityPreviously,
           new QCheckBox(QStringLiteral("Has received authority previously"), received)));
  holderLayout->addWidget(received);

  auto* arn = Bind(c.pnlARN, new QGroupBox(QStringLiteral("Controlled Drug"), holder));
  auto* arnLayout = new QHBoxLayout(arn);
  arnLayout->addWidget(Bind(c.lblARN, WriterLabel("Authorisation Reference Number", arn)));
  auto* arnEdit = Bind(c.edtARN, new QLineEdit(arn));
  WriterUpperCase(arnEdit);
  arnLayout->addWidget(arnEdit, 1);
  holderLayout->addWidget(arn);
  return holder;
}

// The abbreviated data has the only stretch in this pane, so it takes the spare height while the
// prescriber block keeps its own.
QWidget* TfrmPrescriptionWriter::BuildRightPane() {
  TWriterControls& c = FPresenter->Controls();
  auto* pane = new QWidget(this);
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* abbreviated = new QGroupBox(QStringLiteral("Abbreviated Data"), pane);
  auto* abbreviatedLayout = new QVBoxLayout(abbreviated);
  FHtmlAbbreviated = Bind(c.htmlAbbreviatedData, new THTMLView(abbreviated));
  FHtmlAbbreviated->SetDefaultFontFamily("Verdana");
  FHtmlAbbreviated->SetDefaultBackground(Qt::white);
  abbreviatedLayout->addWidget(FHtmlAbbreviated);
  layout->addWidget(abbreviated, 1);

  auto* prescriber = Bind(c.pnlPrescriber, new QFrame(pane));
  auto* grid = new QGridLayout(prescriber);
  grid->addWidget(WriterLabel("Prescriber:", prescriber), 0, 0);
  grid->addWidget(Bind(c.cbPrescribers, new QComboBox(prescriber)), 0, 1);
  auto* edit = Bind(c.btnPrescriberEdit, new QToolButton(prescriber));
  edit->setText(QStringLiteral("..."));
  grid->addWidget(edit, 0, 2);
  grid->addWidget(
      Bind(c.cbDoNotUploadPrescriptionToMyHealthRecord,
           new QCheckBox(QStringLiteral("Do not send reports to My Health Record"), prescriber)),
      1, 1, 1, 2);
  grid->addWidget(WriterLabel("Hospital (Site)", prescriber), 2, 0);
  grid->addWidget(Bind(c.edtHospital, new QLineEdit(prescriber)), 2, 1);
  auto* hospital = Bind(c.rbbHospital, new QToolButton(prescriber));
  hospital->setText(QStringLiteral("..."));
  grid->addWidget(hospital, 2, 2);
  grid->setColumnStretch(1, 1);
  layout->addWidget(prescriber);
  return pane;
}

QWidget* TfrmPrescriptionWriter::BuildButtonStrip() {
  TWriterControls& c = FPresenter->Controls();
  auto* strip = new QWidget(this);
  auto* layout = new QHBoxLayout(strip);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* type = Bind(c.pnlPrescribingType, new QWidget(strip));
  auto* typeLayout = new QHBoxLayout(type);
  typeLayout->setContentsMargins(0, 0, 0, 0);
  auto* group = new QButtonGroup(type);
  for (TWriterControl* control : {&c.sbElectronic, &c.sbPaper}) {
    auto* button = new QToolButton(type);
    // Checkable must be set before Bind. Connect tests isCheckable to choose between reporting a
    // state through toggled and reporting a press through clicked; bound earlier, these would
    // count as plain buttons.
    button->setCheckable(true);
    Bind(*control, button);
    button->setText(WriterQ(control == &c.sbElectronic
                                ? c.actPrescriptionSelectionElectronic.Caption()
                                : c.actPrescriptionSelectionPaper.Caption()));
    group->addButton(button);
    typeLayout->addWidget(button);
    // The buttons stand for their actions: pressing one (after its state is reported) runs the
    // paper / electronic switch; setting their state from a loaded script does not.
    TWriterControl* action = control == &c.sbElectronic ? &c.actPrescriptionSelectionElectronic
                                                        : &c.actPrescriptionSelectionPaper;
    // Qt emits toggled before clicked, which is why the control's Checked state is already up to
    // date when the action runs. Pressing the button that is already chosen emits clicked without
    // toggled, so its action runs again.
    connect(button, &QToolButton::clicked, this, [this, action] {
      if (!FApplying) Run([action] { action->Click(); });
    });
  }
  layout->addWidget(type);
  layout->addWidget(Bind(c.imgStatusEPrescribing, NewPlainLabel(strip)));
  auto* status =
      Bind(c.lblStatusEPrescribing, NewPlainLabel(QStringLiteral("E-Prescribing"), strip));
  layout->addWidget(status);
  auto* token = Bind(c.btnERXToken, new QToolButton(strip));
  token->setText(QStringLiteral("Token"));
  layout->addWidget(token);
  auto* logo = Bind(c.pnlMIMSLogo, new QWidget(strip));
  auto* logoLayout = new QHBoxLayout(logo);
  logoLayout->setContentsMargins(0, 0, 0, 0);
  logoLayout->addWidget(Bind(c.imgMIMS, NewPlainLabel(logo)));
  logoLayout->addWidget(Bind(c.lblMIMS, NewPlainLabel(logo)));
  layout->addWidget(logo);
  // Here the action itself is bound to the button: a press calls the action's Click, and when the
  // regular update changes its Enabled state the button follows.
  auto* cmi = Bind(c.actCMI, new QPushButton(WriterQ(c.actCMI.Caption()), strip));
  // Setting a new text on a button replaces its shortcut with the one found in that text, so
  // Ctrl+M has to be set after the caption. Giving this action a different caption later would
  // drop it.
  cmi->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  layout->addWidget(cmi);
  auto* product = Bind(c.actProductInformation,
                       new QPushButton(WriterQ(c.actProductInformation.Caption()), strip));
  layout->addWidget(product);
  layout->addStretch(1);
  // These three buttons are made without text; their captions come from their controls through
  // ApplyState.
  layout->addWidget(Bind(c.btnPrintPreview, new QPushButton(strip)));
  auto* save = Bind(c.btnSaveAndPrint, new QPushButton(strip));
  layout->addWidget(save);
  layout->addWidget(Bind(c.btnCancel, new QPushButton(strip)));
  // Measured while the button still has no caption. ApplyState uses it as the unit for negative
  // widths.
  FSaveButtonWidth = save->sizeHint().width();
  return strip;
}

// ---- Mirroring the control state

template <class W>
W* TfrmPrescriptionWriter::Bind(TWriterControl& control, W* widget) {
  // The widget takes the control's name, is entered in FWidgets for the way from control to
  // widget, and is connected for the way back. Connect decides by the widget's type and flags at
  // this moment, so those must be set beforehand. The map is keyed by the control's address, which
  // means a control must not move once it is bound. The widget is returned so that the call can
  // stand inside addWidget.
  widget->setObjectName(WriterQ(control.Name()));
  FWidgets[&control] = widget;
  Connect(control, widget);
  return widget;
}

// Runs the call at once and turns a std::exception into a warning box, because Qt does not support
// exceptions passing through its event loop. PassOnOutOfMemory sees the exception before any box
// is built.
void TfrmPrescriptionWriter::Run(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    // Nothing may leave a slot: the failure is the user's message.
    PassOnOutOfMemory(e);
    ShowWarning(e.what());
  }
}

// Picks the signal that carries the user's input by testing the widget's type, from the special to
// the general: a date edit is also a QLineEdit, and the route list is also a QComboBox, so each
// must be tested before its base. Labels, HTML views and panels match no branch and get no
// connection.
void TfrmPrescriptionWriter::Connect(TWriterControl& control, QWidget* widget) {
  TWriterControl* target = &control;
  if (auto* edit = qobject_cast<THL7DateEdit*>(widget)) {
    // A date is read when the editing ends, since a half-typed one has no value yet. Text that
    // TryHL7TSToDateTime refuses leaves the control's date as it was.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, target] {
      if (FApplying) return;
      TDateTime date = 0;
      if (TryHL7TSToDateTime(edit->HL7DateTime(), date)) Run([&] { target->SetDate(date); });
    });
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    connect(line, &QLineEdit::textChanged, this, [this, target](const QString& text) {
      if (!FApplying) Run([&] { target->SetText(text.toStdString()); });
    });
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, target] {
      if (!FApplying) Run([&] { target->SetText(memo->toPlainText().toStdString()); });
    });
  } else if (auto* route = qobject_cast<THL7LookupComboBox*>(widget)) {
    connect(route, &QComboBox::currentIndexChanged, this, [this, route, target](int) {
      if (FApplying) return;
      // The control needs the table's codes before one can be selected by code, so they are copied
      // first if the list has been filled since the last time.
      RouteTableLoaded();
      target->SelectCode(route->HL7Code());
      if (target->OnChange) Run(target->OnChange);
    });
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // activated is emitted when the user picks an entry, even the one already chosen, and not when
    // the program sets the index. An editable box hands over its text, any other box calls
    // OnChange.
    connect(combo, &QComboBox::activated, this, [this, combo, target](int index) {
      if (FApplying) return;
      target->SetItemIndex(index);
      if (combo->isEditable()) {
        Run([&] { target->SetText(combo->currentText().toStdString()); });
      } else if (target->OnChange) {
        Run(target->OnChange);
      }
    });
    if (combo->isEditable() && target == &FPresenter->Controls().edtTreatmentType) {
      // A typed treatment type is added to the annotation, so it counts once the typing ends:
      // every keystroke would add another beginning of it.
      connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, combo, target] {
        if (!FApplying) Run([&] { target->SetText(combo->currentText().toStdString()); });
      });
    } else if (combo->isEditable()) {
      connect(combo, &QComboBox::editTextChanged, this, [this, target](const QString& text) {
        if (!FApplying) Run([&] { target->SetText(text.toStdString()); });
      });
    }
  } else if (auto* check = qobject_cast<QAbstractButton*>(widget); check && check->isCheckable()) {
    // In an exclusive group one press gives two reports: going from PBS to Private sends false to
    // rbPBS and true to rbPrivate.
    connect(check, &QAbstractButton::toggled, this, [this, target](bool on) {
      if (!FApplying) Run([&] { target->SetChecked(on); });
    });
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    connect(button, &QAbstractButton::clicked, this, [this, target] {
      if (!FApplying) Run([&] { target->Click(); });
    });
  } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
    connect(table, &QTableWidget::itemSelectionChanged, this, [this, table, target] {
      if (FApplying) return;
      const QList<QTableWidgetItem*> selected = table->selectedItems();
      // With no row selected the control gets -1, the same value that clears the selection in
      // ApplyState.
      target->SetItemIndex(selected.isEmpty() ? -1 : selected.first()->row());
      if (target->OnChange) Run(target->OnChange);
    });
  }
  // Date edits count as line edits here and get the filter too. Combo boxes do not, so their
  // controls receive no KeyDown or KeyUp.
  if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)) {
    widget->installEventFilter(new TWriterKeyFilter(*this, control, widget));
  }
}

// Copies the route table from the combo box into the control, which keeps its own items and codes.
// An equal number of entries is taken to mean that the copy has been made, so repeated calls cost
// little; an empty table matches an empty control and nothing happens.
void TfrmPrescriptionWriter::RouteTableLoaded() {
  TWriterControl& route = FPresenter->Controls().edtRoute;
  if (!FRoute || static_cast<int>(route.Codes().size()) == FRoute->CodeList().Count()) return;
  std::vector<std::string> items;
  std::vector<std::string> codes;
  const TStringList& list = FRoute->CodeList();
  for (int i = 0; i < list.Count(); ++i) {
    // An entry holds the code as its name and the text as its value: PO=Oral gives the code PO and
    // the item Oral.
    codes.push_back(list.Names(i));
    items.push_back(list.ValueFromIndex(i));
  }
  // The earlier value is put back instead of false, so that a call made while another change is
  // being applied does not lift the guard too soon.
  const bool applying = FApplying;
  FApplying = true;
  route.SetItems(std::move(items), std::move(codes));
  FApplying = applying;
}

// Copies one aspect of a control to its widget. The form has no entry in FWidgets and only its
// caption is used, as the window title. A control without a widget is passed over, so the
// presenter may set state that this layout does not show.
void TfrmPrescriptionWriter::ApplyState(TWriterControl& control, TWriterAspect aspect) {
  if (&control == &FPresenter->Controls().Form) {
    if (aspect == TWriterAspect::Caption) setWindowTitle(WriterQ(control.Caption()));
    return;
  }
  auto it = FWidgets.find(&control);
  if (it == FWidgets.end()) return;
  QWidget* widget = it->second;
  // Two guards are needed. The blocker silences only this widget, while a change can make others
  // speak: checking a radio button unchecks its neighbour, whose toggled signal is still emitted.
  // FApplying makes the handlers in Connect ignore it. The old value is restored at the end
  // because one applied change can lead to another.
  const bool applying = FApplying;
  FApplying = true;
  const QSignalBlocker blocker(widget);
  switch (aspect) {
    case TWriterAspect::Enabled:
      widget->setEnabled(control.Enabled());
      break;
    case TWriterAspect::Visible:
      widget->setVisible(control.Visible());
      break;
    case TWriterAspect::Hint:
      widget->setToolTip(AsPlainText(WriterQ(control.Hint())));
      break;
    case TWriterAspect::Focus:
      widget->setFocus();
      break;
    case TWriterAspect::ReadOnly:
      if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setReadOnly(control.ReadOnly());
      } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        memo->setReadOnly(control.ReadOnly());
      } else {
        // Check boxes, radio buttons and lists take no input while read-only.
        widget->setAttribute(Qt::WA_TransparentForMouseEvents, control.ReadOnly());
        widget->setFocusPolicy(control.ReadOnly() ? Qt::NoFocus : Qt::StrongFocus);
      }
      break;
    case TWriterAspect::Text:
      if (auto* view = qobject_cast<THTMLView*>(widget)) {
        view->LoadFromString(control.Text());
      } else if (qobject_cast<THL7DateEdit*>(widget)) {
        // Date edits show their date.
      } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // Text that is already there is not set again. A keystroke can come back here as a Text
        // change, and setText would then move the cursor to the end while the user is typing in
        // the middle. The memo and the editable box below are compared for the same reason.
        if (line->text().toStdString() != control.Text()) line->setText(WriterQ(control.Text()));
      } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        if (memo->toPlainText().toStdString() != control.Text()) {
          memo->setPlainText(WriterQ(control.Text()));
        }
      } else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->isEditable()) {
        if (combo->currentText().toStdString() != control.Text()) {
          combo->setEditText(WriterQ(control.Text()));
        }
      }
      break;
    case TWriterAspect::Caption:
      if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(WriterQ(control.Caption()));
      } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(WriterQ(control.Caption()));
      } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(WriterQ(control.Caption()));
      }
      break;
    case TWriterAspect::Checked:
      if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setChecked(control.Checked());
      break;
    case TWriterAspect::Date:
      if (auto* edit = qobject_cast<THL7DateEdit*>(widget)) {
        // The empty date is shown as an empty field and not as a real day.
        edit->SetHL7DateTime(control.Date() == kEmptyItemDate
                                 ? std::string()
                                 : DateTimeToHL7TS(control.Date(), 2, false));
      }
      break;
    case TWriterAspect::Items:
      if (qobject_cast<THL7LookupComboBox*>(widget)) break;  // the table fills it
      if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // clear also wipes what the user typed, so an editable box gets its text back after the
        // refill. Qt selects the first entry added to an empty box; the index is set to -1 so that
        // nothing counts as chosen until an ItemIndex follows.
        const QString text = combo->currentText();
        combo->clear();
        for (const std::string& item : control.Items()) combo->addItem(WriterQ(item));
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) combo->setEditText(text);
      } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        tabs->tabBar()->setVisible(true);
      }
      break;
    case TWriterAspect::ItemIndex:
      if (auto* route = qobject_cast<THL7LookupComboBox*>(widget)) {
        // The route goes by its code and not by its index, so its position in the table does not
        // matter.
        route->SetHL7Code(control.SelectedCode());
      } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        combo->setCurrentIndex(control.ItemIndex());
        // setCurrentIndex overwrites the edit text with the chosen entry, or empties it for -1.
        // The control's text is therefore written afterwards: a frequency typed freely, with index
        // -1, stays visible.
        if (combo->isEditable()) combo->setEditText(WriterQ(control.Text()));
      } else if (auto* stack = qobject_cast<QStackedWidget*>(widget)) {
        // A stack or tab widget always shows a page, so a negative index leaves the current one in
        // place.
        if (control.ItemIndex() >= 0) stack->setCurrentIndex(control.ItemIndex());
      } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        if (control.ItemIndex() >= 0) tabs->setCurrentIndex(control.ItemIndex());
      } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
        // Clearing first means that index -1 ends with no row selected.
        table->clearSelection();
        if (control.ItemIndex() >= 0) table->selectRow(control.ItemIndex());
      }
      break;
    case TWriterAspect::Rows:
      if (auto* table = qobject_cast<QTableWidget*>(widget)) {
        const auto& rows = control.Rows();
        table->clearContents();
        table->setRowCount(static_cast<int>(rows.size()));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
          const auto& cells = rows[static_cast<std::size_t>(r)];
          // Stops at the shorter of grid and row: a row of three cells shows its first two in the
          // two-column grid, and a row with one cell leaves the second column empty. The table
          // owns the new items and deletes them when the contents are cleared.
          for (int col = 0; col < table->columnCount() && col < static_cast<int>(cells.size());
               ++col) {
            auto* cell = new QTableWidgetItem(WriterQ(cells[static_cast<std::size_t>(col)]));
            // The wrapped indications read from the top of their row.
            if (col == 1) cell->setTextAlignment(Qt::AlignTop | Qt::AlignLeft);
            table->setItem(r, col, cell);
          }
        }
        table->resizeRowsToContents();
      }
      break;
    case TWriterAspect::Font: {
      // Starts from the widget's present font, so only the weight comes from the control; family
      // and size stay as the layout chose them.
      QFont font = widget->font();
      font.setBold(control.Bold());
      widget->setFont(font);
      break;
    }
    case TWriterAspect::Width:
      // A negative width counts in save buttons: with FSaveButtonWidth at 80, -2 gives 160 pixels.
      // A positive one is in pixels, and 0 leaves the widget as it is. Only the minimum is set, so
      // the layout may still make the widget wider.
      if (control.Width() < 0) {
        widget->setMinimumWidth(FSaveButtonWidth * -control.Width());
      } else if (control.Width() > 0) {
        widget->setMinimumWidth(control.Width());
      }
      break;
  }
  FApplying = applying;
}

// From here on the presenter's changes reach the widgets as they happen; the loop then brings over
// the state from before. It needs the finished layout, since controls without a widget are
// skipped.
void TfrmPrescriptionWriter::ApplyAll() {
  TWriterControls& c = FPresenter->Controls();
  c.OnStateChanged = [this](TWriterControl& control, TWriterAspect aspect) {
    ApplyState(control, aspect);
  };
  // Must precede the loop, so that the route control knows its codes when its selection is
  // applied.
  RouteTableLoaded();
  // Everything the presenter set before the widgets existed.
  for (TWriterControl* control : c.All()) {
    // Captions and hints the presenter left empty keep the layout's own.
    if (!control->Caption().empty()) ApplyState(*control, TWriterAspect::Caption);
    if (!control->Hint().empty()) ApplyState(*control, TWriterAspect::Hint);
    // The order counts. Items and rows come before ItemIndex, because refilling a box drops its
    // choice and a grid row must exist before it can be selected.
    for (TWriterAspect aspect :
         {TWriterAspect::Items, TWriterAspect::Rows, TWriterAspect::Text, TWriterAspect::Checked,
          TWriterAspect::ItemIndex, TWriterAspect::Enabled, TWriterAspect::ReadOnly,
          TWriterAspect::Font}) {
      ApplyState(*control, aspect);
    }
    // Only the hidden state is applied: child widgets appear with the window unless they were
    // hidden explicitly.
    if (!control->Visible()) ApplyState(*control, TWriterAspect::Visible);
  }
  setWindowTitle(WriterQ(c.Form.Caption()));
  FLookup->setFocus();
}

// ---- The window

// The actions that decide their own state (prescriber editor, product information, CMI, add
// item, token) are asked again a few times a second while the window is open, as a desktop
// action list asks on idle. A failing update is logged once and the timer keeps going.
void TfrmPrescriptionWriter::WatchLogins() {
  // Follows the framework's status events and tells the presenter when one of type
  // kWriterLoginStatusEvent arrives; other types are ignored. The callback is set before the
  // client becomes active, so that the first event already finds it. Without a status manager the
  // client exists but stays inactive.
  FStatusClient = std::make_unique<TStatusClient>();
  FStatusClient->SetOnStatusChange(
      [this](TObject*, int eventType, const std::string&, int, TObject*) {
        if (eventType == kWriterLoginStatusEvent) Run([this] { FPresenter->UserChanged(); });
      });
  try {
    const TRef<IFramework> framework = Framework();
    if (framework && framework->StatusManager()) FStatusClient->SetActive(true);
  } catch (const Exception&) {
    // No framework's status manager (a window made without one): no log-ins to follow.
  }
}

void TfrmPrescriptionWriter::StartActionUpdates() {
  // The timer is a child of the dialog and is deleted with it. It starts during construction, so
  // updates may run before the window is first shown.
  auto* timer = new QTimer(this);
  timer->setInterval(kActionUpdateIntervalMs);
  connect(timer, &QTimer::timeout, this, [this] { UpdateActions(); });
  timer->start();
}

// Asks the actions in one try block, so a failure skips those after it until the next tick, when
// all are asked again. Run is not used here: it would open a warning box at each tick for as long
// as the failure lasts.
void TfrmPrescriptionWriter::UpdateActions() {
  if (!FPresenter) return;
  try {
    FPresenter->actPrescriberEditUpdate();
    FPresenter->actProductInformationUpdate();
    FPresenter->actCMIUpdate();
    FPresenter->actAddItemUpdate();
    FPresenter->actEPrescribingTokenCommunicationUpdate();
  } catch (const Exception& e) {
    if (FActionUpdateFailed) return;
    // Set before the logging and not cleared here, so later failures of a different kind are not
    // logged either.
    FActionUpdateFailed = true;
    LogWithoutRaising([&] {
      if (const TRef<IebLog> log = FrameworkLog()) {
        log->SendException(e, "TfrmPrescriptionWriter.UpdateActions", false);
      }
    });
  }
}

bool TfrmPrescriptionWriter::InteractionsAcknowledgeRequired() {
  // The null test answers false for a call that comes before BuildLayout has created the display.
  return FInteractions != nullptr && FInteractions->AcknowledgeRequired();
}

void TfrmPrescriptionWriter::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window gets a show event each time it is shown again, but the presenter's FormShow must run
  // once. The flag is set before that call, so a further show event arriving while FormShow is
  // still working does not start it anew.
  if (FShown) return;
  FShown = true;
  Run([this] { FPresenter->FormShow(); });
}

// Finds a widget by its control's name. An unknown name and a control without a widget both give
// null, so the caller has to test the result.
QWidget* TfrmPrescriptionWriter::Widget(const std::string& controlName) const {
  TWriterControl* control = FPresenter->Controls().Find(controlName);
  auto it = control ? FWidgets.find(control) : FWidgets.end();
  return it == FWidgets.end() ? nullptr : it->second;
}

void TfrmPrescriptionWriter::ShowWarning(const std::string& text) {
  ShowPlainMessageBox(QMessageBox::Warning, this, windowTitle(), WriterQ(text), QMessageBox::Ok);
}

void TfrmPrescriptionWriter::CloseWithResult(TWriterModalResult result) {
  // done closes the dialog and ends exec with this result. Any value other than mrOK counts as a
  // rejection.
  done(result == TWriterModalResult::mrOK ? QDialog::Accepted : QDialog::Rejected);
}

// This and the following lookup methods let the presenter drive the medicine lookup without
// holding the widget. They use FLookup untested, so they may be called only once BuildLayout has
// run, not from the presenter's constructor.
void TfrmPrescriptionWriter::LookupSelectMedication(const TRef<TRxPack>& pack) {
  FLookup->SelectMedication(pack);
}

void TfrmPrescriptionWriter::LookupSelectCustomDrug(const TRef<TRxPack>& pack) {
  FLookup->SelectCustomDrug(pack);
}

std::string TfrmPrescriptionWriter::LookupText() {
  return FLookup->EnteredDrugName();
}

void TfrmPrescriptionWriter::LookupSetTextUnfiltered(const std::string& text) {
  TPrescribingMedicationSelectionCombo& edit = FLookup->edMedicationSelection();
  // The filter is suspended just around setText, so that a name put in by the program is not
  // treated like typing. It is switched on again afterwards whatever its state was before.
  edit.SetFilterSuspended(true);
  edit.setText(WriterQ(text));
  edit.SetFilterSuspended(false);
}

TRef<TRxPack> TfrmPrescriptionWriter::LookupCustomPack() {
  return FLookup->CustomPack();
}

void TfrmPrescriptionWriter::LookupSetKeepAIP(bool value) {
  FLookup->SetKeepAIP(value);
}

void TfrmPrescriptionWriter::LookupEquivalentPacks() {
  FLookup->actEquivalentPacksExecute();
}

void TfrmPrescriptionWriter::FocusLookup() {
  FLookup->setFocus();
}

}  // namespace halyard
