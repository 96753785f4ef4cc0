/*
 * Creates, checks, converts, loads and saves the presets for a new image. The loaders and the
 * clipboard reader build their entries through MakeTemplate, which resolves names to table indexes
 * and tests the sides against bounds from ConvertUnitValue. Sizes stay text from input to storage
 * and become numbers only for checks and conversions. The INI layout is shared by readers and
 * writers: a "CustomTemplate" group, a "TemplateIndex" key outside the groups, and a "Templates"
 * group whose keys name further groups, one per preset.
 */
#include "KLNewFileTemplate.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <algorithm>
#include <cmath>

namespace
{
// The position in each table is the number used in the entries and accepted as a digit in stored
// text, so reordering a table changes the meaning of saved data. The conversion code also relies
// on 0 px, 1 cm, 2 mm and 3 in.
const char* const NewFileTemplateUnitNames[] = {"px", "cm", "mm", "in"};
const char* const NewFileTemplateContentNames[] = {"Background", "Foreground", "White paper", "Transparent"};
const char* const NewFileTemplateModelNames[] = {"RGB Color"};

QString NewFileTemplateText(const char* text)
{
    return QCoreApplication::translate("KLNewFileTemplate", text);
}

// trunc(v + 0.5) written without a sign on zero and never through int, so
// values beyond the int range stay what they are.
QString NewFileTemplateWhole(double value)
{
    // For -0.7 trunc gives -0, and adding 0.0 turns that into a plain 0.
    return QString::number(std::trunc(value + 0.5) + 0.0, 'f', 0);
}

// Rounds before printing: 0.03528 with three decimals becomes 35.28, then 35.78, is cut to 35 and
// printed as "0.035". Any count other than 3 is scaled for two decimals.
QString NewFileTemplateFixed(double value, int decimals)
{
    const double scale = decimals == 3 ? 1000.0 : 100.0;
    return QString::number(std::trunc(value * scale + 0.5) / scale + 0.0, 'f', decimals);
}

// An index outside the table gives a null string instead of a read past its end.
template <size_t N>
QString NewFileTemplateName(const char* const (&names)[N], int index)
{
    return index >= 0 && index < int(N) ? QString::fromLatin1(names[index]) : QString();
}

// The name with blanks allowed before, between and after its letters, in any
// case, or the index digit with blanks around it.
template <size_t N>
int NewFileTemplateIndexOf(const char* const (&names)[N], const QString& text)
{
    for (int i = 0; i < int(N); ++i)
    {
        QString letters;
        for (const QChar c : QString::fromLatin1(names[i]))
        {
            // The blank inside a name is dropped and replaced by optional blanks, so "White paper"
            // is also found as "whitepaper" or "W hite  paper".
            if (!c.isSpace())
                letters += QStringLiteral("\\s*") + QRegularExpression::escape(QString(c));
        }
        const QRegularExpression name(QStringLiteral("^%1\\s*$").arg(letters),
                                      QRegularExpression::CaseInsensitiveOption);
        const QRegularExpression digit(QStringLiteral("^\\s*%1\\s*$").arg(i));
        if (name.match(text).hasMatch() || digit.match(text).hasMatch())
            return i;
    }
    return -1;
}

// Length units per inch of cm, mm and in, as the conversion table writes them.
double NewFileTemplatePerInch(int unit)
{
    switch (unit)
    {
    case 1:
        return 2.54;
    case 2:
        return 25.4;
    default:
        return 1.0;
    }
}

// The conversion table, one formula per pair of different units.
double NewFileTemplateConvert(double a, double r, int fromUnit, int toUnit)
{
    if (fromUnit == 0)
        return toUnit == 0 ? a : a / r * NewFileTemplatePerInch(toUnit);
    if (toUnit == 0)
        return a * r / NewFileTemplatePerInch(fromUnit);
    if (fromUnit == 3)
        return a * NewFileTemplatePerInch(toUnit);
    if (toUnit == 3)
        return a / NewFileTemplatePerInch(fromUnit);
    return fromUnit == 1 ? a * 10.0 : a / 10.0;
}
} // namespace

bool ReadTemplateDecimal(const QString& text, double* value)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || std::isnan(v))
        return false;
    *value = v;
    return true;
}

// Takes whole numbers only: "72.5" and values beyond the int range fail and leave the target
// untouched.
bool ReadTemplateInteger(const QString& text, int* value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

// Unknown units and equal length units hand the text back unchanged. Pixels to pixels still goes
// through the rounding, so "12.6" becomes "13". Unreadable text counts as 0, and a resolution
// below 1 counts as 1, which also keeps the division away from zero.
QString ConvertUnitValue(const QString& text, int resolution, int fromUnit, int toUnit)
{
    const double r = resolution < 1 ? 1.0 : double(resolution);
    const bool known = fromUnit >= 0 && fromUnit <= 3 && toUnit >= 0 && toUnit <= 3;
    if (!known || (fromUnit == toUnit && toUnit != 0))
        return text;
    double a = 0.0;
    if (!ReadTemplateDecimal(text, &a))
        a = 0.0;
    const double v = NewFileTemplateConvert(a, r, fromUnit, toUnit);
    if (toUnit == 0)
        return NewFileTemplateWhole(v);
    // Millimetres get two decimals, centimetres and inches three.
    return NewFileTemplateFixed(v, toUnit == 2 ? 2 : 3);
}

// The size of one pixel in the given unit: at 72 per inch "0.035" cm, "0.35" mm or "0.014" in.
QString MinimumValueText(int unit, int resolution)
{
    return ConvertUnitValue(QStringLiteral("1"), resolution, 0, unit);
}

// The length of 10000 pixels, the longest side allowed; at 72 per inch this is "138.889" in.
QString MaximumValueText(int unit, int resolution)
{
    return ConvertUnitValue(QStringLiteral("10000"), resolution, 0, unit);
}

namespace
{
// Both resolution bounds for a size; false for an unknown unit.
bool NewFileTemplateResolutionRange(const QString& width, const QString& height, int unit, QString* lower,
                                    QString* upper)
{
    if (unit < 0 || unit > 3)
        return false;
    if (unit == 0)
    {
        *lower = QStringLiteral("1");
        *upper = QStringLiteral("1000");
        return true;
    }
    double w = 0.0;
    double h = 0.0;
    if (!ReadTemplateDecimal(width, &w))
        w = 0.0;
    if (!ReadTemplateDecimal(height, &h))
        h = 0.0;
    // A side that is zero, negative or unreadable allows no division, so both bounds collapse to
    // 1.
    if (w <= 0.0 || h <= 0.0)
    {
        *lower = *upper = QStringLiteral("1");
        return true;
    }
    // One pixel per side at the smallest resolution, 10000 at the largest.
    const double perUnit = NewFileTemplatePerInch(unit);
    // Both sides must satisfy the limits, so the larger of the two minima and the smaller of the
    // two maxima count. For 20 by 10 in the maxima are 500 and 1000, giving 500; the minimum of
    // 0.1 is raised to 1.
    const double minimum = std::clamp(std::max(perUnit / w, perUnit / h), 1.0, 1000.0);
    const double maximum = std::clamp(std::min(10000.0 * perUnit / w, 10000.0 * perUnit / h), 1.0, 1000.0);
    *lower = QString::number(std::trunc(minimum), 'f', 0);
    *upper = NewFileTemplateWhole(maximum);
    return true;
}
} // namespace

QString MinimumResolutionText(const QString& width, const QString& height, int unit)
{
    QString lower;
    QString upper;
    // An unknown unit gives an empty string, which callers can tell from any bound.
    return NewFileTemplateResolutionRange(width, height, unit, &lower, &upper) ? lower : QString();
}

QString MaximumResolutionText(const QString& width, const QString& height, int unit)
{
    QString lower;
    QString upper;
    return NewFileTemplateResolutionRange(width, height, unit, &lower, &upper) ? upper : QString();
}

QString UnitName(int unit)
{
    return NewFileTemplateName(NewFileTemplateUnitNames, unit);
}

QString ContentName(int content)
{
    return NewFileTemplateName(NewFileTemplateContentNames, content);
}

QString ColorModelName(int model)
{
    return NewFileTemplateName(NewFileTemplateModelNames, model);
}

int UnitIndex(const QString& text)
{
    return NewFileTemplateIndexOf(NewFileTemplateUnitNames, text);
}

int ContentIndex(const QString& text)
{
    return NewFileTemplateIndexOf(NewFileTemplateContentNames, text);
}

int ColorModelIndex(const QString& text)
{
    return NewFileTemplateIndexOf(NewFileTemplateModelNames, text);
}

// Returns null unless each part is valid, so a caller has to test the result before using it.
// Unit, content and model may be given as names or as index digits.
std::unique_ptr<KLNewFileTemplate> MakeTemplate(const QString& name, const QString& width, const QString& height,
                                                const QString& resolution, const QString& unit,
                                                const QString& content, const QString& model)
{
    if (name.isEmpty())
        return nullptr;
    const int unitIndex = UnitIndex(unit);
    const int contentIndex = ContentIndex(content);
    const int modelIndex = ColorModelIndex(model);
    int dpi = 0;
    // A resolution of -1 is the fallback text that LoadTemplates passes, and it is refused like an
    // unreadable one.
    if (unitIndex < 0 || contentIndex < 0 || modelIndex < 0 || !ReadTemplateInteger(resolution, &dpi) || dpi == -1)
        return nullptr;
    const QString lower = MinimumValueText(unitIndex, dpi);
    const QString upper = MaximumValueText(unitIndex, dpi);
    // Pixel sides must be whole numbers from 1 to 10000, so "1024.5" fails. Other units are
    // compared with the rounded bounds, at 72 per inch for example 0.035 to 352.778 cm.
    const auto within = [&](const QString& side) {
        if (unitIndex == 0)
        {
            int v = 0;
            return ReadTemplateInteger(side, &v) && lower.toInt() <= v && v <= upper.toInt();
        }
        double v = 0.0;
        return ReadTemplateDecimal(side, &v) && lower.toDouble() <= v && v <= upper.toDouble();
    };
    if (!within(width) || !within(height))
        return nullptr;
    auto entry = std::make_unique<KLNewFileTemplate>();
    entry->name = name;
    // The sides keep the text they came with and are not reformatted; one unit serves for both.
    entry->width = width;
    entry->height = height;
    entry->resolution = dpi;
    entry->widthUnit = entry->heightUnit = unitIndex;
    entry->content = contentIndex;
    entry->colorModel = modelIndex;
    return entry;
}

// Always appends one entry. The result is the stored template index, not the position of that
// entry, and is -1 when the path is empty or the key is missing or unreadable.
int LoadCustomTemplate(KLNewFileTemplateList& list, const QString& path)
{
    QString values[6] = {QStringLiteral("1024"), QStringLiteral("768"), QStringLiteral("72"),
                         QStringLiteral("0"),    QStringLiteral("0"),   QStringLiteral("0")};
    int index = -1;
    if (!path.isEmpty())
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("CustomTemplate"));
        const char* const keys[6] = {"Width", "Height", "Resolution", "Unit", "Content", "Model"};
        // Each missing key keeps its own default, so a partly filled group still gives a usable
        // mix.
        for (int i = 0; i < 6; ++i)
            values[i] = settings.value(QLatin1String(keys[i]), values[i]).toString();
        settings.endGroup();
        // Read after endGroup because SaveTemplateIndex writes this key outside any group.
        if (!ReadTemplateInteger(settings.value(QStringLiteral("TemplateIndex")).toString(), &index))
            index = -1;
    }
    const QString name = NewFileTemplateText("Custom");
    auto entry = MakeTemplate(name, values[0], values[1], values[2], values[3], values[4], values[5]);
    // One invalid stored value discards the whole set. These constants pass the checks of
    // MakeTemplate, so with a non-empty name there is an entry to work on below.
    if (!entry)
        entry = MakeTemplate(name, QStringLiteral("1024"), QStringLiteral("768"), QStringLiteral("72"),
                             QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
    entry->kind = KLNewFileTemplate::Plain;
    list.push_back(std::move(entry));
    return index;
}

// Returns the new entry's position, or -1 with the list unchanged: without a GUI application,
// without a picture, or when a side is longer than 10000 pixels.
int AddClipboardTemplate(KLNewFileTemplateList& list)
{
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (!clipboard)
        return -1;
    const QImage image = clipboard->image(QClipboard::Clipboard);
    if (image.isNull())
        return -1;
    auto entry = MakeTemplate(NewFileTemplateText("Clipboard"), QString::number(image.width()),
                              QString::number(image.height()), QStringLiteral("72"), QStringLiteral("px"),
                              QStringLiteral("Transparent"), QStringLiteral("RGB Color"));
    if (!entry)
        return -1;
    entry->kind = KLNewFileTemplate::Clipboard;
    list.push_back(std::move(entry));
    return int(list.size()) - 1;
}

// False means only that there is no file to read; a file without a single valid preset still gives
// true. New entries are appended behind those already in the list.
bool LoadTemplates(KLNewFileTemplateList& list, const QString& path, int kind)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Templates"));
    // Only the key names matter: each one names a group at the top level that holds the fields.
    QStringList keys = settings.childKeys();
    settings.endGroup();
    // By name without regard to case: Template10 comes before Template2.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const char* const fields[7] = {"Name", "Width", "Height", "Resolution", "Unit", "Content", "Model"};
    for (const QString& key : qAsConst(keys))
    {
        settings.beginGroup(key);
        // A preset lacking any field is skipped as a whole, and so is one that MakeTemplate
        // refuses; endGroup runs in either case, or the next group would be opened inside this
        // one.
        const bool complete = std::all_of(std::begin(fields), std::end(fields),
                                          [&](const char* field) { return settings.contains(QLatin1String(field)); });
        if (complete)
        {
            const auto text = [&](const char* field, const QString& fallback) {
                return settings.value(QLatin1String(field), fallback).toString();
            };
            const QString minus = QStringLiteral("-1");
            auto entry = MakeTemplate(text("Name", QString()), text("Width", minus), text("Height", minus),
                                      text("Resolution", minus), text("Unit", QString()), text("Content", QString()),
                                      text("Model", QString()));
            if (entry)
            {
                entry->kind = kind;
                list.push_back(std::move(entry));
            }
        }
        settings.endGroup();
    }
    return true;
}

namespace
{
// Writes into the group the caller has opened. The names are stored untranslated, so that the
// index lookups find them again in any language. One unit is enough, as MakeTemplate gives both
// sides the same.
void NewFileTemplateWrite(QSettings& settings, const KLNewFileTemplate& entry)
{
    settings.setValue(QStringLiteral("Width"), entry.width);
    settings.setValue(QStringLiteral("Height"), entry.height);
    settings.setValue(QStringLiteral("Unit"), UnitName(entry.widthUnit));
    settings.setValue(QStringLiteral("Resolution"), QString::number(entry.resolution));
    settings.setValue(QStringLiteral("Content"), ContentName(entry.content));
    settings.setValue(QStringLiteral("Model"), ColorModelName(entry.colorModel));
}
} // namespace

void SaveCustomTemplate(const KLNewFileTemplate& entry, const QString& path)
{
    if (path.isEmpty())
        return;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("CustomTemplate"));
    // An empty key removes everything in the open group and leaves the rest of the file, such as
    // "TemplateIndex", alone.
    settings.remove(QString());
    NewFileTemplateWrite(settings, entry);
    settings.endGroup();
}

void SaveTemplateIndex(int index, const QString& path)
{
    if (path.isEmpty())
        return;
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("TemplateIndex"), index);
}

void SaveUserTemplates(const KLNewFileTemplateList& list, const QString& path)
{
    if (path.isEmpty())
        return;
    QSettings settings(path, QSettings::IniFormat);
    // Empties the whole file, so presets deleted from the list do not linger; a custom template or
    // index kept under the same path would go with them.
    settings.clear();
    int n = 0;
    for (const auto& entry : list)
    {
        if (entry->kind != KLNewFileTemplate::User)
            continue;
        // Only user entries are counted, so the numbers have no gaps: with a plain entry, a user
        // entry, a clipboard entry and another user entry, the keys are Template1 and Template2.
        const QString key = QStringLiteral("Template%1").arg(++n);
        // Registers the group for LoadTemplates, which reads this key's name and not its value.
        settings.setValue(QStringLiteral("Templates/") + key, QVariant());
        settings.beginGroup(key);
        settings.setValue(QStringLiteral("Name"), entry->name);
        NewFileTemplateWrite(settings, *entry);
        settings.endGroup();
    }
}

// Looks at entries of every kind, so a user preset cannot reuse a built-in name that is in the
// list, whatever its case. The list must hold no null entry.
bool IsTemplateNameUsed(const KLNewFileTemplateList& list, const QString& name)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const std::unique_ptr<KLNewFileTemplate>& entry) {
        return entry->name.compare(name, Qt::CaseInsensitive) == 0;
    });
}
