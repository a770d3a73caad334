// The process's threads read from /proc/self/task.
#include "platform/ProcessTasks.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace halyard {

namespace {

// Reads "Name:" and "State:" of /proc/self/task/<tid>/status; false when the thread has gone.
bool ReadTaskStatus(TProcessTask& task) {
  std::ifstream status("/proc/self/task/" + std::to_string(task.Tid) + "/status");
  if (!status) return false;
  std::string line;
  bool seen = false;
  while (std::getline(status, line)) {
    if (line.rfind("Name:", 0) == 0) {
      std::string name = line.substr(5);
      // A line holding blanks only gives npos here, which erases the whole text and leaves the
      // name empty.
      name.erase(0, name.find_first_not_of(" \t"));
      task.Name = name;
      seen = true;
    } else if (line.rfind("State:", 0) == 0) {
      std::string state = line.substr(6);
      std::size_t first = state.find_first_not_of(" \t");
      if (first != std::string::npos) task.State = state[first];
      // The kernel writes Name ahead of State, so both are read by now and the rest of the file
      // can be skipped.
      break;
    }
  }
  return seen;
}

}  // namespace

std::vector<TProcessTask> ProcessTasks() {
  std::vector<TProcessTask> tasks;
  DIR* folder = ::opendir("/proc/self/task");
  if (!folder) return tasks;
  while (dirent* entry = ::readdir(folder)) {
    char* end = nullptr;
    unsigned long tid = std::strtoul(entry->d_name, &end, 10);
    // The entries "." and ".." convert no digits, so end stays at the start of the name and they
    // are passed over.
    if (end == entry->d_name || *end != '\0' || tid == 0) continue;
    TProcessTask task;
    task.Tid = static_cast<std::uint32_t>(tid);
    // A thread may end between the folder listing and the opening of its status file; it is then
    // dropped.
    if (ReadTaskStatus(task)) tasks.push_back(task);
  }
  ::closedir(folder);
  // readdir promises no order, so the ascending ids come from this sort.
  std::sort(tasks.begin(), tasks.end(),
            [](const TProcessTask& a, const TProcessTask& b) { return a.Tid < b.Tid; });
  return tasks;
}

std::uint32_t MainThreadSystemId() {
  return static_cast<std::uint32_t>(::getpid());
}

// On Linux the first thread's id equals the process id, and each later thread gets an id of its
// own.
bool IsProcessMainThread() {
  return ::gettid() == ::getpid();
}

}  // namespace halyard
