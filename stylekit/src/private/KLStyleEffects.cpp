#include "KLStyleEffects.h"

#include "KLLog.h"

#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

namespace
{
const QString EffectTag = QStringLiteral("effect");
const QString UidAttribute = QStringLiteral("uid");
const QString EnabledAttribute = QStringLiteral("enabled");
} // namespace

void KLStyleEffects::Write(QXmlStreamWriter& writer, const KLStyleEffectList& effects)
{
    for (const KLStyleEffect& effect : effects)
    {
        writer.writeStartElement(EffectTag);
        writer.writeAttribute(UidAttribute, effect.uid);
        writer.writeAttribute(EnabledAttribute, effect.enabled ? QStringLiteral("1") : QStringLiteral("0"));
        writer.writeCharacters(QString::fromLatin1(effect.data.toBase64()));
        writer.writeEndElement();
    }
}

bool KLStyleEffects::Read(QXmlStreamReader& reader, KLStyleEffectList& effects)
{
    while (reader.readNextStartElement())
    {
        if (reader.name() != EffectTag)
        {
            reader.skipCurrentElement();
            continue;
        }
        KLStyleEffect effect;
        effect.uid = reader.attributes().value(UidAttribute).toString();
        const QStringRef enabled = reader.attributes().value(EnabledAttribute);
        effect.enabled = enabled == QLatin1String("1") || enabled == QLatin1String("true");
        const QByteArray base64 = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toLatin1();
        if (reader.hasError())
            break;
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
