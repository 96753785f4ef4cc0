#pragma once
// Conversion of a whole image into a new image of another pixel type. Every
// conversion goes through KLRGBA32i, the working format; the result has the
// source's size, the default colour profile and no EXIF records (callers that
// need them copy them), and a QImage result is QImage::Format_ARGB32.
//
// Instantiated in the library for these pairs only (Source -> Result):
//   RGB32iRawImage                 -> KLImage<KLRGBA32i, 128, 128>
//   KLImage<KLCMYKA, 128, 64>      -> KLImage<KLRGBA32i, 128, 128>, QImage
//   KLImage<KLHSLA, 128, 64>       -> KLImage<KLRGBA32i, 128, 128>
//   KLImage<KLRGBA64f, 128, 64>    -> KLImage<KLRGBA32i, 128, 128>
//   KLImage<KLRGBA64i, 128, 64>    -> KLImage<KLRGBA32i, 128, 128>
//   KLImage<KLRGBA32i, 128, 128>   -> KLImage<KLCMYKA, 128, 64>, KLImage<KLHSLA, 128, 64>,
//                                     KLImage<KLRGBA64f, 128, 64>, KLImage<KLRGBA64i, 128, 64>,
//                                     QImage
//   QImage                         -> KLImage<KLRGBA32i, 128, 128>
//
// Between KLRGBA32i and QImage the bytes are copied as they stand (blue,
// green, red, alpha; no premultiplication is added or removed). A QImage
// source whose pixels are not 32-bit words 0xAARRGGBB (Format_RGB32,
// Format_ARGB32, Format_ARGB32_Premultiplied) is first converted to
// Format_ARGB32.
//
// Failures: an exception of the pixel work (tile store, allocation) is logged
// and thrown on; the caller never receives a partial image. A result too large
// for the tile grid throws std::bad_alloc without a log line. A raw record
// whose data cannot hold width x height pixels of `colors` bytes, or whose
// pixels have fewer than three bytes, is refused with a log line and gives an
// empty image.

#include "image_export.h"

#include <QtCore/qglobal.h>

// A decoded camera picture as the raw reader hands it over: rows top to
// bottom without gaps, each pixel `colors` bytes of which the first three are
// red, green and blue, 8 bits each. The data is not owned.
struct RGB32iRawImage
{
    quint16 height = 0;
    quint16 width = 0;
    quint16 colors = 0;   // bytes a pixel
    quint16 bits = 0;     // bits a sample as the decoder delivered them; not looked at: 8 expected
    quint32 dataSize = 0; // bytes behind data
    const unsigned char* data = nullptr;
};

template <class Source, class Result>
IMAGE_EXPORT Result ConvertImage(const Source& source);
