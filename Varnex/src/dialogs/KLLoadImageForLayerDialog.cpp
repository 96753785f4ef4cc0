#include "KLLoadImageForLayerDialog.h"

#include "VNImageFileReader.h"

KLLoadImageForLayerDialog::KLLoadImageForLayerDialog(VNImageFileReader* reader, const QString& path, QWidget* parent)
    : KLOperationProgress(parent)
    , m_pReader(reader)
    , m_FileName(path)
{
}

KLLoadImageForLayerDialog::~KLLoadImageForLayerDialog()
{
    WaitForFinished();
}

const KLImage<KLRGBA32i, 128, 128>& KLLoadImageForLayerDialog::GetImage() const
{
    return m_Image;
}

void KLLoadImageForLayerDialog::Process()
{
    m_Image = m_pReader->Read(m_FileName, false, nullptr);
}
