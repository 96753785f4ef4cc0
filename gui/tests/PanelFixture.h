#pragma once
// What the tests of the panels that render in the background share: factory
// documents showing a known picture, the panel's job watcher, and (from the
// document tests) the pool blocker that holds a job queued.

#include <QtTest/QtTest>

#include "DocumentFixture.h"
#include "DocumentModelFixture.h"
#include "KLConvertImage.h"
#include "KLDocumentLockers.h"

#include <QtCore/QFutureWatcher>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace PanelTest
{
using DocumentModelTest::PoolBlocker;

// An opaque picture in which every pixel differs from its neighbours.
inline QImage Pattern(const QSize& size, int variant = 0)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + variant) & 255, (y * 5 + x / 3) & 255, (x + y * 3 + variant * 11) & 255));
    return image;
}

// The document's style off (the panels then show its composite layer) and
// its opaque composite made: the blending thread may start only after the
// document already looks idle.
inline bool Settled(KLDocumentInterface* document)
{
    document->EnableStyle(false);
    const auto composed = [document] {
        KLDocumentLayerLockerForRead locker(document, 0);
        const DocumentFixture::Image* composite = document->GetLayerImage(0);
        quint32 pixel = 0;
        return composite && composite->GetRow(composite->GetHeight() / 2, composite->GetWidth() / 2, &pixel, 4)
               && (pixel >> 24) == 0xFF;
    };
    return QTest::qWaitFor(composed, VARNEX_TRY_TIMEOUT_MS) && DocumentModelTest::SettleComposition(document);
}

// A document of the picture's size with the picture as its one layer,
// settled.
inline KLDocumentInterface* PatternDocument(DocumentFixture& fixture, const QImage& picture)
{
    KLDocumentInterface* document = fixture.Create();
    document->SetSize(picture.size());
    document->AddLayer(QStringLiteral("Pattern"), ConvertImage<QImage, DocumentFixture::Image>(picture));
    Settled(document);
    return document;
}

// The one job watcher of a panel.
inline QFutureWatcherBase* Watcher(QWidget& panel)
{
    return panel.findChild<QFutureWatcherBase*>();
}
} // namespace PanelTest
