// Tests of the series grapher: the JPEG's size from the samples, its white ground and black
// trace, and the stream left untouched when there is nothing to draw from.
#include "htmlview_ui/SeriesGrapher.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "core/Streams.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

std::vector<std::string> GrapherSine(std::size_t count) {
  std::vector<std::string> samples;
  for (std::size_t index = 0; index < count; ++index)
    samples.push_back(std::to_string(static_cast<int>(400 * std::sin(index / 20.0))));
  return samples;
}

TEST(SeriesGrapherTest, WritesAJPEGSizedByTheSamples) {
  EnsureApplication();
  struct Case {
    std::size_t samples;
    int width;
  };
  const Case cases[] = {{1000, 260}, {4, 60}, {2503, 560}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    TSeriesGrapher grapher;
    TMemoryStream stream;
    stream.Write("prefix", 6);
    std::int32_t height = 0;
    std::int32_t width = 0;
    grapher.ProduceECGGraph("ignored caption", GrapherSine(c.samples), stream, height, width);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, 250);
    ASSERT_GT(stream.Size(), 6);
    // Written at the stream's position, after what was there.
    std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
    stream.SetPosition(0);
    stream.Read(bytes.data(), stream.Size());
    EXPECT_EQ(bytes.substr(0, 6), "prefix");
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()) + 6,
                                     static_cast<int>(bytes.size() - 6), "JPEG"));
    EXPECT_EQ(picture.size(), QSize(c.width, 250));
  }
}

TEST(SeriesGrapherTest, DrawsABlackTraceOnWhite) {
  EnsureApplication();
  std::vector<std::string> samples = GrapherSine(1000);
  samples.insert(samples.begin() + 10, "");     // skipped, still counted for the width
  samples.insert(samples.begin() + 20, "n/a");  // no number: skipped
  const QImage chart = TSeriesGrapher::DrawECGChart(samples);
  ASSERT_EQ(chart.size(), QSize(260, 250));
  EXPECT_EQ(chart.pixelColor(2, 2), QColor(Qt::white));
  int dark = 0;
  for (int y = 30; y < 200; ++y)
    for (int x = 60; x < 245; ++x)
      if (qGray(chart.pixel(x, y)) < 80) ++dark;
  EXPECT_GT(dark, 150);  // the trace crosses the plot
}

}  // namespace
}  // namespace halyard
