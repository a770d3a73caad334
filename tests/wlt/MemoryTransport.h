// A transport over memory for byte-level tests of the connections and for fuzzing: receives hand
// out scripted input in chosen pieces, sends collect the output. Header-only, so fuzz targets can
// use it without the test helpers.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "wlt/wltSocks.h"

namespace halyard {

class TMemoryTransport : public TwltTransport {
 public:
  explicit TMemoryTransport(TComponent* owner = nullptr) : TwltTransport(owner) {
    SetConnectedFlag(true);
  }

  // Bytes the next receives hand out, at most `piece` bytes per Recv (0: as much as asked).
  void Feed(const std::string& bytes, int piece = 0) {
    for (std::size_t at = 0; at < bytes.size();) {
      std::size_t n = piece > 0 ? std::min<std::size_t>(piece, bytes.size() - at) : bytes.size() - at;
      FInput.push_back(bytes.substr(at, n));
      at += n;
    }
  }
  // A receive that returns -1 (would-block) before the next fed piece.
  void FeedWouldBlock() { FInput.push_back(std::string()); }
  // Once the fed bytes are used up: end of stream (0) or would-block (-1).
  void SetEndOfStream(bool value) { FEndOfStream = value; }
  // Sends accept at most this many bytes per call (-1 would-block when 0 is left; < 0: no limit).
  void SetSendRoom(long room) { FSendRoom = room; }
  const std::string& Output() const { return FOutput; }
  std::string TakeOutput() { return std::exchange(FOutput, std::string()); }
  int Sends() const { return FSends; }
  int Recvs() const { return FRecvs; }
  int Readables() const { return FReadables; }
  const std::vector<int>& ReadableWaits() const { return FReadableWaits; }
  std::string Unread() const {
    std::string rest;
    for (const auto& piece : FInput) rest += piece;
    return rest;
  }

  bool Accept(TwltTransport&) override { return false; }
  TwltTransport* AcceptConnection(TwltTransport&) override { return nullptr; }
  TwltTransport* QueueConnection(TwltTransport&) override { return nullptr; }
  TwltTransport* AcceptTransport(TComponent*) override { return nullptr; }
  void Close() override { SetConnectedFlag(false); }
  void Connect(const std::string&, int) override { SetConnectedFlag(true); }
  void Disconnect() override { SetConnectedFlag(false); }
  void Open() override {}
  std::string PeerIP() const override { return "127.0.0.1"; }
  int PeerPort() const override { return 7; }
  std::string LocalIP() const override { return "127.0.0.1"; }
  int LocalPort() const override { return 1024; }
  bool Readable(int timeoutMs) override {
    ++FReadables;
    FReadableWaits.push_back(timeoutMs);
    return !FInput.empty();
  }
  int Recv(void* buf, int len) override {
    ++FRecvs;
    if (len <= 0) return 0;
    if (FInput.empty()) return FEndOfStream ? 0 : -1;
    std::string& front = FInput.front();
    if (front.empty()) {
      FInput.pop_front();
      return -1;
    }
    int n = std::min<int>(len, static_cast<int>(front.size()));
    std::memcpy(buf, front.data(), static_cast<std::size_t>(n));
    front.erase(0, static_cast<std::size_t>(n));
    if (front.empty()) FInput.pop_front();
    return n;
  }
  int Peek(void*, int) override { return 0; }
  bool ReadableBreak(TwltTransport&, int) override { return !FInput.empty(); }
  bool Writeable(int) override { return true; }
  void Reset() override { SetConnectedFlag(false); }
  int Send(const void* buf, int len) override {
    ++FSends;
    long n = len;
    if (FSendRoom >= 0) {
      if (FSendRoom == 0) return -1;
      n = std::min<long>(n, FSendRoom);
      FSendRoom -= n;
    }
    FOutput.append(static_cast<const char*>(buf), static_cast<std::size_t>(n));
    return static_cast<int>(n);
  }
  void setsockopt(int, int, const void*, int) override {}
  // A connected memory transport has a handle (no descriptor of the process); a closed one -1.
  int handle() const override { return Connected() ? kHandle : -1; }
  static constexpr int kHandle = 0x7FFFFFF0;
  void shutdown(int) override {}

 private:
  std::deque<std::string> FInput;
  bool FEndOfStream = true;
  long FSendRoom = -1;
  std::string FOutput;
  int FSends = 0;
  int FRecvs = 0;
  int FReadables = 0;
  std::vector<int> FReadableWaits;
};

}  // namespace halyard
