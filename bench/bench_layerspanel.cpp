// Rows of the layers panel. Layer rows: paint() of 200 rows per thumbnail
// size against the same thumbnails smooth-scaled and drawn with
// QPainter::drawImage (aim: within 4x). Channel rows: sizeHint() and paint()
// of 50 rows against QWidget::render of a filled row form of the same
// widgets (aim: within 1.5x). Each run prints its ratio to the baseline
// measured beside it.
#include "BenchSupport.h"
#include "KLChannelDelegate.h"
#include "KLDocumentModel.h"
#include "KLLayerDelegate.h"
#include "KLResource.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace
{
// Makes a gradient whose alpha varies too, so drawing it needs real blending. The variant shifts
// red and blue to make rows differ: for variant 1, pixel (100, 10) gets red 201, green 20, blue
// 117 and alpha 300 & 255 = 44.
QImage LayersBenchPicture(int variant)
{
    QImage image(128, 128, QImage::Format_ARGB32);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            image.setPixel(x, y, qRgba((x * 2 + variant) & 255, (y * 2) & 255, (x + y + variant * 7) & 255, (x * 3) & 255));
    return image;
}

// Serves both benchmarks: the KLDocumentModel roles describe a layer row, while the Qt roles and
// UserRole + 1 are what the channel form reads.
void LayersBenchFill(QStandardItemModel& model, int rows)
{
    for (int row = 0; row < rows; ++row)
    {
        auto* item = new QStandardItem(QStringLiteral("Layer %1").arg(row + 1));
        item->setData(LayersBenchPicture(row), KLDocumentModel::LayerThumbnailRole);
        // Only odd rows get a mask; even rows hold a null image, which the baseline tests for. Of
        // 200 rows, 100 therefore draw two pictures.
        item->setData(row % 2 ? LayersBenchPicture(row + 50) : QImage(), KLDocumentModel::MaskThumbnailRole);
        item->setData(true, KLDocumentModel::VisibleRole);
        item->setData(uint(row % 3 == 0 ? 8 : 0), KLDocumentModel::LockFlagsRole);
        item->setData(true, KLDocumentModel::MaskLinkedRole);
        // Rows 1, 5, 9 and so on have their mask disabled. They are all odd, so each of them does
        // have a mask.
        item->setData(row % 4 != 1, KLDocumentModel::MaskEnabledRole);
        item->setData(false, KLDocumentModel::MaskSelectedRole);
        item->setData(row == 0, KLDocumentModel::LayerSelectedRole);
        item->setData(item->text(), Qt::DisplayRole);
        item->setData(LayersBenchPicture(row), Qt::DecorationRole);
        item->setData(QStringLiteral("Ctrl+%1").arg(row % 10), Qt::UserRole + 1);
        item->setData(true, Qt::CheckStateRole);
        model.appendRow(item);
    }
}

void LayerRows(benchmark::State& state)
{
    // The registered arguments 0 to 3 are cast straight to the delegate's type, so they must
    // remain valid values of that enum.
    const auto type = KLLayerDelegate::Type(state.range(0));
    QStandardItemModel model;
    LayersBenchFill(model, 200);
    KLLayerDelegate delegate(1.0, type, nullptr, nullptr);
    delegate.SetWidth(300);
    // Asked once, outside the timing, and used for all rows as well as for the size of the target
    // image.
    const QSize row = delegate.sizeHint(QStyleOptionViewItem(), QModelIndex());
    // Every row is painted over the previous one at the same place. The pixels are never read,
    // only the time counts.
    QImage target(row, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), row);
    option.font = QApplication::font();
    // No widget initialises this option, and its metrics do not follow its font, so both are set
    // by hand.
    option.fontMetrics = QFontMetrics(option.font);
    option.state = QStyle::State_Enabled;
    // The baseline's thumbnails are squares 12 pixels smaller than the row height: a row 44 high
    // would give 32 x 32.
    const QSize thumbnail(row.height() - 12, row.height() - 12);

    double ours = 0;
    double base = 0;
    for (auto _ : state)
    {
        QElapsedTimer clock;
        clock.start();
        for (int r = 0; r < 200; ++r)
        {
            // A fresh painter per row keeps painter state from carrying over, and the baseline
            // loop pays the same cost.
            QPainter painter(&target);
            delegate.paint(&painter, option, model.index(r, 0));
        }
        ours += clock.nsecsElapsed();
        clock.restart();
        for (int r = 0; r < 200; ++r)
        {
            QPainter painter(&target);
            const QModelIndex index = model.index(r, 0);
            // Fetching the image from the model and scaling it are timed with the drawing, so the
            // baseline covers more than drawImage itself.
            painter.drawImage(42, 8, index.data(KLDocumentModel::LayerThumbnailRole).value<QImage>().scaled(
                                         thumbnail, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            const QImage mask = index.data(KLDocumentModel::MaskThumbnailRole).value<QImage>();
            if (!mask.isNull())
                painter.drawImage(89, 8, mask.scaled(thumbnail, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        base += clock.nsecsElapsed();
    }
    state.counters["ratio_to_drawImage"] = base > 0 ? ours / base : 0;
    // Nanoseconds summed over all iterations become milliseconds per pass of 200 rows, not per
    // row: 3e8 ns in 10 iterations give 30.
    state.counters["rows_ms"] = ours / 1e6 / double(state.iterations());
    state.counters["baseline_ms"] = base / 1e6 / double(state.iterations());
}

// The row form of a channel, filled the way the delegate fills its own.
struct ChannelBenchForm
{
    ChannelBenchForm()
    {
        auto* layout = new QHBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        // The frame and the layouts are on the heap because the widget takes ownership of them;
        // the other controls are members of this struct.
        auto* frame = new QFrame;
        frame->setMaximumWidth(28);
        auto* frameLayout = new QHBoxLayout(frame);
        frameLayout->addWidget(&check);
        layout->addWidget(frame);
        layout->addWidget(&thumbnail);
        // The stretch of 1 gives the name whatever width the other columns leave.
        layout->addWidget(&name, 1);
        layout->addWidget(&shortcut);
        widget.resize(299, 38);
    }
    void Fill(const QModelIndex& index)
    {
        name.setText(index.data(Qt::DisplayRole).toString());
        thumbnail.setPixmap(QPixmap::fromImage(index.data(Qt::DecorationRole).value<QImage>().scaled(
            32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        shortcut.setText(index.data(Qt::UserRole + 1).toString());
        check.setChecked(index.data(Qt::CheckStateRole).toBool());
        // Applies the new texts to the geometry at once, as no event loop runs between rows to
        // deliver the posted layout request.
        widget.layout()->activate();
    }
    // Must stay the first member. Members are destroyed in reverse order, so the controls detach
    // from their parents before this widget deletes its remaining children; otherwise it would try
    // to delete members that are not on the heap.
    QWidget widget;
    QCheckBox check;
    QLabel thumbnail;
    QLabel name;
    QLabel shortcut;
};

// Unlike the layer rows, the size hint is asked for each row inside the timed loop, and the
// baseline likewise refills its form for each row.
void ChannelRows(benchmark::State& state)
{
    QStandardItemModel model;
    LayersBenchFill(model, 50);
    KLChannelDelegate delegate(1.0, KLChannelDelegate::SmallThumbnails, nullptr, nullptr);
    delegate.SetWidth(300);
    ChannelBenchForm form;
    QImage target(300, 80, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionViewItem option;
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    option.state = QStyle::State_Enabled;

    double ours = 0;
    double base = 0;
    for (auto _ : state)
    {
        QElapsedTimer clock;
        clock.start();
        for (int r = 0; r < 50; ++r)
        {
            const QModelIndex index = model.index(r, 0);
            // While sizeHint runs, the option still holds the rectangle of the previous row.
            option.rect = QRect(QPoint(0, 0), delegate.sizeHint(option, index));
            QPainter painter(&target);
            delegate.paint(&painter, option, index);
        }
        ours += clock.nsecsElapsed();
        clock.restart();
        for (int r = 0; r < 50; ++r)
        {
            form.Fill(model.index(r, 0));
            QPainter painter(&target);
            // With DrawChildren alone, the form's own window background is left out and only its
            // controls are drawn.
            form.widget.render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
        }
        base += clock.nsecsElapsed();
    }
    state.counters["ratio_to_render"] = base > 0 ? ours / base : 0;
    state.counters["rows_ms"] = ours / 1e6 / double(state.iterations());
    state.counters["baseline_ms"] = base / 1e6 / double(state.iterations());
}

// Registration happens before main, but the functions run only from RunBenchmarks, when the
// application that fonts and widgets need exists.
BENCHMARK(LayerRows)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ChannelRows)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Set before the application is constructed, since Qt picks its platform plugin there. It
    // replaces any value from the environment, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Makes file names starting with "theme:" resolve to the :/Light resource folder. It is in
    // place before the resources are initialised and any delegate is made.
    QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
    KLResource::InitResource();
    RunBenchmarks(argc, argv);
    return 0;
}
