// The client's own pages of the configuration editor: their class names and captions, the base
// that hands a page its typed configuration objects, and the start-up routine that lists the
// pages with the framework's editor in their fixed order.
#pragma once

#include <string>
#include <vector>

#include "config/FrameworkConfigIntf.h"
#include "core/ebCommon.h"
#include "ui/ConfigurationFrame.h"

namespace halyard {

inline constexpr const char* kIgnoreProviderIDsFrameClass = "TIgnoreProviderIDs";
inline constexpr const char* kIgnoreProviderIDsCaption = "Ignore these providers in capture";
inline constexpr const char* kHttpClientFrameClass = "TfraHttpClient";
inline constexpr const char* kHttpClientCaption = "HTTP Client";
inline constexpr const char* kPracticeIdentifierFrameClass = "THalyardSendingPIDIdentifier";
inline constexpr const char* kPracticeIdentifierCaption = "Practice Identifier";
inline constexpr const char* kReportCaptureFrameClass = "TfrHalyardCapture";
inline constexpr const char* kReportCaptureCaption = "Report capture options";
inline constexpr const char* kClientLoggingFrameClass = "TClientLogSetup";
inline constexpr const char* kClientLoggingCaption = "Client Logging";
inline constexpr const char* kOrderRecipientsFrameClass = "TOrderRecipientsConfig";
inline constexpr const char* kOrderRecipientsCaption = "Order Recipients";
inline constexpr const char* kOrderSetupFrameClass = "TfOrderSetupClient";
inline constexpr const char* kOrderSetupCaption = "Order Setup";
inline constexpr const char* kMessagingServersFrameClass = "TfraMessagingServers";
inline constexpr const char* kMessagingServersCaption = "Messaging Servers";

// A client page: its configuration objects are those of its framework.
class TClientConfigFrame : public TConfigurationFrame {
  Q_OBJECT

 public:
  using TConfigurationFrame::TConfigurationFrame;

  // Raises when no configuration source is installed (the editor's library installs it).
  TRef<IFrameworkConfig> Config();
};

// A scrolling area filling `page`, for a page taller or wider than the editor may show; the
// page's controls go on the widget returned (named `name`).
QWidget* ScrollingPageContent(QWidget* page, const char* name);

// The client pages in the editor's order; the PKI's page comes first and is registered by its
// own library.
const std::vector<std::string>& ClientConfigurationFrameClasses();

// Makes the client pages creatable by class name, each with its caption.
void RegisterClientFrameClasses();
void UnregisterClientFrameClasses();

// Lists every client page with `framework`'s editor (the process framework when null), in the
// order of ClientConfigurationFrameClasses(); a page listed already keeps its item. Failures of
// the framework or of its editor list propagate.
void RegisterClientConfigurationFrames(const TRef<IFramework>& framework = nullptr);

}  // namespace halyard
