// The main window's behaviour without its widgets: the actions with their captions, hints and
// enabled rules, the two menus, the status bar's panes and activity animation, the caption
// after log-in, and the editing restriction of pasted RTF.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Halyard/HalyardServerChoice.h"
#include "shell_ui/RemotePKIService.h"

namespace halyard {

class IebPopup;
class IPKIKeys;
class THL7ComboBase;

inline constexpr const char* kMainWindowTitle = "Halyard";
// The main window's name, which names its section in the settings.
inline constexpr const char* kMainWindowFormName = "frmHalyard";
inline constexpr const char* kUnableToConnectToTolvane = "Unable to connect to Tolvane.";
inline constexpr const char* kSelectServerBeforeLookup =
    "Please select a server before looking up providers";
// "to before" as the users have always read it.
inline constexpr const char* kSelectServerBeforeOrder =
    "Please select a server or insert a PKI token to before creating an order";
inline constexpr const char* kTrayIconHint = "Halyard - Quandrel Referral Client";
inline constexpr const char* kEditingBlockedText =
    "Data has been pasted from a rich text format (RTF) source. In order to preserve the "
    "original content editing has been restricted.";
inline constexpr const char* kEnableEditingCaption = "Enable Editing";
inline constexpr const char* kNoTasksActive = "No Tasks Active";
inline constexpr const char* kDisconnected = "Disconnected";
inline constexpr const char* kNoConfigurationEditor = "No configuration editor is installed";
inline constexpr const char* kDeliveryReportsLocalOnly =
    "Tolvane Delivery Reports can only be viewed on the same local network.";
inline constexpr const char* kTolvaneNotInstalled =
    "Quandrel Tolvane must be installed on your network in order for you to view your referral "
    "delivery history.";
inline constexpr const char* kHelpdeskLine = "Please call the Quandrel helpdesk on 1300 000 000.";
// The desktop's opener could not hand the report to a browser: the address to open by hand.
inline constexpr const char* kNoBrowserForDeliveryReport =
    "No web browser is set up to open the delivery report.\r\nIts address is %s";
inline constexpr const char* kNoUpgradeServiceInstalled =
    "No upgrade service is installed: Halyard cannot check for an upgrade.";
inline constexpr const char* kNoMessagingServerTitle = "Halyard";
inline constexpr const char* kNoMessagingServerText =
    "No messaging server is configured. Click here to name the practice's messaging server.";
inline constexpr const char* kNoMessagingServerNotification = "NoMessagingServer";
// The file manager's verb on PDF files, as the menu offers it.
inline constexpr const char* kAddFileManagerVerbCaption = "Add Context Menu To the File Manager";
inline constexpr const char* kRemoveFileManagerVerbCaption =
    "Remove Context Menu From the File Manager";
// The menu entry that has no action.
inline constexpr const char* kProviderDeliveryStatusCaption = "Provider Delivery &Status";

// One action of the window.
struct TMainAction {
  const char* Name;
  const char* Caption;
  const char* Hint;
};
extern const std::vector<TMainAction> kMainActions;

// A menu entry: an action's name, "-" for a separator, or a caption of its own starting with
// "#" (an entry without action, or a sub-menu's title when `Children` is not empty).
struct TMenuEntry {
  std::string Name;
  std::vector<TMenuEntry> Children;
};
// "&Utility" and the notification-area icon's menu.
const std::vector<TMenuEntry>& UtilityMenu();
const std::vector<TMenuEntry>& TrayMenu();

// The server a caption names: a messaging server's definition ("_TOLVANE_" and the practice's
// name) by the practice's name; any other name as it is.
std::string ServerCaptionName(const std::string& serverName);

// The state the enabled rules read.
struct TMainWindowState {
  bool Sending = false;
  bool ClipboardHasDocument = false;
  bool HasToken = false;
  bool ServerChosen = false;
  bool DeveloperMode = false;
  bool UpgradeDownloading = false;
  bool ActiveSockets = false;
};

// A glyph pane of the status bar.
struct TGlyphPane {
  std::string Caption;
  int ImageIndex = 0;
  bool Blinking = false;
};

class THalyardMainPresenter {
 public:
  // `programPath` and `programFilesFolder` decide whether the upgrade check is offered.
  THalyardMainPresenter(const std::string& programPath, const std::string& programFilesFolder);

  // "Capture From Clipboard" with " [reason]" while capture is not possible.
  std::string CaptureCaption(const TMainWindowState& state) const;
  bool Enabled(const std::string& action, const TMainWindowState& state) const;
  bool Visible(const std::string& action, const TMainWindowState& state) const;
  // False for a program under the package manager's prefix: the package manager updates it.
  bool UpgradeOffered() const { return FUpgradeOffered; }
  const TMainAction* Action(const std::string& name) const;

  // Status reports, as the status client raises them.
  void StatusGlyph(const std::string& text, int target, int glyphIndex);
  void StatusText(const std::string& text, int panel);
  // Only the security level (kSecurityLevelStatusEvent) is read; true when the user logged out
  // (the connection history is then to be cleared).
  bool StatusChange(int eventType, const std::string& text, int newValue,
                    const std::string& defaultServer);
  // The status change event of the security level; the caption follows only it (an upgrade's
  // or the monitor's events leave the caption, and the logged-in user it names, as it is).
  static constexpr int kSecurityLevelStatusEvent = 3;
  // The status-text panes of the archetyped form (its status line, its values' hints and a
  // quantity's original value), which the form shows itself.
  static constexpr int kArchetypedFormStatusPane = 26;
  static constexpr int kArchetypedFormHelpPane = 28;
  static constexpr int kArchetypedFormValuePane = 32;

  const TGlyphPane& BackgroundPane() const { return FBackground; }
  const TGlyphPane& SecurityPane() const { return FSecurity; }
  const std::string& MarqueeText() const { return FMarquee; }
  bool MarqueeBlinking() const { return FMarqueeBlinking; }
  const std::string& Caption() const { return FCaption; }
  bool LoggedIn() const { return FLoggedIn; }
  int SecurityLevel() const { return FSecurityLevel; }

  // The activity glyph: shown and moving while background work runs.
  bool Animating() const { return FAnimating; }
  int ActivityOffset() const { return FActivityOffset; }
  // One 50 ms step in a pane of that width.
  void AnimateActivity(int paneWidth);

  // Pasted RTF is shown read-only below the banner until "Enable Editing".
  void SetEditingBlocked(bool blocked);
  bool EditingBlocked() const { return FEditingBlocked; }
  // The editor's own text is the document (editing was never blocked or was enabled).
  bool UseEditedContent() const { return FUseEditedContent; }

  // The messaging server and the provider logged in (THalyardServerChoice), once the window has
  // given its site; the choice is kept until ClearServerChoice (logout).
  void AttachServerChoiceSite(IServerChoiceSite& site);
  THalyardServerChoice& ServerChoice();
  bool EnsureLoggedIntoLocalTolvaneServer(bool requireUserSelection);
  void ChooseTolvaneServer(bool login);
  bool PrepareServerAndToken(bool login);
  void ClearServerChoice();
  const TRef<IServerDiscovery>& TolvaneServer();
  const TRef<IHL7XCN>& LoggedInUser();
  bool ServerChosen() const { return FServerChoice && FServerChoice->TolvaneServer(); }

  // ---- The signing key, the token actions and logout
  // The key ring of this machine's tokens (`pki` is asked each time; it may answer null) and the
  // pick list (null: the framework's); the server choice's token step then runs SetupToken.
  void AttachKeyRing(std::function<IPKIKeys*()> pki, TRef<IebPopup> popup = {});
  // The remote signing log-in, kept until Logout.
  TRemotePKIService& RemotePKI() { return FRemotePKI; }
  bool UseRemotePKIService() const { return FRemotePKI.Active(); }
  void SetUseRemotePKIService(bool value) { FRemotePKI.SetActive(value); }
  // The clients of the chosen server's signing service (default CreateRemotePKISigner).
  void SetRemoteSignerFactory(TRemoteSignerFactory factory) { FSigners = std::move(factory); }
  // Where the chosen server's signing service answers; an empty host while none is chosen.
  TRemoteSigningTarget SigningTarget();
  bool EnsureRemotePKILogin();
  std::string SignMessageRemotely(THL7ComboBase& combo);
  // Before a send: raises EHL7NoTokenOrTolvaneError, EAbort when the token choice is cancelled
  // and the token's error after three wrong pass phrases.
  void SetupToken();
  // "Load PKI Location Certificate into Tolvane": a server is chosen (with log-in) unless one
  // is; the signer of its signing service, or null when there is still none.
  TRef<IRemotePKISigner> SiteCertificateSigner();
  // The practice's facility worked out again, the remote log-in wiped, no server and no
  // provider, no current token, the plain caption: the next send asks for all of them again.
  void Logout();

 private:
  void StartActivity();
  void StopActivity();

  bool FUpgradeOffered;
  TGlyphPane FBackground{kNoTasksActive, 1, false};
  TGlyphPane FSecurity{kDisconnected, 3, false};
  std::string FMarquee;
  bool FMarqueeBlinking = false;
  std::string FCaption = kMainWindowTitle;
  bool FLoggedIn = false;
  int FSecurityLevel = 0;
  bool FAnimating = false;
  int FActivityOffset = 0;
  // 0 moving right, 1 moving left.
  int FActivityDirection = 0;
  bool FEditingBlocked = false;
  bool FUseEditedContent = true;
  std::unique_ptr<THalyardServerChoice> FServerChoice;
  TRemotePKIService FRemotePKI;
  TRemoteSignerFactory FSigners;
  std::function<IPKIKeys*()> FKeyRing;
  TRef<IebPopup> FPopup;
};

}  // namespace halyard
