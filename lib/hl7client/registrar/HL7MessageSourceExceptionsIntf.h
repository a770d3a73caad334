// The message-source exception rules as their users see them: one ZME rule per source HD, and
// the identity of the framework a process-wide service was made for.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IHL7HD;
class IZME;
class THL7Translator;

// The ID of the framework an object was made for.
class IFrameworkID : public virtual IInterface {
 public:
  virtual std::string FrameworkID() = 0;
};

class IMessageSourceExceptions : public virtual IInterface {
 public:
  // A rule built from parts (no instance ID or update number, dated now), stored at once.
  virtual void AddRule(const TRef<IHL7HD>& msgSrcHD, const TRef<IHL7HD>& msgTargetHD,
                       const std::string& savePath, const std::string& comment,
                       const std::string& saveFilenamePrefix) = 0;
  // A copy of a whole rule, stored at once.
  virtual void AddRule(const TRef<IZME>& zme) = 0;
  virtual std::int32_t Count() = 0;
  // Removes the first rule whose source has the same text as `sourceHD`, and its stored entry.
  virtual void DeleteRule(const TRef<IHL7HD>& sourceHD) = 0;
  // Imports the import file of the data folder, then adds the stored rules.
  virtual void LoadFromFramework() = 0;
  // A copy of the first rule of the source (all three components equal), or null.
  virtual TRef<IZME> Rule(const TRef<IHL7HD>& sourceHD) = 0;
  virtual bool RuleExists(const TRef<IHL7HD>& sourceHD) = 0;
  // Appends a copy of every rule to the translator's message; the number appended.
  virtual std::int32_t RuleList(THL7Translator& translator) = 0;
  // Replaces the rule of the same instance ID (any case) when its update number is the same.
  virtual void UpdateRule(const TRef<IZME>& rule) = 0;
};

}  // namespace halyard
