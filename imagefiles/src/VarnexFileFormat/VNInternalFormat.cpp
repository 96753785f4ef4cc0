/*
 * Builds the signature bytes as a new array on each call.
 */
#include "VNInternalFormat.h"

QByteArray VNInternalSignature()
{
    return QStringLiteral("Varnex").toUtf8();
}
