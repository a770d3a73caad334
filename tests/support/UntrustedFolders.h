// The ways a folder whose files the program trusts when it reads them back may be open to another
// user, each planted on a real folder and undone again: the folder, or the one above it, writable
// by others or another user's, and the folder a link. Private, it is used as always.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace halyard {

struct TUntrustedFolderCase {
  std::string Name;
  std::function<void()> Plant;
  std::function<void()> Undo;
  // The refusal's message (CheckTrustedFolder's), naming the folder refused; empty for the
  // private folder, which is used.
  std::string Refusal;
  // Only root may give a folder to another user.
  bool RootOnly = false;
};

// The cases for `folder` (an existing folder, written without a trailing delimiter), which must
// lie in a chain that is private to this user.
std::vector<TUntrustedFolderCase> UntrustedFolderCases(const std::string& folder);

}  // namespace halyard
