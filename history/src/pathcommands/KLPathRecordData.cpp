/*
 * Stores the fields that path and subpath commands record, and streams a chosen subset of them. A
 * derived class passes its list of fields to the constructor, and Serialize and Deserialize both
 * walk that list, so reading follows the order of writing. The values live in one record behind
 * m_values; while it is empty, the getters and Serialize return false. Setters fill the record
 * when a command is recorded, Deserialize when it is loaded, and the commands read it through the
 * getters.
 */
#include "KLPathRecordData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLCommandSupport.h"

// Each getter succeeds once this record exists, whether or not its own field was set, so an index
// nobody stored comes out as -1.
struct KLPathRecordData::Values
{
    int pathIndex = -1;
    int subpathIndex = -1;
    int logicalOp = -1;
    KLPath path;
    QString name;
    QTransform transform;
    KLPathNodes undoPoints;
    KLPathNodes redoPoints;
};

namespace
{
// A null field means there is no record; out then keeps the value the caller gave it. Field is
// deduced from both arguments, so the stored type and the getter's parameter type must be
// identical.
template <class Field>
bool PathRecordGet(const Field* field, Field& out)
{
    if (!field)
        return false;
    out = *field;
    return true;
}
} // namespace

// The order given here is the stream format: changing it for a derived class makes data written
// earlier unreadable. A field left out is neither written nor read, even if it was set.
KLPathRecordData::KLPathRecordData(std::initializer_list<Field> streamOrder)
    : m_streamOrder(streamOrder)
{
}

KLPathRecordData::~KLPathRecordData() = default;

bool KLPathRecordData::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    const Values& values = *m_values;
    bool written = true;
    for (Field field : m_streamOrder)
    {
        switch (field)
        {
        case PathIndexField:
            // The call stands before "&& written" so that it runs even after an earlier failure.
            // The remaining fields are still written, and one failure is enough to make the result
            // false.
            written = writer->WriteInt(values.pathIndex) && written;
            break;
        case SubpathIndexField:
            written = writer->WriteInt(values.subpathIndex) && written;
            break;
        case LogicalOpField:
            written = writer->WriteInt(values.logicalOp) && written;
            break;
        case PathField:
            written = writer->WriteSubpaths(values.path) && written;
            break;
        case NameField:
            written = writer->WriteString(values.name) && written;
            break;
        case TransformField:
            written = writer->WriteTransform(values.transform) && written;
            break;
        case UndoPointsField:
            written = writer->WritePathElements(values.undoPoints) && written;
            break;
        case RedoPointsField:
            written = writer->WritePathElements(values.redoPoints) && written;
            break;
        }
    }
    return written;
}

bool KLPathRecordData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // Fields that are not in the stream order keep what the record already holds.
    Values& values = KLCommandSupport::Record(m_values);
    bool read = true;
    for (Field field : m_streamOrder)
    {
        switch (field)
        {
        // As in Serialize, an earlier failure does not skip this call, so each listed field is
        // tried in turn.
        case PathIndexField:
            read = reader->ReadInt(values.pathIndex) && read;
            break;
        case SubpathIndexField:
            read = reader->ReadInt(values.subpathIndex) && read;
            break;
        case LogicalOpField:
            read = reader->ReadInt(values.logicalOp) && read;
            break;
        case PathField:
            read = reader->ReadSubpaths(values.path) && read;
            break;
        case NameField:
            read = reader->ReadString(values.name) && read;
            break;
        case TransformField:
            read = reader->ReadTransform(values.transform) && read;
            break;
        case UndoPointsField:
            read = reader->ReadPathElements(values.undoPoints) && read;
            break;
        case RedoPointsField:
            read = reader->ReadPathElements(values.redoPoints) && read;
            break;
        }
    }
    return read;
}

// After this the getters return false, so a command that runs without a new Deserialize finds no
// values to apply.
void KLPathRecordData::ReleaseSerializeData()
{
    m_values.reset();
}

void KLPathRecordData::SetPathIndex(int index)
{
    KLCommandSupport::Record(m_values).pathIndex = index;
}

bool KLPathRecordData::GetPathIndex(int& index) const
{
    return PathRecordGet(m_values ? &m_values->pathIndex : nullptr, index);
}

void KLPathRecordData::SetSubpathIndex(int index)
{
    KLCommandSupport::Record(m_values).subpathIndex = index;
}

bool KLPathRecordData::GetSubpathIndex(int& index) const
{
    return PathRecordGet(m_values ? &m_values->subpathIndex : nullptr, index);
}

void KLPathRecordData::SetLogicalOp(int op)
{
    KLCommandSupport::Record(m_values).logicalOp = op;
}

bool KLPathRecordData::GetLogicalOp(int& op) const
{
    return PathRecordGet(m_values ? &m_values->logicalOp : nullptr, op);
}

// KLPath has to be this same list type, since GetPath hands both to one template parameter. The
// int beside each node list is carried along unread here.
void KLPathRecordData::SetPath(const QList<QPair<QList<KLPathElement>, int>>& path)
{
    KLCommandSupport::Record(m_values).path = path;
}

bool KLPathRecordData::GetPath(QList<QPair<QList<KLPathElement>, int>>& path) const
{
    return PathRecordGet(m_values ? &m_values->path : nullptr, path);
}

void KLPathRecordData::SetPathName(const QString& name)
{
    KLCommandSupport::Record(m_values).name = name;
}

bool KLPathRecordData::GetPathName(QString& name) const
{
    return PathRecordGet(m_values ? &m_values->name : nullptr, name);
}

void KLPathRecordData::SetTransform(const QTransform& transform)
{
    KLCommandSupport::Record(m_values).transform = transform;
}

bool KLPathRecordData::GetTransform(QTransform& transform) const
{
    return PathRecordGet(m_values ? &m_values->transform : nullptr, transform);
}

// Undo and redo points are separate fields; a record that needs a single list, such as an inserted
// subpath, uses this one.
void KLPathRecordData::SetUndoData(const QList<KLPathElement>& points)
{
    KLCommandSupport::Record(m_values).undoPoints = points;
}

bool KLPathRecordData::GetUndoData(QList<KLPathElement>& points) const
{
    return PathRecordGet(m_values ? &m_values->undoPoints : nullptr, points);
}

void KLPathRecordData::SetRedoData(const QList<KLPathElement>& points)
{
    KLCommandSupport::Record(m_values).redoPoints = points;
}

bool KLPathRecordData::GetRedoData(QList<KLPathElement>& points) const
{
    return PathRecordGet(m_values ? &m_values->redoPoints : nullptr, points);
}
