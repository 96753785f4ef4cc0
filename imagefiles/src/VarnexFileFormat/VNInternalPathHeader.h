#pragma once
// The record of a path block: the path's subpaths as a Qt data stream, its
// name, and how many bytes after the record belong to it. 20 bytes plus the
// path data and the name's UTF-8 bytes; the CRC covers the trailing size
// alone.

#include "VNInternalRecord.h"

#include <QtCore/QByteArray>

class VNInternalPathHeader : public VNInternalRecord
{
public:
    VNInternalPathHeader();

    bool Read(QIODevice* device);
    quint32 CalculateCRC() const override;
    quint64 GetSize() const override;

    // The record's own array, shared rather than copied; valid after the
    // record is gone.
    QByteArray GetPathData() const { return m_pathData; }
    void SetPathData(const QByteArray& data) { m_pathData = data; }
    QString GetName() const;
    void SetName(const QString& name);
    quint64 GetTrailingSize() const { return m_trailingSize; }
    void SetTrailingSize(quint64 size) { m_trailingSize = size; }

protected:
    void PutFields(VNInternalFieldWriter& out) const override;
    bool HasReadableStrings() const override;

private:
    QByteArray m_pathData;
    QByteArray m_name;
    quint64 m_trailingSize = 0;
};
