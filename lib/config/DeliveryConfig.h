// Who receives delivery reports, where unroutable messages go, forwarding details and the
// download clients that are watched. Persons are handled as their HL7 XCN field text.
#pragma once

#include <string>

#include "config/DeliveryConfigGen.h"

namespace halyard {

class IHL7XCN;
class IHL7XCNList;

class TStringList;

class IDeliveryConfig : public virtual IDeliveryConfigGen {
 public:
  // Adds the person (one XCN as field text) to the delivery-report recipients unless the
  // identifier is no provider identifier or is listed already (compared without regard to
  // case). Runs under the settings file's exclusive lock, so concurrent additions all stay.
  virtual void AddXCNUserForDeliveryReport(const std::string& userText) = 0;
  virtual void AddXCNUserForDeliveryReport(const TRef<IHL7XCN>& user) = 0;
  // The recipients as a new list decoded from the stored text; written as the text of a copy.
  virtual TRef<IHL7XCNList> GetDeliveryReports() = 0;
  virtual void SetDeliveryReports(const TRef<IHL7XCNList>& value) = 0;
  // One XCN; null when none is stored, and null stores the empty text.
  virtual TRef<IHL7XCN> GetNonRoutableDestination() = 0;
  virtual void SetNonRoutableDestination(const TRef<IHL7XCN>& value) = 0;
  // "TOLVANE_FORWARDING" as Name=Value lines; written as one key per line.
  virtual void GetTolvaneForwardingDetails(TStringList& list) = 0;
  virtual void SetTolvaneForwardingDetails(const TStringList& list) = 0;
  // "BRANNOCK_CLIENTS": one key per client, value "CHECK".
  virtual void GetMonitoredBrannockClients(TStringList& list) = 0;
  virtual void SetMonitoredBrannockClients(const TStringList& list) = 0;
  virtual bool UserIsBrannockClient(const std::string& username) = 0;
  // The section `key` read as persons: each Name=Family^Given entry as the XCN
  // Name^Family^Given, repetitions joined as field text.
  virtual std::string GetUserListText(const std::string& key) = 0;
};

class TDeliveryConfig : public TDeliveryConfigGen, public virtual IDeliveryConfig {
 public:
  using TDeliveryConfigGen::TDeliveryConfigGen;
  void AddXCNUserForDeliveryReport(const std::string& userText) override;
  void AddXCNUserForDeliveryReport(const TRef<IHL7XCN>& user) override;
  TRef<IHL7XCNList> GetDeliveryReports() override;
  void SetDeliveryReports(const TRef<IHL7XCNList>& value) override;
  TRef<IHL7XCN> GetNonRoutableDestination() override;
  void SetNonRoutableDestination(const TRef<IHL7XCN>& value) override;
  void GetTolvaneForwardingDetails(TStringList& list) override;
  void SetTolvaneForwardingDetails(const TStringList& list) override;
  void GetMonitoredBrannockClients(TStringList& list) override;
  void SetMonitoredBrannockClients(const TStringList& list) override;
  bool UserIsBrannockClient(const std::string& username) override;
  std::string GetUserListText(const std::string& key) override;
};

}  // namespace halyard
