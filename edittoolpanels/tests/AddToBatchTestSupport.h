#pragma once
// For the add-to-batch tests: an image file manager whose one plug-in reads
// png, jpg and the native varnx; a temporary tree of pictures, folders and
// links; and a dump of a batch input model as "name count [children]".

#include "FakeImageFilePlugin.h"
#include "KLBatchInputModel.h"
#include "VNImageFileManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

namespace AddToBatchTest
{
// Registers the plug-in with a fresh image file manager for the fixture's life.
class ReadableFormats
{
public:
    ReadableFormats()
    {
        VNImageFileManager::InitInstance();
        FakeImageFileSetup setup;
        setup.formats = {{QStringLiteral("varnx"), 3}, {QStringLiteral("png"), 3}, {QStringLiteral("jpg"), 3}};
        setup.groups = {{QStringLiteral("{7e0f0000-0000-0000-0000-0000000000b1}"), QStringLiteral("Varnex files"),
                         {QStringLiteral("varnx")}},
                        {QStringLiteral("{7e0f0000-0000-0000-0000-0000000000b2}"), QStringLiteral("Pictures"),
                         {QStringLiteral("png"), QStringLiteral("jpg")}}};
        setup.readerUIDs = QStringList{QStringLiteral("{7e0f0000-0000-0000-0000-0000000000d1}")};
        m_plugin.reset(new FakeImageFilePlugin(setup));
        VNImageFileManager::GetInstance()->Register(m_plugin.get());
    }
    ~ReadableFormats()
    {
        VNImageFileManager::ReleaseInstance();
        m_plugin.reset();
    }
    ReadableFormats(const ReadableFormats&) = delete;
    ReadableFormats& operator=(const ReadableFormats&) = delete;

private:
    std::unique_ptr<FakeImageFilePlugin> m_plugin;
};

// A temporary folder in which paths ending in "/" are made as folders, the
// others as small files; Link makes a symbolic link.
class Tree
{
public:
    QString Path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    QString Root() const { return m_dir.path(); }

    void Make(const QStringList& entries) const
    {
        for (const QString& entry : entries)
        {
            if (entry.endsWith(QLatin1Char('/')))
            {
                QDir().mkpath(Path(entry));
                continue;
            }
            QDir().mkpath(QFileInfo(Path(entry)).absolutePath());
            QFile file(Path(entry));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("picture");
        }
    }
    // A link at `relative` to `target` (relative to the link's folder).
    void Link(const QString& target, const QString& relative) const
    {
        QVERIFY(QFile::link(target, Path(relative)));
    }

private:
    QTemporaryDir m_dir;
};

// "name count [child, child]" for every entry below parent, in model order;
// count is role 262; folders show their brackets even when empty.
inline QString Dump(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList entries;
    for (int row = 0; row < model.rowCount(parent); ++row)
    {
        const QModelIndex index = model.index(row, 0, parent);
        QString entry = index.data(Qt::DisplayRole).toString() + QLatin1Char(' ') +
                        QString::number(index.data(KLBatchInputModel::FileCountRole).toInt());
        if (index.data(KLBatchInputModel::TypeRole).toInt() == 0)
            entry += QStringLiteral(" [") + Dump(model, index) + QLatin1Char(']');
        entries << entry;
    }
    return entries.join(QStringLiteral(", "));
}
} // namespace AddToBatchTest
