// The drug-database integration service.
#include "medication/UMIMSIntegration.h"

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "medication/ebMimsCache.h"

namespace halyard {

std::string_view MimsLogoResource();

namespace {

std::mutex& IntegrationLock() {
  static std::mutex lock;
  return lock;
}

TRef<IMIMSIntegration>& Integration() {
  static TRef<IMIMSIntegration> instance;
  return instance;
}

std::int32_t LittleEndian16(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace

std::string_view MimsResource(const std::string& name) {
  return name == kMimsLogoResourceName ? MimsLogoResource() : std::string_view();
}

TMIMSIntegration::TMIMSIntegration() {
  FVersion.clear();
  LoadLogoImage();
}

void TMIMSIntegration::LoadLogoImage() {
  const std::string_view gif = MimsResource(kMimsLogoResourceName);
  if (gif.size() < 13 || (gif.substr(0, 6) != "GIF89a" && gif.substr(0, 6) != "GIF87a"))
    throw Exception(kNoMimsLogo);
  TMimsLogoBitmap bitmap{LittleEndian16(gif, 6), LittleEndian16(gif, 8)};
  // The first frame's own size when its descriptor follows the screen's colour table.
  const unsigned char flags = static_cast<unsigned char>(gif[10]);
  std::size_t at = 13 + ((flags & 0x80) ? 3u * (2u << (flags & 7)) : 0u);
  while (at < gif.size() && gif[at] == 0x21) {  // extensions before the frame
    at += 2;
    while (at < gif.size() && gif[at] != 0) at += 1 + static_cast<unsigned char>(gif[at]);
    ++at;
  }
  if (at + 9 < gif.size() && gif[at] == 0x2C)
    bitmap = {LittleEndian16(gif, at + 5), LittleEndian16(gif, at + 7)};
  FImageBitmap = bitmap;
  FImageStream.Clear();
  FImageStream.Write(gif.data(), static_cast<std::int64_t>(gif.size()));
  FImageStream.SetPosition(0);
}

std::string TMIMSIntegration::GetVersion() {
  {
    std::lock_guard<std::mutex> guard(FVersionLock);
    if (!FVersion.empty()) return FVersion;
  }
  TRef<IMims_Header> header;
  try {
    header = MimsDiskCache().GetMimsHeader(false);
  } catch (const std::exception&) {
    // The server cannot be reached: asked again next time.
  }
  if (!header) return kMimsVersionUnavailable;
  const std::string issueDate = header->IssueDate();
  if (issueDate.empty()) return kMimsVersionUnknown;
  std::lock_guard<std::mutex> guard(FVersionLock);
  FVersion = issueDate;
  return FVersion;
}

std::string TMIMSIntegration::GetHint() {
  return Format(kMimsHintFormat, {GetVersion()});
}

TRef<IMIMSIntegration> MIMSIntegration() {
  std::lock_guard<std::mutex> guard(IntegrationLock());
  if (!Integration()) Integration() = MakeRef<TMIMSIntegration>();
  return Integration();
}

void ReleaseMIMSIntegration() {
  TRef<IMIMSIntegration> released;
  std::lock_guard<std::mutex> guard(IntegrationLock());
  released.swap(Integration());
}

TImageGroup MimsImageGroup(const std::string& src, std::string& cacheName) {
  cacheName = src;
  if (src.starts_with(kMimsCMIImagePrefix)) return TImageGroup::igMimsCMI;
  if (src.size() >= 10 && src.compare(5, 5, "chem_") == 0) {
    cacheName = src.substr(10);
    return TImageGroup::igMimsChem;
  }
  if (src.size() >= 7 && (src.compare(5, 2, "T0") == 0 || src.compare(5, 2, "N0") == 0))
    return TImageGroup::igMimsImage;
  return TImageGroup::igMimsTable;
}

std::optional<std::string> LoadMIMSImage(TImageCache& imageCache, const std::string& src) {
  std::string name;
  const TImageGroup group = MimsImageGroup(src, name);
  TMemoryStream* image = imageCache.LoadImage(name, group);
  if (!image) return std::nullopt;
  const std::int64_t size = image->Size();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  image->SetPosition(0);
  if (size > 0) image->Read(bytes.data(), size);
  image->SetPosition(0);
  return bytes;
}

}  // namespace halyard
