#!/usr/bin/env python3
"""Writes the seed corpus of the EXIF reader's fuzz target into exif_seeds/.

Each seed is a few hundred bytes: JPEG files with an Exif APP1 segment in
both byte orders, a JPEG file with comment and APP13 segments, and TIFF files
in both byte orders. Every directory the reader acts on appears at least once.
One more seed is a whole 64 KB segment of directories that share their
entries, the costliest input known, which must stay within the time limit.
"""
import os
import struct

ASCII, SHORT, LONG = 2, 3, 4
MAKE, MODEL, ORIENTATION, DATETIME = 0x010F, 0x0110, 0x0112, 0x0132
EXIF_IFD, GPS_IFD, DATETIME_ORIGINAL, INTEROP_IFD = 0x8769, 0x8825, 0x9003, 0xA005


def tiff(order):
    """A TIFF block: IFD0 at 8 with Make, Model, Orientation, DateTime and pointers to the
    Exif and GPS directories; the Exif directory holds DateTimeOriginal and a
    pointer to the interoperability directory."""
    e = "<" if order == b"II" else ">"
    texts = {MAKE: b"Maker\0", MODEL: b"Model X\0", DATETIME: b"2005:01:02 03:04:05\0",
             DATETIME_ORIGINAL: b"2005:01:01 10:00:00\0"}
    ifd0 = [MAKE, MODEL, ORIENTATION, DATETIME, EXIF_IFD, GPS_IFD]
    exif = [DATETIME_ORIGINAL, INTEROP_IFD]
    ifd0_at = 8
    exif_at = ifd0_at + 2 + 12 * len(ifd0) + 4
    gps_at = exif_at + 2 + 12 * len(exif) + 4
    interop_at = gps_at + 2 + 4
    data_at = interop_at + 2 + 4
    blob = b""
    offsets = {}
    for tag, text in texts.items():
        offsets[tag] = data_at + len(blob)
        blob += text

    def directory(tags, pointers):
        out = struct.pack(e + "H", len(tags))
        for tag in tags:
            if tag in texts:
                out += struct.pack(e + "HHII", tag, ASCII, len(texts[tag]), offsets[tag])
            elif tag == ORIENTATION:
                out += struct.pack(e + "HHIHH", tag, SHORT, 1, 6, 0)
            else:
                out += struct.pack(e + "HHII", tag, LONG, 1, pointers[tag])
        return out + struct.pack(e + "I", 0)

    empty = struct.pack(e + "HI", 0, 0)
    body = order + struct.pack(e + "HI", 42, ifd0_at)
    body += directory(ifd0, {EXIF_IFD: exif_at, GPS_IFD: gps_at})
    body += directory(exif, {INTEROP_IFD: interop_at})
    body += empty + empty + blob
    return body


def segment(code, body):
    return bytes([0xFF, code]) + struct.pack(">H", len(body) + 2) + body


def shared_directories():
    """The costliest APP1 segment known, 65535 bytes (as bench/exif/exif_crafted.h
    makes it): IFD0 fills the segment with 5459 entries; entry 2k (k < 63) points
    at the directory whose entries begin at entry 2k + 2, whose count (5300) is
    the low half of the value offset of the Make entry before it; every other
    entry is a Make entry of 65000 bytes from offset 5300."""
    length = 65535
    body = bytearray(length - 2)
    body[0:14] = b"Exif\0\0MM\x00\x2a\x00\x00\x00\x08"
    tiff_at = 6
    entries = (length - 8 - 10) // 12
    struct.pack_into(">H", body, tiff_at + 8, entries)
    for i in range(entries):
        at = tiff_at + 10 + 12 * i
        if i % 2 == 0 and i // 2 < 63:
            struct.pack_into(">HHII", body, at, EXIF_IFD, LONG, 1, 8 + 12 * (i + 2))
        else:
            struct.pack_into(">HHII", body, at, MAKE, ASCII, 65000, 5300)
    return segment(0xE1, bytes(body))


SOI, SOS = b"\xFF\xD8", b"\xFF\xDA\x00\x02"
JFIF = segment(0xE0, b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0")

seeds = {
    "jpeg_le.jpg": SOI + JFIF + segment(0xE1, b"Exif\0\0" + tiff(b"II")) + SOS,
    "jpeg_be.jpg": SOI + segment(0xE1, b"Exif\0\0" + tiff(b"MM")) + SOS,
    "jpeg_com_app13.jpg": SOI + b"\xFF" + segment(0xFE, b"comment") + segment(0xED, b"Photoshop 3.0\0") + SOS,
    "jpeg_shared_directories.jpg": SOI + shared_directories() + SOS,
    "tiff_le.tif": tiff(b"II"),
    "tiff_be.tif": tiff(b"MM"),
}
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "exif_seeds")
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
