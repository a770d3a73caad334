// The shared result report adapter.
#include "html/ebHTMLORXAdapter.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "PKI/PKISignORU.h"
#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "config/HTMLConfig.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "html/HTMLExceptions.h"
#include "html/UFrameworkHTMLLinkEvaluator.h"

namespace halyard {
namespace {

// The width in pixels a character of a URI reference's label takes on the page.
constexpr std::int32_t kURILabelPixelsPerCharacter = 9;

TRef<IHTMLConfig> AdapterHTMLConfig() { return FrameworkConfig()->HTMLConfig(); }

// One holder at a time of the shared result adapter.
struct TORXAdapterHold {
  std::mutex Lock;
  std::condition_variable Released;
  bool Held = false;
  std::thread::id Holder;
  std::unique_ptr<TdmHTMLORXReportAdapter> Adapter;
  std::atomic<std::int64_t> WaitMilliseconds{30000};
};

TORXAdapterHold& ORXAdapterHold() {
  static TORXAdapterHold hold;
  return hold;
}

}  // namespace

TdmHTMLORXReportAdapter::TdmHTMLORXReportAdapter()
    : FDisplayParams(MakeRef<THtmlDisplayParams>()),
      FHTMLForORX(CreateORXHTMLGenerator(TpmsApplication::pmsUnknown)),
      FParams(std::make_unique<TStringList>()) {
  const TRef<IHTMLConfig> config = AdapterHTMLConfig();
  FDisplayParams->GetOBXProperties()->SetAllowWordWrapFT(config->GetAllowWordWrapFT());
  FDisplayParams->SetDisplayEnquiries(config->GetDisplayEnquiries());
  FDisplayParams->SetTemporaryDirectory(Framework()->Base_Directory() + "TEMP/");
  FDisplayParams->SetDisplayPlacerNumber(
      FrameworkConfig()->GeneralConfig()->GetDisplayPlacerNumber());
  FDisplayParams->SetAPUTSDisplay(config->GetAPUTSDisplay());
  FDisplayParams->SetDisplayPatientIdentification(config->GetDisplayPatientIdentification());
  FDisplayParams->SetPatientIdentification(config->GetPatientIdentification());
  FDisplayParams->SetLinkEvaluator(MakeRef<TFrameworkHTMLLinkEvaulator>());
}

TdmHTMLORXReportAdapter::~TdmHTMLORXReportAdapter() = default;

void TdmHTMLORXReportAdapter::ApplyHTMLConfig() {
  const TRef<IHTMLConfig> config = AdapterHTMLConfig();
  FDisplayParams->SetClinicalInfoBeforeUniversalServiceID(
      config->GetDisplayClinicalInfoBeforeReportTitle());
  FDisplayParams->SetAllowInsecureRP_URI_Links(config->GetAllowInsecureRP_URI_Links());
  FDisplayParams->GetOBXProperties()->SetAllowWordWrapFT(config->GetAllowWordWrapFT());
  FDisplayParams->SetStrictMode(config->GetStrictMode());
  FDisplayParams->SetDisplayPlacerNumber(
      FrameworkConfig()->GeneralConfig()->GetDisplayPlacerNumber());
  FDisplayParams->SetAPUTSDisplay(config->GetAPUTSDisplay());
}

std::string TdmHTMLORXReportAdapter::RenderHTML(TStringList* images, TMediaType outputMedium,
                                                bool showHeader, bool forWeb,
                                                bool professionalPrint,
                                                const std::string& userName) {
  const TRef<IHTMLConfig> config = AdapterHTMLConfig();
  FDisplayParams->SetUseDisplaySegmentTypePrecedence(config->GetUseDisplaySegmentTypePrecedence());
  FDisplayParams->GetDisplaySegmentTypePrecedence().Clear();
  config->LoadDisplaySegmentTypePrecedence(FDisplayParams->GetDisplaySegmentTypePrecedence(),
                                           false);
  // The caller's list (none: the pictures are not collected), never one kept between renderings.
  FDisplayParams->SetImages(images);
  FDisplayParams->SetShowheader(showHeader);
  FDisplayParams->SetForWeb(forWeb);
  FDisplayParams->SetProfessionalPrint(professionalPrint);
  ApplyHTMLConfig();
  const TRef<IMESSAGE_ORX> orx = FHTMLForORX->GetORX();
  HALYARD_ASSERT(orx, "Assertion failure");
  GetPKISigner()->ProcessORX(orx);
  const bool forPrinter = outputMedium == TMediaType::mtPrinter;
  FDisplayParams->SetForPrinter(forPrinter);
  FDisplayParams->SetShowMessageFileName(!forPrinter);
  if (forPrinter && HaveScannedDocument(orx))
    FDisplayParams->SetShowheader(config->GetShowPatientHeaderWhenScanDocPrinting());
  FDisplayParams->SetShowLinks(!forPrinter);
  FDisplayParams->SetUserName(userName);
  if (!forWeb && orx->GetOBXCount() == 1) FDisplayParams->SetUseAlternateView(true);
  std::int32_t width = config->GetRenderWidth();
  const TRef<IOBXSequence> sequence = Supports<IOBXSequence>(orx);
  if (FDisplayParams->GetShowRPLinkAsText() && sequence && HasURIReference(sequence)) {
    const std::int32_t labelWidth =
        kURILabelPixelsPerCharacter * URIReferenceTextLength(sequence);
    if (labelWidth > width) width = labelWidth;
  }
  FDisplayParams->SetRenderWidth(width);
  return FHTMLForORX->RenderHTML(FDisplayParams);
}

bool TdmHTMLORXReportAdapter::HaveScannedDocument(const TRef<IMESSAGE_ORX>& orx) {
  for (std::int32_t i = 0; i < orx->GetOBXCount(); ++i) {
    orx->SetOBXIndex(i);
    const TRef<IOBX> obx = orx->GetOBX();
    if (obx->GetObservation_Identifier()->GetIdentifier() != "QD_IMAGE_TITLE") continue;
    if (obx->GetObservation_Value_Count() == 0) continue;
    const TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
    if (value && value->GetSimpleTypeValue(false) == "Scanned Document") return true;
  }
  return false;
}

TdmHTMLORXReportAdapter& AcquireORXReportAdapter(const TRef<IMESSAGE_ORX>& orx) {
  TORXAdapterHold& hold = ORXAdapterHold();
  std::unique_lock<std::mutex> lock(hold.Lock);
  HALYARD_ASSERT(!hold.Held || hold.Holder != std::this_thread::get_id(), "Assertion failure");
  const std::chrono::milliseconds wait(hold.WaitMilliseconds.load());
  if (!hold.Released.wait_for(lock, wait, [&] { return !hold.Held; }))
    throw EHTMLAdapterBusy(kReportAdapterBusy);
  if (!hold.Adapter) hold.Adapter = std::make_unique<TdmHTMLORXReportAdapter>();
  hold.Held = true;
  hold.Holder = std::this_thread::get_id();
  try {
    hold.Adapter->SetORX(orx);
  } catch (...) {
    hold.Held = false;
    throw;
  }
  return *hold.Adapter;
}

void ReleaseORXReportAdapter() {
  TORXAdapterHold& hold = ORXAdapterHold();
  {
    std::lock_guard<std::mutex> lock(hold.Lock);
    HALYARD_ASSERT(hold.Held && hold.Adapter, "Assertion failure");
    hold.Adapter->SetORX(nullptr);
    hold.Held = false;
    hold.Holder = {};
  }
  hold.Released.notify_one();
}

void FreeORXReportAdapter() {
  TORXAdapterHold& hold = ORXAdapterHold();
  std::lock_guard<std::mutex> lock(hold.Lock);
  HALYARD_ASSERT(!hold.Held, "Assertion failure");
  hold.Adapter.reset();
}

void SetReportAdapterWait(std::chrono::milliseconds wait) {
  ORXAdapterHold().WaitMilliseconds.store(wait.count());
}

std::chrono::milliseconds ReportAdapterWait() {
  return std::chrono::milliseconds(ORXAdapterHold().WaitMilliseconds.load());
}

}  // namespace halyard
