// Builds the style presets file the installation ships from the system
// style files: every "*.ini" of the source folder, in file name order, is
// one style, written into the presets file the style manager reads until
// the user changes a style.
//
// A system style file:
//   [Style]
//   UID={...}           the style's id
//   Name=...            the name the style lists show
//   GroupUID={...}      the id and name of its group; files naming the
//   GroupName=...       same group id share one group
//   [Effect1], [Effect2], ... its effects in order, each with
//   Adjustment=...      PhotoFilter (Color, Density), BrightnessContrast
//                       (Brightness, Contrast), HueSaturation (Hue,
//                       Saturation, Lightness, Colorize) or BlackAndWhite (Mode)
//   Enabled=true        optional
// The effect data is what the adjustment's session gives for those values.

#include "KLBlackAndWhiteWidget.h"
#include "KLBrightnessContrastWidget.h"
#include "KLHueSaturationWidget.h"
#include "KLOperationDataStream.h"
#include "KLPhotoFilterWidget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QMap>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>
#include <QtCore/QXmlStreamWriter>

#include <cstdio>
#include <functional>

namespace
{
// The session roles of a widget adjustment: the mark and the parameter record.
constexpr int StyleSessionMarkRole = 0;
// QMap keeps its keys sorted, so a walk over the session map meets the mark before the record.
constexpr int StyleSessionRecordRole = 1;

using RecordMaker = std::function<QByteArray(const QSettings&)>;

// Joins the effect id that goes into the presets file with the function that turns one [EffectN]
// section into that adjustment's parameter record.
struct AdjustmentKind
{
    QString uid;
    // Reads its keys relative to the group open in the settings object, so the caller must have
    // begun the EffectN group first.
    RecordMaker record;
};

template <class Params>
QByteArray Record(const Params& params)
{
    return KLOperationDataStream::WriteRecord(params);
}

// Looked up by the exact text of the Adjustment key, case included. The map is built on the first
// call and handed out by reference, so the iterators ReadStyle gets from separate calls belong to
// the same map and may be compared.
const QMap<QString, AdjustmentKind>& Kinds()
{
    static const QMap<QString, AdjustmentKind> kinds{
        {QStringLiteral("PhotoFilter"),
         {QStringLiteral("{00000000-0000-0000-0000-000000000019}"),
          [](const QSettings& values) {
              // Starts from the widget's own defaults, which then serve as the fallback for keys
              // the section lacks. The other makers work the same way.
              KLPhotoFilterWidget::Params params;
              params.color = QColor(values.value(QStringLiteral("Color"), params.color.name()).toString());
              params.density = values.value(QStringLiteral("Density"), params.density).toInt();
              return Record(params);
          }}},
        {QStringLiteral("BrightnessContrast"),
         {QStringLiteral("{00000000-0000-0000-0000-000000000012}"),
          [](const QSettings& values) {
              KLBrightnessContrastWidget::Params params;
              // Text that is not a number becomes 0 here, not the default; the default covers only
              // a missing key.
              params.brightness = values.value(QStringLiteral("Brightness"), params.brightness).toInt();
              params.contrast = values.value(QStringLiteral("Contrast"), params.contrast).toInt();
              return Record(params);
          }}},
        {QStringLiteral("HueSaturation"),
         {QStringLiteral("{00000000-0000-0000-0000-000000000013}"),
          [](const QSettings& values) {
              KLHueSaturationWidget::Params params;
              params.hue = values.value(QStringLiteral("Hue"), params.hue).toInt();
              params.saturation = values.value(QStringLiteral("Saturation"), params.saturation).toInt();
              params.lightness = values.value(QStringLiteral("Lightness"), params.lightness).toInt();
              params.colorize = values.value(QStringLiteral("Colorize"), params.colorize).toBool();
              return Record(params);
          }}},
        {QStringLiteral("BlackAndWhite"),
         {QStringLiteral("{80000000-0000-0000-0000-000000000000}"),
          [](const QSettings& values) {
              KLBlackAndWhiteWidget::Params params;
              params.mode = values.value(QStringLiteral("Mode"), params.mode).toInt();
              return Record(params);
          }}},
    };
    return kinds;
}

struct Effect
{
    QString uid;
    // Serialized session bytes, kept raw here and turned into Base64 when the presets are written.
    QByteArray data;
    bool enabled;
};

struct Style
{
    QString uid;
    QString name;
    // May be empty: the style then brings no group element, but still gets an empty group
    // attribute.
    QString groupUid;
    QString groupName;
    QVector<Effect> effects;
};

// Fills the style from one file and prints the reason to stderr when it returns false. Effects are
// appended, so the caller must pass a fresh Style, and after a failure it may be partly filled.
bool ReadStyle(const QString& path, Style& style)
{
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Style"));
    style.uid = file.value(QStringLiteral("UID")).toString();
    style.name = file.value(QStringLiteral("Name")).toString();
    style.groupUid = file.value(QStringLiteral("GroupUID")).toString();
    style.groupName = file.value(QStringLiteral("GroupName")).toString();
    file.endGroup();
    // A file that does not exist is no error to QSettings, but its values come back empty, so the
    // tests of UID and Name catch that case too.
    if (file.status() != QSettings::NoError || style.uid.isEmpty() || style.name.isEmpty())
    {
        std::fprintf(stderr, "%s: not a style (no UID or Name in [Style])\n", qPrintable(path));
        return false;
    }
    // Counts up until a number is missing: with Effect1, Effect2 and Effect4 the loop stops at n =
    // 3 and Effect4 is not read. childGroups lists the groups below the current one, so no group
    // may be open when the condition runs.
    for (int n = 1; file.childGroups().contains(QStringLiteral("Effect%1").arg(n)); ++n)
    {
        file.beginGroup(QStringLiteral("Effect%1").arg(n));
        const QString kindName = file.value(QStringLiteral("Adjustment")).toString();
        const auto kind = Kinds().constFind(kindName);
        if (kind == Kinds().constEnd())
        {
            std::fprintf(stderr, "%s: Effect%d names the unknown adjustment \"%s\"\n", qPrintable(path), n,
                         qPrintable(kindName));
            return false;
        }
        // The record must be made while the EffectN group is open, as the maker looks up bare keys
        // such as Density.
        const QMap<int, QVariant> session{{StyleSessionMarkRole, QVariant(int(1))},
                                          {StyleSessionRecordRole, QVariant(kind->record(file))}};
        style.effects.append({kind->uid, KLOperationDataStream::WriteSessionData(session),
                              file.value(QStringLiteral("Enabled"), true).toBool()});
        // Without this the loop condition would look for Effect2 inside Effect1 and stop after the
        // first effect.
        file.endGroup();
    }
    return true;
}

// The presets file of the style manager, version 1.
bool WritePresets(const QString& path, const QVector<Style>& styles)
{
    // Writes go to a temporary file that replaces the target only on commit, so a failed run
    // leaves the previous presets file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("styles"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    QStringList groups;
    for (const Style& style : styles)
    {
        // The first style that names a group supplies its name. Styles with the group ids A, A and
        // B give two group elements, and a different GroupName in the second file is ignored.
        if (style.groupUid.isEmpty() || groups.contains(style.groupUid))
            continue;
        groups.append(style.groupUid);
        // The attributes written next still belong to this empty element; the writer closes it
        // when the following element starts.
        writer.writeEmptyElement(QStringLiteral("group"));
        writer.writeAttribute(QStringLiteral("uid"), style.groupUid);
        writer.writeAttribute(QStringLiteral("name"), style.groupName);
    }
    for (const Style& style : styles)
    {
        writer.writeStartElement(QStringLiteral("style"));
        writer.writeAttribute(QStringLiteral("uid"), style.uid);
        writer.writeAttribute(QStringLiteral("name"), style.name);
        writer.writeAttribute(QStringLiteral("group"), style.groupUid);
        for (const Effect& effect : style.effects)
        {
            writer.writeStartElement(QStringLiteral("effect"));
            writer.writeAttribute(QStringLiteral("uid"), effect.uid);
            writer.writeAttribute(QStringLiteral("enabled"), effect.enabled ? QStringLiteral("1") : QStringLiteral("0"));
            // The effect data is binary, which XML text cannot hold. Base64 uses only ASCII
            // characters, so the Latin-1 conversion loses nothing.
            writer.writeCharacters(QString::fromLatin1(effect.data.toBase64()));
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    // After a write error commit is skipped, and the destructor of the save file discards the
    // temporary file.
    return !writer.hasError() && file.commit();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
    {
        std::fprintf(stderr, "Usage: %s <system style folder> <presets file>\n", argv[0]);
        return 2;
    }
    const QDir source(QString::fromLocal8Bit(argv[1]));
    QVector<Style> styles;
    // Name order decides both the order of the styles and which file gives a shared group its
    // name.
    for (const QString& name : source.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name))
    {
        Style style;
        // One bad file ends the run before anything is written, so the target is left untouched.
        if (!ReadStyle(source.filePath(name), style))
            return 1;
        styles.append(style);
    }
    const QString target = QString::fromLocal8Bit(argv[2]);
    if (!WritePresets(target, styles))
    {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(target));
        return 1;
    }
    return 0;
}
