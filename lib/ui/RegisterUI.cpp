#include "ui/RegisterUI.h"

#include "core/LibraryRegistration.h"
#include "core/UserMessages.h"
#include "ui/FCloseThreads.h"
#include "ui/ebDialogs.h"
#include "ui/ebUiServices.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "ui/UIExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterUI() {
  gRegistration.Register([] {
    RegisterUiServices();
    RegisterCloseThreadsDialog();
    // Messages of the services below the user interface open a modal box from here on.
    SetMessageBoxPresenter(
        [](TMsgDlgType kind, const std::string& text) { ShowModalMessageBox(kind, text); });
    SetCaptionedMessageBoxPresenter(
        [](TMsgDlgType kind, const std::string& caption, const std::string& text) {
          ShowModalMessageBox(kind, caption, text);
        });
    SetInputQueryPresenter(ShowModalInputQuery);
    RegisterExceptionTable();
  });
}

void UnregisterUI() {
  gRegistration.Unregister([] {
    SetMessageBoxPresenter(nullptr);
    SetCaptionedMessageBoxPresenter(nullptr);
    SetInputQueryPresenter(nullptr);
    UnregisterUiServices();
  });
}

}  // namespace halyard
