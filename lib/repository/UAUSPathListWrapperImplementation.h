// A typed view of the twelve named fields of a pathology request list row, over a list or over
// one stand-alone record (row -1), with the row as quoted comma text and back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

class TAusPathList;

class IAUSPathListWrapper : public virtual IInterface {
 public:
  // The wrapped list; null for a stand-alone wrapper.
  virtual TAusPathList* GetList() = 0;
  // The wrapped list's Count; 0 stand-alone.
  virtual std::int32_t GetRowCount() = 0;
  virtual std::string GetKey(std::int32_t index) = 0;
  virtual void SetKey(std::int32_t index, const std::string& value) = 0;
  virtual std::string GetCode(std::int32_t index) = 0;
  virtual void SetCode(std::int32_t index, const std::string& value) = 0;
  virtual std::string GetDescription(std::int32_t index) = 0;
  virtual void SetDescription(std::int32_t index, const std::string& value) = 0;
  virtual std::string GetSourceOrSite(std::int32_t index) = 0;
  virtual void SetSourceOrSite(std::int32_t index, const std::string& value) = 0;
  virtual std::string GetComponentOrComment(std::int32_t index) = 0;
  virtual void SetComponentOrComment(std::int32_t index, const std::string& value) = 0;
  virtual std::string GetSynonym(std::int32_t index) = 0;
  virtual void SetSynonym(std::int32_t index, const std::string& value) = 0;
  virtual std::string GetMBSItemNumber(std::int32_t index) = 0;
  virtual void SetMBSItemNumber(std::int32_t index, const std::string& value) = 0;
  virtual std::string GetGroup(std::int32_t index) = 0;
  virtual void SetGroup(std::int32_t index, const std::string& value) = 0;
  virtual std::string GetRCPAQAP(std::int32_t index) = 0;
  virtual void SetRCPAQAP(std::int32_t index, const std::string& value) = 0;
  virtual std::string GetRevision(std::int32_t index) = 0;
  virtual void SetRevision(std::int32_t index, const std::string& value) = 0;
  virtual std::string GetSNOMED(std::int32_t index) = 0;
  virtual void SetSNOMED(std::int32_t index, const std::string& value) = 0;
  virtual std::string GetFrequency(std::int32_t index) = 0;
  virtual void SetFrequency(std::int32_t index, const std::string& value) = 0;
  // The twelve values, each in double quotes (inner quotes doubled), separated by commas.
  virtual std::string GetAsCSV(std::int32_t index) = 0;
  // Stores the first twelve values of `value` through the setters: values are separated by
  // commas outside double quotes, and a quoted value loses its quotes and reads doubled ones as
  // one. Empty text stores nothing.
  virtual void SetAsCSV(std::int32_t index, const std::string& value) = 0;
  // Empties a stand-alone record (a list-backed wrapper is left as it is); the wrapper itself.
  virtual TRef<IAUSPathListWrapper> Clear() = 0;
};

// Row -1 of a stand-alone wrapper is its record; a list-backed wrapper selects the row in the
// list (row -1 of an unfiltered list reads the labels) and must not outlive the list. Any other
// access reads empty text and writes nothing.
class TAUSPathListWrapper : public TebInterfacedObject, public virtual IAUSPathListWrapper {
 public:
  TAUSPathListWrapper() = default;
  explicit TAUSPathListWrapper(TAusPathList* list) : FAusPathList(list) {}

  TAusPathList* GetList() override { return FAusPathList; }
  std::int32_t GetRowCount() override;
  std::string GetKey(std::int32_t index) override { return Get(index, 0); }
  void SetKey(std::int32_t index, const std::string& value) override { Set(index, 0, value); }
  std::string GetCode(std::int32_t index) override { return Get(index, 1); }
  void SetCode(std::int32_t index, const std::string& value) override { Set(index, 1, value); }
  std::string GetDescription(std::int32_t index) override { return Get(index, 2); }
  void SetDescription(std::int32_t index, const std::string& value) override {
    Set(index, 2, value);
  }
  std::string GetSourceOrSite(std::int32_t index) override { return Get(index, 3); }
  void SetSourceOrSite(std::int32_t index, const std::string& value) override {
    Set(index, 3, value);
  }
  std::string GetComponentOrComment(std::int32_t index) override { return Get(index, 4); }
  void SetComponentOrComment(std::int32_t index, const std::string& value) override {
    Set(index, 4, value);
  }
  std::string GetSynonym(std::int32_t index) override { return Get(index, 5); }
  void SetSynonym(std::int32_t index, const std::string& value) override { Set(index, 5, value); }
  std::string GetMBSItemNumber(std::int32_t index) override { return Get(index, 6); }
  void SetMBSItemNumber(std::int32_t index, const std::string& value) override {
    Set(index, 6, value);
  }
  std::string GetGroup(std::int32_t index) override { return Get(index, 7); }
  void SetGroup(std::int32_t index, const std::string& value) override { Set(index, 7, value); }
  std::string GetRCPAQAP(std::int32_t index) override { return Get(index, 8); }
  void SetRCPAQAP(std::int32_t index, const std::string& value) override { Set(index, 8, value); }
  std::string GetRevision(std::int32_t index) override { return Get(index, 9); }
  void SetRevision(std::int32_t index, const std::string& value) override { Set(index, 9, value); }
  std::string GetSNOMED(std::int32_t index) override { return Get(index, 10); }
  void SetSNOMED(std::int32_t index, const std::string& value) override { Set(index, 10, value); }
  std::string GetFrequency(std::int32_t index) override { return Get(index, 11); }
  void SetFrequency(std::int32_t index, const std::string& value) override {
    Set(index, 11, value);
  }
  std::string GetAsCSV(std::int32_t index) override;
  void SetAsCSV(std::int32_t index, const std::string& value) override;
  TRef<IAUSPathListWrapper> Clear() override;

 private:
  std::string Get(std::int32_t index, std::int32_t position);
  void Set(std::int32_t index, std::int32_t position, const std::string& value);

  std::vector<std::string> FList;
  TAusPathList* FAusPathList = nullptr;
};

// A stand-alone wrapper.
TRef<IAUSPathListWrapper> NewAUSPathListWrapper();
// A wrapper over `list`.
TRef<IAUSPathListWrapper> NewAUSPathListWrapper(TAusPathList* list);

// `value` in double quotes with inner double quotes doubled.
std::string QuoteAusPathValue(const std::string& value);

}  // namespace halyard
