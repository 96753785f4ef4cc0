#pragma once

#include <QtCore/QtGlobal>

// The RAM pool of the tile store: one anonymous private mapping of the whole
// pool, made at once and released as a whole. Pages are supplied by the
// system on first touch, so an idle pool costs address space only.
class KLTilePoolPrivate
{
public:
    // Throws std::bad_alloc when the mapping is refused.
    explicit KLTilePoolPrivate(qint64 bytes);
    ~KLTilePoolPrivate();

    KLTilePoolPrivate(const KLTilePoolPrivate&) = delete;
    KLTilePoolPrivate& operator=(const KLTilePoolPrivate&) = delete;

    char* Base() const { return m_base; }

private:
    char* m_base;
    qint64 m_bytes;
};
