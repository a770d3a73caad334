#include "PKI_ui/PKIDialogs.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <functional>

#include "PKI/LocalPKIKeys.h"
#include "PKI/PKIComponent.h"
#include "PKI/SignatureStrategies.h"
#include "PKI_ui/ChangePPfrm.h"
#include "PKI_ui/PGPPasswordDlg.h"
#include "PKI_ui/PKIConfirmfrm.h"
#include "PKI_ui/PKIViewfrm.h"
#include "core/Exception.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// Runs `dialog` on the application's main thread: at once there, else handed there and waited
// for, its exception passed back.
bool OnMainThread(const std::function<bool()>& dialog) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) throw Exception(kNoApplicationForPrompt);
  if (QThread::currentThread() == application->thread()) return dialog();
  bool answered = false;
  std::exception_ptr failure;
  QMetaObject::invokeMethod(
      application,
      [&] {
        try {
          answered = dialog();
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
  return answered;
}

}  // namespace

bool TPassPhraseDialogPrompt::Prompt(const std::string& keyName, std::string& passPhrase) {
  return OnMainThread([&] { return TPGPPasswordDlg::GetPGPPassPhrase(keyName, passPhrase); });
}

bool WaitForTokenOnMainThread() {
  return OnMainThread([] { return TfrmPKIConfirm::WaitForToken(); });
}

void RegisterPKIDialogs() {
  SetPassPhrasePrompt(MakeRef<TPassPhraseDialogPrompt>());
  // The PKI component's token pass-phrase change (main thread only).
  SetChangePassPhraseForm([](std::string& oldPassPhrase, std::string& newPassPhrase) {
    return TfrmChangePP::GetOldandNewpassphrases(oldPassPhrase, newPassPhrase);
  });
  // The component's EditKeyRing: the key manager on a key ring of its own and the process's
  // PKI settings, shown modally.
  SetKeyManagerForm([] {
    TfrmPKIView form(nullptr, CreateLocalPKIKeys(), nullptr);
    BelongToWindow(form, DialogOwnerWindow());
    form.exec();
  });
  SetTokenWaitPrompt(WaitForTokenOnMainThread);
}

}  // namespace halyard
