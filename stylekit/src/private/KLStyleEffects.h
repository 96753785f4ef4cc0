#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVector>

class QXmlStreamReader;
class QXmlStreamWriter;

// One effect of a style.
struct KLStyleEffect
{
    QString uid;
    QByteArray data;
    bool enabled = true;
};

using KLStyleEffectList = QVector<KLStyleEffect>;

// The XML form of an effect list, shared by the preset file and the style text:
// <effect uid="..." enabled="1|0">parameter bytes in base64</effect>, one per
// effect, as the children of a container element.
namespace KLStyleEffects
{
// Writes one "effect" element per effect inside the open container element.
void Write(QXmlStreamWriter& writer, const KLStyleEffectList& effects);
// Reads the children of the container element the reader stands on, up to its
// end. Effects without uid or with broken base64 and unknown elements are
// skipped; false only when the XML itself does not read.
bool Read(QXmlStreamReader& reader, KLStyleEffectList& effects);
} // namespace KLStyleEffects
