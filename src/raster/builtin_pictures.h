#pragma once

// The built-in pictures, compiled into the core library as Qt resources
// (drawn by tools/pictures/make_pictures.cpp). Page builders load them
// headless by these paths; the main window shows them in its controls.

#include <QImage>
#include <QString>

#include <array>

namespace builtin {

// Frame images, 1024 x 1536 JPEG: white colour half over a mask half with a
// black window. Items 1, 2, 3 of the frame lists.
inline const QString kHandCropFrame = QStringLiteral(":/pictures/frame_hand.jpg"); // brush strokes
inline const QString kKnifeCropFrame = QStringLiteral(":/pictures/frame_knife.jpg"); // cross-hatched cuts
inline const QString kSoftCropFrame = QStringLiteral(":/pictures/frame_soft.jpg"); // soft blur
inline const std::array<QString, 3> kFrames {kHandCropFrame, kKnifeCropFrame, kSoftCropFrame};

// Weekday title images, 2052 x 200 in the frame image format, Sunday to
// Saturday. Items 0, 1, 2 of the title list.
inline const QString kImpactTitle = QStringLiteral(":/pictures/title_impact.png"); // white capitals on fields
inline const QString kHandTitle = QStringLiteral(":/pictures/title_hand.png"); // coloured script
inline const QString kUnderTitle = QStringLiteral(":/pictures/title_under.png"); // square pixel face
inline const std::array<QString, 3> kTitles {kImpactTitle, kHandTitle, kUnderTitle};

// The 128 x 128 opaque border pattern and the layers panel's surface.
inline const QString kPattern = QStringLiteral(":/pictures/pattern.png");
inline const QString kLayersBackground = QStringLiteral(":/pictures/layers_background.png");

// The clip decoration: colour picture and its white-on-black silhouette,
// both 120 x 150.
inline const QString kClipColor = QStringLiteral(":/pictures/clip_rgb.png");
inline const QString kClipMask = QStringLiteral(":/pictures/clip_alpha.png");

// The 32 x 32 icon of the splash.
inline const QString kSplashIcon = QStringLiteral(":/pictures/splash_icon.png");

// 16 x 16 icons of the "Layers" tab.
inline const QString kFreeResizeIcon = QStringLiteral(":/pictures/icon_free_resize.png");
inline const QString kPadlockIcon = QStringLiteral(":/pictures/icon_padlock.png");
inline const QString kMoveIcon = QStringLiteral(":/pictures/icon_move.png");
inline const QString kCropIcon = QStringLiteral(":/pictures/icon_crop.png");
inline const QString kSmoothIcon = QStringLiteral(":/pictures/icon_smooth.png");

// 16 x 16 button glyphs.
inline const QString kFitWidthGlyph = QStringLiteral(":/pictures/glyph_fit_width.png");
inline const QString kFitHeightGlyph = QStringLiteral(":/pictures/glyph_fit_height.png");
inline const QString kHundredGlyph = QStringLiteral(":/pictures/glyph_100.png");
inline const QString kTwoUpGlyph = QStringLiteral(":/pictures/glyph_two_up.png");
inline const QString kGrid2Glyph = QStringLiteral(":/pictures/glyph_grid2.png");
inline const QString kGrid4Glyph = QStringLiteral(":/pictures/glyph_grid4.png");
inline const QString kGrid8Glyph = QStringLiteral(":/pictures/glyph_grid8.png");
inline const QString kMonthBackGlyph = QStringLiteral(":/pictures/glyph_month_back.png");
inline const QString kMonthForwardGlyph = QStringLiteral(":/pictures/glyph_month_forward.png");
inline const QString kSaveGlyph = QStringLiteral(":/pictures/glyph_save.png");
inline const QString kMakingGlyph = QStringLiteral(":/pictures/glyph_making.png");

// 16 x 16 icons of the layer rows: a blank white square, an open eye, a
// chain link.
inline const QString kRowBlankIcon = QStringLiteral(":/pictures/row_blank.png");
inline const QString kRowEyeIcon = QStringLiteral(":/pictures/row_eye.png");
inline const QString kRowLinkIcon = QStringLiteral(":/pictures/row_link.png");

// A built-in picture as a 32-bit ARGB bitmap (JPEG pictures opaque).
QImage LoadBuiltinPicture(const QString& path);

} // namespace builtin
