// RTF laid out by Qt: the height at a width, PDF on A4 and pictures; the engine behind the seam
// of lib/rtf (IRTFLayoutEngine) and RegisterRTFUI(), which installs it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <string_view>

#include "rtf/RTFLayoutEngine.h"

namespace halyard {

// The height in pixels of `rtf` laid out `widthPixels` wide (at least 1 pixel wide).
int RTFHeightForWidth(std::string_view rtf, int widthPixels);
// `rtf` as PDF on A4 pages with 20 mm margins.
QByteArray RTF2PDF(std::string_view rtf);
// `rtf` drawn on white, `widthPixels` wide and as tall as it needs.
QImage RTFToImage(std::string_view rtf, int widthPixels);

// The Qt engine of the seam; each call lays out a document of its own, on any thread.
TRef<IRTFLayoutEngine> CreateQtRTFLayoutEngine();

// Registers lib/rtf and installs the Qt engine as the process's RTF layout engine; safe to call
// more than once.
void RegisterRTFUI();

}  // namespace halyard
