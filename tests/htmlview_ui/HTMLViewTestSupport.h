// Shared pieces of the HTML engine's tests.
#pragma once

#include <QByteArray>
#include <QColor>

namespace halyard {

// A PNG of one colour.
QByteArray TestPNGBytes(int width, int height, QColor color = Qt::blue);

}  // namespace halyard
