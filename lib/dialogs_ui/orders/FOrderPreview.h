// "Order Preview": the built order shown as the request form, the printer and paper, the
// patient's e-mail and SMS notification consent; Send writes the consent, signs, prints and sends
// the order; after a send Send reads "Reprint" and Cancel "Close". A preview-only form shows a
// given HTML text with "Print". The presenter (OrderPreviewPresenter) holds the behaviour.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs_ui/orders/OrderPreviewEntry.h"
#include "dialogs_ui/orders/OrderPreviewPresenter.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace halyard {

class THTMLView;
class TRzErrorHandler;

// The print road of the running program: the printer manager picks the printer, the HTML page
// renderer cuts the document into A4 pages, which go to the current CUPS printer.
class TOrderPreviewPrinting : public IOrderPreviewPrinter {
 public:
  // Where the finished PDF goes (its path and the job's title); empty: the current CUPS printer.
  using TOutput = std::function<void(const std::string& pdfFile, const std::string& title)>;
  explicit TOrderPreviewPrinting(TOutput output = {}) : FOutput(std::move(output)) {}

  void ResetCurrentPrinterToSessionDefault() override;
  void ApplyPrinterSetup(const std::string& printerName) override;
  int CurrentPrinterIndex() override;
  void SetLastSelectedPrinter(int index) override;
  void PrintHTML(const std::string& html, const TOrderPrintMargins& margins, int fromPage,
                 int toPage) override;

 private:
  TOutput FOutput;
};

class TFrmOrderPreview : public QDialog, public IOrderPreviewView {
  Q_OBJECT
 public:
  TFrmOrderPreview(QWidget* owner, const TOrderPreviewRequest& request,
                   TOrderPreviewServices services = {});
  // The preview-only form.
  TFrmOrderPreview(QWidget* owner, const std::string& html, TOrderPreviewServices services = {});
  ~TFrmOrderPreview() override;
  // Refused while the order is on its way (see closeEvent).
  void reject() override;

  // The preview-only form over `html`, owned by the application; true when it closed with OK.
  static bool PreviewOrder(const std::string& html);
  // The request form's entry: the preview shown modally and what it ends with.
  static TOrderPreviewOutcome Run(QWidget* owner, const TOrderPreviewRequest& request);

  TOrderPreviewPresenter& Presenter() { return *FPresenter; }
  // The sending thread's outcome, on the main thread.
  void DoSendComplete(bool success, const std::string& errorMessage);

  // IOrderPreviewView
  void ShowHTML(const std::string& html) override;
  void StateChanged() override;
  bool CanProceed(const std::vector<std::string>& errors) override;
  void ShowError(const std::string& text) override;

  TRzErrorHandler* ErrorHandler() const { return FErrorHandler; }

  THTMLView* HTMLViewer1 = nullptr;
  QGroupBox* gbPrintConfiguration = nullptr;
  QComboBox* rcbPrinters = nullptr;
  QPushButton* btnPrinterProperties = nullptr;
  QRadioButton* rbPlainPaper = nullptr;
  QRadioButton* rbPrePrintedPaper = nullptr;
  QGroupBox* rgConsentEmailNotification = nullptr;
  QRadioButton* rbEmailYes = nullptr;
  QRadioButton* rbEmailNo = nullptr;
  QLabel* lblEMail = nullptr;
  QLineEdit* edEMail = nullptr;
  QGroupBox* rgConsentSMSNotification = nullptr;
  QRadioButton* rbSMSYes = nullptr;
  QRadioButton* rbSMSNo = nullptr;
  QLabel* lblMobile = nullptr;
  QLineEdit* edMobile = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  // While the order is on its way the form stays open: closing it then would report an order
  // that may still arrive as not sent.
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void FillPrinters();
  void RzDialogButtons1ClickOk();
  void ActEditPrinterExecute();
  void rcbPrintersChange();

  std::unique_ptr<TOrderPreviewPresenter> FPresenter;
  TRzErrorHandler* FErrorHandler = nullptr;
  bool FShown = false;
  bool FSyncing = false;
};

}  // namespace halyard
