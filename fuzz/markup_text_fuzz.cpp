// Fuzzed marked-up text drawn into a small image through the layout pass: no crash, no hang,
// and the position it returns stays within what the characters could have moved it.
#include <QImage>
#include <QPainter>
#include <string>

#include "FuzzQtApplication.h"
#include "FuzzSupport.h"
#include "controls_ui/ebMarkupText.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int width = input.ConsumeIntegralInRange<int>(0, 120);
  const int height = input.ConsumeIntegralInRange<int>(0, 60);
  const std::string text = input.ConsumeRemainingBytesAsString();
  QImage image(128, 64, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  const int x = DrawMarkupText(QRect(4, 2, width, height), painter, QFont(), text);
  if (x < 4) __builtin_trap();
  return 0;
}
