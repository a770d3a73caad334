// Emptying a folder without leaving it: every entry below it removed, symbolic links removed as
// links and never followed, the folder itself kept.
#pragma once

#include <string>

namespace halyard {

// Removes everything inside `folder`, depth first. An entry that cannot be removed (a file the
// user may not delete, a folder that stays non-empty) is left and the walk goes on; a folder that
// does not exist or cannot be opened leaves nothing to do. Each folder is opened relative to the
// one above it without following links, so a link swapped in during the walk is not descended.
void DeleteFolderContents(const std::string& folder);

}  // namespace halyard
