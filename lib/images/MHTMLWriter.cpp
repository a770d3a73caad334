// The MHTML message written through the mail library's parts and text connection, onto a sink
// that hands every sent byte to a stream.
#include "images/MHTMLWriter.h"

#include <random>

#include "core/Streams.h"
#include "wlt/wltLog.h"
#include "wlt/wltMime.h"
#include "wlt/wltSocks.h"
#include "wlt/wltTextConnection.h"

namespace halyard {

namespace {

// Writes a web page and its resources as one multipart/related message into a stream. AddPart
// collects the parts in memory; Write then sends the message headers, the page and each part
// through a mail text connection, whose transport is a sink that passes the bytes on to the
// stream. Parts are sent in the order of the part list, divided by a boundary drawn anew for each
// Write. Writing does not use up the page or the parts.
constexpr int kMHTMLHeaderLineLength = 998;

// Hands every byte the connection sends to a stream; nothing is ever received.
class TMHTMLStreamSink : public TwltTransport {
 public:
  // The sink starts out connected because there is nothing to connect to and Connect does nothing.
  // It keeps a reference, so the stream must outlive it.
  explicit TMHTMLStreamSink(TStream& stream) : FStream(stream) { SetConnectedFlag(true); }

  bool Accept(TwltTransport&) override { return false; }
  TwltTransport* AcceptConnection(TwltTransport&) override { return nullptr; }
  TwltTransport* QueueConnection(TwltTransport&) override { return nullptr; }
  TwltTransport* AcceptTransport(TComponent*) override { return nullptr; }
  void Close() override { SetConnectedFlag(false); }
  void Connect(const std::string&, int) override {}
  void Disconnect() override { SetConnectedFlag(false); }
  void Open() override {}
  std::string PeerIP() const override { return std::string(); }
  int PeerPort() const override { return 0; }
  std::string LocalIP() const override { return std::string(); }
  int LocalPort() const override { return 0; }
  bool Readable(int) override { return false; }
  int Recv(void*, int) override { return 0; }
  int Peek(void*, int) override { return 0; }
  bool ReadableBreak(TwltTransport&, int) override { return false; }
  bool Writeable(int) override { return true; }
  void Reset() override {}
  // The full length is reported back, so the connection sees no partial send and has nothing to
  // repeat.
  int Send(const void* buf, int len) override {
    FStream.WriteBuffer(buf, len);
    return len;
  }
  void setsockopt(int, int, const void*, int) override {}
  void shutdown(int) override {}

 private:
  TStream& FStream;
};

// A part held in memory and sent with its Content-Location.
class TMHTMLPart : public TwltMessagePart {
 public:
  TMHTMLPart(const std::string& contentType, const std::string& location, std::string bytes,
             bool asText)
      : FBytes(std::move(bytes)) {
    SetContentType(contentType);
    // The part's name carries the location, which send() writes as Content-Location; the page's
    // links find the part by that value.
    SetName(location);
    SetContentEncoding(asText ? "7bit" : "base64");
  }

  void SendBase64Body(TwltTextConnection& connection) override {
    std::unique_ptr<TStream> stream = OpenStreamForReading();
    connection.encode_base64(*stream);
  }
  // A file is no mail transaction: text goes as it is, without the dot-stuffing of the mail
  // encoders.
  void SendTextBody(TwltTextConnection& connection) override { connection.writeln(FBytes); }
  void SendQuotedPrintableBody(TwltTextConnection& connection) override {
    std::unique_ptr<TStream> stream = OpenStreamForReading();
    connection.encode_quoted_printable(*stream, true, true);
  }
  // Each call opens a new stream over the held bytes, so a part can be sent more than once.
  std::unique_ptr<TStream> OpenStreamForReading() override {
    return std::make_unique<TStringStream>(FBytes);
  }
  // Writes its own three headers, so a part carries no others, then an empty line that ends them.
  // The encoding set in the constructor decides which body method runs.
  void send(TwltTextConnection& connection) override {
    connection.send_line("Content-Type: " + ContentType(), false, kMHTMLHeaderLineLength);
    connection.send_line("Content-Location: " + Name(), false, kMHTMLHeaderLineLength);
    connection.send_line("Content-Transfer-Encoding: " + ContentEncoding(), false,
                         kMHTMLHeaderLineLength);
    connection.writeln(std::string());
    if (ContentEncoding() == "base64")
      SendBase64Body(connection);
    else
      SendTextBody(connection);
  }

 private:
  std::string FBytes;
};

// The fixed start is 15 characters long and 20 random digits follow. Write relies on that length
// when it cuts the digits out for the Message-ID.
std::string NewMHTMLBoundary() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> digits(0, 9);
  std::string boundary = "----=_NextPart_";
  for (int i = 0; i < 20; ++i) boundary += static_cast<char>('0' + digits(device));
  return boundary;
}

}  // namespace

TMHTMLWriter::TMHTMLWriter() : FParts(std::make_unique<TwltMessageParts>()) {}
// Defined here because the unique_ptr needs the complete TwltMessageParts type to delete it.
TMHTMLWriter::~TMHTMLWriter() = default;

void TMHTMLWriter::AddPart(const std::string& contentType, const std::string& location,
                           std::string bytes, bool asText) {
  auto part = std::make_unique<TMHTMLPart>(contentType, location, std::move(bytes), asText);
  // The check runs before Add, so if it raises, the part is discarded and the list stays as it
  // was.
  part->CheckHeaderValues();
  FParts->Add(std::move(part));
}

int TMHTMLWriter::PartCount() const { return FParts->Count(); }

void TMHTMLWriter::Write(TStream& stream) {
  // The sink is declared before the connection and so is destroyed after it, also when an
  // exception ends the method early.
  TMHTMLStreamSink sink(stream);
  TwltTextConnection connection;
  connection.SetTransport(&sink);
  // The page's boundary must not occur in it: a random one that does is drawn again.
  std::string boundary = NewMHTMLBoundary();
  while (FHTML.find(boundary) != std::string::npos) boundary = NewMHTMLBoundary();
  // The boundary must be quoted in this header because it contains "=".
  connection.writeln("Content-Type: multipart/related; boundary=\"" + boundary + "\"");
  connection.writeln("MIME-Version: 1.0");
  connection.writeln(std::string("X-Mailer: ") + kMHTMLMailer);
  connection.writeln("Date: " + RFC822DateNow());
  connection.writeln("Message-ID: <" + boundary.substr(15) + "@" + kMHTMLMailer + ">");
  // The empty line ends the message headers. The sentence after it lies before the first boundary,
  // where MIME readers ignore it.
  connection.writeln(std::string());
  connection.writeln("This is a multi-part message in MIME format.");
  connection.writeln(std::string());
  connection.writeln("--" + boundary);
  connection.writeln("Content-Type: text/html; charset=\"utf-8\"");
  connection.writeln("Content-Transfer-Encoding: 8bit");
  connection.writeln(std::string());
  // The page goes out unencoded, as the 8bit header above announces, and the line end added after
  // it puts the next boundary at the start of a line.
  connection.writeln(FHTML);
  for (int i = 0; i < FParts->Count(); ++i) {
    connection.writeln("--" + boundary);
    FParts->Parts(i).send(connection);
  }
  // The trailing "--" marks the end of the whole message. With no parts added it directly follows
  // the page.
  connection.writeln("--" + boundary + "--");
  // Flushing has to come before the transport is detached, or bytes still held by the connection
  // would not reach the stream.
  connection.flush();
  connection.SetTransport(nullptr);
}

}  // namespace halyard
