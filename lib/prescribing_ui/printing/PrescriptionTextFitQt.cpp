// Measuring the medication box's text as the page viewer will lay it out.
#include "prescribing_ui/printing/PrescriptionTextFitQt.h"

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <algorithm>

#include "htmlview_ui/HTMLEngine.h"

namespace halyard {

namespace {

// The engine lays pages out at 96 pixels to the inch whatever the screen says.
constexpr double kPrescriptionPixelsPerPoint = 96.0 / 72.0;

}  // namespace

std::string PrescriptionFontFamily(std::string_view fontFamily) {
  // The face the page viewer's engine draws the name in, so the measure matches the page.
  return HTMLEngineFontFamily(fontFamily).toStdString();
}

int TQtPrescriptionTextFit::WrappedTextHeight(std::string_view text, std::string_view fontFamily,
                                              int pointSize, bool bold, int widthPixels,
                                              int heightPixels) {
  QFont font(QString::fromStdString(PrescriptionFontFamily(fontFamily)));
  font.setPixelSize(std::max(1, static_cast<int>(pointSize * kPrescriptionPixelsPerPoint + 0.5)));
  font.setBold(bold);
  QString measured = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  measured.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QFontMetrics metrics(font);
  const QRect box = metrics.boundingRect(QRect(0, 0, std::max(1, widthPixels), std::max(1, heightPixels)),
                                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, measured);
  return box.height();
}

}  // namespace halyard
