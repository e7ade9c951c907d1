#pragma once

// Lets QtTest tables carry band rectangles and drag states and print them
// when a comparison fails.

#include "compose/band_geometry.h"

#include <QTest>

Q_DECLARE_METATYPE(DragState)
Q_DECLARE_METATYPE(FloatRect)

namespace QTest {
template <> inline char* toString(const FloatRect& r)
{
    return qstrdup(QByteArray::number(r.left) + ", " + QByteArray::number(r.top) + ", " + QByteArray::number(r.right)
        + ", " + QByteArray::number(r.bottom));
}
template <> inline char* toString(const DragState& s)
{
    return qstrdup(QByteArray::number(static_cast<int>(s)));
}
} // namespace QTest
