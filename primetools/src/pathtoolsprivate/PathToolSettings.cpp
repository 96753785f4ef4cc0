/*
 * Sends reads and writes of the path tools' values to the map while one is set, otherwise to the
 * application's user values. The map is not owned and must stay alive until SetStore replaces it.
 */
#include "PathToolSettings.h"

#include "VNApplication.h"

namespace
{
QVariantMap* g_pathToolStore = nullptr;
}

namespace PathToolSettings
{
QVariant Read(const QString& key, const QVariant& defaultValue)
{
    if (g_pathToolStore)
        return g_pathToolStore->value(key, defaultValue);
    return VNApplication::GetUserValue(key, defaultValue);
}

void Write(const QString& key, const QVariant& value)
{
    if (g_pathToolStore)
        g_pathToolStore->insert(key, value);
    else
        VNApplication::SetUserValue(key, value);
}

int ReadInt(const QString& key, int defaultValue)
{
    bool ok = false;
    // Conversion decides, not the stored type: the text "12" gives 12, while "abc" clears ok and
    // gives the default.
    const int value = Read(key, defaultValue).toInt(&ok);
    return ok ? value : defaultValue;
}

void SetStore(QVariantMap* store)
{
    g_pathToolStore = store;
}
} // namespace PathToolSettings
