#pragma once

#include <QImage>

// A new, uninitialised image of width x height in a 32-bit format, like
// QImage(width, height, format). Large ones get their memory in huge pages
// where the system offers them: a page-sized photo then costs a few dozen
// page faults instead of thousands, and when the image goes its memory is
// kept for the next one instead of being unmapped (a few blocks, some 64 MB,
// per core at most). Null when out of memory.
QImage NewBitmap(int width, int height, QImage::Format format);
