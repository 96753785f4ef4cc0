/*
 * Steps up through 1024-based limits and shows the byte count in the largest unit it reaches.
 */
#include "MemorySizeText.h"

#include <QtCore/QCoreApplication>

QString MemorySizeText(quint64 bytes, int decimals, const char* context)
{
    const quint64 kilo = 1024;
    if (bytes < kilo)
        return QCoreApplication::translate(context, "%1 b").arg(bytes);
    // With one decimal, 1536 bytes give "1.5 Kb"; 1048576 bytes fail this test and read "1.0 Mb".
    if (bytes < kilo * kilo)
        return QCoreApplication::translate(context, "%1 Kb").arg(double(bytes) / double(kilo), 0, 'f', decimals);
    if (bytes < kilo * kilo * kilo)
        return QCoreApplication::translate(context, "%1 Mb")
            .arg(double(bytes) / double(kilo * kilo), 0, 'f', decimals);
    return QCoreApplication::translate(context, "%1 Gb")
        .arg(double(bytes) / double(kilo * kilo * kilo), 0, 'f', decimals);
}
