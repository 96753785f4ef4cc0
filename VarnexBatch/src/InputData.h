#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>

// One input file of a server run: where it is, the folder its output goes
// into, and the identifier the client gave it (always empty here).
struct InputData
{
    QString inputPath;
    QString outputFolder;
    QString inputUID;
};

Q_DECLARE_METATYPE(InputData)
