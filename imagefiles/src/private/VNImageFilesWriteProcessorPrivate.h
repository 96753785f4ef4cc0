#pragma once

#include "VNImageFilesSafeFile.h"
#include "VNImageFilesWriteProcessor.h"
#include "VNJPEGCompressionSettings.h"
#include "VNPNGCompressionSettings.h"
#include "VNTIFFCompressionSettings.h"

#include <Magick++.h>

#include <QtCore/QReadWriteLock>
#include <QtCore/QSize>

#include <memory>

class VNProgressProxy;

class VNImageFilesWriteProcessorPrivate
{
public:
    // Which record applies.
    enum FormatKind
    {
        NoRecord = 0,
        JPEGRecord = 1,
        PNGRecord = 2,
        TIFFRecord = 3
    };

    // The steps of Process inside its exception guard; a step that fails
    // sets the status.
    void Encode(VNProgressProxy& proxy);
    // Encodes into the stream with the coder; ImageMagick's exceptions pass.
    void WriteEncoded(Magick::Image& magick, const std::string& coder, FILE* stream);
    // Stops at the first row after a cancel. overWhite: the rows are
    // composed over white and the image made opaque, for a format without
    // transparency.
    void CopyPixels(Magick::Image& magick, VNProgressProxy& proxy, bool overWhite);
    // The size the image is scaled down to for the size limit; invalid when
    // it is written at its own size.
    QSize LimitedSize() const;
    void FitIntoSizeLimit(Magick::Image& magick) const;
    void ApplyRecord(Magick::Image& magick) const;
    void ApplyJPEG(Magick::Image& magick) const;
    void ApplyPNG(Magick::Image& magick) const;
    void ApplyTIFF(Magick::Image& magick) const;
    // Whether the file embeds the image's profile: every JPEG with a record,
    // a colour PNG and an RGB TIFF whose record asks for it.
    bool HoldsProfile() const;
    // With the conversion on, an image whose profile the file will not hold
    // is converted from it into sRGB.
    void ConvertUnheldProfile();
    static void EmbedProfile(Magick::Image& magick, const QByteArray& bytes);
    // Whether a file of grey samples may carry what the file embeds: no
    // profile, or a grey one. Readers drop an RGB profile on grey samples, so
    // a grey picture under one is written in colour instead.
    bool GreyFitsProfile() const;
    // The image's ICC profile as bytes; empty without one or when it cannot
    // be serialised (logged).
    QByteArray ProfileBytes() const;
    QVariant FormatOption(int key) const;
    // Whether the file is a PNG in a form that EncodePng writes itself.
    bool EncodesPngItself(const std::string& coder) const;
    // The PNG file into the stream; sets the status on a failure.
    void EncodePng(VNProgressProxy& proxy);
    // Whether the file is a JPEG in a form that EncodeJpeg writes itself.
    bool EncodesJpegItself(const std::string& coder) const;
    // The JPEG file into the stream; sets the status on a failure.
    void EncodeJpeg(VNProgressProxy& proxy);

    VNImageFilesWriter* writer = nullptr;
    VNImageFilesWriteProcessor::Image image;
    QString fileName;
    int status = 0;
    mutable QReadWriteLock cancelLock;
    bool cancelled = false;
    int formatKind = NoRecord;
    VNJPEGCompressionSettings jpeg;
    VNPNGCompressionSettings png;
    VNTIFFCompressionSettings tiff;
    VNImageFilesWriteProcessor::FormatOptions formatOptions;
    bool convertUnheldProfile = false;
    // The encoded file beside the target between Process and Commit.
    std::unique_ptr<VNImageFilesSafeFile> target;
};
