// Writes the shipped brush preset files of the seven brush tools into the
// folder given as the argument: each file holds the three default brushes of
// the factory, in kind-id order, in the preset file form the tools read.
#include "BrushFactory.h"
#include "BrushStore.h"
#include "IBrush.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cstdio>

namespace
{
bool WritePresetFile(BrushFactory& factory, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_5_5);
    stream.writeRawData("VNBrushPresetManager 1.00000", 28);
    QStringList kinds = factory.GetBrushTypes().values();
    std::sort(kinds.begin(), kinds.end());
    bool written = true;
    for (const QString& kind : kinds)
    {
        IBrush* brush = factory.CreateBrush(kind);
        stream << kind;
        written = written && brush && brush->Serialize(&file);
        factory.ReleaseBrush(brush);
    }
    return written && stream.status() == QDataStream::Ok && file.flush() && file.commit();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <settings folder>\n", argv[0]);
        return 2;
    }
    // The brushes keep their previews as pixmaps, which need the application.
    QGuiApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder))
        return 1;
    BrushFactory factory;
    BrushStore::RegisterKinds(factory);
    const QStringList files{"brushtool_brushes.pre", "erasertool_brushes.pre", "stamptool_brushes.pre",
                            "blurtool_brushes.pre",  "dodgetool_brushes.pre",  "burntool_brushes.pre",
                            "spothealingtool.pre"};
    for (const QString& name : files)
        if (!WritePresetFile(factory, folder + QLatin1Char('/') + name))
        {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
    return 0;
}
