#pragma once
// The parts of a file that a check of its header and structure reads, read
// from the file where the check asks for them and nowhere else: the size of
// a picture is answered without reading its pixels, however large the file
// and wherever its header lies in it (a TIFF file's directory often follows
// its pixels).

#include "VNImageFilesReadFile.h"
#include "VNImageFilesTiffEntry.h"

#include <QtCore/QFile>
#include <QtCore/QString>

#include <map>
#include <vector>

#include <sys/stat.h>

class VNImageFilesFileParts
{
public:
    VNImageFilesFileParts() = default;
    VNImageFilesFileParts(const VNImageFilesFileParts&) = delete;
    VNImageFilesFileParts& operator=(const VNImageFilesFileParts&) = delete;

    // Opens the file as VNImageFilesReadFile::Open does; an empty file is
    // refused too. reason says why it is not open.
    VNImageFilesReadFile::Opened Open(const QString& fileName, QString& reason);
    quint64 Size() const { return quint64(m_opened.st_size); }
    // The count bytes at at, valid until the next call; null past the end of
    // the file, or when it could not be read (Error then says why).
    const unsigned char* At(quint64 at, quint64 count);
    // At, for the checks that read through a function.
    VNImageFilesTiffEntry::BytesAt Bytes();
    // The system's error of a read that failed; 0 when none did.
    int Error() const { return m_error; }
    // Whether the file is the version that was opened (its size, its times),
    // so that what was read of it is of one version.
    bool Unchanged() const;

private:
    const unsigned char* Block(quint64 index);

    QFile m_file;
    struct stat m_opened = {};
    // The blocks read, by their index; a block never moves once read.
    std::map<quint64, std::vector<unsigned char>> m_blocks;
    // A range that spans blocks, joined.
    std::vector<unsigned char> m_joined;
    int m_error = 0;
};
