#pragma once
// The content record of a text layer: everything that makes the text
// editable again (position, font, render mode, colour, warp, the text, its
// transformation and position); no pixels. 199 bytes plus the UTF-8 bytes of
// the font family and of the text.

#include "VNInternalRecord.h"

#include <QtCore/QByteArray>
#include <QtGui/QMatrix4x4>

#include <array>

class VNInternalTextHeader : public VNInternalRecord
{
public:
    VNInternalTextHeader();

    // An empty font family is accepted with a "Warning." log line.
    bool Read(QIODevice* device);
    quint64 GetSize() const override;

    qint32 GetX() const { return m_x; }
    void SetX(qint32 x) { m_x = x; }
    qint32 GetY() const { return m_y; }
    void SetY(qint32 y) { m_y = y; }
    QString GetFontFamily() const;
    void SetFontFamily(const QString& family);
    // Bit 0 slanted, bit 1 underlined.
    quint16 GetFontFlags() const { return m_fontFlags; }
    void SetFontFlags(quint16 flags) { m_fontFlags = flags; }
    qint32 GetFontWeight() const { return m_fontWeight; }
    void SetFontWeight(qint32 weight) { m_fontWeight = weight; }
    qint32 GetPointSize() const { return m_pointSize; }
    void SetPointSize(qint32 size) { m_pointSize = size; }
    // The layer's render mode minus 1, as stored.
    quint8 GetRenderMode() const { return m_renderMode; }
    void SetRenderMode(quint8 mode) { m_renderMode = mode; }
    // A QRgb value, alpha included.
    quint32 GetColor() const { return m_color; }
    void SetColor(quint32 color) { m_color = color; }
    quint16 GetWarpStyle() const { return m_warpStyle; }
    void SetWarpStyle(quint16 style) { m_warpStyle = style; }
    quint16 GetWarpOrientation() const { return m_warpOrientation; }
    void SetWarpOrientation(quint16 orientation) { m_warpOrientation = orientation; }
    double GetBend() const { return m_bend; }
    void SetBend(double bend) { m_bend = bend; }
    double GetHDistortion() const { return m_hDistortion; }
    void SetHDistortion(double distortion) { m_hDistortion = distortion; }
    double GetVDistortion() const { return m_vDistortion; }
    void SetVDistortion(double distortion) { m_vDistortion = distortion; }
    QString GetText() const;
    void SetText(const QString& text);
    // The sixteen stored values in QMatrix4x4::copyDataTo order, narrowed to
    // single precision on the way out and widened on the way in.
    QMatrix4x4 GetTransformation() const;
    void SetTransformation(const QMatrix4x4& matrix);
    qint32 GetTextX() const { return m_textX; }
    void SetTextX(qint32 x) { m_textX = x; }
    qint32 GetTextY() const { return m_textY; }
    void SetTextY(qint32 y) { m_textY = y; }

protected:
    void PutFields(VNInternalFieldWriter& out) const override;
    bool HasReadableStrings() const override;

private:
    qint32 m_x = 0;
    qint32 m_y = 0;
    QByteArray m_fontFamily;
    quint16 m_fontFlags = 0;
    qint32 m_fontWeight = 0;
    qint32 m_pointSize = 0;
    quint8 m_renderMode = 0;
    quint32 m_color = 0;
    quint16 m_warpStyle = 0;
    quint16 m_warpOrientation = 0;
    double m_bend = 0.0;
    double m_hDistortion = 0.0;
    double m_vDistortion = 0.0;
    QByteArray m_text;
    std::array<double, 16> m_transformation{};
    qint32 m_textX = 0;
    qint32 m_textY = 0;
};
