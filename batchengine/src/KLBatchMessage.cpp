/*
 * Turns batch messages into the text that names them in transit and back again, and error codes
 * into translated descriptions. A name is simply the enum value in decimal, so both ends must
 * agree on the numbering.
 */
#include "KLBatchMessage.h"

#include <QtCore/QObject>

const char* const KLBatchMessage::ServerListening = "listening\n";

QString KLBatchMessage::Name(Message message)
{
    return QString::number(int(message));
}

KLBatchMessage::Message KLBatchMessage::FromName(const QString& name)
{
    bool ok = false;
    // Empty or non-numeric text leaves ok false. The range test then keeps a number before
    // StartSession or after CloseServer from being cast to a Message.
    const int value = name.toInt(&ok, 10);
    if (!ok || value < StartSession || value > CloseServer)
        return NoMessage;
    return Message(value);
}

QString KLBatchMessage::ErrorDescription(Error error)
{
    // There is no default case: a code not listed here leaves the switch and gets the unknown
    // error text.
    switch (error)
    {
    case NoError:
        return QObject::tr("No error.");
    case UnsupportedInputFormat:
        return QObject::tr("Unsupported input format.");
    case ReadFileError:
        return QObject::tr("Error reading file.");
    case UnsupportedOutputFormat:
        return QObject::tr("Unsupported output format.");
    case WriteOutputFormatError:
        return QObject::tr("Error writing output format.");
    case EmptyBatchDocument:
        return QObject::tr("Empty batch document.");
    case ReadOutputSettingsError:
        return QObject::tr("Error reading output settings.");
    case NoAdjustmentManager:
        return QObject::tr("Adjustment manager does not exist.");
    case NoAdjustment:
        return QObject::tr("Adjustment does not exist.");
    case ApplyAdjustmentError:
        return QObject::tr("Apply adjustment error.");
    case ImageTooLarge:
        return QObject::tr("Image too large.");
    case FileNameExists:
        return QObject::tr("File name already exists.");
    }
    return QObject::tr("Unknown error.");
}
