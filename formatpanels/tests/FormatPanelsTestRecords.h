/*
 * Builds JPEG, PNG and TIFF records by default-constructing one and overwriting the fields passed
 * in, so a test can serialize the result and compare it byte for byte with what a dialog or a
 * Restore produced.
 */
#pragma once
// Option records with chosen fields, for the record, widget and dialog tests.

#include "VNJPEGCompressionSettings.h"
#include "VNPNGCompressionSettings.h"
#include "VNTIFFCompressionSettings.h"

namespace FormatPanelsTest
{
// m_reserved is no parameter and keeps its default; a test that needs another value sets it
// itself.
inline VNJPEGCompressionSettings Jpeg(int quality, int dct, bool progressive, bool huffman)
{
    VNJPEGCompressionSettings record;
    record.m_quality = quality;
    record.m_dctMethod = dct;
    record.m_progressive = progressive;
    record.m_optimizeHuffman = huffman;
    return record;
}

inline VNPNGCompressionSettings Png(int level, int interlace, int colorSpace, bool icc)
{
    VNPNGCompressionSettings record;
    record.m_compressionLevel = level;
    record.m_interlace = interlace;
    record.m_colorSpace = colorSpace;
    record.m_embedICCProfile = icc;
    return record;
}

inline VNTIFFCompressionSettings Tiff(int compression, int colorSpace, bool icc)
{
    VNTIFFCompressionSettings record;
    record.m_compression = compression;
    record.m_colorSpace = colorSpace;
    record.m_embedICCProfile = icc;
    return record;
}
} // namespace FormatPanelsTest
