// The options of one PIT conversion: the surgery identifier and rerun mark of the header, the
// cumulative specification that asks for cumulative tables, and whether a text display segment
// is preferred over atomic results.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class ICumulativeSpecification;

inline constexpr const char* kDefaultPITSurgeryID = "xxx";

class IHL7ToPITConfig : public virtual IInterface {
 public:
  virtual std::string GetSurgeryID() = 0;
  virtual void SetSurgeryID(const std::string& value) = 0;
  virtual bool GetRerun() = 0;
  virtual void SetRerun(bool value) = 0;
  virtual TRef<ICumulativeSpecification> GetCumulativeSpecification() = 0;
  virtual void SetCumulativeSpecification(const TRef<ICumulativeSpecification>& value) = 0;
  virtual bool GetPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT() = 0;
  virtual void SetPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT(bool value) = 0;
};

// The plain holder behind the three factories.
class THL7ToPITConfig : public TebInterfacedObject, public virtual IHL7ToPITConfig {
 public:
  std::string GetSurgeryID() override { return FSurgeryID; }
  void SetSurgeryID(const std::string& value) override { FSurgeryID = value; }
  bool GetRerun() override { return FRerun; }
  void SetRerun(bool value) override { FRerun = value; }
  TRef<ICumulativeSpecification> GetCumulativeSpecification() override;
  void SetCumulativeSpecification(const TRef<ICumulativeSpecification>& value) override;
  bool GetPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT() override {
    return FPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT;
  }
  void SetPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT(bool value) override {
    FPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT = value;
  }

 private:
  std::string FSurgeryID = kDefaultPITSurgeryID;
  bool FRerun = false;
  TRef<ICumulativeSpecification> FCumulativeSpecification;
  bool FPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT = false;
};

TRef<IHL7ToPITConfig> CreateDefaultHL7ToPITConfig();
// An empty identifier stays empty (five blanks on the header).
TRef<IHL7ToPITConfig> CreateHL7ToPITConfig(const std::string& surgeryID);
TRef<IHL7ToPITConfig> CreateCumulativeHL7ToPITConfig(
    const TRef<ICumulativeSpecification>& specification);

}  // namespace halyard
