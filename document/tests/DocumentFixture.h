#pragma once
// The tile store, and documents made by the factory, for one test; the
// documents are given back and the store released when it ends.

#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLTileManager.h"

#include <QtCore/QList>

#include <memory>

class DocumentFixture
{
public:
    using Image = KLDocumentInterface::Image;

    DocumentFixture()
    {
        KLTileManager::InitInstance(true);
        KLDocumentFactory::InitInstance();
    }
    ~DocumentFixture()
    {
        for (KLDocumentInterface* document : KLDocumentFactory::Instance()->CreatedDocuments())
            KLDocumentFactory::Instance()->Release(document);
        KLDocumentFactory::ReleaseInstance();
        KLTileManager::ReleaseInstance();
    }
    DocumentFixture(const DocumentFixture&) = delete;
    DocumentFixture& operator=(const DocumentFixture&) = delete;

    KLDocumentInterface* Create() { return KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i); }

    // A document of the given size with raster layers of that size filled
    // with the given colours, top first.
    KLDocumentInterface* CreateWithLayers(const QSize& size, const QList<quint32>& colours)
    {
        KLDocumentInterface* document = Create();
        document->SetSize(size);
        for (quint32 colour : colours)
            document->AddLayer(QStringLiteral("Layer %1").arg(document->GetLayersCount()), Filled(size, colour));
        return document;
    }

    static Image Filled(const QSize& size, quint32 colour)
    {
        Image image(unsigned(size.width()), unsigned(size.height()));
        image.Fill(KLRGBA32i(colour));
        return image;
    }

    // The picture below the adjustment layer at index, copied under the
    // layer's and the plane's locks.
    static Image AdjustmentPlane(KLDocumentInterface* document, uint index)
    {
        KLDocumentLayerLockerForRead locker(document, index);
        KLSharedImage<Image>* plane = document->GetAdjustmentImage(index);
        KLSharedImageLockerForRead<Image> planeLocker(plane);
        return *plane;
    }
};
