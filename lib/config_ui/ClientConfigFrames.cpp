#include "config_ui/ClientConfigFrames.h"

#include "PKI_ui/PKIConfigFrames.h"
#include "config_ui/fraClientLogging.h"
#include "config_ui/fraHalyardCapture.h"
#include "config_ui/fraHalyardPIDIdentifyFacilityHD.h"
#include "config_ui/fraHttpClientConfig.h"
#include "config_ui/fraIgnoreProviderIDs.h"
#include "config_ui/fraRecipientConfig.h"
#include "core/Exception.h"
#include "core/ebFrame.h"

namespace halyard {

namespace {

template <class TFrame>
void RegisterClientFrameClass(const char* className, const char* caption) {
  RegisterConfigurationFrame(
      className, [](QWidget* parent) { return new TFrame(parent); }, caption);
}

}  // namespace

TRef<IFrameworkConfig> TClientConfigFrame::Config() {
  TRef<IFrameworkConfig> config = Supports<IFrameworkConfig>(FrameworkConfig());
  if (!config) throw Exception("No configuration objects for this page");
  return config;
}

const std::vector<std::string>& ClientConfigurationFrameClasses() {
  static const std::vector<std::string> classes = {
      kPKISetupFrameClass,
      kIgnoreProviderIDsFrameClass,
      kHttpClientFrameClass,
      kPracticeIdentifierFrameClass,
      kReportCaptureFrameClass,
      kClientLoggingFrameClass,
      kOrderRecipientsFrameClass,
  };
  return classes;
}

void RegisterClientFrameClasses() {
  RegisterClientFrameClass<TIgnoreProviderIDs>(kIgnoreProviderIDsFrameClass,
                                               kIgnoreProviderIDsCaption);
  RegisterClientFrameClass<TfraHttpClient>(kHttpClientFrameClass, kHttpClientCaption);
  RegisterClientFrameClass<THalyardSendingPIDIdentifier>(kPracticeIdentifierFrameClass,
                                                         kPracticeIdentifierCaption);
  RegisterClientFrameClass<TfrHalyardCapture>(kReportCaptureFrameClass, kReportCaptureCaption);
  RegisterClientFrameClass<TClientLogSetup>(kClientLoggingFrameClass, kClientLoggingCaption);
  RegisterClientFrameClass<TOrderRecipientsConfig>(kOrderRecipientsFrameClass,
                                                   kOrderRecipientsCaption);
}

void UnregisterClientFrameClasses() {
  for (const std::string& className : ClientConfigurationFrameClasses())
    if (className != kPKISetupFrameClass) UnregisterConfigurationFrame(className);
}

void RegisterClientConfigurationFrames(const TRef<IFramework>& framework) {
  TRef<IFramework> target = framework ? framework : Framework();
  for (const std::string& className : ClientConfigurationFrameClasses())
    TConfigurationFrame::AddEditor(className, target);
}

}  // namespace halyard
