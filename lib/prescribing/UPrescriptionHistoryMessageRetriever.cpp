// The script history query, its reply reader and the worker thread that runs them.
#include "prescribing/UPrescriptionHistoryMessageRetriever.h"

#include "core/Exception.h"
#include "logging/ebStatusManager.h"
#include "prescribing/ebPrescriptionIntf.h"

namespace halyard {

struct TPrescriptionHistoryMessageRetrieverThread::TPendingCall {};

bool HistoryRangeStart(TDateRangeFilter, TDateTime, TDateTime&) { return false; }

TPrescriptionHistoryMessageRetriever::TPrescriptionHistoryMessageRetriever() = default;
TPrescriptionHistoryMessageRetriever::~TPrescriptionHistoryMessageRetriever() = default;
void TPrescriptionHistoryMessageRetriever::Run(const std::string& APIDKey,
                                               const TRef<IQDPrescriptionDataList>& list,
                                               TDateRangeFilter filter) {
  SetParameters(APIDKey, list, filter);
  Retrieve();
}
void TPrescriptionHistoryMessageRetriever::SetParameters(const std::string& APIDKey,
                                                         const TRef<IQDPrescriptionDataList>& list,
                                                         TDateRangeFilter filter) {
  FPIDKey = APIDKey;
  FPrescriptionDataList = list;
  FDateRangeFilter = filter;
}
void TPrescriptionHistoryMessageRetriever::Retrieve() {}
std::string TPrescriptionHistoryMessageRetriever::QueryHistory() { return {}; }
void TPrescriptionHistoryMessageRetriever::BuildQuery(THL7Combo&, const std::string&) {}
std::string TPrescriptionHistoryMessageRetriever::ExecuteQuery(THL7Combo&) { return {}; }
void TPrescriptionHistoryMessageRetriever::ReadReply(const std::string&) {}
void TPrescriptionHistoryMessageRetriever::ParseReply(THL7MsgTranslator&,
                                                      const TRef<IQDPrescriptionDataList>&) {}
void TPrescriptionHistoryMessageRetriever::ReadSupplementaryFlags(
    const TRef<IHL7CEList>&, const TRef<IQDMedicationItem>&, const TRef<IQDPrescriptionData>&) {}
void TPrescriptionHistoryMessageRetriever::DoProgress(std::int32_t parts, std::int32_t total) {
  if (FOnProgress) FOnProgress(parts, total);
}
void TPrescriptionHistoryMessageRetriever::DoComplete() {
  if (FOnComplete) FOnComplete();
}
bool TPrescriptionHistoryMessageRetriever::IsTerminated() {
  return FOnIsTerminated ? FOnIsTerminated() : false;
}
TDateTime TPrescriptionHistoryMessageRetriever::CurrentTime() const {
  return FClock ? FClock() : Now();
}

TPrescriptionHistoryMessageRetrieverThread::TPrescriptionHistoryMessageRetrieverThread(
    std::unique_ptr<IMainThreadDispatcher> dispatcher)
    : TThread(true),
      FPrescriptionHistoryMessageRetriever(std::make_unique<TPrescriptionHistoryMessageRetriever>()),
      FDispatcher(std::move(dispatcher)) {}
TPrescriptionHistoryMessageRetrieverThread::~TPrescriptionHistoryMessageRetrieverThread() {
  TerminateAndWait();
}
void TPrescriptionHistoryMessageRetrieverThread::Run(const TRef<IPID>&,
                                                     const TRef<IQDPrescriptionDataList>&,
                                                     TDateRangeFilter) {}
std::string TPrescriptionHistoryMessageRetrieverThread::FailureMessage() const {
  std::lock_guard<std::mutex> guard(FSyncLock);
  return FFailure;
}
void TPrescriptionHistoryMessageRetrieverThread::Execute() {}
void TPrescriptionHistoryMessageRetrieverThread::TerminatedSet() {}
void TPrescriptionHistoryMessageRetrieverThread::RetrieverProgress(std::int32_t, std::int32_t) {}
void TPrescriptionHistoryMessageRetrieverThread::RetrieverComplete() {}
bool TPrescriptionHistoryMessageRetrieverThread::RetrieverIsTerminated() { return Terminated(); }
void TPrescriptionHistoryMessageRetrieverThread::Synchronize(std::function<void()>) {}

}  // namespace halyard
