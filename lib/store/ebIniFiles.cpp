// The program's ini-file bases.
#include "store/ebIniFiles.h"

#include <string>
#include <string_view>

#include "core/Streams.h"
#include "core/StringList.h"
#include "platform/AtomicFile.h"

namespace halyard {

namespace {

// Loads ini content from a stream, counts the lines a save would lose, and saves with a byte-order
// mark and guard line. The count recognises the same two markers that the save writes.
constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

TSafeMemIniFile::TSafeMemIniFile(TStream& stream, TTextEncoding encoding) : TMemIniFile() {
  std::string bytes;
  stream.SetPosition(0);
  bytes.resize(static_cast<std::size_t>(stream.Size()));
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  TTextEncoding detected = encoding;
  std::size_t bomSize = DetectBOM(bytes, detected);
  TStringList lines;
  lines.SetText(DecodeText(std::string_view(bytes).substr(bomSize), detected));
  SetStrings(lines);
}

std::size_t SafeIniLinesLeftOut(const std::string& bytes) {
  TMemIniFile ini;
  ini.SetText(bytes);
  std::string_view text(bytes);
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(std::string_view(kUtf8Bom).size());
  const std::string_view guard(kSafeIniGuardLine);
  // The guard must fill the whole first line; a longer comment that merely begins with the same
  // text is counted as lost.
  const bool guarded =
      text.starts_with(guard) &&
      (text.size() == guard.size() || text[guard.size()] == '\r' || text[guard.size()] == '\n');
  // With the guard and two other comments left out, 3 becomes 2; the test for zero keeps the
  // unsigned count from wrapping.
  return ini.LinesLeftOut() - (guarded && ini.LinesLeftOut() > 0 ? 1 : 0);
}

void TSafeMemIniFile::UpdateFile() {
  TStringList lines;
  GetStrings(lines);
  // Goes into the local copy, so repeated saves do not pile up guard lines in memory.
  lines.Insert(0, kSafeIniGuardLine);
  WriteFileAtomically(FileName(), kUtf8Bom + lines.Text(), FMode);
}

}  // namespace halyard
