// The prescription print preview: the script in the page viewer and, in developer mode, a side
// panel with the rendering options, a printer set-up and print, the page's HTML and the blank
// prescription paper.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "prescribing_ui/printing/PrescriptionPreviewPresenter.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QTabWidget;
class QWidget;

namespace halyard {

class THTMLView;

class TfrmPrescriptionPrinting : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmPrescriptionPrinting(QWidget* parent = nullptr);
  ~TfrmPrescriptionPrinting() override;

  // Renders the prescription into the preview with the side panel's options.
  void FillPrescription(const TRef<IQDPrescriptionData>& data);
  // True: the script alone, 842 wide; false: the side panel and the page tabs, 1031 wide.
  void SetPrintPreview(bool value);

  // The side panel's "Print": the print dialog, the question about the background, then the
  // shown page on the chosen printer.
  void PrintDocument();
  // "Render HTML": the memo's text shown as the page.
  void RenderHTML();
  void CopyHTMLToClipboard();
  // "Call Notice": the notice form with one notice of each type.
  void CallNotice();

  // The dialogs, replaced in tests: the print dialog on the printer (true to print) and the
  // question before printing with the stationery (true for OK).
  std::function<bool(QPrinter& printer)> PrintDialog;
  std::function<bool(const std::string& question)> ConfirmPrint;
  std::function<void()> PrintSetup;
  // Shows the notice form, replaced in tests.
  std::function<void(QDialog& notices)> ShowNotices;

  TPrescriptionPreviewPresenter& Presenter() { return FPresenter; }
  // The page shown, as it was given to the viewer.
  const std::string& ShownHTML() const { return FShownHTML; }
  THTMLView* HTMLViewer() const { return FView; }
  QPlainTextEdit* memoHTML() const { return FMemo; }
  QTabWidget* PageControl() const { return FPages; }
  QWidget* pnlSide() const { return FSide; }
  QCheckBox* cbDebugMode() const { return FDebugMode; }
  QCheckBox* cbDebug() const { return FDebug; }
  QCheckBox* cbBackgroundImage() const { return FBackground; }
  QLineEdit* edtTopOffset() const { return FTopOffset; }
  QLineEdit* edtLeftOffset() const { return FLeftOffset; }
  QPushButton* OKButton() const { return FOK; }
  QPushButton* CancelButton() const { return FCancel; }
  QPushButton* PrintButton() const { return FPrint; }

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape and the window's close box answer Cancel, as the Cancel button does.
  void reject() override;

 private:
  void Render();
  void ShowPage(const std::string& html);
  void ReadOptions();

  TPrescriptionPreviewPresenter FPresenter;
  std::string FShownHTML;
  QTabWidget* FPages = nullptr;
  THTMLView* FView = nullptr;
  QPlainTextEdit* FMemo = nullptr;
  QLabel* FPaper = nullptr;
  QWidget* FSide = nullptr;
  QCheckBox* FDebugMode = nullptr;
  QCheckBox* FDebug = nullptr;
  QCheckBox* FBackground = nullptr;
  QLineEdit* FTopOffset = nullptr;
  QLineEdit* FLeftOffset = nullptr;
  QPushButton* FOK = nullptr;
  QPushButton* FCancel = nullptr;
  QPushButton* FPrint = nullptr;
};

}  // namespace halyard
