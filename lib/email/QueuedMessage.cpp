// The queue file of a queued e-mail.
#include "email/QueuedMessage.h"

#include <algorithm>
#include <cstring>

#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/Utf8.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/SetAsideFiles.h"

namespace halyard {
namespace {

// These values stand in queue files already written, so changing one makes those files unreadable.
// kNull can end a list because no string is stored with tag 0.
enum : std::uint8_t {
  kNull = 0,
  kList = 1,
  kInt8 = 2,
  kInt16 = 3,
  kInt32 = 4,
  kString = 6,
  kLString = 12,
  kDate = 17,
  kWString = 18,
  kUtf8String = 20,
};

// The binary search finds the first element not less than the value, which is where an equal one
// would sit and where a new one belongs. It needs a list that is already sorted. Comparison is by
// bytes, so two addresses that differ only in letter case are both kept.
void InsertSorted(std::vector<std::string>& list, const std::string& value) {
  auto at = std::lower_bound(list.begin(), list.end(), value);
  if (at == list.end() || *at != value) list.insert(at, value);
}

// ---- Writing

class TWriter {
 public:
  void Byte(std::uint8_t value) { FOut.push_back(static_cast<char>(value)); }
  void Raw(const void* data, std::size_t size) {
    FOut.append(static_cast<const char*>(data), size);
  }
  template <class T>
  void Little(T value) {
    // Shifting instead of copying memory gives the same file whatever the byte order of the host:
    // 0x0102 in two bytes is written as 02 01.
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      Byte(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
    }
  }
  // Takes the narrowest form that holds the value: 127 is stored as 02 7F, 128 as 03 80 00 and
  // -129 as 03 7F FF.
  void Integer(std::int32_t value) {
    if (value >= -128 && value <= 127) {
      Byte(kInt8);
      Little<std::uint8_t>(static_cast<std::uint8_t>(value));
    } else if (value >= -32768 && value <= 32767) {
      Byte(kInt16);
      Little<std::uint16_t>(static_cast<std::uint16_t>(value));
    } else {
      Byte(kInt32);
      Little<std::uint32_t>(static_cast<std::uint32_t>(value));
    }
  }
  void Date(TDateTime value) {
    Byte(kDate);
    std::uint64_t bits;
    // Copies the bit pattern of the double; a cast would convert the number and lose the time of
    // day.
    std::memcpy(&bits, &value, sizeof bits);
    Little<std::uint64_t>(bits);
  }
  void String(std::string_view utf8) {
    // QueueStringTag gives kString only up to 255 bytes, which is why the size fits the one-byte
    // length below.
    const std::uint8_t tag = QueueStringTag(utf8);
    Byte(tag);
    switch (tag) {
      case kString:
        Byte(static_cast<std::uint8_t>(utf8.size()));
        Raw(utf8.data(), utf8.size());
        break;
      case kLString:
      case kUtf8String:
        Little<std::uint32_t>(static_cast<std::uint32_t>(utf8.size()));
        Raw(utf8.data(), utf8.size());
        break;
      default: {
        const std::u16string units = Utf8ToUtf16(utf8);
        Little<std::uint32_t>(static_cast<std::uint32_t>(units.size()));
        for (char16_t unit : units) Little<std::uint16_t>(static_cast<std::uint16_t>(unit));
      }
    }
  }
  // No count is stored, the closing kNull ends the list: {"a"} becomes 01 06 01 61 00.
  void List(const std::vector<std::string>& items) {
    Byte(kList);
    for (const std::string& item : items) String(item);
    Byte(kNull);
  }
  // Moves the buffer out, so it is called last, once everything is written.
  std::string Take() { return std::move(FOut); }

 private:
  std::string FOut;
};

// ---- Reading: every read is bounded by the bytes there are.

class TReader {
 public:
  // Only a view is kept, so the bytes must outlive the reader.
  explicit TReader(std::string_view bytes) : FIn(bytes) {}

  bool AtEnd() const { return FPos >= FIn.size(); }
  std::size_t Position() const { return FPos; }
  // The position must not lie beyond the end of the input, because Need subtracts it from the size
  // in unsigned arithmetic.
  void Seek(std::size_t position) { FPos = position; }
  // Whether a string read so far held text that is no UTF-8 or UTF-16, read as U+FFFD.
  bool Replaced() const { return FReplaced; }
  std::uint8_t Byte() {
    Need(1);
    return static_cast<std::uint8_t>(FIn[FPos++]);
  }
  std::uint8_t PeekByte() {
    Need(1);
    return static_cast<std::uint8_t>(FIn[FPos]);
  }
  template <class T>
  T Little() {
    Need(sizeof(T));
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      // The inner cast to an unsigned byte keeps a byte of 0x80 or more from being sign-extended
      // over the higher bytes.
      value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(FIn[FPos + i])) << (8 * i);
    }
    FPos += sizeof(T);
    return static_cast<T>(value);
  }
  std::string Bytes(std::uint64_t count) {
    Need(count);
    std::string out(FIn.substr(FPos, count));
    FPos += count;
    return out;
  }
  std::int32_t Integer() {
    switch (Byte()) {
      // Passing through the signed type of the same width restores the sign: the byte FF gives -1,
      // not 255.
      case kInt8: return static_cast<std::int8_t>(Little<std::uint8_t>());
      case kInt16: return static_cast<std::int16_t>(Little<std::uint16_t>());
      case kInt32: return static_cast<std::int32_t>(Little<std::uint32_t>());
      default: Damaged();
    }
  }
  TDateTime Date() {
    if (Byte() != kDate) Damaged();
    const std::uint64_t bits = Little<std::uint64_t>();
    TDateTime value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // Always UTF-8: the single-byte forms are text in the system code page (older writers put
  // any byte there), and ill-formed UTF-8 or UTF-16 gives U+FFFD, so that what is read is written
  // back the same way.
  std::string String() {
    switch (Byte()) {
      case kString: return DecodeText(Bytes(Byte()), teANSI);
      case kLString: return DecodeText(Bytes(Little<std::uint32_t>()), teANSI);
      case kUtf8String: {
        const std::string bytes = Bytes(Little<std::uint32_t>());
        std::string text = Utf8Sanitize(bytes);
        // Text that differs from the raw bytes shows that something was replaced. The flag is
        // never reset, so one such string marks the whole input.
        FReplaced = FReplaced || text != bytes;
        return text;
      }
      case kWString: {
        const std::uint64_t count = Little<std::uint32_t>();
        // Checked before the reserve, so that a damaged count raises EReadError instead of asking
        // for a huge allocation. The count is held in 64 bits, so doubling it cannot overflow.
        Need(count * 2);
        std::u16string units;
        units.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
          units.push_back(static_cast<char16_t>(Little<std::uint16_t>()));
        }
        std::string text = Utf16ToUtf8(units);
        // Converting back and comparing reveals a replacement: an unpaired surrogate returns as
        // U+FFFD and no longer matches.
        FReplaced = FReplaced || Utf8ToUtf16(text) != units;
        return text;
      }
      default: Damaged();
    }
  }
  std::vector<std::string> List() {
    if (Byte() != kList) Damaged();
    std::vector<std::string> items;
    while (PeekByte() != kNull) items.push_back(String());
    // Steps over the kNull that PeekByte saw but did not consume. A list cut off before it raises
    // EReadError in the loop above.
    ++FPos;
    return items;
  }

  [[noreturn]] static void Damaged() { throw EReadError(kQueueFileDamaged); }

 private:
  void Need(std::uint64_t count) const {
    // Compares with the bytes left rather than testing FPos + count, a sum that a large count
    // could overflow.
    if (count > FIn.size() - FPos) Damaged();
  }

  std::string_view FIn;
  std::size_t FPos = 0;
  bool FReplaced = false;
};

}  // namespace

// The sizes decide first. "é" has 2 bytes and 1 unit, 2 >= 2, so it is kWString. "aé" has 3 bytes
// and 2 units, 3 < 4, and is not ASCII, so it is kUtf8String. "ab" has 2 bytes and 2 units, 2 < 4,
// and is ASCII, so it is kString.
std::uint8_t QueueStringTag(std::string_view utf8) {
  const std::size_t units = Utf8ToUtf16(utf8).size();
  if (utf8.empty() || utf8.size() >= 2 * units) return kWString;
  const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                 [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
  if (!ascii) return kUtf8String;
  return utf8.size() <= 255 ? kString : kLString;
}

TBaseMessage::TBaseMessage() : CreationDate(Now()) {}

// Addresses may come in any order and repeated. The argument must not be the list MailTo()
// returns, since that is emptied before the loop reads it.
void TBaseMessage::SetMailTo(const std::vector<std::string>& list) {
  FMailTo.clear();
  for (const std::string& address : list) InsertSorted(FMailTo, address);
}
void TBaseMessage::SetMailCC(const std::vector<std::string>& list) {
  FMailCC.clear();
  for (const std::string& address : list) InsertSorted(FMailCC, address);
}
void TBaseMessage::AddMailTo(const std::string& address) { InsertSorted(FMailTo, address); }
void TBaseMessage::AddMailCC(const std::string& address) { InsertSorted(FMailCC, address); }

std::string TBaseMessage::GetAttachment(std::size_t index) const {
  return index < FAttachment.size() ? FAttachment[index] : std::string();
}
void TBaseMessage::SetAttachment(std::size_t index, const std::string& text) {
  // Growing fills the gap with empty strings: setting position 2 of an empty list gives a count of
  // 3, with 0 and 1 empty.
  if (index >= FAttachment.size()) FAttachment.resize(index + 1);
  FAttachment[index] = text;
}
std::string TBaseMessage::GetAttachmentFileNames(std::size_t index) const {
  return index < FAttachmentFileNames.size() ? FAttachmentFileNames[index] : std::string();
}
// This list grows independently of the attachments, so an attachment may have no name here and the
// getter then gives "".
void TBaseMessage::SetAttachmentFileNames(std::size_t index, const std::string& name) {
  if (index >= FAttachmentFileNames.size()) FAttachmentFileNames.resize(index + 1);
  FAttachmentFileNames[index] = name;
}

bool TBaseMessage::isXMLAdminMessage() const {
  return MessageBody.find(kXMLReportMarker) != std::string::npos;
}

// The order of these calls is the file format. Nothing in the bytes names an item, so
// LoadFromString has to read in exactly this order and the two must change together.
std::string TBaseMessage::AsString() const {
  TWriter out;
  out.String(Mailserver);
  out.String(MailFrom);
  out.String(Subject);
  out.String(MessageBody);
  out.Integer(FailCount);
  out.Date(CreationDate);
  out.List(FMailTo);
  out.List(FMailCC);
  out.List(FAttachment);
  out.List(MessageHeaders);
  out.List(FAttachmentFileNames);
  out.String(FileExtension);
  out.Integer(ConnectFailures);
  return out.Take();
}

void TBaseMessage::SaveToStream(TStream& stream) const {
  const std::string bytes = AsString();
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

// Reads into a separate message and moves the fields over after the last read, so an exception
// from a required item leaves this object as it was. PersistFile, MessageSent and the sending
// settings are not touched.
void TBaseMessage::LoadFromString(std::string_view bytes) {
  TReader in(bytes);
  TBaseMessage read;
  read.Mailserver = in.String();
  read.MailFrom = in.String();
  read.Subject = in.String();
  read.MessageBody = in.String();
  read.FailCount = in.Integer();
  read.CreationDate = in.Date();
  // Goes through the setter, so that a file with unsorted or repeated recipients still gives a
  // sorted list without duplicates.
  read.SetMailTo(in.List());
  read.SetMailCC(in.List());
  read.FAttachment = in.List();
  read.MessageHeaders = in.List();
  read.FAttachmentFileNames = in.List();
  // Files of older versions end here. Anything else the reading stops at is left out, and the
  // file is kept beside before it is written again.
  std::string leftOut;
  // Reads one trailing item; inside, "read" is the callable passed in, not the message. A failure
  // at the very end of the input with nothing consumed means the file stops before this item, and
  // the default applies without a note in leftOut.
  const auto optional = [&](auto read, auto absent) {
    const std::size_t start = in.Position();
    try {
      read();
    } catch (const EReadError&) {
      absent();
      if (!in.AtEnd() || in.Position() != start)
        leftOut = "an item that does not read, at byte " + std::to_string(start);
      // Reading on from the middle of an unreadable item would take its bytes for something else.
      // From the end, the next optional item simply counts as absent and leaves leftOut alone.
      in.Seek(bytes.size());
    }
  };
  optional([&] { read.FileExtension = in.String(); },
           [&] { read.FileExtension = kQueueFileExtension; });
  optional([&] { read.ConnectFailures = in.Integer(); }, [&] { read.ConnectFailures = 0; });
  if (leftOut.empty() && !in.AtEnd())
    leftOut = std::to_string(bytes.size() - in.Position()) + " bytes after the last item";
  if (leftOut.empty() && in.Replaced()) leftOut = "text that is no UTF-8 or UTF-16";
  Mailserver = std::move(read.Mailserver);
  MailFrom = std::move(read.MailFrom);
  Subject = std::move(read.Subject);
  MessageBody = std::move(read.MessageBody);
  FailCount = read.FailCount;
  CreationDate = read.CreationDate;
  FMailTo = std::move(read.FMailTo);
  FMailCC = std::move(read.FMailCC);
  FAttachment = std::move(read.FAttachment);
  MessageHeaders = std::move(read.MessageHeaders);
  FAttachmentFileNames = std::move(read.FAttachmentFileNames);
  FileExtension = std::move(read.FileExtension);
  ConnectFailures = read.ConnectFailures;
  LoadLeftOut = std::move(leftOut);
  // Bytes from a string or stream belong to no known file, so a later save must not set one aside
  // on their account.
  FLoadedFrom.clear();
}

void TBaseMessage::LoadFromStream(TStream& stream) {
  // A position past the end gives a negative size, which becomes an empty string below;
  // LoadFromString then raises the damaged-file error.
  const std::int64_t size = stream.Size() - stream.Position();
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), '\0');
  stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  LoadFromString(bytes);
}

void TBaseMessage::SaveToFile(const std::string& fileName) {
  if (!LoadLeftOut.empty() && fileName == FLoadedFrom && FileExists(fileName)) {
    if (SetAsideUnreadableFile(fileName, LoadLeftOut, "TBaseMessage.SaveToFile").empty())
      throw EInOutError("Cannot set aside file \"" + fileName + "\"; it is left as it is");
  }
  LoadLeftOut.clear();
  TAtomicFileWriter writer(fileName);
  SaveToStream(writer);
  writer.Commit();
}

void TBaseMessage::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead);
  LoadFromStream(stream);
  // Has to follow the load, because LoadFromString clears the name.
  FLoadedFrom = fileName;
}

}  // namespace halyard
