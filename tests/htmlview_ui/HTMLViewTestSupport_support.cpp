// Shared pieces of the HTML engine's tests.
#include "htmlview_ui/HTMLViewTestSupport.h"

#include <QBuffer>
#include <QImage>

namespace halyard {

QByteArray TestPNGBytes(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace halyard
