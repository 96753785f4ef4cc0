/*
 * Lists the tools as data and turns a single row into a live tool object. A row carries a factory
 * function, so asking for the table creates no tool yet. BuildPrimeTool runs the factory and,
 * where the row names an adaptor, checks the kind of the made object and puts it inside a new
 * adaptor. The outer object is the return value and the inner one goes out through a pointer;
 * without an adaptor both are the same object.
 */
#include "VNPrimeToolTable.h"

#include "KLMenuModalTool.h"
#include "KLMenuModalToolBase.h"
#include "KLViewTool.h"
#include "KLViewToolBase.h"
#include "clipboardprivate/clipboardtool.h"
#include "colorpickerprivate/ColorPicker_p.h"
#include "colorpickerprivate/ColorSampler_p.h"
#include "colorpickerprivate/Ruler_p.h"
#include "croptoolprivate/CropTool.h"
#include "fillcan/FillCan_p.h"
#include "fillmenu/KLFillTool.h"
#include "gradientprivate/GradientTool.h"
#include "imagemenu/ImageMenuModalTool.h"
#include "magicwand/MagicWandTool.h"
#include "movetoolprivate/MoveTool.h"
#include "navigatorprivate/Navigator_p.h"
#include "pathtoolsprivate/PathTool_p.h"
#include "selectionmenu/ColorRangeSelect_p.h"
#include "selectionmenu/SelectionMenuTool.h"
#include "texttoolprivate/TextTool_p.h"
#include "transformationtoolprivate/TransformationTool.h"
#include "zoomtoolprivate/ZoomTool_p.h"

namespace
{
// Tool must be constructible from a null pointer and convert to QObject*. The name and uid are
// read as Latin-1 text, so other characters need a row written out with another string type.
template <class Tool>
VNPrimeToolRow PrimeViewToolRow(const char* name, const char* uid, bool sharedButton = false)
{
    return {[] { return static_cast<QObject*>(new Tool(nullptr)); }, VNPrimeToolRow::ViewToolAdaptor,
            QLatin1String(name), QLatin1String(uid), sharedButton};
}

// For tools that are default-constructible and serve as the tool object themselves; such a row
// does not join the shared button.
template <class Tool>
VNPrimeToolRow PrimePlainToolRow(const char* name, const char* uid)
{
    return {[] { return static_cast<QObject*>(new Tool); }, VNPrimeToolRow::NoAdaptor, QLatin1String(name),
            QLatin1String(uid), false};
}
} // namespace

QList<VNPrimeToolRow> PrimeToolTable()
{
    // The image menu row is written out because it alone uses MenuToolAdaptor, which neither
    // helper produces.
    return {
        PrimeViewToolRow<FillCanPrivate>("Fillcan", "{B0000000-0000-0000-0000-000000000010}"),
        PrimeViewToolRow<TextToolPrivate>("Text tool", "{B0000000-0000-0000-0000-000000000011}"),
        PrimePlainToolRow<GradientTool>("Gradient tool", "{B0000000-0000-0000-0000-000000000012}"),
        PrimePlainToolRow<CropTool>("Crop tool", "{B0000000-0000-0000-0000-000000000013}"),
        PrimeViewToolRow<ColorPickerPrivate>("Color picker", "{B0000000-0000-0000-0000-000000000014}", true),
        PrimeViewToolRow<ColorSamplerPrivate>("Color sampler", "{B0000000-0000-0000-0000-000000000015}", true),
        PrimeViewToolRow<RulerPrivate>("Ruler tool", "{B0000000-0000-0000-0000-000000000016}"),
        PrimePlainToolRow<TransformationTool>("Transform tool", "{B0000000-0000-0000-0000-000000000017}"),
        PrimeViewToolRow<KLFillTool>("Fill menu", "{B0000000-0000-0000-0000-000000000018}"),
        {[] { return static_cast<QObject*>(new ImageMenuModalTool(nullptr)); }, VNPrimeToolRow::MenuToolAdaptor,
         QStringLiteral("Image menu tools"), QStringLiteral("{B0000000-0000-0000-0000-000000000019}"), false},
        PrimeViewToolRow<NavigatorPrivate>("Navigator", "{B0000000-0000-0000-0000-000000000020}"),
        PrimeViewToolRow<PathToolPrivate>("Path tools", "{B0000000-0000-0000-0000-000000000021}"),
        PrimeViewToolRow<ZoomToolPrivate>("Zoom tool", "{B0000000-0000-0000-0000-000000000022}"),
        PrimePlainToolRow<SelectionMenuTool>("Selection menu", "{B0000000-0000-0000-0000-000000000023}"),
        PrimeViewToolRow<ColorRangeSelectPrivate>("Color range", "{B0000000-0000-0000-0000-000000000024}"),
        PrimePlainToolRow<MoveTool>("Move tool", "{B0000000-0000-0000-0000-000000000025}"),
        PrimePlainToolRow<MagicWandTool>("Magic wand", "{B0000000-0000-0000-0000-000000000026}"),
        PrimePlainToolRow<ClipboardTool>("Clipboard", "{B0000000-0000-0000-0000-000000000027}"),
    };
}

QObject* BuildPrimeTool(const VNPrimeToolRow& row, QObject** inner)
{
    // A row without a factory gives null and then behaves like an object of the wrong kind: the
    // cast of null is null, deleting null does nothing, and the adaptor is built around null.
    QObject* made = row.make ? row.make() : nullptr;
    QObject* tool = made;
    switch (row.adaptor)
    {
    case VNPrimeToolRow::ViewToolAdaptor:
    {
        auto* viewTool = qobject_cast<KLViewToolBase*>(made);
        // The delete has to come before made is overwritten with the cast result, which is null
        // here; afterwards nothing would point to the rejected object.
        if (!viewTool)
            delete made;
        made = viewTool;
        tool = new KLViewTool(viewTool);
        break;
    }
    case VNPrimeToolRow::MenuToolAdaptor:
    {
        auto* menuTool = qobject_cast<KLMenuModalToolBase*>(made);
        if (!menuTool)
            delete made;
        made = menuTool;
        tool = new KLMenuModalTool(menuTool);
        break;
    }
    case VNPrimeToolRow::NoAdaptor:
        break;
    }
    // The caller may pass null if it does not need the inner tool. For the zoom row *inner is the
    // ZoomToolPrivate and the result its KLViewTool; for the move row both are the MoveTool.
    if (inner)
        *inner = made;
    return tool;
}
