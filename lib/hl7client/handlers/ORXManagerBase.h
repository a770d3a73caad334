// What every results store offers: the patients it holds, the results filed for each, and the
// ways received results, referrals and orders enter it. The store itself supplies them all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/ebInterface.h"

namespace halyard {

class IORMAccess;
class TdmORXHandler;

// One line of a list for the user interface: its text and the key it carries (negated for an
// unreviewed row; -1 for a group heading).
struct TResultLine {
  std::string Text;
  std::int32_t Key = -1;
};
using TResultLines = std::vector<TResultLine>;

class TORXManagerBase : public TComponent {
 public:
  explicit TORXManagerBase(TComponent* owner = nullptr);
  ~TORXManagerBase() override;

  // The number of patients in the store.
  virtual std::int32_t GetCount() = 0;
  std::int32_t Count() { return GetCount(); }
  // The results filed for patient `index`.
  virtual TResultLines GetResults(std::int32_t index) = 0;
  // Whether orders are filed under their patients; otherwise every order message is filed as a
  // scanned-image order under a placeholder patient.
  virtual bool GetRequiresPatients() = 0;
  virtual void SetRequiresPatients(bool value) = 0;
  // Each filing call gives the key of a result entry it filed, or -1 when it filed none.
  virtual std::int32_t AcceptHeaderMessage(const std::string& hl7Message, bool isUnreviewed,
                                           bool isMHRResult) = 0;
  // Files a received message by its type: "ORM" through ProcessORM, "REF" as a referral, any
  // other through ProcessDataModule.
  virtual std::int32_t AcceptMessage(const std::string& hl7Message, const std::string& messageType,
                                     bool unreviewed, bool fireEvent) = 0;
  virtual void Clear() = 0;
  virtual std::int32_t ProcessDataModule(const TRef<TdmORXHandler>& dm, bool fireEvent,
                                         bool unreviewed) = 0;
  // Selects, checks and files every message of the order handler.
  virtual std::int32_t ProcessORM(const TRef<IORMAccess>& ormHandler) = 0;
};

}  // namespace halyard
