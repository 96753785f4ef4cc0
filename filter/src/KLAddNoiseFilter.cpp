/*
 * Hands the base class the filter's identity, flags and menu place; FlagStyle stays out because
 * the class overrides no job maker.
 */
#include "KLAddNoiseFilter.h"

namespace
{
const QString AddNoiseFilterID = QStringLiteral("{00000000-0000-0000-0000-000000000029}");
constexpr int AddNoiseFilterFlags = Filter::FlagDialog;
} // namespace

KLAddNoiseFilter::KLAddNoiseFilter()
    : KLRecordFilter(tr("Add noise"), AddNoiseFilterID, AddNoiseFilterFlags, MenuPlace{15, 14, QKeySequence(int(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_Z))})
{
}

KLAddNoiseFilter::~KLAddNoiseFilter() = default;
