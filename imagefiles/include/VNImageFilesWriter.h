#pragma once
// The general writer: bmp, pbm, pgm, ppm, xbm, xpm, jpg, jpeg, jpe, png, tiff
// and tif files through ImageMagick, from a tiled image or a flattened
// document. Each write builds one write job; the options of JPEG, PNG and
// TIFF files come from the settings bytes of the call or, for a call without
// them, from the format's option dialog. The result of the last write is
// GetLastError: 0 written, 2 write error, 4 cancelled. A caller whose picture
// carries its own colours in its profile sets the property
// "convertUnheldProfile": a picture whose profile the file will not hold (a
// format without profiles, or options that embed none) is then converted
// from that profile into sRGB, which a file without a profile is taken for;
// by default the pixels are written as they are.

#include "VNImageFileWriter.h"

#include "KLImage"
#include "KLPixelTypes.h"

class VNImageFilesWriteProcessor;
class VNImageFilesWriterPrivate;

class VNImageFilesWriter : public VNImageFileWriter
{
    Q_OBJECT
    Q_PROPERTY(bool convertUnheldProfile READ GetConvertUnheldProfile WRITE SetConvertUnheldProfile)
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // The format option keys, used as bits.
    enum FormatOption
    {
        // A QSize: a larger image is scaled down to fit, keeping its aspect.
        MaxImageSize = 1,
        // A 64-bit integer: the JPEG encoder keeps the file at most this large.
        MaxFileSize = 2
    };

    explicit VNImageFilesWriter(QObject* parent = nullptr);
    // Does not wait for a running write.
    ~VNImageFilesWriter() override;

    QString GetUID() override;
    QString GetName() override;
    QStringList GetExtensions() override;
    int GetFormatOptions(const QString& format) override;
    void SetFormatOption(const QString& format, int key, const QVariant& value) override;
    void Cancel() override;
    bool CanWrite(const QString& format) override;
    void WriteImage(const Image& image, const QByteArray& settings, const QString& fileName, bool showPrompt,
                    QWidget* parent) override;
    void WriteImage(const Image& image, const QString& fileName, bool showPrompt, QWidget* parent) override;
    void WriteDocument(KLDocumentInterface* document, const QString& fileName, const QByteArray& settings,
                       bool showPrompt, QWidget* parent) override;
    void WriteDocument(KLDocumentInterface* document, const QString& fileName, bool showPrompt,
                       QWidget* parent) override;
    QByteArray GetSettings() override;
    int GetLastError() override;
    bool GetConvertUnheldProfile();
    void SetConvertUnheldProfile(bool convert);

    // The summary of a JPEG, PNG or TIFF record restored from the bytes, for
    // a lower-case format; empty for other formats.
    static QString DescribeSettings(const QString& format, const QByteArray& settings);

private:
    // The option question of a write without settings; false when the user
    // cancelled the dialog.
    bool AskFormatSettings(const QString& fileName, QWidget* parent);
    // Runs the job as the running job, with or without the prompt, and
    // stores its result; askFirst puts the option question in front.
    void RunJob(VNImageFilesWriteProcessor& job, bool askFirst, const QString& fileName, bool showPrompt,
                QWidget* parent);

    VNImageFilesWriterPrivate* const d;
};
