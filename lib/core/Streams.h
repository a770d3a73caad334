// The class library's streams: the abstract stream with its buffer and copy helpers, memory,
// byte, string, read-only memory-block and file streams, and whole-file load and save helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// File stream open modes. The low bits choose the access; the share-mode bits are accepted for
// compatibility and ignored, as Linux has no mandatory share modes.
constexpr std::uint16_t fmCreate = 0xFF00;
constexpr std::uint16_t fmOpenRead = 0x0000;
constexpr std::uint16_t fmOpenWrite = 0x0001;
constexpr std::uint16_t fmOpenReadWrite = 0x0002;
constexpr std::uint16_t fmShareCompat = 0x0000;
constexpr std::uint16_t fmShareExclusive = 0x0010;
constexpr std::uint16_t fmShareDenyWrite = 0x0020;
constexpr std::uint16_t fmShareDenyRead = 0x0030;
constexpr std::uint16_t fmShareDenyNone = 0x0040;

// A sequence of bytes with a current position. Read and Write move as many bytes as they can and
// return the count; ReadBuffer and WriteBuffer insist on the whole count.
class TStream {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream();

  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  // Returns the new position. A position before the start raises EStreamError.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  std::int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, soBeginning); }
  virtual std::int64_t Size();
  // Streams that cannot change their size raise EStreamError.
  virtual void SetSize(std::int64_t newSize);

  // Raise EReadError "Stream read error" / EWriteError "Stream write error" when fewer than
  // `count` bytes move.
  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);
  // Copies `count` bytes from the source's position; a count of 0 (or less) copies the whole
  // source from its start. Returns the number of bytes copied.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// A stream held in memory. Writing past the end grows it; a gap left by seeking past the end
// reads as zero bytes.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }
  // Keeps the position unless it lies past the new end, where it moves to the end.
  void SetSize(std::int64_t newSize) override;

  // The content; valid until the next operation that changes the size.
  char* Memory() { return FData.data(); }
  const char* Memory() const { return FData.data(); }
  void Clear();
  // Room for `capacity` bytes before writing past the end moves the content: a writer that knows
  // roughly how much it will write asks once instead of the content being copied as it grows.
  // Never less than the size; the size is unchanged.
  void SetCapacity(std::int64_t capacity);

  // Replace the content with the whole of the source (read from its start); the position is kept
  // as SetSize keeps it.
  void LoadFromStream(TStream& source);
  void LoadFromFile(const std::string& fileName);
  // Write the whole content, whatever the position.
  void SaveToStream(TStream& dest) const;
  void SaveToFile(const std::string& fileName) const;

 protected:
  std::string FData;
  std::int64_t FPosition = 0;
};

// A memory stream made from, and handing out, a byte array.
class TBytesStream : public TMemoryStream {
 public:
  TBytesStream() = default;
  explicit TBytesStream(const std::vector<std::uint8_t>& bytes);
  std::vector<std::uint8_t> Bytes() const;
};

// A memory stream over UTF-8 text.
class TStringStream : public TBytesStream {
 public:
  TStringStream() = default;
  explicit TStringStream(std::string_view text);

  // The whole content as text.
  const std::string& DataString() const { return FData; }
  // Up to `count` bytes from the position, as text.
  std::string ReadString(std::int64_t count);
  void WriteString(std::string_view text);
};

// Reads a caller's memory block in place; it neither copies nor frees the block.
class TMemStream : public TStream {
 public:
  TMemStream(const void* buffer, std::int64_t size);

  std::int64_t Read(void* buffer, std::int64_t count) override;
  // Raises EStreamError: the block is read-only.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return FSize; }

 private:
  const char* FBuffer;
  std::int64_t FSize;
  std::int64_t FPosition = 0;
};


// A stream over an open file. The descriptor is closed when the stream is destroyed.
class TFileStream : public TStream {
 public:
  // `mode` is fmCreate (create or truncate, open for reading and writing) or one of the fmOpen*
  // modes, each possibly combined with share-mode bits. `rights` are the permission bits of a
  // created file, before the process's umask. Raises EFCreateError "Cannot create file
  // "<name>". <system message>" or EFOpenError "Cannot open file "<name>". <system message>".
  TFileStream(const std::string& fileName, std::uint16_t mode, unsigned rights = 0666);
  ~TFileStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override;
  // Raises EStreamError when the file cannot be truncated or extended.
  void SetSize(std::int64_t newSize) override;

  const std::string& FileName() const { return FFileName; }
  int Handle() const { return FHandle; }

 private:
  std::string FFileName;
  int FHandle = -1;
};

// The whole content of a file. Raises EFOpenError when it cannot be opened and EReadError when
// reading fails.
std::string ReadFileToString(const std::string& fileName);
// Creates or truncates the file and writes `bytes` to it. Raises EFCreateError when it cannot be
// created and EWriteError when writing fails.
void WriteStringToFile(const std::string& fileName, std::string_view bytes);

}  // namespace halyard
