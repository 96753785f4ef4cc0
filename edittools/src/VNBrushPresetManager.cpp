/*
 * Keeps brush presets in a map and moves them to and from a device. A preset file is a plain text
 * header followed by one record per brush: its type id as a QDataStream string, then whatever the
 * brush serializes itself. Brushes are created, cloned and released through the application's
 * factory, so the store changes little without one.
 */
#include "VNBrushPresetManager.h"

#include "IBrush.h"
#include "IBrushFactory.h"
#include "KLLog.h"
#include "VNApplication.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

namespace
{
const char* const PresetManagerLogPath = "src\\VNBrushPresetManager";
const char PresetManagerHeader[] = "VNBrushPresetManager 1.00000";
// The terminating zero is left out: the array has 29 bytes, and 28 of them are written and
// compared.
constexpr int PresetManagerHeaderLength = sizeof(PresetManagerHeader) - 1;

void PresetManagerPrepare(QDataStream& stream)
{
    // Version and byte order are fixed so that the type id strings read the same whichever Qt or
    // machine wrote them. Reading and writing both pass through here and must keep doing so.
    stream.setVersion(QDataStream::Qt_5_5);
    stream.setByteOrder(QDataStream::BigEndian);
}
} // namespace

VNBrushPresetManager::VNBrushPresetManager() = default;

VNBrushPresetManager::~VNBrushPresetManager()
{
    KL_LOG_ERROR(PresetManagerLogPath, QStringLiteral("Destroy"));
    IBrushFactory* factory = VNApplication::GetBrushFactory();
    if (factory)
    {
        for (const auto& preset : presets)
            if (!factory->ReleaseBrush(preset.second))
                KL_LOG_ERROR(PresetManagerLogPath, QStringLiteral("Error when release brush preset table."));
        presets.clear();
        KL_LOG_ERROR(PresetManagerLogPath, QStringLiteral("Destroyed"));
    }
    presets.clear();
}

QUuid VNBrushPresetManager::NextId()
{
    const quint64 value = idCounter++;
    return QUuid(0, 0, 0, 0, 0, 0, 0, 0, quint8(value >> 16), quint8(value >> 8), quint8(value));
}

QUuid VNBrushPresetManager::AddPreset(const IBrush* brush)
{
    IBrushFactory* factory = VNApplication::GetBrushFactory();
    if (!factory || !brush)
        return QUuid();
    IBrush* copy = factory->CloneBrush(brush);
    if (!copy)
    {
        KL_LOG_ERROR(PresetManagerLogPath, QStringLiteral("Error to create brush preset."));
        return QUuid();
    }
    // The id is drawn only once the copy exists, so a failed clone leaves both the map and the
    // counter as they were.
    const QUuid id = NextId();
    presets[id] = copy;
    return id;
}

std::vector<QUuid> VNBrushPresetManager::GetPresetIds() const
{
    std::vector<QUuid> ids;
    ids.reserve(presets.size());
    for (const auto& preset : presets)
        ids.push_back(preset.first);
    return ids;
}

IBrush* VNBrushPresetManager::GetPreset(const QUuid& id) const
{
    const auto found = presets.find(id);
    return found == presets.end() ? nullptr : found->second;
}

void VNBrushPresetManager::RemovePreset(const QUuid& id)
{
    IBrushFactory* factory = VNApplication::GetBrushFactory();
    const auto found = presets.find(id);
    if (!factory || found == presets.end())
        return;
    // A refused release is logged, and the entry is erased all the same.
    if (!factory->ReleaseBrush(found->second))
        KL_LOG_ERROR(PresetManagerLogPath, QStringLiteral("Error when release brush preset table."));
    presets.erase(found);
}

bool VNBrushPresetManager::Read(QIODevice* device)
{
    if (!device)
    {
        KL_LOG_ERROR(PresetManagerLogPath, QStringLiteral("Can't serialize to null device."));
        return false;
    }
    if (!device->isReadable())
    {
        KL_LOG_ERROR(PresetManagerLogPath, QStringLiteral("IO Device not provide read functionality."));
        return false;
    }
    QDataStream stream(device);
    PresetManagerPrepare(stream);
    // Raw bytes without a length prefix. A device holding fewer than 28 bytes gives a short count
    // and is turned down like one with the wrong text.
    char header[PresetManagerHeaderLength];
    if (stream.readRawData(header, PresetManagerHeaderLength) != PresetManagerHeaderLength
        || QLatin1String(header, PresetManagerHeaderLength) != QLatin1String(PresetManagerHeader))
        return false;
    while (!device->atEnd())
    {
        // Records carry no length, so after a failed one the reading goes on from wherever the
        // device stopped. The position is noted to tell that case from a device that no longer
        // moves, which would keep this loop running for ever.
        const qint64 before = device->pos();
        IBrush* brush = nullptr;
        if (ReadBrush(brush, device))
            presets[NextId()] = brush;
        else if (device->pos() == before)
            break; // a device that gives nothing more (a failing one) ends the reading
    }
    return true;
}

bool VNBrushPresetManager::ReadBrush(IBrush*& out, QIODevice* device)
{
    out = nullptr;
    IBrushFactory* factory = VNApplication::GetBrushFactory();
    if (factory)
    {
        // QDataStream reads nothing ahead, so a new stream for each record picks up exactly at the
        // device's position, and the brush can then go on reading from the device directly.
        QDataStream stream(device);
        PresetManagerPrepare(stream);
        QString kind;
        stream >> kind;
        // A cut-off type id sets the stream's status, and then no brush is created.
        if (stream.status() == QDataStream::Ok)
            out = factory->CreateBrush(kind);
        if (out && out->Deserialize(device))
            return true;
        // A brush that was created but could not read its data goes back to the factory; the
        // caller gets null along with false and has nothing to release.
        if (out)
            factory->ReleaseBrush(out);
        out = nullptr;
    }
    KL_LOG_ERROR(PresetManagerLogPath,
                 QStringLiteral("Deserialize error: ptr=%1").arg(reinterpret_cast<quintptr>(factory)));
    return false;
}

bool VNBrushPresetManager::Write(QIODevice* device) const
{
    if (!device)
    {
        KL_LOG_ERROR(PresetManagerLogPath, QStringLiteral("Can't serialize to null device."));
        return false;
    }
    if (!device->isWritable())
    {
        KL_LOG_ERROR(PresetManagerLogPath, QStringLiteral("IO Device not provide write functionality."));
        return false;
    }
    QDataStream stream(device);
    PresetManagerPrepare(stream);
    if (stream.writeRawData(PresetManagerHeader, PresetManagerHeaderLength) != PresetManagerHeaderLength)
        return false;
    for (const auto& preset : presets)
        if (preset.second && !WriteBrush(preset.second, device))
            KL_LOG_ERROR(PresetManagerLogPath,
                         QStringLiteral("Error serialize brush. Type ID: %1").arg(preset.second->GetTypeID()));
    return true;
}

bool VNBrushPresetManager::WriteBrush(const IBrush* brush, QIODevice* device) const
{
    if (!brush)
        return true;
    QDataStream stream(device);
    PresetManagerPrepare(stream);
    // The type id has to come first, since ReadBrush needs it to create the brush that then reads
    // the rest.
    stream << brush->GetTypeID();
    return stream.status() == QDataStream::Ok && brush->Serialize(device);
}
