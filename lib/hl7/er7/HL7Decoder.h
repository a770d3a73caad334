// The HL7 message object: one message or a FHS/BHS batch held as the received text plus an index
// of its segments, read and written at a cursor and assembled back into ER7 text or bytes.
//
// Single-threaded by design: a message has one cursor and per-call state; use it from one thread
// at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Variant.h"
#include "core/ebInterface.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/er7/HL7List.h"
#include "hl7/er7/HL7PartIndex.h"
#include "platform/LargePages.h"

namespace halyard {

class TStream;
class TStringList;
class TFTConverter;
class THL7_Message;

using TNotifyChangedHL7MessageEvent =
    std::function<void(THL7_Message& sender, THL7ChangeType changeType)>;

inline constexpr const char* kRawValueLineBreak =
    "A raw value cannot hold a carriage return or line feed";
inline constexpr const char* kSegmentTextLineBreak =
    "A segment's text cannot hold a carriage return or line feed";
inline constexpr const char* kInvalidSegmentName =
    "A segment name cannot hold a separator or control character";
inline constexpr const char* kHALYARDLegacyMSH3 = "HALYARD^HALYARD:3.4.1 (BUILD 1) [WIN32-I386]^L";

// One value of a segment as ReadSegmentValues gives it: its place (each number from 1) and its
// text as HL7FieldView reads it there.
struct THL7Value {
  std::string_view Text;
  std::int32_t Field, Repeat, Component, SubComponent;
};

// The values of one segment as ReadSegmentValues gives them, and the decoded texts among them.
// Reused from segment to segment, it keeps its room.
class THL7Values {
 public:
  const THL7Value* begin() const { return FValues.data(); }
  const THL7Value* end() const { return FValues.data() + FCount; }
  std::size_t size() const { return FCount; }
  bool empty() const { return FCount == 0; }
  const THL7Value& operator[](std::size_t index) const { return FValues[index]; }

 private:
  friend class THL7_Message;
  // Room for `more` values after the first `count`; the values written there count once
  // FCount says so.
  THL7Value* Room(std::size_t count, std::size_t more) {
    if (const std::size_t wanted = count + more; FValues.size() < wanted)
      FValues.resize(2 * FValues.size() > wanted ? 2 * FValues.size() : wanted);
    return FValues.data();
  }

  std::vector<THL7Value> FValues;  // its room; the first FCount are the values
  std::size_t FCount = 0;
  std::string FDecoded;  // the decoded texts, one after another
  // While the values are read: the decoded ones (value, offset in FDecoded) and the room a
  // decode is made in, kept from segment to segment.
  std::vector<std::pair<std::size_t, std::size_t>> FDecodedAt;
  std::string FScratch;
};

// The message. Received segments stay as views into one text buffer (for ASCII and UTF-8 input
// the received bytes themselves) and assemble to exactly their received bytes; a segment gets a
// tree of THL7List levels only when it is changed, and only changed segments are re-assembled.
class THL7_Message : public TebInterfacedObject,
                     public virtual IHL7Message,
                     public virtual IHL7Message_Internal {
 public:
  THL7_Message();
  ~THL7_Message() override;

  // ---- Cursor
  // Positioning is the hot path of every typed read: the setters are inline and final.
  void SetHL7Field(std::int32_t value) final {
    if (value < 0) NegativeCursorValue("Negative value supplied to THL7_Message.SetHL7Field");
    FHL7Field = value;
  }
  void SetHL7RepeatNo(std::int32_t value) final {
    if (value < 0) NegativeCursorValue("Negative value supplied to THL7_Message.SetHL7RepeatNo");
    FHL7RepeatNo = value;
  }
  void SetHL7Component(std::int32_t value) final {
    if (value < 0) NegativeCursorValue("Negative value supplied to THL7_Message.SetHL7Component");
    FHL7Component = value;
  }
  void SetHL7SubComponent(std::int32_t value) final {
    if (value < 0)
      NegativeCursorValue("Negative value supplied to THL7_Message.SetHL7SubComponent");
    FHL7SubComponent = value;
  }
  void SetHL7SegmentIndex(std::int32_t value) final { FHL7SegmentIndex = value; }
  std::int32_t GetHL7Field() override { return FHL7Field; }
  std::int32_t GetHL7RepeatNo() override { return FHL7RepeatNo; }
  std::int32_t GetHL7Component() override { return FHL7Component; }
  std::int32_t GetHL7SubComponent() override { return FHL7SubComponent; }
  std::int32_t GetHL7SegmentIndex() override { return FHL7SegmentIndex; }
  void ClearFieldPosition() override;
  void RestorePosition(const THL7MessagePosition& messagePosition) final {
    // One test for the four numbers; a negative one is refused as its setter refuses it.
    if ((messagePosition.FieldIndex | messagePosition.RepeatIndex |
         messagePosition.ComponentIndex | messagePosition.SubcomponentIndex) < 0) [[unlikely]]
      RestoreNegativePosition(messagePosition);
    FHL7SegmentIndex = messagePosition.SegmentIndex;
    FHL7Field = messagePosition.FieldIndex;
    FHL7RepeatNo = messagePosition.RepeatIndex;
    FHL7Component = messagePosition.ComponentIndex;
    FHL7SubComponent = messagePosition.SubcomponentIndex;
  }
  void SavePosition(THL7MessagePosition& messagePosition) override;

  // ---- Values at the cursor
  std::string GetHL7FieldText() override;
  // The value HL7FieldText reads, without a copy where it can be: a view into the message's
  // text when the value needs no decoding, else into `scratch`, which receives the decoded
  // value. The view is valid until the next read, write or change of the message or `scratch`.
  std::string_view HL7FieldView(std::string& scratch) {
    // At the field counted or read last, a value that needs no decoding is a look-up.
    if (AtCursorField() && (FRaw || (!FCursorField.Escaped && !FWordwrapFT))) {
      if (FHL7RepeatNo == 0) FHL7RepeatNo = 1;
      if (FHL7Component == 0) FHL7Component = 1;
      if (FHL7SubComponent == 0) FHL7SubComponent = 1;
      const std::string_view field = CursorFieldText();
      std::string_view text;
      if (FCursorField.Split)
        text = FParts.Value(field, FHL7RepeatNo, FHL7Component, FHL7SubComponent);
      else if (FHL7RepeatNo == 1 && FHL7Component == 1 && FHL7SubComponent == 1)
        text = field;
      if (FClearNullFieldValues && text.size() == 2 && text[0] == '"' && text[1] == '"') return {};
      return text;
    }
    return FieldViewInLine(scratch);
  }
  void SetHL7FieldText(const std::string& value) override;
  // The same, taking the text's buffer when it needs no escaping (large Base64 data).
  void SetHL7FieldText(std::string&& value);
  // Word-wraps the formatted text at the cursor's component (sub-component 0) when its reading
  // is longer than `units` UTF-16 units, as writing back its word-wrapped reading would, in one
  // pass over its ER7 text. True when that is done or the reading is not longer; false, with
  // nothing read but what that reading reads and nothing changed, unless the reading is the ER7
  // text as it stands (its second sub-component empty, the read not raw, the segment's
  // separators the message's) and its wrap only breaks lines (see
  // TFTConverter::EncodeWrappedPlainText): the caller then reads and writes.
  bool WordwrapPlainText(std::size_t units);
  // Every value of segment `index` in order, as a caller walking it with the counts reads them:
  // for each field (from field 2 in MSH, FHS and BHS, whose field 1 holds the encoding
  // characters), each repeat, component and sub-component up to the counts, at least one of
  // each (an empty field is one empty value). `values` is emptied first; each text is what
  // HL7FieldView reads at that place. The texts are valid until the next change of the message
  // (a write, a parse, or a read past the fields of a changed segment, which adds fields) or of
  // `values`. The cursor is left as it was.
  void ReadSegmentValues(std::int32_t index, THL7Values& values);
  // HL7FieldText as a variant: read as a string; written from the variant's text (numbers in
  // decimal, booleans "True"/"False", empty as ""). A kind without a text (null, interfaces,
  // arrays) raises EHL7ParameterError and changes nothing.
  TVariant GetFieldValue();
  void SetFieldValue(const TVariant& value);
  // The counts are final and, at the field counted or read last, inline: a caller walking a
  // message through THL7_Message calls them directly.
  std::int32_t GetHL7RepeatCount() final {
    if (!AtCursorField() && !FindCursorField()) return RepeatCountAtCursor();
    return FCursorField.Split ? static_cast<std::int32_t>(FParts.Repeats())
                              : static_cast<std::int32_t>(FCursorField.Length != 0);
  }
  std::int32_t GetHL7ComponentCount() final {
    if (!AtCursorField() && !FindCursorField()) return ComponentCountAtCursor();
    return FCursorField.Split ? SplitComponentCount() : 0;
  }
  std::int32_t GetHL7SubComponentCount() final {
    if (!AtCursorField() && !FindCursorField())
      return SubComponentCount(FHL7Field, FHL7RepeatNo, FHL7Component);
    // A field without a sub-component separator counts none in any of its components.
    return FCursorField.Split && FParts.HasSubComponents() ? SplitSubComponentCount() : 0;
  }
  std::int32_t SubComponentCount(std::int32_t fieldNo, std::int32_t repeatNo,
                                 std::int32_t componentNo) final;
  std::int32_t Hl7FieldCount() final;
  // The separator below `currentDelimiter` as the cursor uses it ('\0' for none): below the
  // field separator the repetition separator when a repeat is set, else what lies below that;
  // below the repetition and component separators the next one when that part is set.
  char GetNextDelimiter(char currentDelimiter) const;
  // Decodes formatted text with the message's converter; errors name the cursor.
  std::string RemoveEscapeChars(std::string_view input);

  // ---- Separators and flags
  char GetField_Sep() override { return FSeparators.Field; }
  void SetField_Sep(char value) override;
  char GetComponent_Sep() override { return FSeparators.Component; }
  void SetComponent_Sep(char value) override;
  char GetSubComponent_Sep() override { return FSeparators.SubComponent; }
  void SetSubComponent_Sep(char value) override;
  char GetRepetition_Sep() override { return FSeparators.Repetition; }
  void SetRepetition_Sep(char value) override;
  char GetEscape_Char() override { return FSeparators.Escape; }
  void SetEscape_Char(char value) override;
  bool GetRewritable() override { return FRewritable; }
  void SetRewritable(bool value) override { FRewritable = value; }
  bool GetWordwrapFT() override { return FWordwrapFT; }
  void SetWordwrapFT(bool value) override { SetFlag(FWordwrapFT, value); }
  bool GetClearNullFieldValues() override { return FClearNullFieldValues; }
  void SetClearNullFieldValues(bool value) override { SetFlag(FClearNullFieldValues, value); }
  // Raw: values are read and written as ER7 without escape processing. A raw write takes
  // trusted ER7 only; one holding CR or LF raises EHL7ParameterError.
  bool GetRaw() override { return FRaw; }
  void SetRaw(bool value) override { SetFlag(FRaw, value); }
  bool GetReadBadlyEscapedFT() override { return FReadBadlyEscapedFT; }
  void SetReadBadlyEscapedFT(bool value) override { SetFlag(FReadBadlyEscapedFT, value); }
  bool ReadDelimitors() const { return FReadDelimitors; }
  void SetReadDelimitors(bool value) { FReadDelimitors = value; }
  TRef<IHL7HD> GetMessageOrigin() override { return FMessageOrigin; }
  std::int32_t GetUpdateNumber() override { return FUpdateNumber; }
  // Rises with UpdateNumber and also at every change of a value, the separators, the encoding
  // or a read flag (and whenever a segment's tree is handed out for writing): while it stands,
  // every read gives what it gave before.
  std::uint64_t ChangeNumber() const { return FChangeNumber; }
  const TNotifyChangedHL7MessageEvent& OnNewMessages() const { return FOnNewMessages; }
  void SetOnNewMessages(TNotifyChangedHL7MessageEvent handler) {
    FOnNewMessages = std::move(handler);
  }

  // ---- Segments
  std::int32_t GetSegmentCount() final;
  std::string GetSegmentName(std::int32_t index) final;
  // The first segment with that name (ASCII case ignored), or -1.
  std::int32_t IndexofSegment(std::string_view segmentName);
  void InsertSegment(std::int32_t index, const std::string& segmentName) override;
  std::int32_t AddSegment(const std::string& segmentName) override;
  std::int32_t AddSegmentForVersion(const std::string& segmentName, THL7Version versionID) override;
  void DeleteSegment(std::int32_t index) override;
  void MoveSegment(std::int32_t curIndex, std::int32_t newIndex) override;
  // Moves `segmentCount` segments from `curIndex` so that they start at `newIndex`, as a block.
  void MoveSegments(std::int32_t curIndex, std::int32_t newIndex,
                    std::int32_t segmentCount) override;
  void SwapSegment(std::int32_t index1, std::int32_t index2) override;
  void DeleteRepeat(std::int32_t segmentIdx, std::int32_t fieldNo, std::int32_t repeatNo) override;
  void SwapField(std::int32_t segmentIdx, std::int32_t fieldNo1, std::int32_t fieldNo2) override;
  void SwapRepeat(std::int32_t segmentIdx, std::int32_t fieldNo, std::int32_t repeatNo1,
                  std::int32_t repeatNo2) override;
  void clear() override;
  THL7List* InternalSegmentList(std::int32_t index) override;
  THL7MasterList InternalmasterList() override { return THL7MasterList(*this); }
  THL7MasterList GetHL7Segments() { return THL7MasterList(*this); }
  // Clears the message and copies every segment of `segments` (of this or another message):
  // names, received text as it is and field lists as deep copies; raises UpdateNumber once.
  void SetHL7Segments(const THL7MasterList& segments);

  // ---- ER7 text
  std::string GetHL7SegmentString(std::int32_t index) override;
  void SetHL7SegmentString(std::int32_t index, const std::string& value) override;
  void BufferedHL7SegmentString(std::int32_t index, std::string& buffer,
                                THL7Encoding encoding) override;
  // The text GetHL7SegmentString gives for segment `index`, without a copy where the segment is
  // a received or edited line: a view of the line (valid until the message changes), else of
  // the segment's assembly in `scratch` (valid until `scratch` changes).
  std::string_view HL7SegmentText(std::int32_t index, std::string& scratch);
  std::string GetHL7MessageString() override;
  void SetHL7MessageString(std::string value) override;
  // As SetHL7MessageString, for a text that is lines each ended by a single CR, the CRs at
  // `lineEnds` in turn, holding no other CR or LF: the text is not searched for its breaks.
  void SetHL7MessageLines(std::string value, const std::vector<std::size_t>& lineEnds);
  // The whole message with values protected for `encoding` (see the assembly notes).
  std::string GetHL7MessageStringEncoded(THL7Encoding encoding);
  // How many times the text buffer had to grow while the whole message was last assembled (a
  // diagnostic).
  std::int32_t BufferExpansions() const { return FBufferExpansions; }
  std::int32_t AddNewSegmentFromString(const std::string& segmentName,
                                       const std::string& segmentString) override;
  std::int32_t AddNewSegmentFromString(const std::string& segmentString) override;
  // Appends the segment line `line` (its name, the field separator, its fields; in this
  // message's separators) as received text: read in place, made a tree only when written, and
  // assembled byte for byte while unchanged. -1 for a line that is not a plain segment's (shorter
  // than a name and separator, or a header's); a bad name or a line break raises as for
  // AddNewSegmentFromString.
  std::int32_t AddSegmentLine(std::string_view line);
  // Sets components 1, 2, ... of field `fieldNo` of segment `index` to `values` as a segment
  // object's writes at (field, component) would, each only where the component reads otherwise
  // (an empty value only while Rewritable), and gives the same text, without making the segment
  // a tree: its new line is kept in a store of edited lines of its own, so the received text is
  // never grown or moved. False, with nothing changed, where the writes could give another text
  // than the line's with the components replaced (the segment is no received line as it
  // stands; the field or a value holds a repetition, sub-component or escape character, a
  // quotation mark or a control character; the line holds parts a tree would drop or write
  // otherwise; the line's separators are not the message's; word-wrapped reads): the caller
  // then writes through the cursor.
  bool SetComponentsAsText(std::int32_t index, std::int32_t fieldNo,
                           std::initializer_list<std::string_view> values);
  // Sets segment `index` to the received or edited line of segment `sourceIndex` of `source`
  // (this message or another), as setting its ER7 text would, without making a tree: the line
  // goes into the store of edited lines and reads and assembles as the tree would. False, with
  // nothing changed, where the tree could read or assemble otherwise than the line (the source
  // is a tree or no line; the names differ or are not three bytes; the separators of either
  // message or of the line differ or could not stand for a tree; the line holds parts a tree
  // would drop or write otherwise): the caller then sets the text.
  bool CopySegmentLine(std::int32_t index, THL7_Message& source, std::int32_t sourceIndex);
  // Sets segment `index` to the line `append` adds to the end of the string it is handed (the
  // store of edited lines: the line is written in place, never copied), as CopySegmentLine from
  // a received line of that text in a message whose separators are `separators` does, or else
  // the copy through the text (the line's text set, none for a line of a name alone). The line
  // must hold no line break. `append` returns true only where it knows that no part separator of
  // `separators` in the line ends the part it divides (is followed by the end, a field
  // separator, or a separator of a higher level): the line's parts are then not checked again.
  void SetSegmentLine(std::int32_t index, const THL7Separators& separators,
                      const std::function<bool(std::string& lines)>& append);
  // One entry per segment (its ER7 text), or the message parsed from the non-empty lines.
  std::vector<std::string> GetLines();
  void SetLines(const std::vector<std::string>& lines);

  // ---- Bytes, files, streams and encodings
  bool TrySetHL7MessageRawString(THL7ParseFailureReason& reason, THL7EncodedData newValue,
                                 THL7Encoding encoding) override;
  void SetHL7MessageRawString(THL7EncodedData newValue, THL7Encoding encoding) override;
  void SetHL7MessageFromBytes(const std::vector<std::uint8_t>& value, THL7Encoding encoding);
  [[noreturn]] void HandleParseFailure(THL7ParseFailureReason reason) override;
  void Loadfromstream(TStream& stream, THL7Encoding encoding);
  void LoadfromFile(const std::string& fileName, THL7Encoding encoding);
  // The message as bytes in `encoding`, or in the encoding MSH-18 names when none (UTF-8 named
  // there where that is ASCII, or none, and the text is not); no byte-order mark.
  THL7EncodedData GetHL7MessageAsBytes(THL7Encoding encoding);
  // The message in UTF-8, each MSH-18 that read its letters otherwise naming UTF-8, when its text
  // is not ASCII; none when it is. The message itself is left as it was.
  std::optional<THL7EncodedData> LettersBeyondASCIIInUTF8();
  void SavetoStream(TStream& stream, THL7Encoding encoding);
  // Replaces the file whole: a failed write leaves the old file as it was.
  void SavetoFile(const std::string& fileName, THL7Encoding encoding);
  THL7EncodedData GetHL7MessageRawString(THL7Encoding encoding) override;
  THL7EncodedData UpdateMSHEncodingAndGetHL7MessageRawString(THL7Encoding encoding) override;
  THL7EncodedData GetHL7MessageInEncodingIndicatedByMSH18Charset() override;
  void SetMSH18EncodingValues(THL7Encoding encoding, std::int32_t msgIndex,
                              THL7Message_ChangeMSH18RuleStrategy changeMSH18Rule) override;
  void UpdateOriginalEncodingToMatchMessageContent() override;
  // Brings MSH-18 in line with bytes in `encoding`: each message (from its MSH to the next one;
  // what comes before the first belongs to the first) whose text, in those bytes, would read
  // otherwise under the character set its MSH-18 names (none and "ASCII" naming ASCII) gets
  // `encoding`'s name there. A message whose text is ASCII keeps its MSH-18.
  void NameEncodingWhereMSH18MisreadsText(TTextEncoding encoding);
  THL7Encoding GetOriginalEncoding() override { return FOriginalEncoding; }
  void SetOriginalEncoding(THL7Encoding value) override {
    FOriginalEncoding = value;
    ++FChangeNumber;
  }
  bool GetPreamble() override { return FPreamble; }
  void SetPreamble(bool value) override { FPreamble = value; }

 private:
  struct TSegment;  // HL7DecoderSegment.h
  // SetHL7FieldText's work; `movable`, when given, is `value` itself, which may be taken.
  // `escaped`: the value is ER7 text to be written as it is (without the raw write's checks).
  void StoreFieldText(const std::string& value, std::string* movable, bool escaped = false);
  // WordwrapPlainText's write of the wrap of `text` (the reading, in the cursor's received
  // line) as an edited line. NoLine, with nothing changed, where the tree could assemble
  // otherwise than such a line (the caller writes through the tree); NotTaken, with nothing
  // changed, where the wrap does not take the text.
  enum class TLineWrap : std::uint8_t { Wrapped, NotTaken, NoLine };
  TLineWrap WordwrapPlainTextInLine(std::string_view text);
  // One received field of a line: its offset in the line, and the length of its first part
  // (the text before its first repetition, component or sub-component separator) shifted left
  // by 2 with TSegment::kFieldSplit and kFieldEscaped in the low bits. The fields of all lines
  // share one vector of 8-byte entries, so a read touches one entry and indexing a line
  // allocates nothing; a line of kWideLine bytes or more, whose offsets might not fit, has its
  // entries in a vector of 16-byte ones.
  template <typename TOffset>
  struct TFieldEntryOf {
    TOffset Start;
    TOffset FirstPartAndFlags;
  };
  using TFieldEntry = TFieldEntryOf<std::uint32_t>;
  // The flags of an entry's FirstPartAndFlags (TSegment::kFieldSplit and kFieldEscaped).
  static constexpr std::uint32_t kEntrySplit = 1, kEntryEscaped = 2;
  using TWideFieldEntry = TFieldEntryOf<std::size_t>;
  static constexpr std::size_t kWideLine = std::size_t(1) << 26;
  // A received field as its index entry gives it: offsets in the line, its first part's length
  // and its flags.
  struct TFieldAt {
    std::size_t Start, End, FirstPart, Flags;
  };

  TSegment& Segment(std::int32_t index);
  // The offsets of edited lines (see FEditedLines) begin here; those below are FBuffer's.
  static constexpr std::size_t kEditedText = std::size_t(1) << 62;
  // The text at an offset of a line, and how many bytes may be read from there.
  const char* TextAt(std::size_t at) const {
    return at < kEditedText ? FBuffer.data() + at : FEditedLines.data() + (at - kEditedText);
  }
  std::size_t TextAfter(std::size_t at) const {
    return at < kEditedText ? FBuffer.size() - at : FEditedLines.size() - (at - kEditedText);
  }
  // Makes `segment` the edited line from `mark` to the end of FEditedLines, in the message's
  // separators, not yet known to stand for its tree.
  void TakeEditedLine(TSegment& segment, std::size_t mark);
  // Whether received line `segment` would assemble to its own text through a tree (which drops
  // a trailing empty part and writes a part made of separators alone as empty).
  bool AssemblesAsItsTree(const TSegment& segment) const;
  // The name of a segment's record (HL7DecoderSegment.h).
  std::string_view SegmentName(const TSegment& segment) const;
  [[noreturn]] static void NegativeCursorValue(const char* text);
  // RestorePosition of a position with a negative number: sets the cursor up to it and raises.
  [[noreturn]] void RestoreNegativePosition(const THL7MessagePosition& messagePosition);
  // Parses FBuffer from `start`; MSH-18 is consulted when OriginalEncoding is none.
  // `lineEnds`, when given, are where the lines end (see SetHL7MessageLines).
  bool Parse(THL7ParseFailureReason& reason, std::size_t start,
             const std::vector<std::size_t>* lineEnds = nullptr);
  // Takes `value` as the message's UTF-8 text and parses it (`lineEnds` as for Parse).
  void LoadUTF8Text(std::string value, const std::vector<std::size_t>* lineEnds);
  void ParseLine(std::size_t begin, std::size_t length, bool consultMSH18,
                 std::string& characterSet);
  // The `count` blank lines from `begin` as segments (between two segments they are some).
  void ParseBlankLines(std::size_t begin, std::size_t count, bool consultMSH18,
                       std::string& characterSet);
  // Whether text for `encoding` needs values protected against separators (a character the
  // encoding cannot carry is written as a substitute that is one of the separators).
  bool NeedsProtection(TTextEncoding encoding) const;
  void CheckSegmentName(std::string_view name, std::int32_t index, TTextEncoding encoding);
  // Raises EHL7ParameterError for a name that would not read back as one segment's name.
  void RefuseBadSegmentName(std::string_view name);
  void RefuseLineBreaks(std::string_view segmentText);
  // Protects the text of `buffer` from `from` on for `encoding`, character by character.
  void ProtectValues(std::string& buffer, std::size_t from, TTextEncoding encoding);
  void Changed(THL7ChangeType changeType);
  void RaiseUpdateNumber() {
    ++FUpdateNumber;
    ++FChangeNumber;
  }
  void SetFlag(bool& flag, bool value) {
    if (flag == value) return;
    flag = value;
    ++FChangeNumber;
  }
  void SetSeparator(char& separator, char value);
  TFTConverter& FTConverter();
  // Whether a read value must go through the converter (an escape, or a line to wrap).
  bool NeedsDecoding(std::string_view input);
  // HL7FieldView of any place of any segment.
  std::string_view ReadFieldView(std::string& scratch);
  // `text` decoded into `scratch` when it needs decoding, else `text`.
  std::string_view DecodedView(std::string_view text, std::string& scratch);
  // The decoded text of `input` (which needs decoding) into `output`, keeping its room.
  void DecodeInto(std::string_view input, std::string& output);
  // The field list of a segment as a tree, made from its text on first use. `replacedField`:
  // a field whose whole text the caller replaces next, left empty rather than copied when it
  // holds no part separator.
  THL7List& SegmentTree(TSegment& segment, std::int32_t replacedField = 0);
  // Indexes the fields of a received line up to field `fieldNo` (kWholeLine: to its end) when
  // they are not yet (inline: every read asks).
  static constexpr std::int32_t kWholeLine = std::numeric_limits<std::int32_t>::max();
  void EnsureFieldIndex(const TSegment& segment, std::int32_t fieldNo) const;
  void IndexFields(const TSegment& segment, std::size_t wanted) const;
  template <typename TIndex>
  void IndexLine(const TSegment& segment, TIndex& index, std::size_t wanted) const;
  // Where the first field not yet indexed begins in a line of 8-byte entries.
  std::size_t OpenFieldStart(const TSegment& segment) const;
  TFieldAt FieldAt(const TSegment& segment, std::int32_t fieldNo) const;
  // Room in FFieldIndex for the fields of a line of `lineBytes` bytes.
  void ReserveFieldIndex(std::size_t lineBytes) const;
  std::int32_t FieldCount(const TSegment& segment) const;
  std::string_view FieldView(const TSegment& segment, std::int32_t fieldNo) const;
  // The field's entry (the tree's own, or one made from its text for counting).
  const THL7List::TEntry* FieldEntry(TSegment& segment, std::int32_t fieldNo,
                                     THL7List::TEntry& scratch);
  enum class TReceivedField : std::uint8_t { Plain, Parts, Other };
  // How a received field answers counts and reads below its first part: Plain when it holds no
  // part separator (its text in `text`), Parts when FParts now describes it, Other when the
  // general path answers (a tree, a field past the received ones, a field of 4 GiB or more).
  // A Plain or Parts field becomes the cursor field.
  TReceivedField ReceivedField(std::int32_t segmentIndex, const TSegment& segment,
                               std::int32_t fieldNo, std::string_view& text);
  // The received field counted or read below its first part last, by segment index and field
  // number: counts and reads at it answer from here (and FParts) without locating the segment
  // and the field again. Forgotten on every change of the segments, the buffer or the
  // separators.
  struct TCursorField {
    // Field before Segment, the other way round from the cursor: a compare of both as one
    // 8-byte load would wait for the two 4-byte stores that set them.
    std::int32_t Field = -1;  // -1: none (a cursor's field is never negative)
    std::int32_t Segment = -1;
    std::size_t Begin = 0;    // the field's offset in FBuffer
    std::size_t Length = 0;
    bool Split = false;    // holds a part separator: FParts describes it
    bool Escaped = false;  // holds the escape character, or the line's escape is not the message's
  };
  bool AtCursorField() const {
    return FCursorField.Field == FHL7Field && FCursorField.Segment == FHL7SegmentIndex;
  }
  std::string_view CursorFieldText() const {
    return std::string_view(FBuffer.data() + FCursorField.Begin, FCursorField.Length);
  }
  void ForgetCursorField() {
    FCursorField.Field = -1;
    FCursorLine.Segment = -1;
  }
  // The received line of the cursor field, so that moving to another field of the same line
  // reads its index entry directly. Forgotten with the cursor field and whenever a line is
  // indexed (the entries may move).
  struct TCursorLine {
    std::int32_t Segment = -1;  // -1: none
    std::uint32_t Fields = 0;   // its indexed fields
    const TFieldEntry* Entries = nullptr;
    std::size_t Begin = 0;       // the line's offset in FBuffer
    bool EscapeDiffers = false;  // its escape character is not the message's
  };
  // Makes the received field at the cursor the cursor field; false when the general path must
  // answer (no such received field, a tree, a field of 4 GiB or more). Inline for a field
  // without part separators of the cursor field's line.
  bool FindCursorField() {
    if (FCursorLine.Segment == FHL7SegmentIndex &&
        static_cast<std::uint32_t>(FHL7Field - 1) < FCursorLine.Fields) {
      const TFieldEntry* entry = FCursorLine.Entries + (FHL7Field - 1);
      const std::uint32_t flags = entry[0].FirstPartAndFlags;
      if (!(flags & kEntrySplit)) {
        FCursorField.Segment = FHL7SegmentIndex;
        FCursorField.Field = FHL7Field;
        FCursorField.Begin = FCursorLine.Begin + entry[0].Start;
        FCursorField.Length = entry[1].Start - 1 - entry[0].Start;
        FCursorField.Split = false;
        FCursorField.Escaped = (flags & kEntryEscaped) != 0 || FCursorLine.EscapeDiffers;
        return true;
      }
    }
    return FindCursorFieldInLine();
  }
  bool FindCursorFieldInLine();
  // Makes the received line `segment` (indexed) the cursor line, unless it has wide entries.
  void RememberCursorLine(std::int32_t segmentIndex, const TSegment& segment) const;
  // The counts of the cursor field when it holds part separators.
  std::int32_t SplitComponentCount() const;
  std::int32_t SplitSubComponentCount() const;
  // The counts and the read away from the cursor field (which they make the cursor field when
  // they can).
  std::int32_t RepeatCountAtCursor();
  std::int32_t ComponentCountAtCursor();
  std::string_view FieldViewAtCursor(std::string& scratch);
  // FieldViewAtCursor, answered from the cursor line's index entries for the first part of a
  // field that holds no escape (the read of every field of a line after its first).
  std::string_view FieldViewInLine(std::string& scratch);
  void ForgetFieldIndexes();
  // Makes `text` the message's buffer, the old buffer kept as FSpare when it is large.
  void ReplaceBuffer(std::string&& text);
  // An empty string to assemble `bytes` into: the spare when it fits, else a new one.
  std::string OutputBuffer(std::size_t bytes);
  // The assembly of a message whose segments are one run of received lines (see
  // FOneRunChangeNumber): the run and a CR, into the spare when it fits.
  std::string AssembleReceivedRun();
  // The ER7 text at a position (a view into the buffer or the tree, valid until the next
  // change); repeat, component and sub-component 0 become 1. `mayHoldEscapes` is false when
  // the value is known to hold no escape character.
  std::string_view ReadValue(std::int32_t segmentIndex, std::int32_t fieldNo,
                             std::int32_t& repeatNo, std::int32_t& componentNo,
                             std::int32_t& subComponentNo, bool& mayHoldEscapes);
  // ReadSegmentValues of a received line as it stands (true when its values hold the escape
  // character), and of any other segment through the cursor.
  bool ReadLineValues(const TSegment& segment, THL7Values& values);
  template <bool kClearNulls>
  bool ReadLineValuesWith(const TSegment& segment, THL7Values& values);
  void ReadValuesAtCursor(std::int32_t index, THL7Values& values);
  std::string_view ReadTreeValue(TSegment& segment, std::int32_t fieldNo, std::int32_t repeatNo,
                                 std::int32_t componentNo, std::int32_t subComponentNo);
  void AppendSegment(std::string& buffer, TSegment& segment, std::int32_t index,
                     THL7Encoding encoding);
  std::string MSH18();

  THL7Separators FSeparators;
  // The cursor, in the order of THL7MessagePosition.
  std::int32_t FHL7SegmentIndex = -1;
  std::int32_t FHL7Field = 0;
  std::int32_t FHL7RepeatNo = 0;
  std::int32_t FHL7Component = 0;
  std::int32_t FHL7SubComponent = 0;
  TNotifyChangedHL7MessageEvent FOnNewMessages;
  bool FReadDelimitors = false;
  bool FRewritable = true;
  std::unique_ptr<TFTConverter> FFTConverter;
  TRef<IHL7HD> FMessageOrigin;
  bool FClearNullFieldValues = true;
  bool FWordwrapFT = false;
  bool FRaw = false;
  bool FReadBadlyEscapedFT = false;
  std::int32_t FUpdateNumber = 0;
  std::uint64_t FChangeNumber = 0;
  THL7Encoding FOriginalEncoding = teUTF8;
  bool FPreamble = false;
  std::int32_t FBufferExpansions = 0;
  // The received text; segments refer into it by offset.
  std::string FBuffer;
  // The change number at which the last parse left every segment a received line following the
  // one before in the buffer after a single CR, each named by ASCII letters and digits: while it
  // stands, the assembly is one copy of the buffer, made without reading the segment records.
  static constexpr std::uint64_t kNoOneRun = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t FOneRunChangeNumber = kNoOneRun;
  // The lines SetComponentsAsText made, one after another: their records' offsets are
  // kEditedText on. Emptied whenever FBuffer is replaced.
  std::string FEditedLines;
  // The buffer of the text before, when it was large: the next assembly of a text of about its
  // size writes into it (memory already in use costs far less to write than fresh pages). Freed
  // with the message, or when a much smaller text is loaded.
  std::string FSpare;
  // One record per segment; a batch holds one per line.
  using TSegments = std::vector<TSegment, TLargePageAllocator<TSegment>>;
  TSegments FSegments;
  // The names of more than TSegment::kInlineName bytes of the records, each where its record
  // says (none as a rule: every name is three bytes); emptied with the segments.
  std::vector<std::string> FLongSegmentNames;
  // While a parse runs: the records it has filled (those after them are the last parse's).
  std::size_t FParsedSegments = 0;
  // The field indexes of the received lines read so far (see TFieldEntry); emptied with the
  // segments. A line made a tree leaves its entries unused.
  mutable std::vector<TFieldEntry, TLargePageAllocator<TFieldEntry>> FFieldIndex;
  // The field indexes of the lines of kWideLine bytes or more read so far.
  mutable std::vector<TWideFieldEntry> FWideFieldIndex;
  // The bytes of the lines FFieldIndex holds (with their line breaks).
  mutable std::size_t FIndexedBytes = 0;
  // The parts of the received field counted or read below its first part last: reading a
  // field part after part locates its separators once. Its buffers keep their capacity while
  // the message lives.
  THL7PartIndex FParts;
  TCursorField FCursorField;
  mutable TCursorLine FCursorLine;
};

}  // namespace halyard
