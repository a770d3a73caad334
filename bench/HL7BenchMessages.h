// Generated messages the HL7 benchmarks share: a typical pathology ORU with a given number of
// observations, one carrying a Base64 document, a FHS/BHS batch of such messages, and the
// reference loops: the memchr count, the separator count and the walk of field entries.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace halyard {

inline std::string TypicalORU(std::mt19937& random, int observations) {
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

// A typical ORU of one observation with a second whose OBX-5 holds a Base64 document of `bytes`.
inline std::string PayloadMessage(std::size_t bytes) {
  std::mt19937 random(7);
  std::string text = TypicalORU(random, 1);
  std::string payload;
  payload.reserve(bytes);
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::mt19937 letters(11);
  while (payload.size() < bytes) payload += alphabet[letters() % 64];
  text += "OBX|2|ED|PDF^Report^L||^application^pdf^Base64^" + payload + "||||||F\r";
  return text;
}

inline std::string Batch(int messages) {
  std::string text = "FHS|^~\\&|PATHLAB|PATHLAB|HALYARD|CLINIC|20240601120000\rBHS|^~\\&|PATHLAB\r";
  std::mt19937 random(3);
  for (int i = 0; i < messages; ++i)
    text += TypicalORU(random, 1 + static_cast<int>(random() % 12));
  text += "BTS|" + std::to_string(messages) + "\rFTS|1\r";
  return text;
}

// The reference the HL7 benchmarks run beside: the CR and '|' bytes of `text` counted with memchr.
inline std::size_t CountCRAndPipe(const std::string& text) {
  std::size_t count = 0;
  for (char ch : {'\r', '|'}) {
    const char* pos = text.data();
    const char* end = pos + text.size();
    while ((pos = static_cast<const char*>(std::memchr(pos, ch, end - pos))) != nullptr) {
      ++count;
      ++pos;
    }
  }
  return count;
}

// The reference of the every-value walks: the values of `text` counted by its separators alone,
// one pass that ends a value at each CR, '|', '^', '~' and '&' (nothing located, nothing read).
inline std::size_t CountValueSeparators(const std::string& text) {
  std::size_t values = 0;
  for (char ch : text) values += ch == '\r' || ch == '|' || ch == '^' || ch == '~' || ch == '&';
  return values;
}

// The fields of `text` in 8-byte entries as the message store indexes them (a field's offset and
// its first part's length), made once: the field-read references walk them.
struct TBenchFieldEntry {
  std::uint32_t Start, FirstPart;
};

inline std::vector<TBenchFieldEntry> FieldEntries(const std::string& text) {
  std::vector<TBenchFieldEntry> entries;
  std::size_t start = 0;
  std::size_t firstPart = std::string::npos;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char ch = i < text.size() ? text[i] : '\r';
    if (ch == '^' || ch == '~' || ch == '&') {
      if (firstPart == std::string::npos) firstPart = i - start;
    } else if (ch == '|' || ch == '\r') {
      const std::size_t length = firstPart == std::string::npos ? i - start : firstPart;
      entries.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length)});
      start = i + 1;
      firstPart = std::string::npos;
    }
  }
  return entries;
}

// The bytes of the first parts the entries give, walked as a read of every field walks the
// store's index.
inline std::size_t WalkFieldEntries(const std::vector<TBenchFieldEntry>& entries) {
  std::size_t bytes = 0;
  for (const TBenchFieldEntry& entry : entries) bytes += entry.FirstPart;
  return bytes;
}

}  // namespace halyard
