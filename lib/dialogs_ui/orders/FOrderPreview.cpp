/*
 * Runs the modal dialog that shows an order as HTML, takes the printer, paper and consent choices,
 * and renders the order to paper. The form decides little itself: widget signals go to the
 * presenter, which answers through the view calls, and StateChanged then copies its whole state
 * back into the widgets. FSyncing is raised during such copying so that the widgets' own change
 * signals are not taken for the user's. The first show fills the printer list before starting the
 * presenter, and closing is refused while the presenter is sending. Printing goes through a
 * temporary PDF, which is given to FOutput when that is set and otherwise to CUPS.
 */
#include "dialogs_ui/orders/FOrderPreview.h"

#include <QCloseEvent>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Exception.h"
#include "core/UserMessages.h"
#include "dialogs_ui/DialogActions.h"
#include "html/seams/HTMLPageRendererIntf.h"
#include "htmlview_ui/HTMLView.h"
#include "print/PrintExceptions.h"
#include "print/PrinterSystemIntf.h"
#include "print/ebPrinterManager.h"
#include "print_ui/CupsPrinterSystem.h"
#include "print_ui/FPrinterSetup.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// Also fixes the size of the page bitmaps: A4 is about 8.27 inches wide, so with half-inch side
// margins each page is rendered about 7.27 * 300 = 2180 pixels wide. Raising it makes the bitmaps
// grow with the square of the change.
constexpr int kOrderPreviewPrintDpi = 300;
constexpr const char* kOrderPreviewJobTitle = "Order";

QString OrderPreviewText(const std::string& text) {
  return QString::fromStdString(text);
}

QRadioButton* OrderPreviewChoice(QWidget* parent, QHBoxLayout* row, const char* caption) {
  auto* button = new QRadioButton(caption, parent);
  row->addWidget(button);
  return button;
}

// A choice that is neither Yes nor No leaves both buttons clear, so an unanswered question can be
// shown as such. setChecked emits toggled but not clicked, so the consent handlers, which listen
// to clicked, do not run from here.
void OrderPreviewSetChoice(QRadioButton* yes, QRadioButton* no, TConsentChoice choice) {
  // Exclusive buttons cannot all be cleared while exclusive.
  yes->setAutoExclusive(false);
  no->setAutoExclusive(false);
  yes->setChecked(choice == TConsentChoice::Yes);
  no->setChecked(choice == TConsentChoice::No);
  yes->setAutoExclusive(true);
  no->setAutoExclusive(true);
}

// Equal text is not written again, because setText moves the caret to the end and drops the undo
// history, which would disturb someone typing in the middle of the field.
void OrderPreviewSetEdit(QLineEdit* edit, const std::string& text) {
  const QString value = OrderPreviewText(text);
  if (edit->text() != value) edit->setText(value);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TOrderPreviewPrinting

void TOrderPreviewPrinting::ResetCurrentPrinterToSessionDefault() {
  PrinterManager()->ResetCurrentPrinterToSessionDefault();
}

void TOrderPreviewPrinting::ApplyPrinterSetup(const std::string& printerName) {
  PrinterManager()->ApplyPrinterSetup(printerName);
}

int TOrderPreviewPrinting::CurrentPrinterIndex() {
  return PrinterSystem()->PrinterIndex();
}

void TOrderPreviewPrinting::SetLastSelectedPrinter(int index) {
  PrinterManager()->SetLastSelectedPrinter(index);
}

// Pages count from 1 and both ends are included. toPage may exceed the document: 1 to 99 on a
// 3-page order prints pages 1 to 3. Each page is drawn as a picture, so the print matches the
// renderer's layout and not Qt's.
void TOrderPreviewPrinting::PrintHTML(const std::string& html, const TOrderPrintMargins& margins,
                                      int fromPage, int toPage) {
  const TRef<IHTMLPageRenderer> renderer = HTMLPageRenderer();
  if (!renderer) throw EQDPrinterException("No page renderer to print the order with");
  const TRef<IHTMLPagedDocument> pages = renderer->Paginate(html, THTMLPageOptions{});
  const int last = std::min(toPage, static_cast<int>(pages->PageCount()));
  // Covers a range that starts past the end, and an empty document, where last is 0. Nothing is
  // printed and no error is raised.
  if (fromPage > last) return;
  // The file is deleted when this object goes out of scope, so whoever receives its name below
  // must have finished with it on returning. The name is complete only after open() has replaced
  // the X's.
  QTemporaryFile file(QDir::tempPath() + "/halyard_order_XXXXXX.pdf");
  if (!file.open()) throw EQDPrinterException("Unable to write the order for printing");
  {
    // The inner block ends the painter and then the writer, in reverse order of declaration, which
    // completes the PDF before the file is handed on.
    QPdfWriter writer(&file);
    writer.setResolution(kOrderPreviewPrintDpi);
    // Set before the painter starts, so that its viewport is already the area inside the margins.
    // The margins are in inches.
    writer.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(margins.Left, margins.Top, margins.Right, margins.Bottom), QPageLayout::Inch));
    writer.setTitle(kOrderPreviewJobTitle);
    QPainter painter(&writer);
    const QRect area = painter.viewport();
    for (int page = fromPage; page <= last; ++page) {
      // The writer begins on a fresh page, so a new one is asked for only from the second page on;
      // otherwise the print would open with a blank sheet.
      if (page > fromPage) writer.newPage();
      const THTMLBitmap bitmap = pages->RenderPage(page - 1, area.width());
      // The new page has already been started, so a page that renders empty stays blank and the
      // later ones keep their places.
      if (bitmap.Width <= 0 || bitmap.Height <= 0) continue;
      // QImage uses the bitmap's pixels without copying them, so the bitmap must outlive it. No
      // row length is passed, so rows must be packed at four bytes per pixel.
      const QImage image(reinterpret_cast<const uchar*>(bitmap.Pixels.data()), bitmap.Width,
                         bitmap.Height, QImage::Format_ARGB32);
      // Fits the picture into the printable area without distortion, from the top left. A 2180 x
      // 4000 picture in a 2180 x 3300 area becomes about 1798 x 3300.
      const QSize size = image.size().scaled(area.size(), Qt::KeepAspectRatio);
      painter.drawImage(QRect(QPoint(0, 0), size), image);
    }
  }
  // The readers open the file by name, so bytes still buffered here would be missing for them.
  file.flush();
  if (FOutput) {
    FOutput(file.fileName().toStdString(), kOrderPreviewJobTitle);
    return;
  }
  auto cups = Supports<TCupsPrinterSystem>(PrinterSystem());
  if (!cups) throw EQDPrinterException("No printer to print the order on");
  cups->PrintFile(file.fileName().toStdString(), kOrderPreviewJobTitle);
}

// ---------------------------------------------------------------------------------------------
// TFrmOrderPreview

namespace {

// Only a missing printer is filled in; the other services stay as the caller gave them.
TOrderPreviewServices OrderPreviewServicesOrDefault(TOrderPreviewServices services) {
  if (!services.Printer) services.Printer = std::make_shared<TOrderPreviewPrinting>();
  return services;
}

}  // namespace

// The order matters: BuildControls asks the presenter what to show, so the presenter must exist
// first, and it gets its view only once there are widgets for its calls to reach.
TFrmOrderPreview::TFrmOrderPreview(QWidget* owner, const TOrderPreviewRequest& request,
                                   TOrderPreviewServices services)
    : QDialog(owner),
      FPresenter(std::make_unique<TOrderPreviewPresenter>(
          request, OrderPreviewServicesOrDefault(std::move(services)))) {
  BuildControls();
  FPresenter->SetView(this);
}

TFrmOrderPreview::TFrmOrderPreview(QWidget* owner, const std::string& html,
                                   TOrderPreviewServices services)
    : QDialog(owner),
      FPresenter(std::make_unique<TOrderPreviewPresenter>(
          html, OrderPreviewServicesOrDefault(std::move(services)))) {
  BuildControls();
  FPresenter->SetView(this);
}

// Detached first, so that the presenter holds no pointer to a form whose members are being
// destroyed.
TFrmOrderPreview::~TFrmOrderPreview() {
  FPresenter->SetView(nullptr);
}

void TFrmOrderPreview::BuildControls() {
  setWindowTitle(kOrderPreviewCaption);
  setObjectName("FrmOrderPreview");
  ResizeWithinScreen(*this, QSize(900, 760));
  FErrorHandler = new TRzErrorHandler(this);
  FErrorHandler->SetCaption("Validation");
  FErrorHandler->SetOKCaption("OK");
  FErrorHandler->SetCancelCaption("Cancel");
  FErrorHandler->SetProceedCaption("Proceed");

  auto* layout = new QVBoxLayout(this);
  HTMLViewer1 = new THTMLView(this);
  HTMLViewer1->setObjectName("HTMLViewer1");
  HTMLViewer1->SetDefaultFontFamily("Times New Roman");
  layout->addWidget(HTMLViewer1, 1);

  auto* options = new QHBoxLayout;
  layout->addLayout(options);

  gbPrintConfiguration = new QGroupBox("Order Print Configuration", this);
  auto* print = new QVBoxLayout(gbPrintConfiguration);
  print->addWidget(NewPlainLabel("Printer Setup", gbPrintConfiguration));
  auto* printerRow = new QHBoxLayout;
  rcbPrinters = new QComboBox(gbPrintConfiguration);
  rcbPrinters->setObjectName("rcbPrinters");
  rcbPrinters->setMinimumContentsLength(22);
  btnPrinterProperties = new QPushButton("Printer Properties...", gbPrintConfiguration);
  btnPrinterProperties->setToolTip("Properties");
  printerRow->addWidget(rcbPrinters, 1);
  printerRow->addWidget(btnPrinterProperties);
  print->addLayout(printerRow);
  auto* paperRow = new QHBoxLayout;
  rbPlainPaper = new QRadioButton("Plain Paper", gbPrintConfiguration);
  rbPrePrintedPaper = new QRadioButton("Pre-printed Paper", gbPrintConfiguration);
  // Checked before the toggled handlers are connected, so this initial mark does not reach the
  // presenter.
  rbPlainPaper->setChecked(true);
  paperRow->addWidget(rbPlainPaper);
  paperRow->addWidget(rbPrePrintedPaper);
  paperRow->addStretch();
  print->addLayout(paperRow);
  options->addWidget(gbPrintConfiguration, 3);

  // Fills the caller's widget pointers through references. Radio buttons exclude each other among
  // siblings, so each question needs a group box of its own; under a common parent an SMS answer
  // would clear the email one.
  auto consentGroup = [this, options](const char* caption, const char* editCaption,
                                      QRadioButton*& yes, QRadioButton*& no, QLabel*& label,
                                      QLineEdit*& edit) {
    auto* group = new QGroupBox(caption, this);
    auto* column = new QVBoxLayout(group);
    auto* row = new QHBoxLayout;
    yes = OrderPreviewChoice(group, row, "Yes");
    no = OrderPreviewChoice(group, row, "No");
    row->addStretch();
    column->addLayout(row);
    label = NewPlainLabel(editCaption, group);
    edit = new QLineEdit(group);
    label->setBuddy(edit);
    column->addWidget(label);
    column->addWidget(edit);
    options->addWidget(group, 2);
    return group;
  };
  rgConsentEmailNotification = consentGroup("Send Email Notification To Patient", "Email Address",
                                            rbEmailYes, rbEmailNo, lblEMail, edEMail);
  edEMail->setObjectName("edEMail");
  rgConsentSMSNotification = consentGroup("Send SMS Notification To Patient", "Mobile Number",
                                          rbSMSYes, rbSMSNo, lblMobile, edMobile);
  edMobile->setObjectName("edMobile");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOK = new QPushButton(kSendCaption, this);
  btnOK->setObjectName("btnOK");
  btnCancel = new QPushButton(kCancelCaption, this);
  btnCancel->setObjectName("btnCancel");
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  // Decided once, here: StateChanged later enables or disables these groups but does not show them
  // again.
  const bool consent = FPresenter->ConsentVisible() && !FPresenter->IsPreviewOnly();
  rgConsentEmailNotification->setVisible(consent);
  rgConsentSMSNotification->setVisible(consent);

  connect(btnOK, &QPushButton::clicked, this,
          [this] { ReportedDialogAction([this] { RzDialogButtons1ClickOk(); }); });
  // reject is virtual, so the click runs this form's override and is refused during sending.
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnPrinterProperties, &QPushButton::clicked, this,
          [this] { ReportedDialogAction([this] { ActEditPrinterExecute(); }); });
  connect(rcbPrinters, &QComboBox::currentIndexChanged, this, [this] {
    if (!FSyncing) ReportedDialogAction([this] { rcbPrintersChange(); });
  });
  // Switching paper toggles both buttons, and only the one being checked reports. Going from plain
  // to pre-printed gives a single SetPlainPaper(false).
  auto paper = [this](bool plain) {
    return [this, plain](bool checked) {
      if (checked && !FSyncing)
        ReportedDialogAction([this, plain] { FPresenter->SetPlainPaper(plain); });
    };
  };
  connect(rbPlainPaper, &QRadioButton::toggled, this, paper(true));
  connect(rbPrePrintedPaper, &QRadioButton::toggled, this, paper(false));
  auto choice = [this](bool email, TConsentChoice value) {
    return [this, email, value] {
      ReportedDialogAction([this, email, value] {
        if (email)
          FPresenter->EmailChoiceClicked(value);
        else
          FPresenter->SMSChoiceClicked(value);
      });
    };
  };
  // Clicks only: choices the presenter makes itself are not the user's.
  connect(rbEmailYes, &QRadioButton::clicked, this, choice(true, TConsentChoice::Yes));
  connect(rbEmailNo, &QRadioButton::clicked, this, choice(true, TConsentChoice::No));
  connect(rbSMSYes, &QRadioButton::clicked, this, choice(false, TConsentChoice::Yes));
  connect(rbSMSNo, &QRadioButton::clicked, this, choice(false, TConsentChoice::No));
  edEMail->installEventFilter(this);
  edMobile->installEventFilter(this);
}

// Returning true swallows a key before the field sees it. That is done only for presses in the
// mobile field; releases are reported to the presenter and still passed on.
bool TFrmOrderPreview::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edMobile && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.isEmpty()) return false;  // cursor and editing keys
    // Backspace and Ctrl combinations also carry text (Backspace is character 8), so they reach
    // this test too, and a stricter MobileKeyAccepted could stop them working.
    return !TOrderPreviewPresenter::MobileKeyAccepted(text.at(0).unicode());
  }
  if (event->type() == QEvent::KeyRelease && (watched == edMobile || watched == edEMail)) {
    auto* key = static_cast<QKeyEvent*>(event);
    // A held key can send repeated releases; only the real one is reported.
    if (key->isAutoRepeat()) return false;
    const std::string text = static_cast<QLineEdit*>(watched)->text().toStdString();
    // The press has been handled by now, so the text already includes its effect. The Control key
    // is translated to the presenter's own code; other keys pass as Qt numbers.
    ReportedDialogAction([&] {
      if (watched == edEMail)
        FPresenter->EmailKeyUp(text);
      else
        FPresenter->MobileKeyUp(text,
                                key->key() == Qt::Key_Control ? kOrderPreviewCtrlKey : key->key());
    });
    return false;
  }
  return QDialog::eventFilter(watched, event);
}

// Set-up runs on the first show only, so hiding and showing the form keeps the user's choices.
// Printers are filled in before Show(), so the presenter starts with one chosen.
void TFrmOrderPreview::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FShown) return;
  FShown = true;
  if (FPresenter->IsPreviewOnly()) {
    gbPrintConfiguration->hide();
  } else {
    FillPrinters();
  }
  ReportedDialogAction([this] { FPresenter->Show(); });
}

void TFrmOrderPreview::FillPrinters() {
  FSyncing = true;
  rcbPrinters->clear();
  for (const std::string& name :
       TOrderPreviewPresenter::PrinterList(PrinterSystem()->PrinterNames()))
    rcbPrinters->addItem(OrderPreviewText(name));
  // findText gives -1 for a printer no longer listed, and the first entry is taken instead. With
  // an empty list nothing is selected and the presenter is given an empty name.
  const int stored = rcbPrinters->findText(OrderPreviewText(FPresenter->ChosenPrinter()));
  rcbPrinters->setCurrentIndex(std::max(stored, 0));
  FSyncing = false;
  // The change signal was held back while filling, so the presenter is told here.
  FPresenter->ChoosePrinter(rcbPrinters->currentText().toStdString());
}

void TFrmOrderPreview::rcbPrintersChange() {
  const std::string name = rcbPrinters->currentText().toStdString();
  FPresenter->ChoosePrinter(name);
  const TRef<IPrinterSystem> system = PrinterSystem();
  // The index is looked up by name, because a row in the combo box need not be the printer's place
  // in the system's own list.
  system->SetPrinterIndex(InstalledPrinterIndex(*system, name));
}

void TFrmOrderPreview::ActEditPrinterExecute() {
  // FillPrinters tells the presenter but not the printer system, so the shown printer is made
  // current before its settings are opened.
  rcbPrintersChange();
  ShowPrinterSettingsDialog(this);
}

// When OK() returns false the dialog stays open.
void TFrmOrderPreview::RzDialogButtons1ClickOk() {
  if (FPresenter->OK()) accept();
}

// Escape and the Cancel button both end here, and neither may close the form during a send.
void TFrmOrderPreview::reject() {
  if (FPresenter && FPresenter->Sending()) return;
  QDialog::reject();
}

// The window's own close button arrives as this event, so the same refusal is needed here.
void TFrmOrderPreview::closeEvent(QCloseEvent* event) {
  if (FPresenter && FPresenter->Sending()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TFrmOrderPreview::DoSendComplete(bool success, const std::string& errorMessage) {
  FPresenter->DoSendComplete(success, errorMessage);
}

void TFrmOrderPreview::ShowHTML(const std::string& html) {
  HTMLViewer1->SetHTML(html);
}

// Repaints everything from the presenter and keeps no state of its own, so it can be called after
// any change. The paper buttons emit toggled when set here, and FSyncing stops that from going
// back as a user's choice.
void TFrmOrderPreview::StateChanged() {
  FSyncing = true;
  TOrderPreviewPresenter& p = *FPresenter;
  btnOK->setText(OrderPreviewText(p.OKCaption()));
  btnOK->setEnabled(p.OKEnabled());
  btnCancel->setText(OrderPreviewText(p.CancelCaption()));
  btnCancel->setEnabled(!p.Sending());
  btnOK->setDefault(!p.CancelIsDefault());
  btnCancel->setDefault(p.CancelIsDefault());
  rbPlainPaper->setChecked(p.PlainPaper());
  rbPrePrintedPaper->setChecked(!p.PlainPaper());
  if (!p.IsPreviewOnly()) {
    OrderPreviewSetChoice(rbEmailYes, rbEmailNo, p.EmailChoice());
    OrderPreviewSetChoice(rbSMSYes, rbSMSNo, p.SMSChoice());
    rgConsentEmailNotification->setEnabled(p.ConsentGroupsEnabled());
    rgConsentSMSNotification->setEnabled(p.ConsentGroupsEnabled());
    lblEMail->setEnabled(p.EmailControlsEnabled());
    edEMail->setEnabled(p.EmailControlsEnabled());
    edEMail->setReadOnly(p.EmailEditReadOnly());
    lblMobile->setEnabled(p.SMSControlsEnabled());
    edMobile->setEnabled(p.SMSControlsEnabled());
    edMobile->setReadOnly(p.SMSEditReadOnly());
    OrderPreviewSetEdit(edEMail, p.EmailEditText());
    OrderPreviewSetEdit(edMobile, p.MobileEditText());
    // Must follow the text update, since the position is counted on the new text.
    if (p.TakeMobileCaretToEnd()) edMobile->setCursorPosition(edMobile->text().size());
  }
  FSyncing = false;
}

// Cleared first, so that messages from an earlier attempt do not pile up with the new ones.
bool TFrmOrderPreview::CanProceed(const std::vector<std::string>& errors) {
  FErrorHandler->Clear();
  for (const std::string& error : errors) FErrorHandler->Add(error, etValidation);
  return FErrorHandler->CanProceed();
}

void TFrmOrderPreview::ShowError(const std::string& text) {
  ShowMessageBox(TMsgDlgType::mtError, text);
}

bool TFrmOrderPreview::PreviewOrder(const std::string& html) {
  TFrmOrderPreview form(QApplication::activeWindow(), html);
  BelongToWindow(form, DialogOwnerWindow());
  return form.exec() == QDialog::Accepted;
}

// The outcome is read while the form still lives, since the presenter goes with it, and is
// returned for a cancelled dialog too.
TOrderPreviewOutcome TFrmOrderPreview::Run(QWidget* owner, const TOrderPreviewRequest& request) {
  TFrmOrderPreview form(owner, request);
  BelongToWindow(form, ShownOwnerWindow(owner));
  const bool accepted = form.exec() == QDialog::Accepted;
  return form.Presenter().Outcome(accepted);
}

}  // namespace halyard
