// The shared image lists from which controls and forms take their glyphs, one module for the
// process. The lists' sizes and the pictures controls name by index come from tables.
#pragma once

#include <QImage>
#include <map>
#include <string>

#include "ui/DPIUtil.h"

namespace halyard {

class TImagesDM {
 public:
  TImagesDM();
  ~TImagesDM();
  TImagesDM(const TImagesDM&) = delete;
  TImagesDM& operator=(const TImagesDM&) = delete;

  // The list of a name ("Images", "SmallImages", "ListboxImages" …); raises EListError for a
  // name that is not one of them.
  const TPngImageList& List(const std::string& name) const;
  const TPngImageList& Images() const { return List("Images"); }
  const TPngImageList& SmallImages() const { return List("SmallImages"); }
  const TPngImageList& GLIFSmallN() const { return List("GLIFSmallN"); }
  const TPngImageList& ListboxImages() const { return List("ListboxImages"); }
  const TPngImageList& Images16() const { return List("Images16"); }
  const TPngImageList& Images32() const { return List("Images32"); }
  // The glyph name a named picture was drawn as ("tick", "arrow" …); empty for a free picture.
  std::string GlyphOf(const std::string& list, int index) const;

  // Copies of the three thread-step and the three security pictures.
  const QImage& Thread1() const { return FThread[0]; }
  const QImage& Thread2() const { return FThread[1]; }
  const QImage& Thread3() const { return FThread[2]; }
  const QImage& Locked() const { return FSecurity[0]; }
  const QImage& Unlocked() const { return FSecurity[1]; }
  const QImage& Disconnected() const { return FSecurity[2]; }

  // Writes every picture of the list as "image<n>.png" into `folder` (made when missing); a
  // developer's aid. False when a file could not be written.
  static bool savePNGfromList(const std::string& folder, const TPngImageList& list);

 private:
  std::map<std::string, TPngImageList> FLists;
  std::map<std::pair<std::string, int>, std::string> FGlyphs;
  QImage FThread[3];
  QImage FSecurity[3];
};

// The module, made on the first call; for the user-interface thread.
TImagesDM& ImagesDM();

}  // namespace halyard
