// libFuzzer target for the EXIF reader: each input is read once as a JPEG
// file and once as a TIFF file. Beyond the sanitizers' checks it aborts when
// a result breaks what the reader promises its callers.

#include "fuzz_check.h"

#include "exif/ExifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    for (const PhotoFileKind kind : {PhotoFileKind::Jpeg, PhotoFileKind::Tiff}) {
        PhotoInfo info;
        const bool found = ReadPhotoInfo(bytes, kind, info);
        Check(info.DateTimeText.size() <= kDateTimeTextMax);
        Check(info.MakerText.size() <= kMakerTextMax);
        Check(info.ModelText.size() <= kModelTextMax);
        Check(info.Orientation >= kOrientationUpright && info.Orientation <= kOrientationMax);
        Check(found == (info.StatusText == kStatusNone));
        Check(found || info.StatusText == kStatusNotExif || info.StatusText == kStatusIllegal);
        if (!info.DateTimeText.empty()) {
            Check(static_cast<unsigned char>(info.DateTimeText.front()) > 0x20);
            Check(static_cast<unsigned char>(info.DateTimeText.back()) > 0x20 || info.DateTimeText.size() == 20);
        }
    }
    return 0;
}
