#pragma once
// What every file task of one batch run takes from the run's output settings
// alone: the output profile and the background of the output
// transformation. Made once per run on the pool, where the run's batch is
// read, and handed to each file's task, so a picture background is read, a
// pattern painted and the profile parsed once per run instead of once per
// file, and never on the thread that answers the clients. The file tasks of
// a session run one at a time; the stretched background is still guarded, as
// it changes during a task.
// For a run of another client than the editor, the background picture and
// its stretched copy take room in the room of that client's batches, as
// long as the run keeps them: a picture that does not fit is not read.

#include "KLBatchRoom.h"
#include "KLImage"
#include "VNCMSProfile.h"

#include <QtCore/QMutex>
#include <QtCore/QSharedPointer>
#include <QtCore/QSize>
#include <QtGui/QBrush>

class KLBatchOutputSettings;

class ProcessFileShared
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // With a room, the background picture and its stretched copy take room
    // there as the client's.
    explicit ProcessFileShared(const KLBatchOutputSettings* settings,
                               QSharedPointer<KLBatchRoom> room = QSharedPointer<KLBatchRoom>(),
                               const void* client = nullptr);

    const VNCMSProfile& GetOutputProfile() const { return m_outputProfile; }
    KLRGBA32i GetBackgroundPixel() const { return m_backgroundPixel; }
    const QBrush& GetBackgroundBrush() const { return m_backgroundBrush; }
    const Image& GetBackgroundImage() const { return m_backgroundImage; }
    // The background picture stretched to size. The last stretch is kept, as
    // the canvases of a run mostly share one size; with a room, only while
    // the room has space for it.
    Image StretchedBackground(const QSize& size) const;
    // The bytes that the background picture would have taken of the room,
    // which had no space for them; 0 when it had, or none was asked.
    qint64 RefusedBytes() const { return m_refusedBytes; }
    // The bytes that a picture of the size holds in the tile store, in
    // memory or in its swap.
    static qint64 HeldBytes(const QSize& size);

private:
    void PrepareBackground(const KLBatchOutputSettings* settings);
    // Reads the background picture, within the room when there is one.
    void ReadBackground(const QString& path);

    KLRGBA32i m_backgroundPixel;
    QBrush m_backgroundBrush;
    Image m_backgroundImage;
    VNCMSProfile m_outputProfile;
    const QSharedPointer<KLBatchRoom> m_room;
    const void* const m_client;
    // What the background picture holds of the room.
    KLBatchRoom::Claim m_backgroundClaim;
    qint64 m_refusedBytes = 0;
    mutable QMutex m_stretchedLock;
    mutable Image m_stretched;
    // What the kept stretch holds of the room.
    mutable KLBatchRoom::Claim m_stretchedClaim;
};
