#include "print_ui/HTMLPrintingParent.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "XML/XMLLiteNode.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "images/HL7ImageBuilderIntf.h"
#include "images/HL7ImageList.h"
#include "logging/ebStatusManager.h"

namespace halyard {

namespace {

constexpr std::int32_t kPrintingBitmapWidth = 600;
constexpr std::int32_t kPrintingBitmapMaxHeight = 4000;
constexpr const char* kPrintingServerPrefix = "hl7://";
constexpr std::string_view kPrintingLineBreak = "<br />";
constexpr std::string_view kPrintingNbsp = "&nbsp;";

bool PrintingOnMainThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return !application || QThread::currentThread() == application->thread();
}

std::string PrintingStreamBytes(TStream& stream) {
  const std::int64_t position = stream.Position();
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(stream.Size(), 0)), '\0');
  stream.SetPosition(0);
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream.SetPosition(position);
  return bytes;
}

TRef<IHTMLPageRenderer> PrintingRenderer() {
  TRef<IHTMLPageRenderer> renderer = HTMLPageRenderer();
  if (!renderer) throw Exception("HTML page renderer not available");
  return renderer;
}

std::string WithoutTrailingNbsp(std::string line) {
  while (line.size() >= kPrintingNbsp.size() &&
         line.compare(line.size() - kPrintingNbsp.size(), kPrintingNbsp.size(), kPrintingNbsp) == 0)
    line.erase(line.size() - kPrintingNbsp.size());
  return line;
}

}  // namespace

TRenderHTMLInMainThread::TRenderHTMLInMainThread(std::string html, TStringList* attachments,
                                                 bool singlePage)
    : FHTML(std::move(html)), FAttachmentStringList(attachments), FSinglePage(singlePage) {}

void TRenderHTMLInMainThread::GenerateAcquireMainThreadExceptions() {
  try {
    Generate();
  } catch (...) {
    FGenerateException = std::current_exception();
  }
}

void TRenderHTMLInMainThread::Execute() {
  if (PrintingOnMainThread() || !HTMLHasNativePanels(FHTML)) {
    Generate();
    return;
  }
  // The main thread runs the work while this thread waits for it; the main thread never waits
  // on this one.
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  const std::unique_ptr<IMainThreadDispatcher> dispatcher = CreateMainThreadDispatcher();
  dispatcher->Post([&] {
    GenerateAcquireMainThreadExceptions();
    const std::lock_guard<std::mutex> guard(lock);
    finished = true;
    done.notify_all();
  });
  std::unique_lock<std::mutex> wait(lock);
  done.wait(wait, [&] { return finished; });
  if (FGenerateException) std::rethrow_exception(std::exchange(FGenerateException, nullptr));
}

THTMLImageSource TRenderHTMLInMainThread::Images() {
  auto bytesByName = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
  if (FAttachmentStringList)
    for (int i = 0; i < FAttachmentStringList->Count(); ++i) {
      auto* stream = static_cast<TStream*>(FAttachmentStringList->Objects(i));
      if (!stream) throw EAssertionFailed("Nil Image Stream");
      bytesByName->emplace_back((*FAttachmentStringList)[i], PrintingStreamBytes(*stream));
    }
  auto cache = std::make_shared<TStandaloneImagecache>();
  return [bytesByName, cache](const std::string& name, std::string& bytes) {
    if (name.rfind(kPrintingServerPrefix, 0) == 0) {
      TMemoryStream* image = cache->LoadImage(name, TImageGroup::igServer);
      if (!image) return false;
      bytes = PrintingStreamBytes(*image);
      return true;
    }
    for (const auto& [itemName, itemBytes] : *bytesByName)
      if (itemName == name) {
        bytes = itemBytes;
        return true;
      }
    return false;
  };
}

void TRenderHTMLAsBitmapInMainThread::GenerateInMainThread(const std::string& html,
                                                           TStringList* attachments,
                                                           THTMLBitmap& bitmap) {
  bitmap = {};
  TRenderHTMLAsBitmapInMainThread renderer(html, attachments, false);
  renderer.Execute();
  bitmap = std::move(renderer.FBitmap);
}

void TRenderHTMLAsBitmapInMainThread::Generate() {
  FBitmap = PrintingRenderer()->RenderAsBitmap(FHTML, kPrintingBitmapWidth,
                                               kPrintingBitmapMaxHeight, Images());
}

TRenderHTMLAsMetaFileInMainThread::TRenderHTMLAsMetaFileInMainThread(std::string html,
                                                                     TLinkMetafilePrinter& printer,
                                                                     TStringList* attachments,
                                                                     bool singlePage)
    : TRenderHTMLInMainThread(std::move(html), attachments, singlePage), FMFPrinter(printer) {}

void TRenderHTMLAsMetaFileInMainThread::GenerateInMainThread(const std::string& html,
                                                             TLinkMetafilePrinter& printer,
                                                             TStringList* attachments,
                                                             bool singlePage) {
  TRenderHTMLAsMetaFileInMainThread renderer(html, printer, attachments, singlePage);
  renderer.Execute();
}

void TRenderHTMLAsMetaFileInMainThread::Generate() {
  const TRef<IHTMLPageRenderer> renderer = PrintingRenderer();
  THTMLPageOptions options;
  options.SinglePage = FSinglePage;
  options.Images = Images();
  TRef<IHTMLPagedDocument> pages = renderer->Paginate(FHTML, options);
  if (pages->Setup().DocumentWidth > 2 * kHTMLPrintWidth) {
    const std::string trimmed = TrimFreeTextLines(FHTML);
    if (trimmed != FHTML) pages = renderer->Paginate(trimmed, options);
  }
  FMFPrinter.SetPages(std::move(pages));
}

std::string TrimFreeTextLines(const std::string& html) {
  TXMLDoc document;
  document.ReadFromString(html);
  TXMLNode* body = document.Root()->FindNode("body");
  TXMLNode* freeText = body ? body->NodeByAttribute("class", "freeText", true) : nullptr;
  if (freeText) {
    std::string rest = freeText->innerHTML();
    std::string rebuilt;
    while (true) {
      const std::size_t at = rest.find(kPrintingLineBreak);
      if (at == std::string::npos) {
        rebuilt += WithoutTrailingNbsp(rest);
        break;
      }
      rebuilt += WithoutTrailingNbsp(rest.substr(0, at));
      rebuilt += kPrintingLineBreak;
      rest.erase(0, at + kPrintingLineBreak.size());
    }
    freeText->SetinnerHTML(rebuilt);
  }
  return document.WriteToString();
}

bool HTMLHasNativePanels(const std::string& html) {
  const std::string lowered = LowerCase(html);
  std::size_t at = 0;
  while ((at = lowered.find("<panel", at)) != std::string::npos) {
    const std::size_t end = lowered.find('>', at);
    const std::string tag = lowered.substr(at, end == std::string::npos ? end : end - at);
    if (tag.find("pdfview") != std::string::npos || tag.find("wptools") != std::string::npos)
      return true;
    at += 6;
  }
  return false;
}

}  // namespace halyard
