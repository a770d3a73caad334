// The order preview as the pathology request form opens it: the built order, shown, printed,
// signed and sent by the preview, and what the preview gives back.
#pragma once

#include <functional>
#include <string>

#include "core/ebInterface.h"

class QWidget;

namespace halyard {

class IHL7Connect;
class IPID;

struct TOrderPreviewRequest {
  std::string orderMessage;                   // the built order (ER7), unsigned
  bool orderHubUploadConsentWithdrawn = false;
  TRef<IPID> previewPID;                      // the request form's PID, shared: contact changes
  int orderCountRequested = 0;                // reach the form's model
  TRef<IHL7Connect> connection;
};

struct TOrderPreviewOutcome {
  bool accepted = false;        // closed with OK
  bool sent = false;            // the order was sent (the cancel button reads "Close")
  bool consentChanged = false;  // the consent or a contact detail changed
  std::string orderMessage;     // the order as the preview holds it at the end
};

using TOrderPreviewRun =
    std::function<TOrderPreviewOutcome(QWidget* owner, const TOrderPreviewRequest& request)>;

// Installed by the preview's unit at registration; empty until then.
TOrderPreviewRun& OrderPreviewEntry();

}  // namespace halyard
