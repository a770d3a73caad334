// The PDF print preview and its dialog component.
#include "print_ui/FPDFPrintPreview.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "config/ConfigObjects.h"
#include "config/ConfigTextRoutines.h"
#include "config/PrintingConfig.h"
#include "print/PrintExceptions.h"
#include "print/ebPrinterManager.h"
#include "print_ui/CupsPrinterSystem.h"
#include "ui/PlainText.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// Shows a PDF in a window and prints it by handing the file itself to the CUPS printer. LoadPDF
// sets the file name and document that the page count and the print calls read later. Print and
// the print button both make the configured printer current first and end in PrintOnCurrent, which
// sends the job, moves the progress bar and closes the dialog as accepted. Saving to a file leaves
// that path and goes through PrintToFile, which copies the document or renders the chosen pages.
QString LoadFailure(QPdfDocument::Error error) {
  switch (error) {
    case QPdfDocument::Error::FileNotFound:
      return "the file was not found";
    case QPdfDocument::Error::InvalidFileFormat:
      return "it is not a PDF document";
    case QPdfDocument::Error::IncorrectPassword:
      return "it is protected by a password";
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return "its protection is not supported";
    case QPdfDocument::Error::DataNotYetAvailable:
      return "its data is not available";
    default:
      return "it could not be read";
  }
}

}  // namespace

TfrmPDFPrintPreview::TfrmPDFPrintPreview(QWidget* parent)
    : QDialog(parent),
      FDocument(std::make_unique<QPdfDocument>()),
      FView(new QPdfView(this)),
      FNotice(NewPlainLabel(this)),
      FPrint(new QPushButton("Print", this)),
      FCancel(new QPushButton("Cancel", this)),
      FProgress(new QProgressBar(this)) {
  setWindowTitle("PDF Print Preview");
  ResizeWithinScreen(*this, QSize(760, 900));
  FView->setPageMode(QPdfView::PageMode::MultiPage);
  FView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  FNotice->setWordWrap(true);
  FNotice->setTextFormat(Qt::PlainText);
  FNotice->hide();
  FProgress->setRange(0, 100);
  FProgress->setValue(0);
  auto* bar = new QHBoxLayout;
  bar->addWidget(FProgress, 1);
  bar->addWidget(FPrint);
  bar->addWidget(FCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FNotice);
  layout->addWidget(FView, 1);
  layout->addLayout(bar);
  connect(FPrint, &QPushButton::clicked, this, [this] { PrintWithDialog(); });
  connect(FCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// The document member is destroyed before the QDialog base deletes its child widgets, so the view
// is detached first and never outlives the document it shows.
TfrmPDFPrintPreview::~TfrmPDFPrintPreview() {
  FView->setDocument(nullptr);
}

bool TfrmPDFPrintPreview::LoadPDF(const std::string& fileName) {
  FFileName = fileName;
  // Detached before loading, so a failed load leaves the view empty.
  FView->setDocument(nullptr);
  const QPdfDocument::Error error = FDocument->load(QString::fromStdString(fileName));
  // A document that loads but has no pages is refused too; its error is then None, which
  // LoadFailure words as "it could not be read".
  if (error != QPdfDocument::Error::None || FDocument->pageCount() == 0) {
    FNotice->setText(QString("The PDF document \"%1\" cannot be shown: %2")
                         .arg(QString::fromStdString(fileName), LoadFailure(error)));
    FNotice->show();
    FPrint->setEnabled(false);
    return false;
  }
  FNotice->hide();
  FPrint->setEnabled(true);
  FView->setDocument(FDocument.get());
  return true;
}

// Zero until a document is ready, which makes PrintToFile return false.
int TfrmPDFPrintPreview::PageCount() const {
  return FDocument->status() == QPdfDocument::Status::Ready ? FDocument->pageCount() : 0;
}

void TfrmPDFPrintPreview::ViewerMessage(int id, int param) {
  if (id == 110) {
    FPrint->setEnabled(false);
    FProgress->setValue(0);
    // Kept as the divisor for the 116 messages that follow.
    FPrintPageTotal = param;
    // Draws at once, because the event loop does not run while the print call is under way.
    repaint();
  } else if (id == 116) {
    // The check avoids a division by zero; page 3 of 12 sets the bar to 25.
    if (FPrintPageTotal >= 1) FProgress->setValue(param * 100 / FPrintPageTotal);
  } else if (id == 112) {
    FProgress->setValue(100);
    repaint();
  }
}

namespace {

// Makes the preview's printer current: the "A4Portrait" set-up, else the session's default.
bool PreviewSelectPrinter() {
  const std::string printer = FrameworkConfig()->VirtualPrinters()->GetA4Portrait();
  // The result is returned so that PrintOnCurrent knows whether to remember the printer that was
  // finally used.
  const bool placeholder = IsDefaultPrinterName(printer);
  const TRef<IPrinterManager> manager = PrinterManager();
  if (placeholder)
    manager->ResetCurrentPrinterToSessionDefault();
  else
    manager->ApplyPrinterSetup(printer);
  return placeholder;
}

}  // namespace

void TfrmPDFPrintPreview::PrintWithDialog() {
  // Selected before the QPrinter is configured, so the dialog opens on this printer.
  const bool placeholder = PreviewSelectPrinter();
  const TRef<IPrinterSystem> system = PrinterSystem();
  auto cups = Supports<TCupsPrinterSystem>(system);
  if (!cups) throw EQDPrinterException("No CUPS printer to print \"" + FFileName + "\" on");
  QPrinter printer;
  cups->ConfigureQPrinter(printer);
  QPrintDialog dialog(&printer, this);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange);
  // The upper limit is at least 1, so the range stays valid with no pages loaded.
  dialog.setMinMax(1, std::max(1, PageCount()));
  if (dialog.exec() != QDialog::Accepted) return;
  const bool range = printer.printRange() == QPrinter::PageRange;
  // "Print to File": the file the dialog names takes the document.
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
    const std::string target = printer.outputFileName().toStdString();
    // Zeros stand for the whole document.
    if (!PrintToFile(target, range ? printer.fromPage() : 0, range ? printer.toPage() : 0))
      throw EQDPrinterException("\"" + FFileName + "\" could not be printed to \"" + target + "\"");
    done(QDialog::Accepted);
    return;
  }
  // The dialog's printer and choices become the current printer's for this print.
  const int picked = InstalledPrinterIndex(*system, printer.printerName().toStdString());
  // The printer is switched before its settings are read, so the dialog's choices are laid over
  // the settings of the picked printer. A name that is not installed leaves the current printer in
  // place.
  if (picked >= 0) system->SetPrinterIndex(picked);
  TPrinterDeviceSettings settings = system->CurrentSettings();
  ReadQPrinterSettings(printer, settings);
  system->ApplySettings(settings);
  // Goes straight to PrintOnCurrent, since Print would select the configured printer again and
  // undo the user's pick.
  if (printer.printRange() == QPrinter::PageRange)
    PrintOnCurrent(printer.fromPage(), printer.toPage(), placeholder);
  else
    PrintOnCurrent(0, 0, placeholder);
}

bool TfrmPDFPrintPreview::PrintToFile(const std::string& target, int fromPage, int toPage) {
  const QString to = QString::fromStdString(target);
  const int pages = PageCount();
  if (pages == 0) return false;
  // A range that covers everything counts as the whole document: with 5 pages, 1 to 5 and 1 to 9
  // are copied, while 2 to 5 is rendered.
  if (fromPage <= 0 || (fromPage <= 1 && toPage >= pages)) {
    // The target is the shown file itself, so nothing needs copying, and the removal below would
    // delete the source.
    if (target == FFileName) return true;
    // QFile::copy does not overwrite, so an existing target has to go first.
    QFile::remove(to);
    return QFile::copy(QString::fromStdString(FFileName), to);
  }
  // With 5 pages, 3 to 9 becomes 3 to 5, and 7 to 9 fails because 7 is past the last page.
  const int last = std::min(toPage, pages);
  if (fromPage > last) return false;
  // Declared before the painter, so on an early return the painter is destroyed while its device
  // still exists.
  QPdfWriter writer(to);
  QPainter painter;
  for (int page = fromPage; page <= last; ++page) {
    // QtPdf counts pages from 0, the range from 1. The size is set before the page is started
    // because it applies to the next page begun, so pages of mixed sizes keep their own.
    const QSizeF points = FDocument->pagePointSize(page - 1);
    writer.setPageSize(QPageSize(points, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (page == fromPage ? !painter.begin(&writer) : !writer.newPage()) return false;
    // Rendered at the writer's resolution, the page's own size on paper.
    const QRect area = painter.viewport();
    // Each page goes in as an image, so text in a partial file is no longer text.
    painter.drawImage(area, FDocument->render(page - 1, area.size()));
  }
  // Ending the painter finishes the PDF, so its result decides success.
  return painter.end();
}

void TfrmPDFPrintPreview::Print(int fromPage, int toPage) {
  PrintOnCurrent(fromPage, toPage, PreviewSelectPrinter());
}

void TfrmPDFPrintPreview::PrintOnCurrent(int fromPage, int toPage, bool placeholder) {
  const TRef<IPrinterManager> manager = PrinterManager();
  const TRef<IPrinterSystem> system = PrinterSystem();
  auto cups = Supports<TCupsPrinterSystem>(system);
  if (!cups) throw EQDPrinterException("No CUPS printer to print \"" + FFileName + "\" on");
  TCupsOptions extra;
  // 2 to 4 is sent as "2-4"; 0 and 0, or a reversed range, adds no option and the whole file is
  // printed.
  if (fromPage > 0 && toPage >= fromPage)
    extra.emplace_back("page-ranges", std::to_string(fromPage) + "-" + std::to_string(toPage));
  ViewerMessage(110, PageCount());
  // The job title is the part after the last slash; without a slash rfind gives npos, which plus 1
  // wraps to 0 and keeps the whole name.
  cups->PrintFile(FFileName, FFileName.substr(FFileName.rfind('/') + 1), extra);
  // The file goes out as one job, so progress jumps to the last page instead of counting up.
  ViewerMessage(116, PageCount());
  ViewerMessage(112, 0);
  FPrint->setEnabled(true);
  if (placeholder) manager->SetLastSelectedPrinter(system->PrinterIndex());
  done(QDialog::Accepted);
}

bool TfrmPDFPrintPreview::Show(const std::string& pdfFileName, const std::string& defaultPrinter) {
  TfrmPDFPrintPreview form;
  // The result is not checked: a file that fails to load still opens the window, with the reason
  // shown and Print disabled.
  form.LoadPDF(pdfFileName);
  form.DefaultPrinter = defaultPrinter;
  BelongToWindow(form, DialogOwnerWindow());
  return form.exec() == QDialog::Accepted;
}

THL7PDFPreviewDlg& HL7PDFPreviewDlg() {
  static THL7PDFPreviewDlg dialog;
  return dialog;
}

// True means that the preview was shown, not that anything was printed.
bool THL7PDFPreviewDlg::Execute() {
  if (!PDFLoaded()) return false;
  TfrmPDFPrintPreview::Show(PDFSource, "");
  return true;
}

}  // namespace halyard
