// The display images: compiled-in resources by key, generated header strips, one cache.
#include "html/style/UDisplayImages.h"

#include <cstdint>

#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "html/HTMLExceptions.h"
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"

namespace halyard {

// The image list is expanded twice: here each entry declares the function returning its bytes, and
// in FindDisplayImageResource it becomes a key comparison. One entry in the list serves both.
#define DISPLAY_IMAGE(Key, Symbol) std::string_view Symbol();
#include "html/style/DisplayImages.def"

namespace {

constexpr int kDefaultWashHeight = 48;
// Bounds both the size of one strip, 54 + 4 * 4096 = 16438 bytes, and the number of strips the
// cache can hold.
constexpr int kLargestWashHeight = 4096;

std::unique_ptr<TMemoryStream> StreamOfResource(std::string_view key) {
  std::string_view bytes;
  // Throws for an unknown key, which suits the fixed keys below; HTMLImage checks its key first.
  if (!FindDisplayImageResource(key, bytes)) {
    throw EResNotFound("Resource " + std::string(key) + " not found");
  }
  auto stream = std::make_unique<TMemoryStream>();
  stream->Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  // Writing leaves the position at the end, so a reader would find nothing without this.
  stream->SetPosition(0);
  return stream;
}

// Lowest byte first, as the bitmap format wants it: 54 in four bytes is 36 00 00 00 in
// hexadecimal.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int index = 0; index < bytes; ++index) {
    out += static_cast<char>((value >> (8 * index)) & 0xFF);
  }
}

}  // namespace

// The comparison is exact, so names from pages must pass through DisplayImageKey first. On false
// the bytes argument is unchanged.
bool FindDisplayImageResource(std::string_view key, std::string_view& bytes) {
#define DISPLAY_IMAGE(Key, Symbol) \
  if (key == #Key) {               \
    bytes = Symbol();              \
    return true;                   \
  }
#include "html/style/DisplayImages.def"
  return false;
}

std::string DisplayImageKey(std::string_view imageName) {
  std::string_view name = imageName;
  if (name.size() >= 6 && SameText(name.substr(0, 6), "hl7://")) name.remove_prefix(6);
  const std::size_t separator = name.find_last_of("\\:");
  if (separator != std::string_view::npos) name.remove_prefix(separator + 1);
  const std::size_t point = name.rfind('.');
  if (point != std::string_view::npos) name = name.substr(0, point);
  return UpperCase(name);
}

// 24 bits a pixel, bottom-up rows of one blue pixel padded to four bytes.
std::string WashStripBitmap(int height) {
  constexpr std::uint32_t kHeaderSize = 14 + 40;
  constexpr std::uint32_t kRowSize = 4;
  // The height must be at least 1, which HTMLImage ensures. For 48 rows this is 192 bytes and the
  // whole file 246.
  const std::uint32_t pixelBytes = kRowSize * static_cast<std::uint32_t>(height);
  std::string bitmap = "BM";
  PutLittleEndian(bitmap, kHeaderSize + pixelBytes, 4);
  PutLittleEndian(bitmap, 0, 4);
  PutLittleEndian(bitmap, kHeaderSize, 4);
  PutLittleEndian(bitmap, 40, 4);
  PutLittleEndian(bitmap, 1, 4);
  PutLittleEndian(bitmap, static_cast<std::uint32_t>(height), 4);
  PutLittleEndian(bitmap, 1, 2);
  PutLittleEndian(bitmap, 24, 2);
  PutLittleEndian(bitmap, 0, 4);
  PutLittleEndian(bitmap, pixelBytes, 4);
  PutLittleEndian(bitmap, 2835, 4);
  PutLittleEndian(bitmap, 2835, 4);
  PutLittleEndian(bitmap, 0, 4);
  PutLittleEndian(bitmap, 0, 4);
  // The length is given because the literal holds zero bytes, at which a plain append would stop.
  // Blue comes first in a pixel, and the fourth byte is the padding.
  for (int row = 0; row < height; ++row) bitmap.append("\xFF\x00\x00\x00", 4);
  return bitmap;
}

TMemoryStream* TDisplayImages::PKILogo() {
  // The lock keeps two first callers from both loading the image. The stream stays owned by this
  // object, so callers must not delete it.
  std::lock_guard<std::mutex> guard(FLock);
  if (!FPKILogo) FPKILogo = StreamOfResource("PKI_LOGO");
  return FPKILogo.get();
}

std::unique_ptr<TMemoryStream> TDisplayImages::Favicon() {
  // A new stream for each call, owned by the caller, so no lock is needed.
  return StreamOfResource("FAVICON");
}

TMemoryStream* TDisplayImages::PrescriptionPaper() {
  std::lock_guard<std::mutex> guard(FLock);
  if (!FPrescriptionPaper) FPrescriptionPaper = StreamOfResource("PRESCRIPTION_PAPER");
  return FPrescriptionPaper.get();
}

// A name is only ever a key into the compiled-in images: whatever folder or path it names,
// nothing is read from disk. Unknown names are not remembered, so each request logs again.
TMemoryStream* TDisplayImages::HTMLImage(const std::string& imageName) {
  const std::string key = DisplayImageKey(imageName);
  std::lock_guard<std::mutex> guard(FLock);
  if (LowerCase(key).find("washtop") != std::string::npos) {
    // The strip depends on its height alone: kept per height, so however many names a page
    // makes up, at most one strip per possible height is ever held.
    int height = StrToIntDef(GetLinkParameter(key, "Height", ""), kDefaultWashHeight);
    // Heights out of range share the default strip: 0 and 5000 both give 48.
    if (height < 1 || height > kLargestWashHeight) height = kDefaultWashHeight;
    // The lookup adds an empty slot for a new height, filled just below; if that fails, the slot
    // stays empty and the next request tries again.
    std::unique_ptr<TMemoryStream>& strip = FWashStrips[height];
    if (!strip) {
      const std::string bitmap = WashStripBitmap(height);
      strip = std::make_unique<TMemoryStream>();
      strip->Write(bitmap.data(), static_cast<std::int64_t>(bitmap.size()));
    }
    // Needed for new strips, left at their end by the write, and for kept ones, left where the
    // last reader stopped.
    strip->SetPosition(0);
    return strip.get();
  }
  auto cached = FButtonStreams.find(key);
  if (cached == FButtonStreams.end()) {
    std::string_view bytes;
    // Tested before the stream is made, so an unknown name gives null and a log entry instead of
    // an exception.
    if (!FindDisplayImageResource(key, bytes)) {
      if (TRef<IebLog> log = FrameworkLog())
        log->SendString(llError, kUnknownButtonImage, imageName);
      return nullptr;
    }
    cached = FButtonStreams.emplace(key, StreamOfResource(key)).first;
  }
  cached->second->SetPosition(0);
  return cached->second.get();
}

TRef<IDisplayImages> DisplayImages() {
  // One instance for the whole process, made on the first call, so all callers share its cached
  // streams.
  static TRef<IDisplayImages> images = MakeRef<TDisplayImages>();
  return images;
}

}  // namespace halyard
