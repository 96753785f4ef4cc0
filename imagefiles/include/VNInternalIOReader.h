#pragma once
// The reader of the native layered format ("varnx"): a file into a new
// document, into the caller's document, or flattened into one picture; its
// canvas size and its thumbnail. Each read is one job, run behind a
// progress prompt when the caller asks for one and the reader may show
// dialogs; the colour profile is decided as for raster files. The status of
// the last read, thumbnail or size probe is GetLastError; what a read with
// status 0 could not show is GetReadWarning (also the property
// "readWarning", as for raster files).

#include "VNImageFileReader.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "VNCMSProfile.h"

#include <QtCore/QSize>

class KLDocumentInterface;
class VNInternalIOReaderPrivate;
class VNInternalReadProcessor;

class VNInternalIOReader : public VNImageFileReader
{
    Q_OBJECT
    Q_PROPERTY(QString readWarning READ GetReadWarning)
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    explicit VNInternalIOReader(QObject* parent = nullptr);
    ~VNInternalIOReader() override;

    QString GetUID() override;
    QString GetName() override;
    QStringList GetExtensions() override;
    bool CanRead(const QString& fileName) override;
    void Cancel() override;
    QSize GetImageSize(const QString& fileName) override;
    QImage ReadThumbnail(const QString& fileName) override;
    Image Read(const QString& fileName, const QByteArray& settings, bool showPrompt, QWidget* parent) override;
    Image Read(const QString& fileName, bool showPrompt, QWidget* parent) override;
    // Null unless the status is 0.
    KLDocumentInterface* ReadDocument(const QString& fileName, bool showPrompt, QWidget* parent) override;
    void ReadIntoDocument(const QString& fileName, const QByteArray& settings, KLDocumentInterface* document,
                          bool showPrompt, QWidget* parent) override;
    QByteArray GetSettings() override;
    int GetLastError() override;
    void SetColorProfile(const VNCMSProfile& profile) override;
    // The first content that the last read opened empty (a text layer too
    // large to draw) or left out (a block, layer, mask, path or style it
    // cannot use); empty otherwise. With the prompt, the user has been told of
    // it once, as of a damaged file.
    QString GetReadWarning();

private:
    enum class Finish
    {
        Recompose,
        Flatten
    };
    // The job frame of the three reads; gives their status.
    int RunJob(VNInternalReadProcessor& processor, const QString& fileName, bool showPrompt, QWidget* parent, Finish finish);

    VNInternalIOReaderPrivate* const d;
};

// The canvas size in a native file's header without reading further;
// (-1, -1) for anything else, a header that the read refuses as damaged
// included. Status: 0, or the read's status for the file's start (2 not
// found, 4 not accessible, 16 damaged, 32 not a native file).
QSize ProbeImageSize(const QString& fileName, int& status);
