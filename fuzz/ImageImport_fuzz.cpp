// Any bytes as an imported picture file: decoded by Qt's readers under the allocation limit,
// converted, limited to 1753 pixels high and encoded within a size step taken from the input.
// What does not decode adds nothing; what does comes out as a JPEG that decodes again, no taller
// than the limit.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "dialogs_ui/images/ImagePictures.h"
#include "images/ImageSizeSteps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int argc = 1;
  static char name[] = "halyard_fuzz";
  static char* argv[] = {name, nullptr};
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  static_cast<void>(application);
  if (size < 1) return 0;
  const std::int64_t limits[] = {-1, 1500, 50000, 500000};
  const std::int64_t limit = limits[data[0] % 4];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  halyard::fuzz::Guarded([&] {
    const QImage picture = halyard::DecodePicture(bytes);
    const std::string jpeg = halyard::ImportPictureBytes(bytes, limit);
    if (picture.isNull() != jpeg.empty()) __builtin_trap();
    if (jpeg.empty()) return;
    const QImage stored = halyard::DecodePicture(jpeg);
    if (stored.isNull() || stored.height() > halyard::kMaxStoredImageHeight) __builtin_trap();
    (void)halyard::ExifDateTimeAsHL7(bytes);
    (void)halyard::TurnPicture(stored, halyard::imRotateLeft);
  });
  return 0;
}
