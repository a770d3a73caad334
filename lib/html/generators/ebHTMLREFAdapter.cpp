// The referral report adapter.
#include "html/generators/ebHTMLREFAdapter.h"

#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "html/generators/UReportAdapterGate.h"
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"

namespace halyard {
namespace {

// The held referral adapter behind its gate; none while the gate is free.
struct TREFAdapterHold {
  TReportAdapterGate Gate;
  std::unique_ptr<TdmHTMLREFReportAdapter> Adapter;
};

TREFAdapterHold& REFAdapterHold() {
  static TREFAdapterHold hold;
  return hold;
}

}  // namespace

TdmHTMLREFReportAdapter::TdmHTMLREFReportAdapter()
    : FDisplayParams(MakeRef<THtmlDisplayParams>()),
      FHTMLForREF(CreateREFHTMLGenerator()),
      FParams(std::make_unique<TStringList>()) {
  const TRef<IHTMLConfig> config = FrameworkConfig()->HTMLConfig();
  FDisplayParams->GetOBXProperties()->SetAllowWordWrapFT(config->GetAllowWordWrapFT());
  FDisplayParams->SetUseDisplaySegmentTypePrecedence(config->GetUseDisplaySegmentTypePrecedence());
  config->LoadDisplaySegmentTypePrecedence(FDisplayParams->GetDisplaySegmentTypePrecedence(),
                                           false);
  FDisplayParams->SetTemporaryDirectory(Framework()->Base_Directory() + "TEMP/");
  FDisplayParams->SetStrictMode(config->GetStrictMode());
  FDisplayParams->SetAPUTSDisplay(config->GetAPUTSDisplay());
  FDisplayParams->SetDisplayPatientIdentification(config->GetDisplayPatientIdentification());
  FDisplayParams->SetPatientIdentification(config->GetPatientIdentification());
  FDisplayParams->SetLinkEvaluator(MakeRef<TFrameworkHTMLLinkEvaulator>());
}

TdmHTMLREFReportAdapter::~TdmHTMLREFReportAdapter() = default;

std::string TdmHTMLREFReportAdapter::RenderHTML(const TRef<IMESSAGE_REF>& ref,
                                                TStringList* images, TMediaType outputMedium,
                                                bool showHeader) {
  SetREFMessage(ref);
  FDisplayParams->SetImages(images);
  FDisplayParams->SetShowheader(showHeader);
  const bool forPrinter = outputMedium == TMediaType::mtPrinter;
  FDisplayParams->SetForPrinter(forPrinter);
  FDisplayParams->SetShowLinks(!forPrinter);
  const std::int32_t configuredWidth = FrameworkConfig()->HTMLConfig()->GetRenderWidth();
  FDisplayParams->SetRenderWidth(
      ReportRenderWidth(configuredWidth, FDisplayParams, Supports<IOBXSequence>(ref)));
  return FHTMLForREF->RenderHTML(FDisplayParams);
}

TdmHTMLREFReportAdapter& AcquireREFReportAdapter() {
  TREFAdapterHold& hold = REFAdapterHold();
  hold.Gate.Take(ReportAdapterWait(),
                 [&] { hold.Adapter = std::make_unique<TdmHTMLREFReportAdapter>(); });
  return *hold.Adapter;
}

void ReleaseREFReportAdapter() {
  TREFAdapterHold& hold = REFAdapterHold();
  hold.Gate.Give([&] { hold.Adapter.reset(); });
}

}  // namespace halyard
