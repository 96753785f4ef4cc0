/*
 * Holds the identifiers shared across the filters; KLApplyLast uses ApplyLastID as both name and
 * uid.
 */
#include "KLFilterConstants.h"

const QString Filter::BaseSessionID = QStringLiteral("BaseSession");
const QString Filter::GaussianBlurID = QStringLiteral("{00000000-0000-0000-0000-000000000021}");
const QString Filter::ApplyLastID = QStringLiteral("KLApplyLastFilter");
