/*
 * Connects the configuration editor to the framework through callbacks, and on unregistering
 * clears the two set here before the item list itself is unregistered.
 */
#include "config_ui/RegisterConfigUI.h"

#include "config/ConfigObjects.h"
#include "config_ui/ClientConfigFrames.h"
#include "config_ui/ebconf.h"
#include "core/ebEditConfigIntf.h"
#include "core/ebFrame.h"
#include "dialogs_ui/orders/AusPathSelectPresenter.h"
#include "core/LibraryRegistration.h"
#include "ui/ConfigurationFrame.h"

namespace halyard {

namespace {

TLibraryRegistration gConfigUIRegistration;

}  // namespace

void RegisterConfigUI() {
  gConfigUIRegistration.Register([] {
    RegisterConfigItemList();
    SetFrameworkConfigSource([](const TRef<IFramework>& framework) -> TRef<IInterface> {
      return FrameworkConfig(framework);
    });
    // "Add New Recipient..." of the pathology request form opens the order recipients' page.
    SetAddOrderRecipient([] {
      // The editor is looked up when the form asks, not at registration; without one the answer is
      // false, as it is when the user cancels.
      const TRef<IEditConfig> editor = Framework()->Config();
      return editor && editor->EditSpecific(kOrderRecipientsFrameClass);
    });
  });
}

void UnregisterConfigUI() {
  gConfigUIRegistration.Unregister([] {
    SetAddOrderRecipient(nullptr);
    SetFrameworkConfigSource(nullptr);
    UnregisterConfigItemList();
  });
}

}  // namespace halyard
