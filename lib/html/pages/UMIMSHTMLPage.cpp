// The drug page.
#include "html/pages/UMIMSHTMLPage.h"

#include <cctype>
#include <fstream>
#include <mutex>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "hl7/HL7Exceptions.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/util/HL7UtilFiles.h"
#include "html/pages/UHTMLPageEvent.h"
#include "html/seams/PDFDocumentStoreIntf.h"
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"
#include "platform/ebWinExec.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// Draws a drug-database display in whichever view it is currently in, and turns clicks on the
// page's links into changes of that view. HandleLink only alters the display and asks for a
// refresh; the next GetHTML reads the new view and picks the matching renderer. PDF documents take
// another path: they are fetched, checked, written to a temporary file and passed to the opener.
// The renderer factory and the document fetcher are shared by all pages, held behind one lock, and
// installed through the Set functions.
constexpr const char* kNoMIMSRenderers = "No drug-database renderers installed";

struct TMIMSSeams {
  std::mutex Lock;
  TRef<IMIMSRendererFactory> Renderers;
  TCMIDocumentFetcher Fetcher;
};

TMIMSSeams& MIMSSeams() {
  // Built on the first call, so installing a factory or fetcher during start-up does not depend on
  // the order in which static objects are initialised.
  static TMIMSSeams seams;
  return seams;
}

// A code of a document as the drug database names it: letters, digits, "-" and "_".
bool IsSafeCMICode(const std::string& code) {
  // An empty code is refused, as is one with a dot, slash or space: "AB-12_c" passes, "a/b" and
  // "a.pdf" do not. The loop reads unsigned chars because isalnum is undefined for negative
  // values.
  if (code.empty()) return false;
  for (unsigned char c : code)
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

std::string StreamBytes(TStream& stream) {
  // Counts from the current position, not the start: a stream of 100 bytes standing at 20 gives
  // 80.
  std::string bytes(static_cast<std::size_t>(stream.Size() - stream.Position()), '\0');
  if (!bytes.empty()) stream.Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

}  // namespace

TRef<IMIMSRendererFactory> MIMSRenderers() {
  std::lock_guard<std::mutex> guard(MIMSSeams().Lock);
  if (!MIMSSeams().Renderers) throw EHL7UnknownMethod(kNoMIMSRenderers);
  // The counted reference is taken under the lock, so the factory stays alive for the caller even
  // if another one is installed meanwhile.
  return MIMSSeams().Renderers;
}

void SetMIMSRenderers(TRef<IMIMSRendererFactory> factory) {
  std::lock_guard<std::mutex> guard(MIMSSeams().Lock);
  MIMSSeams().Renderers = std::move(factory);
}

bool FetchCMIDocument(const std::string& cmiCode, std::unique_ptr<TStream>& stream) {
  TCMIDocumentFetcher fetcher;
  {
    std::lock_guard<std::mutex> guard(MIMSSeams().Lock);
    // Copied so that the fetch runs outside the lock. A slow fetch then holds up no other user of
    // the seams, and a fetcher that itself calls MIMSRenderers cannot deadlock on the
    // non-recursive mutex.
    fetcher = MIMSSeams().Fetcher;
  }
  // Cleared before the call and again on failure, so a false result always leaves the caller with
  // a null stream. A fetcher that reports success but delivers no stream counts as failed too.
  stream.reset();
  if (!fetcher || !fetcher(cmiCode, stream) || !stream) {
    stream.reset();
    return false;
  }
  return true;
}

void SetCMIDocumentFetcher(TCMIDocumentFetcher fetcher) {
  std::lock_guard<std::mutex> guard(MIMSSeams().Lock);
  MIMSSeams().Fetcher = std::move(fetcher);
}

TMIMSHTMLPage::TMIMSHTMLPage(TRef<IMimsDisplayData> displayData,
                             TRef<IMedicationHTMLAdapter> medicationHTMLAdapter)
    : FMedicationHTMLAdapter(std::move(medicationHTMLAdapter)),
      FMIMSDisplayData(std::move(displayData)),
      FOpener([](const std::string& path) { ShellOpen(path); }) {}

TMIMSHTMLPage::~TMIMSHTMLPage() = default;

std::string TMIMSHTMLPage::GetHTML(int, int) { return RenderPage(); }

std::string TMIMSHTMLPage::GetPrintHTML(const std::string&) { return RenderPage(); }

TRef<IDisplayData> TMIMSHTMLPage::GetDisplayData() {
  TRef<IDisplayData> data = Supports<IDisplayData>(FMIMSDisplayData);
  if (!data) throw EInvalidCast("Invalid class typecast");
  return data;
}

// Tests the document and list views first, then the full view; any other state falls through to
// the abbreviated one. Each renderer is made on first use and kept, so a factory installed later
// affects only renderers this page has not yet made. Messages are set again on every call because
// the display may have changed since.
std::string TMIMSHTMLPage::RenderPage() {
  const TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
  IMimsDisplayData& display = *FMIMSDisplayData;
  auto productMessage = [&display] {
    const TRef<IMIMS_ACCESS> product = display.GetProductAccess();
    return product ? product->GetMIMS_ABBREV_DRUG() : nullptr;
  };
  if (display.IsCMIView() || display.IsCMIListView()) {
    const bool document = display.IsCMIView();
    TRef<IHTMLForMIMSCMIList> renderer;
    if (document) {
      if (!FCMIContent) FCMIContent = MIMSRenderers()->CreateCMI();
      renderer = FCMIContent;
    } else {
      if (!FCMIListContent) FCMIListContent = MIMSRenderers()->CreateCMIList();
      renderer = FCMIListContent;
    }
    // The document and list renderers share this interface, so the common inputs are set once for
    // both; title and location exist only for a document.
    renderer->SetMIMSMessage(document ? display.GetCMIAccess() : display.GetCMIListAccess());
    renderer->SetMIMSMessageAB(productMessage());
    renderer->SetMIMSMessageFull(display.GetFullAccess());
    renderer->SetActiveProdCode(display.GetActiveProdCode());
    if (document) {
      FCMIContent->SetTitle(display.GetTitle());
      const TRef<IMIMS_ACCESS> cmi = display.GetCMIAccess();
      const TRef<IMIMS_CMI> record = cmi ? cmi->GetMIMS_CMI() : nullptr;
      if (record && SameText(record->GetCMIType(), "pdf"))
        FCMIContent->SetLocation(CMIDocumentLocation());
    }
    return renderer->RenderHTML(params);
  }
  if (display.IsFullView()) {
    if (!FFullContent) FFullContent = MIMSRenderers()->CreateReport(FMedicationHTMLAdapter);
    FFullContent->SetMIMSMessage(display.GetFullAccess());
    return FFullContent->RenderHTML(params);
  }
  if (!FAbbreviatedContent)
    FAbbreviatedContent = MIMSRenderers()->CreateAbbreviated(FMedicationHTMLAdapter);
  const TRef<IMIMS_ABBREV_DRUG> abbreviated = productMessage();
  FAbbreviatedContent->SetMIMSMessage(abbreviated);
  const TRef<IMIMS_PRODDAT> product = abbreviated ? abbreviated->GetPRODDAT() : nullptr;
  // Without a product the code is set to empty, which stops the kept renderer from using the one
  // of an earlier drug.
  FAbbreviatedContent->SetActiveProdCode(product ? product->prodcode() : std::string());
  return FAbbreviatedContent->RenderHTML(params);
}

// Call only when the display has a CMI access with a CMI record, as RenderPage checks first:
// neither pointer is tested here.
std::string TMIMSHTMLPage::CMIDocumentLocation() {
  const std::vector<std::uint8_t> source =
      FMIMSDisplayData->GetCMIAccess()->GetMIMS_CMI()->GetSource();
  TMemoryStream stream;
  if (!source.empty()) stream.Write(source.data(), static_cast<std::int64_t>(source.size()));
  // Writing leaves the position at the end, so it is rewound before the store gets the stream.
  stream.SetPosition(0);
  return PDFDocumentStore()->AddDocumentStream(
      "MIMS_CMI_" + FMIMSDisplayData->GetCMICode() + ".pdf", stream);
}

// An unknown action, or a PDF document, returns early: `handled` keeps the caller's value and no
// refresh is requested. The other actions change the display first and then ask for the rendering
// that shows it.
void TMIMSHTMLPage::HandleLink(const TRef<IHTMLPageEvent>& event, bool& handled) {
  const std::string link = event->GetSRC();
  const std::string action = GetLinkParameter(link, "action", "");
  const std::string prodCode = GetLinkParameter(link, "prodcode", "");
  if (SameText(action, "full")) {
    FMIMSDisplayData->SetView("full");
  } else if (SameText(action, "brief")) {
    FMIMSDisplayData->ShowBrief(prodCode);
  } else if (SameText(action, "cmi")) {
    FMIMSDisplayData->ShowCMIList(prodCode);
  } else if (SameText(action, "open_cmi")) {
    const std::string cmiCode = GetLinkParameter(link, "cmicode", "");
    const std::string cmiType = GetLinkParameter(link, "cmitype", "");
    if (SameText(cmiType, "pdf")) {
      OpenCMIDocument(cmiCode);
      return;
    }
    FMIMSDisplayData->ShowCMI(prodCode, cmiCode, cmiType, GetLinkParameter(link, "hint", ""));
  } else {
    return;
  }
  handled = true;
  event->GetNavigation()->RefreshPage();
}

void TMIMSHTMLPage::OpenCMIDocument(const std::string& cmiCode) {
  // The code comes from the page's links: it never names more than a document.
  if (!IsSafeCMICode(cmiCode)) {
    ShowMessageBox(TMsgDlgType::mtError, kInvalidCMICode);
    return;
  }
  std::unique_ptr<TStream> stream;
  if (!FetchCMIDocument(cmiCode, stream)) {
    ShowMessageBox(TMsgDlgType::mtInformation, kUnableToRetrieveCMI);
    return;
  }
  const std::string bytes = StreamBytes(*stream);
  stream.reset();
  // A prefix test: rfind limited to position 0 matches only at the very start, so empty or shorter
  // data is refused as well.
  if (bytes.rfind("%PDF-", 0) != 0) {
    ShowMessageBox(TMsgDlgType::mtError, kNotACMIPDF);
    return;
  }
  try {
    const std::string path = MakeUniqueTempFileName(".pdf");
    {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      file.close();
      // Checked after close, because buffered bytes may reach the disk only then and a full disk
      // would otherwise go unnoticed. The throw lands in the handler below, so a partly written
      // file is never opened.
      if (!file) throw EInOutError("Cannot write \"" + path + "\"");
    }
    FOpener(path);
  } catch (const Exception& error) {
    // Compares the whole message text: only an exact match gets the advice about PDF software, and
    // any other error is shown after the general prefix.
    ShowMessageBox(TMsgDlgType::mtError, error.Message() == kApplicationNotFound
                                             ? std::string(kCMIApplicationNotFound)
                                             : kCouldNotOpenCMIPDF + error.Message());
  }
}

}  // namespace halyard
