// The file finder service: finds a file by name in the user's folders.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class TStringList;

// Finds a file by name in the user's folders and, when several match, lets the user pick one
// (user-interface services).
class IebFileFinder : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{B72A7620-DE57-11D2-8F2E-DCDB05C10000}";
  // Searches under `baseFolder`, or the user's home and data folders when it is empty. True
  // when a file was selected, or when several matched and AskUser is false. Raises Exception
  // "Filename for search not specified" when Filename is empty.
  virtual bool Execute(const std::string& baseFolder) = 0;
  virtual bool AskUser() = 0;
  virtual std::string DialogCaption() = 0;
  // The full paths found by the last Execute, sorted, no duplicates; paths compare with their
  // case, as the file system does.
  virtual const TStringList& FileMatches() = 0;
  virtual std::string Filename() = 0;
  virtual bool Found() = 0;
  virtual std::string SelectedFile() = 0;
  virtual void SetAskUser(bool value) = 0;
  virtual void SetDialogCaption(const std::string& value) = 0;
  virtual void SetFilename(const std::string& value) = 0;
};

}  // namespace halyard
