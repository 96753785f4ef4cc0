/*
 * Changes the properties of one text layer and can take the changes back. Unlike its neighbours it
 * keeps the values in the command itself, as an old and a new parameter set, while m_flags tells
 * which of them count. Setters fill the two sets through UpdateStore, getters read them through
 * UpdateFetch, and redo or undo writes the flagged fields of one set to the document and then
 * renders the layer. A setter does not touch the document, so its value shows only after a redo.
 */
#include "LayerUpdateTextDataCommand.h"

#include "KLDocumentInterface.h"
#include "KLLayerOpsSupport.h"
#include "LayerDuplicateCommandData.h"

#include <QtGui/QBrush>

namespace
{
const char* const kUpdateTextPath = "src\\layerchangecommands\\layerupdatetextdatacommand";

using UpdateCommand = LayerUpdateTextDataCommand;
using UpdateParamsSet = LayerUpdateTextDataCommand::Params;
// A pointer to one field of Params, which lets the helpers address the same field in the old and
// the new set.
template <class T>
using UpdateMember = LayerUpdateTextDataCommand::Value<T> LayerUpdateTextDataCommand::Params::*;

// Plain ==, so the double setters report agreement only by QtS own rule for exact doubles, that is
// without a tolerance.
template <class T>
bool UpdateSame(const T& a, const T& b)
{
    return a == b;
}

// Stores value on the side which names; a change also flags bit and, the
// first time, takes the layer's current value (current()) as the old one.
// Answers whether both sides are set and agree by same.
template <class T, class Current, class Same>
bool UpdateStore(UpdateParamsSet& olds, UpdateParamsSet& news, int& flags, UpdateMember<T> member, int bit,
                 const T& value, UpdateCommand::UpdateParams which, Current current, Same same)
{
    auto& before = olds.*member;
    auto& after = news.*member;
    switch (which)
    {
    // With a bend of 10 in the layer, changes to 20 and then 30 leave old at 10 and new at 30, so
    // one undo goes back to 10. The bit is raised even when value equals the current one.
    case UpdateCommand::ParamChange:
        flags |= bit;
        // Without this test a second change would read the layer again and could replace the value
        // that undo has to return to.
        if (!before.set)
        {
            before.value = current();
            before.set = true;
        }
        after.value = value;
        after.set = true;
        break;
    // No bit is raised here, so the value reaches the layer only if a ParamChange or SetFlags
    // raises it.
    case UpdateCommand::ParamNew:
        after.value = value;
        after.set = true;
        break;
    // Marking the old side as set also keeps a later ParamChange from replacing it with the
    // layer's current value.
    case UpdateCommand::ParamOld:
        before.value = value;
        before.set = true;
        break;
    default:
        break;
    }
    // Changing a text from "a" to "b" answers false and changing it back to "a" answers true. The
    // bit stays raised either way; the answer only informs the caller.
    return before.set && after.set && same(before.value, after.value);
}

// Reads one side without looking at its set mark, so a field that no setter has touched yields
// what FillParams put there. ParamChange names no single side, so it fails and leaves out as it
// was.
template <class T>
bool UpdateFetch(const UpdateParamsSet& olds, const UpdateParamsSet& news, UpdateMember<T> member, T& out,
                 UpdateCommand::UpdateParams which)
{
    switch (which)
    {
    case UpdateCommand::ParamChange:
        return false;
    case UpdateCommand::ParamNew:
        out = (news.*member).value;
        return true;
    case UpdateCommand::ParamOld:
        out = (olds.*member).value;
        return true;
    default:
        return true;
    }
}
} // namespace

LayerUpdateTextDataCommand::LayerUpdateTextDataCommand(KLDocumentInterface* document, unsigned int layer)
    : m_document(document)
    , m_layer(layer)
{
    // The data only names the layer: an empty one would fail every write to
    // the undo data file.
    auto* placeholder = new LayerDuplicateCommandData(nullptr);
    placeholder->SetLayerId(layer);
    SetCommandData(placeholder);
    // Both sets start from the layer as it is now, so they agree until a setter runs. The set
    // marks are not touched, which is why the first ParamChange still reads the old value afresh.
    FillParams(m_old);
    FillParams(m_new);
}

LayerUpdateTextDataCommand::~LayerUpdateTextDataCommand() = default;

// Copies the layer's current values without marking them as set. The transformation and the render
// mode are not read here; their old values come from the first ParamChange or from a ParamOld
// call. Without a document the set keeps its defaults.
void LayerUpdateTextDataCommand::FillParams(Params& params) const
{
    if (!m_document)
        return;
    params.text.value = m_document->GetLayerText(m_layer);
    params.font.value = m_document->GetLayerFont(m_layer);
    params.color.value = m_document->GetLayerBrush(m_layer).color();
    params.style.value = m_document->GetTextLayerStyle(m_layer);
    params.orientation.value = m_document->GetTextLayerOrientation(m_layer);
    params.bend.value = m_document->GetTextLayerBend(m_layer);
    params.hDistortion.value = m_document->GetTextLayerHDistortion(m_layer);
    params.vDistortion.value = m_document->GetTextLayerVDistortion(m_layer);
    params.position.value = m_document->GetLayerOffset(m_layer).topLeft();
    params.textPosition.value = m_document->GetTextLayerOffset(m_layer);
    params.layerName.value = m_document->GetLayerName(m_layer);
}

// The pattern of the plain setters: the field, its bit and a lambda for the layer's current value
// go to UpdateStore. The lambda runs only on the first ParamChange, and without a document it
// supplies a default value as the old one.
bool LayerUpdateTextDataCommand::SetText(const QString& value, UpdateParams which)
{
    return UpdateStore<QString>(
        m_old, m_new, m_flags, &Params::text, TextChanged, value, which,
        [this] { return m_document ? m_document->GetLayerText(m_layer) : QString(); }, UpdateSame<QString>);
}

bool LayerUpdateTextDataCommand::GetText(QString& value, UpdateParams which) const
{
    return UpdateFetch<QString>(m_old, m_new, &Params::text, value, which);
}

bool LayerUpdateTextDataCommand::SetTextFont(const QFont& value, UpdateParams which)
{
    return UpdateStore<QFont>(
        m_old, m_new, m_flags, &Params::font, FontChanged, value, which,
        [this] { return m_document ? m_document->GetLayerFont(m_layer) : QFont(); }, UpdateSame<QFont>);
}

bool LayerUpdateTextDataCommand::GetTextFont(QFont& value, UpdateParams which) const
{
    return UpdateFetch<QFont>(m_old, m_new, &Params::font, value, which);
}

// Only the colour of the layer's brush is kept. SetParams builds a solid brush from it when it
// writes the colour back.
bool LayerUpdateTextDataCommand::SetTextColor(const QColor& value, UpdateParams which)
{
    return UpdateStore<QColor>(
        m_old, m_new, m_flags, &Params::color, ColorChanged, value, which,
        [this] { return m_document ? m_document->GetLayerBrush(m_layer).color() : QColor(); }, UpdateSame<QColor>);
}

bool LayerUpdateTextDataCommand::GetTextColor(QColor& value, UpdateParams which) const
{
    return UpdateFetch<QColor>(m_old, m_new, &Params::color, value, which);
}

bool LayerUpdateTextDataCommand::SetTextStyle(int value, UpdateParams which)
{
    return UpdateStore<int>(
        m_old, m_new, m_flags, &Params::style, StyleChanged, value, which,
        [this] { return m_document ? m_document->GetTextLayerStyle(m_layer) : int(); }, UpdateSame<int>);
}

bool LayerUpdateTextDataCommand::GetTextStyle(int& value, UpdateParams which) const
{
    return UpdateFetch<int>(m_old, m_new, &Params::style, value, which);
}

bool LayerUpdateTextDataCommand::SetTextOrientation(bool value, UpdateParams which)
{
    return UpdateStore<bool>(
        m_old, m_new, m_flags, &Params::orientation, OrientationChanged, value, which,
        [this] { return m_document ? m_document->GetTextLayerOrientation(m_layer) : bool(); }, UpdateSame<bool>);
}

bool LayerUpdateTextDataCommand::GetTextOrientation(bool& value, UpdateParams which) const
{
    return UpdateFetch<bool>(m_old, m_new, &Params::orientation, value, which);
}

bool LayerUpdateTextDataCommand::SetTextBend(double value, UpdateParams which)
{
    return UpdateStore<double>(
        m_old, m_new, m_flags, &Params::bend, BendChanged, value, which,
        [this] { return m_document ? m_document->GetTextLayerBend(m_layer) : double(); }, UpdateSame<double>);
}

bool LayerUpdateTextDataCommand::GetTextBend(double& value, UpdateParams which) const
{
    return UpdateFetch<double>(m_old, m_new, &Params::bend, value, which);
}

bool LayerUpdateTextDataCommand::SetTextHDistortion(double value, UpdateParams which)
{
    return UpdateStore<double>(
        m_old, m_new, m_flags, &Params::hDistortion, HDistortionChanged, value, which,
        [this] { return m_document ? m_document->GetTextLayerHDistortion(m_layer) : double(); }, UpdateSame<double>);
}

bool LayerUpdateTextDataCommand::GetTextHDistortion(double& value, UpdateParams which) const
{
    return UpdateFetch<double>(m_old, m_new, &Params::hDistortion, value, which);
}

bool LayerUpdateTextDataCommand::SetTextVDistortion(double value, UpdateParams which)
{
    return UpdateStore<double>(
        m_old, m_new, m_flags, &Params::vDistortion, VDistortionChanged, value, which,
        [this] { return m_document ? m_document->GetTextLayerVDistortion(m_layer) : double(); }, UpdateSame<double>);
}

bool LayerUpdateTextDataCommand::GetTextVDistortion(double& value, UpdateParams which) const
{
    return UpdateFetch<double>(m_old, m_new, &Params::vDistortion, value, which);
}

// This is the top left corner of the layer's offset rectangle, held apart from the text offset
// that SetTextPosition handles, with a bit of its own.
bool LayerUpdateTextDataCommand::SetPosition(const QPoint& value, UpdateParams which)
{
    return UpdateStore<QPoint>(
        m_old, m_new, m_flags, &Params::position, PositionChanged, value, which,
        [this] { return m_document ? m_document->GetLayerOffset(m_layer).topLeft() : QPoint(); }, UpdateSame<QPoint>);
}

bool LayerUpdateTextDataCommand::GetPosition(QPoint& value, UpdateParams which) const
{
    return UpdateFetch<QPoint>(m_old, m_new, &Params::position, value, which);
}

bool LayerUpdateTextDataCommand::SetTextPosition(const QPoint& value, UpdateParams which)
{
    return UpdateStore<QPoint>(
        m_old, m_new, m_flags, &Params::textPosition, TextPositionChanged, value, which,
        [this] { return m_document ? m_document->GetTextLayerOffset(m_layer) : QPoint(); }, UpdateSame<QPoint>);
}

bool LayerUpdateTextDataCommand::GetTextPosition(QPoint& value, UpdateParams which) const
{
    return UpdateFetch<QPoint>(m_old, m_new, &Params::textPosition, value, which);
}

bool LayerUpdateTextDataCommand::SetLayerName(const QString& value, UpdateParams which)
{
    return UpdateStore<QString>(
        m_old, m_new, m_flags, &Params::layerName, NameChanged, value, which,
        [this] { return m_document ? m_document->GetLayerName(m_layer) : QString(); }, UpdateSame<QString>);
}

bool LayerUpdateTextDataCommand::GetLayerName(QString& value, UpdateParams which) const
{
    return UpdateFetch<QString>(m_old, m_new, &Params::layerName, value, which);
}

// The first ParamChange is what reads the old matrix from the layer, so it has to run before the
// layer's transformation is altered.
bool LayerUpdateTextDataCommand::SetTextTransform(const QMatrix4x4& value, UpdateParams which)
{
    return UpdateStore<QMatrix4x4>(
        m_old, m_new, m_flags, &Params::transform, TransformChanged, value, which,
        [this] { return m_document ? m_document->GetTextLayerTransformation(m_layer) : QMatrix4x4(); },
        UpdateSame<QMatrix4x4>);
}

bool LayerUpdateTextDataCommand::GetTextTransform(QMatrix4x4& value, UpdateParams which) const
{
    return UpdateFetch<QMatrix4x4>(m_old, m_new, &Params::transform, value, which);
}

bool LayerUpdateTextDataCommand::SetRenderMode(int value, UpdateParams which)
{
    return UpdateStore<int>(
        m_old, m_new, m_flags, &Params::renderMode, RenderModeChanged, value, which,
        [this] { return m_document ? m_document->GetTextLayerRenderMode(m_layer) : int(); }, UpdateSame<int>);
}

bool LayerUpdateTextDataCommand::GetRenderMode(int& value, UpdateParams which) const
{
    return UpdateFetch<int>(m_old, m_new, &Params::renderMode, value, which);
}

// Stores a whole font: the one the layer has in the document now, with only the family replaced. A
// size or weight set on this command but not yet applied to the layer is therefore not carried
// over. The answer compares families alone, so it can be true while the fonts differ in size.
bool LayerUpdateTextDataCommand::ReplaceTextFontFamilyFromLayer(const QString& family, UpdateParams which)
{
    QFont font = m_document ? m_document->GetLayerFont(m_layer) : QFont();
    font.setFamily(family);
    return UpdateStore<QFont>(
        m_old, m_new, m_flags, &Params::font, FontChanged, font, which,
        [this] { return m_document ? m_document->GetLayerFont(m_layer) : QFont(); },
        [](const QFont& a, const QFont& b) { return a.family() == b.family(); });
}

// Works like the family variant but replaces the pixel size. A font sized in points reports a
// pixel size of -1, so an old font of that kind differs from a new one with a positive size.
bool LayerUpdateTextDataCommand::ReplaceTextFontSizeFromLayer(int pixelSize, UpdateParams which)
{
    QFont font = m_document ? m_document->GetLayerFont(m_layer) : QFont();
    font.setPixelSize(pixelSize);
    return UpdateStore<QFont>(
        m_old, m_new, m_flags, &Params::font, FontChanged, font, which,
        [this] { return m_document ? m_document->GetLayerFont(m_layer) : QFont(); },
        [](const QFont& a, const QFont& b) { return a.pixelSize() == b.pixelSize(); });
}

bool LayerUpdateTextDataCommand::ReplaceTextFontWeightFromLayer(const QFont& weight, UpdateParams which)
{
    QFont font = m_document ? m_document->GetLayerFont(m_layer) : QFont();
    // The weight is reduced to two steps: 57 gives Normal and 58 gives Bold. Oblique counts as
    // italic, because only StyleNormal turns italic off.
    font.setWeight(weight.weight() > 57 ? QFont::Bold : QFont::Normal);
    font.setItalic(weight.style() != QFont::StyleNormal);
    return UpdateStore<QFont>(
        m_old, m_new, m_flags, &Params::font, FontChanged, font, which,
        [this] { return m_document ? m_document->GetLayerFont(m_layer) : QFont(); },
        [](const QFont& a, const QFont& b) {
            // The old font keeps its own weight, so a layer at 63 does not agree with the Bold
            // stored for it, although both lie above 57.
            return a.weight() == b.weight() && (a.weight() > 57) == (b.weight() > 57) && a.italic() == b.italic();
        });
}

int LayerUpdateTextDataCommand::GetFlags() const
{
    return m_flags;
}

// Replaces the whole mask. Clearing a bit keeps both redo and undo from writing that field, while
// its stored values remain.
void LayerUpdateTextDataCommand::SetFlags(int flags)
{
    m_flags = flags;
}

// Writes the flagged fields of the given set to the layer. Redo and undo use the same mask, so
// undo covers exactly the fields redo wrote as long as the flags do not change in between. A
// raised bit writes the value whether or not its set mark is on. The text goes in last, after the
// font, the layout values and the name.
void LayerUpdateTextDataCommand::SetParams(const Params& params)
{
    if (!m_document)
    {
        KLLayerOps::LogError(kUpdateTextPath, QStringLiteral("Wrong document."));
        return;
    }
    const unsigned int layer = m_layer;
    if (m_flags & FontChanged)
        m_document->SetLayerFont(layer, params.font.value);
    if (m_flags & ColorChanged)
        m_document->SetLayerBrush(layer, QBrush(params.color.value, Qt::SolidPattern));
    if (m_flags & StyleChanged)
        m_document->SetTextLayerStyle(layer, params.style.value);
    if (m_flags & OrientationChanged)
        m_document->SetTextLayerOrientation(layer, params.orientation.value);
    if (m_flags & BendChanged)
        m_document->SetTextLayerBend(layer, params.bend.value);
    if (m_flags & HDistortionChanged)
        m_document->SetTextLayerHDistortion(layer, params.hDistortion.value);
    if (m_flags & VDistortionChanged)
        m_document->SetTextLayerVDistortion(layer, params.vDistortion.value);
    if (m_flags & PositionChanged)
        m_document->SetLayerOffset(layer, params.position.value);
    if (m_flags & TextPositionChanged)
        m_document->SetTextLayerOffset(layer, params.textPosition.value);
    if (m_flags & NameChanged)
        m_document->SetLayerName(layer, params.layerName.value);
    if (m_flags & TransformChanged)
        m_document->SetTextLayerTransformation(layer, params.transform.value);
    if (m_flags & RenderModeChanged)
        m_document->SetTextLayerRenderMode(layer, params.renderMode.value);
    if (m_flags & TextChanged)
        m_document->SetLayerText(layer, params.text.value);
}

void LayerUpdateTextDataCommand::Apply(const Params& params)
{
    // Tested here as well as in SetParams, because the rendering below needs the document too.
    if (!m_document)
    {
        KLLayerOps::LogError(kUpdateTextPath, QStringLiteral("Wrong document."));
        return;
    }
    SetParams(params);
    // One rendering after all fields are in place covers the whole change, however many bits are
    // raised.
    KLLayerOps::RenderTextLayer(m_document, m_layer);
}

// The data argument is ignored: the placeholder holds only the layer ID, and the values come from
// m_new, or from m_old on undo.
void LayerUpdateTextDataCommand::RedoExecute(KeloCommandData*)
{
    Apply(m_new);
}

void LayerUpdateTextDataCommand::UndoExecute(KeloCommandData*)
{
    Apply(m_old);
}
