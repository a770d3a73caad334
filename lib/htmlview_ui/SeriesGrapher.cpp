// The ECG chart: axes scaled to the points with round steps, a dotted minor grid along the time
// axis, the trace in black, encoded as a progressive JPEG of the best quality.
#include "htmlview_ui/SeriesGrapher.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/Streams.h"

namespace halyard {

namespace {

constexpr int kChartLeftMargin = 52;
constexpr int kChartRightMargin = 10;
constexpr int kChartTopMargin = 24;
constexpr int kChartBottomMargin = 38;

struct TChartAxis {
  double Low = 0;
  double High = 1;
  double Step = 1;
};

// A range that holds [low, high], cut into about five round steps (1, 2 or 5 times a power of
// ten).
TChartAxis ChartAxisFor(double low, double high) {
  if (!(high > low)) {
    low -= 1;
    high += 1;
  }
  const double rough = (high - low) / 5;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    step = factor * power;
    if (step >= rough) break;
  }
  return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

QString ChartNumber(double value, double step) {
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
  return QString::number(std::abs(value) < step / 1e6 ? 0.0 : value, 'f', std::min(decimals, 6));
}

}  // namespace

QImage TSeriesGrapher::DrawECGChart(const std::vector<std::string>& series) {
  const TECGGraphLayout layout = ECGGraphLayout(series);
  QImage image(layout.Width, layout.Height, QImage::Format_RGB32);
  if (image.isNull()) return image;
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(11);
  painter.setFont(font);

  const QRectF plot(kChartLeftMargin, kChartTopMargin,
                    std::max(1, layout.Width - kChartLeftMargin - kChartRightMargin),
                    std::max(1, layout.Height - kChartTopMargin - kChartBottomMargin));
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  if (!layout.Points.empty()) {
    minX = maxX = layout.Points.front().Seconds;
    minY = maxY = layout.Points.front().Microvolts;
    for (const TECGGraphPoint& point : layout.Points) {
      minX = std::min(minX, point.Seconds);
      maxX = std::max(maxX, point.Seconds);
      minY = std::min(minY, point.Microvolts);
      maxY = std::max(maxY, point.Microvolts);
    }
  }
  const TChartAxis xAxis = ChartAxisFor(minX, maxX);
  const TChartAxis yAxis = ChartAxisFor(minY, maxY);
  auto toX = [&](double seconds) {
    return plot.left() + (seconds - xAxis.Low) / (xAxis.High - xAxis.Low) * plot.width();
  };
  auto toY = [&](double microvolts) {
    return plot.bottom() - (microvolts - yAxis.Low) / (yAxis.High - yAxis.Low) * plot.height();
  };

  // The time axis: a major tick and label per step, one minor tick between, its grid dotted.
  QPen gridPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine);
  const QPen axisPen(Qt::black, 1);
  const int xSteps = static_cast<int>(std::lround((xAxis.High - xAxis.Low) / xAxis.Step));
  for (int index = 0; index <= xSteps * 2; ++index) {
    const double seconds = xAxis.Low + index * xAxis.Step / 2;
    const double x = toX(seconds);
    painter.setPen(gridPen);
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    painter.setPen(axisPen);
    const bool major = index % 2 == 0;
    painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + (major ? 5 : 3)));
    if (major)
      painter.drawText(QRectF(x - 30, plot.bottom() + 5, 60, 14), Qt::AlignCenter,
                       ChartNumber(seconds, xAxis.Step));
  }
  const int ySteps = static_cast<int>(std::lround((yAxis.High - yAxis.Low) / yAxis.Step));
  for (int index = 0; index <= ySteps; ++index) {
    const double microvolts = yAxis.Low + index * yAxis.Step;
    const double y = toY(microvolts);
    painter.drawLine(QPointF(plot.left() - 5, y), QPointF(plot.left(), y));
    painter.drawText(QRectF(0, y - 7, plot.left() - 7, 14), Qt::AlignRight | Qt::AlignVCenter,
                     ChartNumber(microvolts, yAxis.Step));
  }
  painter.drawRect(plot);

  QFont titleFont = font;
  titleFont.setPixelSize(13);
  titleFont.setBold(true);
  painter.setFont(titleFont);
  painter.drawText(QRectF(0, 2, layout.Width, kChartTopMargin - 4), Qt::AlignCenter,
                   QStringLiteral("ECG"));
  painter.setFont(font);
  painter.drawText(QRectF(plot.left(), layout.Height - 16, plot.width(), 14), Qt::AlignCenter,
                   QStringLiteral("sec"));
  painter.save();
  painter.translate(10, plot.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-30, -7, 60, 14), Qt::AlignCenter, QStringLiteral("uV"));
  painter.restore();

  if (layout.Points.size() > 1) {
    QPainterPath trace;
    trace.moveTo(toX(layout.Points.front().Seconds), toY(layout.Points.front().Microvolts));
    for (std::size_t index = 1; index < layout.Points.size(); ++index)
      trace.lineTo(toX(layout.Points[index].Seconds), toY(layout.Points[index].Microvolts));
    painter.setClipRect(plot);
    painter.strokePath(trace, QPen(Qt::black, 1));
  }
  painter.end();
  return image;
}

void TSeriesGrapher::ProduceECGGraph(const std::string&, const std::vector<std::string>& series,
                                     TStream& stream, std::int32_t& height, std::int32_t& width) {
  const QImage chart = DrawECGChart(series);
  if (chart.isNull()) return;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(100);
  writer.setProgressiveScanWrite(true);
  writer.setOptimizedWrite(true);
  if (!writer.write(chart) || bytes.isEmpty()) return;
  stream.Write(bytes.constData(), bytes.size());
  height = chart.height();
  width = chart.width();
}

}  // namespace halyard
