#pragma once
// The writer of the native layered format ("varnx"): whole documents and
// flat images, each write one job, run behind a progress prompt when the
// caller asks for one and the writer may show dialogs. The result of the
// last write is GetLastError: 0 written, 2 write error, 4 cancelled; only a
// complete file ever replaces the target.

#include "VNImageFileWriter.h"

#include "KLImage"
#include "KLPixelTypes.h"

class VNInternalIOWriterPrivate;

class VNInternalIOWriter : public VNImageFileWriter
{
    Q_OBJECT
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    explicit VNInternalIOWriter(QObject* parent = nullptr);
    ~VNInternalIOWriter() override;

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

private:
    VNInternalIOWriterPrivate* const d;
};
