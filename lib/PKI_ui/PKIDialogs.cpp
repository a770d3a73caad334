#include "PKI_ui/PKIDialogs.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>

#include "PKI/SignatureStrategies.h"
#include "PKI_ui/PGPPasswordDlg.h"
#include "PKI_ui/PKIConfirmfrm.h"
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

bool WaitForTokenOnMainThread() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) throw Exception(kNoApplicationForPrompt);
  if (QThread::currentThread() == application->thread()) return TfrmPKIConfirm::WaitForToken();
  bool answered = false;
  std::exception_ptr failure;
  QMetaObject::invokeMethod(
      application,
      [&] {
        try {
          answered = TfrmPKIConfirm::WaitForToken();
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
  SetTokenWaitPrompt(WaitForTokenOnMainThread);
}

}  // namespace halyard
