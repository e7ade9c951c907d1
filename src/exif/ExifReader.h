#pragma once

// The photo metadata reader: the date and time of the shot, the camera maker,
// the camera model and the orientation from the EXIF data of a JPEG or TIFF
// file. It walks a
// JPEG file's marker segments up to the start of scan, or the first 2050 bytes
// of a TIFF file, and never decodes image data.
//
// Standard C++ only. Each read keeps its working state to itself, so several
// threads may read several files at once, each into its own PhotoInfo.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// Outcomes of a read, as StatusText holds them.
inline constexpr std::string_view kStatusNone = "<none>";
inline constexpr std::string_view kStatusNotExif = "Not an EXIF file";
inline constexpr std::string_view kStatusIllegal = "Illegal Exif construction";

// The EXIF orientations, 1 to 8: where the stored bitmap's first row and
// first column belong once the photo stands upright.
//   1 top, left (as stored)      5 left, top (transposed)
//   2 top, right (mirrored)      6 right, top (turn a quarter clockwise)
//   3 bottom, right (half turn)  7 right, bottom (transversed)
//   4 bottom, left (flipped)     8 left, bottom (turn a quarter counter-clockwise)
inline constexpr int kOrientationUpright = 1;
inline constexpr int kOrientationMax = 8;

// Longest texts a read gives, in bytes.
inline constexpr std::size_t kDateTimeTextMax = 20;
inline constexpr std::size_t kMakerTextMax = 32;
inline constexpr std::size_t kModelTextMax = 40;

// The texts of one read. They are the file's bytes as they stand: no
// code-page conversion, and zero or control bytes inside a value stay in it.
// Callers trim what they show.
struct PhotoInfo {
    std::string DateTimeText; // date and time of the shot as stored, "YYYY:MM:DD hh:mm:ss" in Exif; <= 20 bytes
    std::string MakerText; // camera maker; <= 32 bytes
    std::string ModelText; // camera model; <= 40 bytes
    std::string StatusText {kStatusNone}; // outcome of the read: one of the kStatus texts
    int Orientation = kOrientationUpright; // EXIF Orientation of IFD0, 1 to 8; 1 when missing or out of range
};

enum class PhotoFileKind { Jpeg, Tiff };

// Resets `info`, reads the file at `path` and fills `info`. The file name's
// extension picks the road: .jpg, .jpeg, .jpe for JPEG, .tif, .tiff for TIFF,
// in any letter case; any other name gives false and "Not an EXIF file".
// The result is true when a metadata segment was found: for a JPEG file an
// APP1 segment among its first two segments, a comment or an APP13 segment;
// for a TIFF file a valid byte-order mark. Nothing is thrown; every failure
// is reported in StatusText.
bool ReadPhotoInfo(const std::filesystem::path& path, PhotoInfo& info);

// The same read, also giving in `fileError` why the file could not be opened
// or read (naming it), or an empty text when it could. Only regular files of
// at most 1 GiB are read; anything else is refused without waiting.
bool ReadPhotoInfo(const std::filesystem::path& path, PhotoInfo& info, std::string& fileError);

// The same read over the bytes of a file already in memory, given its kind.
bool ReadPhotoInfo(std::span<const std::uint8_t> bytes, PhotoFileKind kind, PhotoInfo& info);
