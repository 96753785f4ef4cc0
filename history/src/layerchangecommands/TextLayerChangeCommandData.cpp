/*
 * Carries one edit of a text layer as pairs of values, the state after the edit and the state
 * before it, together with the layer's index. TextLayerChangeCommand fills the first half when a
 * transaction ends and picks one half for a redo or undo. The values sit in a record that setters
 * and Deserialize create and ReleaseSerializeData drops; getters work without it and return
 * defaults. Serialize and Deserialize share one fixed field order.
 */
#include "TextLayerChangeCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLLayerOpsSupport.h"

// Each property stands next to its undo twin, and the stream keeps the same order. A new property
// needs both fields, both accessor pairs and matching lines in Serialize and Deserialize.
struct TextLayerChangeCommandData::Values
{
    QString text;
    QString undoText;
    QFont font;
    QFont undoFont;
    QBrush brush;
    QBrush undoBrush;
    QPoint position;
    QPoint undoPosition;
    int style = 0;
    int undoStyle = 0;
    int renderMode = 0;
    int undoRenderMode = 0;
    // Means "no layer". Zero would not do as the default, because the command accepts index 0 when
    // it is a text layer.
    unsigned int layerID = 0xFFFFFFFFu;
    double bend = 0.0;
    double undoBend = 0.0;
    double hDistortion = 0.0;
    double undoHDistortion = 0.0;
    double vDistortion = 0.0;
    double undoVDistortion = 0.0;
    QMatrix4x4 transformation;
    QMatrix4x4 undoTransformation;
    bool orientation = false;
    bool undoOrientation = false;
};

TextLayerChangeCommandData::TextLayerChangeCommandData() = default;

TextLayerChangeCommandData::~TextLayerChangeCommandData() = default;

// The only place that creates the record. Once it exists, Serialize writes the whole set,
// including fields that were never set.
TextLayerChangeCommandData::Values& TextLayerChangeCommandData::Record()
{
    if (!m_values)
        m_values = std::make_unique<Values>();
    return *m_values;
}

void TextLayerChangeCommandData::SetText(const QString& value)
{
    // Creates the record if needed; all other fields then start at their defaults.
    Record().text = value;
}

QString TextLayerChangeCommandData::GetText() const
{
    // Reads without creating the record, so a getter call does not change what Serialize does.
    return m_values ? m_values->text : QString();
}

void TextLayerChangeCommandData::SetUndoText(const QString& value)
{
    // Independent of SetText: neither setter copies its value to the other half.
    Record().undoText = value;
}

QString TextLayerChangeCommandData::GetUndoText() const
{
    return m_values ? m_values->undoText : QString();
}

void TextLayerChangeCommandData::SetFont(const QFont& value)
{
    Record().font = value;
}

QFont TextLayerChangeCommandData::GetFont() const
{
    // Without a record the result is a default QFont, meaning the application's default font.
    return m_values ? m_values->font : QFont();
}

void TextLayerChangeCommandData::SetUndoFont(const QFont& value)
{
    Record().undoFont = value;
}

QFont TextLayerChangeCommandData::GetUndoFont() const
{
    return m_values ? m_values->undoFont : QFont();
}

void TextLayerChangeCommandData::SetBrush(const QBrush& value)
{
    Record().brush = value;
}

QBrush TextLayerChangeCommandData::GetBrush() const
{
    // A default QBrush has the style Qt::NoBrush, so it paints nothing.
    return m_values ? m_values->brush : QBrush();
}

void TextLayerChangeCommandData::SetUndoBrush(const QBrush& value)
{
    Record().undoBrush = value;
}

QBrush TextLayerChangeCommandData::GetUndoBrush() const
{
    return m_values ? m_values->undoBrush : QBrush();
}

void TextLayerChangeCommandData::SetPosition(const QPoint& value)
{
    Record().position = value;
}

QPoint TextLayerChangeCommandData::GetPosition() const
{
    // The fallback is the point (0, 0), the same as in a fresh record, so a caller cannot tell
    // "not set" from a real zero offset.
    return m_values ? m_values->position : QPoint();
}

void TextLayerChangeCommandData::SetUndoPosition(const QPoint& value)
{
    Record().undoPosition = value;
}

QPoint TextLayerChangeCommandData::GetUndoPosition() const
{
    return m_values ? m_values->undoPosition : QPoint();
}

void TextLayerChangeCommandData::SetStyle(int value)
{
    // Stored as given, without a range check; the value goes to the document unchanged on redo.
    Record().style = value;
}

int TextLayerChangeCommandData::GetStyle() const
{
    return m_values ? m_values->style : 0;
}

void TextLayerChangeCommandData::SetUndoStyle(int value)
{
    Record().undoStyle = value;
}

int TextLayerChangeCommandData::GetUndoStyle() const
{
    // Zero both without a record and in a fresh one.
    return m_values ? m_values->undoStyle : 0;
}

void TextLayerChangeCommandData::SetRenderMode(int value)
{
    Record().renderMode = value;
}

int TextLayerChangeCommandData::GetRenderMode() const
{
    return m_values ? m_values->renderMode : 0;
}

void TextLayerChangeCommandData::SetUndoRenderMode(int value)
{
    Record().undoRenderMode = value;
}

int TextLayerChangeCommandData::GetUndoRenderMode() const
{
    return m_values ? m_values->undoRenderMode : 0;
}

void TextLayerChangeCommandData::SetLayerID(unsigned int value)
{
    // One index serves both halves, since redo and undo work on the same layer.
    Record().layerID = value;
}

unsigned int TextLayerChangeCommandData::GetLayerID() const
{
    // Gives the same "no layer" value as a fresh record, so the command turns the data away in
    // both cases.
    return m_values ? m_values->layerID : 0xFFFFFFFFu;
}

void TextLayerChangeCommandData::SetBend(double value)
{
    // Bend and the two distortions are kept as doubles exactly as given, with no clamping.
    Record().bend = value;
}

double TextLayerChangeCommandData::GetBend() const
{
    return m_values ? m_values->bend : 0.0;
}

void TextLayerChangeCommandData::SetUndoBend(double value)
{
    Record().undoBend = value;
}

double TextLayerChangeCommandData::GetUndoBend() const
{
    // An undo value that was never set reads as 0.0, and an undo would then write 0.0 into the
    // layer.
    return m_values ? m_values->undoBend : 0.0;
}

void TextLayerChangeCommandData::SetHDistortion(double value)
{
    Record().hDistortion = value;
}

double TextLayerChangeCommandData::GetHDistortion() const
{
    return m_values ? m_values->hDistortion : 0.0;
}

void TextLayerChangeCommandData::SetUndoHDistortion(double value)
{
    Record().undoHDistortion = value;
}

double TextLayerChangeCommandData::GetUndoHDistortion() const
{
    return m_values ? m_values->undoHDistortion : 0.0;
}

void TextLayerChangeCommandData::SetVDistortion(double value)
{
    Record().vDistortion = value;
}

double TextLayerChangeCommandData::GetVDistortion() const
{
    return m_values ? m_values->vDistortion : 0.0;
}

void TextLayerChangeCommandData::SetUndoVDistortion(double value)
{
    Record().undoVDistortion = value;
}

double TextLayerChangeCommandData::GetUndoVDistortion() const
{
    return m_values ? m_values->undoVDistortion : 0.0;
}

void TextLayerChangeCommandData::SetTransformation(const QMatrix4x4& value)
{
    Record().transformation = value;
}

QMatrix4x4 TextLayerChangeCommandData::GetTransformation() const
{
    // Falls back to the identity matrix, which is what a default QMatrix4x4 holds.
    return m_values ? m_values->transformation : QMatrix4x4();
}

void TextLayerChangeCommandData::SetUndoTransformation(const QMatrix4x4& value)
{
    Record().undoTransformation = value;
}

QMatrix4x4 TextLayerChangeCommandData::GetUndoTransformation() const
{
    return m_values ? m_values->undoTransformation : QMatrix4x4();
}

void TextLayerChangeCommandData::SetOrientation(bool value)
{
    // Kept as a bool here and turned into a stored form only by WriteFlag and ReadFlag.
    Record().orientation = value;
}

bool TextLayerChangeCommandData::GetOrientation() const
{
    return m_values ? m_values->orientation : false;
}

void TextLayerChangeCommandData::SetUndoOrientation(bool value)
{
    Record().undoOrientation = value;
}

bool TextLayerChangeCommandData::GetUndoOrientation() const
{
    return m_values ? m_values->undoOrientation : false;
}

bool TextLayerChangeCommandData::Serialize(IWriter* writer)
{
    // Data without a record is reported as a failure, with nothing written.
    if (!writer || !m_values)
        return false;
    const Values& values = *m_values;
    bool written = true;
    // Value first, undo value second, for each property. The call stands left of &&, so later
    // fields are still written after a failure and the result stays false.
    written = writer->WriteString(values.text) && written;
    written = writer->WriteString(values.undoText) && written;
    written = writer->WriteFont(values.font) && written;
    written = writer->WriteFont(values.undoFont) && written;
    written = writer->WriteBrush(values.brush) && written;
    written = writer->WriteBrush(values.undoBrush) && written;
    written = writer->WritePoint(values.position) && written;
    written = writer->WritePoint(values.undoPosition) && written;
    written = writer->WriteInt(values.style) && written;
    written = writer->WriteInt(values.undoStyle) && written;
    written = writer->WriteInt(values.renderMode) && written;
    written = writer->WriteInt(values.undoRenderMode) && written;
    // The single field without an undo twin, placed between the ints and the doubles; Deserialize
    // expects it there.
    written = writer->WriteUInt(values.layerID) && written;
    written = writer->WriteDouble(values.bend) && written;
    written = writer->WriteDouble(values.undoBend) && written;
    written = writer->WriteDouble(values.hDistortion) && written;
    written = writer->WriteDouble(values.undoHDistortion) && written;
    written = writer->WriteDouble(values.vDistortion) && written;
    written = writer->WriteDouble(values.undoVDistortion) && written;
    written = writer->WriteMatrix(values.transformation) && written;
    written = writer->WriteMatrix(values.undoTransformation) && written;
    written = KLLayerOps::WriteFlag(*writer, values.orientation) && written;
    written = KLLayerOps::WriteFlag(*writer, values.undoOrientation) && written;
    return written;
}

bool TextLayerChangeCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // An existing record is reused and overwritten field by field.
    Values& values = Record();
    // The stream has no field names, so this order must match Serialize exactly. Reading stops at
    // the first failure: if undoFont fails, both texts and the font are already replaced and the
    // rest keeps its former values. A caller should therefore not use the data after a false
    // result.
    return reader->ReadString(values.text) &&
           reader->ReadString(values.undoText) &&
           reader->ReadFont(values.font) &&
           reader->ReadFont(values.undoFont) &&
           reader->ReadBrush(values.brush) &&
           reader->ReadBrush(values.undoBrush) &&
           reader->ReadPoint(values.position) &&
           reader->ReadPoint(values.undoPosition) &&
           reader->ReadInt(values.style) &&
           reader->ReadInt(values.undoStyle) &&
           reader->ReadInt(values.renderMode) &&
           reader->ReadInt(values.undoRenderMode) &&
           reader->ReadUInt(values.layerID) &&
           reader->ReadDouble(values.bend) &&
           reader->ReadDouble(values.undoBend) &&
           reader->ReadDouble(values.hDistortion) &&
           reader->ReadDouble(values.undoHDistortion) &&
           reader->ReadDouble(values.vDistortion) &&
           reader->ReadDouble(values.undoVDistortion) &&
           reader->ReadMatrix(values.transformation) &&
           reader->ReadMatrix(values.undoTransformation) &&
           KLLayerOps::ReadFlag(*reader, values.orientation) &&
           KLLayerOps::ReadFlag(*reader, values.undoOrientation);
}

void TextLayerChangeCommandData::ReleaseSerializeData()
{
    // Afterwards GetLayerID returns 0xFFFFFFFF again, so a redo or undo is refused until
    // Deserialize or the setters have filled the data.
    m_values.reset();
}

unsigned int TextLayerChangeCommandData::GetDataType() const
{
    return DataType;
}
