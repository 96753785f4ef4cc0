/*
 * Take reads one layer into a LayerSnapshot, and TakeAll does so for each layer from index 1 on. A
 * test takes the list before and after a command and passes both to Differences, which pairs
 * layers by position and answers an empty text when they agree. OnDisk is meant to be called
 * between a command and its undo or redo, so that the step has to work from the data file.
 */
#pragma once
// What the layer and mask command tests share: a snapshot of every property
// of a layer that a rebuild must give back (pixels, mask, locks, text
// settings and adjustment parameters included), its comparison with a
// readable difference, and a forced move of a command's data to its undo
// data file before each undo and redo.

#include "HistoryFixture.h"
#include "KLDocumentLockers.h"
#include "KeloUndoStack.h"
#include "VNAdjustment.h"

#include <QtCore/QStringList>
#include <QtGui/QMatrix4x4>

#include <functional>

// Fields that do not apply to a layer's kind keep the defaults given here, so two layers of the
// same kind compare equal in them.
struct LayerSnapshot
{
    using Image = KLDocumentInterface::Image;

    int type = -1;
    QString name;
    QRect rect;
    QRect maskRect;
    uint blendMode = 0;
    double opacity = 0.0;
    bool visible = false;
    bool hasMask = false;
    bool maskLinked = false;
    bool maskEnabled = false;
    bool maskType = false;
    uint locks = 0;
    Image image;
    Image mask;
    QString text;
    QFont font;
    QBrush brush;
    QPoint textPosition;
    int textStyle = 0;
    bool orientation = false;
    double bend = 0.0;
    double hDistortion = 0.0;
    double vDistortion = 0.0;
    QMatrix4x4 transformation;
    // Not owned: only the address is kept and compared, so a rebuilt layer must refer to the same
    // adjustment object.
    VNAdjustment* adjustment = nullptr;
    // Filled only for an adjustment layer whose adjustment and UID are both found, and empty
    // otherwise.
    QByteArray session;
};

class LayerCommandFixture : public HistoryFixture
{
public:
    static LayerSnapshot Take(KLDocumentInterface* document, uint index)
    {
        LayerSnapshot s;
        s.type = document->GetLayerType(index);
        s.name = document->GetLayerName(index);
        s.rect = document->GetLayerOffset(index);
        s.maskRect = document->GetMaskOffset(index);
        s.blendMode = document->GetBlendingMode(index);
        s.opacity = document->GetOpacity(index);
        s.visible = document->GetVisible(index);
        s.hasMask = document->HasMask(index);
        s.maskLinked = document->GetMaskLinked(index);
        s.maskEnabled = document->GetMaskEnabled(index);
        // The answer comes back through the reference; the returned value is not looked at.
        document->GetMaskType(index, s.maskType);
        s.locks = document->GetLockFlags(index);
        // Copied before the branch on the layer type, because adjustment layers return early and
        // their masks must be captured too.
        document->CopyMaskImage(index, s.mask);
        if (s.type == KLDocumentInterface::AdjustmentLayer)
        {
            document->GetAdjustment(index, s.adjustment);
            QString session;
            // The UID read from the layer selects which session's data the adjustment hands out,
            // so the parameters of this very layer are compared.
            if (s.adjustment && document->GetAdjustmentUID(index, session))
                s.session = s.adjustment->GetSessionData(session);
            // Image and text fields stay at their defaults for an adjustment layer.
            return s;
        }
        {
            // The inner block ends the read lock before the text properties are read. A layer
            // without an image leaves s.image empty.
            KLDocumentLayerLockerForRead locker(document, index);
            if (const Image* image = document->GetLayerImage(index))
                s.image = *image;
        }
        if (s.type == KLDocumentInterface::TextLayer)
        {
            s.text = document->GetLayerText(index);
            s.font = document->GetLayerFont(index);
            s.brush = document->GetLayerBrush(index);
            s.textPosition = document->GetTextLayerOffset(index);
            s.textStyle = document->GetTextLayerStyle(index);
            s.orientation = document->GetTextLayerOrientation(index);
            s.bend = document->GetTextLayerBend(index);
            s.hDistortion = document->GetTextLayerHDistortion(index);
            s.vDistortion = document->GetTextLayerVDistortion(index);
            s.transformation = document->GetTextLayerTransformation(index);
        }
        return s;
    }

    static QList<LayerSnapshot> TakeAll(KLDocumentInterface* document)
    {
        QList<LayerSnapshot> all;
        // Starts at 1, so entry 0 of the list is layer 1; the numbering in Differences relies on
        // this.
        for (uint index = 1; index < document->GetLayersCount(); ++index)
            all.append(Take(document, index));
        return all;
    }

    // The names of the properties in which a and b differ; empty when none.
    static QStringList Differences(const LayerSnapshot& a, const LayerSnapshot& b)
    {
        QStringList d;
        // Appends to d in the order of the calls below, which fixes the order of names in the
        // message.
        const auto check = [&d](bool same, const char* what) {
            if (!same)
                d << QString::fromLatin1(what);
        };
        check(a.type == b.type, "type");
        check(a.name == b.name, "name");
        check(a.rect == b.rect, "rect");
        // Without a mask its place, type and switch mean nothing.
        check(!a.hasMask || a.maskRect == b.maskRect, "mask rect");
        check(a.blendMode == b.blendMode, "blend mode");
        // qFuzzyCompare scales its tolerance by the smaller value, so near 0 it would accept
        // almost nothing. With 1.0 added, 0.0 and 1e-13 become 1.0 and 1.0000000000001 and count
        // as equal.
        check(qFuzzyCompare(a.opacity + 1.0, b.opacity + 1.0), "opacity");
        check(a.visible == b.visible, "visible");
        // Reports a mask found on one side only. The checks that depend on a.hasMask can then stay
        // quiet when a has none, yet the difference still shows.
        check(a.hasMask == b.hasMask, "has mask");
        check(a.maskLinked == b.maskLinked, "mask linked");
        check(!a.hasMask || a.maskEnabled == b.maskEnabled, "mask enabled");
        check(!a.hasMask || a.maskType == b.maskType, "mask type");
        check(a.locks == b.locks, "locks");
        // SamePixels compares sizes first, so two empty images agree while an empty and a filled
        // one differ.
        check(SamePixels(a.image, b.image), "pixels");
        check(SamePixels(a.mask, b.mask), "mask pixels");
        check(a.text == b.text, "text");
        check(a.font == b.font, "font");
        check(a.brush == b.brush, "brush");
        check(a.textPosition == b.textPosition, "text position");
        check(a.textStyle == b.textStyle, "text style");
        check(a.orientation == b.orientation, "orientation");
        check(a.bend == b.bend && a.hDistortion == b.hDistortion && a.vDistortion == b.vDistortion, "deformation");
        check(a.transformation == b.transformation, "transformation");
        // Compares addresses, not the contents of the adjustments; the parameters are covered by
        // the session data.
        check(a.adjustment == b.adjustment, "adjustment");
        check(a.session == b.session, "session data");
        return d;
    }

    static QString Differences(const QList<LayerSnapshot>& a, const QList<LayerSnapshot>& b)
    {
        // Leaves before the loop, which would otherwise index past the end of the shorter list.
        if (a.size() != b.size())
            return QStringLiteral("%1 layers against %2").arg(a.size()).arg(b.size());
        QStringList all;
        for (int i = 0; i < a.size(); ++i)
        {
            const QStringList d = Differences(a[i], b[i]);
            // Only differing layers are named, by document index: if entry 1 differs in name and
            // opacity, the text is "layer 2: name, opacity".
            if (!d.isEmpty())
                all << QStringLiteral("layer %1: %2").arg(i + 1).arg(d.join(QStringLiteral(", ")));
        }
        return all.join(QStringLiteral("; "));
    }

    // Waits until the serializer has written the command's data and freed
    // it; released answers whether the payload has left memory.
    static bool OnDisk(const std::function<bool()>& released)
    {
        // Must come before the question: the wait also processes events, so the handling of the
        // job's end has run by the time released is asked.
        WaitForJobs();
        return released();
    }
};
