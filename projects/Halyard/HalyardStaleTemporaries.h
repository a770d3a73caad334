// What writers killed in an earlier run left in the folders the program's stores and documents
// are written into, cleared once at start-up.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace halyard {

// The unit name of the start-up procedure that clears them.
inline constexpr const char* kStaleTemporariesUnit = "HalyardStaleTemporaries";
// How old a writer's temporary file must be before start-up takes it for a killed writer's: a
// copy of the program starting beside another leaves that one's fresh files alone.
inline constexpr std::chrono::seconds kStaleTemporaryAge{60};

// The folders swept: the drug-database cache, the report-scanning folder (where the download
// client puts the documents it detaches), the folder of the page pictures of PDFs, the data
// folder, the terminology reply cache, the look-up table cache, the virtual files' folder, the
// mail queue, and the folder of each message-source rule that names one (where the download
// client saves what that sender sends), in that order.
std::vector<std::string> StaleTemporaryFolders();
// Removes, in each of those folders, the writers' temporary files no live process holds and
// older than kStaleTemporaryAge. A folder that cannot be read or named is skipped.
void RemoveStaleTemporaries();
// Registers RemoveStaleTemporaries as a start-up procedure.
void RegisterStaleTemporariesSweep();

}  // namespace halyard
