// The service through which screens show that drug information comes from the drug database: the
// publisher's logo (resource "MIMSLOGO", a GIF) and the edition of the drug data in use; beside
// it, the loading of a page's drug image by the name the page uses.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "core/Streams.h"
#include "core/ebInterface.h"
#include "images/ebImageCache.h"
#include "medication/UGIFFrame.h"

namespace halyard {

inline constexpr const char* kMimsLogoResourceName = "MIMSLOGO";
inline constexpr const char* kMimsHintFormat = "MIMS: %s";
inline constexpr const char* kMimsVersionUnavailable = "Unavailable";
inline constexpr const char* kMimsVersionUnknown = "Unknown version";
inline constexpr const char* kMimsCMIImagePrefix = "ImagePath\\";
inline constexpr const char* kNoMimsLogo = "The resource \"MIMSLOGO\" is not a GIF image";

// The logo's first frame.
using TMimsLogoBitmap = TGIFFrame;

class IMIMSIntegration : public virtual IInterface {
 public:
  virtual const TMimsLogoBitmap& GetImageBitmap() = 0;
  // The logo as a GIF; the service keeps it, callers read it in place.
  virtual TMemoryStream& GetImageStream() = 0;
  // The edition of the drug data: its issue date, "Unknown version" when the header has none,
  // "Unavailable" when it cannot be had (asked again next time).
  virtual std::string GetVersion() = 0;
  virtual std::string GetHint() = 0;
  virtual void LoadLogoImage() = 0;
};

class TMIMSIntegration : public TebInterfacedObject, public virtual IMIMSIntegration {
 public:
  TMIMSIntegration();
  const TMimsLogoBitmap& GetImageBitmap() override { return FImageBitmap; }
  TMemoryStream& GetImageStream() override { return FImageStream; }
  std::string GetVersion() override;
  std::string GetHint() override;
  void LoadLogoImage() override;

 private:
  TMimsLogoBitmap FImageBitmap;
  TMemoryStream FImageStream;
  std::mutex FVersionLock;
  std::string FVersion;
};

// The program's logo resource, by name ("MIMSLOGO"); empty for any other name.
std::string_view MimsResource(const std::string& name);

TRef<IMIMSIntegration> MIMSIntegration();
// Drops the service (shut-down; tests start over).
void ReleaseMIMSIntegration();

// The image group and the name given to the image cache for a page's image name: "ImagePath\…"
// a CMI image; "chem_" at the 6th character a chemical structure named by what follows the
// first 10 characters; "T0" or "N0" there a product image; anything else a table.
TImageGroup MimsImageGroup(const std::string& src, std::string& cacheName);
// The image's bytes from the cache; nullopt when the image follows later (the cache's owner was
// asked for it and the viewer gets it through THTMLView::ImageArrived).
std::optional<std::string> LoadMIMSImage(TImageCache& imageCache, const std::string& src);

}  // namespace halyard
