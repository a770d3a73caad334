// A stand-in for the client queries subsystem's stored-procedure client: records every call and
// answers the result scripted for its procedure name (or raises the exception scripted for it).
// Header only: tests/support links lib/core alone, and only tests that link lib/connection
// include this.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "connection/RemoteProcedure.h"
#include "core/Exception.h"

namespace halyard {

// A reply row of fixed texts.
class TFakeRDT : public TebInterfacedObject, public virtual IRDT {
 public:
  explicit TFakeRDT(std::vector<std::string> values) : FValues(std::move(values)) {}
  std::int32_t GetField_Count() override { return static_cast<std::int32_t>(FValues.size()); }
  std::string GetField_Value(std::int32_t index) override {
    return index >= 0 && index < GetField_Count() ? FValues[index] : std::string();
  }
  void SetField_Value(std::int32_t index, const std::string& newValue) override {
    if (index < 0) return;
    if (index >= GetField_Count()) FValues.resize(index + 1);
    FValues[index] = newValue;
  }

 private:
  std::vector<std::string> FValues;
};

class TFakeStoredProcedureClient : public TebInterfacedObject,
                                   public virtual IStoredProcedureClient {
 public:
  struct TCall {
    THL7MessageType MessageType{};
    std::string ServerName;
    std::string TriggerEvent;
    std::string QueryTag;
    std::string ProcedureName;
    std::vector<TStoredProcedureParam> Parameters;
  };

  TStoredProcedureResult Execute(THL7MessageType messageType, const std::string& serverName,
                                 const std::string& triggerEvent, const std::string& queryTag,
                                 const std::string& procedureName,
                                 const std::vector<TStoredProcedureParam>& parameters) override {
    std::lock_guard<std::mutex> guard(FLock);
    FCalls.push_back({messageType, serverName, triggerEvent, queryTag, procedureName, parameters});
    auto failure = FFailures.find(procedureName);
    if (failure != FFailures.end()) failure->second->Raise();
    auto found = FResults.find(procedureName);
    return found == FResults.end() ? TStoredProcedureResult{} : found->second;
  }

  // Columns and rows of texts answered for `procedureName`.
  void Answer(const std::string& procedureName, std::vector<TStoredProcedureColumn> columns,
              const std::vector<std::vector<std::string>>& rows) {
    TStoredProcedureResult result;
    result.Columns = std::move(columns);
    for (const auto& row : rows) result.Rows.push_back(MakeRef<TFakeRDT>(row));
    std::lock_guard<std::mutex> guard(FLock);
    FResults[procedureName] = std::move(result);
  }
  // The exception raised for `procedureName` (a copy is raised on each call).
  void Fail(const std::string& procedureName, const Exception& e) {
    std::lock_guard<std::mutex> guard(FLock);
    FFailures[procedureName] = e.Clone();
  }
  std::vector<TCall> Calls() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FCalls;
  }

 private:
  mutable std::mutex FLock;
  std::vector<TCall> FCalls;
  std::map<std::string, TStoredProcedureResult> FResults;
  std::map<std::string, std::shared_ptr<Exception>> FFailures;
};

}  // namespace halyard
