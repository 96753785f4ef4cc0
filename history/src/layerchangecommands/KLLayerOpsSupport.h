#pragma once
// What the layer operation commands share: the check of the data the
// serializer lends together with the document, the document state counter,
// and the typed writes and reads of their values.

#include "KeloCommandData.h"

#include <QtCore/QString>

class IReader;
class IWriter;
class KLDocumentInterface;
class QByteArray;

namespace KLLayerOps
{
// data as Data when it is not null and carries Data's type number and there
// is a document; otherwise logs message under path and answers null.
template <class Data>
Data* Checked(const KLDocumentInterface* document, KeloCommandData* data, const char* path, const QString& message);

// Logs message under path (the error form of the log line).
void LogError(const char* path, const QString& message);

// Moves the document's change counter by delta.
void ShiftState(KLDocumentInterface* document, int delta);

// Renders the text layer at index from its properties, with the render mode
// the layer now has; the helper write-locks the layer itself.
void RenderTextLayer(KLDocumentInterface* document, unsigned int index);

// One value written or read with the kind its type names.
bool Write(IWriter& writer, unsigned int value);
bool Write(IWriter& writer, double value);
bool Write(IWriter& writer, const QString& value);
bool Write(IWriter& writer, const QByteArray& value);
bool Read(IReader& reader, unsigned int& value);
bool Read(IReader& reader, double& value);
bool Read(IReader& reader, QString& value);
bool Read(IReader& reader, QByteArray& value);
// A bool as the int 0 or 1; any other int reads back as true.
bool WriteFlag(IWriter& writer, bool value);
bool ReadFlag(IReader& reader, bool& value);

template <class Data>
Data* Checked(const KLDocumentInterface* document, KeloCommandData* data, const char* path, const QString& message)
{
    if (!document || !data || data->GetDataType() != Data::DataType)
    {
        LogError(path, message);
        return nullptr;
    }
    return static_cast<Data*>(data);
}
} // namespace KLLayerOps
