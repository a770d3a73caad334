// What a medication item and a prescription check see of the prescription and of the sink of
// the check's notices.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "prescribing/PrescribingEnumsGen.h"

namespace halyard {

// Collects the notices, warnings and errors of one check, in the order they are added.
class IPrescriptionNotice : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{607CAEAC-3ECB-4362-A7B6-CADCF796E142}";
  virtual std::int32_t GetNoticeCount() = 0;
  virtual void AddNotice(TNoticeType noticeType, const std::string& notice,
                         const std::string& title) = 0;
};

// The prescription as its items see it.
class IQDPrescriptionData : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{2D79EF95-12FA-4274-8EF3-DF4CFFE2369A}";
  // The patient has a Department of Veterans' Affairs number.
  virtual bool HaveDVANumber() = 0;
};

}  // namespace halyard
