// The document-message (MDM) handler: one checked MDM with typed access to its MSH, EVN, PID,
// PV1, TXA and document OBX; and the streamed file copies that stand beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/structures/HL7MessageAnalysisMDMAccess.h"

namespace halyard {

class THL7Combo;
class THL7Translator;
class TRootNode;
class TStream;

inline constexpr const char* kNoResults = "No results";
inline constexpr const char* kMDMStructureInvalid = "MDM Message structure invalid:%s";
inline constexpr const char* kInvalidMDMOBXIndex = "Invalid OBX Index";
inline constexpr const char* kCopyFileExists = "CopyFile failed. File \"%s\" exists";
// Files are copied in blocks of this many bytes.
inline constexpr std::int64_t kFileCopyBlockSize = 1048576;

class IMDMAccess : public virtual IInterface {
 public:
  virtual THL7Translator& HL7Decoder() = 0;
  virtual std::int32_t MessageIndex() = 0;
  virtual TRef<IMESSAGE_MDM> MDM() = 0;
  virtual std::int32_t MessageCount() = 0;
  // Loads and checks one MDM: EHL7ResponseException "No results" unless the text holds exactly
  // one message, the server's error text for an ERR segment ("Unspecified Server Error" when it
  // has none), EHL7RoutingBadHL7Exception "MDM Message structure invalid:%s" for any sequence
  // but MSH EVN PID PV1 TXA OBX.
  virtual void ProcessMessage(const std::string& hl7Message) = 0;
  virtual void SetMessageIndex(std::int32_t value) = 0;
};

class TdmMDMHandler : public TebInterfacedObject,
                      public virtual IMDMAccess,
                      public virtual IMESSAGE_MDM {
 public:
  TdmMDMHandler();
  ~TdmMDMHandler() override;

  void CheckMessageIsValid();
  TRef<IMESSAGE_MDM> GetMDM() { return TRef<IMESSAGE_MDM>(this); }

  // ---- IMDMAccess
  THL7Translator& HL7Decoder() override;
  std::int32_t MessageIndex() override;
  TRef<IMESSAGE_MDM> MDM() override { return GetMDM(); }
  std::int32_t MessageCount() override;
  void ProcessMessage(const std::string& hl7Message) override;
  void SetMessageIndex(std::int32_t value) override;

  // ---- IMESSAGE_MDM
  TRef<IEVN> EVN() override;
  TRef<ITXA> TXA() override;
  TRef<IMSH> MSH() override;
  TRef<IOBX> OBX() override;
  std::int32_t OBXIndex() override { return FOBXIndex; }
  TRef<IPID> PID() override;
  TRef<IPV1> PV1() override;
  std::int32_t PV1Count() override;
  std::int32_t OBXCount() override;
  void SetOBXIndex(std::int32_t value) override { FOBXIndex = value; }

 private:
  std::int32_t IndexAt(const std::string& path);
  // The segment every checked MDM has; a missing one is a programming error.
  template <class I>
  TRef<I> RequiredSegment(const char* path);

  std::unique_ptr<THL7Combo> FHL7Combo;
  std::int32_t FOBXIndex = 0;
  std::unique_ptr<TRootNode> FRootNode;
};

// A new handler loaded with `hl7Message`; ProcessMessage's failures propagate.
TRef<IMDMAccess> CreateMDMAccess(const std::string& hl7Message);

// Copies the file in kFileCopyBlockSize blocks. The target is written to a temporary file and
// renamed over it when complete, so a failed copy leaves no half-written file and a replaced
// file stays until then. With `failIfExists` the target is created exclusively first; when
// anything of that name exists, raises EQDException "CopyFile failed. File "%s" exists".
void CopyFileStreamed(const std::string& source, const std::string& target, bool failIfExists);
// Writes the stream from its position (from its start with `fromStart`) to its end into the file
// in the same way; the stream is left at its end.
void SaveStreamToFile(const std::string& fileName, TStream& stream, bool fromStart);

}  // namespace halyard
