#pragma once
// Which raw processor the camera raw reader makes for each read: the LibRaw
// processor, unless a test has put a factory of its own in place.

#include <QtCore/QString>

#include <functional>
#include <memory>

class QObject;
class VNRAWProcessor;

namespace VNImageFilesRAWReaderHook
{
using Factory = std::function<std::unique_ptr<VNRAWProcessor>(const QString& fileName, QObject* owner)>;

// Replaces the processor of every following read; an empty factory brings
// the LibRaw processor back.
void SetProcessorFactory(const Factory& factory);
std::unique_ptr<VNRAWProcessor> MakeProcessor(const QString& fileName, QObject* owner);
} // namespace VNImageFilesRAWReaderHook
