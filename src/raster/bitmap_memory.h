#pragma once

#include <QImage>

// A new, uninitialised image of width x height in a 32-bit format, like
// QImage(width, height, format). Large ones get their memory in huge pages
// where the system offers them: a page-sized photo then costs a few dozen
// page faults instead of thousands, and the memory is handed back to the heap
// (not unmapped) when the image goes, ready for the next one. Null when out
// of memory.
QImage NewBitmap(int width, int height, QImage::Format format);
