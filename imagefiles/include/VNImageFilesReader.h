#pragma once
// The general reader: bmp, pbm, pgm, ppm, xbm, xpm, jpg, jpeg, jpe, png, tiff,
// tif and psd files through ImageMagick, into a tiled image or a one-layer
// document. Each read builds one read processor; with the prompt flag on a
// reader of the GUI thread it runs behind a progress prompt and may ask the
// colour profile questions. The status of the last read is GetLastError, and
// a read that fails hands back an empty picture; a file that decodes only in part (cut short) still reads with status 0, and
// its damage is GetReadWarning (also the property "readWarning", for callers
// that know the reader only as a VNImageFileReader). A caller that makes the
// picture smaller right after reading it, to a size that follows from the
// file's own, may set the property "leastReadSizeRule" to an object with the
// invokable QSize LeastReadSize(QSize fileSize): the read asks it once the
// header gave the picture's size, so the file is opened and parsed once. When
// the size it answers is at most half the file's in both directions, a JPEG
// decodes at a reduced scale that keeps both sides at least that large (the
// picture read has that reduced size); an invalid size, or no rule (the
// default), reads the whole. The size (GetImageSize) and the preview
// (ReadThumbnail) decode the file as the read does and answer as it would:
// a refused file gives (-1, -1) or a null preview with the read's status in
// GetLastError (a file too large its declared size with status 8), a damaged
// one that the read opens its answer with the damage in GetReadWarning. A
// caller that writes the picture out in its own colours rather than in a
// profile of its choice sets no colour profile (an empty one) and the property "keepFileProfile": a read without questions
// then keeps a file's RGB profile on the picture, its pixels unconverted, and
// takes a file of other colours (CMYK, Lab, grey) from its profile into sRGB.

#include "VNImageFileReader.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "VNCMSProfile.h"

#include <QtCore/QSize>

#include <functional>

class KLDocumentInterface;
class VNImageFilesReadProcessor;
class VNImageFilesReaderPrivate;

class VNImageFilesReader : public VNImageFileReader
{
    Q_OBJECT
    Q_PROPERTY(QString readWarning READ GetReadWarning)
    Q_PROPERTY(QString readFailure READ GetReadFailure)
    Q_PROPERTY(QObject* leastReadSizeRule READ GetLeastReadSizeRule WRITE SetLeastReadSizeRule)
    Q_PROPERTY(bool keepFileProfile READ GetKeepFileProfile WRITE SetKeepFileProfile)
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    explicit VNImageFilesReader(QObject* parent = nullptr);
    ~VNImageFilesReader() override;

    QString GetUID() override;
    QString GetName() override;
    QStringList GetExtensions() override;
    bool CanRead(const QString& fileName) override;
    void Cancel() override;
    QSize GetImageSize(const QString& fileName) override;
    QImage ReadThumbnail(const QString& fileName) override;
    Image Read(const QString& fileName, const QByteArray& settings, bool showPrompt, QWidget* parent) override;
    Image Read(const QString& fileName, bool showPrompt, QWidget* parent) override;
    KLDocumentInterface* ReadDocument(const QString& fileName, bool showPrompt, QWidget* parent) override;
    void ReadIntoDocument(const QString& fileName, const QByteArray& settings, KLDocumentInterface* document,
                          bool showPrompt, QWidget* parent) override;
    QByteArray GetSettings() override;
    int GetLastError() override;
    void SetColorProfile(const VNCMSProfile& profile) override;
    // ImageMagick's text of the damage that the last read, size or preview
    // went past (e.g. "Premature end of JPEG file"); empty after one of a
    // whole file or a failed one. With the prompt, the user has been told of
    // it once.
    QString GetReadWarning();
    // Why the last read, size or preview failed, in words for the user, where
    // its status does not tell it (a file that another program kept
    // changing while it was read); empty otherwise. Also the property
    // "readFailure".
    QString GetReadFailure();
    QObject* GetLeastReadSizeRule();
    void SetLeastReadSizeRule(QObject* rule);
    bool GetKeepFileProfile();
    void SetKeepFileProfile(bool keep);

private:
    // The native reader takes the same colour profile decision.
    friend class VNInternalIOReader;

    // Puts a decoded picture into an empty document; false (status 256) when
    // the document refuses it.
    bool PlacePicture(KLDocumentInterface* document, const Image& picture);
    // The colour profile decision between decoding and conversion; false when
    // the user rejected a question.
    bool ChooseTargetProfile(const VNCMSProfile& fileProfile, VNCMSProfile& target, bool& convert,
                             const QString& fileName, QWidget* parent, bool ask);
    void SetLastError(int status);
    // Runs the size or preview job of the processor as the running job and
    // keeps its status and damage.
    void RunProbe(VNImageFilesReadProcessor& processor, const std::function<void()>& job);
    // Keeps the damage of a successful read and, where a prompt may be
    // shown, tells the user that only a part of the file was read.
    void ReportDamage(const QString& damage, const QString& fileName, QWidget* parent, bool ask);

    VNImageFilesReaderPrivate* const d;
};

// Empties a document before a file is read into it: paths, colour samples,
// selection, every layer, and the style (an empty "Normal" style).
void ResetDocumentContent(KLDocumentInterface* document);
