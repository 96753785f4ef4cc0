#pragma once
// The content record of an adjustment layer: the adjustment's id and the
// parameters of the layer's adjustment session as opaque bytes. 12 bytes plus
// the id's UTF-8 bytes and the parameter bytes; the CRC covers the parameter
// byte count and the parameters only.

#include "VNInternalRecord.h"

#include <QtCore/QByteArray>

class VNInternalAdjustmentHeader : public VNInternalRecord
{
public:
    VNInternalAdjustmentHeader();

    // An empty id fails.
    bool Read(QIODevice* device);
    quint32 CalculateCRC() const override;
    quint64 GetSize() const override;

    QString GetAdjustmentID() const;
    void SetAdjustmentID(const QString& id);
    // The record's own array, shared rather than copied: it stays valid after
    // the record is gone, so it may be handed on and kept.
    QByteArray GetParameters() const { return m_parameters; }
    void SetParameters(const QByteArray& parameters) { m_parameters = parameters; }

protected:
    void PutFields(VNInternalFieldWriter& out) const override;
    bool HasReadableStrings() const override;

private:
    QByteArray m_adjustmentID;
    QByteArray m_parameters;
};
