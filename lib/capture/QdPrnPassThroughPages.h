// The print receiver as the tray application starts and stops it, with a page handler that
// returns every page as it came until form recognition takes its place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "ebobj/PrintTargetServer.h"

namespace halyard {

class TMetafile;
class TQdPrnProtocolServer;
class TQdPrnServerHandler;
class TQdPrnServerThread;

// Settings of the receiver.
inline constexpr const char* kPrintCaptureSection = "ORDER_PRINT_CAPTURE";
inline constexpr const char* kMaxJobBytesKey = "MaxJobBytes";
// The receiver's buffer and the pipe's default time-out.
inline constexpr int kPrintReceiverBufferSize = 65536;
inline constexpr int kPrintReceiverTimeoutMs = 1000;

// The target name of a receiver: "QD-%s_s%u" with its name and the session, which is the user id
// of the process here.
std::string PrintTargetName(const std::string& receiverName, std::uint32_t sessionId);
// The job size limit from "ORDER_PRINT_CAPTURE"/"MaxJobBytes" (64 MB when unset or not positive).
std::int64_t ReadMaxJobBytes();

// Leaves every page as it came.
class TQdPrnPassThroughPages {
 public:
  void Metafile(TMetafile& page);
  void PDFPage(std::string& page);
};

class TCapturePrintTargetServer : public TebInterfacedObject, public virtual IPrintTargetServer {
 public:
  TCapturePrintTargetServer();
  ~TCapturePrintTargetServer() override;

  void SetEvents(const TPrintTargetEvents& events) override;
  void StartPrintReceiver(const std::string& receiverName) override;
  void StopPrintReceiver() override;
  // The spool header a logged job starts with: the record kind in the version's high word (kind
  // 1 gives the version 0x00010000), header size 16, no names.
  std::vector<std::uint8_t> SpoolHeader(int recordKind) override;
  // Starts the receiver on a target name of the caller's choice (tests).
  void Start(const std::string& targetName);
  void Stop();

 private:
  TPrintTargetEvents FEvents;
  TQdPrnPassThroughPages FPages;
  std::unique_ptr<TQdPrnProtocolServer> FServer;
  std::unique_ptr<TQdPrnServerHandler> FHandler;
  std::unique_ptr<TQdPrnServerThread> FThread;
};

}  // namespace halyard
