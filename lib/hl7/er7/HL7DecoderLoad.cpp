// The message object's loading (text, bytes, streams, files), the parse, the byte forms and the
// MSH-18 character-set handling.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/er7/HL7DecoderSegment.h"
#include "hl7/types/HL7TypesCodes.h"
#include "platform/AtomicFile.h"
#include "util/ebCommon.h"
#include "util/ebEncodingDetect.h"

namespace halyard {

namespace {

constexpr int kMSH18FieldNo = 17;
constexpr int kMSH12FieldNo = 11;

// The bits set in `mask`, in registers (the compiler's popcount is a library call on processors
// without the instruction).
inline unsigned BitCount(unsigned mask) {
  mask -= (mask >> 1) & 0x55555555u;
  mask = (mask & 0x33333333u) + ((mask >> 2) & 0x33333333u);
  mask = (mask + (mask >> 4)) & 0x0f0f0f0fu;
  return (mask * 0x01010101u) >> 24;
}

#if defined(__SSE2__)
// The CR and LF bytes of the 16 bytes at `data`, bit i for byte i.
inline unsigned LineBreaksOf16(const char* data) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))));
}
#endif

// The lines of `text` that are not empty, plus one: a line ends at the last CR or LF of a run of
// them, so CR, LF and CR LF endings count alike and a run of empty lines counts once. One pass,
// sixteen bytes at a time where the processor allows.
std::size_t CountLines(std::string_view text) {
  const char* data = text.data();
  const std::size_t size = text.size();
  auto isBreak = [&](std::size_t i) { return data[i] == '\r' || data[i] == '\n'; };
  std::size_t lines = 1, i = 0;
#if defined(__SSE2__)
  // A break whose next byte is no break ends a run: the bytes from i + 1 are loaded as well.
  for (; i + 17 <= size; i += 16)
    lines += BitCount(LineBreaksOf16(data + i) & ~LineBreaksOf16(data + i + 1));
#endif
  for (; i < size; ++i)
    if (isBreak(i) && (i + 1 == size || !isBreak(i + 1))) ++lines;
  return lines;
}

// Where the first CR or LF at or after `from` is (`size` when there is none). A long value (a
// Base64 document) is read from memory once: it is searched in pieces that stay in the cache,
// each for a CR and then, up to that, for an LF.
std::size_t FindLineBreak(const char* data, std::size_t from, std::size_t size) {
  std::size_t i = from;
#if defined(__SSE2__)
  // A line's first 256 bytes 32 a step: most lines are shorter.
  for (int step = 0; step < 8 && i + 32 <= size; ++step, i += 32)
    if (const unsigned mask = LineBreaksOf16(data + i) | LineBreaksOf16(data + i + 16) << 16)
      return i + static_cast<unsigned>(__builtin_ctz(mask));
#endif
  constexpr std::size_t kPiece = std::size_t(16) << 10;
  while (i < size) {
    const std::size_t pieceEnd = size - i > kPiece ? i + kPiece : size;
    const void* cr = std::memchr(data + i, '\r', pieceEnd - i);
    const std::size_t limit =
        cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : pieceEnd;
    if (const void* lf = std::memchr(data + i, '\n', limit - i))
      return static_cast<std::size_t>(static_cast<const char*>(lf) - data);
    if (cr) return limit;
    i = pieceEnd;
  }
  return size;
}

// From this much text on, the segment records are sized from a count of the lines rather than
// grown as lines are found (growing copies them into fresh memory again and again).
constexpr std::size_t kCountLinesFrom = std::size_t(64) << 10;

bool IsBlankLine(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](char ch) { return static_cast<unsigned char>(ch) <= ' '; });
}

// 1 for the bytes of ASCII letters and digits, else 0: a parse ands those of every segment name.
constexpr auto kSegmentNameByteOfLetterOrDigit = [] {
  std::array<std::uint8_t, 256> table{};
  for (int ch = 0; ch < 256; ++ch)
    table[ch] = (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z');
  return table;
}();

// Whether `encoding` carries `codePoint`.
bool CanCarry(TTextEncoding encoding, char32_t codePoint) {
  switch (encoding) {
    case teASCII:
      return codePoint < 0x80;
    case teLatin1:
      return codePoint < 0x100;
    case teWindows1252: {
      unsigned char byte;
      return CodePointToWindows1252(codePoint, byte);
    }
    default:
      return true;
  }
}

// The MSH-18 name an MSH line (as written) gives when ASCII bytes are read.
std::string FindCharacterEncodingForMSH(std::string_view line, char fieldSeparator) {
  std::string_view msh3, msh18;
  std::size_t start = 0;
  for (int part = 0; part <= kMSH18FieldNo; ++part) {
    std::size_t end = line.find(fieldSeparator, start);
    std::string_view text = line.substr(start, end == std::string_view::npos ? end : end - start);
    if (part == 2) msh3 = text;
    if (part == kMSH18FieldNo) msh18 = text;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (!msh18.empty() && UpperCase(msh3) != kHALYARDLegacyMSH3) return std::string(msh18);
  return kHL7CharsetASCII;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The parse

bool THL7_Message::Parse(THL7ParseFailureReason& reason, std::size_t start,
                         const std::vector<std::size_t>* lineEnds) {
  // The records of the last parse are filled again in place (the surplus dropped at the end).
  FParsedSegments = 0;
  ForgetFieldIndexes();
  RaiseUpdateNumber();
  auto fail = [&](THL7ParseFailureReason why) {
    FSegments.clear();
    FLongSegmentNames.clear();
    FBuffer.clear();
    FEditedLines.clear();
    FOriginalEncoding = teUTF8;
    reason = why;
    return false;
  };
  // Lines end at CR, LF or CR LF; a break at the very end adds no line. Each line becomes a
  // segment as it is found (the segment records keep their capacity from message to message);
  // blank lines before the first segment and after the last are no segments, blank lines
  // between segments are.
  const char* data = FBuffer.data();
  const std::size_t size = FBuffer.size();
  const bool consultMSH18 = !FOriginalEncoding;
  std::string characterSet = kHL7CharsetASCII;
  // Blank lines met since the last segment: segments only when another segment follows.
  std::size_t blankBegin = 0, blankLines = 0;
  bool started = false;
  // Whether the segments are lines one after another, each ended by a single CR, named by
  // letters and digits: the assembly's single run (see FOneRunChangeNumber).
  // The breaks' bytes or-ed (CR alone leaves '\r'), and 1 while every name is letters and digits.
  bool oneRun = true;
  unsigned breakBits = 0, nameBits = 1;
  FOneRunChangeNumber = kNoOneRun;
  try {
    std::size_t pos = start;
    std::size_t knownLine = 0;
    while (pos < size) {
      std::size_t end = lineEnds ? (*lineEnds)[knownLine++] : FindLineBreak(data, pos, size);
      const std::size_t lineBegin = pos, lineLength = end - pos;
      // The string's terminating null is read past the last line: it adds no bit.
      breakBits |= static_cast<unsigned char>(data[end]);
      if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') {
        ++end;
        oneRun = false;
      }
      pos = end + 1;
      if (IsBlankLine(std::string_view(data + lineBegin, lineLength))) {
        if (started && blankLines++ == 0) blankBegin = lineBegin;
        oneRun = false;
        continue;
      }
      if (!started) {
        std::string_view head(data + lineBegin, std::min<std::size_t>(lineLength, 3));
        if (!SameText(head, "MSH") && !SameText(head, "FHS"))
          return fail(THL7ParseFailureReason::HL7ParseReason_NoMSHFHS);
        started = true;
      }
      if (FParsedSegments == FSegments.size() && FSegments.size() == FSegments.capacity() &&
          size - lineBegin >= kCountLinesFrom)
        FSegments.reserve(
            FSegments.size() + blankLines +
            (lineEnds ? lineEnds->size() - knownLine + 1
                      : CountLines(std::string_view(data + lineBegin, size - lineBegin))));
      if (blankLines != 0) ParseBlankLines(blankBegin, blankLines, consultMSH18, characterSet);
      blankLines = 0;
      ParseLine(lineBegin, lineLength, consultMSH18, characterSet);
      nameBits &= kSegmentNameByteOfLetterOrDigit[static_cast<unsigned char>(data[lineBegin])] &
                  kSegmentNameByteOfLetterOrDigit[static_cast<unsigned char>(data[lineBegin + 1])] &
                  kSegmentNameByteOfLetterOrDigit[static_cast<unsigned char>(data[lineBegin + 2])];
    }
    FSegments.erase(FSegments.begin() + static_cast<std::ptrdiff_t>(FParsedSegments),
                    FSegments.end());
    // Every record is now a received line's, named by three bytes.
    FLongSegmentNames.clear();
  } catch (...) {
    FSegments.clear();
    FLongSegmentNames.clear();
    ForgetFieldIndexes();
    FBuffer.clear();
    FEditedLines.clear();
    FOriginalEncoding = teUTF8;
    throw;
  }
  if (!started) return fail(THL7ParseFailureReason::HL7ParseReason_TooFewSegments);
  if (oneRun && (breakBits | '\r') == '\r' && nameBits != 0) FOneRunChangeNumber = FChangeNumber;
  Changed(THL7ChangeType::hl7NewMessage);
  return true;
}

void THL7_Message::ParseBlankLines(std::size_t begin, std::size_t count, bool consultMSH18,
                                   std::string& characterSet) {
  const char* data = FBuffer.data();
  const std::size_t size = FBuffer.size();
  for (; count != 0; --count) {
    std::size_t end = begin;
    while (end < size && data[end] != '\r' && data[end] != '\n') ++end;
    ParseLine(begin, end - begin, consultMSH18, characterSet);
    if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') ++end;
    begin = end + 1;
  }
}

void THL7_Message::ParseLine(std::size_t begin, std::size_t length, bool consultMSH18,
                             std::string& characterSet) {
  std::string_view line(FBuffer.data() + begin, length);
  if (line.size() < 3)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHl7ParserSegmentTooShortException>(),
                                      "Segment %s too short", {std::string(line)});
  const std::string_view name(line.data(), 3);
  if (TSegment::IsHeaderName(name)) {
    if (line.size() < 9)
      ExceptionFactory().RaiseException(this,
                                        ExceptionClass<EHl7ParserInvalidSegmentTooShortException>(),
                                        "Invalid %s - too short", {std::string(name)});
    if (line[8] != line[3])
      ExceptionFactory().RaiseException(
          this, ExceptionClass<EHl7ParserInvalidDelimitersInMSHFHSException>(),
          std::string("Invalid delimilters in MSH/FHS Segment"));
    if (FReadDelimitors) {
      SetField_Sep(line[3]);
      SetComponent_Sep(line[4]);
      SetRepetition_Sep(line[5]);
      SetEscape_Char(line[6]);
      SetSubComponent_Sep(line[7] == line[3] ? '&' : line[7]);
    }
  }
  if (consultMSH18 && name == "MSH")
    characterSet = FindCharacterEncodingForMSH(line, FSeparators.Field);
  if (FParsedSegments < FSegments.size()) {
    FSegments[FParsedSegments].Receive(line.data(), begin, length, FSeparators);
  } else {
    TSegment& segment = FSegments.emplace_back(name, FLongSegmentNames);
    segment.HasText = true;
    segment.Begin = begin;
    segment.Length = length;
    segment.Separators = FSeparators;
  }
  ++FParsedSegments;
  RaiseUpdateNumber();
  if (line.size() > 3 && line[3] != FSeparators.Field)
    ExceptionFactory().RaiseException(this,
                                      ExceptionClass<EHL7ParserFieldSeparatorNotFoundException>(),
                                      std::string("Field separator not found after segment name"));
  if (consultMSH18) FOriginalEncoding = HL7InputCharacterSetToEncoding(characterSet);
}

void THL7_Message::HandleParseFailure(THL7ParseFailureReason reason) {
  if (reason == THL7ParseFailureReason::HL7ParseReason_TooFewSegments)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ParserTooFewSegmentsException>(),
                                      std::string("Invalid Message, too few segments"));
  ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ParserNoMSHFHSException>(),
                                    std::string("No MSH/FHS at start of message"));
}

// ---------------------------------------------------------------------------------------------
// Loading

void THL7_Message::SetHL7MessageString(std::string value) {
  LoadUTF8Text(std::move(value), nullptr);
}

void THL7_Message::LoadUTF8Text(std::string value, const std::vector<std::size_t>* lineEnds) {
  ++FChangeNumber;
  ReplaceBuffer(std::move(value));
  FOriginalEncoding = teUTF8;
  THL7ParseFailureReason reason;
  if (!Parse(reason, 0, lineEnds)) HandleParseFailure(reason);
}

void THL7_Message::SetHL7MessageLines(std::string value, const std::vector<std::size_t>& lineEnds) {
#ifndef NDEBUG
  std::size_t begin = 0;
  for (const std::size_t end : lineEnds) {
    HALYARD_ASSERT(end < value.size() && FindLineBreak(value.data(), begin, value.size()) == end &&
                       value[end] == '\r',
                   "SetHL7MessageLines: a line end that is not a line's only break");
    begin = end + 1;
  }
  HALYARD_ASSERT(begin == value.size(), "SetHL7MessageLines: text after the last line");
#endif
  LoadUTF8Text(std::move(value), &lineEnds);
}

bool THL7_Message::TrySetHL7MessageRawString(THL7ParseFailureReason& reason,
                                             THL7EncodedData newValue, THL7Encoding encoding) {
  ++FChangeNumber;
  std::size_t start = 0;
  TTextEncoding used = teANSI;
  bool classifiedASCII = false;
  if (!encoding) {
    TTextEncoding marked = teUTF8;
    std::size_t mark = DetectBOM(newValue, marked);
    FPreamble = mark != 0;
    if (mark != 0) {
      used = marked;
      start = mark;
    } else if (newValue.empty()) {
      classifiedASCII = true;
    } else {
      switch (DetectAnsiStringEncoding(newValue, deNone)) {
        case deASCII:
          used = teASCII;
          classifiedASCII = true;
          break;
        case deUTF8:
          used = teUTF8;
          break;
        case deWindows1252:
          used = teWindows1252;
          break;
        default:
          used = teLatin1;
          break;
      }
    }
  } else {
    FPreamble = false;
    used = *encoding;
    TTextEncoding marked = used;
    std::size_t mark = DetectBOM(newValue, marked);
    if (mark != 0 && marked == used) start = mark;
  }
  // ASCII and UTF-8 bytes are the text itself: the message keeps them without a copy.
  if (used == teUTF8 ||
      (used == teASCII && IsASCIIBytes(std::string_view(newValue).substr(start)))) {
    ReplaceBuffer(std::move(newValue));
  } else {
    ReplaceBuffer(DecodeText(std::string_view(newValue).substr(start), used));
    start = 0;
  }
  FOriginalEncoding = classifiedASCII ? THL7Encoding() : THL7Encoding(used);
  return Parse(reason, start);
}

void THL7_Message::SetHL7MessageRawString(THL7EncodedData newValue, THL7Encoding encoding) {
  ++FChangeNumber;
  THL7ParseFailureReason reason;
  if (!TrySetHL7MessageRawString(reason, std::move(newValue), encoding)) HandleParseFailure(reason);
}

void THL7_Message::SetHL7MessageFromBytes(const std::vector<std::uint8_t>& value,
                                          THL7Encoding encoding) {
  ++FChangeNumber;
  if (value.empty() && !encoding)
    throw Exception("Encoding not specified and could be determined.");
  SetHL7MessageRawString(THL7EncodedData(value.begin(), value.end()), encoding);
}

void THL7_Message::Loadfromstream(TStream& stream, THL7Encoding encoding) {
  ++FChangeNumber;
  std::int64_t rest = std::max<std::int64_t>(stream.Size() - stream.Position(), 0);
  THL7EncodedData bytes(static_cast<std::size_t>(rest), '\0');
  if (rest > 0) stream.ReadBuffer(bytes.data(), rest);
  SetHL7MessageRawString(std::move(bytes), encoding);
}

void THL7_Message::LoadfromFile(const std::string& fileName, THL7Encoding encoding) {
  ++FChangeNumber;
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  Loadfromstream(stream, encoding);
}

// ---------------------------------------------------------------------------------------------
// Bytes and encodings

bool THL7_Message::NeedsProtection(TTextEncoding encoding) const {
  if (encoding != teASCII && encoding != teLatin1 && encoding != teWindows1252) return false;
  // Characters the encoding cannot carry become the substitute; only when that is one of the
  // separators can a value break the message's structure.
  return kEncodingSubstitute == FSeparators.Field || kEncodingSubstitute == FSeparators.Component ||
         kEncodingSubstitute == FSeparators.Repetition ||
         kEncodingSubstitute == FSeparators.SubComponent;
}

void THL7_Message::CheckSegmentName(std::string_view name, std::int32_t index,
                                    TTextEncoding encoding) {
  if (FRaw) return;
  auto isSeparator = [&](char ch) {
    return ch == FSeparators.Field || ch == FSeparators.Component ||
           ch == FSeparators.Repetition || ch == FSeparators.SubComponent;
  };
  // An ASCII name (every received one, as a rule) is written as it stands: checked in place.
  const bool ascii = IsASCIIBytes(name);
  if (ascii && std::none_of(name.begin(), name.end(), isSeparator)) return;
  std::string converted(name);
  if (!ascii && (encoding == teASCII || encoding == teLatin1 || encoding == teWindows1252))
    converted = DecodeText(EncodeText(converted, encoding), encoding);
  for (char ch : converted)
    if (isSeparator(ch))
      ExceptionFactory().RaiseException(
          this, ExceptionClass<EHL7SerialisationDelimiterException>(),
          "Segment %d name \"%s\" contains a character which cannot be mapped for target "
          "encoding, as it collides with HL7 delimiters (it would become \"%s\").",
          {index, std::string(name), converted});
}

void THL7_Message::ProtectValues(std::string& buffer, std::size_t from, TTextEncoding encoding) {
  std::string_view text = std::string_view(buffer).substr(from);
  std::string protectedText;
  protectedText.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t charStart = pos;
    char32_t codePoint = Utf8DecodeNext(text, pos);
    if (CanCarry(encoding, codePoint)) {
      protectedText.append(text.substr(charStart, pos - charStart));
      continue;
    }
    // Each character is protected on its own, so text beyond the basic plane is as safe as any.
    char substitute = kEncodingSubstitute;
    const char* code = nullptr;
    if (!FRaw) {
      if (substitute == FSeparators.Field)
        code = "F";
      else if (substitute == FSeparators.Repetition)
        code = "R";
      else if (substitute == FSeparators.Component)
        code = "S";
      else if (substitute == FSeparators.SubComponent)
        code = "T";
      else if (substitute == FSeparators.Escape)
        code = "E";
    }
    if (code) {
      protectedText += FSeparators.Escape;
      protectedText += code;
      protectedText += FSeparators.Escape;
    } else {
      protectedText += substitute;
    }
  }
  buffer.resize(from);
  buffer += protectedText;
}

std::optional<THL7EncodedData> THL7_Message::LettersBeyondASCIIInUTF8() {
  const std::string text = GetHL7MessageString();
  if (IsASCIIBytes(text)) return std::nullopt;
  // On a copy: writing the message out leaves it as it was.
  TRef<THL7_Message> copy = MakeRef<THL7_Message>();
  copy->SetRaw(FRaw);
  copy->SetHL7MessageString(text);
  copy->NameEncodingWhereMSH18MisreadsText(teUTF8);
  return copy->GetHL7MessageStringEncoded(teUTF8);
}

THL7EncodedData THL7_Message::GetHL7MessageAsBytes(THL7Encoding encoding) {
  TTextEncoding target = encoding ? *encoding : HL7CharacterSetToEncoding(MSH18());
  if (!encoding && target == teASCII)
    if (std::optional<THL7EncodedData> utf8 = LettersBeyondASCIIInUTF8()) return *utf8;
  std::string text = GetHL7MessageStringEncoded(target);
  if (target == teUTF8) return text;
  return EncodeText(text, target);
}

THL7EncodedData THL7_Message::GetHL7MessageRawString(THL7Encoding encoding) {
  THL7Encoding used = encoding ? encoding : FOriginalEncoding;
  // ASCII taken from the message (its MSH-18 named none or ASCII) has no byte for a letter
  // beyond it; such letters go in UTF-8, named in MSH-18.
  if (!encoding && used == teASCII)
    if (std::optional<THL7EncodedData> utf8 = LettersBeyondASCIIInUTF8()) {
      if (FPreamble) utf8->insert(0, GetBOM(teUTF8));
      return *utf8;
    }
  THL7EncodedData bytes = GetHL7MessageAsBytes(used);
  if (used && FPreamble) bytes.insert(0, GetBOM(*used));
  return bytes;
}

void THL7_Message::SavetoStream(TStream& stream, THL7Encoding encoding) {
  THL7EncodedData bytes = GetHL7MessageAsBytes(encoding);
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void THL7_Message::SavetoFile(const std::string& fileName, THL7Encoding encoding) {
  TAtomicFileWriter file(fileName);
  SavetoStream(file, encoding);
  file.Commit();
}

std::string THL7_Message::MSH18() {
  for (std::size_t i = 0; i < FSegments.size(); ++i) {
    if (SegmentName(FSegments[i]) != "MSH") continue;
    THL7MessagePosition saved;
    SavePosition(saved);
    std::string value;
    try {
      RestorePosition({static_cast<std::int32_t>(i), kMSH18FieldNo, 0, 0, 0});
      value = GetHL7FieldText();
    } catch (...) {
      RestorePosition(saved);
      throw;
    }
    RestorePosition(saved);
    return value;
  }
  return {};
}

void THL7_Message::SetMSH18EncodingValues(THL7Encoding encoding, std::int32_t msgIndex,
                                          THL7Message_ChangeMSH18RuleStrategy changeMSH18Rule) {
  ++FChangeNumber;
  std::string target = EncodingToHL7CharacterSet(encoding);
  THL7MessagePosition saved;
  SavePosition(saved);
  try {
    std::int32_t mshCount = 0;
    for (std::size_t i = 0; i < FSegments.size(); ++i) {
      if (SegmentName(FSegments[i]) != "MSH") continue;
      bool selected = msgIndex == -1 || msgIndex == mshCount;
      ++mshCount;
      if (!selected) continue;
      std::int32_t segmentIndex = static_cast<std::int32_t>(i);
      RestorePosition({segmentIndex, kMSH12FieldNo, 1, 1, 1});
      THL7Version version = StrToHL7Version(GetHL7FieldText());
      if (version == THL7Version::hl7v2_1 || version == THL7Version::hl7v2_2) continue;
      RestorePosition({segmentIndex, kMSH18FieldNo, 1, 1, 1});
      std::string current = GetHL7FieldText();
      bool write = true;
      switch (changeMSH18Rule) {
        case THL7Message_ChangeMSH18RuleStrategy::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18:
          write = !IsHL7TargetEncodingASubsetOfCurrent(current, target);
          break;
        case THL7Message_ChangeMSH18RuleStrategy::NoChangeIfCurrentEncodingIsSubsetOfTargetMSH18:
          write = !IsHL7CurrentEncodingASubsetOfTarget(current, target);
          break;
        case THL7Message_ChangeMSH18RuleStrategy::ForceChange:
          break;
      }
      if (write) SetHL7FieldText(target);
    }
  } catch (...) {
    RestorePosition(saved);
    throw;
  }
  RestorePosition(saved);
}

namespace {

// The encoding a reader takes an MSH-18 name for; none and "ASCII" in any case name ASCII.
TTextEncoding EncodingReadUnder(std::string_view name) {
  if (name.empty() || SameText(name, kHL7CharsetASCII)) return teASCII;
  return HL7CharacterSetToEncoding(name);
}

}  // namespace

void THL7_Message::NameEncodingWhereMSH18MisreadsText(TTextEncoding encoding) {
  std::vector<std::int32_t> headers;
  for (std::size_t i = 0; i < FSegments.size(); ++i)
    if (SegmentName(FSegments[i]) == "MSH") headers.push_back(static_cast<std::int32_t>(i));
  const auto segmentCount = static_cast<std::int32_t>(FSegments.size());
  for (std::size_t k = 0; k < headers.size(); ++k) {
    const std::int32_t from = k == 0 ? 0 : headers[k];
    const std::int32_t to = k + 1 < headers.size() ? headers[k + 1] : segmentCount;
    std::string text;
    for (std::int32_t i = from; i < to; ++i) text += GetHL7SegmentString(i);
    if (IsASCIIBytes(text)) continue;
    THL7MessagePosition saved;
    SavePosition(saved);
    std::string named;
    try {
      RestorePosition({headers[k], kMSH18FieldNo, 1, 1, 1});
      named = GetHL7FieldText();
    } catch (...) {
      RestorePosition(saved);
      throw;
    }
    RestorePosition(saved);
    const std::string bytes = EncodeText(text, encoding);
    if (DecodeText(bytes, EncodingReadUnder(named)) != DecodeText(bytes, encoding))
      SetMSH18EncodingValues(encoding, static_cast<std::int32_t>(k),
                             THL7Message_ChangeMSH18RuleStrategy::ForceChange);
  }
}

THL7EncodedData THL7_Message::UpdateMSHEncodingAndGetHL7MessageRawString(THL7Encoding encoding) {
  ++FChangeNumber;
  if (!encoding) return GetHL7MessageInEncodingIndicatedByMSH18Charset();
  SetMSH18EncodingValues(
      encoding, -1,
      THL7Message_ChangeMSH18RuleStrategy::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18);
  return GetHL7MessageRawString(encoding);
}

THL7EncodedData THL7_Message::GetHL7MessageInEncodingIndicatedByMSH18Charset() {
  const TTextEncoding named = HL7CharacterSetToEncoding(MSH18());
  if (named == teASCII)
    if (std::optional<THL7EncodedData> utf8 = LettersBeyondASCIIInUTF8()) {
      if (FPreamble) utf8->insert(0, GetBOM(teUTF8));
      return *utf8;
    }
  return GetHL7MessageRawString(named);
}

void THL7_Message::UpdateOriginalEncodingToMatchMessageContent() {
  ++FChangeNumber;
  FOriginalEncoding = HL7CharacterSetToEncoding(MSH18());
}

}  // namespace halyard
