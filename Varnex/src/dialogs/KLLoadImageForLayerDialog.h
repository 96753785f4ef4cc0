#pragma once
// Reads one image file on the thread pool behind the progress dialog, for a
// new layer. Execute returns 1 when the read finished, 0 after Cancel.

#include "KLImage"
#include "KLOperationProgress.h"

#include <QtCore/QString>

class VNImageFileReader;

class KLLoadImageForLayerDialog : public KLOperationProgress
{
    Q_OBJECT
public:
    // The reader is borrowed: the caller keeps it alive until the dialog is gone.
    KLLoadImageForLayerDialog(VNImageFileReader* reader, const QString& path, QWidget* parent);
    ~KLLoadImageForLayerDialog() override;

    // The picture as the reader returned it; read after WaitForFinished.
    const KLImage<KLRGBA32i, 128, 128>& GetImage() const;

    void Process() override;

private:
    VNImageFileReader* m_pReader;
    QString m_FileName;
    KLImage<KLRGBA32i, 128, 128> m_Image;
};
