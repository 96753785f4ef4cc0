#pragma once
// The level histograms (red, green, blue, luminance) of a document's
// composite or a shared image, counted by a background job and drawn as a
// bar chart of the selected channels; reports the level under the mouse.

#include "gui_export.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "KLSharedImage.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QMutex>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class KLDocumentInterface;

class GUI_EXPORT HistogramWidget : public QWidget
{
    Q_OBJECT
public:
    // Bit 0 red, bit 1 green, bit 2 blue; 0 luminance alone.
    typedef int ColorChannel;
    enum HistogrammChannel
    {
        Red = 0,
        Green = 1,
        Blue = 2,
        Luminance = 3
    };
    using TiledImage = KLImage<KLRGBA32i, 128, 128>;

    struct ProcessResult
    {
        int histograms[4][256];
        int ranges[8];
        int pixelsCount;
    };

    explicit HistogramWidget(QWidget* parent = nullptr);
    // Waits for a running job.
    ~HistogramWidget() override;

    void SetDocument(KLDocumentInterface* document);
    // The caller keeps the shared image alive while it is set.
    void SetImage(KLSharedImage<TiledImage>* image);
    void SetImage(KLSharedImage<QImage>* image);
    void RebuildHistogramm();
    void SetChannel(ColorChannel channel);

    int GetCount(int level) const;
    int GetCount(HistogrammChannel channel, int level) const;
    void GetRange(int& lowest, int& highest) const;
    void GetRange(ColorChannel channel, int& lowest, int& highest) const;
    void GetRange(HistogrammChannel channel, int& lowest, int& highest) const;
    void GetCurrentStats(int& level, int& count) const;
    int GetPixelsCount() const;

signals:
    void StatsChanged(int level, int count);
    void CountChanged(int count);
    void CurrentLevelRangeChanged(int minLevel, int maxLevel);
    void StatsNoInfo();
    void HistogrammComplete();

private slots:
    void ProcessComplete(int index);
    void ProcessFinished();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Rebuild();
    void MakeNewHistogram();
    ProcessResult countColors();
    void UpdateHistogram();
    int CalcLevel(int x) const;
    int CalcStats(int level) const;
    // Stores and reports the level and count under the cursor when it is inside.
    void UpdateStatsAtCursor();
    void UpdateCurrentRange();
    void OnDocumentAboutToClose(KLDocumentInterface* document);

    QImage m_picture;
    ColorChannel m_channel = 7;
    int m_pixelsCount = 0;
    int m_histograms[4][256] = {};
    int m_ranges[8] = {};
    QFutureWatcher<ProcessResult>* m_watcher = nullptr;
    bool m_idle = true;
    bool m_pending = false;
    QMutex m_mutex;
    KLDocumentInterface* m_document = nullptr;
    KLSharedImage<TiledImage>* m_tiledImage = nullptr;
    KLSharedImage<QImage>* m_image = nullptr;
    int m_currentLevel = 0;
    int m_currentCount = 0;
    int m_currentLow = 0;
    int m_currentHigh = 0;
};
