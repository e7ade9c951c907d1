#pragma once

#include <QImage>

#include <cstddef>

// A new, uninitialised image of width x height in a 32-bit format, like
// QImage(width, height, format). Large ones get their memory in huge pages
// where the system offers them: a page-sized photo then costs a few dozen
// page faults instead of thousands, and when the image goes its memory is
// kept for the next one instead of being unmapped, up to the reuse limit.
// Null when out of memory.
QImage NewBitmap(int width, int height, QImage::Format format);

// A read-only image of width x height in a 32-bit format with every byte 0
// (fully transparent), which takes no memory however large: its pixels are
// the system's shared zero page until something writes to the image, which
// then makes a copy of its own as for any read-only QImage. Null when out of
// memory.
QImage NewClearBitmap(int width, int height, QImage::Format format);

// A 32-bit image of width x height whose rows repeat in memory every `ring`
// rows or a few more (a whole number of memory pages): row y and the row
// that many rows down are the same memory, so the image costs those rows
// however tall it is. For a picture made and read a few rows at a time, each
// row read before the rows `ring` further down are made. A freed ring is kept
// for the next one of the same width and ring. Null where the system offers
// no such mapping, when out of memory, and for pictures no taller than the
// ring.
QImage NewRowRingBitmap(int width, int height, int ring, QImage::Format format);

// How many freed blocks, and how many bytes in all, are kept for reuse; the
// oldest beyond either go back to the system. The default (8 blocks, 256 MB)
// covers one page being rebuilt after another, as the window does; a batch
// building several pages side by side raises it to its number of builds
// (SetBitmapReuseForBuilds).
void SetBitmapReuseLimit(size_t blocks, size_t bytes);
// A few blocks, some 64 MB, for each of `builds` pages built at once.
void SetBitmapReuseForBuilds(int builds);
// The bytes now kept for reuse.
size_t BitmapReuseBytes();
// Gives every block and ring kept for reuse back to the system; the limit stays.
// Memory measurements start from here, so that a build's blocks count
// whether or not an earlier build left them behind.
void EmptyBitmapReuse();
// Whether new large blocks ask for huge pages (on by default). For
// measuring the hint; blocks already kept keep the advice they were mapped with.
void SetBitmapHugePageHint(bool on);
