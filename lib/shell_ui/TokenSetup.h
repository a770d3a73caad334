// Making a signing key ready before a send, and the token choices of the provider and token
// actions: a token of this machine chosen by its common name (label and serial number) and
// unlocked with its pass phrase, or the chosen messaging server's signing service.
#pragma once

#include <functional>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IebPopup;
class IPKIKeys;
class IPKIToken;

inline constexpr const char* kSelectPKITokenToUse = "Select PKI Token to Use";
inline constexpr const char* kSelectToken = "Select Token";
inline constexpr const char* kNoTolvaneServiceFound = "No Tolvane Service found.";
inline constexpr const char* kNoTokenSelected = "No Token Selected";
inline constexpr const char* kNoTokenForPassword =
    "Unable to locate a PKI token to change the password on. Please insert your smartcard or "
    "token and try again.";
inline constexpr int kTokenPassPhraseAttempts = 3;

// What the token set-up asks of the main window: its server choice and remote log-in.
struct TTokenSetupSite {
  std::function<bool()> ServerChosen;
  // The server choice with the provider's log-in; the user may leave it without a server.
  std::function<void()> ChooseServerWithLogin;
  // EnsureRemotePKILogin for the chosen server.
  std::function<bool()> EnsureRemoteLogin;
  // The remote log-in's display name.
  std::function<std::string()> RemoteDisplayName;
  // Clears the connection manager's history with disconnection; empty: the process's manager.
  std::function<void()> ClearConnections;
};

// The framework's pick list unless `popup` is given; null when there is none.
TRef<IebPopup> TokenPickList(const TRef<IebPopup>& popup);

// The token set-up before a send. The remote service stands in when forced
// ("REMOTE_PKI_SIGNING" and "FORCE_SIGNING_SERVICE") or when no token is present; raises
// EHL7NoTokenOrTolvaneError "No Tolvane Service found." when neither a token nor a server is
// there; several tokens are offered as "Select PKI Token to Use" (cancelling raises the silent
// EAbort); a token not yet connected is asked for its pass phrase up to three times, the third
// failure passing on. The framework's current token name and the key ring's default key name
// follow the token used.
void SetupToken(IPKIKeys& pki, const TTokenSetupSite& site, const TRef<IebPopup>& popup = {});

// The token of the provider actions: the only one, or the user's choice ("Select Token"); the
// framework's current token name and the default key name become its common name ("" when
// none). A token not connected is asked for its pass phrase and connected; the answer is the
// token found again by its serial number when it is connected, else null (and `commonName` the
// name chosen, "" when none).
TRef<IPKIToken> ChooseProviderToken(IPKIKeys& pki, std::string& commonName,
                                    const TRef<IebPopup>& popup = {});

// "Change PKI Password": the token (the only one or the user's choice of "Select PKI Token")
// has its password changed by the key ring. Without a token shows `kNoTokenForPassword` through
// `showError` and answers false; a cancelled choice answers false.
bool ChangePKIPassword(IPKIKeys& pki, const std::function<void(const std::string&)>& showError,
                       const TRef<IebPopup>& popup = {});

}  // namespace halyard
