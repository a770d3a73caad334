// The framework's pick-list service.
#include "ui/ebPopup2.h"

#include "core/StringList.h"
#include "ui/ebDialogs.h"
#include "ui/newpufrm.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

int TebPopup2::SelectFromTStrings(const TStringList* input, const std::string& dialogCaption,
                                  int defaultIndex) {
  if (!input || input->Count() == 0) return -1;
  Tnewpopup form;
  form.Prepare(*input, dialogCaption, defaultIndex);
  BelongToWindow(form, DialogOwnerWindow());
  return form.exec() == mrOk ? form.SelectedIndex() : -1;
}

}  // namespace halyard
