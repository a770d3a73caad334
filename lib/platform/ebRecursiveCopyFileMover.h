// Moving a folder's content into another folder, file by file, with a walker over a folder tree.
#pragma once

#include <functional>
#include <string>

namespace halyard {

// Called for each file: its name, the source folder and the destination folder.
using TWalkFileCallback = std::function<void(const std::string& name, const std::string& source,
                                             const std::string& destination)>;
// Called for each subfolder: its source path and destination path.
using TWalkFolderCallback =
    std::function<void(const std::string& source, const std::string& destination)>;

// For every subfolder of `source` (hidden entries, those whose name begins with ".", and entries
// that are neither files nor folders are passed over), in the order the file system lists them:
// `folderBefore`, the walk of the subfolder, `folderAfter`; then `file` for every file.
void WalkFolderTree(const std::string& source, const std::string& destination,
                    const TWalkFileCallback& file, const TWalkFolderCallback& folderAfter,
                    const TWalkFolderCallback& folderBefore);

// Copies the whole tree of `source` into `destination` (never overwriting a file), then empties
// `source`; the folder itself remains. Raises EInOutError with the first failure.
void MoveFolderContents(const std::string& source, const std::string& destination);

// Does nothing unless `source` exists and `destination` does not; otherwise makes `destination`,
// moves the content and removes `source`. Raises EInOutError with the first failure.
void MoveFolder(const std::string& source, const std::string& destination);

}  // namespace halyard
