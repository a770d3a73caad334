// The desktop entries of the program in the user's data folder: the file-manager verb "Send as
// Quandrel Referral" on PDF files, which starts the program with the file as first parameter,
// and the program's own entry.
#pragma once

#include <string>

namespace halyard {

inline constexpr const char* kPDFVerbEntryName = "halyard-send-pdf.desktop";
inline constexpr const char* kHalyardEntryName = "halyard.desktop";
inline constexpr const char* kPDFVerbText = "Send as Quandrel Referral";
inline constexpr const char* kPDFVerbAddedText =
    "Successfully added Windows Explorer context menu option.";
inline constexpr const char* kPDFVerbRemovedText =
    "Successfully removed Windows Explorer context menu option.";
inline constexpr const char* kPDFVerbFailedText =
    "Unable to create key \"%s\". Run this application as an administrator and try again.";

// The entry's text for the program at `program`.
std::string PDFVerbDesktopEntry(const std::string& program);
std::string HalyardDesktopEntry(const std::string& program);

// DataHome() + "/applications/" + the entry's name.
std::string DesktopEntryPath(const std::string& entryName);

// The verb's entry exists.
bool ExplorerContextMenuInstalled();
// Writes the verb's entry and the program's own for `program`, then tells the user; a file that
// cannot be written is reported by name and nothing is raised.
void AddExplorerContextMenu(const std::string& program);
// Removes the verb's entry and tells the user so, also when there was none.
void RemoveExplorerContextMenu();

}  // namespace halyard
