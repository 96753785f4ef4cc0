#pragma once
// The data of a new layer of any kind, as NewLayerCommand creates it. Each
// class keeps its values in a record of its own that the first of its
// setters (or Deserialize) creates and ReleaseSerializeData frees; a derived
// class has its own record and that of NewLayerData. Without a record the
// getters answer the defaults (empty, (0, 0), the identity, zero), and
// GetOpacity answers -1. Images are kept as shared copies. A derived class
// writes its own values first, then the common part; Serialize answers false,
// writing nothing, without the class's own record. Not copyable.

#include "history_export.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "KeloCommandData.h"

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QMatrix4x4>

#include <memory>

class HISTORY_EXPORT NewLayerData : public KeloCommandData
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr unsigned int DataType = 33;

    NewLayerData();
    ~NewLayerData() override;
    NewLayerData(const NewLayerData&) = delete;
    NewLayerData& operator=(const NewLayerData&) = delete;

    void SetName(const QString& name);
    void SetOpacity(double opacity);
    void SetLayerID(unsigned int index);
    void SetBlendMode(unsigned int mode);
    void SetLocks(unsigned int flags);
    void SetMaskCreated(bool created);
    void SetMaskEnabled(bool enabled);
    void SetMaskLinked(bool linked);
    void SetMaskType(bool type);
    void SetMask(const Image& mask);
    void SetMaskPos(const QPoint& position);
    QString GetName() const;
    double GetOpacity() const;
    unsigned int GetLayerID() const;
    unsigned int GetBlendMode() const;
    unsigned int GetLocks() const;
    bool GetMaskCreated() const;
    bool GetMaskEnabled() const;
    bool GetMaskLinked() const;
    bool GetMaskType() const;
    Image GetMask() const;
    QPoint GetMaskPos() const;

    // name, index, opacity, blend mode, locks, flags; then, only with the
    // created bit, the mask and its position.
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

protected:
    // The common part alone (the defaults without a record).
    bool SerializeCommon(IWriter& writer) const;
    bool DeserializeCommon(IReader& reader);

private:
    struct Values;
    Values& Record();
    void SetFlag(unsigned int bit, bool on);
    bool GetFlag(unsigned int bit) const;

    std::unique_ptr<Values> m_values;
};

// A new raster layer: its pixels and position.
class HISTORY_EXPORT NewRasterLayerData : public NewLayerData
{
public:
    static constexpr unsigned int DataType = 34;

    NewRasterLayerData();
    ~NewRasterLayerData() override;

    void SetRaster(const Image& value);
    Image GetRaster() const;
    void SetRasterPos(const QPoint& value);
    QPoint GetRasterPos() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    Values& Record();

    std::unique_ptr<Values> m_own;
};

// A new text layer: its text, font, brush, text position and deformation.
class HISTORY_EXPORT NewTextLayerData : public NewLayerData
{
public:
    static constexpr unsigned int DataType = 35;

    NewTextLayerData();
    ~NewTextLayerData() override;

    void SetText(const QString& value);
    QString GetText() const;
    void SetFont(const QFont& value);
    QFont GetFont() const;
    void SetBrush(const QBrush& value);
    QBrush GetBrush() const;
    void SetPosition(const QPoint& value);
    QPoint GetPosition() const;
    void SetStyle(int value);
    int GetStyle() const;
    void SetRenderMode(int value);
    int GetRenderMode() const;
    void SetBend(double value);
    double GetBend() const;
    void SetHDistortion(double value);
    double GetHDistortion() const;
    void SetVDistortion(double value);
    double GetVDistortion() const;
    void SetTransformation(const QMatrix4x4& value);
    QMatrix4x4 GetTransformation() const;
    void SetOrientation(bool value);
    bool GetOrientation() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    Values& Record();

    std::unique_ptr<Values> m_own;
};

// A new adjustment layer: the id of its adjustment and the adjustment's
// session data for it.
class HISTORY_EXPORT NewAdjustmentLayerData : public NewLayerData
{
public:
    static constexpr unsigned int DataType = 27;

    NewAdjustmentLayerData();
    ~NewAdjustmentLayerData() override;

    void SetAdjustmentID(const QString& value);
    QString GetAdjustmentID() const;
    void SetParams(const QByteArray& value);
    QByteArray GetParams() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    Values& Record();

    std::unique_ptr<Values> m_own;
};
