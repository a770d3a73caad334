/*
 * Turns a print job's HTML into paginated report pages and sends them to a PDF file, a preview
 * window or a printer chosen in a dialog. Each route first builds the pages from the job, then
 * sets up an A4 portrait printer, and only then prints, because the page count is needed for the
 * ranges. The job carries the text, font, scale, side margins and page range, and nothing is kept
 * between calls.
 */
#include "dialogs_ui/orders/OBRSetupPrinter.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "XML/XMLLiteWriter.h"
#include "print_ui/ReportPages.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace obr_setup_printer {

std::string Escaped(const std::string& text) {
  return XMLEscape(text);
}

// One band: the left text and the right-aligned text on one line.
std::string Band(const TModelPrintJob& job, const std::string& left, const std::string& right) {
  // Both texts and the font name are escaped because they are placed inside markup, where a "<" or
  // "&" would otherwise be read as HTML.
  return "<html><body style=\"margin:0;font-family:'" + Escaped(job.FontName) +
         "';font-size:" + std::to_string(job.FontSize) +
         "pt\"><table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>" + Escaped(left) +
         "</td><td align=\"right\">" + Escaped(right) + "</td></tr></table></body></html>";
}

void SetUpPrinter(QPrinter& printer) {
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Portrait);
  // Full page puts the origin at the paper's corner rather than at the printable area.
  printer.setFullPage(true);
}

std::int32_t LastPageOf(const TModelPrintJob& job, const TReportPages& pages) {
  // A negative LastPage means up to the end: with 7 pages, -1 gives 7 and 3 stays 3.
  return job.LastPage < 0 ? pages.PageCount() : job.LastPage;
}

}  // namespace obr_setup_printer

using namespace obr_setup_printer;

std::unique_ptr<TReportPages> TOBRSetupModelPrinter::BuildPages(const TModelPrintJob& job) {
  TReportPageLayout layout;
  layout.MarginLeft = job.LeftMargin;
  layout.MarginRight = job.RightMargin;
  layout.MarginTop = 1.5;
  layout.MarginBottom = 1.2;
  layout.PrintScale = job.Scale;
  auto pages = std::make_unique<TReportPages>(job.HTML, layout, nullptr);
  // The job is captured by value because the callbacks live on in the returned pages, after the
  // caller's reference may have gone.
  pages->Header = [job](std::int32_t, std::int32_t) {
    return Band(job, job.PatientHeader.Text, job.PrintedByHeader.Text);
  };
  pages->Footer = [job](std::int32_t page, std::int32_t) {
    return Band(job, job.PrintedFooter.Text, job.PageFooter.Text + std::to_string(page));
  };
  return pages;
}

bool TOBRSetupModelPrinter::PrintToPDF(const TModelPrintJob& job, const std::string& fileName) {
  const std::unique_ptr<TReportPages> pages = BuildPages(job);
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrinter(printer);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(fileName));
  return pages->Print(printer, job.FirstPage, LastPageOf(job, *pages));
}

void TOBRSetupModelPrinter::Print(const TModelPrintJob& job, std::uintptr_t) {
  const std::unique_ptr<TReportPages> pages = BuildPages(job);
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrinter(printer);
  QWidget* parent = QApplication::activeWindow();
  if (job.Preview) {
    QPrintPreviewDialog preview(&printer, parent);
    // Runs again whenever the preview needs redrawing and always draws the whole report, ignoring
    // the job's page range. Capturing by reference holds because exec blocks while pages is alive.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) { pages->Print(*target, 1, pages->PageCount()); });
    BelongToWindow(preview, ShownOwnerWindow(parent));
    preview.exec();
    return;
  }
  QPrintDialog dialog(&printer, parent);
  dialog.setMinMax(1, pages->PageCount());
  BelongToWindow(dialog, ShownOwnerWindow(parent));
  if (dialog.exec() != QDialog::Accepted) return;
  // The job's range stands unless the user picks a page range in the dialog.
  std::int32_t from = job.FirstPage;
  std::int32_t to = LastPageOf(job, *pages);
  if (printer.printRange() == QPrinter::PageRange) {
    from = printer.fromPage();
    to = printer.toPage();
  }
  pages->Print(printer, from, to);
}

}  // namespace halyard
