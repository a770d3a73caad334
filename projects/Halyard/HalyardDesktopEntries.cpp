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

}  // namespace

std::string PDFVerbDesktopEntry(const std::string& program) {
  // The file code stands bare: a field code inside quotes is undefined in an Exec line, and the
  // file manager hands the path over as one argument whatever it holds.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + std::string(kPDFVerbText) + "\n"
         "Icon=" + DesktopEntryValue(program) + "\n"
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
         "Icon=" + DesktopEntryValue(program) + "\n"
         "Exec=" + ExecValue(program, "") + "\n"
         "Terminal=false\n"
         "Categories=Office;\n"
         "Actions=NewMessage;Shutdown;\n"
         "\n"
         "[Desktop Action NewMessage]\n"
         "Name=New Message\n"
         "Exec=" + ExecValue(program, "") + "\n"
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
         "Icon=" + DesktopEntryValue(tindle) + "\n"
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

bool ExplorerContextMenuInstalled() {
  std::error_code ignored;
  return std::filesystem::exists(DesktopEntryPath(kPDFVerbEntryName), ignored);
}

void AddExplorerContextMenu(const std::string& program) {
  struct TEntry {
    const char* Name;
    std::string Text;
  };
  std::vector<TEntry> entries = {{kPDFVerbEntryName, PDFVerbDesktopEntry(program)},
                                 {kHalyardEntryName, HalyardDesktopEntry(program)}};
  std::error_code ignored;
  const std::string tindle = TindleBeside(program);
  if (std::filesystem::is_regular_file(tindle, ignored))
    entries.push_back({kTindleEntryName, TindleDesktopEntry(tindle)});
  for (const TEntry& entry : entries) {
    const std::string path = DesktopEntryPath(entry.Name);
    try {
      std::filesystem::create_directories(DataHome() + "/applications");
      WriteFileAtomically(path, entry.Text, 0644);
    } catch (const std::exception&) {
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
