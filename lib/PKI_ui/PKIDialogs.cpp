#include "PKI_ui/PKIDialogs.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>

#include "PKI/PKIComponent.h"
#include "PKI_ui/ChangePPfrm.h"
#include "PKI/LocalPKIKeys.h"
#include "PKI_ui/PGPPasswordDlg.h"
#include "PKI_ui/PKIViewfrm.h"
#include "core/Exception.h"

namespace halyard {

bool TPassPhraseDialogPrompt::Prompt(const std::string& keyName, std::string& passPhrase) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) throw Exception(kNoApplicationForPrompt);
  if (QThread::currentThread() == application->thread())
    return TPGPPasswordDlg::GetPGPPassPhrase(keyName, passPhrase);
  bool answered = false;
  std::exception_ptr failure;
  QMetaObject::invokeMethod(
      application,
      [&] {
        try {
          answered = TPGPPasswordDlg::GetPGPPassPhrase(keyName, passPhrase);
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
  return answered;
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
    form.exec();
  });
}

}  // namespace halyard
