// The framework's resource service: the program's pictures and a few texts by number.
#pragma once

#include <QPixmap>
#include <vector>

#include "core/ebResourceIntf.h"

namespace halyard {

// Hands out pictures of its image list and texts by number. Made through the registrar, it lives
// as long as references to it.
class TdmResource : public TInterfacedComponent, public virtual IebResource {
 public:
  explicit TdmResource(TComponent* owner = nullptr);

  int MacLoadBitmap(TStream& bitmap, int resourceID) override;
  std::string MacLoadStr(int resourceID) override;

  // The image list; the program carries no pictures, so it starts empty.
  std::vector<QPixmap>& ImageList1() { return FImageList1; }

 private:
  std::vector<QPixmap> FImageList1;
};

}  // namespace halyard
