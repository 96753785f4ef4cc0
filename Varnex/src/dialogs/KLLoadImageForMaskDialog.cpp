/*
 * Reads a picture on a worker thread and rewrites it in place, tile by tile, as mask values.
 * Process does both steps and reports its progress through signals, while OnCancel sets a flag
 * that Process tests between tiles. The lock covers that flag and not the pixels, so the picture
 * may be used only after the worker has finished.
 */
#include "KLLoadImageForMaskDialog.h"

#include "KLTileData.h"
#include "KLTileLock.h"
#include "VNImageFileReader.h"

#include <algorithm>

namespace
{
constexpr int MaskTileSide = 128;
} // namespace

KLLoadImageForMaskDialog::KLLoadImageForMaskDialog(VNImageFileReader* reader, const QString& path, QWidget* parent)
    : KLOperationProgress(parent)
    , m_pReader(reader)
    , m_FileName(path)
{
    connect(reader, &VNImageFileReader::ReadProgressRangeChanged, this, &KLOperationProgressDlg::SetProgressRange);
    connect(reader, &VNImageFileReader::ReadProgressChanged, this, &KLOperationProgressDlg::SetProgressPos);
    connect(reader, &VNImageFileReader::ProgressStageChanged, this, &KLOperationProgressDlg::SetProgressLabel);
    // Process emits these from the worker; queued delivery runs the progress slots in the dialog's
    // own thread.
    connect(this, &KLLoadImageForMaskDialog::ConversionProgressRange, this, &KLOperationProgressDlg::SetProgressRange,
            Qt::QueuedConnection);
    connect(this, &KLLoadImageForMaskDialog::ConversionPosition, this, &KLOperationProgressDlg::SetProgressPos,
            Qt::QueuedConnection);
    connect(this, &KLLoadImageForMaskDialog::ConversionLabel, this, &KLOperationProgressDlg::SetProgressLabel,
            Qt::QueuedConnection);
    connect(this, &KLDialog::Rejected, this, &KLLoadImageForMaskDialog::OnCancel);
}

KLLoadImageForMaskDialog::~KLLoadImageForMaskDialog()
{
    // The worker converts the image under the lock: both must outlive it.
    WaitForFinished();
}

const KLImage<KLRGBA32i, 128, 128>& KLLoadImageForMaskDialog::GetImage() const
{
    return m_Image;
}

void KLLoadImageForMaskDialog::Process()
{
    m_Image = m_pReader->Read(m_FileName, false, nullptr);
    if (m_pReader->GetLastError() != 0)
        return;
    const int width = m_Image.GetWidth();
    const int height = m_Image.GetHeight();
    // Rounds up to whole tiles: 300 x 200 gives (299 / 128 + 1) * (199 / 128 + 1) = 3 * 2 = 6. An
    // empty picture needs its own case, because a side of 0 would still count as one tile.
    const int count =
        m_Image.IsEmpty() ? 0 : ((width - 1) / MaskTileSide + 1) * ((height - 1) / MaskTileSide + 1);
    emit ConversionLabel(tr("Mask conversion"));
    emit ConversionProgressRange(0, count);
    emit ConversionPosition(0);

    // The lock is held while m_Cancelled is tested and released during the conversion, so OnCancel
    // can get in between two tiles. The loop ends with the lock held, and the unlock after it
    // releases that.
    m_Lock.lockForRead();
    for (int i = 0; i < count && !m_Cancelled;)
    {
        m_Lock.unlock();
        ConvertTile(i);
        ++i;
        emit ConversionPosition(i);
        m_Lock.lockForRead();
    }
    m_Lock.unlock();
}

void KLLoadImageForMaskDialog::ConvertTile(int index)
{
    // In a 300 x 200 picture, three tiles across, index 4 is column 1 of row 1.
    const int across = (m_Image.GetWidth() - 1) / MaskTileSide + 1;
    const int column = index % across;
    const int row = index / across;
    KLImage<KLRGBA32i, 128, 128>::Tile* slot = m_Image.GetTile(quint32(column), quint32(row));
    if (!slot || !slot->constData())
        return;
    // The non-const access detaches a tile shared with another image.
    KLTileWriteLock lock(slot->data());
    uchar* bytes = reinterpret_cast<uchar*>(lock.Data());
    if (!bytes)
        return;
    // Edge tiles are used only in part: column 2 of a 300 pixel wide picture has 300 - 256 = 44
    // columns. A row still takes 128 * 4 = 512 bytes.
    const int columns = std::min(m_Image.GetWidth() - column * MaskTileSide, MaskTileSide);
    const int rows = std::min(m_Image.GetHeight() - row * MaskTileSide, MaskTileSide);
    for (int y = 0; y < rows; ++y)
    {
        uchar* pixel = bytes + size_t(y) * MaskTileSide * 4;
        for (int x = 0; x < columns; ++x, pixel += 4)
        {
            // Blue, green, red, alpha.
            const int largest = std::max({pixel[0], pixel[1], pixel[2]});
            const int smallest = std::min({pixel[0], pixel[1], pixel[2]});
            pixel[0] = pixel[1] = pixel[2] = 0;
            // Colour bytes 10, 200 and 60 give (200 + 10) / 2 = 105. The sum is an int of at most
            // 510, so it does not wrap.
            pixel[3] = uchar((largest + smallest) / 2);
        }
    }
}

void KLLoadImageForMaskDialog::OnCancel()
{
    QWriteLocker locker(&m_Lock);
    m_Cancelled = true;
}
