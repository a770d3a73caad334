// The abbreviated product page on a worker thread.
#include "medication/UMIMSMedicineInformationThreaded.h"

#include <future>
#include <thread>

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/ebException.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "logging/ebStatusManager.h"
#include "medication/UMIMSAbbreviated.h"

namespace halyard {

namespace {

constexpr const char* kWorkerWhere = "TGenerateMIMSAbbreviatedInformationHTMLThread.Execute";

// Fulfils the promise when the last copy of the posted call goes, run or dropped, so the worker
// never waits for work the dispatcher threw away.
struct TAbbreviatedPageCallDone {
  std::promise<void> Done;
  ~TAbbreviatedPageCallDone() { Done.set_value(); }
};

}  // namespace

// The outcome's call to the main thread, made before the build, and what its waiting needs.
struct TGenerateMIMSAbbreviatedInformationHTMLThread::TReport {
  std::future<void> Finished;
  std::unique_ptr<TPreparedWork> Post;
};

TGenerateMIMSAbbreviatedInformationHTMLThread::~TGenerateMIMSAbbreviatedInformationHTMLThread() =
    default;

void TGenerateMIMSAbbreviatedInformationHTMLThread::Start() {
  if (FStarted) throw EQDException("The abbreviated information thread is already started");
  FDispatcher = CreateMainThreadDispatcher();
  auto report = std::make_unique<TReport>();
  auto done = std::make_shared<TAbbreviatedPageCallDone>();
  report->Finished = done->Done.get_future();
  report->Post = FDispatcher->Prepare([this, done = std::move(done)] {
    if (FTerminated) return;
    if (!FFailure)
      FOnCompleted(FProdCode, HTML());
    else
      FOnFailed(FProdCode, FFailure->Message());
  });
  FReport = std::move(report);
  FStarted = true;
  std::thread([self = shared_from_this()] { self->Execute(); }).detach();
}

std::string TGenerateMIMSAbbreviatedInformationHTMLThread::HTML() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FHTML;
}

void TGenerateMIMSAbbreviatedInformationHTMLThread::Report() {
  FDispatcher->PostPrepared(std::move(FReport->Post));
  FReport->Finished.wait();
}

void TGenerateMIMSAbbreviatedInformationHTMLThread::Execute() {
  // Keeping the failure asks for no memory: one of memory that ran out is the one made in advance.
  FFailure = RunKeepingFailure([&] {
    const TRef<IMedicationHTMLAdapter> adapter = MakeRef<TMedicationHTMLAdapterCorrish>();
    std::string html = GenerateMIMSAbbreviatedInformationHTML(FProdCode, adapter);
    std::lock_guard<std::mutex> guard(FLock);
    FHTML = std::move(html);
  });
  // A handler's error has nowhere to go on the worker; the thread ends all the same.
  if ((FFailure ? static_cast<bool>(FOnFailed) : static_cast<bool>(FOnCompleted)) && !FTerminated)
    RunWithoutRaising(kWorkerWhere, [&] { Report(); });
  if (FOnTerminate) FOnTerminate();
}

std::shared_ptr<TGenerateMIMSAbbreviatedInformationHTMLThread>
CreateMIMSAbbreviatedInformationThread() {
  return std::make_shared<TGenerateMIMSAbbreviatedInformationHTMLThread>();
}

}  // namespace halyard
