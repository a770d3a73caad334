// The threads of the running process as the kernel lists them (/proc/self/task), and which of
// them is the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halyard {

// One thread of the process.
struct TProcessTask {
  std::uint32_t Tid = 0;  // the system thread id (gettid)
  std::string Name;       // as the kernel keeps it, at most 15 bytes
  char State = '?';       // R running, S sleeping, D disk wait, T stopped, Z zombie ...
};

// The process's threads in ascending id order; threads that end while the list is read are left
// out.
std::vector<TProcessTask> ProcessTasks();

// The system id of the process's main thread (equal to the process id).
std::uint32_t MainThreadSystemId();
// True on the thread that started the process.
bool IsProcessMainThread();

}  // namespace halyard
