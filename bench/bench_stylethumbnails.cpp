// The image style panel's presets model and delegate over a group of 60
// presets of three effects each, on a 256 x 192 thumbnail converted from an
// sRGB profile to a wide-gamut one. A switch to the group (rows removed, the
// Normal row and one row per preset added, each row's picture read once as
// the list view does) until every row has its converted previews, against
// the same renders and conversions called directly in the same run, spread
// over the pool as the model spreads them (the ratio) and on one thread.
// And the delegate painting the 60 tiles against a smooth QImage::scaled of
// each picture plus drawImage.
#include "BenchSupport.h"
#include "KLRGBA32ColorProfileTransform.h"
#include "KLResource.h"
#include "KLStyle.h"
#include "KLStyleGroup.h"
#include "KLStyleManager.h"
#include "StyleManagerFixture.h"
#include "TestAdjustment.h"
#include "VNAdjustmentManager.h"
#include "VNCMSProfile.h"
#include "private/KLStyleDelegate.h"
#include "private/KLStyleItemModel.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionViewItem>

#include <lcms2.h>

#include <vector>

namespace
{
const QSize kThumbSize(256, 192);
const QSize kThumbImage(6000, 4500);
const int kThumbPresets = 60;
const int kThumbEffects = 3;
// Every row renders twice: once when it is made, once when it is first read.
const int kThumbRenders = 2;
const int kThumbTile = 96;

// A style effect that inverts the picture.
class ThumbEffect : public TestAdjustment
{
public:
    ThumbEffect()
        : TestAdjustment(4)
    {
    }
    bool Apply(const QString&, QImage* image, const QRect&, const QSize&) override
    {
        image->invertPixels();
        return true;
    }
    using TestAdjustment::Apply;
};

QByteArray ThumbProfileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    QByteArray bytes;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size))
    {
        bytes.resize(int(size));
        cmsSaveProfileToMem(profile, bytes.data(), &size);
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

// sRGB to an RGB profile of wide primaries and a gamma of 2.2.
KLRGBA32ColorProfileTransform ThumbTransform()
{
    VNCMSProfile from;
    from.FromByteArray(ThumbProfileBytes(cmsCreate_sRGBProfile()));
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    VNCMSProfile to;
    to.FromByteArray(ThumbProfileBytes(cmsCreateRGBProfile(&white, &primaries, curves)));
    cmsFreeToneCurve(gamma);
    return KLRGBA32ColorProfileTransform(from, to);
}

QImage ThumbPicture()
{
    QImage picture(kThumbSize, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x, y, (x + y) / 2));
    return picture;
}

// The presets in a private folder, the effect registered, the model with
// the thumbnail and the transform, and a second set of sessions for the
// direct calls.
struct ThumbSetup
{
    ThumbSetup()
        : styles(folder.path())
        , transform(ThumbTransform())
        , picture(ThumbPicture())
    {
        VNAdjustmentManager::GetInstance()->Register(&effect);
        KLStyleGroup* group = styles.manager->CreateGroup(QStringLiteral("Bench"));
        for (int i = 0; i < kThumbPresets; ++i)
        {
            KLStyle* style = styles.manager->CreateStyle(QStringLiteral("Preset %1").arg(i), group);
            for (int e = 0; e < kThumbEffects; ++e)
                style->AppendEffect(effect.GetUID(), QByteArray(), true);
            uids << style->GetUID();
        }
        for (int e = 0; e < kThumbEffects; ++e)
            sessions << effect.CreateSession();
        model.SetPreviewImage(QSharedPointer<QImage>::create(picture), transform, kThumbImage);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QObject::connect(&model, &KLStyleItemModel::PreviewChanged, &loop, [this] {
            if (++previews == expected)
                loop.quit();
        });
    }
    ~ThumbSetup()
    {
        for (const QString& session : qAsConst(sessions))
            effect.ReleaseSession(session);
        model.removeRows(0, model.rowCount());
        QThreadPool::globalInstance()->waitForDone();
        VNAdjustmentManager::GetInstance()->Unregister(effect.GetUID());
    }
    ThumbSetup(const ThumbSetup&) = delete;
    ThumbSetup& operator=(const ThumbSetup&) = delete;

    // The group switch as the panel makes it, and the list view's first read
    // of every row, until every render has its converted preview.
    bool Switch()
    {
        previews = 0;
        expected = (kThumbPresets + 1) * kThumbRenders;
        model.removeRows(0, model.rowCount());
        model.AddNormalStyle();
        for (const QString& uid : qAsConst(uids))
            model.AddStyle(uid);
        for (int row = 0; row < model.rowCount(); ++row)
            model.index(row, 0).data(Qt::DecorationRole);
        if (previews < expected)
            loop.exec();
        return model.rowCount() == kThumbPresets + 1 && previews == expected;
    }

    // One row's render and conversion called directly: a copy of the
    // picture through the row's effects (none for Normal), and a converted
    // copy of the result.
    void Direct(bool normal) const
    {
        QImage render = picture.copy();
        if (!normal)
            for (const QString& session : sessions)
                effect.Apply(session, &render, render.rect(), kThumbImage);
        QImage converted = render.copy();
        transform(converted);
        benchmark::DoNotOptimize(converted.constBits());
    }

    mutable ThumbEffect effect;
    QTemporaryDir folder;
    ScopedStyleManager styles;
    KLRGBA32ColorProfileTransform transform;
    QImage picture;
    QStringList uids;
    QStringList sessions;
    KLStyleItemModel model;
    QEventLoop loop;
    int previews = 0;
    int expected = 0;
};

void BM_GroupSwitch(benchmark::State& state)
{
    ThumbSetup setup;
    // Which rows the direct calls stand for, kThumbRenders times each.
    QVector<bool> rows;
    for (int render = 0; render < kThumbRenders; ++render)
    {
        rows.push_back(true);
        rows.insert(rows.size(), kThumbPresets, false);
    }
    double model = 0;
    double pool = 0;
    double oneThread = 0;
    for (auto _ : state)
    {
        model += BenchTimeMs([&] {
            if (!setup.Switch())
                state.SkipWithError("Not every row got its previews.");
        });
        pool += BenchTimeMs([&] { QtConcurrent::blockingMap(rows, [&setup](bool normal) { setup.Direct(normal); }); });
        oneThread += BenchTimeMs([&] {
            for (bool normal : rows)
                setup.Direct(normal);
        });
    }
    const double n = double(state.iterations());
    state.counters["switch_ms"] = model / n;
    state.counters["direct_pool_ms"] = pool / n;
    state.counters["direct_one_thread_ms"] = oneThread / n;
    state.counters["ratio"] = model / pool;
    state.counters["ratio_one_thread"] = model / oneThread;
}

// The 60 presets' tiles painted into one picture by the delegate, against
// the same pictures scaled smoothly to the tile and drawn.
void BM_DelegatePaint(benchmark::State& state)
{
    ThumbSetup setup;
    if (!setup.Switch())
    {
        state.SkipWithError("Not every row got its previews.");
        return;
    }
    KLStyleDelegate delegate;
    QStyleOptionViewItem option;
    option.decorationSize = QSize(kThumbTile, kThumbTile);
    option.state = QStyle::State_Enabled;
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    const QSize tile = delegate.sizeHint(option, QModelIndex());
    QImage canvas(tile.width() * 10, tile.height() * 6, QImage::Format_ARGB32_Premultiplied);
    std::vector<QImage> pictures;
    for (int row = 1; row <= kThumbPresets; ++row)
        pictures.push_back(setup.model.index(row, 0).data(Qt::DecorationRole).value<QImage>());
    const auto place = [&tile](int i) { return QPoint((i % 10) * tile.width(), (i / 10) * tile.height()); };
    double painted = 0;
    double scaled = 0;
    for (auto _ : state)
    {
        painted += BenchTimeMs([&] {
            QPainter painter(&canvas);
            for (int i = 0; i < kThumbPresets; ++i)
            {
                option.rect = QRect(place(i), tile);
                delegate.paint(&painter, option, setup.model.index(i + 1, 0));
            }
        });
        scaled += BenchTimeMs([&] {
            QPainter painter(&canvas);
            for (int i = 0; i < kThumbPresets; ++i)
                painter.drawImage(place(i), pictures[size_t(i)].scaled(tile, Qt::KeepAspectRatioByExpanding,
                                                                       Qt::SmoothTransformation));
        });
    }
    const double n = double(state.iterations());
    state.counters["paint_ms"] = painted / n;
    state.counters["scaled_ms"] = scaled / n;
    state.counters["ratio"] = painted / scaled;
}
} // namespace

BENCHMARK(BM_GroupSwitch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_DelegatePaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
    KLResource::InitResource();
    BenchTileStore tiles;
    VNAdjustmentManager::InitInstance();
    RunBenchmarks(argc, argv);
    VNAdjustmentManager::ReleaseInstance();
    return 0;
}
