// Clinical images: the image server and who may connect to it, each user's image client, the
// import folders and the offered image size steps. The default folders lie under the base
// directory.
#pragma once

#include <string>

#include "config/ImageClientConfigGen.h"
#include "config/ImageImportGen.h"
#include "config/ImageServerConfigGen.h"
#include "config/ImageServerUsersConfigGen.h"
#include "config/ImageSizesGen.h"

namespace halyard {

class IImageServerConfig : public virtual IImageServerConfigGen {};
class TImageServerConfig : public TImageServerConfigGen, public virtual IImageServerConfig {
 public:
  using TImageServerConfigGen::TImageServerConfigGen;
  // Read with a trailing path delimiter ("" stays ""); written as given. Default: base directory
  // + "ImageServer/ftp".
  std::string GetFTPBaseDir() override;
  void SetFTPBaseDir(const std::string& value) override;
  // Read from "ImageQDir", written to "ImageQdir" (one key: keys compare without case). Default:
  // base directory + "ImageQ" + delimiter.
  std::string GetImageQ() override;
  void SetImageQ(const std::string& value) override;

 protected:
  // Base directory + "ImageServer/db/ImageServer.db".
  std::string DefaultDataBaseFile() override;
};

class IImageServerUsersConfig : public virtual IImageServerUsersConfigGen {};
class TImageServerUsersConfig : public TImageServerUsersConfigGen,
                                public virtual IImageServerUsersConfig {
 public:
  using TImageServerUsersConfigGen::TImageServerUsersConfigGen;
};

// Per user: every key lives in the user store.
class IImageClientConfig : public virtual IImageClientConfigGen {};
class TImageClientConfig : public TImageClientConfigGen, public virtual IImageClientConfig {
 public:
  using TImageClientConfigGen::TImageClientConfigGen;
};

class IImageImport : public virtual IImageImportGen {};
class TImageImport : public TImageImportGen, public virtual IImageImport {
 public:
  using TImageImportGen::TImageImportGen;
};

class IImageSizes : public virtual IImageSizesGen {};
class TImageSizes : public TImageSizesGen, public virtual IImageSizes {
 public:
  using TImageSizesGen::TImageSizesGen;
};

}  // namespace halyard
