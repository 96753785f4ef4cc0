#pragma once
// The stored records that the stream tests walk through: per data class a
// filled object (made on a test document), an empty one to read into, the
// kinds of its writes in order and the byte offset of one count in its
// bytes (-1 for a record without counts) with its value. Each test file of a command
// family adds its own cases.

#include "KLDocumentInterface.h"
#include "KeloCommandData.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

struct StreamCase
{
    KeloCommandData* (*make)(KLDocumentInterface*) = nullptr;
    KeloCommandData* (*blank)() = nullptr;
    QStringList calls;
    int countOffset = -1;
    // The count found there in the filled object's bytes.
    int countValue = 0;
};

using StreamCaseTable = QMap<QString, StreamCase>;

void AddSampleStreamCases(StreamCaseTable& cases);
void AddChannelStreamCases(StreamCaseTable& cases);
void AddPathStreamCases(StreamCaseTable& cases);
void AddStyleStreamCases(StreamCaseTable& cases);
