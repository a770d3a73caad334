// Writing values as text: compact and formatted layout, the string writer's escapes, the 7-bit
// stream encoder and the per-thread compact flag.
#include "json/JSONEncoder.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "core/Streams.h"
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

// A memory stream that is not a plain TMemoryStream: takes every write as it comes.
class TCountingStream : public TMemoryStream {
 public:
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    ++Writes;
    return TMemoryStream::Write(buffer, count);
  }
  int Writes = 0;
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

// A plain memory stream gets its bytes in large pieces; they are the bytes any other stream
// gets one write at a time, also for documents far larger than one piece, and also up to a
// failure part way through.
TEST(JSONAnsiStreamEncoder, PlainMemoryStreamGetsTheSameBytes) {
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
    EXPECT_EQ(Text(plain), Text(counting));
    EXPECT_GT(counting.Writes, 100000);
  }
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
