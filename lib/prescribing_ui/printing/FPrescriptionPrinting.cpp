// The prescription print preview.
#include "prescribing_ui/printing/FPrescriptionPrinting.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ebobj/ebFrameUtil.h"
#include "htmlview_ui/HTMLView.h"
#include "prescribing/PrescriptionImages.h"
#include "prescribing/UPrescriptionHTMLGenerator.h"
#include "prescribing_ui/dialogs/FPrescriptionNotice.h"
#include "print_ui/FPrinterSetup.h"
#include "ui/PlainText.h"
#include "ui/ebDialogs.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// The notices "Call Notice" shows, one of each type.
constexpr const char* kCallNoticeTexts[] = {
    "Placeholder notice: prescription notices appear like this.",
    "Placeholder warning: prescription warnings appear like this.",
    "Placeholder error: prescription errors appear like this."};

}  // namespace

TfrmPrescriptionPrinting::TfrmPrescriptionPrinting(QWidget* parent) : QDialog(parent) {
  setWindowTitle(kPrescriptionPreviewCaption);
  auto* outer = new QVBoxLayout(this);
  auto* middle = new QHBoxLayout;
  outer->addLayout(middle, 1);

  FPages = new QTabWidget(this);
  FPages->setObjectName("PageControl");
  FView = new THTMLView(FPages);
  FView->setObjectName("HTMLViewer");
  FView->SetDefaultFontFamily("Times New Roman");
  FView->SetDefaultBackground(Qt::white);
  // The viewer asks the presenter for each picture by name, and PrintDocument hands the same
  // lookup to the printed page, so preview and paper find their images in one place.
  FView->SetImageProvider([this](const std::string& name) { return FPresenter.Image(name); });
  FPages->addTab(FView, "Preview");

  auto* htmlPage = new QWidget(FPages);
  auto* htmlLayout = new QVBoxLayout(htmlPage);
  FMemo = new QPlainTextEdit(htmlPage);
  FMemo->setObjectName("memoHTML");
  FMemo->setStyleSheet("QPlainTextEdit { background: palette(tooltip-base); }");
  htmlLayout->addWidget(FMemo, 1);
  auto* htmlButtons = new QHBoxLayout;
  auto* copy = new QPushButton("Copy To Clipboard", htmlPage);
  connect(copy, &QPushButton::clicked, this, &TfrmPrescriptionPrinting::CopyHTMLToClipboard);
  auto* render = new QPushButton("Render HTML", htmlPage);
  connect(render, &QPushButton::clicked, this, &TfrmPrescriptionPrinting::RenderHTML);
  htmlButtons->addStretch(1);
  htmlButtons->addWidget(copy);
  htmlButtons->addWidget(render);
  htmlLayout->addLayout(htmlButtons);
  FPages->addTab(htmlPage, "HTML");

  auto* paperScroll = new QScrollArea(FPages);
  FPaper = NewPlainLabel();
  FPaper->setObjectName("imgPrescriptionPaper");
  QPixmap paper;
  const std::string_view stationery = PrescriptionImage(kPrescriptionPaperImage);
  paper.loadFromData(reinterpret_cast<const uchar*>(stationery.data()),
                     static_cast<uint>(stationery.size()));
  FPaper->setPixmap(paper);
  paperScroll->setWidget(FPaper);
  FPages->addTab(paperScroll, "Prescription Paper");
  middle->addWidget(FPages, 1);

  FSide = new QWidget(this);
  FSide->setObjectName("pnlSide");
  auto* sideLayout = new QVBoxLayout(FSide);
  auto* close = new QPushButton("Close", FSide);
  connect(close, &QPushButton::clicked, this, [this] { done(mrCancel); });
  sideLayout->addWidget(close);
  auto* printGroup = new QGroupBox("Print", FSide);
  auto* printLayout = new QFormLayout(printGroup);
  FDebug = new QCheckBox("Debug", printGroup);
  FDebug->setObjectName("cbDebug");
  FBackground = new QCheckBox("Background Image", printGroup);
  FBackground->setObjectName("cbBackgroundImage");
  FBackground->setChecked(true);
  // The offsets are free text with no validator. The presenter parses them when it renders and
  // takes 0 for text that is no number, so typing here can never stop a page.
  FTopOffset = new QLineEdit("0", printGroup);
  FTopOffset->setObjectName("edtTopOffset");
  FLeftOffset = new QLineEdit("0", printGroup);
  FLeftOffset->setObjectName("edtLeftOffset");
  printLayout->addRow(FDebug);
  printLayout->addRow(FBackground);
  printLayout->addRow("Top Offset (mm):", FTopOffset);
  printLayout->addRow("Left Offset (mm):", FLeftOffset);
  auto* setup = new QPushButton("Print Setup", printGroup);
  connect(setup, &QPushButton::clicked, this, [this] {
    // The hook is read at the click, not when the button is connected, so a replacement set after
    // construction takes effect. The test is needed because calling an empty std::function throws.
    if (PrintSetup) PrintSetup();
  });
  FPrint = new QPushButton("Print", printGroup);
  connect(FPrint, &QPushButton::clicked, this, &TfrmPrescriptionPrinting::PrintDocument);
  printLayout->addRow(setup);
  printLayout->addRow(FPrint);
  sideLayout->addWidget(printGroup);
  auto* callNotice = new QPushButton("Call Notice", FSide);
  connect(callNotice, &QPushButton::clicked, this, &TfrmPrescriptionPrinting::CallNotice);
  sideLayout->addWidget(callNotice);
  sideLayout->addStretch(1);
  middle->addWidget(FSide);
  // A box's click renders again; the offsets are read with the next rendering.
  connect(FDebug, &QCheckBox::clicked, this, [this] { Render(); });
  connect(FBackground, &QCheckBox::clicked, this, [this] { Render(); });

  auto* bottom = new QHBoxLayout;
  FDebugMode = new QCheckBox("Debug Mode", this);
  FDebugMode->setObjectName("cbDebugMode");
  // The constructor starts in the plain preview, where the side panel and page tabs are hidden.
  // This box is the form's only control that brings them back, so hiding it keeps an ordinary user
  // on the script alone.
  FDebugMode->setVisible(IsDeveloperMode());
  // The clicked signal comes from the user and not from setChecked, so code that sets the box must
  // call SetPrintPreview itself. Ticking the box passes false, because debug mode is the opposite
  // of preview.
  connect(FDebugMode, &QCheckBox::clicked, this,
          [this] { SetPrintPreview(!FDebugMode->isChecked()); });
  bottom->addWidget(FDebugMode);
  bottom->addStretch(1);
  auto* buttons = new QDialogButtonBox(this);
  FOK = buttons->addButton(QDialogButtonBox::Ok);
  FCancel = buttons->addButton(QDialogButtonBox::Cancel);
  // OK and Cancel end the dialog with mrOk and mrCancel directly, not through the button box's
  // accepted and rejected signals, so callers of exec compare the result with those codes.
  connect(FOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(FCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  bottom->addWidget(buttons);
  outer->addLayout(bottom);

  // The four hooks get their working defaults here, and callers may replace them afterwards. They
  // capture this form and so must not be called once it is gone.
  PrintDialog = [this](QPrinter& printer) {
    QPrintDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted;
  };
  ConfirmPrint = [this](const std::string& question) {
    return ShowPlainMessageBox(QMessageBox::Critical, this, windowTitle(),
                               QString::fromStdString(question),
                               QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
  };
  PrintSetup = [this] { TfrmPrintSetup::CreateSetup(this); };
  ShowNotices = [this](QDialog& notices) {
    BelongToWindow(notices, ShownOwnerWindow(this));
    notices.exec();
  };

  FPages->setCurrentIndex(0);
  SetPrintPreview(true);
  // This comes after SetPrintPreview because it reads the width chosen there and changes only the
  // height. In the other order the form would keep its initial height.
  ResizeWithinScreen(*this, QSize(width(), 1000));
}

TfrmPrescriptionPrinting::~TfrmPrescriptionPrinting() = default;

void TfrmPrescriptionPrinting::SetPrintPreview(bool value) {
  FSide->setVisible(!value);
  FPages->tabBar()->setVisible(!value);
  // The tab bar has just been hidden, so a user who was on the HTML or paper tab would have no way
  // back to the script without this switch.
  if (value) FPages->setCurrentIndex(0);
  ResizeWithinScreen(*this, QSize(value ? kPrescriptionPreviewWidth : kPrescriptionDeveloperWidth,
                                  height()));
}

void TfrmPrescriptionPrinting::ReadOptions() {
  FPresenter.Options.Debug = FDebug->isChecked();
  FPresenter.Options.BackgroundImage = FBackground->isChecked();
  FPresenter.Options.TopOffset = FTopOffset->text().toStdString();
  FPresenter.Options.LeftOffset = FLeftOffset->text().toStdString();
}

void TfrmPrescriptionPrinting::FillPrescription(const TRef<IQDPrescriptionData>& data) {
  FPresenter.SetData(data);
  Render();
}

// Every rendering from data passes through here: filling, a click on either option box and the
// first showing. Without data it returns at once and leaves the shown page and the buttons as they
// are.
void TfrmPrescriptionPrinting::Render() {
  if (!FPresenter.Data()) return;
  // The controls are copied into the presenter first, since its Render sees nothing but Options.
  // An offset typed earlier therefore takes effect now, for example when the Debug box is clicked.
  ReadOptions();
  ShowPage(FPresenter.Render());
  // A page that could not be made cannot be printed or accepted for printing.
  FPrint->setEnabled(FPresenter.Printable());
  FOK->setEnabled(FPresenter.Printable());
}

void TfrmPrescriptionPrinting::ShowPage(const std::string& html) {
  // The page is kept as it was given, before its style text is decoded for the viewer. Printing
  // starts from this copy and does its own decoding, so storing the viewer's form would decode it
  // twice.
  FShownHTML = html;
  FView->LoadFromString(PrescriptionPageForViewer(html));
  // The memo receives what the viewer saves back, not the string passed in, so its text can differ
  // from FShownHTML.
  FMemo->setPlainText(QString::fromStdString(FView->SaveToString(TWebBrowserSaveStyle::wbsAll)));
}

// The memo's text goes straight to ShowPage without the presenter, so Printable and the buttons
// keep the state of the last real rendering. The edited text becomes FShownHTML and is what Print
// then uses; the next Render replaces it.
void TfrmPrescriptionPrinting::RenderHTML() { ShowPage(FMemo->toPlainText().toStdString()); }

void TfrmPrescriptionPrinting::CopyHTMLToClipboard() {
  FMemo->selectAll();
  FMemo->copy();
}

void TfrmPrescriptionPrinting::PrintDocument() {
  // Both tests matter: the failure page is also kept in FShownHTML, so text being present does not
  // mean that there is a prescription to print.
  if (FShownHTML.empty() || !FPresenter.Printable()) return;
  QPrinter fallback(QPrinter::HighResolution);
  // The reference may be to the local fallback or to a printer held elsewhere. The print dialog
  // changes that same object, so its settings reach the Print call below.
  QPrinter& printer = PrescriptionPrinter(fallback);
  if (!PrintDialog || !PrintDialog(printer)) return;
  // The question follows the print dialog and is put only while the background box is ticked. A
  // missing hook counts as a refusal here, as it does for the print dialog.
  if (FBackground->isChecked() && (!ConfirmPrint || !ConfirmPrint(kPrintWithBackgroundQuestion)))
    return;
  TPrescriptionPrintPage page(FShownHTML,
                              [this](const std::string& name) { return FPresenter.Image(name); });
  page.Print(printer);
}

void TfrmPrescriptionPrinting::CallNotice() {
  TFrmPrescriptionNotice notices(this);
  notices.AddNotice(TNoticeType::noticeNotice, kCallNoticeTexts[0], "");
  notices.AddNotice(TNoticeType::noticeWarning, kCallNoticeTexts[1], "");
  notices.AddNotice(TNoticeType::noticeError, kCallNoticeTexts[2], "");
  // The notice form lives in this function's frame, so a replacement hook must be finished with it
  // on return. The default meets this by running exec.
  if (ShowNotices) ShowNotices(notices);
}

// The base class would close with QDialog::Rejected; this gives Escape the same result code as the
// Cancel button.
void TfrmPrescriptionPrinting::reject() { done(mrCancel); }

void TfrmPrescriptionPrinting::showEvent(QShowEvent* event) {
  // A form filled beforehand already has its page. The test also keeps a page edited through the
  // memo when the window is hidden and shown again.
  if (FShownHTML.empty()) Render();
  QDialog::showEvent(event);
}

}  // namespace halyard
