// Watches folders for files that their writer created and closed after writing (inotify), so
// that a reader can take a file once it is whole without a share-mode lock.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>

namespace halyard {

// Whether nothing is at `path` any longer: its folder no longer holds it (a link counts as held).
bool IsGoneFile(const std::string& path);

class TFolderWatch {
 public:
  TFolderWatch();
  ~TFolderWatch();
  TFolderWatch(const TFolderWatch&) = delete;
  TFolderWatch& operator=(const TFolderWatch&) = delete;

  // Starts watching `folder` (a trailing '/' is ignored); true when it is watched, also when it
  // was already. False when the folder cannot be watched.
  bool Watch(const std::string& folder);
  bool Watched(const std::string& folder) const;
  // Reads the events that arrived: files created in a watched folder since the watch began are
  // pending until closed after a write; closed files are ready.
  void Poll();
  bool IsPending(const std::string& path) const { return FPending.count(path) != 0; }
  bool IsClosed(const std::string& path) const { return FClosed.count(path) != 0; }
  void Forget(const std::string& path);
  // Forgets the files that have gone from their folders (deleted, moved away) since they were
  // told of, so that files coming and going leave nothing behind.
  void ForgetGone();
  // How many files the watch holds as pending or closed.
  std::size_t Remembered() const { return FPending.size() + FClosed.size(); }
  // Tests: every later Watch fails.
  void SetFailWatches(bool value) { FFailWatches = value; }

 private:
  static std::string Key(const std::string& folder);
  int FFd = -1;
  bool FFailWatches = false;
  std::map<int, std::string> FFolders;  // watch descriptor → folder with '/'
  std::set<std::string> FPending;
  std::set<std::string> FClosed;
};

}  // namespace halyard
