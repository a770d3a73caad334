// RTF laid out by Qt text documents: heights, A4 PDF and pictures, and the engine of the seam.
#include "rtf_ui/RTFLayout.h"

#include <QBuffer>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <cmath>

#include "core/LibraryRegistration.h"
#include "core/Streams.h"
#include "core/ebInterface.h"
#include "rtf/RTFExceptions.h"
#include "rtf/RegisterRTF.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

// A document too deeply nested to read is laid out as what was read before the refusal.
void LoadRTFForLayout(std::string_view rtf, QTextDocument& document) {
  try {
    // The reader ends its edit block before it rethrows, so the document can be laid out after the
    // catch; other exception types reach the caller.
    RTFToTextDocument(rtf, document);
  } catch (const ERTFError&) {
  }
}

// Keeps no state: its methods forward to the free functions below, which build a document for each
// call.
class TQtRTFLayoutEngine : public TebInterfacedObject, public virtual IRTFLayoutEngine {
 public:
  int HeightForWidth(std::string_view rtf, int widthPixels) override {
    return RTFHeightForWidth(rtf, widthPixels);
  }
  void RenderPDF(std::string_view rtf, TStream& stream) override {
    const QByteArray pdf = RTF2PDF(rtf);
    stream.WriteBuffer(pdf.constData(), pdf.size());
  }
  std::string RenderImage(std::string_view rtf, int widthPixels) override {
    QByteArray png;
    // Declared after the bytes it writes into, so that it is destroyed before them.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    RTFToImage(rtf, widthPixels).save(&buffer, "PNG");
    return png.toStdString();
  }
};

TLibraryRegistration gRTFUIRegistration;

}  // namespace

int RTFHeightForWidth(std::string_view rtf, int widthPixels) {
  TEmbeddedOnlyTextDocument document;
  LoadRTFForLayout(rtf, document);
  // Qt reads a text width of -1 as no wrapping, so zero and negative widths become 1.
  document.setTextWidth(std::max(1, widthPixels));
  // Rounded up so that the last line is not cut: 40.2 gives 41.
  return static_cast<int>(std::ceil(document.size().height()));
}

QByteArray RTF2PDF(std::string_view rtf) {
  TEmbeddedOnlyTextDocument document;
  LoadRTFForLayout(rtf, document);
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
  // The painter inside print() ends before the call returns, which completes the PDF, so the
  // buffer can be closed while the writer still exists.
  document.print(&writer);
  buffer.close();
  return pdf;
}

QImage RTFToImage(std::string_view rtf, int widthPixels) {
  TEmbeddedOnlyTextDocument document;
  LoadRTFForLayout(rtf, document);
  const int width = std::max(1, widthPixels);
  document.setTextWidth(width);
  // An image with a side of 0 is null and cannot be painted on.
  const int height = std::max(1, static_cast<int>(std::ceil(document.size().height())));
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // New QImage pixels are uninitialised and would show around the text.
  image.fill(Qt::white);
  QPainter painter(&image);
  document.drawContents(&painter);
  painter.end();
  return image;
}

TRef<IRTFLayoutEngine> CreateQtRTFLayoutEngine() {
  return MakeRef<TQtRTFLayoutEngine>();
}

void RegisterRTFUI() {
  gRTFUIRegistration.Register([] {
    RegisterRTF();
    SetRTFLayoutEngine(CreateQtRTFLayoutEngine());
  });
}

}  // namespace halyard
