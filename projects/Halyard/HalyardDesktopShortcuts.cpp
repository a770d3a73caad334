// The delivery-report shortcuts on the desktop and the "-cap_shortcut" switch.
#include "Halyard/HalyardDesktopShortcuts.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Halyard/HalyardServerDiscovery.h"
#include "collections/HDValue.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/HeartbeatConfig.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "hl7/IZDLGen.h"
#include "platform/DeliveryReportShortcuts.h"
#include "platform/FolderWalk.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"
#include "platform/ebWinExec.h"
#include "util/ebBase64.h"

namespace halyard {

namespace {


void LogShortcutFailure(const Exception& e, const std::string& location) {
  if (TRef<IebLog> log = Framework()->Log()) log->SendException(e, location, false);
}

// A value of a desktop entry: the escapes the format knows for backslash and line breaks.
std::string DesktopEntryValue(const std::string& text) {
  std::string value;
  for (char c : text) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\r':
        value += "\\r";
        break;
      case '\t':
        value += "\\t";
        break;
      default:
        value += c;
    }
  }
  return value;
}

bool IsServerHostCharacter(char c) {
  return IsAsciiAlnum(c) || c == '.' || c == '-' || c == ':';
}

class THalyardDeliveryReportShortcuts : public IDeliveryReportShortcuts {
 public:
  void DeleteShortcuts() override { TTolvaneDesktopShortcuts::DeleteShortcuts(); }
  void ProcessCapShortCut(const std::string& code) override {
    TTolvaneDesktopShortcuts::ProcessCapShortCut(code);
  }
};

}  // namespace

std::string ShortcutCode(const TRef<IHL7HD>& practiceID) {
  if (!practiceID) return {};
  const std::string text = practiceID->GetNameSpaceID() + "^" + practiceID->GetUniversalID() + "^" +
                           practiceID->GetUniversalIDType();
  return text == "^^" ? std::string() : MimeBase64EncodeString(text);
}

TRef<IHL7HD> HDFromShortcutCode(const std::string& code) {
  std::string text;
  try {
    text = Base64DecodeString(code);
  } catch (const Exception&) {
    return MakeRef<TDefaultHD>();
  }
  const std::size_t first = text.find('^');
  const std::size_t second = first == std::string::npos ? first : text.find('^', first + 1);
  if (second == std::string::npos) return MakeRef<TDefaultHD>();
  return MakeRef<TDefaultHD>(text.substr(0, first), text.substr(first + 1, second - first - 1),
                             text.substr(second + 1));
}

std::string DeliveryReportFileName(const std::string& practiceName) {
  const bool control = std::any_of(practiceName.begin(), practiceName.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  if (practiceName.empty() || practiceName == "." || practiceName == ".." || control ||
      practiceName.find('/') != std::string::npos)
    throw Exception(Format(kNotAShortcutName, {practiceName}));
  return practiceName + "'s " + kDeliveryReportName + kDeliveryReportExtension;
}

std::string DeliveryReportAddress(IServerDiscovery& server) {
  const std::string host = server.ServerIP();
  const int port = server.ServerPort();
  if (host.empty() || !std::all_of(host.begin(), host.end(), IsServerHostCharacter) || port < 1 ||
      port > 65535)
    throw Exception(Format(kNotAServerAddress, {host + ":" + std::to_string(port)}));
  const std::string shown = host.find(':') == std::string::npos ? host : "[" + host + "]";
  return Format(kDeliveryReportAddress, {shown, port});
}

std::string DeliveryReportEntry(const std::string& practiceName, IServerDiscovery& server,
                                const std::string& iconPath) {
  return std::string("[Desktop Entry]\n") + "Type=Link\n" +
         "Name=" + DesktopEntryValue(practiceName + "'s " + kDeliveryReportName) + "\n" +
         "URL=" + DeliveryReportAddress(server) + "\n" + "Icon=" + DesktopEntryValue(iconPath) +
         "\n";
}

std::unique_ptr<TTolvaneDesktopShortcutsThread> TTolvaneDesktopShortcuts::GenerateShortcuts() {
  if (FrameworkConfig()->CaptureMessage()->GetHalyardDoNotCreateDeliveryReportShortcut())
    return nullptr;
  return std::make_unique<TTolvaneDesktopShortcutsThread>();
}

void TTolvaneDesktopShortcuts::DeleteShortcuts() {
  const std::string ending = std::string(kDeliveryReportName) + kDeliveryReportExtension;
  std::error_code error;
  for (const auto& entry : FolderEntries(GetDesktopFolder(), error)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(error) || name.size() < ending.size() ||
        name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
      continue;
    std::error_code ignored;
    std::filesystem::remove(entry.path(), ignored);
  }
}

void TTolvaneDesktopShortcuts::ProcessCapShortCut(const std::string& text) {
  const std::string code = !text.empty() && text[0] == '-' ? text.substr(1) : std::string();
  const TRef<IHL7HD> wanted = HDFromShortcutCode(code);
  try {
    if (ServerLoopFunc(MatchServerAndOpenReport, wanted, [] { return true; })) return;
  } catch (const Exception& e) {
    // Without a discovery key no server can be found: the user hears the same as for none.
    LogShortcutFailure(e, "ProcessCapShortCut");
  }
  ShowMessageBox(TMsgDlgType::mtInformation, wanted->GetNameSpaceID() + kServerNotAvailable);
}

bool TTolvaneDesktopShortcuts::ServerLoopFunc(const TServerCallback& callback,
                                              const TRef<IHL7HD>& wanted,
                                              const TContinueProcessingFunc& continueProcessing) {
  bool stop = false;
  const TServerDiscoveryList servers = FindBroadcastServers();
  for (const TRef<IServerDiscovery>& server : servers) {
    if (continueProcessing && !continueProcessing()) break;
    if (!server) continue;
    TRef<IZDL> zdl;
    if (ObtainZDLFromTolvane(server, zdl, kZDLRequestCount) && zdl)
      callback(*zdl, *server, wanted, stop);
    if (stop) break;
  }
  return stop;
}

void TTolvaneDesktopShortcuts::CreateServerShortcut(IZDL& zdl, IServerDiscovery& server,
                                                    const TRef<IHL7HD>&, bool&) {
  try {
    const std::string folder = GetDesktopFolder();
    const std::string path =
        IncludeTrailingPathDelimiter(folder) + DeliveryReportFileName(zdl.GetPractice_name());
    std::error_code error;
    if (std::filesystem::exists(path, error)) return;
    const std::string entry = DeliveryReportEntry(zdl.GetPractice_name(), server, ExecutablePath());
    std::filesystem::create_directories(folder, error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << entry;
    file.close();
    if (!file) throw Exception("Cannot write " + path);
  } catch (const Exception& e) {
    LogShortcutFailure(e, "CreateServerShortcut");
  }
}

void TTolvaneDesktopShortcuts::MatchServerAndOpenReport(IZDL& zdl, IServerDiscovery& server,
                                                        const TRef<IHL7HD>& wanted, bool& stop) {
  if (!wanted) return;
  const TRef<IHL7HD> practice = zdl.GetPractice_ID();
  if (!practice || practice->GetNameSpaceID() != wanted->GetNameSpaceID() ||
      practice->GetUniversalID() != wanted->GetUniversalID() ||
      practice->GetUniversalIDType() != wanted->GetUniversalIDType())
    return;
  OpenDeliveryReport(server);
  stop = true;
}

void TTolvaneDesktopShortcuts::OpenDeliveryReport(IServerDiscovery& server) {
  ShellOpen(DeliveryReportAddress(server));
}

TTolvaneDesktopShortcutsThread::TTolvaneDesktopShortcutsThread() : FThread([this] { Execute(); }) {}

TTolvaneDesktopShortcutsThread::~TTolvaneDesktopShortcutsThread() {
  Terminate();
  WaitFor();
}

void TTolvaneDesktopShortcutsThread::WaitFor() {
  if (FThread.joinable()) FThread.join();
}

void TTolvaneDesktopShortcutsThread::Execute() {
  try {
    TTolvaneDesktopShortcuts::ServerLoopFunc(TTolvaneDesktopShortcuts::CreateServerShortcut,
                                             nullptr, [this] { return !FTerminated.load(); });
  } catch (const Exception& e) {
    LogShortcutFailure(e, kShortcutsThreadLocation);
  }
}

void InstallDeliveryReportShortcuts() {
  SetDeliveryReportShortcuts(std::make_shared<THalyardDeliveryReportShortcuts>());
}

}  // namespace halyard
