// The loopback world of the provider look-up tests: the fake messaging server on 127.0.0.1,
// the real request thread on the global pool reporting through the Qt event loop (which the
// look-ups turn while they wait), a provider cache in the test's folder, and staff records and
// replies built from short rows.
#pragma once

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "collections/ebPxaPool.h"
#include "dialogs_ui/lookups/frmStaffLookup.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/caches/USTFCache.h"
#include "hl7client/lookups/DThreadedLookup.h"
#include "hl7client/lookups/HL7InThread.h"
#include "hl7client/lookups/HL7InThreadIntf.h"
#include "logging/ebStatusManager.h"
#include "support/TestFramework.h"
#include "ui/UiTestSupport.h"
#include "ui/ebMainThreadDispatcher.h"

namespace halyard {

inline constexpr const char* kStaffReplyHeader =
    "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M02|R1|P|2.3.1\rMSA|AA\r";

// One staff record line: name "Family^Given", provider number, routable, the rest optional.
struct TStaffFixtureRecord {
  std::string Family;
  std::string Given;
  std::string ProviderNumber;  // "" for a record without provider identifier
  bool Routable = true;
  std::string JobTitle;
  std::string Practice;
  std::string Street{};
  std::string City{};
  std::string State{};
  std::string PostCode{};
  std::string WorkPhone{};
  std::string PrimaryKey = "PK1";
  std::string Prefix = "Dr";
  std::string Active = "A";
};

// A routable record with the name, provider number, job title and practice given (the other
// fields left at their defaults, so no initialiser is missing for the compilers' checks).
inline TStaffFixtureRecord StaffFixtureProvider(std::string family, std::string given,
                                                std::string providerNumber,
                                                std::string jobTitle = {},
                                                std::string practice = {}) {
  TStaffFixtureRecord record;
  record.Family = std::move(family);
  record.Given = std::move(given);
  record.ProviderNumber = std::move(providerNumber);
  record.JobTitle = std::move(jobTitle);
  record.Practice = std::move(practice);
  return record;
}

// A record of a name, a provider number, its routable flag and its primary key.
inline TStaffFixtureRecord StaffFixtureRecordOf(const std::string& family, const std::string& given,
                                                const std::string& number, bool routable,
                                                const std::string& primaryKey) {
  TStaffFixtureRecord record;
  record.Family = family;
  record.Given = given;
  record.ProviderNumber = number;
  record.Routable = routable;
  record.PrimaryKey = primaryKey;
  return record;
}

inline std::string StaffFixtureSTF(const TStaffFixtureRecord& r) {
  const std::string ids =
      r.ProviderNumber.empty() ? std::string() : r.ProviderNumber + "^^^AUSHICPR^UPIN";
  return "STF|" + r.PrimaryKey + "|" + ids + "|" + r.Family + "^" + r.Given + "^^^" + r.Prefix +
         "||||" + r.Active + "||" + (r.Routable ? "1" : "0") + "^^QD_ROUTABLE|" +
         (r.WorkPhone.empty() ? std::string() : "^WPN^PH^^^^" + r.WorkPhone) + "|" + r.Street +
         "^" + r.Practice + "^" + r.City + "^" + r.State + "^" + r.PostCode + "|||||||" +
         r.JobTitle + "\r";
}

inline std::string StaffFixtureReply(const std::vector<TStaffFixtureRecord>& records,
                                     const std::string& tail = {}) {
  std::string reply = kStaffReplyHeader;
  for (const TStaffFixtureRecord& record : records) reply += StaffFixtureSTF(record);
  return reply + tail;
}

// The line of the first segment `name` in a request body, without its carriage return.
inline std::string StaffFixtureSegment(const std::string& body, const std::string& name) {
  std::size_t at = body.rfind(name + "|", 0) == 0 ? 0 : body.find("\r" + name + "|");
  if (at == std::string::npos) return {};
  if (body[at] == '\r') ++at;
  const std::size_t end = body.find('\r', at);
  return body.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Answers a shown "Lookup Provider" once its results are in: selects `row` and accepts it. The
// look-up waits in an event loop of its own, so the answer polls instead of waiting in another;
// without results after about five seconds the test fails and the dialog is cancelled.
inline void StaffLookupAcceptRowWhenFound(QWidget& window, int row) {
  auto& dialog = dynamic_cast<TFrmStaffLookup&>(window);
  auto* poll = new QTimer(&dialog);
  auto rounds = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, &dialog, [&dialog, poll, rounds, row] {
    if (dialog.HaveResults() != 1) {
      if (++*rounds > 500) {
        ADD_FAILURE() << "no results";
        dialog.reject();
      }
      return;
    }
    poll->stop();
    dialog.StaffListView()->selectionModel()->setCurrentIndex(
        dialog.StaffListModel()->index(row, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    dialog.AcceptFormActionExecute();
  });
  poll->start(10);
}

class TStaffLoopbackTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    RegisterGlobalThreadPool();
    THL7LoopbackTest::SetUp();
    RunningTestFramework().SetBaseDirectory(FFolder.string() + "/");
    SetSTFCacheDispatcher([](const TRef<IPxaThreadHandler>&) { return false; });
    OpenSTFCache();
    HL7TableLookupStart();
    InstallQtMainThreadDispatcher();
    RegisterHL7RequestThread();
    ReleaseThreadedLookup();
  }
  void TearDown() override {
    ReleaseThreadedLookup();
    SetHL7RequestThreadFactory(nullptr);
    SetMainThreadDispatcherFactory(nullptr);
    HL7TableLookupStop();
    CloseSTFCache();
    SetSTFCacheDispatcher(nullptr);
    THL7LoopbackTest::TearDown();
  }
  // The MFQ requests in the order they came.
  std::vector<std::string> MFQBodies() {
    std::vector<std::string> found;
    for (const std::string& body : Bodies())
      if (body.find("|MFQ^") != std::string::npos) found.push_back(body);
    return found;
  }
};

}  // namespace halyard
