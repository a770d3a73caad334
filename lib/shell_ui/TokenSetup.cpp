// The signing key's set-up before a send and the token choices of the token actions.
#include "shell_ui/TokenSetup.h"

#include "PKI/IPKIKeys.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIObjects.h"
#include "PKI/PassPhrasePrompt.h"
#include "PKI/RemotePKISigner.h"
#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebPopupIntf.h"
#include "ebobj/ebTransportServices.h"
#include "shell_ui/ShellUIExceptions.h"

namespace halyard {
namespace {

constexpr const char* kSetupTokenChoiceAborted = "Operation aborted";

void UseSetupTokenName(IPKIKeys& pki, const std::string& name) {
  Framework()->SetCurrentPKITokenName(name);
  pki.SetDefaultKeyName(name);
}

std::string SetupTokenCommonName(IPKIKeys& pki, IPKIToken& token) {
  return pki.TokenLabeltoCommonName(token.ALabel(), token.SerialNumber());
}

// The user's choice among the tokens' common names, in key-ring order; -1 when cancelled or
// when there is no pick list.
int PickSetupToken(IPKIKeys& pki, const std::string& caption, const TRef<IebPopup>& popup) {
  TStringList names;
  TRef<IPKITokens> tokens = pki.GetTokens();
  const int count = pki.TokenCount();
  for (int index = 0; index < count; ++index) {
    TRef<IPKIToken> token = tokens->GetToken(index);
    names.Add(token ? SetupTokenCommonName(pki, *token) : std::string());
  }
  TRef<IebPopup> pickList = TokenPickList(popup);
  return pickList ? pickList->SelectFromTStrings(&names, caption, -1) : -1;
}

// Connects `token` with the pass phrase of `commonName`, asking up to three times.
void ConnectSetupToken(IPKIKeys& pki, IPKIToken& token, std::string commonName) {
  for (int attempt = 1;; ++attempt) {
    std::string passPhrase = GetPassPhraseForKey(commonName);
    TWipeOnExit wipe(passPhrase);
    try {
      token.Connect(passPhrase);
      commonName = SetupTokenCommonName(pki, token);
      UseSetupTokenName(pki, commonName);
      return;
    } catch (const EPKIException&) {  // a refused PIN, among others
      if (attempt >= kTokenPassPhraseAttempts) throw;
    }
  }
}

}  // namespace

TRef<IebPopup> TokenPickList(const TRef<IebPopup>& popup) {
  if (popup) return popup;
  return Framework() ? Framework()->Popup() : TRef<IebPopup>();
}

void SetupToken(IPKIKeys& pki, const TTokenSetupSite& site, const TRef<IebPopup>& popup) {
  const int tokenCount = pki.TokenCount();
  TRef<IGeneralConfig> general = FrameworkConfig()->GeneralConfig();
  const bool forceService =
      general->GetHalyardRemotePKISigning() && general->GetHalyardForceSigningService();
  if (!site.ServerChosen()) site.ChooseServerWithLogin();
  Framework()->SetCurrentPKITokenName("");
  int tokenIndex = -1;
  if (forceService || tokenCount == 0) {
    if (!site.ServerChosen())
      ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7NoTokenOrTolvaneError>(),
                                        kNoTolvaneServiceFound);
    if (site.EnsureRemoteLogin()) Framework()->SetCurrentPKITokenName(site.RemoteDisplayName());
  } else if (tokenCount == 1) {
    tokenIndex = 0;
  } else {
    tokenIndex = PickSetupToken(pki, kSelectPKITokenToUse, popup);
    if (tokenIndex < 0) throw EAbort(kSetupTokenChoiceAborted);
  }
  if (tokenIndex >= 0) {
    TRef<IPKIToken> token = pki.GetTokens()->GetToken(tokenIndex);
    HALYARD_ASSERT(token && !token->ALabel().empty(), kNoTokenSelected);
    UseSetupTokenName(pki, SetupTokenCommonName(pki, *token));
    if (!token->Connected()) ConnectSetupToken(pki, *token, SetupTokenCommonName(pki, *token));
  }
  if (site.ClearConnections) {
    site.ClearConnections();
  } else if (TRef<IConnectionManager> manager = GetConnectionManager()) {
    manager->ClearHistory(true);
  }
}

TRef<IPKIToken> ChooseProviderToken(IPKIKeys& pki, std::string& commonName,
                                    const TRef<IebPopup>& popup) {
  commonName.clear();
  TRef<IPKIToken> token;
  const int tokenCount = pki.TokenCount();
  int tokenIndex = -1;
  if (tokenCount == 1) {
    tokenIndex = 0;
  } else if (tokenCount > 1) {
    tokenIndex = PickSetupToken(pki, kSelectToken, popup);
  }
  if (tokenIndex >= 0) {
    token = pki.GetTokens()->GetToken(tokenIndex);
    if (token) commonName = SetupTokenCommonName(pki, *token);
  }
  UseSetupTokenName(pki, commonName);
  if (commonName.empty() || !token) return nullptr;
  const std::string serialNumber = token->SerialNumber();
  if (!token->Connected()) {
    std::string passPhrase = GetPassPhraseForKey(commonName);
    TWipeOnExit wipe(passPhrase);
    token->Connect(passPhrase);
  }
  TRef<IPKIToken> found = pki.TokenBySerialNumber(serialNumber);
  return found && found->Connected() ? found : nullptr;
}

bool ChangePKIPassword(IPKIKeys& pki, const std::function<void(const std::string&)>& showError,
                       const TRef<IebPopup>& popup) {
  const int tokenCount = pki.TokenCount();
  if (tokenCount == 0) {
    if (showError) showError(kNoTokenForPassword);
    return false;
  }
  const int tokenIndex = tokenCount == 1 ? 0 : PickSetupToken(pki, kSelectPKIToken, popup);
  if (tokenIndex < 0) return false;
  pki.ChangeTokenPassword(tokenIndex);
  return true;
}

}  // namespace halyard
