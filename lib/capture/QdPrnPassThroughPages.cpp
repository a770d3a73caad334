// The tray application's print receiver and the page handler that passes pages through.
#include "capture/QdPrnPassThroughPages.h"

#include <unistd.h>

#include "capture/QDPrnProtocolServer.h"
#include "capture/UQdPrnThreadedServer.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"

namespace halyard {

// Runs a print receiver whose page callbacks change nothing. Start links a protocol server, a
// handler and a thread; the handler then calls back into this object for each page and spool
// stream, so the object has to outlive the thread. The target name is built from the receiver's
// name and a session number: "Tray" and 1000 give "QD-Tray_s1000". Events are optional, and
// handler exceptions go to the framework log if there is one.
std::string PrintTargetName(const std::string& receiverName, std::uint32_t sessionId) {
  return Format("QD-%s_s%u", {receiverName, sessionId});
}

std::int64_t ReadMaxJobBytes() {
  try {
    TRef<IebStorage> storage = Framework()->GlobalStorage();
    if (!storage) return kDefaultMaxJobBytes;
    // The storage call works with int, hence the cast of the default.
    const int value =
        storage->ReadInteger(kPrintCaptureSection, kMaxJobBytesKey,
                             static_cast<int>(kDefaultMaxJobBytes));
    // Zero and negative values fall back to the default, so the setting cannot switch the limit
    // off.
    return value > 0 ? value : kDefaultMaxJobBytes;
  } catch (const Exception&) {
    return kDefaultMaxJobBytes;
  }
}

void TQdPrnPassThroughPages::Metafile(TMetafile&) {}

void TQdPrnPassThroughPages::PDFPage(std::string&) {}

// Defined here and not in the header, where the classes held by the unique_ptr members are only
// declared.
TCapturePrintTargetServer::TCapturePrintTargetServer() = default;

TCapturePrintTargetServer::~TCapturePrintTargetServer() {
  try {
    Stop();
  } catch (...) {
    // A destructor never raises; the receiver's thread is gone either way.
  }
}

void TCapturePrintTargetServer::SetEvents(const TPrintTargetEvents& events) {
  FEvents = events;
}

void TCapturePrintTargetServer::StartPrintReceiver(const std::string& receiverName) {
  Start(PrintTargetName(receiverName, static_cast<std::uint32_t>(::getuid())));
}

void TCapturePrintTargetServer::StopPrintReceiver() {
  Stop();
}

// Stops a running receiver first, so one object never drives two. The callbacks are all set before
// the thread starts, since it may use them at once.
void TCapturePrintTargetServer::Start(const std::string& targetName) {
  Stop();
  FServer = std::make_unique<TQdPrnProtocolServer>(targetName, kPrintReceiverBufferSize,
                                                   kPrintReceiverTimeoutMs);
  FHandler = std::make_unique<TQdPrnServerHandler>();
  FHandler->SetServer(FServer.get());
  FHandler->SetMaxJobBytes(ReadMaxJobBytes());
  FHandler->OnReceivedMetafile = [this](TQdPrnServerHandler&, TMetafile& page) {
    FPages.Metafile(page);
  };
  FHandler->OnReceivedPDFPage = [this](TQdPrnServerHandler&, std::string& page) {
    FPages.PDFPage(page);
  };
  FHandler->OnReceivedSpoolStream = [this](TQdPrnServerHandler&, TStream& stream) {
    // The event is tested for each stream; without a listener the stream is simply not logged.
    if (FEvents.OnReceivedSpoolStreamEvent) FEvents.OnReceivedSpoolStreamEvent(stream);
  };
  FHandler->OnNotifyException = [](TQdPrnServerHandler&, const Exception& e,
                                   const std::string& location) {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, location, false);
  };
  FThread = std::make_unique<TQdPrnServerThread>();
  FThread->SetHandler(FHandler.get());
  FThread->Start();
}

void TCapturePrintTargetServer::Stop() {
  if (FThread) {
    FThread->Terminate();
    FThread->WaitFor();
  }
  // The handler goes first, then the thread and the server it used.
  FHandler.reset();
  FThread.reset();
  FServer.reset();
}

std::vector<std::uint8_t> TCapturePrintTargetServer::SpoolHeader(int recordKind) {
  std::vector<std::uint8_t> header(16, 0);
  const auto version = static_cast<std::uint32_t>(recordKind) << 16;
  // Writes the version lowest byte first, whatever the machine's byte order. Kind 2 becomes
  // 0x00020000 and is stored as 00 00 02 00.
  for (int i = 0; i < 4; ++i) header[i] = static_cast<std::uint8_t>(version >> (8 * i));
  header[4] = 16;
  return header;
}

}  // namespace halyard
