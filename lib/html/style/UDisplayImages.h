// The images pages carry inside the program (the signature logo, the favicon, prescription
// paper, the button images) served by name from the compiled-in resources, and the generated
// one-pixel-wide strips behind page headers ("wash:height=...&washtop=...").
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/Streams.h"
#include "core/ebInterface.h"

namespace halyard {

inline constexpr const char* kUnknownButtonImage = "Unknown button Image";

class IDisplayImages : public virtual IInterface {
 public:
  // The kept "PKI_LOGO" stream, not rewound; the service owns it.
  virtual TMemoryStream* PKILogo() = 0;
  // A new stream holding "FAVICON" on every call; the caller owns it.
  virtual std::unique_ptr<TMemoryStream> Favicon() = 0;
  virtual TMemoryStream* ButtonImage(const std::string& imageName) = 0;
  // The kept "PRESCRIPTION_PAPER" stream, not rewound; the service owns it.
  virtual TMemoryStream* PrescriptionPaper() = 0;
  // The cached image for a name used in HTML, at its start; null (and one log entry) for a
  // name that names no image. The stream stays the service's and is shared by every caller.
  virtual TMemoryStream* HTMLImage(const std::string& imageName) = 0;
};

class TDisplayImages : public TebInterfacedObject, public virtual IDisplayImages {
 public:
  TMemoryStream* PKILogo() override;
  std::unique_ptr<TMemoryStream> Favicon() override;
  TMemoryStream* ButtonImage(const std::string& imageName) override { return HTMLImage(imageName); }
  TMemoryStream* PrescriptionPaper() override;
  TMemoryStream* HTMLImage(const std::string& imageName) override;

 private:
  std::mutex FLock;
  std::unique_ptr<TMemoryStream> FPKILogo;
  std::unique_ptr<TMemoryStream> FPrescriptionPaper;
  std::map<std::string, std::unique_ptr<TMemoryStream>> FButtonStreams;
  std::map<int, std::unique_ptr<TMemoryStream>> FWashStrips;
};

// The process-wide display images, made on first use.
TRef<IDisplayImages> DisplayImages();

// The cache key of an image name: after an "hl7://" prefix, the file name (after the last "\"
// or ":") without its extension, in capitals.
std::string DisplayImageKey(std::string_view imageName);

// The compiled-in image of a key; false when there is none.
bool FindDisplayImageResource(std::string_view key, std::string_view& bytes);

// A Windows bitmap one pixel wide and `height` high, filled with blue.
std::string WashStripBitmap(int height);

}  // namespace halyard
