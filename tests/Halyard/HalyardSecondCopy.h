// A second start of the built program beside a running copy that will not stop: the stand-in
// copy holds the program's name and ignores "shutdown"; the program, linked under a file name of
// this test process's own so that parallel runs keep apart, starts with private XDG folders and a
// short take-over wait.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"

namespace halyard {

class THalyardSecondStart {
 public:
  THalyardSecondStart();
  ~THalyardSecondStart();
  THalyardSecondStart(const THalyardSecondStart&) = delete;
  THalyardSecondStart& operator=(const THalyardSecondStart&) = delete;

  // Starts the stand-in and waits until it holds the name; false when it never did. `onShutdown`:
  // "stay" answers a stop No (as a user who keeps a changed record), "silent" never answers.
  bool HoldTheName(const std::string& onShutdown = "stay");
  // Starts the program in the test's folder with `arguments` (standard streams captured when
  // `capture`), this process's clipboard emptied first.
  TChildProcess& StartProgram(bool capture, const std::vector<std::string>& arguments = {});
  // Writes `text` to the file `name` of the program's folder; its absolute path.
  std::string PlaceFile(const std::string& name, const std::string& text);
  // Runs the placed program once more with `arguments` (a one-shot command, such as
  // "-killrunning") and waits up to `timeoutMs` for its end.
  TChildProcess& RunCommand(const std::vector<std::string>& arguments, std::uint32_t timeoutMs);
  // The placed program started with `arguments`, its output captured; not waited for.
  std::unique_ptr<TChildProcess> SpawnCommand(const std::vector<std::string>& arguments);
  // The stand-in's process, once started.
  pid_t HolderId() const { return FHolder ? FHolder->Id() : 0; }
  // A file under the program's data folders holds `text` (its log among them).
  bool DataFolderHolds(const std::string& text) const;
  // The program's data folder under the test's own XDG data folder.
  std::string DataFolder() const;
  // What the stand-in was asked, one command a line.
  std::string AskedOfTheHolder() const;

 private:
  ScopedFolder FFolder{"second-copy"};
  std::string FProgramName;
  std::vector<std::unique_ptr<ScopedEnv>> FEnvironment;
  std::unique_ptr<TChildProcess> FHolder;
  std::unique_ptr<TChildProcess> FProgram;
  std::unique_ptr<TChildProcess> FCommand;
};

}  // namespace halyard
