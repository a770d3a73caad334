// The print receiver's loop and its reactions to a job.
#include "capture/UQdPrnThreadedServer.h"

#include <cstring>

#include "capture/CapturePDFPages.h"
#include "capture/EMFMetafile.h"
#include "capture/EMFSpool.h"
#include "capture/EMFSpoolCreator.h"
#include "capture/QDPrnProtocolServer.h"
#include "core/FailureKit.h"
#include "core/Streams.h"

namespace halyard {

namespace {

// An array and not a pointer, so that sizeof gives its length: 6 with the closing zero, hence the
// 5 that HandleEndDoc compares.
constexpr char kPDFSignature[] = "%PDF-";
constexpr const char* kServeClientWhere = "TQdPrnServerHandler.ServeOneClient";
constexpr const char* kDisconnectWhere = "TQdPrnServerHandler.Disconnect";

}  // namespace

TQdPrnServerHandler::TQdPrnServerHandler() = default;

// Defined here because the header only declares TMemoryStream, and the unique_ptr holding the job
// needs the full type to delete it.
TQdPrnServerHandler::~TQdPrnServerHandler() = default;

void TQdPrnServerHandler::SignalEvent() {
  {
    // The flag changes under the lock, so a waiter that has just found it false cannot miss the
    // notification that follows.
    std::lock_guard<std::mutex> guard(FEventLock);
    FEventSignalled = true;
  }
  FEventChanged.notify_all();
}

// A signal sent before the wait begins is kept in FEventSignalled and ends that wait at once.
void TQdPrnServerHandler::WaitForEvent(int milliseconds) {
  std::unique_lock<std::mutex> guard(FEventLock);
  if (milliseconds < 0)
    FEventChanged.wait(guard, [this] { return FEventSignalled; });
  else
    FEventChanged.wait_for(guard, std::chrono::milliseconds(milliseconds),
                           [this] { return FEventSignalled; });
  // Auto-reset: one wait takes the signal.
  FEventSignalled = false;
}

void TQdPrnServerHandler::Sleep(int milliseconds) {
  if (Pause)
    Pause(*this, milliseconds);
  else
    WaitForEvent(milliseconds);
}

// The stop flag goes up before the signal, so a loop woken by it finds the flag set when it tests
// again.
void TQdPrnServerHandler::Terminate() {
  FTerminated = true;
  SignalEvent();
  if (FServer) FServer->StopListen();
}

// Does not block: ServeOneClient reads the flag before it takes the next message and does the
// waiting there.
void TQdPrnServerHandler::WaitForUserAction() {
  FWaitForUserAction = true;
}

void TQdPrnServerHandler::SignalUserActionComplete() {
  SignalEvent();
}

bool TQdPrnServerHandler::ServeOneClient() noexcept {
  // The connection, if any was made, ends however the step ended; memory that ran out ends the
  // step with the rest.
  struct TConnectionEnd {
    TQdPrnProtocolServer& Server;
    ~TConnectionEnd() {
      RunWithoutRaising(kDisconnectWhere, [&] { Server.Disconnect(); });
    }
  } connectionEnd{*FServer};
  // A wait that failed is not the client's: the caller rests before the next.
  if (RunKeepingFailure([&] { FServer->WaitForNewClient(); })) return false;
  // The client's failures are logged; the client's job is dropped with the connection.
  RunServicePass(kServeClientWhere, [&] {
    while (!FTerminated) {
      if (FWaitForUserAction) {
        // Has no time-out, so it ends by SignalUserActionComplete or Terminate; the continue then
        // tests FTerminated again before another message is read.
        WaitForEvent(-1);
        FWaitForUserAction = false;
        continue;
      }
      if (FServer->ProcessNextMessage() == QDPRN_GOODBYE) break;
    }
  });
  return true;
}

// Needs SetServer first. The reactions capture this handler, so it must outlive the server's use
// of them. The buffer sized here is the one SendReplyJob sends from.
void TQdPrnServerHandler::InstallReactions() {
  FBuffer.resize(static_cast<std::size_t>(FServer->BufferSizeReceive()));
  FServer->OnStartDoc = [this](TQdPrnProtocolBase&) { HandleStartDoc(); };
  FServer->OnStartDoc2 = [this](TQdPrnProtocolBase&, std::uint32_t jobId) {
    HandleStartDoc2(jobId);
  };
  FServer->OnWriteData = [this](TQdPrnProtocolBase&, const std::uint8_t* buffer,
                                std::uint32_t count) { HandleWriteData(buffer, count); };
  FServer->OnEndDoc = [this](TQdPrnProtocolBase&) { HandleEndDoc(); };
  FServer->OnAbortDoc = [this](TQdPrnProtocolBase&) { HandleAbortDoc(); };
  FServer->OnGoodbye = [](TQdPrnProtocolBase&, bool) {};
}

void TQdPrnServerHandler::DoIt() {
  InstallReactions();

  while (!FTerminated) {
    try {
      FServer->Listen();
      break;
    } catch (const Exception& e) {
      if (OnNotifyException) OnNotifyException(*this, e, "TQdPrnServerHandler Listen");
      // Terminate cuts this rest short unless Pause replaces it; the loop condition then ends the
      // retries.
      Sleep(kListenRetryMs);
    }
  }
  try {
    while (!FTerminated) {
      // The second test of FTerminated skips the rest when the wait failed because of a stop.
      if (!ServeOneClient() && !FTerminated) Sleep(kFailureRestMs);
    }
  } catch (...) {
    FServer->StopListen();
    throw;
  }
  FServer->StopListen();
}

void TQdPrnServerHandler::HandleStartDoc() {
  HandleStartDoc2(0);
}

void TQdPrnServerHandler::HandleStartDoc2(std::uint32_t jobId) {
  // A start that arrives while a job is still open drops the bytes collected so far.
  FFs = std::make_unique<TMemoryStream>();
  FJobId = jobId;
}

void TQdPrnServerHandler::HandleWriteData(const std::uint8_t* buffer, std::uint32_t count) {
  if (!FFs) return;
  // Tested before the write, so the stream never grows past the limit. A job of exactly
  // FMaxJobBytes passes: with a limit of 100 and 96 bytes held, 4 more are taken and 5 raise.
  if (FFs->Size() + count > FMaxJobBytes)
    throw EQDException("The print job is larger than %d bytes", {FMaxJobBytes});
  if (count > 0) FFs->WriteBuffer(buffer, count);
}

void TQdPrnServerHandler::HandleAbortDoc() {
  if (FFs) {
    FFs->SetSize(0);
    FFs.reset();
  }
  FJobId = 0;
}

void TQdPrnServerHandler::HandleEndDoc() {
  if (!FFs) return;
  // The job's memory goes with the job, whether the reply was sent or it failed.
  struct TJobEnd {
    // A reference to FFs itself, so the reset also makes DocStarted false, and data arriving after
    // it is ignored.
    std::unique_ptr<TMemoryStream>& Job;
    ~TJobEnd() { Job.reset(); }
  } jobEnd{FFs};
  FFs->SetPosition(0);
  if (OnReceivedSpoolStream) {
    OnReceivedSpoolStream(*this, *FFs);
    // The handler may have read the stream, and the reply must be made from its start.
    if (FFs->Position() != 0) FFs->SetPosition(0);
  }
  TMemoryStream reply;
  const std::size_t signatureLength = sizeof(kPDFSignature) - 1;
  // The size is tested first, so that memcmp does not read past the end of a job shorter than the
  // signature.
  if (FFs->Size() >= static_cast<std::int64_t>(signatureLength) &&
      std::memcmp(FFs->Memory(), kPDFSignature, signatureLength) == 0)
    ReplyToPDFJob(reply);
  else
    ReplyToSpoolJob(reply);
  // Writing left the position at the end, and SendReplyJob reads from wherever the stream stands.
  reply.SetPosition(0);
  SendReplyJob(reply);
}

// A spool without a metafile record of either type gives a reply that holds the header alone.
void TQdPrnServerHandler::ReplyToSpoolJob(TMemoryStream& reply) {
  TEMFSpool spool(*FFs, false);
  TEMFSpoolWriter writer(reply, false);
  writer.WriteHeader();
  for (spool.First(); !spool.Eof(); spool.Next()) {
    TEMFSpool_Data& record = spool.DataRecord();
    // Only the low byte is compared, so an ID of 0x10C counts as 0x0C.
    const std::uint32_t type = record.GetID() & 0xFF;
    if (type != EMRI_METAFILE_EXT && type != EMRI_BW_METAFILE_EXT) continue;
    // Only the first page of a job is ever taken.
    TMetafile page;
    record.GetPageOffset().SaveToMetafile(page);
    // Called before the page is written, so whatever the handler changes in it goes into the
    // reply.
    if (OnReceivedMetafile) OnReceivedMetafile(*this, page);
    writer.AddEMRI_BW_METAFILE_EXT(writer.AddMetaFile(page));
    break;
  }
}

void TQdPrnServerHandler::ReplyToPDFJob(TMemoryStream& reply) {
  std::string page;
  try {
    page = CaptureFirstPDFPage(std::string(FFs->Memory(), static_cast<std::size_t>(FFs->Size())));
  } catch (const std::exception& e) {
    RaiseInPlaceOf(EQDException("Invalid PDF print job: %s", {std::string(e.what())}));
  }
  // Outside the try block, so a failure of the handler keeps its own type and is not reported as
  // an invalid PDF.
  if (OnReceivedPDFPage) OnReceivedPDFPage(*this, page);
  reply.WriteBuffer(page.data(), static_cast<std::int64_t>(page.size()));
}

void TQdPrnServerHandler::SendReplyJob(TStream& reply) {
  FServer->StartDoc2(FJobId);
  try {
    for (;;) {
      // Sends in pieces of the buffer's size: with a buffer of 4096, a reply of 10000 bytes goes
      // out as 4096, 4096 and 1808, and the next read of 0 ends the loop.
      const std::int64_t read =
          reply.Read(FBuffer.data(), static_cast<std::int64_t>(FBuffer.size()));
      if (read <= 0) break;
      const std::uint32_t written =
          FServer->SendData(FBuffer.data(), static_cast<std::uint32_t>(read));
      if (written != read) throw EQDException("nWritten %u <> nRead %d", {written, read});
    }
  } catch (...) {
    // Ends the started reply as aborted, so that a partial one is not closed by EndDoc; the
    // failure then goes on to the caller.
    FServer->AbortDoc();
    throw;
  }
  FServer->EndDoc();
}

TQdPrnServerThread::~TQdPrnServerThread() {
  // Waits here, while this class's Execute and TerminatedSet can still be reached; in the base
  // destructor the overrides would be gone. The handler must therefore outlive the thread object.
  TerminateAndWait();
}

void TQdPrnServerThread::Execute() {
  if (FHandler) FHandler->DoIt();
}

void TQdPrnServerThread::TerminatedSet() {
  TThread::TerminatedSet();
  if (FHandler) FHandler->Terminate();
}

}  // namespace halyard
