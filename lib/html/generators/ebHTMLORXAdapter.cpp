// The shared result report adapter.
#include "html/generators/ebHTMLORXAdapter.h"

#include <atomic>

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
#include "html/generators/UReportAdapterGate.h"
#include "html/generators/ebHTMLREFAdapter.h"
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"

namespace halyard {
namespace {

// The width in pixels a character of a URI reference's label takes on the page.
constexpr std::int32_t kURILabelPixelsPerCharacter = 9;

TRef<IHTMLConfig> AdapterHTMLConfig() { return FrameworkConfig()->HTMLConfig(); }

// The shared result adapter behind its gate.
struct TORXAdapterHold {
  TReportAdapterGate Gate;
  std::unique_ptr<TdmHTMLORXReportAdapter> Adapter;
};

TORXAdapterHold& ORXAdapterHold() {
  static TORXAdapterHold hold;
  return hold;
}

// How long Acquire waits for a held adapter, in milliseconds.
std::atomic<std::int64_t>& ReportAdapterWaitMilliseconds() {
  static std::atomic<std::int64_t> wait{30000};
  return wait;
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
  FDisplayParams->SetRenderWidth(ReportRenderWidth(config->GetRenderWidth(), FDisplayParams,
                                                   Supports<IOBXSequence>(orx)));
  return FHTMLForORX->RenderHTML(FDisplayParams);
}

std::string TdmHTMLORXReportAdapter::RenderHTMLForProxyREF(TStringList* images,
                                                           const TRef<IMESSAGE_REF>& ref,
                                                           TMediaType outputMedium, bool, bool) {
  if (!ref) return kNoREFMessagePage;
  TdmHTMLREFReportAdapter& referral = AcquireREFReportAdapter();
  std::string page;
  try {
    referral.SetActiveDisplayTypes(GetActiveDisplayTypes());
    referral.SetOnBuildLinksEvent(GetOnBuildLinksEvent());
    FLinkTypes = referral.GetLinkTypes();
    if (outputMedium == TMediaType::mtPrinter) {
      try {
        page = referral.RenderHTML(ref, images, TMediaType::mtPrinter, true);
      } catch (const Exception& error) {
        // The error's text may quote the message, so it is escaped like message text.
        page = "<html><body> <b>Error</b><hr>" + HL7PageText(error.ClassName()) +
               HL7PageText(error.Message()) + "</body></html>";
      }
    } else {
      page = referral.RenderHTML(ref, images, TMediaType::mtScreen, true);
    }
  } catch (...) {
    ReleaseREFReportAdapter();
    throw;
  }
  ReleaseREFReportAdapter();
  return page;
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

std::int32_t ReportRenderWidth(std::int32_t configuredWidth,
                               const TRef<IHTMLDisplayParams>& params,
                               const TRef<IOBXSequence>& sequence) {
  if (!params->GetShowRPLinkAsText() || !sequence || !HasURIReference(sequence))
    return configuredWidth;
  const std::int32_t labelWidth = kURILabelPixelsPerCharacter * URIReferenceTextLength(sequence);
  return labelWidth > configuredWidth ? labelWidth : configuredWidth;
}

TdmHTMLORXReportAdapter& AcquireORXReportAdapter(const TRef<IMESSAGE_ORX>& orx) {
  TORXAdapterHold& hold = ORXAdapterHold();
  hold.Gate.Take(ReportAdapterWait(), [&] {
    if (!hold.Adapter) hold.Adapter = std::make_unique<TdmHTMLORXReportAdapter>();
    hold.Adapter->SetORX(orx);
  });
  return *hold.Adapter;
}

void ReleaseORXReportAdapter() {
  TORXAdapterHold& hold = ORXAdapterHold();
  hold.Gate.Give([&] {
    HALYARD_ASSERT(hold.Adapter, "Assertion failure");
    hold.Adapter->SetORX(nullptr);
  });
}

void FreeORXReportAdapter() {
  TORXAdapterHold& hold = ORXAdapterHold();
  hold.Gate.WhileFree([&] { hold.Adapter.reset(); });
}

void SetReportAdapterWait(std::chrono::milliseconds wait) {
  ReportAdapterWaitMilliseconds().store(wait.count());
}

std::chrono::milliseconds ReportAdapterWait() {
  return std::chrono::milliseconds(ReportAdapterWaitMilliseconds().load());
}

}  // namespace halyard
