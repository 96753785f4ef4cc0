/*
 * Builds the path of an output file from the naming settings and tests whether a path lies inside
 * a folder. Each of the three naming parts is turned into text by its own template, and all of
 * them use the same moment and file index. Both work on text alone and never look at the disk, so
 * whether a name is already taken is for the caller to find out.
 */
#include "KLBatchOutputNaming.h"

#include "KLBatchOutputSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace
{
QString NamingPartText(const KLBatchOutputSettings& settings, KLBatchOutputSettings::NamingPart part,
                       const QString& inputPath, int fileIndex, const QDateTime& now)
{
    switch (settings.GetNamingTemplate(part))
    {
    case KLBatchOutputSettings::OriginalName:
        // baseName ends at the first dot, so "photo.v1.tif" and "photo.v2.tif" both give "photo".
        return QFileInfo(inputPath).baseName();
    case KLBatchOutputSettings::RunningNumber:
        // Start number 5, index 2 and 3 digits give "007". A number with more digits is not cut.
        return QStringLiteral("%1").arg(settings.GetStartNumber(part) + fileIndex, settings.GetDigitsCount(part), 10,
                                        QLatin1Char('0'));
    case KLBatchOutputSettings::CurrentDate:
        return now.date().toString(QStringLiteral("yyyy-MM-dd"));
    case KLBatchOutputSettings::CurrentTime:
        return now.time().toString(QStringLiteral("hh-mm-ss"));
    case KLBatchOutputSettings::CustomText:
        return settings.GetCustomTemplate(part);
    default:
        return QString();
    }
}
} // namespace

namespace KLBatchOutputNaming
{
QString BuildOutputFileName(const KLBatchOutputSettings* settings, const QString& inputPath,
                            const QString& outputFolder, const QString& suffix, int fileIndex,
                            const QDateTime& now)
{
    if (!settings)
        return outputFolder + QDir::separator() + QFileInfo(inputPath).fileName();
    QString name = NamingPartText(*settings, KLBatchOutputSettings::Prefix, inputPath, fileIndex, now);
    name += settings->GetPrefixSeparator();
    name += NamingPartText(*settings, KLBatchOutputSettings::Middle, inputPath, fileIndex, now);
    name += settings->GetSuffixSeparator();
    name += NamingPartText(*settings, KLBatchOutputSettings::Suffix, inputPath, fileIndex, now);
    name += QStringLiteral(".%1").arg(suffix);
    return outputFolder + QDir::separator() + name;
}

bool IsInsideFolder(const QString& folder, const QString& path, bool allowSelf)
{
    const QString root = QDir::cleanPath(folder);
    const QString cleaned = QDir::cleanPath(path);
    if (root.isEmpty())
        return false;
    if (cleaned == root)
        return allowSelf;
    // The slash keeps "/output/a" from counting as inside "/out". The root folder already ends
    // with one.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return cleaned.startsWith(prefix);
}
} // namespace KLBatchOutputNaming
