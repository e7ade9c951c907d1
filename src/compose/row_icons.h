#pragma once

#include <QImage>
#include <QList>

// The 16 x 16 icons of the layer rows, indexed as the rows use them: item 0
// blank (icon off), item 1 an eye (layer shown), item 5 a chain link (layer
// linked); items 2 to 4 are blank.
QList<QImage> MakeRowIcons();

inline constexpr int kBlankIcon = 0;
inline constexpr int kEyeIcon = 1;
inline constexpr int kLinkIcon = 5;
