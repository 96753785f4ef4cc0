#pragma once
// The layer record at the start of a layer block: the layer's kind, where its
// content record and mask record lie behind this record, how many bytes of
// the block follow it, and the layer's name, opacity, blend mode, lock flags
// and visibility. 63 bytes plus the name's UTF-8 bytes.

#include "VNInternalRecord.h"

#include <QtCore/QByteArray>

class VNInternalLayerHeader : public VNInternalRecord
{
public:
    VNInternalLayerHeader();

    bool Read(QIODevice* device);
    quint64 GetSize() const override;

    // The kind as stored (VNInternalLayerKind for the kinds in use).
    quint16 GetKind() const { return m_kind; }
    void SetKind(quint16 kind) { m_kind = kind; }
    quint64 GetMaskRecordSize() const { return m_maskRecordSize; }
    void SetMaskRecordSize(quint64 size) { m_maskRecordSize = size; }
    quint64 GetMaskRecordOffset() const { return m_maskRecordOffset; }
    void SetMaskRecordOffset(quint64 offset) { m_maskRecordOffset = offset; }
    quint64 GetContentRecordSize() const { return m_contentRecordSize; }
    void SetContentRecordSize(quint64 size) { m_contentRecordSize = size; }
    quint64 GetContentRecordOffset() const { return m_contentRecordOffset; }
    void SetContentRecordOffset(quint64 offset) { m_contentRecordOffset = offset; }
    quint64 GetPayloadSize() const { return m_payloadSize; }
    void SetPayloadSize(quint64 size) { m_payloadSize = size; }
    QString GetName() const;
    void SetName(const QString& name);
    double GetOpacity() const { return m_opacity; }
    void SetOpacity(double opacity) { m_opacity = opacity; }
    quint16 GetBlendMode() const { return m_blendMode; }
    void SetBlendMode(quint16 mode) { m_blendMode = mode; }
    quint16 GetLockFlags() const { return m_lockFlags; }
    void SetLockFlags(quint16 flags) { m_lockFlags = flags; }
    quint8 GetVisible() const { return m_visible; }
    void SetVisible(quint8 visible) { m_visible = visible; }

protected:
    void PutFields(VNInternalFieldWriter& out) const override;
    bool HasReadableStrings() const override;

private:
    quint16 m_kind = 0;
    quint64 m_maskRecordSize = 0;
    quint64 m_maskRecordOffset = 0;
    quint64 m_contentRecordSize = 0;
    quint64 m_contentRecordOffset = 0;
    quint64 m_payloadSize = 0;
    QByteArray m_name;
    double m_opacity = 0.0;
    quint16 m_blendMode = 0;
    quint16 m_lockFlags = 0;
    quint8 m_visible = 0;
};
