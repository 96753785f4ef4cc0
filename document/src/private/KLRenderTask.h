#pragma once
// The render tasks that the viewport's screens queue in the GUI thread and
// apply in batches in their background jobs. A task carries its kind and one
// payload; it is made with new, owned by the queue it is appended to, then by
// the job that takes the batch, and always deleted through a base pointer.

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QColor>

class KLRenderTask
{
public:
    enum Kind : qint32
    {
        Scroll = 1,
        Scale = 2,
        Resize = 3,
        Update = 4,
        UpdateStyle = 5,
        ChannelFilter = 6,
        Profile = 7,
        SelectionMode = 8,
        ShieldColor = 9,
        ResizeCanvas = 10,
        MaskForeground = 11,
        MaskBackground = 12
    };

    explicit KLRenderTask(qint32 type) : m_type(type) {}
    virtual ~KLRenderTask();
    KLRenderTask(const KLRenderTask&) = delete;
    KLRenderTask& operator=(const KLRenderTask&) = delete;

    qint32 GetType() const { return m_type; }

private:
    qint32 m_type;
};

class KLScrollTask : public KLRenderTask
{
public:
    explicit KLScrollTask(const QPoint& position) : KLRenderTask(Scroll), m_position(position) {}
    const QPoint& GetPosition() const { return m_position; }

private:
    QPoint m_position;
};

class KLScaleTask : public KLRenderTask
{
public:
    KLScaleTask(double scale, const QPoint& position) : KLRenderTask(Scale), m_scale(scale), m_position(position) {}
    double GetScale() const { return m_scale; }
    const QPoint& GetPosition() const { return m_position; }

private:
    double m_scale;
    QPoint m_position;
};

class KLResizeTask : public KLRenderTask
{
public:
    explicit KLResizeTask(const QSize& size) : KLRenderTask(Resize), m_size(size) {}
    const QSize& GetSize() const { return m_size; }

protected:
    KLResizeTask(qint32 type, const QSize& size) : KLRenderTask(type), m_size(size) {}

private:
    QSize m_size;
};

// A null rectangle: the whole document.
class KLUpdateTask : public KLRenderTask
{
public:
    explicit KLUpdateTask(const QRect& rect) : KLRenderTask(Update), m_rect(rect) {}
    const QRect& GetRect() const { return m_rect; }

private:
    QRect m_rect;
};

class KLUpdateStyleTask : public KLRenderTask
{
public:
    explicit KLUpdateStyleTask(const QRect& rect) : KLRenderTask(UpdateStyle), m_rect(rect) {}
    const QRect& GetRect() const { return m_rect; }

private:
    QRect m_rect;
};

// The value of KLRGBChannelFilter::RGBFilter.
class KLUpdateChannelFilter : public KLRenderTask
{
public:
    explicit KLUpdateChannelFilter(int filter) : KLRenderTask(ChannelFilter), m_filter(filter) {}
    int GetFilter() const { return m_filter; }

private:
    int m_filter;
};

// The working RGB profile's index; -1 is one step of the marching ants.
class KLUpdateProfile : public KLRenderTask
{
public:
    explicit KLUpdateProfile(int index) : KLRenderTask(Profile), m_index(index) {}
    int GetIndex() const { return m_index; }

private:
    int m_index;
};

class KLSelectionModeTask : public KLRenderTask
{
public:
    explicit KLSelectionModeTask(int mode) : KLRenderTask(SelectionMode), m_mode(mode) {}
    int GetMode() const { return m_mode; }

private:
    int m_mode;
};

class KLShieldColorTask : public KLRenderTask
{
public:
    explicit KLShieldColorTask(const QColor& colour) : KLRenderTask(ShieldColor), m_colour(colour) {}
    const QColor& GetColor() const { return m_colour; }

protected:
    KLShieldColorTask(qint32 type, const QColor& colour) : KLRenderTask(type), m_colour(colour) {}

private:
    QColor m_colour;
};

// The document's size in document pixels.
class KLResizeCanvas : public KLResizeTask
{
public:
    explicit KLResizeCanvas(const QSize& size) : KLResizeTask(ResizeCanvas, size) {}
};

class KLMaskForegroundTask : public KLShieldColorTask
{
public:
    explicit KLMaskForegroundTask(const QColor& colour) : KLShieldColorTask(MaskForeground, colour) {}
};

class KLMaskBackgroundTask : public KLShieldColorTask
{
public:
    explicit KLMaskBackgroundTask(const QColor& colour) : KLShieldColorTask(MaskBackground, colour) {}
};
