// Printing a prescription: its page rendered by the prescription HTML generator, shown in the
// modal preview, or printed without a dialog on the current printer as one A4 page at margins 0.
#pragma once

#include <QByteArray>
#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "htmlview_ui/HTMLEngine.h"
#include "images/ebImageCache.h"

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace halyard {

class IQDPrescriptionData;
class TReportPages;
class TfrmPrescriptionPrinting;

inline constexpr const char* kPrescriptionImageCacheName = "GLOBAL";
inline constexpr std::int32_t kPrescriptionImageCacheSize = 50;
// What a printed page's text is drawn in, as the professional print's monochrome set-up does.
inline constexpr const char* kPrescriptionBlackTextStyle = "* { color: black !important; }";

// The generator's XHTML as the page viewer, an HTML engine, must read it: in XHTML the text of a
// `style` element is parsed character data, in HTML raw text, so the entities the XML writer put
// there (`url(&apos;prescription_paper.jpg&apos;)`) are turned back into their characters.
std::string PrescriptionPageForViewer(std::string_view xhtml);

// The pictures a printed page names: the drug database's logo and images, the page's own
// resources (stationery, hatch, tick, ePrescribing logo), then the program's HTML images.
class TPrescriptionPageImages {
 public:
  TPrescriptionPageImages();
  ~TPrescriptionPageImages();
  TPrescriptionPageImages(const TPrescriptionPageImages&) = delete;
  TPrescriptionPageImages& operator=(const TPrescriptionPageImages&) = delete;

  // The bytes for the name, or nothing when no source has it.
  std::optional<QByteArray> Image(const std::string& name);
  TImageCache& ImageCache() { return FImageCache; }

 private:
  TImageCache FImageCache;
};

// One prescription page for paper: laid out once at the A4 width of 96 pixels to the inch as a
// report of margins 0 and print scale 1, its text black, replayed onto a printer scaled to the
// printer's resolution. Only the first A4 page of a longer document is printed.
class TPrescriptionPrintPage {
 public:
  TPrescriptionPrintPage(const std::string& html, THTMLEngineDocument::TImageProvider images);
  ~TPrescriptionPrintPage();
  TPrescriptionPrintPage(const TPrescriptionPrintPage&) = delete;
  TPrescriptionPrintPage& operator=(const TPrescriptionPrintPage&) = delete;

  // The pages the layout fills; the print takes the first.
  std::int32_t PageCount() const;
  // The picture names the page asked for, in order, each once.
  const std::vector<std::string>& RequestedImages() const { return FRequested; }
  // One page on the device, its margins set to 0; false when the device cannot be painted on.
  bool Print(QPagedPaintDevice& device) const;
  // The first page as a picture `width` pixels wide (A4 proportions).
  QImage Render(int width) const;

 private:
  std::vector<std::string> FRequested;
  std::unique_ptr<TReportPages> FPages;
};

class IPrescriptionPrintManager : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{D2C22AFC-C044-4C35-91D5-31E29C354528}";
  virtual std::string GetPrescriptionHTML(const TRef<IQDPrescriptionData>& data) = 0;
  virtual void PrintPrescription(const TRef<IQDPrescriptionData>& data) = 0;
  virtual int PreviewPrescription(const TRef<IQDPrescriptionData>& data) = 0;
};

class TPrescriptionPrintManager : public TebInterfacedObject,
                                 public virtual IPrescriptionPrintManager {
 public:
  explicit TPrescriptionPrintManager(QWidget* parent = nullptr);
  ~TPrescriptionPrintManager() override;

  // The preview's modal result.
  static int Preview(const TRef<IQDPrescriptionData>& scriptData);
  // The script's page without background, debug marks or offsets.
  static std::string PreviewHTML(const TRef<IQDPrescriptionData>& scriptData);
  // Prints the script's first page on the current printer. Failures of the page, its images or
  // the printer reach the caller.
  static void Print(QWidget* parent, const TRef<IQDPrescriptionData>& scriptData);

  std::string GetPrescriptionHTML(const TRef<IQDPrescriptionData>& data) override;
  void PrintPrescription(const TRef<IQDPrescriptionData>& data) override;
  int PreviewPrescription(const TRef<IQDPrescriptionData>& data) override;

  TImageCache& ImageCache() { return FImages.ImageCache(); }

 private:
  QWidget* FParent = nullptr;
  TPrescriptionPageImages FImages;
};

// The printer Print and the manager print on; null (the default) is the current printer of the
// printer system. Tests give a PDF printer.
void SetPrescriptionPrinter(QPrinter* printer);
// Runs the preview modally and gives its result; tests answer in place of a user. Null goes
// back to showing it.
using TPrescriptionPreviewRunner = std::function<int(TfrmPrescriptionPrinting& form)>;
void SetPrescriptionPreviewRunner(TPrescriptionPreviewRunner runner);
int RunPrescriptionPreview(TfrmPrescriptionPrinting& form);
// The printer a print dialog gave (its printer with the choices made there, or the file it
// names), kept for the next print of a script; null forgets it.
void HoldChosenPrescriptionPrinter(std::unique_ptr<QPrinter> printer);
// The printer to print on now: the one a dialog gave, else the one set, else `fallback` set up
// as the current printer. A dialog's printer serves one print.
QPrinter& PrescriptionPrinter(QPrinter& fallback);

}  // namespace halyard
