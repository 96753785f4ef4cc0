#pragma once
// Where a brush tool's preset file lies and how it is loaded and saved: the
// user's copy directly in the user data folder, the shipped copy in the
// resource folder's "settings" folder. An unreadable user copy is kept as
// ".bak" and replaced by the shipped one; a save replaces the file only once
// it is written whole.

#include <QtCore/QString>

#include <memory>

class VNBrushPresetManager;

namespace VNBrushPresetFile
{
// The tool's presets from the user's copy (made from the shipped copy when
// missing); empty when neither can be read.
std::unique_ptr<VNBrushPresetManager> Load(const QString& userFolder, const QString& resourceFolder,
                                           const QString& fileName);
// Writes the presets to the user's copy; false, with the old file kept byte
// for byte, when the file cannot be opened, written or replaced, and for a
// null store.
bool Save(const VNBrushPresetManager* store, const QString& userFolder, const QString& fileName);
} // namespace VNBrushPresetFile
