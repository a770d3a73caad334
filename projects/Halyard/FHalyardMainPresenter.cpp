// The main window's actions, menus and status bar.
#include "Halyard/FHalyardMainPresenter.h"

#include <algorithm>

#include "Halyard/HalyardEnvironment.h"
#include "PKI/IPKIKeys.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebPopupIntf.h"
#include "login/LoginBase.h"
#include "shell_ui/ShellUIExceptions.h"
#include "shell_ui/TokenSetup.h"

namespace halyard {

// Action() finds rows by exact, case-sensitive Name, and Enabled, Visible and both menu lists
// repeat the same strings, so a renamed row must be changed in all of them. If a name were listed
// twice, Action() would return the first row. The vector is filled during static initialisation,
// so initialisers in other source files must not count on its contents.
const std::vector<TMainAction> kMainActions = {
    {"ActSend", "Send Referral", "Send the referral"},
    {"actCapture", "Capture From Clipboard", "Send this electronically"},
    {"actExit", "Exit", "Do not capture this document"},
    {"actPassword", "Change PKI Password", "Change PKI USB Token Password"},
    {"actSTFEdit", "Edit Provider Entry", "Edit your own Provider record"},
    {"actSTFAdd", "Add Provider Entry", ""},
    {"actHelp", "Help", "Help on using Halyard"},
    {"actResetSearchString", "&Reset Search String",
     "Change the text in a letter that makes Halyard popup"},
    {"actSTFLookup", "Provider Lookup", "Lookup Provider"},
    {"actNewMessage", "Create new message (blank)", ""},
    {"actEditConfig", "Edit Configuration", "Edit Halyard Configuration"},
    {"actCheckUpgrade", "Check for &Upgrade", ""},
    {"actIgnoreProviders", "Ignore Provider IDs...", ""},
    {"actShutdown", "Shutdown Halyard", "Shutdown Halyard"},
    {"actViewDocumentDelivery", "&View Delivery Report", ""},
    {"actAbout", "&About...", ""},
    {"actRestartHalyard", "&Restart Halyard", ""},
    {"actLogout", "&Logout", "Logout Current user"},
    {"actLoadPKICertIntoTolvane", "Load PKI Location Certificate into Tolvane",
     "Load PKI Location Certificate into attached Tolvane"},
    {"actHL7Monitor", "HL7 Monitor", ""},
    {"actPDFMessage", "Create new message (PDF)", ""},
    {"actCreateOrder", "Create &Order", ""},
    {"actExplorerContextMenu", "File Manager Context Menu", ""},
    // The window with its letter, also after it was closed while a send was under way.
    {"actShowWindow", "&Show Halyard", "Show the Halyard window"},
    {"Stop_TransferAction", "Stop", "Stop Data Transfer"},
};

// An entry is an action's Name from kMainActions, "-" between groups, or "#" followed by a caption
// that belongs to no action. The list is built on the first call, and every caller gets a
// reference to that same constant list.
const std::vector<TMenuEntry>& UtilityMenu() {
  static const std::vector<TMenuEntry> menu = {
      {"ActSend", {}},
      {"-", {}},
      {"actViewDocumentDelivery", {}},
      {"-", {}},
      {"actSTFEdit", {}},
      {"actSTFAdd", {}},
      {std::string("#") + kProviderDeliveryStatusCaption, {}},
      {"actIgnoreProviders", {}},
      {"-", {}},
      {"actResetSearchString", {}},
      {"actPassword", {}},
      {"-", {}},
      {"actEditConfig", {}},
      {"actHL7Monitor", {}},
      {"actRestartHalyard", {}},
      {"-", {}},
      {"actHelp", {}},
      {"actAbout", {}},
      {"-", {}},
      {"actLogout", {}},
  };
  return menu;
}

// Uses the same entry forms as UtilityMenu; here the "#&Admin" entry also carries a nested list of
// its own entries. State plays no part in the list: whether an action shows or can be used is
// answered separately by Visible and Enabled.
const std::vector<TMenuEntry>& TrayMenu() {
  static const std::vector<TMenuEntry> menu = {
      {"actLogout", {}},
      {"-", {}},
      {"actShowWindow", {}},
      {"actCapture", {}},
      {"actNewMessage", {}},
      {"actPDFMessage", {}},
      {"actCreateOrder", {}},
      {"actSTFLookup", {}},
      {"-", {}},
      {"#&Admin",
       {{"actPassword", {}},
        {"actResetSearchString", {}},
        {"-", {}},
        {"actIgnoreProviders", {}},
        {"-", {}},
        {"actLoadPKICertIntoTolvane", {}},
        {"-", {}},
        {"actExplorerContextMenu", {}},
        {"actEditConfig", {}},
        {"actHL7Monitor", {}},
        {"-", {}},
        {"actCheckUpgrade", {}},
        {"actRestartHalyard", {}},
        {"actShutdown", {}}}},
      {"-", {}},
      {"actViewDocumentDelivery", {}},
      {"-", {}},
      {"actHelp", {}},
      {"actAbout", {}},
  };
  return menu;
}

// The upgrade check is offered unless the program's path begins with the program files folder.
// With the folder "/opt/apps", "/opt/apps/halyard" gives false and "/home/u/halyard" gives true.
// The comparison is by character, so case counts, and a path shorter than the folder simply
// differs. The empty folder needs its own test because an empty prefix matches every path and
// would turn the offer off.
THalyardMainPresenter::THalyardMainPresenter(const std::string& programPath,
                                             const std::string& programFilesFolder)
    : FUpgradeOffered(programFilesFolder.empty() ||
                      programPath.compare(0, programFilesFolder.size(), programFilesFolder) != 0) {
}

// The pointer refers to the row inside kMainActions, so the caller must not delete it. Null comes
// back for unknown names, which includes the "-" and "#" menu entries.
const TMainAction* THalyardMainPresenter::Action(const std::string& name) const {
  for (const TMainAction& action : kMainActions)
    if (name == action.Name) return &action;
  return nullptr;
}

// The bracketed reason follows the two conditions that make Enabled refuse actCapture, so the two
// must change together. Sending is tested first: with a send state and an empty clipboard, only
// the sending reason is shown.
std::string THalyardMainPresenter::CaptureCaption(const TMainWindowState& state) const {
  std::string caption = "Capture From Clipboard";
  if (state.Sending) return caption + " [Referral has been sent, errored or rejected.]";
  if (!state.ClipboardHasDocument) return caption + " [Clipboard invalid or empty]";
  return caption;
}

bool THalyardMainPresenter::Enabled(const std::string& action,
                                    const TMainWindowState& state) const {
  const bool notSending = !state.Sending;
  if (action == "actCapture") return notSending && state.ClipboardHasDocument;
  if (action == "actPassword") return state.HasToken;
  if (action == "actSTFEdit" || action == "actSTFAdd") return notSending && state.HasToken;
  if (action == "actLogout") return state.ServerChosen;
  if (action == "actCheckUpgrade") return !state.UpgradeDownloading;
  if (action == "Stop_TransferAction") return state.ActiveSockets;
  static const char* const kNotSendingActions[] = {
      "actExit",         "actHelp",       "actResetSearchString", "actSTFLookup",
      "actNewMessage",   "actEditConfig", "actPDFMessage"};
  for (const char* name : kNotSendingActions)
    if (action == name) return notSending;
  // A name without a rule above is enabled in every state, and so is a misspelt one; a new action
  // that must rest during a send has to be added to the list.
  return true;
}

bool THalyardMainPresenter::Visible(const std::string& action,
                                    const TMainWindowState& state) const {
  if (action == "actHL7Monitor") return state.DeveloperMode;
  if (action == "actCheckUpgrade") return FUpgradeOffered;
  if (action == "actPassword") return false;
  return true;
}

void THalyardMainPresenter::StartActivity() {
  FAnimating = true;
}

// Offset and direction go back to zero so that the next activity starts at the left edge moving
// right. StartActivity leaves them alone, so repeated starts during one activity do not make the
// marker jump.
void THalyardMainPresenter::StopActivity() {
  FAnimating = false;
  FActivityOffset = 0;
  FActivityDirection = 0;
}

// Target 2 is the background-task pane and 3 the security pane; other targets change nothing. For
// example, target 2 with index 1 sets the caption, picks image 0, blinks and starts the animation,
// while index 0 picks image 1 and ends the activity.
void THalyardMainPresenter::StatusGlyph(const std::string& text, int target, int glyphIndex) {
  if (target == 2) {
    FBackground.Caption = text;
    // An index past the table changes the caption only; image, blinking and animation stay as they
    // were. This also keeps the array access below in range.
    if (glyphIndex > 2) return;
    static const int kBackgroundImages[] = {1, 0, 2};
    // A negative index keeps the present image but still goes on to the branch that stops the
    // activity.
    if (glyphIndex >= 0) FBackground.ImageIndex = kBackgroundImages[glyphIndex];
    if (glyphIndex == 1 || glyphIndex == 2) {
      FBackground.Blinking = true;
      StartActivity();
    } else {
      FBackground.Blinking = false;
      StopActivity();
      // The end of background work also removes the marquee text that StatusText may have left.
      FMarquee.clear();
      FMarqueeBlinking = false;
    }
  } else if (target == 3) {
    FSecurity.Caption = CompareText(text, "PGP Encrypted") == 0 ? "Connected" : text;
    FSecurity.ImageIndex = glyphIndex == 0 ? 4 : 3;
  }
}

void THalyardMainPresenter::StatusText(const std::string& text, int panel) {
  switch (panel) {
    case 1:
      FMarquee = text;
      FMarqueeBlinking = !text.empty();
      break;
    case 2:
      FBackground.Caption = text;
      break;
    case 3:
      FSecurity.Caption = text;
      break;
    case kArchetypedFormStatusPane:
    case kArchetypedFormHelpPane:
    case kArchetypedFormValuePane:
      // The archetyped form's own lines: its values' hints and messages show in the form.
      break;
    default:
      // Unlike panel 1, other panels leave FMarqueeBlinking alone, so the new text blinks or not
      // as the marquee did before. The archetyped form's panes have cases of their own to keep
      // their text from landing here.
      FMarquee = text;
      break;
  }
}

std::string ServerCaptionName(const std::string& serverName) {
  const std::string prefix = kTolvaneDefinitionPrefix;
  // The strict size test means that a name consisting of the prefix alone is returned whole
  // instead of as an empty string.
  if (serverName.size() > prefix.size() && serverName.compare(0, prefix.size(), prefix) == 0)
    return serverName.substr(prefix.size());
  return serverName;
}

// True is returned only for a log-out; false covers both a log-in and an event of another type,
// which changes nothing. At level 0 the text "Smith" counts as a log-in, while an empty text is a
// log-out. At level 1 even an empty text is a log-in.
bool THalyardMainPresenter::StatusChange(int eventType, const std::string& text, int newValue,
                                         const std::string& defaultServer) {
  if (eventType != kSecurityLevelStatusEvent) return false;
  FLoggedIn = true;
  FSecurityLevel = newValue;
  // The log-in service announces the identity it logged in with at level 0 too (an order form
  // asking for the user does): only its "Not logged in" (or no user at all) is a log-out.
  const bool loggedOut = newValue < 1 && (text.empty() || text == kNotLoggedInStatus);
  if (loggedOut) {
    FCaption = kMainWindowTitle;
    FLoggedIn = false;
    return true;
  }
  FCaption = std::string(kMainWindowTitle) + " - logged into " + ServerCaptionName(defaultServer) +
             " as " + text;
  return false;
}

void THalyardMainPresenter::AnimateActivity(int paneWidth) {
  if (!FAnimating) return;
  // The marker moves two units a call and turns at the ends. In a pane of 100 the limit is 76: the
  // offset climbs to 78, turns, falls to 0 and turns again.
  FActivityOffset += FActivityDirection == 0 ? 2 : -2;
  if (FActivityOffset > paneWidth - 24) FActivityDirection = 1;
  // This test comes last so that it wins when the pane is narrower than 24 and both hold; the
  // offset then swings between 0 and 2 and never goes negative.
  if (FActivityOffset < 1) FActivityDirection = 0;
}

// The two flags are kept as opposites: the edited content is used exactly when editing is allowed.
void THalyardMainPresenter::SetEditingBlocked(bool blocked) {
  FEditingBlocked = blocked;
  FUseEditedContent = !blocked;
}

// Must run before anything that goes through ServerChoice(), AttachKeyRing included. A second call
// replaces the object and with it the token set-up callback, so AttachKeyRing would have to be
// called again.
void THalyardMainPresenter::AttachServerChoiceSite(IServerChoiceSite& site) {
  FServerChoice = std::make_unique<THalyardServerChoice>(site);
}

THalyardServerChoice& THalyardMainPresenter::ServerChoice() {
  HALYARD_ASSERT(FServerChoice, "Assertion failure");
  return *FServerChoice;
}

bool THalyardMainPresenter::EnsureLoggedIntoLocalTolvaneServer(bool requireUserSelection) {
  return ServerChoice().EnsureLoggedIntoLocalTolvaneServer(requireUserSelection);
}

void THalyardMainPresenter::ChooseTolvaneServer(bool login) {
  ServerChoice().ChooseTolvaneServer(login);
}

bool THalyardMainPresenter::PrepareServerAndToken(bool login) {
  return ServerChoice().PrepareServerAndToken(login);
}

void THalyardMainPresenter::ClearServerChoice() { ServerChoice().ClearServerChoice(); }

const TRef<IServerDiscovery>& THalyardMainPresenter::TolvaneServer() {
  return ServerChoice().TolvaneServer();
}

const TRef<IHL7XCN>& THalyardMainPresenter::LoggedInUser() {
  return ServerChoice().LoggedInUser();
}

void THalyardMainPresenter::AttachKeyRing(std::function<IPKIKeys*()> pki, TRef<IebPopup> popup) {
  FKeyRing = std::move(pki);
  FPopup = std::move(popup);
  // The callback turns only EHL7NoTokenOrTolvaneError into false; other exceptions pass through to
  // whoever runs it. It holds this presenter's address, so the presenter must stay in place while
  // the callback can run.
  ServerChoice().SetTokenSetup([this](bool) {
    try {
      SetupToken();
      return true;
    } catch (const EHL7NoTokenOrTolvaneError&) {
      return false;
    }
  });
}

// Without a chosen server the target is a default-constructed one, so callers that need a real
// address must see to the choice first.
TRemoteSigningTarget THalyardMainPresenter::SigningTarget() {
  const TRef<IServerDiscovery>& server = TolvaneServer();
  if (!server) return {};
  return {server->ServerIP(), server->ServerPort()};
}

bool THalyardMainPresenter::EnsureRemotePKILogin() {
  // The caller has made sure a server is chosen.
  HALYARD_ASSERT(TolvaneServer(), "Assertion failure");
  // The namespace is spelled out because the bare name would find this member function instead of
  // the free one; SignMessageRemotely and SetupToken do the same.
  return halyard::EnsureRemotePKILogin(FRemotePKI, SigningTarget(), FSigners);
}

std::string THalyardMainPresenter::SignMessageRemotely(THL7ComboBase& combo) {
  return halyard::SignMessageRemotely(FRemotePKI, SigningTarget(), combo, FSigners);
}

// The key ring is fetched anew on each call, and a missing function or a null result fails the
// assertion. The site's callbacks read the presenter when they are called, so a server chosen
// midway through the set-up is seen by the later steps.
void THalyardMainPresenter::SetupToken() {
  IPKIKeys* pki = FKeyRing ? FKeyRing() : nullptr;
  HALYARD_ASSERT(pki, "Assertion failure");
  TTokenSetupSite site;
  site.ServerChosen = [this] { return TolvaneServer() != nullptr; };
  site.ChooseServerWithLogin = [this] { ChooseTolvaneServer(true); };
  site.EnsureRemoteLogin = [this] { return EnsureRemotePKILogin(); };
  site.RemoteDisplayName = [this] { return FRemotePKI.DisplayName(); };
  halyard::SetupToken(*pki, site, FPopup);
}

// With no server yet, the choice with log-in is tried once; null is returned if that still leaves
// none. A signer factory in FSigners takes precedence over CreateRemotePKISigner.
TRef<IRemotePKISigner> THalyardMainPresenter::SiteCertificateSigner() {
  if (!TolvaneServer()) ChooseTolvaneServer(true);
  if (!TolvaneServer()) return nullptr;
  const TRemoteSigningTarget target = SigningTarget();
  return FSigners ? FSigners(target.Host, target.Port)
                  : CreateRemotePKISigner(target.Host, target.Port);
}

// Clears the remote signing session, the server choice and the current token name, then logs out
// of the login service if one is registered. FLoggedIn and the caption are not set here;
// StatusChange sets them when the log-out is announced to it.
void THalyardMainPresenter::Logout() {
  ResetAssigningFacility();
  FRemotePKI.Clear();
  ClearServerChoice();
  Framework()->SetCurrentPKITokenName("");
  // The user who leaves takes the rights and the identity the server gave with him: the next
  // user logs in, and the server is asked for that user's own.
  if (const TRef<IebLogin> login = RegisteredLoginService()) login->Logout();
}

}  // namespace halyard
