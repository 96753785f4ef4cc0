/*
 * Reads and writes the preset XML, with KLStyleEffects handling the effects inside each style.
 * Read collects into a local object and hands it over only when the whole document is well-formed,
 * so a failed call leaves the caller's presets alone. Write goes through a temporary file, and
 * KeepAside moves an unreadable file out of the way so that a new one can take its name.
 */
#include "KLStylePresetFile.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

namespace
{
const QString PresetRootElement = QStringLiteral("styles");
const QString PresetGroupElement = QStringLiteral("group");
const QString PresetStyleElement = QStringLiteral("style");
const QString PresetVersionAttribute = QStringLiteral("version");
const QString PresetUidAttribute = QStringLiteral("uid");
const QString PresetNameAttribute = QStringLiteral("name");
// Same word as the group element, but this is the attribute of a style that holds its group's uid,
// not the name.
const QString PresetGroupAttribute = QStringLiteral("group");
// Write stamps this value and Read accepts no other, so changing it shuts out files already
// written.
const QString PresetVersion = QStringLiteral("1");

void ReadPresetGroup(QXmlStreamReader& reader, KLStylePresets& presets)
{
    // Copied before skipCurrentElement, which moves the reader on to the end of the element and
    // loses its attributes.
    const KLStylePresets::Group group{reader.attributes().value(PresetUidAttribute).toString(),
                                      reader.attributes().value(PresetNameAttribute).toString()};
    reader.skipCurrentElement();
    if (!group.uid.isEmpty())
        presets.groups.append(group);
}

bool ReadPresetStyle(QXmlStreamReader& reader, KLStylePresets& presets)
{
    KLStylePresets::Style style;
    style.uid = reader.attributes().value(PresetUidAttribute).toString();
    style.name = reader.attributes().value(PresetNameAttribute).toString();
    style.groupUid = reader.attributes().value(PresetGroupAttribute).toString();
    // Reads up to the end of the style element, so the caller's loop goes on with the next
    // sibling. On false the error stays in the reader, where Read picks it up.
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
    if (!reader.readNextStartElement() || reader.name() != PresetRootElement)
    {
        // Without a reader error the XML was fine so far and only the root element has another
        // name.
        error = reader.hasError() ? reader.errorString() : QStringLiteral("not a style preset file");
        return false;
    }
    // Compared as text: "1.0" or a missing attribute is refused as well.
    if (reader.attributes().value(PresetVersionAttribute) != PresetVersion)
    {
        error = QStringLiteral("unsupported version \"%1\"").arg(reader.attributes().value(PresetVersionAttribute).toString());
        return false;
    }
    KLStylePresets read;
    while (reader.readNextStartElement())
    {
        if (reader.name() == PresetGroupElement)
            ReadPresetGroup(reader, read);
        else if (reader.name() == PresetStyleElement)
        {
            if (!ReadPresetStyle(reader, read))
                break;
        }
        else
            reader.skipCurrentElement();
    }
    // Anything after the root element must still be well-formed.
    while (!reader.atEnd())
        reader.readNext();
    // Errors from the loops above, including the early break, all end up here.
    if (reader.hasError())
    {
        error = QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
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
    writer.writeStartElement(PresetRootElement);
    writer.writeAttribute(PresetVersionAttribute, PresetVersion);
    for (const KLStylePresets::Group& group : presets.groups)
    {
        // An empty element still takes the attributes written directly after it.
        writer.writeEmptyElement(PresetGroupElement);
        writer.writeAttribute(PresetUidAttribute, group.uid);
        writer.writeAttribute(PresetNameAttribute, group.name);
    }
    for (const KLStylePresets::Style& style : presets.styles)
    {
        writer.writeStartElement(PresetStyleElement);
        writer.writeAttribute(PresetUidAttribute, style.uid);
        writer.writeAttribute(PresetNameAttribute, style.name);
        writer.writeAttribute(PresetGroupAttribute, style.groupUid);
        KLStyleEffects::Write(writer, style.effects);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    // commit puts the new file in place of the old one. If the writer failed it is not called, the
    // temporary file is discarded and the old file survives.
    return !writer.hasError() && file.commit();
}

bool KLStylePresetFile::KeepAside(const QString& path)
{
    QString target = path + QStringLiteral(".bak");
    // With styles.xml.bak and styles.xml.1.bak present, n reaches 2 and the target is
    // styles.xml.2.bak. QFile::rename does not overwrite, so earlier copies are kept.
    for (int n = 1; QFile::exists(target); ++n)
        target = QStringLiteral("%1.%2.bak").arg(path).arg(n);
    return QFile::rename(path, target);
}
