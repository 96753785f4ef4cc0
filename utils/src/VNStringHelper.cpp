/*
 * Rewrites strings for display: one function picks a high-resolution image name when the device
 * ratio is at least 2 and such a file exists, the other turns point font sizes in HTML into pixel
 * sizes with the number untouched.
 */
#include "VNStringHelper.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>

QString VNStringHelper::DPIAdjustImageName(const QString& name)
{
    if (qGuiApp->devicePixelRatio() < 2.0)
        return name;
    static const QRegularExpression extension(QStringLiteral("(\\.\\w*)$"));
    const QRegularExpressionMatch match = extension.match(name);
    if (!match.hasMatch())
        return name;
    QString highResolution = name;
    highResolution.insert(match.capturedStart(), QLatin1String("@2x"));
    return QFile::exists(highResolution) ? highResolution : name;
}

QString VNStringHelper::HtmlReplaceFontSizeToPixels(const QString& html)
{
    static const QRegularExpression fontSize(QStringLiteral("font-size:\\d*\\.?\\d*pt"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Only the lower-case unit is rewritten; "PT" is matched but left as written.
    static const QString points = QStringLiteral("pt");
    QString result = html;
    QRegularExpressionMatchIterator it = fontSize.globalMatch(html);
    while (it.hasNext())
    {
        const QRegularExpressionMatch match = it.next();
        const int unit = match.capturedEnd() - points.size();
        // Both units are two characters long, so offsets found in html still fit result after
        // earlier replacements.
        if (html.midRef(unit, points.size()) == points)
            result.replace(unit, points.size(), QStringLiteral("px"));
    }
    return result;
}
