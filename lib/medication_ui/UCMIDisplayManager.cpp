// The consumer medicine information display manager.
#include "medication_ui/UCMIDisplayManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPainter>
#include <QPrinterInfo>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>

#include "config/ConfigObjects.h"
#include "config/ConfigTextRoutines.h"
#include "config/FrameworkConfigIntf.h"
#include "config/PrintingConfig.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/UserMessages.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebPopupIntf.h"
#include "hl7/util/HL7UtilFiles.h"
#include "hl7client/calls/RxPackIntf.h"
#include "hl7client/lookups/HL7InThread.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "htmlview_ui/HTMLPageRenderer.h"
#include "medication/UMIMSIntegration.h"
#include "medication/URxLookups.h"
#include "medication/URxPack.h"
#include "medication_ui/HelpFormPresenter.h"
#include "platform/ChildProcess.h"
#include "platform/ebWinExec.h"
#include "print/ebPrinterManager.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// Counts the picture requests a page sends and the replies that come back, answered or not.
class TCMICountingRequests : public TebInterfacedObject, public virtual IHL7RequestThread {
 public:
  TCMICountingRequests(TRef<IHL7RequestThread> inner, int& asked, int& answered)
      : FInner(std::move(inner)), FAsked(asked), FAnswered(answered) {}
  // Only this call counts as asked, and it counts before the hand-over, so a reply delivered
  // inside the call cannot put the answered count ahead of the asked one.
  void ExecuteObject(std::int32_t token, const TRef<IHL7Executer>& executionObject) override {
    ++FAsked;
    FInner->ExecuteObject(token, executionObject);
  }
  void ExecuteHL7InThread(std::int32_t token, const std::string& hl7Message,
                          THL7MessageType messageType) override {
    FInner->ExecuteHL7InThread(token, hl7Message, messageType);
  }
  void ExecuteJob(std::int32_t token, const TRef<IJobExecuter>& job) override {
    FInner->ExecuteJob(token, job);
  }
  void SetOnReceiveServerResponse(TReceiveServerResponseEvent event) override {
    FInner->SetOnReceiveServerResponse(std::move(event));
  }
  void SetOnJobDone(TJobDoneEvent event) override { FInner->SetOnJobDone(std::move(event)); }
  void SetOnExecutionObjectback(TExecutionObjectEvent event) override {
    // An empty handler goes on as null; wrapped like the others, it would look set to the inner
    // object and throw when called.
    if (!event) {
      FInner->SetOnExecutionObjectback(nullptr);
      return;
    }
    FInner->SetOnExecutionObjectback(
        [this, event = std::move(event)](TObject* sender, std::int32_t token,
                                         const TRef<IHL7Producer>& producer) {
          // Counted whatever storing the picture does, so the page's wait always ends.
          struct TCount {
            std::int32_t Token;
            int& Answered;
            ~TCount() {
              // This runs when the callback is left, by return or by exception. Only the two
              // picture tokens count as answered, while ExecuteObject counts every token as asked,
              // so an object sent under another token would hold the page until its wait runs out.
              if (Token == kMimsImageToken || Token == kServerImageToken) ++Answered;
            }
          } count{token, FAnswered};
          event(sender, token, producer);
        });
  }
  void SetOnDataNotify(TDataNotifyEvent event) override {
    FInner->SetOnDataNotify(std::move(event));
  }
  std::string LastError() override { return FInner->LastError(); }
  [[noreturn]] void RaiseLastError() override {
    FInner->RaiseLastError();
    // The inner object raises by contract; GCC does not see [[noreturn]] through a virtual call.
    std::abort();
  }
  bool Active() override { return FInner->Active(); }
  void Disconnect() override { FInner->Disconnect(); }

 private:
  TRef<IHL7RequestThread> FInner;
  int& FAsked;
  int& FAnswered;
};

void ShowCMIMessage(const std::string& text) { ShowMessageBox(TMsgDlgType::mtInformation, text); }
void ShowCMIError(const std::string& text) { ShowMessageBox(TMsgDlgType::mtError, text); }

int ChooseCMI(const TStringList& lines, const std::string& caption) {
  return Framework()->Popup()->SelectFromTStrings(&lines, caption, -1);
}

// A leaflet the server could not give is told to the user as not retrievable; the cause is logged.
void LogCMIFetchFailure(const std::string& code, const std::exception& error) {
  // Without a framework log the cause is dropped and the caller carries on.
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(1, "CMI", "CMI \"" + code + "\" could not be fetched: " + error.what());
}

// The widest a page is drawn before it is scaled to the printer: sharp at print resolution
// without a page-sized picture of hundreds of megabytes.
constexpr std::int32_t kCMIPageDrawWidth = 3 * kHTMLPrintWidth;

// The leaflet's pages in Qt's print preview; the printer picked there is given by its index
// among the system's printers.
bool PreviewCMIPage(QWidget* parent, const std::string& html, const TCMIPictures& pictures,
                    int& chosenPrinter) {
  // The pages are laid out once, before the dialog opens. Qt emits paintRequested again when the
  // printer or paper changes, and each time the same pages are redrawn to the new area. The lambda
  // refers to this local, which lasts because exec() below blocks until the dialog closes.
  const TRef<IHTMLPagedDocument> pages = CMIPreviewPages(html, pictures);
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog preview(&printer, parent);
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&pages](QPrinter* target) {
                     QPainter painter(target);
                     const QRect area = painter.viewport();
                     for (std::int32_t page = 0; page < pages->PageCount(); ++page) {
                       // A new sheet is started only between pages, so the printout neither begins
                       // nor ends with a blank one.
                       if (page > 0) target->newPage();
                       const THTMLBitmap bitmap =
                           pages->RenderPage(page, std::min(area.width(), kCMIPageDrawWidth));
                       // A page that gave no bitmap leaves its sheet blank, which keeps the
                       // following pages on their own sheets.
                       if (bitmap.Width <= 0 || bitmap.Height <= 0) continue;
                       // QImage wraps the bitmap's pixels without copying them, so the bitmap has
                       // to live until drawImage is done.
                       const QImage image(reinterpret_cast<const uchar*>(bitmap.Pixels.data()),
                                          bitmap.Width, bitmap.Height, QImage::Format_ARGB32);
                       // The largest size that fits without distortion: a 1000 by 1400 bitmap in a
                       // 4000 by 5000 area would be 5600 high at full width, so the height decides
                       // and it becomes 3571 by 5000, drawn from the top left corner.
                       const QSize size = image.size().scaled(area.size(), Qt::KeepAspectRatio);
                       painter.drawImage(QRect(QPoint(0, 0), size), image);
                     }
                   });
  BelongToWindow(preview, ShownOwnerWindow(parent));
  // The dialog's result is not looked at: the printer chosen in it is reported whether or not
  // anything was printed.
  preview.exec();
  // indexOf gives -1 for a name that is not among the system's printers, which ShowPage takes as
  // nothing to remember.
  chosenPrinter =
      static_cast<int>(QPrinterInfo::availablePrinterNames().indexOf(printer.printerName()));
  return true;
}

}  // namespace

TRef<IHTMLPagedDocument> CMIPreviewPages(const std::string& html, const TCMIPictures& pictures) {
  THTMLPageOptions options;
  options.Images = [&pictures](const std::string& name, std::string& bytes) {
    const auto found = pictures.find(name);
    if (found == pictures.end()) return false;
    bytes.assign(found->second.constData(), static_cast<std::size_t>(found->second.size()));
    return true;
  };
  return MakeRef<THTMLPageRenderer>()->Paginate(html, options);
}

TCMIDisplayManager::TCMIDisplayManager(QWidget* parent, std::string prodCode,
                                       std::string formCode, TRef<IHL7RequestThread> requests)
    : FParent(parent), FProdCode(std::move(prodCode)), FFormCode(std::move(formCode)) {
  // These are defaults; a caller can replace any of them through Hooks() before showing a leaflet.
  FHooks.Message = ShowCMIMessage;
  FHooks.Error = ShowCMIError;
  FHooks.Choose = ChooseCMI;
  FHooks.OpenDocument = ShellOpen;
  FHooks.Preview = [this](const std::string& html, const TCMIPictures& pictures, int& chosen) {
    return PreviewCMIPage(FParent, html, pictures, chosen);
  };
  FHooks.ResetPrinterToDefault = [] { PrinterManager()->ResetCurrentPrinterToSessionDefault(); };
  FHooks.ApplyPrinter = [](const std::string& name) { PrinterManager()->ApplyPrinterSetup(name); };
  FHooks.RememberPrinter = [](int index) { PrinterManager()->SetLastSelectedPrinter(index); };
  // The counting wrapper keeps references to the two counters. They are declared ahead of
  // FRequests in the class, so they are still there when the wrapper is released; keep that order.
  FRequests = MakeRef<TCMICountingRequests>(
      requests ? std::move(requests) : TRef<IHL7RequestThread>(MakeRef<THL7InThread>()),
      FImageRequestCount, FImageRetrieveCount);
}

// The presenter's picture sink writes into FPictures, which is declared after FPresenter and would
// therefore be destroyed before it. Resetting the presenter here ends it while the map still
// exists.
TCMIDisplayManager::~TCMIDisplayManager() { FPresenter.reset(); }

bool TCMIDisplayManager::PackCodes(const TRef<IRxPack>& pack, std::string& prodCode,
                                   std::string& formCode) {
  // Cleared first, so a false return leaves both codes empty rather than holding earlier values.
  prodCode.clear();
  formCode.clear();
  const TRef<TRxPack> rxPack = Supports<TRxPack>(pack);
  if (!rxPack) return false;
  const TRef<IRxCodeMappings> mappings = rxPack->GetMappings();
  const TRef<IRxCodeMappings> pk = mappings ? mappings->WithCodeType("PK") : nullptr;
  const TRef<IRxCodeMappingItem> first = pk ? pk->FirstMapping() : nullptr;
  if (!first) return false;
  const std::string code = first->GetCodeValue();
  const std::size_t colon = code.find(':');
  // "123:45:6" gives product "123" and form "45", the rest being ignored: the colons are at 3 and
  // 6, so the form is 6 - 3 - 1 = 2 characters long. "123" alone is the product with an empty
  // form, and still counts as found.
  prodCode = code.substr(0, colon);
  if (colon != std::string::npos) {
    const std::size_t next = code.find(':', colon + 1);
    formCode = code.substr(colon + 1, next == std::string::npos ? next : next - colon - 1);
  }
  return true;
}

void TCMIDisplayManager::ExecuteForPack(QWidget* parent, const TRef<IRxPack>& pack) {
  if (!pack) return;
  std::string prodCode;
  std::string formCode;
  if (!PackCodes(pack, prodCode, formCode)) return;
  // The temporary reference keeps the manager alive until Execute returns, then releases it.
  MakeRef<TCMIDisplayManager>(parent, prodCode, formCode)->Execute();
}

TRef<IConsumerMedicinesInformationList> TCMIDisplayManager::cmiList() {
  // Built on first use and kept; a list set through SetCMIList beforehand is used instead.
  if (!FcmiList) FcmiList = MakeRef<TConsumerMedicinesInformationList>(FProdCode, FFormCode);
  return FcmiList;
}

void TCMIDisplayManager::Execute() {
  const TRef<IConsumerMedicinesInformationList> list = cmiList();
  const std::int32_t count = list->GetCount();
  if (count == 0) {
    FHooks.Message(kNoCMIs);
    return;
  }
  if (count == 1) {
    ShowCMI(list->GetCMI(0));
    return;
  }
  TStringList lines;
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IConsumerMedicinesInformation> item = list->GetCMI(index);
    // Every type but PDF is labelled HTML, matching ShowCMI, which shows anything else as a page.
    // Each item adds one line, because the chosen line number is used as the index into the list.
    lines.Add(item->GetTitle() + (item->GetCMIType() == cmiPDF ? " (PDF)" : " (HTML)"));
  }
  const int chosen = FHooks.Choose(lines, kCMIChooserCaption);
  if (chosen >= 0 && chosen < count) ShowCMI(list->GetCMI(chosen));
}

void TCMIDisplayManager::ShowCMI(const TRef<IConsumerMedicinesInformation>& item) {
  // Checked before the item, so a missing parent raises even when there is no leaflet to show.
  if (!FParent) throw EQDException(kCMIOwnerMissing);
  if (!item) return;
  if (item->GetCMIType() == cmiPDF) {
    ShowPDF(item);
    return;
  }
  std::string html;
  bool found = false;
  try {
    // If this throws, found stays false and the user gets the same message as for a leaflet that
    // does not exist.
    found = RetrieveCMIHTML(item->GetCode(), html);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    LogCMIFetchFailure(item->GetCode(), error);
  }
  if (!found) {
    FHooks.Message(kUnableToRetrieveCMI);
    return;
  }
  ShowPage(html);
}

void TCMIDisplayManager::ShowPDF(const TRef<IConsumerMedicinesInformation>& item) {
  std::unique_ptr<TStream> stream;
  std::string bytes;
  try {
    if (RetrieveCMIPDF(item->GetCode(), stream) && stream) {
      bytes.resize(static_cast<std::size_t>(stream->Size()));
      // The stream may have been left at its end, so it is rewound before the whole of it is read.
      stream->SetPosition(0);
      if (!bytes.empty()) stream->Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    LogCMIFetchFailure(item->GetCode(), error);
  }
  // Only a real PDF goes to the desktop's viewer.
  if (!bytes.starts_with("%PDF-")) {
    FHooks.Message(kUnableToRetrieveCMI);
    return;
  }
  std::string fileName;
  try {
    fileName = MakeUniqueTempFileName(".pdf");
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check because buffered data may fail to be written only at this point, and
    // before the viewer starts so that it finds the complete file. A file that could not be opened
    // also fails the check.
    out.close();
    if (!out) throw EQDException("Cannot write \"" + fileName + "\"");
    FHooks.OpenDocument(fileName);
  } catch (const ESpawnError& error) {
    FHooks.Error(kCMIViewerMissing);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    FHooks.Error(std::string(kCMIOpenFailedPrefix) + error.what());
  }
}

std::vector<std::string> TCMIDisplayManager::PictureSources(const std::string& html) {
  // Matches src in any letter case, with spaces around the equals sign and either kind of quote;
  // an unquoted value is not found. Static, so the pattern is compiled only once.
  static const std::regex source(R"(src\s*=\s*["']([^"']*)["'])", std::regex::icase);
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), source);
       it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1].str();
    // The names themselves are compared with case: the logo as a whole, the others by prefix. A
    // picture used twice is listed twice.
    if (name == kMimsLogoPlaceholder || name.starts_with(kMimsImagePrefix) ||
        name.starts_with(kMimsCMIImagePrefix))
      names.push_back(name);
  }
  return names;
}

void TCMIDisplayManager::ShowPage(const std::string& html) {
  // Counts and pictures belong to one page, so a second leaflet shown by the same manager starts
  // from nothing.
  FImageRequestCount = 0;
  FImageRetrieveCount = 0;
  FPictures.clear();
  // Given the counting wrapper rather than the plain request thread; otherwise the wait below
  // would see no requests and end at once.
  FPresenter = std::make_unique<THelpFormPresenter>(FRequests);
  // Set before the first picture is asked for, so that an early reply already has a place to go.
  FPresenter->SetImageSink(
      [this](const std::string& name, const QByteArray& bytes) { FPictures[name] = bytes; });
  for (const std::string& name : PictureSources(html)) {
    // Bytes available at once are stored here; the others arrive later through the sink.
    if (std::optional<QByteArray> bytes = FPresenter->Image(name)) FPictures[name] = *bytes;
  }
  QElapsedTimer waited;
  waited.start();
  // Ends when every request has its reply or the time is up; with nothing asked, 0 < 0 is false
  // and the preview opens straight away.
  while (FImageRetrieveCount < FImageRequestCount && waited.elapsed() < FPictureWait.count()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // processEvents returns as soon as no events are pending, so without this pause the loop would
    // keep a processor busy. The second check skips the pause once the last reply is in.
    if (FImageRetrieveCount < FImageRequestCount) QThread::msleep(2);
  }
  const std::string printer = FrameworkConfig()->VirtualPrinters()->GetCMIPrinter();
  const bool defaultPrinter = IsDefaultPrinterName(printer);
  // The printer is set up before the preview opens, as the hook expects.
  if (defaultPrinter)
    FHooks.ResetPrinterToDefault();
  else
    FHooks.ApplyPrinter(printer);
  int chosenPrinter = -1;
  if (!FHooks.Preview || !FHooks.Preview(html, FPictures, chosenPrinter)) return;
  // Only a default-printer setting remembers the user's pick; with a named printer the
  // configuration stays in charge. Index 0 is a valid printer, hence the test against zero.
  if (defaultPrinter && chosenPrinter >= 0) FHooks.RememberPrinter(chosenPrinter);
}

}  // namespace halyard
