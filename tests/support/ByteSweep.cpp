// The byte sweep's variants and its oracle, written from the rule alone.
#include "support/ByteSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace halyard {

namespace {

// Damages a valid text in systematic ways and works out which records a reader must still account
// for. ByteSweepVariants makes the damaged texts and ForEachVariant hands them to a check on
// several threads. WholeRecords finds the original records that came through the damage intact,
// and LostRecords reports those that are neither read back nor present in a kept copy, such as
// those KeptCopiesBeside loads. Both split text with Lines, so they agree on what a record is.
std::string Shown(char c) {
  if (c == '\r') return "CR";
  if (c == '\n') return "LF";
  return std::string(1, c);
}

// The views point into the text, so the caller must keep it alive. A record end closes a line and
// opens none: "a\rb" and "a\rb\r" both give a and b, while "a\r\rb" has an empty line between
// them.
std::vector<std::string_view> Lines(std::string_view text, char recordEnd) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(recordEnd, start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

TByteAlphabet ER7Alphabet() {
  return {"\r|^~&", '\\'};
}

// For "A|" with the ER7 alphabet and escapes this gives 14 variants: 2 cuts, 6 changes of the
// first byte, 5 of the second and 1 escape before the separator.
std::vector<TByteVariant> ByteSweepVariants(const std::string& valid, const TByteAlphabet& alphabet,
                                            bool escapes) {
  std::vector<TByteVariant> variants;
  for (std::size_t length = 0; length < valid.size(); ++length)
    variants.push_back({"cut at " + std::to_string(length), valid.substr(0, length)});
  std::string turns = alphabet.Separators;
  if (alphabet.Escape != 0) turns += alphabet.Escape;
  for (std::size_t position = 0; position < valid.size(); ++position)
    for (char to : turns) {
      // Replacing a byte with itself would yield the undamaged text as a variant.
      if (valid[position] == to) continue;
      std::string bytes = valid;
      bytes[position] = to;
      variants.push_back(
          {"byte " + std::to_string(position) + " to '" + Shown(to) + "'", std::move(bytes)});
    }
  if (!escapes || alphabet.Escape == 0) return variants;
  for (std::size_t position = 0; position < valid.size(); ++position) {
    if (alphabet.Separators.find(valid[position]) == std::string::npos) continue;
    std::string bytes = valid;
    // The escape is inserted and not written over a byte, so the separator is still there but now
    // follows an escape character.
    bytes.insert(position, 1, alphabet.Escape);
    variants.push_back({"escape before byte " + std::to_string(position), std::move(bytes)});
  }
  return variants;
}

std::vector<TByteVariant> OtherKindFiles() {
  using namespace std::string_literals;
  // The s suffix takes the length from the literal, so the zero bytes inside are kept. The
  // program's literal is split after \x7f because the E that follows would be read as another hex
  // digit.
  return {
      {"a PNG picture", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0"s},
      {"a zip archive", "PK\x03\x04\x14\0\0\0\x08\0\0\0!\0note.txtK\xcb\xcf\x07\0"s},
      {"a gzip stream", "\x1f\x8b\x08\0\0\0\0\0\0\x03K\xcb\xcf\x07\0!es\x8c\x03\0\0\0"s},
      {"a program",
       "\x7f"
       "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0"s},
      {"text in UTF-16", "\xff\xfeH\0a\0l\0y\0a\0r\0d\0\r\0\n\0"s},
      {"an ini file", "[GENERAL]\r\nLOGLEVEL=3\r\n"s},
      {"an HL7 message", "MSH|^~\\&|SRV|FAC||C|20240601||ACK|1|P|2.3.1\rMSA|AA|1\r"s},
      {"a JSON text", "{\"name\": \"value\", \"list\": [1, 2]}\n"s},
  };
}

void ForEachVariant(const std::vector<TByteVariant>& variants,
                    const std::function<void(const TByteVariant&)>& check) {
  // The hardware count may be 0 when it is unknown, so it is raised to 1, and it is capped at 4.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // The atomic increment hands each index to exactly one thread. The check runs on several
    // threads at once, so it must not change shared state without a lock, nor let an exception
    // leave a worker thread, which would end the program.
    for (std::size_t index = next++; index < variants.size(); index = next++) {
      // A trace belongs to the thread that sets it, so it is set here beside the check and not
      // around the whole loop.
      SCOPED_TRACE(variants[index].Name);
      check(variants[index]);
    }
  };
  std::vector<std::thread> workers;
  // Counting starts at 1 because the calling thread takes a share too: a limit of 4 means 3 extra
  // threads.
  for (unsigned thread = 1; thread < threads; ++thread) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
}

std::vector<std::string> WholeRecords(const std::string& original, const std::string& variant,
                                      char recordEnd,
                                      const std::function<bool(std::string_view)>& isRecord) {
  const std::vector<std::string_view> held = Lines(variant, recordEnd);
  std::vector<std::string> whole;
  for (std::string_view record : Lines(original, recordEnd)) {
    if (!isRecord(record)) continue;
    // A record counts as whole when an identical line stands anywhere in the variant, whatever its
    // position. It is copied into a string, so the result does not depend on the inputs staying
    // alive.
    if (std::find(held.begin(), held.end(), record) != held.end()) whole.emplace_back(record);
  }
  return whole;
}

std::vector<std::string> LostRecords(const std::vector<std::string>& whole,
                                     const std::vector<std::string>& readBack,
                                     const std::vector<std::string>& keptCopies, char recordEnd) {
  std::vector<std::string> lost;
  for (const std::string& record : whole) {
    if (std::find(readBack.begin(), readBack.end(), record) != readBack.end()) continue;
    const bool kept =
        std::any_of(keptCopies.begin(), keptCopies.end(), [&](const std::string& copy) {
          const std::vector<std::string_view> lines = Lines(copy, recordEnd);
          // The record must be a complete line of the copy; finding it inside a longer line is not
          // enough.
          return std::find(lines.begin(), lines.end(), record) != lines.end();
        });
    if (!kept) lost.push_back(record);
  }
  return lost;
}

std::vector<std::string> KeptCopiesBeside(const std::string& folder, const std::string& name) {
  std::vector<std::string> copies;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty range and so no copies,
  // where the plain form would throw.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string entryName = entry.path().filename().string();
    // Takes names that extend the given one: for "a.ini" it reads "a.ini.1" but neither "a.ini"
    // itself nor "b.ini".
    if (entryName == name || entryName.rfind(name, 0) != 0) continue;
    // Binary mode keeps the bytes as they are, with no translation of line ends on Windows, so
    // they can be compared with the original records.
    std::ifstream file(entry.path(), std::ios::binary);
    copies.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return copies;
}

}  // namespace halyard
