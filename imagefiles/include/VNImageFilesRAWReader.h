#pragma once
// The camera raw reader: 38 camera raw formats developed through LibRaw into a
// tiled image or a one-layer document. The status of the last read is
// GetLastError.

#include "VNImageFileReader.h"

#include "KLImage"
#include "KLPixelTypes.h"

#include <memory>

class KLDocumentInterface;
class VNImageFilesRAWReaderPrivate;
class VNRAWProcessor;

class VNImageFilesRAWReader : public VNImageFileReader
{
    Q_OBJECT
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    explicit VNImageFilesRAWReader(QObject* parent = nullptr);
    ~VNImageFilesRAWReader() override;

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

private:
    Q_DISABLE_COPY(VNImageFilesRAWReader)
    // The common start and end of every read: the processor becomes the
    // running job, and afterwards its outcome the last error.
    std::unique_ptr<VNRAWProcessor> BeginRead(const QString& fileName, const QByteArray* settings);
    Image EndRead(VNRAWProcessor& processor);
    // The processor's run with the progress prompt where one may be shown.
    void RunProcessor(VNRAWProcessor& processor, bool showPrompt, QWidget* parent);
    // Puts the picture into the document; false with last error 256 when
    // the document cannot take it.
    bool PlacePicture(KLDocumentInterface* document, const Image& picture, bool resetFirst);
    void SetLastError(int status);

    VNImageFilesRAWReaderPrivate* const d;
};
