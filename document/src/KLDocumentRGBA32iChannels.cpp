// The document's extra channels: named grey pictures with a position.

#include "KLDocumentRGBA32i.h"

#include "KLTCGrayscaleFromRGBA32iAlpha.h"
#include "KLTransformImage.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

#include <algorithm>

// Keeps the channels as separately allocated records in a list and serves their names, rectangles,
// pictures and thumbnails. The list lock guards the list and the names, while each record's own
// lock guards its picture and offset; where both are needed, the list lock is taken first.
// Insertions, deletions and renamings are announced after the list lock is given back, so a
// receiver can query the channels. Code that works on a picture through GetChannelImage brackets
// it with a channel lock call and UnlockChannel, as CopyChannels does.
bool KLDocumentRGBA32i::InsertChannel(const QString& name, uint channelIndex)
{
    return InsertChannel(name, Image(), channelIndex);
}

bool KLDocumentRGBA32i::InsertChannel(const QString& name, const Image& image, uint channelIndex)
{
    // The record is filled before the lock is taken, which keeps the time readers are shut out
    // short.
    auto record = std::make_unique<ChannelData>();
    record->name = name;
    record->image = image;
    {
        QWriteLocker locker(&m_store.channelLock);
        auto& channels = m_store.channels;
        // An index past the end appends: with 3 channels, index 7 gives position 3.
        const size_t position = std::min(size_t(channelIndex), channels.size());
        channels.insert(channels.begin() + std::ptrdiff_t(position), std::move(record));
    }
    EmitChannelInserted(channelIndex);
    return true;
}

bool KLDocumentRGBA32i::AddChannel(const QString& name, const Image& image)
{
    auto record = std::make_unique<ChannelData>();
    record->name = name;
    record->image = image;
    {
        QWriteLocker locker(&m_store.channelLock);
        m_store.channels.push_back(std::move(record));
    }
    EmitChannelInserted(uint(GetChannelsCount() - 1));
    return true;
}

bool KLDocumentRGBA32i::DeleteChannel(uint channelIndex)
{
    {
        QWriteLocker locker(&m_store.channelLock);
        auto& channels = m_store.channels;
        if (channelIndex >= channels.size())
            return false;
        // The record dies here, and with it the target of any pointer GetChannelImage gave out for
        // it. Later channels move down by one index.
        channels.erase(channels.begin() + std::ptrdiff_t(channelIndex));
    }
    EmitChannelDeleted(channelIndex);
    return true;
}

bool KLDocumentRGBA32i::SetChannelName(uint channelIndex, const QString& name)
{
    {
        // The write lock keeps readers of the name (under the read lock) away.
        QWriteLocker locker(&m_store.channelLock);
        if (channelIndex >= m_store.channels.size())
            return false;
        m_store.channels[channelIndex]->name = name;
    }
    EmitChannelNameChanged(channelIndex, name);
    return true;
}

bool KLDocumentRGBA32i::SetChannelOffset(uint channelIndex, const QPoint& offset)
{
    // A read lock on the list is enough because the list itself does not change; the record's
    // write lock keeps GetChannelRect and thumbnails from reading a half-written offset.
    QReadLocker locker(&m_store.channelLock);
    if (channelIndex >= m_store.channels.size())
        return false;
    ChannelData& channel = *m_store.channels[channelIndex];
    QWriteLocker channelLocker(channel.lock.data());
    // An unchanged offset also returns false, so true means that the channel really moved.
    if (channel.offset == offset)
        return false;
    channel.offset = offset;
    return true;
}

int KLDocumentRGBA32i::GetChannelsCount() const
{
    QReadLocker locker(&m_store.channelLock);
    return int(m_store.channels.size());
}

QString KLDocumentRGBA32i::GetChannelName(uint channelIndex) const
{
    QReadLocker locker(&m_store.channelLock);
    return channelIndex < m_store.channels.size() ? m_store.channels[channelIndex]->name : QString();
}

QRect KLDocumentRGBA32i::GetChannelRect(uint channelIndex) const
{
    QReadLocker locker(&m_store.channelLock);
    if (channelIndex >= m_store.channels.size())
        return QRect();
    const ChannelData& channel = *m_store.channels[channelIndex];
    QReadLocker channelLocker(channel.lock.data());
    return QRect(channel.offset, channel.image.GetSize());
}

// The list lock ends on return, so the pointer holds good while the channel stays in the list.
// Inserting other channels does not move the picture, since the list stores pointers to the
// records.
const KLDocumentInterface::Image* KLDocumentRGBA32i::GetChannelImage(uint channelIndex) const
{
    QReadLocker locker(&m_store.channelLock);
    return channelIndex < m_store.channels.size() ? &m_store.channels[channelIndex]->image : nullptr;
}

KLDocumentInterface::Image* KLDocumentRGBA32i::GetChannelImage(uint channelIndex)
{
    QReadLocker locker(&m_store.channelLock);
    return channelIndex < m_store.channels.size() ? &m_store.channels[channelIndex]->image : nullptr;
}

QImage KLDocumentRGBA32i::MakeChannelThumbnail(uint channelIndex, const QSize& size) const
{
    std::unique_ptr<ChannelData> copy;
    {
        QReadLocker locker(&m_store.channelLock);
        if (channelIndex >= m_store.channels.size())
            return QImage();
        const ChannelData& channel = *m_store.channels[channelIndex];
        QReadLocker channelLocker(channel.lock.data());
        // Copied under both locks, so the slower drawing below holds neither.
        copy = std::make_unique<ChannelData>(channel);
    }
    QImage thumbnail(size, QImage::Format_ARGB32);
    thumbnail.fill(0);
    const QSize canvas = GetSize();
    // A 0 by 0 canvas would give 0/0 as scale, so the thumbnail stays transparent.
    if (canvas.width() == 0 && canvas.height() == 0)
        return thumbnail;
    // The scale comes from the canvas, not the channel, so the thumbnail shows the channel at its
    // place. A canvas of 800 by 600 in 100 by 100 gives min(0.125, 0.167) = 0.125.
    const double scale =
        std::min(double(size.width()) / canvas.width(), double(size.height()) / canvas.height());
    QTransform transform;
    // QTransform applies the later scale to points first, so the translation is in thumbnail
    // pixels and the offset needs scaling too: (80, 40) at 0.125 becomes (10, 5).
    transform.translate(copy->offset.x() * scale, copy->offset.y() * scale);
    transform.scale(scale, scale);
    TransformImage(copy->image, transform, thumbnail, QRect());
    KLTCGrayscaleFromRGBA32iAlpha()(thumbnail);
    return thumbnail;
}

void KLDocumentRGBA32i::LockChannelForRead(uint channelIndex) const
{
    m_store.ChannelLocks(channelIndex).Lock(false);
}

void KLDocumentRGBA32i::LockChannelForWrite(uint channelIndex)
{
    m_store.ChannelLocks(channelIndex).Lock(true);
}

void KLDocumentRGBA32i::UnlockChannel(uint channelIndex) const
{
    // The lock is looked up by index again, so the index must still name the same channel as when
    // it was locked.
    m_store.ChannelLocks(channelIndex).Unlock();
}

KLChannelModel* KLDocumentRGBA32i::GetChannelModel() const
{
    return m_channelModel;
}

// Inserts at the source's own indexes in rising order, so the copies land before channels already
// present: A, B copied into X, Y gives A, B, X, Y.
void KLDocumentRGBA32i::CopyChannels(const KLDocumentInterface& source)
{
    for (int index = 0; index < source.GetChannelsCount(); ++index)
    {
        source.LockChannelForRead(uint(index));
        const Image* image = source.GetChannelImage(uint(index));
        // The source channel stays locked until its picture has been copied into the new record; a
        // missing picture becomes an empty one.
        InsertChannel(source.GetChannelName(uint(index)), image ? *image : Image(), uint(index));
        source.UnlockChannel(uint(index));
    }
}
