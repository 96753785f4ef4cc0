#pragma once
// The ruler along one edge of a document view: tick marks with labels that
// give the image coordinate under each screen position, and a one-pixel
// marker following the mouse. The tick picture is rendered on the global
// pool, one job at a time; changes during a job coalesce into one follow-up.

#include "gui_export.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QSharedPointer>
#include <QtCore/QVector>
#include <QtGui/QImage>
#include <QtGui/QPalette>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class GUI_EXPORT ScaleSlider : public QWidget
{
    Q_OBJECT
public:
    // The height of the tick at a position.
    class GUI_EXPORT TickParams
    {
    public:
        double TickHeight(double position, double offset) const;

        double tickLength = 10.0;
        double labelPeriod = 100.0;
    };

    // Where the ticks are.
    class GUI_EXPORT DashScale
    {
    public:
        void SetPattern(const QVector<double>& pattern);
        const QVector<double>& Pattern() const { return m_pattern; }
        QVector<double> Positions() const;
        double Offset() const { return m_offset; }
        double LabelPeriod() const { return m_labelPeriod; }
        double Length() const { return m_length; }
        void SetOffset(double offset) { m_offset = offset; }
        void SetLabelPeriod(double period) { m_labelPeriod = period; }
        void SetLength(double length) { m_length = length; }

    private:
        double m_offset = 0.0;
        double m_labelPeriod = 100.0;
        double m_patternSum = 10.0;
        double m_length = 100.0;
        QVector<double> m_pattern{10.0};
    };

    // The only input of a rendering job.
    class GUI_EXPORT TaskData
    {
    public:
        int width = -1;
        int height = -1;
        Qt::Orientation orientation = Qt::Horizontal;
        QPalette palette;
        DashScale scale;
        TickParams tickParams;
        double base = 0.0;
        double valuePerPixel = 1.0;
    };

    explicit ScaleSlider(QWidget* parent = nullptr);
    ~ScaleSlider() override;

    void setLabelPeriod(double period);
    // An empty pattern, or one with an entry that is not a finite positive
    // distance, is ignored: the tick loop would never end on it.
    void setDashPattern(const QVector<double>& pattern);
    void setBase(double base);
    double base() const;
    void setValuePerPixel(double value);
    double valuePerPixel() const;
    void setOrientation(Qt::Orientation orientation);

    // The label text of a major tick for a value, rounded half away from zero.
    static QString LabelText(double value);
    // The tick picture of the parameters; null below one pixel.
    static QSharedPointer<QImage> CreateContent(const TaskData& data);

public slots:
    void move(double dx);
    void move(int dx);
    void setOffset(double x);
    void setOffset(int x);
    // Ignored unless z and its reciprocal are finite and positive.
    void scale(double z);
    void scale(int z);
    void showRuler(bool show);
    void setRulerPos(double position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private slots:
    void OnContentReady(int index);
    void OnContentFinished();

private:
    void Rerender();
    void StartNewTask();
    void UpdateContent();
    void ServeUpdate();

    Qt::Orientation m_orientation = Qt::Horizontal;
    TickParams m_tickParams;
    DashScale m_scale;
    double m_base = 0.0;
    double m_valuePerPixel = 1.0;
    bool m_showRuler = true;
    double m_rulerPos = 0.0;
    QFutureWatcher<QSharedPointer<QImage>>* m_watcher;
    QPixmap m_content;
    bool m_dirty = false;
    bool m_busy = false;
    QSharedPointer<QImage> m_pendingImage;
    int m_timerId = -1;
    bool m_updateRequested = false;
    bool m_newContent = false;
};
