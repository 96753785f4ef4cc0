#pragma once
// The address of a web service page that is asked with the installation's
// values. Every value is percent-encoded, so a value holding "&", "#" or
// non-ASCII letters cannot change the query; plain values read as they are.

#include "webservices_export.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace VNWebServiceQuery
{
// The manager's base address, the page and the query
// "?ch=%1&os=win&lang=%2&lic=%3&ts_inst=%4" (seconds since 1970, unsigned).
WEBSERVICES_EXPORT QString PageAddress(const QString& page, const QString& channel, const QString& language,
                                       const QString& licence, const QDateTime& installTime);
} // namespace VNWebServiceQuery
