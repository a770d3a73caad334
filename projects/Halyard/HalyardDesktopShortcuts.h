// The desktop shortcuts to each messaging server's delivery report: made at start-up by a
// background thread for every server that answers, opened again from the command line by the
// practice a shortcut code names, and deleted by "-killrunning" and "-uninstall". A shortcut is a
// desktop entry of type Link in the user's desktop folder.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "connection/ebDiscoveryClient.h"

namespace halyard {

class IHL7HD;
class IZDL;

// The file name is the practice's name, "'s " and this, then ".desktop".
inline constexpr const char* kDeliveryReportName = "QD Delivery Report";
inline constexpr const char* kDeliveryReportExtension = ".desktop";
inline constexpr const char* kDeliveryReportAddress = "http://%s:%d/hl7/admin?METHOD=STATS";
inline constexpr const char* kServerNotAvailable = " is not available!";
inline constexpr const char* kNotAShortcutName = "Not a valid shortcut name: %s";
inline constexpr const char* kNotAServerAddress = "Not a valid server address: %s";
inline constexpr const char* kShortcutsThreadLocation = "TTolvaneDesktopShortcutsThread.Execute";

// The practice ID as "namespace^universal ID^type" in Base64 of its UTF-8, and back: a code
// without two "^" gives an empty HD.
std::string ShortcutCode(const TRef<IHL7HD>& practiceID);
TRef<IHL7HD> HDFromShortcutCode(const std::string& code);

// "<practice>'s QD Delivery Report.desktop"; raises kNotAShortcutName for a name that cannot be
// a file name of its own (empty, ".", "..", a "/" or a control character).
std::string DeliveryReportFileName(const std::string& practiceName);
// The report page of a server; raises kNotAServerAddress unless its address is a host name or
// an IPv4 or IPv6 address and its port one of 1 to 65535.
std::string DeliveryReportAddress(IServerDiscovery& server);
// The desktop entry of a server's shortcut.
std::string DeliveryReportEntry(const std::string& practiceName, IServerDiscovery& server,
                                const std::string& iconPath);

// Given each server's ZDL segment, the server, the wanted practice (or null) and the stop flag.
using TServerCallback = std::function<void(IZDL& zdl, IServerDiscovery& server,
                                           const TRef<IHL7HD>& wanted, bool& stop)>;
// Asked before each server; false ends the loop.
using TContinueProcessingFunc = std::function<bool()>;

class TTolvaneDesktopShortcutsThread;

class TTolvaneDesktopShortcuts {
 public:
  // The started shortcut thread; null when "HALYARD"/"DoNotCreateDeliveryReportShortcuts" is
  // set. Freeing the thread stops it after the server it is at.
  static std::unique_ptr<TTolvaneDesktopShortcutsThread> GenerateShortcuts();
  // Deletes every "*QD Delivery Report.desktop" file of the desktop folder.
  static void DeleteShortcuts();
  // The "-cap_shortcut" switch: the code after its leading "-" names the practice whose report
  // opens; when no server of that practice answers, "<namespace ID> is not available!".
  static void ProcessCapShortCut(const std::string& text);
  // Runs `callback` for every discovered server that gives its ZDL, in the order found; true
  // when a callback asked to stop.
  static bool ServerLoopFunc(const TServerCallback& callback, const TRef<IHL7HD>& wanted,
                             const TContinueProcessingFunc& continueProcessing);
  // Writes the server's shortcut unless a file of its name exists.
  static void CreateServerShortcut(IZDL& zdl, IServerDiscovery& server, const TRef<IHL7HD>& wanted,
                                   bool& stop);
  // With a wanted practice equal to the server's (all three parts, exactly), opens its report
  // and stops.
  static void MatchServerAndOpenReport(IZDL& zdl, IServerDiscovery& server,
                                       const TRef<IHL7HD>& wanted, bool& stop);
  // Opens the server's report page in the browser.
  static void OpenDeliveryReport(IServerDiscovery& server);
};

// Makes the shortcuts on a thread of its own; freeing it waits for the server it is at.
class TTolvaneDesktopShortcutsThread {
 public:
  TTolvaneDesktopShortcutsThread();
  ~TTolvaneDesktopShortcutsThread();
  TTolvaneDesktopShortcutsThread(const TTolvaneDesktopShortcutsThread&) = delete;
  TTolvaneDesktopShortcutsThread& operator=(const TTolvaneDesktopShortcutsThread&) = delete;

  void Terminate() { FTerminated = true; }
  // Waits until every server was visited (or the thread was told to stop).
  void WaitFor();

 private:
  void Execute();

  std::atomic<bool> FTerminated{false};
  std::thread FThread;
};

// The shortcuts the command line reaches (platform/DeliveryReportShortcuts).
void InstallDeliveryReportShortcuts();

}  // namespace halyard
