// What program and version runs: the version strings of the running program, one line per key
// that has a value, with its description and version worked out for the About box.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

// The keys as shown, in the order shown; the record is asked for each without its blanks.
inline constexpr const char* kVersionStringKeys[] = {
    "Comments",         "Company Name",      "File Description", "File Version",
    "Internal Name",    "Legal Copyright",   "Legal Trademarks", "Original Filename",
    "Private Build",    "Product Name",      "Product Version",  "Special Build"};
inline constexpr const char* kUnknownProductText = "Unknown Product";
inline constexpr const char* kUnknownVersionText = "Unknown Version";

// The version strings of one program.
class IVersionInformation : public virtual IInterface {
 public:
  virtual std::string GetVersion() = 0;
  virtual std::string GetDescription() = 0;
  virtual std::int32_t GetCount() = 0;
  virtual std::string GetName(std::int32_t index) = 0;
  virtual std::string GetValue(std::int32_t index) = 0;
};

// Answers the value of a key given without blanks ("FileDescription"); empty when there is none.
using TVersionStringSource = std::function<std::string(const std::string& key)>;

class TVersionInformation : public TebInterfacedObject, public virtual IVersionInformation {
 public:
  explicit TVersionInformation(const TVersionStringSource& source);

  std::string GetVersion() override { return FVersion; }
  std::string GetDescription() override { return FDescription; }
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FDataList.size()); }
  // Empty outside the list.
  std::string GetName(std::int32_t index) override;
  std::string GetValue(std::int32_t index) override;

 private:
  std::vector<std::pair<std::string, std::string>> FDataList;
  std::string FVersion;
  std::string FDescription;
};

// The strings of the version record the build put into this program, read by TVersionInfo (keys
// without regard to case: "FileVersion" answers "FILEVERSION"), the product's name and
// description where the record has none.
TVersionStringSource RunningVersionStrings();
// The running program's version information.
TRef<IVersionInformation> GetVersionInformation();

}  // namespace halyard
