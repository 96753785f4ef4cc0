#include "KLLoadImageForLayerDialog.h"

#include "VNImageFileReader.h"

KLLoadImageForLayerDialog::KLLoadImageForLayerDialog(VNImageFileReader* reader, const QString& path, QWidget* parent)
    : KLOperationProgress(parent)
    , m_pReader(reader)
    , m_FileName(path)
{
    connect(reader, &VNImageFileReader::ReadProgressRangeChanged, this, &KLOperationProgressDlg::SetProgressRange);
    connect(reader, &VNImageFileReader::ReadProgressChanged, this, &KLOperationProgressDlg::SetProgressPos);
    connect(reader, &VNImageFileReader::ProgressStageChanged, this, &KLOperationProgressDlg::SetProgressLabel);
}

KLLoadImageForLayerDialog::~KLLoadImageForLayerDialog()
{
    // The worker reads into the members: it must be gone before they are.
    WaitForFinished();
}

const KLImage<KLRGBA32i, 128, 128>& KLLoadImageForLayerDialog::GetImage() const
{
    return m_Image;
}

void KLLoadImageForLayerDialog::Process()
{
    // Whatever the reader returns, errors included: the caller asks the
    // reader for its error flags.
    m_Image = m_pReader->Read(m_FileName, false, nullptr);
}
