#include "KeloReadAhead.h"

#include <algorithm>
#include <cstring>

KeloReadAhead::KeloReadAhead(QIODevice* source)
    : m_source(source)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool KeloReadAhead::NextPiece()
{
    constexpr qint64 largestPiece = 4 << 20;
    // A piece no list keeps is filled again in place: fresh memory for every
    // piece would fault in new pages each time.
    if (m_pieceKept)
        m_piece = QByteArray();
    m_pieceKept = false;
    m_piece.resize(int(m_nextPiece));
    const qint64 got = m_source->read(m_piece.data(), m_nextPiece);
    m_piece.resize(int(std::max<qint64>(got, 0)));
    m_nextPiece = std::min(m_nextPiece * 2, largestPiece);
    m_at = 0;
    return !m_piece.isEmpty();
}

qint64 KeloReadAhead::readData(char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size)
    {
        if (m_at == m_piece.size() && !NextPiece())
            break;
        const qint64 part = std::min(size - done, qint64(m_piece.size()) - m_at);
        std::memcpy(data + done, m_piece.constData() + m_at, size_t(part));
        m_at += part;
        done += part;
    }
    m_consumed += done;
    return done;
}

bool KeloReadAhead::Skip(qint64 size)
{
    qint64 left = size;
    while (left > 0)
    {
        if (m_at == m_piece.size() && !NextPiece())
            return false;
        const qint64 part = std::min(left, qint64(m_piece.size()) - m_at);
        m_at += part;
        left -= part;
    }
    m_consumed += size;
    return true;
}

bool KeloReadAhead::Take(qint64 size, QByteArray& bytes, std::vector<QByteArray>& keep)
{
    if (m_at == m_piece.size())
        NextPiece();
    if (qint64(m_piece.size()) - m_at >= size)
    {
        if (!m_pieceKept)
        {
            keep.push_back(m_piece);
            m_pieceKept = true;
        }
        bytes = QByteArray::fromRawData(m_piece.constData() + m_at, int(size));
        m_at += size;
        m_consumed += size;
        return true;
    }
    // Across the end of a piece: copied.
    QByteArray copy(int(size), Qt::Uninitialized);
    if (read(copy.data(), size) != size)
        return false;
    bytes = copy;
    return true;
}
