// The framework's resource service.
#include "ui/ebresource2.h"

#include <QBuffer>
#include <QByteArray>

#include "core/Streams.h"

namespace halyard {

namespace {

constexpr int kCancelTextID = 22;
constexpr int kOKTextID = 137;
const char* const kCancelText = "&Cancel";
const char* const kOKText = "&OK";

}  // namespace

TdmResource::TdmResource(TComponent* owner) : TInterfacedComponent(owner) {
  SetName("dmResource");
}

int TdmResource::MacLoadBitmap(TStream& bitmap, int resourceID) {
  if (FImageList1.empty()) return 0;
  const int count = static_cast<int>(FImageList1.size());
  const QPixmap& picture =
      FImageList1[static_cast<std::size_t>(resourceID >= 0 && resourceID < count ? resourceID : 0)];
  QByteArray image;
  QBuffer buffer(&image);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  bitmap.WriteBuffer(image.constData(), image.size());
  return 0;
}

std::string TdmResource::MacLoadStr(int resourceID) {
  if (resourceID == kCancelTextID) return kCancelText;
  if (resourceID == kOKTextID) return kOKText;
  return std::to_string(resourceID);
}

}  // namespace halyard
