// The print preview of a letter-style report: one or two pages side by side, fit to page or
// width or a zoom, a ruler grid in inches or centimetres, zoom and hand tools, page navigation,
// printing a page range, and a bigger/smaller control that lays the pages out again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QDialog>
#include <QImage>

#include "print_ui/ReportPages.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace halyard {

class TdmProfessionalPrint;
class TReportPages;
class TPreviewForm;

// One page of the preview, drawn from the pages at its own size.
class TPreviewPage : public QWidget {
  Q_OBJECT

 public:
  TPreviewPage(TPreviewForm& form, int offset);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TPreviewForm& FForm;
  int FOffset;  // 0 for the current page, 1 for the one beside it
};

class TPreviewForm : public QDialog {
  Q_OBJECT

 public:
  TPreviewForm(QWidget* parent, TdmProfessionalPrint& print);
  ~TPreviewForm() override;

  // Lays the pages out; false when that was stopped.
  bool Render();

  int PageCount() const;
  int CurrentPage() const { return FCurPage; }
  void ShowPage(int page);
  void FirstPage() { ShowPage(0); }
  void PrevPage() { ShowPage(FCurPage - 1); }
  void NextPage() { ShowPage(FCurPage + 1); }
  void LastPage() { ShowPage(PageCount() - 1); }
  // Asks for a page number and shows it.
  void GoToPage();
  // The page the second box shows, -1 when it is empty.
  int SecondPage() const;

  double Zoom() const { return FZoom; }
  // The zoom tool's clicks: in by 1.5 while under 20, out by 1.5 while over 0.1.
  void ZoomIn();
  void ZoomOut();
  void SetZoomIndex(int index);
  void SetTwoPages(bool two);
  bool TwoPages() const;
  void SetGrid(bool shown);
  void SetCentimetres(bool centimetres);

  int PrintSize() const { return FPrintSize; }
  void Smaller();
  void Bigger();
  // Prints pages `fromPage` to `toPage` (from 1) through the report's print output; false, and
  // nothing sent, when `pageEvent` stopped it.
  bool PrintRange(int fromPage, int toPage,
                  const std::function<bool(std::int32_t page)>& pageEvent = nullptr);
  // The print dialog over the pages, then the range chosen.
  void PrintWithDialog();

  QPushButton* FirstPageSpeed() const { return FFirst; }
  QPushButton* PrevPageSpeed() const { return FPrev; }
  QPushButton* NextPageSpeed() const { return FNext; }
  QPushButton* LastPageSpeed() const { return FLast; }
  QPushButton* PageNumSpeed() const { return FPageNum; }
  QPushButton* SmallerBut() const { return FSmaller; }
  QPushButton* BiggerBut() const { return FBigger; }
  QPushButton* PrintBut() const { return FPrintBut; }
  QToolButton* TwoPageBut() const { return FTwoPage; }
  QToolButton* OnePageBut() const { return FOnePage; }
  QComboBox* ZoomBox() const { return FZoomBox; }
  QLabel* CurPageLabel() const { return FCurPageLabel; }
  QLabel* ZoomLabel() const { return FZoomLabel; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The hint of the control beneath the mouse goes to the hint pane.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TPreviewPage;
  void UpdateButtons();
  void LayOut();
  void ResizePrint();
  QImage PageImage(int page, QSize size);
  void ClickZoom(QMouseEvent* event, QWidget* box);

  TdmProfessionalPrint& FReport;
  std::unique_ptr<TReportPages> FPages;
  int FPrintSize = 75;
  int FCurPage = 0;
  double FZoom = 1;
  bool FGrid = false;
  bool FCentimetres = false;
  bool FHandTool = false;
  bool FMoving = false;
  QPoint FDown;
  QPoint FDownScroll;
  QSize FCacheSize;
  int FCachePage = -1;
  QImage FCache[2];
  int FCacheFor[2] = {-1, -1};

  QToolButton* FGridBut;
  QToolButton* FFitPage;
  QToolButton* FFitWidth;
  QToolButton* FTwoPage;
  QToolButton* FOnePage;
  QToolButton* FZoomTool;
  QToolButton* FHandToolBut;
  QPushButton* FPrintBut;
  QPushButton* FClose;
  QPushButton* FSmaller;
  QPushButton* FBigger;
  QPushButton* FFirst;
  QPushButton* FPrev;
  QPushButton* FNext;
  QPushButton* FLast;
  QPushButton* FPageNum;
  QComboBox* FZoomBox;
  QComboBox* FUnitsBox;
  QLabel* FCurPageLabel;
  QLabel* FZoomLabel;
  QLabel* FHintLabel;
  QScrollArea* FScroll;
  QWidget* FContainer;
  TPreviewPage* FPB1;
  TPreviewPage* FPB2;
};

}  // namespace halyard
