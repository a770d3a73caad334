// The message-source exception rules: ZME segments held in one message, kept one per source HD
// in the global settings section "MESSAGE_SOURCE_EXCEPTIONS", imported once from
// "MsgSrcExpt.hl7" in the data folder, and the process-wide accessor.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/ebCommon.h"
#include "hl7client/registrar/HL7MessageSourceExceptionsIntf.h"

namespace halyard {

class THL7ComboBase;

inline constexpr const char* kMsgSrcExceptionsSection = "MESSAGE_SOURCE_EXCEPTIONS";
inline constexpr const char* kMsgSrcImportFile = "MsgSrcExpt.hl7";
inline constexpr const char* kMsgSrcImportedSuffix = ".imported";
inline constexpr const char* kMultiuserConflict = "Multiuser conflict";
inline constexpr const char* kRuleNotFound = "Message Source Exception Rule not found";
inline constexpr const char* kNoFrameworkForMsgSrc =
    "AFramework must be created before call to MsgSrcExceptionsForFramework";
inline constexpr const char* kRuleSourceHDNil = "TMessageSourceExceptions.Rule SourceHD is nil";

// Every operation runs under one lock; store writes run inside the store's write bracket, taken
// after that lock.
class TMessageSourceExceptions : public TebInterfacedObject,
                                 public virtual IFrameworkID,
                                 public virtual IMessageSourceExceptions {
 public:
  explicit TMessageSourceExceptions(TRef<IFramework> framework);
  ~TMessageSourceExceptions() override;

  std::string FrameworkID() override;
  void AddRule(const TRef<IHL7HD>& msgSrcHD, const TRef<IHL7HD>& msgTargetHD,
               const std::string& savePath, const std::string& comment,
               const std::string& saveFilenamePrefix) override;
  void AddRule(const TRef<IZME>& zme) override;
  std::int32_t Count() override;
  void DeleteRule(const TRef<IHL7HD>& sourceHD) override;
  void LoadFromFramework() override;
  TRef<IZME> Rule(const TRef<IHL7HD>& sourceHD) override;
  bool RuleExists(const TRef<IHL7HD>& sourceHD) override;
  std::int32_t RuleList(THL7Translator& translator) override;
  void UpdateRule(const TRef<IZME>& rule) override;

 private:
  // The segment at `index` of the rules' message as a rule, or null for the header; the caller
  // holds FLock.
  TRef<IZME> HeldRule(std::int32_t index);
  // The held rule of the source, or null; the caller holds FLock.
  TRef<IZME> FindRule(const TRef<IHL7HD>& sourceHD);
  void StoreRule(const TRef<IZME>& rule, const std::string& segmentText);
  void ImportRuleFile();
  TRef<IInterface> Trace(const std::string& method);
  TRef<IInterface> Trace(const std::string& format, const TRef<IHL7HD>& hd);

  TRef<IFramework> FFramework;
  std::unique_ptr<THL7ComboBase> Fcombo;
  std::recursive_mutex FLock;
};

// The process-wide rules of `framework`, made and loaded on first use; a request for another
// framework replaces them.
TRef<IMessageSourceExceptions> MsgSrcExceptionsForFramework(const TRef<IFramework>& framework);
// The rules of the running framework.
TRef<IMessageSourceExceptions> MsgSrcExceptions();
// Lets go of the process-wide rules (the framework's shut-down procedure).
void ReleaseMsgSrcExceptions();
// Registers that shut-down procedure (priority 2530); too late for a running framework, it is
// left to ReleaseMsgSrcExceptions.
void RegisterMsgSrcExceptions();

}  // namespace halyard
