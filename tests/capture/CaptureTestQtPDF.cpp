// Test PDF pages drawn with QPdfWriter (a unit of its own with Qt).
#include "capture/CaptureTestQtPDF.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace halyard {

namespace {

// An A4 page, 210 by 297 mm, is 21000 by 29700 device pixels at this resolution.
constexpr int kCaptureQtDotsPerInch = 2540;

// Qt needs an application object before fonts are used. It is made at most once and kept to the
// end of the process; argc and argv are static because Qt goes on referring to them.
void CaptureQtApplication() {
  static int argc = 1;
  static char name[] = "capture_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
}

QFont CaptureQtFont(const TCaptureTestText& text) {
  QFont font("Liberation Sans");
  font.setPointSize(text.PointSize);
  font.setBold(text.Bold);
  return font;
}

// To be called before a painter starts on the writer. Without margins the painter's origin is the
// corner of the page.
void CaptureQtSetUp(QPdfWriter& writer) {
  writer.setResolution(kCaptureQtDotsPerInch);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
}

}  // namespace

std::string CaptureQtPDF(const std::vector<TCaptureTestText>& texts) {
  CaptureQtApplication();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block ends the painter first and the writer second, which completes the PDF before
    // the buffer is read.
    QPdfWriter writer(&buffer);
    CaptureQtSetUp(writer);
    QPainter painter(&writer);
    for (const TCaptureTestText& text : texts) {
      painter.setFont(CaptureQtFont(text));
      painter.drawText(QPointF(text.X, text.Baseline), QString::fromStdString(text.Text));
    }
  }
  return buffer.data().toStdString();
}

double CaptureQtTextWidth(const TCaptureTestText& text) {
  CaptureQtApplication();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  CaptureQtSetUp(writer);
  // Measured against the writer, not the screen, so a 12 point font counts as 12 * 2540 / 72,
  // about 423 units.
  return QFontMetricsF(CaptureQtFont(text), &writer)
      .horizontalAdvance(QString::fromStdString(text.Text));
}

}  // namespace halyard
