// A thread manager that keeps the registrations and unregistrations it is told of, for tests of
// work items that report to it. Header only, on lib/core's interface.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "core/ebThreadManagerIntf.h"

namespace halyard {

// Stands in for the thread manager by writing down what work items report and answering the
// remaining calls with fixed values, so no thread is managed or stopped. Reports may come from
// worker threads while the test reads, so one mutex guards the three lists and readers get copies.
class TRecordingThreadManager : public TebInterfacedObject, public virtual IThreadManager {
 public:
  std::vector<std::string> Registered() const { return Copy(FRegistered); }
  std::vector<std::string> Unregistered() const { return Copy(FUnregistered); }
  std::vector<bool> Outcomes() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FOutcomes;
  }

  int GetThreadCount() override { return 0; }
  void TerminateAll() override {}
  bool CanShutDown() override { return true; }
  void RegisterThread(TThread*, const std::string& task) override {
    std::lock_guard<std::mutex> guard(FLock);
    FRegistered.push_back(task);
  }
  // Both lists grow under one lock, so entry i of Outcomes() belongs to entry i of Unregistered()
  // once reporting has finished.
  void UnRegisterThread(TThread*, bool success, const std::string& info) override {
    std::lock_guard<std::mutex> guard(FLock);
    FOutcomes.push_back(success);
    FUnregistered.push_back(info);
  }
  void UpdateThreadStatus(TThread*, const std::string&, TThreadStatus) override {}
  std::string CurrentThreadStatus() override { return {}; }
  void AddThreadStatus(THL7Translator&) override {}
  bool ShutdownAllThreadsAndRestart() override { return true; }
  void Restart() override {}

 private:
  // The argument is a reference to a member; its contents are read only here, under the lock. The
  // returned copy is made before the guard releases it.
  std::vector<std::string> Copy(const std::vector<std::string>& texts) const {
    std::lock_guard<std::mutex> guard(FLock);
    return texts;
  }

  mutable std::mutex FLock;
  std::vector<std::string> FRegistered;
  std::vector<std::string> FUnregistered;
  std::vector<bool> FOutcomes;
};

}  // namespace halyard
