// Tests of RTF layout: one height on the main thread and a worker, PDF on A4, pictures, and the
// engine RegisterRTFUI() installs behind the seam.
#include "rtf_ui/RTFLayout.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/Streams.h"
#include "rtf/RTFWriter.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

std::string RTFLetterOfLines(int lines) {
  std::string ft;
  for (int line = 0; line < lines; ++line)
    ft += "Line " + std::to_string(line) + " of the letter\r\n";
  return ConvertFTToRTF(ft);
}

TEST(RTFLayoutTest, MeasuresTheSameHeightOnTheMainThreadAndAWorker) {
  EnsureApplication();
  const std::string rtf = RTFLetterOfLines(40);
  const int mainHeight = RTFHeightForWidth(rtf, 700);
  int workerHeight = 0;
  std::thread worker([&] { workerHeight = RTFHeightForWidth(rtf, 700); });
  worker.join();
  EXPECT_EQ(workerHeight, mainHeight);
  EXPECT_GT(mainHeight, RTFHeightForWidth(RTFLetterOfLines(20), 700));
  // Narrower wraps onto more lines.
  EXPECT_GT(RTFHeightForWidth(rtf, 60), mainHeight);
}

TEST(RTFLayoutTest, RegisterRTFUIInstallsTheQtEngineBehindTheSeam) {
  EnsureApplication();
  RegisterRTFUI();
  TRef<IRTFLayoutEngine> engine = RTFLayoutEngine();
  ASSERT_NE(engine.get(), nullptr);
  const std::string rtf = RTFLetterOfLines(3);
  EXPECT_EQ(engine->HeightForWidth(rtf, 500), RTFHeightForWidth(rtf, 500));

  TMemoryStream pdf;
  engine->RenderPDF(rtf, pdf);
  const std::string bytes(pdf.Memory(), static_cast<std::size_t>(pdf.Size()));
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  // One A4 page: 595 x 842 points.
  EXPECT_NE(bytes.find("/MediaBox [0 0 595.000000 842.000000]"), std::string::npos);

  const QImage image =
      QImage::fromData(QByteArray::fromStdString(engine->RenderImage(rtf, 320)), "PNG");
  EXPECT_EQ(image.width(), 320);
  EXPECT_EQ(image.height(), RTFHeightForWidth(rtf, 320));
  SetRTFLayoutEngine(nullptr);
}

}  // namespace
}  // namespace halyard
