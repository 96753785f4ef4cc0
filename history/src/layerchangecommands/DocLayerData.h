#pragma once
// The snapshot of one layer that a crop keeps for its undo: the mask part
// that every layer has, and per kind the raster layer's image, the text
// layer's transformations or nothing more for an adjustment layer. Each
// record writes and reads itself in the crop's stream form.

#include "KLDocumentInterface.h"

#include <QtGui/QTransform>

#include <memory>

class IReader;
class IWriter;

class DocLayerData
{
public:
    using Image = KLDocumentInterface::Image;

    enum Kind
    {
        RasterKind = 1,
        TextKind = 2,
        AdjustmentKind = 3
    };

    virtual ~DocLayerData();
    DocLayerData(const DocLayerData&) = delete;
    DocLayerData& operator=(const DocLayerData&) = delete;

    // A new record of kind; null for any other value.
    static std::unique_ptr<DocLayerData> Make(int kind);

    int GetKind() const { return m_kind; }
    const QRect& GetMaskRect() const { return m_maskRect; }
    const Image& GetMaskImage() const { return m_maskImage; }
    bool GetHasMask() const { return m_hasMask; }
    // The mask fields change only when hasMask is set.
    void SetMask(bool hasMask, const QRect& rect, const Image& image);
    // The mask fields reach the arguments only when the record has a mask.
    void CopyMask(bool& hasMask, QRect& rect, Image& image) const;

    // Kind, the kind's own fields, the mask flag and the mask when there is
    // one; false at the first failed write (nothing more is written).
    bool Write(IWriter* writer) const;
    // The fields after the kind, in the same order.
    bool Read(IReader* reader);

protected:
    explicit DocLayerData(int kind);

private:
    virtual bool WriteOwn(IWriter* writer) const = 0;
    virtual bool ReadOwn(IReader* reader) = 0;

    QRect m_maskRect;
    Image m_maskImage;
    bool m_hasMask = false;
    int m_kind;
};

class RasterDocData : public DocLayerData
{
public:
    RasterDocData();

    QRect layerRect;
    Image layerImage;

private:
    bool WriteOwn(IWriter* writer) const override;
    bool ReadOwn(IReader* reader) override;
};

class TextDocData : public DocLayerData
{
public:
    TextDocData();

    QTransform layerTransform;
    QTransform fullTransform;
    QRect layerRect;

private:
    bool WriteOwn(IWriter* writer) const override;
    bool ReadOwn(IReader* reader) override;
};

class AdjustmentDocData : public DocLayerData
{
public:
    AdjustmentDocData();

private:
    bool WriteOwn(IWriter* writer) const override;
    bool ReadOwn(IReader* reader) override;
};
