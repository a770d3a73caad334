// What the prescription print preview does besides drawing: the page for the options of its side
// panel, the pictures it names, and whether a page may be printed.
#pragma once

#include <QByteArray>
#include <optional>
#include <string>

#include "core/ebInterface.h"
#include "prescribing/ebPrescriptionIntf.h"
#include "prescribing_ui/printing/UPrescriptionPrintManager.h"

namespace halyard {

class IQDPrescriptionData;

inline constexpr const char* kPrescriptionPreviewCaption = "Prescription Print Preview";
inline constexpr const char* kPrintWithBackgroundQuestion =
    "Are you sure you want to print along with the background image?";
inline constexpr int kPrescriptionPreviewWidth = 842;
inline constexpr int kPrescriptionDeveloperWidth = 1031;

// The side panel's rendering options.
struct TPrescriptionPreviewOptions {
  bool Debug = false;
  bool BackgroundImage = true;
  std::string TopOffset = "0";
  std::string LeftOffset = "0";
};

class TPrescriptionPreviewPresenter {
 public:
  void SetData(const TRef<IQDPrescriptionData>& data) { FData = data; }
  const TRef<IQDPrescriptionData>& Data() const { return FData; }

  TPrescriptionPreviewOptions Options;

  // Renders the data with the options. A page that cannot be made (an invalid quantity or
  // repeats) gives a page showing why, and nothing can be printed until a page is made.
  std::string Render();
  bool Printable() const { return FPrintable; }
  const std::string& Failure() const { return FFailure; }
  // An offset box's text in millimetres; 0 when it is no number.
  static double Offset(const std::string& text);
  // The page's background: only a paper prescription shows the stationery, and only when asked.
  bool ShowsBackground() const;

  // The pictures of the preview: the stationery, then what the printed page names.
  std::optional<QByteArray> Image(const std::string& name);

 private:
  TRef<IQDPrescriptionData> FData;
  TPrescriptionPageImages FImages;
  bool FPrintable = false;
  std::string FFailure;
};

}  // namespace halyard
