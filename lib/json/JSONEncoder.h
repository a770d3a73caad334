// Writing JSON values as text: the encoder base with lazily written indentation, the in-memory
// encoder behind asText and compactText, the stream encoder behind SaveToStream, and the string
// writer they share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halyard {

class TStream;

// The room an in-memory encoder writes into: its text, whose size is held a window ahead of the
// cursor while it is written (the bytes past the cursor are not text yet), so that a byte written
// costs a store and a compare rather than a string append. The capacity doubles when full; a
// large one is advised to large pages and prefaulted before it is first written.
class TJSONTextRoom {
 public:
  // Writing goes on after the bytes `text` holds.
  void Open(std::string& text);
  // The text's size becomes what was written; Open again to go on.
  void Close();
  // Room for at least `bytes` more, written from the pointer returned; Commit says how far.
  __attribute__((always_inline)) char* Claim(std::size_t bytes) {
    if (static_cast<std::size_t>(FEnd - FCursor) < bytes) Grow(bytes);
    return FCursor;
  }
  void Commit(char* end) { FCursor = end; }
  void Put(char ch) { *Claim(1) = ch, ++FCursor; }
  void Put(std::string_view bytes) {
    std::char_traits<char>::copy(Claim(bytes.size()), bytes.data(), bytes.size());
    FCursor += bytes.size();
  }
  void PutRepeated(std::size_t count, char ch) {
    std::char_traits<char>::assign(Claim(count), count, ch);
    FCursor += count;
  }

 private:
  void Grow(std::size_t bytes);

  std::string* FText = nullptr;
  char* FCursor = nullptr;
  char* FEnd = nullptr;
};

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

  // What the value writers call: written straight into the room of an in-memory encoder (or the
  // ASCII sink) when no indentation is owed, otherwise the virtual operations above.
  __attribute__((always_inline)) void PutAnsiChar(char ch) {
    if (queued_indents == 0 && room) room->Put(ch);
    else PutAnsiCharSlow(ch);
  }
  __attribute__((always_inline)) void PutString(std::string_view text) {
    if (queued_indents == 0 && room) room->Put(text);
    else AddString(text);
  }
  __attribute__((always_inline)) void PutAnsiString(std::string_view text) {
    if (queued_indents == 0 && room) room->Put(text);
    else PutAnsiStringSlow(text);
  }
  // The room JSON strings may be escaped straight into: an in-memory encoder's when no
  // indentation is owed (it writes Unicode as it stands), else null.
  TJSONTextRoom* TextRoom() const { return queued_indents == 0 ? room : nullptr; }

  bool formatted = false;

 protected:
  // The Put operations without a room: the ASCII sink, or the virtual operations.
  void PutAnsiCharSlow(char ch);
  void PutAnsiStringSlow(std::string_view text);

  // The room of an encoder whose AddAnsiChar, AddString, AddAnsiString and AddIndentChar only
  // write their bytes after the indentation owed, characters above 127 as they stand; null for
  // the others.
  TJSONTextRoom* room = nullptr;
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
  TJSONTextRoom FRoom;
};

// Writes to a stream (not owned) as 7-bit text: every character above 127 goes out as a "\u"
// escape, so what is saved reads back the same. Bytes are held and written to the stream in
// blocks of about kBlockSize; Flush writes what is held and must be called once the value is
// written (the destructor writes what is left, without raising). When the stream stops taking
// bytes, the character or string it stopped in fails as it did written alone: EStreamError
// "error writing char to stream" / "error writing string to stream", the stream keeping what it
// took. GetData raises "TJSONAnsiStreamEncoder.Data property not supported.".
class TJSONAnsiStreamEncoder : public TJSONEncoder {
 public:
  static constexpr std::size_t kBlockSize = 65536;

  TJSONAnsiStreamEncoder(TStream& stream, int indentSize, char indentChar);
  ~TJSONAnsiStreamEncoder() override;

  std::string GetData() override;
  bool GetSupportsUnicode() override { return false; }
  // A character above 127 is written as its escape.
  void AddChar(char32_t ch) override;
  void AddAnsiChar(char ch) override;
  void AddIndentChar() override;
  void AddString(std::string_view text) override;
  void AddAnsiString(std::string_view text) override;
  void newline() override;

  void Flush();

 private:
  void WriteByte(char byte) {
    FHeld.push_back(byte);
    if (FTracking) FWrites.push_back(static_cast<std::uint32_t>(FHeld.size()) << 1);
    if (FHeld.size() >= kBlockSize) Flush();
  }
  void WriteBytes(std::string_view bytes);
  // Writes the rest of the held bytes once the stream has taken `taken` of them: the character
  // or string it stopped in alone, then the rest again.
  void FinishShortBlock(std::size_t taken);

  TStream& s;
  std::string FHeld;
  // Whether the held writes are tracked: for every stream but a plain TMemoryStream, which takes
  // every write whole (its bytes are then taken straight by the value writers).
  bool FTracking;
  // Per held write, where it ends in FHeld, shifted left by one, plus 1 for a string.
  std::vector<std::uint32_t> FWrites;
};

// Writes `text` as one quoted JSON string: backslash escapes for quote, backslash and the control
// characters (\b \t \n \f \r, others \u00xx); characters above 127 unchanged where the encoder
// supports Unicode, else as \uxxxx (two escapes above U+FFFF). The solidus is never escaped.
void JSONStringEncode(std::string_view text, TJSONEncoder& encoder);

// Appends the escaped body of `text` (no quotes) to `out`: the escapes of JSONStringEncode for a
// Unicode encoder. Shared with the streaming writer.
void AppendJSONEscaped(std::string& out, std::string_view text);
// `text` quoted and escaped as above, into `room`.
void AppendJSONQuoted(TJSONTextRoom& room, std::string_view text);

}  // namespace halyard
