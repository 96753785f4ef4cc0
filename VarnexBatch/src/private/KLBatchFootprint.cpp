#include "KLBatchFootprint.h"

#include <QtCore/QVector>
#include <QtCore/QXmlStreamReader>

namespace
{
// Measured in the server's resident memory, with four paused runs of each
// shape of batch. An element holds its node in the parsed document and, as
// an entry, its node in the input tree (with its bookmark and the map of
// seven roles) and its place in the run's two lists of input files. Every
// element counts as an entry, so that no text holds more entries than
// counted.
constexpr qint64 footprintEntryBytes = 1536;
// An attribute's node in the parsed document, the hash entry that finds it
// by name, and its name and value kept as strings with their headers.
constexpr qint64 footprintAttributeBytes = 768;
// A character of the text is held in the message that brought it, in the
// text taken out of it, in the parser's buffer and, read, in a string of the
// parsed document that the batch keeps.
constexpr qint64 footprintCharacterBytes = 6;
// A folder's output path is made once for its files and once with the
// output folder in front, each a string of its own, and its name waits
// beside them until its turn comes.
constexpr qint64 footprintFolderBytes = 160;
constexpr qint64 footprintFolderCharacterBytes = 4;

// The length of the name that a folder of the path adds to its output path.
qint64 FootprintFolderName(const QStringRef& path)
{
    return path.size() - path.lastIndexOf(QLatin1Char('/')) - 1;
}
} // namespace

qint64 KLBatchFootprint::HeldBytes(const QString& text)
{
    qint64 elements = 0;
    qint64 attributes = 0;
    qint64 folders = 0;
    // The output paths of the folders, without the output folder, and the
    // longest output folder named.
    qint64 folderPaths = 0;
    qint64 outputFolder = 0;
    // The length of the output path of every open element's folder.
    QVector<qint64> paths;
    QXmlStreamReader reader(text);
    while (!reader.atEnd())
    {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD && !reader.entityDeclarations().isEmpty())
            break; // refused unread: nothing is expanded
        if (token == QXmlStreamReader::EndElement && !paths.isEmpty())
            paths.removeLast();
        if (token != QXmlStreamReader::StartElement)
        {
            // Comments, instructions and text between the elements are
            // nodes of the parsed document too.
            if (token == QXmlStreamReader::Comment || token == QXmlStreamReader::ProcessingInstruction
                || (token == QXmlStreamReader::Characters && !reader.isWhitespace()))
                ++elements;
            continue;
        }
        ++elements;
        const QXmlStreamAttributes read = reader.attributes();
        attributes += read.size();
        qint64 path = paths.isEmpty() ? 0 : paths.last();
        const QStringRef name = reader.qualifiedName();
        if (name == QLatin1String("inputElement") && read.value(QLatin1String("type")).toInt() == 0)
        {
            // A folder's files go into its output path, whatever folder
            // structure the output settings name further on.
            path += 1 + FootprintFolderName(read.value(QLatin1String("fileName")));
            ++folders;
            folderPaths += path;
        }
        else if (name == QLatin1String("folder"))
            outputFolder = qMax<qint64>(outputFolder, read.value(QLatin1String("fileName")).size());
        paths.append(path);
    }
    return elements * footprintEntryBytes + attributes * footprintAttributeBytes
        + footprintCharacterBytes * qint64(text.size()) + folders * footprintFolderBytes
        + footprintFolderCharacterBytes * (folderPaths + folders * (outputFolder + 1));
}
