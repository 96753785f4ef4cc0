#pragma once
// What the native reader and writer tests share: the environment (ImageMagick,
// tile store, document factory, a registered test adjustment, colour
// profiles), a document with every kind of content, and comparisons of
// documents field by field and pixel by pixel.

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

class KLDocumentInterface;

namespace InternalTest
{
using Image = KLImage<KLRGBA32i, 128, 128>;

// The environment of one test class; profiles: a folder for the colour
// profile manager, whose working profile becomes index 0.
void Init(const QString& profilesFolder);
void Release();

// The working profile's bytes and another of the same colour space.
QByteArray WorkingProfile();
QByteArray OtherProfile();

// A tiled image of a pattern (seeded), with alpha when asked.
Image Pattern(int width, int height, int seed, bool withAlpha);
// A mask: grey levels of a pattern, opaque.
Image MaskPattern(int width, int height, int seed);
QImage ToQImage(const Image& image);

// A new factory document.
KLDocumentInterface* NewDocument();
void ReleaseDocument(KLDocumentInterface* document);
// Every kind of content: raster layers at negative and unaligned offsets
// with masks of both types and every enabled/linked pair, a hidden layer at
// opacity 0.5 with blend mode 90, a masked italic underlined warped text
// layer, adjustment layers with and without parameters, a selection at
// (-3, 7), two channels, three paths, samples of formats 0 to 2, the style
// switched on with an effect, the profile and an EXIF list.
void FillDocument(KLDocumentInterface* document, const QByteArray& icc);
// The EXIF block the writer stores for the document of FillDocument.
QByteArray FilledExifBlock();

// Compares every field, pixel and mask (QCOMPARE inside: check
// QTest::currentTestFailed after it).
void CompareDocuments(KLDocumentInterface* expected, KLDocumentInterface* actual);
// Renders each text layer of the document again.
void RenderTexts(KLDocumentInterface* document);

// The parameter bytes of the test adjustment's sessions of FillDocument.
QByteArray AdjustmentParameters();
QString AdjustmentID();
} // namespace InternalTest
