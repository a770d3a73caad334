// Appointment settings: appointments and quick appointments, lock-out and limits, the SMS account
// and the staff members told of SMS cancellations.
#pragma once

#include "config/ApptConfigGen.h"

namespace halyard {

class IHL7XCN;
class IHL7XCNList;

class IApptConfig : public virtual IApptConfigGen {
 public:
  // The staff told of SMS cancellations: a new list decoded from the stored repeated XCN text
  // (also as that text, Get/SetUsersForSMSCancelMsgText); written as the text of a copy.
  virtual TRef<IHL7XCNList> GetUsersForSMSCancelMsg() = 0;
  virtual void SetUsersForSMSCancelMsg(const TRef<IHL7XCNList>& value) = 0;
};

class TApptConfig : public TApptConfigGen, public virtual IApptConfig {
 public:
  using TApptConfigGen::TApptConfigGen;
  TRef<IHL7XCNList> GetUsersForSMSCancelMsg() override;
  void SetUsersForSMSCancelMsg(const TRef<IHL7XCNList>& value) override;
};

}  // namespace halyard
