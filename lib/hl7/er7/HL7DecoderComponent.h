// The message component: what forms, data modules and message containers hold a message
// through. It hands every operation to an inner THL7_Message; when that message is shared with
// others (translators, segment objects), Clear and loading give the component a fresh one and
// leave the others holding the old content.
//
// Single-threaded, like the message; the class-level conversions share nothing.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Component.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/model/HL7MsgTran.h"

namespace halyard {

class THL7Message : public TComponent, public IHL7MessageHolder {
 public:
  explicit THL7Message(TComponent* owner = nullptr);
  ~THL7Message() override;

  // The inner message (a query of the component for IHL7Message answers with it).
  TRef<IHL7Message> InterfacedMessage() const { return FInterfacedMessage; }
  TRef<IHL7Message> HeldHL7Message() override { return FInterfacedMessage; }
  THL7_Message& ObjectMessage() const { return *FObjectMessage; }

  // ---- Separators (one character each)
  std::string Field_Sep() const { return {FObjectMessage->GetField_Sep()}; }
  void SetField_Sep(const std::string& v) { FObjectMessage->SetField_Sep(First(v)); }
  std::string Component_Sep() const { return {FObjectMessage->GetComponent_Sep()}; }
  void SetComponent_Sep(const std::string& v) { FObjectMessage->SetComponent_Sep(First(v)); }
  std::string SubComponent_Sep() const { return {FObjectMessage->GetSubComponent_Sep()}; }
  void SetSubComponent_Sep(const std::string& v) { FObjectMessage->SetSubComponent_Sep(First(v)); }
  std::string Repetition_Sep() const { return {FObjectMessage->GetRepetition_Sep()}; }
  void SetRepetition_Sep(const std::string& v) { FObjectMessage->SetRepetition_Sep(First(v)); }
  std::string Escape_Char() const { return {FObjectMessage->GetEscape_Char()}; }
  void SetEscape_Char(const std::string& v) { FObjectMessage->SetEscape_Char(First(v)); }
  bool ReadDelimitors() const { return FObjectMessage->ReadDelimitors(); }
  void SetReadDelimitors(bool value) { FObjectMessage->SetReadDelimitors(value); }

  // ---- Cursor and values
  std::int32_t HL7Field() const { return FObjectMessage->GetHL7Field(); }
  void SetHL7Field(std::int32_t v) { FObjectMessage->SetHL7Field(v); }
  std::int32_t HL7RepeatNo() const { return FObjectMessage->GetHL7RepeatNo(); }
  void SetHL7RepeatNo(std::int32_t v) { FObjectMessage->SetHL7RepeatNo(v); }
  std::int32_t HL7Component() const { return FObjectMessage->GetHL7Component(); }
  void SetHL7Component(std::int32_t v) { FObjectMessage->SetHL7Component(v); }
  std::int32_t HL7SubComponent() const { return FObjectMessage->GetHL7SubComponent(); }
  void SetHL7SubComponent(std::int32_t v) { FObjectMessage->SetHL7SubComponent(v); }
  std::int32_t HL7SegmentIndex() const { return FObjectMessage->GetHL7SegmentIndex(); }
  void SetHL7SegmentIndex(std::int32_t v) { FObjectMessage->SetHL7SegmentIndex(v); }
  std::string HL7FieldText() const { return FObjectMessage->GetHL7FieldText(); }
  void SetHL7FieldText(const std::string& v) { FObjectMessage->SetHL7FieldText(v); }
  std::string HL7MessageString() const { return FObjectMessage->GetHL7MessageString(); }
  void SetHL7MessageString(const std::string& v) { FObjectMessage->SetHL7MessageString(v); }
  // Received text handed over: the message keeps it without a copy.
  void SetHL7MessageString(std::string&& v) { FObjectMessage->SetHL7MessageString(std::move(v)); }
  std::int32_t SegmentCount() const { return FObjectMessage->GetSegmentCount(); }
  std::int32_t HL7ComponentCount() const { return FObjectMessage->GetHL7ComponentCount(); }
  std::int32_t HL7SubComponentCount() const { return FObjectMessage->GetHL7SubComponentCount(); }
  std::int32_t HL7RepeatCount() const { return FObjectMessage->GetHL7RepeatCount(); }
  std::int32_t Hl7FieldCount() const { return FObjectMessage->Hl7FieldCount(); }
  THL7Encoding OriginalEncoding() const { return FObjectMessage->GetOriginalEncoding(); }
  bool Preamble() const { return FObjectMessage->GetPreamble(); }
  void SetPreamble(bool v) { FObjectMessage->SetPreamble(v); }
  bool Rewritable() const { return FObjectMessage->GetRewritable(); }
  void SetRewritable(bool v) { FObjectMessage->SetRewritable(v); }

  // ---- The component's own settings, passed on to every inner message it makes
  bool Raw() const { return FRaw; }
  void SetRaw(bool value);
  bool ReadBadlyEscapedFT() const { return FReadBadlyEscapedFT; }
  void SetReadBadlyEscapedFT(bool value);
  bool Wordwrap() const { return FWordwrap; }
  void SetWordwrap(bool value);
  // The handler is called with the inner message as sender.
  void SetOnNewMessages(TNotifyChangedHL7MessageEvent handler);

  // ---- Operations of the inner message
  std::int32_t AddSegment(const std::string& name) { return FObjectMessage->AddSegment(name); }
  std::int32_t AddSegmentForVersion(const std::string& name, THL7Version version) {
    return FObjectMessage->AddSegmentForVersion(name, version);
  }
  void InsertSegment(std::int32_t index, const std::string& name) {
    FObjectMessage->InsertSegment(index, name);
  }
  std::string GetSegmentName(std::int32_t index) { return FObjectMessage->GetSegmentName(index); }
  std::string GetHL7SegmentString(std::int32_t index) {
    return FObjectMessage->GetHL7SegmentString(index);
  }
  void SetHL7SegmentString(std::int32_t index, const std::string& value) {
    FObjectMessage->SetHL7SegmentString(index, value);
  }
  std::int32_t AddNewSegmentFromString(const std::string& name, const std::string& text) {
    return FObjectMessage->AddNewSegmentFromString(name, text);
  }
  std::int32_t AddNewSegmentFromString(const std::string& text) {
    return FObjectMessage->AddNewSegmentFromString(text);
  }
  void ClearFieldPosition() { FObjectMessage->ClearFieldPosition(); }
  void SavePosition(THL7MessagePosition& p) { FObjectMessage->SavePosition(p); }
  void RestorePosition(const THL7MessagePosition& p) { FObjectMessage->RestorePosition(p); }
  void DeleteRepeat(std::int32_t segmentIdx, std::int32_t fieldNo, std::int32_t repeatNo) {
    FObjectMessage->DeleteRepeat(segmentIdx, fieldNo, repeatNo);
  }
  void SwapRepeat(std::int32_t segmentIdx, std::int32_t fieldNo, std::int32_t r1,
                  std::int32_t r2) {
    FObjectMessage->SwapRepeat(segmentIdx, fieldNo, r1, r2);
  }
  void DeleteSegment(std::int32_t index) { FObjectMessage->DeleteSegment(index); }
  void MoveSegment(std::int32_t cur, std::int32_t to) { FObjectMessage->MoveSegment(cur, to); }
  void MoveSegments(std::int32_t cur, std::int32_t to, std::int32_t count) {
    FObjectMessage->MoveSegments(cur, to, count);
  }
  void SwapSegment(std::int32_t a, std::int32_t b) { FObjectMessage->SwapSegment(a, b); }
  THL7EncodedData GetHL7MessageRawString(THL7Encoding e) {
    return FObjectMessage->GetHL7MessageRawString(e);
  }
  void SetHL7MessageRawString(THL7EncodedData v, THL7Encoding e) {
    FObjectMessage->SetHL7MessageRawString(std::move(v), e);
  }
  bool TrySetHL7MessageRawString(THL7ParseFailureReason& reason, THL7EncodedData v,
                                 THL7Encoding e) {
    return FObjectMessage->TrySetHL7MessageRawString(reason, std::move(v), e);
  }
  // Raises the parser error that matches `reason`, with the message as sender.
  [[noreturn]] void HandleParseFailure(THL7ParseFailureReason reason) {
    FObjectMessage->HandleParseFailure(reason);
    std::abort();  // not reached: the message always raises
  }
  void SetMSH18EncodingValues(THL7Encoding e, std::int32_t msgIndex,
                              THL7Message_ChangeMSH18RuleStrategy rule) {
    FObjectMessage->SetMSH18EncodingValues(e, msgIndex, rule);
  }
  THL7EncodedData UpdateMSHEncodingAndGetHL7MessageRawString(THL7Encoding e) {
    return FObjectMessage->UpdateMSHEncodingAndGetHL7MessageRawString(e);
  }
  THL7EncodedData GetHL7MessageInEncodingIndicatedByMSH18Charset() {
    return FObjectMessage->GetHL7MessageInEncodingIndicatedByMSH18Charset();
  }
  void UpdateOriginalEncodingToMatchMessageContent() {
    FObjectMessage->UpdateOriginalEncodingToMatchMessageContent();
  }
  void SavetoFile(const std::string& fileName, THL7Encoding e) {
    FObjectMessage->SavetoFile(fileName, e);
  }
  void SavetoStream(TStream& stream, THL7Encoding e) { FObjectMessage->SavetoStream(stream, e); }

  // Loading first gives the component a fresh message when others hold the current one.
  void LoadfromFile(const std::string& fileName, THL7Encoding encoding);
  void Loadfromstream(TStream& stream, THL7Encoding encoding);
  // Clears the message in place when only the component holds it; else the others keep it and
  // the component starts over with a fresh message (default separators).
  void Clear();

  // ---- Class-level conversions
  // The message's bytes in `encoding`, MSH-18 brought to name it by `changeMSH18Rule` when
  // `updateMSH18Encodings`; without an encoding, as ConvertToLabelledBytes has them (the
  // encoding MSH-18 names, UTF-8 named there where that is ASCII or none and the text is not).
  static THL7EncodedData ConvertFromStringToTHL7EncodedData(
      const std::string& inMessage, THL7Encoding encoding, bool updateMSH18Encodings,
      bool preamble, THL7Message_ChangeMSH18RuleStrategy changeMSH18Rule);
  // The message as the bytes a road sends, every MSH-18 naming them truly. With `encoding` the
  // bytes are in it and MSH-18 is brought to name it by `changeMSH18Rule`; without, they are in
  // the encoding the first MSH-18 names, or in UTF-8 where that is ASCII (or none) and the text
  // is not. Then any MSH-18 under which its message's letters would read otherwise than sent
  // names the bytes' encoding; a message whose text is ASCII keeps its own. An empty message
  // gives no bytes; "OK" stays "OK".
  static THL7EncodedData ConvertToLabelledBytes(const std::string& inMessage, THL7Encoding encoding,
                                                THL7Message_ChangeMSH18RuleStrategy changeMSH18Rule,
                                                bool preamble = false);
  // The message as the bytes for a receiver (ConvertToLabelledBytes): in `forced` when given,
  // MSH-18 made to name it; else, for a receiver that reads UTF-8 (`unicodeAware`), as its
  // MSH-18 names; else in Windows-1252, MSH-18 keeping a character set that Windows-1252 holds
  // whole (ASCII, ISO-8859-1) and naming "Windows-1252" in place of any other.
  static THL7EncodedData ConvertForReceiver(const std::string& inMessage, THL7Encoding forced,
                                            bool unicodeAware);
  static std::string ConvertFromTHL7EncodedDataToString(const THL7EncodedData& inMessage,
                                                        THL7Encoding encoding,
                                                        bool updateMSH18Encodings);
  static THL7EncodedData LoadFromTBytes(const std::vector<std::uint8_t>& inMessage,
                                        THL7Encoding encoding);
  static std::string LoadHL7StringFromFile(const std::string& fileName, THL7Encoding encoding);
  // Writes the message's bytes in `encoding`; without one, as ConvertToLabelledBytes has them.
  static void SaveHL7StringToFile(const std::string& fileName, const std::string& hl7Message,
                                  THL7Encoding encoding);

 private:
  static char First(const std::string& v) { return v.empty() ? '\0' : v[0]; }
  // The count of references to the inner message, the component's own included.
  std::int32_t InnerRefCount() const { return FObjectMessage->Refcount(); }
  void NewInnerMessage();
  void DetachInnerMessage();

  TRef<IHL7Message> FInterfacedMessage;
  THL7_Message* FObjectMessage = nullptr;  // the same object, not counted
  bool FWordwrap = false;
  TNotifyChangedHL7MessageEvent FOnNewMessages;
  bool FRaw = false;
  bool FReadBadlyEscapedFT = false;
};

}  // namespace halyard
