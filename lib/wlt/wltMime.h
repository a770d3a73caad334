// The MIME parts of a mail message: attachments from a file or from memory, the list that owns
// them, and the splitter that turns a received multipart body (a form upload) into attachments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

class TStream;
class TwltTextConnection;
class TwltMessageParts;

// Raises EwltException "Invalid header value" when `value` holds a CR or LF: a value that goes
// into a header line must not start a line of its own (header or SMTP command injection).
void CheckHeaderValue(std::string_view value);

// One part after the text of a message: its content headers and how its body is written.
class TwltMessagePart {
 public:
  virtual ~TwltMessagePart();
  TwltMessagePart(const TwltMessagePart&) = delete;
  TwltMessagePart& operator=(const TwltMessagePart&) = delete;

  const std::string& ContentEncoding() const { return FContentEncoding; }
  void SetContentEncoding(const std::string& value) { FContentEncoding = value; }
  const std::string& ContentType() const { return FContentType; }
  void SetContentType(const std::string& value) { FContentType = value; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& value) { FName = value; }
  const std::string& ContentId() const { return FContentId; }
  void SetContentId(const std::string& value) { FContentId = value; }

  virtual void SendBase64Body(TwltTextConnection& connection) = 0;
  virtual void SendTextBody(TwltTextConnection& connection) = 0;
  virtual void SendQuotedPrintableBody(TwltTextConnection& connection) = 0;
  // A new stream over the part's bytes; the caller frees it.
  virtual std::unique_ptr<TStream> OpenStreamForReading() = 0;
  // The part's header lines and body, after the boundary line the message wrote.
  virtual void send(TwltTextConnection& connection) = 0;
  // CheckHeaderValue for every value send puts into a header line; the message calls it for all
  // its parts before it writes a byte.
  virtual void CheckHeaderValues() const;

 protected:
  TwltMessagePart() = default;

 private:
  std::string FContentEncoding;
  std::string FContentType;
  std::string FName;
  std::string FContentId;
};

// A part whose bytes come from a file; the shown file name sets the content type and encoding.
class TwltAttachment : public TwltMessagePart {
 public:
  // Adds a new attachment of the file at `path` to `parts`, which owns it.
  static TwltAttachment& Create(TwltMessageParts& parts, const std::string& path);

  const std::string& FileName() const { return FFileName; }
  // Keeps the file-name part of `value` and sets ContentType and ContentEncoding by its
  // extension: text/plain, text/html and text/xml in quoted-printable, image/<ext> and
  // application/<ext> in base64 (no extension counts as "txt").
  void SetFileName(const std::string& value);
  const std::string& StoredPathName() const { return FStoredPathName; }
  void SetStoredPathName(const std::string& value) { FStoredPathName = value; }

  void SendBase64Body(TwltTextConnection& connection) override;
  void SendTextBody(TwltTextConnection& connection) override;
  void SendQuotedPrintableBody(TwltTextConnection& connection) override;
  // The file StoredPathName, opened for reading.
  std::unique_ptr<TStream> OpenStreamForReading() override;
  void send(TwltTextConnection& connection) override;
  void CheckHeaderValues() const override;
  // Kept for callers of the message interface; it writes nothing.
  void SaveToFile(const std::string&) {}

 protected:
  TwltAttachment();

 private:
  std::string FFileName;
  std::string FStoredPathName;
};

// An attachment whose bytes are held in memory.
class TwltMemAttachment : public TwltAttachment {
 public:
  // Adds a new, empty memory attachment to `parts`, which owns it.
  static TwltMemAttachment& Create(TwltMessageParts& parts);

  const std::vector<std::uint8_t>& Content() const { return FContent; }
  void SetContent(std::vector<std::uint8_t> content) { FContent = std::move(content); }
  // Content := a copy of `length` bytes at `buffer` (empty for 0).
  void SetContentFromBuffer(const void* buffer, std::size_t length);
  // A stream over Content.
  std::unique_ptr<TStream> OpenStreamForReading() override;

 protected:
  TwltMemAttachment() = default;

 private:
  std::vector<std::uint8_t> FContent;
};

// The parts of a message, in the order they are sent; the list owns them.
class TwltMessageParts {
 public:
  TwltMessageParts();
  ~TwltMessageParts();
  TwltMessageParts(const TwltMessageParts&) = delete;
  TwltMessageParts& operator=(const TwltMessageParts&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  // The part at `index` (EListError outside the list).
  TwltMessagePart& Parts(int index) const;
  // The part at `index` as an attachment; EInvalidCast "Invalid class typecast" for a part of
  // another class.
  TwltAttachment& Items(int index) const;
  // Takes ownership of `part` and appends it.
  TwltMessagePart& Add(std::unique_ptr<TwltMessagePart> part);
  // Frees every part.
  void Clear();
  // The first part whose ContentId equals `id` exactly, or null.
  TwltMessagePart* GetByContentId(const std::string& id) const;

  // Splits a multipart body into memory attachments, one per part, by the boundary parameter of
  // `contentType`. A body without the boundary adds nothing. Raises Exception "no boundary
  // specified for multipart document.", EQDException "bad content boundary - <line>" and
  // Exception "missing content boundary"; parts taken before a failure stay in the list.
  void ExtractMultiPartDocument(const std::string& contentType, std::string_view data);
  void ExtractMultiPartDocument(const std::string& contentType,
                                const std::vector<std::uint8_t>& data);
  // The bytes from the stream's position to its end; nothing left extracts nothing, whatever
  // the content type.
  void ExtractMultiPartDocument(const std::string& contentType, TStream& stream);

 private:
  std::vector<std::unique_ptr<TwltMessagePart>> FItems;
};

}  // namespace halyard
