#pragma once
// The machinery every brush of this plug-in shares: the parameter set with its
// defaults and change rules, the lazily rebuilt caches of the tip image, the
// outline and the previews, the size dynamics and the round record of the
// settings. A kind's private part adds its tip picture and outline rule
// (MakeImage, MakeShape) and its record's tag.

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QTransform>

class QIODevice;

class BrushPrivate
{
public:
    enum Stale
    {
        StaleImage = 1,
        StalePreview = 2,
        StaleShape = 4,
        StaleAll = StaleImage | StalePreview | StaleShape
    };

    explicit BrushPrivate(const QString& name);
    // Copies the settings; the caches start empty and stale.
    BrushPrivate(const BrushPrivate& other);
    BrushPrivate& operator=(const BrushPrivate&) = delete;
    virtual ~BrushPrivate();

    // The largest size the tools offer. A record may carry any size up to the
    // int range and keeps it; the tip and its outline are drawn at most this
    // large, so that no stored size sizes an allocation beyond what a tool
    // can set.
    static constexpr int LargestDrawnSize = 2500;
    static int DrawnTipSize(int size);

    virtual bool SupportsHardness() const = 0;
    virtual bool Serialize(QIODevice* device) const = 0;
    virtual bool Deserialize(QIODevice* device) = 0;
    // The tip at a size in a colour; null for a size of 0 or less.
    virtual QImage MakeImage(int size, const QColor& color) const = 0;
    // The outline at a size, starting at (0, 0); empty for a size of 0 or less.
    virtual QPainterPath MakeShape(int size) const = 0;

    const QImage& GetImage() const;
    const QPainterPath& GetShape() const;
    const QIcon& GetIcon(const QColor& color) const;
    const QPixmap& GetPixmap(const QColor& color) const;
    int GetSizeAtStep(int step) const;
    QImage GetImageAtStep(int step) const;

    void SetAngle(double value);
    void SetFlipX(bool value);
    void SetFlipY(bool value);
    void SetSize(int value);
    void SetHardness(double value);
    void SetRoundness(double value);
    void SetSpacing(double value);
    void SetSizeDynamicsSteps(int value);
    void SetSizeDynamicsMinSize(double value);
    void SetColorDynamicsSteps(int value);
    void MarkStale(int bits) const { m_stale |= bits; }

    // The settings part of a record behind the tag; the log path names the
    // kind's source in the log lines.
    bool WriteSettings(QIODevice* device, const char* tag, const char* logPath) const;
    bool ReadSettings(QIODevice* device, const char* tag, const char* logPath);

    // Turns and mirrors the path about its bounding rectangle's centre and
    // moves it so that its bounding rectangle starts at (0, 0).
    QPainterPath Orient(const QPainterPath& path) const;
    // The brush's turn by minus its angle, then its mirroring, about a centre.
    QTransform Orientation(const QPointF& centre) const;

    double angle = 0;
    double airbrushIntensity = 0.5;
    double finalSize = 0;
    double hardness = 100;
    double roundness = 100;
    double spacing = 10;
    int size = 16;
    int sizeSteps = 0;
    int colorSteps = 0;
    QString name;
    bool useAirbrush = false;
    bool useSizeDynamics = false;
    bool useColorDynamics = false;
    bool flipX = false;
    bool flipY = false;
    bool useRoundness = true;

private:
    void UpdatePreview(const QColor& color) const;

    mutable QIcon m_icon;
    mutable QPixmap m_pixmap;
    mutable QImage m_image;
    mutable QPainterPath m_shape;
    mutable int m_stale = StaleAll;
    mutable QColor m_previewColor = Qt::transparent;
};
