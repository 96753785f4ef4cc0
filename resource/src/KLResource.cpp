/*
 * Loads the interface's colours, fonts, margins, offsets and sizes from the current theme's ini
 * file into one static map, from which callers fetch them by role. InitResource walks a table that
 * gives each role its ini key, its value kind and a default text; the kind picks the parser, and
 * file text and default text go through the same one. The parsers are lenient: they pick numbers
 * out of the text and fall back to fixed values instead of reporting an error. InitResource has to
 * run before GetData can return anything, and the theme search path has to be set before that.
 */
#include "KLResource.h"

#include <QtCore/QRegExp>
#include <QtCore/QSettings>

// Shared by all callers and empty until InitResource has run.
QMap<int, QVariant> KLResource::m_const;

namespace
{
// Selects the parser in InitResource and with it the type held in the QVariant: QColor, QFont,
// QRect for margins, QPoint or int.
enum class Kind
{
    Colour,
    Font,
    Margins,
    Point,
    Integer
};

struct Constant
{
    KLResource::ConstRole role;
    // Looked up without a group, so the key has to stand in the ini file's [General] section or
    // before the first section.
    const char* key;
    Kind kind;
    const char* fallback; // built-in default, also for integers (as text)
};

// The built-in defaults, used for every key a theme file lacks.
const Constant kConstants[] = {
    {KLResource::PopupItemAreaTopItemColor, "PopupItemAreaTopItemColor", Kind::Colour, "rgb(202, 202, 202)"},
    {KLResource::PopupItemAreaSelectedTopItemColor, "PopupItemAreaSelectedTopItemColor", Kind::Colour, "rgb(202, 202, 202)"},
    {KLResource::PopupItemAreaHoveredTopItemColor, "PopupItemAreaHoveredTopItemColor", Kind::Colour, "rgb(62, 62, 62)"},
    {KLResource::PopupItemAreaHoveredSelectedTopItemColor, "PopupItemAreaHoveredSelectedTopItemColor", Kind::Colour, "rgb(62, 62, 62)"},
    {KLResource::PopupItemAreaBottomItemColor, "PopupItemAreaBottomItemColor", Kind::Colour, "rgb(62, 62, 62)"},
    {KLResource::PopupItemAreaSelectedBottomItemColor, "PopupItemAreaSelectedBottomItemColor", Kind::Colour, "rgb(202, 202, 202)"},
    {KLResource::PopupItemAreaHoveredBottomItemColor, "PopupItemAreaHoveredBottomItemColor", Kind::Colour, "rgb(62, 62, 62)"},
    {KLResource::PopupItemAreaHoveredSelectedBottomItemColor, "PopupItemAreaHoveredSelectedBottomItemColor", Kind::Colour, "rgb(62, 62, 62)"},
    {KLResource::StyleItemTextColor, "StyleItemTextColor", Kind::Colour, "rgb(202, 202, 202)"},
    {KLResource::StyleSelectedItemTextColor, "StyleSelectedItemTextColor", Kind::Colour, "rgb(202, 202, 202)"},
    {KLResource::StyleItemShadowTextColor, "StyleItemShadowTextColor", Kind::Colour, "rgb(0, 0, 0)"},
    {KLResource::StyleItemFont, "StyleItemFont", Kind::Font, "Font(\"\", 10, 75)"},
    {KLResource::PopupItemAreaTopItemFont, "PopupItemAreaTopItemFont", Kind::Font, "Font(\"\", 10, 75)"},
    {KLResource::PopupItemAreaBottomItemFont, "PopupItemAreaBottomItemFont", Kind::Font, "Font(\"\", 8, -1)"},
    {KLResource::StyleItemSelectedMargin, "StyleItemSelectedMargin", Kind::Integer, "3"},
    {KLResource::StyleItemBottomTextMargin, "StyleItemBottomTextMargin", Kind::Integer, "7"},
    {KLResource::StyledItemShadowTextOffset, "StyledItemShadowTextOffset", Kind::Point, "QPoint(2, 2)"},
    {KLResource::ImageStylePanelTopSectionHeight, "ImageStylePanelTopSectionHeight", Kind::Integer, "201"},
    {KLResource::ImageStylePanelMiddleSectionHeight, "ImageStylePanelMiddleSectionHeight", Kind::Integer, "95"},
    {KLResource::ImageStylePanelWidth, "ImageStylePanelWidth", Kind::Integer, "325"},
    {KLResource::BatchDocumentMiddleSectionPreviewSectionHeight, "BatchDocumentMiddleSectionPreviewSectionHeight", Kind::Integer, "250"},
    {KLResource::BatchDocumentMiddleSectionStyleListSectionHeight, "BatchDocumentMiddleSectionStyleListSectionHeight", Kind::Integer, "95"},
    {KLResource::BatchDocumentMiddleSectionStyleDetailsSectionHeight, "BatchDocumentMiddleSectionStyleDetailsSectionHeight", Kind::Integer, "95"},
    {KLResource::BatchDocumentMiddleSectionWidth, "BatchDocumentMiddleSectionWidth", Kind::Integer, "250"},
    {KLResource::LayerSelectionColor, "LayerSelectionColor", Kind::Colour, "rgb(78, 132, 196)"},
    {KLResource::LayerTextColor, "LayerTextColor", Kind::Colour, "rgb(202, 202, 202)"},
    {KLResource::LayerSelectionTextColor, "LayerSelectionTextColor", Kind::Colour, "rgb(255, 255, 255)"},
    {KLResource::LayerBordersColor, "LayerBordersColor", Kind::Colour, "rgb(0, 0, 0)"},
    {KLResource::InternalLayerMargins, "InternalLayerMargins", Kind::Margins, "Margins(5, 5, 5, 5)"},
    {KLResource::ChannelSelectionColor, "ChannelSelectionColor", Kind::Colour, "rgb(115, 115, 115)"},
    {KLResource::DocumentBorderColor, "DocumentBorderColor", Kind::Colour, "rgb(128, 128, 128)"},
    {KLResource::TitleBarMargins, "TitleBarMargins", Kind::Margins, "Margins(5, 0, 5, 0)"},
    {KLResource::WidgetBorderMargins, "WidgetBorderMargins", Kind::Margins, "Margins(3, 0, 3, 3)"},
    {KLResource::LayerSelectionExternalBorderWidth, "LayerSelectionExternalBorderWidth", Kind::Integer, "1"},
    {KLResource::LayerSelectionMiddleBorderWidth, "LayerSelectionMiddleBorderWidth", Kind::Integer, "1"},
    {KLResource::LayerSelectionExternalBorderColor, "LayerSelectionExternalBorderColor", Kind::Colour, "rgb(0, 0, 0)"},
    {KLResource::LayerSelectionMiddleBorderColor, "LayerSelectionMiddleBorderColor", Kind::Colour, "rgb(255, 255, 255)"},
    {KLResource::ImageBrowserItemTextColor, "ImageBrowserItemTextColor", Kind::Colour, "rgb(255, 255, 255)"},
    {KLResource::ColorRangeSelectedItemInnerColor, "ColorRangeSelectedItemInnerColor", Kind::Colour, "rgb(255, 255, 255)"},
    {KLResource::ColorRangeSelectedItemOuterColor, "ColorRangeSelectedItemOuterColor", Kind::Colour, "rgb(0, 0, 0)"},
    {KLResource::ColorRangeSelectedItemInnerWidth, "ColorRangeSelectedItemInnerWidth", Kind::Integer, "1"},
    {KLResource::ColorRangeSelectedItemOuterWidth, "ColorRangeSelectedItemOuterWidth", Kind::Integer, "1"},
    {KLResource::BrushIconColor, "BrushIconColor", Kind::Colour, "rgb(0, 0, 0)"},
    {KLResource::MdiWindowTitleColor, "MdiWindowTitleColor", Kind::Colour, "rgb(0, 0, 0)"},
    {KLResource::MdiKeyWindowTitleTextColor, "MdiKeyWindowTitleTextColor", Kind::Colour, "rgb(202, 202, 202)"},
    {KLResource::MdiNotKeyWindowTitleTextColor, "MdiNotKeyWindowTitleTextColor", Kind::Colour, "rgb(150, 150, 150)"},
    {KLResource::DarkLinkColor, "DarkLinkColor", Kind::Colour, "rgb(0, 0, 255)"},
    {KLResource::WhiteLinkColor, "WhiteLinkColor", Kind::Colour, "rgb(0, 0, 255)"},
};

// The first runs of decimal digits in `text`, left to right, in place of the
// given defaults; missing ones keep their default. Everything between the
// numbers (words, blanks, signs) is ignored.
QVector<int> DigitRuns(const QString& text, QVector<int> numbers)
{
    // Numbers beyond the size of the given list are not read. "rgb(202, 20, 7)" with the defaults
    // 0, 0, 0, 255 gives 202, 20, 7, 255, while "12.5" counts as two numbers, 12 and 5.
    QRegExp digits(QStringLiteral("(\\d+)"));
    int pos = 0;
    for (int i = 0; i < numbers.size(); ++i)
    {
        pos = digits.indexIn(text, pos);
        if (pos < 0)
            break;
        numbers[i] = digits.cap(1).toInt();
        // indexIn returns where the run starts, so its length is added to keep the next search
        // from finding the same digits again.
        pos += digits.matchedLength();
    }
    return numbers;
}
} // namespace

// Can be called again after a theme change: inserting a role that is already there replaces its
// value. Values handed out earlier are copies and keep the old theme.
void KLResource::InitResource()
{
    // The "theme:" prefix is resolved through QDir's search paths. When no such file is found, the
    // built-in defaults below fill the whole map.
    QSettings settings(QStringLiteral("theme:themeconst.ini"), QSettings::IniFormat);
    for (const Constant& c : kConstants)
    {
        const QString key = QLatin1String(c.key);
        const QString fallback = QLatin1String(c.fallback);
        QVariant value;
        switch (c.kind)
        {
        case Kind::Colour:
            // Texts with commas must be quoted in the ini file. QSettings splits an unquoted value
            // at its commas into a list, and toString of a list with several entries is empty,
            // which the parser would turn into opaque black.
            value = FromColorString(settings.value(key, fallback).toString());
            break;
        case Kind::Font:
            value = FromFontString(settings.value(key, fallback).toString());
            break;
        case Kind::Margins:
            value = FromMarginsString(settings.value(key, fallback).toString());
            break;
        case Kind::Point:
            value = FromPointString(settings.value(key, fallback).toString());
            break;
        case Kind::Integer:
            // The default is used only for a missing key; a value that is not a number becomes 0.
            value = settings.value(key, fallback.toInt()).toInt();
            break;
        }
        m_const.insert(c.role, value);
    }
}

// A role that is not in the map gives an invalid QVariant, which converts to 0 or an empty value;
// the lookup does not add an entry.
QVariant KLResource::GetData(ConstRole role)
{
    return m_const.value(role);
}

// Reads red, green, blue and an optional alpha as decimal numbers; without the fourth the colour
// is opaque. Hex notation is not understood: "#3e3e3e" yields the digit runs 3, 3 and 3.
QColor KLResource::FromColorString(const QString& text)
{
    const QVector<int> n = DigitRuns(text, {0, 0, 0, 255});
    QColor colour;
    // Values are handed on unchanged: a number above 255 gives an invalid colour.
    colour.setRgb(n[0], n[1], n[2], n[3]);
    return colour;
}

// Expects a quoted family, then a pixel size and a weight. Font("", 8, -1) keeps the default
// family, sets 8 pixels and leaves the weight alone.
QFont KLResource::FromFontString(const QString& text)
{
    QFont font;
    int size = 10;
    int weight = 50;
    // The match is greedy and runs from the first quote to the last one, so the text should hold a
    // single quoted part.
    QRegExp quoted(QStringLiteral("(\".*\")"));
    const int start = quoted.indexIn(text);
    // Without a quoted family the numbers are not looked at: "Font(12, 75)" still gives size 10
    // and weight 50.
    if (start < 0)
    {
        font.setPixelSize(size);
        font.setWeight(weight);
        return font;
    }
    QString family = quoted.cap(1);
    family.remove(QLatin1Char('"'));
    // Takes the sign along, unlike DigitRuns, so that -1 stays negative and can mean that no
    // weight is set.
    QRegExp number(QStringLiteral("(-?\\+?\\d+)"));
    // The search starts after the closing quote, so digits in a family name are not taken for the
    // size.
    int pos = number.indexIn(text, start + quoted.matchedLength());
    if (pos >= 0)
    {
        size = number.cap(1).toInt();
        pos = number.indexIn(text, pos + number.matchedLength());
        if (pos >= 0)
            weight = number.cap(1).toInt();
    }
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(size);
    // A weight outside 1..98 is skipped and the font keeps the one it was constructed with.
    if (weight >= 1 && weight <= 98)
        font.setWeight(weight);
    return font;
}

// The rectangle is only a holder for four numbers, to be read back with left, top, right and
// bottom. Its width and height mean nothing here: "Margins(5, 0, 5, 0)" has left 5 and right 5,
// and width() returns 1.
QRect KLResource::FromMarginsString(const QString& text)
{
    const QVector<int> n = DigitRuns(text, {0, 0, 0, 0});
    QRect margins;
    margins.setLeft(n[0]);
    margins.setTop(n[1]);
    margins.setRight(n[2]);
    margins.setBottom(n[3]);
    return margins;
}

QPoint KLResource::FromPointString(const QString& text)
{
    // Signs are dropped, so "QPoint(-2, 2)" comes out as (2, 2).
    const QVector<int> n = DigitRuns(text, {0, 0});
    return QPoint(n[0], n[1]);
}
