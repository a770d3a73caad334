// The program's desktop entries.
#include "Halyard/HalyardDesktopEntries.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "platform/AtomicFile.h"
#include "platform/HalyardTasks.h"
#include "platform/Paths.h"

namespace halyard {

namespace {

std::string ExecValue(const std::string& program, const std::string& rest) {
  return DesktopEntryValue(QuoteDesktopExecArgument(program) + rest);
}

// The sail on a rounded badge, as the main window's logo draws it; the development environment's
// badge is green so that the two tell apart in a menu.
std::string BadgeIcon(const char* badgeColour) {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
                     "viewBox=\"0 0 64 64\">\n"
                     "  <rect x=\"2\" y=\"2\" width=\"60\" height=\"60\" rx=\"12\" fill=\"") +
         badgeColour +
         "\"/>\n"
         "  <path d=\"M16 52 L34 10 L38 52 Z\" fill=\"#f0f0f0\"/>\n"
         "  <path d=\"M41 52 L41 24 L52 52 Z\" fill=\"#f0f0f0\"/>\n"
         "</svg>\n";
}

}  // namespace

std::string PDFVerbDesktopEntry(const std::string& program) {
  // The file code stands bare: a field code inside quotes is undefined in an Exec line, and the
  // file manager hands the path over as one argument whatever it holds.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + std::string(kPDFVerbText) + "\n"
         "Icon=" + std::string(kHalyardIconName) + "\n"
         "Exec=" + ExecValue(program, " %f") + "\n"
         "MimeType=application/pdf;\n"
         "NoDisplay=true\n"
         "Terminal=false\n";
}

std::string HalyardDesktopEntry(const std::string& program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Halyard\n"
         "GenericName=Quandrel Referral Client\n"
         "Icon=" + std::string(kHalyardIconName) + "\n"
         "Exec=" + ExecValue(program, "") + "\n"
         "Terminal=false\n"
         "Categories=Office;\n"
         // No action starts the program plainly: a plain start takes over from the running copy,
         // which ends it and the letter it holds. A new message is the tray menu's.
         "Actions=Shutdown;\n"
         "\n"
         "[Desktop Action Shutdown]\n"
         "Name=Shutdown\n"
         "Exec=" + ExecValue(program, " -killrunning") + "\n";
}

std::string TindleDesktopEntry(const std::string& tindle) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tindle\n"
         "GenericName=GELLO Development Environment\n"
         "Comment=Write, compile, run and debug GELLO rules\n"
         "Icon=" + std::string(kTindleIconName) + "\n"
         "Exec=" + ExecValue(tindle, " %F") + "\n"
         "Terminal=false\n"
         "Categories=Development;IDE;\n";
}

std::string TindleBeside(const std::string& program) {
  return (std::filesystem::path(program).parent_path() / kTindleExecutableName).string();
}

std::string DesktopEntryPath(const std::string& entryName) {
  return DataHome() + "/applications/" + entryName;
}

std::string DesktopIconPath(const std::string& iconName) {
  return DataHome() + "/icons/hicolor/scalable/apps/" + iconName + ".svg";
}

bool ExplorerContextMenuInstalled() {
  std::error_code ignored;
  return std::filesystem::exists(DesktopEntryPath(kPDFVerbEntryName), ignored);
}

void AddExplorerContextMenu(const std::string& program) {
  struct TFile {
    std::string Path;
    std::string Text;
  };
  std::vector<TFile> files = {{DesktopEntryPath(kPDFVerbEntryName), PDFVerbDesktopEntry(program)},
                              {DesktopEntryPath(kHalyardEntryName), HalyardDesktopEntry(program)},
                              {DesktopIconPath(kHalyardIconName), BadgeIcon("#103460")}};
  std::error_code ignored;
  const std::string tindle = TindleBeside(program);
  if (std::filesystem::is_regular_file(tindle, ignored)) {
    files.push_back({DesktopEntryPath(kTindleEntryName), TindleDesktopEntry(tindle)});
    files.push_back({DesktopIconPath(kTindleIconName), BadgeIcon("#1e5b32")});
  }
  for (const TFile& file : files) {
    const std::string& path = file.Path;
    try {
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      WriteFileAtomically(path, file.Text, 0644);
    } catch (const std::exception&) {
      PassOnOutOfMemory();
      ShowMessageBox(TMsgDlgType::mtInformation, Format(kPDFVerbFailedText, {path}));
      return;
    }
  }
  ShowMessageBox(TMsgDlgType::mtInformation, kPDFVerbAddedText);
}

void RemoveExplorerContextMenu() {
  std::error_code ignored;
  std::filesystem::remove(DesktopEntryPath(kPDFVerbEntryName), ignored);
  ShowMessageBox(TMsgDlgType::mtInformation, kPDFVerbRemovedText);
}

}  // namespace halyard
