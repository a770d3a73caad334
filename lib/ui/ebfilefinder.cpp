// The framework's file finder.
#include "ui/ebfilefinder.h"

#include "core/Exception.h"
#include "core/ebFrame.h"
#include "core/ebPopupIntf.h"
#include "ui/ebfilefind.h"

namespace halyard {

namespace {

const char* const kDefaultDialogCaption = "Select File you wish to use";
const char* const kNoFilename = "Filename for search not specified";

}  // namespace

Tebfilefinder::Tebfilefinder(TComponent* owner)
    : TInterfacedComponent(owner), FDialogCaption(kDefaultDialogCaption) {
  // Paths that differ only in case are different files here.
  FFileMatches.SetCaseSensitive(true);
}

bool Tebfilefinder::Execute(const std::string& baseFolder) {
  FSelectedFile.clear();
  if (FFilename.empty()) throw Exception(kNoFilename);
  FFileMatches.Clear();
  {
    TfrmSearch form;
    form.show();
    form.SetFilename(FFilename);
    if (!baseFolder.empty())
      form.ExecuteDirectorySearch(baseFolder);
    else
      form.ExecuteSearch();
    FFileMatches.AddStrings(form.Filelist());
  }
  if (FFileMatches.Count() == 1) {
    FSelectedFile = FFileMatches[0];
    return true;
  }
  if (FFileMatches.Count() == 0) return false;
  if (!FAskUser) return true;
  const int chosen = Framework()->Popup()->SelectFromTStrings(&FFileMatches, FDialogCaption, -1);
  if (chosen < 0) return false;
  FSelectedFile = FFileMatches[chosen];
  return true;
}

}  // namespace halyard
