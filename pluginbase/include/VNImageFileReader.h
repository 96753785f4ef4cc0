#pragma once
// A reader of image files. It reports the progress of a read through its
// signals so that the caller's progress prompt can follow a long decode; the
// outcome of a read is asked afterwards with GetLastError (0 means success).

#include "pluginbase_export.h"
#include "VNForwardTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QStringList>

QT_BEGIN_NAMESPACE
class QImage;
class QSize;
class QWidget;
QT_END_NAMESPACE

class PLUGINBASE_EXPORT VNImageFileReader : public QObject
{
    Q_OBJECT
public:
    explicit VNImageFileReader(QObject* parent = nullptr);

    virtual QString GetUID() = 0;
    virtual QString GetName() = 0;
    virtual QStringList GetExtensions() = 0;
    virtual bool CanRead(const QString& fileName) = 0;
    // Cancels the read in progress.
    virtual void Cancel() = 0;
    // The size from the file header, without decoding.
    virtual QSize GetImageSize(const QString& fileName) = 0;
    virtual QImage ReadThumbnail(const QString& fileName) = 0;
    // Reads the picture, emitting the progress signals; with showPrompt set the
    // reader shows its own progress prompt and questions as children of parent.
    virtual KLImage<KLRGBA32i, 128, 128> Read(const QString& fileName, const QByteArray& settings,
                                              bool showPrompt, QWidget* parent) = 0;
    // The same with empty settings.
    virtual KLImage<KLRGBA32i, 128, 128> Read(const QString& fileName, bool showPrompt, QWidget* parent) = 0;
    // A new document; null on failure.
    virtual KLDocumentInterface* ReadDocument(const QString& fileName, bool showPrompt, QWidget* parent) = 0;
    // Does nothing for a null document; on success the document's content is
    // replaced by the picture as its background layer.
    virtual void ReadIntoDocument(const QString& fileName, const QByteArray& settings, KLDocumentInterface* document,
                                  bool showPrompt, QWidget* parent) = 0;
    // The reader's settings; empty when it has none.
    virtual QByteArray GetSettings() = 0;
    // Status code of the last read, 0 for none.
    virtual int GetLastError() = 0;
    // The working profile that reading converts to.
    virtual void SetColorProfile(const VNCMSProfile& profile) = 0;

signals:
    void ReadProgressRangeChanged(int min, int max);
    void ReadProgressChanged(int value);
    void ReadFinished();
    // The text of the current stage of a read.
    void ProgressStageChanged(const QString& stage);
};
