// The PDF print preview: the document in a QtPdf view, printed to the chosen CUPS printer as the
// file itself; and the small dialog component that opens it.
#pragma once

#include <memory>
#include <string>

#include <QDialog>

class QLabel;
class QPdfDocument;
class QPdfView;
class QProgressBar;
class QPushButton;

namespace halyard {

class TfrmPDFPrintPreview : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmPDFPrintPreview(QWidget* parent = nullptr);
  ~TfrmPDFPrintPreview() override;

  // Loads, shows modally; true when it closed with OK (printed).
  static bool Show(const std::string& pdfFileName, const std::string& defaultPrinter);

  // Loads the file; one that QtPdf cannot load leaves the view empty and shows the reason.
  bool LoadPDF(const std::string& fileName);
  int PageCount() const;
  std::string DefaultPrinter;

  // Progress of the viewer's printing: 110 starts (param = pages), 116 a page printed (param =
  // its number), 112 finished; others are ignored.
  void ViewerMessage(int id, int param);
  // Prints on the printer of the "VIRTUALPRINTER"/"A4Portrait" set-up (the session's default
  // for a placeholder name) and closes with OK; pages `fromPage` to `toPage` (from 1) when
  // given, else all.
  void Print(int fromPage = 0, int toPage = 0);
  // The print button: the system's print dialog on that printer (printer, copies, duplex,
  // colour, page range), then Print with its choices; nothing when it is cancelled.
  void PrintWithDialog();
  // "Print to File" of the dialog: the document itself, byte for byte, into `target`, or pages
  // `fromPage` to `toPage` (from 1) as a PDF of those pages; false when it cannot be written.
  bool PrintToFile(const std::string& target, int fromPage = 0, int toPage = 0);

  QPushButton* PrintButton() const { return FPrint; }
  QPushButton* CancelButton() const { return FCancel; }
  QProgressBar* Progress() const { return FProgress; }
  QLabel* Notice() const { return FNotice; }

 private:
  // Prints on the current printer; `placeholder`: the session's default printer was used, and
  // the printer now current is remembered as the session's choice.
  void PrintOnCurrent(int fromPage, int toPage, bool placeholder);

  std::unique_ptr<QPdfDocument> FDocument;
  QPdfView* FView;
  QLabel* FNotice;
  QPushButton* FPrint;
  QPushButton* FCancel;
  QProgressBar* FProgress;
  std::string FFileName;
  int FPrintPageTotal = 0;
};

class THL7PDFPreviewDlg {
 public:
  std::string PDFSource;
  bool PDFLoaded() const { return !PDFSource.empty(); }
  // False without a source; otherwise the preview and true.
  bool Execute();
};

// The process's dialog component, made on first use (the main thread's).
THL7PDFPreviewDlg& HL7PDFPreviewDlg();

}  // namespace halyard
