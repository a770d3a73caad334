// The streaming JSON writer: appends JSON text to a string builder call by call, without a value
// tree; child writers share their parent's output and keep their own separator and depth.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace halyard {

class TStringBuffer;

namespace ebJSON {

// Separate from the value encoder of json/JSONEncoder.h, which shares the name. Items are
// separated by ", "; with WantIndentation each item starts on a new line indented four blanks a
// level (CR LF). Begin and end calls are not checked for balance, but the depth never goes below
// 0.
class TJSONEncoder {
 public:
  // With a parent, writes into the parent's builder, which must outlive this writer.
  explicit TJSONEncoder(TJSONEncoder* parent = nullptr);
  ~TJSONEncoder();
  TJSONEncoder(const TJSONEncoder&) = delete;
  TJSONEncoder& operator=(const TJSONEncoder&) = delete;

  void beginstruct();
  void endstruct();
  void beginarray();
  void endarray();
  // Drops a pending separator; an own builder is emptied, a shared one left alone.
  void clear();
  // Reserves the separator before an item that a child writer is about to write.
  void ObjectStart();
  // Named values ("name":value); an empty name writes the value alone. put(name) writes null;
  // numbers that are not finite are written null.
  void put(std::string_view name);
  void put(std::string_view name, std::string_view s);
  void put(std::string_view name, const char* s) { put(name, std::string_view(s)); }
  void put(std::string_view name, std::int64_t n);
  void put(std::string_view name, int n) { put(name, static_cast<std::int64_t>(n)); }
  // 17 significant digits, enough to read the same double back.
  void put(std::string_view name, long double n);
  // 15 significant digits.
  void put(std::string_view name, double n);
  void put(std::string_view name, bool b);
  void putString(std::string_view value);
  // The name and ":", leaving the separator state to `doComma`.
  void putObjectName(std::string_view name, bool doComma);
  void putArrayName(std::string_view name);

  std::string asString() const;
  TStringBuffer& StringBuffer() { return *FStringBuffer; }
  bool WantIndentation() const { return FWantIndentation; }
  void SetWantIndentation(bool value) { FWantIndentation = value; }

 private:
  void BeginItem();
  void NewLineIndent();
  void WriteName(std::string_view name);
  void WriteQuoted(std::string_view s);
  void WriteNumber(std::string_view name, double value, bool exact);

  std::unique_ptr<TStringBuffer> FOwnBuffer;
  TStringBuffer* FStringBuffer;
  bool FChild;
  bool docomma = false;
  bool FWantIndentation = false;
  int level = 0;
};

}  // namespace ebJSON
}  // namespace halyard
