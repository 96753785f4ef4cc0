#pragma once
// Documents and waits for the viewport tests: documents whose composite is
// known pixel by pixel, changes of the composite made without recomposing (so
// that only the areas the viewport renders again show them), a wait until every
// render and merge job has finished and its result has arrived, and the
// mapping from a picture pixel to the document pixel it must show.

#include "CompositeProbe.h"
#include "DocumentFixture.h"
#include "KLDocumentLockers.h"
#include "KLViewport.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <cmath>
#include <functional>
#include <vector>

namespace ViewportFixture
{
using Image = KLDocumentInterface::Image;

// A different opaque colour for every pixel: x in the low twelve bits, y in
// the next twelve (both repeat after 4096).
inline quint32 DistinctColour(int x, int y)
{
    return 0xFF000000u | (quint32(y & 0xFFF) << 12) | quint32(x & 0xFFF);
}

inline Image DistinctPicture(const QSize& size)
{
    Image image(unsigned(size.width()), unsigned(size.height()));
    std::vector<quint32> row(size_t(size.width()));
    for (int y = 0; y < size.height(); ++y)
    {
        for (int x = 0; x < size.width(); ++x)
            row[size_t(x)] = DistinctColour(x, y);
        image.SetRow(unsigned(y), row.data(), unsigned(size.width()) * 4);
    }
    return image;
}

// A document with one layer of the picture, composed and idle: nothing
// recomposes it behind the test's back afterwards. The style is off unless
// asked for, so that the viewport shows the plain composite.
inline KLDocumentInterface* ComposedDocument(DocumentFixture& fixture, const Image& picture, bool styled = false)
{
    KLDocumentInterface* document = fixture.Create();
    document->EnableStyle(styled);
    if (!QTest::qWaitFor([&] { return document->GetStyleState() == styled; }, VARNEX_TRY_TIMEOUT_MS))
        return nullptr;
    document->SetSize(picture.GetSize());
    document->AddLayer(QStringLiteral("Picture"), picture);
    if (!QTest::qWaitFor([&] { return CompositeProbe::Same(CompositeProbe::Composite(document), picture); }, VARNEX_TRY_TIMEOUT_MS))
        return nullptr;
    if (!QTest::qWaitFor([&] { return !document->IsInBlending() && !document->IsStylizing(); }, VARNEX_TRY_TIMEOUT_MS))
        return nullptr;
    if (styled && !QTest::qWaitFor([&] { return CompositeProbe::Same(document->GetComposition(), picture); }, VARNEX_TRY_TIMEOUT_MS))
        return nullptr;
    QCoreApplication::sendPostedEvents();
    return document;
}

// Runs until no render or merge job runs and every result has been delivered.
// A delivered result may start the next job, which may end before the pool is
// asked: the pool counts as idle only once it has no task and a round of event
// processing after that found nothing to do (a task posts its result before it
// leaves the pool's count).
inline void Settle()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    auto drain = [dispatcher] {
        bool worked = false;
        while (dispatcher->processEvents(QEventLoop::AllEvents))
            worked = true;
        return worked;
    };
    for (;;)
    {
        pool->waitForDone();
        if (drain() || pool->activeThreadCount() != 0)
            continue;
        if (!drain())
            return;
    }
}

// Runs a change that recomposes the document and waits until the composition
// has been drawn and announced and every picture job it caused has finished.
// An announcement alone may be that of an earlier composition.
template <class Change>
bool Recomposed(KLDocumentInterface* document, Change change)
{
    QSignalSpy composed(document, &KLDocumentInterface::CompositionChanged);
    change();
    if (!CompositeProbe::Settle(document) || composed.isEmpty())
        return false;
    Settle();
    return true;
}

// Writes the composite directly, without a recomposition and without a signal.
inline void FillComposite(KLDocumentInterface* document, const QRect& rect, quint32 colour)
{
    KLDocumentLayerLockerForWrite locker(document, 0);
    Image* composite = document->GetLayerImage(0);
    const QRect inside = rect & composite->GetRect();
    std::vector<quint32> row(size_t(std::max(inside.width(), 0)), colour);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        composite->SetRow(unsigned(y), unsigned(inside.left()), row.data(), unsigned(inside.width()) * 4);
}

inline QImage ScreenImage(const KLViewport& viewport)
{
    return viewport.Screen().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The scaled size and the document pixel that scaled pixel s shows, in the
// arithmetic of the written mapping (64-bit floor division).
inline qint64 FloorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0 && ((a < 0) != (b < 0))) ? 1 : 0);
}
inline int Scaled(int size, double scale)
{
    return int(std::trunc(size * scale + 0.5));
}
inline int SourceOf(qint64 s, int size, int scaledSize)
{
    return int(FloorDiv(s * size, scaledSize));
}

// Every picture pixel over the scaled document shows the document pixel the
// mapping gives (offset: scroll position in device pixels); the first
// mismatch is described in the message.
inline bool FollowsMapping(const QImage& screen, const QPoint& offset, const QSize& documentSize, double scale,
                           QString* message, const std::function<quint32(quint32)>& through = nullptr)
{
    const int W = Scaled(documentSize.width(), scale);
    const int H = Scaled(documentSize.height(), scale);
    for (int j = 0; j < screen.height(); ++j)
    {
        const qint64 sy = qint64(offset.y()) + j;
        if (sy < 0 || sy >= H)
            continue;
        const int y = SourceOf(sy, documentSize.height(), H);
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(j));
        for (int i = 0; i < screen.width(); ++i)
        {
            const qint64 sx = qint64(offset.x()) + i;
            if (sx < 0 || sx >= W)
                continue;
            const int x = SourceOf(sx, documentSize.width(), W);
            const quint32 expected = through ? through(DistinctColour(x, y)) : DistinctColour(x, y);
            if (line[i] != expected)
            {
                *message = QStringLiteral("picture (%1,%2) shows %3, document (%4,%5) is %6")
                               .arg(i)
                               .arg(j)
                               .arg(line[i], 8, 16)
                               .arg(x)
                               .arg(y)
                               .arg(expected, 8, 16);
                return false;
            }
        }
    }
    return true;
}

// A viewport on a document at a size, scale and position, settled.
inline void Show(KLViewport& viewport, KLDocumentInterface* document, const QSize& size, double scale,
                 const QPoint& position)
{
    viewport.SetDocument(document);
    viewport.Resize(size.width(), size.height());
    viewport.Scale(scale, position);
    Settle();
}

// A small ICC version 2 RGB display profile (matrix and one gamma), enough
// for Little CMS to convert with; the primaries are D50-adapted.
inline QByteArray RgbProfile(const QByteArray& description, const double primaries[9], double gamma)
{
    auto fixed = [](double v) { return qint32(std::lround(v * 65536.0)); };
    QList<QPair<QByteArray, QByteArray>> tags;
    {
        QByteArray tag("desc\0\0\0\0", 8);
        QDataStream s(&tag, QIODevice::Append);
        s << quint32(description.size() + 1);
        s.writeRawData(description.constData(), description.size() + 1);
        s << quint32(0) << quint32(0) << quint16(0) << quint8(0);
        tag.append(67, '\0');
        tags.append({"desc", tag});
    }
    auto xyz = [&](const char* signature, double x, double y, double z)
    {
        QByteArray tag("XYZ \0\0\0\0", 8);
        QDataStream s(&tag, QIODevice::Append);
        s << fixed(x) << fixed(y) << fixed(z);
        tags.append({signature, tag});
    };
    xyz("wtpt", 0.9642, 1.0, 0.8249);
    xyz("rXYZ", primaries[0], primaries[1], primaries[2]);
    xyz("gXYZ", primaries[3], primaries[4], primaries[5]);
    xyz("bXYZ", primaries[6], primaries[7], primaries[8]);
    for (const char* signature : {"rTRC", "gTRC", "bTRC"})
    {
        QByteArray tag("curv\0\0\0\0", 8);
        QDataStream s(&tag, QIODevice::Append);
        s << quint32(1) << quint16(std::lround(gamma * 256.0));
        tags.append({signature, tag});
    }
    for (auto& tag : tags)
        while (tag.second.size() % 4)
            tag.second.append('\0');
    const quint32 tableSize = 4 + 12 * quint32(tags.size());
    QByteArray table;
    QByteArray data;
    {
        QDataStream t(&table, QIODevice::WriteOnly);
        t << quint32(tags.size());
        for (const auto& tag : tags)
        {
            t.writeRawData(tag.first.constData(), 4);
            t << quint32(128 + tableSize + quint32(data.size())) << quint32(tag.second.size());
            data += tag.second;
        }
    }
    QByteArray header;
    {
        QDataStream h(&header, QIODevice::WriteOnly);
        h << quint32(128 + tableSize + quint32(data.size())) << quint32(0) << quint32(0x02100000);
        h.writeRawData("mntrRGB XYZ ", 12);
        for (int i = 0; i < 6; ++i)
            h << quint16(0);
        h.writeRawData("acsp", 4);
        h << quint32(0) << quint32(0) << quint32(0) << quint32(0) << quint64(0) << quint32(0);
        h << fixed(0.9642) << fixed(1.0) << fixed(0.8249);
    }
    header.append(128 - header.size(), '\0');
    return header + table + data;
}

inline QByteArray SrgbLikeProfile()
{
    static const double primaries[9] = {0.4361, 0.2225, 0.0139, 0.3851, 0.7169, 0.0971, 0.1431, 0.0606, 0.7141};
    return RgbProfile("Viewport test sRGB", primaries, 2.2);
}

inline QByteArray WideProfile()
{
    static const double primaries[9] = {0.6097, 0.3111, 0.0195, 0.2053, 0.6257, 0.0609, 0.1492, 0.0632, 0.7446};
    return RgbProfile("Viewport test wide RGB", primaries, 1.8);
}

// Makes mask, placed at offset, the document's selection.
inline void Select(KLDocumentInterface* document, const Image& mask, const QPoint& offset)
{
    document->SetSelectionMask(mask, offset);
    document->EndEditSelection();
}

// A selection mask of one alpha value.
inline Image SelectionOf(const QSize& size, quint8 alpha)
{
    return DocumentFixture::Filled(size, quint32(alpha) << 24);
}

// The picture pixels that differ from colour, as a mask image (white where
// they differ).
inline QImage Differing(const QImage& screen, QRgb colour)
{
    QImage result(screen.size(), QImage::Format_ARGB32);
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            result.setPixel(x, y, screen.pixel(x, y) != colour ? 0xFFFFFFFFu : 0u);
    return result;
}
} // namespace ViewportFixture
