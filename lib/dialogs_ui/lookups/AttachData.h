// What a file-attachment list keeps per attached file: its path, its size and the name shown.
#pragma once

#include <cstdint>
#include <string>

namespace halyard {

class TAttachData {
 public:
  explicit TAttachData(std::string pathName) : FPathName(std::move(pathName)) {}

  const std::string& PathName() const { return FPathName; }
  void SetPathName(const std::string& value) { FPathName = value; }
  void SetSize(std::int32_t bytes) { FSize = bytes; }
  // The file name without folders, a blank and the size in whole kilobytes: "report.pdf (10K)".
  std::string DisplayName() const;

 private:
  std::string FPathName;
  std::int32_t FSize = 0;
};

}  // namespace halyard
