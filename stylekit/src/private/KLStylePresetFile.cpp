#include "KLStylePresetFile.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

namespace
{
const QString RootTag = QStringLiteral("styles");
const QString GroupTag = QStringLiteral("group");
const QString StyleTag = QStringLiteral("style");
const QString VersionAttribute = QStringLiteral("version");
const QString UidAttribute = QStringLiteral("uid");
const QString NameAttribute = QStringLiteral("name");
const QString GroupAttribute = QStringLiteral("group");
const QString Version = QStringLiteral("1");

void ReadGroup(QXmlStreamReader& reader, KLStylePresets& presets)
{
    const KLStylePresets::Group group{reader.attributes().value(UidAttribute).toString(),
                                      reader.attributes().value(NameAttribute).toString()};
    reader.skipCurrentElement();
    if (!group.uid.isEmpty())
        presets.groups.append(group);
}

bool ReadStyle(QXmlStreamReader& reader, KLStylePresets& presets)
{
    KLStylePresets::Style style;
    style.uid = reader.attributes().value(UidAttribute).toString();
    style.name = reader.attributes().value(NameAttribute).toString();
    style.groupUid = reader.attributes().value(GroupAttribute).toString();
    if (!KLStyleEffects::Read(reader, style.effects))
        return false;
    if (!style.uid.isEmpty())
        presets.styles.append(style);
    return true;
}
} // namespace

bool KLStylePresetFile::Read(const QString& path, KLStylePresets& presets, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        error = file.errorString();
        return false;
    }
    QXmlStreamReader reader(&file);
    if (!reader.readNextStartElement() || reader.name() != RootTag)
    {
        error = reader.hasError() ? reader.errorString() : QStringLiteral("not a style preset file");
        return false;
    }
    if (reader.attributes().value(VersionAttribute) != Version)
    {
        error = QStringLiteral("unsupported version \"%1\"").arg(reader.attributes().value(VersionAttribute).toString());
        return false;
    }
    KLStylePresets read;
    while (reader.readNextStartElement())
    {
        if (reader.name() == GroupTag)
            ReadGroup(reader, read);
        else if (reader.name() == StyleTag)
        {
            if (!ReadStyle(reader, read))
                break;
        }
        else
            reader.skipCurrentElement();
    }
    // Anything after the root element must still be well-formed.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
    {
        error = QStringLiteral("%1 (line %2)").arg(reader.errorString()).arg(reader.lineNumber());
        return false;
    }
    presets = read;
    return true;
}

bool KLStylePresetFile::Write(const QString& path, const KLStylePresets& presets)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(RootTag);
    writer.writeAttribute(VersionAttribute, Version);
    for (const KLStylePresets::Group& group : presets.groups)
    {
        writer.writeEmptyElement(GroupTag);
        writer.writeAttribute(UidAttribute, group.uid);
        writer.writeAttribute(NameAttribute, group.name);
    }
    for (const KLStylePresets::Style& style : presets.styles)
    {
        writer.writeStartElement(StyleTag);
        writer.writeAttribute(UidAttribute, style.uid);
        writer.writeAttribute(NameAttribute, style.name);
        writer.writeAttribute(GroupAttribute, style.groupUid);
        KLStyleEffects::Write(writer, style.effects);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return !writer.hasError() && file.commit();
}

bool KLStylePresetFile::KeepAside(const QString& path)
{
    QString target = path + QStringLiteral(".bak");
    for (int n = 1; QFile::exists(target); ++n)
        target = QStringLiteral("%1.%2.bak").arg(path).arg(n);
    return QFile::rename(path, target);
}
