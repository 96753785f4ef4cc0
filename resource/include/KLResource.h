#pragma once
// Typed theme constants: colours, fonts, margins, points and sizes that code
// paints and lays out with, read once from the current theme.

#include "resource_export.h"

#include <QtCore/QMap>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QFont>

class RESOURCE_EXPORT KLResource
{
public:
    // One role per key of "themeconst.ini". Margins are QRects whose left(),
    // top(), right() and bottom() hold the four numbers as written.
    enum ConstRole
    {
        PopupItemAreaTopItemColor = 0,
        PopupItemAreaSelectedTopItemColor = 1,
        PopupItemAreaHoveredTopItemColor = 2,
        PopupItemAreaHoveredSelectedTopItemColor = 3,
        PopupItemAreaBottomItemColor = 4,
        PopupItemAreaSelectedBottomItemColor = 5,
        PopupItemAreaHoveredBottomItemColor = 6,
        PopupItemAreaHoveredSelectedBottomItemColor = 7,
        StyleItemTextColor = 8,
        StyleSelectedItemTextColor = 9,
        StyleItemShadowTextColor = 10,
        StyleItemFont = 11,
        PopupItemAreaTopItemFont = 12,
        PopupItemAreaBottomItemFont = 13,
        StyleItemSelectedMargin = 14,
        StyleItemBottomTextMargin = 15,
        StyledItemShadowTextOffset = 16,
        ImageStylePanelTopSectionHeight = 17,
        ImageStylePanelMiddleSectionHeight = 18,
        ImageStylePanelWidth = 19,
        BatchDocumentMiddleSectionPreviewSectionHeight = 20,
        BatchDocumentMiddleSectionStyleListSectionHeight = 21,
        BatchDocumentMiddleSectionStyleDetailsSectionHeight = 22,
        BatchDocumentMiddleSectionWidth = 23,
        LayerSelectionColor = 24,
        LayerTextColor = 25,
        LayerSelectionTextColor = 26,
        LayerBordersColor = 27,
        InternalLayerMargins = 28,
        ChannelSelectionColor = 29,
        DocumentBorderColor = 30,
        TitleBarMargins = 31,
        WidgetBorderMargins = 32,
        LayerSelectionExternalBorderWidth = 33,
        LayerSelectionMiddleBorderWidth = 34,
        LayerSelectionExternalBorderColor = 35,
        LayerSelectionMiddleBorderColor = 36,
        ImageBrowserItemTextColor = 37,
        ColorRangeSelectedItemInnerColor = 38,
        ColorRangeSelectedItemOuterColor = 39,
        ColorRangeSelectedItemInnerWidth = 40,
        ColorRangeSelectedItemOuterWidth = 41,
        BrushIconColor = 42,
        MdiWindowTitleColor = 43,
        MdiKeyWindowTitleTextColor = 44,
        MdiNotKeyWindowTitleTextColor = 45,
        DarkLinkColor = 46,
        WhiteLinkColor = 47
    };

    // Reads "theme:themeconst.ini" (missing keys take the built-in defaults)
    // and replaces every stored constant.
    static void InitResource();
    // The constant of a role; invalid for a role that was never stored.
    static QVariant GetData(ConstRole role);

private:
    static QColor FromColorString(const QString& text);
    static QFont FromFontString(const QString& text);
    static QRect FromMarginsString(const QString& text);
    static QPoint FromPointString(const QString& text);

    static QMap<int, QVariant> m_const;
};
