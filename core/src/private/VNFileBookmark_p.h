#pragma once

#include <QtCore/QString>

class VNFileBookmarkPrivate
{
public:
    QString path;
    // True only for a non-empty path.
    bool held = false;
};
