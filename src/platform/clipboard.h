#pragma once

#include <QImage>

// Puts `image` on the system clipboard as a picture, replacing what was there.
void CopyImageToClipboard(const QImage& image);
