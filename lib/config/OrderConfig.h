// Order entry: accepted order kinds, default laboratory and radiologist, order groups, order
// names held on the server, which user may send out which report, and order-hub defaults.
#pragma once

#include <mutex>

#include "config/OrderConfigGen.h"
#include "ebobj/ebRemoteableStringList.h"

namespace halyard {

class IHL7CE;
class TStringList;

inline constexpr const char* kOrderGroupsSection = "ORDER_GROUPS";
inline constexpr const char* kSendOutReportsSection = "SENDOUT_REPORTS";
inline constexpr const char* kOrderNamesSection = "ORDER_NAMES";

class IOrderConfig : public virtual IOrderConfigGen {
 public:
  // "ORDER_GROUPS": name=comma text of the group's members.
  virtual void GetOrderGroups(TStringList& list) = 0;
  virtual void GetOrderSection(const std::string& orderGroupName, TStringList& list) = 0;
  // Erases the section, then writes each line of `list` (null: nothing).
  virtual void SetOrderGroups(const TStringList* list) = 0;
  // The order names of the server section "ORDER_NAMES".
  virtual void GetOrderNames(TStringList& list) = 0;
  virtual void GetOrderNamesForSection(const std::string& orderNameGroup, TStringList& list) = 0;
  virtual void SetOrderNames(const TStringList& list) = 0;
  // "SENDOUT_REPORTS": user name=CE-list text of the reports the user may send out.
  virtual void RetrieveSendOutReportList(TStringList& list) = 0;
  virtual void StoreSendoutReportList(const TStringList* list) = 0;
  virtual bool UserCanSendOutReport(const std::string& username,
                                    const TRef<IHL7CE>& reportID) = 0;
  virtual std::string UserSendOutCEListString(const std::string& username) = 0;
};

class TOrderConfig : public TOrderConfigGen, public virtual IOrderConfig {
 public:
  using TOrderConfigGen::TOrderConfigGen;
  ~TOrderConfig() override;

  void GetOrderGroups(TStringList& list) override;
  void GetOrderSection(const std::string& orderGroupName, TStringList& list) override;
  void SetOrderGroups(const TStringList* list) override;
  void GetOrderNames(TStringList& list) override;
  void GetOrderNamesForSection(const std::string& orderNameGroup, TStringList& list) override;
  void SetOrderNames(const TStringList& list) override;
  void RetrieveSendOutReportList(TStringList& list) override;
  void StoreSendoutReportList(const TStringList* list) override;
  bool UserCanSendOutReport(const std::string& username, const TRef<IHL7CE>& reportID) override;
  std::string UserSendOutCEListString(const std::string& username) override;

 private:
  // The list object, made under the creation lock; its first load from the server runs after the
  // lock is left, so the server call may itself reach the framework configuration.
  TRef<IRemoteableStringList> OrderNames();
  void WriteNameValueSection(const char* section, const TStringList* list);

  std::mutex FOrderNamesLock;  // guards the reference only
  TRef<IRemoteableStringList> FOrderNames;
};

}  // namespace halyard
