#pragma once
// A writer of image files. It reports the progress of a write through its
// signals; the outcome is asked afterwards with GetLastError (0 means success).

#include "pluginbase_export.h"
#include "VNForwardTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QStringList>

QT_BEGIN_NAMESPACE
class QVariant;
class QWidget;
QT_END_NAMESPACE

class PLUGINBASE_EXPORT VNImageFileWriter : public QObject
{
    Q_OBJECT
public:
    explicit VNImageFileWriter(QObject* parent = nullptr);

    virtual QString GetUID() = 0;
    virtual QString GetName() = 0;
    virtual QStringList GetExtensions() = 0;
    // The OR of the setting keys the format (compared in lower case) has; 0 for none.
    virtual int GetFormatOptions(const QString& format) = 0;
    virtual void SetFormatOption(const QString& format, int key, const QVariant& value) = 0;
    // Cancels the write in progress.
    virtual void Cancel() = 0;
    virtual bool CanWrite(const QString& format) = 0;
    // Writes the picture, emitting the progress signals.
    virtual void WriteImage(const KLImage<KLRGBA32i, 128, 128>& image, const QByteArray& settings,
                            const QString& fileName, bool showPrompt, QWidget* parent) = 0;
    // The same without settings.
    virtual void WriteImage(const KLImage<KLRGBA32i, 128, 128>& image, const QString& fileName, bool showPrompt,
                            QWidget* parent) = 0;
    // Writes a document (the file name comes before the settings here).
    virtual void WriteDocument(KLDocumentInterface* document, const QString& fileName, const QByteArray& settings,
                               bool showPrompt, QWidget* parent) = 0;
    // The same without settings.
    virtual void WriteDocument(KLDocumentInterface* document, const QString& fileName, bool showPrompt,
                               QWidget* parent) = 0;
    virtual QByteArray GetSettings() = 0;
    // Status code of the last write, 0 for none.
    virtual int GetLastError() = 0;

signals:
    void WriteProgressRangeChanged(int min, int max);
    void WriteProgressChanged(int value);
    void WriteFinished();
    // The text of the current stage of a write.
    void ProgressStageChanged(const QString& stage);
};
