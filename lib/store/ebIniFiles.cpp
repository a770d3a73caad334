// The program's ini-file bases.
#include "store/ebIniFiles.h"

#include "core/Streams.h"
#include "core/StringList.h"
#include "platform/AtomicFile.h"

namespace halyard {

namespace {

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

void TSafeMemIniFile::UpdateFile() {
  TStringList lines;
  GetStrings(lines);
  lines.Insert(0, kSafeIniGuardLine);
  WriteFileAtomically(FileName(), kUtf8Bom + lines.Text(), FMode);
}

}  // namespace halyard
