// The thread manager service: the registry of the program's background threads and their
// status.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class TThread;
class THL7Translator;

enum class TThreadStatus { tsActive = 0, tsWaiting = 1, tsSuccess = 2, tsFailure = 3 };

// The registry of the program's background threads.
class IThreadManager : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{88294B9C-CBB0-43FD-A0DC-3F96686AC5C3}";
  virtual int GetThreadCount() = 0;
  virtual void TerminateAll() = 0;
  virtual bool CanShutDown() = 0;
  virtual void RegisterThread(TThread* thread, const std::string& task) = 0;
  virtual void UnRegisterThread(TThread* thread, bool success, const std::string& info) = 0;
  virtual void UpdateThreadStatus(TThread* thread, const std::string& info,
                                  TThreadStatus status) = 0;
  virtual std::string CurrentThreadStatus() = 0;
  virtual void AddThreadStatus(THL7Translator& translator) = 0;
  virtual bool ShutdownAllThreadsAndRestart() = 0;
  virtual void Restart() = 0;
};

}  // namespace halyard
