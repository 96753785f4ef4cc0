#pragma once
// Changes any subset of one text layer's properties. The caller records each
// change through a setter; the command keeps the old and the new value of
// every property it changes and a bit per changed property. Redo applies the
// new values of the changed properties, undo the old ones, and each renders
// the layer again. The document state is left alone.
//
// The command data is a placeholder that names the layer; the values stay in
// the command. GUI thread only.

#include "history_export.h"

#include "KeloCommand.h"

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QMatrix4x4>

class KLDocumentInterface;

class HISTORY_EXPORT LayerUpdateTextDataCommand : public KeloCommand
{
public:
    // Which values a setter or getter addresses.
    enum UpdateParams
    {
        // Setter: records a change (the layer's current value becomes the
        // old value the first time, the argument the new value). Getter:
        // answers false.
        ParamChange = 0,
        ParamNew = 1,
        ParamOld = 2
    };

    // The bits of the change flags.
    enum ChangeFlags
    {
        TextChanged = 0x1,
        FontChanged = 0x2,
        ColorChanged = 0x4,
        StyleChanged = 0x8,
        OrientationChanged = 0x10,
        BendChanged = 0x20,
        HDistortionChanged = 0x40,
        VDistortionChanged = 0x80,
        PositionChanged = 0x100,
        TextPositionChanged = 0x200,
        NameChanged = 0x400,
        TransformChanged = 0x800,
        RenderModeChanged = 0x1000
    };

    // One value with the flag that says whether it was set.
    template <class T>
    struct Value
    {
        T value{};
        bool set = false;
    };

    // One set of text layer values.
    struct Params
    {
        Value<QString> layerName;
        Value<QString> text;
        Value<QFont> font;
        Value<QColor> color;
        Value<int> style;
        Value<bool> orientation;
        Value<double> bend;
        Value<double> hDistortion;
        Value<double> vDistortion;
        Value<QPoint> position;
        Value<QPoint> textPosition;
        Value<QMatrix4x4> transform;
        Value<int> renderMode;
    };

    // Both value sets start with the layer's current values (render mode 0,
    // identity transformation), none of them flagged.
    LayerUpdateTextDataCommand(KLDocumentInterface* document, unsigned int layer);
    ~LayerUpdateTextDataCommand() override;

    // Each answers whether both the old and the new value are set and equal.
    bool SetText(const QString& text, UpdateParams which);
    bool SetTextFont(const QFont& font, UpdateParams which);
    bool SetTextColor(const QColor& color, UpdateParams which);
    bool SetTextStyle(int style, UpdateParams which);
    bool SetTextOrientation(bool orientation, UpdateParams which);
    bool SetTextBend(double bend, UpdateParams which);
    bool SetTextHDistortion(double value, UpdateParams which);
    bool SetTextVDistortion(double value, UpdateParams which);
    bool SetPosition(const QPoint& position, UpdateParams which);
    bool SetTextPosition(const QPoint& position, UpdateParams which);
    bool SetLayerName(const QString& name, UpdateParams which);
    bool SetTextTransform(const QMatrix4x4& transform, UpdateParams which);
    bool SetRenderMode(int mode, UpdateParams which);

    // The layer's current font with one aspect replaced, stored like
    // SetTextFont stores a font. Each answers whether both fonts are set and
    // agree in that aspect. The weight becomes bold (75) above 57, else
    // normal (50), and the style italic for any style but normal.
    bool ReplaceTextFontFamilyFromLayer(const QString& family, UpdateParams which);
    bool ReplaceTextFontSizeFromLayer(int pixelSize, UpdateParams which);
    bool ReplaceTextFontWeightFromLayer(const QFont& font, UpdateParams which);

    // ParamNew and ParamOld give the value and answer true; ParamChange
    // answers false; any other value answers true and gives nothing.
    bool GetText(QString& text, UpdateParams which) const;
    bool GetTextFont(QFont& font, UpdateParams which) const;
    bool GetTextColor(QColor& color, UpdateParams which) const;
    bool GetTextStyle(int& style, UpdateParams which) const;
    bool GetTextOrientation(bool& orientation, UpdateParams which) const;
    bool GetTextBend(double& bend, UpdateParams which) const;
    bool GetTextHDistortion(double& value, UpdateParams which) const;
    bool GetTextVDistortion(double& value, UpdateParams which) const;
    bool GetPosition(QPoint& position, UpdateParams which) const;
    bool GetTextPosition(QPoint& position, UpdateParams which) const;
    bool GetLayerName(QString& name, UpdateParams which) const;
    bool GetTextTransform(QMatrix4x4& transform, UpdateParams which) const;
    bool GetRenderMode(int& mode, UpdateParams which) const;

    int GetFlags() const;
    void SetFlags(int flags);

    // Applies the values of params whose bits are set in the change flags
    // to the layer, the text last.
    void SetParams(const Params& params);

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    void FillParams(Params& params) const;
    void Apply(const Params& params);

    KLDocumentInterface* m_document;
    unsigned int m_layer;
    int m_flags = 0;
    Params m_old;
    Params m_new;
};
