// The page base: the fallback page text, images by name (graphics encoded on request, unknown
// names served by the shared button images), hints and the two actions every page answers.
#include "html/pages/UHTMLPage.h"

#include <exception>

#include "XML/XMLLiteNode.h"
#include "XML/ebDOMObjects.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/ebLogIntf.h"
#include "hl7/IPIDGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7Contrns.h"
#include "html/pages/UHTMLPageEvent.h"
#include "html/pages/UPrintMarginSettings.h"
#include "html/style/UDisplayImages.h"
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"
#include "html/xhtml/UXHTMLDocument.h"

namespace halyard {

namespace {

// Supplies the behaviour pages inherit: fallback HTML, an image list searched by name, hints, link
// actions and display data. An image entry holds a finished stream or a graphic; GetImageStream
// hands out the first as it is and encodes the second into one stream slot shared by all graphics
// of the page. Hosts enter through RenderPageHTML and RenderPagePrintHTML, which turn a raised
// failure into a log entry and the fallback text.
constexpr const char* kPageActionClearGraphs = "ClearGraphs";
constexpr const char* kPageActionChangeDisplayType = "CHANGE_DISPLAY_TYPE";
// A stream of another class is copied into a memory stream in blocks of this size.
constexpr std::int64_t kPageImageCopyBlock = 1024 * 1024;

// Copies the whole source whatever its current position, and leaves the copy rewound for its
// reader. A 2.5 MiB source that fills every read takes three writes, the last of 0.5 MiB, and the
// next read of 0 ends the loop.
std::unique_ptr<TMemoryStream> CopyToMemoryStream(TStream& source) {
  auto copy = std::make_unique<TMemoryStream>();
  std::string block(static_cast<std::size_t>(kPageImageCopyBlock), '\0');
  source.SetPosition(0);
  for (;;) {
    const std::int64_t read = source.Read(block.data(), kPageImageCopyBlock);
    if (read <= 0) break;
    // Writes just the bytes read, since the rest of the block still holds data from the pass
    // before.
    copy->WriteBuffer(block.data(), read);
  }
  copy->SetPosition(0);
  return copy;
}

void LogPageRenderingFailure(const Exception& error) {
  // The page text stands in whether or not the log takes the failure.
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(error, "Page rendering", false);
  });
}

// Runs the render call and returns its text; the last line is reached only after a caught failure
// has been logged.
template <typename Render>
std::string RenderOrNoContent(Render render) {
  try {
    return render();
  } catch (const Exception& error) {
    LogPageRenderingFailure(error);
  } catch (const std::exception& error) {
    // Comes before the logging, so anything it rethrows skips both the log and the fallback text.
    PassOnOutOfMemory(error);
    LogPageRenderingFailure(Exception(error.what()));
  }
  return kNoContentHTML;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pictures and the image list

TPageGraphic::~TPageGraphic() = default;
TPageBitmap::~TPageBitmap() = default;

// Linear search that ignores case, so "Logo.png" and "LOGO.PNG" are one entry; -1 means not found.
int TPageImages::IndexOf(std::string_view name) const {
  for (int index = 0; index < Count(); ++index) {
    if (SameText(FEntries[static_cast<std::size_t>(index)].Name, name)) return index;
  }
  return -1;
}

const TPageImages::TEntry& TPageImages::At(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FEntries[static_cast<std::size_t>(index)];
}

const std::string& TPageImages::Name(int index) const { return At(index).Name; }
TStream* TPageImages::Stream(int index) const { return At(index).Stream.get(); }
TPageGraphic* TPageImages::Graphic(int index) const { return At(index).Graphic.get(); }

// Finds or appends the entry for a name and empties both slots, so an entry never holds a stream
// and a graphic together. Replacing an image keeps its position but destroys the old object, and
// pointers handed out for it earlier become invalid.
TPageImages::TEntry& TPageImages::EntryFor(std::string_view name) {
  const int index = IndexOf(name);
  if (index >= 0) {
    TEntry& entry = FEntries[static_cast<std::size_t>(index)];
    entry.Stream.reset();
    entry.Graphic.reset();
    return entry;
  }
  FEntries.push_back(TEntry{std::string(name), nullptr, nullptr});
  return FEntries.back();
}

// A null stream still creates or empties the entry; asking GetImageStream for that name then trips
// the nil stream assertion.
void TPageImages::Put(std::string_view name, std::unique_ptr<TStream> stream) {
  EntryFor(name).Stream = std::move(stream);
}

void TPageImages::Put(std::string_view name, std::unique_ptr<TPageGraphic> graphic) {
  EntryFor(name).Graphic = std::move(graphic);
}

// ---------------------------------------------------------------------------------------------
// THTMLPage

THTMLPage::THTMLPage()
    : FImageStream(std::make_unique<TMemoryStream>()), FID(MakeRef<TDefaultEI>()) {}

THTMLPage::~THTMLPage() = default;

std::string THTMLPage::GetHTML(int, int) { return kNoContentHTML; }

// The parameters are stored before GetHTML runs, so an override can read them while rendering. The
// size 0 by 0 stands for no client area.
std::string THTMLPage::GetPrintHTML(const std::string& printingParams) {
  FPrintingParams = printingParams;
  return GetHTML(0, 0);
}

// The caller gets a borrowed pointer. One made from a graphic lasts only until the next graphic is
// requested from this page, as both use FImageStream.
TStream* THTMLPage::GetImageStream(const std::string& imageName) {
  const int index = FImages.IndexOf(imageName);
  if (index < 0) return DisplayImages()->ButtonImage(imageName);
  if (TStream* stream = FImages.Stream(index)) return stream;
  TPageGraphic* graphic = FImages.Graphic(index);
  HALYARD_ASSERT(graphic != nullptr, kNilImageStream);
  auto encoded = std::make_unique<TMemoryStream>();
  graphic->SaveToStream(*encoded);
  encoded->SetPosition(0);
  // Replaced only after encoding has finished, so a graphic that raises while saving leaves the
  // previous stream intact.
  FImageStream = std::move(encoded);
  return FImageStream.get();
}

void THTMLPage::AddImage(const std::string& imageName, std::unique_ptr<TStream> image) {
  FImages.Put(imageName, std::move(image));
}

void THTMLPage::AddImage(const std::string& imageName, std::unique_ptr<TPageGraphic> image) {
  FImages.Put(imageName, std::move(image));
}

void THTMLPage::AddImageStream(const std::string& imageName, std::unique_ptr<TStream> stream) {
  HALYARD_ASSERT(stream != nullptr, "AddImageStream without a stream");
  // Guarantees a memory stream in the list, which GetImageMemoryStream needs for its cast;
  // AddImage stores the stream's class unchanged. The assignment frees the original stream once
  // the copy is complete.
  if (dynamic_cast<TMemoryStream*>(stream.get()) == nullptr) stream = CopyToMemoryStream(*stream);
  FImages.Put(imageName, std::move(stream));
}

TRef<IOBXSequence> THTMLPage::GetCDSComments() { return FCDSComments; }

void THTMLPage::SetCDSComments(const TRef<IOBXSequence>& value) { FCDSComments = value; }

// Draws the graphic itself without encoding it. An unknown name leaves the bitmap untouched, with
// no fallback to the shared button images.
void THTMLPage::DrawImage(const std::string& imageName, TPageBitmap& bitmap) {
  const int index = FImages.IndexOf(imageName);
  if (index < 0) return;
  if (TPageGraphic* graphic = FImages.Graphic(index)) {
    bitmap.DrawGraphic(*graphic);
  } else if (TStream* stream = FImages.Stream(index)) {
    // An earlier reader may have left the stream at its end, so it is rewound before drawing.
    stream->SetPosition(0);
    bitmap.DrawStream(*stream);
  }
}

void THTMLPage::GetHint(const TRef<IHTMLPageEvent>& event, std::string& hint) {
  const std::string link = event->GetSRC();
  hint = GetLinkParameter(link, "hint", "");
  // Taking four characters from position 0 is valid even for a shorter or empty link, and the test
  // also covers "https".
  if (hint.empty() && SameText(std::string_view(link).substr(0, 4), "http")) hint = link;
}

void THTMLPage::HandleLink(const TRef<IHTMLPageEvent>& event, bool& handled) {
  const std::string link = event->GetSRC();
  const std::string action = GetLinkParameter(link, "action", "");
  if (SameText(action, kPageActionClearGraphs)) {
    FImages.Clear();
  } else if (SameText(action, kPageActionChangeDisplayType)) {
    FActiveDisplayTypes = GetLinkParameter(link, "display_type", "");
  } else {
    handled = false;
    // Leaves before the refresh, so an action the page does not know causes no redraw.
    return;
  }
  event->GetNavigation()->RefreshPage();
  handled = true;
}

// Null passes through as null, whereas a stream of another class raises; callers have to expect
// both.
TMemoryStream* THTMLPage::GetImageMemoryStream(const std::string& imageName) {
  TStream* stream = GetImageStream(imageName);
  if (stream == nullptr) return nullptr;
  auto* memory = dynamic_cast<TMemoryStream*>(stream);
  if (memory == nullptr) throw EInvalidCast("Invalid class typecast");
  return memory;
}

// Keeps the absolute value when it has at least two digits and fits in 32 bits, otherwise -1. So
// -25 becomes 25, 7 becomes -1, and -2147483648 widens to 2147483648, exceeds the limit and
// becomes -1.
void THTMLPage::SetORXKey(std::int32_t value) {
  // Widened first: the absolute value of the lowest 32-bit number does not fit in 32 bits.
  const std::int64_t absolute = value < 0 ? -static_cast<std::int64_t>(value) : value;
  FORXKey = absolute < 10 || absolute > INT32_MAX ? -1 : static_cast<std::int32_t>(absolute);
}

// The result holds a counted reference to this page and keeps it alive. Storing it in the page
// itself would form a cycle that is never released.
TRef<IDisplayData> THTMLPage::GetDisplayData() {
  return TDisplayData::CreateForPage(TRef<IInterface>(static_cast<IHTMLPage*>(this)), nullptr);
}

// Created on first request and then shared, so all callers work on the same DOM object.
TRef<IebDOM> THTMLPage::GetDOM() {
  if (!FDOM) FDOM = NewDOM();
  return FDOM;
}

TRef<IPrintMarginSettings> THTMLPage::GetPrintSettings() {
  return TPrintMarginSettings::CreateFromSettings();
}

void THTMLPage::HandleKeyEvent(TMessage&, bool& handled) { handled = false; }

std::string THTMLPage::SimpleHTML(const std::string& title, const std::string& text) {
  const TRef<IXHTMLDocument> document = CreateXHTMLDocument(title);
  document->Body()->NodeNew("p")->SetValueAsString(text);
  return document->AsString();
}

// A name already in the list returns its stream without calling `draw`, which is null if the entry
// holds a graphic. The page owns the result.
TStream* THTMLPage::KeptImageStream(const std::string& imageName,
                                    const std::function<bool(TStream&)>& draw) {
  const int index = FImages.IndexOf(imageName);
  if (index >= 0) return FImages.Stream(index);
  auto stream = std::make_unique<TMemoryStream>();
  try {
    if (!draw(*stream)) return nullptr;
  } catch (const Exception&) {
    // Nothing has been put in the list yet, so a later call with this name runs `draw` again.
    return nullptr;
  }
  stream->SetPosition(0);
  // Taken before the move, which leaves `stream` null.
  TStream* result = stream.get();
  FImages.Put(imageName, std::move(stream));
  return result;
}

// Class name "EListError" with message "List index out of bounds (5)" gives the paragraph "Error -
// EListError: List index out of bounds (5)".
std::string THTMLPage::ErrorHTML(const Exception& error) {
  const std::string className = error.ClassName();
  return SimpleHTML(className, "Error - " + className + ": " + error.Message());
}

std::string TStaticHTMLPage::GetHTML(int, int) { return FHTML; }

// ---------------------------------------------------------------------------------------------
// TDisplayData

TDisplayData::TDisplayData(const TRef<IInterface>& page, const TRef<IPID>& pid)
    : Fpage(page), FPID(pid) {}

TDisplayData::~TDisplayData() = default;

TRef<IPID> TDisplayData::GetPID() { return FPID; }

TRef<TDisplayData> TDisplayData::CreateForPage(const TRef<IInterface>& page,
                                               const TRef<IPID>& pid) {
  return MakeRef<TDisplayData>(page, pid);
}

// ---------------------------------------------------------------------------------------------
// Rendering for a host

std::string RenderPageHTML(IHTMLPage& page, int clientWidth, int clientHeight) {
  // Capturing by reference is sound because the lambda runs before this call returns.
  return RenderOrNoContent([&] { return page.GetHTML(clientWidth, clientHeight); });
}

std::string RenderPagePrintHTML(IHTMLPage& page, const std::string& printingParams) {
  return RenderOrNoContent([&] { return page.GetPrintHTML(printingParams); });
}

}  // namespace halyard
