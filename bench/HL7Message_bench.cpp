// The ER7 message store's speed on generated messages: parse, parse with byte-exact assembly,
// a 5 MB Base64 payload, FHS/BHS batches of 1,000 to 10,000 messages and reading every field;
// beside them a reference loop that counts the CR and '|' bytes of the same buffer with memchr.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "hl7/HL7Decoder.h"

namespace halyard {
namespace {

std::string TypicalORU(std::mt19937& random, int observations) {
  auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  std::string text =
      "MSH|^~\\&|PATHLAB^1.2.36.1.2001.1005.11^ISO|PATHLAB|HALYARD|CLINIC|20240601120000+1000||"
      "ORU^R01^ORU_R01|" +
      digits(10) +
      "|P|2.3.1|||||AUS|UNICODE UTF-8\r"
      "PID|1||" +
      digits(10) + "^^^AUSHIC^MC~" + digits(8) +
      "^^^PATHLAB^MR||CITIZEN^JANE^MARY^^MS||"
      "19800101|F|||1 TEST STREET^^SYDNEY^NSW^2000^AUS||^PRN^PH^^^02^" +
      digits(8) +
      "\r"
      "PV1|1|O|||||0471234A^DOCTOR^JOHN^^^DR^^^AUSHICPR\r"
      "ORC|RE|" +
      digits(6) + "^HALYARD|" + digits(8) +
      "^PATHLAB||CM\r"
      "OBR|1|" +
      digits(6) + "^HALYARD|" + digits(8) +
      "^PATHLAB|26604007^Full blood count^SCT|||"
      "20240601080000+1000|||||||20240601090000+1000||0471234A^DOCTOR^JOHN||||||20240601110000+1000"
      "||HM|F\r";
  const char* tests[][3] = {{"718-7", "Haemoglobin", "g/L"},
                            {"6690-2", "White cells", "x10*9/L"},
                            {"777-3", "Platelets", "x10*9/L"},
                            {"789-8", "Red cells", "x10*12/L"}};
  for (int i = 0; i < observations; ++i) {
    const auto& test = tests[i % 4];
    text += "OBX|" + std::to_string(i + 1) + "|NM|" + test[0] + "^" + test[1] + "^LN||" +
            std::to_string(100 + random() % 60) + "|" + test[2] + "|115-165||||F|||" +
            "20240601080000+1000\r";
  }
  text += "NTE|1||Comment \\.br\\with a break and \\H\\highlight\\N\\.\r";
  return text;
}

std::string Corpus(int observations, unsigned seed = 7) {
  std::mt19937 random(seed);
  return TypicalORU(random, observations);
}

void BM_ReferenceCountCRAndPipe(benchmark::State& state) {
  std::string text = Corpus(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::size_t count = 0;
    for (char ch : {'\r', '|'}) {
      const char* pos = text.data();
      const char* end = pos + text.size();
      while ((pos = static_cast<const char*>(std::memchr(pos, ch, end - pos))) != nullptr) {
        ++count;
        ++pos;
      }
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReferenceCountCRAndPipe)->Arg(10)->Arg(30)->Arg(500);

void BM_Parse(benchmark::State& state) {
  std::string text = Corpus(static_cast<int>(state.range(0)));
  auto message = MakeRef<THL7_Message>();
  for (auto _ : state) {
    message->SetHL7MessageString(text);
    benchmark::DoNotOptimize(message->GetSegmentCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Parse)->Arg(10)->Arg(30)->Arg(500);

void BM_ParseAndAssemble(benchmark::State& state) {
  std::string text = Corpus(static_cast<int>(state.range(0)));
  auto message = MakeRef<THL7_Message>();
  for (auto _ : state) {
    message->SetHL7MessageString(text);
    std::string assembled = message->GetHL7MessageRawString(teUTF8);
    benchmark::DoNotOptimize(assembled.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndAssemble)->Arg(10)->Arg(30)->Arg(500);

// A Base64 document of `megabytes` in OBX-5.
std::string PayloadMessage(int megabytes) {
  std::string text = Corpus(1);
  std::string payload;
  payload.reserve(static_cast<std::size_t>(megabytes) << 20);
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::mt19937 random(11);
  while (payload.size() < (static_cast<std::size_t>(megabytes) << 20))
    payload += alphabet[random() % 64];
  text += "OBX|2|ED|PDF^Report^L||^application^pdf^Base64^" + payload + "||||||F\r";
  return text;
}

void BM_PayloadParseAndAssemble(benchmark::State& state) {
  std::string text = PayloadMessage(static_cast<int>(state.range(0)));
  auto message = MakeRef<THL7_Message>();
  for (auto _ : state) {
    // The received bytes are made outside the timing and moved in: the payload is parsed where
    // it lies, without a copy.
    state.PauseTiming();
    std::string received = text;
    state.ResumeTiming();
    message->SetHL7MessageRawString(std::move(received), teUTF8);
    std::string assembled = message->GetHL7MessageRawString(teUTF8);
    benchmark::DoNotOptimize(assembled.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PayloadParseAndAssemble)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

std::string Batch(int messages) {
  std::string text = "FHS|^~\\&|PATHLAB|PATHLAB|HALYARD|CLINIC|20240601120000\rBHS|^~\\&|PATHLAB\r";
  std::mt19937 random(3);
  for (int i = 0; i < messages; ++i)
    text += TypicalORU(random, 1 + static_cast<int>(random() % 12));
  text += "BTS|" + std::to_string(messages) + "\rFTS|1\r";
  return text;
}

void BM_BatchParseAndAssemble(benchmark::State& state) {
  std::string text = Batch(static_cast<int>(state.range(0)));
  auto message = MakeRef<THL7_Message>();
  for (auto _ : state) {
    message->SetHL7MessageString(text);
    std::string assembled = message->GetHL7MessageRawString(teUTF8);
    benchmark::DoNotOptimize(assembled.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_BatchParseAndAssemble)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// Reads every field of a parsed typical message at repeat, component and sub-component 0 (the
// first of each), through `read`.
template <typename TRead>
void ReadEveryField(benchmark::State& state, TRead read) {
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageString(Corpus(static_cast<int>(state.range(0))));
  std::int64_t fields = 0;
  for (auto _ : state) {
    for (int segment = 0; segment < message->GetSegmentCount(); ++segment) {
      message->SetHL7SegmentIndex(segment);
      message->SetHL7Field(1);
      int count = message->Hl7FieldCount();
      // Field 1 of the header is the encoding characters, not a value.
      for (int field = segment == 0 ? 2 : 1; field <= count; ++field) {
        message->SetHL7Field(field);
        message->SetHL7RepeatNo(0);
        message->SetHL7Component(0);
        message->SetHL7SubComponent(0);
        read(*message);
        ++fields;
      }
    }
  }
  state.counters["fields/s"] =
      benchmark::Counter(static_cast<double>(fields), benchmark::Counter::kIsRate);
  state.counters["fields"] = static_cast<double>(fields) / static_cast<double>(state.iterations());
}

// Each value as a string of its own.
void BM_ReadEveryField(benchmark::State& state) {
  ReadEveryField(state, [](THL7_Message& message) {
    std::string value = message.GetHL7FieldText();
    benchmark::DoNotOptimize(value.data());
  });
}
BENCHMARK(BM_ReadEveryField)->Arg(10);

// Each value as a view into the received text (decoded into a reused string where it has
// escapes).
void BM_ReadEveryFieldView(benchmark::State& state) {
  std::string scratch;
  ReadEveryField(state, [&](THL7_Message& message) {
    std::string_view value = message.HL7FieldView(scratch);
    benchmark::DoNotOptimize(value.data());
  });
}
BENCHMARK(BM_ReadEveryFieldView)->Arg(10);

}  // namespace
}  // namespace halyard
