// A message held behind a message-handler interface (referral, result, order, dispense) seen as
// an ordered, read-only list of segments behind the translator interface, so that code written
// for translators can read it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "collections/InterfaceMap.h"
#include "hl7/types/HL7TypesBase.h"

namespace halyard {

class IMESSAGE_ORM;
class IMESSAGE_ORX;
class IMESSAGE_RDS;
class IMESSAGE_REF;

inline constexpr const char* kProxyTranslatorType = "HL7Interface2Translator";
inline constexpr const char* kProxyCannotAccessMessage = "Cannot access message here";
inline constexpr const char* kProxyCanOnlyRead = "Can only read from this atm";
inline constexpr const char* kProxyReadOnly = "Read only Translator";
inline constexpr const char* kProxyGetSegmentOverloaded =
    "TProxyTranslator.GetSegmentOverloaded not implemented";
inline constexpr const char* kProxySwapSegment = "SwapSegment not implemented in TProxyTranslator";

// Reads only: the list is made once by its constructor from the handler's segments, in message
// order, and every operation that would write fails with no effect. The segments are the
// underlying message's own objects; the proxy holds one reference to each.
class TProxyTranslator : public THL7Translator {
 public:
  // Each raises the token map's assertion when the handler hands out an empty segment where
  // the message must have one (no proxy results).
  // MSH, RF1, each PRD, PID, each AL1; per history entry its ORC (when it has one), OBR and OBX;
  // PV1 when present; per medication its ORC, RXO and RXR.
  static std::unique_ptr<TProxyTranslator> CreateForREFMessage(const TRef<IMESSAGE_REF>& ref);
  // MSH, PID, PV1 when present; per OBR group its ORC (when it has one), OBR and OBX.
  static std::unique_ptr<TProxyTranslator> CreateForORXMessage(const TRef<IMESSAGE_ORX>& orx);
  // MSH, PID, PV1 when present; per order its ORC, then its OBR interface's OBR and OBX.
  static std::unique_ptr<TProxyTranslator> CreateForORMMessage(const TRef<IMESSAGE_ORM>& orm);
  // MSH, PID, PV1 when present; per order its ORC and OBX.
  static std::unique_ptr<TProxyTranslator> CreateForRDSMessage(const TRef<IMESSAGE_RDS>& rds);

  ~TProxyTranslator() override;

  std::string GetTranslator_Type() override { return kProxyTranslatorType; }
  std::int32_t GetCount() override { return FSegments.Count(); }
  // An index outside the list raises the list's index error.
  TRef<IInterface> GetSegment(std::int32_t index) override;
  std::string GetSegmentName(std::int32_t index) override;
  // EHL7AccessException kProxyCannotAccessMessage.
  TRef<IHL7Message> GetHL7Message() override;
  void ReadData(THL7ChangeType) override {}
  // Empties the list (the underlying message is untouched).
  void Clear() override { FSegments.Clear(); }
  // Writes every segment into `target` in order (custom writing off, 2.3.1), then calls its
  // CopyComplete once.
  void Copyto(THL7Translator& target) override;
  void CopyComplete() override {}
  // EHL7AccessException kProxyCanOnlyRead.
  std::int32_t AddSegmentForVersion(const std::string& segmentName, THL7Version version,
                                    bool absolutePosition) override;
  // The whole list is the current message.
  void CopyCurrentMessage(THL7Translator& target) override { Copyto(target); }
  // EHL7AccessException kProxyReadOnly.
  void DeleteSegment(std::int32_t index) override;
  std::string ExtractCurrentMessage() override { return {}; }
  // EHL7AccessException kProxyReadOnly.
  TRef<IInterface> WriteSegment(const std::string& segmentName, const TRef<IInterface>& newSegment,
                                bool customWrite, THL7Version hl7Version) override;
  // None: a handler's message has no file header.
  TRef<IFHS> FHS() override;
  // EQDException kProxyGetSegmentOverloaded.
  TRef<IInterface> GetSegmentOverloaded(std::int32_t index,
                                        const std::string& nonStandardHL7Class) override;
  // EHL7AccessException kProxyReadOnly.
  void MoveSegment(std::int32_t curIndex, std::int32_t newIndex) override;
  void MoveSegments(std::int32_t curIndex, std::int32_t newIndex,
                    std::int32_t segmentCount) override;
  // EQDException kProxySwapSegment.
  void SwapSegment(std::int32_t index1, std::int32_t index2) override;

 private:
  TProxyTranslator() = default;
  void Put(const char* name, const TRef<IInterface>& segment);
  [[noreturn]] void RaiseAccess(const char* message);

  TInterfaceMap FSegments;
};

}  // namespace halyard
