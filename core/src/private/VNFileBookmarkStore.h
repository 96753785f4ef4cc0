#pragma once
// The platform's store of access grants for user-chosen paths. This platform
// grants access by file permissions alone, so every operation does nothing.

#include <QtCore/QString>

namespace VNFileBookmarkStore
{
inline void TakeGrant(const QString&) {}
inline void GiveGrantBack(const QString&) {}
inline void RecordBookmark(const QString&) {}
} // namespace VNFileBookmarkStore
