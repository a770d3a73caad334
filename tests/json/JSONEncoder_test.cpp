// Writing values as text: compact and formatted layout, the string writer's escapes, the 7-bit
// stream encoder and the per-thread compact flag.
#include "json/JSONEncoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <thread>

#include "core/Streams.h"
#include "core/Utf8.h"
#include "json/JSONExceptions.h"
#include "json/JSONText.h"
#include "json/JSONValues.h"
#include "json/RegisterJSON.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TRef<TJSONObject> Example() {
  TRef<TJSONObject> object = MakeRef<TJSONObject>();
  TRef<IJSONArray> a = object->AddArray("a");
  a->Add(1.0);
  a->Add(2.0);
  object->Add("b", "x");
  return object;
}

std::string Saved(const TRef<IJSONValue>& root) {
  TMemoryStream stream;
  TJSONText::Create(root)->SaveToStream(stream);
  return std::string(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

TEST(JSONEncoder, CompactAndFormattedLayoutByteForByte) {
  TRef<IJSONValue> example(Example());
  struct Case {
    const char* what;
    TRef<IJSONValue> value;
    const char* compact;
    const char* formatted;
  };
  TRef<TJSONObject> nested = MakeRef<TJSONObject>();
  TRef<IJSONArray> k = nested->AddArray("k");
  k->Add(true);
  k->Add(TRef<IJSONValue>(MakeRef<TJSONNull>()));
  nested->AddObject("e");
  const Case cases[] = {
      {"example", example, R"({"a":[1,2],"b":"x"})",
       "{\r\n \"a\": [\r\n  1,\r\n  2\r\n ],\r\n \"b\": \"x\"\r\n}"},
      {"empty array", TRef<IJSONValue>(MakeRef<TJSONArray>()), "[]", "[\r\n]"},
      {"empty object", TRef<IJSONValue>(MakeRef<TJSONObject>()), "{}", "{\r\n}"},
      {"nested", TRef<IJSONValue>(nested), R"({"k":[true,null],"e":{}})",
       "{\r\n \"k\": [\r\n  true,\r\n  null\r\n ],\r\n \"e\": {\r\n }\r\n}"},
      {"scalar", TRef<IJSONValue>(MakeRef<TJSONString>("s")), R"("s")", R"("s")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.value->GetcompactText(), c.compact);
    EXPECT_EQ(c.value->GetasText(), c.formatted);
    EXPECT_EQ(Saved(c.value), c.formatted);
  }
}

TEST(JSONStringEncode, EscapesInMemoryAndThroughTheStream) {
  struct Case {
    std::string value;
    const char* inMemory;
    const char* throughStream;
  };
  const Case cases[] = {
      {"q\"b\\n\n", R"("q\"b\\n\n")", R"("q\"b\\n\n")"},
      {"\x01", R"("\u0001")", R"("\u0001")"},
      {"\b\t\f\r\x1f\x7f", "\"\\b\\t\\f\\r\\u001f\x7f\"", "\"\\b\\t\\f\\r\\u001f\x7f\""},
      {"a/b", R"("a/b")", R"("a/b")"},
      {"\xE2\x82\xAC", "\"\xE2\x82\xAC\"", R"("\u20ac")"},
      {"\xC3\xA9", "\"\xC3\xA9\"", R"("\u00e9")"},
      {"\xC3\xA9\n", "\"\xC3\xA9\\n\"", R"("\u00e9\n")"},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\"", R"("\ud83d\ude00")"},
      {"", R"("")", R"("")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.value));
    TRef<IJSONValue> value(MakeRef<TJSONString>(c.value));
    EXPECT_EQ(value->GetcompactText(), c.inMemory);
    EXPECT_EQ(Saved(value), c.throughStream);
  }
}

// The escapes of a JSON string, written plainly: what the encoders must produce.
std::string PlainlyQuoted(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (static_cast<unsigned char>(ch) < 32) {
          const char* hex = "0123456789abcdef";
          out += "\\u00";
          out += hex[ch >> 4];
          out += hex[ch & 15];
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

TEST(JSONEncoder, TextGrownWhileAStringIsEscapedStaysWhole) {
  // The in-memory text starts at 4 KB and doubles; strings and escapes that end on, or cross,
  // each step must come out whole, escapes of up to six bytes included.
  for (const std::size_t length : {4093u, 4094u, 4095u, 4096u, 4097u, 8190u, 8191u, 70000u}) {
    for (const char* tail : {"", "\x01", "\"\\\n", "\x1f\x1f\x1f\x1f"}) {
      std::string text(length, 'a');
      for (std::size_t i = 0; i < length; i += 997) text[i] = (i / 997) % 2 ? '\x02' : '"';
      text += tail;
      SCOPED_TRACE(std::to_string(length) + " " + ::testing::PrintToString(std::string(tail)));
      TRef<TJSONArray> array = MakeRef<TJSONArray>();
      array->Add(text);
      array->Add(1.0);
      EXPECT_EQ(TRef<IJSONValue>(array)->GetcompactText(), "[" + PlainlyQuoted(text) + ",1]");
      TJSONStringEncoder encoder(0, ' ');
      encoder.PutString(std::string(length - 3, 'p'));
      JSONStringEncode(text, encoder);
      EXPECT_EQ(encoder.TakeData(), std::string(length - 3, 'p') + PlainlyQuoted(text));
    }
  }
}

TEST(JSONEncoder, LargeRoomsReservedOrGrownHoldTheWholeText) {
  // Rooms of 4 MB and more are made on large pages and taken at once; a text written into one
  // reserved in advance, or grown into ever larger ones, comes out whole.
  for (const std::size_t reserved : {std::size_t{0}, std::size_t{5} << 20}) {
    SCOPED_TRACE(reserved);
    TJSONStringEncoder encoder(0, ' ');
    encoder.Reserve(reserved);
    std::string expected;
    for (std::size_t piece = 0; expected.size() < (9u << 20); ++piece) {
      const std::string text(piece % 70000, static_cast<char>('a' + piece % 26));
      encoder.PutString(text);
      expected += text;
    }
    const std::string taken = encoder.TakeData();
    EXPECT_EQ(taken.size(), expected.size());
    EXPECT_TRUE(taken == expected);
  }
}

TEST(JSONEncoder, StringEncoderGoesOnAfterItsTextIsReadOrTaken) {
  TJSONStringEncoder encoder(2, ' ');
  encoder.PutString("ab");
  EXPECT_EQ(encoder.GetData(), "ab");
  encoder.PutAnsiChar('c');
  JSONStringEncode("\n", encoder);
  encoder.newline();
  encoder.Indent();
  encoder.newline();
  encoder.PutAnsiString("d");
  EXPECT_EQ(encoder.TakeData(), "abc\"\\n\"\r\n\r\n  d");
  encoder.PutString("x");
  encoder.Reserve(1 << 20);
  encoder.PutAnsiChar('y');
  EXPECT_EQ(encoder.GetData(), "xy");
  EXPECT_EQ(encoder.TakeData(), "xy");
  EXPECT_EQ(encoder.TakeData(), "");
}

TEST(JSONEncoder, NumbersWriteTheirTextOrSomethingReadable) {
  TRef<TJSONNumber> sum = MakeRef<TJSONNumber>();
  sum->SetValue(0.1 + 0.2);
  struct Case {
    const char* what;
    TRef<IJSONValue> value;
    const char* expected;
  };
  const Case cases[] = {
      {"from text", TRef<IJSONValue>(MakeRef<TJSONNumber>("-0012.50")), "-12.50"},
      {"0.1 + 0.2", TRef<IJSONValue>(sum), "0.3"},
      {"NaN", TRef<IJSONValue>(MakeRef<TJSONNumber>(std::numeric_limits<double>::quiet_NaN())),
       "null"},
      {"-INF", TRef<IJSONValue>(MakeRef<TJSONNumber>(-std::numeric_limits<double>::infinity())),
       "null"},
      {"text with plus", TRef<IJSONValue>(MakeRef<TJSONNumber>("+5")), "5"},
      {"text ending in .", TRef<IJSONValue>(MakeRef<TJSONNumber>("1.")), "1"},
      {"no text", TRef<IJSONValue>(MakeRef<TJSONNumber>()), "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.value->GetcompactText(), c.expected);
    EXPECT_EQ(c.value->GetasText(), c.expected);
    EXPECT_EQ(Saved(c.value), c.expected);
  }
  // The text itself is kept for callers that read it.
  EXPECT_EQ(MakeRef<TJSONNumber>(std::numeric_limits<double>::quiet_NaN())->GetasString(), "NAN");
}

TEST(JSONEncoder, CompactFlagBelongsToOneThread) {
  TRef<TJSONObject> example = Example();
  const std::string formatted = example->GetasText();
  // A value whose encoding, running inside compactText, asks another thread for asText.
  struct TProbe : TJSONNull {
    std::string otherThreadText;
    TRef<TJSONObject> target;
    void encode(TJSONEncoder& encoder) override {
      std::thread([&] { otherThreadText = target->GetasText(); }).join();
      TJSONNull::encode(encoder);
    }
  };
  TRef<TProbe> probe = MakeRef<TProbe>();
  probe->target = example;
  TRef<TJSONArray> holder = MakeRef<TJSONArray>();
  holder->Add(TRef<IJSONValue>(probe));
  EXPECT_EQ(holder->GetcompactText(), "[null]");
  EXPECT_EQ(probe->otherThreadText, formatted);
  EXPECT_EQ(example->GetasText(), formatted);  // the flag is cleared afterwards
}

// A stream that takes only so many bytes.
class TShortStream : public TMemoryStream {
 public:
  explicit TShortStream(std::int64_t room) : FRoom(room) {}
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    const std::int64_t taken = std::min(count, FRoom);
    FRoom -= taken;
    return TMemoryStream::Write(buffer, taken);
  }

 private:
  std::int64_t FRoom;
};

// A memory stream that is not a plain TMemoryStream: counts the writes, and takes at most
// `perCall` bytes of each.
class TCountingStream : public TMemoryStream {
 public:
  explicit TCountingStream(std::int64_t perCall = INT64_MAX) : FPerCall(perCall) {}
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    ++Writes;
    return TMemoryStream::Write(buffer, std::min(count, FPerCall));
  }
  int Writes = 0;

 private:
  std::int64_t FPerCall;
};

// A string whose value cannot be read: writing it fails midway through a document.
class TUnreadableString : public TJSONStringBase {
 public:
  std::string GetValue() override { throw EJSONError("unreadable"); }
  void SetValue(const std::string&) override {}
};

std::string Text(TMemoryStream& stream) {
  return std::string(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

// What the stream encoder writes, made without it: the in-memory formatted text with every
// character above 127 as its \u escape (two above U+FFFF).
std::string SevenBit(const std::string& text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 128) {
      out += text[pos++];
      continue;
    }
    char32_t code = Utf8DecodeNext(text, pos);
    auto unit = [&out](char32_t value) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(value));
      out += escape;
    };
    if (code > 0xFFFF) {
      code -= 0x10000;
      unit(0xD800 + (code >> 10));
      unit(0xDC00 + (code & 0x3FF));
    } else {
      unit(code);
    }
  }
  return out;
}

// Streams get their bytes in blocks: a plain memory stream taken straight by the value
// writers, any other through the encoder's own writes. Both get the bytes written plainly, also
// for documents far larger than one block, and also up to a failure part way through.
TEST(JSONAnsiStreamEncoder, EveryStreamGetsTheSameBytesInBlocks) {
  TRef<TJSONArray> large = MakeRef<TJSONArray>();
  for (int i = 0; i < 5000; ++i) {
    TRef<IJSONObject> record = large->AddObject();
    record->Add("n\xC3\xA9", static_cast<double>(i));
    record->Add("s", "caf\xC3\xA9 \xF0\x9F\x98\x80 \"q\"\t");
    record->AddArray("e")->Add(true);
  }
  TRef<TJSONArray> failing = MakeRef<TJSONArray>();
  failing->Add(TRef<IJSONValue>(large));
  failing->Add(TRef<IJSONValue>(MakeRef<TUnreadableString>()));
  // Up to the failure: the text of [large, "…"] up to the separator before the second element.
  TRef<TJSONArray> shape = MakeRef<TJSONArray>();
  shape->Add(TRef<IJSONValue>(large));
  shape->Add("second");
  const std::string shapeText = SevenBit(TRef<IJSONValue>(shape)->GetasText());
  const std::string expectedUpToFailure = shapeText.substr(0, shapeText.rfind(",\r\n") + 3);
  const std::string expected = SevenBit(TRef<IJSONValue>(large)->GetasText());
  for (const TRef<IJSONValue>& root : {TRef<IJSONValue>(large), TRef<IJSONValue>(failing)}) {
    const bool fails = root == TRef<IJSONValue>(failing);
    SCOPED_TRACE(fails);
    TMemoryStream plain;
    TCountingStream counting;
    for (TMemoryStream* stream : {&plain, static_cast<TMemoryStream*>(&counting)}) {
      if (fails) {
        ExpectRaises<EJSONError>([&] { TJSONText::Create(root)->SaveToStream(*stream); },
                                 "unreadable");
      } else {
        TJSONText::Create(root)->SaveToStream(*stream);
      }
    }
    EXPECT_GT(plain.Size(), 300000);
    EXPECT_TRUE(Text(plain) == Text(counting));
    const auto blocks = static_cast<int>(plain.Size() / TJSONAnsiStreamEncoder::kBlockSize);
    EXPECT_LE(counting.Writes, blocks + 1);
    EXPECT_TRUE(Text(plain) == (fails ? expectedUpToFailure : expected));
  }
}

// Documents whose text ends just before, on and just after a block's end, strings that fill a
// block alone or not quite, and streams that take less than they are given: the bytes are the
// text written plainly.
TEST(JSONAnsiStreamEncoder, TextAroundTheBlockSizeComesOutWhole) {
  constexpr std::size_t kBlock = TJSONAnsiStreamEncoder::kBlockSize;
  std::vector<TRef<IJSONValue>> documents;
  for (std::size_t length = kBlock - 6; length <= kBlock + 2; ++length) {
    // One string: its text is the string and its quotes.
    documents.push_back(TRef<IJSONValue>(MakeRef<TJSONString>(std::string(length, 'x'))));
    // Strings of 100 bytes, the last one cut so that the text ends near a block's end.
    TRef<TJSONArray> array = MakeRef<TJSONArray>();
    const std::size_t element = 100 + 6;  // CR LF, indentation, quotes, comma
    for (std::size_t filled = 5; filled + element < 2 * length; filled += element)
      array->Add(std::string(100, 'y'));
    array->Add(std::string(2 * length % element, 'z') + "\xC3\xA9");
    documents.push_back(TRef<IJSONValue>(array));
  }
  for (const TRef<IJSONValue>& document : documents) {
    const std::string expected = SevenBit(document->GetasText());
    SCOPED_TRACE(expected.size());
    TMemoryStream plain;
    TCountingStream counting;
    // Takes less than a block at a time, but more than any write of the arrays.
    TCountingStream byLines(1000);
    std::vector<TMemoryStream*> streams = {&plain, &counting};
    if (document->GetJSONType() == jt_array) streams.push_back(&byLines);
    for (TMemoryStream* stream : streams) {
      TJSONText::Create(document)->SaveToStream(*stream);
      EXPECT_TRUE(Text(*stream) == expected);
    }
    EXPECT_LE(counting.Writes, 3);
  }
}

// A stream that stops taking bytes part way through a block, at its end or just after it: the
// stream keeps what it took, and the failure is that of the character or string it stopped in,
// as when each was written alone.
TEST(JSONAnsiStreamEncoder, StreamFullAroundBlockEndsFailsTheWriteItStoppedIn) {
  constexpr std::int64_t kBlock = TJSONAnsiStreamEncoder::kBlockSize;
  TRef<TJSONArray> array = MakeRef<TJSONArray>();
  for (int i = 0; i < 2000; ++i) array->Add(std::string(100, 'a'));
  const std::string expected = SevenBit(TRef<IJSONValue>(array)->GetasText());
  // Brackets, commas, quotes and indentation go as characters; line breaks and string bodies
  // as strings.
  auto messageAt = [&](std::int64_t at) {
    const char byte = expected[static_cast<std::size_t>(at)];
    return std::string(byte == '[' || byte == ']' || byte == ',' || byte == '"' || byte == ' '
                           ? "error writing char to stream"
                           : "error writing string to stream");
  };
  for (const std::int64_t room :
       {std::int64_t{0}, std::int64_t{1}, kBlock - 1, kBlock, kBlock + 1, kBlock + 50,
        2 * kBlock - 1, 2 * kBlock, 2 * kBlock + 1,
        static_cast<std::int64_t>(expected.size()) - 1}) {
    SCOPED_TRACE(room);
    TShortStream stream(room);
    ExpectRaises<EStreamError>([&] { TJSONText::Create(array)->SaveToStream(stream); },
                               messageAt(room));
    EXPECT_TRUE(Text(stream) == expected.substr(0, static_cast<std::size_t>(room)));
  }
  TShortStream roomy(static_cast<std::int64_t>(expected.size()));
  TJSONText::Create(array)->SaveToStream(roomy);
  EXPECT_TRUE(Text(roomy) == expected);
  // A stream that takes less than it is given, but goes on taking, gets every byte.
  TCountingStream bySixty(60);
  TJSONText::Create(array)->SaveToStream(bySixty);
  EXPECT_TRUE(Text(bySixty) == expected);
}

TEST(JSONAnsiStreamEncoder, ShortWritesAndDataFail) {
  struct Case {
    std::int64_t room;
    const char* message;
    const char* kept;
  };
  // Brackets, quotes and indentation go byte by byte; line breaks and names as strings.
  const Case cases[] = {
      {0, "error writing char to stream", ""},
      {2, "error writing string to stream", "{\r"},
      {4, "error writing char to stream", "{\r\n "},
      {5, "error writing string to stream", "{\r\n \""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    TShortStream stream(c.room);
    TRef<IJSONValue> example(Example());
    ExpectRaises<EStreamError>([&] { TJSONText::Create(example)->SaveToStream(stream); },
                               c.message);
    EXPECT_EQ(std::string(stream.Memory(), static_cast<std::size_t>(stream.Size())), c.kept);
  }
  TMemoryStream stream;
  TJSONAnsiStreamEncoder encoder(stream, 1, ' ');
  ExpectRaises<Exception>([&] { encoder.GetData(); },
                          "TJSONAnsiStreamEncoder.Data property not supported.");
}

TEST(JSONEncoderTest, TextOfAReadDocumentIsTheSameWhateverSizeItsSourceHad) {
  // A document's text is reserved at the size of the text it was read from; the result must not
  // depend on that guess, whether it is about right, far too large (a formatted source written
  // compact) or too small (a compact source written formatted), and the hint is only taken by the
  // document's own text, not by a value's text written later on the thread.
  RegisterJSON();
  std::string compactSource = "[";
  for (int i = 0; i < 5000; ++i) {
    if (i > 0) compactSource += ",";
    compactSource += "{\"id\":" + std::to_string(i) + ",\"s\":\"caf\u00e9 \\\"q\\\"\",\"l\":[1,null,true]}";
  }
  compactSource += "]";
  TRef<IJSONText> fromCompact = TJSONText::CreateFromString(compactSource);
  const std::string formatted = fromCompact->GetasText();
  TRef<IJSONText> fromFormatted = TJSONText::CreateFromString(formatted);
  struct Case {
    const char* name;
    TRef<IJSONText> document;
  } cases[] = {{"compact source", fromCompact}, {"formatted source", fromFormatted}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IJSONText> unhinted = TJSONText::Create(c.document->GetRoot());
    const std::string compact = c.document->GetcompactText();
    EXPECT_EQ(compact, unhinted->GetcompactText());
    EXPECT_EQ(c.document->GetasText(), unhinted->GetasText());
    EXPECT_LE(compact.capacity(), 2 * compact.size());
    EXPECT_EQ(c.document->GetRoot()->GetasArray()->GetElements(0)->GetcompactText(),
              "{\"id\":0,\"s\":\"caf\u00e9 \\\"q\\\"\",\"l\":[1,null,true]}");
  }
  EXPECT_EQ(fromFormatted->GetasText(), formatted);
}

}  // namespace
}  // namespace halyard
