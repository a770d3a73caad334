// The interfaces of an HL7 message held in memory: IHL7Message for every reader and writer of
// message content, IHL7Message_Internal for the translators; the saved cursor and the byte form.
#pragma once

#include <cstdint>
#include <string>

#include "collections/HDValue.h"
#include "core/ebInterface.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7/er7/HL7MsgEncodings.h"

namespace halyard {

class THL7List;
class THL7_Message;

// A message as bytes on the wire (no code page of its own).
using THL7EncodedData = std::string;

// A saved cursor.
struct THL7MessagePosition {
  std::int32_t SegmentIndex = -1;
  std::int32_t FieldIndex = 0;
  std::int32_t RepeatIndex = 0;
  std::int32_t ComponentIndex = 0;
  std::int32_t SubcomponentIndex = 0;
};

// The master list of a message: one entry per segment in message order, the segment's name and
// its field list (null while nothing has been written to the segment). A view of the message,
// valid while the message lives; asking for a segment's field list makes that segment a tree
// (it is then assembled from the tree).
class THL7MasterList {
 public:
  explicit THL7MasterList(THL7_Message& message) : FMessage(&message) {}

  std::int32_t Count() const;
  std::string Name(std::int32_t index) const;
  THL7List* Object(std::int32_t index) const;
  THL7_Message& Message() const { return *FMessage; }

 private:
  THL7_Message* FMessage;
};

// One HL7 v2 message or batch with a cursor (segment from 0; field, repeat, component and
// sub-component from 1, 0 meaning not given). In MSH, FHS and BHS field N is the standard's
// field N+1. Values are unescaped on read and escaped on write unless Raw is on; every text-level
// operation carries ER7 with its escapes untouched.
class IHL7Message : public virtual IInterface {
 public:
  virtual void SetHL7Field(std::int32_t value) = 0;
  virtual void SetHL7RepeatNo(std::int32_t value) = 0;
  virtual void SetHL7Component(std::int32_t value) = 0;
  virtual void SetHL7SubComponent(std::int32_t value) = 0;
  virtual std::string GetHL7FieldText() = 0;
  virtual void SetHL7FieldText(const std::string& value) = 0;
  virtual void SetHL7SegmentIndex(std::int32_t value) = 0;
  virtual std::int32_t GetHL7RepeatCount() = 0;
  virtual char GetField_Sep() = 0;
  virtual void SetField_Sep(char value) = 0;
  virtual char GetComponent_Sep() = 0;
  virtual void SetComponent_Sep(char value) = 0;
  virtual char GetSubComponent_Sep() = 0;
  virtual void SetSubComponent_Sep(char value) = 0;
  virtual char GetRepetition_Sep() = 0;
  virtual void SetRepetition_Sep(char value) = 0;
  virtual char GetEscape_Char() = 0;
  virtual void SetEscape_Char(char value) = 0;
  virtual std::int32_t GetHL7Field() = 0;
  virtual std::int32_t GetHL7RepeatNo() = 0;
  virtual std::int32_t GetHL7Component() = 0;
  virtual std::int32_t GetHL7SubComponent() = 0;
  virtual std::int32_t GetHL7SegmentIndex() = 0;
  virtual std::int32_t GetSegmentCount() = 0;
  virtual std::string GetSegmentName(std::int32_t index) = 0;
  virtual void InsertSegment(std::int32_t index, const std::string& segmentName) = 0;
  virtual std::int32_t AddSegment(const std::string& segmentName) = 0;
  virtual std::int32_t AddSegmentForVersion(const std::string& segmentName,
                                            THL7Version versionID) = 0;
  virtual void ClearFieldPosition() = 0;
  virtual void clear() = 0;
  virtual std::string GetHL7SegmentString(std::int32_t index) = 0;
  virtual void SetHL7SegmentString(std::int32_t index, const std::string& value) = 0;
  virtual std::string GetHL7MessageString() = 0;
  virtual void SetHL7MessageString(std::string value) = 0;
  virtual bool GetRewritable() = 0;
  virtual void SetRewritable(bool value) = 0;
  virtual TRef<IHL7HD> GetMessageOrigin() = 0;
  virtual bool GetWordwrapFT() = 0;
  virtual void SetWordwrapFT(bool value) = 0;
  virtual void DeleteRepeat(std::int32_t segmentIdx, std::int32_t fieldNo,
                            std::int32_t repeatNo) = 0;
  virtual void DeleteSegment(std::int32_t index) = 0;
  virtual bool GetClearNullFieldValues() = 0;
  virtual std::int32_t GetHL7ComponentCount() = 0;
  virtual THL7EncodedData GetHL7MessageRawString(THL7Encoding encoding) = 0;
  virtual std::int32_t GetHL7SubComponentCount() = 0;
  virtual THL7Encoding GetOriginalEncoding() = 0;
  virtual void SwapRepeat(std::int32_t segmentIdx, std::int32_t fieldNo, std::int32_t repeatNo1,
                          std::int32_t repeatNo2) = 0;
  virtual std::int32_t Hl7FieldCount() = 0;
  virtual bool GetRaw() = 0;
  virtual bool GetReadBadlyEscapedFT() = 0;
  virtual std::int32_t GetUpdateNumber() = 0;
  virtual void RestorePosition(const THL7MessagePosition& messagePosition) = 0;
  virtual void SavePosition(THL7MessagePosition& messagePosition) = 0;
  virtual void SetClearNullFieldValues(bool value) = 0;
  virtual void SetHL7MessageRawString(THL7EncodedData newValue, THL7Encoding encoding) = 0;
  virtual void SetMSH18EncodingValues(THL7Encoding encoding, std::int32_t msgIndex,
                                      THL7Message_ChangeMSH18RuleStrategy changeMSH18Rule) = 0;
  virtual void SetRaw(bool value) = 0;
  virtual void SetReadBadlyEscapedFT(bool value) = 0;
  virtual std::int32_t SubComponentCount(std::int32_t fieldNo, std::int32_t repeatNo,
                                         std::int32_t componentNo) = 0;
  virtual void SwapField(std::int32_t segmentIdx, std::int32_t fieldNo1, std::int32_t fieldNo2) = 0;
  virtual THL7EncodedData UpdateMSHEncodingAndGetHL7MessageRawString(THL7Encoding encoding) = 0;
  virtual std::int32_t AddNewSegmentFromString(const std::string& segmentName,
                                               const std::string& segmentString) = 0;
  virtual std::int32_t AddNewSegmentFromString(const std::string& segmentString) = 0;
  virtual THL7EncodedData GetHL7MessageInEncodingIndicatedByMSH18Charset() = 0;
  virtual bool GetPreamble() = 0;
  [[noreturn]] virtual void HandleParseFailure(THL7ParseFailureReason reason) = 0;
  virtual void SetOriginalEncoding(THL7Encoding value) = 0;
  virtual void SetPreamble(bool value) = 0;
  virtual bool TrySetHL7MessageRawString(THL7ParseFailureReason& reason, THL7EncodedData newValue,
                                         THL7Encoding encoding) = 0;
  virtual void UpdateOriginalEncodingToMatchMessageContent() = 0;
};

// What the translators need beyond IHL7Message: segment-level moves and the field list of a
// segment as a tree.
class IHL7Message_Internal : public virtual IInterface {
 public:
  virtual THL7MasterList InternalmasterList() = 0;
  // Appends one segment's ER7 (no terminator) to `buffer`, protected for `encoding` when given.
  virtual void BufferedHL7SegmentString(std::int32_t index, std::string& buffer,
                                        THL7Encoding encoding) = 0;
  virtual void DeleteSegment(std::int32_t index) = 0;
  virtual std::int32_t GetUpdateNumber() = 0;
  // The field list of segment `index` as a tree (made from the received text on first use; the
  // segment is then assembled from the tree), or null when the segment has none.
  virtual THL7List* InternalSegmentList(std::int32_t index) = 0;
  virtual void MoveSegment(std::int32_t curIndex, std::int32_t newIndex) = 0;
  virtual void MoveSegments(std::int32_t curIndex, std::int32_t newIndex,
                            std::int32_t segmentCount) = 0;
  virtual std::int32_t SubComponentCount(std::int32_t fieldNo, std::int32_t repeatNo,
                                         std::int32_t componentNo) = 0;
  virtual void SwapSegment(std::int32_t index1, std::int32_t index2) = 0;
};

}  // namespace halyard
