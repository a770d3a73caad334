// Referrals (REF^I12) handed on as result letters (ORU^R01): one letter per clinical-history
// group, carrying the referral's allergies, history, medication and referral details as
// observations, addressed to the referral's intended recipient.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IMESSAGE_REF;
class THL7ComboBase;
class THL7Translator;

class IConvertREF2ORU : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{FC7DCFC1-4D94-4089-8EDF-73DE86D44AC4}";
  // The letters of every referral of an ER7 text, in a batch envelope, as ER7 text.
  virtual std::string ConvertREF2ORU(const std::string& refMessage) = 0;
  // The letters of every referral of an ER7 text appended to `outCombo`; with
  // `addHeaderSegments` inside FHS/BHS … BTS/FTS unless the container already has an FHS.
  virtual void ConvertREF2ORU(const std::string& refMessage, THL7ComboBase& outCombo,
                              bool addHeaderSegments) = 0;
  // The letters of one referral appended to `outCombo`; with `addHeaderSegments` always inside
  // a new envelope.
  virtual void ConvertREF2ORU(const TRef<IMESSAGE_REF>& ref, THL7ComboBase& outCombo,
                              bool addHeaderSegments) = 0;
  // The letters of one referral appended to `translator`, one per history group (none for a
  // referral without one).
  virtual void ConvertREF2ORU(const TRef<IMESSAGE_REF>& ref, THL7Translator& translator) = 0;
};

// Keeps nothing between calls; the referral's history, OBX and medication indexes are moved.
class TConvertREF_ORU : public TebInterfacedObject, public virtual IConvertREF2ORU {
 public:
  std::string ConvertREF2ORU(const std::string& refMessage) override;
  void ConvertREF2ORU(const std::string& refMessage, THL7ComboBase& outCombo,
                      bool addHeaderSegments) override;
  void ConvertREF2ORU(const TRef<IMESSAGE_REF>& ref, THL7ComboBase& outCombo,
                      bool addHeaderSegments) override;
  void ConvertREF2ORU(const TRef<IMESSAGE_REF>& ref, THL7Translator& translator) override;
};

TRef<IConvertREF2ORU> CreateREFToORUConverter();

}  // namespace halyard
