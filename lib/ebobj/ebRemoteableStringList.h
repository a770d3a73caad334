// A string list kept in a configuration section on the server: read at most once an hour,
// written through at once.
#pragma once

#include <functional>
#include <string>

#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

using TDateTime = double;

// The server calls on configuration sections. The client-queries subsystem installs them; until
// then each raises Exception "No server connection for configuration sections".
struct TConfigSectionCalls {
  // The section's text, or empty text when the server has no single row for it.
  std::function<std::string(const std::string& section)> ConfigSectionRetrieve;
  std::function<void(const std::string& section, const std::string& value)> ConfigSectionSave;
};
void SetConfigSectionCalls(TConfigSectionCalls calls);
std::string ConfigSectionRetrieve(const std::string& section);
void ConfigSectionSave(const std::string& section, const std::string& value);

// A list of lines stored in one server configuration section.
class IRemoteableStringList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{809D12FF-B40F-449D-A821-C8D1FB585A05}";
  // The lines, fetched again when the last successful fetch is more than 60 whole minutes old.
  // A failed fetch is logged and the lines kept, so the next call tries again; never raises.
  virtual const TStringList& GetList() = 0;
  virtual std::string GetSectionName() = 0;
  // Keeps a copy of `value` and saves its text to the section; server errors raise.
  virtual void SetList(const TStringList& value) = 0;
};

// The list of one server section.
class TRemoteableStringlist : public TebInterfacedObject, public virtual IRemoteableStringList {
 public:
  // Asserts "SectionName must be specified" when `section` is empty. `now` gives the time
  // (the wall clock unless given).
  static TRef<IRemoteableStringList> CreateValued(const std::string& section,
                                                  std::function<TDateTime()> now = nullptr);

  const TStringList& GetList() override;
  std::string GetSectionName() override { return FSectionName; }
  void SetList(const TStringList& value) override;

 private:
  // Made only through Create.
  template <class T, class... Args>
  friend TRef<T> MakeRef(Args&&... args);
  TRemoteableStringlist(std::string section, std::function<TDateTime()> now);

  std::string FSectionName;
  TStringList FList;
  TDateTime FLastFetch = 0;
  std::function<TDateTime()> FNow;
};

}  // namespace halyard
