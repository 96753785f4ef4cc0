#pragma once
// What every file task of one batch run takes from the run's output settings
// alone: the output profile and the background of the output
// transformation. The session makes it once per run and hands it to each
// file's task, so a picture background is read, a pattern painted and the
// profile parsed once per run instead of once per file. The file tasks of a
// session run one at a time; the stretched background is still guarded, as
// it changes during a task.

#include "KLImage"
#include "VNCMSProfile.h"

#include <QtCore/QMutex>
#include <QtGui/QBrush>

class KLBatchOutputSettings;

class ProcessFileShared
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    explicit ProcessFileShared(const KLBatchOutputSettings* settings);

    const VNCMSProfile& GetOutputProfile() const { return m_outputProfile; }
    KLRGBA32i GetBackgroundPixel() const { return m_backgroundPixel; }
    const QBrush& GetBackgroundBrush() const { return m_backgroundBrush; }
    const Image& GetBackgroundImage() const { return m_backgroundImage; }
    // The background picture stretched to size. The last stretch is kept, as
    // the canvases of a run mostly share one size.
    Image StretchedBackground(const QSize& size) const;

private:
    void PrepareBackground(const KLBatchOutputSettings* settings);

    KLRGBA32i m_backgroundPixel;
    QBrush m_backgroundBrush;
    Image m_backgroundImage;
    VNCMSProfile m_outputProfile;
    mutable QMutex m_stretchedLock;
    mutable Image m_stretched;
};
