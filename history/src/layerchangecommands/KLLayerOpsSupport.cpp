/*
 * Supplies the non-template helpers of the layer operation commands: logging, the state counter,
 * text rendering and typed stream access. The Write and Read overloads let template code pick the
 * stream call by the value's type alone.
 */
#include "KLLayerOpsSupport.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLDocumentInterface.h"
#include "KLImageHelper.h"
#include "KLLog.h"

namespace KLLayerOps
{
void LogError(const char* path, const QString& message)
{
    KL_LOG_ERROR(path, message);
}

void ShiftState(KLDocumentInterface* document, int delta)
{
    document->SetDocumentState(document->GetDocumentState() + delta);
}

void RenderTextLayer(KLDocumentInterface* document, unsigned int index)
{
    KLImageHelper helper;
    helper.InitHelper(document, index);
    // The mode is taken from the layer at this moment, so a command has to set a new mode before
    // calling this.
    helper.SetRenderMode(document->GetTextLayerRenderMode(index));
    QTransform used;
    helper.drawImage(document, index, QTransform(), used, false, false);
}

// The argument's exact type selects the overload; a plain int or bool would be ambiguous between
// unsigned int and double, so bools go through WriteFlag.
bool Write(IWriter& writer, unsigned int value)
{
    return writer.WriteUInt(value);
}

bool Write(IWriter& writer, double value)
{
    return writer.WriteDouble(value);
}

bool Write(IWriter& writer, const QString& value)
{
    return writer.WriteString(value);
}

bool Write(IWriter& writer, const QByteArray& value)
{
    return writer.WriteByteArray(value);
}

bool Read(IReader& reader, unsigned int& value)
{
    return reader.ReadUInt(value);
}

bool Read(IReader& reader, double& value)
{
    return reader.ReadDouble(value);
}

bool Read(IReader& reader, QString& value)
{
    return reader.ReadString(value);
}

bool Read(IReader& reader, QByteArray& value)
{
    return reader.ReadByteArray(value);
}

bool WriteFlag(IWriter& writer, bool value)
{
    return writer.WriteInt(value ? 1 : 0);
}

bool ReadFlag(IReader& reader, bool& value)
{
    int stored = 0;
    // On a failed read the caller's value stays unchanged.
    if (!reader.ReadInt(stored))
        return false;
    value = stored != 0;
    return true;
}
} // namespace KLLayerOps
