// The settings and the target name of the print receiver that the tray application starts.
#pragma once

#include <cstdint>
#include <string>

namespace halyard {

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

}  // namespace halyard
