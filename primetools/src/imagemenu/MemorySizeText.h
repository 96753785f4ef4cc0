#pragma once
// The size of a picture in memory as the size dialogs show it: bytes below
// 1 KB, else kilobytes, megabytes or gigabytes in fixed notation with the
// given number of decimals. The texts are translated in the caller's context.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

QString MemorySizeText(quint64 bytes, int decimals, const char* context);
