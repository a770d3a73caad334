// The drug-database integration service.
#include "medication/UMIMSIntegration.h"

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "medication/ebMimsCache.h"

namespace halyard {

// Provides one shared service that holds the logo, both as pixels and as the raw GIF, and the
// issue date of the drug data; also loads page images by name. The first MIMSIntegration call
// builds the service, which loads the logo at once. GetVersion asks the disk cache for the header
// until it gets an issue date, then keeps it. One lock guards the shared instance and another the
// kept version.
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

}  // namespace

std::string_view MimsResource(const std::string& name) {
  return name == kMimsLogoResourceName ? MimsLogoResource() : std::string_view();
}

TMIMSIntegration::TMIMSIntegration() {
  FVersion.clear();
  LoadLogoImage();
}

// Decodes before changing either field, so a failed decode throws with the bitmap and stream as
// they were.
void TMIMSIntegration::LoadLogoImage() {
  const std::string_view gif = MimsResource(kMimsLogoResourceName);
  std::optional<TGIFFrame> frame = DecodeGIFFirstFrame(gif);
  if (!frame) throw Exception(kNoMimsLogo);
  FImageBitmap = std::move(*frame);
  FImageStream.Clear();
  FImageStream.Write(gif.data(), static_cast<std::int64_t>(gif.size()));
  FImageStream.SetPosition(0);
}

std::string TMIMSIntegration::GetVersion() {
  {
    std::lock_guard<std::mutex> guard(FVersionLock);
    if (!FVersion.empty()) return FVersion;
  }
  // Fetched without the lock, so a slow request does not block other callers; two early callers
  // may both ask.
  TRef<IMims_Header> header;
  try {
    header = MimsDiskCache().GetMimsHeader(false);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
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
  // Declared before the guard, so it is destroyed after the unlock and any destructor it triggers
  // runs outside the lock.
  TRef<IMIMSIntegration> released;
  std::lock_guard<std::mutex> guard(IntegrationLock());
  released.swap(Integration());
}

// The size checks keep compare from throwing on short names. "12345chem_A7" gives igMimsChem and
// "A7"; "12345T01" gives igMimsImage and keeps its whole name.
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
  // Leaves the cache's stream at its start for the next reader.
  image->SetPosition(0);
  return bytes;
}

}  // namespace halyard
