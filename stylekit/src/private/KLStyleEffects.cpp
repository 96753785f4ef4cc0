/*
 * Converts an effect list to and from XML child elements, leaving the container element itself to
 * the caller. Both directions share the names below, so a change to one of them makes stored text
 * unreadable.
 */
#include "KLStyleEffects.h"

#include "KLLog.h"

#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

namespace
{
const QString EffectElement = QStringLiteral("effect");
const QString EffectUidAttribute = QStringLiteral("uid");
const QString EffectEnabledAttribute = QStringLiteral("enabled");
} // namespace

void KLStyleEffects::Write(QXmlStreamWriter& writer, const KLStyleEffectList& effects)
{
    for (const KLStyleEffect& effect : effects)
    {
        writer.writeStartElement(EffectElement);
        writer.writeAttribute(EffectUidAttribute, effect.uid);
        writer.writeAttribute(EffectEnabledAttribute, effect.enabled ? QStringLiteral("1") : QStringLiteral("0"));
        writer.writeCharacters(QString::fromLatin1(effect.data.toBase64()));
        writer.writeEndElement();
    }
}

bool KLStyleEffects::Read(QXmlStreamReader& reader, KLStyleEffectList& effects)
{
    while (reader.readNextStartElement())
    {
        if (reader.name() != EffectElement)
        {
            // Consumes the unknown element with its children; otherwise the loop would descend
            // into them and take a nested "effect" for one of this list.
            reader.skipCurrentElement();
            continue;
        }
        KLStyleEffect effect;
        // The attributes must be read before readElementText moves the reader off the start
        // element.
        effect.uid = reader.attributes().value(EffectUidAttribute).toString();
        const QStringRef enabled = reader.attributes().value(EffectEnabledAttribute);
        // Write produces only "1" and "0"; a missing attribute or another text counts as disabled.
        effect.enabled = enabled == QLatin1String("1") || enabled == QLatin1String("true");
        const QByteArray base64 = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toLatin1();
        if (reader.hasError())
            break;
        // Strict decoding rejects a stray character instead of dropping it, hence the trimming
        // above. Empty text is valid and gives empty data.
        const QByteArray::FromBase64Result decoded =
            QByteArray::fromBase64Encoding(base64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (effect.uid.isEmpty() || !decoded)
        {
            KL_LOG_ERROR("src\\private\\KLStyleEffects", QStringLiteral("Skipped an effect without uid or with broken data."));
            continue;
        }
        effect.data = decoded.decoded;
        effects.append(effect);
    }
    return !reader.hasError();
}
