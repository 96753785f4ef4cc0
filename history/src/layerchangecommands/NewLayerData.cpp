/*
 * Holds the fields shared by the new-layer data classes: name, index, opacity, blend mode, locks
 * and an optional mask. The values live in a record that the first setter or a read creates, and
 * getters fall back to fixed values without it. Derived classes write their own fields and then
 * call SerializeCommon, and read in the same order through DeserializeCommon. ReleaseSerializeData
 * drops the record and leaves the object empty but usable.
 */
#include "NewLayerData.h"

#include "IReader.h"
#include "IWriter.h"

namespace
{
// These bits are written to the stream as one number, so changing a position changes the meaning
// of data already stored. A mask that is created, enabled and linked gives 4 + 1 + 2 = 7.
const unsigned int kNewLayerMaskEnabled = 1u << 0;
const unsigned int kNewLayerMaskLinked = 1u << 1;
const unsigned int kNewLayerMaskCreated = 1u << 2;
const unsigned int kNewLayerMaskType = 1u << 3;
} // namespace

struct NewLayerData::Values
{
    QString name;
    // A fresh record starts at 0.0, while GetOpacity returns -1.0 when there is no record at all.
    // Setting just the name therefore turns the reported opacity from -1.0 into 0.0.
    double opacity = 0.0;
    unsigned int layer = 0;
    unsigned int blendMode = 0;
    unsigned int locks = 0;
    unsigned int flags = 0;
    Image mask;
    QPoint maskPosition;
};

NewLayerData::NewLayerData() = default;

NewLayerData::~NewLayerData() = default;

// Creates the record on first use. Setters and reads go through here, getters do not, so asking
// for a value never makes an empty object count as filled.
NewLayerData::Values& NewLayerData::Record()
{
    if (!m_values)
        m_values = std::make_unique<Values>();
    return *m_values;
}

void NewLayerData::SetFlag(unsigned int bit, bool on)
{
    unsigned int& flags = Record().flags;
    // Touches just the given bit: with flags at 7, clearing the linked bit gives 7 & ~2 = 5 and
    // leaves created and enabled set.
    flags = on ? (flags | bit) : (flags & ~bit);
}

bool NewLayerData::GetFlag(unsigned int bit) const
{
    // A flag reads as false while there is no record.
    return m_values && (m_values->flags & bit) != 0;
}

void NewLayerData::SetName(const QString& name) { Record().name = name; }
void NewLayerData::SetOpacity(double opacity) { Record().opacity = opacity; }
void NewLayerData::SetLayerID(unsigned int index) { Record().layer = index; }
void NewLayerData::SetBlendMode(unsigned int mode) { Record().blendMode = mode; }
void NewLayerData::SetLocks(unsigned int flags) { Record().locks = flags; }
void NewLayerData::SetMaskCreated(bool created) { SetFlag(kNewLayerMaskCreated, created); }
void NewLayerData::SetMaskEnabled(bool enabled) { SetFlag(kNewLayerMaskEnabled, enabled); }
void NewLayerData::SetMaskLinked(bool linked) { SetFlag(kNewLayerMaskLinked, linked); }
void NewLayerData::SetMaskType(bool type) { SetFlag(kNewLayerMaskType, type); }
void NewLayerData::SetMask(const Image& mask) { Record().mask = mask; }
void NewLayerData::SetMaskPos(const QPoint& position) { Record().maskPosition = position; }

QString NewLayerData::GetName() const { return m_values ? m_values->name : QString(); }
// The negative value lets a caller tell "nothing stored" from a fully transparent layer at 0.0.
double NewLayerData::GetOpacity() const { return m_values ? m_values->opacity : -1.0; }
unsigned int NewLayerData::GetLayerID() const { return m_values ? m_values->layer : 0; }
unsigned int NewLayerData::GetBlendMode() const { return m_values ? m_values->blendMode : 0; }
unsigned int NewLayerData::GetLocks() const { return m_values ? m_values->locks : 0; }
bool NewLayerData::GetMaskCreated() const { return GetFlag(kNewLayerMaskCreated); }
bool NewLayerData::GetMaskEnabled() const { return GetFlag(kNewLayerMaskEnabled); }
bool NewLayerData::GetMaskLinked() const { return GetFlag(kNewLayerMaskLinked); }
bool NewLayerData::GetMaskType() const { return GetFlag(kNewLayerMaskType); }
NewLayerData::Image NewLayerData::GetMask() const { return m_values ? m_values->mask : Image(); }
QPoint NewLayerData::GetMaskPos() const { return m_values ? m_values->maskPosition : QPoint(); }

bool NewLayerData::SerializeCommon(IWriter& writer) const
{
    const Values defaults;
    // Derived data may have its own fields set but no common ones; defaults are then written, so
    // that the reader still finds a complete common part.
    const Values& values = m_values ? *m_values : defaults;
    bool written = writer.WriteString(values.name);
    // Index before opacity, unlike the order in the struct. DeserializeCommon depends on this
    // order, so the two have to change together.
    written = writer.WriteUInt(values.layer) && written;
    written = writer.WriteDouble(values.opacity) && written;
    written = writer.WriteUInt(values.blendMode) && written;
    written = writer.WriteUInt(values.locks) && written;
    written = writer.WriteUInt(values.flags) && written;
    // The image and its position are stored only for a created mask; the flags just written tell
    // the reader whether they follow.
    if (values.flags & kNewLayerMaskCreated)
    {
        written = writer.WriteTiledImage(values.mask) && written;
        written = writer.WritePoint(values.maskPosition) && written;
    }
    return written;
}

bool NewLayerData::DeserializeCommon(IReader& reader)
{
    Values& values = Record();
    // Stops at the first failed read; the fields before it keep their new values.
    if (!(reader.ReadString(values.name) && reader.ReadUInt(values.layer) && reader.ReadDouble(values.opacity) &&
          reader.ReadUInt(values.blendMode) && reader.ReadUInt(values.locks) && reader.ReadUInt(values.flags)))
        return false;
    // No mask data follows in the stream, so reading on would eat into whatever comes next.
    if (!(values.flags & kNewLayerMaskCreated))
        return true;
    return reader.ReadTiledImage(values.mask) && reader.ReadPoint(values.maskPosition);
}

bool NewLayerData::Serialize(IWriter* writer)
{
    // Stricter than SerializeCommon: without a record nothing is written and the result is false.
    return writer && m_values && SerializeCommon(*writer);
}

bool NewLayerData::Deserialize(IReader* reader)
{
    return reader && DeserializeCommon(*reader);
}

void NewLayerData::ReleaseSerializeData()
{
    m_values.reset();
}

unsigned int NewLayerData::GetDataType() const
{
    return DataType;
}
