/*
 * Makes the client's configuration pages available in two steps: one routine ties class names to
 * factories and captions, another adds the names to the editor list of a framework. Listing and
 * unregistering walk the same fixed vector of names, while registering names its page types one by
 * one. The pages themselves draw on two helpers here, one for their typed configuration objects
 * and one for a scrolling content area.
 */
#include "config_ui/ClientConfigFrames.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "PKI_ui/PKIConfigFrames.h"
#include "config_ui/fraClientLogging.h"
#include "config_ui/fraDataRepository.h"
#include "config_ui/fraHalyardCapture.h"
#include "config_ui/fraHalyardPIDIdentifyFacilityHD.h"
#include "config_ui/fraHttpClientConfig.h"
#include "config_ui/fraIgnoreProviderIDs.h"
#include "config_ui/fraMessagingServers.h"
#include "config_ui/fraOrderConfigClient.h"
#include "config_ui/fraRecipientConfig.h"
#include "config_ui/fraSnomedConfig.h"
#include "core/Exception.h"
#include "core/ebFrame.h"

namespace halyard {

namespace {

// TFrame needs a constructor taking the parent widget. The factory captures nothing, and a page it
// makes belongs to the parent it is given.
template <class TFrame>
void RegisterClientFrameClass(const char* className, const char* caption) {
  RegisterConfigurationFrame(
      className, [](QWidget* parent) { return new TFrame(parent); }, caption);
}

}  // namespace

// Throws when the installed source lacks the typed interface as well as when there is none, so
// callers can use the result without a null test.
TRef<IFrameworkConfig> TClientConfigFrame::Config() {
  TRef<IFrameworkConfig> config = Supports<IFrameworkConfig>(FrameworkConfig());
  if (!config) throw Exception("No configuration objects for this page");
  return config;
}

// Qt's parent chain owns everything made here: the page owns the scroller and the scroller the
// content, so callers delete nothing. The page must not have a layout yet, since Qt refuses a
// second one.
QWidget* ScrollingPageContent(QWidget* page, const char* name) {
  auto* scroller = new QScrollArea(page);
  // The content follows the size of the visible area and scrolls only once its minimum size no
  // longer fits.
  scroller->setWidgetResizable(true);
  scroller->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(scroller);
  content->setObjectName(QString::fromLatin1(name));
  scroller->setWidget(content);
  (new QVBoxLayout(page))->addWidget(scroller);
  return content;
}

// Built on the first call and kept until the program ends, so the reference may be held. A client
// page added here also needs its line in RegisterClientFrameClasses, or its name is listed without
// a factory from this library.
const std::vector<std::string>& ClientConfigurationFrameClasses() {
  static const std::vector<std::string> classes = {
      kPKISetupFrameClass,
      kMessagingServersFrameClass,
      kIgnoreProviderIDsFrameClass,
      kHttpClientFrameClass,
      kPracticeIdentifierFrameClass,
      kReportCaptureFrameClass,
      kClientLoggingFrameClass,
      kOrderRecipientsFrameClass,
      kOrderSetupFrameClass,
      kDataRepositoryFrameClass,
      kSnomedFrameClass,
  };
  return classes;
}

void RegisterClientFrameClasses() {
  RegisterClientFrameClass<TfraMessagingServers>(kMessagingServersFrameClass,
                                                 kMessagingServersCaption);
  RegisterClientFrameClass<TIgnoreProviderIDs>(kIgnoreProviderIDsFrameClass,
                                               kIgnoreProviderIDsCaption);
  RegisterClientFrameClass<TfraHttpClient>(kHttpClientFrameClass, kHttpClientCaption);
  RegisterClientFrameClass<THalyardSendingPIDIdentifier>(kPracticeIdentifierFrameClass,
                                                         kPracticeIdentifierCaption);
  RegisterClientFrameClass<TfrHalyardCapture>(kReportCaptureFrameClass, kReportCaptureCaption);
  RegisterClientFrameClass<TClientLogSetup>(kClientLoggingFrameClass, kClientLoggingCaption);
  RegisterClientFrameClass<TOrderRecipientsConfig>(kOrderRecipientsFrameClass,
                                                   kOrderRecipientsCaption);
  RegisterClientFrameClass<TfOrderSetupClient>(kOrderSetupFrameClass, kOrderSetupCaption);
  RegisterClientFrameClass<TfraDataRepository>(kDataRepositoryFrameClass, kDataRepositoryCaption);
  RegisterClientFrameClass<TfraSnomedConfig>(kSnomedFrameClass, kSnomedCaption);
}

void UnregisterClientFrameClasses() {
  // The PKI page is skipped because RegisterClientFrameClasses did not register it.
  for (const std::string& className : ClientConfigurationFrameClasses())
    if (className != kPKISetupFrameClass) UnregisterConfigurationFrame(className);
}

// A failure part way leaves the earlier pages listed; calling again is then harmless, as they keep
// their items.
void RegisterClientConfigurationFrames(const TRef<IFramework>& framework) {
  TRef<IFramework> target = framework ? framework : Framework();
  for (const std::string& className : ClientConfigurationFrameClasses())
    TConfigurationFrame::AddEditor(className, target);
}

}  // namespace halyard
