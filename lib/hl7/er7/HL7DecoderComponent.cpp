#include "hl7/er7/HL7DecoderComponent.h"

#include "core/Encoding.h"
#include "core/Exception.h"
#include "platform/AtomicFile.h"

namespace halyard {

THL7Message::THL7Message(TComponent* owner) : TComponent(owner) { NewInnerMessage(); }

THL7Message::~THL7Message() {
  if (FObjectMessage) FObjectMessage->SetOnNewMessages(nullptr);
}

void THL7Message::NewInnerMessage() {
  TRef<THL7_Message> message = MakeRef<THL7_Message>();
  message->SetWordwrapFT(FWordwrap);
  message->SetRaw(FRaw);
  message->SetReadBadlyEscapedFT(FReadBadlyEscapedFT);
  message->SetOnNewMessages(FOnNewMessages);
  FObjectMessage = message.get();
  FInterfacedMessage = TRef<IHL7Message>(message);
}

void THL7Message::DetachInnerMessage() {
  FObjectMessage->SetOnNewMessages(nullptr);
  FObjectMessage = nullptr;
  FInterfacedMessage = nullptr;
  NewInnerMessage();
}

void THL7Message::SetRaw(bool value) {
  FRaw = value;
  FObjectMessage->SetRaw(value);
}

void THL7Message::SetReadBadlyEscapedFT(bool value) {
  FReadBadlyEscapedFT = value;
  FObjectMessage->SetReadBadlyEscapedFT(value);
}

void THL7Message::SetWordwrap(bool value) {
  FWordwrap = value;
  FObjectMessage->SetWordwrapFT(value);
}

void THL7Message::SetOnNewMessages(TNotifyChangedHL7MessageEvent handler) {
  FOnNewMessages = std::move(handler);
  FObjectMessage->SetOnNewMessages(FOnNewMessages);
}

void THL7Message::Clear() {
  HALYARD_ASSERT(FObjectMessage != nullptr, "FObjectMessage is nil");
  if (InnerRefCount() < 2)
    FObjectMessage->clear();
  else
    DetachInnerMessage();
}

void THL7Message::LoadfromFile(const std::string& fileName, THL7Encoding encoding) {
  if (InnerRefCount() > 2) DetachInnerMessage();
  FObjectMessage->LoadfromFile(fileName, encoding);
}

void THL7Message::Loadfromstream(TStream& stream, THL7Encoding encoding) {
  if (InnerRefCount() > 2) DetachInnerMessage();
  FObjectMessage->Loadfromstream(stream, encoding);
}

THL7EncodedData THL7Message::ConvertFromStringToTHL7EncodedData(
    const std::string& inMessage, THL7Encoding encoding, bool updateMSH18Encodings, bool preamble,
    THL7Message_ChangeMSH18RuleStrategy changeMSH18Rule) {
  // Without an encoding the bytes are those MSH-18 names, and letters a name for ASCII (or none)
  // cannot carry go in UTF-8 named there, never replaced.
  if (!encoding) return ConvertToLabelledBytes(inMessage, encoding, changeMSH18Rule, preamble);
  if (inMessage.empty()) return {};
  if (inMessage == "OK") return "OK";
  TRef<THL7_Message> message = MakeRef<THL7_Message>();
  message->SetHL7MessageString(inMessage);
  message->SetPreamble(preamble);
  if (updateMSH18Encodings) message->SetMSH18EncodingValues(encoding, -1, changeMSH18Rule);
  return message->GetHL7MessageRawString(encoding);
}

THL7EncodedData THL7Message::ConvertToLabelledBytes(
    const std::string& inMessage, THL7Encoding encoding,
    THL7Message_ChangeMSH18RuleStrategy changeMSH18Rule, bool preamble) {
  if (inMessage.empty()) return {};
  if (inMessage == "OK") return "OK";
  TRef<THL7_Message> message = MakeRef<THL7_Message>();
  message->SetHL7MessageString(inMessage);
  message->SetPreamble(preamble);
  const bool ascii = IsASCIIBytes(inMessage);
  TTextEncoding sent = teUTF8;
  if (encoding) {
    message->SetMSH18EncodingValues(encoding, -1, changeMSH18Rule);
    sent = *encoding;
  } else {
    message->UpdateOriginalEncodingToMatchMessageContent();
    sent = message->GetOriginalEncoding().value_or(teUTF8);
    // ASCII has no byte for the letters beyond it: they go in UTF-8.
    if (sent == teASCII && !ascii) sent = teUTF8;
  }
  // ASCII text reads alike under every name.
  if (!ascii) message->NameEncodingWhereMSH18MisreadsText(sent);
  return message->GetHL7MessageRawString(sent);
}

THL7EncodedData THL7Message::ConvertForReceiver(const std::string& inMessage,
                                                THL7Encoding forced, bool unicodeAware) {
  if (forced)
    return ConvertToLabelledBytes(inMessage, forced,
                                  THL7Message_ChangeMSH18RuleStrategy::ForceChange);
  return ConvertToLabelledBytes(
      inMessage, unicodeAware ? THL7Encoding() : THL7Encoding(teWindows1252),
      THL7Message_ChangeMSH18RuleStrategy::NoChangeIfCurrentEncodingIsSubsetOfTargetMSH18);
}

std::string THL7Message::ConvertFromTHL7EncodedDataToString(const THL7EncodedData& inMessage,
                                                            THL7Encoding encoding,
                                                            bool updateMSH18Encodings) {
  if (inMessage.empty()) return {};
  if (inMessage == "OK") return "OK";
  TRef<THL7_Message> message = MakeRef<THL7_Message>();
  message->SetHL7MessageRawString(inMessage, encoding);
  if (!encoding) encoding = message->GetOriginalEncoding();
  if (updateMSH18Encodings && encoding)
    message->SetMSH18EncodingValues(
        encoding, -1,
        THL7Message_ChangeMSH18RuleStrategy::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18);
  return message->GetHL7MessageString();
}

THL7EncodedData THL7Message::LoadFromTBytes(const std::vector<std::uint8_t>& inMessage,
                                            THL7Encoding encoding) {
  TRef<THL7_Message> message = MakeRef<THL7_Message>();
  message->SetHL7MessageRawString(THL7EncodedData(inMessage.begin(), inMessage.end()), encoding);
  return message->GetHL7MessageRawString(encoding);
}

std::string THL7Message::LoadHL7StringFromFile(const std::string& fileName,
                                               THL7Encoding encoding) {
  THL7Message component;
  component.LoadfromFile(fileName, encoding);
  return component.HL7MessageString();
}

void THL7Message::SaveHL7StringToFile(const std::string& fileName, const std::string& hl7Message,
                                      THL7Encoding encoding) {
  if (!encoding) {
    const THL7EncodedData bytes = ConvertToLabelledBytes(
        hl7Message, encoding, THL7Message_ChangeMSH18RuleStrategy::ForceChange);
    TAtomicFileWriter file(fileName);
    file.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    file.Commit();
    return;
  }
  THL7Message component;
  component.SetHL7MessageString(hl7Message);
  component.SavetoFile(fileName, encoding);
}

}  // namespace halyard
