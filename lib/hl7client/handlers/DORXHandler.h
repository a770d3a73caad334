// The result-message handler: a result text or batch loaded into a message, a translator and a
// structure map, read by message, patient, order and observation. Registered as "IORXAccess".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/structures/HL7MapRoot.h"
#include "hl7client/handlers/DHandlerSupport.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"

namespace halyard {

class THL7Map;
class THL7Message;
class THL7MsgTranslator;
struct TORXPositionForm;

class TdmORXHandler : public TebInterfacedObject,
                      public virtual IOBXSequence,
                      public virtual IOBX_NTESequence,
                      public virtual IOBR_NTESequence,
                      public virtual IDisplayData,
                      public virtual IORXAccess,
                      public virtual IMESSAGE_ORX {
 public:
  TdmORXHandler();
  ~TdmORXHandler() override;

  // A new handler holding a copy of the decoder's segments (its current message when it reads
  // one message at a time), checked, with message 0, patient 0 and order 0 selected.
  static TRef<IMESSAGE_ORX> SingleMessageAsORX(THL7Translator& decoder);

  THL7Map& HL7Map() { return *FHL7Map; }
  THL7Message& HL7Message() { return *FHL7Message; }
  THL7MsgTranslator& HL7MsgTranslator() { return *FHL7MsgTranslator; }

  // OBR-19 of the current order: empty means reviewed, "UNREVIEWED" not.
  bool GetReviewed();
  void SetReviewed(bool value);

  // ---- IORXAccess
  TRef<IMESSAGE_ORX> ORX(std::int32_t msgIndex, std::int32_t wantedPIDIndex,
                         std::int32_t wantedOBRIndex) override;
  void CheckMessageIsValid() override;
  void ProcessMessage(const std::string& hl7Message) override;
  std::int32_t MessageCount() override;
  std::int32_t GetMessageIndex() override { return FMessageIndex; }
  void SetMessageIndex(std::int32_t value) override;
  std::int32_t GetOBRCount() override;
  std::int32_t GetOBRIndex() override { return FOBRIndex.Get(); }
  std::int32_t GetOBXCount() override;
  std::int32_t GetOBXIndex() override { return FOBXIndex.Get(); }
  std::int32_t GetPIDCount() override;
  std::int32_t GetPIDIndex() override { return FPIDIndex.Get(); }
  void SetOBRIndex(std::int32_t value) override { FOBRIndex.Set(value); }
  void SetOBXIndex(std::int32_t value) override { FOBXIndex.Set(value); }
  void SetPIDIndex(std::int32_t value) override { FPIDIndex.Set(value); }
  THL7Translator& GetHL7Decoder() override;
  TdmORXHandler* GetORXHandler() override { return this; }
  TRef<IFHS> FHS() override;
  std::string GetMessageID() override;

  // ---- IMESSAGE_ORX and the sequences
  TRef<IPID> GetPID() override;
  std::string GetMessageType() override { return FMessageType; }
  TRef<IOBX> GetOBX() override;
  TRef<IOBR> GetOBR() override;
  TRef<IMSH> GetMSH() override;
  TRef<IORC> GetORC() override;
  std::int32_t GetORCCount() override;
  TRef<IPV1> GetPV1() override;
  std::int32_t GetPV1Count() override;
  std::int32_t GetPV2Count() override;
  TRef<IPV2> GetPV2() override;
  TRef<INTE> GetOBX_NTE(std::int32_t index) override;
  std::int32_t GetOBX_NTECount() override;
  TRef<INTE> GetOBR_NTE(std::int32_t index) override;
  std::int32_t GetOBR_NTECount() override;

  // ---- IDisplayData
  THL7DisplayType DisplayType() override { return THL7DisplayType::dtORX; }
  TRef<IInterface> GetData() override;
  bool GetHavePID() override { return true; }
  bool HaveORXMessage() override { return true; }

 private:
  // Positions are made from a form (TORXPositionForm): the cursor's groups down to a level,
  // then the form's tail and, for an indexed form, `index`. A form and the cursor name each
  // position by a key, so that a read asked again is answered without its text.
  const std::string& Position(const TORXPositionForm& form, std::int32_t index);
  THL7PositionKey PositionKey(const TORXPositionForm& form, std::int32_t index) const;
  std::int32_t IndexAt(const TORXPositionForm& form, std::int32_t index = 0);
  std::int32_t CountAt(const TORXPositionForm& form);
  template <class I>
  TRef<I> ReadAt(const TORXPositionForm& form, std::int32_t index = 0);
  template <class I>
  TRef<I> ReadAtOrNull(const TORXPositionForm& form);
  bool IsORF() const { return FMessageType == "ORF"; }
  // The name of the selected message's structure, as the map knows it: "ORUR01_v2.3.1". Read
  // once per message and kept while the message's ChangeNumber stands.
  const std::string& StructureName();
  void ReadStructureName(std::string& name);

  std::unique_ptr<THL7Message> FHL7Message;
  std::unique_ptr<THL7MsgTranslator> FHL7MsgTranslator;
  std::unique_ptr<THL7Map> FHL7Map;
  // The cursor.
  TCursorIndex FOBRIndex;
  TCursorIndex FPIDIndex;
  TCursorIndex FOBXIndex;
  std::int32_t FMessageIndex = -1;
  std::string FMessageType;
  std::string FPosition;
  // The structure names read so far by message index (empty: not read), and the message's
  // ChangeNumber they were read at.
  std::vector<std::string> FStructureNames;
  std::uint64_t FStructureNamesChange = 0;
  std::string FUnindexedStructureName;
};

// Registers the handler as the installed "IORXAccess" (mode "ANY").
void RegisterORXAccess();
void UnregisterORXAccess();

}  // namespace halyard
