#pragma once
// What the layer panel tests share: Fusion with DejaVu Sans and the light
// theme with its constants, and factory documents holding raster, text,
// masked and adjustment layers.

#include "DocumentFixture.h"
#include "GuiTestFonts.h"
#include "KLResource.h"
#include "TestAdjustment.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>

namespace LayersTest
{
inline void UseLookAndTheme()
{
    GuiTestFonts::UseDejaVuSans();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
    KLResource::InitResource();
}

// Layer indexes of the mixed document, top first.
enum MixedLayer : unsigned
{
    AdjustmentLayer = 1,
    TextLayer = 2,
    MaskedLayer = 3,
    RasterLayer = 4
};

// 60 x 40: an adjustment layer over a text layer over a masked raster layer
// over a plain raster layer. The adjustment must outlive the document.
inline KLDocumentInterface* MixedDocument(DocumentFixture& fixture, TestAdjustment& adjustment)
{
    const QSize size(60, 40);
    KLDocumentInterface* document = fixture.CreateWithLayers(size, {0xff3366cc, 0xffcc3333});
    document->SetLayerName(1, QStringLiteral("Masked"));
    document->SetLayerName(2, QStringLiteral("Raster"));
    document->CreateMask(1, DocumentFixture::Filled(size, 0x80000000), true);
    document->CreateTextLayer(QStringLiteral("Text"), 1);
    document->CreateAdjustmentLayer(QStringLiteral("Adjustment"), 1, &adjustment);
    return document;
}
} // namespace LayersTest
