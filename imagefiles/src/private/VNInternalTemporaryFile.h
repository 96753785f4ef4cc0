#pragma once
// The temporary PNG files of the native format: "~varnx{uuid}.png" in the
// user's private temporary folder (mode 0700, owner checked), each created
// exclusively with mode 0600, and removed by its guard on every way out.

#include <QtCore/QString>

namespace VNInternalTemporaryFile
{
// A new empty file; empty, logged under logSource, when the folder cannot be
// made or no name could be created within a bounded number of attempts.
QString Create(const char* logSource);
} // namespace VNInternalTemporaryFile

// Removes a temporary file when it goes out of scope (an empty name: none).
class VNInternalTemporaryGuard
{
public:
    explicit VNInternalTemporaryGuard(const QString& fileName = QString())
        : m_fileName(fileName)
    {
    }
    ~VNInternalTemporaryGuard() { Remove(); }
    VNInternalTemporaryGuard(const VNInternalTemporaryGuard&) = delete;
    VNInternalTemporaryGuard& operator=(const VNInternalTemporaryGuard&) = delete;

    void Reset(const QString& fileName)
    {
        Remove();
        m_fileName = fileName;
    }
    void Remove();
    // Hands the file over: it is no longer removed here.
    QString Release()
    {
        const QString fileName = m_fileName;
        m_fileName.clear();
        return fileName;
    }
    const QString& FileName() const { return m_fileName; }

private:
    QString m_fileName;
};
