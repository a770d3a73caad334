// The .csl log file writer: record encoding, opening, size check and rotation into parts.
#include "logging/CSFileDirectIntf.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <new>
#include <string_view>
#include <system_error>

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "platform/Paths.h"

namespace halyard {

namespace {

constexpr const char* kBeginOfMessage = "<BOM>";
constexpr const char* kEndOfMessage = "<EOM>";

// A fixed-width text field of the packet is read up to its first zero character.
std::string FieldText(const std::string& text) {
  return text.substr(0, text.find('\0'));
}

std::string ValidUtf8(const std::string& text) {
  return Utf8IsValid(text) ? text : Utf8Sanitize(text);
}

void PutLittleEndian32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

std::string FolderOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

// The path with its extension (the part of the file name from its last ".") replaced.
std::string ChangeFileExt(const std::string& path, const std::string& extension) {
  const std::size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < nameStart) return path + extension;
  return path.substr(0, dot) + extension;
}

std::string ExtractFileExt(const std::string& path) {
  const std::size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < nameStart) return std::string();
  return path.substr(dot);
}

void DeleteFileIfExists(const std::string& fileName) {
  if (!FileExists(fileName)) return;
  std::error_code ignored;
  std::filesystem::remove(fileName, ignored);
}

bool RenameFile(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  return !error;
}

std::uint32_t GetLittleEndian32(const char* bytes) {
  std::uint32_t value = 0;
  for (int index = 3; index >= 0; --index)
    value = (value << 8) | static_cast<unsigned char>(bytes[index]);
  return value;
}

// Reads a file front to back through a window of 1 MB, so that walking its records costs a few
// large reads instead of two small ones per record.
class TWindowedReader {
 public:
  explicit TWindowedReader(const std::string& fileName)
      : FFile(fileName, fmOpenRead | fmShareDenyNone), FSize(FFile.Size()) {}
  std::int64_t Size() const { return FSize; }
  // `count` bytes at `offset` (fewer at the end of the file).
  std::string_view At(std::int64_t offset, std::int64_t count) {
    if (offset < FStart || offset + count > FStart + static_cast<std::int64_t>(FWindow.size())) {
      FStart = offset;
      FWindow.resize(static_cast<std::size_t>(std::min(std::max(count, kWindow), FSize - offset)));
      FFile.Seek(offset, soBeginning);
      FWindow.resize(static_cast<std::size_t>(
          FFile.Read(FWindow.data(), static_cast<std::int64_t>(FWindow.size()))));
    }
    const std::size_t from = static_cast<std::size_t>(offset - FStart);
    return std::string_view(FWindow).substr(from, static_cast<std::size_t>(count));
  }

 private:
  static constexpr std::int64_t kWindow = 1 << 20;
  TFileStream FFile;
  std::int64_t FSize;
  std::int64_t FStart = 0;
  std::string FWindow;
};

// True when the record marker occurs anywhere from `offset` on.
bool MarkerFollows(TWindowedReader& reader, std::int64_t offset) {
  std::string marker;
  PutLittleEndian32(marker, kCslRecordMarker);
  constexpr std::int64_t kChunk = 1 << 20;
  for (std::int64_t start = offset; start < reader.Size(); start += kChunk) {
    // Chunks overlap by the marker's length less one, so no marker is split between two.
    std::string_view chunk = reader.At(start, kChunk + 3);
    if (chunk.find(marker) != std::string_view::npos) return true;
  }
  return false;
}

// Where the file's last whole record ends when the file ends in a torn one; -1 when it does not.
// A record is whole when it starts with the marker, its length stays inside the file and its
// payload ends with "<EOM>". What follows the last whole record is a torn tail only when it
// starts like a record and no marker follows it: bytes that are not a record of ours, and
// damage further up with records after it, are not cut.
std::int64_t TornTailStart(const std::string& fileName) {
  TWindowedReader reader(fileName);
  const std::string_view endOfMessage = kEndOfMessage;
  const auto endLength = static_cast<std::int64_t>(endOfMessage.size());
  std::int64_t position = 0;
  while (position < reader.Size()) {
    if (reader.Size() - position >= 8) {
      const std::string_view header = reader.At(position, 8);
      const std::int64_t end = position + 8 + GetLittleEndian32(header.data() + 4);
      if (GetLittleEndian32(header.data()) == kCslRecordMarker && end <= reader.Size() &&
          end - position - 8 >= endLength && reader.At(end - endLength, endLength) == endOfMessage) {
        position = end;
        continue;
      }
    }
    std::string marker;
    PutLittleEndian32(marker, kCslRecordMarker);
    const std::string_view start = reader.At(position, 4);
    if (marker.compare(0, start.size(), start) != 0) return -1;
    return MarkerFollows(reader, position + 1) ? -1 : position;
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Record format

std::string CslQuoteItem(const std::string& item) {
  bool needsQuotes = false;
  for (char c : item) {
    const auto code = static_cast<unsigned char>(c);
    if (c == ' ' || c == '"' || c == '|' || (code >= 1 && code <= 31)) {
      needsQuotes = true;
      break;
    }
  }
  if (!needsQuotes) return item;
  std::string quoted = "\"";
  for (char c : item) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CslRecordPayload(const TCodeSitePacket& packet) {
  std::vector<std::string> items;
  items.push_back("MsgType=" + IntToStr(packet.MsgType));
  items.push_back("MsgContent=" + IntToStr(packet.MsgContent));
  const std::string dispatchId = FieldText(packet.DispatchID);
  if (!dispatchId.empty()) items.push_back("DispatchID=" + dispatchId);
  items.push_back("MsgText=" + packet.MsgText);
  if (packet.DataBytes > 0) items.push_back("Details=" + packet.Data);
  items.push_back("TimeStamp=" + IntToStr(packet.TimeStamp.Date) + "." +
                  IntToStr(packet.TimeStamp.Time));
  items.push_back("ProcessID=" + IntToStr(packet.ProcessID));
  items.push_back("ThreadName=" + IntToStr(packet.ThreadID));
  items.push_back("AppName=" + FieldText(packet.AppName));
  items.push_back("ComputerName=" + FieldText(packet.ComputerName));
  const std::pair<const char*, const std::string*> optionalItems[] = {
      {"TypeName=", &packet.TypeName},   {"Category=", &packet.Category},
      {"RequestID=", &packet.RequestID}, {"CorrelationID=", &packet.CorrelationID},
      {"SessionID=", &packet.SessionID}, {"Actor=", &packet.Actor},
  };
  for (const auto& [key, value] : optionalItems) {
    const std::string text = FieldText(*value);
    if (!text.empty()) items.push_back(key + text);
  }
  if (ColorToRGB(packet.CategoryColor) != clWhite)
    items.push_back("CategoryColor=" + IntToStr(packet.CategoryColor));

  std::string payload = kBeginOfMessage;
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (index > 0) payload += '|';
    payload += CslQuoteItem(ValidUtf8(items[index]));
  }
  payload += kEndOfMessage;
  return payload;
}

std::string CslRecordBytes(const TCodeSitePacket& packet) {
  const std::string payload = CslRecordPayload(packet);
  if (payload.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw ERangeError("Range check error");
  std::string record;
  record.reserve(8 + payload.size());
  PutLittleEndian32(record, kCslRecordMarker);
  PutLittleEndian32(record, static_cast<std::uint32_t>(payload.size()));
  record += payload;
  return record;
}

// ---------------------------------------------------------------------------------------------
// TebCSFileDirect

TebCSFileDirect::TebCSFileDirect(TComponent* owner) : TebCodeSite(owner) {}

TebCSFileDirect::~TebCSFileDirect() {
  CloseLogFile();
}

void TebCSFileDirect::SetPath(const std::string& value) {
  if (value == FPath) return;
  CloseLogFile();
  std::string path = value;
  if (path.size() > 1 && path.front() == '"' && path.back() == '"')
    path = path.substr(1, path.size() - 2);
  path = ChangeFileExt(path, kCslExtension);
  const std::string folder = FolderOf(path);
  if (folder.empty() || !DirectoryExists(folder)) {
    FPath.clear();
    if (!FSilentErrors) throw ECSFileDirect("Invalid Log file path: %s", {path});
    return;
  }
  FPath = path;
}

std::string TebCSFileDirect::PartFileName(std::uint32_t n) const {
  if (FMaxParts <= 1) return FPath;
  std::string extension = ExtractFileExt(FPath);
  const std::string base = FPath.substr(0, FPath.size() - extension.size());
  if (extension.empty()) extension = kCslExtension;
  // The number is right-aligned to one digit less than MaxParts has: no padding below 100 parts.
  const std::size_t width = IntToStr(FMaxParts).size() - 1;
  std::string number = IntToStr(n);
  if (number.size() < width) number.insert(0, width - number.size(), ' ');
  return base + number + extension;
}

bool TebCSFileDirect::AcceptsMsgType(int msgType) const {
  return (msgType >= mtInfo && msgType <= mtSeparator) ||
         (msgType >= mtBitmap && msgType < kMessageTypeCount);
}

int TebCSFileDirect::WritePacket(int msgType, std::int64_t, const TCodeSitePacket& packet) {
  if (!AcceptsMsgType(msgType)) return 1;
  ++FFailedWrites;  // taken back once the record is written
  if (!FKeepOpen || !FLogFileCreated) {
    CloseLogFile();
    FCurrLogFileName = PartFileName(1);
    if (!OpenLogFile(FCurrLogFileName)) return 1;
  }
  if (JumpToEndOfFile() && CheckLogSize() && WriteLogRecord(packet)) --FFailedWrites;
  if (!FKeepOpen) CloseLogFile();
  return 1;
}

void TebCSFileDirect::CloseLogFile() {
  FLogFile.reset();
  FLogFileCreated = false;
}

void TebCSFileDirect::ClearLogFile() {
  if (FPath.empty()) return;
  CloseLogFile();
  if (FMaxParts <= 1) {
    DeleteFileIfExists(FPath);
    return;
  }
  for (std::uint32_t part = 1; part <= FMaxParts; ++part) DeleteFileIfExists(PartFileName(part));
}

bool TebCSFileDirect::OpenLogFile(const std::string& fileName) {
  try {
    if (FileExists(fileName)) {
      FLogFile = std::make_unique<TFileStream>(fileName, fmOpenWrite | fmShareDenyWrite);
      if (FTailCheckedFile != fileName) {
        CutTornTail(fileName);
        FTailCheckedFile = fileName;
      }
    } else if (!FolderOf(fileName).empty() && DirectoryExists(FolderOf(fileName))) {
      // Log files can hold patient and user details: only their owner may read them, or in a
      // group-shared installation the members of its group.
      const unsigned rights = SharedFileMode(FolderOf(fileName));
      FLogFile = std::make_unique<TFileStream>(fileName, fmCreate | fmShareDenyWrite, rights);
      // Exactly, whatever the umask: the group's members write to one log file.
      if (::fchmod(FLogFile->Handle(), rights) != 0) {
        // The owner writes in any case; the group's members then log nothing to this file.
      }
    } else {
      if (!FSilentErrors) throw ECSFileDirect("Log file path is invalid: %s", {fileName});
      return false;
    }
  } catch (const ECSFileDirect&) {
    throw;
  } catch (const std::bad_alloc&) {
    FLogFile.reset();
    throw;
  } catch (const std::exception&) {
    FLogFile.reset();
    if (!FSilentErrors)
      RaiseOuterException(ECSFileDirect("Log file could not be opened: %s", {fileName}));
    return false;
  }
  FLogFileCreated = true;
  return true;
}

bool TebCSFileDirect::JumpToEndOfFile() {
  if (!FLogFile) {
    Assert(false, "FLogFile unassigned in JumpToEndOfFile");
    return false;
  }
  try {
    FLogFile->Seek(0, soEnd);
    return true;
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    return false;
  }
}

bool TebCSFileDirect::CheckLogSize() {
  if (!FLogFile) {
    Assert(false, "FLogFile unassigned");
    return false;
  }
  if (FMaxSize == 0) return true;
  const auto limit = static_cast<std::int64_t>(FMaxSize) * 1024;
  if (FLogFile->Size() < limit) return true;

  CloseLogFile();
  if (FMaxParts > 1) {
    // Part 1 goes only once it has moved to part 2: a failed rename keeps its records, and the
    // writer appends to it until the next check can rotate.
    bool firstPartMoved = false;
    for (std::uint32_t part = FMaxParts - 1; part >= 1; --part) {
      DeleteFileIfExists(PartFileName(part + 1));
      const bool renamed = RenameFile(PartFileName(part), PartFileName(part + 1));
      if (part == 1) firstPartMoved = renamed;
    }
    if (firstPartMoved) DeleteFileIfExists(PartFileName(1));
  } else {
    DeleteFileIfExists(PartFileName(1));
  }
  FCurrLogFileName = PartFileName(1);
  // Part 1 is normally new and empty, but when it stayed (its rename or deletion failed) the
  // record goes after what it holds.
  return OpenLogFile(FCurrLogFileName) && JumpToEndOfFile();
}

void TebCSFileDirect::CutTornTail(const std::string& fileName) {
  try {
    const std::int64_t tornStart = TornTailStart(fileName);
    if (tornStart >= 0) FLogFile->SetSize(tornStart);
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // A file that cannot be read back is appended to as it is.
  }
}

std::int64_t TebCSFileDirect::WriteToLogFile(const void* buffer, std::int64_t count) {
  return FLogFile->Write(buffer, count);
}

bool TebCSFileDirect::WriteLogRecord(const TCodeSitePacket& packet) {
  const std::string record = CslRecordBytes(packet);
  const std::int64_t recordStart = FLogFile->Position();
  const std::int64_t written =
      WriteToLogFile(record.data(), static_cast<std::int64_t>(record.size()));
  if (written >= static_cast<std::int64_t>(record.size())) return true;
  // A partial record would make every reader lose step for the rest of the file: cut it off
  // again, and reopen the file for the next packet.
  LogWithoutRaising([&] { FLogFile->SetSize(recordStart); });
  CloseLogFile();
  if (!FSilentErrors)
    throw ECSFileDirect("Incomplete messages written to log file: %s", {FCurrLogFileName});
  return false;
}

}  // namespace halyard
