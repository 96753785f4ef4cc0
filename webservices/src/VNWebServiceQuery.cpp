/*
 * Builds a page's full address from the manager's base URL and the query values, so CreateManager
 * must have set the base first.
 */
#include "VNWebServiceQuery.h"

#include "VNNetworkManager.h"

#include <QtCore/QUrl>

namespace
{
QString WebQueryValue(const QString& value)
{
    // Keeps a value from breaking the query: "a&b" becomes "a%26b".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
} // namespace

QString VNWebServiceQuery::PageAddress(const QString& page, const QString& channel, const QString& language,
                                       const QString& licence, const QDateTime& installTime)
{
    // One arg call fills all markers in a single pass, so the "%26" of an encoded value isn't
    // taken for a marker.
    return VNNetworkManager::GetWebAPIBaseUrl() + page
           + QStringLiteral("?ch=%1&os=%2&lang=%3&lic=%4&ts_inst=%5")
                 .arg(WebQueryValue(channel), QStringLiteral("win"), WebQueryValue(language), WebQueryValue(licence),
                      QString::number(quint64(installTime.toSecsSinceEpoch())));
}
