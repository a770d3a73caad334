// The .csl log file writer: appends every packet of the logging API object to the current log
// file as one length-prefixed record, and moves full files into a chain of numbered parts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "logging/LoggingExceptions.h"
#include "logging/ebCodeSiteLogging.h"

namespace halyard {

class TFileStream;

// The 4-byte marker that starts every record of a .csl file (bytes 04 00 00 7F).
inline constexpr std::uint32_t kCslRecordMarker = 0x7F000004;
inline constexpr const char* kCslExtension = ".csl";

// The payload of a record: "<BOM>", the packet's items joined by "|" (quoted where needed) and
// "<EOM>", in UTF-8.
std::string CslRecordPayload(const TCodeSitePacket& packet);
// A whole record: marker, 32-bit payload length (both little-endian) and payload.
std::string CslRecordBytes(const TCodeSitePacket& packet);
// The item as a delimited list writes it: in double quotes, with inner quotes doubled, when it
// holds a blank, a control character, a double quote or "|".
std::string CslQuoteItem(const std::string& item);

// Writes packets as records of a .csl file. One thread at a time uses a writer; it has no locks.
class TebCSFileDirect : public TebCodeSite {
 public:
  explicit TebCSFileDirect(TComponent* owner = nullptr);
  ~TebCSFileDirect() override;

  const std::string& Path() const { return FPath; }
  // Closes the open file, drops one pair of enclosing double quotes and forces the extension
  // ".csl". A path whose folder does not exist leaves Path empty and, unless SilentErrors, raises
  // ECSFileDirect "Invalid Log file path: %s".
  virtual void SetPath(const std::string& value);
  // Size limit of a part in KB; 0 means no limit.
  std::uint32_t MaxSize() const { return FMaxSize; }
  void SetMaxSize(std::uint32_t value) { FMaxSize = value; }
  std::uint32_t MaxParts() const { return FMaxParts; }
  void SetMaxParts(std::uint32_t value) { FMaxParts = value; }
  bool KeepOpen() const { return FKeepOpen; }
  void SetKeepOpen(bool value) { FKeepOpen = value; }
  bool SilentErrors() const { return FSilentErrors; }
  void SetSilentErrors(bool value) { FSilentErrors = value; }
  const std::string& CurrLogFileName() const { return FCurrLogFileName; }
  bool LogFileCreated() const { return FLogFileCreated; }
  // Packets of a kept message type that did not become a record (the file could not be opened
  // or written); with SilentErrors this is the only sign of the failure.
  std::uint64_t FailedWrites() const { return FFailedWrites; }

  // Writes the packet as one record when its message type is one the file keeps; returns 1. A
  // record that cannot be written whole is cut off again and, unless SilentErrors, raises
  // ECSFileDirect "Incomplete messages written to log file: %s".
  int WritePacket(int msgType, std::int64_t size, const TCodeSitePacket& packet) override;
  void CloseLogFile();
  // Closes the file and deletes Path, or every part of it.
  void ClearLogFile();
  // Path itself with MaxParts 1 or less; otherwise Path with `n` before its extension.
  std::string PartFileName(std::uint32_t n) const;

 protected:
  // Appends bytes to the open file; returns how many were written. Tests replace it to make a
  // short write.
  virtual std::int64_t WriteToLogFile(const void* buffer, std::int64_t count);

 private:
  bool AcceptsMsgType(int msgType) const;
  bool OpenLogFile(const std::string& fileName);
  bool JumpToEndOfFile();
  bool CheckLogSize();
  bool WriteLogRecord(const TCodeSitePacket& packet);
  // A writer killed in the middle of a record leaves it torn at the end of the file, and every
  // record appended after it would be lost to a reader that walks records by their lengths: the
  // first time this writer opens an existing file, a torn last record is cut off.
  void CutTornTail(const std::string& fileName);

  bool FLogFileCreated = false;
  std::unique_ptr<TFileStream> FLogFile;
  std::string FPath;
  std::uint32_t FMaxSize = 0;
  std::uint32_t FMaxParts = 1;
  bool FKeepOpen = false;
  std::string FCurrLogFileName;
  bool FSilentErrors = true;
  std::uint64_t FFailedWrites = 0;
  std::string FTailCheckedFile;
};

}  // namespace halyard
