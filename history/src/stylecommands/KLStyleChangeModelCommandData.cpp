/*
 * Stores effect lists for two kinds of style change: one with the style's name and id and an id
 * per effect, the other with only each effect's bytes and flag. Both keep an undo and a redo list
 * of the same record type and share the helpers that write, read and index such lists. A withUid
 * flag tells the helpers whether effect ids are part of the stream. Effects are identified by
 * position, so the order of the Add calls is the order in which they are later applied.
 */
#include "KLStyleChangeModelCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLCommandSupport.h"

#include <QtCore/QList>

// The records are members of the data classes' private values, so they
// need a name that links outside this file.
namespace KLStyleModelRecords
{
// The field order matters, as the Add methods fill it by position with {uid, data, enabled}.
struct StyleModelEffect
{
    QString uid;
    QByteArray data;
    bool enabled = false;
};

using StyleModelEffects = QList<StyleModelEffect>;
} // namespace KLStyleModelRecords

namespace
{
using KLStyleModelRecords::StyleModelEffect;
using KLStyleModelRecords::StyleModelEffects;

// The count, then per effect its id (when withUid), bytes and flag as an
// int; stops at the first failed write.
bool StyleModelWrite(IWriter* writer, const StyleModelEffects& effects, bool withUid)
{
    if (!writer->WriteInt(effects.size()))
        return false;
    for (const StyleModelEffect& effect : effects)
    {
        // With withUid false the id is skipped without counting as a failure. Two effects then
        // make five values, the count plus two each; with ids they make seven.
        if ((withUid && !writer->WriteString(effect.uid)) || !writer->WriteByteArray(effect.data)
            || !writer->WriteInt(effect.enabled ? 1 : 0))
            return false;
    }
    return true;
}

// Empties effects and appends every effect read whole; stops at the first
// failed read.
bool StyleModelRead(IReader* reader, StyleModelEffects& effects, bool withUid)
{
    effects.clear();
    int count = 0;
    // A count of 0 succeeds with an empty list, while a negative one is refused before the loop.
    if (!reader->ReadInt(count) || count < 0)
        return false;
    for (int entry = 0; entry < count; ++entry)
    {
        // Filled apart from the list and appended only when complete, so a failed read in the
        // third effect leaves the first two and no half-read entry.
        StyleModelEffect effect;
        int enabled = 0;
        if ((withUid && !reader->ReadString(effect.uid)) || !reader->ReadByteArray(effect.data)
            || !reader->ReadInt(enabled))
            return false;
        effect.enabled = enabled != 0;
        effects.append(effect);
    }
    return true;
}

// Returns null for a missing list or an index outside 0 to size - 1, which lets the getters pass
// on any index. The pointer leads into the list and holds only until the list changes.
const StyleModelEffect* StyleModelAt(const StyleModelEffects* effects, int index)
{
    return effects && index >= 0 && index < effects->size() ? &effects->at(index) : nullptr;
}
} // namespace

struct KLStyleChangeModelCommandData::Values
{
    KLStyleModelRecords::StyleModelEffects undoEffects;
    KLStyleModelRecords::StyleModelEffects redoEffects;
    QString undoName;
    QString undoUID;
    QString redoName;
    QString redoUID;
};

// Uses the same record type as above, but the uid of each effect stays empty here.
struct KLStyleChangeModelParamsCommandData::Values
{
    KLStyleModelRecords::StyleModelEffects undoEffects;
    KLStyleModelRecords::StyleModelEffects redoEffects;
};

KLStyleChangeModelCommandData::KLStyleChangeModelCommandData() = default;

KLStyleChangeModelCommandData::~KLStyleChangeModelCommandData() = default;

void KLStyleChangeModelCommandData::SetUndoStyleName(const QString& name)
{
    KLCommandSupport::Record(m_values).undoName = name;
}

void KLStyleChangeModelCommandData::SetUndoStyleUID(const QString& uid)
{
    KLCommandSupport::Record(m_values).undoUID = uid;
}

void KLStyleChangeModelCommandData::SetRedoStyleName(const QString& name)
{
    KLCommandSupport::Record(m_values).redoName = name;
}

void KLStyleChangeModelCommandData::SetRedoStyleUID(const QString& uid)
{
    KLCommandSupport::Record(m_values).redoUID = uid;
}

// Appends without looking for duplicates; the same effect added twice takes two positions. There
// is no call to clear the undo list short of releasing the record or reading a new one.
void KLStyleChangeModelCommandData::AddUndoEffect(const QString& uid, const QByteArray& data, bool enabled)
{
    KLCommandSupport::Record(m_values).undoEffects.append({uid, data, enabled});
}

void KLStyleChangeModelCommandData::AddRedoEffect(const QString& uid, const QByteArray& data, bool enabled)
{
    KLCommandSupport::Record(m_values).redoEffects.append({uid, data, enabled});
}

// Empties only the effects; the redo name and id stay until they are set again. Afterwards the
// redo count is 0, not -1.
void KLStyleChangeModelCommandData::ClearRedoData()
{
    KLCommandSupport::Record(m_values).redoEffects.clear();
}

QString KLStyleChangeModelCommandData::GetUndoStyleName() const
{
    return m_values ? m_values->undoName : QString();
}

QString KLStyleChangeModelCommandData::GetUndoStyleUID() const
{
    return m_values ? m_values->undoUID : QString();
}

QString KLStyleChangeModelCommandData::GetRedoStyleName() const
{
    return m_values ? m_values->redoName : QString();
}

QString KLStyleChangeModelCommandData::GetRedoStyleUID() const
{
    return m_values ? m_values->redoUID : QString();
}

// Tells no record (-1) from a record without effects (0). A loop from 0 up to the count does
// nothing in either case.
int KLStyleChangeModelCommandData::GetUndoEffectCount() const
{
    return m_values ? m_values->undoEffects.size() : -1;
}

int KLStyleChangeModelCommandData::GetRedoEffectCount() const
{
    return m_values ? m_values->redoEffects.size() : -1;
}

// On false the three outputs keep what the caller put in them.
bool KLStyleChangeModelCommandData::GetUndoEffect(int index, QString& uid, QByteArray& data, bool& enabled) const
{
    const StyleModelEffect* effect = StyleModelAt(m_values ? &m_values->undoEffects : nullptr, index);
    if (!effect)
        return false;
    uid = effect->uid;
    data = effect->data;
    enabled = effect->enabled;
    return true;
}

bool KLStyleChangeModelCommandData::GetRedoEffect(int index, QString& uid, QByteArray& data, bool& enabled) const
{
    const StyleModelEffect* effect = StyleModelAt(m_values ? &m_values->redoEffects : nullptr, index);
    if (!effect)
        return false;
    uid = effect->uid;
    data = effect->data;
    enabled = effect->enabled;
    return true;
}

bool KLStyleChangeModelCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    const Values& values = *m_values;
    // The && chain stops at the first failed write, so nothing follows a broken field. The undo
    // list comes before the redo list, each led by its own count.
    return writer->WriteString(values.undoName) && writer->WriteString(values.undoUID)
           && writer->WriteString(values.redoName) && writer->WriteString(values.redoUID)
           && StyleModelWrite(writer, values.undoEffects, true) && StyleModelWrite(writer, values.redoEffects, true);
}

bool KLStyleChangeModelCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Values& values = KLCommandSupport::Record(m_values);
    // Has to follow the order of Serialize exactly. Reading stops at the first failure, and the
    // fields after that point keep their earlier values.
    return reader->ReadString(values.undoName) && reader->ReadString(values.undoUID)
           && reader->ReadString(values.redoName) && reader->ReadString(values.redoUID)
           && StyleModelRead(reader, values.undoEffects, true) && StyleModelRead(reader, values.redoEffects, true);
}

void KLStyleChangeModelCommandData::ReleaseSerializeData()
{
    // From here on the getters return empty strings, -1 or false until a setter or Deserialize
    // fills the data again.
    m_values.reset();
}

unsigned int KLStyleChangeModelCommandData::GetDataType() const
{
    return DataType;
}

KLStyleChangeModelParamsCommandData::KLStyleChangeModelParamsCommandData() = default;

KLStyleChangeModelParamsCommandData::~KLStyleChangeModelParamsCommandData() = default;

void KLStyleChangeModelParamsCommandData::AddUndoEffect(const QByteArray& data, bool enabled)
{
    // The empty id only fills the first slot of the shared record; it is neither written to the
    // stream nor returned by a getter.
    KLCommandSupport::Record(m_values).undoEffects.append({QString(), data, enabled});
}

void KLStyleChangeModelParamsCommandData::AddRedoEffect(const QByteArray& data, bool enabled)
{
    KLCommandSupport::Record(m_values).redoEffects.append({QString(), data, enabled});
}

void KLStyleChangeModelParamsCommandData::ClearRedoData()
{
    KLCommandSupport::Record(m_values).redoEffects.clear();
}

int KLStyleChangeModelParamsCommandData::GetUndoEffectCount() const
{
    // The -1 matters to a caller that compares the count with a number of rows: a missing record
    // cannot pass for an empty style.
    return m_values ? m_values->undoEffects.size() : -1;
}

int KLStyleChangeModelParamsCommandData::GetRedoEffectCount() const
{
    return m_values ? m_values->redoEffects.size() : -1;
}

bool KLStyleChangeModelParamsCommandData::GetUndoEffect(int index, QByteArray& data, bool& enabled) const
{
    const StyleModelEffect* effect = StyleModelAt(m_values ? &m_values->undoEffects : nullptr, index);
    if (!effect)
        return false;
    data = effect->data;
    enabled = effect->enabled;
    return true;
}

bool KLStyleChangeModelParamsCommandData::GetRedoEffect(int index, QByteArray& data, bool& enabled) const
{
    const StyleModelEffect* effect = StyleModelAt(m_values ? &m_values->redoEffects : nullptr, index);
    if (!effect)
        return false;
    data = effect->data;
    enabled = effect->enabled;
    return true;
}

bool KLStyleChangeModelParamsCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    // The false here and in Deserialize must agree. If only one side handled ids, the reader would
    // take an effect's bytes for its id and lose its place in the stream.
    return StyleModelWrite(writer, m_values->undoEffects, false)
           && StyleModelWrite(writer, m_values->redoEffects, false);
}

bool KLStyleChangeModelParamsCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // The lists are emptied by StyleModelRead as each one is reached, so reading into used data
    // replaces effects instead of adding to them.
    Values& values = KLCommandSupport::Record(m_values);
    return StyleModelRead(reader, values.undoEffects, false) && StyleModelRead(reader, values.redoEffects, false);
}

void KLStyleChangeModelParamsCommandData::ReleaseSerializeData()
{
    m_values.reset();
}

unsigned int KLStyleChangeModelParamsCommandData::GetDataType() const
{
    return DataType;
}
