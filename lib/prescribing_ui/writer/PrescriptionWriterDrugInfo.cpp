// The drug information panels of the writer: the information panel of the chosen prescribable,
// the abbreviated monograph (one worker per product code), the pack pictures, the product
// information and CMI actions, the banner and the copy of authority text into the justification.
#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <exception>
#include <mutex>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"
#include "html/xhtml/UHTMLToXHTML.h"
#include "logging/ebStatusManager.h"
#include "medication/UMIMSAbbreviated.h"
#include "medication/UMIMSIntegration.h"
#include "medication/UMIMSMedicineInformationThreaded.h"
#include "medication/UMedicationImage.h"
#include "medication/UPrescribableItem.h"
#include "medication/UPrescriptionInformationHTML.h"
#include "medication/URxPack.h"
#include "medication_ui/HelpFormPresenter.h"
#include "prescribing/ebMedicationItem.h"
#include "core/Exception.h"

namespace halyard {

// What a worker holds of the form. `Presenter` is read and written on the main thread only; the
// dispatcher, through which a worker's end comes back, under `Lock`.
struct TPrescriptionWriterPresenter::TAbbreviatedInformationChannel {
  TPrescriptionWriterPresenter* Presenter = nullptr;
  std::mutex Lock;
  std::unique_ptr<IMainThreadDispatcher> Dispatcher;
};

TPrescriptionWriterPresenter::TAbbreviatedInformationLink::~TAbbreviatedInformationLink() {
  if (!Channel) return;
  Channel->Presenter = nullptr;
  std::lock_guard<std::mutex> guard(Channel->Lock);
  Channel->Dispatcher.reset();
}

namespace {

constexpr const char* kWriterHintParameter = "hint";
constexpr const char* kWriterHintLineBreak = "#13#10";

// The hourglass for the rest of a step, also when it fails.
class TWriterBusyCursor {
 public:
  explicit TWriterBusyCursor(IPrescriptionWriterView& view) : FView(view) {
    FView.ShowBusyCursor(true);
  }
  ~TWriterBusyCursor() { FView.ShowBusyCursor(false); }
  TWriterBusyCursor(const TWriterBusyCursor&) = delete;
  TWriterBusyCursor& operator=(const TWriterBusyCursor&) = delete;

 private:
  IPrescriptionWriterView& FView;
};

// Drug-database pages pass the program's clean-up before a viewer shows them: nothing live and
// nothing fetched from outside stays in them. "" when the page cannot be cleaned.
std::string WriterCleanDrugPage(const std::string& html) {
  return TidyHTMLToXHTML(html);
}

void WriterLogDrugInfoFailure(const std::string& where, const std::string& message) {
  const TRef<IFramework> framework = Framework();
  if (const TRef<IebLog> log = framework ? framework->Log() : nullptr)
    log->SendMsg(1, mtError, where + ": " + message);
}

}  // namespace

std::string WriterInformationHint(const std::string& link) {
  return StringReplace(GetLinkParameter(link, kWriterHintParameter, ""), kWriterHintLineBreak, "\n",
                       rfReplaceAll | rfIgnoreCase);
}

// ---------------------------------------------------------------------------------------------
// Banner and information panel

void TPrescriptionWriterPresenter::LoadMIMSBanner() {
  const TRef<IMIMSIntegration> integration = MIMSIntegration();
  // The version is asked once: without a database it is looked for again on every call.
  const std::string version = integration->GetVersion();
  const std::string hint = Format(kMimsHintFormat, {version});
  FControls.lblMIMS.SetCaption(version);
  FControls.lblMIMS.SetHint(hint);
  FControls.imgMIMS.SetHint(hint);
}

void TPrescriptionWriterPresenter::ClearInformation(const std::string& Caption) {
  FControls.htmlInformation.SetText({});
  FControls.htmlInformation.SetEnabled(false);
  FControls.gbInformation.SetCaption(Caption);
}

void TPrescriptionWriterPresenter::ShowAdditionalInformation() {
  TWriterControls& c = FControls;
  c.gbInformation.SetCaption(kWriterInfoAdditional);
  c.htmlInformation.SetEnabled(true);
  std::string html;
  if (FSelectedPrescribable && FSelectedPrescribable->GetPacks()->GetCount() > 0) {
    try {
      html = TPrescriptionInformationHTMLGenerator::Generate(FSelectedPrescribable, false);
    } catch (const std::exception& error) {
      PassOnOutOfMemory(error);
      WriterLogDrugInfoFailure("ShowAdditionalInformation", error.what());
    }
  }
  c.htmlInformation.SetText(html);
}

std::string TPrescriptionWriterPresenter::HTMLViewerAddInfoHotSpotCovered(const std::string& SRC) {
  return WriterInformationHint(SRC);
}

// ---------------------------------------------------------------------------------------------
// Abbreviated monograph

void TPrescriptionWriterPresenter::SetProdCode(const std::string& Value) {
  if (Value == FProdCode) return;
  FProdCode = Value;
  // The two actions depend on the pack and this code only; they follow at once rather than on
  // the window's idle time.
  actProductInformationUpdate();
  actCMIUpdate();
  if (FisLoading) return;
  TWriterBusyCursor busy(FView);
  FControls.htmlAbbreviatedData.SetText({});
  if (!Value.empty()) StartAbbreviatedInformation(Value);
  FFormCode.clear();
}

void TPrescriptionWriterPresenter::StartAbbreviatedInformation(const std::string& ProdCode) {
  if (FGenerateMIMSAbbreviatedInformationHTMLThread)
    FGenerateMIMSAbbreviatedInformationHTMLThread->Terminate();
  std::shared_ptr<TAbbreviatedInformationChannel>& channel = FAbbreviatedLink.Channel;
  if (!channel) {
    channel = std::make_shared<TAbbreviatedInformationChannel>();
    channel->Presenter = this;
    channel->Dispatcher = CreateMainThreadDispatcher();
  }
  const auto thread = CreateMIMSAbbreviatedInformationThread();
  thread->SetProdCode(ProdCode);
  // The handlers hold the channel, never the form: a worker outliving the form finds it cleared.
  thread->SetOnCompleted([channel](const std::string& prodCode, const std::string& html) {
    if (channel->Presenter) channel->Presenter->AbbreviatedInformationCompleted(prodCode, html);
  });
  thread->SetOnFailed([channel](const std::string& prodCode, const std::string& message) {
    if (channel->Presenter) channel->Presenter->AbbreviatedInformationFailed(prodCode, message);
  });
  // Runs on the worker as its last act; the end is handed to the main thread.
  const std::weak_ptr<TGenerateMIMSAbbreviatedInformationHTMLThread> sender = thread;
  thread->SetOnTerminate([channel, sender] {
    std::lock_guard<std::mutex> guard(channel->Lock);
    if (!channel->Dispatcher) return;
    channel->Dispatcher->Post([channel, sender] {
      // An expired worker is referenced by no form: only a live one can be the current one.
      const auto ended = sender.lock();
      if (ended && channel->Presenter)
        channel->Presenter->AbbreviatedInformationTerminated(ended.get());
    });
  });
  FGenerateMIMSAbbreviatedInformationHTMLThread = thread;
  thread->Start();
}

void TPrescriptionWriterPresenter::AbbreviatedInformationCompleted(const std::string& ProdCode,
                                                                   const std::string& HTML) {
  if (ProdCode != FProdCode) return;
  const std::string page = HTML.empty() ? std::string() : WriterCleanDrugPage(HTML);
  FControls.htmlAbbreviatedData.SetText(page.empty() ? std::string(kWriterUnableToLoad) : page);
}

void TPrescriptionWriterPresenter::AbbreviatedInformationFailed(const std::string& ProdCode,
                                                                const std::string& Message) {
  WriterLogDrugInfoFailure("AbbreviatedInformation " + ProdCode, Message);
  if (ProdCode != FProdCode) return;
  FControls.htmlAbbreviatedData.SetText(kProductInformationUnavailable);
}

void TPrescriptionWriterPresenter::AbbreviatedInformationTerminated() {
  AbbreviatedInformationTerminated(FGenerateMIMSAbbreviatedInformationHTMLThread.get());
}

void TPrescriptionWriterPresenter::AbbreviatedInformationTerminated(
    const TGenerateMIMSAbbreviatedInformationHTMLThread* Sender) {
  if (Sender && Sender == FGenerateMIMSAbbreviatedInformationHTMLThread.get())
    FGenerateMIMSAbbreviatedInformationHTMLThread.reset();
}

bool TPrescriptionWriterPresenter::HTMLViewerImageRequest(const std::string& source,
                                                          std::string& Stream) {
  if (!FDrugImages) {
    FDrugImages = std::make_shared<THelpFormPresenter>();
    FDrugImages->SetImageSink([this](const std::string& name, const QByteArray& bytes) {
      FView.AbbreviatedImageArrived(name, bytes.toStdString());
    });
  }
  const std::optional<QByteArray> bytes = FDrugImages->Image(source);
  if (!bytes) return false;
  Stream = bytes->toStdString();
  return true;
}

std::string TPrescriptionWriterPresenter::HTMLViewerHotSpotCovered(const std::string& source) {
  return GetLinkParameter(source, kWriterHintParameter, "");
}

// ---------------------------------------------------------------------------------------------
// Pack pictures

void TPrescriptionWriterPresenter::ShowProductImages(const std::string& prodCode,
                                                     const std::string& formCode,
                                                     const std::string& packCode) {
  std::vector<TWriterProductImage> images;
  if (!Trim(prodCode).empty() && !Trim(formCode).empty() && !Trim(packCode).empty()) {
    const TRef<TMedicationImages> list = MakeRef<TMedicationImages>();
    try {
      list->Load(prodCode, formCode, packCode);
    } catch (const std::exception& error) {
      PassOnOutOfMemory(error);
      // The pictures are an aid: without them the pack is still prescribed.
      WriterLogDrugInfoFailure("ShowProductImages", error.what());
    }
    for (std::int32_t index = 0; index < list->GetCount(); ++index) {
      TStream* stream = list->GetImageStreamList(index);
      std::string bytes(static_cast<std::size_t>(stream->Size()), '\0');
      stream->SetPosition(0);
      if (!bytes.empty()) stream->Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
      const QImage picture = QImage::fromData(
          QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
      if (picture.isNull()) continue;
      images.push_back({std::move(bytes), list->GetDescription(index),
                        std::min(picture.height(), kWriterProductImageMaxHeight)});
    }
    list->Clear();
  }
  FView.ShowProductImages(images);
}

// ---------------------------------------------------------------------------------------------
// Product information and CMI

void TPrescriptionWriterPresenter::actProductInformationUpdate() {
  FControls.actProductInformation.SetEnabled(FPack && !Trim(FProdCode).empty());
}

void TPrescriptionWriterPresenter::actProductInformationExecute() {
  std::string html;
  bool found = false;
  {
    TWriterBusyCursor busy(FView);
    try {
      found = GenerateMIMSProductInformationHTML(FProdCode, html,
                                                 MakeRef<TMedicationHTMLAdapterCorrish>());
    } catch (const std::exception& error) {
      PassOnOutOfMemory(error);
      // The monograph could not be fetched: the user hears that there is none to show.
      WriterLogDrugInfoFailure("actProductInformationExecute", error.what());
    }
    if (found) html = WriterCleanDrugPage(html);
  }
  if (found && !html.empty()) {
    FView.ShowHTMLWindow(html, kWriterProductInformationTitle, kWriterProductInformationHeight,
                         kWriterProductInformationWidth);
  } else {
    FView.ShowMessage(kWriterNoProductInformation);
  }
}

void TPrescriptionWriterPresenter::actCMIUpdate() {
  FControls.actCMI.SetEnabled(static_cast<bool>(FPack));
}

void TPrescriptionWriterPresenter::actCMIExecute() {
  FView.ShowCMI(FProdCode, FFormCode);
}

// ---------------------------------------------------------------------------------------------
// Authority text into the clinical justification

void TPrescriptionWriterPresenter::RzURLLabel1Click() {
  TWriterControls& c = FControls;
  c.mmoClinicalJustification.SetText(HTMLToPlainText(FView.AuthoritySelection()));
  c.pcAuthorityInner.SetItemIndex(1);
  if (c.mmoClinicalJustification.Visible() && c.mmoClinicalJustification.Enabled())
    c.mmoClinicalJustification.SetFocus();
}

void TPrescriptionWriterPresenter::RzPanel2Resize() {
  // The window's layout keeps the memo aligned in its panel; there is nothing to recompute.
}

}  // namespace halyard
