#include "KLLoadImageForMaskDialog.h"

#include "VNImageFileReader.h"

KLLoadImageForMaskDialog::KLLoadImageForMaskDialog(VNImageFileReader* reader, const QString& path, QWidget* parent)
    : KLOperationProgress(parent)
    , m_pReader(reader)
    , m_FileName(path)
{
}

KLLoadImageForMaskDialog::~KLLoadImageForMaskDialog()
{
    WaitForFinished();
}

const KLImage<KLRGBA32i, 128, 128>& KLLoadImageForMaskDialog::GetImage() const
{
    return m_Image;
}

void KLLoadImageForMaskDialog::Process()
{
    m_Image = m_pReader->Read(m_FileName, false, nullptr);
}
