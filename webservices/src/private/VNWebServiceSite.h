#pragma once
// The vendor web site that stands in for the real service until one exists.

#include <QtCore/QString>

namespace VNWebServiceSite
{
inline QString SiteAddress()
{
    return QStringLiteral("https://www.varnexlabs.invalid");
}
} // namespace VNWebServiceSite
