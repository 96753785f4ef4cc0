#pragma once
// One brush tool's presets: brushes made by the application's brush factory,
// each under an id of its own, read from and written to the tool's preset
// file. The ids live in memory only; reading a file gives its presets new ids
// in file order. Used on the GUI thread only.

#include <QtCore/QUuid>

#include <map>
#include <vector>

class IBrush;
class QIODevice;

class VNBrushPresetManager
{
public:
    VNBrushPresetManager();
    // Releases every stored brush through the factory.
    ~VNBrushPresetManager();

    // Stores a copy of the brush under a new id; the null id without a
    // factory, for a null brush or when the copy fails.
    QUuid AddPreset(const IBrush* brush);
    // In ascending order, which is the order the presets were added in.
    std::vector<QUuid> GetPresetIds() const;
    // The stored brush (the store keeps it), or null.
    IBrush* GetPreset(const QUuid& id) const;
    void RemovePreset(const QUuid& id);

    // Reads a preset file into the store; false for an unusable device or a
    // wrong header. Records that cannot be read are skipped.
    bool Read(QIODevice* device);
    // Writes the header and every preset; false for an unusable device or a
    // short header.
    bool Write(QIODevice* device) const;

    VNBrushPresetManager(const VNBrushPresetManager&) = delete;
    VNBrushPresetManager& operator=(const VNBrushPresetManager&) = delete;

private:
    QUuid NextId();
    bool ReadBrush(IBrush*& out, QIODevice* device);
    bool WriteBrush(const IBrush* brush, QIODevice* device) const;

    std::map<QUuid, IBrush*> presets;
    quint64 idCounter = 0;
};
