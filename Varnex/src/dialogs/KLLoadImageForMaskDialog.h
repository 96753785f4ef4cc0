#pragma once
// Reads one image file on the thread pool behind the progress dialog and turns
// it into mask values: each pixel's alpha becomes the lightness of its colour,
// (largest + smallest of red, green and blue) / 2, and its colour bytes 0.
// Execute returns 1 when the work finished, 0 after Cancel, which stops the
// conversion before its next tile.

#include "KLImage"
#include "KLOperationProgress.h"

#include <QtCore/QReadWriteLock>
#include <QtCore/QString>

class VNImageFileReader;

class KLLoadImageForMaskDialog : public KLOperationProgress
{
    Q_OBJECT
public:
    // The reader is borrowed: the caller keeps it alive until the dialog is gone.
    KLLoadImageForMaskDialog(VNImageFileReader* reader, const QString& path, QWidget* parent);
    ~KLLoadImageForMaskDialog() override;

    // The converted picture, or the reader's own after a read error; read
    // after WaitForFinished.
    const KLImage<KLRGBA32i, 128, 128>& GetImage() const;

    void Process() override;

signals:
    void ConversionProgressRange(int minimum, int maximum);
    void ConversionPosition(int position);
    void ConversionLabel(const QString& label);

private slots:
    void OnCancel();

private:
    // Converts tile number index of the image, counted row by row.
    void ConvertTile(int index);

    VNImageFileReader* m_pReader;
    QString m_FileName;
    KLImage<KLRGBA32i, 128, 128> m_Image;
    QReadWriteLock m_Lock;
    bool m_Cancelled = false;
};
