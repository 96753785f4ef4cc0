#pragma once
// What the undo tests share: the tile store and documents made by the factory
// for one test (given back when it ends), the private folder where undo data
// files of a base folder land, and a way to wait for the serializer's job.

#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLTileManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtCore/QThreadPool>

#include <unistd.h>

#include <random>

class HistoryFixture
{
public:
    using Image = KLDocumentInterface::Image;

    HistoryFixture()
    {
        KLTileManager::InitInstance(true);
        KLDocumentFactory::InitInstance();
    }
    ~HistoryFixture()
    {
        WaitForJobs();
        for (KLDocumentInterface* document : KLDocumentFactory::Instance()->CreatedDocuments())
            KLDocumentFactory::Instance()->Release(document);
        KLDocumentFactory::ReleaseInstance();
        KLTileManager::ReleaseInstance();
    }
    HistoryFixture(const HistoryFixture&) = delete;
    HistoryFixture& operator=(const HistoryFixture&) = delete;

    // A document of the given size with one raster layer of that size.
    KLDocumentInterface* CreateWithLayer(const QSize& size, quint32 colour)
    {
        KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->SetSize(size);
        document->AddLayer(QStringLiteral("Layer 1"), Filled(size, colour));
        return document;
    }

    static Image Filled(const QSize& size, quint32 colour)
    {
        Image image(unsigned(size.width()), unsigned(size.height()));
        image.Fill(KLRGBA32i(colour));
        return image;
    }

    // Every pixel differs from its neighbours, so misplaced pixels show.
    static Image Pattern(const QSize& size, quint32 variant)
    {
        Image image(unsigned(size.width()), unsigned(size.height()));
        QVector<quint32> row(size.width());
        for (int y = 0; y < size.height(); ++y)
        {
            for (int x = 0; x < size.width(); ++x)
                row[x] = 0xFF000000u | ((quint32(x) * 2654435761u + quint32(y) * 40503u + variant) & 0x00FFFFFFu);
            image.SetRow(unsigned(y), row.constData(), unsigned(row.size() * 4));
        }
        return image;
    }

    // Random pixels, the same again for the same starting number. They barely compress, so
    // each tile's bytes in the undo data file come near their largest.
    static Image Noise(const QSize& size, quint32 seed)
    {
        Image image(unsigned(size.width()), unsigned(size.height()));
        std::mt19937 generator(seed);
        QVector<quint32> row(size.width());
        for (int y = 0; y < size.height(); ++y)
        {
            for (quint32& pixel : row)
                pixel = quint32(generator());
            image.SetRow(unsigned(y), row.constData(), unsigned(row.size() * 4));
        }
        return image;
    }

    static bool SamePixels(const Image& a, const Image& b)
    {
        if (a.GetSize() != b.GetSize())
            return false;
        QVector<quint32> rowA(a.GetWidth());
        QVector<quint32> rowB(a.GetWidth());
        for (int y = 0; y < a.GetHeight(); ++y)
        {
            a.GetRow(unsigned(y), rowA.data(), unsigned(rowA.size() * 4));
            b.GetRow(unsigned(y), rowB.data(), unsigned(rowB.size() * 4));
            if (rowA != rowB)
                return false;
        }
        return true;
    }

    // The folder where undo data files below base land.
    static QString PrivateFolder(const QString& base)
    {
        return QDir(base).absoluteFilePath(QStringLiteral("VarnexLabs-%1/Varnex/tmp").arg(::getuid()));
    }

    // The undo data files below base, full paths.
    static QStringList UndoFiles(const QString& base)
    {
        const QDir folder(PrivateFolder(base));
        QStringList files;
        for (const QString& name : folder.entryList({QStringLiteral("~varnxtmp.*")}, QDir::Files | QDir::Hidden))
            files.append(folder.absoluteFilePath(name));
        return files;
    }

    // The serializer's job has ended and its end was handled.
    static void WaitForJobs()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
};
