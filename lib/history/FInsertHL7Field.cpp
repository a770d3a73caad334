/*
 * Reads a merge-field reference, in either of its two text forms, into one ZFD segment and answers
 * its parts from there. The evaluator's constructor picks the form: ZFD text goes straight to
 * SetRTFText, while the short form is split by THL7FieldEvaluator_Old, copied into an empty
 * segment and then sent through SetRTFText as text. The getters and setters work on the one
 * segment FZFD, so a part that is set shows up in the next GetRTFText. Enumeration members are
 * found by their position in the name tables. MergeFieldCaption stands apart and works on the
 * reference text alone.
 */
#include "history/FInsertHL7Field.h"

#include <cstdint>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/segments/HL7ZFDMessageObjects.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

namespace {

// The index of the match is cast to the enumerator, so a table must list its names in the order of
// the enumeration's values, starting at 0. Null entries are gaps and are tested first, because
// comparing a string with a null pointer is undefined. The comparison is exact, including case.
template <class E, std::size_t N>
std::optional<E> FieldEvaluatorEnumFromName(const std::array<const char*, N>& names,
                                            const std::string& name) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] != nullptr && name == names[i]) return static_cast<E>(i);
  return std::nullopt;
}

// Control characters are no part of a name.
std::string FieldEvaluatorPrintable(std::string text) {
  std::erase_if(text, [](char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, count as below
    // 0x20 and be erased, which would break UTF-8 text.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
  return text;
}

// Also the fallback for text that cannot be read. The getters and setters use FZFD without a null
// check, so they rely on a segment coming back from here.
TRef<IZFD> FieldEvaluatorEmptyZFD() {
  RegisterHL7();
  return Supports<IZFD>(THL7ComboBase::NewSegment("ZFD"));
}

}  // namespace

std::optional<THL7DataType> HL7DataTypeFromName(const std::string& name) {
  return FieldEvaluatorEnumFromName<THL7DataType>(HL7DataTypeNames, name);
}

std::optional<THL7SegmentType> HL7SegmentTypeFromName(const std::string& name) {
  return FieldEvaluatorEnumFromName<THL7SegmentType>(HL7SegmentTypeNames, name);
}

// The value indexes the table without a range check, so it must have a position there. The pointer
// is the table's own entry and is null where the table has a gap.
const char* HL7DataTypeName(THL7DataType value) {
  return HL7DataTypeNames[static_cast<std::size_t>(value)];
}

const char* HL7SegmentTypeName(THL7SegmentType value) {
  return HL7SegmentTypeNames[static_cast<std::size_t>(value)];
}

// ---------------------------------------------------------------------------------------------

THL7FieldEvaluator::THL7FieldEvaluator(const std::string& name)
    : FZFD(FieldEvaluatorEmptyZFD()) {
  if (name.empty()) return;
  // The test runs on the raw name, before control characters are removed: a control character
  // ahead of "ZFD" sends the text to the short form.
  if (name.starts_with("ZFD")) {
    SetRTFText(name);
    return;
  }
  const THL7FieldEvaluator_Old old(FieldEvaluatorPrintable(name));
  // A part outside the tables stays empty here: the short form only ever named members.
  const std::optional<THL7DataType> dataType = old.DataType();
  const std::optional<THL7SegmentType> segmentType = old.SegmentType();
  // "sPID;dtDisplay;Display_DOB" gives data type dtDisplay, field name Display_DOB and segment
  // sPID. A missing part is different from an unknown one: it yields the null member, whose table
  // name is written, while an unknown name writes "".
  FZFD->setDataType(dataType ? HL7DataTypeName(*dataType) : "");
  FZFD->setFieldname(old.FieldName());
  FZFD->setSegment(segmentType ? HL7SegmentTypeName(*segmentType) : "");
  FZFD->setFieldType(
      MakeRef<TDefaultCE>(kZFDSimpleFieldType, "", kZFDSimpleCodingSystem, "", "", ""));
  // The field name may hold separators or escapes: the segment is kept as it reads back.
  SetRTFText(GetRTFText());
}

std::optional<THL7DataType> THL7FieldEvaluator::GetDataType() {
  const std::string name = FZFD->getDataType();
  if (name.empty()) return THL7DataType::dtHL7Null;
  return HL7DataTypeFromName(name);
}

std::string THL7FieldEvaluator::GetArchetypeID() {
  return FZFD->getArchetype_ID();
}

std::int32_t THL7FieldEvaluator::GetArchetypeInstanceID() {
  return StrToInt(FZFD->getInstance_Number());
}

std::string THL7FieldEvaluator::GetArchetypePath() {
  return FZFD->getPath();
}
std::string THL7FieldEvaluator::GetFieldName() {
  return FZFD->getFieldname();
}
TRef<IHL7CE> THL7FieldEvaluator::GetFieldType() {
  return FZFD->getFieldType();
}

std::string THL7FieldEvaluator::GetRTFText() {
  return THL7ComboBase::SegmentString("ZFD", FZFD);
}

// The stored text itself, so a name that GetDataType answers with nullopt can still be read here.
std::string THL7FieldEvaluator::GetsDataType() {
  return FZFD->getDataType();
}

std::optional<THL7SegmentType> THL7FieldEvaluator::GetSegmentType() {
  const std::string name = FZFD->getSegment();
  if (name.empty()) return THL7SegmentType::sNone;
  return HL7SegmentTypeFromName(name);
}

std::string THL7FieldEvaluator::GetsSegment() {
  return FZFD->getSegment();
}
void THL7FieldEvaluator::SetArchetypeID(const std::string& value) {
  FZFD->setArchetype_ID(value);
}
void THL7FieldEvaluator::SetArchetypeInstanceID(std::int32_t value) {
  FZFD->setInstance_Number(IntToStr(value));
}
void THL7FieldEvaluator::SetArchetypePath(const std::string& value) {
  FZFD->setPath(value);
}
void THL7FieldEvaluator::SetFieldName(const std::string& value) {
  FZFD->setFieldname(value);
}
void THL7FieldEvaluator::SetFieldType(const TRef<IHL7CE>& value) {
  FZFD->setFieldType(value);
}

void THL7FieldEvaluator::SetRTFText(const std::string& value) {
  // A name is one segment line of text: what follows a line break, and control characters,
  // are no part of it.
  const std::size_t end = value.find_first_of("\r\n");
  // The cut comes before the stripping. The other way round, the line break would vanish and the
  // next line's text would join this one.
  const std::string line =
      FieldEvaluatorPrintable(end == std::string::npos ? value : value.substr(0, end));
  // Escapes may stand for characters the segment text cannot carry back: the segment is kept
  // in the form that reads back as itself. Text the message layer cannot read (a broken escape)
  // names nothing: every part is empty.
  TRef<IZFD> zfd;
  try {
    zfd = Supports<IZFD>(THL7ComboBase::SegmentFromString("ZFD", line));
    if (!zfd) {
      FZFD = FieldEvaluatorEmptyZFD();
      return;
    }
    std::string text = THL7ComboBase::SegmentString("ZFD", zfd);
    // Each round reads the text and writes it again until both texts agree. zfd is replaced before
    // the comparison, so the segment kept is the one read from the stable text. Four rounds bound
    // the loop for text that keeps changing.
    for (int round = 0; round < 4; ++round) {
      TRef<IZFD> next = Supports<IZFD>(THL7ComboBase::SegmentFromString("ZFD", text));
      if (!next) break;
      std::string nextText = THL7ComboBase::SegmentString("ZFD", next);
      zfd = next;
      if (nextText == text) break;
      text = std::move(nextText);
    }
    // Every part the evaluator answers is read once here, so that a later read cannot fail.
    (void)zfd->getSegment();
    (void)zfd->getDataType();
    (void)zfd->getFieldname();
    (void)zfd->getArchetype_ID();
    (void)zfd->getInstance_Number();
    (void)zfd->getPath();
    (void)zfd->getFieldType();
  } catch (const Exception&) {
    // A failure in any step above, including the reading of a single part, gives up the whole
    // reference; no half-read segment is kept.
    zfd = FieldEvaluatorEmptyZFD();
  }
  FZFD = zfd;
}

// Stored unchecked: a name outside the enumeration is accepted here and makes GetDataType answer
// nullopt.
void THL7FieldEvaluator::SetsDataType(const std::string& value) {
  FZFD->setDataType(value);
}
void THL7FieldEvaluator::SetsSegment(const std::string& value) {
  FZFD->setSegment(value);
}

// ---------------------------------------------------------------------------------------------

THL7FieldEvaluator_Old::THL7FieldEvaluator_Old(const std::string& fieldString) {
  if (!fieldString.empty()) FConfigList.ReadLine(fieldString, ";");
}

std::optional<THL7SegmentType> THL7FieldEvaluator_Old::SegmentType() const {
  if (FConfigList.Count() < 1) return THL7SegmentType::sNone;
  return HL7SegmentTypeFromName(FConfigList[0]);
}

std::optional<THL7DataType> THL7FieldEvaluator_Old::DataType() const {
  if (FConfigList.Count() < 2) return THL7DataType::dtHL7Null;
  return HL7DataTypeFromName(FConfigList[1]);
}

std::string THL7FieldEvaluator_Old::FieldName() const {
  // A fourth part empties the name: "sPID;dtDisplay;A;B" answers "", not "A".
  return FConfigList.Count() == 3 ? FConfigList[2] : std::string();
}

// ---------------------------------------------------------------------------------------------

std::string MergeFieldCaption(const std::string& fieldName) {
  TConfigList parts;
  parts.ReadLine(fieldName, fieldName.find('|') != std::string::npos ? "|" : ";");
  // Guards the index below, which would be -1 without parts.
  if (parts.Count() == 0) return fieldName;
  std::string caption = parts[parts.Count() - 1];
  // "sPID;dtDisplay;Display_DOB" holds no "|", so it is split at ";" and its last part becomes
  // "Display DOB".
  for (char& c : caption)
    if (c == '_') c = ' ';
  return caption;
}

}  // namespace halyard
