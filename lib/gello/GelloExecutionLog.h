// The GELLO execution log: the most recent messages written while rules run, each with a value,
// a time and a number, kept in a ring of fixed capacity that is itself a GELLO sequence.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "core/DateUtils.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLCollections.h"

namespace halyard {

class IGelloLogEntry : public virtual IOCLAny {
 public:
  static constexpr TGUID kIID = GUIDLiteral("C546C881-F23B-42B9-990F-305F351BC497");
  static constexpr std::string_view kInterfaceName = "IGelloLogEntry";
  // {"id": <number>, "msg": "<text>", "timestamp": "<date and time>"}, in that order.
  virtual std::string AsLogText() = 0;
  virtual TRef<IOCLString> Getmsg() = 0;
  virtual TRef<IOCLAny> Getdata() = 0;
  virtual std::int32_t Getid() = 0;
  virtual TDateTime GetTimestamp() = 0;
  virtual void Setmsg(const TRef<IOCLString>& value) = 0;
  virtual void Setdata(const TRef<IOCLAny>& value) = 0;
  virtual void Setid(std::int32_t value) = 0;
  virtual void SetTimestamp(TDateTime value) = 0;
};

// One entry; its GELLO properties are msg, Timestamp, data and id.
class TGelloLogEntry final : public TOCLAny, public virtual IGelloLogEntry {
 public:
  // A timestamp of exactly 0 stands for the time of the call.
  static TRef<TGelloLogEntry> CreateValued(std::int32_t id, const std::string& msg,
                                           const TRef<IOCLAny>& data, TDateTime timestamp);

  std::string AsLogText() override;
  TRef<IOCLString> Getmsg() override { return Fmsg; }
  TRef<IOCLAny> Getdata() override { return Fdata; }
  std::int32_t Getid() override { return Fid; }
  TDateTime GetTimestamp() override { return FTimestamp; }
  void Setmsg(const TRef<IOCLString>& value) override { Fmsg = value; }
  void Setdata(const TRef<IOCLAny>& value) override { Fdata = value; }
  void Setid(std::int32_t value) override { Fid = value; }
  void SetTimestamp(TDateTime value) override { FTimestamp = value; }

  // The four published properties by name; any other name as every value answers it.
  TRef<IRTTIClassInstance> GetPropertyByName(const std::string& name) override;

 private:
  TRef<IOCLString> Fmsg;
  TDateTime FTimestamp = 0;
  TRef<IOCLAny> Fdata;
  std::int32_t Fid = 0;
};

class IGelloLog : public virtual IOCLSequence {
 public:
  static constexpr TGUID kIID = GUIDLiteral("647D2B32-9D61-40D1-ADDC-1251D317BB00");
  static constexpr std::string_view kInterfaceName = "IGelloLog";
  // An id of 0 takes the next number; a timestamp of 0 the current time. Nothing while disabled.
  virtual void AddLog(const std::string& msg, const TRef<IOCLAny>& data, TDateTime timestamp,
                      std::int32_t id) = 0;
  virtual bool GetEnabled() = 0;
  // Entry `index` counted from the oldest (0) to the newest (Count - 1). (The sequence's own
  // GetItems sees the storage order of the ring.)
  virtual TRef<IGelloLogEntry> GetLogItems(std::int32_t index) = 0;
  virtual std::int32_t GetMaxLog() = 0;
  virtual void SetEnabled(bool value) = 0;
  // Entries already held are not rearranged.
  virtual void SetMaxLog(std::int32_t value) = 0;
};

// The log. A capacity of 0 makes an empty placeholder: it records nothing and has no items.
class TGelloLog final : public TOCLSequence, public virtual IGelloLog {
 public:
  explicit TGelloLog(std::int32_t maxLog);

  void AddLog(const std::string& msg, const TRef<IOCLAny>& data, TDateTime timestamp,
              std::int32_t id) override;
  bool GetEnabled() override { return FEnabled; }
  TRef<IGelloLogEntry> GetLogItems(std::int32_t index) override;
  std::int32_t GetMaxLog() override { return FMaxLog; }
  void SetEnabled(bool value) override { FEnabled = value; }
  void SetMaxLog(std::int32_t value) override { FMaxLog = value; }
  // Drops every entry and restarts the ring; the numbering goes on.
  void Clear() override;
  // The position of the oldest entry once the ring is full; 0 before.
  std::int32_t Start() const { return start; }

 private:
  std::mutex CS;  // guards AddLog and Clear
  bool FEnabled = true;
  std::int32_t FMaxLog;
  std::int32_t start = 0;
  std::int32_t last_id = 0;
};

}  // namespace halyard
