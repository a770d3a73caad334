#include "print_ui/PreviewForm.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/UserMessages.h"
#include "print/PrinterSystemIntf.h"
#include "print_ui/DHTMLProfessionalPrint.h"
#include "print_ui/Gopage.h"
#include "print_ui/PrintStatusForm.h"
#include "print_ui/ReportPages.h"
#include "ui/PlainText.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {

namespace {

constexpr double kPreviewPaperWidthInches = 210.0 / 25.4;
constexpr double kPreviewPaperHeightInches = 297.0 / 25.4;
constexpr double kPreviewZooms[] = {0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4};

QToolButton* PreviewToggle(QWidget* parent, const QString& text, const QString& hint) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolTip(AsPlainText(hint));
  button->setStatusTip(hint);
  button->setCheckable(true);
  return button;
}

QPushButton* PreviewButton(QWidget* parent, const QString& text, const QString& hint) {
  auto* button = new QPushButton(text, parent);
  button->setToolTip(AsPlainText(hint));
  button->setStatusTip(hint);
  return button;
}

}  // namespace

TPreviewPage::TPreviewPage(TPreviewForm& form, int offset)
    : QWidget(form.FContainer), FForm(form), FOffset(offset) {
  setToolTip(
      "Page View.  With Zoom Tool, left or right click to zoom in/out.  Click && drag with Hand "
      "Tool to pan.");
  setAutoFillBackground(false);
}

void TPreviewPage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const int page = FOffset == 0 ? FForm.FCurPage : FForm.SecondPage();
  if (page < 0 || page >= FForm.PageCount()) return;
  painter.drawImage(0, 0, FForm.PageImage(page, size()));
  if (!FForm.FGrid) return;
  painter.setPen(QColor(192, 192, 192));
  const double factor = FForm.FCentimetres ? 2.54 : 1;
  const double perUnitX = width() / kPreviewPaperWidthInches / factor;
  const double perUnitY = height() / kPreviewPaperHeightInches / factor;
  const int columns = static_cast<int>(std::lround(kPreviewPaperWidthInches * factor));
  const int rows = static_cast<int>(std::lround(kPreviewPaperHeightInches * factor));
  for (int k = 1; k <= columns; ++k) {
    const int x = static_cast<int>(std::lround(k * perUnitX));
    painter.drawLine(x, 0, x, height());
  }
  for (int k = 1; k <= rows; ++k) {
    const int y = static_cast<int>(std::lround(k * perUnitY));
    painter.drawLine(0, y, width(), y);
  }
}

void TPreviewPage::mousePressEvent(QMouseEvent* event) {
  if (FOffset != 0) return;
  if (FForm.FHandTool) {
    FForm.FMoving = true;
    FForm.FDown = event->globalPosition().toPoint();
    FForm.FDownScroll = {FForm.FScroll->horizontalScrollBar()->value(),
                         FForm.FScroll->verticalScrollBar()->value()};
    return;
  }
  FForm.ClickZoom(event, this);
}

void TPreviewPage::mouseMoveEvent(QMouseEvent* event) {
  if (!FForm.FMoving) return;
  const QPoint moved = event->globalPosition().toPoint() - FForm.FDown;
  FForm.FScroll->horizontalScrollBar()->setValue(FForm.FDownScroll.x() - moved.x());
  FForm.FScroll->verticalScrollBar()->setValue(FForm.FDownScroll.y() - moved.y());
}

void TPreviewPage::mouseReleaseEvent(QMouseEvent*) {
  FForm.FMoving = false;
}

TPreviewForm::TPreviewForm(QWidget* parent, TdmProfessionalPrint& print)
    : QDialog(parent), FReport(print) {
  setWindowTitle("Preview Form");
  FGridBut = PreviewToggle(this, "Grid", "Show/Hide Grid");
  FFitPage = PreviewToggle(this, "Fit Page", "Fit to Page");
  FFitWidth = PreviewToggle(this, "Fit Width", "Fit to Width");
  FTwoPage = PreviewToggle(this, "&2", "Display Two pages side by side");
  FOnePage = PreviewToggle(this, "&1", "Display One page at a time");
  FOnePage->setChecked(true);
  FZoomTool = PreviewToggle(this, "Zoom", "Selects the Zoom Tool to zoom in or out");
  FHandToolBut = PreviewToggle(this, "Hand", "Selects the Hand Tool to pan across the Page");
  FZoomTool->setChecked(true);
  FPrintBut = PreviewButton(this, "&Print...", "Print the Current Document");
  FClose = PreviewButton(this, "Close", "Close the Print Preview window");
  FSmaller = PreviewButton(this, "Smaller", "Smaller");
  FBigger = PreviewButton(this, "Bigger", "Bigger");
  FFirst = PreviewButton(this, "|<", "Go to First Page in Document");
  FPrev = PreviewButton(this, "<", "Move to Previous Page in Document");
  FNext = PreviewButton(this, ">", "Advance to Next Page in Document");
  FLast = PreviewButton(this, ">|", "Go to Last Page in Document");
  FPageNum = PreviewButton(this, "Page...", "Go to Page by Page Number");
  FZoomBox = new QComboBox(this);
  FZoomBox->addItems({"Fit To Page", "Fit To Width", "Custom", "25%", "50%", "75%", "100%", "125%",
                      "150%", "200%", "300%", "400%"});
  FUnitsBox = new QComboBox(this);
  FUnitsBox->addItems({"Inches", "Centimeters"});
  FCurPageLabel = NewPlainLabel(this);
  FCurPageLabel->setToolTip("Displays the Current Page of the Document");
  FZoomLabel = NewPlainLabel(this);
  FZoomLabel->setToolTip("Displays the Current Zoom Level (100% = normal)");
  FHintLabel = NewPlainLabel(this);
  FHintLabel->setToolTip("Displays Help for the object beneath the mouse");
  FScroll = new QScrollArea(this);
  FScroll->setBackgroundRole(QPalette::Dark);
  FContainer = new QWidget;
  FScroll->setWidget(FContainer);
  FScroll->setWidgetResizable(false);
  FPB1 = new TPreviewPage(*this, 0);
  FPB2 = new TPreviewPage(*this, 1);

  // The tools in one row, or, where the screen is too narrow for it, the page buttons, Print
  // and Close in a second: every button stays on the screen.
  const std::initializer_list<QWidget*> viewTools{FGridBut, FFitPage,  FFitWidth,    FTwoPage,
                                                  FOnePage, FZoomBox,  FUnitsBox,    FZoomTool,
                                                  FHandToolBut, FSmaller, FBigger};
  const std::initializer_list<QWidget*> pageTools{FFirst, FPrev,     FNext,    FLast,
                                                  FPageNum, FPrintBut, FClose};
  auto* tools = new QHBoxLayout;
  auto* pageRow = new QHBoxLayout;
  int oneRow = 0;
  for (const auto& group : {viewTools, pageTools})
    for (QWidget* w : group) oneRow += w->sizeHint().width() + style()->layoutSpacing(
                                           QSizePolicy::PushButton, QSizePolicy::PushButton,
                                           Qt::Horizontal);
  oneRow += 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
  const bool twoRows = oneRow > SizeWithinScreen(*this, QSize(oneRow, 0)).width();
  for (QWidget* w : viewTools) tools->addWidget(w);
  for (QWidget* w : pageTools) (twoRows ? pageRow : tools)->addWidget(w);
  tools->addStretch();
  pageRow->addStretch();
  auto* status = new QHBoxLayout;
  status->addWidget(FCurPageLabel);
  status->addWidget(FZoomLabel);
  status->addWidget(FHintLabel, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  if (twoRows)
    layout->addLayout(pageRow);
  else
    delete pageRow;
  layout->addWidget(FScroll, 1);
  layout->addLayout(status);

  connect(FGridBut, &QToolButton::toggled, this, [this](bool on) { SetGrid(on); });
  connect(FUnitsBox, &QComboBox::currentIndexChanged, this,
          [this](int index) { SetCentimetres(index == 1); });
  connect(FFitPage, &QToolButton::clicked, this, [this] { SetZoomIndex(0); });
  connect(FFitWidth, &QToolButton::clicked, this, [this] { SetZoomIndex(1); });
  connect(FTwoPage, &QToolButton::clicked, this, [this] { SetTwoPages(true); });
  connect(FOnePage, &QToolButton::clicked, this, [this] { SetTwoPages(false); });
  connect(FZoomBox, &QComboBox::activated, this, [this](int index) { SetZoomIndex(index); });
  connect(FZoomTool, &QToolButton::clicked, this, [this] {
    FHandTool = false;
    FZoomTool->setChecked(true);
    FHandToolBut->setChecked(false);
    FPB1->setCursor(Qt::CrossCursor);
  });
  connect(FHandToolBut, &QToolButton::clicked, this, [this] {
    FHandTool = true;
    FHandToolBut->setChecked(true);
    FZoomTool->setChecked(false);
    FPB1->setCursor(Qt::OpenHandCursor);
  });
  FPB1->setCursor(Qt::CrossCursor);
  connect(FSmaller, &QPushButton::clicked, this, &TPreviewForm::Smaller);
  connect(FBigger, &QPushButton::clicked, this, &TPreviewForm::Bigger);
  connect(FFirst, &QPushButton::clicked, this, &TPreviewForm::FirstPage);
  connect(FPrev, &QPushButton::clicked, this, &TPreviewForm::PrevPage);
  connect(FNext, &QPushButton::clicked, this, &TPreviewForm::NextPage);
  connect(FLast, &QPushButton::clicked, this, &TPreviewForm::LastPage);
  connect(FPageNum, &QPushButton::clicked, this, &TPreviewForm::GoToPage);
  connect(FPrintBut, &QPushButton::clicked, this, &TPreviewForm::PrintWithDialog);
  connect(FClose, &QPushButton::clicked, this, &QDialog::reject);
  qApp->installEventFilter(this);
  FPrintSize = static_cast<int>(std::trunc(200 - FReport.PageLayout.PrintScale * 100 + 1e-9));
  ResizeWithinScreen(*this, QSize(1000, 800));
  setWindowState(windowState() | Qt::WindowMaximized);
}

TPreviewForm::~TPreviewForm() = default;

bool TPreviewForm::Render() {
  bool abort = false;
  TPrnStatusForm status(this);
  status.DoPreview(
      [this](const TPrintPageEvent& pageEvent) {
        if (pageEvent(0)) return;
        FPages = FReport.BuildPages();
      },
      abort);
  if (abort || !FPages) return false;
  ShowPage(0);
  LayOut();
  return true;
}

int TPreviewForm::PageCount() const {
  return FPages ? FPages->PageCount() : 0;
}

void TPreviewForm::ShowPage(int page) {
  if (page < 0 || page >= std::max(PageCount(), 1)) return;
  FCurPage = page;
  FCurPageLabel->setText(QString("Page %1 of %2").arg(page + 1).arg(PageCount()));
  UpdateButtons();
  FPB1->update();
  FPB2->update();
}

int TPreviewForm::SecondPage() const {
  return TwoPages() && FCurPage + 1 < PageCount() ? FCurPage + 1 : -1;
}

void TPreviewForm::UpdateButtons() {
  FNext->setEnabled(FCurPage + 1 < PageCount());
  FPrev->setEnabled(FCurPage > 0);
  FFirst->setEnabled(FPrev->isEnabled());
  FLast->setEnabled(FNext->isEnabled());
  FPageNum->setEnabled(PageCount() > 1);
  FSmaller->setEnabled(FPrintSize >= 60);
  FBigger->setEnabled(FPrintSize <= 150);
}

void TPreviewForm::GoToPage() {
  TGoPageForm form(this);
  form.PageNum()->setMaximum(PageCount());
  form.PageNum()->setValue(FCurPage + 1);
  if (form.exec() == QDialog::Accepted) ShowPage(form.PageNum()->value() - 1);
}

bool TPreviewForm::TwoPages() const {
  return FTwoPage->isChecked();
}

void TPreviewForm::SetTwoPages(bool two) {
  FTwoPage->setChecked(two);
  FOnePage->setChecked(!two);
  FZoomBox->setCurrentIndex(0);
  LayOut();
}

void TPreviewForm::SetZoomIndex(int index) {
  FZoomBox->setCurrentIndex(index);
  LayOut();
}

void TPreviewForm::SetGrid(bool shown) {
  FGrid = shown;
  FGridBut->setChecked(shown);
  FPB1->update();
  FPB2->update();
}

void TPreviewForm::SetCentimetres(bool centimetres) {
  FCentimetres = centimetres;
  FUnitsBox->setCurrentIndex(centimetres ? 1 : 0);
  if (FGrid) {
    FPB1->update();
    FPB2->update();
  }
}

void TPreviewForm::LayOut() {
  int index = FZoomBox->currentIndex();
  if (index < 0) index = 0;
  FFitPage->setChecked(index == 0);
  FFitWidth->setChecked(index == 1);
  const QSize client = FScroll->viewport()->size();
  const double screen = logicalDpiY();
  double zoom = FZoom;
  if (index == 0)
    zoom = (client.height() - 20) / screen / kPreviewPaperHeightInches;
  else if (index == 1)
    zoom = (client.width() - 20) / screen / kPreviewPaperWidthInches;
  else if (index >= 3)
    zoom = kPreviewZooms[std::min(index - 3, 8)];
  if (index != 0) {
    FTwoPage->setChecked(false);
    FOnePage->setChecked(true);
  }
  zoom = std::max(zoom, 0.01);
  const int pageHeight = static_cast<int>(screen * zoom * kPreviewPaperHeightInches);
  const int pageWidth = static_cast<int>(logicalDpiX() * zoom * kPreviewPaperWidthInches);
  FPB1->resize(pageWidth, pageHeight);
  FPB2->resize(pageWidth, pageHeight);
  FPB2->setVisible(TwoPages());
  const int contentWidth = pageWidth + 20 + (TwoPages() ? pageWidth + 20 : 0);
  const int contentHeight = pageHeight + 20;
  FContainer->resize(std::max(contentWidth, client.width() - 1),
                     std::max(contentHeight, client.height() - 1));
  const int top =
      pageHeight + 20 < FContainer->height() ? FContainer->height() / 2 - pageHeight / 2 : 10;
  const int left =
      contentWidth < FContainer->width() ? FContainer->width() / 2 - (contentWidth - 20) / 2 : 10;
  FPB1->move(left, top);
  FPB2->move(left + pageWidth + 20, top);
  FZoom = zoom;
  FZoomLabel->setText(QString::number(zoom * 100, 'f', 0) + "%");
  FPB1->update();
  FPB2->update();
}

void TPreviewForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut();
}

bool TPreviewForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this && !widget->toolTip().isEmpty())
      FHintLabel->setText(widget->toolTip());
  }
  return QDialog::eventFilter(watched, event);
}

void TPreviewForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  LayOut();
}

void TPreviewForm::ZoomIn() {
  if (FZoom < 20) FZoom *= 1.5;
  FZoomBox->setCurrentIndex(2);
  LayOut();
}

void TPreviewForm::ZoomOut() {
  if (FZoom > 0.1) FZoom /= 1.5;
  FZoomBox->setCurrentIndex(2);
  LayOut();
}

void TPreviewForm::ClickZoom(QMouseEvent* event, QWidget* box) {
  const double rx = event->position().x() / std::max(1, box->width());
  const double ry = event->position().y() / std::max(1, box->height());
  if (event->button() == Qt::LeftButton) ZoomIn();
  if (event->button() == Qt::RightButton) ZoomOut();
  FScroll->horizontalScrollBar()->setValue(static_cast<int>(rx * FPB1->width()) -
                                           FScroll->width() / 2);
  FScroll->verticalScrollBar()->setValue(static_cast<int>(ry * FPB1->height()) -
                                         FScroll->height() / 2);
}

void TPreviewForm::Smaller() {
  if (FPrintSize < 60) return;
  FPrintSize -= 5;
  ResizePrint();
}

void TPreviewForm::Bigger() {
  if (FPrintSize > 150) return;
  FPrintSize += 5;
  ResizePrint();
}

void TPreviewForm::ResizePrint() {
  FReport.PageLayout.PrintScale = (200 - FPrintSize) / 100.0;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    FPages = FReport.BuildPages();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  FCacheFor[0] = FCacheFor[1] = -1;
  ShowPage(std::min(FCurPage, std::max(PageCount() - 1, 0)));
}

QImage TPreviewForm::PageImage(int page, QSize size) {
  const int slot = page == FCurPage ? 0 : 1;
  if (FCacheFor[slot] != page || FCache[slot].size() != size) {
    FCache[slot] = FPages ? FPages->RenderPage(page, size.width()) : QImage();
    FCacheFor[slot] = page;
  }
  return FCache[slot];
}

bool TPreviewForm::PrintRange(int fromPage, int toPage,
                              const std::function<bool(std::int32_t page)>& pageEvent) {
  if (!FPages) return false;
  return FReport.PrintPages(*FPages, fromPage, toPage, pageEvent);
}

void TPreviewForm::PrintWithDialog() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange);
  dialog.setMinMax(1, PageCount());
  dialog.setFromTo(1, PageCount());
  if (dialog.exec() != QDialog::Accepted) return;
  int from = 1;
  int to = PageCount();
  if (printer.printRange() == QPrinter::PageRange) {
    from = printer.fromPage();
    to = printer.toPage();
  }
  // "Print to File" in the dialog: the pages go into the file it names.
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
    if (!FPages || !FPages->Print(printer, from, to))
      ShowMessageBox(TMsgDlgType::mtError, "The report could not be printed to \"" +
                                               printer.outputFileName().toStdString() + "\"");
    return;
  }
  // The printer picked in the dialog takes the job.
  const TRef<IPrinterSystem> system = PrinterSystem();
  const int picked = InstalledPrinterIndex(*system, printer.printerName().toStdString());
  if (picked >= 0) system->SetPrinterIndex(picked);
  bool abort = false;
  TPrnStatusForm status(this);
  status.DoPrint(
      [this, from, to](const TPrintPageEvent& pageEvent) { PrintRange(from, to, pageEvent); },
      abort);
}

}  // namespace halyard
