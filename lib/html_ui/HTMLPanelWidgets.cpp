#include "html_ui/HTMLPanelWidgets.h"

#include <QLabel>
#include <QPdfDocument>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"
#include "html/seams/PDFDocumentStoreIntf.h"
#include "html_ui/RTFMeasurement.h"
#include "rtf/RTFExceptions.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

QLabel* PanelNoticeLabel(const std::string& text, QWidget* parent) {
  auto* label = NewPlainLabel(QString::fromStdString(text), parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setMargin(8);
  label->setAutoFillBackground(true);
  return label;
}

QWidget* PDFPanelWidget(const THTMLPanelBox& panel, const THTMLPanelSources& sources,
                        QWidget* parent) {
  TRef<IPDFDocumentStore> store = sources.PDFStore ? sources.PDFStore : PDFDocumentStore();
  std::vector<std::uint8_t> bytes;
  if (!store->FindDocument(panel.Src, bytes))
    return PanelNoticeLabel("The PDF document \"" + panel.Src + "\" is not available", parent);
  auto view = std::make_unique<TPDFPanelView>(bytes, parent);
  if (!view->Loaded())
    return PanelNoticeLabel("The PDF document \"" + panel.Src + "\" cannot be read", parent);
  return view.release();
}

// Only a plain name inside the folder: a page's `src` never reaches another place.
bool PlainPanelFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string::npos && name.find('\0') == std::string::npos;
}

QWidget* FullHTMLPanelWidget(const THTMLPanelBox& panel, const THTMLPanelSources& sources,
                             QWidget* parent) {
  if (sources.HTMLFolder.empty() || !PlainPanelFileName(panel.Src))
    return PanelNoticeLabel("The page \"" + panel.Src + "\" is not available", parent);
  std::string html;
  try {
    html = ReadFileToString(sources.HTMLFolder + "/" + panel.Src);
  } catch (const EStreamError&) {
    return PanelNoticeLabel("The page \"" + panel.Src + "\" is not available", parent);
  }
  auto* view = new THTMLView(parent);
  view->setFrameShape(QFrame::NoFrame);
  view->SetHTML(html);
  return view;
}

}  // namespace

TPDFPanelView::TPDFPanelView(const std::vector<std::uint8_t>& bytes, QWidget* parent)
    : QPdfView(parent), FDocument(std::make_unique<QPdfDocument>()) {
  FBytes.setData(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<qsizetype>(bytes.size()));
  FBytes.open(QIODevice::ReadOnly);
  FDocument->load(&FBytes);
  setPageMode(QPdfView::PageMode::MultiPage);
  setZoomMode(QPdfView::ZoomMode::FitToWidth);
  setFrameShape(QFrame::NoFrame);
  if (Loaded()) setDocument(FDocument.get());
}

TPDFPanelView::~TPDFPanelView() {
  setDocument(nullptr);
  FDocument.reset();
}

bool TPDFPanelView::Loaded() const {
  return FDocument->status() == QPdfDocument::Status::Ready && FDocument->pageCount() > 0;
}

TRTFPanelView::TRTFPanelView(const std::string& rtf, QWidget* parent)
    : QTextEdit(parent), FRTF(rtf) {
  // The measurement refuses what is no RTF document; the view shows only what it can measure.
  TStringStream probe(rtf);
  TRTFMeasurement().GetRTFHeightMeasurement(probe);
  // A received document's pictures are its own; one it names elsewhere is not read.
  auto* text = new TEmbeddedOnlyTextDocument(this);
  RTFToTextDocument(rtf, *text);
  setDocument(text);
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text->setDocumentMargin(0);
  setViewportMargins(kRTFPanelPageMargin, 0, kRTFPanelPageMargin, 0);
}

QSize TRTFPanelView::sizeHint() const {
  TRTFMeasurement measurement;
  // Before it is placed the view has no width of its own: the pages' display width stands in.
  const int width = QTextEdit::width() > 2 * kRTFPanelPageMargin ? QTextEdit::width()
                                                                 : kRTFMeasurementDefaultWidth;
  measurement.SetActualDisplayWidth(width);
  TStringStream rtf(FRTF);
  return {width, measurement.GetRTFHeightMeasurement(rtf)};
}

QWidget* CreateHTMLPanelWidget(const THTMLPanelBox& panel, const THTMLPanelSources& sources,
                               QWidget* parent) {
  if (panel.Name == "wptools") {
    try {
      return new TRTFPanelView(sources.RTFText, parent);
    } catch (const ERTFError& error) {
      return PanelNoticeLabel("The RTF document cannot be shown: " + error.Message(), parent);
    }
  }
  if (panel.Name == "pdfview") return PDFPanelWidget(panel, sources, parent);
  if (panel.Name == "htmlfull") return FullHTMLPanelWidget(panel, sources, parent);
  return nullptr;
}

}  // namespace halyard
