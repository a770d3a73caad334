// Image handling; the encryption key is a secret setting.
#pragma once

#include "config/ImageHandlingGen.h"

namespace halyard {

class IImageHandling : public virtual IImageHandlingGen {};

class TImageHandling : public TImageHandlingGen, public virtual IImageHandling {
 public:
  using TImageHandlingGen::TImageHandlingGen;

 protected:
  // The framework's base directory followed by "IMAGES".
  std::string DefaultSavePath() override;
};

}  // namespace halyard
