// The prescription's print manager and the one-page replay onto a printer.
#include "prescribing_ui/printing/UPrescriptionPrintManager.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "core/SysUtils.h"
#include "core/ebException.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "html/style/UDisplayImages.h"
#include "medication/UMIMSIntegration.h"
#include "prescribing/PrescriptionImages.h"
#include "prescribing/UPrescriptionHTMLGenerator.h"
#include "prescribing/ebPrescriptionIntf.h"
#include "prescribing_ui/printing/FPrescriptionPrinting.h"
#include "print/PrinterSystemIntf.h"
#include "print_ui/CupsPrinterSystem.h"
#include "print_ui/ReportPages.h"
#include "ui/ebDialogs.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// The QByteArray constructor copies the bytes, so the result stays valid when the stream is later
// changed or freed.
QByteArray PrintStreamBytes(TMemoryStream& stream) {
  return QByteArray(stream.Memory(), static_cast<qsizetype>(stream.Size()));
}

// The page with the rule that draws every text black, last in its head so that it wins.
std::string WithBlackText(const std::string& html) {
  const std::string style =
      std::string("<style type=\"text/css\">") + kPrescriptionBlackTextStyle + "</style>";
  std::string result = html;
  const std::size_t head = result.find("</head>");
  // In "<head><title>T</title></head>" the closing tag is found at 22 and the style goes in there,
  // after any earlier rule. A page without "</head>" gets the style at its very start.
  result.insert(head == std::string::npos ? 0 : head, style);
  return result;
}

// This printer is borrowed: the slot never deletes it, so whoever sets it must keep it alive or
// set null before destroying it. The slot below owns its printer instead.
QPrinter*& PrescriptionPrinterSlot() {
  static QPrinter* printer = nullptr;
  return printer;
}

std::unique_ptr<QPrinter>& ChosenPrinterSlot() {
  static std::unique_ptr<QPrinter> printer;
  return printer;
}

TPrescriptionPreviewRunner& PrescriptionPreviewRunnerSlot() {
  static TPrescriptionPreviewRunner runner;
  return runner;
}


// The predefined entities of XML and the numeric ones of ASCII characters, decoded once; anything
// else stays as written. "<" is never made, so no decoded text can end the style element early.
std::string DecodedStyleText(std::string_view text) {
  // Decoding once means output is not scanned again: "&amp;gt;" yields "&" and moves on five
  // characters, then "gt;" is copied, giving "&gt;" and not ">".
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"&apos;", '\''}, {"&quot;", '"'}, {"&gt;", '>'}, {"&amp;", '&'}};
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] != '&') {
      result += text[at++];
      continue;
    }
    bool decoded = false;
    for (const auto& [entity, character] : kNamed)
      if (text.compare(at, entity.size(), entity) == 0) {
        result += character;
        at += entity.size();
        decoded = true;
        break;
      }
    if (!decoded && text.compare(at, 2, "&#") == 0) {
      const std::size_t end = text.find(';', at);
      int code = 0;
      // The distance from "&" to ";" is at most 5, which leaves room for three digits. "&#39;" has
      // distance 4 and becomes an apostrophe, "&#8217;" has 6 and stays as written, and "&#60;"
      // stays because it would make "<".
      if (end != std::string_view::npos && end - at <= 5 &&
          TryStrToInt(text.substr(at + 2, end - at - 2), code) && code > 0 && code < 128 &&
          code != '<') {
        result += static_cast<char>(code);
        at = end + 1;
        decoded = true;
      }
    }
    // Only the "&" is copied for an unknown entity, and scanning goes on with the next character.
    // This also guarantees that each pass moves forward.
    if (!decoded) result += text[at++];
  }
  return result;
}

}  // namespace

// Decodes entities inside style elements and copies everything else unchanged. An HTML parser
// reads style content as raw text, so a selector written "a &gt; b" in XHTML would not match until
// it is "a > b".
std::string PrescriptionPageForViewer(std::string_view xhtml) {
  std::string page;
  page.reserve(xhtml.size());
  std::size_t at = 0;
  while (true) {
    const std::size_t open = xhtml.find("<style", at);
    // A failed search hands npos on to the next one, so the single test of close covers a missing
    // "<style", ">" or "</style>". The rest of the page is then appended undecoded after the loop.
    const std::size_t start = open == std::string_view::npos ? open : xhtml.find('>', open);
    const std::size_t close = start == std::string_view::npos ? start : xhtml.find("</style>", start);
    if (close == std::string_view::npos) break;
    page.append(xhtml.substr(at, start + 1 - at));
    page += DecodedStyleText(xhtml.substr(start + 1, close - start - 1));
    // The next pass starts at the closing tag, not after it, so the tag is copied with the text
    // that follows. For "<style>a&gt;b</style>" start is 6 and close is 13; "a>b" is written
    // between the tags.
    at = close;
  }
  page.append(xhtml.substr(at));
  return page;
}

// ---------------------------------------------------------------------------------------------
// Images

TPrescriptionPageImages::TPrescriptionPageImages() {
  FImageCache.SetCacheName(kPrescriptionImageCacheName);
  FImageCache.SetCacheSize(kPrescriptionImageCacheSize);
}

TPrescriptionPageImages::~TPrescriptionPageImages() = default;

// Sources are tried in a fixed order: the logo placeholder, the MIMS prefixes, the built-in page
// images, then the display images. The first that recognises the name decides, so a MIMS name that
// fails to load gives no picture and is not looked up further.
std::optional<QByteArray> TPrescriptionPageImages::Image(const std::string& name) {
  if (name == kMimsLogoPlaceholder) return PrintStreamBytes(MIMSIntegration()->GetImageStream());
  if (name.starts_with(kMimsImagePrefix) || name.starts_with(kMimsCMIImagePrefix)) {
    const std::optional<std::string> bytes = LoadMIMSImage(FImageCache, name);
    if (!bytes) return std::nullopt;
    return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
  }
  std::string_view resource;
  if (FindPrescriptionPageImage(name, resource))
    return QByteArray(resource.data(), static_cast<qsizetype>(resource.size()));
  const TRef<IDisplayImages> images = DisplayImages();
  TMemoryStream* stream = images ? images->HTMLImage(name) : nullptr;
  if (!stream) return std::nullopt;
  // The stream is a raw pointer that is not freed here. Its bytes are copied while images still
  // holds its reference.
  return PrintStreamBytes(*stream);
}

// ---------------------------------------------------------------------------------------------
// The printed page

TPrescriptionPrintPage::TPrescriptionPrintPage(const std::string& html,
                                               THTMLEngineDocument::TImageProvider images) {
  // The callback stores this in order to record names, and FPages keeps the callback, so the page
  // object must stay at one address for as long as FPages may ask for pictures.
  THTMLImageSource source = [this, images = std::move(images)](const std::string& name,
                                                               std::string& bytes) {
    // Each name is noted once, in order of first request, and before the lookup, so pictures that
    // were not found are listed too.
    if (std::find(FRequested.begin(), FRequested.end(), name) == FRequested.end())
      FRequested.push_back(name);
    const std::optional<QByteArray> found = images ? images(name) : std::nullopt;
    if (!found) return false;
    bytes.assign(found->constData(), static_cast<std::size_t>(found->size()));
    return true;
  };
  TReportPageLayout layout;
  // The layout adds no margin or scaling of its own, since the offsets are already worked into the
  // HTML by the generator. Anything set here would shift the print on top of them.
  layout.MarginTop = layout.MarginLeft = layout.MarginRight = layout.MarginBottom = 0;
  layout.PrintScale = 1;
  FPages = std::make_unique<TReportPages>(WithBlackText(PrescriptionPageForViewer(html)), layout,
                                          std::move(source));
}

TPrescriptionPrintPage::~TPrescriptionPrintPage() = default;

std::int32_t TPrescriptionPrintPage::PageCount() const { return FPages->PageCount(); }

bool TPrescriptionPrintPage::Print(QPagedPaintDevice& device) const {
  device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  return FPages->Print(device, 1, 1);
}

QImage TPrescriptionPrintPage::Render(int width) const { return FPages->RenderPage(0, width); }

// ---------------------------------------------------------------------------------------------
// The manager

TPrescriptionPrintManager::TPrescriptionPrintManager(QWidget* parent) : FParent(parent) {}

TPrescriptionPrintManager::~TPrescriptionPrintManager() = default;

int TPrescriptionPrintManager::Preview(const TRef<IQDPrescriptionData>& scriptData) {
  // The temporary reference lives to the end of the full expression, which keeps the manager alive
  // while the modal preview runs.
  return MakeRef<TPrescriptionPrintManager>()->PreviewPrescription(scriptData);
}

std::string TPrescriptionPrintManager::PreviewHTML(const TRef<IQDPrescriptionData>& scriptData) {
  return MakeRef<TPrescriptionPrintManager>()->GetPrescriptionHTML(scriptData);
}

void TPrescriptionPrintManager::Print(QWidget* parent,
                                      const TRef<IQDPrescriptionData>& scriptData) {
  MakeRef<TPrescriptionPrintManager>(parent)->PrintPrescription(scriptData);
}

// Makes the page for direct printing: no debug output, no stationery and no offsets, whatever a
// preview was set to. Unlike the presenter it catches nothing, so a prescription that cannot be
// rendered throws to the caller and no failure page is printed.
std::string TPrescriptionPrintManager::GetPrescriptionHTML(const TRef<IQDPrescriptionData>& data) {
  TPrescriptionHTMLGenerator generator(data);
  generator.ShowDebug = false;
  generator.ShowBackgroundImage = false;
  generator.OffsetTop = 0;
  generator.OffsetLeft = 0;
  generator.PrescriptionPaper = kPrescriptionPaperFile;
  generator.PrivacyPolicyAddress = ReadPrivacyPolicyAddress();
  return generator.AsString();
}

void TPrescriptionPrintManager::PrintPrescription(const TRef<IQDPrescriptionData>& data) {
  const std::string html = GetPrescriptionHTML(data);
  TPrescriptionPrintPage page(html, [this](const std::string& name) { return FImages.Image(name); });
  QPrinter fallback(QPrinter::HighResolution);
  // The printer must be looked up before the slot is emptied below. Moving the unique_ptr does not
  // move the QPrinter, so this reference stays good until the local owner is destroyed on return.
  QPrinter& printer = PrescriptionPrinter(fallback);
  // The dialog's choice serves this print only, whatever its outcome.
  const std::unique_ptr<QPrinter> chosen = std::move(ChosenPrinterSlot());
  if (!page.Print(printer)) {
    // The file name is empty unless the printer writes to a file, so the message names a target
    // only for file output.
    const std::string file = printer.outputFileName().toStdString();
    throw EQDException(file.empty() ? std::string("The prescription could not be printed")
                                    : "The prescription could not be printed to \"" + file + "\"");
  }
}

int TPrescriptionPrintManager::PreviewPrescription(const TRef<IQDPrescriptionData>& data) {
  // Over the window that asks for it (the writer), not in the middle of the screen.
  TfrmPrescriptionPrinting form(FParent ? FParent : DialogOwnerWindow());
  form.FillPrescription(data);
  return RunPrescriptionPreview(form);
}

// ---------------------------------------------------------------------------------------------
// Printer and preview seams

void SetPrescriptionPrinter(QPrinter* printer) { PrescriptionPrinterSlot() = printer; }

void SetPrescriptionPreviewRunner(TPrescriptionPreviewRunner runner) {
  PrescriptionPreviewRunnerSlot() = std::move(runner);
}

int RunPrescriptionPreview(TfrmPrescriptionPrinting& form) {
  // An installed runner replaces the modal dialog entirely, and its return value stands in for the
  // dialog's result code. Setting an empty runner brings the dialog back.
  if (PrescriptionPreviewRunnerSlot()) return PrescriptionPreviewRunnerSlot()(form);
  BelongToWindow(form, DialogOwnerWindow());
  return form.exec();
}

void HoldChosenPrescriptionPrinter(std::unique_ptr<QPrinter> printer) {
  // Takes ownership and destroys any printer held before, so references obtained earlier from
  // PrescriptionPrinter may dangle after this call. Passing null drops the choice.
  ChosenPrinterSlot() = std::move(printer);
}

QPrinter& PrescriptionPrinter(QPrinter& fallback) {
  // The held choice comes before the set printer, and the caller's fallback is last. The result is
  // a plain reference, so it must not be used longer than its owner lives; for the fallback that
  // is the calling function.
  if (QPrinter* chosen = ChosenPrinterSlot().get()) return *chosen;
  if (QPrinter* set = PrescriptionPrinterSlot()) return *set;
  // The fallback is configured only when the printer system is the CUPS one; otherwise it is
  // returned as the caller built it.
  if (auto cups = Supports<TCupsPrinterSystem>(PrinterSystem())) cups->ConfigureQPrinter(fallback);
  return fallback;
}

}  // namespace halyard
