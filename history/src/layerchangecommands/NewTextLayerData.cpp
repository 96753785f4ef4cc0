/*
 * Keeps everything needed to build a text layer again: the text, its look, its placement and its
 * distortion, beside the common fields of NewLayerData. NewLayerCommand fills it from the document
 * at the end of a transaction and reads it back when a redo has to create the layer. Setters and
 * reads create the own record on demand, and getters return defaults without it. Serialize and
 * Deserialize go through the fields in one fixed order, with the common part at the end.
 */
#include "NewLayerData.h"

#include "IReader.h"
#include "IWriter.h"

namespace
{
// The orientation is stored as an int; anything but 0 reads back as true.
bool ReadOrientation(IReader& reader, bool& value)
{
    // Read into a local first, so that value keeps its old content when the read fails.
    int stored = 0;
    if (!reader.ReadInt(stored))
        return false;
    value = stored != 0;
    return true;
}
} // namespace

// Own fields only; name, index, opacity, blend mode, locks and mask belong to the record of the
// base class. The plain numbers have initialisers that match what the getters return without a
// record.
struct NewTextLayerData::Values
{
    QString text;
    QFont font;
    QBrush brush;
    QPoint position;
    int style = 0;
    int renderMode = 0;
    double bend = 0.0;
    double hDistortion = 0.0;
    double vDistortion = 0.0;
    // A default QMatrix4x4 is the identity, so a layer without a stored transformation is left
    // undistorted by it.
    QMatrix4x4 transformation;
    bool orientation = false;
};

NewTextLayerData::NewTextLayerData() = default;

NewTextLayerData::~NewTextLayerData() = default;

// Makes the record that Serialize insists on, so a single setter call is enough for the whole set
// to be written, with defaults for the rest.
NewTextLayerData::Values& NewTextLayerData::Record()
{
    if (!m_own)
        m_own = std::make_unique<Values>();
    return *m_own;
}

// Only the text is stored; the shortened layer name is worked out by NewLayerCommand and set
// through SetName.
void NewTextLayerData::SetText(const QString& value) { Record().text = value; }
QString NewTextLayerData::GetText() const { return m_own ? m_own->text : QString(); }
void NewTextLayerData::SetFont(const QFont& value) { Record().font = value; }
// Without a record this is a default QFont, which takes the application's default font.
QFont NewTextLayerData::GetFont() const { return m_own ? m_own->font : QFont(); }
void NewTextLayerData::SetBrush(const QBrush& value) { Record().brush = value; }
QBrush NewTextLayerData::GetBrush() const { return m_own ? m_own->brush : QBrush(); }
void NewTextLayerData::SetPosition(const QPoint& value) { Record().position = value; }
QPoint NewTextLayerData::GetPosition() const { return m_own ? m_own->position : QPoint(); }
void NewTextLayerData::SetStyle(int value) { Record().style = value; }
int NewTextLayerData::GetStyle() const { return m_own ? m_own->style : 0; }
void NewTextLayerData::SetRenderMode(int value) { Record().renderMode = value; }
int NewTextLayerData::GetRenderMode() const { return m_own ? m_own->renderMode : 0; }
void NewTextLayerData::SetBend(double value) { Record().bend = value; }
double NewTextLayerData::GetBend() const { return m_own ? m_own->bend : 0.0; }
void NewTextLayerData::SetHDistortion(double value) { Record().hDistortion = value; }
double NewTextLayerData::GetHDistortion() const { return m_own ? m_own->hDistortion : 0.0; }
void NewTextLayerData::SetVDistortion(double value) { Record().vDistortion = value; }
double NewTextLayerData::GetVDistortion() const { return m_own ? m_own->vDistortion : 0.0; }
void NewTextLayerData::SetTransformation(const QMatrix4x4& value) { Record().transformation = value; }
// Falls back to the identity matrix, the same value a fresh record holds.
QMatrix4x4 NewTextLayerData::GetTransformation() const { return m_own ? m_own->transformation : QMatrix4x4(); }
void NewTextLayerData::SetOrientation(bool value) { Record().orientation = value; }
bool NewTextLayerData::GetOrientation() const { return m_own ? m_own->orientation : false; }

bool NewTextLayerData::Serialize(IWriter* writer)
{
    // Common fields alone do not count: if only the name was set, there is no own record and
    // nothing is written.
    if (!writer || !m_own)
        return false;
    const Values& values = *m_own;
    bool written = writer->WriteString(values.text);
    // Each later write stands left of &&, so it runs even after a failure and the result turns
    // false for good.
    written = writer->WriteFont(values.font) && written;
    written = writer->WriteBrush(values.brush) && written;
    written = writer->WritePoint(values.position) && written;
    written = writer->WriteInt(values.style) && written;
    written = writer->WriteInt(values.renderMode) && written;
    written = writer->WriteDouble(values.bend) && written;
    written = writer->WriteDouble(values.hDistortion) && written;
    written = writer->WriteDouble(values.vDistortion) && written;
    written = writer->WriteMatrix(values.transformation) && written;
    // Stored as 1 or 0 to fit ReadOrientation, which takes an int.
    written = writer->WriteInt(values.orientation ? 1 : 0) && written;
    return SerializeCommon(*writer) && written;
}

bool NewTextLayerData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Values& values = Record();
    // Has to keep the order of Serialize, since the stream is read purely by position. A failure
    // at the brush, for example, leaves text and font replaced and the later fields as they were.
    return reader->ReadString(values.text) &&
           reader->ReadFont(values.font) &&
           reader->ReadBrush(values.brush) &&
           reader->ReadPoint(values.position) &&
           reader->ReadInt(values.style) &&
           reader->ReadInt(values.renderMode) &&
           reader->ReadDouble(values.bend) &&
           reader->ReadDouble(values.hDistortion) &&
           reader->ReadDouble(values.vDistortion) &&
           reader->ReadMatrix(values.transformation) &&
           ReadOrientation(*reader, values.orientation) &&
           DeserializeCommon(*reader);
}

void NewTextLayerData::ReleaseSerializeData()
{
    // The getters return defaults again after this, so the command must not build a layer from the
    // data until it has been read back.
    m_own.reset();
    NewLayerData::ReleaseSerializeData();
}

unsigned int NewTextLayerData::GetDataType() const
{
    return DataType;
}
