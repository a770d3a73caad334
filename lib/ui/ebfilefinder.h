// The framework's file finder: finds a file by name in a folder tree or the user's folders and
// lets the user pick one when several match.
#pragma once

#include "core/ebFileFinderIntf.h"
#include "ui/eblist.h"

namespace halyard {

// Made through the registrar, it lives as long as references to it.
class Tebfilefinder : public TInterfacedComponent, public virtual IebFileFinder {
 public:
  explicit Tebfilefinder(TComponent* owner = nullptr);

  bool Execute(const std::string& baseFolder) override;
  bool AskUser() override { return FAskUser; }
  std::string DialogCaption() override { return FDialogCaption; }
  const TStringList& FileMatches() override { return FFileMatches; }
  std::string Filename() override { return FFilename; }
  bool Found() override { return FFileMatches.Count() > 0; }
  std::string SelectedFile() override { return FSelectedFile; }
  void SetAskUser(bool value) override { FAskUser = value; }
  void SetDialogCaption(const std::string& value) override { FDialogCaption = value; }
  void SetFilename(const std::string& value) override { FFilename = value; }

 private:
  TebStringList FFileMatches;
  bool FAskUser = true;
  std::string FDialogCaption;
  std::string FFilename;
  std::string FSelectedFile;
};

}  // namespace halyard
