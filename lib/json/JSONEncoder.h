// Writing JSON values as text: the encoder base with lazily written indentation, the in-memory
// encoder behind asText and compactText, the stream encoder behind SaveToStream, and the string
// writer they share.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace halyard {

class TStream;

// Where encoded text goes, and the layout. Indentation is owed after a line break and written
// just before the next character, so an Unindent right after a break pulls the closing bracket
// back a level.
class TJSONEncoder {
 public:
  TJSONEncoder(int indentSize, char indentChar);
  virtual ~TJSONEncoder();
  TJSONEncoder(const TJSONEncoder&) = delete;
  TJSONEncoder& operator=(const TJSONEncoder&) = delete;

  virtual std::string GetData() = 0;
  // Whether characters above 127 may be written as they are.
  virtual bool GetSupportsUnicode() = 0;
  // The base operations only write the indentation owed; each encoder then adds its own text.
  virtual void AddChar(char32_t ch);
  virtual void AddAnsiChar(char ch);
  virtual void AddIndentChar() = 0;
  virtual void AddString(std::string_view text);
  virtual void AddAnsiString(std::string_view text);
  virtual void newline();

  void Indent();
  void Unindent();
  void QueueIndents(int count);
  void FlushIndents();

  // What the value writers call: appended straight to the sink of an in-memory encoder when no
  // indentation is owed, otherwise the virtual operations above.
  void PutAnsiChar(char ch) {
    if (ansiSink && queued_indents == 0) ansiSink->push_back(ch);
    else AddAnsiChar(ch);
  }
  void PutString(std::string_view text) {
    if (sink && queued_indents == 0) sink->append(text);
    else AddString(text);
  }
  void PutAnsiString(std::string_view text) {
    if (ansiSink && queued_indents == 0) ansiSink->append(text);
    else AddAnsiString(text);
  }
  // The text that JSON strings may be escaped straight into: the sink when no indentation is
  // owed (an in-memory encoder writes Unicode as it stands), else null.
  std::string* StringSink() const { return queued_indents == 0 ? sink : nullptr; }

  bool formatted = false;

 protected:
  // The text of an encoder whose AddAnsiChar, AddString and AddAnsiString only append their
  // bytes after the indentation owed, characters above 127 as they stand; null for the others.
  std::string* sink = nullptr;
  // The same for AddAnsiChar, AddAnsiString and AddIndentChar alone (ASCII text as it stands).
  std::string* ansiSink = nullptr;
  char indent_char;
  int indent_count = 0;
  int indent_size;
  int queued_indents = 0;
};

// Collects UTF-8 text in memory, CR LF line breaks.
class TJSONStringEncoder final : public TJSONEncoder {
 public:
  TJSONStringEncoder(int indentSize, char indentChar);
  ~TJSONStringEncoder() override;

  std::string GetData() override;
  // Makes room for `bytes` of text at once; a large room is backed by large pages.
  void Reserve(std::size_t bytes);
  // The text collected, handed over without a copy (unless it filled less than half of the room
  // made for it); the encoder is empty afterwards.
  std::string TakeData();
  bool GetSupportsUnicode() override { return true; }
  void AddChar(char32_t ch) override;
  void AddAnsiChar(char ch) override;
  void AddIndentChar() override;
  void AddString(std::string_view text) override;
  void AddAnsiString(std::string_view text) override;
  void newline() override;

 private:
  std::string FText;
};

// Writes to a stream (not owned) as 7-bit text: every character above 127 goes out as a "\u"
// escape, so what is saved reads back the same. Short writes raise EStreamError "error writing
// char to stream" / "error writing string to stream"; GetData raises "TJSONAnsiStreamEncoder.Data
// property not supported.".
class TJSONAnsiStreamEncoder : public TJSONEncoder {
 public:
  TJSONAnsiStreamEncoder(TStream& stream, int indentSize, char indentChar);

  std::string GetData() override;
  bool GetSupportsUnicode() override { return false; }
  // A character above 127 is written as its escape.
  void AddChar(char32_t ch) override;
  void AddAnsiChar(char ch) override;
  void AddIndentChar() override;
  void AddString(std::string_view text) override;
  void AddAnsiString(std::string_view text) override;
  void newline() override;

  // When the stream is a plain TMemoryStream, which takes every write whole, bytes are held here
  // and written in large pieces: the same bytes in the end, without a stream call per byte.
  // Flush must then be called once the value is written (other streams: does nothing).
  void HoldForMemoryStream();
  void Flush();

 private:
  void WriteByte(char byte) {
    if (FHolding) {
      FHeld.push_back(byte);
      if (FHeld.size() >= kHeldLimit) Flush();
    } else {
      WriteOneByte(byte);
    }
  }
  void WriteOneByte(char byte);
  void WriteBytes(std::string_view bytes);

  static constexpr std::size_t kHeldLimit = 65536;
  TStream& s;
  bool FHolding = false;
  std::string FHeld;
};

// Writes `text` as one quoted JSON string: backslash escapes for quote, backslash and the control
// characters (\b \t \n \f \r, others \u00xx); characters above 127 unchanged where the encoder
// supports Unicode, else as \uxxxx (two escapes above U+FFFF). The solidus is never escaped.
void JSONStringEncode(std::string_view text, TJSONEncoder& encoder);

// Appends the escaped body of `text` (no quotes) to `out`: the escapes of JSONStringEncode for a
// Unicode encoder. Shared with the streaming writer.
void AppendJSONEscaped(std::string& out, std::string_view text);

}  // namespace halyard
